/*
 * Builds the prompt text around the file name and leaves the waiting to RetryPrompt, whose answer
 * it returns unchanged.
 */
#include "recovery/DiskProblemPrompt.h"

#include <string>

#include "recovery/RetryPrompt.h"

namespace kdl {

bool DiskProblemPrompt(Program& program, Platform& io, std::string_view fileName) {
  std::string text = "Problem with " + std::string(fileName) +
                     ". Check disk/drive; hit 'Return' to retry or 'Esc' for menu";
  return RetryPrompt(program, io, text);
}

}  // namespace kdl
