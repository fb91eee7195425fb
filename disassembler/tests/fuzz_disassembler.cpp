// Any bytes as a load file and as an object module: the reader refuses or reads, and whatever it
// reads lists without failing.
#include <cstdint>
#include <string>
#include <string_view>

#include "disassembler/disassemble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (quarn::FileKind kind : {quarn::FileKind::LoadFile, quarn::FileKind::ObjectModule}) {
    quarn::ObjectFile file;
    std::string problem;
    if (!quarn::ReadObjectFile(text, kind, file, problem)) continue;
    for (const quarn::ObjectModule& module : file.modules) (void)quarn::DisassembleModule(module, file.kind, "F");
  }
  return 0;
}
