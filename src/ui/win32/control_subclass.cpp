#include "ui/win32/control_subclass.h"

#include <commctrl.h>

#include <utility>

namespace velmora {

ControlSubclass::ControlSubclass(HWND control, UINT_PTR id, Handler handler)
    : control_(control), id_(id), handler_(std::move(handler)) {
  SetWindowSubclass(control_, Procedure, id_, reinterpret_cast<DWORD_PTR>(this));
}

ControlSubclass::~ControlSubclass() {
  RemoveWindowSubclass(control_, Procedure, id_);
}

LRESULT CALLBACK ControlSubclass::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR /*id*/, DWORD_PTR self) {
  if (const std::optional<LRESULT> answer =
          reinterpret_cast<const ControlSubclass*>(self)->handler_(message, wParam, lParam)) {
    return *answer;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace velmora
