#include "common/log_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

class WritableFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  fs::path folder_;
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

}  // namespace
}  // namespace velmora
