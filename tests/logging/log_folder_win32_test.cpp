// The Windows log folder against the real system calls, and its trust rule on made-up owners and
// access lists.
#include "logging/log_folder_win32.h"

#include <gtest/gtest.h>

#include "base/native_handle_win32.h"
#include "base/paths.h"
#include "base/wide_text.h"
#include "logging/log_folder.h"
#include "support/scoped_environment.h"
#include "support/win32_scratch.h"
#include "system/process_environment.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::ScratchFolder;
using test::Utf8Path;

TEST(WindowsWritableFolder, LeavesNothingBehindSkipsTakenNamesAndNeverCreatesTheFolder) {
  const ScratchFolder folder;
  EXPECT_TRUE(IsWritableFolder(folder.Utf8()));
  EXPECT_TRUE(IsWritableFolder(folder.Utf8() + "\\"));
  EXPECT_EQ(folder.EntryCount(), 0U);
  EXPECT_FALSE(IsWritableFolder(folder.Utf8() + "\\log"));
  EXPECT_FALSE(fs::exists(folder.Path() / "log"));

  std::ofstream(folder.Path() / "tstperm00000.tmp") << "keep me";
  fs::create_directory(folder.Path() / "tstperm00001.tmp");
  std::ofstream(folder.Path() / "file") << "x";
  EXPECT_TRUE(IsWritableFolder(folder.Utf8()));
  EXPECT_EQ(ReadWholeFile(folder.Path() / "tstperm00000.tmp"), "keep me");
  EXPECT_FALSE(fs::exists(folder.Path() / "tstperm00002.tmp"));
  EXPECT_EQ(folder.EntryCount(), 3U);
  EXPECT_FALSE(IsWritableFolder(folder.Utf8() + "\\file"));

  const fs::path accented = folder.Path() / L"journ\u00e9e";
  fs::create_directories(accented);
  EXPECT_TRUE(IsWritableFolder(Utf8Path(accented)));
}

TEST(WindowsLogFolders, BesideTheExecutableThenLocalAppDataThenTheTemporaryFolder) {
  const ScratchFolder temporary;
  const test::ScopedEnvironment environment({{"TMP", temporary.Utf8()}});
  const fs::path programFolder = fs::path(WideFromUtf8(ExecutablePath())).parent_path();
  const bool existed = fs::exists(programFolder / "log");
  const auto entries = [&programFolder] {
    return std::distance(fs::directory_iterator(programFolder), fs::directory_iterator());
  };
  const auto before = entries();

  const std::vector<LogFolderChoice> choices = DefaultLogFolders();
  ASSERT_EQ(choices.size(), 3U);
  EXPECT_EQ(choices[0].Path, Utf8Path(programFolder / "log") + "\\");
  EXPECT_TRUE(choices[0].Create && !choices[0].PrivateOnly);
  EXPECT_TRUE(choices[1].Path.ends_with("\\velmora-log\\")) << choices[1].Path;
  if (const char* appData = std::getenv("LOCALAPPDATA"); appData != nullptr) {
    EXPECT_EQ(choices[1].Path, std::string(appData) + "\\velmora-log\\");
  }
  EXPECT_TRUE(choices[1].Create && !choices[1].PrivateOnly);
  EXPECT_EQ(choices[2].Path, temporary.Utf8() + "\\velmora-log\\");
  EXPECT_TRUE(choices[2].Create && choices[2].PrivateOnly);
  // Listing them makes nothing.
  EXPECT_EQ(fs::exists(programFolder / "log"), existed);
  EXPECT_EQ(entries(), before);
  EXPECT_EQ(temporary.EntryCount(), 0U);
}

TEST(WindowsLogFolders, APathIsInsideAFolderNameByNameInAnyCase) {
  EXPECT_TRUE(IsInsideFolder("C:\\Program Files\\Velmora", "c:\\program files"));
  EXPECT_TRUE(IsInsideFolder("C:/Program Files/Velmora", "C:\\Program Files\\"));
  EXPECT_FALSE(IsInsideFolder("C:\\Program Files2\\Velmora", "C:\\Program Files"));
  EXPECT_FALSE(IsInsideFolder("C:\\Tools", "C:\\Program Files"));
  // Whatever the system calls its folders, a program in one of them is inside.
  for (const std::string& folder : SystemProgramFolders()) {
    EXPECT_TRUE(IsInsideAnyFolder(folder + "\\Velmora", SystemProgramFolders())) << folder;
  }
  EXPECT_FALSE(SystemProgramFolders().empty());
}

