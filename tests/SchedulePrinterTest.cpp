// The printer while a schedule is printed: a PRN that cannot be written in the middle of the
// schedule brings the printer prompt; Return once it can be written again prints the failed
// line again and the schedule goes on; Esc returns to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScheduleTestSupport.h"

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

// The printer file PRN, which becomes a directory (so that not even root can write it) just
// before the piece with the given number is sent.
class BlockablePrinter : public FilePrinter {
 public:
  explicit BlockablePrinter(int blockAt) : FilePrinter("PRN"), blockAt_(blockAt) {}
  void Unblock() {
    std::filesystem::remove("PRN");
    std::filesystem::rename("PRN.kept", "PRN");
  }
  int pieces = 0;

 protected:
  void Send(std::string_view utf8) override {
    if (pieces++ == blockAt_) {
      std::filesystem::rename("PRN", "PRN.kept");
      std::filesystem::create_directory("PRN");
    }
    FilePrinter::Send(utf8);
  }

 private:
  int blockAt_;
};

// The fixture schedule, civilian, printed: pieces 0 to 10 are the title block, the column
// headings and the first date heading; piece 11 is the first showing line.
TEST(SchedulePrinter, PrnUnwritableMidScheduleThenRetried) {
  Harness h;
  h.WriteFile("CURRFIL", FixtureCurrfil());
  h.WriteFile("LIBFIL", FixtureLibfil());
  h.WriteFile("PRN", "");
  BlockablePrinter printer(11);
  Platform io{h.screen, h.console, h.clock, printer, h.disk};
  std::vector<std::string> row25;
  std::string showingsOnScreen;
  const int setup = static_cast<int>(SetupKeys({.hardCopy = true}).size());
  h.console.onWait = [&](int taken) {
    if (taken == setup) {
      row25.push_back(h.Text(25));
      EXPECT_EQ(h.At(25, 1).fg, 30);
      printer.Unblock();
    }
  };
  for (const auto& k : SetupKeys({.hardCopy = true})) h.Press(k);
  h.Press(key::Return).Press(key::Space);
  h.screen.SetColor(7, 1);
  h.Run([&](Program& p, Platform&) { GenerateSchedule(p, io); });
  EXPECT_FALSE(h.returnedToMenu);
  EXPECT_EQ(row25, std::vector<std::string>{PrinterPrompt});
  EXPECT_EQ(h.ReadFile("PRN"), Expected("civilian.prn"));
  EXPECT_EQ(h.Text(25), "");
  EXPECT_EQ(h.beeps(), 2);  // the prompt's and the end of the printed schedule
}

struct PrintedRun : Harness {
  // The fixture schedule printed, the recording printer failing once at `failAt`.
  PrintedRun(int failAt, const Keys& atPrompt, bool military = false) {
    WriteFile("CURRFIL", FixtureCurrfil());
    WriteFile("LIBFIL", FixtureLibfil());
    printer.failAfter = failAt;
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

TEST(SchedulePrinter, EveryPrintedStepCanBeRetried) {
  // Each piece is the first of its step. Failing it once and retrying gives the printed schedule
  // unchanged. A retried step starts where the failed one did, not at the prompt's row, so the
  // screen is as it would have been, unless the step's own screen line had already scrolled
  // the screen: then the line is shown again below.
  struct Case {
    const char* step;
    int piece;
    bool military = false;
    bool scrolled = false;
  };
  const std::vector<Case> cases = {
      {"title block", 0},
      {"12-hour column headings", 4},
      {"24-hour column headings", 4, true},
      {"date heading", 9},
      {"12-hour showing line", 11},
      {"24-hour showing line", 11, true},
      {"library piece", 13},
      {"last library piece", 15},
      {"one-line library text", 19},
      {"blank line before a date", 27},
      {"heading of a later date", 28},
      {"new page for the page-break title", 30},
      {"showing line after a new page", 34},
      {"library line near the end", 54, false, true},
      {"last library line", 58, false, true},
      {"summary headings", 60},
      {"summary rows", 69, false, true},
  };
  for (const auto& c : cases) {
    PrintedRun h(c.piece, {key::Return, key::Space}, c.military);
    PrintedRun clean(-1, {key::Space}, c.military);
    EXPECT_EQ(h.status, std::nullopt) << c.step;
    EXPECT_EQ(h.promptRow25, PrinterPrompt) << c.step;
    EXPECT_EQ(h.printer.failures, 1) << c.step;
    EXPECT_EQ(h.printer.output, Expected(c.military ? "military.prn" : "civilian.prn")) << c.step;
    if (!c.scrolled) {
      EXPECT_EQ(h.Screen(), clean.Screen()) << c.step;
    }
  }
}

TEST(SchedulePrinter, TheFirstHalfOfAStepIsPrintedAgain) {
  // A failure at the line end after a showing line: the step is carried out again from its
  // beginning, so the line's text reaches the printer twice.
  PrintedRun h(12, {key::Return, key::Space});
  const auto lines = LinesOf(h.printer.output);
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[7], " 7:00am   5  NEWS 7:00am   5  NEWS");
}

TEST(SchedulePrinter, ASummaryRowFailureWritesAllRowsAgain) {
  // Pieces 69 to 78 are the five rows; the third row's text is piece 73.
  PrintedRun h(73, {key::Return, key::Space});
  auto want = LinesOf(Expected("civilian.prn"));
  const std::vector<std::string> rows(want.end() - 5, want.end());
  want.insert(want.end() - 5, rows.begin(), rows.begin() + 2);
  EXPECT_EQ(LinesOf(h.printer.output), want);
  // On the screen, too, the rows are written again from the first: the first three had
  // scrolled the screen before the failure.
  const std::vector<std::string> ids = {" 5", " 7", " A", " 5", " 7", " A", "12", "AB"};
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(h.Text(14 + static_cast<int>(i)).substr(11, 2), ids[i]) << i;
  }
  EXPECT_EQ(h.Text(13), std::string(ChannelSummaryHeading2));
}

TEST(SchedulePrinter, EscAtThePromptAbandonsTheSchedule) {
  PrintedRun h(11, {key::Esc, key::Space});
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
  EXPECT_EQ(h.printer.pieces, 0);
  EXPECT_EQ(h.Screen().find("Printer needs attention"), std::string::npos);
}

}  // namespace
}  // namespace kdl::test
