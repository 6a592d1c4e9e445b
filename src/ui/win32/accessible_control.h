// A control's name, and its value text, for screen readers. Windows build only.
//
// The control answers WM_GETOBJECT for its client area with Windows' own accessible object for
// it (CreateStdAccessibleObject) wrapped so that the name, and the value when one is given, are
// ours; everything else (role, state, place, children) is the standard object's. This serves
// MSAA's clients and UI Automation's MSAA proxy alike, and Wine's oleacc too, where the dynamic
// annotation of IAccPropServices is not implemented. The thread needs a COM apartment
// (ComApartment), since the answer is marshalled.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "ui/win32/control_subclass.h"

namespace velmora {

class AccessibleControl {
 public:
  // Reads the value text from the control at each request.
  using ValueReader = std::wstring (*)(HWND control);

  // `control` must outlive this object; with no `value`, the standard object's value stays.
  AccessibleControl(HWND control, std::wstring name, ValueReader value = nullptr);
  AccessibleControl(const AccessibleControl&) = delete;
  AccessibleControl& operator=(const AccessibleControl&) = delete;

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
  // The answer to WM_GETOBJECT for the client area; 0 when there is none.
  LRESULT ClientObject(WPARAM wParam) const;

  HWND control_;
  std::wstring name_;
  ValueReader value_;
  ControlSubclass subclass_;
};

}  // namespace velmora
