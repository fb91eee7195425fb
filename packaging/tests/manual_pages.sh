#!/bin/sh
# Every manual page renders without a warning from the formatter.
set -u
status=0
for page in "$1"/*.[0-9]; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page:"; echo "$warnings"; status=1
  fi
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "NAME" || { echo "$page: renders empty"; status=1; }
done
[ $status -eq 0 ] && echo "every manual page renders cleanly"
exit $status
