#include "ui/win32/key_state.h"

#include <windows.h>

namespace velmora {
namespace {

bool Held(int virtualKey) {
  return (static_cast<unsigned short>(GetKeyState(virtualKey)) & 0x8000U) != 0;
}

}  // namespace

ShiftState ShiftStateOf(const HeldKeys& held) {
  ShiftState state = 0;
  if (held.Shift) {
    state = state | ShiftKey::Shift;
  }
  if (held.Ctrl) {
    state = state | ShiftKey::Ctrl;
  }
  if (held.Alt) {
    state = state | ShiftKey::Alt;
  }
  if (held.LeftWindows || held.RightWindows) {
    state = state | ShiftKey::Meta;
  }
  if (held.MouseButton) {
    state = state | ShiftKey::Other;
  }
  return state;
}

HeldKeys HeldKeysNow() {
  return HeldKeys{
      .Shift = Held(VK_SHIFT),
      .Ctrl = Held(VK_CONTROL),
      .Alt = Held(VK_MENU),
      .LeftWindows = Held(VK_LWIN),
      .RightWindows = Held(VK_RWIN),
      .MouseButton = Held(VK_LBUTTON) || Held(VK_RBUTTON) || Held(VK_MBUTTON),
  };
}

}  // namespace velmora
