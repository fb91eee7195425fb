// Build-time tool: turns an 8 x 8 console font (a gzip-compressed PSF version 1 file with a Unicode
// table, as the Debian console fonts are) into the C++ table kConsoleFont, indexed by character code.
// Glyphs are found through the font's Unicode table rather than by position, since the console
// fonts order their glyphs for their own code pages. Only printable ASCII is taken: that is all the
// workbench writes on the graphics screen.
//
//   font_table_generator FONT.psf.gz OUT.cpp
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphHeight = 8;
constexpr unsigned char kPsf1Magic0 = 0x36;
constexpr unsigned char kPsf1Magic1 = 0x04;
constexpr unsigned char kPsf1Has512 = 0x01;
constexpr unsigned char kPsf1HasTable = 0x02;

bool ReadCompressed(const char* path, std::vector<unsigned char>& bytes) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return false;
  unsigned char buffer[4096];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  const bool ok = got == 0;
  gzclose(file);
  return ok;
}

int Fail(const char* what, const char* path) {
  std::fprintf(stderr, "font_table_generator: %s: %s\n", path, what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: font_table_generator FONT.psf.gz OUT.cpp\n");
    return 2;
  }
  std::vector<unsigned char> font;
  if (!ReadCompressed(argv[1], font)) return Fail("cannot read", argv[1]);
  if (font.size() < 4 || font[0] != kPsf1Magic0 || font[1] != kPsf1Magic1)
    return Fail("not a PSF version 1 font", argv[1]);
  if (font[3] != kGlyphHeight) return Fail("not an 8-row font", argv[1]);
  if ((font[2] & kPsf1HasTable) == 0) return Fail("has no Unicode table", argv[1]);
  const std::size_t glyphs = (font[2] & kPsf1Has512) ? 512 : 256;
  const std::size_t tableStart = 4 + glyphs * kGlyphHeight;
  if (font.size() < tableStart) return Fail("is cut short", argv[1]);

  // The table holds, for each glyph in turn, the code points it draws, ended by 0xFFFF; 0xFFFE
  // starts a sequence of combining characters, which is of no use here.
  std::array<int, 256> glyphOf;
  glyphOf.fill(-1);
  std::size_t at = tableStart;
  for (std::size_t glyph = 0; glyph < glyphs && at + 1 < font.size(); ++glyph) {
    bool inSequence = false;
    while (at + 1 < font.size()) {
      const unsigned codePoint = font[at] | (font[at + 1] << 8);
      at += 2;
      if (codePoint == 0xFFFF) break;
      if (codePoint == 0xFFFE) inSequence = true;
      if (!inSequence && codePoint >= 0x20 && codePoint <= 0x7E && glyphOf[codePoint] < 0)
        glyphOf[codePoint] = static_cast<int>(glyph);
    }
  }
  for (unsigned code = 0x20; code <= 0x7E; ++code)
    if (glyphOf[code] < 0) return Fail("lacks a printable ASCII character", argv[1]);

  std::string out =
      "// Generated at build time from a console font by font_table_generator; do not edit.\n"
      "#include \"pc/graphics.h\"\n\nnamespace quarn {\n\n"
      "const std::array<std::array<uint8_t, kFontCellSize>, 256> kConsoleFont = {{\n";
  for (int code = 0; code < 256; ++code) {
    out += "    {{";
    for (int row = 0; row < kGlyphHeight; ++row) {
      const unsigned bits = glyphOf[code] < 0 ? 0 : font[4 + glyphOf[code] * kGlyphHeight + row];
      char cell[8];
      std::snprintf(cell, sizeof cell, "0x%02X%s", bits, row + 1 < kGlyphHeight ? ", " : "");
      out += cell;
    }
    out += "}},\n";
  }
  out += "}};\n\n}  // namespace quarn\n";

  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) return Fail("cannot create", argv[2]);
  const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  if (std::fclose(file) != 0 || !written) return Fail("cannot write", argv[2]);
  return 0;
}
