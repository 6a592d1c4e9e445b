#include <windows.h>

#include <cstdio>
#include <memory>

#include "base/wide_text.h"
#include "system/process_environment.h"

namespace velmora {
namespace {

struct EnvironmentBlockFreer {
  void operator()(wchar_t* block) const { FreeEnvironmentStringsW(block); }
};

bool UsableHandle(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace

std::string ExecutablePath() {
  // Long paths do not fit MAX_PATH; the call truncates and says so by filling the buffer.
  for (DWORD size = MAX_PATH; size <= 32768 * 2; size *= 2) {
    std::wstring buffer(size, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) {
      return {};
    }
    if (length < size) {
      buffer.resize(length);
      return Utf8FromWide(buffer);
    }
  }
  return {};
}

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> entries;
  const std::unique_ptr<wchar_t, EnvironmentBlockFreer> block(GetEnvironmentStringsW());
  if (!block) {
    return entries;
  }
  // NUL-terminated entries one after another, the last followed by an empty one.
  for (const wchar_t* entry = block.get(); *entry != L'\0';) {
    const std::wstring_view text(entry);
    entries.push_back(Utf8FromWide(text));
    entry += text.size() + 1;
  }
  return entries;
}

long CurrentProcessId() noexcept {
  return static_cast<long>(GetCurrentProcessId());
}

bool StandardOutputOpen() noexcept {
  // A windowed program starts without a console: the log set-up gives it one and opens the
  // standard streams on it. When the process already has a console, AllocConsole fails and
  // the streams that serve it stay as they are. A redirected standard output keeps the lines:
  // a new console would take the standard handles over.
  if (UsableHandle(GetStdHandle(STD_OUTPUT_HANDLE))) {
    return true;
  }
  if (AllocConsole()) {
    SetConsoleOutputCP(CP_UTF8);
    FILE* ignored = nullptr;
    _wfreopen_s(&ignored, L"CONIN$", L"r", stdin);
    _wfreopen_s(&ignored, L"CONOUT$", L"w", stdout);
    _wfreopen_s(&ignored, L"CONOUT$", L"w", stderr);
  }
  return UsableHandle(GetStdHandle(STD_OUTPUT_HANDLE));
}

void IgnoreBrokenPipeSignal() noexcept {
  // Windows has no such signal: a write to a pipe whose reader has gone simply fails.
}

}  // namespace velmora
