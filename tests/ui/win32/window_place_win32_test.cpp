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
#include "ui/win32/vismain_window.h"
#include "ui/window_design.h"

namespace velmora {
namespace {

class NoErrorBox : public IErrorBox {
 public:
  bool IgnoreError(const std::string& /*message*/) override { return true; }
};

int ScreenDpiNow() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

TEST(WindowPlaceWin32, TheWindowOpensWhollyInsideTheWorkAreaAtTheDesignedSize) {
  const int dpi = ScreenDpiNow();
  if (const char* expected = std::getenv("VELMORA_EXPECTED_DPI")) {
    ASSERT_EQ(dpi, std::stoi(expected)) << "the prefix's LogPixels did not take";
  }
  const test::ScratchPath document("velmora_window_place", ".json");
  std::ofstream(document.Path()) << R"({"title":"t","description":"d","canclose":true,"tasks":[]})";
  NoErrorBox errorBox;
  std::ostringstream errors;
  VisMainWindow form(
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
  const LONG frameWidth = designed.right - designed.left;
  const LONG frameHeight = designed.bottom - designed.top;
  if (frameWidth <= work.right - work.left) {
    EXPECT_EQ(client.right, MulDiv(DesignClientWidth, dpi, DesignDpi)) << where;
    EXPECT_EQ(frame.left,
              std::min<LONG>(MulDiv(DesignLeft, dpi, DesignDpi), work.right - frameWidth))
        << where;
  } else {
    EXPECT_EQ(frame.right - frame.left, work.right - work.left) << where;
  }
  if (frameHeight <= work.bottom - work.top) {
    EXPECT_EQ(client.bottom, MulDiv(DesignClientHeight, dpi, DesignDpi)) << where;
    EXPECT_EQ(frame.top,
              std::min<LONG>(MulDiv(DesignTop, dpi, DesignDpi), work.bottom - frameHeight))
        << where;
  } else {
    EXPECT_EQ(frame.bottom - frame.top, work.bottom - work.top) << where;
  }
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
}

}  // namespace
}  // namespace velmora
