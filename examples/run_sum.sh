#!/bin/sh
# The example end to end: assemble sum.asm, link it, run it in the simulator and check the result
# that the program's own arithmetic gives: data words 0, 1 and 2 end as 0, 1 and 55 (>37).
set -eu
bin=$1
examples=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples"/sum.* "$work"/
cd "$work"
"$bin/assembler/quarnmac" sum.asm sum.lst sum.mpo > assemble.out
grep -q '^   0 Errors      0 Warnings$' assemble.out
"$bin/linker/quarnbnd" sum.ctl sum.map sum.lod > link.out
grep -q '^SUM        1    0000\*' sum.map
"$bin/simulator/quarnemu" < sum.ses > simulate.out
grep -q '>>> BRANCHING TO SELF <<<' simulate.out
grep -Eq '^ +0 +0 +1 +37 +0 +0 +0 +0 +0$' simulate.out
echo "example sum: assembled, linked and run to 55"
