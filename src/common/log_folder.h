// Where the log files go: the writability test and the default log folder.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// True when `folder` exists and a fresh file "tstperm#####.tmp" (the first free five-digit
// number) can be created in it and "WriteTest" written to it. The file is created exclusively
// and never through a link, and it is removed again. Never creates the folder.
bool IsWritableFolder(const std::string& folder);

// The default log folder, ending with "/": "log" beside the executable when that folder is
// writable, else $XDG_STATE_HOME/velmora-log (default ~/.local/state/velmora-log), else
// velmora-log in the temporary folder. The chosen folder is created (mode 0700) when missing.
// Empty text when even the temporary one is not a private folder of this user.
std::string DefaultLogFolder();

}  // namespace velmora
