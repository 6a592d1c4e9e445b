#include <sys/stat.h>

#include "files/folder_exists.h"

namespace velmora {

bool FolderExists(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    return false;
  }
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace velmora
