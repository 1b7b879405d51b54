// CURRFIL's month as the files hold it: MONTH read and judged (damaged ones refused with what to
// do), MONTH.new judged against CURRFIL by readers and settled by the holder of the lock, and
// MONTH removed for Clear file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "platform/files/MonthFile.h"

namespace kdl::test {
namespace {

// FNV-1a of the bytes, 64 bits, worked out here on its own.
std::uint64_t Fnv(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ULL;
  return h;
}

std::string NoteFor(const std::string& month, const std::string& currfil) {
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv(currfil)));
  return month + "\nCURRFIL " + std::to_string(currfil.size()) + " " + hash + "\n";
}

const std::string Currfil = "CASABLANCA\r\n 5012000 5322000\r\n";

TEST(MonthFile, AMonthOneLineLongOrNone) {
  const std::vector<std::pair<std::string, YearMonth>> good = {
      {"2027-01\n", {2027, 1}},   {"2027-01", {2027, 1}},  // written without its line end
      {"2027-01\r\n", {2027, 1}}, {"1999-12\n", {1999, 12}},
      {"9999-11\n", {9999, 11}},  // the last month whose dates stay in four-digit years
  };
  for (const auto& [text, month] : good) {
    Harness h;
    h.WriteFile("MONTH", text);
    const CurrfilMonth read = ReadCurrfilMonth(h.files);
    EXPECT_EQ(read.month, month) << text;
    EXPECT_FALSE(read.pending);
  }
  Harness h;
  EXPECT_EQ(ReadCurrfilMonth(h.files).month, std::nullopt);
  // A link to a file of one's own is read through; a link to nothing is no MONTH yet.
  h.WriteFile("kept", "2026-10\n");
  ASSERT_EQ(symlink("kept", "MONTH"), 0);
  EXPECT_EQ(ReadCurrfilMonth(h.files).month, (YearMonth{2026, 10}));
  ASSERT_EQ(unlink("kept"), 0);
  EXPECT_EQ(ReadCurrfilMonth(h.files).month, std::nullopt);
}

// What makes a MONTH unusable, and the line that says so.
struct Damage {
  const char* what;
  std::function<void(Harness&)> make;
  std::string message;
};

std::vector<Damage> Damages() {
  const std::string write = "write the month of CURRFIL's date 01 as one line YYYY-MM";
  return {
      {"empty", [](Harness& h) { h.WriteFile("MONTH", ""); },
       "MONTH does not hold a month: " + write +
           " into it, or remove it if that month is not "
           "known"},
      {"not a month", [](Harness& h) { h.WriteFile("MONTH", "2027-13\n"); },
       "MONTH does not hold a month: " + write +
           " into it, or remove it if that month is not "
           "known"},
      {"more than the month", [](Harness& h) { h.WriteFile("MONTH", "2027-01\n2027-02\n"); },
       "MONTH does not hold a month: " + write +
           " into it, or remove it if that month is not "
           "known"},
      {"a directory", [](Harness&) { ASSERT_EQ(mkdir("MONTH", 0755), 0); },
       "MONTH is a directory, not the file of CURRFIL's month: move it out of the way, and " +
           write + " into a file of that name"},
      {"a FIFO", [](Harness&) { ASSERT_EQ(mkfifo("MONTH", 0644), 0); },
       "MONTH is not a regular file: remove it, and " + write + " into a file of that name"},
      {"unreadable",
       [](Harness& h) {
         h.WriteFile("MONTH", "2027-01\n");
         h.files.Fail(FileCall::Open, "MONTH", 1, true, EACCES);
       },
       "cannot read MONTH: Permission denied; make it readable (chmod u+r MONTH)"},
      {"a symbolic link to another user's file",
       [](Harness& h) {
         // Root makes a file of another user; anyone else has /etc/passwd, which is root's.
         std::string target = "/etc/passwd";
         if (geteuid() == 0) {
           h.WriteFile("theirs", "2027-01\n");
           ASSERT_EQ(chown("theirs", 65534, 65534), 0);
           target = "theirs";
         }
         ASSERT_EQ(symlink(target.c_str(), "MONTH"), 0);
       },
       ""},  // the message names the target, checked below
  };
}

TEST(MonthFile, ADamagedMonthIsNamedWithWhatToDo) {
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    Harness h;
    h.WriteFile("CURRFIL", Currfil);
    d.make(h);
    try {
      ReadCurrfilMonth(h.files);
      ADD_FAILURE() << "read";
    } catch (const MonthFileDamaged& damaged) {
      EXPECT_FALSE(damaged.beyondLastMonth);
      if (d.message.empty()) {
        EXPECT_EQ(std::string(damaged.what())
                      .rfind("MONTH is a symbolic link to a file of "
                             "another user (",
                             0),
                  0u)
            << damaged.what();
      } else {
        EXPECT_EQ(damaged.what(), d.message);
      }
    }
    // The holder does not write over it either.
    h.WriteFile("MONTH.new", NoteFor("2027-02", Currfil));
    EXPECT_THROW(SettleMonthNote(h.files), MonthFileDamaged);
    EXPECT_EQ(h.ReadFile("CURRFIL"), Currfil);
  }
}

