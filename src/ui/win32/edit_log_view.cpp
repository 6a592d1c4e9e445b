#include "ui/win32/edit_log_view.h"

#include <algorithm>
#include <functional>

#include "base/wide_text.h"
#include "ui/log_slices.h"

namespace velmora {
namespace {

constexpr UINT_PTR SubclassId = 0x564C;  // "VL"
constexpr UINT_PTR TimerId = 0x564C;

DWORD LineStart(HWND edit, LRESULT line) {
  return static_cast<DWORD>(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
}

}  // namespace

EditLogView::EditLogView(HWND edit, std::size_t heldChars)
    : LogFeed(LogSlices::Breaks::CrLf, SliceBytes),
      edit_(edit),
      heldChars_(std::max(heldChars, 4 * SliceBytes)),
      subclass_(edit_, SubclassId, std::bind_front(&EditLogView::HandleMessage, this)) {
  // Zero raises a multi-line control's limit to the most it takes.
  SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
}

EditLogView::~EditLogView() {
  KillTimer(edit_, TimerId);
}

std::optional<LRESULT> EditLogView::HandleMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (message == WM_TIMER && wParam == TimerId) {
    // A Win32 timer fires until killed; the feed's fires once.
    KillTimer(edit_, TimerId);
    Tick();
    return 0;
  }
  return std::nullopt;
}

void EditLogView::StartTimer(std::chrono::milliseconds delay) {
  const auto delayMs = static_cast<UINT>(delay.count());
  // USER_TIMER_MINIMUM is the shortest the system runs; SetTimer replaces a running one.
  SetTimer(edit_, TimerId, delayMs < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : delayMs, nullptr);
}

void EditLogView::StopTimer() {
  KillTimer(edit_, TimerId);
}

void EditLogView::ClearControl() {
  SetWindowTextW(edit_, L"");
  SendMessageW(edit_, EM_EMPTYUNDOBUFFER, 0, 0);
  lineChars_ = 0;
  dropped_ = false;
}

void EditLogView::MoveOneSlice(LogSlices& slices) {
  if (slices.PendingBytes() > heldChars_) {
    SkipToNewest(slices);
  }
  const std::string_view slice = slices.Next();
  if (!slice.empty()) {
    Insert(ControlText(slice));
  }
}

void EditLogView::ShowOpenLine(std::string_view text, bool afterBreak) {
  lineCharsBeforeOpen_ = lineChars_;
  std::wstring shown;
  if (afterBreak) {
    shown = L"\r\n";
    lineChars_ = 0;
  }
  shown += ControlText(text);
  openChars_ = shown.size();
  Insert(shown);
}

void EditLogView::RemoveOpenLine() {
  DWORD selStart = 0;
  DWORD selEnd = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
               reinterpret_cast<LPARAM>(&selEnd));
  const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit_));
  // Counted from the end: older lines may have gone, or the user edited the text before it.
  const DWORD from = length > openChars_ ? length - static_cast<DWORD>(openChars_) : 0;
  SendMessageW(edit_, EM_SETSEL, from, length);
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
  if (selEnd < length) {
    SendMessageW(edit_, EM_SETSEL, std::min(selStart, from), std::min(selEnd, from));
  }
  lineChars_ = lineCharsBeforeOpen_;
  openChars_ = 0;
}

std::wstring EditLogView::ControlText(std::string_view slice) {
  const std::wstring decoded = WideFromUtf8(slice);
  std::wstring text;
  text.reserve(decoded.size() + decoded.size() / 32 + 2);
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const wchar_t unit = decoded[i];
    // LogSlices keeps a lone CR as it came; the edit control breaks lines only at CR LF, so a
    // lone CR becomes one, as on the Linux form.
    if (unit == L'\r') {
      if (i + 1 < decoded.size() && decoded[i + 1] == L'\n') {
        ++i;
      }
      text += L"\r\n";
      lineChars_ = 0;
      continue;
    }
    // Never between the two halves of a surrogate pair.
    if (lineChars_ >= MaxLineChars && !(unit >= 0xDC00 && unit <= 0xDFFF)) {
      text += L"\r\n";
      lineChars_ = 0;
    }
    text += unit;
    ++lineChars_;
  }
  return text;
}

void EditLogView::SkipToNewest(LogSlices& slices) {
  // A byte never decodes to more than one UTF-16 unit; what the line breaks add, MakeRoom trims.
  slices.DropOldest(KeptChars());
  SetWindowTextW(edit_, std::wstring(DroppedNotice).c_str());
  SendMessageW(edit_, EM_EMPTYUNDOBUFFER, 0, 0);
  const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit_));
  SendMessageW(edit_, EM_SETSEL, length, length);
  dropped_ = true;
  lineChars_ = DroppedNotice.size();
}

EditLogView::Removed EditLogView::MakeRoom(std::size_t incoming) {
  const auto length = static_cast<std::size_t>(GetWindowTextLengthW(edit_));
  if (length + incoming <= heldChars_) {
    return {};
  }
  const std::size_t keep = KeptChars();
  const std::size_t kept = incoming >= keep ? 0 : std::min(length, keep - incoming);
  const auto firstKept = static_cast<DWORD>(length - kept);
  // Whole lines go; the last stays, since the next slice may go on with it.
  LRESULT cutLine = SendMessageW(edit_, EM_LINEFROMCHAR, firstKept, 0);
  if (LineStart(edit_, cutLine) < firstKept) {
    ++cutLine;
  }
  cutLine = std::min(cutLine, SendMessageW(edit_, EM_GETLINECOUNT, 0, 0) - 1);
  const LRESULT firstGoing = dropped_ ? 1 : 0;
  if (cutLine <= firstGoing) {
    return {};
  }
  const std::wstring notice = dropped_ ? std::wstring() : std::wstring(DroppedNotice) + L"\r\n";
  Removed removed;
  removed.From = LineStart(edit_, firstGoing);
  removed.To = LineStart(edit_, cutLine);
  removed.Inserted = static_cast<DWORD>(notice.size());
  removed.Lines = cutLine - firstGoing - (dropped_ ? 0 : 1);
  SendMessageW(edit_, EM_SETSEL, removed.From, removed.To);
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(notice.c_str()));
  dropped_ = true;
  return removed;
}

DWORD EditLogView::Removed::Moved(DWORD position) const {
  return position >= To ? position - (To - From) + Inserted : std::min(position, From);
}

void EditLogView::Insert(const std::wstring& text) {
  DWORD selStart = 0;
  DWORD selEnd = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
               reinterpret_cast<LPARAM>(&selEnd));
  const auto oldLength = static_cast<DWORD>(GetWindowTextLengthW(edit_));
  const bool followEnd = selStart == oldLength && selEnd == oldLength;
  LRESULT firstLine = SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0);

  // No redraw while the caret is taken to the end and back.
  SendMessageW(edit_, WM_SETREDRAW, FALSE, 0);
  const Removed removed = MakeRoom(text.size());
  selStart = removed.Moved(selStart);
  selEnd = removed.Moved(selEnd);
  firstLine = std::max<LRESULT>(0, firstLine - removed.Lines);
  const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit_));
  SendMessageW(edit_, EM_SETSEL, length, length);
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  if (!followEnd) {
    SendMessageW(edit_, EM_SETSEL, selStart, selEnd);
    const LRESULT nowFirst = SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageW(edit_, EM_LINESCROLL, 0, firstLine - nowFirst);
  }
  SendMessageW(edit_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(edit_, nullptr, TRUE);
  if (followEnd) {
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
  }
}

}  // namespace velmora
