#include <windows.h>

#include "base/wide_text.h"
#include "streams/console.h"

namespace velmora {

int ConsoleWidth() noexcept {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const bool queried =
      output != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(output, &info) != 0;
  // The visible window's columns, not the buffer's.
  return ConsoleWidthFrom(queried, info.srWindow.Right - info.srWindow.Left + 1);
}

std::tm LocalTimeNow() noexcept {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  return local;
}

void WriteDebugOutput(const std::string& message) noexcept {
  try {
    OutputDebugStringW(WideFromUtf8(message).c_str());
  } catch (...) {
    // Only the conversion's memory can fail; the debugger output is not observed anyway.
  }
}

}  // namespace velmora
