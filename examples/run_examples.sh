#!/bin/sh
# Every example end to end: assemble its sources (library members into lib/), link it under its
# control file, load the load file into the simulator, run it to its branch to itself and read
# data memory. Each example knows the row of data memory its own arithmetic gives; a row that
# differs fails the run. Prints what each example computed.
#   run_examples.sh BIN [WORK]   BIN holds assembler/, linker/ and simulator/; WORK is kept.
set -eu
# A fixed clock, so that the load file and map of an example can be compared with expected files.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-315532800}
export SOURCE_DATE_EPOCH
bin=$1
examples=$(cd "$(dirname "$0")" && pwd)
if [ $# -ge 2 ]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
cp "$examples"/*.asm "$examples"/*.ctl "$work"/
mkdir -p "$work/lib"
cp "$examples"/lib/*.asm "$work/lib/"
cd "$work"

assemble() {   # source object
  "$bin/assembler/quarnmac" "$1" "${1%.asm}.lst" "$2" > assemble.out
  if ! grep -q '^   0 Errors      0 Warnings$' assemble.out; then
    cat assemble.out
    echo "example: $1 did not assemble cleanly"
    exit 1
  fi
}

# A library member's file is named after the symbol it resolves, without an extension, and the
# assembler would give the object its default one.
for member in lib/*.asm; do
  assemble "$member" "${member%.asm}.mpo"
  mv "${member%.asm}.mpo" "${member%.asm}"
done

# name, sources, the data-memory row of the result, what it means
run() {
  name=$1 sources=$2 row=$3 meaning=$4
  for source in $sources; do assemble "$source.asm" "$source.mpo"; done
  "$bin/linker/quarnbnd" "$name.ctl" "$name.map" "$name.lod" > link.out
  if [ ! -s "$name.lod" ]; then
    cat "$name.map"
    echo "example $name: no load file"
    exit 1
  fi
  for output in lod map; do
    expected="$examples/expected/$name.$output"
    if [ -f "$expected" ] && [ "$SOURCE_DATE_EPOCH" = 315532800 ] && ! cmp -s "$expected" "$name.$output"; then
      diff "$expected" "$name.$output" || true
      echo "example $name: $name.$output differs from the expected file"
      exit 1
    fi
  done
  # A program linked wrong may never reach its end; the time limit keeps the run from hanging.
  printf '0\nL\n%s.LOD\nR\nRAMH\n0\nQ\n' "$name" |
    timeout 20 "$bin/simulator/quarnemu" > "$name.out" || true
  if ! grep -q '>>> BRANCHING TO SELF <<<' "$name.out" || ! grep -Eq "^$row" "$name.out"; then
    cat "$name.out"
    echo "example $name: the run did not end with $meaning"
    exit 1
  fi
  echo "example $name: $meaning"
  grep -E "^$row" "$name.out"
}

run fir fir ' +10 +12C ' \
    'the four-tap filter sums 1*10+2*20+3*30+4*40 to >12C (300) in data word >10'
run squares 'squares square' ' +10 +3 +4 +19 ' \
    'SUMSQ, called from the other module, leaves 3*3+4*4 = >19 (25) in data word >12'
run limits limits ' +20 +7 +C +5 ' \
    'the library member ABSDIF leaves |7-12| = 5 in the common BOUNDS, data word >22'
