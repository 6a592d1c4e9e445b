// The edit control's log view under a large output, beside a baseline in the same run: the
// longest the message loop waits between two turns (the window's worst stall) and the time
// until everything shows, for 100 MB of output in lines of 100 bytes. The baseline puts the
// same text into the control in one EM_REPLACESEL. Run under Wine and an X server.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/win32_form/edit_log_view.h"
#include "common/wide_text.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t TotalBytes = 100U * 1024U * 1024U;
constexpr std::size_t LineBytes = 100;

HWND MakeEdit() {
  return CreateWindowExW(
      0, WC_EDITW, L"",
      WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 600, 400,
      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

double Ms(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

void EditLogViewRun() {
  HWND edit = MakeEdit();
  double worstStall = 0;
  const auto start = Clock::now();
  {
    velmora::EditLogView view(edit);
    const std::string line(LineBytes - 1, 'x');
    for (std::size_t sent = 0; sent < TotalBytes; sent += LineBytes) {
      view.AppendLine(line);
    }
    auto lastTurn = Clock::now();
    MSG message{};
    while (view.Pending()) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
        const auto now = Clock::now();
        worstStall = std::max(worstStall, Ms(now - lastTurn));
        lastTurn = now;
      }
    }
  }
  std::printf("EditLogView: 100 MB shown in %.0f ms, worst stall of the loop %.1f ms\n",
              Ms(Clock::now() - start), worstStall);
  DestroyWindow(edit);
}

void OneInsertionBaseline() {
  HWND edit = MakeEdit();
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  std::wstring text;
  text.reserve(TotalBytes + TotalBytes / LineBytes);
  const std::wstring line(LineBytes - 1, L'x');
  for (std::size_t sent = 0; sent < TotalBytes; sent += LineBytes) {
    text += line;
    text += L"\r\n";
  }
  const auto start = Clock::now();
  SendMessageW(edit, EM_SETSEL, 0, 0);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  std::printf("Baseline, one EM_REPLACESEL: 100 MB shown in %.0f ms, all of it one stall\n",
              Ms(Clock::now() - start));
  DestroyWindow(edit);
}

}  // namespace

int wmain() {
  InitCommonControls();
  EditLogViewRun();
  OneInsertionBaseline();
  return 0;
}
