#!/bin/sh
# Debian's Neovim, headless, with its built-in LSP client on quarnls: the examples LIMITS and its
# library member ABSDIF in a scratch folder, LIMITS given an error (SPAN misspelt on line 18).
set -eu
server=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lib"
sed 's/SACL SPAN$/SACL SPANX/' "$source/examples/limits.asm" > "$work/limits.asm"
grep -q 'SACL SPANX' "$work/limits.asm"
cp "$source/examples/lib/absdif.asm" "$work/lib/absdif.asm"
# The kit's Vim files on the runtime path, as an installed kit puts them where Neovim reads them.
QUARNLS=$server WORK=$work HOME=$work XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work XDG_STATE_HOME=$work \
  timeout 60 nvim --headless -n -i NONE -u "$source/language_server/tests/neovim_init.lua" \
  --cmd "set runtimepath^=$source/packaging/vim" --cmd "filetype on" \
  -c "luafile $source/language_server/tests/neovim_test.lua"
echo "Neovim's client: diagnostic, hover and definition as expected"
