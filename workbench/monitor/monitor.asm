* The identifier holds a T: the image scan looks for its
* first data word only after the first T of the object.
       IDT  'MONITOR'
* The board monitor. The workbench keeps the processor's
* state in board words >F00 to >F8B: data memory 0 to 127
* in >F00 to >F7F, the registers from >F80 in the order
* of the page 1 words below. Entry >F90 puts that state
* into the processor and goes on at the address in word
* >F95; entry >F92 takes the state out again and raises
* the PC's interrupt line. Data page 1 (words >80 to >8F)
* is the monitor's scratch: the workbench shows page 0.
*
* Page 1 words, in the order of the board save area.
RACCL  EQU  0
RACCH  EQU  1
RAR0   EQU  2
RAR1   EQU  3
RST    EQU  4
RPL    EQU  5
RPH    EQU  6
RT     EQU  7
RSTK1  EQU  8
RSTK2  EQU  9
RSTK3  EQU  10
RSTK4  EQU  11
ONE    EQU  12
WORK   EQU  13
PAGEF  EQU  14
* The save area's page of program memory.
FPAGE  EQU  >F00
*
       AORG >F90
       B    LOAD
       B    SAVE
       NOP
START  DATA 2
*
* Entry >F90: from the board words into the processor.
LOAD   LDPK 1
       LACK 1
       SACL ONE
       LACK >F
       SACL PAGEF
       LAC  PAGEF,8
       LARK AR0,0
       LARK AR1,127
LDATA  LARP AR0
       TBLR *+,AR1
       ADD  ONE
       BANZ LDATA
       LARK AR0,>80
       LARK AR1,11
LREGS  LARP AR0
       TBLR *+,AR1
       ADD  ONE
       BANZ LREGS
* The start address becomes the target of the last branch.
       LACK START-FPAGE
       ADD  PAGEF,8
       TBLR WORK
       LACK GO+1-FPAGE
       ADD  PAGEF,8
       TBLW WORK
* P is set only as a product: 1 times the saved low word,
* so it comes back sign-extended from that word.
       LT   ONE
       MPY  RPL
       LT   RT
* The bottom level goes in first, so RSTK1 ends on top.
       LAC  RSTK4
       PUSH
       LAC  RSTK3
       PUSH
       LAC  RSTK2
       PUSH
       LAC  RSTK1
       PUSH
       LAR  AR0,RAR0
       LAR  AR1,RAR1
       ZALH RACCH
       ADDS RACCL
* LST comes last: it gives the program its data page back.
       LST  RST
GO     B    0
*
* Entry >F92: from the processor into the board words.
* SST stores into page 1 whatever the data page is, so
* the status is safe before anything else changes.
SAVE   SST  RST
       LDPK 1
       SACL RACCL
       SACH RACCH
       SAR  AR0,RAR0
       SAR  AR1,RAR1
       PAC
       SACL RPL
       SACH RPH
* T has no store of its own: T times 1 brings it to P.
       MPYK 1
       PAC
       SACL RT
       POP
       SACL RSTK1
       POP
       SACL RSTK2
       POP
       SACL RSTK3
       POP
       SACL RSTK4
       LACK 1
       SACL ONE
       LACK >F
       SACL PAGEF
       LAC  PAGEF,8
       LARK AR0,0
       LARK AR1,127
SDATA  LARP AR0
       TBLW *+,AR1
       ADD  ONE
       BANZ SDATA
       LARK AR0,>80
       LARK AR1,11
SREGS  LARP AR0
       TBLW *+,AR1
       ADD  ONE
       BANZ SREGS
       OUT  ONE,PA7
* Wait there until the PC stops the board. Two words of
* loop, since a branch to itself stops the processor.
IDLE   NOP
       B    IDLE
       END
