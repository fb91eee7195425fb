 COPY fuzz.asm
 NOP
