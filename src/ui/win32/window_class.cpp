#include "ui/win32/window_class.h"

#include "base/os_error.h"

namespace velmora {
namespace {

// MAKEINTATOM without its C cast: the atom stands where the calls take a class name.
const wchar_t* AtomName(ATOM atom) {
  return reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(atom));
}

}  // namespace

WindowClass::WindowClass(WNDCLASSEXW description) : instance_(GetModuleHandleW(nullptr)) {
  description.cbSize = sizeof(description);
  description.lpfnWndProc = Procedure;
  description.hInstance = instance_;
  atom_ = RegisterClassExW(&description);
  if (atom_ == 0) {
    ThrowOSError(GetLastError());
  }
}

WindowClass::~WindowClass() {
  UnregisterClassW(AtomName(atom_), instance_);
}

HWND WindowClass::Create(IWindowMessages& owner, DWORD exStyle, const wchar_t* title, DWORD style,
                         int left, int top, int width, int height, HWND parent) const {
  HWND window = CreateWindowExW(exStyle, AtomName(atom_), title, style, left, top, width, height,
                                parent, nullptr, instance_, &owner);
  if (window == nullptr) {
    ThrowOSError(GetLastError());
  }
  return window;
}

LRESULT CALLBACK WindowClass::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<IWindowMessages*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return owner->HandleMessage(window, message, wParam, lParam);
}

}  // namespace velmora
