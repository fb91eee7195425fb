       IDT  'SQUARE'
* SUMSQ: the accumulator gets A*A+B*B. SQUARE: the accumulator
* gets its own square.
       DEF  SUMSQ,SQUARE
A      EQU  >10
B      EQU  >11
PART   EQU  >13
WORK   EQU  >14
       PSEG
SUMSQ  LAC  A
       CALL SQUARE
       SACL PART
       LAC  B
       CALL SQUARE
       ADD  PART
       RET
SQUARE SACL WORK
       LT   WORK
       MPY  WORK
       PAC
       RET
       PEND
       END
