// The progress display while a title file is read: "Record " at row 25, column 35 and the
// number of records read so far as a number field at row 25, column 42; 15 blanks from column 35
// erase it. Each write is made in foreground 7 and leaves the cursor and the colours as they
// were, so the output around it goes on where it was.
#pragma once

#include "platform/Platform.h"

namespace kdl {

struct RecordCounter {
  int count = 0;

  // Writes the label "Record ".
  void ShowLabel(Platform& io) const;
  // Adds one to the count and writes it (when someone is at the console to see it).
  void Advance(Platform& io);
  // Adds `records` to the count at once and writes it (when someone is at the console).
  void Advance(Platform& io, int records);
  // Writes the count as it is.
  void Show(Platform& io) const;
  // Writes 15 blanks over the label and the count.
  void Erase(Platform& io) const;

 private:
  // The number field of `shown`, kept so that the next count's is made by adding one to its
  // digits: the counter is written for every record read.
  mutable int shown_ = -1;
  mutable char field_[24] = {};
  mutable size_t fieldSize_ = 0;
};

}  // namespace kdl
