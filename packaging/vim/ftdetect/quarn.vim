" QUARN sources end in .asm like other assemblers' do; they are told apart by their directives.
" Vim's own *.asm rule has set a type by the time this runs, so a match sets the type outright:
" setfiletype would leave that one in place.
function! s:DetectQuarn()
  for line in getline(1, 200)
    if line =~? '^\S*\s\+\(IDT\s\+''\|[ARD]ORG\>\|[PDC]SEG\>\|OPTION\s\+\(XREF\|SYMT\|NOLIST\)\>\|MLIB\s\+''\|\$MACRO\>\)'
      set filetype=quarn
      return
    endif
  endfor
endfunction
autocmd BufRead,BufNewFile *.asm,*.ASM call s:DetectQuarn()
autocmd BufRead,BufNewFile *.qasm,*.QASM set filetype=quarn
