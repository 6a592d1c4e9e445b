#include "ui/log_save.h"

#include <gtest/gtest.h>

#include <fstream>
#include <new>
#include <string>

#include "support/scratch_folder.h"

namespace velmora {
namespace {

TEST(LogSave, ThePiecesMakeTheFileInPlaceOfTheOldOne) {
  const test::ScratchPath path("velmora_log_save", ".txt");
  std::ofstream(path.Path()) << "older contents, longer than the log";
  const auto failure = SaveLog(test::Utf8Path(path.Path()), [](const auto& write) {
    write("first\r\n");
    write("");
    write("caf\xc3\xa9");
  });
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(test::ReadWholeFile(path.Path()), "first\r\ncaf\xc3\xa9");
}

TEST(LogSave, AFailureIsToldAndLeavesTheOldFileWhole) {
  const test::ScratchPath path("velmora_log_save", ".txt");
  std::ofstream(path.Path()) << "kept";
  const std::string name = test::Utf8Path(path.Path());
  const auto failure = SaveLog(name, [](const auto& write) {
    write("half of it");
    throw std::bad_alloc();
  });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->rfind("cannot write the log \"" + name + "\": ", 0), 0U) << *failure;
  EXPECT_EQ(test::ReadWholeFile(path.Path()), "kept");
}

TEST(LogSave, AFolderThatCannotTakeTheFileIsToldBeforeTheTextIsAskedFor) {
  const test::ScratchPath missing("velmora_log_save_missing");
  const std::string name = test::Utf8Path(missing.Path() / "log.txt");
  bool asked = false;
  const auto failure = SaveLog(name, [&asked](const auto& /*write*/) { asked = true; });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->rfind("cannot write the log \"" + name + "\": ", 0), 0U) << *failure;
  EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace velmora
