// RunCommand's contract as every platform keeps it; the platform's own cases are in
// run_command_posix_test.cpp and run_command_win32_test.cpp.
#include "exec/run_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "exec_test_support.h"
#include "run_command_test_support.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using exec_test::Helper;
using exec_test::Pattern;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

TEST(RunCommand, ReturnsStandardOutputByteForByte) {
  EXPECT_EQ(Exec(Helper({"text", "line one\r\n"})), "line one\r\n");
  EXPECT_EQ(Exec(Helper({"text", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "text", "\n"})),
            "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n");
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{4096}, std::size_t{4097}, std::size_t{1} << 20}) {
    const std::string output = Exec(Helper("bytes " + std::to_string(size)));
    EXPECT_EQ(output.size(), size);
    EXPECT_TRUE(output == Pattern(size)) << "bytes differ for size " << size;
  }
}

TEST(RunCommand, AWriteOfNoBytesDoesNotEndTheOutput) {
  // More than a pipe holds after it: a reader that stopped would leave the child blocked.
  const std::string output =
      Exec(Helper("text a emptywrite bytes 300000 emptywrite text z"), "", 10000);
  EXPECT_EQ(output.size(), 300002U);
  EXPECT_TRUE(output == "a" + Pattern(300000) + "z");
}

TEST(RunCommand, DropsStandardErrorOfASuccessfulChild) {
  EXPECT_EQ(Exec(Helper("stderr warning text out")), "out");
}

TEST(RunCommand, NonZeroExitCodeRaisesEOSErrorWithStandardError) {
  const EOSError error =
      RunExpectingOSError(Helper({"text", "ignored", "stderr", "bad thing", "exit", "1"}));
  EXPECT_EQ(error.Code(), 1U);
  EXPECT_EQ(error.Message(),
            "System error, (OS Code 1):\r\n" + exec_test::ExitCodeText(1) + " : bad thing");

  const std::string longError = Pattern(300000);
  const EOSError big = RunExpectingOSError(Helper("stderrbytes 300000 exit 255"));
  EXPECT_EQ(big.Code(), 255U);
  EXPECT_TRUE(big.Message() == "System error, (OS Code 255):\r\n" + exec_test::ExitCodeText(255) +
                                   " : " + longError);
}

TEST(RunCommand, TimeoutOfZeroOrLessAllowsOneSlice) {
  for (const std::int64_t timeout : {std::int64_t{0}, std::int64_t{-5}}) {
    // A busy machine may take longer than the slice to start the child (Wine under load often
    // does): several tries.
    std::string quick;
    for (int attempt = 0; attempt < 20 && quick.empty(); ++attempt) {
      ExceptionMessage([&] { quick = Exec(Helper("text quick"), "", timeout); });
    }
    EXPECT_EQ(quick, "quick");
    const std::string command = Helper("text partial sleep 5000");
    const auto start = Clock::now();
    EXPECT_EQ(ExceptionMessage([&] { Exec(command, "", timeout); }), "Timeout running " + command);
    EXPECT_LT(Clock::now() - start, 2s);
  }
}

TEST(RunCommand, ChildRunningPastTheTimeoutIsKilled) {
  const std::string command = Helper("sleep 10000");
  exec_test::ProcessWatch child;
  const auto start = Clock::now();
  const std::string message = ExceptionMessage([&] {
    Exec(command, "", 250, {}, [&child](ProcessHandle process, void*) {
      if (!child.Watching()) {
        child.WatchChild(process);
      }
      return false;
    });
  });
  const auto took = Clock::now() - start;
  EXPECT_EQ(message, "Timeout running " + command);
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 2s);
  ASSERT_TRUE(child.Watching());
  EXPECT_TRUE(child.EndedWithin(0ms));
}

TEST(RunCommand, CallbacksRunInOrderAfterEverySliceWithTheHookContext) {
  int context = 0;
  std::vector<std::string> calls;
  const std::string result = RunCommand(
      Helper("text hi sleep 250"), "", Hour, "", "", "",
      [&](PipeReader& reader) {
        EXPECT_EQ(reader.HookContext(), &context);
        calls.push_back("poll");
      },
      "",
      [&](ProcessHandle process, void* hook) {
        EXPECT_GT(process, 0);
        EXPECT_EQ(hook, &context);
        calls.push_back("cancel?");
        return false;
      },
      &context);
  EXPECT_EQ(result, "hi");
  ASSERT_GE(calls.size(), 6U);  // 250 ms: at least three slices
  EXPECT_LE(calls.size(), 20U);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i], i % 2 == 0 ? "poll" : "cancel?");
  }
}

