#include "workbench/help.h"

#include "platform/data_files.h"
#include "platform/files.h"
#include "pc/keys.h"
#include "workbench/desk.h"
#include "workbench/frame.h"
#include "help/help_topics.h"

namespace quarn {
namespace {

constexpr int kCursorBackground = kMagenta;
constexpr int kTopicRows = 20;  // text rows under the keyword line
constexpr int kTopicWidth = 49; // the pane's last column would scroll it at its foot

void DrawLabels(Desk& desk) {
  OpenPane(desk, kLabelPane);
  WriteAt(desk, 1, 1, "Language");
  WriteAt(desk, 1, 9, "Assembler");
  WriteAt(desk, 1, 13, "Linker");
}

void DrawGrid(Desk& desk, int cursor) {
  EnterPane(desk, kWholeScreen);
  for (int i = 0; i < kHelpKeywordCount; ++i) {
    SetTextColour(desk.screen, kLightCyan);
    SetBackground(desk.screen, i == cursor ? kCursorBackground : kBlack);
    GoTo(desk.screen, 32 + 6 * (i % kHelpKeywordsPerRow), 2 + i / kHelpKeywordsPerRow);
    WriteText(desk.screen, kHelpKeywords[i]);
  }
  SetBackground(desk.screen, kBlack);
}

// The cell the key moves to; the grid wraps from its last cell to its first and back.
int MoveCursor(int cursor, int key) {
  cursor = GridStep(cursor, key, kHelpKeywordsPerRow);
  if (cursor < 0) cursor = kHelpKeywordCount - 1;
  if (cursor >= kHelpKeywordCount) cursor = 0;
  return cursor;
}

void WriteTopicLine(Desk& desk, int row, std::string_view line) {
  WriteAt(desk, 1, row, line.substr(0, kTopicWidth));
}

std::string_view TopicNote(HelpTopic::Status status) {
  switch (status) {
    case HelpTopic::Status::kMissing: return " No help on this word";
    case HelpTopic::Status::kUnclosed: return " Help file ends early";
    default: return {};
  }
}

}  // namespace

std::string HelpFilePath(const Desk& desk) {
  if (FileExists(kHelpFileName)) return std::string(kHelpFileName);
  return KitDataFile(kHelpFileName, desk.tools.programDirectory);
}

void HelpViewer(Desk& desk) {
  while (!InputEnded(desk)) {
    DrawLabels(desk);
    int cursor = 0;
    int key = 0;
    while (key != 13) {
      DrawGrid(desk, cursor);
      key = ReadKey(desk);
      if (key == 27 || InputEnded(desk)) return;
      cursor = MoveCursor(cursor, key);
    }
    ShowTopic(desk, kHelpKeywords[cursor]);
  }
}

void ShowTopic(Desk& desk, std::string_view keyword) {
  OpenPane(desk, kDataPane);
  HelpTopic topic = ReadHelpTopic(HelpFilePath(desk), keyword);
  if (topic.status == HelpTopic::Status::kNoFile) return;
  if (topic.status != HelpTopic::Status::kMissing) WriteTopicLine(desk, 1, keyword);
  int k = 0;
  for (std::size_t i = 0; i < topic.lines.size(); ++i) {
    ++k;
    WriteTopicLine(desk, k + 1, topic.lines[i]);
    // After the last line the pane waits only once, for the key that ends the topic.
    if (k == kTopicRows && i + 1 < topic.lines.size()) {
      ReadKey(desk);
      if (InputEnded(desk)) return;
      k = kTopicRows - 1;
      // Row 1 keeps the keyword; the text under it moves up by a row.
      GoTo(desk.screen, 1, 2);
      DeleteLine(desk.screen);
    }
  }
  std::string_view note = TopicNote(topic.status);
  if (!note.empty()) {
    OpenPane(desk, kStatusPane);
    WriteAt(desk, 1, 2, note);
    EnterPane(desk, kDataPane);
  }
  ReadKey(desk);
  if (InputEnded(desk)) return;
  OpenPane(desk, kDataPane);
  if (!note.empty()) OpenPane(desk, kStatusPane);
}

}  // namespace quarn
