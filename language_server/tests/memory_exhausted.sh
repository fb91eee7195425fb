#!/bin/sh
# A message larger than the memory the server may take: one line and status 2, not an abort.
# Run where no sanitizer is built in, as a sanitizer reserves more address space than the limit.
#   memory_exhausted.sh QUARNLS
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
length=60000000
{
  printf 'Content-Length: %d\r\n\r\n{"jsonrpc":"2.0","method":"x","params":"' "$length"
  head -c $((length - 42)) /dev/zero | tr '\0' A
  printf '"}'
} > message.in
status=0
(ulimit -v 60000; "$1" < message.in) > replies.txt 2> error.txt || status=$?
if [ "$status" != 2 ] || [ "$(cat error.txt)" != "quarnls: out of memory" ]; then
  echo "quarnls without memory: status $status, said:"
  cat error.txt
  exit 1
fi
