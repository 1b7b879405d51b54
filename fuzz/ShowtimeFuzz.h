// Showtime tokens and lists of arbitrary bytes: ShowtimeIsValid on the whole input and on every
// token of it, and ShowtimeListCheck on the input as a data line, drawn on a real TextScreen.
//
// What must hold: the token verdicts agree with the token rules (written out again below from
// the rules: 6 to 8 characters without blanks, the last six DDHHMM with date 01-39, hour 00-23,
// minute 00-59); the check's answer agrees with the list rules; its report stands on rows 16 to
// 21 only, with one beep for bad showtimes, one for too many; each bad token before the 21st has
// its mark; no other cell of the screen changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "base/Program.h"
#include "base/Tables.h"
#include "harness/Harness.h"
#include "maintenance/ShowtimeListCheck.h"
#include "platform/files/Disk.h"
#include "platform/pure/TextScreen.h"
#include "records/ShowtimeSyntax.h"

namespace kdl::fuzz {

inline bool ModelShowtimeValid(std::string_view t) {
  if (t.size() < 6 || t.size() > 8) return false;
  if (t.find(' ') != std::string_view::npos) return false;
  const std::string_view d = t.substr(t.size() - 6);
  for (char c : d) {
    if (c < '0' || c > '9') return false;
  }
  auto two = [&](size_t i) { return (d[i] - '0') * 10 + (d[i + 1] - '0'); };
  const int date = two(0), hour = two(2), minute = two(4);
  return date >= 1 && date <= 39 && hour <= 23 && minute <= 59;
}

struct ModelToken {
  std::string_view text;
  size_t position;  // of its first character, from 1
};

inline std::vector<ModelToken> ModelTokens(std::string_view line) {
  std::vector<ModelToken> tokens;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    tokens.push_back({line.substr(start, i - start), start + 1});
  }
  return tokens;
}

inline std::string Showtime(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  auto checkToken = [](std::string_view token) -> std::string {
    const bool valid = ShowtimeIsValid(token);
    if (valid != ModelShowtimeValid(token)) {
      return "ShowtimeIsValid('" + Shown(token) + "') is " + (valid ? "yes" : "no");
    }
    if (!valid) return {};
    const std::string_view d = token.substr(token.size() - 6);
    int key = 0;
    for (char c : d) key = key * 10 + (c - '0');
    if (ShowtimeKey(token) != key) return "the key of '" + Shown(token) + "' is wrong";
    if (ShowtimeChannel(token) != token.substr(0, token.size() - 6) || ShowtimeDdhhmm(token) != d) {
      return "the split of '" + Shown(token) + "' is wrong";
    }
    return {};
  };
  if (std::string finding = checkToken(line); !finding.empty()) return finding;

  const std::vector<ModelToken> tokens = ModelTokens(line);
  const std::vector<ListedShowtime> split = SplitShowtimeList(line);
  if (split.size() != tokens.size()) return "the list splits into a wrong number of tokens";
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (split[i].token != tokens[i].text || split[i].position != tokens[i].position) {
      return "token " + std::to_string(i + 1) + " of the list is split wrongly";
    }
    if (std::string finding = checkToken(tokens[i].text); !finding.empty()) return finding;
  }

  // What the check must find: the bad tokens before the 21st, and whether there is a 21st.
  const bool tooMany = tokens.size() > static_cast<size_t>(MaxShowtimesPerTitle);
  std::vector<size_t> bad;  // indexes into tokens
  for (size_t i = 0; i < tokens.size() && i < static_cast<size_t>(MaxShowtimesPerTitle); ++i) {
    if (!ModelShowtimeValid(tokens[i].text)) bad.push_back(i);
  }

  TextScreen screen;
  test::FakeConsole console;
  test::FakeClock clock;
  test::RecordingPrinter printer;
  Disk disk;
  Platform io{screen, console, clock, printer, disk};
  Program program;
  // A screen full of marks, so that any cell the check writes by mistake shows.
  const Cell filler{'#', 2, 0};
  for (int r = 1; r <= TextScreen::Rows; ++r) {
    for (int c = 1; c <= TextScreen::Cols; ++c) screen.SetCell(r, c, filler);
  }

  const bool valid = ShowtimeListCheck(program, io, line);
  if (valid != (!tooMany && bad.empty())) {
    return std::string("ShowtimeListCheck answers ") + (valid ? "valid" : "not valid");
  }
  const int beeps = (bad.empty() ? 0 : 1) + (tooMany ? 1 : 0);
  if (console.beeps != beeps) {
    return "the check beeped " + std::to_string(console.beeps) + " times, not " +
           std::to_string(beeps);
  }
  const ShowtimeListFaults faults = FindShowtimeFaults(line);
  if (faults.result != (tooMany ? TooManyShowtimes : static_cast<int>(bad.size()))) {
    return "FindShowtimeFaults gives " + std::to_string(faults.result);
  }
  if (faults.bad.size() != bad.size()) return "FindShowtimeFaults lists a wrong number of tokens";

  // Rows 16 to 21 as they must read.
  std::vector<std::string> rows(6, std::string(80, ' '));
  auto put = [&](int row, int col, std::string_view text) {
    rows[row - 16].replace(col - 1, text.size(), text);
  };
  if (!bad.empty()) {
    put(18, 3, "Showtimes must be in the form CCDDHHMM where:");
    put(19, 1, "      CC=channel ID (any 1 or 2 characters) (optional)");
    put(20, 1, "      DD=date(01-39);  HH=hour(00-23);  MM=minute(00-59)");
    put(21, 1, "      Showtimes must be separated by at least one space.");
    put(16, 3, "Syntax error(s) in showtime(s)");
    for (size_t k = 0; k < bad.size(); ++k) {
      const std::string field = " " + std::to_string(bad[k] + 1) + " ";
      const int col = 27 + 3 * static_cast<int>(k + 1);
      if (col + static_cast<int>(field.size()) - 1 <= 80) put(16, col, field);
    }
  }
  if (tooMany) {
    rows[0] = std::string(80, ' ');
    put(16, 3, "Too many showtimes for this title (cannot exceed 20 ).");
  }
  for (int r = 16; r <= 21; ++r) {
    if (screen.RowText(r) != rows[r - 16]) {
      return "row " + std::to_string(r) + " reads '" + Shown(screen.RowText(r)) + "'";
    }
  }

  // The marks, and no other change.
  std::vector<std::vector<bool>> marked(26, std::vector<bool>(81, false));
  for (size_t k : bad) {
    size_t p = tokens[k].position == 1 ? 2 : tokens[k].position;
    const ScreenCell cell = DataDisplayCell(p);
    if (cell.col < 1 || cell.col > 80) continue;
    const auto ch = static_cast<unsigned char>(p <= line.size() ? line[p - 1] : ' ');
    const Cell expected{ch, static_cast<unsigned char>(color::BlinkWhite),
                        static_cast<unsigned char>(program.scheme.Blue & 7)};
    if (!(screen.At(cell.row, cell.col) == expected)) {
      return "bad showtime " + std::to_string(k + 1) + " has no mark at row " +
             std::to_string(cell.row) + ", column " + std::to_string(cell.col);
    }
    marked[cell.row][cell.col] = true;
  }
  for (int r = 1; r <= TextScreen::Rows; ++r) {
    if (r >= 16 && r <= 21) continue;
    for (int c = 1; c <= TextScreen::Cols; ++c) {
      if (!marked[r][c] && !(screen.At(r, c) == filler)) {
        return "the check wrote at row " + std::to_string(r) + ", column " + std::to_string(c);
      }
    }
  }
  return {};
}

}  // namespace kdl::fuzz
