// The run's end as a balloon of the notification area: an icon of the progress window's, added
// with the balloon and removed when the object goes. Windows build only.
//
// A balloon lives only as long as its icon, so a window that closes itself after one is first
// hidden and kept until the balloon has gone (the shell's callback) or HoldMs have passed.
#pragma once

#include <windows.h>

#include <string>

namespace velmora {

class EndBalloon {
 public:
  // The message the shell sends `window` about the icon (NIN_BALLOON* in the low word of
  // lParam).
  static constexpr UINT CallbackMessage = WM_APP + 3;
  // The longest the window waits for a balloon before it goes.
  static constexpr UINT HoldMs = 10000;

  explicit EndBalloon(HWND window) : window_(window) {}
  ~EndBalloon();
  EndBalloon(const EndBalloon&) = delete;
  EndBalloon& operator=(const EndBalloon&) = delete;

  // Adds the icon with a balloon: `title` over `text` (UTF-8, cut to what the shell takes).
  // False when the shell refused it (no notification area).
  bool Show(const std::string& title, const std::string& text, bool failed);
  bool Showing() const { return added_; }
  // Whether the shell's callback `lParam` says the balloon has gone (timed out, clicked,
  // closed).
  static bool BalloonGone(LPARAM lParam);

 private:
  HWND window_;
  bool added_ = false;
};

}  // namespace velmora
