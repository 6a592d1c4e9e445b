// The report file on every platform: replaced whole at the commit and private to us, nothing
// left beside it, and the reasons of a target that cannot be written.
#include "files/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "support/file_reasons.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::ScratchFolder;

TEST(AtomicFile, ReplacesTheTargetWholeAndLeavesNothingElse) {
  const ScratchFolder folder;
  const fs::path target = folder.Path() / "report.json";
  std::ofstream(target) << std::string(100, 'o');
  {
    AtomicFile file(target.string(), "cannot write the report");
    file.Write("new ");
    file.Write("text");
    EXPECT_EQ(ReadWholeFile(target), std::string(100, 'o'));  // not before the commit
    file.Commit();
  }
  EXPECT_EQ(ReadWholeFile(target), "new text");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.json"});
  EXPECT_TRUE(report_test::OnlyWeMayReadIt(target));
}

TEST(AtomicFile, WithoutACommitTheTargetStaysAsItWas) {
  const ScratchFolder folder;
  const fs::path target = folder.Path() / "report.json";
  std::ofstream(target) << "old";
  {
    AtomicFile file(target.string(), "cannot write the report");
    file.Write("half of it");
  }
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.json"});
}

TEST(AtomicFile, AFolderThatCannotTakeItNamesTheFileAndTheReason) {
  const ScratchFolder folder;
  struct Case {
    std::string Target;
    std::string Reason;
  };
  const Case cases[] = {
      {(folder.Path() / "missing" / "r.json").string(), report_test::MissingFolderReason()},
      {folder.Path().string(), report_test::FolderReason()},
      {"", "no file name given"},
  };
  for (const Case& c : cases) {
    try {
      const AtomicFile file(c.Target, "cannot write the report");
      ADD_FAILURE() << "no error for " << c.Target;
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "cannot write the report \"" + c.Target + "\": " + c.Reason);
    }
  }
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace velmora
