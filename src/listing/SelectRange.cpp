/*
 * Fills the three range strings in Program that InListRange later tests against each record. A Y
 * answer skips the two title questions and stores the same defaults that empty answers would give;
 * the search term is asked for either way.
 */
#include "listing/SelectRange.h"

#include <string>

#include "base/Tables.h"
#include "platform/files/Disk.h"
#include "records/TitleText.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/OperationHeader.h"
#include "ui/SingleItemEntry.h"

namespace kdl {

namespace {

// One value of the range: empty gives the default, anything else its first 72 characters in
// capitals.
std::string RangeValue(Program& p, Platform& io, int row, std::string_view prompt,
                       std::string_view whenEmpty) {
  io.screen.Locate(row, 3);
  std::string item = SingleItemEntry(p, io, prompt);
  if (item.empty()) return std::string(whenEmpty);
  // Only a longer entry is resized, since resize would pad a shorter one with null characters.
  if (item.size() > MaxTitleLength) item.resize(MaxTitleLength);
  return UpperCaseInput(item);
}

}  // namespace

void SelectRange(Program& p, Platform& io) {
  TextScreen& s = io.screen;
  SetNormalColors(p, s);
  s.Clear();
  p.operationName = "LISTING";
  OperationHeader(p, io);

  bool allTitles = false;
  for (;;) {
    s.Locate(8, 3);
    s.Print("Include ALL TITLES in range? (Enter Y or N): ");
    const std::string& key = WaitAnyKey(p, io);
    if (key == "Y" || key == "y" || key == "N" || key == "n") {
      allTitles = key == "Y" || key == "y";
      s.Print(allTitles ? "Y" : "N");
      s.NewLine();
      break;
    }
    io.console.Beep();
  }

  if (allTitles) {
    // InListRange compares with exactly these two strings to drop a bound, so a change here must
    // be made there too.
    p.rangeFirstTitle = " ";
    p.rangeLastTitle = "~";
  } else {
    p.rangeFirstTitle = RangeValue(
        p, io, 10,
        "Enter FIRST TITLE of range to be displayed or 'RETURN' for top of file:           ", " ");
    // The bound is compared with whole titles: with "M" as last title, "MASH" sorts after it and
    // is left out.
    p.rangeLastTitle = RangeValue(
        p, io, 14,
        "Enter LAST TITLE of range to be displayed or 'RETURN' for bottom of file:         ", "~");
  }
  p.rangeSearchTerm = RangeValue(
      p, io, 18,
      "Enter SEARCH TERM for output or 'RETURN' for all titles in range:                ", "");

  io.disk.CloseAll();
  p.currentItem = 2;
}

}  // namespace kdl
