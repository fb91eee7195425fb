#!/bin/sh
# A build with nothing new to do runs no step of its own: the links beside quarndsk and in bin/ are
# made only when missing or when their program was built again.
#   quiet_build.sh BUILD
set -eu
build=$1
plan=$(cmake --build "$build" --target programs_beside_quarndsk programs_in_bin -- -n 2>&1)
if echo "$plan" | grep -q "create_symlink"; then
  echo "a build with nothing new still makes the links:"; echo "$plan"; exit 1
fi
for program in quarnmac quarnbnd quarnemu; do
  [ -x "$build/workbench/$program" ] || { echo "no $program beside quarndsk"; exit 1; }
done
[ -x "$build/bin/quarndsk" ] || { echo "no quarndsk in bin/"; exit 1; }
echo "nothing is made again in a build with nothing new"
