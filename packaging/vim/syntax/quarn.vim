" Vim syntax for QUARN assembly sources: labels in column 1, instructions, directives, macro
" keywords, numbers (decimal, >hex, character constants) and comments.
if exists("b:current_syntax")
  finish
endif
syntax case ignore

syntax keyword quarnInstruction contained ABS ADD ADDH ADDS AND APAC B BANZ BGEZ BGZ BIOZ BLEZ BLZ BNZ BV BZ
syntax keyword quarnInstruction contained CALA CALL DINT DMOV EINT IN LAC LACK LAR LARK LARP LDP LDPK LST LT
syntax keyword quarnInstruction contained LTA LTD MAR MPY MPYK NOP OR OUT PAC POP PUSH RET ROVM SACH SACL SAR
syntax keyword quarnInstruction contained SOVM SPAC SST SUB SUBC SUBH SUBS TBLR TBLW XOR ZAC ZALH ZALS
syntax keyword quarnDirective contained AORG RORG DORG BSS BES DSEG DEND CSEG CEND PSEG PEND TITL IDT LIST
syntax keyword quarnDirective contained UNL PAGE DATA TEXT EQU DEF REF SREF LOAD END COPY OPTION MLIB
" A word in column 1 is a label whatever its name (B, COPY); the fields after it hold the keywords.
syntax match quarnWord "\%>1c\<[A-Za-z][A-Za-z0-9$]*\>" transparent contains=quarnInstruction,quarnDirective
syntax match quarnMacroKeyword "\$\(MACRO\|VAR\|ASG\|IF\|ELSE\|ENDIF\|END\)\>"
syntax match quarnMacroKeyword "\$P\(CALL\|OPL\|SYM\|ATO\|IND\|NDX\|ORT\)\>"

syntax match quarnLabel "^[A-Za-z$][A-Za-z0-9$]*"
syntax match quarnNumber "\<\d\+\>"
syntax match quarnNumber ">\x\+\>"
syntax region quarnString start="'" end="'" oneline
syntax match quarnComment "^\*.*$"

highlight default link quarnInstruction Statement
highlight default link quarnDirective PreProc
highlight default link quarnMacroKeyword Macro
highlight default link quarnLabel Label
highlight default link quarnNumber Number
highlight default link quarnString String
highlight default link quarnComment Comment

let b:current_syntax = "quarn"
