#!/bin/sh
# Every example's load file disassembled and the listing assembled again: the simulator loads the
# same words from the new object as from the load file. Object modules of the examples are
# disassembled too, and their listings must assemble without a diagnostic.
#   round_trip.sh BIN EXAMPLES
set -eu
bin=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$examples/run_examples.sh" "$bin" "$work" > /dev/null
cd "$work"
cp "$examples/sum.asm" "$examples/sum.ctl" .
"$bin/assembler/quarnmac" sum.asm sum.lst sum.mpo > /dev/null
"$bin/linker/quarnbnd" sum.ctl sum.map sum.lod > /dev/null

assemble() {   # source object
  "$bin/assembler/quarnmac" "$1" "${1%.asm}.lst" "$2" > assemble.out
  if ! grep -q '^   0 Errors      0 Warnings$' assemble.out; then
    cat assemble.out "$1"
    echo "round trip: $1 did not assemble cleanly"
    exit 1
  fi
}

# The 72 words from the program's origin, as the simulator's ROMH shows them.
words() {   # file origin
  printf '0\nL\n%s\nROMH\n%s\nQ\n' "$1" "$2" | "$bin/simulator/quarnemu" | sed -n '/^>> PC/,/COMMAND/p'
}

for example in fir:0 squares:100 limits:200 sum:0; do
  name=${example%:*} origin=${example#*:}
  "$bin/disassembler/quarndis" "$name.lod" > "d$name.asm"
  assemble "d$name.asm" "d$name.mpo"
  words "$name.lod" "$origin" > "$name.words"
  words "d$name.mpo" "$origin" > "d$name.words"
  if ! grep -q '[1-9A-F]' "$name.words" || ! cmp -s "$name.words" "d$name.words"; then
    diff "$name.words" "d$name.words" || true
    echo "round trip: the disassembly of $name.lod does not give its words"
    exit 1
  fi
  echo "round trip: $name.lod"
done
# With the debug information the listing shows the source lines, and still gives the same words.
for source in squares square; do
  "$bin/assembler/quarnmac" --debug-info "$source.asm" "$source.lst" "$source.mpo" > /dev/null
done
"$bin/linker/quarnbnd" --debug-info squares.ctl squares.map squares.lod > /dev/null
"$bin/disassembler/quarndis" --debug-info squares.qdb squares.lod > gsquares.asm
grep -q '^\* square.asm:16:        RET$' gsquares.asm || { cat gsquares.asm; echo "round trip: no source lines"; exit 1; }
assemble gsquares.asm gsquares.mpo
words gsquares.mpo 100 > gsquares.words
cmp -s squares.words gsquares.words || { echo "round trip: the listing with source lines gives other words"; exit 1; }
echo "round trip: squares.lod with its debug information"

for object in fir squares square limits sum; do
  "$bin/disassembler/quarndis" "$object.mpo" > "o$object.asm"
  assemble "o$object.asm" "o$object.mpo"
done
echo "round trip: every example's object module disassembles into clean source"
