#!/bin/sh
# The replay driver given a relative folder: every file in it is replayed, although the target
# enters a scratch folder of its own at its first input; a name that cannot be read fails the run.
# $1: a fuzz target built with the replay driver, one that changes the current folder.
set -u
target=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/inputs"
for name in first second third; do printf ' TASK %s\n END\n' "$name" >"$work/inputs/$name.ctl"; done
cd "$work" || exit 1
said=$("$target" inputs) || { echo "a folder of three inputs failed: $said"; exit 1; }
[ "$said" = "replayed 3 of 3 inputs" ] || { echo "expected every input replayed, got: $said"; exit 1; }
if "$target" inputs missing >/dev/null 2>&1; then echo "a name that cannot be read passed"; exit 1; fi
exit 0