// A program under a system folder (a folder of the test stands for Program Files) gets no log
// folder beside it, though it may write there as an administrator may.
TEST(WindowsLogFolders, NoneBesideAProgramUnderASystemFolder) {
  const ScratchFolder scratch;
  const fs::path programFolder = scratch.Path() / L"Program Files" / L"Velmora";
  fs::create_directories(programFolder);
  const std::string program = Utf8Path(programFolder / L"velmora.exe");
  const std::vector<std::string> system{Utf8Path(scratch.Path() / L"PROGRAM FILES")};
  for (const LogFolderChoice& choice : DefaultLogFolders(program, system)) {
    EXPECT_FALSE(IsInsideFolder(choice.Path, Utf8Path(programFolder))) << choice.Path;
  }
  const std::vector<LogFolderChoice> elsewhere = DefaultLogFolders(program, {});
  ASSERT_FALSE(elsewhere.empty());
  EXPECT_EQ(elsewhere[0].Path, Utf8Path(programFolder / L"log") + "\\");
  EXPECT_FALSE(fs::exists(programFolder / L"log"));
}

// Made-up accounts: the rule is the same for any.
constexpr const char* Us = "S-1-5-21-1-2-3-1000";
constexpr const char* Other = "S-1-5-21-1-2-3-1001";

std::string Problem(const std::string& sddl, const OurAccounts& us, bool privateOnly) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    ADD_FAILURE() << "not a descriptor: " << sddl;
    return "?";
  }
  const SecurityDescriptor owned(descriptor);
  return FolderTrustProblem(descriptor, us, privateOnly);
}

// The rule for a folder of ours with the access list `list` (null: none).
std::string ProblemOfList(ACL* list, bool privateOnly) {
  PSID owner = nullptr;
  EXPECT_TRUE(ConvertStringSidToSidA(Us, &owner));
  const SecurityDescriptor ownerOwned(owner);
  SECURITY_DESCRIPTOR descriptor{};
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorOwner(&descriptor, owner, FALSE);
  SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE);
  return FolderTrustProblem(&descriptor, OurAccounts{Us, Us}, privateOnly);
}

