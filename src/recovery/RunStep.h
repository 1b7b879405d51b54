// The step runner: every step that can fail runs through it with its LocationCode.
//
//   RunStep(program, io, LocationCode::LocateReadRecord, [&] { ... });
//
// When the body has gone through, a printer block that has filled up is written, still inside
// the step, so that a failed write is met by this step's prompt. When the body (or that write)
// throws (a DiskFailure, a PrinterFailure, any std::exception), the channels are first put back
// as they were when the body began (Disk::Undo: files the step opened are closed again, records
// it wrote are taken out, readers go back), and the printer takes back what the step printed
// (Printer::Undo), so that the retry prints it once more; then FailureHandler decides: after
// Return the whole body runs again from its start, with its screen output and counting; Esc
// throws ReturnToMenu; an unprotected step ends the program. Operations hold no try/catch.
//
// The library step alone may go on without its file:
//
//   bool haveLibrary = RunLibraryStep(program, io, LocationCode::ScheduleOpenLibrary, [&] {...});
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "base/Program.h"
#include "platform/Platform.h"
#include "platform/files/Disk.h"
#include "recovery/FailureHandler.h"
#include "recovery/LocationCode.h"

namespace kdl {

namespace step_runner {

template <class Body>
bool Run(Program& program, Platform& io, LocationCode code, Body& body, bool libraryChoice,
         std::string* cause) {
  for (;;) {
    const DiskMark mark = io.disk.Mark();
    const PrinterMark printed = io.printer.Mark();
    std::string whatFailed;
    try {
      body();
      io.printer.StepDone();
      return true;
    } catch (const std::exception& failure) {
      whatFailed = failure.what();
    }
    io.disk.Undo(mark);
    io.printer.Undo(printed);
    if (FailureHandler(program, io, code, whatFailed, libraryChoice) == Recovery::WithoutLibrary) {
      if (cause != nullptr) *cause = std::move(whatFailed);
      return false;
    }
  }
}

}  // namespace step_runner

// Runs the step until it has gone through to its end.
template <class Body>
void RunStep(Program& program, Platform& io, LocationCode code, Body&& body) {
  step_runner::Run(program, io, code, body, false, nullptr);
}

// Runs the library step: true when it went through, false when the user chose to go on
// without the library ('C'), or a run without a user went on so; `cause`, when given, then
// holds what failed.
template <class Body>
[[nodiscard]] bool RunLibraryStep(Program& program, Platform& io, LocationCode code, Body&& body,
                                  std::string* cause = nullptr) {
  return step_runner::Run(program, io, code, body, true, cause);
}

}  // namespace kdl
