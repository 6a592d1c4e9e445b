// A subclass of a control for the lifetime of one object: every message the control gets goes
// to its handler first. Windows build only.
//
// The subclass's reference data is the object itself, so it neither copies nor moves. Several
// subclasses may sit on one control, each with an id of its own: the last one made sees a
// message first, and what a handler passes on goes to the one made before it, then the control.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace velmora {

class ControlSubclass {
 public:
  // The answer to a message, or nullopt to pass it on.
  using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;

  // `control` must outlive this object; `id` must differ from every other subclass on it.
  ControlSubclass(HWND control, UINT_PTR id, Handler handler);
  ~ControlSubclass();
  ControlSubclass(const ControlSubclass&) = delete;
  ControlSubclass& operator=(const ControlSubclass&) = delete;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);

  HWND control_;
  UINT_PTR id_;
  Handler handler_;
};

}  // namespace velmora
