# Sourced by the install tests: the files an install holds below its prefix, sorted. $1 lists
# the files that do not belong to one program; each program then has its own three.
expected_files() {
  list=$1
  shift
  {
    cat "$list"
    for program in "$@"; do
      echo "bin/$program"
      echo "share/bash-completion/completions/$program"
      echo "share/man/man1/$program.1.gz"
    done
  } | LC_ALL=C sort
}
