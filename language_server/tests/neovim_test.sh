#!/bin/sh
# Debian's Neovim, headless, with its built-in LSP client on quarnls: the examples LIMITS and its
# library member ABSDIF in a scratch folder, LIMITS given an error (SPAN misspelt on line 18).
# Neovim is configured with the README's line for Neovim 0.7 as it stands there, and finds quarnls
# on PATH, as a user who copied that line would have it.
set -eu
server=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lib" "$work/bin"
sed 's/SACL SPAN$/SACL SPANX/' "$source/examples/limits.asm" > "$work/limits.asm"
grep -q 'SACL SPANX' "$work/limits.asm"
cp "$source/examples/lib/absdif.asm" "$work/lib/absdif.asm"
ln -s "$server" "$work/bin/quarnls"
sed -n 's/^| Neovim 0\.7 (Debian 12.s) | `\(.*\)` |$/\1/p' "$source/README.md" > "$work/init.lua"
if ! grep -q 'cmd = { "quarnls" }' "$work/init.lua"; then
  echo "the README has no Neovim 0.7 line that starts quarnls" >&2
  exit 1
fi
# The kit's Vim files on the runtime path, as an installed kit puts them where Neovim reads them.
PATH=$work/bin:$PATH WORK=$work HOME=$work XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work \
  XDG_STATE_HOME=$work \
  timeout 60 nvim --headless -n -i NONE -u "$work/init.lua" \
  --cmd "set runtimepath^=$source/packaging/vim" --cmd "filetype on" \
  -c "luafile $source/language_server/tests/neovim_test.lua"
echo "Neovim's client: diagnostic, hover and definition as expected"
