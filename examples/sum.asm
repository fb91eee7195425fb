       IDT  'SUM'
* Adds the numbers 10 down to 1 in data memory: AR0
* counts the passes and BANZ closes the loop. The sum,
* 55 (>37), ends in data word 2 and the accumulator;
* the branch to itself at DONE stops the simulator.
N      EQU  0
ONE    EQU  1
SUM    EQU  2
       AORG >0
START  LACK 1
       SACL ONE
       LACK 10
       SACL N
       ZAC
       SACL SUM
       LARK AR0,9
       LARP AR0
LOOP   LAC  SUM
       ADD  N
       SACL SUM
       LAC  N
       SUB  ONE
       SACL N
       BANZ LOOP
       LAC  SUM
DONE   B    DONE
       END  START
