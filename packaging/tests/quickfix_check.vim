" Run by editors.sh: :make with the 'makeprg' set before, then the quickfix list's entries that
" name a file and a line, one "FILE:LINE:TEXT" line each, into the file $QUARN_RESULT.
silent make
let s:found = []
for s:entry in getqflist()
  if s:entry.valid
    call add(s:found, bufname(s:entry.bufnr) . ':' . s:entry.lnum . ':' . s:entry.text)
  endif
endfor
call writefile(s:found, $QUARN_RESULT)
qall!
