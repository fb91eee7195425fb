#!/bin/sh
# quarndsk --plot as a user runs it: a PNG without a terminal or a display, and status 2 for
# arguments it cannot use.
set -eu
quarndsk=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '\000\100\000\100\000\300' > signal.dat
"$quarndsk" --plot SIGNAL.DAT --from F00 --png Out.png < /dev/null  # a new file is named in lower case
[ "$(head -c 8 out.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]
status=0
"$quarndsk" --plot signal.dat 2> usage.txt || status=$?
[ "$status" -eq 2 ]
grep -q 'usage: quarndsk --plot IMAGE.DAT \[--from ADDR\] --png OUT.PNG' usage.txt
echo "quarndsk --plot: PNG written, bad arguments refused"
