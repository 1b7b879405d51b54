// The one step that reads the next record of a title file, used by every reader that goes
// through a file a record at a time:
//
//   while (ReadRecordStep(program, io, {LocationCode::ListReadRecord, channel}, record)) ...
//
// It is a RunStep: when the read fails, the prompt is shown and after Return the step runs again
// from its start, reading the same record again (the disk puts the reader back). What a retry
// shows again before it reads on is the reader's own: the record counter, which the prompt on
// row 25 wrote over, and the cursor and foreground where the first attempt began.
#pragma once

#include <string>

#include "base/Program.h"
#include "platform/Platform.h"
#include "platform/files/Disk.h"
#include "recovery/LocationCode.h"
#include "recovery/RunStep.h"
#include "ui/RecordCounter.h"

namespace kdl {

// What a retry shows of the record counter before it reads on.
enum class CounterOnRetry {
  Nothing,  // no counter is shown during the reading
  Label,    // "Record "; the count follows when the next record is counted
  Whole,    // "Record " and the count as it stands
};

struct RecordStep {
  LocationCode code;
  int channel = 0;
  LineLength length = LineLength::Cut;
  const RecordCounter* counter = nullptr;  // the counter a retry shows again, if any
  CounterOnRetry onRetry = CounterOnRetry::Nothing;
  bool resumeAtCursor = false;  // a retry puts the cursor and the foreground back first
  // Given, the step is a library step (RunLibraryStep) that may go on without its file: then
  // *givenUp is set, *whyGivenUp (when given) holds what failed, and the step returns false.
  bool* givenUp = nullptr;
  std::string* whyGivenUp = nullptr;
  DataFilter data{};  // the records whose data line the read hands out
};

struct NoRecordHook {
  void operator()() const {}
};

// Reads the next record of step.channel into `record` as one protected step; false at the end
// of the file. beforeRead runs once the file is known not to be at its end, afterRead once the
// record is read; both are part of the step, so a failure they throw is retried with the read.
template <class BeforeRead = NoRecordHook, class AfterRead = NoRecordHook>
bool ReadRecordStep(Program& program, Platform& io, const RecordStep& step, TitleRecord& record,
                    BeforeRead&& beforeRead = {}, AfterRead&& afterRead = {}) {
  TextScreen& s = io.screen;
  const int row = s.Row(), col = s.Col(), fg = s.Foreground();
  bool more = false;
  bool retry = false;
  auto body = [&] {
    if (retry) {
      if (step.counter != nullptr && step.onRetry != CounterOnRetry::Nothing) {
        step.counter->ShowLabel(io);
        if (step.onRetry == CounterOnRetry::Whole) step.counter->Show(io);
      }
      if (step.resumeAtCursor) {
        s.Locate(row, col);
        s.SetForeground(fg);
      }
    }
    retry = true;
    more = !io.disk.AtEnd(step.channel);
    if (!more) return;
    beforeRead();
    io.disk.ReadRecord(step.channel, record, step.length, step.data);
    afterRead();
  };
  if (step.givenUp == nullptr) {
    RunStep(program, io, step.code, body);
  } else if (!RunLibraryStep(program, io, step.code, body, step.whyGivenUp)) {
    *step.givenUp = true;
    return false;
  }
  return more;
}

}  // namespace kdl
