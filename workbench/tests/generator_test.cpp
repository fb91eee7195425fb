// The GenSig dialogue: prompts in their order, typed values reaching the formulas, refusals, and
// the file with its questions.
#include "workbench/generator.h"

#include <vector>

#include "desk_fixture.h"
#include "testing/scratch_folder.h"

namespace quarn {
namespace {

using Item = void (*)(Desk&);

// The names typed into the dialogue are relative, and the tests look for the resulting files
// through folder_.
class GeneratorTest : public testing::DeskTest {
 protected:
  // A fresh script on the same workbench.
  void Script(std::string_view text) {
    // Replacing the queue drops keys the previous run left unread, and quit must be cleared
    // because running out of keys sets it. The beep count and the screen carry over.
    desk.keys = quarn::Keys{};
    desk.quit = false;
    Keys(text);
  }
  // Packs each value as 16 bits, low byte first, in two's complement: -2 becomes the bytes FE FF.
  static std::string Words(std::initializer_list<int> words) {
    std::string bytes;
    for (int word : words) {
      bytes += static_cast<char>(word & 0xFF);
      bytes += static_cast<char>((word >> 8) & 0xFF);
    }
    return bytes;
  }
  // Reads the status pane without its borders, which is 27 characters a row.
  std::string Status(int row) const { return Row(row, 2, 28); }

