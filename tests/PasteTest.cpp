// Pastes (as the terminal hands them over: printable characters, each line end a blank) in every
// text field, and where no text field takes one. A paste types its characters where the cursor
// is, up to the field's limit with one beep; it never saves, adds, answers or leaves a screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/AddNewTitle.h"
#include "maintenance/ChangeTitle.h"
#include "maintenance/ClearFile.h"
#include "maintenance/LocateTitle.h"
#include "maintenance/ShowtimeEntryScreen.h"
#include "platform/files/Disk.h"
#include "ui/LineEntry.h"

namespace kdl::test {
namespace {

using Recs = std::vector<std::pair<std::string, std::string>>;

// "pasted line one", "pasted line two" and an empty line, as the key reader hands them over.
const std::string TwoLines = "pasted line one pasted line two ";

// "0123456789" repeated to the length.
std::string Digits(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('0' + i % 10));
  return text;
}

// ---- The line entry ----

struct EntryRun : Harness {
  std::optional<std::string> entry;
  std::optional<int> status;
  void Go() {
    status = Run([&](Program& p, Platform& platform) {
      platform.screen.Locate(8, 1);
      entry = LineEntry(p, platform, "Term: ");
    });
  }
};

TEST(PasteInALineEntry, IsTypedAndWaitsForReturn) {
  EntryRun h;
  h.Type("ab").Paste(TwoLines);
  h.Go();
  EXPECT_EQ(h.status, ScriptEnded);  // still waiting: the paste's line ends were no Return
  EXPECT_FALSE(h.entry);
  EXPECT_EQ(h.Row(8), "Term: ab" + TwoLines + std::string(80 - 8 - TwoLines.size(), ' '));
  EXPECT_EQ(h.beeps(), 0);

  EntryRun typed;
  typed.Type("ab").Paste(TwoLines).Type("z").Press(key::Return);
  typed.Go();
  EXPECT_EQ(typed.entry, "ab" + TwoLines + "z");
}

TEST(PasteInALineEntry, StopsAtTheLimitWithOneBeep) {
  EntryRun h;
  h.Type("ab").Paste(Digits(300)).Paste("more").Press(key::Return);
  h.Go();
  ASSERT_TRUE(h.entry);
  EXPECT_EQ(*h.entry, "ab" + Digits(253));
  EXPECT_EQ(h.beeps(), 2);  // one for each paste that did not fit
}

// ---- Add new title ----

struct Adding : Harness {
  explicit Adding(TitleFile file) { program.activeFile = file; }
  std::optional<int> Go() { return Run(AddNewTitle); }
};

const std::string OldLibrary = Records({{"CASABLANCA", "Bogart, Bergman"}});

TEST(PasteAtAddNewTitle, AddsNothingUntilReturn) {
  // The reported case: two pasted lines and an empty one once added a record with no review.
  Adding h(TitleFile::Library);
  h.WriteFile("LIBFIL", OldLibrary);
  h.Paste(TwoLines);
  EXPECT_EQ(h.Go(), ScriptEnded);
  EXPECT_EQ(h.ReadFile("LIBFIL"), OldLibrary);
  EXPECT_EQ(h.Row(12).substr(0, 40 + TwoLines.size()),
            "   Enter new title or 'RETURN' if done: " + TwoLines);
  EXPECT_EQ(h.beeps(), 0);
}

TEST(PasteAtAddNewTitle, TitleAndDataPastedThenReturned) {
  Adding h(TitleFile::Library);
  h.WriteFile("LIBFIL", OldLibrary);
  h.Paste("rick's cafe ").Press(key::Return);
  h.Paste("Line one of notes Line two ").Press(key::Return);
  h.Press(key::Return);  // done
  EXPECT_EQ(h.Go(), std::nullopt);
  EXPECT_EQ(h.ReadFile("LIBFIL"),
            OldLibrary + Records({{"RICK'S CAFE ", "Line one of notes Line two "}}));
}

TEST(PasteAtAddNewTitle, AtTheTimeQuestionIsDropped) {
  Adding h(TitleFile::Current);
  h.WriteFile("CURRFIL", "");
  h.Press(" ").Type("x").Press(key::Return);  // past the count, a title
  h.Paste("M C");                             // not an answer
  EXPECT_EQ(h.Go(), ScriptEnded);
  EXPECT_EQ(h.beeps(), 0);
  EXPECT_EQ(h.console.droppedPastes, 1);
  EXPECT_EQ(h.program.timeMode, TimeCivilian);
  EXPECT_NE(h.Text(16).find("Enter M or C:"), std::string::npos);
}

// ---- The showtime form ----

struct ShowtimeRun : Harness {
  ShowtimeEntryResult result;
  std::optional<int> status;
  explicit ShowtimeRun(int mode) {
    program.timeMode = mode;
    program.activeFile = TitleFile::Current;
    WriteFile("CURRFIL", "");
  }
  void Go() {
    status = Run([&](Program& p, Platform& platform) {
      platform.disk.Open(2, "CURRFIL", OpenMode::Append);
      result = ShowtimeEntryScreen(p, platform, "STAR TREK", 2);
    });
  }
  std::string Cells(int row, int from, int to) const {
    std::string text;
    for (int c = from; c <= to; ++c) text.push_back(static_cast<char>(At(row, c).ch));
    return text;
  }
};

TEST(PasteOnTheShowtimeForm, FillsTheCellsAndStopsAtTheClosingLine) {
  // Channel 5 and a blank, date 12, time 0800; the blank and what follows it would add the
  // showing on the closing line: dropped.
  ShowtimeRun h(TimeMilitary);
  h.Paste("5 120800 more");
  h.Go();
  EXPECT_EQ(h.status, ScriptEnded);
  EXPECT_EQ(h.Cells(14, 12, 13), " 5");
  EXPECT_EQ(h.Cells(16, 12, 13), "12");
  EXPECT_EQ(h.Cells(18, 12, 15), "0800");
  EXPECT_EQ(h.At(22, 1).ch, 16);  // the pointer on the closing line
  EXPECT_EQ(h.Text(8), "Showtimes (so far):");
  EXPECT_EQ(h.ReadFile("CURRFIL"), "");
  EXPECT_EQ(h.beeps(), 0);

  ShowtimeRun committed(TimeMilitary);
  committed.Paste("5 120800 more").Press(key::Return);
  committed.Go();
  EXPECT_EQ(committed.result.end, ShowtimeEntryEnd::Finished);
  EXPECT_EQ(committed.result.showtimeList, " 5120800");
}

TEST(PasteOnTheShowtimeForm, WrongCharactersGiveOneBeep) {
  ShowtimeRun h(TimeCivilian);
  h.Press(key::Down);     // to the date
  h.Paste("x1y2 0730p");  // x, y and the blank are refused on the way
  h.Go();
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_EQ(h.Cells(16, 12, 13), "12");
  EXPECT_EQ(h.Cells(18, 12, 18), "07:30 p");
  EXPECT_EQ(h.At(22, 1).ch, 16);
  EXPECT_EQ(h.ReadFile("CURRFIL"), "");
}

TEST(PasteOnTheShowtimeForm, OnTheClosingLineIsDropped) {
  ShowtimeRun h(TimeMilitary);
  h.Press(key::Up);  // to the closing line
  h.Paste(" ");
  h.Go();
  EXPECT_EQ(h.beeps(), 0);  // a blank typed here would have been refused by the commit
  EXPECT_EQ(h.At(22, 1).ch, 16);
  EXPECT_EQ(h.Text(8), "Showtimes (so far):");
}

// ---- The record editor, after Locate title ----

const Recs Library = {
    {"ALPHA", "first"}, {"CASABLANCA", "Bogart and Bergman in Morocco"}, {"OMEGA", "last"}};

struct Changing : Harness {
  Changing() {
    program.activeFile = TitleFile::Library;
    program.currentMenu = Menu::Edit;
    program.currentItem = 1;
    WriteFile("LIBFIL", Records(Library));
    Type("casablanca").Press(key::Return).Press(key::Esc);
    Run(LocateTitle);
    EXPECT_TRUE(program.titleLocated);
  }
  // Runs the editor; the beeps counted are its own (Locate title beeps at the match).
  std::optional<int> Change() {
    console.beeps = 0;
    return Run(ChangeTitle);
  }
};

TEST(PasteInTheRecordEditor, TypesOverTheTitleAndSavesNothing) {
  // The reported case: the paste's three line ends once carried the editor to the choice line
  // and rebuilt LIBFIL.
  Changing h;
  h.Paste(TwoLines);
  EXPECT_EQ(h.Change(), ScriptEnded);
  EXPECT_EQ(h.ReadFile("LIBFIL"), Records(Library));
  EXPECT_EQ(h.Row(10).substr(0, 3 + 7 + 32),  // the pointer is three bytes of UTF-8
            "\u25BATitle: PASTED LINE ONE PASTED LINE TWO ");
  EXPECT_EQ(h.At(10, 9 + 32), (Cell{' ', 1, 7}));  // the cursor after the paste
  EXPECT_EQ(h.Text(25), std::string(68, ' ') + "Overwrite");
  EXPECT_EQ(h.beeps(), 0);
}

TEST(PasteInTheRecordEditor, SavedOnlyByTheChoiceLine) {
  Changing h;
  h.Press(key::Ins).Paste("the ").Press(key::Down);                  // inserted before the title
  h.Press(key::End).Press(key::Right).Paste(" Line two of notes ");  // over the blank after it
  h.Press(key::Down).Paste(" ");                                     // dropped on the choice line
  h.Press(key::Return).Press(" ");
  EXPECT_EQ(h.Change(), std::nullopt);
  EXPECT_EQ(h.ReadFile("LIBFIL"), Records({Library[0],
                                           {"THE CASABLANCA",
                                            "Bogart and Bergman in Morocco "
                                            "Line two of notes"},
                                           Library[2]}));
}

TEST(PasteInTheRecordEditor, LimitsGiveOneBeep) {
  // Insert: the title takes characters up to 72; overwrite: the 72nd position takes one more.
  Changing inserting;
  inserting.Press(key::Ins).Paste(Digits(100)).Press(key::Up).Press(key::Return).Press(" ");
  EXPECT_EQ(inserting.Change(), std::nullopt);
  EXPECT_EQ(inserting.beeps(), 2);  // the paste, and the rebuilt message
  EXPECT_EQ(inserting.ReadFile("LIBFIL"),
            Records({Library[0], {Digits(62) + "CASABLANCA", Library[1].second}, Library[2]}));

  Changing overwriting;
  overwriting.Paste(Digits(100)).Press(key::Up).Press(key::Return).Press(" ");
  EXPECT_EQ(overwriting.Change(), std::nullopt);
  EXPECT_EQ(overwriting.beeps(), 2);
  EXPECT_EQ(overwriting.ReadFile("LIBFIL"),
            Records({Library[0], {Digits(72), Library[1].second}, Library[2]}));
}

// ---- Where no text field takes input ----

TEST(PasteWithoutATextField, AtAYesOrNoQuestionIsDropped) {
  Harness h;
  h.program.activeFile = TitleFile::Library;
  h.WriteFile("LIBFIL", Records(Library));
  h.Paste("Y Y ").Press("n");
  EXPECT_EQ(h.Run(ClearFile), std::nullopt);
  EXPECT_EQ(h.ReadFile("LIBFIL"), Records(Library));
  EXPECT_EQ(h.beeps(), 0);  // not even the beep of a wrong key
  EXPECT_EQ(h.console.droppedPastes, 1);
}

TEST(PasteWithoutATextField, InTheMenusAndAtKeyWaitsIsDropped) {
  // At the notice page, the monitor question and the menu: none of them answers or moves.
  Harness h;
  h.WriteFile("LIBFIL", Records(Library));
  h.Paste("x").Press(" ").Paste("C").Press("C");
  h.Paste(" ").Press(key::Down).Paste(" ").Press(key::Return);  // Use LIBRARY file
  h.Press(key::Return).Paste("casablanca").Press(key::Return);  // Locate title
  h.Paste(" ");  // at the found record: neither Esc nor Return
  EXPECT_EQ(h.RunProgram(), ScriptEnded);
  EXPECT_EQ(h.console.droppedPastes, 5);
  EXPECT_EQ(h.program.activeFile, TitleFile::Library);
  EXPECT_EQ(h.Text(11), "CASABLANCA");
  EXPECT_FALSE(h.program.titleLocated);  // still waiting at the found record
}

}  // namespace
}  // namespace kdl::test
