// The one file replacement (platform/files/ReplaceFile), through the fault-injecting file
// system: the flushes in their order, a failure at each call, a signal at each step, and the
// files it writes straight or refuses.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "harness/RealFaults.h"
#include "platform/files/ReplaceFile.h"

namespace kdl::test {
namespace {

// The names in the current directory, hidden ones too, sorted.
std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The temporary of each kind, as FaultyFiles names it.
std::string TemporaryOf(Replacing kind, const std::string& name) {
  return kind == Replacing::TitleFile ? ReplacementName(name) : "." + name + ".*";
}

void Replace(FileSystem& files, const std::string& name, Replacing kind, std::string_view bytes) {
  FileReplacement file(files, name, kind);
  file.Write(bytes);
  file.Commit();
}

struct KindCase {
  const char* what;
  Replacing kind;
  std::string name;
};

const KindCase Kinds[] = {
    {"a title file", Replacing::TitleFile, "CURRFIL"},
    {"an output file", Replacing::OutputFile, "tv.ics"},
};

// The new file is flushed before the rename, and the directory after it: so after a power cut
// the name holds the old file or the whole new one.
TEST(ReplaceFile, TheFileIsFlushedThenRenamedThenTheDirectoryFlushed) {
  for (const KindCase& k : Kinds) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (existing ? ", replacing a file" : ", a new file"));
      Harness h;
      if (existing) h.WriteFile(k.name, "old");
      h.files.logging = true;
      Replace(h.files, k.name, k.kind, "new contents");
      EXPECT_EQ(h.ReadFile(k.name), "new contents");
      EXPECT_EQ(Names(), std::vector<std::string>{k.name});
      // The calls on the temporary, the rename and the directory, in order.
      std::vector<std::string> steps;
      for (const std::string& call : h.files.log) {
        for (const char* kind : {"Open ", "Write ", "Sync ", "Rename ", "SyncDirectory "}) {
          if (call.rfind(kind, 0) == 0) steps.push_back(call);
        }
      }
      ASSERT_EQ(steps.size(), 5u) << ::testing::PrintToString(h.files.log);
      const std::string temporary = steps[0].substr(5);
      if (k.kind == Replacing::TitleFile) {
        EXPECT_EQ(temporary, "CURRFIL.new");
      } else {
        EXPECT_EQ(temporary.rfind(".tv.ics.", 0), 0u) << temporary;
        EXPECT_EQ(temporary.size(), std::string(".tv.ics.").size() + 6);
      }
      EXPECT_EQ(steps, (std::vector<std::string>{"Open " + temporary, "Write " + temporary,
                                                 "Sync " + temporary, "Rename " + k.name,
                                                 "SyncDirectory ."}));
    }
  }
}

// Every call the replacement makes, failed in turn: a failure before the rename leaves the old
// file, the error named; the calls whose failure changes nothing that matters (keeping an owner
// that may not be kept, the flush of the directory once the new file has its name) are let go.
// Nothing is left beside the file either way.
TEST(ReplaceFile, AFailureAtEachCallLeavesTheOldFileAndNothingBeside) {
  struct Case {
    FileCall call;
    bool onTemporary;  // the call names the temporary, not the file
    bool fails;        // the replacement fails (and the old file stays)
  };
  const Case cases[] = {
      {FileCall::Link, false, true},           {FileCall::Status, false, true},
      {FileCall::Access, false, true},         {FileCall::Open, true, true},
      {FileCall::Owner, true, false},          {FileCall::Mode, true, false},
      {FileCall::Write, true, true},           {FileCall::Sync, true, true},
      {FileCall::Rename, false, true},         {FileCall::Close, true, false},
      {FileCall::SyncDirectory, false, false},
  };
  for (const KindCase& k : Kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(k.what) + ", " + CallName(c.call) + " fails");
      Harness h;
      h.WriteFile(k.name, "old");
      const std::string name = c.call == FileCall::SyncDirectory ? "."
                               : c.onTemporary                   ? TemporaryOf(k.kind, k.name)
                                                                 : k.name;
      h.files.Fail(c.call, name, 1, false, EIO);
      std::string failure;
      try {
        Replace(h.files, k.name, k.kind, "new");
      } catch (const ReplaceFailure& e) {
        failure = e.what();
      }
      EXPECT_EQ(h.files.failures, 1) << "the call was made";
      if (c.fails) {
        EXPECT_EQ(failure, std::string("cannot ") +
                               (c.call == FileCall::Rename ? "replace " : "write ") + k.name +
                               ": Input/output error");
        EXPECT_EQ(h.ReadFile(k.name), "old");
      } else {
        EXPECT_EQ(failure, "");
        EXPECT_EQ(h.ReadFile(k.name), "new");
      }
      EXPECT_EQ(Names(), std::vector<std::string>{k.name});
    }
  }
}

