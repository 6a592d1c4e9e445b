#include <windows.h>

#include <memory>

#include "base/os_error.h"
#include "base/wide_text.h"

namespace velmora {
namespace {

struct LocalFreer {
  void operator()(wchar_t* text) const { LocalFree(text); }
};

}  // namespace

std::string SystemErrorText(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  // In the user's default language.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer),
      0, nullptr);
  const std::unique_ptr<wchar_t, LocalFreer> owned(buffer);
  std::wstring_view text(buffer, buffer != nullptr ? length : 0);
  // The system ends its messages with a line end, which the error's own format does not want.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) {
    text.remove_suffix(1);
  }
  return Utf8FromWide(text);
}

}  // namespace velmora
