// The failure handler when no one is at the console: no prompt waits. A step that can go on
// without the library does so and says why; a disk or printer step ends the run with its cause
// (a retry would only meet the failure again); an unprotected step ends in the fallback stop.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "harness/Harness.h"
#include "platform/Unattended.h"
#include "recovery/RunStep.h"

namespace kdl::test {
namespace {

struct UnattendedRun : Harness {
  std::ostringstream messages;
  UnattendedConsole unattended{messages, "KDL test: "};
  Platform quiet{screen, unattended, clock, printer, disk};
  int attempts = 0;
};

TEST(UnattendedRecovery, NoPromptWaitsAndNoStepIsTriedTwice) {
  const struct {
    const char* name;
    LocationCode code;
    bool libraryStep;
    int status;  // -1: the run goes on without the library
    std::string report;
  } cases[] = {
      {"disk step", LocationCode::ScheduleReadCurrent, false, 1, "cannot read CURRFIL: gone"},
      {"printer step", LocationCode::SummaryRows, false, 1, "cannot read CURRFIL: gone"},
      {"unprotected step", LocationCode::AddOpenActive, false, 1,
       "cannot read CURRFIL: gone at line 3110"},
      {"library step", LocationCode::ScheduleOpenLibrary, true, -1, ""},
      {"a disk step run as a library step", LocationCode::ScheduleReadLibrary, true, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnattendedRun h;
    int status = -1;
    std::string report;
    bool wentOn = false;
    std::string cause;
    try {
      auto body = [&] {
        ++h.attempts;
        throw std::runtime_error("cannot read CURRFIL: gone");
      };
      if (c.libraryStep) {
        wentOn = !RunLibraryStep(h.program, h.quiet, c.code, body, &cause);
      } else {
        RunStep(h.program, h.quiet, c.code, body);
      }
    } catch (const ProgramEnd& end) {
      status = end.status;
      report = end.report;
    }
    EXPECT_EQ(h.attempts, 1);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(wentOn, c.status == -1);
    EXPECT_EQ(cause, wentOn ? "cannot read CURRFIL: gone" : "");
    // The opening of LIBFIL says why; a record's reader names the record itself.
    EXPECT_EQ(h.messages.str(),
              c.code == LocationCode::ScheduleOpenLibrary
                  ? "KDL test: There's a problem trying to read your library file "
                    "(LIBFIL): cannot read CURRFIL: gone; going on without it.\n"
                  : "");
    EXPECT_EQ(h.console.waits, 0);
  }
}

}  // namespace
}  // namespace kdl::test
