#!/bin/sh
# The dependency files of quarnmac and quarnbnd driving real GNU make and ninja: after a build,
# nothing is rebuilt; touching a COPY file rebuilds exactly the object that read it and the
# program; touching a macro-library member the same for its reader; a COPY file deleted (and its
# COPY line with it) does not stop the build. Then the examples' own Makefile.
#   make_and_ninja.sh BIN EXAMPLES
set -eu
bin=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
quarnmac=$bin/assembler/quarnmac
quarnbnd=$bin/linker/quarnbnd

fail() { echo "depfiles: $*"; exit 1; }

# What a build ran, one word per command: the source assembled or "link".
ran() { sed -n -e 's|.*quarnmac .*--depfile[^ ]* \([^ ]*\.asm\) .*|\1|p' -e 's|.*quarnbnd .*|link|p' | sort | tr '\n' ' '; }

expect() {   # what, expected, got
  [ "$2" = "$3" ] || fail "$1: ran '$3', expected '$2'"
  echo "depfiles: $1: ${2:-nothing}"
}

# MAIN reads the COPY file, TWICE the library member; the program needs both.
project() {
  rm -rf "$1" && mkdir -p "$1/macs" && cd "$1"
  printf 'A      EQU  >10\n' > 'ce$lls.cpy'
  printf '       IDT  %s\n       REF  TWICE\n       COPY ce$lls.cpy\n       PSEG\nSTART  LACK 3\n       CALL TWICE\n       SACL A\nDONE   B    DONE\n       PEND\n       END  START\n' "'MAIN'" > main.asm
  printf '       IDT  %s\n       DEF  TWICE\n       MLIB %s\n       PSEG\nTWICE  DOUBLE\n       RET\n       PEND\n       END\n' "'TWICE'" "'MACS/M'" > twice.asm
  printf 'DOUBLE $MACRO\n SACL >11\n ADD >11\n $END\n' > macs/mdouble
  printf 'TASK PROG\nPROGRAM >0\nINCLUDE main.mpo,twice.mpo\nEND\n' > prog.ctl
}

# The three steps every build tool must get right, with `build` running it and echoing commands.
check() {   # tool
  got=$(build | ran); expect "$1 first build" "link main.asm twice.asm " "$got"
  got=$(build | ran); expect "$1 again" "" "$got"
  touch 'ce$lls.cpy'
  got=$(build | ran); expect "$1 after touching the COPY file" "link main.asm " "$got"
  touch macs/mdouble
  got=$(build | ran); expect "$1 after touching the library member" "link twice.asm " "$got"
  rm 'ce$lls.cpy'
  sed -i -e '/COPY/d' -e 's/SACL A/SACL >10/' main.asm
  got=$(build | ran); expect "$1 after deleting the COPY file" "link main.asm " "$got"
  grep -q '^   0 Errors' main.out || fail "$1: main.asm did not assemble cleanly"
}

project "$work/make"
cat > Makefile <<MAKE
prog.lod: prog.ctl main.mpo twice.mpo
	$quarnbnd --depfile prog.ctl prog.map prog.lod > link.out
%.mpo: %.asm
	$quarnmac --depfile \$< \$*.lst \$@ > \$*.out
-include \$(wildcard *.d)
MAKE
build() { make 2>&1; }
check make

project "$work/ninja"
cat > build.ninja <<NINJA
rule asm
  command = $quarnmac --depfile=\$obj.d \$in \$lst \$obj > \$name.out
  depfile = \$obj.d
  deps = gcc
rule link
  command = $quarnbnd --depfile=prog.d prog.ctl prog.map prog.lod > link.out
  depfile = prog.d
  deps = gcc
build main.mpo main.lst: asm main.asm
  obj = main.mpo
  lst = main.lst
  name = main
build twice.mpo twice.lst: asm twice.asm
  obj = twice.mpo
  lst = twice.lst
  name = twice
build prog.lod prog.map: link prog.ctl | main.mpo twice.mpo
NINJA
build() { ninja -v 2>&1; }
check ninja

# The examples' Makefile: everything once, then only what a touched library source needs.
mkdir "$work/examples" && cd "$work/examples"
cp -r "$examples"/Makefile "$examples"/*.asm "$examples"/*.ctl "$examples"/lib .
build() { make QUARNMAC="$quarnmac" QUARNBND="$quarnbnd" 2>&1; }
got=$(build | ran)
expect "examples first build" \
  "fir.asm lib/absdif.asm limits.asm link link link link square.asm squares.asm sum.asm " "$got"
got=$(build | ran); expect "examples again" "" "$got"
touch lib/absdif.asm
got=$(build | ran); expect "examples after touching the library member's source" "lib/absdif.asm link " "$got"

# A program named like its source, as most are: the linker's rule beside PROG.LOD and the
# assembler's beside PROG.MPO are two files, so make still sees the COPY file.
mkdir "$work/named" && cd "$work/named"
printf 'K      EQU  >10\n' > k.cpy
printf '       IDT  %s\n       COPY k.cpy\n       AORG >0\nGO     LACK K\n       B    GO\n       END  GO\n' "'PROG'" > prog.asm
printf 'TASK PROG\nPROGRAM >0\nINCLUDE prog.mpo\nEND\n' > prog.ctl
cat > Makefile <<MAKE
prog.lod: prog.mpo
%.mpo: %.asm
	$quarnmac --depfile \$< \$*.lst \$@ > \$*.out
%.lod: %.ctl
	$quarnbnd --depfile \$< \$*.map \$@ > link.out
-include \$(wildcard *.d)
MAKE
build() { make 2>&1; }
got=$(build | ran); expect "same name first build" "link prog.asm " "$got"
touch k.cpy
got=$(build | ran); expect "same name after touching the COPY file" "link prog.asm " "$got"
