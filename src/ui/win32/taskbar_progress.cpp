#include "ui/win32/taskbar_progress.h"

namespace velmora {

UINT TaskbarProgress::ButtonMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

void TaskbarProgress::Show(int minimum, int maximum, int position, bool failed) {
  minimum_ = minimum;
  maximum_ = maximum;
  position_ = position;
  failed_ = failed;
  Apply();
}

void TaskbarProgress::ButtonCreated() {
  if (tried_) {
    Apply();
  }
}

void TaskbarProgress::Apply() {
  if (!tried_) {
    tried_ = true;
    lastResult_ = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, taskbar_.Receive());
    if (SUCCEEDED(lastResult_)) {
      lastResult_ = taskbar_->HrInit();
    }
    if (FAILED(lastResult_)) {
      taskbar_.Reset();
    }
  }
  if (!taskbar_) {
    return;
  }
  if (position_ <= minimum_ || maximum_ <= minimum_) {
    lastResult_ = taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
    return;
  }
  lastResult_ = taskbar_->SetProgressState(window_, failed_ ? TBPF_ERROR : TBPF_NORMAL);
  if (SUCCEEDED(lastResult_)) {
    lastResult_ = taskbar_->SetProgressValue(window_, static_cast<ULONGLONG>(position_ - minimum_),
                                             static_cast<ULONGLONG>(maximum_ - minimum_));
  }
}

}  // namespace velmora
