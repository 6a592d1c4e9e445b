#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "base/errors.h"
#include "base/native_handle_win32.h"
#include "base/os_error.h"
#include "base/wide_text.h"
#include "files/private_temp_file.h"
#include "system/file_security_win32.h"
#include "system/secure_random.h"

namespace velmora {
namespace {

[[noreturn]] void Fail(DWORD error, const char* what) {
  throw EOSError(FormatOSErrorMessage(error, std::string(what) + SystemErrorText(error)), error);
}

std::wstring RandomName() {
  std::array<unsigned char, 8> bytes{};
  if (!FillSecureRandom(bytes)) {
    bytes.fill(0);
  }
  std::wstring name = L"velmora-output-";
  for (const unsigned char byte : bytes) {
    wchar_t hex[3];
    std::swprintf(hex, 3, L"%02x", byte);
    name += hex;
  }
  return name + L".tmp";
}

// Offset and count of one call: the OVERLAPPED's offset on a handle opened for synchronous use.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32U);
  return at;
}

}  // namespace

PrivateTempFile::PrivateTempFile() {
  std::array<wchar_t, MAX_PATH + 1> folder{};
  const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length > folder.size()) {
    Fail(GetLastError(), "Unable to find the temporary folder: ");
  }
  const SecurityDescriptor privateDescriptor = PrivateDescriptor(CurrentAccounts());
  SECURITY_ATTRIBUTES security{sizeof security, privateDescriptor.get(), FALSE};
  // A name taken by chance is tried again with another one.
  for (int attempt = 0;; ++attempt) {
    const std::wstring path = std::wstring(folder.data(), length) + RandomName();
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &security, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = OwnedHandle(file);
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt == 9) {
      Fail(error, "Unable to make a temporary file: ");
    }
  }
}

void PrivateTempFile::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
    OVERLAPPED at = At(size_);
    DWORD written = 0;
    if (!WriteFile(Win32Handle(handle_.Get()), bytes.data(), size, &written, &at)) {
      Fail(GetLastError(), "Unable to write a temporary file: ");
    }
    size_ += written;
    bytes.remove_prefix(written);
  }
}

std::size_t PrivateTempFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  OVERLAPPED at = At(offset);
  DWORD got = 0;
  const auto wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30U));
  if (!ReadFile(Win32Handle(handle_.Get()), buffer, wanted, &got, &at)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) {
      return 0;
    }
    Fail(error, "Unable to read a temporary file: ");
  }
  return got;
}

}  // namespace velmora
