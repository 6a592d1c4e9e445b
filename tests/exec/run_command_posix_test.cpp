// RunCommand on POSIX: death by signal, errno start errors, waiting without a pidfd, waiting
// while signals keep interrupting every wait, what the child inherits, and the program's own
// limits (descriptors, threads, memory).
#include <errno.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "exec/run_command.h"
#include "exec_test_support.h"
#include "run_command_test_support.h"
#include "support/scratch_folder.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using exec_test::Helper;
using exec_test::Pattern;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

TEST(RunCommand, InvalidUtf8InTheCommandLineReachesTheChildUnchanged) {
  EXPECT_EQ(Exec(Helper("text \"\xC3\xA9t\xE9\" text '\n'")), "\xC3\xA9t\xE9\n");
}

TEST(RunCommand, DeathBySignalGivesCode128PlusSignalWithItsDescription) {
  ASSERT_STREQ(strsignal(SIGRTMIN + 3), "Real-time signal 3");
  for (const int signal : {SIGKILL, SIGTERM, SIGHUP, SIGRTMIN + 3, SIGRTMAX}) {
    const EOSError error =
        RunExpectingOSError(Helper("stderr last signal " + std::to_string(signal)));
    const auto code = static_cast<std::uint32_t>(128 + signal);
    EXPECT_EQ(error.Code(), code);
    EXPECT_EQ(error.Message(), "System error, (OS Code " + std::to_string(code) + "):\r\n" +
                                   strsignal(signal) + " : last");
  }
}

TEST(ExitCodeError, DeathBySignalIsOneWithCode128PlusTheSignal) {
  try {
    Exec(Helper("signal 9"));
    ADD_FAILURE() << "no error";
  } catch (const EExitCode& error) {
    EXPECT_EQ(error.Code(), 128U + 9U);
  }
}

// A file that exists but may not be executed.
std::string NotExecutable() {
  static const test::ScratchPath file("velmora-exec-plain");
  static const std::string path = [] {
    std::ofstream(file.Path()) << "plain\n";
    std::filesystem::permissions(
        file.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return file.Path().string();
  }();
  return path;
}

TEST(RunCommand, StartFailuresCarryTheErrnoAndItsText) {
  const std::string missing = "System error, (OS Code 2):\r\nNo such file or directory";
  const std::string invalid = "System error, (OS Code 22):\r\nInvalid argument";
  struct Case {
    std::string CommandLine;
    std::string WorkingDirectory;
    std::uint32_t Code;
    std::string Message;
  };
  const std::vector<Case> cases = {
      {"", "", 2, missing},
      {" \t ", "", 2, missing},
      {"velmora-no-such-program-here --flag", "", 2, missing},
      {"/no/such/dir/prog", "", 2, missing},
      {Helper("text 'unclosed"), "", 22, invalid},
      // A zero byte would cut the command line or the folder short.
      {Helper("text x") + std::string(1, '\0') + "y", "", 22, invalid},
      {Helper("text x"), std::string("/\0tmp", 5), 22, invalid},
      {NotExecutable(), "", 13, "System error, (OS Code 13):\r\nPermission denied"},
      {Helper("text x"), "/no/such/working/dir", 2, missing},
  };
  for (const auto& c : cases) {
    const EOSError error = RunExpectingOSError(c.CommandLine, c.WorkingDirectory);
    EXPECT_EQ(error.Code(), c.Code) << c.CommandLine;
    EXPECT_EQ(error.Message(), c.Message) << c.CommandLine;
  }
}

TEST(RunCommand, AnotherAccountIsRefusedAndTheChildNeverRuns) {
  const test::ScratchPath scratch("velmora-exec-mark");
  const auto& marker = scratch.Path();
  const EOSError error = RunExpectingOSError(Helper("mark '" + marker.string() + "'"), "", "alice");
  EXPECT_EQ(error.Code(), static_cast<std::uint32_t>(ENOSYS));
  EXPECT_THAT(error.Message(), HasSubstr("another account is not supported"));
  EXPECT_FALSE(std::filesystem::exists(marker));
  // The same command without a user name does run, so the marker proves something.
  Exec(Helper("mark '" + marker.string() + "'"));
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST(RunCommand, EndOfTheChildIsSeenWithoutWaitingForTheSlice) {
  // The fastest of a few runs, so that a busy machine does not decide the result.
  auto fastest = Clock::duration::max();
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    EXPECT_EQ(Exec(Helper("exit 0")), "");
    fastest = std::min(fastest, Clock::now() - start);
  }
  EXPECT_LT(fastest, 50ms);
}

// Runs body on a thread of its own on which pidfd_open fails with `error`, as it does on older
// kernels (ENOSYS), under strict seccomp profiles, or with no descriptor left (EMFILE). The
// seccomp filter lives and dies with that thread (and the threads and children it starts,
// none of which opens a pidfd). False when the filter could not be set up.
bool RunWithoutPidfd(int error, const std::function<void()>& body) {
#if defined(__x86_64__)
  constexpr std::uint32_t Arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t Arch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  bool filtered = false;
  std::thread thread([&] {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
      return;
    }
    errno = 0;
    filtered = syscall(SYS_pidfd_open, getpid(), 0) < 0 && errno == error;
    if (filtered) {
      body();
    }
  });
  thread.join();
  return filtered;
}

