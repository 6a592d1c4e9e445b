#include "ui/win32/end_balloon.h"

#include <shellapi.h>

#include <cstddef>
#include <string_view>

#include "base/wide_text.h"

namespace velmora {
namespace {

constexpr UINT IconId = 1;

// `text` into `field` (of `Size` units, its end included), cut before a character that would
// not fit whole.
template <std::size_t Size>
void CopyCut(const std::wstring& text, wchar_t (&field)[Size]) {
  std::size_t length = text.size() < Size - 1 ? text.size() : Size - 1;
  if (length < text.size() && length > 0 && IS_HIGH_SURROGATE(text[length - 1])) {
    --length;
  }
  text.copy(field, length);
  field[length] = L'\0';
}

}  // namespace

EndBalloon::~EndBalloon() {
  if (added_) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window_;
    icon.uID = IconId;
    Shell_NotifyIconW(NIM_DELETE, &icon);
  }
}

bool EndBalloon::Show(const std::string& title, const std::string& text, bool failed) {
  NOTIFYICONDATAW icon{};
  icon.cbSize = sizeof(icon);
  icon.hWnd = window_;
  icon.uID = IconId;
  icon.uFlags = NIF_ICON | NIF_TIP | NIF_INFO | NIF_MESSAGE;
  icon.uCallbackMessage = CallbackMessage;
  icon.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  if (icon.hIcon == nullptr) {
    icon.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  }
  CopyCut(WideFromUtf8(title), icon.szTip);
  CopyCut(WideFromUtf8(title), icon.szInfoTitle);
  CopyCut(WideFromUtf8(text), icon.szInfo);
  icon.dwInfoFlags = failed ? NIIF_WARNING : NIIF_INFO;
  const DWORD action = added_ ? NIM_MODIFY : NIM_ADD;
  if (Shell_NotifyIconW(action, &icon) == FALSE) {
    return false;
  }
  added_ = true;
  // The shell's balloon messages, NIN_BALLOONTIMEOUT among them, come from version 4 on.
  icon.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &icon);
  return true;
}

bool EndBalloon::BalloonGone(LPARAM lParam) {
  switch (LOWORD(lParam)) {
    case NIN_BALLOONTIMEOUT:
    case NIN_BALLOONUSERCLICK:
    case NIN_BALLOONHIDE:
      return true;
    default:
      return false;
  }
}

}  // namespace velmora
