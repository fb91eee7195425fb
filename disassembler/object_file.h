// The tagged records of a load file or an object module read back into what the disassembler needs:
// per module its identifier, its loaded words with the relocation each carries, its symbols and its
// entry point. Both kinds of file share the record structure; they differ in the items they hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

enum class FileKind { LoadFile, ObjectModule };

// What the linker still has to add to a word (in a load file of unplaced sections, and in every
// object module). Fields are the bits of `mask`; a whole-word relocation has the mask 0xFFFF.
enum class Relocation : uint8_t { Absolute, Program, Data, Common, External };

// Where a run of words stands: at an absolute address, or at an offset of a section.
enum class Placement : uint8_t { Absolute, Program, Data, Common };

struct LoadedWord {
  Placement placement = Placement::Absolute;
  uint16_t address = 0;       // absolute, or the offset in its section
  uint16_t word = 0;
  Relocation relocation = Relocation::Absolute;
  uint16_t mask = 0xFFFF;
  uint16_t number = 0;        // the common number, or the external reference number
};

// A symbol of the module. Only labels of the program section name program addresses: an absolute
// symbol may as well be a constant (an EQU), so it never names a word.
struct ModuleSymbol {
  std::string name;           // without its padding blanks
  uint16_t value = 0;
  bool programLabel = false;
  bool global = false;        // named by DEF
};

struct ObjectModule {
  std::string identifier;     // the header's name, without its padding blanks
  std::vector<LoadedWord> words;                 // in file order
  std::vector<ModuleSymbol> symbols;             // in file order
  std::vector<std::string> externals;            // by reference number
  std::optional<uint16_t> entry;
};

struct ObjectFile {
  FileKind kind = FileKind::LoadFile;
  std::vector<ObjectModule> modules;
};

// Reads the text of a whole file. `nameKind` is the kind the file's name suggests, used only when
// no end-of-module record says which program wrote it. On failure, false with `problem` naming the
// record and what is wrong with it.
bool ReadObjectFile(std::string_view text, FileKind nameKind, ObjectFile& file, std::string& problem);

}  // namespace quarn
