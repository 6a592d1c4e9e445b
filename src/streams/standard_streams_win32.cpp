#include <windows.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string_view>
#include <utility>

#include "streams/output_sink.h"
#include "streams/standard_streams.h"

namespace velmora {
namespace {

bool UsableHandle(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Unbuffered writes to one of the process's standard handles, through its sink (a console gets
// UTF-16). A failed write fails the stream's output, as a C stream's would.
class StandardHandleBuffer final : public std::streambuf {
 public:
  explicit StandardHandleBuffer(std::shared_ptr<OutputSink> sink) : sink_(std::move(sink)) {}

 protected:
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    try {
      sink_->Write(std::string_view(text, static_cast<std::size_t>(size)));
      return size;
    } catch (const std::exception&) {
      return 0;
    }
  }

  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    const char character = traits_type::to_char_type(c);
    return xsputn(&character, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::shared_ptr<OutputSink> sink_;
};

// The buffers serve the streams until the process ends.
StandardHandleBuffer& OutputBuffer() {
  static StandardHandleBuffer output(StandardOutputSink());
  return output;
}

StandardHandleBuffer& ErrorBuffer() {
  static StandardHandleBuffer error(StandardErrorSink());
  return error;
}

// The C stream on the console, for the C code's lines, where it can be reopened: one that had
// no descriptor cannot always be (Wine's run-time library refuses). The C++ stream writes to
// the standard handle, which is on the console by now.
void OpenCStreamOnConsole(std::ostream& stream, FILE* cStream) {
  stream.clear();
  FILE* reopened = nullptr;
  if (_wfreopen_s(&reopened, L"CONOUT$", L"w", cStream) == 0 && reopened != nullptr) {
    // Unbuffered: on a console a line must show when it is written.
    std::setvbuf(reopened, nullptr, _IONBF, 0);
  }
}

}  // namespace

// A GUI-subsystem program gets no console: its standard handles are those it was started with
// (redirected ones) or none. None is left as it is: a write to a missing handle fails, and no
// later handle can take a standard one's place. The C++ streams write through the sinks from
// now on, so that their lines end as the rest of the program's do.
bool KeepStandardStreamsOpen() noexcept {
  std::cout.rdbuf(&OutputBuffer());
  std::cerr.rdbuf(&ErrorBuffer());
  return UsableHandle(GetStdHandle(STD_OUTPUT_HANDLE));
}

// The handles are looked at now, not at the start: the log set-up may have given the process a
// console of its own since, with its streams on it.
bool OpenConsoleOutput(bool /*outputWasOpen*/) noexcept {
  if (UsableHandle(GetStdHandle(STD_OUTPUT_HANDLE))) {
    return true;
  }
  const bool errorWasOpen = UsableHandle(GetStdHandle(STD_ERROR_HANDLE));
  // A process that is attached already (Wine attaches a windowed child to its parent's
  // console) has that console to write to, but no standard handles on it.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
    return false;
  }
  if (!UsableHandle(GetStdHandle(STD_OUTPUT_HANDLE))) {
    // Readable too: the console's mode and width are asked on it. The standard handle table
    // holds it until the process ends.
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (!UsableHandle(console)) {
      return false;
    }
    SetStdHandle(STD_OUTPUT_HANDLE, console);
  }
  if (!errorWasOpen && !UsableHandle(GetStdHandle(STD_ERROR_HANDLE))) {
    SetStdHandle(STD_ERROR_HANDLE, GetStdHandle(STD_OUTPUT_HANDLE));
  }
  OpenCStreamOnConsole(std::cout, stdout);
  if (!errorWasOpen) {
    OpenCStreamOnConsole(std::cerr, stderr);
  }
  return true;
}

bool StandardOutputIsTerminal() noexcept {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace velmora