TEST(MonthFile, AMonthAfterTheLastIsACommandLineMatter) {
  Harness h;
  h.WriteFile("MONTH", "9999-12\n");
  try {
    ReadCurrfilMonth(h.files);
    ADD_FAILURE() << "read";
  } catch (const MonthFileDamaged& damaged) {
    EXPECT_TRUE(damaged.beyondLastMonth);
    EXPECT_STREQ(damaged.what(),
                 "MONTH holds 9999-12, after 9999-11, the last month whose dates 01 to 39 KDL "
                 "can count");
  }
}

TEST(MonthFile, ANoteCountsWhileCurrfilIsTheFileItDescribes) {
  struct Case {
    const char* what;
    std::string note;
    std::optional<YearMonth> read;  // what a reader takes
    bool pending;
    std::string monthAfterSettling;  // MONTH's bytes once the holder has settled it
  };
  const std::vector<Case> cases = {
      {"CURRFIL is the new file: the note's month", NoteFor("2027-02", Currfil), YearMonth{2027, 2},
       true, "2027-02\n"},
      {"CURRFIL is not: MONTH's", NoteFor("2027-02", Currfil + "X\r\n\r\n"), YearMonth{2027, 1},
       false, "2027-01\n"},
      {"the same size, other bytes", NoteFor("2027-02", "CASABLANCA\r\n 5012000 5322001\r\n"),
       YearMonth{2027, 1}, false, "2027-01\n"},
      {"a note cut short", NoteFor("2027-02", Currfil).substr(0, 20), YearMonth{2027, 1}, false,
       "2027-01\n"},
      {"a note cut at its last line end",
       NoteFor("2027-02", Currfil).substr(0, NoteFor("2027-02", Currfil).size() - 1),
       YearMonth{2027, 1}, false, "2027-01\n"},
      {"an empty note", "", YearMonth{2027, 1}, false, "2027-01\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.WriteFile("CURRFIL", Currfil);
    h.WriteFile("MONTH", "2027-01\n");
    h.WriteFile("MONTH.new", c.note);
    const CurrfilMonth read = ReadCurrfilMonth(h.files);
    EXPECT_EQ(read.month, c.read);
    EXPECT_EQ(read.pending, c.pending);
    EXPECT_TRUE(h.FileExists("MONTH.new"));  // a reader renames nothing
    SettleMonthNote(h.files);
    EXPECT_FALSE(h.FileExists("MONTH.new"));
    EXPECT_EQ(h.ReadFile("MONTH"), c.monthAfterSettling);
    EXPECT_EQ(h.ReadFile("CURRFIL"), Currfil);
    EXPECT_EQ(ReadCurrfilMonth(h.files).month, c.read);  // the same month, now from MONTH
  }
  // Through a CURRFIL that is a symbolic link, and for a CURRFIL that is not there (empty).
  Harness h;
  ASSERT_EQ(mkdir("data", 0755), 0);
  h.WriteFile("data/CURRFIL", Currfil);
  ASSERT_EQ(symlink("data/CURRFIL", "CURRFIL"), 0);
  h.WriteFile("MONTH.new", NoteFor("2027-03", Currfil));
  EXPECT_EQ(ReadCurrfilMonth(h.files).month, (YearMonth{2027, 3}));
  ASSERT_EQ(unlink("CURRFIL"), 0);
  h.WriteFile("MONTH.new", NoteFor("2027-04", ""));
  EXPECT_EQ(ReadCurrfilMonth(h.files).month, (YearMonth{2027, 4}));
  SettleMonthNote(h.files);
  EXPECT_EQ(h.ReadFile("MONTH"), "2027-04\n");
}

TEST(MonthFile, TheNoteReadsBackAsWritten) {
  const MonthNote note{{2027, 2}, 1234, 0x0123456789abcdefULL};
  EXPECT_EQ(MonthNoteText(note), "2027-02\nCURRFIL 1234 0123456789abcdef\n");
  EXPECT_EQ(ParseMonthNote(MonthNoteText(note)), note);
  for (const char* bad :
       {"2027-02\nCURRFIL 1234 0123456789ABCDEF\n", "2027-02\nCURRFIL -1 0123456789abcdef\n",
        "2027-02\nCURRFIL 1234 0123456789abcde\n", "2027-02\nLIBFIL 1234 0123456789abcdef\n",
        "2027-02\n", "2027-02"}) {
    EXPECT_EQ(ParseMonthNote(bad), std::nullopt) << bad;
  }
}

TEST(MonthFile, ClearFileForgetsTheMonth) {
  Harness h;
  h.WriteFile("MONTH", "2027-01\n");
  h.WriteFile("MONTH.new", NoteFor("2027-02", Currfil));
  ForgetCurrfilMonth(h.files);
  EXPECT_FALSE(h.FileExists("MONTH"));
  EXPECT_FALSE(h.FileExists("MONTH.new"));
  ForgetCurrfilMonth(h.files);  // nothing to remove is no failure
  ASSERT_EQ(mkdir("MONTH", 0755), 0);
  EXPECT_THROW(ForgetCurrfilMonth(h.files), DiskFailure);
}

}  // namespace
}  // namespace kdl::test
