// Symbolic links and owners: a rewrite replaces the file that the user's link names, beside it,
// with its owner, group and permissions; the work file is never reached through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/Harness.h"
#include "maintenance/DeleteTitle.h"
#include "maintenance/LocateTitle.h"
#include "platform/files/Disk.h"

namespace kdl::test {
namespace {

// Builds symbolic links, owners and modes in the harness's directory, then opens, writes and
// commits files through Disk or runs whole menu actions over them. Afterwards it looks both at the
// link and at the file behind it, since either could have been replaced by mistake. The title
// files may be links and stay links, whereas WFL is refused or made anew. The setup calls are
// asserted, because a link or mode that was not set would make the later checks meaningless.
bool IsLink(const std::string& path) {
  struct stat st {};
  // lstat describes the link itself, where stat would follow it and never report one. A missing
  // path gives false.
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

struct LinkCase {
  const char* what;
  // A leading @ in the second name stands for the harness's directory.
  std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
  std::string target;                                      // the file the links lead to
};

TEST(FilesLinks, ReplaceFollowsTheLinksAndWritesBesideTheTarget) {
  const std::vector<LinkCase> cases = {
      {"relative link", {{"CURRFIL", "sub/real"}}, "sub/real"},
      {"absolute link", {{"CURRFIL", "@/sub/real"}}, "sub/real"},
      {"chain of links", {{"CURRFIL", "hop"}, {"hop", "sub/real"}}, "sub/real"},
      {"relative to the link's own directory",
       {{"CURRFIL", "sub/hop"}, {"sub/hop", "real"}},
       "sub/real"},
      {"link to a file not there yet", {{"CURRFIL", "sub/new"}}, "sub/new"},
  };
  for (const LinkCase& c : cases) {
    Harness h;
    ASSERT_EQ(mkdir("sub", 0755), 0);
    h.WriteFile("sub/real", "OLD\r\nold\r\n");
    for (const auto& [name, to] : c.links) {
      // The absolute path is known only once the harness exists, so "@/sub/real" becomes its
      // directory followed by "/sub/real".
      const std::string target = to[0] == '@' ? h.dir + to.substr(1) : to;
      ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0) << c.what;
    }
    h.disk.Open(1, "CURRFIL", OpenMode::Replace);
    h.disk.WriteRecord(1, "NEW", " 010800");
    // Until Commit, the new text stands in a file of its own, such as sub/real.new. Being in the
    // target's directory lets a rename put it in place, which does not work across file systems.
    EXPECT_TRUE(h.FileExists(c.target + ".new")) << c.what << ": the new file beside the target";
    EXPECT_FALSE(h.FileExists("CURRFIL.new")) << c.what;
    h.disk.Commit(1);
    EXPECT_TRUE(IsLink("CURRFIL")) << c.what << ": the link stays a link";
    EXPECT_EQ(h.ReadFile(c.target), "NEW\r\n 010800\r\n") << c.what;
    EXPECT_EQ(h.ReadFile("CURRFIL"), "NEW\r\n 010800\r\n") << c.what;
    EXPECT_FALSE(h.FileExists(c.target + ".new")) << c.what;
    // Only the link to sub/new gets here: the neighbouring file must not be touched.
    if (c.target != "sub/real") {
      EXPECT_EQ(h.ReadFile("sub/real"), "OLD\r\nold\r\n") << c.what;
    }
  }
}

TEST(FilesLinks, LinksThatGoRoundInACircleAreAFailure) {
  Harness h;
  // A symbolic link may name something that does not exist yet, so the circle can be closed by the
  // second call.
  ASSERT_EQ(symlink("LOOP", "CURRFIL"), 0);
  ASSERT_EQ(symlink("CURRFIL", "LOOP"), 0);
  EXPECT_THROW(h.disk.Open(1, "CURRFIL", OpenMode::Replace), DiskFailure);
  EXPECT_TRUE(IsLink("CURRFIL"));
}

// The whole road: Delete title on a CURRFIL that is a link to a file elsewhere.
TEST(FilesLinks, DeleteThroughALinkUpdatesTheUsersFile) {
  Harness h;
  ASSERT_EQ(mkdir("elsewhere", 0755), 0);
  h.WriteFile("elsewhere/month", Records({{"PERRY MASON", " 5120800"}, {"TWILIGHT", " 4121930"}}));
  ASSERT_EQ(chmod("elsewhere/month", 0640), 0);
  ASSERT_EQ(symlink("elsewhere/month", "CURRFIL"), 0);
  h.program.activeFile = TitleFile::Current;
  h.Type("perry").Press(key::Return).Press(key::Esc);
  ASSERT_EQ(h.Run(LocateTitle), std::nullopt);
  // Queued only after LocateTitle has finished, so that the key reaches DeleteTitle, which works
  // on the title located before.
  h.Press(key::Space);
  ASSERT_EQ(h.Run(DeleteTitle), std::nullopt);
  EXPECT_TRUE(IsLink("CURRFIL"));
  EXPECT_EQ(h.ReadFile("elsewhere/month"), Records({{"TWILIGHT", " 4121930"}}));
  struct stat st {};
  ASSERT_EQ(stat("elsewhere/month", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(h.FileExists("elsewhere/month.new"));
  EXPECT_FALSE(h.FileExists("CURRFIL.new"));
}

TEST(FilesLinks, ReplaceKeepsOwnerGroupAndPermissions) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "setting another user's owner needs root; the e2e test test_owner.sh covers "
                    "a user who may set only the group";
  }
  Harness h;
  h.WriteFile("CURRFIL", "OLD\r\nold\r\n");
  // Neither number is root's 0, so a new file left with the owner and group of the process running
  // the test would be noticed.
  ASSERT_EQ(chown("CURRFIL", 65534, 100), 0);
  ASSERT_EQ(chmod("CURRFIL", 0640), 0);
  h.disk.Open(1, "CURRFIL", OpenMode::Replace);
  h.disk.WriteRecord(1, "NEW", "");
  h.disk.Commit(1);
  struct stat st {};
  ASSERT_EQ(stat("CURRFIL", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 100u);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(h.ReadFile("CURRFIL"), "NEW\r\n\r\n");
}

struct PlantCase {
  const char* what;
  std::function<void(Harness&)> plant;  // what stands under the name WFL before
};

// Whatever stands under the name WFL, a search makes it afresh, readable by its owner alone, and
// never writes through it.
TEST(FilesLinks, WorkFileIsMadeAfreshAndNeverFollowed) {
  // An ASSERT inside a lambda leaves just the lambda; the test itself goes on after such a
  // failure.
  const std::vector<PlantCase> cases = {
      {"a link to another file",
       [](Harness& h) { ASSERT_EQ(symlink((h.dir + "/precious").c_str(), "WFL"), 0); }},
      {"a link to nowhere", [](Harness&) { ASSERT_EQ(symlink("precious.new", "WFL"), 0); }},
      {"a leftover readable by all",
       [](Harness& h) {
         h.WriteFile("WFL", "OLD\r\nleftover\r\n");
         // Set by chmod because the umask could take bits away from the mode given at creation.
         ASSERT_EQ(chmod("WFL", 0666), 0);
       }},
  };
  for (const PlantCase& c : cases) {
    Harness h;
    h.WriteFile("precious", "other data\n");
    h.WriteFile("LIBFIL", Records({{"A", "a"}, {"B", "b"}}));
    c.plant(h);
    h.program.activeFile = TitleFile::Library;
    // The term matches B, so A is the one record passed on the way, and WFL must end up holding A
    // alone.
    h.Type("b").Press(key::Return).Press(key::Esc);
    ASSERT_EQ(h.Run(LocateTitle), std::nullopt) << c.what;
    h.disk.CloseAll();
    EXPECT_EQ(h.ReadFile("precious"), "other data\n") << c.what;
    // Writing through the link to nowhere would have created this file.
    EXPECT_FALSE(h.FileExists("precious.new")) << c.what;
    EXPECT_FALSE(IsLink("WFL")) << c.what;
    EXPECT_EQ(h.ReadFile("WFL"), Records({{"A", "a"}})) << c.what;
    struct stat st {};
    ASSERT_EQ(stat("WFL", &st), 0);
    // The leftover had 0666, so 0600 also shows that its old mode was not carried over. The mask
    // drops the file type bits of st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.what;
  }
}

TEST(FilesLinks, WorkFileIsNeverReadOrAppendedThroughALink) {
  // The link leads to a readable file with a whole record, so the refusal comes from the link and
  // not from a missing or damaged file.
  for (OpenMode mode : {OpenMode::Read, OpenMode::Append}) {
    Harness h;
    h.WriteFile("precious", "P\r\np\r\n");
    ASSERT_EQ(symlink("precious", "WFL"), 0);
    EXPECT_THROW(h.disk.Open(1, "WFL", mode), DiskFailure);
    EXPECT_EQ(h.ReadFile("precious"), "P\r\np\r\n");
  }
  // The title files follow the user's links when read or appended to.
  Harness h;
  h.WriteFile("month", "P\r\np\r\n");
  ASSERT_EQ(symlink("month", "CURRFIL"), 0);
  h.disk.Open(1, "CURRFIL", OpenMode::Append);
  // An empty second field still gets its line end, so the record is NEW and a blank line, added to
  // month itself.
  h.disk.WriteRecord(1, "NEW", "");
  h.disk.Close(1);
  EXPECT_EQ(h.ReadFile("month"), "P\r\np\r\nNEW\r\n\r\n");
}

}  // namespace
}  // namespace kdl::test