TEST(RunCommand, WaitsTimesOutAndCancelsWithoutAPidfd) {
  for (const int error : {ENOSYS, EMFILE}) {
    const bool ran = RunWithoutPidfd(error, [] {
      const std::string sleeper = Helper("text partial sleep 4000");
      auto start = Clock::now();
      EXPECT_EQ(ExceptionMessage([&] { Exec(sleeper, "", 200); }), "Timeout running " + sleeper);
      EXPECT_LT(Clock::now() - start, 2s);

      int asked = 0;
      start = Clock::now();
      EXPECT_EQ(ExceptionMessage([&] {
                  Exec(sleeper, "", Hour, {},
                       [&asked](ProcessHandle, void*) { return ++asked == 3; });
                }),
                "Canceled by user: " + sleeper);
      EXPECT_LT(Clock::now() - start, 2s);

      // The end is still seen within the slice, and the exit code still read.
      EXPECT_EQ(Exec(Helper("text quick")), "quick");
      EXPECT_EQ(ExceptionMessage([] { Exec(Helper("stderr e exit 3")); }),
                "EOSError: System error, (OS Code 3):\r\n : e");
    });
    ASSERT_TRUE(ran) << "no seccomp filter for errno " << error;
  }
}

// SIGALRM every `interval` (ITIMER_REAL) while the object lives, taken by a handler installed
// without SA_RESTART, so that a blocking call of the thread that takes one fails with EINTR, as
// under a profiler or a chatty parent. The kernel gives a process's alarm to a thread of its
// choice (the main thread, or the same other one each time), so the handler passes each alarm on
// to every thread in `targets`: theirs are the waits interrupted. The earlier action and timer
// are put back at the end.
class FrequentAlarms {
 public:
  FrequentAlarms(std::chrono::microseconds interval, const std::vector<pid_t>& targets) {
    const std::size_t count = std::min(targets.size(), targets_.size());
    for (std::size_t i = 0; i < count; ++i) {
      targets_[i].store(targets[i]);
    }
    count_.store(count);
    taken_ = 0;
    stopping_ = false;
    struct sigaction action {};
    action.sa_sigaction = Handle;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previousAction_);
    const timeval every{0, static_cast<suseconds_t>(interval.count())};
    const itimerval timer{every, every};
    setitimer(ITIMER_REAL, &timer, &previousTimer_);
  }
  FrequentAlarms(const FrequentAlarms&) = delete;
  FrequentAlarms& operator=(const FrequentAlarms&) = delete;
  ~FrequentAlarms() {
    setitimer(ITIMER_REAL, &previousTimer_, nullptr);
    // An alarm being handled may still pass itself on: the handler stops doing so, and what it
    // passed on lands in it before the default action is back (a sanitizer's own handling of
    // signals makes that window wide enough to see).
    stopping_.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Ignoring first drops an alarm still pending, which the default action would end us for.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGALRM, &ignore, nullptr);
    sigaction(SIGALRM, &previousAction_, nullptr);
  }

  // The alarms the targets have handled.
  static int Taken() { return taken_.load(); }

 private:
  static void Handle(int /*signal*/, siginfo_t* info, void* /*context*/) {
    const int saved = errno;
    if (info->si_code == SI_TKILL) {
      taken_.fetch_add(1);
    } else if (!stopping_.load()) {
      const std::size_t count = count_.load();
      for (std::size_t i = 0; i < count; ++i) {
        syscall(SYS_tgkill, getpid(), targets_[i].load(), SIGALRM);
      }
    }
    errno = saved;
  }

  // Atomic, because a sanitizer may run an earlier object's handler late, while a later object
  // writes them.
  static inline std::array<std::atomic<pid_t>, 32> targets_{};
  static inline std::atomic<std::size_t> count_{0};
  static inline std::atomic<int> taken_{0};
  static inline std::atomic<bool> stopping_{false};
  struct sigaction previousAction_ {};
  itimerval previousTimer_{};
};

