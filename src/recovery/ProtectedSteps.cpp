/*
 * Finds how a failed step is to be handled and which file name its prompt shows. The
 * static_asserts check the table while compiling, so a wrongly placed line stops the build.
 */
#include "recovery/ProtectedSteps.h"

#include <algorithm>

namespace kdl {

namespace {

constexpr bool SortedAndUnique() {
  for (size_t i = 1; i < ProtectedSteps.size(); ++i) {
    if (LineNumber(ProtectedSteps[i - 1].code) >= LineNumber(ProtectedSteps[i].code)) return false;
  }
  return true;
}
static_assert(SortedAndUnique(), "the table of steps is sorted by code, each code once");

constexpr bool DiskStepsNameAFile() {
  for (const ProtectedStep& step : ProtectedSteps) {
    // The comparison works both ways: a disk step without a file fails, and so does another step
    // with one.
    if ((step.kind == StepKind::DiskStep) != (step.file != NamedFile::NoFile)) return false;
  }
  return true;
}
static_assert(DiskStepsNameAFile(), "a disk step names a file, no other step does");

}  // namespace

ProtectedStep StepOf(LocationCode code) {
  // The binary search relies on the order asserted above. It stops at the first code not below the
  // one sought, so equality must still be tested.
  auto it = std::lower_bound(ProtectedSteps.begin(), ProtectedSteps.end(), code,
                             [](const ProtectedStep& step, LocationCode c) {
                               return LineNumber(step.code) < LineNumber(c);
                             });
  if (it != ProtectedSteps.end() && it->code == code) return *it;
  return ProtectedStep{code, StepKind::Unprotected, NamedFile::NoFile};
}

std::string_view NamedFileName(const Program& program, NamedFile file) {
  switch (file) {
    case NamedFile::ActiveFile:
      return program.ActiveFileName();
    case NamedFile::CurrentFile:
      return TitleFileNames[CurrentIndex];
    case NamedFile::LibraryFile:
      return TitleFileNames[LibraryIndex];
    case NamedFile::WorkFile:
      return WorkFileName;
    case NamedFile::NoFile:
      break;
  }
  // FailureHandler asks for names of disk steps only, and those have a file.
  return "";
}

}  // namespace kdl
