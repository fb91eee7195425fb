* The evaluator seen through DATA words. A and B are program
* labels at 0 and 1, D a data label at 0.
 DSEG
D BSS 1
 DEND
A NOP                ; = 7F80
B NOP                ; = 7F80
* strictly from left to right; # takes the rest
 DATA $              ; = 0002'
 DATA 2+3*4          ; = 0014
 DATA 10-2-3         ; = 0005
 DATA 7/2            ; = 0003
 DATA -7/2           ; = FFFD
 DATA 4*-2           ; = FFF8
 DATA -(-3)          ; = 0003
 DATA #0             ; = FFFF
 DATA #1+1           ; = FFFD
 DATA (1+2)*3        ; = 0009
* a token that starts no term is skipped ("--" is one)
 DATA --3            ; = 0003 ; error: INVALID SYMBOL
 DATA *5+1           ; = 0006 ; error: INVALID SYMBOL
 DATA )              ; = 0000 ; error: INVALID SYMBOL
 DATA ab             ; = 0000 ; error: INVALID SYMBOL
* numbers and character constants
 DATA >FF            ; = 00FF
 DATA ?1010          ; = 000A
 DATA 'AB'           ; = 4142
 DATA 'A'            ; = 0041
 DATA ''             ; = 0000
 DATA ''''           ; = 0027
 DATA 'It''s'        ; = 4974 ; warning: WARNING - STRING TRUNCATED
* an unclosed constant runs to column 60
 DATA 'AB                                                   ; = 4142 ; error: SYNTAX ERROR ; warning: WARNING - STRING TRUNCATED
 DATA -32768         ; = 8000
 DATA 65535          ; = FFFF
 DATA 70000          ; = 1170 ; error: VALUE TRUNCATED
 DATA -32769         ; = 7FFF ; error: VALUE TRUNCATED
* what is wrong with an expression
 DATA (1+2           ; = 0003 ; error: CLOSE PARENTHESIS MISSING
 DATA 5/0            ; = 0005 ; error: DIVIDE BY ZERO
 DATA 1+             ; = 0001 ; error: EXPRESSION SYNTAX ERROR
 DATA -              ; = 0000 ; error: EXPRESSION SYNTAX ERROR
 DATA 1)             ; = 0001 ; error: SYNTAX ERROR
 DATA LONGNAME       ; = 0000 ; warning: WARNING - SYMBOL TRUNCATED ; error: UNDEFINED SYMBOL
* relocation; the difference of two labels is absolute
 DATA B              ; = 0001'
 DATA B+2            ; = 0003'
 DATA 2+B            ; = 0003'
 DATA 1*B            ; = 0001'
 DATA B*0            ; = 0000
 DATA B/1            ; = 0001'
 DATA B/2            ; = 0001' ; error: INVALID EXPRESSION
 DATA B-A            ; = 0001
 DATA A+B            ; = 0001 ; error: INVALID EXPRESSION
 DATA 5-A            ; = 0005 ; error: INVALID EXPRESSION
 DATA B-D            ; = 0001' ; error: INVALID EXPRESSION
 DATA D+1            ; = 0001"
 DATA #B             ; = FFFE ; error: ABSOLUTE VALUE REQUIRED
 DATA B>10           ; = 0001' ; error: SYNTAX ERROR
* several operands; the predefined symbols
 DATA 1,>10          ; = 0001 0010
 DATA 1,,2           ; = 0001 0000 0002 ; error: OPERAND MISSING
 DATA 1 2            ; = 0001
 DATA AR1+PA7        ; = 0008
* an EQU keeps the sign of its expression
M EQU -2
P EQU >FFFE
Q EQU B+1
 DATA M/2,P/2,Q      ; = FFFF 7FFF 0002'
