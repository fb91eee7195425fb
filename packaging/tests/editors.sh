#!/bin/sh
# The editor files as the Debian package installs them, in real Vim and Neovim: every example and
# the board monitor open as QUARN sources with their keywords highlighted, an x86 .asm stays asm;
# and the README's quickfix recipe makes Vim's :make fill the quickfix list with file and line.
#   editors.sh BUILD SOURCE
set -eu
build=$1 top=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" cmake --install "$build" --prefix /usr > /dev/null
sources="$top/examples/fir.asm $top/examples/limits.asm $top/examples/square.asm
$top/examples/squares.asm $top/examples/sum.asm $top/examples/lib/absdif.asm
$top/workbench/monitor/monitor.asm"
status=0

# check EDITOR RUNTIME TYPE FILE...: each file gets TYPE, and a QUARN source its highlighting.
check() {
  editor=$1 runtime=$2 type=$3
  shift 3
  case $editor in
    vim) set -- vim -N -es "$@" ;;
    nvim) set -- nvim --headless "$@" ;;
  esac
  rm -f "$work/result.txt"
  QUARN_RESULT="$work/result.txt" "$@" -u NONE -i NONE --cmd "set rtp^=$runtime" \
    --cmd "let g:expected_type = '$type'" -c 'filetype on' -c 'syntax on' \
    -S "$here/highlight_check.vim" < /dev/null > /dev/null 2>&1 || true
  if [ ! -f "$work/result.txt" ] || [ "$(cat "$work/result.txt")" != "checked $files files" ]; then
    echo "$editor with $runtime:"; cat "$work/result.txt" 2>/dev/null || echo "no result"; status=1
  fi
}
# shellcheck disable=SC2086
for editor in vim nvim; do
  case $editor in
    vim) runtime="$work/root/usr/share/vim/vimfiles" ;;
    nvim) runtime="$work/root/usr/share/nvim/site" ;;
  esac
  files=7; check $editor "$runtime" quarn $sources
  files=1; check $editor "$runtime" asm "$here/fixtures/x86.asm"
done

# The README's line for another prefix, with the tree installed here in the place of /opt/quarn, at
# the end of a vimrc of its own and of one that switched file types on before it.
line=$(sed -n 's|^ *\(set runtimepath+=\)/opt/quarn/share/vim/vimfiles|\1'"$work/root/usr/share/vim/vimfiles"'|p' "$top/README.md")
[ -n "$line" ] || { echo "no runtimepath line in the README"; exit 1; }
for before in "" "filetype plugin indent on"; do
  printf '%s\n%s\n' "$before" "$line" > "$work/vimrc"
  for editor in "vim -N -es" "nvim --headless"; do
    rm -f "$work/type.txt"
    # shellcheck disable=SC2086,SC2016
    QUARN_RESULT="$work/type.txt" $editor -u "$work/vimrc" -i NONE \
      -c 'call writefile([&filetype], $QUARN_RESULT)' -c 'qall!' "$top/examples/fir.asm" < /dev/null > /dev/null 2>&1 || true
    if [ "$(cat "$work/type.txt" 2>/dev/null)" != quarn ]; then
      echo "$editor with the README's line after \"$before\": fir.asm is \"$(cat "$work/type.txt" 2>/dev/null)\""; status=1
    fi
  done
done

# The recipe as the README gives it, in a folder with a source that has one error, on line 3.
recipe=$(sed -n 's/^ *:\(set makeprg=.*\)$/\1/p' "$top/README.md")
[ -n "$recipe" ] || { echo "no makeprg recipe in the README"; exit 1; }
mkdir "$work/project"
printf " IDT  'BAD'\n NOP\n FOO\n END\n" > "$work/project/bad.asm"
(cd "$work/project" && PATH="$build/bin:$PATH" QUARN_RESULT="$work/quickfix.txt" \
  vim -N -es -u NONE -i NONE -c "$recipe" -S "$here/quickfix_check.vim" bad.asm < /dev/null > /dev/null 2>&1) || true
if ! grep -qx 'bad.asm:3:.*INVALID OPCODE' "$work/quickfix.txt" 2>/dev/null ||
   [ "$(wc -l < "$work/quickfix.txt")" -ne 1 ]; then
  echo "the quickfix list after :make with \"$recipe\":"; cat "$work/quickfix.txt" 2>/dev/null; status=1
fi
[ $status -eq 0 ] && echo "Vim and Neovim open every QUARN source as such; :make fills the quickfix list"
exit $status
