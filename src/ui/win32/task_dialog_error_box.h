// The standard error box of the Windows build: a task dialog (common controls 6) with the
// error's message and two buttons, "Ignore" and "End the program". Windows build only.
#pragma once

#include <windows.h>

#include <string>

#include "run/progress_view.h"

namespace velmora {

class TaskDialogErrorBox : public IErrorBox {
 public:
  static constexpr int IgnoreButton = 1001;
  static constexpr int EndButton = 1002;

  explicit TaskDialogErrorBox(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }
  // Raises Exception when the dialog cannot be shown.
  bool IgnoreError(const std::string& message) override;
  void Dismiss() override;
  // The dialog while IgnoreError shows it, else null.
  HWND Showing() const { return showing_; }

 private:
  static HRESULT CALLBACK Callback(HWND dialog, UINT notification, WPARAM wParam, LPARAM lParam,
                                   LONG_PTR self);

  HWND owner_;
  HWND showing_ = nullptr;
};

}  // namespace velmora
