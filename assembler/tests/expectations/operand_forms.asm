* The operand forms of the instruction classes and their
* ranges: a word is always made, with 0 in a field that an
* operand out of range could not fill.
* indirect: bit 7; + bit 5, - bit 4; bit 3 without pointer
 LAC *               ; = 2088
 LAC *-              ; = 2098
 LAC *+,3,AR1        ; = 23A1
 MAR *+,1            ; = 68A1
 ADDH *-,0           ; = 6090
 OUT *+,7,AR0        ; = 4FA0
 LAR AR1,*-,AR0      ; = 3990
 SACL *+,0,1         ; = 50A1
 LAC *,0,2           ; = 2080 ; error: INVALID REGISTER VALUE
* shifts: 0-15 for ADD LAC SUB; 0 1 4 for SACH; 0 for SACL
 LAC 5,3             ; = 2305
 ADD 1,15            ; = 0F01
 SUB 1,16            ; = 1001 ; error: EXPRESSION OUT OF BOUNDS
 SACH *,4            ; = 5C88
 SACH 3,1            ; = 5903
 SACL 3,1            ; = 5003 ; error: ILLEGAL SHIFT COUNT
 SACH 3,2            ; = 5803 ; error: ILLEGAL SHIFT COUNT
* ports and auxiliary registers
 IN 0,PA2            ; = 4200
 IN 0                ; = 4000 ; error: OPERAND MISSING
 IN 3,8              ; = 4003 ; error: EXPRESSION OUT OF BOUNDS
 SAR 1,10            ; = 310A
 LAR 2,5             ; = 3805 ; error: INVALID REGISTER VALUE
 LAR AR0             ; = 3800 ; error: OPERAND MISSING
 LAR ,5              ; = 3805 ; error: REGISTER REQUIRED
 LARP AR0            ; = 6880
 LARP 2              ; = 6880 ; error: EXPRESSION OUT OF BOUNDS
* constants: LARK LACK 0-255, MPYK 13 bits, LDPK 0 or 1
 LARK AR1,255        ; = 71FF
 LARK AR1,256        ; = 7100 ; error: EXPRESSION OUT OF BOUNDS
 LARK AR1 5          ; = 7105 ; error: COMMA MISSING
 MPYK -1             ; = 9FFF
 MPYK -4096          ; = 9000
 MPYK 4096           ; = 8000 ; error: EXPRESSION OUT OF BOUNDS
 LACK 255            ; = 7EFF
 LACK 256            ; = 7E00 ; error: EXPRESSION OUT OF BOUNDS
 LDPK 2              ; = 6E00 ; error: EXPRESSION OUT OF BOUNDS
* a direct address keeps its low 7 bits
 ADDH 130            ; = 6002 ; warning: WARNING - VALUE TRUNCATED
 ADDH -1             ; = 607F ; warning: WARNING - VALUE TRUNCATED
* what follows the operands
 ZAC X               ; = 7F89
 ADDH 1 2            ; = 6001
 ADDH 1,2            ; = 6001 ; warning: WARNING - TRAILING OPERAND(S)
 LAC,5               ; = 2005 ; error: BLANK MISSING
 FOO 5               ; error: INVALID OPCODE
