#!/bin/sh
# The Debian package holds the expected files under /usr, declares its dependencies, and its
# programs run when it is unpacked into a scratch root.
set -eu
build=$1 expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
package=$(ls "$work"/*.deb)
dpkg-deb -f "$package" Depends | grep -q "libc6"
dpkg-deb -c "$package" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort > "$work/contents.txt"
if ! diff -u "$expected" "$work/contents.txt"; then
  echo "the package's files differ from $expected"
  exit 1
fi
dpkg-deb -x "$package" "$work/root"
"$work/root/usr/bin/quarnmac" --version | grep -q "^quarnmac 1.0.0$"
echo "package $(basename "$package") as expected"
