// The live mode on its way to a window's log area, on every platform: real commands (the test
// helper) through RunController and the program's runner into a QueuedView, whose frames this
// test's thread draws into a log feed as a window's thread would, noting when each text shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "../exec/exec_test_support.h"
#include "run/locked_run.h"
#include "run/task_command.h"
#include "support/scratch_folder.h"
#include "ui/log_feed.h"
#include "ui/queued_view.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A log area whose text is a string and whose timer fires when the window's loop finds it due.
class TextLogArea final : public LogFeed {
 public:
  TextLogArea() : LogFeed(LogSlices::Breaks::Lf) {}
  void FireWhenDue() {
    if (due_ && Clock::now() >= *due_) {
      due_.reset();
      Tick();
    }
  }
  const std::string& Text() const { return text_; }

 private:
  void StartTimer(milliseconds delay) override { due_ = Clock::now() + delay; }
  void StopTimer() override { due_.reset(); }
  void MoveOneSlice(LogSlices& slices) override { text_ += slices.Next(); }
  void ClearControl() override { text_.clear(); }
  void ShowOpenLine(std::string_view text, bool afterBreak) override {
    // Appended: GCC 12 at -O3 warns of an overlapping copy for a text put before a temporary.
    std::string open = afterBreak ? "\n" : "";
    open.append(text);
    text_ += open;
    openLength_ = open.size();
  }
  void RemoveOpenLine() override { text_.resize(text_.size() - openLength_); }

  std::string text_;
  std::size_t openLength_ = 0;
  std::optional<Clock::time_point> due_;
};

// What the log area showed, and from when.
struct Shown {
  milliseconds At;
  std::string Text;
};

class TestWindow final : public QueuedView {
 public:
  // The window's loop, on the thread that made the window: a frame every few milliseconds
  // until a close is asked for or `limit` has passed.
  void RunUntilClosed(milliseconds limit, const std::function<void(const std::string&)>& each) {
    const auto start = Clock::now();
    while (!closeAsked_ && Clock::now() - start < limit) {
      DrawFrameEnd();
      log_.FireWhenDue();
      if (shown_.empty() || shown_.back().Text != log_.Text()) {
        shown_.push_back(
            {std::chrono::duration_cast<milliseconds>(Clock::now() - start), log_.Text()});
        each(log_.Text());
      }
      std::this_thread::sleep_for(milliseconds(2));
    }
    // What waits when the close comes, as a window that stayed open would show it.
    log_.Flush();
    shown_.push_back({std::chrono::duration_cast<milliseconds>(Clock::now() - start), log_.Text()});
  }
  const std::vector<Shown>& History() const { return shown_; }
  bool CloseAsked() const { return closeAsked_; }
  void EndProgram() override { closeAsked_ = true; }

 private:
  void Draw(ViewChanges changes) override {
    log_.Draw(changes);
    closeAsked_ = closeAsked_ || changes.CloseRequested;
  }
  void AskForChanges() override {}
  void ShowLog(bool /*visible*/) override {}

  TextLogArea log_;
  std::vector<Shown> shown_;
  bool closeAsked_ = false;
};

std::string Heading(int number, const std::string& steps) {
  return "===================\nTASK " + std::to_string(number) +
         " : task\nCOMMAND : " + exec_test::Helper(steps) + "\n";
}

class NoErrorBox final : public IErrorBox {
 public:
  bool IgnoreError(const std::string& /*message*/) override { return false; }
};

