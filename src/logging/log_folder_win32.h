// The Windows rule for a log folder, on its owner and access list, apart from the folder itself
// so that any owner and list can be tried. Windows build only.
#pragma once

#include <windows.h>

#include <string>

#include "system/file_security_win32.h"

namespace velmora {

// Why the folder that `descriptor` (its owner and access list) describes may not hold the log
// files of `us`, or empty text when it may. Trusted: owned by us, SYSTEM or Administrators, and
// no entry of its access list lets anybody else add, remove or rename files in it or change its
// list or owner ("it belongs to another user (S-1-5-21-...)", "other users can write to it
// (S-1-1-0)"). Windows has no sticky bit: a folder others may only add files to is refused too.
// Deny entries are not weighed, so a refusal may be stricter than the system's own check, never
// looser. `privateOnly` asks for more: owned by us, and no entry admits anybody else at all
// ("other users have access to it (S-1-1-0)").
std::string FolderTrustProblem(PSECURITY_DESCRIPTOR descriptor, const OurAccounts& us,
                               bool privateOnly);

}  // namespace velmora
