// Test helpers of the Windows log folder and file tests: the shared scratch folder, a folder's
// access list from its SDDL text, and a junction where the system can make one.
#pragma once

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace velmora::test {

namespace fs = std::filesystem;

// Makes the folder `path` with the access list of `sddl` ("D:P(A;;FA;;;WD)"); false when the
// system refuses.
inline bool MakeFolderWith(const fs::path& path, const std::string& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const BOOL made = CreateDirectoryW(path.c_str(), &attributes);
  LocalFree(descriptor);
  return made != FALSE;
}

// Replaces the access list of `path` by the one of `sddl`. Wine turns a list into mode bits:
// those of a new folder lose what the umask takes away, those set here do not (but a list
// without an entry for everybody still leaves them read access there).
inline bool ReplaceAccessList(const fs::path& path, const std::string& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return false;
  }
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  ACL* list = nullptr;
  std::wstring name = path.wstring();
  const bool replaced =
      GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) &&
      SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, list, nullptr) == ERROR_SUCCESS;
  LocalFree(descriptor);
  return replaced;
}

// Makes `link` a junction to the folder `target`; false where the file system has none (Wine
// has no reparse points).
inline bool MakeJunction(const fs::path& link, const fs::path& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) {
    return false;
  }
  const HANDLE folder =
      CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    RemoveDirectoryW(link.c_str());
    return false;
  }
  // The mount-point form of REPARSE_DATA_BUFFER: the target's NT name, then an empty
  // display name.
  const std::wstring substitute = L"\\??\\" + target.wstring();
  const std::size_t nameBytes = (substitute.size() + 1) * sizeof(wchar_t);
  constexpr std::size_t HeaderBytes = 8;
  constexpr std::size_t OffsetsBytes = 8;
  std::vector<unsigned char> buffer(HeaderBytes + OffsetsBytes + nameBytes + sizeof(wchar_t));
  const auto put16 = [&buffer](std::size_t at, std::size_t value) {
    const auto word = static_cast<WORD>(value);
    std::memcpy(buffer.data() + at, &word, sizeof word);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, sizeof tag);
  put16(4, buffer.size() - HeaderBytes);
  put16(8, 0);
  put16(10, substitute.size() * sizeof(wchar_t));
  put16(12, nameBytes);
  put16(14, 0);
  std::memcpy(buffer.data() + HeaderBytes + OffsetsBytes, substitute.c_str(), nameBytes);
  DWORD returned = 0;
  const BOOL made =
      DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                      static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
  CloseHandle(folder);
  if (!made) {
    RemoveDirectoryW(link.c_str());
  }
  return made != FALSE;
}

}  // namespace velmora::test
