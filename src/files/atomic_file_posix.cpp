#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "files/atomic_file.h"

namespace velmora {
namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

AtomicFile::AtomicFile(std::string target, std::string failure)
    : target_(std::move(target)), failure_(std::move(failure)) {
  if (target_.empty()) {
    Fail("no file name given");
  }
  struct stat status {};
  if (::stat(target_.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    Fail(EISDIR);
  }
  const auto slash = target_.rfind('/');
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  const std::string folder = FolderOf(target_);
  std::string pattern = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
  // mkostemp opens with O_EXCL and mode 0600.
  const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) {
    Fail(errno);
  }
  file_.Reset(descriptor);
  temporary_ = std::move(pattern);
}

AtomicFile::~AtomicFile() {
  if (!committed_) {
    file_.Reset();
    ::unlink(temporary_.c_str());
  }
}

void AtomicFile::Write(std::string_view bytes) {
  const auto descriptor = static_cast<int>(file_.Get());
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void AtomicFile::Commit() {
  if (::fsync(static_cast<int>(file_.Get())) != 0) {
    Fail(errno);
  }
  // A failed close can be the first sign of a lost write on some file systems.
  if (::close(static_cast<int>(file_.Release())) != 0) {
    Fail(errno);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
  }
  committed_ = true;
  // The rename itself reaches the disk with the folder; the file is in place either way.
  const UniqueHandle folder(::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Valid()) {
    ::fsync(static_cast<int>(folder.Get()));
  }
}

}  // namespace velmora
