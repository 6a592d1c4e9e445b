// Feeds a multi-line edit control with log lines of any size without freezing the window.
// Windows build only.
//
// Appended lines wait in a queue, in order. A timer on the edit control (caught by a subclass
// of it) moves them into the control in slices of at most SliceBytes of input, cut only
// between UTF-8 characters and never inside a CR LF pair, for at most a tick's budget at a
// time, so that the message loop runs between slices; it first waits a little so that lines
// arriving together go in with one insertion. Each slice is decoded on its own (an invalid
// byte shows as U+FFFD) and goes in at the end with EM_SETSEL and EM_REPLACESEL, without undo.
// LF, CR and CR LF all become the control's CR LF. The control's text limit is raised to the
// most it takes. A line longer than MaxLineChars goes on on the next line of the control: the
// control measures a line whole at every change of it, so one huge line would hold the window
// for seconds. The caret and the scroll place stay where the user left them unless they were
// at the end.
#pragma once

#include <windows.h>

#include <cstddef>
#include <deque>
#include <string>

namespace velmora {

class EditLogView {
 public:
  static constexpr std::size_t SliceBytes = 256 * 1024;
  static constexpr std::size_t MaxLineChars = 4096;

  // `edit` must outlive this object; it is subclassed until this object goes.
  explicit EditLogView(HWND edit);
  ~EditLogView();
  EditLogView(const EditLogView&) = delete;
  EditLogView& operator=(const EditLogView&) = delete;

  void Clear();
  // Appends `text` as the next line (its own line breaks start further lines).
  void AppendLine(std::string text);
  bool Pending() const { return !queue_.empty(); }
  // Shows everything still waiting, at once.
  void Flush();

 private:
  struct Line {
    std::string text;
    std::size_t offset = 0;
    bool started = false;
  };

  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR self);
  void StartTimer(UINT delayMs);
  void StopTimer();
  void ShowSlices();
  void MoveOneSlice();
  // The slice's text for the control: CR LF breaks, long lines cut.
  std::wstring ControlText(const std::string& bytes);
  void Insert(const std::wstring& text);

  HWND edit_;
  std::deque<Line> queue_;
  bool documentEmpty_ = true;
  bool timerRunning_ = false;
  std::size_t lineChars_ = 0;  // characters on the control's last line so far
};

}  // namespace velmora
