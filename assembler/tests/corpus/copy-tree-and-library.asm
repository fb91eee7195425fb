 IDT 'NESTED'
 COPY src/head.asm
 MLIB 'mac/q'
 SCALE 3,BUF
 CLEAR BUF
 COPY src/defs/tail.asm
 END
@@ src/head.asm
* constants and a macro of the copied file
BUF EQU 5
 DEF START
START LACK BUF
 COPY src/defs/body.asm
@@ src/defs/body.asm
TWICE $MACRO X
 ADD :X:
 ADD :X:
 $END
 TWICE BUF
 COPY src/defs/deep/last.asm
 SACL BUF
@@ src/defs/deep/last.asm
LOOP BANZ LOOP
 DATA 1,-2,>7FFF
 TEXT 'COPIED'
@@ src/defs/tail.asm
 B START
@@ mac/qSCALE
* a member that calls another member
SCALE $MACRO N,A
 $IF N.V>0
 CLEAR :A:
 SCALE :N.V:-1,:A:
 $ENDIF
 $END
@@ mac/qCLEAR
CLEAR $MACRO A
 ZAC
 SACL :A:
 $END
