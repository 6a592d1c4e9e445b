#include "base/errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(OSErrorMessage, FormatsTheCodeAsSigned32BitNumber) {
  EXPECT_EQ(FormatOSErrorMessage(2, "No such file or directory"),
            "System error, (OS Code 2):\r\nNo such file or directory");
  EXPECT_EQ(FormatOSErrorMessage(0xC0000005U, "x"), "System error, (OS Code -1073741819):\r\nx");
  EXPECT_EQ(FormatOSErrorMessage(0, "ignored"), "An operating system call failed.");
}

TEST(OSErrorMessage, EOSErrorKeepsTheUnsignedCode) {
  const EOSError error(FormatOSErrorMessage(0xC0000005U, ""), 0xC0000005U);
  EXPECT_EQ(error.Code(), 3221225477U);
  const Exception& base = error;
  EXPECT_STREQ(base.what(), "System error, (OS Code -1073741819):\r\n");
}

}  // namespace
}  // namespace velmora
