#include "ui/log_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds AtOnce{0};

// A view that records what the feed asks of it; its timer fires when the test says so.
class RecordingView : public LogFeed::IView {
 public:
  void StartTimer(milliseconds delay) override {
    starts.push_back(delay);
    running = true;
  }
  void StopTimer() override {
    ++stops;
    running = false;
  }
  void MoveOneSlice(LogSlices& slices) override {
    shown += slices.Next();
    ++moves;
    std::this_thread::sleep_for(moveTakes);
  }
  // As a single-shot timer does: once per start.
  void Fire(LogFeed& feed) {
    ASSERT_TRUE(running);
    running = false;
    feed.Tick();
  }

  std::vector<milliseconds> starts;
  int stops = 0;
  bool running = false;
  std::string shown;
  int moves = 0;
  milliseconds moveTakes{0};
};

TEST(LogFeed, ShortLinesWaitTogetherForOneTurn) {
  RecordingView view;
  LogFeed feed(view, LogSlices::Breaks::Lf);
  feed.AppendLine("one");
  feed.AppendLine("two");
  feed.AppendLine("three");
  EXPECT_EQ(view.starts, std::vector<milliseconds>{LogFeed::GatherDelay});
  EXPECT_EQ(view.shown, "");
  view.Fire(feed);
  EXPECT_EQ(view.shown, "one\ntwo\nthree");
  EXPECT_FALSE(feed.Pending());
  EXPECT_EQ(view.starts.size(), 1U);
  // Caught up: the next line waits again.
  feed.AppendLine("four");
  EXPECT_EQ(view.starts.back(), LogFeed::GatherDelay);
}

TEST(LogFeed, ALineOfASliceOrMoreHasNothingToWaitFor) {
  RecordingView view;
  LogFeed feed(view, LogSlices::Breaks::Lf, 8);
  feed.AppendLine("short");
  feed.AppendLine(std::string(8, 'x'));
  EXPECT_EQ(view.starts, (std::vector<milliseconds>{LogFeed::GatherDelay, AtOnce}));
  RecordingView other;
  LogFeed first(other, LogSlices::Breaks::Lf, 8);
  first.AppendLine(std::string(20, 'y'));
  EXPECT_EQ(other.starts, std::vector<milliseconds>{AtOnce});
}

TEST(LogFeed, ATurnThatSpendsItsBudgetLeavesTheRestToTheNextTurnAtOnce) {
  RecordingView view;
  view.moveTakes = LogFeed::TickBudget;
  LogFeed feed(view, LogSlices::Breaks::Lf, 4);
  feed.AppendLine("aaaa");
  feed.AppendLine("bbbb");
  feed.AppendLine("cccc");
  view.starts.clear();
  view.Fire(feed);
  EXPECT_EQ(view.moves, 1);
  EXPECT_EQ(view.starts, std::vector<milliseconds>{AtOnce});
  view.Fire(feed);
  view.Fire(feed);
  EXPECT_EQ(view.moves, 3);
  EXPECT_EQ(view.shown, "aaaa\nbbbb\ncccc");
  // The last turn caught up: no further one.
  EXPECT_EQ(view.starts.size(), 2U);
  EXPECT_FALSE(view.running);
}

TEST(LogFeed, FlushAndClearStopTheTimerAndTheNextLineStartsItAgain) {
  RecordingView view;
  LogFeed feed(view, LogSlices::Breaks::Lf);
  feed.AppendLine("a");
  feed.AppendLine("b");
  feed.Flush();
  EXPECT_EQ(view.shown, "a\nb");
  EXPECT_EQ(view.stops, 1);
  EXPECT_FALSE(view.running);

  feed.AppendLine("dropped");
  EXPECT_TRUE(view.running);
  feed.Clear();
  EXPECT_EQ(view.stops, 2);
  EXPECT_FALSE(feed.Pending());
  // A turn that finds nothing (a timer message that was already on its way) does nothing.
  const int moves = view.moves;
  feed.Tick();
  EXPECT_EQ(view.moves, moves);
  EXPECT_EQ(view.starts.size(), 2U);

  // A cleared control starts with the next line, no break before it.
  view.shown.clear();
  feed.AppendLine("c");
  ASSERT_EQ(view.starts.size(), 3U);
  EXPECT_EQ(view.starts.back(), LogFeed::GatherDelay);
  view.Fire(feed);
  EXPECT_EQ(view.shown, "c");
}

}  // namespace
}  // namespace velmora
