       IDT  'ABSDIF'
* The library member: the accumulator gets |LOW-HIGH| of the
* common BOUNDS.
       DEF  ABSDIF
       CSEG 'BOUNDS'
LOW    BSS  1
HIGH   BSS  1
       CEND
       PSEG
ABSDIF LAC  LOW
       SUB  HIGH
       ABS
       RET
       PEND
       END
