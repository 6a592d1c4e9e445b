// A HANDLE's owner: both of the Win32 calls' failure values are no handle, and a real one is
// the same HANDLE again and is closed with its owner.
#include "base/native_handle_win32.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(OwnedHandle, BothFailureValuesAreNoHandle) {
  for (const HANDLE failed : {HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
    const UniqueHandle owned = OwnedHandle(failed);
    EXPECT_FALSE(owned.Valid());
    EXPECT_EQ(owned.Get(), NullHandle);
  }
}

TEST(OwnedHandle, HoldsTheHandleAndClosesItWhenItGoes) {
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  DWORD flags = 0;
  {
    const UniqueHandle owned = OwnedHandle(event);
    ASSERT_TRUE(owned.Valid());
    EXPECT_EQ(Win32Handle(owned.Get()), event);
    EXPECT_TRUE(GetHandleInformation(Win32Handle(owned.Get()), &flags));
  }
  EXPECT_FALSE(GetHandleInformation(event, &flags));
}

}  // namespace
}  // namespace velmora
