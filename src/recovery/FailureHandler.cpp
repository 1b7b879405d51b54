#include "recovery/FailureHandler.h"

#include "base/ProgramEnd.h"
#include "platform/Disk.h"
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
  program.titleLocated = No;
  throw ReturnToMenu{};
}

}  // namespace

Recovery FailureHandler(Program& program, Platform& io, LocationCode code,
                        std::string_view whatFailed, bool libraryChoice) {
  io.console.Beep();
  const ProtectedStep step = StepOf(code);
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
