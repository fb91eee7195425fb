* definitions, calls, conditions and assignments
 IDT 'MACROS'
SWAP $MACRO A,B
 $VAR T,N
 $IF A.A&$PCALL
 LAC :A:
 $ELSE
 ZAC
 $ENDIF
 $IF (A.A&$POPL)++(B.A&$PNDX)
 DATA :A.V:,:A.L:,:B.V:
 $ENDIF
 $ASG 'AB':A: TO T
 $ASG A.V+1 TO N
 $IF N.V>3&--T.L=0
 SACL :B:,0
 $ENDIF
 $ASG B.A++$PSYM++$PORT TO T.A
 $IF T.A&$PORT
 NOP <:T:|:N.V:|:T.SS:|:A.SV:|A.S|B.V>
 $ENDIF
 $END
X EQU 5
Y EQU 6
LAB SWAP X,Y
 SWAP (1,2,3),TAB(4)
 SWAP ,*+
 SWAP *,@X
 SWAP 1,2,3
LAC $MACRO P
 DATA :P:
 $IF P.SA&$UNDF
 $ELSE
 $ELSE
 $ENDIF
 $END
 LAC 7
R $MACRO N
 $IF N.V>0
 R :N.V:-1
 $ENDIF
 $END
 R 20
 $MACRO
 ignored
 $END
 END LAB
