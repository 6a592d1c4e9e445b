// The log folders of the Windows build: "log" beside the executable when that folder is
// writable, else velmora-log in the user's local application-data folder, else velmora-log in
// the user's temporary folder. Paths are UTF-8 with backslashes.
#include <windows.h>
// shlobj.h uses the types that windows.h declares.
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include "common/log_folder.h"
#include "common/native_handle.h"
#include "common/paths.h"
#include "common/process_environment.h"
#include "common/wide_text.h"

namespace velmora {
namespace {

constexpr std::string_view TestText = "WriteTest";
constexpr int TestNameCount = 100000;
constexpr std::string_view FolderName = "velmora-log";

std::string WithSeparator(std::string folder) {
  if (!folder.ends_with('\\') && !folder.ends_with('/')) {
    folder += '\\';
  }
  return folder;
}

bool IsFolder(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates `folder` and its missing parents; true when it is a folder now.
bool MakeFolders(const std::string& folder) {
  for (std::size_t at = folder.find_first_of("\\/"); at != std::string::npos;
       at = folder.find_first_of("\\/", at + 1)) {
    if (at > 0 && folder[at - 1] != ':') {
      CreateDirectoryW(WideFromUtf8(folder.substr(0, at)).c_str(), nullptr);
    }
  }
  CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr);
  return IsFolder(folder);
}

struct TaskMemoryFreer {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

std::string LocalAppDataFolder() {
  wchar_t* raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &raw);
  const std::unique_ptr<wchar_t, TaskMemoryFreer> path(raw);
  return SUCCEEDED(result) && path ? Utf8FromWide(path.get()) : std::string();
}

std::string TemporaryFolder() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  const DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
  if (length == 0 || length >= buffer.size()) {
    return {};
  }
  buffer.resize(length);
  return Utf8FromWide(buffer);
}

// `name` in `parent`, made when missing; empty text when it cannot be had writable.
std::string UsableSubFolder(const std::string& parent, std::string_view name) {
  if (parent.empty()) {
    return {};
  }
  const std::string folder = WithSeparator(parent) + std::string(name);
  return MakeFolders(folder) && IsWritableFolder(folder) ? WithSeparator(folder) : std::string();
}

}  // namespace

bool IsWritableFolder(const std::string& folder) {
  const std::string prefix = WithSeparator(folder) + "tstperm";
  for (int number = 0; number < TestNameCount; ++number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05d", number);
    const std::wstring name = WideFromUtf8(prefix + digits + ".tmp");
    // CREATE_NEW never opens what is already there, a link included.
    UniqueHandle file(reinterpret_cast<NativeHandle>(CreateFileW(
        name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file.Valid()) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        continue;
      }
      return false;
    }
    DWORD written = 0;
    const bool wrote = WriteFile(reinterpret_cast<HANDLE>(file.Get()), TestText.data(),
                                 static_cast<DWORD>(TestText.size()), &written, nullptr) &&
                       written == TestText.size();
    file.Reset();
    DeleteFileW(name.c_str());
    return wrote;
  }
  return false;
}

std::string DefaultLogFolder() {
  const std::string executableFolder(FolderPart(ExecutablePath()));
  if (!executableFolder.empty() && IsWritableFolder(executableFolder)) {
    if (std::string folder = UsableSubFolder(executableFolder, "log"); !folder.empty()) {
      return folder;
    }
  }
  if (std::string folder = UsableSubFolder(LocalAppDataFolder(), FolderName); !folder.empty()) {
    return folder;
  }
  const std::string temporary = TemporaryFolder();
  if (temporary.empty()) {
    return {};
  }
  const std::string folder = WithSeparator(temporary) + std::string(FolderName);
  return MakeFolders(folder) ? WithSeparator(folder) : std::string();
}

}  // namespace velmora
