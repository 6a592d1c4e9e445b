// The Windows log file against the real system calls, and its rule on made-up files.
#include "logging/log_file_win32.h"

#include <gtest/gtest.h>

#include "logging/log_file.h"
#include "logging/log_folder_win32.h"
#include "support/win32_scratch.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::ScratchFolder;
using test::Utf8Path;

class WindowsLogFileOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string refusal;
    ASSERT_TRUE(folder_.Open({scratch_.Utf8() + "\\", false, false}, refusal)) << refusal;
  }
  std::string Refusal(const std::string& name) {
    LogFile file;
    std::string error;
    EXPECT_FALSE(file.Open(folder_, name, error)) << name;
    return error;
  }
  ScratchFolder scratch_;
  LogFolder folder_;
};

TEST_F(WindowsLogFileOpen, CreatesAPrivateFileAndAppendsToIt) {
  {
    LogFile file;
    std::string error;
    ASSERT_TRUE(file.Open(folder_, "velmora.log", error)) << error;
    file.Write("first\n");
  }
  const fs::path path = scratch_.Path() / "velmora.log";
  const HANDLE opened =
      CreateFileW(path.c_str(), READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(opened, INVALID_HANDLE_VALUE);
  const SecurityDescriptor security = SecurityOf(opened);
  CloseHandle(opened);
  ASSERT_NE(security, nullptr);
  // Ours, and nobody else has an entry: the rule of a private folder holds for it too.
  EXPECT_EQ(FolderTrustProblem(security.get(), CurrentAccounts(), true), "");

  LogFile again;
  std::string error;
  ASSERT_TRUE(again.Open(folder_, "velmora.log", error)) << error;
  again.Write("second\n");
  // Another instance appends to the same file at the same time.
  LogFile other;
  ASSERT_TRUE(other.Open(folder_, "velmora.log", error)) << error;
  other.Write("third\n");
  again.Write("fourth\n");
  EXPECT_EQ(ReadWholeFile(path), "first\nsecond\nthird\nfourth\n");
}

TEST_F(WindowsLogFileOpen, GoesIntoTheOpenedFolderEvenWhenItsNameNowLeadsElsewhere) {
  const fs::path moved =
      scratch_.Path().parent_path() / (scratch_.Path().filename().wstring() + L"-moved");
  fs::rename(scratch_.Path(), moved);
  fs::create_directory(scratch_.Path());
  LogFile file;
  std::string error;
  const bool opened = file.Open(folder_, "velmora.log", error);
  file.Write("here\n");
  std::string content = ReadWholeFile(moved / "velmora.log");
  const bool inNewFolder = fs::exists(scratch_.Path() / "velmora.log");
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(content, "here\n");
  EXPECT_FALSE(inNewFolder);
}

TEST_F(WindowsLogFileOpen, RefusesWhatIsNotOurOwnSingleRegularFile) {
  std::ofstream(scratch_.Path() / "target") << "keep";
  ASSERT_TRUE(CreateHardLinkW((scratch_.Path() / "hard.log").c_str(),
                              (scratch_.Path() / "target").c_str(), nullptr));
  fs::create_directory(scratch_.Path() / "folder.log");
  EXPECT_EQ(Refusal("hard.log"), "it has other hard links");
  EXPECT_EQ(Refusal("folder.log"), "it is not a regular file");
  EXPECT_EQ(ReadWholeFile(scratch_.Path() / "target"), "keep");
  EXPECT_NE(Refusal("missing\\velmora.log"), "");
  EXPECT_NE(Refusal(""), "");

  if (test::MakeJunction(scratch_.Path() / "junction.log", scratch_.Path() / "folder.log")) {
    EXPECT_EQ(Refusal("junction.log"), "it is a junction");
  }
}

TEST(WindowsLogFileRule, OurOwnRegularFileWithOneNameAndNoReparsePoint) {
  constexpr const char* Us = "S-1-5-21-1-2-3-1000";
  constexpr const char* Other = "S-1-5-21-1-2-3-1001";
  struct Case {
    std::string_view Situation;
    DWORD Attributes;
    DWORD Tag;
    DWORD Type;
    DWORD Links;
    std::string_view Owner;
    std::string_view Problem;
  };
  const DWORD normal = FILE_ATTRIBUTE_ARCHIVE;
  const DWORD reparse = FILE_ATTRIBUTE_REPARSE_POINT;
  const Case cases[] = {
      {"ours", normal, 0, FILE_TYPE_DISK, 1, Us, ""},
      {"another user's", normal, 0, FILE_TYPE_DISK, 1, Other,
       "it belongs to another user (S-1-5-21-1-2-3-1001)"},
      {"Administrators'", normal, 0, FILE_TYPE_DISK, 1, "S-1-5-32-544",
       "it belongs to another user (S-1-5-32-544)"},
      {"without an owner", normal, 0, FILE_TYPE_DISK, 1, "",
       "it belongs to another user (no owner)"},
      {"a second name", normal, 0, FILE_TYPE_DISK, 2, Us, "it has other hard links"},
      {"a folder", FILE_ATTRIBUTE_DIRECTORY, 0, FILE_TYPE_DISK, 1, Us, "it is not a regular file"},
      {"a device", FILE_ATTRIBUTE_DEVICE, 0, FILE_TYPE_CHAR, 1, Us, "it is not a regular file"},
      {"a pipe", normal, 0, FILE_TYPE_PIPE, 1, Us, "it is not a regular file"},
      {"a symbolic link", reparse, IO_REPARSE_TAG_SYMLINK, FILE_TYPE_DISK, 1, Us,
       "it is a symbolic link"},
      {"a junction", reparse | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, FILE_TYPE_DISK,
       1, Us, "it is a junction"},
      {"another reparse point", reparse, IO_REPARSE_TAG_DEDUP, FILE_TYPE_DISK, 1, Other,
       "it is a reparse point"},
  };
  const OurAccounts us{Us, Us};
  for (const Case& c : cases) {
    const LogFileFacts file{c.Attributes, c.Tag, c.Type, c.Links, std::string(c.Owner)};
    EXPECT_EQ(LogFileProblem(file, us), c.Problem) << c.Situation;
  }
  // Elevated, what we make belongs to Administrators.
  const LogFileFacts administrators{normal, 0, FILE_TYPE_DISK, 1, "S-1-5-32-544"};
  EXPECT_EQ(LogFileProblem(administrators, OurAccounts{Us, "S-1-5-32-544"}), "");
}

}  // namespace
}  // namespace velmora
