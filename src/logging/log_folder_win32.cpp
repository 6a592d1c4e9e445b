// The log folders of the Windows build: "log" beside the executable when that folder is
// writable, velmora-log in the user's local application-data folder, velmora-log in the user's
// temporary folder. Paths are UTF-8 with backslashes.
#include "logging/log_folder_win32.h"

// shlobj.h uses the types that windows.h declares.
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "base/ascii_text.h"
#include "base/native_handle_win32.h"
#include "base/paths.h"
#include "base/wide_text.h"
#include "logging/log_folder.h"
#include "system/process_environment.h"

namespace velmora {
namespace {

constexpr std::string_view TestText = "WriteTest";
constexpr int TestNameCount = 100000;
constexpr std::string_view FolderName = "velmora-log";

// Entries for these grant nothing to anybody untrusted: the owner's own rights, and a
// placeholder that only means something in an inherited entry.
constexpr std::string_view CreatorOwnerSid = "S-1-3-0";
constexpr std::string_view OwnerRightsSid = "S-1-3-4";

// What lets an account add, remove or rename files in a folder, or take the folder over.
constexpr ACCESS_MASK WriteRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                    DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string WithSeparator(std::string folder) {
  if (folder.empty() || !IsSeparator(folder.back())) {
    folder += '\\';
  }
  return folder;
}

// `path` without its closing separators, but a drive's root keeps its own ("C:\").
std::string WithoutSeparator(std::string path) {
  while (path.size() > 1 && IsSeparator(path.back()) && path[path.size() - 2] != ':') {
    path.pop_back();
  }
  return path;
}

bool IsTrustedOwner(std::string_view sid, const OurAccounts& us, bool privateOnly) {
  return us.Include(sid) || (!privateOnly && (sid == SystemSid || sid == AdministratorsSid));
}

bool IsTrustedEntry(std::string_view sid, const OurAccounts& us) {
  return us.Include(sid) || sid == SystemSid || sid == AdministratorsSid ||
         sid == CreatorOwnerSid || sid == OwnerRightsSid;
}

bool IsDenyEntry(BYTE type) {
  return type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
         type == ACCESS_DENIED_CALLBACK_ACE_TYPE || type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
}

// Who the first entry of `list` that grants somebody untrusted any of `rights` on the folder
// itself names; empty when there is none.
std::string UntrustedGrantee(const ACL& list, ACCESS_MASK rights, const OurAccounts& us) {
  for (DWORD index = 0; index < list.AceCount; ++index) {
    void* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(&list), index, &entry)) {
      return "an unreadable entry";
    }
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if ((header->AceFlags & INHERIT_ONLY_ACE) != 0 || IsDenyEntry(header->AceType)) {
      continue;
    }
    // Every kind of entry has its mask right after the header.
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if ((allowed->Mask & rights) == 0) {
      continue;
    }
    // Object entries keep their SID further on; any entry not plainly for a trusted account
    // counts as one for somebody else.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
        header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) {
      return "an entry of type " + std::to_string(header->AceType);
    }
    const std::string sid = SidText(const_cast<DWORD*>(&allowed->SidStart));
    if (!IsTrustedEntry(sid, us)) {
      return sid.empty() ? std::string("an unreadable entry") : sid;
    }
  }
  return {};
}

// Creates `folder` with `security` (null: what its parent passes on).
void MakeFolder(const std::string& folder, PSECURITY_DESCRIPTOR security) {
  SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
  CreateDirectoryW(WideFromUtf8(folder).c_str(), security != nullptr ? &attributes : nullptr);
}

// Creates `folder` and its missing parents; a drive's or share's root is never tried.
void MakeFolders(const std::string& folder, PSECURITY_DESCRIPTOR security) {
  for (std::size_t at = folder.find_first_of("\\/"); at != std::string::npos;
       at = folder.find_first_of("\\/", at + 1)) {
    if (at > 0 && folder[at - 1] != ':' && !IsSeparator(folder[at - 1])) {
      MakeFolder(folder.substr(0, at), security);
    }
  }
  MakeFolder(folder, security);
}

// A handle on the folder itself that reads neither its entries nor its data, so a folder we
// may write but not list still serves; the files are then made relative to it. Others may
// still rename or remove the folder: what is made goes into the folder this handle is on.
UniqueHandle OpenFolder(const std::string& path, bool followLink) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  return OwnedHandle(CreateFileW(WideFromUtf8(path).c_str(),
                                 FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, flags, nullptr));
}

bool IsWritableOpenFolder(HANDLE folder, PSECURITY_DESCRIPTOR security) {
  // Made exclusively, so nothing that is there already (a link included) is opened, and
  // removed when closed, so no other file of that name can be removed in its place.
  InFolderOpen how;
  how.Access = FILE_WRITE_DATA | DELETE;
  how.Disposition = FILE_CREATE;
  how.Options = FILE_NON_DIRECTORY_FILE | FILE_DELETE_ON_CLOSE;
  how.Security = security;
  for (int number = 0; number < TestNameCount; ++number) {
    char name[24];
    std::snprintf(name, sizeof name, "tstperm%05d.tmp", number);
    DWORD error = ERROR_SUCCESS;
    const UniqueHandle file = OpenInFolder(folder, name, how, error);
    if (!file.Valid()) {
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        continue;
      }
      return false;
    }
    DWORD written = 0;
    return WriteFile(Win32Handle(file.Get()), TestText.data(), static_cast<DWORD>(TestText.size()),
                     &written, nullptr) &&
           written == TestText.size();
  }
  return false;
}

