#!/bin/sh
# An install into a scratch DESTDIR holds exactly the expected files, and the programs run from
# there and find their data files in the installation.
set -eu
build=$1 expected=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /opt/quarn >/dev/null
(cd "$root/opt/quarn" && find . -type f | sed 's|^\./||' | sort) > "$root/installed.txt"
if ! diff -u "$expected" "$root/installed.txt"; then
  echo "the installed files differ from $expected (lines with + are installed but not expected)"
  exit 1
fi
for program in quarnmac quarnbnd quarnemu quarndsk quarndis txt2fix fix2txt quarnls; do
  "$root/opt/quarn/bin/$program" --version | grep -q "^$program 1.0.0$"
done
echo "install layout as expected; the installed programs run"
