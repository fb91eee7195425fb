#!/bin/sh
# An install into a scratch DESTDIR holds exactly the expected files, the programs run from there
# and name the kit and its licence, and the install's last line tells how Vim finds
# the editor files under a prefix of its own.
#   install_layout.sh BUILD EXPECTED-LIST PROGRAM...
set -eu
build=$1 expected=$2
shift 2
# shellcheck source=packaging/tests/expected_files.sh
. "$(dirname "$0")/expected_files.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /opt/quarn > "$root/install.log"
(cd "$root/opt/quarn" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$root/installed.txt"
expected_files "$expected" "$@" > "$root/expected.txt"
if ! diff -u "$root/expected.txt" "$root/installed.txt"; then
  echo "the installed files differ from the expected ones (lines with + are installed but not expected)"
  exit 1
fi
for program in "$@"; do
  "$root/opt/quarn/bin/$program" --version > "$root/version.txt"
  if ! head -n 1 "$root/version.txt" | grep -qx "$program (QUARN kit) 1.0.0" ||
     ! grep -qx "License MIT: <https://opensource.org/license/mit>" "$root/version.txt"; then
    echo "$program --version:"; cat "$root/version.txt"; exit 1
  fi
done
last=$(tail -n 1 "$root/install.log")
case $last in
  *"set runtimepath+=/opt/quarn/share/vim/vimfiles | filetype off | filetype plugin indent on | syntax on") ;;
  *) echo "the install's last line does not say how Vim finds its files: $last"; exit 1 ;;
esac
echo "install layout as expected; the installed programs run"
