// The window's opening place at the screen's own density, under Wine. window_place_win32.sh
// runs it at 96, 144 and 192 dpi on a small screen and says which density to expect in
// VELMORA_EXPECTED_DPI; run alone it checks whatever screen it finds.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/errors.h"
#include "support/scratch_folder.h"
#include "ui/win32/progress_window.h"
#include "ui/window_design.h"
#include "win32_window_text.h"

namespace velmora {
namespace {

class NoErrorBox : public IErrorBox {
 public:
  bool IgnoreError(const std::string& /*message*/) override { return true; }
};

TEST(WindowPlaceWin32, TheWindowOpensWhollyInsideTheWorkAreaAtTheDesignedSize) {
  const int dpi = ScreenDpiNow();
  if (const char* expected = std::getenv("VELMORA_EXPECTED_DPI")) {
    ASSERT_EQ(dpi, std::stoi(expected)) << "the prefix's LogPixels did not take";
  }
  const test::ScratchPath document("velmora_window_place", ".json");
  std::ofstream(document.Path()) << R"({"title":"t","description":"d","canclose":true,"tasks":[]})";
  NoErrorBox errorBox;
  std::ostringstream errors;
  ProgressWindow form(
      {"velmora.exe", "--json=" + document.Path().string()},
      [](const std::string& command) { return command; }, errorBox, errors);
  form.Show();

  RECT frame{};
  GetWindowRect(form.Window(), &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(
      GetMonitorInfoW(MonitorFromWindow(form.Window(), MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT work = monitor.rcWork;
  const std::string where = std::to_string(dpi) + " dpi, frame " + std::to_string(frame.left) +
                            "," + std::to_string(frame.top) + " to " + std::to_string(frame.right) +
                            "," + std::to_string(frame.bottom) + ", work area to " +
                            std::to_string(work.right) + "," + std::to_string(work.bottom);
  EXPECT_GE(frame.left, work.left) << where;
  EXPECT_GE(frame.top, work.top) << where;
  EXPECT_LE(frame.right, work.right) << where;
  EXPECT_LE(frame.bottom, work.bottom) << where;

  // Moved, not cut: the client area keeps its designed size where the work area holds the
  // frame, and the window stays at its designed place on each axis that has room for it.
  RECT client{};
  GetClientRect(form.Window(), &client);
  RECT designed{0, 0, MulDiv(DesignClientWidth, dpi, DesignDpi),
                MulDiv(DesignClientHeight, dpi, DesignDpi)};
  AdjustWindowRectEx(&designed, static_cast<DWORD>(GetWindowLongW(form.Window(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(form.Window(), GWL_EXSTYLE)));
  // One axis: the frame's start and length, the client area's length, the work area's start
  // and length, the designed frame's length and the designed place and client length.
  const auto expectAxis = [&where, dpi](LONG start, LONG length, LONG clientLength, LONG areaStart,
                                        LONG areaLength, LONG designedLength, int place,
                                        int designClient) {
    if (designedLength <= areaLength) {
      EXPECT_EQ(clientLength, MulDiv(designClient, dpi, DesignDpi)) << where;
      EXPECT_EQ(start, std::min<LONG>(MulDiv(place, dpi, DesignDpi),
                                      areaStart + areaLength - designedLength))
          << where;
    } else {
      EXPECT_EQ(length, areaLength) << where;
    }
  };
  expectAxis(frame.left, frame.right - frame.left, client.right, work.left, work.right - work.left,
             designed.right - designed.left, DesignLeft, DesignClientWidth);
  expectAxis(frame.top, frame.bottom - frame.top, client.bottom, work.top, work.bottom - work.top,
             designed.bottom - designed.top, DesignTop, DesignClientHeight);
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
}

}  // namespace
}  // namespace velmora
