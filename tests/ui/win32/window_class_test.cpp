// A window class whose windows belong to an object: the object gets its window's messages, and
// the class lives as long as its WindowClass.
#include "ui/win32/window_class.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "base/errors.h"

namespace velmora {
namespace {

constexpr wchar_t TestClassName[] = L"VelmoraWindowClassTest";
constexpr UINT AskMessage = WM_APP + 7;

WNDCLASSEXW TestClass() {
  WNDCLASSEXW description{};
  description.lpszClassName = TestClassName;
  return description;
}

bool Registered() {
  WNDCLASSEXW found{};
  found.cbSize = sizeof(found);
  return GetClassInfoExW(GetModuleHandleW(nullptr), TestClassName, &found) != 0;
}

class Owner : public IWindowMessages {
 public:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCCREATE) {
      sawCreation = true;
    }
    if (message == AskMessage) {
      asked.push_back(window);
      return static_cast<LRESULT>(wParam) + 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  bool sawCreation = false;
  std::vector<HWND> asked;
};

TEST(WindowClass, EachWindowsMessagesGoToItsOwnObject) {
  const WindowClass windowClass(TestClass());
  Owner first;
  Owner second;
  HWND one = windowClass.Create(first, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE);
  HWND two = windowClass.Create(second, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE);
  EXPECT_TRUE(first.sawCreation);
  EXPECT_EQ(SendMessageW(one, AskMessage, 41, 0), 42);
  EXPECT_EQ(SendMessageW(two, AskMessage, 1, 0), 2);
  EXPECT_EQ(SendMessageW(two, AskMessage, 2, 0), 3);
  EXPECT_EQ(first.asked, std::vector<HWND>{one});
  EXPECT_EQ(second.asked, (std::vector<HWND>{two, two}));
  DestroyWindow(one);
  DestroyWindow(two);
}

TEST(WindowClass, RegisteredForItsLifetimeAndOnlyOnce) {
  EXPECT_FALSE(Registered());
  {
    const WindowClass windowClass(TestClass());
    EXPECT_TRUE(Registered());
    EXPECT_THROW(WindowClass again(TestClass()), EOSError);
    Owner owner;
    // No such parent: the window cannot be made.
    EXPECT_THROW(windowClass.Create(owner, 0, L"", WS_CHILD, 0, 0, 0, 0,
                                    reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1234))),
                 EOSError);
  }
  EXPECT_FALSE(Registered());
}

}  // namespace
}  // namespace velmora
