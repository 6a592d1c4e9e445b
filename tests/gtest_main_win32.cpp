// The test programs' entry on Windows: wmain, so that they are Unicode programs like the
// application and get their arguments as UTF-16.
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
