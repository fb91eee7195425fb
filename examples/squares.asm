       IDT  'SQUARES'
* Two modules and the stack: MAIN calls SUMSQ in the module
* SQUARE, which calls SQUARE twice, two levels deep. 3*3+4*4 = 25
* (>19) ends in data word >12.
       REF  SUMSQ
A      EQU  >10
B      EQU  >11
RESULT EQU  >12
       PSEG
START  LACK 3
       SACL A
       LACK 4
       SACL B
       CALL SUMSQ
       SACL RESULT
DONE   B    DONE
       PEND
       END  START
