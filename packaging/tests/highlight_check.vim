" Run by editors.sh in Vim and in Neovim: every file of the argument list must get the file type
" g:expected_type; a QUARN source's comments, labels and opcode fields must get their highlight
" groups. Each fault is one line of the file $QUARN_RESULT, which ends with "checked N files".
let s:faults = []
let s:opcode_groups = ['quarnInstruction', 'quarnDirective', 'quarnMacroKeyword']

function! s:GroupAt(row, column) abort
  return synIDattr(synID(a:row, a:column, 1), 'name')
endfunction

function! s:Expect(file, row, column, groups) abort
  let group = s:GroupAt(a:row, a:column)
  if index(a:groups, group) < 0
    call add(s:faults, printf('%s:%d:%d: %s is %s, not %s', a:file, a:row, a:column,
          \ matchstr(getline(a:row)[a:column - 1 :], '^\S*'), string(group), join(a:groups, ' or ')))
  endif
endfunction

function! s:CheckSource(file) abort
  for row in range(1, line('$'))
    let text = getline(row)
    if text =~# '^\*'
      call s:Expect(a:file, row, 1, ['quarnComment'])
      continue
    endif
    if text =~# '^\S'
      call s:Expect(a:file, row, 1, ['quarnLabel'])
    endif
    let opcode = matchend(text, '^\S*\s\+')
    if opcode >= 0 && opcode < len(text)
      call s:Expect(a:file, row, opcode + 1, s:opcode_groups)
    endif
  endfor
endfunction

for s:file in argv()
  execute 'edit' fnameescape(s:file)
  if &filetype !=# g:expected_type
    call add(s:faults, printf('%s: file type %s, not %s', s:file, string(&filetype), g:expected_type))
  elseif &filetype ==# 'quarn'
    call s:CheckSource(s:file)
  endif
endfor
call writefile(s:faults + ['checked ' . argc() . ' files'], $QUARN_RESULT)
qall!
