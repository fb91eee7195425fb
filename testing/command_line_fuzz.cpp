// A program's command line as a fuzz input: the program's own main (compiled under the name
// ProgramEntry) runs on the input's arguments and SOURCE_DATE_EPOCH, with the files the input
// carries, in a folder of its own. Every option, every command tail the dialogue must take apart,
// every address of --plot must end in a message and a status, never a crash or a hang. Standard
// input is the null device, so nothing waits for a reply and no terminal is taken over; standard
// output goes to the null device while the program runs.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "testing/fuzz_files.h"

int ProgramEntry(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int nowhere = [] {
    std::freopen("/dev/null", "r", stdin);
    return open("/dev/null", O_WRONLY | O_CLOEXEC);
  }();
  quarn::fuzzing::CommandLine line =
      quarn::fuzzing::LayOutCommandLine(QUARN_PROGRAM_NAME "-command-line-fuzz", QUARN_PROGRAM_NAME, data, size);
  std::clearerr(stdin);
  std::fflush(stdout);
  const int kept = dup(STDOUT_FILENO);
  dup2(nowhere, STDOUT_FILENO);
  ProgramEntry(static_cast<int>(line.argv.size()) - 1, line.argv.data());
  std::fflush(stdout);
  std::clearerr(stdout);
  dup2(kept, STDOUT_FILENO);
  close(kept);
  return 0;
}
