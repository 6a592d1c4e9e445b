#include "ui/win32/task_dialog_error_box.h"

#include <commctrl.h>

#include <array>

#include "base/os_error.h"
#include "base/wide_text.h"

namespace velmora {

HRESULT CALLBACK TaskDialogErrorBox::Callback(HWND dialog, UINT notification, WPARAM /*wParam*/,
                                              LPARAM /*lParam*/, LONG_PTR self) {
  auto* box = reinterpret_cast<TaskDialogErrorBox*>(self);
  if (notification == TDN_CREATED) {
    box->showing_ = dialog;
  } else if (notification == TDN_DESTROYED) {
    box->showing_ = nullptr;
  }
  return S_OK;
}

bool TaskDialogErrorBox::IgnoreError(const std::string& message) {
  const std::wstring text = WideFromUtf8(message);
  const std::array<TASKDIALOG_BUTTON, 2> buttons = {{
      {IgnoreButton, L"Ignore"},
      {EndButton, L"End the program"},
  }};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = owner_;
  config.hInstance = GetModuleHandleW(nullptr);
  config.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = L"Velmora";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = text.c_str();
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = IgnoreButton;
  config.pfCallback = Callback;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
  int pressed = 0;
  const HRESULT result = TaskDialogIndirect(&config, &pressed, nullptr, nullptr);
  showing_ = nullptr;
  if (FAILED(result)) {
    ThrowOSError(static_cast<std::uint32_t>(result));
  }
  // Without TDF_ALLOW_DIALOG_CANCELLATION neither Escape nor the close box ends the dialog, so
  // only the two buttons answer.
  return pressed == IgnoreButton;
}

void TaskDialogErrorBox::Dismiss() {
  if (showing_ != nullptr) {
    PostMessageW(showing_, TDM_CLICK_BUTTON, EndButton, 0);
  }
}

}  // namespace velmora
