// The printer while a schedule is printed: a printer that cannot be written in the middle of the
// schedule brings the printer prompt; Return once it can be written again prints the failed
// step again and the schedule goes on, every line on paper once; Esc returns to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScheduleTestSupport.h"
#include "harness/RealFaults.h"

namespace kdl::test {
namespace {

const std::string PrinterPrompt =
    "Printer needs attention. Hit 'Return' when ready to continue or 'Esc' for menu.";

std::string Expected(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "data" / "schedule" / name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The real printer file PRN, on which no more than the title block and the column headings fit
// in the middle of the schedule (a full disk): the write of the first date is cut back, the
// prompt shows, and Return once there is room prints the schedule on.
TEST(SchedulePrinter, PrnFullMidScheduleThenRetried) {
  const std::string printed = Expected("civilian.prn");
  for (const size_t blockSize : {size_t{1}, Printer::DefaultBlockSize}) {
    Harness h;
    h.WriteFile("CURRFIL", FixtureCurrfil());
    h.WriteFile("LIBFIL", FixtureLibfil());
    FilePrinter printer("PRN", blockSize);
    Platform io{h.screen, h.console, h.clock, printer, h.disk};
    std::vector<std::string> row25;
    std::string atPrompt;
    const int setup = static_cast<int>(SetupKeys({.hardCopy = true}).size());
    {
      FileSizeLimit full(static_cast<rlim_t>(printed.find("WEDNESDAY")));
      h.console.onWait = [&](int taken) {
        if (taken == setup) {
          row25.push_back(h.Text(25));
          EXPECT_EQ(h.At(25, 1).fg, 30);
          atPrompt = h.ReadFile("PRN");
          full.Lift();
        }
      };
      for (const auto& k : SetupKeys({.hardCopy = true})) h.Press(k);
      h.Press(key::Return).Press(key::Space);
      h.screen.SetColor(7, 1);
      h.Run([&](Program& p, Platform&) { GenerateSchedule(p, io); });
    }
    EXPECT_FALSE(h.returnedToMenu) << blockSize;
    EXPECT_EQ(row25, std::vector<std::string>{PrinterPrompt}) << blockSize;
    // The header is written in a step of its own (a wait may follow it); the date is not.
    EXPECT_EQ(atPrompt, printed.substr(0, printed.find(Repeat(' ', 14) + "-- 1"))) << blockSize;
    EXPECT_EQ(h.ReadFile("PRN"), printed) << blockSize;
    EXPECT_EQ(h.Text(25), "") << blockSize;
    EXPECT_EQ(h.beeps(), 2) << blockSize;  // the prompt's and the end of the printed schedule
  }
}

struct PrintedRun : Harness {
  // The fixture schedule printed, a printer write tearing at byte `tearAt` of the output and
  // failing once.
  PrintedRun(long long tearAt, const Keys& atPrompt, bool military = false, bool takesBack = true) {
    WriteFile("CURRFIL", FixtureCurrfil());
    WriteFile("LIBFIL", FixtureLibfil());
    printer.tearAt = tearAt;
    printer.takesBack = takesBack;
    // The military schedule of the printer file starts its week on Sunday.
    Keys keys =
        SetupKeys({.weekdaySteps = military ? -3 : 0, .military = military, .hardCopy = true});
    const int setup = static_cast<int>(keys.size());
    keys.insert(keys.end(), atPrompt.begin(), atPrompt.end());
    console.onWait = [this, setup](int taken) {
      if (taken == setup) {
        promptRow25 = Text(25);
        promptScreen = Screen();
      }
    };
    status = RunSchedule(*this, keys);
  }
  std::optional<int> status;
  std::string promptRow25, promptScreen;
};

// Where the bytes of a step begin in the printed schedule.
long long At(const std::string& printed, const std::string& text, size_t skip = 0) {
  const size_t at = printed.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return static_cast<long long>(at + skip);
}

TEST(SchedulePrinter, EveryPrintedStepCanBeRetried) {
  // Each step's write fails once before its first byte. Retrying gives the printed schedule
  // unchanged. A retried step starts where the failed one did, not at the prompt's row, so the
  // screen is as it would have been, unless the step's own screen line had already scrolled
  // the screen: then the line is shown again below.
  struct Case {
    const char* step;
    std::string begins;  // the text its bytes begin with
    size_t skip = 0;     // bytes of that text before them
    bool military = false;
    bool scrolled = false;
  };
  const std::string pad(14, ' ');
  const std::vector<Case> cases = {
      {"title block", Repeat(' ', 27) + "TELEMINDER"},
      {"12-hour column headings", "  TIME   CH"},
      {"24-hour column headings", " TIME  CH", 0, true},
      {"date heading", pad + "-- 1 "},
      {"12-hour showing line", " 7:00am   5  NEWS"},
      {"24-hour showing line", " 0700   5  NEWS", 0, true},
      {"library piece", pad + "Headlines"},
      {"last library piece", pad + "1.75 or"},
      {"one-line library text", pad + "8:30 Chase"},
      {"blank line before a date", "\n\n" + pad + "-- 3 ", 1},
      {"heading of a later date", pad + "-- 3 "},
      {"new page for the page-break title", "\f"},
      {"showing line after a new page", "12:00n"},
      {"library line near the end", pad + "1:00 Chase", 0, false, true},
      {"last library line", "\n" + pad + " \n\f", 1, false, true},
      {"summary headings", "\f\n" + Repeat(' ', 31) + "CHANNEL"},
      {"summary rows", Repeat(' ', 12) + "5   ", 0, false, true},
  };
  for (const auto& c : cases) {
    const std::string printed = Expected(c.military ? "military.prn" : "civilian.prn");
    PrintedRun h(At(printed, c.begins, c.skip), {key::Return, key::Space}, c.military);
    PrintedRun clean(-1, {key::Space}, c.military);
    EXPECT_EQ(h.status, std::nullopt) << c.step;
    EXPECT_EQ(h.promptRow25, PrinterPrompt) << c.step;
    EXPECT_EQ(h.printer.failures, 1) << c.step;
    EXPECT_EQ(h.printer.output, printed) << c.step;
    if (!c.scrolled) {
      EXPECT_EQ(h.Screen(), clean.Screen()) << c.step;
    }
  }
}

TEST(SchedulePrinter, AFailureAtAnyByteLosesNothingAndDoublesNothing) {
  // Every place a write can tear, on a device that takes back the failed block (a regular
  // file) and on one that cannot (a pipe), with blocks written at every step and every few
  // hundred bytes: after Return the printer holds the printed schedule exactly.
  // The files stay as they are, so one directory serves every run; each run has a program,
  // screen, keys and clock of its own.
  const std::string printed = Expected("civilian.prn");
  Harness files;
  files.WriteFile("CURRFIL", FixtureCurrfil());
  files.WriteFile("LIBFIL", FixtureLibfil());
  for (const size_t blockSize : {size_t{1}, size_t{300}}) {
    for (const bool takesBack : {true, false}) {
      for (size_t at = 0; at < printed.size(); ++at) {
        TextScreen screen;
        FakeConsole console;
        FakeClock clock;
        Program program;
        RecordingPrinter printer(blockSize);
        printer.tearAt = static_cast<long long>(at);
        printer.takesBack = takesBack;
        Platform io{screen, console, clock, printer, files.disk};
        Keys keys = SetupKeys({.hardCopy = true});
        keys.insert(keys.end(), {key::Return, key::Space});
        for (const auto& k : keys) console.Press(k);
        screen.SetColor(7, 1);
        GenerateSchedule(program, io);
        ASSERT_EQ(printer.failures, 1) << blockSize << takesBack << at;
        ASSERT_EQ(printer.output, printed) << blockSize << takesBack << at;
        ASSERT_EQ(console.Pending(), 0u) << blockSize << takesBack << at;
      }
    }
  }
}

TEST(SchedulePrinter, ATornShowingLineIsPrintedOnceWhole) {
  // The write tears in the middle of the first showing line (its text written, its line end
  // not): a pipe keeps the torn part and the retry writes the rest of that line once; a
  // regular file is cut back to whole lines, and the retry writes the line whole.
  const std::string printed = Expected("civilian.prn");
  const long long tear = At(printed, " 7:00am   5  NEWS", 17);
  for (const bool takesBack : {true, false}) {
    PrintedRun h(tear, {key::Return, key::Space}, false, takesBack);
    const auto lines = LinesOf(h.printer.output);
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[7], " 7:00am   5  NEWS") << takesBack;
    EXPECT_EQ(h.printer.output, printed) << takesBack;
  }
}

TEST(SchedulePrinter, ASummaryRowFailureWritesAllRowsAgain) {
  // The write of the five rows fails at the third. On paper every row stands once: what the
  // failed try printed is taken back before the retry prints the rows from the first.
  const std::string printed = Expected("civilian.prn");
  PrintedRun h(At(printed, Repeat(' ', 12) + "A   "), {key::Return, key::Space});
  EXPECT_EQ(h.printer.failures, 1);
  EXPECT_EQ(h.printer.output, printed);
  // On the screen the rows are written again from the first. The step began on row 24, so the
  // first try's five rows had scrolled the screen when its write failed at the step's end: the
  // retry's rows follow them, and the closing prompt's two line ends scroll two rows more.
  const std::vector<std::string> ids = {" 5", " 7", " A", "12", "AB", " 5", " 7", " A", "12", "AB"};
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(h.Text(12 + static_cast<int>(i)).substr(11, 2), ids[i]) << i;
  }
  EXPECT_EQ(h.Text(11), std::string(ChannelSummaryHeading2));
}

TEST(SchedulePrinter, WhatIsPrintedIsWrittenBeforeTheProgramWaitsForAKey) {
  // With the real printer's block, the schedule's printed lines are written in the last
  // printing step before each wait: here the overflow prompt of date 2 (26 titles on it) waits
  // after the header and date 1 have been printed, and they are on the printer by then.
  Harness h;
  std::vector<std::pair<std::string, std::string>> records = {{"FIRST", "5010800"}};
  for (int i = 10; i < 36; ++i)
    records.push_back({"T" + std::to_string(i), "50208" + std::to_string(i)});
  h.WriteFile("CURRFIL", Records(records));
  h.WriteFile("LIBFIL", "");
  RecordingPrinter printer(Printer::DefaultBlockSize);
  Platform io{h.screen, h.console, h.clock, printer, h.disk};
  std::string atOverflowPrompt;
  h.console.onWait = [&](int) {
    if (h.Screen().find("Maximum number of titles per day") != std::string::npos &&
        atOverflowPrompt.empty()) {
      atOverflowPrompt = printer.output;
    }
  };
  Keys keys = SetupKeys({.hardCopy = true});
  keys.insert(keys.end(), {key::Return, key::Space});
  for (const auto& k : keys) h.Press(k);
  h.Run([&](Program& p, Platform&) { GenerateSchedule(p, io); });
  EXPECT_EQ(atOverflowPrompt,
            Repeat(' ', 27) + "TELEMINDER VIEWING SCHEDULE" + Repeat(' ', 16) +
                "12-22-2026\n\n\n  TIME   CH   TITLE\n-------  --  ------------\n\n" +
                Repeat(' ', 14) + "-- 1   WEDNESDAY --\n 8:00am   5  FIRST\n");
  EXPECT_EQ(printer.output.substr(0, atOverflowPrompt.size() + 1), atOverflowPrompt + "\n");
  EXPECT_NE(printer.output.find("T34"), std::string::npos);  // the 25th; the 26th is left out
  EXPECT_EQ(printer.output.find("T35"), std::string::npos);
  EXPECT_FALSE(printer.open);
}

TEST(SchedulePrinter, ThePrinterIsClosedBeforeTheClosingWait) {
  // The job ends before "Press any key to return to menu.": the printer then holds the whole
  // schedule with its channel summaries and is closed, so a program reading PRN sees the end.
  Harness h;
  h.WriteFile("CURRFIL", FixtureCurrfil());
  h.WriteFile("LIBFIL", FixtureLibfil());
  RecordingPrinter printer(Printer::DefaultBlockSize);
  Platform io{h.screen, h.console, h.clock, printer, h.disk};
  int closingWaits = 0;
  h.console.onWait = [&](int) {
    if (h.Screen().find("Press any key to return to menu.") == std::string::npos) return;
    ++closingWaits;
    EXPECT_FALSE(printer.open);
    EXPECT_EQ(printer.output, Expected("civilian.prn"));
  };
  Keys keys = SetupKeys({.hardCopy = true});
  keys.push_back(key::Space);
  for (const auto& k : keys) h.Press(k);
  h.Run([&](Program& p, Platform&) { GenerateSchedule(p, io); });
  EXPECT_EQ(closingWaits, 1);
  EXPECT_EQ(printer.opens, 1);
}

TEST(SchedulePrinter, EscAtThePromptAbandonsTheSchedule) {
  PrintedRun h(At(Expected("civilian.prn"), " 7:00am"), {key::Esc, key::Space});
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(h.console.Pending(), 1u);  // no closing prompt
  EXPECT_EQ(h.printer.output.find("NEWS"), std::string::npos);
  EXPECT_EQ(h.printer.output.find("CHANNEL SUMMARIES"), std::string::npos);
}

TEST(SchedulePrinter, AnOfflinePrinterAsksAgainUntilEsc) {
  Harness h;
  h.WriteFile("CURRFIL", FixtureCurrfil());
  h.WriteFile("LIBFIL", FixtureLibfil());
  h.printer.offline = true;
  std::vector<std::string> row25;
  const int setup = static_cast<int>(SetupKeys({.hardCopy = true}).size());
  h.console.onWait = [&](int taken) {
    if (taken >= setup) row25.push_back(h.Text(25));
  };
  Keys keys = SetupKeys({.hardCopy = true});
  keys.insert(keys.end(), {key::Return, key::Return, key::Esc});
  RunSchedule(h, keys);
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_EQ(row25, std::vector<std::string>(3, PrinterPrompt));
  EXPECT_EQ(h.beeps(), 3);
  EXPECT_EQ(h.printer.output, "");
}

TEST(SchedulePrinter, ScreenOnlyNeverTouchesThePrinter) {
  Harness h;
  h.WriteFile("CURRFIL", FixtureCurrfil());
  h.WriteFile("LIBFIL", FixtureLibfil());
  h.printer.offline = true;
  Keys keys = SetupKeys({});
  keys.insert(keys.end(), {key::Space, key::Space, key::Space});
  EXPECT_EQ(RunSchedule(h, keys), std::nullopt);
  EXPECT_EQ(h.printer.opens, 0);
  EXPECT_EQ(h.Screen().find("Printer needs attention"), std::string::npos);
}

}  // namespace
}  // namespace kdl::test
