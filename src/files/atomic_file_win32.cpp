// The Windows report file: a new file with the private descriptor (our accounts, SYSTEM and
// Administrators only) beside the target, flushed, then moved over the target.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "base/native_handle_win32.h"
#include "base/wide_text.h"
#include "files/atomic_file.h"
#include "system/file_security_win32.h"
#include "system/secure_random.h"

namespace velmora {
namespace {

// Where the name begins: after the last separator or drive colon.
std::size_t NameStart(const std::string& path) {
  const auto separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

std::string RandomSuffix() {
  std::array<unsigned char, 6> bytes{};
  if (!FillSecureRandom(bytes)) {
    bytes.fill(0);
  }
  std::string text;
  for (const unsigned char byte : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    text += hex;
  }
  return text;
}

}  // namespace

AtomicFile::AtomicFile(std::string target, std::string failure)
    : target_(std::move(target)), failure_(std::move(failure)) {
  if (target_.empty()) {
    Fail("no file name given");
  }
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(target_).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Fail("it is a folder");
  }
  const std::size_t nameStart = NameStart(target_);
  const SecurityDescriptor privateDescriptor = PrivateDescriptor(CurrentAccounts());
  SECURITY_ATTRIBUTES security{sizeof security, privateDescriptor.get(), FALSE};
  // A name taken by chance is tried again with another one.
  for (int attempt = 0;; ++attempt) {
    std::string name =
        target_.substr(0, nameStart) + "." + target_.substr(nameStart) + "." + RandomSuffix();
    const HANDLE file = CreateFileW(WideFromUtf8(name).c_str(), GENERIC_WRITE, 0, &security,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      file_ = OwnedHandle(file);
      temporary_ = std::move(name);
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt == 9) {
      Fail(static_cast<int>(error));
    }
  }
}

AtomicFile::~AtomicFile() {
  if (!committed_) {
    file_.Reset();
    DeleteFileW(WideFromUtf8(temporary_).c_str());
  }
}

void AtomicFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
    DWORD written = 0;
    if (!WriteFile(Win32Handle(file_.Get()), bytes.data(), chunk, &written, nullptr)) {
      Fail(static_cast<int>(GetLastError()));
    }
    bytes.remove_prefix(written);
  }
}

void AtomicFile::Commit() {
  if (!FlushFileBuffers(Win32Handle(file_.Get()))) {
    Fail(static_cast<int>(GetLastError()));
  }
  file_.Reset();
  if (!MoveFileExW(WideFromUtf8(temporary_).c_str(), WideFromUtf8(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Fail(static_cast<int>(GetLastError()));
  }
  committed_ = true;
}

}  // namespace velmora
