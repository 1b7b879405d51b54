// List (monitor) and Print (printer): the range rule, the screen listing with its pages, the
// printed record layout, the printer and disk failures, the capacity stop.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "listing/ListMonitor.h"
#include "listing/PrintPrinter.h"
#include "listing/SelectRange.h"
#include "listing/TitleListing.h"

namespace kdl::test {
namespace {

using Recs = std::vector<std::pair<std::string, std::string>>;

struct RangeCase {
  const char* first;
  const char* last;
  const char* term;
  const char* title;
  const char* data;
  bool listed;
};

TEST(ListRange, TitlesBetweenFirstAndLastThatHoldTheTerm) {
  const RangeCase cases[] = {
      {" ", "P", "", "PANTHER", "", false},  // sorts after P
      {" ", "P", "", "P", "", true},
      {" ", "P", "", "OZZIE", "", true},
      {" ", "PZZZ", "", "PANTHER", "", true},
      {" ", "Q", "", "PANTHER", "", true},
      {"M", "~", "", "M", "", true},
      {"M", "~", "", "MASH", "", true},
      {"M", "~", "", "ZORRO", "", true},
      {"M", "~", "", "LZ", "", false},
      {"M", "~", "", "", "", false},
      {"N", "M", "", "MASH", "", false},  // a first title after the last: nothing
      {"N", "M", "", "N", "", false},
      {" ", "~", "KIRK", "STAR TREK", "with captain Kirk", true},
      {" ", "~", "KIRK", "STAR TREK", "", false},
      {"A", "Z", "TREK", "STAR TREK", "", true},
      {"T", "Z", "TREK", "STAR TREK", "", false},  // the term alone does not list it
      {"\x80", "\x90", "", "\x8E", "", true},      // bytes above 127 compare above the letters
      {"A", "Z", "", "\x8E", "", false},
      // The defaults are no bounds: the whole file, whatever its titles begin with.
      {" ", "~", "", "~TILDE", "", true},
      {" ", "~", "",
       "\x8E"
       "BERG",
       "", true},
      {" ", "~", "",
       "\x01"
       "CTRL",
       "", true},
      {" ", "~", "", "", "", true},
      {" ", "~", "", " BLANK", "", true},
  };
  for (const auto& c : cases) {
    Program p;
    p.rangeFirstTitle = c.first;
    p.rangeLastTitle = c.last;
    p.rangeSearchTerm = c.term;
    EXPECT_EQ(InListRange(p, c.title, c.data), c.listed)
        << "'" << c.first << "' to '" << c.last << "' term '" << c.term << "': '" << c.title << "'";
  }
}

// A data line of 254 distinct-looking characters.
std::string Data254() {
  std::string data;
  for (int i = 0; i < 254; ++i) data.push_back(static_cast<char>('a' + i % 26));
  return data;
}

TEST(PrintedRecord, TitleLineThenContinuationLinesOfOneBlankAnd79) {
  const std::string d = Data254();
  const std::string t72 = Repeat('T', 72);
  EXPECT_EQ(PrintedRecordLines(t72, d),
            (std::vector<std::string>{t72 + " - " + d.substr(0, 5), " " + d.substr(5, 79),
                                      " " + d.substr(84, 79), " " + d.substr(163, 79),
                                      " " + d.substr(242, 12)}));
  EXPECT_EQ(PrintedRecordLines("X", d),
            (std::vector<std::string>{"X - " + d.substr(0, 76), " " + d.substr(76, 79),
                                      " " + d.substr(155, 79), " " + d.substr(234, 20)}));
  EXPECT_EQ(PrintedRecordLines(t72 + "CUT", "abcde"),
            (std::vector<std::string>{t72 + " - abcde"}));  // exactly 80, nothing more
  EXPECT_EQ(PrintedRecordLines(t72, "abcdef"), (std::vector<std::string>{t72 + " - abcde", " f"}));
  EXPECT_EQ(PrintedRecordLines("MASH", ""), (std::vector<std::string>{"MASH - "}));
  EXPECT_EQ(PrintedRecordLines("", "x"), (std::vector<std::string>{" - x"}));
}

// A listing of a prepared active file.
struct ListRun : Harness {
  std::optional<int> status;
  ListRun(const std::string& file, const Recs& records) {
    program.activeFile = file == "CURRFIL" ? TitleFile::Current : TitleFile::Library;
    program.currentMenu = Menu::Display;
    program.currentItem = 2;
    WriteFile(file, Records(records));
  }
  void Go(void (*operation)(Program&, Platform&)) { status = Run(operation); }
};

const std::string LibraryHeading =
    Repeat(' ', 28) + "TELEMINDER LIBRARY FILE" + Repeat(' ', 16) + "12-22-2026";
const std::string CurrentHeading =
    Repeat(' ', 28) + "TELEMINDER CURRENT TITLES" + Repeat(' ', 16) + "12-22-2026";

TEST(ListMonitor, HeadingRecordsDataRowsAndTotal) {
  const std::string d = Data254();
  ListRun h("LIBFIL", {{"ALIEN", "Sigourney Weaver in space."}, {"MASH", ""}, {"ZORRO", d}});
  h.Press(" ");
  h.Go(ListMonitor);
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_EQ(h.Text(1), LibraryHeading);
  EXPECT_EQ(h.Text(2), "");
  EXPECT_EQ(h.Text(3), "  ALIEN");
  EXPECT_EQ(h.Text(4), "      Sigourney Weaver in space.");
  EXPECT_EQ(h.Text(5), "  MASH");
  EXPECT_EQ(h.Text(6), "");  // an empty data line still takes its row
  EXPECT_EQ(h.Text(7), "  ZORRO");
  EXPECT_EQ(h.Text(8), "      " + d.substr(0, 73));
  EXPECT_EQ(h.Text(9), d.substr(73, 79));
  EXPECT_EQ(h.Text(10), d.substr(152, 79));
  EXPECT_EQ(h.Text(11), d.substr(231, 23));
  EXPECT_EQ(h.Text(12), "");
  EXPECT_EQ(h.Text(13), "  A total of  3  titles were printed.");
  EXPECT_EQ(h.Text(14), "");
  EXPECT_EQ(h.Text(15), "  Press any key to continue.");
  EXPECT_EQ(h.Text(25), "");  // the counter is erased
  EXPECT_EQ(h.At(1, 29), (Cell{'T', 15, 1}));
  EXPECT_EQ(h.At(1, 77), (Cell{'6', 15, 1}));
  EXPECT_EQ(h.At(3, 3), (Cell{'A', 7, 1}));
  EXPECT_EQ(h.At(4, 7), (Cell{'S', 3, 1}));  // data in SchemeCyan
  EXPECT_EQ(h.At(9, 1), (Cell{static_cast<unsigned char>(d[73]), 3, 1}));
  EXPECT_EQ(h.At(13, 3), (Cell{'A', 7, 1}));
  EXPECT_EQ(h.At(15, 3), (Cell{'P', 15, 1}));
  EXPECT_EQ(h.beeps(), 1);
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_EQ(h.program.currentItem, 2);
  EXPECT_EQ(h.ReadFile("LIBFIL"),
            Records({{"ALIEN", "Sigourney Weaver in space."}, {"MASH", ""}, {"ZORRO", d}}));
  EXPECT_EQ(h.printer.output, "");
}

TEST(ListMonitor, CurrentTitlesHeadingMonochromeAndTitlesCutTo72) {
  ListRun h("CURRFIL", {{Repeat('T', 80), " 5120800"}});
  h.program.scheme = MonochromeScheme;
  h.Press(" ");
  h.Go(ListMonitor);
  EXPECT_EQ(h.Text(1), CurrentHeading);
  EXPECT_EQ(h.Text(3), "  " + Repeat('T', 72));
  EXPECT_EQ(h.Text(4), "       5120800");
  EXPECT_EQ(h.At(4, 8), (Cell{'5', 7, 0}));
}

TEST(ListMonitor, EmptyFileAndEmptyRangeGiveATotalOfNothing) {
  ListRun empty("LIBFIL", {});
  empty.Press(" ");
  empty.Go(ListMonitor);
  EXPECT_EQ(empty.Text(1), LibraryHeading);
  EXPECT_EQ(empty.Text(3), "");
  EXPECT_EQ(empty.Text(4), "  A total of  0  titles were printed.");
  EXPECT_EQ(empty.Text(6), "  Press any key to continue.");

  ListRun crossed("LIBFIL", {{"MASH", ""}, {"N", ""}});
  crossed.program.rangeFirstTitle = "N";
  crossed.program.rangeLastTitle = "M";
  crossed.Press(" ");
  crossed.Go(ListMonitor);
  EXPECT_EQ(crossed.Text(4), "  A total of  0  titles were printed.");
}

TEST(ListMonitor, RangeAndLowerCaseTermFromSelectRange) {
  ListRun h("LIBFIL", {{"STAR TREK", "Captain KIRK"},
                       {"STAR WARS", "no captain"},
                       {"PANTHER", "kirk"},
                       {"MASH", "kirk"},
                       {"ALIEN", "Kirk"}});
  h.Press("n");
  for (const char* entry : {"m", "p", "kirk"}) {
    h.Type(entry);
    h.Press(key::Return);
  }
  h.Go(SelectRange);
  h.Press(" ");
  h.Go(ListMonitor);
  EXPECT_EQ(h.Text(3), "  MASH");  // PANTHER sorts after P; ALIEN before M; STAR out of range
  EXPECT_EQ(h.Text(5), "");
  EXPECT_EQ(h.Text(6), "  A total of  1  titles were printed.");

  h.program.rangeFirstTitle = " ";
  h.program.rangeLastTitle = "~";
  h.Press(" ");
  h.Go(ListMonitor);  // the term alone: in the title as stored or the data line in any case
  EXPECT_EQ(h.Text(3), "  STAR TREK");
  EXPECT_EQ(h.Text(5), "  PANTHER");
  EXPECT_EQ(h.Text(7), "  MASH");
  EXPECT_EQ(h.Text(9), "  ALIEN");
  EXPECT_EQ(h.Text(12), "  A total of  4  titles were printed.");
}

// Twelve records of two rows each: the count reaches 22 with the tenth.
Recs Twelve() {
  Recs records;
  for (int i = 1; i <= 12; ++i) {
    std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    records.push_back({"T" + n, "d" + n});
  }
  return records;
}

TEST(ListMonitor, PausesAfterThePageAndGoesOnOnThePauseRow) {
  ListRun h("LIBFIL", Twelve());
  std::vector<std::string> atPause;
  h.console.onWait = [&](int taken) {
    if (taken == 0) atPause = {h.Text(21), h.Text(22), h.Text(23), h.Text(24), h.Text(25)};
  };
  h.Press("x").Press(" ");
  h.Go(ListMonitor);
  EXPECT_EQ(atPause,
            (std::vector<std::string>{"  T10", "      d10",
                                      "Press any key to continue or 'ESC' to return to menu.", "",
                                      Repeat(' ', 34) + "Record  10"}));
  // After the key the eleventh record starts on the pause row; the screen then scrolls six
  // times (two records, the empty row, the total, the empty row) within rows 1 to 24.
  EXPECT_EQ(h.Text(1), "  T03");
  EXPECT_EQ(h.Text(15), "  T10");
  EXPECT_EQ(h.Text(16), "      d10");
  EXPECT_EQ(h.Text(17), "  T11");
  EXPECT_EQ(h.Text(18), "      d11");
  EXPECT_EQ(h.Text(19), "  T12");
  EXPECT_EQ(h.Text(20), "      d12");
  EXPECT_EQ(h.Text(21), "");
  EXPECT_EQ(h.Text(22), "  A total of  12  titles were printed.");
  EXPECT_EQ(h.Text(23), "");
  EXPECT_EQ(h.Text(24), "  Press any key to continue.");
  EXPECT_EQ(h.Text(25), "");
}

// The two heading rows count: a record of three rows and eight of two then fill exactly 21
// rows, so the pause comes right after the ninth record, with the heading still on row 1.
TEST(ListMonitor, PausesWhenTheRowsReachThePageExactly) {
  const std::string threeRows = Repeat('x', 100);  // 73 characters, then a row of 27
  Recs records = {{"T01", threeRows}};
  for (int i = 2; i <= 10; ++i) {
    std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    records.push_back({"T" + n, "d" + n});
  }
  ListRun h("LIBFIL", records);
  std::vector<std::string> atPause;
  h.console.onWait = [&](int taken) {
    if (taken == 0) {
      for (int row = 1; row <= 25; ++row) atPause.push_back(h.Text(row));
    }
  };
  h.Press(" ").Press(" ");
  h.Go(ListMonitor);
  std::vector<std::string> expected = {LibraryHeading, "", "  T01", "      " + Repeat('x', 73),
                                       Repeat('x', 27)};
  for (int i = 2; i <= 9; ++i) {
    expected.push_back("  T0" + std::to_string(i));
    expected.push_back("      d0" + std::to_string(i));
  }
  expected.push_back("Press any key to continue or 'ESC' to return to menu.");  // row 22
  expected.push_back("");
  expected.push_back("");
  expected.push_back(Repeat(' ', 34) + "Record  9");
  EXPECT_EQ(atPause, expected);
}

TEST(ListMonitor, PauseColourAndEscBackToTheMenu) {
  ListRun h("LIBFIL", Twelve());
  h.Press(key::Esc);
  h.Go(ListMonitor);
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_FALSE(h.returnedToMenu);
  EXPECT_EQ(h.Text(23), "Press any key to continue or 'ESC' to return to menu.");
  EXPECT_EQ(h.At(23, 1), (Cell{'P', 15, 1}));
  EXPECT_EQ(h.Text(25), "");  // counter erased, no total line
  EXPECT_EQ(h.Screen().find("A total of"), std::string::npos);
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_EQ(h.beeps(), 0);
  EXPECT_EQ(h.program.currentItem, 2);
}

TEST(ListMonitor, TheRecordThatCrossesThePageIsShownWhole) {
  Recs records;
  for (int i = 1; i <= 9; ++i) records.push_back({"T" + std::to_string(i), "d"});
  records.push_back({"BIG", Data254()});  // rows 20 + 5
  records.push_back({"AFTER", ""});
  ListRun h("LIBFIL", records);
  std::vector<std::string> atPause;
  h.console.onWait = [&](int taken) {
    if (taken == 0) {
      for (int row = 18; row <= 24; ++row) atPause.push_back(h.Text(row));
    }
  };
  h.Press(" ").Press(" ");
  h.Go(ListMonitor);
  const std::string d = Data254();
  EXPECT_EQ(atPause,
            (std::vector<std::string>{"      d", "  BIG", "      " + d.substr(0, 73),
                                      d.substr(73, 79), d.substr(152, 79), d.substr(231, 23),
                                      "Press any key to continue or 'ESC' to return to menu."}));
}

// Print: everything that reached the printer, as it would stand in PRN.
TEST(PrintPrinter, HeadingEmptyLinesAndRecordsWithoutGaps) {
  const std::string d = Data254();
  const std::string t72 = Repeat('T', 72);
  ListRun h("LIBFIL", {{"ALIEN", "Sigourney"}, {"MASH", ""}, {t72, d}, {"X", d}});
  h.Press(" ");
  h.Go(PrintPrinter);
  EXPECT_EQ(h.status, std::nullopt);
  EXPECT_EQ(h.printer.output, LibraryHeading +
                                  "\n\n"
                                  "\nALIEN - Sigourney"
                                  "\nMASH - "
                                  "\n" +
                                  t72 + " - " + d.substr(0, 5) + "\n " + d.substr(5, 79) + "\n " +
                                  d.substr(84, 79) + "\n " + d.substr(163, 79) + "\n " +
                                  d.substr(242, 12) + "\nX - " + d.substr(0, 76) + "\n " +
                                  d.substr(76, 79) + "\n " + d.substr(155, 79) + "\n " +
                                  d.substr(234, 20) + "\n");
  // The screen shows the same records, without pauses.
  EXPECT_EQ(h.Screen().find("Press any key to continue or"), std::string::npos);
  EXPECT_NE(h.Screen().find("  A total of  4  titles were printed."), std::string::npos);
  EXPECT_EQ(h.console.waits, 1);
}

// The real printer: the file PRN in the current directory, in UTF-8.
TEST(PrintPrinter, ThePrnFileHoldsTheListingInUtf8) {
  ListRun h("CURRFIL", {{"\x8E"
                         "RGER",
                         " 5120800"},
                        {"CAF\x90", "\xB0 x"}});
  FilePrinter prn("PRN");
  Platform io{h.screen, h.console, h.clock, prn, h.disk};
  h.Press(" ");
  PrintPrinter(h.program, io);
  EXPECT_EQ(h.ReadFile("PRN"), CurrentHeading +
                                   "\n\n"
                                   "\n\u00C4RGER -  5120800"
                                   "\nCAF\u00C9 - \u2591 x\n");
}

TEST(PrintPrinter, EmptyFileAndNothingInRange) {
  ListRun h("CURRFIL", {{"ALIEN", ""}});
  h.program.rangeLastTitle = "A";
  h.Press(" ");
  h.Go(PrintPrinter);
  EXPECT_EQ(h.printer.output, CurrentHeading + "\n\n\n");
  EXPECT_EQ(h.Text(4), "  A total of  0  titles were printed.");
}

const std::string PrinterPrompt =
    "Printer needs attention. Hit 'Return' when ready to continue or 'Esc' for menu.";

TEST(PrintPrinter, ReturnAfterATornWritePrintsEveryLineOnce) {
  // The write tears in the middle of X's second line. A device that takes back what the failed
  // block wrote (a regular file) and one that cannot (a pipe) both end up holding every line
  // once: the retry prints X again, and on the pipe goes on after the bytes already there.
  const std::string d = Data254();
  const std::string clean = LibraryHeading + "\n\n\nALIEN - x\nX - " + d.substr(0, 76) + "\n " +
                            d.substr(76, 79) + "\n " + d.substr(155, 79) + "\n " +
                            d.substr(234, 20) + "\nZ - z\n";
  const long long tear = static_cast<long long>(clean.find(d.substr(76, 79))) + 30;
  for (const bool takesBack : {true, false}) {
    ListRun h("LIBFIL", {{"ALIEN", "x"}, {"X", d}, {"Z", "z"}});
    h.printer.tearAt = tear;
    h.printer.takesBack = takesBack;
    std::string prompt, heldAtPrompt;
    h.console.onWait = [&](int taken) {
      if (taken != 0) return;
      prompt = h.Text(25);
      heldAtPrompt = h.printer.output;
    };
    h.Press(key::Return).Press(" ");
    h.Go(PrintPrinter);
    EXPECT_EQ(h.status, std::nullopt);
    EXPECT_EQ(prompt, PrinterPrompt);
    EXPECT_EQ(h.printer.failures, 1);
    // At the prompt a regular file holds whole lines only; a pipe has the torn part.
    EXPECT_EQ(heldAtPrompt, takesBack ? LibraryHeading + "\n\n\n" : clean.substr(0, tear))
        << takesBack;
    EXPECT_EQ(h.printer.output, clean) << takesBack;
    EXPECT_EQ(h.printer.opens, 1) << takesBack;  // open through the prompt, not opened again
    EXPECT_FALSE(h.printer.open) << takesBack;   // closed at the end of the job
    // The screen goes on where it was.
    EXPECT_EQ(h.Text(3), "  ALIEN");
    EXPECT_EQ(h.Text(5), "  X");
    EXPECT_EQ(h.Text(6), "      " + d.substr(0, 73));
    EXPECT_EQ(h.Text(10), "  Z");
    EXPECT_EQ(h.Text(13), "  A total of  3  titles were printed.");
    EXPECT_EQ(h.Text(25), "");
    EXPECT_EQ(h.beeps(), 2);
  }
}

TEST(PrintPrinter, AFailureAtAnyByteLosesNothingAndDoublesNothing) {
  // Every place a write can tear, on both kinds of device, with the printer's blocks written at
  // every step (block size 1) and every few steps (block size 100): after Return the printer
  // holds the clean listing exactly.
  const std::string d = Data254();
  const Recs records = {{"ALIEN", "x"}, {"MASH", ""}, {Repeat('T', 72), d}, {"X", d}};
  ListRun reference("LIBFIL", records);
  reference.Press(" ");
  reference.Go(PrintPrinter);
  const std::string clean = reference.printer.output;
  ASSERT_EQ(clean.substr(0, LibraryHeading.size() + 3), LibraryHeading + "\n\n\n");
  for (const size_t blockSize : {size_t{1}, size_t{100}}) {
    for (const bool takesBack : {true, false}) {
      for (size_t at = 0; at < clean.size(); ++at) {
        // The file stays as it is: each run has a program, screen and keys of its own in the
        // reference's directory.
        TextScreen screen;
        FakeConsole console;
        Program program = reference.program;
        RecordingPrinter printer(blockSize);
        Platform io{screen, console, reference.clock, printer, reference.disk};
        printer.tearAt = static_cast<long long>(at);
        printer.takesBack = takesBack;
        console.Press(key::Return);
        console.Press(" ");
        PrintPrinter(program, io);
        ASSERT_EQ(printer.failures, 1) << blockSize << takesBack << at;
        ASSERT_EQ(printer.output, clean) << blockSize << takesBack << at;
        ASSERT_EQ(console.Pending(), 0u) << blockSize << takesBack << at;
      }
    }
  }
}

TEST(PrintPrinter, ThePrinterIsWrittenInBlocksAndAtTheEnd) {
  // With the real printer's block, nothing is written until the job's last step, which writes
  // it all at once; with smaller ones, whole lines are written as blocks fill, never a line in
  // part: with 200 bytes, the first block is written in X's step, up to X's last line.
  const std::string d = Data254();
  const std::string clean = LibraryHeading + "\n\n\nALIEN - x\nX - " + d.substr(0, 76) + "\n " +
                            d.substr(76, 79) + "\n " + d.substr(155, 79) + "\n " +
                            d.substr(234, 20) + "\nZ - z\n";
  const struct {
    size_t blockSize;
    size_t blocks;
  } cases[] = {{1, 5}, {200, 2}, {Printer::DefaultBlockSize, 1}};
  for (const auto& c : cases) {
    ListRun h("LIBFIL", {{"ALIEN", "x"}, {"X", d}, {"Z", "z"}});
    struct Watching : RecordingPrinter {
      using RecordingPrinter::RecordingPrinter;
      std::vector<std::string> blocks;
      void BlockStarts() noexcept override {
        RecordingPrinter::BlockStarts();
        blocks.emplace_back();
      }
      size_t WriteDevice(std::string_view bytes) override {
        blocks.back() += bytes;
        return RecordingPrinter::WriteDevice(bytes);
      }
    } printer(c.blockSize);
    Platform io{h.screen, h.console, h.clock, printer, h.disk};
    h.Press(" ");
    h.Run([&](Program& p, Platform&) { PrintPrinter(p, io); });
    EXPECT_EQ(printer.output, clean) << c.blockSize;
    EXPECT_EQ(printer.opens, 1) << c.blockSize;
    EXPECT_FALSE(printer.open) << c.blockSize;  // closed at the end of the job
    EXPECT_EQ(printer.blocks.size(), c.blocks) << c.blockSize;
    for (const std::string& block : printer.blocks) EXPECT_EQ(block.back(), '\n') << c.blockSize;
  }
  EXPECT_EQ(clean.rfind(d.substr(234, 20)), 333 + 1u);  // the second block of 200 starts there
}

TEST(PrintPrinter, ThePrinterIsClosedBeforeTheClosingWait) {
  // The job ends before "Press any key to continue.": the printer then holds the whole listing
  // and is closed, so a program reading PRN sees the end of the job without waiting for the key.
  ListRun h("LIBFIL", {{"ALIEN", "x"}, {"Z", "z"}});
  RecordingPrinter printer(Printer::DefaultBlockSize);
  Platform io{h.screen, h.console, h.clock, printer, h.disk};
  int closingWaits = 0;
  h.console.onWait = [&](int) {
    ASSERT_EQ(h.Text(10), "  Press any key to continue.");
    ++closingWaits;
    EXPECT_FALSE(printer.open);
    EXPECT_EQ(printer.output, LibraryHeading + "\n\n\nALIEN - x\nZ - z\n");
  };
  h.Press(" ");
  h.Run([&](Program& p, Platform&) { PrintPrinter(p, io); });
  EXPECT_EQ(closingWaits, 1);
  EXPECT_EQ(printer.opens, 1);
}

TEST(PrintPrinter, PrinterOffLineAtTheHeadingThenReady) {
  ListRun h("LIBFIL", {{"ALIEN", "x"}});
  h.printer.offline = true;
  std::string prompt;
  h.console.onWait = [&](int taken) {
    if (taken != 0) return;
    prompt = h.Text(25);
    h.printer.offline = false;
  };
  h.Press(key::Return).Press(" ");
  h.Go(PrintPrinter);
  EXPECT_EQ(prompt, PrinterPrompt);
  EXPECT_EQ(h.printer.output, LibraryHeading + "\n\n\nALIEN - x\n");
  EXPECT_EQ(h.Text(1), LibraryHeading);  // the date written again in its place
  EXPECT_EQ(h.Text(2), "");
  EXPECT_EQ(h.Text(3), "  ALIEN");
  EXPECT_EQ(h.Text(4), "      x");
}

TEST(PrintPrinter, EscAtThePrinterPromptGoesBackToTheMenu) {
  // B's step is the one that writes ALIEN's line (a line is written once its line end is
  // printed). Esc leaves what the earlier steps printed on the printer, its last line ended,
  // and closes the printer.
  ListRun h("LIBFIL", {{"ALIEN", "x"}, {"B", "y"}});
  h.printer.failWriting = "ALIEN";
  h.Press(key::Esc);
  h.Go(PrintPrinter);
  EXPECT_TRUE(h.returnedToMenu);
  EXPECT_FALSE(h.disk.IsOpen(1));
  EXPECT_EQ(h.printer.failures, 1);
  EXPECT_EQ(h.printer.output, LibraryHeading + "\n\n\nALIEN - x\n");
  EXPECT_FALSE(h.printer.open);
}

TEST(PrintPrinter, AFullPrinterInTheLastStepsGetsThePrompt) {
  // A 72-character title leaves five characters of a 254-character data line on its first
  // printed line, so the record takes five lines and the fifth is a step of its own; the last
  // line end is the job's last step. The fourth line is written in the fifth line's step, the
  // fifth line in the last step. A printer that is full there gets the prompt, and Return once
  // there is room again goes on.
  const std::string t72 = Repeat('T', 72);
  const std::string d = Data254();
  const std::string clean = LibraryHeading + "\n\n\n" + t72 + " - " + d.substr(0, 5) + "\n " +
                            d.substr(5, 79) + "\n " + d.substr(84, 79) + "\n " + d.substr(163, 79) +
                            "\n " + d.substr(242, 12) + "\n";
  const struct {
    const char* step;
    std::string fullAt;
  } cases[] = {{"fifth piece", d.substr(163, 79)}, {"last line end", d.substr(242, 12)}};
  for (const auto& c : cases) {
    ListRun h("LIBFIL", {{t72, d}});
    h.printer.room = static_cast<long long>(clean.rfind(c.fullAt)) + 3;  // in its last line
    std::string prompt;
    h.console.onWait = [&](int taken) {
      if (taken != 0) return;
      prompt = h.Text(25);
      h.printer.room = -1;
    };
    h.Press(key::Return).Press(" ");
    h.Go(PrintPrinter);
    EXPECT_EQ(h.status, std::nullopt) << c.step;
    EXPECT_EQ(prompt, PrinterPrompt) << c.step;
    EXPECT_EQ(h.printer.output, clean) << c.step;
    EXPECT_EQ(h.Text(9), "  A total of  1  titles were printed.") << c.step;
  }
}

TEST(ListMonitor, DiskFailuresAtOpeningAndReading) {
  ListRun missing("CURRFIL", {});
  std::remove((missing.dir + "/CURRFIL").c_str());
  std::string prompt;
  missing.console.onWait = [&](int taken) {
    if (taken == 0) prompt = missing.Text(25);
  };
  missing.Press(key::Esc);
  missing.Go(ListMonitor);
  EXPECT_TRUE(missing.returnedToMenu);
  EXPECT_EQ(prompt,
            "Problem with CURRFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu");

  // A bad spot inside the second record: its reading fails until the cause is gone, then Return
  // reads it again; every record is listed once and the counter goes on.
  const Recs records = {{"ALPHA", "one"}, {"BETA", "two"}, {"GAMMA", "three"}};
  ListRun h("LIBFIL", records);
  h.files.FailReadAt("LIBFIL", 15);
  std::vector<std::string> atPrompt;
  h.console.onWait = [&](int taken) {
    if (taken != 0) return;
    atPrompt = {h.Text(3), h.Text(5), h.Text(25)};
    h.files.Release();
  };
  h.Press(key::Return).Press(" ");
  h.Go(ListMonitor);
  EXPECT_EQ(atPrompt,
            (std::vector<std::string>{
                "  ALPHA", "",
                "Problem with LIBFIL. Check disk/drive; hit 'Return' to retry or 'Esc' for menu"}));
  EXPECT_EQ(h.Text(3), "  ALPHA");
  EXPECT_EQ(h.Text(5), "  BETA");
  EXPECT_EQ(h.Text(6), "      two");
  EXPECT_EQ(h.Text(7), "  GAMMA");
  EXPECT_EQ(h.Text(10), "  A total of  3  titles were printed.");
  EXPECT_EQ(h.beeps(), 2);
}

TEST(ListMonitor, CurrentTitlesAbove200AreListedThenTheProgramStops) {
  Recs records;
  for (int i = 1; i <= 201; ++i) records.push_back({"T" + std::to_string(1000 + i), ""});
  ListRun h("CURRFIL", records);
  for (int i = 0; i < 30; ++i) h.Press(" ");
  h.Go(ListMonitor);
  EXPECT_EQ(h.status, ExitCapacity);
  EXPECT_EQ(h.Text(23), "  A total of  201  titles were printed.");
  EXPECT_EQ(h.Text(15), Repeat(' ', 17) + "Your CURRFIL exceeds capacity ( 200 titles).");
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records(records));

  // 200 records: eighteen pauses (after records 10, 21 ... 197), the total, the last key.
  records.pop_back();
  ListRun full("CURRFIL", records);
  for (int i = 0; i < 19; ++i) full.Press(" ");
  full.Go(ListMonitor);
  EXPECT_EQ(full.status, std::nullopt);
  EXPECT_EQ(full.console.Pending(), 0u);
  EXPECT_EQ(full.Text(22), "  A total of  200  titles were printed.");
}

}  // namespace
}  // namespace kdl::test
