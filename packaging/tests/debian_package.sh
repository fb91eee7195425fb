#!/bin/sh
# The Debian package holds the expected files under /usr, with its dependencies worked out from
# the programs, passes lintian without an error or a warning, and its programs run when it is
# unpacked into a scratch root.
#   debian_package.sh BUILD EXPECTED-LIST PROGRAM...
set -eu
build=$1 expected=$2
shift 2
# shellcheck source=packaging/tests/expected_files.sh
. "$(dirname "$0")/expected_files.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
package=$(ls "$work"/*.deb)
depends=$(dpkg-deb -f "$package" Depends)
case $depends in
  *libc6*libsdl2*|*libsdl2*libc6*) ;;
  *) echo "Depends does not name the programs' libraries: $depends"; exit 1 ;;
esac
description=$(dpkg-deb -f "$package" Description)
for program in "$@"; do
  case $description in
    *"($program)"*|*"$program,"*|*"$program)"*) ;;
    *) echo "the package's description does not name $program: $description"; exit 1 ;;
  esac
done
dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort > "$work/contents.txt"
expected_files "$expected" "$@" > "$work/expected.txt"
if ! diff -u "$work/expected.txt" "$work/contents.txt"; then
  echo "the package's files differ from the expected ones"
  exit 1
fi
# Errors and warnings fail, and so does a lintian that could not check the package; the
# informational tags are shown.
verdict=0
lintian --fail-on error,warning --display-info "$package" > "$work/lintian.txt" 2>&1 || verdict=$?
if [ "$verdict" -ne 0 ] || grep -E '^(E|W): ' "$work/lintian.txt"; then
  cat "$work/lintian.txt"
  echo "lintian does not pass $(basename "$package") (status $verdict)"
  exit 1
fi
grep '^I: ' "$work/lintian.txt" || true
dpkg-deb -x "$package" "$work/root"
for program in "$@"; do
  "$work/root/usr/bin/$program" --version | head -n 1 | grep -qx "$program (QUARN kit) 1.0.0"
done
echo "package $(basename "$package") as expected, lintian clean"
