// The Win32 form driven by its window messages, under Wine: the document's texts, the
// progress, the log lines, the Shift+Ctrl chord, the close refusal while tasks run and the
// self-close at the end.
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32_form/vismain_window.h"
#include "app/win32_window_text.h"

namespace velmora {
namespace {

class NoErrorBox : public IErrorBox {
 public:
  bool IgnoreError(const std::string& /*message*/) override { return true; }
};

// Runs the message loop until `done` holds or the window is gone; false when it took too long
// (a guard against a hang, not a measure).
bool PumpUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  MSG message{};
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      return false;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message != WM_QUIT) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }
  return true;
}

void HoldKeys(std::initializer_list<int> keys) {
  BYTE state[256] = {};
  for (int key : keys) {
    state[key] = 0x80;
  }
  SetKeyboardState(state);
}

class FormFixture : public testing::Test {
 protected:
  void SetUp() override { InitCommonControls(); }
  void TearDown() override {
    HoldKeys({});
    std::filesystem::remove(document_);
  }

  std::vector<std::string> Arguments(bool canClose) {
    std::ofstream(document_) << R"({"title":"Title & caption","description":"Main & text",)"
                             << R"("canclose":)" << (canClose ? "true" : "false")
                             << R"(,"tasks":[{"description":"first","command":"one"},)"
                             << R"({"description":"second","command":"two"}]})";
    return {"velmora.exe", "--json=" + document_.string()};
  }

  // One file per test: CTest runs the cases side by side.
  std::filesystem::path document_ =
      std::filesystem::temp_directory_path() /
      (std::string("velmora_win32_form_") +
       testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
  NoErrorBox errorBox_;
  std::ostringstream errors_;
  std::vector<std::string> ran_;
};

TEST_F(FormFixture, ShowsTheDocumentRunsItsTasksAndStaysOpenWithTheLogShowing) {
  std::atomic<int> finished{0};
  VisMainWindow form(
      Arguments(true),
      [this, &finished](const std::string& command) {
        ran_.push_back(command);
        ++finished;
        return "output of " + command;
      },
      errorBox_, errors_);
  const VisMainWindow::Controls& controls = form.ControlWindows();
  // The design-time texts are cleared at creation; the log area is hidden.
  EXPECT_EQ(TextOf(controls.MainCaption), L"");
  EXPECT_EQ(TextOf(controls.CurrentTask), L"");
  EXPECT_FALSE(IsWindowVisible(controls.Log));
  EXPECT_TRUE(GetWindowLongW(form.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongW(form.Window(), GWL_STYLE) & WS_MINIMIZEBOX);
  EXPECT_TRUE(GetWindowLongW(form.Window(), GWL_STYLE) & WS_THICKFRAME);

  form.Show();
  EXPECT_EQ(TextOf(form.Window()), L"Title & caption");
  EXPECT_EQ(TextOf(controls.MainCaption), L"Main & text");
  // Shift+Ctrl shows the log; with it showing the window stays open at the end.
  HoldKeys({VK_SHIFT, VK_CONTROL});
  SendMessageW(form.Window(), WM_KEYDOWN, VK_CONTROL, 0);
  EXPECT_TRUE(IsWindowVisible(controls.Log));
  ASSERT_TRUE(PumpUntil([&] { return finished == 2 && !form.Log().Pending(); }));
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(controls.Progress, PBM_GETPOS, 0, 0) == 2; }));
  EXPECT_EQ(ran_, (std::vector<std::string>{"one", "two"}));
  ASSERT_TRUE(form.Exists());
  const std::wstring log = TextOf(controls.Log);
  EXPECT_NE(log.find(L"output of one"), std::wstring::npos) << "log: " << log.size();
  EXPECT_NE(log.find(L"output of two"), std::wstring::npos);

  // Shift+Ctrl+Alt is not the chord: any other key-down hides the log.
  HoldKeys({VK_SHIFT, VK_CONTROL, VK_MENU});
  SendMessageW(form.Window(), WM_KEYDOWN, 'A', 0);
  EXPECT_FALSE(IsWindowVisible(controls.Log));
  HoldKeys({});
  // After the end a close is allowed.
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.Exists());
  EXPECT_EQ(form.ExitStatus(), 0);
}

TEST_F(FormFixture, RefusesToCloseWhileTasksRunThenClosesItself) {
  std::atomic<bool> release{false};
  std::atomic<bool> started{false};
  VisMainWindow form(
      Arguments(false),
      [&](const std::string& command) {
        started = true;
        while (!release) {
          Sleep(5);
        }
        return command;
      },
      errorBox_, errors_);
  form.Show();
  ASSERT_TRUE(PumpUntil([&] { return started.load(); }));
  SendMessageW(form.Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form.Exists()) << "the close is refused while canclose is false";
  release = true;
  ASSERT_TRUE(PumpUntil([&] { return !form.Exists(); }));
  EXPECT_EQ(form.ExitStatus(), 0);
}

}  // namespace
}  // namespace velmora
