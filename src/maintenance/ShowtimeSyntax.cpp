/*
 * Takes a line of blank-separated showtimes apart and judges each token by its digits.
 * SplitShowtimeList feeds both checkers: FindShowtimeFaults hands its findings back as data, while
 * ShowtimeListCheck draws them on the screen and marks the bad tokens through DataDisplayCell.
 * Both number the tokens from 1, judge them with ShowtimeIsValid and stop at the first one past
 * MaxShowtimesPerTitle.
 */
#include "maintenance/ShowtimeSyntax.h"

#include <string>

namespace kdl {

namespace {

bool InRange(char c, char low, char high) {
  return c >= low && c <= high;
}

void WriteRow(TextScreen& s, int row, int col, std::string_view text) {
  s.Locate(row, col);
  s.Print(text);
}

}  // namespace

// The length is tested first because t[0] to t[5] are then read unchecked. Digits are judged by
// range alone, so day 31 passes whatever the month.
bool ShowtimeIsValid(std::string_view token) {
  if (token.size() < 6 || token.size() > 8) return false;
  if (token.find(' ') != std::string_view::npos) return false;
  const std::string_view t = ShowtimeDdhhmm(token);
  // Date 01 to 39.
  if (!InRange(t[0], '0', '3') || !InRange(t[1], '0', '9')) return false;
  // The digit ranges above let 00 through.
  if (t[0] == '0' && t[1] == '0') return false;
  // Hour 00 to 23.
  if (!InRange(t[2], '0', '2') || !InRange(t[3], '0', '9')) return false;
  if (t[2] == '2' && t[3] > '3') return false;
  // Minute 00 to 59.
  return InRange(t[4], '0', '5') && InRange(t[5], '0', '9');
}

// Reads the digits as one decimal number, so keys sort by day, then hour, then minute: 151930 (day
// 15, 19:30) comes before 160800. Digits are not checked, so the token must have passed
// ShowtimeIsValid.
int ShowtimeKey(std::string_view token) {
  int key = 0;
  for (char c : ShowtimeDdhhmm(token)) key = key * 10 + (c - '0');
  return key;
}

// Positions count from 1: "  151930 160800" gives tokens at 3 and 10. An empty or blank line gives
// an empty list.
std::vector<ListedShowtime> SplitShowtimeList(std::string_view line) {
  std::vector<ListedShowtime> tokens;
  size_t at = 0;
  for (;;) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    tokens.push_back({line.substr(at, end - at), at + 1});
    at = end;
  }
  return tokens;
}

ShowtimeListFaults FindShowtimeFaults(std::string_view line) {
  ShowtimeListFaults faults;
  int number = 0;
  for (const ListedShowtime& t : SplitShowtimeList(line)) {
    // Counting before comparing lets exactly MaxShowtimesPerTitle tokens through. Bad tokens found
    // before the limit was passed stay in the result.
    if (++number > MaxShowtimesPerTitle) {
      faults.result = TooManyShowtimes;
      return faults;
    }
    if (!ShowtimeIsValid(t.token)) faults.bad.push_back({number, t.position, t.token});
  }
  faults.result = static_cast<int>(faults.bad.size());
  return faults;
}

// Row 12 starts at column 9, so character 72 fills column 80 and 73 opens row 13. Row 15 has no
// upper bound: character 313 gives column 81, which the caller must refuse.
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
    // The explanation and the beep come once, with the first bad token; later ones add just their
    // number and mark.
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
    // A number that would run past the right edge is left out, but its token is still marked
    // below.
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
      // Moving the mark to character 2 can pass the end of a one-character line; a blank then
      // blinks there.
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
