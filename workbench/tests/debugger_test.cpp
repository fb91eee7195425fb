// The debugger on the software board, with the monitor as built. The breakpoint run takes a small
// program (fixtures/breakpoint.asm, assembled at build time) whose registers and data at its stop
// address are worked out by hand, and compares the grid with what the simulator shows there.
#include "workbench/debugger.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "desk_fixture.h"
#include "platform/files.h"
#include "testing/scratch_folder.h"
#include "workbench/board_interface.h"
#include "workbench/menus.h"
#include "workbench/tools.h"

extern char** environ;

namespace quarn {
namespace {

std::string Built(const std::string& name) {
  std::string bytes;
  IoError error;
  EXPECT_TRUE(ReadWholeFile(QUARN_BINARY_DIR "/workbench/" + name, bytes, error)) << IoErrorText(error);
  return bytes;
}

class DebuggerTest : public testing::DeskTest {
 protected:
  DebuggerTest() {
    // Away from the build tree, where a monitor stands beside the test program.
    desk.tools.programDirectory = folder.path() + "/bin";
    folder.Write("kordinwb.dat", Built("kordinwb.dat"));
    InstallBoardInterrupt(desk);
    BoardStop(desk);
  }
  // The grid cell of a position as the screen shows it.
  std::string Cell(int position) const {
    const int width = position == 131 ? 5 : 4;
    return Row(CellRow(position), CellColumn(position), CellColumn(position) + width - 1);
  }
  void LoadImage(const std::string& bytes, uint16_t origin) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      PokeBoard(desk, origin + i / 2,
                static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  testing::ScratchFolder folder;
};

TEST_F(DebuggerTest, ZeroedImageShowsZerosTheStatusBitsAndClearFlags) {
  ASSERT_TRUE(DebuggerScreen(desk));
  EXPECT_EQ(PeekBoard(desk, 0xF90), 0xF900);  // the monitor went in at its entry
  ZeroQRX(desk);
  ASSERT_TRUE(DebuggerScreen(desk));
  for (int i : {0, 7, 127, 129, 130, 132, 135, 137, 139, 143, 145, 146}) EXPECT_EQ(Cell(i), "0000") << i;
  EXPECT_EQ(Cell(141), "1EFC");
  for (int i : {147, 148, 149, 150, 151}) EXPECT_EQ(Row(20, CellColumn(i) + 3, CellColumn(i) + 3), "0") << i;
  EXPECT_EQ(Cell(128), "ACC ");
  EXPECT_EQ(Cell(131), "STACK");
  EXPECT_EQ(Row(20, CellColumn(147), CellColumn(147) + 2), "OV ");
  EXPECT_EQ(At(CellColumn(0), CellRow(0)).colours, ColourByte(kLightCyan, kBlack));
}

TEST_F(DebuggerTest, TheGridShowsTheBoardsSaveAreaInItsOwnOrder) {
  ASSERT_TRUE(DebuggerScreen(desk));
  const std::map<uint16_t, uint16_t> words = {{0xF00, 0x1111}, {0xF7F, 0x7F7F}, {0xF80, 0x5678}, {0xF81, 0x1234},
                                              {0xF82, 0x00A0}, {0xF83, 0x00A1}, {0xF84, 0x8001}, {0xF85, 0xCDEF},
                                              {0xF86, 0x00AB}, {0xF87, 0x0777}, {0xF88, 0x0001}, {0xF8B, 0x0004}};
  for (auto [address, word] : words) PokeBoard(desk, address, word);
  ASSERT_TRUE(DebuggerScreen(desk));
  const std::map<int, std::string> cells = {{0, "1111"},   {127, "7F7F"}, {129, "1234"}, {130, "5678"},
                                            {132, "0001"}, {135, "0004"}, {137, "00A0"}, {139, "00A1"},
                                            {141, "9EFD"}, {143, "0777"}, {145, "00AB"}, {146, "CDEF"}};
  for (const auto& [position, text] : cells) EXPECT_EQ(Cell(position), text) << position;
  EXPECT_EQ(Row(20, CellColumn(147), CellColumn(147) + 3), "OV 1");
  EXPECT_EQ(Row(20, CellColumn(151), CellColumn(151) + 3), "DP 1");
}

TEST_F(DebuggerTest, EditingReachesTheBoardWhenItEndsAndNeverKeepsTheProductsHighWord) {
  ASSERT_TRUE(DebuggerScreen(desk));
  ZeroQRX(desk);
  ASSERT_TRUE(DebuggerScreen(desk));
  for (int i = 0; i < 18; ++i) Extended(80);  // 8 x 18 = 144 is the PREG label: the cursor moves on to 145
  Keys("\rABCD\r");                           // 145, then the cursor is on 146
  Keys("\r1234\r");
  Extended(72);  // from 147 up to 139, AR1
  Keys("\r55\r");
  Keys("\x1b");
  EXPECT_EQ(EditQRX(desk), After::kStay);
  EXPECT_EQ(PeekBoard(desk, 0xF85), 0x1234);
  EXPECT_EQ(PeekBoard(desk, 0xF86), 0x0000);
  EXPECT_EQ(PeekBoard(desk, 0xF83), 0x0055);
  EXPECT_EQ(PeekBoard(desk, 0xF84), 0x1EFC);  // the status went back as shown
  EXPECT_EQ(Row(21, 3, 27), std::string(25, ' '));
  ASSERT_TRUE(DebuggerScreen(desk));
  EXPECT_EQ(Cell(145), "0000");
  EXPECT_EQ(Cell(146), "1234");
  EXPECT_EQ(Cell(139), "0055");
}

TEST_F(DebuggerTest, RegisterFileSavesTheBoardAndLoadsBackThroughTheWriteBack) {
  ASSERT_TRUE(DebuggerScreen(desk));
  PokeBoard(desk, 0xF05, 0x0505);
  PokeBoard(desk, 0xF80, 0x8080);  // accumulator low: position 130
  PokeBoard(desk, 0xF84, 0x0001);  // saved as it stands, without the shown bits
  EXPECT_EQ(SaveQRX(desk), After::kStay);
  const std::string saved = folder.Read("kordinwb.qrx");
  ASSERT_EQ(saved.size(), 304u);
  EXPECT_EQ(saved.substr(2 * 5, 2), std::string("\x05\x05", 2));
  EXPECT_EQ(saved.substr(2 * 130, 2), std::string("\x80\x80", 2));
  EXPECT_EQ(saved.substr(2 * 141, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(saved.substr(2 * 128, 2), std::string(2, '\0'));  // a label, written as 0

  std::string edited = saved;
  edited[2 * 6] = 0x66;        // data word 6
  edited[2 * 145] = 0x45;      // the product's high word, which is never written back
  folder.Write("kordinwb.qrx", edited);
  PokeBoard(desk, 0xF86, 0x7777);
  EXPECT_EQ(LoadQRX(desk), After::kStay);
  EXPECT_EQ(PeekBoard(desk, 0xF06), 0x0066);
  EXPECT_EQ(PeekBoard(desk, 0xF80), 0x8080);
  EXPECT_EQ(PeekBoard(desk, 0xF86), 0x0000);
  EXPECT_EQ(desk.beeps, 0);
}

TEST_F(DebuggerTest, BadFilesAreRefusedWithTheirMessageAndChangeNothing) {
  ASSERT_TRUE(DebuggerScreen(desk));
  struct Case {
    const char* name;
    std::string contents;  // empty: no file at all
  };
  const Case registerFiles[] = {{"missing", ""}, {"short", std::string(302, '\x11')}, {"odd", std::string(305, '\x11')}};
  int beeps = 0;
  for (const Case& c : registerFiles) {
    if (c.contents.empty()) RemoveFile("kordinwb.qrx");
    else folder.Write("kordinwb.qrx", c.contents);
    EXPECT_EQ(LoadQRX(desk), After::kLeave) << c.name;
    EXPECT_EQ(PeekBoard(desk, 0xF00), 0x0000) << c.name;
    EXPECT_EQ(Row(21, 2, 25), " Error name or type file") << c.name;
    EXPECT_EQ(desk.beeps, ++beeps) << c.name;
  }

  const std::string monitor = Built("kordinwb.dat");
  const Case monitorFiles[] = {{"missing", ""}, {"odd", monitor + "x"}, {"past 0xFFF", std::string(2 * 113, '\x22')}};
  for (const Case& c : monitorFiles) {
    PokeBoard(desk, 0xF90, 0x0F0F);
    if (c.contents.empty()) RemoveFile("kordinwb.dat");
    else folder.Write("kordinwb.dat", c.contents);
    EXPECT_FALSE(DebuggerScreen(desk)) << c.name;
    EXPECT_EQ(PeekBoard(desk, 0xF90), 0x0F0F) << c.name;
    EXPECT_EQ(Row(21, 2, 25), " Error name or type file") << c.name;
    EXPECT_EQ(desk.beeps, ++beeps) << c.name;
  }
}

TEST_F(DebuggerTest, APipeOrAFolderInPlaceOfAFileIsRefusedWithoutWaitingOnIt) {
  // A named pipe that nobody writes, or reads, would hold the open up for ever; a folder has no
  // bytes to give or take.
  ASSERT_TRUE(DebuggerScreen(desk));
  const std::string monitor = Built("kordinwb.dat");
  struct Case {
    const char* file;
    bool (*goesOn)(Desk&);
  };
  const Case cases[] = {{"kordinwb.qrx", [](Desk& d) { return LoadQRX(d) == After::kStay; }},
                        {"kordinwb.qrx", [](Desk& d) { return SaveQRX(d) == After::kStay; }},
                        {"kordinwb.dat", DebuggerScreen}};
  int beeps = 0;
  for (const bool pipe : {true, false}) {
    for (const Case& c : cases) {
      RemoveFile(c.file);
      ASSERT_EQ(pipe ? mkfifo(c.file, 0600) : mkdir(c.file, 0700), 0) << c.file;
      PokeBoard(desk, 0xF00, 0x0F0F);
      PokeBoard(desk, 0xF90, 0x0F0F);
      EXPECT_FALSE(c.goesOn(desk)) << c.file;
      EXPECT_EQ(PeekBoard(desk, 0xF00), 0x0F0F) << c.file << ": nothing is written back";
      EXPECT_EQ(PeekBoard(desk, 0xF90), 0x0F0F) << c.file << ": no monitor is loaded";
      EXPECT_EQ(Row(21, 2, 25), " Error name or type file") << c.file;
      EXPECT_EQ(desk.beeps, ++beeps) << c.file;
      ASSERT_EQ(pipe ? unlink(c.file) : rmdir(c.file), 0) << c.file;
      folder.Write("kordinwb.dat", monitor);
    }
  }
}

TEST_F(DebuggerTest, TheMonitorIsFoundHereBesideTheWorkbenchOrInstalled) {
  // Each stand-in monitor is one word, so the word at the entry tells which file was loaded.
  RemoveFile("kordinwb.dat");
  folder.Write("bin/quarndsk", "");
  folder.Write("share/quarn/kordinwb.dat", std::string("\x01\x00", 2));
  ASSERT_TRUE(DebuggerScreen(desk));
  EXPECT_EQ(PeekBoard(desk, 0xF90), 0x0001);
  folder.Write("bin/kordinwb.dat", std::string("\x02\x00", 2));
  ASSERT_TRUE(DebuggerScreen(desk));
  EXPECT_EQ(PeekBoard(desk, 0xF90), 0x0002);
  folder.Write("kordinwb.dat", std::string("\x03\x00", 2));
  ASSERT_TRUE(DebuggerScreen(desk));
  EXPECT_EQ(PeekBoard(desk, 0xF90), 0x0003);
}

// What the simulator shows for the same program, run to the same address.
struct SimulatorView {
  std::map<std::string, std::string> hex;  // register name to its HEX column
  std::vector<std::string> stack;
  std::map<std::string, std::string> flags;
  std::vector<std::string> data;  // words 0 to 7 of data memory
};

SimulatorView RunSimulator(const std::string& object) {
  std::ofstream("session.txt") << "0\nL\n" << object << "\nPC\n20\nR\nRAMH\n0\nQ\n";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "session.txt", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "simulator.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string program = QUARN_BINARY_DIR "/simulator/quarnemu";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child;
  EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(child, &status, 0);

  SimulatorView view;
  std::ifstream in("simulator.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "HEX") {
      for (const char* name : {"ARP", "AR0", "AR1", "TREG", "PREG", "ACC"}) words >> view.hex[name];
    } else if (first == ">>STK=" || line.find("BIO=") != std::string::npos) {
      std::string level;
      for (int i = 0; first == ">>STK=" && i < 4; ++i) words >> level, view.stack.push_back(level);
      const std::regex flag(R"((\w+)\s*=\s*(\w+))");
      for (auto match = std::sregex_iterator(line.begin(), line.end(), flag); match != std::sregex_iterator(); ++match)
        view.flags[(*match)[1]] = (*match)[2];
    } else if (first == "0" && view.data.empty() && !view.hex.empty()) {
      std::string word;
      while (words >> word) view.data.push_back(word);
    }
  }
  return view;
}

std::string Padded(const std::string& hex) { return std::string(4 - std::min<std::size_t>(4, hex.size()), '0') + hex; }

TEST_F(DebuggerTest, BreakpointRunStopsAtTheStopAddressAndShowsWhatTheSimulatorShows) {
  const std::string program = Built("breakpoint.dat");
  LoadImage(program, 0x20);
  ASSERT_TRUE(DebuggerScreen(desk));
  ZeroQRX(desk);
  ASSERT_TRUE(DebuggerScreen(desk));
  Keys("20\r2F\r");  // STOP is word 0x2F
  EXPECT_EQ(RunQRX(desk), After::kStay);
  EXPECT_EQ(Row(21, 3, 9), "Time : ");
  ASSERT_TRUE(DebuggerScreen(desk));

  // Worked out by hand from the program.
  const std::map<int, std::string> expected = {
      {5, "0012"},   {6, "0034"},   {7, "0000"},   {129, "0000"}, {130, "0340"}, {132, "0007"}, {133, "0000"},
      {137, "0077"}, {139, "0055"}, {141, "5FFE"}, {143, "0012"}, {145, "0000"}, {146, "0036"}};
  for (const auto& [position, text] : expected) EXPECT_EQ(Cell(position), text) << position;
  const std::map<int, std::string> flags = {{147, "OV 0"}, {148, "OM 1"}, {149, "IM 0"}, {150, "AR 1"}, {151, "DP 0"}};
  for (const auto& [position, text] : flags) EXPECT_EQ(Row(20, CellColumn(position), CellColumn(position) + 3), text);
  // The planted branches are gone again.
  EXPECT_EQ(PeekBoard(desk, 0), 0x0000);
  EXPECT_EQ(PeekBoard(desk, 0x2F), 0xF900);
  EXPECT_EQ(PeekBoard(desk, 0x30), 0x002F);

  folder.Write("breakpoint.mpo", Built("breakpoint_fixture/breakpoint.mpo"));
  const SimulatorView simulator = RunSimulator("BREAKPOINT.MPO");
  ASSERT_EQ(simulator.data.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Padded(simulator.data[i]), Cell(i)) << "data word " << i;
  EXPECT_EQ(Padded(simulator.hex.at("AR0")), Cell(137));
  EXPECT_EQ(Padded(simulator.hex.at("AR1")), Cell(139));
  EXPECT_EQ(Padded(simulator.hex.at("TREG")), Cell(143));
  EXPECT_EQ(Padded(simulator.hex.at("PREG")), Cell(146));
  EXPECT_EQ(Padded(simulator.hex.at("ACC")), Cell(130));
  ASSERT_EQ(simulator.stack.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Padded(simulator.stack[i]), Cell(132 + i)) << "stack " << i;
  EXPECT_EQ("AR " + simulator.hex.at("ARP"), Row(20, CellColumn(150), CellColumn(150) + 3));
  EXPECT_EQ("DP " + simulator.flags.at("DP"), Row(20, CellColumn(151), CellColumn(151) + 3));
  EXPECT_EQ("OV " + simulator.flags.at("OV"), Row(20, CellColumn(147), CellColumn(147) + 3));
  EXPECT_EQ("OM " + simulator.flags.at("OVM"), Row(20, CellColumn(148), CellColumn(148) + 3));
  EXPECT_EQ("IM " + simulator.flags.at("INTM"), Row(20, CellColumn(149), CellColumn(149) + 3));
}

TEST_F(DebuggerTest, ABreakpointNeverReachedEndsOnAKeyAndLeavesTheWrittenBackImage) {
  LoadImage(Built("breakpoint.dat"), 0x20);
  ASSERT_TRUE(DebuggerScreen(desk));
  ZeroQRX(desk);
  ASSERT_TRUE(DebuggerScreen(desk));
  Keys("20\r100\rx");  // the program stops at its branch to itself, long before 0x100
  RunQRX(desk);
  EXPECT_FALSE(KeyWaiting(desk));  // the key ended the run and was taken
  EXPECT_EQ(PeekBoard(desk, 0x100), 0x0000);  // the planted branch is gone
  ASSERT_TRUE(DebuggerScreen(desk));
  EXPECT_EQ(Cell(5), "0000");  // the program wrote >12 there, but the monitor never stored it
  EXPECT_EQ(Cell(141), "1EFC");
}

TEST_F(DebuggerTest, StartAndStopBelowTwoRunFromTwoToTwo) {
  ASSERT_TRUE(DebuggerScreen(desk));
  ZeroQRX(desk);
  desk.debugger.image[146] = 0x8001;  // product low word
  Keys("0\r1\r");
  RunQRX(desk);
  EXPECT_EQ(PeekBoard(desk, 0xF95), 0x0002);
  // The monitor loaded the product from its low word and stored it again: sign-extended.
  EXPECT_EQ(PeekBoard(desk, 0xF85), 0x8001);
  EXPECT_EQ(PeekBoard(desk, 0xF86), 0xFFFF);
  EXPECT_EQ(PeekBoard(desk, 2), 0x0000);
  EXPECT_EQ(PeekBoard(desk, 3), 0x0000);
}

TEST_F(DebuggerTest, TheMemoryMenuOpensTheDebuggerAndEscGivesTheFrameBack) {
  for (int i = 0; i < 5; ++i) Extended(80);
  Keys("\r\x1b\x1b");  // Debug, then Esc in the Debug menu and in the Memory menu
  RunMenu(desk, kMemoryMenu);
  EXPECT_EQ(PeekBoard(desk, 0xF90), 0xF900);
  EXPECT_EQ(Row(1, 1, 1), "\xC9");
  EXPECT_EQ(Row(18, 32, 35), "    ");  // the grid's ACC label gave way to the memory view
  EXPECT_EQ(Row(2, 32, 35), "0000");
  RemoveFile("kordinwb.dat");
  for (int i = 0; i < 5; ++i) Extended(80);
  Keys("\r\x1b");
  RunMenu(desk, kMemoryMenu);
  EXPECT_EQ(desk.beeps, 1);
}

TEST_F(DebuggerTest, ListingOpensTheWorkFilesListingInTheEditor) {
  // A stand-in editor that writes its name and arguments, "|" after each, into "record".
  folder.Write("bin/quarnedt", "#!/bin/sh\nprintf '%s|' \"$(basename \"$0\")\" \"$@\" >> record\necho >> record\n");
  chmod("bin/quarnedt", 0755);
  desk.tools.pathList = "";
  EXPECT_EQ(DebugListing(desk), After::kStay);  // no work file: nothing happens
  EXPECT_FALSE(folder.Exists("record"));
  desk.workFile = "prog.asm";
  EXPECT_EQ(DebugListing(desk), After::kStay);
  EXPECT_EQ(folder.Read("record"), "quarnedt|prog.lst|\n");
  EXPECT_EQ(desk.workFile, "prog.lst");
  EXPECT_EQ(Row(1, 1, 1), "\xC9");
}

}  // namespace
}  // namespace quarn
