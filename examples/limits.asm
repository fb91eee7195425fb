       IDT  'LIMITS'
* A common and a library member: the control file places the
* common BOUNDS at >20 in data memory; this module fills it and
* calls ABSDIF, which the linker finds in the library and which
* works on the same common. |7-12| = 5 ends in data word >22.
       REF  ABSDIF
       CSEG 'BOUNDS'
LOW    BSS  1
HIGH   BSS  1
SPAN   BSS  1
       CEND
       PSEG
START  LACK 7
       SACL LOW
       LACK 12
       SACL HIGH
       CALL ABSDIF
       SACL SPAN
DONE   B    DONE
       PEND
       END  START
