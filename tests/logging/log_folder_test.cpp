#include "logging/log_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logging/log_folder_posix.h"
#include "support/scoped_environment.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class WritableFolder : public ::testing::Test {
 protected:
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  test::ScratchFolder scratch_{"velmora-folder"};
  fs::path folder_ = scratch_.Path();
};

TEST_F(WritableFolder, LeavesNothingBehindAndNeverCreatesTheFolder) {
  EXPECT_TRUE(IsWritableFolder(folder_.string()));
  EXPECT_TRUE(IsWritableFolder(folder_.string() + "/"));
  EXPECT_EQ(EntryCount(), 0U);
  EXPECT_FALSE(IsWritableFolder((folder_ / "log").string()));
  EXPECT_FALSE(fs::exists(folder_ / "log"));
}

TEST_F(WritableFolder, SkipsTakenNamesWithoutTouchingThemOrFollowingLinks) {
  std::ofstream(folder_ / "tstperm00000.tmp") << "keep me";
  const fs::path target = folder_ / "target";
  fs::create_symlink(target, folder_ / "tstperm00001.tmp");
  EXPECT_TRUE(IsWritableFolder(folder_.string()));
  std::ifstream kept(folder_ / "tstperm00000.tmp");
  std::string content;
  std::getline(kept, content);
  EXPECT_EQ(content, "keep me");
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(folder_ / "tstperm00001.tmp"));
  EXPECT_FALSE(fs::exists(folder_ / "tstperm00002.tmp"));
  EXPECT_EQ(EntryCount(), 2U);
}

TEST_F(WritableFolder, ReadOnlyFolderAndPlainFileAreNotWritable) {
  std::ofstream(folder_ / "file") << "x";
  EXPECT_FALSE(IsWritableFolder((folder_ / "file").string()));
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind root";
  }
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(IsWritableFolder(folder_.string()));
}

struct TrustCase {
  std::string_view Situation;
  uid_t Owner;
  mode_t Mode;
  bool PrivateOnly;
  std::string_view Problem;  // empty: trusted
};

TEST(SystemFolders, APathIsInsideAFolderNameByName) {
  struct Case {
    const char* Path;
    const char* Folder;
    bool Inside;
  };
  const Case cases[] = {
      {"/usr/bin", "/usr", true},        {"/usr", "/usr", true},
      {"/usr/local/bin", "/usr/", true}, {"/usrlocal/bin", "/usr", false},
      {"/home/u/opt/x", "/opt", false},  {"/anything", "/", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInsideFolder(c.Path, c.Folder), c.Inside) << c.Path << " in " << c.Folder;
  }
  for (const char* installed : {"/usr/bin", "/usr/local/bin", "/bin", "/opt/velmora/bin"}) {
    EXPECT_TRUE(IsInsideAnyFolder(installed, SystemProgramFolders())) << installed;
  }
  EXPECT_FALSE(IsInsideAnyFolder("/home/u/velmora/bin", SystemProgramFolders()));
}

// A program under a system folder (a folder of the test stands for /usr) gets no log folder
// beside it, though it may write there as root may write to /usr/bin: the user's state folder
// comes first. The same program elsewhere keeps the folder beside it.
TEST_F(WritableFolder, NoLogFolderBesideAProgramUnderASystemFolder) {
  const fs::path prefix = folder_ / "usr";
  fs::create_directories(prefix / "bin");
  const std::string program = (prefix / "bin" / "velmora").string();
  const test::ScopedEnvironment environment({{"XDG_STATE_HOME", (folder_ / "state").string()}});

  const std::vector<std::string> system{prefix.string()};
  const std::vector<LogFolderChoice> installed = DefaultLogFolders(program, system);
  ASSERT_FALSE(installed.empty());
  EXPECT_EQ(installed[0].Path, (folder_ / "state" / "velmora-log").string() + "/");
  for (const LogFolderChoice& choice : installed) {
    EXPECT_FALSE(choice.Path.starts_with(prefix.string())) << choice.Path;
  }

  const std::vector<LogFolderChoice> elsewhere = DefaultLogFolders(program, {});
  ASSERT_FALSE(elsewhere.empty());
  EXPECT_EQ(elsewhere[0].Path, (prefix / "bin" / "log").string() + "/");
  // Choosing makes nothing.
  EXPECT_FALSE(fs::exists(prefix / "bin" / "log"));
  EXPECT_FALSE(fs::exists(folder_ / "state"));
}

TEST(FolderTrust, OwnerAndModeRule) {
  constexpr uid_t Us = 1000;
  const TrustCase cases[] = {
      {"ours", Us, 0700, false, ""},
      {"ours, readable by all", Us, 0755, false, ""},
      {"root's", 0, 0755, false, ""},
      {"another user's", 1001, 0700, false, "it belongs to another user (uid 1001)"},
      {"another user's, shared", 1001, 01777, false, "it belongs to another user (uid 1001)"},
      {"writable by others", Us, 0777, false, "other users can write to it (mode 0777)"},
      {"writable by others only", Us, 0703, false, "other users can write to it (mode 0703)"},
      {"writable by the group", Us, 0770, false, "its group can write to it (mode 0770)"},
      {"root's, writable by the group", 0, 0775, false, "its group can write to it (mode 0775)"},
      {"sticky, writable by all", Us, 01777, false, ""},
      {"sticky, writable by the group", Us, 01770, false, ""},
      {"root's sticky shared folder", 0, 01777, false, ""},
      {"private: ours alone", Us, 0700, true, ""},
      {"private: readable by the group", Us, 0740, true,
       "other users have access to it (mode 0740)"},
      {"private: sticky shared", Us, 01777, true, "other users have access to it (mode 1777)"},
      {"private: root's", 0, 0700, true, "it belongs to another user (uid 0)"},
  };
  for (const TrustCase& c : cases) {
    struct stat status {};
    status.st_uid = c.Owner;
    status.st_mode = S_IFDIR | c.Mode;
    EXPECT_EQ(FolderTrustProblem(status, Us, c.PrivateOnly), c.Problem) << c.Situation;
  }
  // Whoever we are, root's folders are trusted and our own are ours.
  struct stat rootFolder {};
  rootFolder.st_mode = S_IFDIR | 0755;
  EXPECT_EQ(FolderTrustProblem(rootFolder, 0, false), "");
  EXPECT_EQ(FolderTrustProblem(rootFolder, 0, true), "other users have access to it (mode 0755)");
}

