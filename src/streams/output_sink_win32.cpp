#include <windows.h>

#include <atomic>
#include <string>

#include "base/os_error.h"
#include "base/wide_text.h"
#include "streams/line_ends.h"
#include "streams/output_sink.h"

namespace velmora {
namespace {

// Writes `units` of type Unit through `write` until all are written.
template <typename Unit, typename Call>
void WriteAll(std::basic_string_view<Unit> units, Call write) {
  while (!units.empty()) {
    const DWORD chunk = units.size() < MAXDWORD ? static_cast<DWORD>(units.size()) : MAXDWORD;
    DWORD written = 0;
    if (!write(units.data(), chunk, &written)) {
      ThrowOSError(GetLastError());
    }
    if (written == 0) {
      ThrowOSError(ERROR_WRITE_FAULT);
    }
    units.remove_prefix(written);
  }
}

// The handle is looked up at every write: the log set-up may give the process its console
// after the sink was made.
class StandardHandleSink final : public OutputSink {
 public:
  explicit StandardHandleSink(DWORD standardHandle) : standardHandle_(standardHandle) {}

  void Write(std::string_view text) override {
    const HANDLE output = GetStdHandle(standardHandle_);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
      ThrowOSError(ERROR_INVALID_HANDLE);
    }
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) {
      // The console would read the bytes in its own code page.
      const std::wstring wide = WideFromUtf8(text);
      WriteAll(std::wstring_view(wide), [output](const wchar_t* units, DWORD size, DWORD* done) {
        return WriteConsoleW(output, units, size, done, nullptr);
      });
      return;
    }
    // A file or a pipe: every line the program writes there ends as Windows' tools end theirs.
    const bool afterCr =
        text.empty() ? endedInCr_.load() : endedInCr_.exchange(text.back() == '\r');
    const std::string ended = WithCrLfLineEnds(text, afterCr);
    WriteAll(std::string_view(ended), [output](const char* bytes, DWORD size, DWORD* done) {
      return WriteFile(output, bytes, size, done, nullptr);
    });
  }

 private:
  DWORD standardHandle_;
  // Whether the last bytes written ended in CR: a stream may write CR and LF apart.
  std::atomic<bool> endedInCr_{false};
};

}  // namespace

// One sink per standard handle: every writer of a handle shares the state of its line end.
std::shared_ptr<OutputSink> StandardOutputSink() {
  static const auto sink = std::make_shared<StandardHandleSink>(STD_OUTPUT_HANDLE);
  return sink;
}

std::shared_ptr<OutputSink> StandardErrorSink() {
  static const auto sink = std::make_shared<StandardHandleSink>(STD_ERROR_HANDLE);
  return sink;
}

}  // namespace velmora
