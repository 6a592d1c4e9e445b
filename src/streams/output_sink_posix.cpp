#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "streams/output_sink.h"

namespace velmora {
namespace {

class DescriptorSink final : public OutputSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}

  void Write(std::string_view text) override {
    while (!text.empty()) {
      const ssize_t written = write(fd_, text.data(), text.size());
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        const int code = written < 0 ? errno : EIO;
        throw EOSError(FormatOSErrorMessage(static_cast<std::uint32_t>(code), std::strerror(code)),
                       static_cast<std::uint32_t>(code));
      }
      text.remove_prefix(static_cast<std::size_t>(written));
    }
  }

 private:
  int fd_;
};

}  // namespace

std::shared_ptr<OutputSink> StandardOutputSink() {
  return std::make_shared<DescriptorSink>(STDOUT_FILENO);
}

std::shared_ptr<OutputSink> StandardErrorSink() {
  return std::make_shared<DescriptorSink>(STDERR_FILENO);
}

}  // namespace velmora
