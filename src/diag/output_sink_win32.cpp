#include <windows.h>

#include "diag/output_sink.h"
#include "exec/os_error.h"

namespace velmora {
namespace {

// The handle is looked up at every write: the log set-up may give the process its console
// after the sink was made.
class StandardHandleSink final : public OutputSink {
 public:
  void Write(std::string_view text) override {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
      ThrowOSError(ERROR_INVALID_HANDLE);
    }
    while (!text.empty()) {
      const DWORD chunk = text.size() < MAXDWORD ? static_cast<DWORD>(text.size()) : MAXDWORD;
      DWORD written = 0;
      if (!WriteFile(output, text.data(), chunk, &written, nullptr)) {
        ThrowOSError(GetLastError());
      }
      if (written == 0) {
        ThrowOSError(ERROR_WRITE_FAULT);
      }
      text.remove_prefix(written);
    }
  }
};

}  // namespace

std::shared_ptr<OutputSink> StandardOutputSink() {
  return std::make_shared<StandardHandleSink>();
}

}  // namespace velmora
