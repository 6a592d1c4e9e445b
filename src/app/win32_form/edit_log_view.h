// Feeds a multi-line edit control with log lines of any size without freezing the window.
// Windows build only.
//
// Appended lines wait in LogSlices (CR LF breaks). A timer on the edit control (caught by a
// subclass of it) moves them into the control a slice at a time, for at most a tick's budget at a
// time, so that the message loop runs between slices; it first waits a little so that lines
// arriving together go in with one insertion. Each slice goes in at the end with EM_SETSEL and
// EM_REPLACESEL, without undo. The control's text limit is raised to the
// most it takes. A line longer than MaxLineChars goes on on the next line of the control: the
// control measures a line whole at every change of it, so one huge line would hold the window
// for seconds. The caret and the scroll place stay where the user left them unless they were
// at the end.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "app/log_slices.h"

namespace velmora {

class EditLogView {
 public:
  static constexpr std::size_t SliceBytes = LogSlices::SliceBytes;
  static constexpr std::size_t MaxLineChars = 4096;

  // `edit` must outlive this object; it is subclassed until this object goes.
  explicit EditLogView(HWND edit);
  ~EditLogView();
  EditLogView(const EditLogView&) = delete;
  EditLogView& operator=(const EditLogView&) = delete;

  void Clear();
  // Appends `text` as the next line (its own line breaks start further lines).
  void AppendLine(std::string text);
  bool Pending() const { return slices_.Pending(); }
  // Shows everything still waiting, at once.
  void Flush();

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  void StartTimer(UINT delayMs);
  void StopTimer();
  void ShowSlices();
  void MoveOneSlice();
  // The slice's text for the control: CR LF breaks, long lines cut.
  std::wstring ControlText(std::string_view slice);
  void Insert(const std::wstring& text);

  HWND edit_;
  LogSlices slices_{LogSlices::Breaks::CrLf};
  bool timerRunning_ = false;
  std::size_t lineChars_ = 0;  // characters on the control's last line so far
};

}  // namespace velmora
