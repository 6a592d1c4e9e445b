// The edit control's log view under 100 MB of output: the longest the message loop waits
// between two turns (the window's worst stall) and the time until the output has gone through,
// with the log area showing. Three shapes of output: one task's whole output as one text, a
// million lines of 100 bytes, and a hundred outputs of 1 MB, each once the last has gone in. The
// baseline in the same run is the same view with no limit on what the control holds, given 30 s.
// Run under Wine and an X server.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>

#include "ui/win32/edit_log_view.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t TotalBytes = 100U * 1024U * 1024U;
constexpr std::size_t LineBytes = 100;
constexpr auto BaselineLimit = std::chrono::seconds(30);

double Ms(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

enum class Shape { OneOutput, ManyLines, OutputAfterOutput };

void Run(const char* name, Shape shape, std::size_t heldChars, Clock::duration limit) {
  HWND frame =
      CreateWindowExW(WS_EX_TOPMOST, WC_STATICW, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                      560, 240, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                  ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                              5, 95, 531, 87, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
  double worstStall = 0;
  bool finished = true;
  std::size_t held = 0;
  const std::string line(LineBytes - 1, 'x');
  const auto outputOf = [&line](std::size_t bytes) {
    std::string output;
    output.reserve(bytes);
    while (output.size() < bytes) {
      output += line;
      output += '\n';
    }
    return output;
  };
  const std::string megabyte = outputOf(1024U * 1024U);
  const auto start = Clock::now();
  {
    velmora::EditLogView view(edit, heldChars);
    std::size_t sent = 0;
    if (shape == Shape::OneOutput) {
      view.AppendLine(outputOf(TotalBytes));
      sent = TotalBytes;
    } else if (shape == Shape::ManyLines) {
      for (; sent < TotalBytes; sent += LineBytes) {
        view.AppendLine(line);
      }
    }
    auto lastTurn = Clock::now();
    MSG message{};
    while (view.Pending() || sent < TotalBytes) {
      if (!view.Pending()) {
        view.AppendLine(megabyte);
        sent += megabyte.size();
      }
      if (Clock::now() - start > limit) {
        finished = false;
        break;
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      // One message per turn: a view that is always behind keeps the queue full.
      if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
        const auto now = Clock::now();
        worstStall = std::max(worstStall, Ms(now - lastTurn));
        lastTurn = now;
      }
    }
    held = static_cast<std::size_t>(GetWindowTextLengthW(edit));
  }
  const double elapsed = Ms(Clock::now() - start);
  std::printf("%-44s %s in %7.0f ms, worst stall %6.1f ms, control holds %zu characters\n", name,
              finished ? "all through" : "NOT through", elapsed, worstStall, held);
  std::fflush(stdout);
  DestroyWindow(frame);
}

}  // namespace

int wmain() {
  InitCommonControls();
  constexpr auto NoLimit = std::numeric_limits<std::size_t>::max() / 2;
  Run("EditLogView, one 100 MB output", Shape::OneOutput, velmora::EditLogView::HeldChars,
      std::chrono::hours(1));
  Run("EditLogView, 1,000,000 lines of 100 bytes", Shape::ManyLines,
      velmora::EditLogView::HeldChars, std::chrono::hours(1));
  Run("EditLogView, 100 outputs of 1 MB", Shape::OutputAfterOutput, velmora::EditLogView::HeldChars,
      std::chrono::hours(1));
  Run("Baseline (no limit), one 100 MB output", Shape::OneOutput, NoLimit, BaselineLimit);
  Run("Baseline (no limit), 1,000,000 lines", Shape::ManyLines, NoLimit, BaselineLimit);
  Run("Baseline (no limit), 100 outputs of 1 MB", Shape::OutputAfterOutput, NoLimit, BaselineLimit);
  return 0;
}