struct TaskMemoryFreer {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};

std::string KnownFolder(const KNOWNFOLDERID& id) {
  wchar_t* raw = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, 0, nullptr, &raw);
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

}  // namespace

std::string FolderTrustProblem(PSECURITY_DESCRIPTOR descriptor, const OurAccounts& us,
                               bool privateOnly) {
  const std::string owner = OwnerOf(descriptor);
  if (!IsTrustedOwner(owner, us, privateOnly)) {
    return owner.empty() ? std::string("it has no owner")
                         : "it belongs to another user (" + owner + ")";
  }
  const std::string problem =
      privateOnly ? "other users have access to it" : "other users can write to it";
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  ACL* list = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present ||
      list == nullptr) {
    // No access list at all lets everybody do everything.
    return problem + " (no access list)";
  }
  const std::string grantee =
      UntrustedGrantee(*list, privateOnly ? ~ACCESS_MASK{0} : WriteRights, us);
  return grantee.empty() ? std::string() : problem + " (" + grantee + ")";
}

bool IsWritableFolder(const std::string& folder) {
  const UniqueHandle opened = OpenFolder(WithoutSeparator(folder), true);
  const SecurityDescriptor security = PrivateDescriptor(CurrentAccounts());
  return opened.Valid() && IsWritableOpenFolder(Win32Handle(opened.Get()), security.get());
}

std::vector<std::string> SystemProgramFolders() {
  std::vector<std::string> folders;
  for (const KNOWNFOLDERID& id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86,
                                  FOLDERID_ProgramFilesX64, FOLDERID_Windows}) {
    if (std::string folder = KnownFolder(id); !folder.empty()) {
      folders.push_back(std::move(folder));
    }
  }
  return folders;
}

bool IsInsideFolder(std::string_view path, std::string_view folder) {
  const auto same = [](char a, char b) {
    const auto slash = [](char c) { return c == '/' ? '\\' : AsciiLower(c); };
    return slash(a) == slash(b);
  };
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) {
    folder.remove_suffix(1);
  }
  if (folder.empty() || path.size() < folder.size() ||
      !std::equal(folder.begin(), folder.end(), path.begin(), same)) {
    return false;
  }
  return path.size() == folder.size() || path[folder.size()] == '\\' || path[folder.size()] == '/';
}

std::vector<LogFolderChoice> DefaultLogFolders(std::string_view executablePath,
                                               std::span<const std::string> systemFolders) {
  std::vector<LogFolderChoice> choices;
  const std::string executableFolder(FolderPart(executablePath));
  if (!executableFolder.empty() && !IsInsideAnyFolder(executableFolder, systemFolders) &&
      IsWritableFolder(executableFolder)) {
    choices.push_back({WithSeparator(executableFolder) + "log\\", true, false});
  }
  if (const std::string appData = KnownFolder(FOLDERID_LocalAppData); !appData.empty()) {
    choices.push_back({WithSeparator(appData) + std::string(FolderName) + "\\", true, false});
  }
  // Usually the user's own, but TMP may name a folder that others share.
  if (const std::string temporary = TemporaryFolder(); !temporary.empty()) {
    choices.push_back({WithSeparator(temporary) + std::string(FolderName) + "\\", true, true});
  }
  return choices;
}

std::vector<LogFolderChoice> DefaultLogFolders() {
  return DefaultLogFolders(ExecutablePath(), SystemProgramFolders());
}

bool LogFolder::Open(const LogFolderChoice& choice, std::string& refusal) {
  refusal.clear();
  folder_.Reset();
  const std::string path = WithoutSeparator(choice.Path);
  const OurAccounts us = CurrentAccounts();
  const SecurityDescriptor privateSecurity = PrivateDescriptor(us);
  if (choice.Create) {
    // In a shared temporary folder only the last step may be made: its parent is not ours.
    if (choice.PrivateOnly) {
      MakeFolder(path, privateSecurity.get());
    } else {
      MakeFolders(path, privateSecurity.get());
    }
  }
  UniqueHandle opened = OpenFolder(path, !choice.PrivateOnly);
  if (!opened.Valid()) {
    return false;
  }
  const auto handle = Win32Handle(opened.Get());
  FILE_ATTRIBUTE_TAG_INFO attributes{};
  if (!ReadAttributes(handle, attributes)) {
    return false;
  }
  // Opened as it is: a link or junction is seen here, not followed.
  if (choice.PrivateOnly && (attributes.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    refusal = ReparsePointText(attributes.ReparseTag);
    return false;
  }
  if ((attributes.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  const SecurityDescriptor security = SecurityOf(handle);
  refusal = security ? FolderTrustProblem(security.get(), us, choice.PrivateOnly)
                     : std::string("its owner and access list cannot be read");
  if (!refusal.empty() || !IsWritableOpenFolder(handle, privateSecurity.get())) {
    return false;
  }
  folder_ = std::move(opened);
  return true;
}

}  // namespace velmora
