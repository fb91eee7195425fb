* a comment line
START NOP
      B    START
X     EQU  5
Y     EQU  START+1
      DATA 1,X
      TEXT 'ABC'
      LAC  130
LBL
      FOO
      END  START
