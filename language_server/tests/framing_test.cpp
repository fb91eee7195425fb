// The message framing, and the two ways of counting places in a buffer.
#include <gtest/gtest.h>

#include "language_server/documents.h"
#include "language_server/json_rpc.h"
#include "language_server/source_fields.h"

namespace quarn::lsp {
namespace {

// Takes messages until the reader wants more bytes. Refusals are added to the caller's count,
// which is not reset, so a test that calls this repeatedly checks a running total.
std::vector<std::string> Bodies(MessageReader& reader, int& refused) {
  std::vector<std::string> bodies;
  std::string body;
  for (FrameResult result; (result = NextMessage(reader, body)) != FrameResult::kNeedMore;) {
    if (result == FrameResult::kMessage) bodies.push_back(body);
    else ++refused;
  }
  return bodies;
}

TEST(Framing, MessagesArriveWholeWhateverThePiecesTheyComeIn) {
  // The second header block varies what a client may send: a lower-case name, blanks around the
  // number and a further header. The third message has no body at all.
  const std::string stream = "Content-Length: 2\r\n\r\n{}content-length:  5 \r\nContent-Type: x\r\n\r\n"
                             "[1,2]Content-Length: 0\r\n\r\n";
  // Pieces of one and three bytes cut through header names, line ends and bodies; the last size
  // delivers everything at once.
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, stream.size()}) {
    SCOPED_TRACE(piece);
    MessageReader reader;
    int refused = 0;
    std::vector<std::string> bodies;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      // substr shortens the last piece: the stream has 89 bytes, so pieces of three end with one
      // of two.
      Receive(reader, std::string_view(stream).substr(at, piece));
      for (std::string& body : Bodies(reader, refused)) bodies.push_back(body);
    }
    // A length of 0 still counts as a message, with an empty body, and is not refused.
    EXPECT_EQ(bodies, (std::vector<std::string>{"{}", "[1,2]", ""}));
    EXPECT_EQ(refused, 0);
  }
}

TEST(Framing, BrokenHeadersAreDroppedAndTheNextMessageStillArrives) {
  // In turn: a length that is no number, two lengths that disagree, no length, a line that is no
  // header, and a negative length.
  const char* const kBroken[] = {
      "Content-Length: x\r\n\r\n",
      "Content-Length: 5\r\nContent-Length: 6\r\n\r\n",
      "Content-Type: a\r\n\r\n",
      "no colon here\r\n\r\n",
      "Content-Length: -1\r\n\r\n",
  };
  for (const char* broken : kBroken) {
    SCOPED_TRACE(broken);
    MessageReader reader;
    int refused = 0;
    // The good message follows in the same read, so the reader must resume right after the blank
    // line that ends the broken header.
    Receive(reader, std::string(broken) + "Content-Length: 2\r\n\r\n{}");
    EXPECT_EQ(Bodies(reader, refused), std::vector<std::string>{"{}"});
    EXPECT_EQ(refused, 1);
  }
}

// In the first case 5 bytes give the body {"id" and leave :1} in front of the next header. In the
// second, 30 bytes take the 8 of the first object, the 21 of the next header and one brace,
// leaving "id":2} behind.
TEST(Framing, AMiscountedBodyCostsOnlyItselfAndTheStreamFindsTheNextHeader) {
  // Counted too short, the rest of the body stands before the next header; counted too long, the
  // body swallows the next header and leaves the rest of that message behind.
  const char* const kMiscounted[] = {
      "Content-Length: 5\r\n\r\n{\"id\":1}",
      "Content-Length: 30\r\n\r\n{\"id\":1}Content-Length: 9\r\n\r\n{\"id\":2}",
  };
  for (const char* miscounted : kMiscounted) {
    SCOPED_TRACE(miscounted);
    MessageReader reader;
    int refused = 0;
    Receive(reader, std::string(miscounted) + "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]");
    std::vector<std::string> bodies = Bodies(reader, refused);
    // Stops the test here when too few bodies came, since the index size() - 2 below would wrap
    // around.
    ASSERT_GE(bodies.size(), 2u);
    // Only the last two are compared, because the miscounted body is itself delivered as a message
    // before them.
    EXPECT_EQ(bodies[bodies.size() - 2], "{}");
    EXPECT_EQ(bodies.back(), "[1]");
    EXPECT_EQ(refused, 1) << "the stray bytes are said once";
  }
}

