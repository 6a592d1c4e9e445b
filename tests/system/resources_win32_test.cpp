// The Windows executable's resources as the build writes them, read back from velmora.exe and
// from a fixture that carries the application's whole set.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/wide_text.h"
#include "support/scratch_folder.h"
#include "system/version.h"

namespace velmora {
namespace {

struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleOwner = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

ModuleOwner LoadAsData(const char* path) {
  return ModuleOwner(LoadLibraryExW(WideFromUtf8(path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// The bytes of one resource of `module`; empty when it has none of that name and type.
std::string ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) {
    return {};
  }
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  return data != nullptr
             ? std::string(static_cast<const char*>(data), SizeofResource(module, found))
             : std::string();
}

class VersionBlock {
 public:
  explicit VersionBlock(const char* path) {
    const std::wstring wide = WideFromUtf8(path);
    DWORD ignored = 0;
    data_.resize(GetFileVersionInfoSizeW(wide.c_str(), &ignored));
    if (data_.empty() ||
        !GetFileVersionInfoW(wide.c_str(), 0, static_cast<DWORD>(data_.size()), data_.data())) {
      data_.clear();
    }
  }
  bool Read() const { return !data_.empty(); }
  std::string Text(const std::string& field) const {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = WideFromUtf8("\\StringFileInfo\\040904E4\\" + field);
    if (!VerQueryValueW(data_.data(), key.c_str(), &value, &length) || value == nullptr) {
      return "(missing)";
    }
    std::wstring_view text(static_cast<const wchar_t*>(value), length);
    while (!text.empty() && text.back() == L'\0') {
      text.remove_suffix(1);
    }
    return Utf8FromWide(text);
  }
  template <typename Block>
  const Block* Find(const wchar_t* key) const {
    void* value = nullptr;
    UINT length = 0;
    return VerQueryValueW(data_.data(), key, &value, &length) && length >= sizeof(Block)
               ? static_cast<const Block*>(value)
               : nullptr;
  }

 private:
  std::vector<unsigned char> data_;
};

// An executable built with the application's resources, and the name its version gives.
struct Executable {
  const char* Name;
  const char* Path;
  const char* FileName;
};

void PrintTo(const Executable& executable, std::ostream* out) {
  *out << executable.FileName;
}

// "a.b.c.d" from the two words of a VS_FIXEDFILEINFO version, high word first; written out here
// rather than through FormatFileVersion, the reader's own.
std::string WordsText(DWORD ms, DWORD ls) {
  return std::to_string(HIWORD(ms)) + "." + std::to_string(LOWORD(ms)) + "." +
         std::to_string(HIWORD(ls)) + "." + std::to_string(LOWORD(ls));
}

class AppResources : public ::testing::TestWithParam<Executable> {};

TEST_P(AppResources, VersionResourceHoldsTheProgramsFields) {
  EXPECT_EQ(ApplicationVersion(GetParam().Path), VELMORA_PROJECT_VERSION);
  const VersionBlock version(GetParam().Path);
  ASSERT_TRUE(version.Read());
  const auto* fixed = version.Find<VS_FIXEDFILEINFO>(L"\\");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(WordsText(fixed->dwFileVersionMS, fixed->dwFileVersionLS), VELMORA_PROJECT_VERSION);
  EXPECT_EQ(WordsText(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
            VELMORA_PROJECT_VERSION);
  EXPECT_EQ(fixed->dwFileFlags, 0U);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  const auto* translation = version.Find<WORD[2]>(L"\\VarFileInfo\\Translation");
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ((*translation)[0], 0x0409);
  EXPECT_EQ((*translation)[1], 0x04E4);

  const std::pair<std::string, std::string> fields[] = {
      {"FileDescription", "Run your commands with fun"},
      {"InternalName", "Velmora"},
      {"ProductName", "Velmora"},
      {"FileVersion", VELMORA_PROJECT_VERSION},
      {"ProductVersion", VELMORA_PROJECT_VERSION},
      {"Comments", ""},
      {"LegalTrademarks", ""},
      {"CompanyName", "The Velmora developers"},
      {"LegalCopyright", "Copyright (C) The Velmora developers"},
      {"OriginalFilename", GetParam().FileName},
  };
  for (const auto& [field, expected] : fields) {
    EXPECT_EQ(version.Text(field), expected) << field;
  }
}

TEST_P(AppResources, ManifestAndTheGroupIconMainIcon) {
  const ModuleOwner module = LoadAsData(GetParam().Path);
  ASSERT_TRUE(module);
  const std::string manifest =
      ResourceBytes(module.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  const char* expected[] = {
      R"(<assemblyIdentity version=")" VELMORA_PROJECT_VERSION
      R"(" processorArchitecture="*" name="Velmora" type="win32"/>)",
      "<description>Run your commands with fun</description>",
      R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
      ">True</dpiAware>",
      ">false</longPathAware>",
  };
  for (const char* part : expected) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }

  // A group icon directory (reserved word, type 1, image count) and its one 14-byte entry:
  // width, height, ..., and at its end the identifier of the icon resource with the image.
  const std::string group = ResourceBytes(module.get(), L"MAINICON", MAKEINTRESOURCEW(14));
  ASSERT_EQ(group.size(), 6U + 14U);
  EXPECT_EQ(group[2], 1);
  EXPECT_EQ(group[4], 1) << "one image";
  EXPECT_EQ(group[5], 0);
  // packaging/velmora.png is 256 by 256, which the directory writes as 0.
  EXPECT_EQ(group[6], 0) << "width";
  EXPECT_EQ(group[7], 0) << "height";
  const auto imageId = static_cast<WORD>(static_cast<unsigned char>(group[18]) |
                                         static_cast<unsigned char>(group[19]) << 8);
  EXPECT_FALSE(ResourceBytes(module.get(), MAKEINTRESOURCEW(imageId), MAKEINTRESOURCEW(3)).empty());
}

const Executable executables[] = {
#ifdef VELMORA_PROGRAM
    {"Program", VELMORA_PROGRAM, "velmora.exe"},
#endif
    {"Fixture", APP_RESOURCES_FIXTURE, "app_resources_fixture.exe"},
};

std::string ExecutableName(const ::testing::TestParamInfo<Executable>& executable) {
  return executable.param.Name;
}

INSTANTIATE_TEST_SUITE_P(Executables, AppResources, ::testing::ValuesIn(executables),
                         ExecutableName);

TEST(AppFileVersion, VersionOfAFileOutsideTheAnsiCodePage) {
  namespace fs = std::filesystem;
  const test::ScratchFolder scratch;
  const fs::path folder = scratch.Path() / fs::path(L"velmora-\u03b4\u03bf\u03ba-\u7248");
  fs::create_directories(folder);
  const fs::path copy = folder / L"\u00e9t\u00e9.exe";
  fs::copy_file(VERSION_FIXTURE_NOTED, copy, fs::copy_options::overwrite_existing);
  EXPECT_EQ(ApplicationVersion(Utf8FromWide(copy.wstring())), "65535.2.0.7");
}

}  // namespace
}  // namespace velmora
