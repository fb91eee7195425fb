#!/bin/sh
# An editor whose end of the conversation is closed: the server says why on standard error and ends
# with status 2, as every program of the kit does with an output it cannot write.
#   closed_output.sh QUARNLS
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
body='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}'
printf 'Content-Length: %d\r\n\r\n%s' "${#body}" "$body" > "$work/message.in"
status=0
"$1" < "$work/message.in" >&- 2> "$work/error.txt" || status=$?
if [ "$status" != 2 ] || [ "$(cat "$work/error.txt")" != "quarnls: standard output: Bad file descriptor" ]; then
  echo "quarnls with its output closed: status $status, said:"
  cat "$work/error.txt"
  exit 1
fi
