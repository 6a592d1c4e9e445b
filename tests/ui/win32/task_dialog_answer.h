// Answers the dialog of a TaskDialogErrorBox from a thread timer, which runs inside the
// dialog's own message loop, and keeps what the dialog showed. One answer at a time.
#pragma once

// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <string>
#include <vector>

#include "ui/win32/task_dialog_error_box.h"
#include "win32_window_text.h"

namespace velmora {

class TaskDialogAnswer {
 public:
  // Clicks `button` once the box shows its dialog; 0 dismisses the box from outside instead.
  TaskDialogAnswer(TaskDialogErrorBox& box, int button) : box_(box), button_(button) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 50, Tick);
  }
  ~TaskDialogAnswer() {
    if (timer_ != 0) {
      KillTimer(nullptr, timer_);
    }
    current_ = nullptr;
  }
  TaskDialogAnswer(const TaskDialogAnswer&) = delete;
  TaskDialogAnswer& operator=(const TaskDialogAnswer&) = delete;

  bool Answered() const { return answered_; }
  // The window that owned the dialog.
  HWND Owner() const { return owner_; }
  // Whether the dialog or one of its controls showed a text with `wanted` in it.
  bool Showed(const std::wstring& wanted) const {
    for (const std::wstring& text : texts_) {
      if (text.find(wanted) != std::wstring::npos) {
        return true;
      }
    }
    return false;
  }

 private:
  static BOOL CALLBACK Collect(HWND child, LPARAM self) {
    reinterpret_cast<TaskDialogAnswer*>(self)->texts_.push_back(TextOf(child));
    return TRUE;
  }

  static void CALLBACK Tick(HWND /*window*/, UINT /*message*/, UINT_PTR /*timer*/, DWORD /*time*/) {
    TaskDialogAnswer* self = current_;
    HWND dialog = self != nullptr ? self->box_.Showing() : nullptr;
    if (dialog == nullptr) {
      return;
    }
    KillTimer(nullptr, self->timer_);
    self->timer_ = 0;
    self->answered_ = true;
    self->owner_ = GetWindow(dialog, GW_OWNER);
    self->texts_.push_back(TextOf(dialog));
    EnumChildWindows(dialog, Collect, reinterpret_cast<LPARAM>(self));
    if (self->button_ == 0) {
      self->box_.Dismiss();
    } else {
      SendMessageW(dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(self->button_), 0);
    }
  }

  inline static TaskDialogAnswer* current_ = nullptr;
  TaskDialogErrorBox& box_;
  int button_;
  UINT_PTR timer_ = 0;
  bool answered_ = false;
  HWND owner_ = nullptr;
  std::vector<std::wstring> texts_;
};

}  // namespace velmora
