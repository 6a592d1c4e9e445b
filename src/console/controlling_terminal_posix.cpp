#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <mutex>
#include <optional>

#include "base/native_handle.h"
#include "console/controlling_terminal.h"

namespace velmora {

struct ControllingTerminal::State {
  UniqueHandle Terminal;
  struct sigaction PreviousTtou {};
  // The modes, read and set by the thread that runs a command (Lend, GiveBack) and by the
  // session's (GuardWrites).
  std::mutex ModesMutex;
  termios Modes{};  // as they were at Lend
  bool ModesSaved = false;
  bool Guarding = false;
  std::optional<bool> UserStop;  // the user's TOSTOP, once the guard has read it

  int Fd() const { return static_cast<int>(Terminal.Get()); }
};

std::shared_ptr<ControllingTerminal> ControllingTerminal::IfForeground() {
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->Terminal.Reset(fd);
  if (tcgetpgrp(fd) != getpgrp()) {
    return nullptr;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (sigaction(SIGTTOU, &ignore, &state->PreviousTtou) != 0) {
    return nullptr;
  }
  return std::make_shared<ControllingTerminal>(Key{}, std::move(state));
}

ControllingTerminal::ControllingTerminal(Key /*key*/, std::unique_ptr<State> state)
    : state_(std::move(state)) {}

ControllingTerminal::~ControllingTerminal() {
  sigaction(SIGTTOU, &state_->PreviousTtou, nullptr);
}

namespace {

void SetStopOnWrite(int fd, bool stop) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) {
    return;
  }
  const tcflag_t before = modes.c_lflag;
  modes.c_lflag = stop ? (modes.c_lflag | TOSTOP) : (modes.c_lflag & ~tcflag_t{TOSTOP});
  if (modes.c_lflag != before) {
    tcsetattr(fd, TCSADRAIN, &modes);
  }
}

}  // namespace

void ControllingTerminal::GuardWrites(bool on) noexcept {
  const int fd = state_->Fd();
  const std::lock_guard held(state_->ModesMutex);
  if (on && !state_->Guarding) {
    termios modes{};
    if (tcgetattr(fd, &modes) == 0) {
      state_->UserStop = (modes.c_lflag & TOSTOP) != 0;
      state_->Guarding = true;
      SetStopOnWrite(fd, true);
    }
  } else if (!on && state_->Guarding) {
    state_->Guarding = false;
    SetStopOnWrite(fd, *state_->UserStop);
  }
}

bool ControllingTerminal::Lend(ProcessHandle group) {
  const int fd = state_->Fd();
  if (tcgetpgrp(fd) != getpgrp()) {
    return false;
  }
  Tell(true);
  {
    const std::lock_guard held(state_->ModesMutex);
    state_->ModesSaved = tcgetattr(fd, &state_->Modes) == 0;
    // The task writes under the user's own mode.
    if (state_->Guarding) {
      SetStopOnWrite(fd, *state_->UserStop);
    }
  }
  if (tcsetpgrp(fd, static_cast<pid_t>(group)) != 0) {
    RestoreModes();
    Tell(false);
    return false;
  }
  return true;
}

void ControllingTerminal::GiveBack() noexcept {
  tcsetpgrp(state_->Fd(), getpgrp());
  // A task ended while it had turned echo off (a password prompt) leaves the modes as they
  // were before it had the terminal.
  RestoreModes();
  Tell(false);
}

void ControllingTerminal::RestoreModes() noexcept {
  const std::lock_guard held(state_->ModesMutex);
  if (!state_->ModesSaved) {
    return;
  }
  termios modes = state_->Modes;
  // The guard's TOSTOP only while it still guards: the run may have ended meanwhile.
  if (!state_->Guarding && state_->UserStop) {
    modes.c_lflag =
        *state_->UserStop ? (modes.c_lflag | TOSTOP) : (modes.c_lflag & ~tcflag_t{TOSTOP});
  }
  tcsetattr(state_->Fd(), TCSADRAIN, &modes);
}

}  // namespace velmora
