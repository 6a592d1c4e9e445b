// What the tests of files written whole expect of the platform.
#pragma once

#include <filesystem>
#include <string>

namespace velmora::report_test {

// The reasons for a target in a missing folder and for a target that is a folder.
std::string MissingFolderReason();
std::string FolderReason();

// Whether only our own account (and the system's) may read the file.
bool OnlyWeMayReadIt(const std::filesystem::path& file);

}  // namespace velmora::report_test