class LiveLogTest : public testing::Test {
 protected:
  // Runs the document's tasks (each the helper with the given steps) in the window until it
  // asks to close; `each` sees every text the log area shows, on the window's thread.
  // The live mode comes from the document's member (in another letter case, as any member may
  // be written) or from the option.
  enum class Asked { ByMember, ByOption };
  void Run(const std::vector<std::string>& taskSteps, Asked asked,
           const std::function<void(const std::string&, LockedRun&)>& each = {}) {
    std::string json = R"({"title":"t","description":"d","canclose":true,)";
    json += asked == Asked::ByMember ? R"("LIVE":true,"tasks":[)" : R"("tasks":[)";
    for (std::size_t i = 0; i < taskSteps.size(); ++i) {
      json += i == 0 ? "" : ",";
      json +=
          R"({"description":"task","command":)" + JsonText(exec_test::Helper(taskSteps[i])) + "}";
    }
    std::ofstream(document_.Path()) << json << "]}";
    std::vector<std::string> arguments{"velmora", "--json=" + test::Utf8Path(document_.Path())};
    if (asked == Asked::ByOption) {
      arguments.emplace_back("--live");
    }

    RunControllerParts parts;
    parts.View = &window_;
    parts.ErrorBox = &errorBox_;
    parts.Runner = TaskCommandRunner(nullptr);
    parts.StopCommands = StopTaskCommands;
    parts.Arguments = arguments;
    parts.ErrorOutput = &errors_;
    LockedRun run(std::make_shared<LockedHandOver>(), std::move(parts));
    run.Show();
    window_.RunUntilClosed(milliseconds(20000), [&](const std::string& text) {
      if (each) {
        each(text, run);
      }
    });
    ASSERT_TRUE(window_.CloseAsked()) << window_.History().back().Text;
  }

  // When `text` first showed in the log area after its first `skipped` bytes (a heading, whose
  // command line holds the texts too).
  milliseconds FirstShown(std::string_view text, std::size_t skipped) const {
    for (const Shown& shown : window_.History()) {
      if (shown.Text.size() > skipped && shown.Text.find(text, skipped) != std::string::npos) {
        return shown.At;
      }
    }
    ADD_FAILURE() << "never shown: " << text;
    return milliseconds::max();
  }
  std::string LastText() const { return window_.History().back().Text; }

  static std::string JsonText(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
      json += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    }
    return json + "\"";
  }

  test::ScratchPath document_{"live-log", ".json"};
  TestWindow window_;
  NoErrorBox errorBox_;
  std::ostringstream errors_;
};

// Lines of both streams show in order as the task writes them, long before it ends, and once
// only; a partial line shows before its end comes; a CR progress line stays one line; colours
// go. The failure's line does not repeat the standard error shown already.
TEST_F(LiveLogTest, LinesShowAsTheTaskWritesThem) {
  const std::string first =
      R"(esc "one\n" sleep 600 escerr "two\n" sleep 600 esc partial sleep 600 esc " end\n" )"
      R"(esc "\e[1;31mred\e[0m\n" esc "10%\r50%\r100%\n")";
  const std::string second = R"(escerr "why\n" exit 3)";
  // The system's text of the code, where it has one, on a line of its own.
  const std::string codeText = exec_test::ExitCodeText(3);
  Run({first, second}, Asked::ByMember);

  const std::size_t heading = Heading(1, first).size();
  const milliseconds one = FirstShown("one", heading);
  const milliseconds two = FirstShown("one\ntwo", heading);
  const milliseconds partial = FirstShown("two\npartial", heading);
  const milliseconds end = FirstShown("partial end", heading);
  EXPECT_GE(two - one, milliseconds(300));
  EXPECT_GE(partial - two, milliseconds(300));
  EXPECT_GE(end - partial, milliseconds(300));
  EXPECT_EQ(LastText(), Heading(1, first) + "one\ntwo\npartial end\nred\n100%\nDone.\n" +
                            Heading(2, second) + "why\nEXCEPTION : System error, (OS Code 3):" +
                            (codeText.empty() ? "" : "\n" + codeText));
}

// A stopped task's lines so far stay shown, and nothing repeats them after the stop.
TEST_F(LiveLogTest, AStoppedTasksLinesSoFarStay) {
  const std::string steps = R"(esc "before the stop\n" esc "half" sleep 20000)";
  bool asked = false;
  const std::size_t heading = Heading(1, steps).size();
  Run({steps}, Asked::ByOption, [&](const std::string& text, LockedRun& run) {
    if (!asked && text.find("half", heading) != std::string::npos) {
      asked = true;
      EXPECT_FALSE(run.CloseQuery());  // stopping the task first
    }
  });
  EXPECT_TRUE(asked);
  EXPECT_EQ(LastText(), Heading(1, steps) + "before the stop\nhalf");
}

}  // namespace
}  // namespace velmora
