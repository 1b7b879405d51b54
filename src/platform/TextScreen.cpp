/*
 * Keeps a text screen as a grid of coloured cells with a cursor counted from 1. Rows are reached
 * through order_, a permutation of row indexes, so scrolling moves indexes instead of cells. Text
 * goes in through Put or PutChars and wraps by NextRow; the public calls then report once through
 * Changed, which raises the version and tells the observer if there is one.
 */
#include "platform/TextScreen.h"

#include <algorithm>
#include <cstring>

namespace kdl {

std::string NumberField(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  return (n < 0 ? "-" : " ") + digits + " ";
}

TextScreen::TextScreen() {
  for (int r = 0; r < Rows; ++r) order_[r] = static_cast<unsigned char>(r);
  Clear();
}

void TextScreen::Changed() {
  ++version_;
  if (observer_ != nullptr) observer_->ScreenChanged();
}

void TextScreen::Clear() {
  Cell blank{' ', static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
  for (auto& row : cells_) row.fill(blank);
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

// Turns the first Rows - 1 entries by one: with four rows, order 0 1 2 3 becomes 1 2 0 3. The
// bottom row keeps its place and text, and the old top row is blanked for reuse.
void TextScreen::ScrollUp() {
  const unsigned char top = order_[0];
  std::memmove(order_.data(), order_.data() + 1, Rows - 2);
  order_[Rows - 2] = top;
  Cell blank{' ', static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
  RowCells(Rows - 1).fill(blank);
}

void TextScreen::NextRow() {
  col_ = 1;
  // From the bottom row too, the cursor ends on Rows - 1.
  if (row_ >= Rows - 1) {
    ScrollUp();
    row_ = Rows - 1;
  } else {
    ++row_;
  }
}

void TextScreen::Put(unsigned char ch) {
  RowCells(row_)[col_ - 1] =
      Cell{ch, static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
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
  const Cell ink{' ', static_cast<unsigned char>(fg_), static_cast<unsigned char>(bg_)};
  // Row by row: as much of the text as the rest of the row holds, then on to the next row.
  size_t done = 0;
  while (done < text.size()) {
    const size_t room = static_cast<size_t>(Cols - col_ + 1);
    const size_t count = std::min(room, text.size() - done);
    Cell* out = RowCells(row_).data() + (col_ - 1);
    for (size_t k = 0; k < count; ++k) {
      out[k] = ink;
      out[k].ch = static_cast<unsigned char>(text[done + k]);
    }
    done += count;
    // Text that ends exactly in the last column moves on at once, as in Put.
    if (count == room) {
      NextRow();
    } else {
      col_ += static_cast<int>(count);
    }
  }
  Changed();
}

void TextScreen::Print(std::string_view text) {
  // At column Cols - 2 three characters still fit, while four start on the next row.
  if (col_ > 1 && col_ + static_cast<int>(text.size()) - 1 > Cols) NextRow();
  PutChars(text);
}

void TextScreen::PrintNumber(long long n) {
  Print(NumberField(n));
}

void TextScreen::NewLine() {
  NextRow();
  Changed();
}

// A column already passed is reached on the next row, after blanks from column 1.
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
  RowCells(row)[col - 1] = cell;
  Changed();
}

std::string TextScreen::RowText(int row) const {
  std::string text;
  text.reserve(Cols);
  for (const Cell& c : cells_[order_[row - 1]]) text.push_back(static_cast<char>(c.ch));
  return text;
}

}  // namespace kdl
