#include "ui/log_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds AtOnce{0};

// A view that records what the feed asks of it; its timer fires when the test says so.
class RecordingView : public LogFeed {
 public:
  explicit RecordingView(std::size_t sliceBytes = LogSlices::SliceBytes)
      : LogFeed(LogSlices::Breaks::Lf, sliceBytes) {}

  // As a single-shot timer does: once per start.
  void Fire() {
    ASSERT_TRUE(running);
    running = false;
    Tick();
  }
  using LogFeed::Tick;

  std::vector<milliseconds> starts;
  int stops = 0;
  bool running = false;
  std::string shown;
  int moves = 0;
  int clears = 0;
  milliseconds moveTakes{0};

 private:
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
  void ClearControl() override {
    shown.clear();
    ++clears;
  }
  void ShowOpenLine(std::string_view text, bool afterBreak) override {
    // Appended: GCC 12 at -O3 warns of an overlapping copy for a text put before a temporary.
    std::string open = afterBreak ? "\n" : "";
    open.append(text);
    shown += open;
    openLength = open.size();
  }
  void RemoveOpenLine() override {
    ASSERT_GE(shown.size(), openLength);
    shown.resize(shown.size() - openLength);
    openLength = 0;
  }
  std::size_t openLength = 0;
};

TEST(LogFeed, ShortLinesWaitTogetherForOneTurn) {
  RecordingView view;
  view.AppendLine("one");
  view.AppendLine("two");
  view.AppendLine("three");
  EXPECT_EQ(view.starts, std::vector<milliseconds>{LogFeed::GatherDelay});
  EXPECT_EQ(view.shown, "");
  view.Fire();
  EXPECT_EQ(view.shown, "one\ntwo\nthree");
  EXPECT_FALSE(view.Pending());
  EXPECT_EQ(view.starts.size(), 1U);
  // Caught up: the next line waits again.
  view.AppendLine("four");
  EXPECT_EQ(view.starts.back(), LogFeed::GatherDelay);
}

TEST(LogFeed, ALineOfASliceOrMoreHasNothingToWaitFor) {
  RecordingView view(8);
  view.AppendLine("short");
  view.AppendLine(std::string(8, 'x'));
  EXPECT_EQ(view.starts, (std::vector<milliseconds>{LogFeed::GatherDelay, AtOnce}));
  RecordingView other(8);
  other.AppendLine(std::string(20, 'y'));
  EXPECT_EQ(other.starts, std::vector<milliseconds>{AtOnce});
}

TEST(LogFeed, ATurnThatSpendsItsBudgetLeavesTheRestToTheNextTurnAtOnce) {
  RecordingView view(4);
  view.moveTakes = LogFeed::TickBudget;
  view.AppendLine("aaaa");
  view.AppendLine("bbbb");
  view.AppendLine("cccc");
  view.starts.clear();
  view.Fire();
  EXPECT_EQ(view.moves, 1);
  EXPECT_EQ(view.starts, std::vector<milliseconds>{AtOnce});
  view.Fire();
  view.Fire();
  EXPECT_EQ(view.moves, 3);
  EXPECT_EQ(view.shown, "aaaa\nbbbb\ncccc");
  // The last turn caught up: no further one.
  EXPECT_EQ(view.starts.size(), 2U);
  EXPECT_FALSE(view.running);
}

// A held feed moves nothing, not even on a turn already on its way, until it is released or
// flushed; released, it moves what waits at once.
TEST(LogFeed, AHeldFeedMovesNothingUntilReleasedOrFlushed) {
  RecordingView view(8);
  view.AppendLine("early");
  EXPECT_TRUE(view.running);
  view.SetHeld(true);
  EXPECT_FALSE(view.running);
  view.AppendLine("held");
  view.AppendLine(std::string(8, 'x'));
  EXPECT_EQ(view.starts.size(), 1U);
  view.Tick();
  EXPECT_EQ(view.moves, 0);
  EXPECT_TRUE(view.Pending());

  view.SetHeld(false);
  EXPECT_EQ(view.starts.back(), AtOnce);
  view.Fire();
  EXPECT_EQ(view.shown, "early\nheld\nxxxxxxxx");

  view.SetHeld(true);
  view.AppendLine("flushed");
  view.Flush();
  EXPECT_EQ(view.shown, "early\nheld\nxxxxxxxx\nflushed");
  EXPECT_TRUE(view.Held());
}

TEST(LogFeed, FlushAndClearStopTheTimerAndClearEmptiesTheControl) {
  RecordingView view;
  view.AppendLine("a");
  view.AppendLine("b");
  view.Flush();
  EXPECT_EQ(view.shown, "a\nb");
  EXPECT_EQ(view.stops, 1);
  EXPECT_FALSE(view.running);

  view.AppendLine("dropped");
  EXPECT_TRUE(view.running);
  view.Clear();
  EXPECT_EQ(view.stops, 2);
  EXPECT_EQ(view.clears, 1);
  EXPECT_EQ(view.shown, "");
  EXPECT_FALSE(view.Pending());
  // A turn that finds nothing (a timer message that was already on its way) does nothing.
  const int moves = view.moves;
  view.Tick();
  EXPECT_EQ(view.moves, moves);
  EXPECT_EQ(view.starts.size(), 2U);

  // A cleared control starts with the next line, no break before it.
  view.AppendLine("c");
  ASSERT_EQ(view.starts.size(), 3U);
  EXPECT_EQ(view.starts.back(), LogFeed::GatherDelay);
  view.Fire();
  EXPECT_EQ(view.shown, "c");
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The line still being written stays last: it waits for the lines before it, is replaced in
// place, and gives way to the line that ends it.
TEST(LogFeed, TheOpenLineStaysAfterEveryLineAndIsReplacedInPlace) {
  RecordingView view;
  view.SetOpenLine("10%");
  EXPECT_EQ(view.shown, "10%");
  view.SetOpenLine("20%");
  EXPECT_EQ(view.shown, "20%");

  view.AppendLine("20% done");
  view.SetOpenLine("next \xFF");
  // It waits for the line queued before it.
  EXPECT_EQ(view.shown, "");
  view.Fire();
  EXPECT_EQ(view.shown, "20% done\nnext \xEF\xBF\xBD");

  view.SetHeld(true);
  view.AppendLine("while hidden");
  view.SetOpenLine("open while hidden");
  EXPECT_EQ(view.shown, "20% done");
  view.SetHeld(false);
  view.Fire();
  EXPECT_EQ(view.shown, "20% done\nwhile hidden\nopen while hidden");

  view.SetOpenLine("");
  EXPECT_EQ(view.shown, "20% done\nwhile hidden");
  view.Clear();
  view.SetOpenLine("after a clear");
  EXPECT_EQ(view.shown, "after a clear");
}

}  // namespace
}  // namespace velmora