TEST(Framing, ABodyTooLongIsSkippedUnreadAndAHeaderThatNeverEndsIsDropped) {
  MessageReader reader;
  int refused = 0;
  // The refusal is expected as soon as the header is read, before a single byte of the body has
  // come.
  Receive(reader, "Content-Length: " + std::to_string(kLongestBody + 10) + "\r\n\r\n");
  EXPECT_TRUE(Bodies(reader, refused).empty());
  EXPECT_EQ(refused, 1);
  Receive(reader, std::string(kLongestBody, 'x'));
  EXPECT_TRUE(Bodies(reader, refused).empty());
  // These ten digits complete the kLongestBody + 10 bytes announced, so the next header begins
  // exactly where the skipping must end.
  Receive(reader, "0123456789Content-Length: 1\r\n\r\n7");
  EXPECT_EQ(Bodies(reader, refused), std::vector<std::string>{"7"});
  EXPECT_LT(reader.pending.capacity(), kLongestBody) << "the skipped body was never held";

  // No line end ever comes, so the reader has to give up by length. The count of 2 below also
  // shows that skipping the long body added no refusal of its own.
  Receive(reader, std::string(8 * kLongestHeaderLine, 'h'));
  EXPECT_TRUE(Bodies(reader, refused).empty());
  EXPECT_EQ(refused, 2);
  EXPECT_LE(reader.pending.size(), 2u);
}

// The two quotes and the two bytes of "é" make 4; counting characters would give 3.
TEST(Framing, FrameCountsBytesNotCharacters) {
  EXPECT_EQ(Frame("\"\xC3\xA9\""), "Content-Length: 4\r\n\r\n\"\xC3\xA9\"");
}

