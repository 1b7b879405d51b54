// Library data under a showing: the H.MM conversion with its scan rule, both time forms, the
// day wrap, the civilian buffer, the one-line limits and the break rule, and the scenes counted
// on the showing's channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "schedule/LibraryData.h"
#include "schedule/ScheduleReading.h"

namespace kdl::test {
namespace {

TEST(ConvertLibraryText, HmmStrings) {
  struct Case {
    std::string data;
    int hhmm;
    int mode;
    std::string result;  // without the trailing blanks
    int scenes;
  };
  const std::vector<Case> cases = {
      {"Chase at 1.30", 2000, TimeMilitary, "Chase at 2130", 1},
      {"Chase at 1.30", 2000, TimeCivilian, "Chase at 9:30", 1},
      {"2.00", 2315, TimeMilitary, "0115", 1},  // the day wraps at 24 hours
      {"2.00", 2315, TimeCivilian, "1:15", 1},
      {"at 0.45", 2330, TimeMilitary, "at 0015", 1},  // the hour after midnight is 00
      {"at 0.45", 2330, TimeCivilian, "at 12:15", 1},
      {"0.30", 2330, TimeMilitary, "0000", 1},  // midnight itself
      {"0.45", 1200, TimeCivilian, "12:45", 1},
      {"1.00", 1200, TimeCivilian, "1:00", 1},
      {"0.30", 0, TimeCivilian, "12:30", 1},  // hour 0 is 12
      {"0.30", 0, TimeMilitary, "0030", 1},
      {"9.59", 2359, TimeMilitary, "0958", 1},  // the latest a conversion can reach
      {"1.75 stays", 1000, TimeMilitary, "1.75 stays", 0},
      {"a.30 stays", 1000, TimeMilitary, "a.30 stays", 0},
      {"in 12.30 the 1 stays", 0, TimeMilitary, "in 10230 the 1 stays", 1},
      {"in 12.30 the 1 stays", 0, TimeCivilian, "in 12:30 the 1 stays", 1},
      {"a price 3.50", 1000, TimeMilitary, "a price 1350", 1},
      {"Ep. 1.30", 1000, TimeMilitary, "Ep. 1.30", 0},  // within four characters of a period
      {"x.1.30", 1000, TimeMilitary, "x.1.30", 0},
      {"ends at 2.00", 1000, TimeMilitary, "ends at 1200", 1},
      {".30 into the film", 1000, TimeMilitary, ".30 into the film", 0},
      {"1.00 2.00 3.00", 0, TimeMilitary, "0100 0200 0300", 3},
      {"1.00 2.00 3.00", 2300, TimeCivilian, "12:00 1:00 2:00", 3},
      {"1.001.00", 0, TimeMilitary, "01001.00", 1},  // the second period is skipped
      {"no times here.", 1000, TimeCivilian, "no times here.", 0},
      {"", 1000, TimeCivilian, "", 0},
  };
  for (const auto& c : cases) {
    int scenes = 0;
    const std::string result = ConvertLibraryText(c.data, c.hhmm, c.mode, &scenes);
    EXPECT_EQ(TrimTrailingBlanks(result), c.result) << c.data << " at " << c.hhmm;
    EXPECT_EQ(scenes, c.scenes) << c.data;
  }
  EXPECT_EQ(ConvertLibraryText("1.00", 0, TimeMilitary, nullptr), "0100      ");
}

TEST(ConvertLibraryText, TheCivilianBufferDropsWhatRunsPastIt) {
  // 50 times "1.00 " (250 characters) at 10:00: each becomes "11:00", one longer. The buffer
  // holds the working text (256) and 10 more.
  std::string data;
  for (int i = 0; i < 50; ++i) data += "1.00 ";
  int scenes = 0;
  const std::string result = ConvertLibraryText(data, 1000, TimeCivilian, &scenes);
  EXPECT_EQ(result.size(), 266u);
  std::string want;
  for (int i = 0; i < 44; ++i) want += "11:00 ";
  want += "11";
  EXPECT_EQ(result, want);
  EXPECT_EQ(scenes, 50);
}

// The data taken apart once and put together for each showing gives the converted text
// without its outer blanks, whole however many times it holds.
TEST(SplitLibraryText, PiecesAndTimes) {
  struct Case {
    std::string data;
    std::vector<std::string> pieces;
    std::vector<int> offsets;
  };
  const std::vector<Case> cases = {
      {"  Chase at 1.30, duel at 0.05  ", {"Chase at ", ", duel at ", ""}, {90, 5}},
      {"1.00 2.00", {"", " ", ""}, {60, 120}},
      {"Ep. 1.30 and 12.30", {"Ep. 1.30 and 1", ""}, {150}},
      {"no times here.", {"no times here."}, {}},
      {"   ", {""}, {}},
      {"", {""}, {}},
  };
  for (const auto& c : cases) {
    const LibraryScenes split = SplitLibraryText(c.data);
    EXPECT_EQ(split.pieces, c.pieces) << c.data;
    EXPECT_EQ(split.offsets, c.offsets) << c.data;
  }

  // 50 times: the pieces hold the text to its end, where the civilian conversion at 10:00 is
  // cut short (TheCivilianBufferDropsWhatRunsPastIt).
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "1.00 ";
  const LibraryScenes split = SplitLibraryText(fifty + "end.");
  EXPECT_EQ(split.offsets, std::vector<int>(50, 60));
  EXPECT_EQ(split.pieces.front(), "");
  EXPECT_EQ(split.pieces.back(), " end.");

  struct Time {
    int hhmm, offset, mode;
    std::string text;
  };
  const std::vector<Time> times = {
      {2000, 90, TimeMilitary, "2130"},  {2000, 90, TimeCivilian, "9:30"},
      {2315, 120, TimeMilitary, "0115"}, {2330, 45, TimeCivilian, "12:15"},
      {1000, 60, TimeCivilian, "11:00"}, {0, 30, TimeMilitary, "0030"},
      {2359, 599, TimeMilitary, "0958"},
  };
  for (const auto& c : times) {
    std::string out = "at ";
    AppendSceneTime(out, c.hhmm, c.offset, c.mode);
    EXPECT_EQ(out, "at " + c.text) << c.hhmm << " + " << c.offset;
  }
}

std::vector<std::string> Texts(const std::vector<LibraryLine>& lines) {
  std::vector<std::string> texts;
  for (const auto& l : lines) texts.push_back(l.text);
  return texts;
}

TEST(LibraryTextLines, OneLineLimits) {
  struct Case {
    size_t length;  // of the text before its trailing blank
    int mode;
    LocationCode firstStep;
    size_t lines;
  };
  const std::vector<Case> cases = {
      {63, TimeMilitary, LocationCode::LibraryTextShort, 1},  // 64 with the blank: one line
      {64, TimeMilitary, LocationCode::LibraryTextPiece, 2},  // 65: broken at the blank at 60
      {61, TimeCivilian, LocationCode::LibraryTextShort, 1},  // 62
      // 63: broken, but its first piece runs to the trailing blank at 63 and nothing is left.
      {62, TimeCivilian, LocationCode::LibraryTextPiece, 1},
  };
  for (const auto& c : cases) {
    // Words of nine letters and a blank: blanks at 10, 20 ... 60.
    std::string text;
    while (text.size() < c.length) text += text.size() % 10 == 9 ? ' ' : 'w';
    const auto lines = LibraryTextLines(text + "      ", c.mode);
    ASSERT_EQ(lines.size(), c.lines) << c.length << " mode " << c.mode;
    EXPECT_EQ(lines[0].step, c.firstStep) << c.length;
    if (c.lines == 1) {
      EXPECT_EQ(lines[0].text, text + " ");
    }
    if (c.lines == 2) {
      EXPECT_EQ(lines[0].text, text.substr(0, 60));
      EXPECT_EQ(lines[1].text, text.substr(60) + " ");
    }
  }
  // Empty data: one blank line.
  EXPECT_EQ(Texts(LibraryTextLines("      ", TimeCivilian)), std::vector<std::string>{" "});
}

TEST(LibraryTextLines, BreakRule) {
  const std::string a57 = std::string(57, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"70 characters, last blank before 65 at 58",
       a57 + " " + std::string(12, 'b'),
       {a57 + " ", std::string(12, 'b') + " "}},
      {"a word from 45 to 70 breaks at 50",
       std::string(43, 'a') + " " + std::string(26, 'w') + " ccccc",
       {std::string(43, 'a') + " " + std::string(6, 'w'), std::string(20, 'w') + " ccccc "}},
      {"blanks from 51 to 64: the last of them",
       std::string(50, 'a') + " b c d e f g h" + std::string(10, 'z'),
       {std::string(50, 'a') + " b c d e f g ", "h" + std::string(10, 'z') + " "}},
      {"a blank at 64 is taken, one at 65 is not",
       std::string(63, 'a') + " " + std::string(10, 'b'),
       {std::string(63, 'a') + " ", std::string(10, 'b') + " "}},
      {"a blank only at 65",
       std::string(64, 'a') + " " + std::string(10, 'b'),
       {std::string(50, 'a'), std::string(14, 'a') + " " + std::string(10, 'b') + " "}},
  };
  for (const auto& c : cases) {
    for (int mode : {TimeMilitary, TimeCivilian}) {
      const auto lines = LibraryTextLines(c.text + "      ", mode);
      EXPECT_EQ(Texts(lines), c.lines) << c.name;
      ASSERT_EQ(lines.size(), 2u) << c.name;
      EXPECT_EQ(lines[0].step, LocationCode::LibraryTextPiece);
      EXPECT_EQ(lines[1].step, LocationCode::LibraryTextLastPiece);
    }
  }
}

TEST(LibraryTextLines, LongTextsBreakAgainAndAgain) {
  // 200 characters of words of nine letters: pieces end at the last blank before 65.
  std::string text;
  while (text.size() < 199) text += text.size() % 10 == 9 ? ' ' : 'w';
  const auto lines = LibraryTextLines(text, TimeMilitary);
  std::vector<size_t> sizes;
  for (const auto& l : lines) sizes.push_back(l.text.size());
  // Blanks at 10, 20, ... 60 in each piece: 60, 60, 60, then the 20 left (with the blank).
  EXPECT_EQ(sizes, (std::vector<size_t>{60, 60, 60, 20}));
  for (const auto& l : lines) EXPECT_LE(l.text.size(), 65u);
}

TEST(LibraryData, UnderAShowingOnTheScreenAndThePrinter) {
  // A channel 12 showing at 20:00 with data of 70 characters: two lines from column 15, each
  // printed with the same indent; two scenes on channel 12.
  Harness h;
  ViewingSchedule schedule;
  schedule.output = OutputOption::HardCopyAndScreen;
  const std::string data =
      "Chase at 1.30 and the end at 2.00, with a long tail of words after "
      "it";
  schedule.library.firstData.emplace("T", data);
  schedule.channels.entries[0] = ChannelEntry{"12"};
  h.screen.SetColor(7, 1);
  h.screen.Clear();
  h.Run([&](Program& p, Platform& io) {
    WriteLibraryData(p, io, schedule, "T", 2000, &schedule.channels.entries[0]);
    WriteLibraryData(p, io, schedule, "UNKNOWN", 2000, &schedule.channels.entries[0]);
  });
  // "Chase at 9:30 and the end at 10:00, with a long tail of words after it " is 71: the last
  // blank from 51 to 64 is at 62.
  EXPECT_EQ(h.Text(1),
            std::string(14, ' ') + "Chase at 9:30 and the end at 10:00, with a long tail of words");
  EXPECT_EQ(h.Text(2), std::string(14, ' ') + "after it");
  EXPECT_EQ(h.Text(3), "");
  EXPECT_EQ(
      LinesOf(h.printer.output),
      (std::vector<std::string>{
          std::string(14, ' ') + "Chase at 9:30 and the end at 10:00, with a long tail of words ",
          std::string(14, ' ') + "after it "}));
  EXPECT_EQ(schedule.screenLineCount, 2);
  EXPECT_EQ(schedule.channels.entries[0].scenesInSchedule, 2);

  // Military: from column 13; no channel entry counts no scenes.
  Harness m;
  m.program.timeMode = TimeMilitary;
  ViewingSchedule plain;
  plain.library.firstData.emplace("T", "at 0.15");
  m.screen.SetColor(7, 1);
  m.screen.Clear();
  m.Run([&](Program& p, Platform& io) { WriteLibraryData(p, io, plain, "T", 905, nullptr); });
  EXPECT_EQ(m.Text(1), std::string(12, ' ') + "at 0920");
  EXPECT_EQ(m.printer.output, "");  // screen only
  EXPECT_EQ(plain.screenLineCount, 1);
}

// A showing at 23:30 with a scene at 0.45: the scene is a quarter past midnight, hour 00 in
// the 24-hour schedule and 12 in the 12-hour one.
TEST(LibraryData, ASceneInTheHourAfterMidnight) {
  struct Case {
    int mode;
    int indent;
    std::string line;
  };
  for (const Case& c :
       {Case{TimeMilitary, 12, "Scene at 0015"}, Case{TimeCivilian, 14, "Scene at 12:15"}}) {
    Harness h;
    h.program.timeMode = c.mode;
    ViewingSchedule schedule;
    schedule.output = OutputOption::HardCopyAndScreen;
    schedule.library.firstData.emplace("T", "Scene at 0.45");
    h.screen.SetColor(7, 1);
    h.screen.Clear();
    h.Run([&](Program& p, Platform& io) { WriteLibraryData(p, io, schedule, "T", 2330, nullptr); });
    EXPECT_EQ(h.Text(1), std::string(c.indent, ' ') + c.line) << c.mode;
    EXPECT_EQ(h.Text(2), "") << c.mode;
    EXPECT_EQ(LinesOf(h.printer.output),
              (std::vector<std::string>{std::string(c.indent, ' ') + c.line + " "}))
        << c.mode;
  }
}

}  // namespace
}  // namespace kdl::test
