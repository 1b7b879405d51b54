// What the tests of KDL import-xmltv share: the subcommand run in-process on the harness's files,
// small listings, and TZ put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ImportXmltv.h"
#include "harness/Harness.h"

namespace kdl::test {

struct Outcome {
  int status;
  std::string out, err;
};

inline const cli::Subcommand& ImportRow() {
  for (const cli::Subcommand& c : cli::Subcommands()) {
    if (c.name == "import-xmltv") return c;
  }
  throw std::logic_error("no import-xmltv row");
}

// Runs `KDL import-xmltv ARGS...` on the harness's file system; the report goes to `out` when it
// is given (Outcome::out is then empty).
inline Outcome Import(Harness& h, std::vector<std::string> args, std::ostream* out = nullptr) {
  args.insert(args.begin(), "import-xmltv");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::ostringstream report, err;
  cli::Streams io{out ? *out : report, err};
  int status;
  try {
    status = cli::ImportXmltvOn(h.files, argv, ImportRow(), io);
  } catch (const cli::UsageError& e) {
    err << e.what() << '\n';
    status = cli::ExitUsage;
  }
  return {status, report.str(), err.str()};
}

inline std::string Listing(const std::string& body, const std::string& head = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + head + "<tv>\n" + body + "</tv>\n";
}

inline std::string Programme(const std::string& start, const std::string& channel,
                             const std::string& title, const std::string& more = "") {
  return "<programme start=\"" + start + "\" channel=\"" + channel + "\"><title>" + title +
         "</title>" + more + "</programme>\n";
}

// TZ as it was before the test, put back after it.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (tz) savedTz_ = tz;
  }
  void TearDown() override {
    if (savedTz_) {
      setenv("TZ", savedTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> savedTz_;
};

// The line of the report with this label: its number.
inline long ReportNumber(const std::string& report, const std::string& label) {
  const size_t at = report.find(label + ":");
  if (at == std::string::npos) return -1;
  return std::strtol(report.c_str() + at + label.size() + 1, nullptr, 10);
}

}  // namespace kdl::test
