// Opened files and folders on Windows, for the log's checks: who this process is, the owner and
// access list of an opened object, the private descriptor of what the log makes, and opening a
// name inside an opened folder, the counterpart of openat. Windows build only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/native_handle.h"

namespace velmora {

inline constexpr std::string_view SystemSid = "S-1-5-18";
inline constexpr std::string_view AdministratorsSid = "S-1-5-32-544";

// This process's accounts as SID texts: its user, and the owner that what it creates is given
// (the user, or Administrators when elevated).
struct OurAccounts {
  std::string User;
  std::string DefaultOwner;

  bool Include(std::string_view sid) const {
    return !sid.empty() && (sid == User || sid == DefaultOwner);
  }
};

// Empty texts when the process token cannot be read: then nothing counts as ours.
OurAccounts CurrentAccounts();

struct LocalFreer {
  void operator()(void* memory) const noexcept { LocalFree(memory); }
};
// A security descriptor made by the system (LocalAlloc memory).
using SecurityDescriptor = std::unique_ptr<void, LocalFreer>;

// The owner and access list of the object `handle` was opened on (with READ_CONTROL); null
// when they cannot be read.
SecurityDescriptor SecurityOf(HANDLE handle);

// The text of `sid` ("S-1-5-18"); empty for none.
std::string SidText(PSID sid);

// The owner's SID text; empty when the descriptor names none.
std::string OwnerOf(PSECURITY_DESCRIPTOR descriptor);

// Full access for our accounts, SYSTEM and Administrators alone, not taken from the parent and
// passed on to what is made inside: the Windows form of mode 0700 and 0600. Null when it cannot
// be made.
SecurityDescriptor PrivateDescriptor(const OurAccounts& us);

// How OpenInFolder opens a name: the NtCreateFile access, sharing, disposition and options,
// and the descriptor a new file gets (null: the parent's inherited one).
struct InFolderOpen {
  ACCESS_MASK Access = 0;
  ULONG Share = 0;
  ULONG Disposition = 0;
  ULONG Options = 0;
  PSECURITY_DESCRIPTOR Security = nullptr;
};

// Opens or makes `name` inside the folder `folder` is open on, wherever that folder is now,
// with synchronous access. When `name` is a reparse point, the reparse point itself is opened,
// never what it leads to. The handle is not inheritable. On failure it is not valid and `error`
// holds the Windows error code.
UniqueHandle OpenInFolder(HANDLE folder, std::string_view name, const InFolderOpen& how,
                          DWORD& error);

// Attributes and reparse tag of an opened object; false when they cannot be read.
bool ReadAttributes(HANDLE handle, FILE_ATTRIBUTE_TAG_INFO& attributes);

// A refusal's words for a reparse point with `tag`: "it is a symbolic link", "it is a
// junction", or "it is a reparse point".
std::string ReparsePointText(DWORD tag);

}  // namespace velmora
