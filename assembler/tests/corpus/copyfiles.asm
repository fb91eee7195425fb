 IDT NEST
 COPY inc.asm
 COPY lib/second.asm
 MLIB 'mac/M'
 ADDTWO
 END
@@ inc.asm
 NOP
 COPY deeper.asm
 DATA 1
@@ deeper.asm
 LACK 5
 COPY inc.asm
@@ lib/second.asm
L1 B L1
@@ mac/MADDTWO
$MACRO ADDTWO
 ADD 2
$END
