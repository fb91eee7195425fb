#!/bin/sh
# `make install` and `make uninstall`. An install keeps a record in the build tree: the staging root
# it went to, every file it wrote and every folder it had to make. An uninstall removes exactly
# those files under that same root, then those folders where they are left empty; nothing else.
#   install-tree.sh install BUILD PREFIX [DESTDIR]
#   install-tree.sh uninstall BUILD [DESTDIR]
set -eu
verb=$1 build=$2
record="$build/install-record.txt"

# The folders from the top of the install down, that do not exist yet.
missing_folders() {
  while IFS= read -r path; do
    folder=$(dirname "$path")
    while [ "$folder" != / ] && [ "$folder" != . ] && [ ! -d "$folder" ]; do
      echo "$folder"
      folder=$(dirname "$folder")
    done
  done | sort -u
}

case $verb in
install)
  prefix=$3 destdir=${4-}
  trial=$(mktemp -d)
  trap 'rm -rf "$trial"' EXIT
  # A trial install into a scratch root lists the files before anything is written, so the
  # folders that the real install will make are known. The list names them without DESTDIR.
  DESTDIR=$trial cmake --install "$build" --prefix "$prefix" >/dev/null
  awk -v root="$destdir" '{ print root $0 }' "$build/install_manifest.txt" > "$trial/files.txt"
  {
    echo "destdir $destdir"
    # Installed again over itself, an install keeps the folders the first one made.
    if [ -f "$record" ] && [ "$(sed -n '1s/^destdir //p' "$record")" = "$destdir" ]; then
      grep '^folder ' "$record" || true
    fi
    missing_folders < "$trial/files.txt" | sed 's/^/folder /'
    sed 's/^/file /' "$trial/files.txt"
  } > "$trial/record.txt"
  # Kept first, so that an install that fails half-way can still be taken back.
  mv "$trial/record.txt" "$record"
  DESTDIR=$destdir cmake --install "$build" --prefix "$prefix"
  ;;
uninstall)
  destdir=${3-}
  if [ ! -f "$record" ]; then
    echo "uninstall: nothing installed from $build"
    exit 1
  fi
  recorded=$(sed -n '1s/^destdir //p' "$record")
  if [ "$recorded" != "$destdir" ]; then
    echo "uninstall: the last install went to DESTDIR=$recorded; uninstall with that DESTDIR"
    exit 1
  fi
  sed -n 's/^file //p' "$record" | while IFS= read -r path; do
    if [ -f "$path" ] || [ -L "$path" ]; then rm -f "$path" && echo "removed $path"; fi
  done
  # Deepest first, so a folder emptied by the removal of the one below it goes too.
  sed -n 's/^folder //p' "$record" | sort -r | while IFS= read -r folder; do
    rmdir "$folder" 2>/dev/null || true
  done
  rm -f "$record"
  ;;
*)
  echo "usage: install-tree.sh install BUILD PREFIX [DESTDIR] | uninstall BUILD [DESTDIR]"
  exit 2
  ;;
esac