// SIGALRM blocked on the calling thread while the object lives.
class AlarmsBlockedHere {
 public:
  AlarmsBlockedHere() {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &previous_);
  }
  AlarmsBlockedHere(const AlarmsBlockedHere&) = delete;
  AlarmsBlockedHere& operator=(const AlarmsBlockedHere&) = delete;
  ~AlarmsBlockedHere() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_{};
};

// Every thread of this process but the calling one.
std::vector<pid_t> OtherThreads() {
  std::vector<pid_t> threads;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    const auto id = static_cast<pid_t>(std::stol(entry.path().filename().string()));
    if (id != gettid()) {
      threads.push_back(id);
    }
  }
  return threads;
}

// Whose waits the alarms interrupt: those of the thread calling RunCommand, or those of every
// other thread there is when the run starts (the pipe threads' pool among them).
enum class AlarmsAt { Caller, OtherThreads };

// Runs body, which calls RunCommand on this thread, with alarms every 3 ms aimed as asked.
void UnderAlarms(AlarmsAt aim, const std::function<void()>& body) {
  std::optional<AlarmsBlockedHere> blocked;
  if (aim == AlarmsAt::OtherThreads) {
    blocked.emplace();
  }
  const FrequentAlarms alarms(std::chrono::microseconds(3000), aim == AlarmsAt::Caller
                                                                   ? std::vector<pid_t>{gettid()}
                                                                   : OtherThreads());
  body();
  EXPECT_GE(FrequentAlarms::Taken(), 10) << "the alarms did not come";
}

// A pool thread inherits the signal mask of the thread that starts it; three are made here,
// while nothing is blocked, for the runs that follow to take theirs from.
void StartPipeThreadsWithAlarmsUnblocked() {
  EXPECT_EQ(Exec(Helper("sleep 300 count"), std::string(1 << 20, 'x')), "1048576");
}

