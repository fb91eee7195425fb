#include "platform/program.h"

#include "platform/clock.h"
#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace quarn {
namespace {

// Started with descriptor 0, 1 or 2 closed, a program would hand that number to the next file it
// opens (a work file, a hidden file, the journal) and write its console text into it. Each closed
// one is opened on the null device, read-only: a closed standard output or error then fails to be
// written, as an unwritable one does, and the next file gets a number of its own.
void OpenClosedStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    int opened = open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
}

}  // namespace

namespace {

// After the version, as GNU programs give it: who holds the copyright and under which licence.
constexpr const char* kLicenceLines =
    "Copyright (C) 2027 QUARN kit developers\n"
    "License MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace

std::optional<int> AnswerStandardOption(const ProgramInfo& program, int argc, char** argv) {
  OpenClosedStandardDescriptors();
  // Past a file-size limit the kernel would kill the run with SIGXFSZ, leaving its hidden files
  // behind and saying nothing; ignored, the write fails (EFBIG) and is reported as any other.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc != 2) return std::nullopt;
  std::string_view argument = argv[1];
  if (argument == "--help") {
    std::printf("usage: %.*s", static_cast<int>(program.usage.size()), program.usage.data());
    return 0;
  }
  if (argument == "--version") {
    std::printf("%.*s (QUARN kit) %.*s\n%s", static_cast<int>(program.name.size()), program.name.data(),
                static_cast<int>(kKitVersion.size()), kKitVersion.data(), kLicenceLines);
    return 0;
  }
  return std::nullopt;
}

std::optional<int> RefuseUnusableSourceDate(const ProgramInfo& program) {
  std::string problem = SourceDateProblem();
  if (problem.empty()) return std::nullopt;
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.name.size()), program.name.data(),
               problem.c_str());
  return 2;
}

int FinishProgram(const ProgramInfo& program, int status) {
  errno = 0;
  bool flushed = std::fflush(stdout) == 0;
  if (flushed && !std::ferror(stdout)) return status;
  // A write that failed earlier left only the error flag; a descriptor that cannot be written
  // at all (closed at the start, so open read-only on the null device) still says why.
  if (flushed && write(STDOUT_FILENO, "", 0) < 0) flushed = false;
  const char* reason = !flushed && errno != 0 ? std::strerror(errno) : "write error";
  std::fprintf(stderr, "%.*s: standard output: %s\n", static_cast<int>(program.name.size()),
               program.name.data(), reason);
  return 2;
}

int ReportMemoryExhausted(const ProgramInfo& program) {
  CleanUpAsForASignal();
  // Written without the C library's formatting, which might want the memory that ran out.
  std::string_view tail = ": out of memory\n";
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, program.name.data(), program.name.size());
  written = write(STDERR_FILENO, tail.data(), tail.size());
  return 2;
}

namespace {

void RemoveArguments(int& argc, char** argv, int first, int count) {
  for (int i = first; i + count <= argc; ++i) argv[i] = argv[i + count];  // argv[argc] is null
  argc -= count;
}

}  // namespace

bool TakeLeadingOption(int& argc, char**& argv, std::string_view option) {
  for (int i = 1; i < argc && std::string_view(argv[i]).starts_with("--"); ++i) {
    if (argv[i] != option) continue;
    RemoveArguments(argc, argv, i, 1);
    return true;
  }
  return false;
}

std::optional<std::string> TakeLeadingOptionValue(int& argc, char**& argv, std::string_view option) {
  for (int i = 1; i < argc && std::string_view(argv[i]).starts_with("--"); ++i) {
    std::string_view argument = argv[i];
    if (argument.starts_with(option) && argument.size() > option.size() && argument[option.size()] == '=') {
      std::string value(argument.substr(option.size() + 1));
      RemoveArguments(argc, argv, i, 1);
      return value;
    }
    if (argument != option) continue;
    std::string value = i + 1 < argc ? argv[i + 1] : "";
    RemoveArguments(argc, argv, i, i + 1 < argc ? 2 : 1);
    return value;
  }
  return std::nullopt;
}

bool TakeEditorDiagnosticsOption(int& argc, char**& argv) {
  return TakeLeadingOption(argc, argv, "--diagnostics=gnu");
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace quarn