TEST(WindowsFolderTrust, OwnerAndAccessListRule) {
  struct Case {
    std::string_view Situation;
    std::string Sddl;
    bool PrivateOnly;
    std::string Problem;  // empty: trusted
  };
  const std::string ours = std::string("O:") + Us + "D:P(A;OICI;FA;;;" + Us + ")";
  const std::string readable = "(A;OICI;0x1200a9;;;WD)";
  const Case cases[] = {
      {"ours", ours, false, ""},
      {"ours, readable by all", ours + readable, false, ""},
      {"SYSTEM's", "O:SYD:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200a9;;;BU)", false, ""},
      {"Administrators'", "O:BAD:(A;;FA;;;BA)", false, ""},
      {"another user's", std::string("O:") + Other + "D:(A;;FA;;;" + Other + ")", false,
       std::string("it belongs to another user (") + Other + ")"},
      {"without an owner", std::string("D:(A;;FA;;;") + Us + ")", false, "it has no owner"},
      {"writable by all", ours + "(A;;FA;;;WD)", false, "other users can write to it (S-1-1-0)"},
      {"all rights for all", ours + "(A;;GA;;;WD)", false, "other users can write to it (S-1-1-0)"},
      {"users may add files", ours + "(A;;0x2;;;BU)", false,
       "other users can write to it (S-1-5-32-545)"},
      {"signed-in users may remove files", ours + "(A;;0x40;;;AU)", false,
       "other users can write to it (S-1-5-11)"},
      {"another user may change the list", ours + "(A;;WD;;;" + Other + ")", false,
       std::string("other users can write to it (") + Other + ")"},
      {"no access list", std::string("O:") + Us, false,
       "other users can write to it (no access list)"},
      {"writable by all only inside", ours + "(A;OICIIO;FA;;;WD)", false, ""},
      {"denied to all", ours + "(D;;FA;;;WD)", false, ""},
      {"owner placeholders", ours + "(A;OICI;FA;;;CO)(A;;FA;;;S-1-3-4)", false, ""},
      {"private: ours alone", ours + "(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true, ""},
      {"private: readable by all", ours + readable, true,
       "other users have access to it (S-1-1-0)"},
      {"private: readable by users only inside", ours + "(A;OICIIO;FR;;;BU)", true, ""},
      {"private: SYSTEM's", "O:SYD:(A;;FA;;;SY)", true, "it belongs to another user (S-1-5-18)"},
      {"private: Administrators'", "O:BAD:(A;;FA;;;BA)", true,
       "it belongs to another user (S-1-5-32-544)"},
      {"private: no access list", std::string("O:") + Us, true,
       "other users have access to it (no access list)"},
  };
  const OurAccounts us{Us, Us};
  for (const Case& c : cases) {
    EXPECT_EQ(Problem(c.Sddl, us, c.PrivateOnly), c.Problem) << c.Situation;
  }
  EXPECT_EQ(ProblemOfList(nullptr, false), "other users can write to it (no access list)");
  EXPECT_EQ(ProblemOfList(nullptr, true), "other users have access to it (no access list)");
  // An object entry keeps its account after the object types: whoever it names, it is not ours.
  // Made by hand: Wine adds no such entry.
  const unsigned char everybody[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};  // S-1-1-0
  const std::size_t entrySize = sizeof(ACE_HEADER) + 2 * sizeof(DWORD) + sizeof everybody;
  std::vector<unsigned char> list(sizeof(ACL) + entrySize);
  auto* acl = reinterpret_cast<ACL*>(list.data());
  acl->AclRevision = ACL_REVISION_DS;
  acl->AclSize = static_cast<WORD>(list.size());
  acl->AceCount = 1;
  auto* header = reinterpret_cast<ACE_HEADER*>(list.data() + sizeof(ACL));
  header->AceType = ACCESS_ALLOWED_OBJECT_ACE_TYPE;
  header->AceSize = static_cast<WORD>(entrySize);
  const DWORD mask = FILE_ADD_FILE;
  std::memcpy(list.data() + sizeof(ACL) + sizeof(ACE_HEADER), &mask, sizeof mask);
  // The object flags stay 0: no object types, the account follows at once.
  std::memcpy(list.data() + sizeof(ACL) + sizeof(ACE_HEADER) + 2 * sizeof(DWORD), everybody,
              sizeof everybody);
  EXPECT_EQ(ProblemOfList(acl, false), "other users can write to it (an entry of type 5)");

  // Elevated, what we make belongs to Administrators: that is ours then, also in private.
  const OurAccounts elevated{Us, std::string(AdministratorsSid)};
  EXPECT_EQ(Problem("O:BAD:P(A;;FA;;;BA)", elevated, true), "");
  EXPECT_EQ(Problem("O:SYD:P(A;;FA;;;SY)", elevated, true),
            "it belongs to another user (S-1-5-18)");
}

TEST(WindowsFolderTrust, ThePrivateDescriptorPassesThePrivateRule) {
  for (const OurAccounts& us :
       {OurAccounts{Us, Us}, OurAccounts{Us, std::string(AdministratorsSid)}, CurrentAccounts()}) {
    const SecurityDescriptor made = PrivateDescriptor(us);
    ASSERT_NE(made, nullptr) << us.User;
    char* text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
        made.get(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
    const SecurityDescriptor textOwned(text);
    // Owned by us: what makes a folder with it is its owner.
    EXPECT_EQ(Problem(std::string("O:") + us.DefaultOwner + text, us, true), "") << text;
    EXPECT_TRUE(std::string(text).starts_with("D:P")) << text;
  }
  EXPECT_EQ(PrivateDescriptor(OurAccounts{}), nullptr);
}

class WindowsLogFolderOpen : public ::testing::Test {
 protected:
  static bool Open(LogFolder& folder, const fs::path& path, std::string& refusal,
                   bool create = false, bool privateOnly = false) {
    return folder.Open({Utf8Path(path) + "\\", create, privateOnly}, refusal);
  }
  // Ours with `extraEntries` for others; `othersWrite`: they may write, which needs the list
  // set once more under Wine.
  fs::path MakeFolder(const std::string& name, const std::string& extraEntries,
                      bool othersWrite = false) {
    const fs::path path = scratch_.Path() / name;
    const std::string list = "D:P(A;OICI;FA;;;" + us_.User + ")(A;OICI;FA;;;SY)" + extraEntries;
    EXPECT_TRUE(test::MakeFolderWith(path, list));
    if (othersWrite) {
      EXPECT_TRUE(test::ReplaceAccessList(path, list));
    }
    return path;
  }
  const OurAccounts us_ = CurrentAccounts();
  ScratchFolder scratch_;
};

TEST_F(WindowsLogFolderOpen, RefusesFoldersOthersCanWriteAndPrivateOnesOthersCanRead) {
  struct Case {
    std::string_view Situation;
    std::string Entries;
    bool OthersWrite;
    bool PrivateOnly;
    std::string Refusal;
  };
  const std::string readable = "(A;OICI;0x1200a9;;;WD)";
  const Case cases[] = {
      {"ours", "", false, false, ""},
      {"readable by all", readable, false, false, ""},
      {"writable by all", "(A;OICI;FA;;;WD)", true, false, "other users can write to it (S-1-1-0)"},
      {"private, ours", "", false, true, ""},
      {"private, readable by all", readable, false, true,
       "other users have access to it (S-1-1-0)"},
  };
  int index = 0;
  for (const Case& c : cases) {
    const fs::path path = MakeFolder("log" + std::to_string(index++), c.Entries, c.OthersWrite);
    LogFolder folder;
    std::string refusal = "stale";
    EXPECT_EQ(Open(folder, path, refusal, false, c.PrivateOnly), c.Refusal.empty()) << c.Situation;
    EXPECT_EQ(refusal, c.Refusal) << c.Situation;
    EXPECT_EQ(folder.Handle() != NullHandle, c.Refusal.empty()) << c.Situation;
    EXPECT_TRUE(fs::is_empty(path)) << c.Situation;
  }
}

TEST_F(WindowsLogFolderOpen, MissingOrPlainFileIsNoRefusalAndCreatedOnlyWhenAsked) {
  std::ofstream(scratch_.Path() / "file") << "x";
  LogFolder folder;
  std::string refusal;
  EXPECT_FALSE(Open(folder, scratch_.Path() / "file", refusal, true));
  EXPECT_EQ(refusal, "");
  EXPECT_FALSE(Open(folder, scratch_.Path() / "missing", refusal));
  EXPECT_EQ(refusal, "");
  EXPECT_FALSE(fs::exists(scratch_.Path() / "missing"));

  // What is made is private, the folder and its parents too.
  EXPECT_TRUE(Open(folder, scratch_.Path() / "made" / "deeper", refusal, true)) << refusal;
  for (const fs::path& made : {scratch_.Path() / "made", scratch_.Path() / "made" / "deeper"}) {
    LogFolder again;
    EXPECT_TRUE(Open(again, made, refusal, false, true)) << Utf8Path(made) << ": " << refusal;
  }
  EXPECT_TRUE(Open(folder, scratch_.Path() / "private", refusal, true, true)) << refusal;
  EXPECT_FALSE(Open(folder, scratch_.Path() / "private" / "no" / "parents", refusal, true, true));
  EXPECT_FALSE(fs::exists(scratch_.Path() / "private" / "no"));
  EXPECT_EQ(scratch_.EntryCount(), 3U);
}

TEST_F(WindowsLogFolderOpen, TheHandleIsNotInherited) {
  LogFolder folder;
  std::string refusal;
  ASSERT_TRUE(Open(folder, scratch_.Path(), refusal)) << refusal;
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(Win32Handle(folder.Handle()), &flags));
  EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0U);
}

