#include <windows.h>

#include <climits>

#include "base/wide_text.h"

namespace velmora {
namespace {

// The conversion calls take int lengths: a text of 2 GiB or more is cut there.
int CallLength(std::size_t size) {
  return size < static_cast<std::size_t>(INT_MAX) ? static_cast<int>(size) : INT_MAX;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
  const int length = CallLength(text.size());
  if (length == 0) {
    return {};
  }
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  const int length = CallLength(text.size());
  if (length == 0) {
    return {};
  }
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

}  // namespace velmora