  quarn::testing::ScratchFolder folder_;
};

TEST_F(GeneratorTest, EachKindAsksItsParametersInOrder) {
  struct {
    Item item;
    std::vector<std::string> prompts;
  } kinds[] = {
      {AmItem, {" Enter f0 (0):  ", " Enter fi (0):  ", " Enter A  (1):  ", " Enter fm (0):  ",
                " Enter m  (0):  ", " Enter T  (255):  ", "   Enter signal end (255):"}},
      {FmItem, {" Enter f0 (0):  ", " Enter fi (0):  ", " Enter A  (1):  ", " Enter fa (0):  ",
                " Enter m  (0):  ", " Enter T  (255):  ", "   Enter signal end (255):"}},
      {LfmItem, {" Enter f0 (0):  ", " Enter f1 (255):  ", " Enter fi (0):  ", " Enter A  (1):  ",
                 " Enter T  (255):  ", "   Enter signal end (255):"}},
  };
  for (const auto& kind : kinds) {
    // With n Enters the first n questions take their defaults and question n, counted from 0, is
    // left on the screen. No run answers the last prompt, so none of them gets as far as writing a
    // file.
    for (std::size_t answered = 0; answered < kind.prompts.size(); ++answered) {
      // The script ends while the next question waits for its answer.
      Script(std::string(answered, '\r'));
      kind.item(desk);
      const std::string& prompt = kind.prompts[answered];
      EXPECT_EQ(Status(20).substr(0, prompt.size()), prompt) << answered;
      EXPECT_EQ(Status(21), std::string(27, ' ')) << "the last answer was cleared away";
    }
  }
  EXPECT_FALSE(folder_.Exists("signal.dat"));
}

TEST_F(GeneratorTest, TheDefaultsMakeAFullScaleCosineInSignalDat) {
  // Six parameters, the signal end and the file name take one Enter each.
  Script("\r\r\r\r\r\r\r\r");
  AmItem(desk);
  std::string expected;
  // Frequency 0 and phase 0 keep the cosine at 1, so samples 0 to 255 are all 32767. As many zero
  // words follow, which makes 1024 bytes.
  for (int i = 0; i < 256; ++i) expected += Words({32767});
  expected += std::string(512, '\0');
  EXPECT_EQ(folder_.Read("signal.dat"), expected);
  EXPECT_EQ(Status(20) + Status(21) + Status(22), std::string(81, ' '));
  EXPECT_EQ(desk.beeps, 0);
}

TEST_F(GeneratorTest, TypedValuesReachTheirParameters) {
  struct {
    const char* what;
    Item item;
    const char* typed;  // the parameters, then the file name
    std::size_t words;
    // The first words follow from the typed numbers. A frequency of 64 over T = 256 turns 90
    // degrees a sample: 32767, 0, -32767, 0. The AM case runs 1, 2, 1, 0 times 16384, and 32768
    // wraps to -32768. Amplitude 2 gives 65534, which is -2 in 16 bits. The LFM phases are 45
    // degrees times the square of the index: 0, 45, 180, 405, 720. The word count is twice the
    // signal end plus one: an end of 4 gives 10.
    std::string start;
  } cases[] = {
      {"FM at a quarter cycle", FmItem, "64\r\r\r\r\r256\r256\rfm.dat\r", 514,
       Words({32767, 0, -32767, 0})},
      {"AM whose peak wraps", AmItem, "\r\r\r64\r1\r256\r256\ram.dat\r", 514,
       Words({16384, -32768, 16384, 0})},
      {"AM of amplitude 2 wraps to -2", AmItem, "\r\r2\r\r\r\r\ra2.dat\r", 512, Words({-2, -2})},
      {"LFM over four samples", LfmItem, "0\r4\r\r\r4\r4\rlfm.dat\r", 10,
       Words({32767, 23170, -32767, 23170, 32767, 0})},
      {"a phase of 90 degrees", FmItem, "\r90\r\r\r\r\r\rfi.dat\r", 512, Words({0, 0})},
  };
  for (const auto& c : cases) {
    Script(c.typed);
    c.item(desk);
    std::string file = c.typed;
    // The search starts before the closing Enter and so finds the one in front of the file name;
    // pop_back then drops the closing one, leaving for example fm.dat.
    file = file.substr(file.rfind('\r', file.size() - 2) + 1);
    file.pop_back();
    std::string bytes = folder_.Read(file);
    EXPECT_EQ(bytes.size(), 2 * c.words) << c.what;
    EXPECT_EQ(bytes.substr(0, c.start.size()), c.start) << c.what;
  }
}

TEST_F(GeneratorTest, ASignalThatDoesNotFitIsRefusedAndAskedAgain) {
  struct {
    const char* typed;
    // The third case fails on the relation of two values: T = 300 is above the default signal end
    // of 255.
    const char* message;
  } cases[] = {{"\r\r\r\r\r\r0\r", " Signal end: 1 to 2047"},
               {"\r\r\r\r\r\r2048\r", " Signal end: 1 to 2047"},
               {"\r\r\r\r\r300\r\r", " T above signal end"}};
  for (const auto& c : cases) {
    Script(c.typed);
    // Script does not reset the count, so it is cleared here for each case.
    desk.beeps = 0;
    FmItem(desk);  // the script ends at the refusal's key
    EXPECT_EQ(Status(21).substr(0, std::string(c.message).size()), c.message) << c.typed;
    EXPECT_EQ(desk.beeps, 1);
  }
  Script(std::string("\r\r\r\r\r\r0\r") + "\x1b");
  FmItem(desk);
  EXPECT_FALSE(folder_.Exists("signal.dat")) << "Esc after a refusal leaves without a file";
  // The space is used up by the refusal. Seven Enters then answer the questions afresh and the
  // eighth takes the default file name.
  Script(std::string("\r\r\r\r\r\r0\r") + " " + "\r\r\r\r\r\r\r" + "\r");
  FmItem(desk);
  EXPECT_EQ(folder_.Read("signal.dat").size(), 1024u) << "another key asks again";
}

TEST_F(GeneratorTest, AnExistingFileIsOverwrittenOnlyWhenAllowed) {
  folder_.Write("signal.dat", "old");
  // The ninth key answers the question about overwriting, which comes up only because signal.dat
  // already exists.
  Script("\r\r\r\r\r\r\r\rn");
  AmItem(desk);
  EXPECT_EQ(folder_.Read("signal.dat"), "old");
  Script("\r\r\r\r\r\r\r\ry");
  AmItem(desk);
  EXPECT_EQ(folder_.Read("signal.dat").size(), 1024u);
}

TEST_F(GeneratorTest, AFileThatCannotBeCreatedIsReported) {
  Script("\r\r\r\r\r\r\rnodir/x.dat\r");
  AmItem(desk);
  EXPECT_EQ(Status(21).substr(0, 24), " Error file name or type");
  EXPECT_EQ(desk.beeps, 1);
  // The missing folder in the typed path must not be created along the way.
  EXPECT_FALSE(folder_.Exists("nodir"));
}

}  // namespace
}  // namespace quarn