// A failed flush or rename may be tried again (the step runner does, after Return).
TEST(ReplaceFile, AFailedFlushOrRenameCanBeTriedAgain) {
  for (const KindCase& k : Kinds) {
    for (const FileCall call : {FileCall::Sync, FileCall::Rename}) {
      SCOPED_TRACE(std::string(k.what) + ", " + CallName(call));
      Harness h;
      h.WriteFile(k.name, "old");
      FileReplacement file(h.files, k.name, k.kind);
      file.Write("new");
      h.files.Fail(call, call == FileCall::Sync ? TemporaryOf(k.kind, k.name) : k.name);
      EXPECT_THROW(file.Commit(), ReplaceFailure);
      EXPECT_EQ(h.ReadFile(k.name), "old");
      file.Commit();
      EXPECT_EQ(h.ReadFile(k.name), "new");
      EXPECT_EQ(Names(), std::vector<std::string>{k.name});
    }
  }
}

// A signal that ends the program, at each step: the process ends by that signal, as it would
// have (the shell sees 128 + N), and no temporary file is left; the file is old before the
// rename and new from it on.
TEST(ReplaceFile, AnEndingSignalAtEachStepLeavesNoTemporary) {
  struct Step {
    FileCall call;
    bool onTemporary;
    bool renamed;  // the file is new once the process has ended
  };
  const Step steps[] = {
      {FileCall::Link, false, false},         {FileCall::Status, false, false},
      {FileCall::Access, false, false},       {FileCall::Open, true, false},
      {FileCall::Owner, true, false},         {FileCall::Mode, true, false},
      {FileCall::Write, true, false},         {FileCall::Sync, true, false},
      {FileCall::Rename, false, true},        {FileCall::Close, true, true},
      {FileCall::SyncDirectory, false, true},
  };
  for (const KindCase& k : Kinds) {
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
      for (const Step& s : steps) {
        SCOPED_TRACE(std::string(k.what) + ", " + strsignal(signo) + " at " + CallName(s.call));
        Harness h;
        h.WriteFile(k.name, "old");
        const std::string name = s.call == FileCall::SyncDirectory ? "."
                                 : s.onTemporary                   ? TemporaryOf(k.kind, k.name)
                                                                   : k.name;
        const int status = InChild([&] {
          std::signal(signo, SIG_DFL);  // as in a subcommand
          h.files.Signal(s.call, name, signo);
          Replace(h.files, k.name, k.kind, "new");
          return 0;
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signo) << "wait status " << status;
        EXPECT_EQ(h.ReadFile(k.name), s.renamed ? "new" : "old");
        EXPECT_EQ(Names(), std::vector<std::string>{k.name});
      }
    }
  }
}

