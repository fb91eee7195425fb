#!/bin/sh
# quarndsk --plot as a user runs it: a PNG without a terminal or a display, under the names as
# typed; status 2 for arguments it cannot use; and a full disk told as the system tells it.
set -eu
quarndsk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '\000\100\000\100\000\300' > signal.dat
# Linux paths on a Linux command line: no case is changed, in or out.
"$quarndsk" --plot signal.dat --from F00 --png lfmF00.png < /dev/null
[ "$(head -c 8 lfmF00.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]
[ ! -e lfmf00.png ]
status=0
"$quarndsk" --plot SIGNAL.DAT --png out.png 2> missing.txt || status=$?
[ "$status" -eq 1 ]
[ "$(cat missing.txt)" = "quarndsk: SIGNAL.DAT: No such file or directory" ]
status=0
"$quarndsk" --plot signal.dat 2> usage.txt || status=$?
[ "$status" -eq 2 ]
grep -q 'usage: quarndsk --plot IMAGE.DAT \[--from ADDR\] --png OUT.PNG' usage.txt
# The options in any order, as the kit's other programs take theirs.
"$quarndsk" --png first.png --from F00 --plot signal.dat < /dev/null
cmp first.png lfmF00.png
# An argument the workbench does not take is refused, not passed over for a workbench (or, without
# a terminal, for the complaint that there is none).
for stray in "sum.asm" "--png first.png" "--from F00"; do
  status=0
  # shellcheck disable=SC2086 # one word or two, as a user types them
  "$quarndsk" $stray < /dev/null 2> stray.txt || status=$?
  [ "$status" -eq 2 ]
  grep -q 'usage: quarndsk --plot IMAGE.DAT \[--from ADDR\] --png OUT.PNG' stray.txt
done
# A picture larger than the output's buffer meets the full disk inside the encoder. The disk is a
# full-device node of our own when we may make one, else a file-size limit.
LC_ALL=C awk 'BEGIN { srand(1); for (i = 0; i < 8192; i++) printf "%c", int(rand() * 256) }' > noise.dat
status=0
if mknod full c 1 7 2> /dev/null; then
  "$quarndsk" --plot noise.dat --png full 2> full.txt || status=$?
  expected="quarndsk: full: No space left on device"
else
  (ulimit -f 2; trap '' XFSZ; "$quarndsk" --plot noise.dat --png big.png) 2> full.txt || status=$?
  expected="quarndsk: big.png: File too large"
fi
[ "$status" -eq 1 ]
[ "$(cat full.txt)" = "$expected" ]
echo "quarndsk --plot: PNG written under its name, bad arguments refused, a full disk told"