class LogFolderOpen : public WritableFolder {
 protected:
  fs::path MakeFolder(const std::string& name, fs::perms mode) {
    const fs::path path = folder_ / name;
    fs::create_directory(path);
    fs::permissions(path, mode);
    return path;
  }
  static bool Open(LogFolder& folder, const fs::path& path, std::string& refusal,
                   bool create = false, bool privateOnly = false) {
    return folder.Open({path.string() + "/", create, privateOnly}, refusal);
  }
};

TEST_F(LogFolderOpen, RefusesFoldersOthersCanWriteUnlessSticky) {
  struct ModeCase {
    fs::perms Mode;
    std::string_view Refusal;
  };
  const ModeCase cases[] = {
      {fs::perms::owner_all, ""},
      {fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec, ""},
      {fs::perms::all, "other users can write to it (mode 0777)"},
      {fs::perms::owner_all | fs::perms::group_all, "its group can write to it (mode 0770)"},
      {fs::perms::all | fs::perms::sticky_bit, ""},
  };
  int index = 0;
  for (const ModeCase& c : cases) {
    const fs::path path = MakeFolder("log" + std::to_string(index++), c.Mode);
    LogFolder folder;
    std::string refusal = "stale";
    EXPECT_EQ(Open(folder, path, refusal), c.Refusal.empty()) << path;
    EXPECT_EQ(refusal, c.Refusal) << path;
    EXPECT_EQ(folder.Handle() != NullHandle, c.Refusal.empty()) << path;
  }
}

TEST_F(LogFolderOpen, ChecksTheFolderALinkLeadsTo) {
  const fs::path shared = MakeFolder("shared", fs::perms::all);
  const fs::path good = MakeFolder("good", fs::perms::owner_all);
  fs::create_directory_symlink(shared, folder_ / "to-shared");
  fs::create_directory_symlink(good, folder_ / "to-good");

  LogFolder folder;
  std::string refusal;
  EXPECT_FALSE(Open(folder, folder_ / "to-shared", refusal));
  EXPECT_EQ(refusal, "other users can write to it (mode 0777)");
  EXPECT_TRUE(Open(folder, folder_ / "to-good", refusal)) << refusal;
  EXPECT_EQ(refusal, "");
  struct stat opened {};
  struct stat target {};
  ASSERT_EQ(fstat(static_cast<int>(folder.Handle()), &opened), 0);
  ASSERT_EQ(stat(good.c_str(), &target), 0);
  EXPECT_EQ(opened.st_ino, target.st_ino);

  // In the shared temporary folder not even a link to a good folder is taken.
  EXPECT_FALSE(Open(folder, folder_ / "to-good", refusal, true, true));
  EXPECT_EQ(refusal, "it is a symbolic link");
  EXPECT_EQ(folder.Handle(), NullHandle);
}

TEST_F(LogFolderOpen, MissingOrPlainFileIsNoRefusalAndCreatedOnlyWhenAsked) {
  std::ofstream(folder_ / "file") << "x";
  LogFolder folder;
  std::string refusal;
  EXPECT_FALSE(Open(folder, folder_ / "file", refusal, true));
  EXPECT_EQ(refusal, "");
  EXPECT_FALSE(Open(folder, folder_ / "missing", refusal));
  EXPECT_EQ(refusal, "");
  EXPECT_FALSE(fs::exists(folder_ / "missing"));

  EXPECT_TRUE(Open(folder, folder_ / "made" / "deeper", refusal, true)) << refusal;
  EXPECT_EQ(fs::status(folder_ / "made" / "deeper").permissions(), fs::perms::owner_all);
  EXPECT_TRUE(Open(folder, folder_ / "private", refusal, true, true)) << refusal;
  EXPECT_FALSE(Open(folder, folder_ / "private" / "no" / "parents", refusal, true, true));
  EXPECT_FALSE(fs::exists(folder_ / "private" / "no"));
  EXPECT_EQ(EntryCount(), 3U);
}

TEST_F(LogFolderOpen, RefusesAFolderOfAnotherUser) {
  // Needs root to hand a folder over; the rule itself is covered for any user above.
  const fs::path path = MakeFolder("theirs", fs::perms::owner_all);
  if (chown(path.c_str(), 12345, 12345) != 0) {
    GTEST_SKIP() << "cannot give a folder to another user";
  }
  LogFolder folder;
  std::string refusal;
  EXPECT_FALSE(Open(folder, path, refusal));
  EXPECT_EQ(refusal, "it belongs to another user (uid 12345)");
}

}  // namespace
}  // namespace velmora
