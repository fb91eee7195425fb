#!/bin/sh
# `make uninstall` takes back exactly what `make install` wrote under the same DESTDIR, and the
# folders it made: a file of the user's own at the same path outside the stage, and one inside the
# stage in a folder the install also used, are left, and so is a folder the install made that holds
# a file of the user's since; an uninstall under another DESTDIR is refused.
#   uninstall.sh BUILD SOURCE
set -eu
build=$1 top=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
stage=$scratch/stage prefix=$scratch/prefix
mkdir -p "$prefix/bin" "$stage$prefix/share/man/man1"
echo "the user's own" > "$prefix/bin/quarnmac"
echo "the stage's own" > "$stage$prefix/share/man/man1/other.1"
(cd "$scratch" && find stage | LC_ALL=C sort) > "$scratch/before.txt"

sh "$top/packaging/install-tree.sh" install "$build" "$prefix" "$stage" > /dev/null
[ -x "$stage$prefix/bin/quarnmac" ] || { echo "nothing was installed in the stage"; exit 1; }
echo "put there since" > "$stage$prefix/share/quarn/notes.txt"
if make -s -C "$top" uninstall RELEASE="$build" > "$scratch/refused.txt" 2>&1; then
  echo "an uninstall without the install's DESTDIR was not refused"; exit 1
fi
grep -q "DESTDIR=$stage" "$scratch/refused.txt" || { cat "$scratch/refused.txt"; exit 1; }
[ -x "$stage$prefix/bin/quarnmac" ] || { echo "the refused uninstall removed files"; exit 1; }

make -s -C "$top" uninstall RELEASE="$build" DESTDIR="$stage" > /dev/null
[ -f "$stage$prefix/share/quarn/notes.txt" ] || { echo "a file put since in a folder the install made was removed"; exit 1; }
rm "$stage$prefix/share/quarn/notes.txt"
rmdir "$stage$prefix/share/quarn"
(cd "$scratch" && find stage | LC_ALL=C sort) > "$scratch/after.txt"
if ! diff -u "$scratch/before.txt" "$scratch/after.txt"; then
  echo "the stage is not as it was before the install"; exit 1
fi
[ "$(cat "$prefix/bin/quarnmac")" = "the user's own" ] || { echo "the user's own file was touched"; exit 1; }
echo "uninstall took back the install and nothing else"