// The exit removes a temporary that was never put in place, even when nothing drops it.
TEST(ReplaceFile, TheExitRemovesALiveTemporary) {
  for (const KindCase& k : Kinds) {
    SCOPED_TRACE(k.what);
    Harness h;
    h.WriteFile(k.name, "old");
    const int status = InChild([&]() -> int {
      auto* file = new FileReplacement(h.files, k.name, k.kind);  // never dropped
      file->Write("half of it");
      std::exit(3);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "wait status " << status;
    EXPECT_EQ(h.ReadFile(k.name), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{k.name});
  }
}

struct sigaction ActionOf(int signo) {
  struct sigaction now {};
  sigaction(signo, nullptr, &now);
  return now;
}

// The handlers are there only while a temporary lives; a signal that already had a handler of
// its own (the full-screen program's) or was ignored (nohup) is left as it was; and SIGXFSZ is
// ignored meanwhile, so a file over the size limit is a failure that is reported.
TEST(ReplaceFile, TheSignalsAreTakenOnlyWhileATemporaryLives) {
  const int status = InChild([] {
    Harness h;
    for (int signo : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) std::signal(signo, SIG_DFL);
    std::signal(SIGUSR1, SIG_IGN);
    std::signal(SIGUSR2, [](int) {});
    const auto usr2 = ActionOf(SIGUSR2).sa_handler;
    {
      FileReplacement file(h.files, "tv.ics", Replacing::OutputFile);
      for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        if (ActionOf(signo).sa_handler == SIG_DFL) return 1;
      }
      if (ActionOf(SIGXFSZ).sa_handler != SIG_IGN) return 2;
      if (ActionOf(SIGUSR1).sa_handler != SIG_IGN) return 3;
      if (ActionOf(SIGUSR2).sa_handler != usr2) return 4;
      // Over the file-size limit: the write fails, and the process lives on.
      rlimit limit{4, RLIM_INFINITY};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 5;
      try {
        file.Write("more than four bytes");
        return 6;
      } catch (const ReplaceFailure& failure) {
        if (std::string(failure.what()) != "cannot write tv.ics: File too large") return 7;
      }
    }
    for (int signo : {SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) {
      if (ActionOf(signo).sa_handler != SIG_DFL) return 8;
    }
    return Names().empty() ? 0 : 9;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

// A descriptor of the process is written through itself: with O_APPEND (as `>> log` opens
// standard output) the calendar goes after what the file holds, and nothing is made beside it.
TEST(ReplaceFile, ADescriptorOfTheProcessIsWrittenThroughItself) {
  Harness h;
  h.WriteFile("log", "earlier lines\n");
  const int fd = open("log", O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string number = std::to_string(fd);
  ASSERT_EQ(symlink(("/dev/fd/" + number).c_str(), "to-fd"), 0);
  std::string expected = "earlier lines\n";
  for (const std::string& path : {"/dev/fd/" + number, "/proc/self/fd/" + number,
                                  "/proc/thread-self/fd/" + number, std::string("to-fd")}) {
    SCOPED_TRACE(path);
    FileReplacement file(h.files, path, Replacing::OutputFile);
    EXPECT_TRUE(file.Straight());
    file.Write(path + "\n");
    file.Commit();
    expected += path + "\n";
    EXPECT_EQ(h.ReadFile("log"), expected);
    EXPECT_EQ(Names(), (std::vector<std::string>{"log", "to-fd"}));
  }
  // Standard output, as `KDL export-ical -o /dev/stdout >> log` has it.
  const int status = InChild([&] {
    if (dup2(fd, STDOUT_FILENO) < 0) return 1;
    Replace(h.files, "/dev/stdout", Replacing::OutputFile, "standard output\n");
    return 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(h.ReadFile("log"), expected + "standard output\n");
  close(fd);

  // A descriptor that is not open is a failure that names the path.
  try {
    FileReplacement file(h.files, "/dev/fd/999", Replacing::OutputFile);
    ADD_FAILURE() << "/dev/fd/999 was opened";
  } catch (const ReplaceFailure& e) {
    EXPECT_STREQ(e.what(), "cannot write /dev/fd/999: Bad file descriptor");
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"log", "to-fd"}));
}

// A title file that is not a regular file, itself or at the end of its links, is never
// replaced: the failure says so, and the FIFO or device stays what it was. An output file of
// that kind is written straight.
TEST(ReplaceFile, ATitleFileThatIsNoRegularFileIsNeverReplaced) {
  Harness h;
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  const std::string device = MakeNullDevice("device");
  ASSERT_EQ(symlink("fifo", "to-fifo"), 0);
  ASSERT_EQ(symlink("device", "to-device"), 0);
  for (const std::string name : {"fifo", "device", "to-fifo", "to-device"}) {
    SCOPED_TRACE(name);
    try {
      FileReplacement file(h.files, name, Replacing::TitleFile);
      ADD_FAILURE() << "replaced";
    } catch (const ReplaceFailure& e) {
      EXPECT_EQ(e.what(), "cannot write " + name + ": it is not a regular file");
    }
  }
  struct stat st {};
  ASSERT_EQ(lstat("fifo", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(IsNullDevice(device));
  EXPECT_EQ(Names(), (std::vector<std::string>{"device", "fifo", "to-device", "to-fifo"}));

  // The output file is written into the device, which stays the device.
  Replace(h.files, "to-device", Replacing::OutputFile, "into the device");
  EXPECT_TRUE(IsNullDevice(device));
  EXPECT_EQ(Names(), (std::vector<std::string>{"device", "fifo", "to-device", "to-fifo"}));
}

// A file with other names is replaced like any other, in one step; its other names keep the
// old contents, and the replacement says how many there were for the warning.
TEST(ReplaceFile, AFileWithOtherNamesIsReplacedAndTheyKeepTheOldContents) {
  for (const KindCase& k : Kinds) {
    SCOPED_TRACE(k.what);
    Harness h;
    h.WriteFile(k.name, "old");
    ASSERT_EQ(link(k.name.c_str(), "second"), 0);
    ASSERT_EQ(link(k.name.c_str(), "third"), 0);
    FileReplacement file(h.files, k.name, k.kind);
    EXPECT_EQ(file.OtherNames(), 2u);
    file.Write("new");
    file.Commit();
    EXPECT_EQ(h.ReadFile(k.name), "new");
    EXPECT_EQ(h.ReadFile("second"), "old");
    EXPECT_EQ(h.ReadFile("third"), "old");
    struct stat st {};
    ASSERT_EQ(stat(k.name.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
  }
  EXPECT_EQ(OtherNamesWarning("CURRFIL", 1),
            "CURRFIL had another name (a hard link), which keeps the old contents");
  EXPECT_EQ(OtherNamesWarning("tv.ics", 3),
            "tv.ics had 3 other names (hard links), which keep the old contents");
}

// An output file whose name is as long as a name may be (255 bytes) still gets a temporary
// beside it, its name cut to fit, as the shell's `>` writes it; nothing is left beside.
TEST(ReplaceFile, AnOutputFileOfTheLongestNameIsReplaced) {
  for (const size_t length : {size_t{246}, size_t{247}, size_t{248}, size_t{255}}) {
    SCOPED_TRACE(length);
    Harness h;
    const std::string name = std::string(length - 4, 'a') + ".ics";
    h.WriteFile(name, "old");
    Replace(h.files, name, Replacing::OutputFile, "new");
    EXPECT_EQ(h.ReadFile(name), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{name});
  }
}

// What a user who is not root may not write is not replaced, whatever the directory allows;
// as root the check runs in a child that has become another user.
std::string ReplacingReadOnlyFiles() {
  std::string problems;
  for (const KindCase& k : Kinds) {
    Harness h;
    h.WriteFile(k.name, "old");
    if (chmod(k.name.c_str(), 0444) != 0) return "cannot make the file read-only";
    try {
      Replace(h.files, k.name, k.kind, "new");
      problems += std::string(k.what) + " was replaced; ";
    } catch (const ReplaceFailure& e) {
      if (e.what() != "cannot write " + k.name + ": Permission denied") {
        problems += std::string(k.what) + ": " + e.what() + "; ";
      }
    }
    if (h.ReadFile(k.name) != "old") problems += std::string(k.what) + " changed; ";
    if (Names() != std::vector<std::string>{k.name}) problems += "something was left beside; ";
  }
  return problems;
}

TEST(ReplaceFile, AFileTheUserMayNotWriteIsRefused) {
  if (geteuid() != 0) {
    EXPECT_EQ(ReplacingReadOnlyFiles(), "");
    return;
  }
  constexpr uid_t OtherUser = 65534;
  std::string home = (std::filesystem::temp_directory_path() / "kdl-other-user-XXXXXX").string();
  ASSERT_NE(mkdtemp(home.data()), nullptr);
  ASSERT_EQ(chown(home.c_str(), OtherUser, OtherUser), 0);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const int status = InChild([&] {
    close(report[0]);
    std::string answer;
    int code = 0;
    if (setenv("TMPDIR", home.c_str(), 1) != 0 || setgroups(0, nullptr) != 0 ||
        setgid(OtherUser) != 0 || setuid(OtherUser) != 0 || geteuid() == 0) {
      answer = "cannot become user 65534: " + std::string(std::strerror(errno));
      code = 77;
    } else {
      answer = ReplacingReadOnlyFiles();
      code = answer.empty() ? 0 : 1;
    }
    (void)!write(report[1], answer.data(), answer.size());
    return code;
  });
  close(report[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  close(report[0]);
  std::filesystem::remove_all(home);
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no other user can be taken here: " << answer;
  EXPECT_EQ(answer, "");
}

// Several files replaced as one commit, as the month's two files will be: each written and
// flushed, then each renamed in order with its directory flushed after it. A failure before the
// first rename leaves every file as it was.
TEST(ReplaceFile, SeveralFilesAreFlushedFirstAndThenRenamedInOrder) {
  Harness h;
  h.WriteFile("CURRFIL", "old titles");
  h.WriteFile("MONTH", "old month");
  h.files.logging = true;
  {
    FileReplacement titles(h.files, "CURRFIL", Replacing::TitleFile);
    FileReplacement month(h.files, "MONTH", Replacing::TitleFile);
    titles.Write("new titles");
    month.Write("new month");
    titles.Sync();
    month.Sync();
    titles.PutInPlace();
    month.PutInPlace();
  }
  std::vector<std::string> steps;
  for (const std::string& call : h.files.log) {
    if (call.rfind("Sync", 0) == 0 || call.rfind("Rename", 0) == 0) steps.push_back(call);
  }
  EXPECT_EQ(steps,
            (std::vector<std::string>{"Sync CURRFIL.new", "Sync MONTH.new", "Rename CURRFIL",
                                      "SyncDirectory .", "Rename MONTH", "SyncDirectory ."}));
  EXPECT_EQ(h.ReadFile("CURRFIL"), "new titles");
  EXPECT_EQ(h.ReadFile("MONTH"), "new month");

  // The second file's flush fails: neither is renamed.
  h.files.Fail(FileCall::Sync, "MONTH.new");
  try {
    FileReplacement titles(h.files, "CURRFIL", Replacing::TitleFile);
    FileReplacement month(h.files, "MONTH", Replacing::TitleFile);
    titles.Write("newer titles");
    month.Write("newer month");
    titles.Sync();
    month.Sync();
    ADD_FAILURE() << "the flush went through";
  } catch (const ReplaceFailure& e) {
    EXPECT_STREQ(e.what(), "cannot write MONTH: Input/output error");
  }
  EXPECT_EQ(h.ReadFile("CURRFIL"), "new titles");
  EXPECT_EQ(h.ReadFile("MONTH"), "new month");
  EXPECT_EQ(Names(), (std::vector<std::string>{"CURRFIL", "MONTH"}));
}

// The same through the Disk's channels: Flush each, then Commit each; a Commit after a Flush
// only renames.
TEST(ReplaceFile, DiskChannelsCommitTogetherAfterTheirFlushes) {
  Harness h;
  h.WriteFile("CURRFIL", Records({{"OLD", ""}}));
  h.WriteFile("LIBFIL", Records({{"OLD", ""}}));
  h.files.logging = true;
  h.disk.Open(1, "CURRFIL", OpenMode::Replace);
  h.disk.Open(2, "LIBFIL", OpenMode::Replace);
  h.disk.WriteRecord(1, "CURRENT", " 010800");
  h.disk.WriteRecord(2, "LIBRARY", "notes");
  h.disk.Flush(1);
  h.disk.Flush(2);
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records({{"OLD", ""}}));
  h.disk.Commit(1);
  h.disk.Commit(2);
  std::vector<std::string> steps;
  for (const std::string& call : h.files.log) {
    if (call.rfind("Sync", 0) == 0 || call.rfind("Rename", 0) == 0) steps.push_back(call);
  }
  EXPECT_EQ(steps,
            (std::vector<std::string>{"Sync CURRFIL.new", "Sync LIBFIL.new", "Rename CURRFIL",
                                      "SyncDirectory .", "Rename LIBFIL", "SyncDirectory ."}));
  EXPECT_EQ(h.ReadFile("CURRFIL"), Records({{"CURRENT", " 010800"}}));
  EXPECT_EQ(h.ReadFile("LIBFIL"), Records({{"LIBRARY", "notes"}}));
}

}  // namespace
}  // namespace kdl::test
