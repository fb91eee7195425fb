#!/bin/sh
# `make bench` runs every benchmark of the tree and then says why one is left out, as the tree's
# configure step noted it.
#   run_benchmarks.sh SOURCE
set -eu
top=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/bench"
printf '#!/bin/sh\necho "the first ran"\n' > "$tree/bench/first_bench"
chmod +x "$tree/bench/first_bench"
sh "$top/scripts/run-benchmarks" "$tree" > "$tree/quiet.txt"
printf '== first_bench\nthe first ran\n' | diff -u - "$tree/quiet.txt"
echo "engine_ratio_bench is left out: no interpreter here" > "$tree/bench/engine_ratio_bench.left-out"
sh "$top/scripts/run-benchmarks" "$tree" > "$tree/noted.txt"
printf '== first_bench\nthe first ran\nengine_ratio_bench is left out: no interpreter here\n' |
  diff -u - "$tree/noted.txt"
echo "make bench says why a benchmark is left out"
