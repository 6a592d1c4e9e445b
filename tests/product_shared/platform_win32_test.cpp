// The Windows platform files of the shared environment, against the real system calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "base/command_line.h"
#include "base/os_error.h"
#include "base/paths.h"
#include "base/wide_text.h"
#include "product_shared/language.h"
#include "system/base_directory.h"
#include "system/process_environment.h"

namespace velmora {
namespace {

TEST(WindowsProcess, ExecutablePathAndEnvironment) {
  const std::string path = ExecutablePath();
  ASSERT_GE(path.size(), 3U);
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;
  EXPECT_EQ(std::string(LastComponent(path)), "product_shared_tests.exe");

  ASSERT_TRUE(SetEnvironmentVariableW(L"VELMORA_TEST_VALUE", L"caf\u00e9"));
  const std::vector<std::string> entries = EnvironmentEntries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "VELMORA_TEST_VALUE=caf\xc3\xa9"),
            entries.end());
  SetEnvironmentVariableW(L"VELMORA_TEST_VALUE", nullptr);
  EXPECT_EQ(CurrentProcessId(), static_cast<long>(GetCurrentProcessId()));
}

TEST(WindowsProcess, BaseDirectoryFromTheEnvironmentInAnyCaseElseTheExecutable) {
  SetProcessArguments(0, nullptr);
  SetEnvironmentVariableW(L"kespbasedir", nullptr);
  EXPECT_EQ(BaseDirectory(), std::string(FolderPart(ExecutablePath())) + "\\");
  ASSERT_TRUE(SetEnvironmentVariableW(L"KespBaseDir", L"E:\\base\\"));
  EXPECT_EQ(BaseDirectory(), "E:\\base\\");
  SetEnvironmentVariableW(L"KespBaseDir", nullptr);
  EXPECT_EQ(JoinPath({"D:\\data", "log"}, false, PathSeparator), "D:\\data\\log");
}

TEST(WindowsProcess, StandardOutputOfAConsoleProgramStaysAsItIs) {
  const HANDLE before = GetStdHandle(STD_OUTPUT_HANDLE);
  EXPECT_TRUE(StandardOutputOpen());
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), before);
}

TEST(WindowsLanguage, IdentifiersOfTheUsersLocale) {
  const LanguageIdentifiers ids = UserLanguageIdentifiers();
  ASSERT_EQ(ids.Short.size(), 2U);
  EXPECT_TRUE(std::islower(static_cast<unsigned char>(ids.Short[0])) &&
              std::islower(static_cast<unsigned char>(ids.Short[1])))
      << ids.Short;
  ASSERT_EQ(ids.Full.size(), 5U) << ids.Full;
  EXPECT_EQ(ids.Full.substr(0, 3), ids.Short + "_");
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(ids.Full[3])) &&
              std::isupper(static_cast<unsigned char>(ids.Full[4])))
      << ids.Full;
}

TEST(WindowsErrors, SystemTextOfACodeWithoutTheLineEnd) {
  const std::string text = SystemErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
  EXPECT_EQ(SystemErrorText(0xDEADBEEFU), "");
}

}  // namespace
}  // namespace velmora
