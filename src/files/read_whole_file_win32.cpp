// The Windows reader of a whole file: CreateFileW and ReadFile, with the POSIX file's limit
// and reasons. The reason is an errno value, as the loader words it: the usual Windows codes
// are taken to their errno counterparts (a folder, which CreateFileW refuses with "access
// denied", to EISDIR), the others to EIO.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "base/native_handle_win32.h"
#include "base/wide_text.h"
#include "files/read_whole_file.h"
#include "files/read_whole_file_loop.h"

namespace velmora {
namespace {

int ErrnoFor(DWORD code, const std::wstring& name) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_ACCESS_DENIED: {
      const DWORD attributes = GetFileAttributesW(name.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return EISDIR;
      }
      return EACCES;
    }
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}

}  // namespace

namespace {

// `name` only words the reasons; empty for standard input.
FileReadResult ReadOpenFile(HANDLE opened, const std::wstring& name, std::string& contents,
                            std::size_t limit) {
  std::optional<std::uint64_t> knownSize;
  LARGE_INTEGER fileSize{};
  if (GetFileType(opened) == FILE_TYPE_DISK && GetFileSizeEx(opened, &fileSize)) {
    knownSize = static_cast<std::uint64_t>(fileSize.QuadPart);
  }
  return ReadGrowing(contents, knownSize, limit, [opened, &name](char* data, std::size_t size) {
    DWORD got = 0;
    if (ReadFile(opened, data, static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30U)), &got,
                 nullptr)) {
      return ReadStep{got, 0};
    }
    const DWORD error = GetLastError();
    // The end of a pipe.
    return error == ERROR_BROKEN_PIPE ? ReadStep{} : ReadStep{0, ErrnoFor(error, name)};
  });
}

}  // namespace

FileReadResult ReadWholeFile(const std::string& fileName, std::string& contents,
                             std::size_t limit) {
  contents.clear();
  const std::wstring name = WideFromUtf8(fileName);
  const HANDLE opened = CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    return {ErrnoFor(GetLastError(), name), false};
  }
  const UniqueHandle file = OwnedHandle(opened);
  return ReadOpenFile(opened, name, contents, limit);
}

FileReadResult ReadStandardInput(std::string& contents, std::size_t limit) {
  contents.clear();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return {EBADF, false};
  }
  return ReadOpenFile(input, std::wstring(), contents, limit);
}

}  // namespace velmora
