// Fuzz target: any bytes as the debugger's register file and monitor file, and as the memory image
// that quarndsk --plot draws. Each input starts in an empty folder.
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "testing/fuzz_files.h"
#include "workbench/plot_png.h"
#include "workbench/register_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::fuzzing::EnterEmptyFolder("workbench-debugger-files-fuzz");
  const std::string input(reinterpret_cast<const char*>(data), size);

  // A register file is taken whole or not at all, and what is taken is what the file says.
  if (const auto image = quarn::RegisterFileImage(input)) {
    if (size < 304 || size % 2 != 0) __builtin_trap();
    const std::string again = quarn::RegisterFileBytes(*image);
    for (int i = 0; i < quarn::kImagePositions; ++i)
      if (!quarn::LabelAt(i) && !quarn::IsFlag(i) && again.compare(2 * i, 2, input, 2 * i, 2) != 0) __builtin_trap();
  } else if (size >= 304 && size % 2 == 0) {
    __builtin_trap();
  }

  // A monitor file must fit between its entry and the end of board memory.
  const auto monitor = quarn::MonitorWords(input);
  if (monitor.has_value() != (size % 2 == 0 && size <= 2 * (0x1000 - 0xF90))) __builtin_trap();

  quarn::IoError error;
  quarn::WriteWholeFile("in.dat", input, error);
  const uint16_t from = size > 0 ? static_cast<uint16_t>(data[0] << 4) : 0;
  if (!quarn::PlotImageToPng("in.dat", from, "out.png", error)) __builtin_trap();
  return 0;
}
