// The progress window's taskbar button shows the bar's position (ITaskbarList3), in the error
// state once a task has failed. Windows build only.
//
// The taskbar's object is made at the first report, on the window's thread (in its COM
// apartment). Windows accepts the calls only once the button exists: the window passes on
// "TaskbarButtonCreated" (ButtonMessage), and the last state is shown again then. Where the
// shell offers no taskbar list the reports do nothing.
#pragma once

#include <shobjidl.h>
#include <windows.h>

#include "ui/win32/com_owner.h"

namespace velmora {

class TaskbarProgress {
 public:
  explicit TaskbarProgress(HWND window) : window_(window) {}

  // The message the shell sends once the window's button exists (0 when it cannot be
  // registered).
  static UINT ButtonMessage();

  // The bar's range and position, and whether a task has failed; before the first step the
  // button shows no progress.
  void Show(int minimum, int maximum, int position, bool failed);
  // ButtonMessage came: the button is new, and shows the last state again.
  void ButtonCreated();
  // The answer to the last call on the taskbar's object (or of its making), E_PENDING while no
  // report has come.
  HRESULT LastResult() const { return lastResult_; }

 private:
  void Apply();

  HWND window_;
  ComOwner<ITaskbarList3> taskbar_;
  bool tried_ = false;
  int minimum_ = 0;
  int maximum_ = 0;
  int position_ = 0;
  bool failed_ = false;
  HRESULT lastResult_ = E_PENDING;
};

}  // namespace velmora
