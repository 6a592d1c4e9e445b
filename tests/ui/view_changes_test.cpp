#include "ui/view_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Another thread asks for the window's thread once; it is asked again only after a turn that
// found nothing, so a change can never wait without a turn to come.
TEST(ViewChangeQueue, AsksOnceUntilATurnFindsNothing) {
  ViewChangeQueue queue;
  const auto position = [](int value) {
    return [value](ViewChanges& changes) { changes.ProgressPosition = value; };
  };
  EXPECT_TRUE(queue.RecordAndAsk(position(1)));
  EXPECT_FALSE(queue.RecordAndAsk(position(2)));
  EXPECT_EQ(queue.Take().ProgressPosition, 2);
  // A frame is being drawn: changes wait for its end without asking.
  EXPECT_FALSE(queue.RecordAndAsk(position(3)));
  const std::optional<ViewChanges> frameEnd = queue.TakeOrRelease();
  ASSERT_TRUE(frameEnd);
  EXPECT_EQ(frameEnd->ProgressPosition, 3);
  EXPECT_FALSE(queue.TakeOrRelease());
  EXPECT_TRUE(queue.RecordAndAsk(position(4)));
  // The window's own changes never ask.
  queue.Record(position(5));
  EXPECT_EQ(queue.Take().ProgressPosition, 5);
  EXPECT_FALSE(queue.TakeOrRelease());
  queue.Record(position(6));
  EXPECT_TRUE(queue.RecordAndAsk(position(7)));
}

// A close asks for the window's thread even while a frame is being drawn, once.
TEST(ViewChangeQueue, AClosePassesTheFrame) {
  ViewChangeQueue queue;
  const auto close = [](ViewChanges& changes) { changes.CloseRequested = true; };
  const auto position = [](ViewChanges& changes) { changes.ProgressPosition = 1; };
  EXPECT_TRUE(queue.RecordAndAsk(position));
  EXPECT_TRUE(queue.RecordAndAsk(close));
  EXPECT_FALSE(queue.RecordAndAsk(position));
  EXPECT_FALSE(queue.RecordAndAsk(close));
  ViewChanges taken = queue.Take();
  EXPECT_TRUE(taken.CloseRequested);
  // The window's thread is still asked (a frame is pending), but a new close asks again.
  EXPECT_FALSE(queue.RecordAndAsk(position));
  EXPECT_TRUE(queue.RecordAndAsk(close));
}

// The last of each setting is kept; the log's lines keep their order, and a clear drops the
// lines before it.
TEST(ViewChangeQueue, KeepsTheLastSettingAndTheLinesSinceTheLastClear) {
  ViewChangeQueue queue;
  queue.Record([](ViewChanges& changes) {
    changes.CurrentTaskCaption = "one";
    changes.LogLines.push_back("dropped");
    changes.ClearLog();
    changes.LogLines.push_back("a");
  });
  queue.Record([](ViewChanges& changes) {
    changes.CurrentTaskCaption = "two";
    changes.LogLines.push_back("b");
  });
  ViewChanges taken = queue.Take();
  EXPECT_EQ(taken.CurrentTaskCaption, "two");
  EXPECT_TRUE(taken.LogCleared);
  EXPECT_EQ(taken.LogLines, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(taken.Empty());
  EXPECT_TRUE(queue.Take().Empty());
}

}  // namespace
}  // namespace velmora
