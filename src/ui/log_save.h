// What every form's "Save log as…" shares: the entry's text and the writing of the log to the
// file the user named, whole or not at all (files/atomic_file.h). A form gives the log's text
// piece by piece; a failure comes back as the line to show, and the log keeps all it holds.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The context menu entry, the same in every form.
inline constexpr std::string_view SaveLogText = "Save log as\u2026";

// Gives `write` each piece of the log's text in turn, in UTF-8.
using LogTextWriter = std::function<void(const std::function<void(std::string_view)>& write)>;

// Creates the file at `path` (UTF-8) before anything else, so that a folder that cannot take it
// leaves the log as it was; then `writeText` writes the text and the file takes the place of
// `path`. Returns the failure's line, such as `cannot write the log "PATH": REASON`, or
// nothing when the file is saved.
std::optional<std::string> SaveLog(const std::string& path, const LogTextWriter& writeText);

}  // namespace velmora