TEST_F(WindowsLogFolderOpen, ChecksTheFolderAJunctionLeadsToButNotInThePrivateChoice) {
  const fs::path shared = MakeFolder("shared", "(A;OICI;FA;;;WD)", true);
  const fs::path good = MakeFolder("good", "");
  if (!test::MakeJunction(scratch_.Path() / "to-shared", shared) ||
      !test::MakeJunction(scratch_.Path() / "to-good", good)) {
    GTEST_SKIP() << "this file system makes no junctions";
  }
  LogFolder folder;
  std::string refusal;
  EXPECT_FALSE(Open(folder, scratch_.Path() / "to-shared", refusal));
  EXPECT_EQ(refusal, "other users can write to it (S-1-1-0)");
  EXPECT_TRUE(Open(folder, scratch_.Path() / "to-good", refusal)) << refusal;
  BY_HANDLE_FILE_INFORMATION opened{};
  ASSERT_TRUE(GetFileInformationByHandle(Win32Handle(folder.Handle()), &opened));
  EXPECT_EQ(opened.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0U);

  EXPECT_FALSE(Open(folder, scratch_.Path() / "to-good", refusal, true, true));
  EXPECT_EQ(refusal, "it is a junction");
  EXPECT_EQ(folder.Handle(), NullHandle);
}

}  // namespace
}  // namespace velmora
