// An earlier run's report read back for the estimate: the tasks that count, what the program's
// own report gives, and everything that is refused as a whole.
#include "report/earlier_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/errors.h"
#include "run/run_controller_fixture.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

class EarlierReportTest : public test::RunControllerFixture {
 protected:
  std::string Write(const std::string& text) {
    std::ofstream(file_.Path(), std::ios::binary) << text;
    return file_.Path().string();
  }
  test::ScratchPath file_{"velmora_earlier", ".json"};
};

// The head of a report; "tasks" follows.
const std::string Head =
    R"({"version":"1.0.0.0","document":"t.json","demo":false,"title":"t",)"
    R"("started":"2026-01-01T00:00:00.000Z","ended":"2026-01-01T00:00:09.000Z",)"
    R"("duration_ms":9000,"outcome":"closed","exit_status":1,"tasks":)";

std::string Task(const std::string& description, const std::string& status,
                 const std::string& duration) {
  return R"({"number":1,"index":0,"description":)" + description + R"(,"command":"c","status":")" +
         status + R"(","started":null,"duration_ms":)" + duration + "}";
}

TEST_F(EarlierReportTest, TheTasksThatRanToTheirEnd) {
  const std::string file = Write(
      Head + "[" + Task(R"("a")", "succeeded", "1200") + "," + Task("null", "failed", "30") + "," +
      Task(R"("c")", "interrupted", "500") + "," + Task(R"("d")", "not-run", "null") + "]}");
  const std::vector<EarlierTask> tasks = ReadEarlierReport(file);
  ASSERT_EQ(tasks.size(), 2U);
  EXPECT_EQ(tasks[0].Description, "a");
  EXPECT_EQ(tasks[0].Command, "c");
  EXPECT_EQ(tasks[0].Duration, milliseconds(1200));
  EXPECT_EQ(tasks[1].Description, std::nullopt);
  EXPECT_EQ(tasks[1].Duration, milliseconds(30));
}

// What the report writer gives, read back: the reader and the writer agree on every member.
TEST_F(EarlierReportTest, ReadsTheProgramsOwnReport) {
  const test::TempFile document(R"({"title":"t","description":"d","canclose":false,"tasks":[
    {"description":"\u00e9t\u00e9","command":"first"},"passed over",
    {"description":"b","command":"fail:no"},{"command":"no description"}]})");
  Create({"--json=" + document.Path(), "--report=unused"});
  RunToEnd();
  const std::string file = Write(controller_->Report()->ToJson(
      {controller_->Outcome(), controller_->ExitStatus(), "1.2.3.4"}));
  const std::vector<EarlierTask> tasks = ReadEarlierReport(file);
  ASSERT_EQ(tasks.size(), 3U);
  EXPECT_EQ(tasks[0].Description, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(tasks[0].Command, "first");
  EXPECT_EQ(tasks[1].Command, "fail:no");
  EXPECT_EQ(tasks[2].Description, std::nullopt);
  for (const EarlierTask& task : tasks) {
    EXPECT_GE(task.Duration, milliseconds(0));
  }
}

TEST_F(EarlierReportTest, AForeignOrBrokenReportIsRefusedInOneLine) {
  // Appended: GCC 12 at -O3 takes a text put before a temporary for an overlapping copy.
  std::string tasks = "[";
  tasks += Task(R"("a")", "succeeded", "5");
  tasks += "]}";
  const std::vector<std::string> refused = {
      "",
      "not json",
      "[1,2]",
      R"({"tasks":[]})",  // another program's JSON
      Head + "{}}",
      Head + "[1]}",
      Head + "[" + Task("1", "succeeded", "5") + "]}",
      Head + "[" + Task(R"("a")", "succeeded", "-5") + "]}",
      Head + "[" + Task(R"("a")", "succeeded", "1.5") + "]}",
      Head + "[" + Task(R"("a")", "succeeded", "null") + "]}",
      Head + R"([{"description":"a","command":"c","duration_ms":5}]})",
      Head + tasks.substr(0, tasks.size() / 2),
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    const std::string file = Write(text);
    try {
      ReadEarlierReport(file);
      ADD_FAILURE() << "read";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "the report \"" + file + "\" is not a velmora run report");
    }
  }
}

TEST_F(EarlierReportTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  const std::string missing = file_.Path().string() + ".none";
  try {
    ReadEarlierReport(missing);
    ADD_FAILURE() << "read";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message().rfind("cannot read the report \"" + missing + "\": ", 0), 0U)
        << error.Message();
    EXPECT_EQ(error.Message().find('\n'), std::string::npos);
  }
}

TEST(EstimateFromOption, TheValueOrNothing) {
  using Arguments = std::vector<std::string>;
  EXPECT_EQ(EstimateFromOption(Arguments{"velmora", "--estimate-from=r.json"}), "r.json");
  EXPECT_EQ(EstimateFromOption(Arguments{"velmora", "/estimate-from=r.json"}),
            SlashFormsAreOptions() ? std::optional<std::string>("r.json") : std::nullopt);
  EXPECT_EQ(EstimateFromOption(Arguments{"velmora", "--estimate-from="}), std::nullopt);
  EXPECT_EQ(EstimateFromOption(Arguments{"velmora", "--report=r.json"}), std::nullopt);
}

}  // namespace
}  // namespace velmora