TEST(RunCommand, CancelIsAskedEvenInTheSliceInWhichTheChildEnded) {
  const std::string command = Helper("text done");
  int asked = 0;
  EXPECT_EQ(ExceptionMessage([&] {
              Exec(command, "", Hour, {}, [&asked](ProcessHandle, void*) {
                ++asked;
                return true;
              });
            }),
            "Canceled by user: " + command);
  EXPECT_EQ(asked, 1);
}

TEST(RunCommand, CancelAndTimeOutEndTheChildAndItsDescendants) {
  // The child starts a grandchild and prints its id; OnPoll watches the partial output for
  // it, and the run is ended once it is there.
  for (const bool cancel : {true, false}) {
    const std::string command = Helper("grandchild 30000 sleep 30000");
    exec_test::ProcessWatch child;
    exec_test::ProcessWatch grandchild;
    const auto start = Clock::now();
    const std::string message = ExceptionMessage([&] {
      Exec(
          command, "", cancel ? Hour : 1500,
          [&grandchild](PipeReader& reader) {
            if (!grandchild.Watching()) {
              grandchild.WatchId(reader.PartialText());
            }
          },
          [&](ProcessHandle process, void*) {
            if (!child.Watching()) {
              child.WatchChild(process);
            }
            return cancel && grandchild.Watching();
          });
    });
    EXPECT_EQ(message, (cancel ? "Canceled by user: " : "Timeout running ") + command);
    EXPECT_LT(Clock::now() - start, 4s);
    ASSERT_TRUE(child.Watching());
    ASSERT_TRUE(grandchild.Watching()) << "the grandchild's id was not seen";
    EXPECT_TRUE(child.EndedWithin(0ms));
    EXPECT_TRUE(grandchild.EndedWithin(2s));
  }
}

TEST(RunCommand, CallbackErrorsKillTheChildAndPropagateUnchanged) {
  struct PollFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  bool asked = false;
  const auto start = Clock::now();
  try {
    Exec(
        Helper("sleep 10000"), "", Hour, [](PipeReader&) { throw PollFailure("poll"); },
        [&asked](ProcessHandle, void*) {
          asked = true;
          return false;
        });
    ADD_FAILURE() << "no error";
  } catch (const PollFailure& error) {
    EXPECT_STREQ(error.what(), "poll");
  }
  EXPECT_FALSE(asked);  // OnPoll threw first, so the cancel hook was never asked

  exec_test::ProcessWatch child;
  try {
    Exec(Helper("sleep 10000"), "", Hour, {}, [&child](ProcessHandle process, void*) -> bool {
      child.WatchChild(process);
      throw Exception("hook");
    });
    ADD_FAILURE() << "no error";
  } catch (const EOSError&) {
    ADD_FAILURE() << "wrong type";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "hook");
  }
  EXPECT_LT(Clock::now() - start, 2s);
  ASSERT_TRUE(child.Watching());
  EXPECT_TRUE(child.EndedWithin(0ms));
}

TEST(RunCommand, FeedsInputTextThenEndsTheInput) {
  const auto start = Clock::now();
  EXPECT_EQ(Exec(Helper("count")), "0");
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(Exec(Helper("count"), std::string(3 << 20, 'i')), std::to_string(3 << 20));
  const std::string binary = Pattern(200000);
  EXPECT_TRUE(Exec(Helper("cat"), binary) == binary);
}

TEST(RunCommand, ChildClosingItsInputEarlyOrNeverReadingItDoesNotHang) {
  const std::string input(8 << 20, 'x');
  EXPECT_EQ(Exec(Helper("closein sleep 100 text ok"), input), "ok");
  EXPECT_EQ(Exec(Helper("sleep 100"), input), "");
}

TEST(RunCommand, DrainsBothOutputStreamsConcurrently) {
  // Standard error first: without a concurrent reader the child would block on a full pipe.
  const std::string output = Exec(Helper("stderrbytes 3000000 bytes 3000000"), "", 20000);
  EXPECT_EQ(output.size(), 3000000U);
  EXPECT_TRUE(output == Pattern(3000000));
}

