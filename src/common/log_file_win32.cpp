#include <windows.h>

#include "common/log_file.h"
#include "common/wide_text.h"
#include "exec/os_error.h"

namespace velmora {

bool LogFile::Open(const std::string& path, std::string& error) {
  // Opened as it is, link or not, so that a link is seen and refused rather than followed.
  // The handle is not inheritable: child processes never get the log.
  UniqueHandle file(reinterpret_cast<NativeHandle>(
      CreateFileW(WideFromUtf8(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
  if (!file.Valid()) {
    error = SystemErrorText(GetLastError());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(file.Get()), &information)) {
    error = SystemErrorText(GetLastError());
    return false;
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = SystemErrorText(ERROR_CANT_ACCESS_FILE);
    return false;
  }
  file_ = std::move(file);
  return true;
}

void LogFile::Write(std::string_view text) noexcept {
  while (file_.Valid() && !text.empty()) {
    const DWORD chunk = text.size() < MAXDWORD ? static_cast<DWORD>(text.size()) : MAXDWORD;
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(file_.Get()), text.data(), chunk, &written, nullptr) ||
        written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

}  // namespace velmora
