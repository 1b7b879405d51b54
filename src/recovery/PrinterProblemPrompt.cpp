/*
 * Hands a fixed printer message to RetryPrompt and returns its answer, true meaning retry.
 */
#include "recovery/PrinterProblemPrompt.h"

#include "recovery/RetryPrompt.h"

namespace kdl {

bool PrinterProblemPrompt(Program& program, Platform& io) {
  return RetryPrompt(
      program, io,
      "Printer needs attention. Hit 'Return' when ready to continue or 'Esc' for menu.");
}

}  // namespace kdl