// Tickers write "t\n" every 50 ms for 10 s; they end by themselves once the pipe is closed.
TEST(RunCommand, DescendantHoldingTheOutputOpenDelaysTheResultByTheDrainLimitAtMost) {
  for (const std::string& kind : exec_test::DescendantSteps()) {
    const bool ticks = kind.find("ticker") != std::string::npos;
    exec_test::ProcessWatch grandchild;
    const auto start = Clock::now();
    const std::string output = Exec(Helper(kind + (ticks ? " 10000" : " 30000") + " text done"));
    const auto took = Clock::now() - start;
    ASSERT_TRUE(grandchild.WatchId(output)) << kind;
    const std::string head = output.substr(0, output.find('\n') + 1) + "done";
    ASSERT_EQ(output.substr(0, head.size()), head) << kind;
    const std::string tail = output.substr(head.size());
    if (ticks) {
      // Written after the child's end, within the drain limit: kept.
      EXPECT_FALSE(tail.empty()) << kind;
      for (std::size_t i = 0; i < tail.size(); i += 2) {
        EXPECT_EQ(tail.substr(i, 2), "t\n") << kind;
      }
    } else {
      EXPECT_EQ(tail, "") << kind;
      // Left running: only the child itself was waited for.
      EXPECT_FALSE(grandchild.EndedWithin(0ms)) << kind;
    }
    EXPECT_GE(took, std::chrono::milliseconds(PipeDrainLimit - 100)) << kind;
    EXPECT_LT(took, std::chrono::milliseconds(PipeDrainLimit + 1500)) << kind;
  }
}

TEST(RunCommand, EndedByTheCallTheRunStopsItsPipeThreadsAtOnceDespiteADescendant) {
  struct Case {
    std::string Path;
    std::int64_t Timeout;
    bool Cancel;
    bool PollThrows;
  };
  const std::vector<Case> cases = {
      {"cancel", Hour, true, false},
      {"time-out", 300, false, false},
      {"callback error", Hour, false, true},
  };
  for (const auto& c : cases) {
    for (const std::string& kind : exec_test::DescendantStepsThatSurviveTheKill()) {
      const std::string command = Helper(kind + " 10000 sleep 30000");
      exec_test::ProcessWatch grandchild;
      std::string partial;
      auto lastPoll = Clock::now();
      const std::string message = ExceptionMessage([&] {
        Exec(
            command, "", c.Timeout,
            [&](PipeReader& reader) {
              lastPoll = Clock::now();
              partial = reader.PartialText();
              if (!grandchild.Watching()) {
                grandchild.WatchId(partial);
              }
              if (c.PollThrows && partial.find('\n') != std::string::npos) {
                throw Exception("poll");
              }
            },
            [&](ProcessHandle, void*) {
              return c.Cancel && partial.find('\n') != std::string::npos;
            });
      });
      const auto took = Clock::now() - lastPoll;
      const std::string expected = c.Cancel       ? "Canceled by user: " + command
                                   : c.PollThrows ? std::string("poll")
                                                  : "Timeout running " + command;
      EXPECT_EQ(message, expected) << c.Path << ", " << kind;
      EXPECT_LT(took, 500ms) << c.Path << ", " << kind;
    }
  }
}

TEST(RunCommand, WorkingDirectoryAndEnvironment) {
  const auto previous = std::filesystem::current_path();
  const auto root = previous.root_path();
  EXPECT_THAT(Exec(Helper("report"), "", Hour, {}, {}, exec_test::Utf8Path(root)),
              HasSubstr("cwd: " + exec_test::Utf8Path(root) + "\n"));
  // Empty: the program's current directory at the time of the call.
  const auto folder = std::filesystem::canonical(std::filesystem::temp_directory_path());
  std::filesystem::current_path(folder);
  const std::string report = Exec(Helper("report"));
  std::filesystem::current_path(previous);
  EXPECT_THAT(report, HasSubstr("cwd: " + exec_test::Utf8Path(folder) + "\n"));

  const exec_test::ScopedEnvironment variable("VELMORA_EXEC_TEST", "inherited value");
  EXPECT_EQ(Exec(Helper("env VELMORA_EXEC_TEST")), "inherited value");
}