TEST(RunCommand, TimeOutAndCancelHoldWhileAlarmsInterruptEveryWait) {
  StartPipeThreadsWithAlarmsUnblocked();
  struct Case {
    std::string Path;
    std::string Steps;
    AlarmsAt Aim;
    bool Pidfd;
  };
  const std::vector<Case> cases = {
      // The caller reads both outputs itself for the first slice, then waits on the pidfd.
      {"first slice", "sleep 4000", AlarmsAt::Caller, true},
      // Both outputs end at once: every wait is one on the pidfd.
      {"later slices", "closeoutputs sleep 4000", AlarmsAt::Caller, true},
      // A descendant keeps the outputs open past the kill: the pipe threads must give up then.
      {"pipe threads", "detached 10000 sleep 4000", AlarmsAt::OtherThreads, true},
      // The first slice as above, then the child looked at in sleeping steps.
      {"no pidfd", "sleep 4000", AlarmsAt::Caller, false},
  };
  for (const auto& c : cases) {
    const std::string command = Helper(c.Steps);
    for (const bool cancel : {false, true}) {
      const std::string what = c.Path + (cancel ? ", cancel" : ", time-out");
      exec_test::ProcessWatch child;
      exec_test::ProcessWatch descendant;
      int asked = 0;
      std::string message;
      auto took = Clock::duration::max();
      const auto run = [&] {
        UnderAlarms(c.Aim, [&] {
          const auto start = Clock::now();
          message = ExceptionMessage([&] {
            Exec(
                command, "", cancel ? Hour : 200,
                [&descendant](PipeReader& reader) {
                  if (!descendant.Watching()) {
                    descendant.WatchId(reader.PartialText());
                  }
                },
                [&](ProcessHandle process, void*) {
                  child.WatchChild(process);
                  return ++asked == 2 && cancel;
                });
          });
          took = Clock::now() - start;
        });
      };
      if (c.Pidfd) {
        run();
      } else {
        ASSERT_TRUE(RunWithoutPidfd(ENOSYS, run)) << what;
      }
      EXPECT_EQ(message, (cancel ? "Canceled by user: " : "Timeout running ") + command) << what;
      EXPECT_LT(took, 300ms) << what;
      EXPECT_EQ(asked, 2) << what;
      ASSERT_TRUE(child.Watching()) << what;
      EXPECT_TRUE(child.EndedWithin(0ms)) << what;
    }
  }
}

TEST(RunCommand, DrainAfterTheChildsEndKeepsItsLimitWhileAlarmsInterruptEveryWait) {
  StartPipeThreadsWithAlarmsUnblocked();
  for (const AlarmsAt aim : {AlarmsAt::Caller, AlarmsAt::OtherThreads}) {
    const char* what = aim == AlarmsAt::Caller ? "caller" : "other threads";
    exec_test::ProcessWatch grandchild;
    std::string output;
    auto took = Clock::duration::max();
    UnderAlarms(aim, [&] {
      const auto start = Clock::now();
      output = Exec(Helper("grandchild 5000 text done"));
      took = Clock::now() - start;
    });
    ASSERT_TRUE(grandchild.WatchId(output)) << what;
    EXPECT_THAT(output, EndsWith("\ndone")) << what;
    EXPECT_GE(took, std::chrono::milliseconds(PipeDrainLimit - 100)) << what;
    EXPECT_LT(took, std::chrono::milliseconds(PipeDrainLimit * 3 / 2)) << what;
  }
}

TEST(RunCommand, ChildClosingItsInputEarlyRaisesNoSigpipe) {
  const std::string input(8 << 20, 'x');
  EXPECT_EQ(Exec(Helper("closein sleep 100 text ok"), input), "ok");
  sigset_t pending;
  sigemptyset(&pending);
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(RunCommand, ChildGetsOnlyItsStreamsDefaultSignalsAndItsOwnGroup) {
  // Give the child things to inherit wrongly: a descriptor without close-on-exec, an
  // ignored signal and a blocked one.
  const int stray = open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGUSR1, &ignore, &previous);
  sigset_t blocked;
  sigset_t oldMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &blocked, &oldMask);

  const std::string report = Exec(Helper("report"));

  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGUSR1, &previous, nullptr);
  close(stray);
  EXPECT_THAT(report, HasSubstr("fds: 0 1 2\n"));
  EXPECT_THAT(report, HasSubstr("SigBlk:\t0000000000000000\n"));
  // glibc's spawn leaves its two reserved signals (32 and 33, below SIGRTMIN) ignored; no
  // program can use those. Every other signal must be back to its default.
  const auto ignoredAt = report.find("SigIgn:\t");
  ASSERT_NE(ignoredAt, std::string::npos);
  const unsigned long long ignored = std::stoull(report.substr(ignoredAt + 8, 16), nullptr, 16);
  EXPECT_EQ(ignored & ~0x180000000ULL, 0U) << report;
  EXPECT_THAT(report, HasSubstr("pgid-is-pid: yes\n"));
}

