// The operation header, the key waits, upper-casing, the timed pause and the line entry.
#include <gtest/gtest.h>

#include <string>

#include "harness/Harness.h"
#include "records/TitleText.h"
#include "ui/KeyWaits.h"
#include "ui/LineEntry.h"
#include "ui/OperationHeader.h"
#include "ui/TimedPause.h"

namespace kdl::test {
namespace {

struct HeaderCase {
  const char* name;
  std::string operation;
  TitleFile activeFile;
  std::string row2From50, row3From50;  // UTF-8, trailing blanks trimmed
};

TEST(OperationHeader, NameAndFileCases) {
  const HeaderCase cases[] = {
      {"empty name", "", TitleFile::None, "OPERATION:   ███", ""},
      {"listing LIBFIL", "LISTING", TitleFile::Library, "OPERATION:  LISTING ███",
       "USING:      LIBFIL"},
      {"schedule never shows the file", "SCHEDULE", TitleFile::Current, "OPERATION:  SCHEDULE ███",
       ""},
  };
  for (const auto& c : cases) {
    Harness h;
    h.program.operationName = c.operation;
    h.program.activeFile = c.activeFile;
    h.screen.SetColor(7, 1);
    h.screen.Clear();
    OperationHeader(h.program, h.io);
    auto tail = [&](int row) {
      std::string text = h.Text(row);
      // Column 50 onwards; columns 1 to 49 are one byte each except the frame glyph at 1.
      std::u32string dummy;
      (void)dummy;
      size_t pos = text.find(row == 2 ? "OPERATION" : "USING");
      std::string rest = pos == std::string::npos ? "" : text.substr(pos);
      // drop the frame glyph at column 80
      const std::string bar = "│";
      if (rest.size() >= bar.size() && rest.compare(rest.size() - bar.size(), bar.size(), bar) == 0)
        rest.erase(rest.size() - bar.size());
      while (!rest.empty() && rest.back() == ' ') rest.pop_back();
      return rest;
    };
    EXPECT_EQ(tail(2), c.row2From50) << c.name;
    EXPECT_EQ(tail(3), c.row3From50) << c.name;
    EXPECT_EQ(h.screen.Foreground(), 7) << c.name;
    EXPECT_EQ(h.screen.Background(), 1) << c.name;
  }
}

TEST(OperationHeader, RedrawWithoutClearingKeepsAnEarlierUsingLine) {
  Harness h;
  h.program.operationName = "SEARCHING";
  h.program.activeFile = TitleFile::Current;
  OperationHeader(h.program, h.io);
  h.program.operationName = "SCHEDULE";
  OperationHeader(h.program, h.io);
  EXPECT_NE(h.Text(3).find("USING:      CURRFIL"), std::string::npos);
  // The three blocks cover leftovers of the longer name: " SCHEDULE ███" ends at column 73,
  // " SEARCHING ███" had ended at 74.
  EXPECT_EQ(h.At(2, 74).ch, 0xDB);
  EXPECT_EQ(h.At(2, 73).ch, 0xDB);
}

TEST(KeyWaits, EscOrReturnDropsEverythingElse) {
  Harness h;
  h.Press(key::Up).Press(key::Space).Press("a").Press(key::Extended(13)).Press(key::Esc);
  WaitEscOrReturn(h.program, h.io);
  EXPECT_EQ(h.program.lastKey, key::Esc);
  EXPECT_EQ(h.console.Pending(), 0u);
  EXPECT_EQ(h.beeps(), 0);
  h.Press(key::Return);
  EXPECT_EQ(WaitEscOrReturn(h.program, h.io), key::Return);
  h.Press(key::Del);
  EXPECT_EQ(KeyCode(WaitAnyKey(h.program, h.io)), 0);
  EXPECT_EQ(ScanCode(h.program.lastKey), 83);
}

TEST(KeyWaits, UpperCaseInputChangesOnlyLetters) {
  EXPECT_EQ(UpperCaseInput("the 39 steps: part 2"), "THE 39 STEPS: PART 2");
  EXPECT_EQ(UpperCaseInput("caf\x82 {z}"), "CAF\x82 {Z}");  // é (130) stays
  EXPECT_EQ(UpperCaseInput(""), "");
  // The same rule for a code point: only a to z.
  EXPECT_EQ(UpperCaseLetter(U'q'), U'Q');
  EXPECT_EQ(UpperCaseLetter(U'\u00e9'), U'\u00e9');  // é stays
  EXPECT_EQ(UpperCaseLetter(U'{'), U'{');
}

TEST(TimedPause, LastsItsSecondsAndClears) {
  Harness h;
  h.clock.now = 1000;
  h.screen.Print("x");
  TimedPause(h.io);
  // Readings 1000 (start), 1001, 1002: the third ends it.
  EXPECT_EQ(h.clock.reads, 3);
  EXPECT_EQ(h.Text(1), "");

  h.clock.reads = 0;
  TimedPause(h.io, 3);
  EXPECT_EQ(h.clock.reads, 4);
  h.clock.reads = 0;
  TimedPause(h.io);  // the ordinary pause again
  EXPECT_EQ(h.clock.reads, 3);
}

TEST(TimedPause, WaitsForTheClocksNextSecondInOneWait) {
  // Nothing can end the pause between two seconds of the clock, so it does not look in
  // between: each wait lasts until the clock's next second. Readings 1000 (start), 1001 (a
  // wait), 1002 (the end), as the fake clock moves a second at each reading.
  Harness h;
  h.clock.msToNextSecond = 640;
  TimedPause(h.io);
  EXPECT_EQ(h.console.idledFor, (std::vector<int>{640}));
  EXPECT_EQ(h.clock.reads, 3);
  h.console.idledFor.clear();
  TimedPause(h.io, 4);
  EXPECT_EQ(h.console.idledFor, (std::vector<int>{640, 640, 640}));
}

TEST(TimedPause, EndsAtOnceWhenMidnightPasses) {
  Harness h;
  h.clock.now = 86399;  // 23:59:59; the next reading is 00:00:00
  TimedPause(h.io, 3);
  EXPECT_EQ(h.clock.reads, 2);
}

TEST(LineEntry, EchoesAfterThePromptAndTakesBackspace) {
  Harness h;
  h.screen.Locate(12, 1);
  h.Type("abX").Press(key::Backspace).Type("c").Press(key::Up).Press(key::Return);
  std::string text = LineEntry(h.program, h.io, "   Enter new title or 'RETURN' if done: ");
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(h.Text(12), "   Enter new title or 'RETURN' if done: abc");
  EXPECT_EQ(h.screen.Row(), 13);
  EXPECT_EQ(h.screen.Col(), 1);
  EXPECT_EQ(h.beeps(), 0);
}

TEST(LineEntry, RunsOnOverRowsAndStopsAt255) {
  Harness h;
  h.screen.Locate(14, 1);
  std::string typed;
  for (int i = 0; i < 256; ++i) typed += static_cast<char>('a' + i % 26);
  h.Type(typed).Press(key::Backspace).Press(key::Backspace).Type("Z").Press(key::Return);
  std::string text = LineEntry(h.program, h.io, "   Enter data for this title: ");
  // The 256th character beeps; two Backspaces take back the 255th and the 254th.
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_EQ(text, typed.substr(0, 253) + "Z");
  EXPECT_EQ(h.Row(14).substr(30), typed.substr(0, 50));
  EXPECT_EQ(h.Row(15), typed.substr(50, 80));
  EXPECT_EQ(h.Row(16), typed.substr(130, 80));
  EXPECT_EQ(h.Text(17), typed.substr(210, 43) + "Z");
  EXPECT_EQ(h.screen.Row(), 18);
}

TEST(LineEntry, BackspaceAtTheStartDoesNothing) {
  Harness h;
  h.screen.Locate(5, 1);
  h.Press(key::Backspace).Press(key::Return);
  EXPECT_EQ(LineEntry(h.program, h.io, "> "), "");
  EXPECT_EQ(h.Text(5), ">");
}

}  // namespace
}  // namespace kdl::test
