#!/bin/sh
# Every manual page given passes mandoc's checks at warning level and renders without a warning
# from man; and apropos, on an index of them all, finds every page by "quarn".
set -u
status=0
index=$(mktemp -d)
trap 'rm -rf "$index"' EXIT
for page in "$@"; do
  lint=$(mandoc -T lint -W warning "$page" 2>&1)
  [ -z "$lint" ] || { echo "$lint"; status=1; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page:"; echo "$warnings"; status=1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "NAME" || { echo "$page: renders empty"; status=1; }
  name=$(basename "$page")
  section=${name##*.}
  mkdir -p "$index/man$section"
  gzip -9n < "$page" > "$index/man$section/$name.gz"
done
mandb -q "$index" 2>/dev/null
for page in "$@"; do
  name=$(basename "$page")
  entry="${name%.*} (${name##*.})"
  MANPATH=$index apropos quarn 2>/dev/null | grep -qF "$entry" || { echo "apropos quarn does not list $entry"; status=1; }
done
[ $status -eq 0 ] && echo "every manual page is clean and apropos finds it"
exit $status
