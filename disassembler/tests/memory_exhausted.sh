#!/bin/sh
# A load file larger than the memory the run may take: one line and status 2, not an abort.
# Run where no sanitizer is built in, as a sanitizer reserves more address space than the limit.
#   memory_exhausted.sh BIN
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
truncate -s 200M big.lod
status=0
(ulimit -v 100000; "$1/disassembler/quarndis" big.lod) > listing.txt 2> error.txt || status=$?
if [ "$status" != 2 ] || [ "$(cat error.txt)" != "quarndis: out of memory" ]; then
  echo "quarndis without memory: status $status, said:"
  cat error.txt
  exit 1
fi
