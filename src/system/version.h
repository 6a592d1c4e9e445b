// The four-part file version of an executable or library, read from what the build writes
// into it (see cmake/VelmoraVersionNote.cmake): an ELF note on Linux, the VERSIONINFO resource
// on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Name and type of the ELF note; its descriptor holds four 32-bit words: file version MS and LS,
// product version MS and LS (major << 16 | minor, release << 16 | build).
inline constexpr std::string_view VersionNoteSection = ".note.velmora.version";
inline constexpr std::string_view VersionNoteName = "Velmora";
inline constexpr std::uint32_t VersionNoteType = 1;

// "major.minor.release.build" of the file version words; the product version is not used.
std::string FormatFileVersion(std::uint32_t versionMS, std::uint32_t versionLS);

// The file version of `fileName` (empty: the running executable) as "a.b.c.d"; empty text
// when the file cannot be read or carries no version. Never raises.
std::string ApplicationVersion(std::string_view fileName);

}  // namespace velmora
