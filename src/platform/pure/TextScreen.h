// The 25x80 text screen: cells of a code page 437 character and its colours, a cursor and the
// current colours, with the writing rules that every screen of the program relies on:
//  - a character is written at the cursor and the cursor moves one column right; after column 80
//    it moves at once to column 1 of the next row (so a line end right after a full row skips a
//    row);
//  - moving on from row 24 or 25 scrolls rows 1 to 24 up, blanks the new row 24 in the current
//    colours and leaves the cursor on row 24; row 25 never scrolls;
//  - a text item or number field that does not fit the rest of the row starts on the next row,
//    unless the cursor is already at column 1;
//  - a tab writes blanks up to its column, after a line end when the cursor is already past it.
// Nothing here knows about the terminal: a backend watches the cells and shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kdl {

struct Cell {
  unsigned char ch = ' ';
  unsigned char fg = 7;  // 0-15, 16-31 blinking
  unsigned char bg = 0;  // 0-7
  bool operator==(const Cell&) const = default;
};

// Told after the cells change, so a backend can show work in progress at a bounded rate.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void ScreenChanged() = 0;
};

// " 5 ", "-12 ": a blank or minus, the digits, one trailing blank.
std::string NumberField(long long n);
// The same without making a string, for counters written at every record.
struct NumberFieldText {
  explicit NumberFieldText(long long n);
  std::string_view View() const { return {text, size}; }
  char text[24];
  size_t size = 0;
};

class TextScreen {
 public:
  static constexpr int Rows = 25;
  static constexpr int Cols = 80;

  TextScreen();

  // Every cell a blank in the current colours, cursor to row 1, column 1.
  void Clear();
  void Locate(int row, int col);
  int Row() const { return row_; }
  int Col() const { return col_; }

  void SetColor(int fg, int bg);
  void SetForeground(int fg);
  void SetBackground(int bg);
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }

  // One text item, under the fit rule.
  void Print(std::string_view text);
  // Characters one by one with no fit rule (for input echo and cell-by-cell drawing).
  void PutChars(std::string_view text);
  void PutChar(unsigned char ch);
  // A number field, under the fit rule.
  void PrintNumber(long long n);
  void NewLine();
  void Tab(int col);

  // The hardware cursor: shown only while a line entry waits for typing.
  void ShowCursor(bool on);
  bool CursorShown() const { return cursorShown_; }

  Cell At(int row, int col) const {
    const size_t r = Stored(row), c = static_cast<size_t>(col - 1);
    return Cell{chars_[r][c], fgs_[r][c], bgs_[r][c]};
  }
  // Sets one cell directly, leaving cursor and colours alone.
  void SetCell(int row, int col, Cell cell);
  // The characters of a row (80 code page 437 bytes).
  std::string RowText(int row) const;
  // Counts every change, so a backend can tell whether anything needs drawing.
  std::uint64_t Version() const { return version_; }
  // The rows scrolled up so far, so that a writer can tell where a row it wrote has gone.
  std::uint64_t Scrolls() const { return scrolls_; }

  void SetObserver(ScreenObserver* observer) { observer_ = observer; }

 private:
  void Put(unsigned char ch);
  void NextRow();
  void ScrollUp();
  void Changed();

  // Where screen row `row` is kept.
  size_t Stored(int row) const {
    if (row == Rows) return Rows - 1;
    const size_t r = top_ + static_cast<size_t>(row - 1);
    return r < Rows - 1 ? r : r - (Rows - 1);
  }
  // Fills count cells of a stored row from col (1-based) with blanks in the current colours.
  void Blank(size_t stored, int col, size_t count);

  // The cells, a plane for each of their parts, so that a text is written as one copy of its
  // characters and one fill of each colour. Rows 1 to 24 are stored as a ring that starts at
  // top_, so a scroll moves the start instead of 24 rows of cells; row 25 is stored last.
  using Plane = std::array<std::array<unsigned char, Cols>, Rows>;
  Plane chars_{};
  Plane fgs_{};
  Plane bgs_{};
  size_t top_ = 0;
  int row_ = 1;
  int col_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  bool cursorShown_ = false;
  std::uint64_t version_ = 0;
  std::uint64_t scrolls_ = 0;
  ScreenObserver* observer_ = nullptr;
};

}  // namespace kdl
