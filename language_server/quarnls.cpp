// quarnls: the language server for QUARN assembly, speaking the protocol on standard input and
// output.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "language_server/json_rpc.h"
#include "language_server/server.h"
#include "platform/child.h"
#include "platform/data_files.h"
#include "platform/program.h"
#include "help/help_topics.h"

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool SendOutbox(quarn::lsp::Server& server) {
  for (const std::string& body : server.outbox)
    if (!WriteAll(STDOUT_FILENO, quarn::lsp::Frame(body))) return false;
  server.outbox.clear();
  return true;
}

// The editor can no longer hear the server: said where a person may see it, as every program of
// the kit says an output it cannot write.
int StandardOutputFailed() {
  std::fprintf(stderr, "quarnls: standard output: %s\n", std::strerror(errno));
  return 2;
}

// Nothing more from the editor at this moment: edits that come in a burst are assembled once.
bool InputIsQuiet() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) == 0;
}

int Serve(quarn::lsp::Server& server) {
  quarn::lsp::MessageReader reader;
  char block[1 << 16];
  for (;;) {
    if (server.diagnosticsDue && InputIsQuiet()) {
      quarn::lsp::PublishDiagnostics(server);
      if (!SendOutbox(server)) return StandardOutputFailed();
    }
    ssize_t got = read(STDIN_FILENO, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // The editor went away without `exit`: the same status as an exit without shutdown.
    if (got <= 0) return server.lifecycle == quarn::lsp::Lifecycle::kShutDown ? 0 : 1;
    quarn::lsp::Receive(reader, std::string_view(block, static_cast<std::size_t>(got)));
    std::string body;
    for (quarn::lsp::FrameResult result; (result = quarn::lsp::NextMessage(reader, body)) !=
                                         quarn::lsp::FrameResult::kNeedMore;) {
      if (result == quarn::lsp::FrameResult::kMessage) {
        quarn::lsp::HandleMessage(server, body);
      } else {
        quarn::lsp::HandleRefusedMessage(server);
      }
      if (!SendOutbox(server)) return StandardOutputFailed();
      if (server.lifecycle == quarn::lsp::Lifecycle::kExited) return server.exitStatus;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const quarn::ProgramInfo info{
      "quarnls",
      "quarnls\n"
      "The language server for QUARN assembly: an editor starts it and speaks the Language Server\n"
      "Protocol with it on standard input and output. It assembles each open buffer as quarnmac\n"
      "would and writes no file.\n"
      "Exit status: 0 after shutdown and exit, 1 when the editor ended it otherwise, 2 when\n"
      "standard output could not be written or memory ran out.\n"
      "More: the kit's README and the manual page quarnls(1).\n"};
  if (std::optional<int> status = quarn::AnswerStandardOption(info, argc, argv)) return *status;
  // An editor that goes away mid-reply must not end the server by a signal; the write fails.
  signal(SIGPIPE, SIG_IGN);
  return quarn::RunWithinMemory(info, [] {
    quarn::lsp::Server server;
    quarn::lsp::StartServer(server, quarn::KitDataFile(quarn::kHelpFileName, quarn::OwnDirectory()));
    return Serve(server);
  });
}
