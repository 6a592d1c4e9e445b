#include <sys/stat.h>

#include "support/file_reasons.h"

namespace velmora::report_test {

std::string MissingFolderReason() {
  return "No such file or directory";
}

std::string FolderReason() {
  return "Is a directory";
}

bool OnlyWeMayReadIt(const std::filesystem::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 && (status.st_mode & 0777U) == 0600U;
}

}  // namespace velmora::report_test
