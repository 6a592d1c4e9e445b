// Path text helpers shared by every module. Pure text handling: nothing here touches the file
// system, so the same rules hold for POSIX and Windows-style paths.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velmora {

// The separator this platform's callers pass to JoinPath.
#ifdef _WIN32
inline constexpr std::string_view PathSeparator = "\\";
#else
inline constexpr std::string_view PathSeparator = "/";
#endif

// Joins the parts in order. After every part but the last that is non-empty and does not
// already end with `separator`, `separator` is inserted; after the last part it is appended
// only when `endWithSeparator` is true. Only `separator` itself counts as already present.
std::string JoinPath(std::span<const std::string_view> parts, bool endWithSeparator,
                     std::string_view separator);
std::string JoinPath(std::initializer_list<std::string_view> parts, bool endWithSeparator,
                     std::string_view separator);

// True for "\", "/" and ":", the characters that end a folder part.
constexpr bool IsFolderSeparator(char c) {
  return c == '\\' || c == '/' || c == ':';
}

// Everything before the last folder separator of `path`. The separator is kept when it
// directly follows another separator or a drive colon (C:\x.exe gives C:\) and when it is the
// very first character (/x gives /), so a root folder stays a root. No separator: empty text.
std::string_view FolderPart(std::string_view path);

// The text after the last folder separator of `path` (all of it when there is none).
std::string_view LastComponent(std::string_view path);

}  // namespace velmora
