       IDT  'FIR'
* A four-tap filter: the coefficients and the samples come from
* a table that the linker places in program memory; TBLR copies
* it into data memory as pairs h0,x0,h1,x1,... and the loop sums
* h(i)*x(i) with LT, MPY and APAC. 1*10+2*20+3*30+4*40 = 300,
* >012C, ends in data word >10.
PAIRS  EQU  0
ONE    EQU  >0E
Y      EQU  >10
       PSEG
START  LACK 1
       SACL ONE
* The table's address in the accumulator, the pairs' in AR1.
       LACK TABLE
       LARK AR1,PAIRS
       LARK AR0,7
COPY   LARP AR1
       TBLR *+
       ADD  ONE
       LARP AR0
       BANZ COPY
* Four products summed; AR0 counts the taps.
       ZAC
       MPYK 0
       LARK AR1,PAIRS
       LARK AR0,3
TAP    LARP AR1
       LT   *+
       MPY  *+
       APAC
       LARP AR0
       BANZ TAP
       SACL Y
DONE   B    DONE
       PEND
       DSEG
TABLE  DATA 1,10,2,20,3,30,4,40
       DEND
       END  START
