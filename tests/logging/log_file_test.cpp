#include "logging/log_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "logging/log_file_posix.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LogFileOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string refusal;
    ASSERT_TRUE(folder_.Open({path_.string() + "/", false, false}, refusal)) << refusal;
  }

  std::string Refusal(const std::string& name) {
    LogFile file;
    std::string error;
    EXPECT_FALSE(file.Open(folder_, name, error)) << name;
    return error;
  }

  test::ScratchFolder scratch_{"velmora-logfile"};
  fs::path path_ = scratch_.Path();
  LogFolder folder_;
};

TEST_F(LogFileOpen, CreatesAPrivateFileAndAppendsToIt) {
  {
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open(folder_, "velmora.log", error)) << error;
    file.Write("first\n");
  }
  EXPECT_EQ(fs::status(path_ / "velmora.log").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  LogFile again;
  std::string error;
  ASSERT_TRUE(again.Open(folder_, "velmora.log", error)) << error;
  again.Write("second\n");
  EXPECT_EQ(Content(path_ / "velmora.log"), "first\nsecond\n");
}

TEST_F(LogFileOpen, AFifoNeverHoldsTheOpenUp) {
  ASSERT_EQ(mkfifo((path_ / "velmora.log").c_str(), 0600), 0);
  // Without a reader a blocking open would wait for ever; with one, lines would go to it.
  EXPECT_EQ(Refusal("velmora.log"), "it is not a regular file");
  const int reader = open((path_ / "velmora.log").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Refusal("velmora.log"), "it is not a regular file");
  char byte = 0;
  EXPECT_EQ(read(reader, &byte, 1), 0);
  close(reader);
}

TEST_F(LogFileOpen, RefusesWhatIsNotOurOwnSingleRegularFile) {
  std::ofstream(path_ / "target") << "keep";
  fs::create_symlink(path_ / "target", path_ / "link.log");
  fs::create_hard_link(path_ / "target", path_ / "hard.log");
  fs::create_directory(path_ / "folder.log");
  EXPECT_EQ(Refusal("link.log"), "it is a symbolic link");
  EXPECT_EQ(Refusal("hard.log"), "it has other hard links");
  EXPECT_EQ(Refusal("folder.log"), "it is not a regular file");
  EXPECT_EQ(Content(path_ / "target"), "keep");
  EXPECT_NE(Refusal("missing/velmora.log"), "");

  std::ofstream(path_ / "theirs.log") << "planted";
  if (chown((path_ / "theirs.log").c_str(), 12345, 12345) == 0) {
    EXPECT_EQ(Refusal("theirs.log"), "it belongs to another user (uid 12345)");
    EXPECT_EQ(Content(path_ / "theirs.log"), "planted");
  }
}

TEST(LogFileRule, OwnRegularFileWithOneName) {
  constexpr uid_t Us = 1000;
  struct Case {
    mode_t Type;
    uid_t Owner;
    nlink_t Links;
    std::string_view Problem;
  };
  const Case cases[] = {
      {S_IFREG, Us, 1, ""},
      {S_IFREG, 1001, 1, "it belongs to another user (uid 1001)"},
      {S_IFREG, 0, 1, "it belongs to another user (uid 0)"},
      {S_IFREG, Us, 2, "it has other hard links"},
      {S_IFIFO, Us, 1, "it is not a regular file"},
      {S_IFCHR, 0, 1, "it is not a regular file"},
      {S_IFSOCK, Us, 1, "it is not a regular file"},
  };
  for (const Case& c : cases) {
    struct stat status {};
    status.st_mode = c.Type | 0600;
    status.st_uid = c.Owner;
    status.st_nlink = c.Links;
    EXPECT_EQ(LogFileProblem(status, Us), c.Problem) << c.Type << " " << c.Owner;
  }
}

}  // namespace
}  // namespace velmora
