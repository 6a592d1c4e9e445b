#include "system/file_security_win32.h"

// winternl.h and the security headers use the types that windows.h declares.
#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include <vector>

#include "base/native_handle_win32.h"
#include "base/wide_text.h"

namespace velmora {
namespace {

// The token's entry of `kind`; empty when it cannot be read.
std::vector<unsigned char> TokenEntry(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<unsigned char> entry(size);
  if (size == 0 || !GetTokenInformation(token, kind, entry.data(), size, &size)) {
    entry.clear();
  }
  return entry;
}

}  // namespace

OurAccounts CurrentAccounts() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
    return {};
  }
  const UniqueHandle token = OwnedHandle(raw);
  OurAccounts us;
  const std::vector<unsigned char> user = TokenEntry(raw, TokenUser);
  if (!user.empty()) {
    us.User = SidText(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
  }
  const std::vector<unsigned char> owner = TokenEntry(raw, TokenOwner);
  if (!owner.empty()) {
    us.DefaultOwner = SidText(reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner);
  }
  return us;
}

SecurityDescriptor SecurityOf(HANDLE handle) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(handle, SE_FILE_OBJECT,
                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return nullptr;
  }
  return SecurityDescriptor(descriptor);
}

std::string SidText(PSID sid) {
  char* text = nullptr;
  if (sid == nullptr || !ConvertSidToStringSidA(sid, &text)) {
    return {};
  }
  const std::unique_ptr<char, LocalFreer> owned(text);
  return text;
}

std::string OwnerOf(PSECURITY_DESCRIPTOR descriptor) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (descriptor == nullptr || !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted)) {
    return {};
  }
  return SidText(owner);
}

SecurityDescriptor PrivateDescriptor(const OurAccounts& us) {
  if (us.User.empty()) {
    return nullptr;
  }
  // P: nothing taken from the parent; OICI: files and folders made inside get the same list.
  std::string text = "D:P(A;OICI;FA;;;" + us.User + ")";
  if (!us.DefaultOwner.empty() && us.DefaultOwner != us.User) {
    text += "(A;OICI;FA;;;" + us.DefaultOwner + ")";
  }
  text += "(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return nullptr;
  }
  return SecurityDescriptor(descriptor);
}

UniqueHandle OpenInFolder(HANDLE folder, std::string_view name, const InFolderOpen& how,
                          DWORD& error) {
  std::wstring wide = WideFromUtf8(name);
  constexpr std::size_t LongestName = 32767;
  if (wide.empty() || wide.size() > LongestName) {
    error = ERROR_INVALID_NAME;
    return UniqueHandle();
  }
  UNICODE_STRING objectName{};
  objectName.Buffer = wide.data();
  objectName.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  objectName.MaximumLength = objectName.Length;
  // Relative to the folder's handle, as openat is to a descriptor. No OBJ_INHERIT: child
  // processes never get the handle.
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.RootDirectory = folder;
  attributes.ObjectName = &objectName;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  attributes.SecurityDescriptor = how.Security;
  IO_STATUS_BLOCK status{};
  HANDLE opened = nullptr;
  const NTSTATUS result = NtCreateFile(
      &opened, how.Access | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL,
      how.Share, how.Disposition,
      how.Options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (result < 0) {
    error = RtlNtStatusToDosError(result);
    return UniqueHandle();
  }
  error = ERROR_SUCCESS;
  return OwnedHandle(opened);
}

bool ReadAttributes(HANDLE handle, FILE_ATTRIBUTE_TAG_INFO& attributes) {
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &attributes,
                                      sizeof attributes) != FALSE;
}

std::string ReparsePointText(DWORD tag) {
  switch (tag) {
    case IO_REPARSE_TAG_SYMLINK:
      return "it is a symbolic link";
    case IO_REPARSE_TAG_MOUNT_POINT:
      return "it is a junction";
    default:
      return "it is a reparse point";
  }
}

}  // namespace velmora