// The literal is split because B, C and D are hexadecimal digits and would otherwise be read as
// part of the escape before them. The line has 11 bytes and 8 units.
TEST(Places, Utf16UnitsAndBytes) {
  // "é" is two bytes and one unit; "𝄞" four bytes and two units; a Latin-1 byte one of each.
  const std::string line = "A\xC3\xA9" "B\xF0\x9D\x84\x9E" "C\xE9" "D";
  struct Case {
    std::size_t byte;
    int unit;
  };
  // Each pair is the start of a character or the end of the line, where the two conversions must
  // undo each other. From 4 to 8 bytes the units go from 3 to 5, the one character that takes two.
  const Case cases[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {8, 5}, {9, 6}, {10, 7}, {11, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(Utf16Column(line, c.byte), c.unit);
    EXPECT_EQ(ByteColumn(line, c.unit), c.byte);
  }
  // Unit 4 falls between units 3 and 5 of the four-byte character, so the answer is its first
  // byte, 4.
  EXPECT_EQ(ByteColumn(line, 4), 4u) << "inside a surrogate pair is before the character";
  EXPECT_EQ(ByteColumn(line, 99), line.size());
}

// Every edit works on the text the one before it left, so its positions count in that new text and
// the order of the calls matters.
TEST(Places, EditsOfRangesApplyInOrder) {
  Document document;
  SetText(document, "AB\r\nCD\nEF");
  // The last line counts although no line end follows it.
  EXPECT_EQ(LineCount(document), 3);
  EXPECT_EQ(LineText(document, 0), "AB") << "the CR before LF is no part of the line";
  ReplaceRange(document, {{0, 1}, {1, 1}}, "x\ny");  // B, the line end, C
  EXPECT_EQ(document.text, "Ax\nyD\nEF");
  ReplaceRange(document, {{2, 2}, {2, 2}}, "\nG");   // appended at the end
  ReplaceRange(document, {{9, 0}, {12, 5}}, "!");   // beyond the end: clamped
  EXPECT_EQ(document.text, "Ax\nyD\nEF\nG!");
  EXPECT_EQ(LineText(document, 3), "G!");
  ReplaceRange(document, {{1, 1}, {0, 0}}, "");     // an end before the start removes nothing
  EXPECT_EQ(document.text, "Ax\nyD\nEF\nG!");
}

// An empty host and localhost both mean this machine. Another host, another scheme or an encoded
// zero byte gives an empty path.
TEST(Places, FileUris) {
  EXPECT_EQ(PathOfUri("file:///work/a%20b/C.asm"), "/work/a b/C.asm");
  EXPECT_EQ(PathOfUri("file://localhost/x.asm"), "/x.asm");
  EXPECT_EQ(PathOfUri("file://elsewhere/x.asm"), "");
  EXPECT_EQ(PathOfUri("untitled:1"), "");
  EXPECT_EQ(PathOfUri("file:///a%00b"), "");
  // An unescaped "#" would begin the fragment of a URI and cut the path short there.
  EXPECT_EQ(UriOfPath("/work/a b/#1.asm"), "file:///work/a%20b/%231.asm");
  // The percent sign must itself be escaped on the way out, or the way back would read it as the
  // start of an escape.
  EXPECT_EQ(PathOfUri(UriOfPath("/t/\xC3\xA9 %.asm")), "/t/\xC3\xA9 %.asm");
}

TEST(SourceFields, TheFieldOfEachColumn) {
  //                         0123456789012345678901234567
  const std::string_view line = "LOOP   TEXT 'A B' rest of it";
  struct Case {
    std::size_t column;
    Field field;
  };
  // Columns 4, 11 and 17 stand just behind a field and still belong to it, as a cursor there
  // would; 5 and 18 already belong to the next. Column 15 lies past the blank inside the quotes,
  // which does not end the operand.
  const Case cases[] = {{0, Field::kLabel},      {4, Field::kLabel},     {5, Field::kOperation},
                        {11, Field::kOperation}, {12, Field::kOperand},  {15, Field::kOperand},
                        {17, Field::kOperand},   {18, Field::kComment},  {27, Field::kComment}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(FieldAt(line, c.column), c.field);
  }
  // The label is empty here and ends at 0, so column 0 is still the label and column 1 the
  // operation.
  EXPECT_EQ(FieldAt(" LAC", 0), Field::kLabel);
  EXPECT_EQ(FieldAt(" LAC", 1), Field::kOperation);
  EXPECT_EQ(FieldAt("* LAC X", 3), Field::kComment);
}

TEST(SourceFields, NamesAreTheScannersSymbols) {
  //                              0123456789012345678
  const std::string_view line = " ADD :X1:,$IF,12AB";
  EXPECT_EQ(TextOf(line, NameAt(line, 1)), "ADD");
  EXPECT_EQ(TextOf(line, NameAt(line, 4)), "ADD") << "just after the name";
  EXPECT_EQ(TextOf(line, NameAt(line, 7)), "X1");
  EXPECT_EQ(TextOf(line, NameAt(line, 10)), "$IF");
  EXPECT_TRUE(NameAt(line, 16).empty()) << "letters after digits are no name";
  // Column 5 is a colon with a blank before it, so no name holds it or ends there.
  EXPECT_TRUE(NameAt(line, 5).empty());
  // The X at 5 is passed over because Y follows it; the one at 8 stands alone.
  EXPECT_EQ(FindName(" LAC XY,X", "X").start, 8u);
  EXPECT_TRUE(FindName(" LAC XY", "X").empty());
}

}  // namespace
}  // namespace quarn::lsp
