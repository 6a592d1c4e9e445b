#include "system/version.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_folder.h"

namespace velmora {
namespace {

TEST(ApplicationVersion, ReadsTheFileVersionOfTheNote) {
  EXPECT_EQ(ApplicationVersion(VERSION_FIXTURE_NOTED), "65535.2.0.7");
  EXPECT_EQ(ApplicationVersion(""), VELMORA_PROJECT_VERSION);
}

TEST(ApplicationVersion, EmptyWithoutANoteOrAReadableElfFile) {
  EXPECT_EQ(ApplicationVersion(VERSION_FIXTURE_PLAIN), "");
  EXPECT_EQ(ApplicationVersion("/nonexistent/velmora"), "");
  const test::ScratchPath text("velmora-not-elf", ".txt");
  std::ofstream(text.Path()) << "not an executable";
  EXPECT_EQ(ApplicationVersion(text.Path().string()), "");
  EXPECT_EQ(ApplicationVersion("/"), "");
}

TEST(ApplicationVersion, FormatsTheFourWords) {
  EXPECT_EQ(FormatFileVersion(0x00010002U, 0x00030004U), "1.2.3.4");
  EXPECT_EQ(FormatFileVersion(0x00010000U, 0), "1.0.0.0");
  EXPECT_EQ(FormatFileVersion(0xFFFFFFFFU, 0xFFFFFFFFU), "65535.65535.65535.65535");
}

}  // namespace
}  // namespace velmora
