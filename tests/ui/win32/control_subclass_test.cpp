// A control's subclass for an object's lifetime: its handler's answers, what it passes on, and
// several of them on one control.
#include "ui/win32/control_subclass.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

namespace velmora {
namespace {

constexpr UINT SharedMessage = WM_APP;

class ControlSubclassTest : public testing::Test {
 protected:
  void SetUp() override {
    control_ = CreateWindowExW(0, L"STATIC", L"four", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(control_, nullptr);
  }
  void TearDown() override { DestroyWindow(control_); }

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageW(control_, message, wParam, lParam);
  }

  HWND control_ = nullptr;
};

// Answers `own` and SharedMessage with `value` and passes on the rest.
ControlSubclass::Handler Answering(UINT own, LRESULT value) {
  return [own, value](UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == own || message == SharedMessage) {
      return value;
    }
    return std::nullopt;
  };
}

TEST_F(ControlSubclassTest, AnswersWhatItTakesPassesOnTheRestAndGoesWithItsObject) {
  {
    const ControlSubclass subclass(
        control_, 1, [](UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
          if (message == WM_GETTEXTLENGTH) {
            return 42;
          }
          if (message == SharedMessage) {
            return static_cast<LRESULT>(wParam) * 10 + lParam;
          }
          return std::nullopt;
        });
    EXPECT_EQ(Send(WM_GETTEXTLENGTH), 42);
    EXPECT_EQ(Send(SharedMessage, 4, 2), 42);
    wchar_t text[8] = {};
    EXPECT_EQ(Send(WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_STREQ(text, L"four");
  }
  EXPECT_EQ(Send(WM_GETTEXTLENGTH), 4);
  EXPECT_EQ(Send(SharedMessage, 4, 2), 0);
}

TEST_F(ControlSubclassTest, SubclassesWithIdsOfTheirOwnShareAControlTheLastMadeFirst) {
  const ControlSubclass first(control_, 1, Answering(WM_APP + 1, 1));
  std::optional<ControlSubclass> second(std::in_place, control_, 2, Answering(WM_APP + 2, 2));
  EXPECT_EQ(Send(SharedMessage), 2);
  EXPECT_EQ(Send(WM_APP + 1), 1);
  EXPECT_EQ(Send(WM_APP + 2), 2);
  second.reset();
  EXPECT_EQ(Send(SharedMessage), 1);
  EXPECT_EQ(Send(WM_APP + 1), 1);
  EXPECT_EQ(Send(WM_APP + 2), 0);
}

}  // namespace
}  // namespace velmora
