// Feeds a multi-line edit control with log lines of any size without freezing the window.
// Windows build only.
//
// Appended lines wait in LogSlices (CR LF breaks); LogFeed says when a timer on the edit control
// (caught by a subclass of it) moves them into the control, a slice at a time. Each slice goes
// in at the end with EM_SETSEL and EM_REPLACESEL, without undo. The caret and the scroll place
// stay where the user left them unless they were at the end.
//
// The edit control's work grows with all the text it holds: every insertion costs time in
// proportion to it (Wine's, about 2 ms per million characters), and a resize re-measures every
// line. So the control holds at most HeldChars characters: before an insertion would pass that,
// the oldest lines go, a quarter of the limit at a time, and the first line says that earlier
// lines are no longer shown. Waiting text that would go at once never goes in. A line longer
// than MaxLineChars goes on on the next line of the control, since the control measures a line
// whole at every change of it.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ui/log_feed.h"
#include "ui/log_slices.h"
#include "ui/win32/control_subclass.h"

namespace velmora {

class EditLogView : public LogFeed {
 public:
  static constexpr std::size_t SliceBytes = 64 * 1024;
  static constexpr std::size_t MaxLineChars = 4096;
  static constexpr std::size_t HeldChars = 4 * 1024 * 1024;
  // The first line once older lines have gone.
  static constexpr std::wstring_view DroppedNotice = L"[earlier lines are no longer shown here]";

  // `edit` must outlive this object; it is subclassed until this object goes. `heldChars`:
  // the most the control holds, at least four slices.
  explicit EditLogView(HWND edit, std::size_t heldChars = HeldChars);
  ~EditLogView() override;
  EditLogView(const EditLogView&) = delete;
  EditLogView& operator=(const EditLogView&) = delete;

 private:
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void StartTimer(std::chrono::milliseconds delay) override;
  void StopTimer() override;
  void MoveOneSlice(LogSlices& slices) override;
  void ClearControl() override;
  void ShowOpenLine(std::string_view text, bool afterBreak) override;
  void RemoveOpenLine() override;
  // The slice's text for the control: CR LF breaks, long lines cut.
  std::wstring ControlText(std::string_view slice);
  void Insert(const std::wstring& text);
  // Makes room for `incoming` characters, removing the oldest lines; a kept selection and
  // scroll place move as the result says.
  struct Removed {
    DWORD From = 0;
    DWORD To = 0;
    DWORD Inserted = 0;  // the notice's length, put where the lines were
    LRESULT Lines = 0;
    // Where a place in the control before the removal is after it.
    DWORD Moved(DWORD position) const;
  };
  Removed MakeRoom(std::size_t incoming);
  // Everything waiting would push out what the control holds: it starts again with the notice.
  void SkipToNewest(LogSlices& slices);
  // What a trim leaves: a quarter of the limit free, so that trims are rare.
  std::size_t KeptChars() const { return heldChars_ - heldChars_ / 4; }

  HWND edit_;
  std::size_t heldChars_;
  bool dropped_ = false;       // the control's first line is the notice
  std::size_t lineChars_ = 0;  // characters on the control's last line so far
  // What ShowOpenLine put in, and lineChars_ before it.
  std::size_t openChars_ = 0;
  std::size_t lineCharsBeforeOpen_ = 0;
  // Last, so that it goes first: after the destructor has killed the timer.
  ControlSubclass subclass_;
};

}  // namespace velmora
