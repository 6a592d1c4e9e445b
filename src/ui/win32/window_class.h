// A window class of this program whose every window belongs to one C++ object: the class's
// window procedure hands each message to that object's HandleMessage. Windows build only.
//
// The object is CreateWindowExW's creation parameter; WM_NCCREATE stores it in the window's
// GWLP_USERDATA, and the few messages that come before it go to DefWindowProcW.
#pragma once

#include <windows.h>

namespace velmora {

// What a window's object answers.
class IWindowMessages {
 public:
  virtual ~IWindowMessages() = default;
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

class WindowClass {
 public:
  // Registers `description` with this module's instance and the class's window procedure;
  // `description.lpszClassName` names it. Raises EOSError when it cannot be registered.
  explicit WindowClass(WNDCLASSEXW description);
  // Unregisters it; a class that still has windows stays registered.
  ~WindowClass();
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  // Makes a window of this class whose messages go to `owner`, as CreateWindowExW takes the
  // rest. Raises EOSError when it cannot be made.
  HWND Create(IWindowMessages& owner, DWORD exStyle, const wchar_t* title, DWORD style, int left,
              int top, int width, int height, HWND parent) const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  ATOM atom_;
};

}  // namespace velmora
