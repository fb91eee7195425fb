#!/bin/sh
# quarnemu's --profile and --coverage read by the tools they are written for: a program of two
# modules with a loop, a call and a branch never taken, run to its end in one session and with a
# breakpoint, trace and single steps in another. The profile's totals are the clock quarnemu
# shows, callgrind_annotate prints the source with its cycles, lcov counts the tracefile and
# merges two, genhtml renders it without a warning.
#   profile_tools.sh BIN
set -eu
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "profile tools: $*"; exit 1; }

cat > main.asm <<'SOURCE'
       IDT  'MAIN'
       REF  TWICE
       PSEG
START  LACK 2
       SACL >00
       ZAC
       LARK AR0,2
       LARP AR0
LOOP   CALL TWICE
       BANZ LOOP
       BZ   START
DONE   B    DONE
       PEND
       END  START
SOURCE
cat > twice.asm <<'SOURCE'
       IDT  'TWICE'
       DEF  TWICE
       PSEG
TWICE  ADD  >00
       RET
       PEND
       END
SOURCE
printf 'TASK PROG\nPROGRAM >100\nINCLUDE main.mpo,twice.mpo\nEND\n' > prog.ctl
for source in main twice; do
  "$bin/assembler/quarnmac" --debug-info $source.asm $source.lst $source.mpo > /dev/null
done
"$bin/linker/quarnbnd" --debug-info prog.ctl prog.map prog.lod > /dev/null

session() {   # name, answers
  printf "$2" | "$bin/simulator/quarnemu" --debug-info prog.qdb --profile "$1.prof" --coverage "$1.info" > "$1.out"
  # The clock of the last status shown, as the profile's totals must give it.
  clock=$(grep '^INTEGER' "$1.out" | tail -1 | awk '{print $NF}')
  grep -q "^totals: $clock " "$1.prof" || fail "$1: the totals are not the clock $clock: $(grep totals "$1.prof")"
  grep -q "^summary: $clock " "$1.prof" || fail "$1: the summary is not the clock $clock"
  echo "profile tools: $1: the totals are the clock, $clock cycles"
}

# LACK, SACL, ZAC, LARK, LARP 1 cycle each, CALL and BANZ 2 x 3, BZ 2, DONE's extra cycle 1, ADD 1 x 3,
# RET 2 x 3: 29 cycles and 18 instructions.
session run '0\nL\nPROG.LOD\nR\nST\nQ\n'
grep -q '^totals: 29 18$' run.prof || fail "run: totals $(grep totals run.prof), expected 29 18"
session steps '0\nL\nPROG.LOD\nBIAQ\n105\nTR\nR\nSS\n\n\n-\nR\nRB\n1\nC\nST\nQ\n'
cmp -s run.info steps.info || fail "the stepped session's coverage differs from the run's"

annotated=$(callgrind_annotate --auto=yes run.prof) || fail "callgrind_annotate failed"
echo "$annotated" | grep -Eq '^ *29 .*PROGRAM TOTALS' || { echo "$annotated"; fail "no program totals of 29"; }
echo "$annotated" | grep -Eq '^ *6 .* 3 .*LOOP   CALL TWICE$' || { echo "$annotated"; fail "the CALL line has not its 6 cycles"; }
echo "$annotated" | grep -Eq '^ *9 .* 6 .*=> .*twice.asm:TWICE \(3x\)$' || { echo "$annotated"; fail "no call of TWICE with its 9 cycles"; }
echo "profile tools: callgrind_annotate shows the source with its cycles and the call"

summary=$(lcov --summary run.info --rc lcov_branch_coverage=1 2>&1) || { echo "$summary"; fail "lcov --summary failed"; }
for expected in 'lines......: 100.0% (11 of 11 lines)' 'functions..: 100.0% (2 of 2 functions)' \
                'branches...: 75.0% (3 of 4 branches)'; do
  echo "$summary" | grep -qF "$expected" || { echo "$summary"; fail "lcov --summary does not say $expected"; }
done
# The BZ on line 11 of main.asm ran once and never went to its target.
grep -q '^BRDA:11,0,0,0$' run.info && grep -q '^BRDA:11,0,1,1$' run.info || fail "the BZ is not shown as never taken"
echo "profile tools: lcov counts 11 lines, 2 functions and 3 of 4 branch ways"

lcov -a run.info -a steps.info -o both.info --rc lcov_branch_coverage=1 > lcov.out 2>&1 || { cat lcov.out; fail "lcov -a failed"; }
grep -q '^DA:9,6$' both.info || fail "the merged CALL line has not run 6 times"
genhtml --branch-coverage both.info -o html > genhtml.out 2>&1 || { cat genhtml.out; fail "genhtml failed"; }
! grep -qi 'warning' genhtml.out || { cat genhtml.out; fail "genhtml warned"; }
[ -f html/index.html ] || fail "genhtml wrote no index"
grep -rq 'Branch 0 was not taken' html || fail "the page does not show the branch not taken"
echo "profile tools: lcov merges two sessions and genhtml renders them without a warning"

# Options that cannot be used end quarnemu before its session, with one line and exit status 2.
refused() {   # expected message, options...
  expected=$1
  shift
  status=0
  "$bin/simulator/quarnemu" "$@" < /dev/null > refused.out 2> refused.err || status=$?
  [ "$status" = 2 ] && [ "$(cat refused.err)" = "$expected" ] && [ ! -s refused.out ] ||
    fail "quarnemu $*: status $status, said '$(cat refused.err)', expected '$expected'"
}
mkdir folder.prof
refused "quarnemu: --coverage needs --debug-info" --coverage c.info
refused "quarnemu: --profile names no file" --profile=
refused "quarnemu: folder.prof: Is a directory" --profile folder.prof
[ ! -e c.info ] || fail "a refused --coverage left its file"
echo "profile tools: unusable options are refused before the session"