// The request form takes each member where the argument form takes it.
TEST(RunCommand, ARequestGivesTheRunEachOfItsMembers) {
  int marker = 0;
  int polls = 0;
  void* seenContext = nullptr;
  CommandRequest request;
  request.CommandLine = Helper("cat");
  request.InputText = "typed answer";
  request.OnPoll = [&polls](PipeReader&) { ++polls; };
  request.OnCancelQuery = [&seenContext](ProcessHandle, void* context) {
    seenContext = context;
    return false;
  };
  request.HookContext = &marker;
  EXPECT_EQ(RunCommand(request), "typed answer");
  EXPECT_GE(polls, 1);
  EXPECT_EQ(seenContext, &marker);

  const auto root = std::filesystem::current_path().root_path();
  CommandRequest inFolder;
  inFolder.CommandLine = Helper("report");
  inFolder.WorkingDirectory = exec_test::Utf8Path(root);
  EXPECT_THAT(RunCommand(inFolder), HasSubstr("cwd: " + exec_test::Utf8Path(root) + "\n"));

  CommandRequest limited;
  limited.CommandLine = Helper("sleep 5000");
  limited.Timeout = 0;
  const auto start = Clock::now();
  EXPECT_EQ(ExceptionMessage([&limited] { RunCommand(limited); }),
            "Timeout running " + limited.CommandLine);
  EXPECT_LT(Clock::now() - start, 2s);
}

// The output's sink sees every byte of both streams, in order, as they come; with
// KeptOutputBytes the call holds and returns only about that much of each stream's end, the
// exit code's error carrying the end of the standard error.
TEST(RunCommand, TheOutputsSinkSeesEveryByteAndTheCallKeepsTheEnd) {
  constexpr std::size_t Size = 3'000'000;
  constexpr std::size_t Kept = 100'000;
  for (const bool fails : {false, true}) {
    std::string output;
    std::string error;
    CommandRequest request;
    request.CommandLine = Helper("bytes " + std::to_string(Size) + " stderrbytes " +
                                 std::to_string(Size) + (fails ? " exit 3" : ""));
    request.OnOutput = [&](OutputStream stream, std::string_view bytes) {
      (stream == OutputStream::Output ? output : error).append(bytes);
    };
    request.KeptOutputBytes = Kept;
    const std::string whole = Pattern(Size);
    std::string returned;
    std::string message;
    try {
      returned = RunCommand(request);
    } catch (const EExitCode& failure) {
      returned = failure.StandardOutput();
      message = failure.Message();
    }
    EXPECT_TRUE(output == whole);
    EXPECT_TRUE(error == whole);
    // Cut at a character's start, at most three bytes past the kept size.
    EXPECT_LE(returned.size(), Kept);
    EXPECT_GE(returned.size(), Kept - 3);
    EXPECT_TRUE(whole.ends_with(returned));
    if (fails) {
      EXPECT_TRUE(message.ends_with(whole.substr(Size - Kept + 3)));
      EXPECT_LT(message.size(), Kept + 200);
    }
  }
}

TEST(RunCommand, ArgumentsArePassedWithoutAShell) {
  const std::string text = "$HOME * %PATH% |\"x\" >out & echo no";
  EXPECT_EQ(Exec(Helper({"text", text})), text);
}

TEST(RunCommand, NoPathLeavesAHandleThreadOrChildBehind) {
  // A first call lets runtimes start their own background threads, and the pipe threads' pool
  // one for each of the three pipes: the writer is still busy with a large input when the
  // first slice is over and the readers start.
  EXPECT_EQ(Exec(Helper("sleep 300 count"), std::string(1 << 20, 'x')), "1048576");
  const std::size_t handles = exec_test::OpenHandles();
  const std::size_t threads = exec_test::Threads();
  for (int round = 0; round < 40; ++round) {
    EXPECT_EQ(Exec(Helper("text ok")), "ok");
    EXPECT_EQ(Exec(Helper("count"), "abc"), "3");
    EXPECT_THROW(Exec(Helper("stderr e exit 3")), EOSError);
    EXPECT_THROW(Exec("velmora-no-such-program"), EOSError);
    EXPECT_EQ(Exec(Helper("closein sleep 20"), std::string(1 << 20, 'x')), "");
    EXPECT_THROW(RunCommand(Helper("text x"), "", Hour, "someone", "", "", {}, "", {}, nullptr),
                 EOSError);
    if (round % 8 == 0) {
      EXPECT_THROW(
          Exec(Helper("sleep 5000"), "", Hour, {}, [](ProcessHandle, void*) { return true; }),
          Exception);
      EXPECT_THROW(Exec(Helper("sleep 5000"), "", 0), Exception);
      EXPECT_THROW(
          Exec(Helper("sleep 5000"), "", Hour, [](PipeReader&) { throw std::runtime_error("x"); }),
          std::runtime_error);
    }
  }
  EXPECT_EQ(exec_test::OpenHandles(), handles);
  EXPECT_EQ(exec_test::ThreadsOnceSettled(threads), threads);
  EXPECT_FALSE(exec_test::ChildLeft());
}

}  // namespace
}  // namespace velmora
