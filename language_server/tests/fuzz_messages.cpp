// Fuzz target: any bytes as the stream an editor sends the server, framed or not, every message
// handled and answered as the program would, its buffers assembled and their diagnostics
// published, up to `exit`. The server must answer or drop each
// message and neither crash nor hang, whatever the stream holds.
#include <cstdint>
#include <string>

#include "language_server/json_rpc.h"
#include "language_server/server.h"
#include "platform/child.h"
#include "platform/data_files.h"
#include "help/help_topics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quarn::lsp;
  Server server;
  StartServer(server, quarn::KitDataFile(quarn::kHelpFileName, quarn::OwnDirectory()));
  // As the assembler's own target does: a macro that doubles itself reaches the bounds sooner.
  server.bounds.mostLinesRead = 2000;
  server.bounds.deepestExpansion = 100;
  MessageReader reader;
  // In two pieces, so that a message cut between two reads is taken whole as well.
  std::string_view stream(reinterpret_cast<const char*>(data), size);
  std::size_t cut = size / 3;
  for (std::string_view piece : {stream.substr(0, cut), stream.substr(cut)}) {
    Receive(reader, piece);
    std::string body;
    for (FrameResult result; (result = NextMessage(reader, body)) != FrameResult::kNeedMore;) {
      if (result == FrameResult::kMessage) {
        HandleMessage(server, body);
      } else {
        HandleRefusedMessage(server);
      }
      // Every message is followed by the idle work, as if the editor paused after each.
      if (server.diagnosticsDue) PublishDiagnostics(server);
      server.outbox.clear();
      if (server.lifecycle == Lifecycle::kExited) return 0;
    }
  }
  return 0;
}
