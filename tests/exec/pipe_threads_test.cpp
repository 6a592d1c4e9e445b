#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "exec/run_command.h"
#include "exec_test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

PipeEnds MakePipe() {
  PipeEnds ends;
  EXPECT_TRUE(CreatePipe(ends, ChildEnd::Read));
  return ends;
}

void WriteAll(NativeHandle pipe, const std::string& data) {
  const PipeDeadline never;
  ASSERT_EQ(WritePipe(pipe, data.data(), data.size(), never), WriteOutcome::Written);
}

std::string ReadToEnd(NativeHandle pipe) {
  const PipeDeadline never;
  std::string text;
  char buffer[65536];
  for (;;) {
    const std::size_t n = ReadPipe(pipe, buffer, sizeof buffer, never);
    if (n == 0) {
      return text;
    }
    text.append(buffer, n);
  }
}

TEST(PipeReader, EndsAtOnceOnAPipeClosedBeforeAnyData) {
  PipeEnds pipe = MakePipe();
  pipe.Write.Reset();
  int context = 0;
  PipeReader reader(pipe.Read.Get(), &context);
  EXPECT_EQ(reader.HookContext(), &context);
  EXPECT_EQ(reader.PipeHandle(), pipe.Read.Get());
  EXPECT_EQ(reader.TakeCollectedText(), "");
}

// A pipe and a reader made Deferred on it, where the pipes can be waited for.
class DeferredReader : public testing::Test {
 protected:
  void SetUp() override {
    if (!PipesCanBeWaitedFor) {
      GTEST_SKIP() << "the pipes cannot be waited for here";
    }
  }

  PipeEnds pipe_ = MakePipe();
  PipeReader reader_{pipe_.Read.Get(), nullptr, PipeReader::Deferred{}};
};

TEST_F(DeferredReader, ReadsWhatIsReadyThenGoesOnOnItsThreadInOrder) {
  const NativeHandle handles[] = {pipe_.Read.Get()};
  bool ready[] = {false};
  // Nothing written yet: the wait times out.
  ASSERT_TRUE(WaitForPipes(handles, ready, 0));
  EXPECT_FALSE(ready[0]);
  WriteAll(pipe_.Write.Get(), "first ");
  ASSERT_TRUE(WaitForPipes(handles, ready, 1000));
  ASSERT_TRUE(ready[0]);
  EXPECT_TRUE(reader_.ReadReady());
  EXPECT_EQ(reader_.PartialText(), "first ");
  reader_.Start();
  WriteAll(pipe_.Write.Get(), "second");
  pipe_.Write.Reset();
  EXPECT_EQ(reader_.CollectedText(), "first second");
}

TEST_F(DeferredReader, SeesTheEndOfThePipeWithoutAThread) {
  WriteAll(pipe_.Write.Get(), "all");
  pipe_.Write.Reset();
  EXPECT_TRUE(reader_.ReadReady());
  EXPECT_FALSE(reader_.ReadReady());
  // Never started: the wait and the text need no thread.
  EXPECT_EQ(reader_.TakeCollectedText(), "all");
}

TEST(PipeReader, CollectsManyChunksInOrderAndShowsPartialOutputMeanwhile) {
  PipeEnds pipe = MakePipe();
  const std::string data = exec_test::Pattern(300000);
  PipeReader reader(pipe.Read.Get(), nullptr);
  WriteAll(pipe.Write.Get(), data.substr(0, 5000));
  // The snapshot is taken under the reader's lock; polling it while the thread appends is the
  // OnPoll use and must stay race-free.
  std::string partial;
  const auto deadline = Clock::now() + 5s;
  while (partial.size() < 5000 && Clock::now() < deadline) {
    partial = reader.PartialText();
  }
  EXPECT_EQ(partial, data.substr(0, 5000));
  WriteAll(pipe.Write.Get(), data.substr(5000));
  pipe.Write.Reset();
  EXPECT_EQ(reader.CollectedText(), data);
  EXPECT_EQ(reader.TakeCollectedText(), data);
  EXPECT_EQ(reader.CollectedText(), "");
}

TEST(PipeReader, DestructionWaitsForTheEndOfThePipe) {
  PipeEnds pipe = MakePipe();
  const auto start = Clock::now();
  std::thread closer;
  {
    PipeReader reader(pipe.Read.Get(), nullptr);
    closer = std::thread([&pipe] {
      std::this_thread::sleep_for(300ms);
      WriteAll(pipe.Write.Get(), "late");
      pipe.Write.Reset();
    });
  }
  const auto waited = Clock::now() - start;
  closer.join();
  EXPECT_GE(waited, 300ms);
}

