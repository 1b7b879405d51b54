/*
 * Keeps the screen as three byte planes and writes text into them at a cursor. Writers fill cells
 * through Put or, for whole runs, through PutChars, and both go on to the next row through
 * NextRow, which scrolls at the bottom. Each public writer calls Changed after its last cell, so
 * the observer sees the item complete. Locate and the colour setters affect later writes only and
 * notify nobody.
 */
#include "platform/pure/TextScreen.h"

#include <algorithm>
#include <cstring>

namespace kdl {

NumberFieldText::NumberFieldText(long long n) {
  text[0] = n < 0 ? '-' : ' ';
  // Negated as unsigned, since the lowest long long has no positive counterpart; its magnitude,
  // 2^63, fits here.
  unsigned long long magnitude =
      n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  char digits[20];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  // The digits were collected lowest first, so they are copied backwards: -12 gives '2', '1' and
  // then "-12 ".
  size = 1;
  while (count > 0) text[size++] = digits[--count];
  text[size++] = ' ';
}

std::string NumberField(long long n) {
  return std::string(NumberFieldText(n).View());
}

TextScreen::TextScreen() {
  Clear();
}

void TextScreen::Changed() {
  ++version_;
  if (observer_ != nullptr) observer_->ScreenChanged();
}

void TextScreen::Blank(size_t stored, int col, size_t count) {
  const size_t from = static_cast<size_t>(col - 1);
  std::memset(chars_[stored].data() + from, ' ', count);
  std::memset(fgs_[stored].data() + from, fg_, count);
  std::memset(bgs_[stored].data() + from, bg_, count);
}

void TextScreen::Clear() {
  // Blanks every stored row, so top_ may stay where the last scroll left it.
  for (size_t r = 0; r < Rows; ++r) Blank(r, 1, Cols);
  row_ = 1;
  col_ = 1;
  Changed();
}

void TextScreen::Locate(int row, int col) {
  row_ = std::clamp(row, 1, Rows);
  col_ = std::clamp(col, 1, Cols);
}

void TextScreen::SetColor(int fg, int bg) {
  SetForeground(fg);
  SetBackground(bg);
}
void TextScreen::SetForeground(int fg) {
  fg_ = fg & 31;
}
void TextScreen::SetBackground(int bg) {
  bg_ = bg & 7;
}

void TextScreen::ScrollUp() {
  const size_t top = top_;  // row 1 goes; its cells become the new row 24
  // top_ runs from 0 to 23: 23 + 1 is not below 24, so it wraps to 0 and never reaches the place
  // of row 25.
  top_ = top_ + 1 < Rows - 1 ? top_ + 1 : 0;
  Blank(top, 1, Cols);
  ++scrolls_;
}

void TextScreen::NextRow() {
  col_ = 1;
  if (row_ >= Rows - 1) {
    ScrollUp();
    row_ = Rows - 1;
  } else {
    ++row_;
  }
}

void TextScreen::Put(unsigned char ch) {
  const size_t r = Stored(row_), c = static_cast<size_t>(col_ - 1);
  chars_[r][c] = ch;
  fgs_[r][c] = static_cast<unsigned char>(fg_);
  bgs_[r][c] = static_cast<unsigned char>(bg_);
  if (col_ == Cols) {
    NextRow();
  } else {
    ++col_;
  }
}

void TextScreen::PutChar(unsigned char ch) {
  Put(ch);
  Changed();
}

void TextScreen::PutChars(std::string_view text) {
  if (text.empty()) return;
  // Row by row: as much of the text as the rest of the row holds, then on to the next row.
  size_t done = 0;
  while (done < text.size()) {
    const size_t room = static_cast<size_t>(Cols - col_ + 1);
    const size_t count = std::min(room, text.size() - done);
    const size_t r = Stored(row_), c = static_cast<size_t>(col_ - 1);
    std::memcpy(chars_[r].data() + c, text.data() + done, count);
    std::memset(fgs_[r].data() + c, fg_, count);
    std::memset(bgs_[r].data() + c, bg_, count);
    done += count;
    // A filled row moves on at once, even when the text ends there, just as in Put.
    if (count == room) {
      NextRow();
    } else {
      col_ += static_cast<int>(count);
    }
  }
  Changed();
}

void TextScreen::Print(std::string_view text) {
  // From column 78, three characters end at 78 + 3 - 1 = 80 and stay; four would reach 81 and move
  // on.
  if (col_ > 1 && col_ + static_cast<int>(text.size()) - 1 > Cols) NextRow();
  PutChars(text);
}

void TextScreen::PrintNumber(long long n) {
  Print(NumberFieldText(n).View());
}

void TextScreen::NewLine() {
  NextRow();
  Changed();
}

void TextScreen::Tab(int col) {
  col = std::clamp(col, 1, Cols);
  if (col_ > col) NextRow();
  while (col_ < col) Put(' ');
  Changed();
}

void TextScreen::ShowCursor(bool on) {
  if (cursorShown_ != on) {
    cursorShown_ = on;
    Changed();
  }
}

void TextScreen::SetCell(int row, int col, Cell cell) {
  const size_t r = Stored(row), c = static_cast<size_t>(col - 1);
  chars_[r][c] = cell.ch;
  fgs_[r][c] = cell.fg;
  bgs_[r][c] = cell.bg;
  Changed();
}

std::string TextScreen::RowText(int row) const {
  const auto& chars = chars_[Stored(row)];
  return std::string(reinterpret_cast<const char*>(chars.data()), chars.size());
}

}  // namespace kdl