TEST(RunCommand, ExitCodeThatCannotBeReadCountsAsSuccess) {
  // With SIGCHLD ignored the kernel reaps the child itself, so its exit code is lost.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGCHLD, &ignore, &previous);
  std::string output;
  const std::string error =
      ExceptionMessage([&output] { output = Exec(Helper("text out exit 3")); });
  sigaction(SIGCHLD, &previous, nullptr);
  EXPECT_EQ(error, "no error");
  EXPECT_EQ(output, "out");
}

TEST(RunCommand, WorksWhenTheProgramRunsWithItsStandardStreamsClosed) {
  // The pipes then take the numbers 0, 1 and 2 themselves, which the child's stream set-up
  // must not mix up.
  const int saved[3] = {dup(0), dup(1), dup(2)};
  close(0);
  close(1);
  close(2);
  std::string echoed;
  std::string failure;
  const std::string error = ExceptionMessage([&] {
    echoed = Exec(Helper("cat"), "abc");
    failure = ExceptionMessage([] { Exec(Helper("text x stderr y exit 1")); });
  });
  for (int fd = 0; fd < 3; ++fd) {
    dup2(saved[fd], fd);
    close(saved[fd]);
  }
  EXPECT_EQ(error, "no error");
  EXPECT_EQ(echoed, "abc");
  EXPECT_EQ(failure, "EOSError: System error, (OS Code 1):\r\n : y");
}

// Lowers one soft resource limit of the process while the object lives.
class SoftLimit {
 public:
  SoftLimit(int resource, rlim_t value) : resource_(resource) {
    getrlimit(resource_, &previous_);
    rlimit tight = previous_;
    tight.rlim_cur = value;
    setrlimit(resource_, &tight);
  }
  SoftLimit(const SoftLimit&) = delete;
  SoftLimit& operator=(const SoftLimit&) = delete;
  ~SoftLimit() { setrlimit(resource_, &previous_); }

 private:
  int resource_;
  rlimit previous_{};
};

// A descriptor limit that lets only `spare` more descriptors be opened. A new descriptor takes
// the lowest free number, and the numbers in use need not be contiguous: a caller may hand the
// tests a descriptor of its own (a lock, a pipe) above the free ones.
rlim_t DescriptorsWithSpare(std::size_t spare) {
  int limit = dup(STDIN_FILENO);
  close(limit);
  for (std::size_t free = 0; free < spare; ++limit) {
    if (fcntl(limit, F_GETFD) == -1) {
      ++free;
    }
  }
  return static_cast<rlim_t>(limit);
}

// An address-space limit of the present size plus `room` bytes.
rlim_t AddressSpaceWithRoom(std::size_t room) {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::size_t sizeKiB = 0;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) {
      sizeKiB = std::stoull(line.substr(7));
    }
  }
  return static_cast<rlim_t>(sizeKiB * 1024 + room);
}

TEST(RunCommand, RunningOutOfDescriptorsGivesTheMatchingErrorAndLeaksNothing) {
  // With a large input text: the pipe threads' pool then has a thread for each of the three
  // pipes, since the writer is still busy when the first slice is over and the readers start.
  EXPECT_EQ(Exec(Helper("sleep 300 count"), std::string(1 << 20, 'x')), "1048576");
  const std::size_t descriptors = exec_test::OpenHandles();
  const std::size_t threads = exec_test::Threads();
  struct Case {
    std::size_t Spare;
    std::string Message;
  };
  // Three pipes; with six spare the pidfd cannot be opened (the child-side ends are still
  // open then), so the wait looks at the child in steps: the output still comes.
  const std::vector<Case> cases = {
      {0, "Unable to create input Pipe for process"},
      {3, "Unable to create stdout Pipe for process"},
      {5, "Unable to create stderr Pipe for process"},
      {6, "x"},
  };
  for (const auto& c : cases) {
    std::string output;
    std::exception_ptr failure;
    {
      const SoftLimit limit(RLIMIT_NOFILE, DescriptorsWithSpare(c.Spare));
      // Only catch here: sanitizer runtimes need descriptors to check the exception's type.
      try {
        output = Exec(Helper("text x"));
      } catch (...) {
        failure = std::current_exception();
      }
    }
    const std::string message =
        failure ? ExceptionMessage([&failure] { std::rethrow_exception(failure); }) : output;
    EXPECT_EQ(message, c.Message) << c.Spare << " spare descriptors";
    EXPECT_EQ(exec_test::OpenHandles(), descriptors) << c.Spare << " spare descriptors";
  }
  EXPECT_EQ(exec_test::ThreadsOnceSettled(threads), threads);
}

