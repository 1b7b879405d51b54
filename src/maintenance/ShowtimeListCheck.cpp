#include "maintenance/ShowtimeListCheck.h"

#include <string>

#include "records/ShowtimeSyntax.h"

namespace kdl {

namespace {

void WriteRow(TextScreen& s, int row, int col, std::string_view text) {
  s.Locate(row, col);
  s.Print(text);
}

}  // namespace

ScreenCell DataDisplayCell(size_t p) {
  const int pos = static_cast<int>(p);
  if (pos <= 72) return {12, pos + 8};
  if (pos <= 152) return {13, pos - 72};
  if (pos <= 232) return {14, pos - 152};
  return {15, pos - 232};
}

bool ShowtimeListCheck(Program& program, Platform& io, std::string_view dataLine) {
  TextScreen& s = io.screen;
  const int background = program.scheme.Blue;
  s.SetColor(color::Normal, background);
  for (int row = 16; row <= 21; ++row) WriteRow(s, row, 1, std::string(80, ' '));

  int bad = 0;
  int number = 0;
  bool valid = true;
  for (const ListedShowtime& t : SplitShowtimeList(dataLine)) {
    if (++number > MaxShowtimesPerTitle) {
      s.SetColor(color::Yellow, background);
      // Row 16 may still hold the numbers of earlier bad showtimes; they would read as part of
      // this message.
      WriteRow(s, 16, 1, std::string(80, ' '));
      io.console.Beep();
      WriteRow(s, 16, 3, "Too many showtimes for this title (cannot exceed");
      s.PrintNumber(MaxShowtimesPerTitle);
      s.Print(").");
      valid = false;
      break;
    }
    if (ShowtimeIsValid(t.token)) continue;

    valid = false;
    ++bad;
    if (bad == 1) {
      s.SetColor(3, background);
      WriteRow(s, 18, 3, "Showtimes must be in the form CCDDHHMM where:");
      WriteRow(s, 19, 1, "      CC=channel ID (any 1 or 2 characters) (optional)");
      WriteRow(s, 20, 1, "      DD=date(01-39);  HH=hour(00-23);  MM=minute(00-59)");
      WriteRow(s, 21, 1, "      Showtimes must be separated by at least one space.");
      s.SetColor(color::Yellow, background);
      WriteRow(s, 16, 3, "Syntax error(s) in showtime(s)");
      io.console.Beep();
    }
    // The numbers stand three columns apart from column 30; row 16 holds the first 16.
    const int col = 27 + 3 * bad;
    const std::string field = NumberField(number);
    if (col + static_cast<int>(field.size()) - 1 <= TextScreen::Cols) {
      s.SetColor(color::Yellow, background);
      WriteRow(s, 16, col, field);
    }

    // The mark in the data display. At the start of the line the editor's cursor will cover the
    // first character, so the second one blinks instead.
    size_t p = t.position;
    if (p == 1) p = 2;
    const ScreenCell cell = DataDisplayCell(p);
    if (cell.col >= 1 && cell.col <= TextScreen::Cols) {
      const unsigned char ch = p <= dataLine.size() ? static_cast<unsigned char>(dataLine[p - 1])
                                                    : static_cast<unsigned char>(' ');
      s.SetCell(cell.row, cell.col,
                Cell{ch, static_cast<unsigned char>(color::BlinkWhite),
                     static_cast<unsigned char>(background & 7)});
    }
  }
  s.SetColor(color::Normal, background);
  return valid;
}

}  // namespace kdl
