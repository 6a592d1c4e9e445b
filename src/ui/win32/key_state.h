// The keyboard state of a key-down as RunController sees it. Windows reports a key-down with the
// key already counted as held, so a modifier's own key-down carries its modifier (holding Ctrl
// and then pressing Shift gives the chord). Windows build only.
#pragma once

#include "run/progress_view.h"

namespace velmora {

struct HeldKeys {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
  bool LeftWindows = false;
  bool RightWindows = false;
  bool MouseButton = false;
};

ShiftState ShiftStateOf(const HeldKeys& held);
// What the calling thread's keyboard state says while it handles a key-down message.
HeldKeys HeldKeysNow();

}  // namespace velmora
