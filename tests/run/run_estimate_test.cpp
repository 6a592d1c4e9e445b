// The estimate's arithmetic on a clock the test moves, the durations' text, and the estimate
// from an earlier run's report on a re-run of the same document.
#include "run/run_estimate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "report/earlier_report.h"
#include "run/run_controller_fixture.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;
using Ms = std::optional<milliseconds>;

class ManualClock {
 public:
  SteadyClockNow Now() {
    return [this] { return now_; };
  }
  void Advance(long long ms) { now_ += milliseconds(ms); }

 private:
  std::chrono::steady_clock::time_point now_{};
};

TaskKey Key(const char* description, const char* command) {
  return {description, command};
}

// A null `description` stands for none.
EarlierTask Earlier(const char* description, const char* command, long long ms) {
  return {description != nullptr ? std::optional<std::string>(description) : std::nullopt, command,
          milliseconds(ms)};
}

TEST(RunEstimate, WithoutAReportFromTheMeanOfTheTasksEnded) {
  ManualClock clock;
  RunEstimate estimate({Key("a", "x"), Key("b", "y"), Key("c", "z"), Key("d", "w")}, {},
                       clock.Now());
  clock.Advance(500);
  estimate.TaskStarted();
  clock.Advance(3000);
  EXPECT_EQ(estimate.Times().Elapsed, milliseconds(3500));
  EXPECT_EQ(estimate.Times().Left, std::nullopt);  // nothing to go by yet
  estimate.TaskEnded();
  estimate.TaskStarted();
  clock.Advance(5000);
  estimate.TaskEnded();
  // Tasks of 3 s and 5 s: 4 s each for the two left.
  EXPECT_EQ(estimate.Times().Left, Ms(8000));
  estimate.TaskStarted();
  clock.Advance(1500);
  EXPECT_EQ(estimate.Times().Left, Ms(2500 + 4000));
  // Past its share, the running task counts as about to end.
  clock.Advance(4000);
  EXPECT_EQ(estimate.Times().Left, Ms(4000));
  EXPECT_EQ(estimate.Times().Elapsed, milliseconds(14000));
}

// Each task takes the earlier run's duration of the same description and command (repeated
// keys in order); a new task the mean of this run's tasks, or of the earlier run's before
// any has ended.
TEST(RunEstimate, FromTheEarlierRunsTasksWithTheSameDescriptionAndCommand) {
  ManualClock clock;
  const std::vector<EarlierTask> earlier = {
      Earlier("copy", "cp a b", 1000), Earlier("copy", "cp a b", 3000),
      Earlier("build", "make", 10000), Earlier("build", "make all", 50000),
      Earlier(nullptr, "true", 200)};
  RunEstimate estimate({Key("build", "make"),
                        Key("copy", "cp a b"),
                        Key("new", "echo"),
                        Key("copy", "cp a b"),
                        {std::nullopt, "true"},
                        Key("copy", "cp a b")},
                       earlier, clock.Now());
  const long long earlierMean = (1000 + 3000 + 10000 + 50000 + 200) / 5;
  EXPECT_EQ(estimate.Times().Left, Ms(10000 + 1000 + earlierMean + 3000 + 200 + earlierMean));
  estimate.TaskStarted();
  clock.Advance(2000);
  EXPECT_EQ(estimate.Times().Left, Ms(8000 + 1000 + earlierMean + 3000 + 200 + earlierMean));
  clock.Advance(10000);
  estimate.TaskEnded();
  // The mean of this run (one task of 12 s) now stands for the new tasks.
  EXPECT_EQ(estimate.Times().Left, Ms(1000 + 12000 + 3000 + 200 + 12000));
}

TEST(RunEstimate, NoTasksLeaveNothing) {
  ManualClock clock;
  const RunEstimate estimate({}, {}, clock.Now());
  EXPECT_EQ(estimate.Times().Left, Ms(0));
  EXPECT_EQ(estimate.Times().Elapsed, milliseconds(0));
}

TEST(ClockText, MinutesAndSecondsThenHours) {
  struct Case {
    long long Ms;
    bool RoundUp;
    const char* Text;
  };
  const Case cases[] = {
      {0, false, "0:00"},
      {999, false, "0:00"},
      {999, true, "0:01"},
      {59999, false, "0:59"},
      {59001, true, "1:00"},
      {61000, false, "1:01"},
      {600000, false, "10:00"},
      {3599999, false, "59:59"},
      {3600000, false, "1:00:00"},
      {3661000, false, "1:01:01"},
      {360000000, false, "100:00:00"},
      {-5, true, "0:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClockText(milliseconds(c.Ms), c.RoundUp), c.Text) << c.Ms << " " << c.RoundUp;
  }
}

// "sleep:MS" sleeps MS milliseconds.
std::string Sleep(const std::string& commandLine) {
  std::this_thread::sleep_for(milliseconds(std::stoi(commandLine.substr(6))));
  return "";
}

class EstimateRerun : public test::RunControllerFixture {
 protected:
  // Runs the document of sleeping tasks with `arguments` and writes its report to `report`.
  // Returns the time left that the run estimated as its second task started.
  Ms Run(const std::vector<std::string>& arguments, const test::ScratchPath& report) {
    view_ = test::FakeView{};
    std::vector<std::string> all = arguments;
    all.push_back("--json=" + file_->Path());
    all.push_back("--report=" + report.Path().string());
    Create(all, Sleep);
    controller_->Show();
    Ms atSecond;
    EXPECT_TRUE(mainThread_.PumpUntil([&] {
      if (view_.progress == 2 && !atSecond) {
        const std::optional<RunTimes> times = controller_->Times();
        atSecond = times ? times->Left : milliseconds(-1);
      }
      return finished();
    }));
    std::ofstream(report.Path(), std::ios::binary)
        << controller_->Report()->ToJson({controller_->Outcome(), controller_->ExitStatus(), "1"});
    return atSecond;
  }
  test::ScratchPath first_{"velmora_estimate_first", ".json"};
  test::ScratchPath second_{"velmora_estimate_second", ".json"};
};

// After the first task, the estimate from the first run's report against what the rest of the
// second run took, as its own report measured it: within 10%.
TEST_F(EstimateRerun, FromTheReportWithinTenPercentOfTheTimeTheRestTook) {
  file_ = std::make_unique<test::TempFile>(
      R"({"title":"t","description":"d","canclose":false,"tasks":[)"
      R"({"description":"a","command":"sleep:300"},{"description":"b","command":"sleep:600"},)"
      R"({"description":"c","command":"sleep:900"}]})");
  Run({}, first_);
  const Ms estimate = Run({"--estimate-from=" + first_.Path().string()}, second_);
  EXPECT_EQ(errors_.str(), "");
  ASSERT_TRUE(estimate);
  const std::vector<EarlierTask> tasks = ReadEarlierReport(second_.Path().string());
  ASSERT_EQ(tasks.size(), 3U);
  const milliseconds actual = tasks[1].Duration + tasks[2].Duration;
  EXPECT_LE(std::chrono::abs(*estimate - actual), actual / 10)
      << "estimated " << estimate->count() << " ms, took " << actual.count() << " ms";
}

}  // namespace
}  // namespace velmora
