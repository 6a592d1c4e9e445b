#include "base/errors.h"

#include <atomic>

namespace velmora {
namespace {

std::atomic<ExceptionRaiseHook> RaiseHook{nullptr};

}  // namespace

void SetExceptionRaiseHook(ExceptionRaiseHook hook) noexcept {
  RaiseHook.store(hook);
}

Exception::Exception(std::string message) : message_(std::move(message)) {
  if (const ExceptionRaiseHook hook = RaiseHook.load()) {
    logNumber_ = hook(*this);
  }
}

std::string FormatOSErrorMessage(std::uint32_t code, const std::string& text) {
  if (code == 0) {
    return "An operating system call failed.";
  }
  return "System error, (OS Code " + std::to_string(static_cast<std::int32_t>(code)) + "):\r\n" +
         text;
}

}  // namespace velmora
