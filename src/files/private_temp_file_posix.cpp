#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/errors.h"
#include "base/os_error.h"
#include "files/private_temp_file.h"

namespace velmora {
namespace {

[[noreturn]] void Fail(int error, const char* what) {
  const auto code = static_cast<std::uint32_t>(error);
  throw EOSError(FormatOSErrorMessage(code, std::string(what) + SystemErrorText(code)), code);
}

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

PrivateTempFile::PrivateTempFile() {
  const std::string folder = TemporaryFolder();
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    // A file system without O_TMPFILE: a name of our own, removed at once.
    std::string name = folder + "/velmora-output-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      Fail(errno, "Unable to make a temporary file: ");
    }
    ::unlink(name.c_str());
  }
  handle_ = UniqueHandle(fd);
}

void PrivateTempFile::Append(std::string_view bytes) {
  const int fd = static_cast<int>(handle_.Get());
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(size_));
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      Fail(errno, "Unable to write a temporary file: ");
    }
    size_ += static_cast<std::uint64_t>(written);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::size_t PrivateTempFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  const int fd = static_cast<int>(handle_.Get());
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (got >= 0) {
      return static_cast<std::size_t>(got);
    }
    if (errno != EINTR) {
      Fail(errno, "Unable to read a temporary file: ");
    }
  }
}

}  // namespace velmora
