#include <fcntl.h>
#include <unistd.h>

#include "streams/standard_streams.h"

namespace velmora {

bool KeepStandardStreamsOpen() noexcept {
  bool outputOpen = true;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) {
      continue;
    }
    if (fd == STDOUT_FILENO) {
      outputOpen = false;
    }
    // The lowest free descriptor is this one: the lower ones are open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd && opened >= 0) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  return outputOpen;
}

bool OpenConsoleOutput(bool outputWasOpen) noexcept {
  return outputWasOpen;
}

bool StandardOutputIsTerminal() noexcept {
  return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace velmora