// Writes a short line every 2 ms until told to stop, so that the pipe never goes quiet.
class BusyWriter {
 public:
  explicit BusyWriter(NativeHandle pipe)
      : thread_([this, pipe] {
          while (!stop_.load()) {
            WriteAll(pipe, "busy\n");
            std::this_thread::sleep_for(2ms);
          }
        }) {}
  BusyWriter(const BusyWriter&) = delete;
  BusyWriter& operator=(const BusyWriter&) = delete;
  ~BusyWriter() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(PipeReader, StopAtEndsAtTheDeadlineWhetherDataKeepsComingOrNot) {
  for (const bool busy : {false, true}) {
    PipeEnds pipe = MakePipe();
    PipeReader reader(pipe.Read.Get(), nullptr);
    WriteAll(pipe.Write.Get(), "before\n");
    std::optional<BusyWriter> writer;
    if (busy) {
      writer.emplace(pipe.Write.Get());
    }
    const auto start = Clock::now();
    reader.StopAt(start + 300ms);
    // A later, farther deadline does not put the earlier one off.
    reader.StopAt(start + 1h);
    reader.WaitFor();
    const auto waited = Clock::now() - start;
    const std::string text = reader.TakeCollectedText();
    EXPECT_EQ(text.substr(0, 7), "before\n") << busy;
    EXPECT_EQ(text.size() > 7, busy) << "what came until the deadline is kept";
    EXPECT_GE(waited, 290ms) << busy;
    EXPECT_LT(waited, 1500ms) << busy;
  }
}

TEST(PipeReader, StopAtNowEndsABusyPipeAtOnce) {
  PipeEnds pipe = MakePipe();
  PipeReader reader(pipe.Read.Get(), nullptr);
  const BusyWriter writer(pipe.Write.Get());
  std::this_thread::sleep_for(50ms);
  const auto start = Clock::now();
  reader.StopAt(start);
  reader.WaitFor();
  EXPECT_LT(Clock::now() - start, 200ms);
}

TEST(PipeWriter, EmptyInputClosesThePipeAtOnce) {
  PipeEnds pipe = MakePipe();
  PipeWriter writer(std::move(pipe.Write), "");
  EXPECT_EQ(ReadToEnd(pipe.Read.Get()), "");
}

TEST(PipeWriter, WritesAllBytesThenClosesThePipe) {
  PipeEnds pipe = MakePipe();
  const std::string data = exec_test::Pattern(200001);
  PipeWriter writer(std::move(pipe.Write), data);
  EXPECT_EQ(ReadToEnd(pipe.Read.Get()), data);
}

TEST(PipeWriter, BrokenPipeEndsTheWriter) {
  PipeEnds pipe = MakePipe();
  std::optional<PipeWriter> writer;
  writer.emplace(std::move(pipe.Write), std::string(4 << 20, 'x'));
  std::this_thread::sleep_for(50ms);  // let the writer fill the pipe and block
  const auto start = Clock::now();
  pipe.Read.Reset();
  writer.reset();  // would hang if the writer kept waiting
  EXPECT_LT(Clock::now() - start, 1s);
}

TEST(PipeWriter, StopAtGivesUpAtTheDeadlineEvenWhileTheReaderTakesData) {
  for (const bool reading : {false, true}) {
    PipeEnds pipe = MakePipe();
    std::optional<PipeWriter> writer;
    writer.emplace(std::move(pipe.Write), std::string(64 << 20, 'x'));
    std::this_thread::sleep_for(50ms);  // let the writer fill the pipe and block
    std::atomic<bool> stop{false};
    std::size_t taken = 0;
    std::thread slowReader([&] {
      const PipeDeadline never;
      char buffer[1024];
      while (reading && !stop.load()) {
        taken += ReadPipe(pipe.Read.Get(), buffer, sizeof buffer, never);
        std::this_thread::sleep_for(1ms);
      }
    });
    const auto start = Clock::now();
    writer->StopAt(start + 300ms);
    writer.reset();
    const auto waited = Clock::now() - start;
    stop.store(true);
    slowReader.join();
    EXPECT_GE(waited, 290ms) << reading;
    // Without the deadline the writer would wait for the slow reader to take all 64 MiB (about a
    // minute); the bound leaves room for a loaded machine under the sanitizers.
    EXPECT_LT(waited, 10s) << reading;
    // The writer closed its end: what is in the pipe is followed by the end of the data (with
    // a reader taking data the pipe may hold nothing by then).
    const std::string left = ReadToEnd(pipe.Read.Get());
    EXPECT_TRUE(reading || !left.empty());
    EXPECT_LT(taken + left.size(), std::size_t{64} << 20) << reading;
  }
}

}  // namespace
}  // namespace velmora
