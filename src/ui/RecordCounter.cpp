#include "ui/RecordCounter.h"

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
  Show(io);
}

void RecordCounter::Show(Platform& io) const {
  WriteAt(io, CountColumn, NumberFieldText(count).View());
}

void RecordCounter::Erase(Platform& io) const {
  WriteAt(io, LabelColumn, "               ");
}

}  // namespace kdl
