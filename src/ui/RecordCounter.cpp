#include "ui/RecordCounter.h"

#include <algorithm>
#include <string_view>

#include "base/Tables.h"

namespace kdl {

namespace {

constexpr int CounterRow = 25;
constexpr int LabelColumn = 35;
constexpr int CountColumn = 42;

void WriteAt(Platform& io, int col, std::string_view text) {
  TextScreen& s = io.screen;
  const int row = s.Row(), column = s.Col(), fg = s.Foreground();
  s.Locate(CounterRow, col);
  s.SetForeground(color::Normal);
  s.PutChars(text);
  s.SetForeground(fg);
  s.Locate(row, column);
}

}  // namespace

void RecordCounter::ShowLabel(Platform& io) const {
  WriteAt(io, LabelColumn, "Record ");
}

void RecordCounter::Advance(Platform& io) {
  ++count;
  // A run with no one at the console shows its screen to no one: the count is only kept.
  if (io.console.Attended()) Show(io);
}

void RecordCounter::Advance(Platform& io, int records) {
  if (records <= 0) return;
  count += records;
  if (io.console.Attended()) Show(io);
}

void RecordCounter::Show(Platform& io) const {
  if (count != shown_) {
    if (shown_ >= 0 && count == shown_ + 1) {
      // " 129 " becomes " 130 ": the nines at the end turn to noughts, the digit before them
      // goes up by one, or a 1 comes first when they were all nines.
      size_t at = fieldSize_ - 2;
      while (at >= 1 && field_[at] == '9') field_[at--] = '0';
      if (at >= 1) {
        ++field_[at];
      } else {
        field_[1] = '1';
        field_[fieldSize_ - 1] = '0';
        field_[fieldSize_++] = ' ';
      }
    } else {
      const NumberFieldText text(count);
      std::copy(text.text, text.text + text.size, field_);
      fieldSize_ = text.size;
    }
    shown_ = count;
  }
  WriteAt(io, CountColumn, std::string_view(field_, fieldSize_));
}

void RecordCounter::Erase(Platform& io) const {
  WriteAt(io, LabelColumn, "               ");
}

}  // namespace kdl
