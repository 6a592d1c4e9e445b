#include <windows.h>

#include "base/native_handle_win32.h"
#include "base/os_error.h"
#include "support/file_reasons.h"
#include "system/file_security_win32.h"

namespace velmora::report_test {

std::string MissingFolderReason() {
  return SystemErrorText(ERROR_PATH_NOT_FOUND);
}

std::string FolderReason() {
  return "it is a folder";
}

// Every entry of the file's access list that allows anything is for one of our accounts,
// SYSTEM or Administrators.
bool OnlyWeMayReadIt(const std::filesystem::path& file) {
  const UniqueHandle opened = OwnedHandle(
      CreateFileW(file.c_str(), READ_CONTROL, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  const SecurityDescriptor security = SecurityOf(Win32Handle(opened.Get()));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  if (!security || !GetSecurityDescriptorDacl(security.get(), &present, &list, &defaulted) ||
      !present || list == nullptr) {
    return false;
  }
  const OurAccounts us = CurrentAccounts();
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(list, i, &entry)) {
      return false;
    }
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      continue;
    }
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    const std::string sid = SidText(&allowed->SidStart);
    if (!us.Include(sid) && sid != SystemSid && sid != AdministratorsSid) {
      return false;
    }
  }
  return true;
}

}  // namespace velmora::report_test
