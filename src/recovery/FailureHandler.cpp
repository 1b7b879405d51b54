#include "recovery/FailureHandler.h"

#include <string>

#include "base/ProgramEnd.h"
#include "platform/files/Disk.h"
#include "recovery/DiskProblemPrompt.h"
#include "recovery/FallbackStop.h"
#include "recovery/LibraryProblemPrompt.h"
#include "recovery/PrinterProblemPrompt.h"
#include "recovery/ProtectedSteps.h"

namespace kdl {

namespace {

// Esc or M ends the operation: its files are closed, so a rewrite that was under way leaves
// the file as it was, and a LocatedRecord whose files are gone cannot be held any more.
[[noreturn]] void BackToMenu(Program& program, Platform& io) {
  io.disk.CloseAll();
  program.titleLocated = false;
  throw ReturnToMenu{};
}

// No one is at the keyboard to fix the cause, so a retry would only meet the same failure:
// the schedule goes on without the library where it can (as after 'C'), and any other failure
// ends the run with what failed. Where LIBFIL cannot be opened, this says so; where one of its
// records cannot be read, the reader says so, since it knows which record and keeps what it
// read before it.
Recovery AnswerUnattended(Program& program, Platform& io, const ProtectedStep& step,
                          std::string_view whatFailed, bool libraryChoice) {
  const std::string cause(whatFailed);
  if (libraryChoice) {
    io.disk.Close(1);  // LIBFIL's channel, as the library prompt closes it
    if (step.kind == StepKind::LibraryStep) {
      io.console.Tell("There's a problem trying to read your library file (LIBFIL): " + cause +
                      "; going on without it.");
    }
    return Recovery::WithoutLibrary;
  }
  if (step.kind == StepKind::DiskStep || step.kind == StepKind::PrinterStep) {
    io.disk.CloseAll();
    throw ProgramEnd{ExitFailure, cause};  // it names the file or the output
  }
  FallbackStop(program, io, step.code, whatFailed);
}

}  // namespace

Recovery FailureHandler(Program& program, Platform& io, LocationCode code,
                        std::string_view whatFailed, bool libraryChoice) {
  io.console.Beep();
  const ProtectedStep step = StepOf(code);
  if (!io.console.Attended()) return AnswerUnattended(program, io, step, whatFailed, libraryChoice);
  switch (step.kind) {
    case StepKind::DiskStep:
      if (DiskProblemPrompt(program, io, NamedFileName(program, step.file))) return Recovery::Retry;
      BackToMenu(program, io);
    case StepKind::PrinterStep:
      if (PrinterProblemPrompt(program, io)) return Recovery::Retry;
      BackToMenu(program, io);
    case StepKind::LibraryStep:
      if (!libraryChoice) break;  // run as a plain step: it cannot go on without the library
      switch (LibraryProblemPrompt(program, io)) {
        case LibraryChoice::Retry:
          return Recovery::Retry;
        case LibraryChoice::WithoutLibrary:
          return Recovery::WithoutLibrary;
        case LibraryChoice::Menu:
          BackToMenu(program, io);
      }
      break;
    case StepKind::Unprotected:
      break;
  }
  FallbackStop(program, io, code, whatFailed);
}

}  // namespace kdl