// Makes every thread started without attributes ask for a stack that cannot be had, so that
// starting one fails with EAGAIN.
class ThreadStartsFail {
 public:
  ThreadStartsFail() {
    pthread_getattr_default_np(&previous_);
    pthread_attr_t impossible;
    pthread_attr_init(&impossible);
    pthread_attr_setstacksize(&impossible, std::size_t{1} << 62);
    pthread_setattr_default_np(&impossible);
    pthread_attr_destroy(&impossible);
  }
  ThreadStartsFail(const ThreadStartsFail&) = delete;
  ThreadStartsFail& operator=(const ThreadStartsFail&) = delete;
  ~ThreadStartsFail() {
    pthread_setattr_default_np(&previous_);
    pthread_attr_destroy(&previous_);
  }

 private:
  pthread_attr_t previous_{};
};

std::string FailingThreadStartMessage(const std::string& input) {
  const ThreadStartsFail failing;
  return ExceptionMessage([&] { Exec(Helper("sleep 10000"), input); });
}

TEST(RunCommand, PipeThreadThatCannotStartIsAnEOSErrorAndTheChildIsEnded) {
  // No call before has left an idle pool thread, so every pipe needs a new thread. This first
  // failure lets runtimes open what they keep.
  FailingThreadStartMessage("");
  const std::size_t descriptors = exec_test::OpenHandles();
  // With an input text the writer is the first thread to start, without one the output reader.
  for (const std::string input : {"", "some input"}) {
    std::string message;
    const auto start = Clock::now();
    message = FailingThreadStartMessage(input);
    EXPECT_EQ(message,
              "EOSError: System error, (OS Code 11):\r\nUnable to start a pipe thread: Resource "
              "temporarily unavailable")
        << "input '" << input << "'";
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(exec_test::OpenHandles(), descriptors);
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
constexpr bool Sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool Sanitized = false;
#endif

TEST(RunCommand, RunningOutOfMemoryIsAnExceptionThatSaysSo) {
  if (Sanitized) {
    GTEST_SKIP() << "sanitizer allocators end the process instead of throwing std::bad_alloc";
  }
  constexpr std::size_t MiB = std::size_t{1} << 20;
  const std::string output = Helper("bytes " + std::to_string(512 * MiB));
  const std::string error = Helper("stderrbytes " + std::to_string(512 * MiB) + " exit 1");
  const std::string counter = Helper("count");
  struct Case {
    std::string CommandLine;
    std::size_t InputSize;
    std::string Message;
  };
  const std::vector<Case> cases = {
      {output, 0, "Out of memory collecting the standard output of " + output},
      {error, 0, "Out of memory collecting the standard error of " + error},
      // The input text is copied for the writer thread.
      {counter, 256 * MiB, "Out of memory running " + counter},
  };
  for (const auto& c : cases) {
    const std::string input(c.InputSize, 'i');
    std::string message;
    {
      const SoftLimit limit(RLIMIT_AS, AddressSpaceWithRoom(192 * MiB));
      message = ExceptionMessage([&] { Exec(c.CommandLine, input); });
    }
    EXPECT_EQ(message, c.Message);
  }
  EXPECT_EQ(Exec(Helper("text fine")), "fine");
}
}  // namespace
}  // namespace velmora
