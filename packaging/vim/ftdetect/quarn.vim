" QUARN sources end in .asm like other assemblers' do; they are told apart by their directives.
function! s:DetectQuarn()
  for line in getline(1, 200)
    if line =~? '^\S*\s\+\(IDT\|AORG\|RORG\|DORG\|PSEG\|DSEG\|CSEG\|OPTION\|MLIB\|\$MACRO\)\>'
      setfiletype quarn
      return
    endif
  endfor
endfunction
autocmd BufRead,BufNewFile *.asm,*.ASM call s:DetectQuarn()
autocmd BufRead,BufNewFile *.qasm setfiletype quarn
