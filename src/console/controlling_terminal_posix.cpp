#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "base/native_handle.h"
#include "console/controlling_terminal.h"

namespace velmora {

struct ControllingTerminal::State {
  UniqueHandle Terminal;
  struct sigaction PreviousTtou {};
  termios Modes{};
  bool ModesSaved = false;
  // The user's TOSTOP, while GuardWrites has set it.
  std::optional<bool> UserStop;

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
  if (on && !state_->UserStop) {
    termios modes{};
    if (tcgetattr(fd, &modes) == 0) {
      state_->UserStop = (modes.c_lflag & TOSTOP) != 0;
      SetStopOnWrite(fd, true);
    }
  } else if (!on && state_->UserStop) {
    SetStopOnWrite(fd, *state_->UserStop);
    state_->UserStop.reset();
  }
}

bool ControllingTerminal::Lend(ProcessHandle group) {
  const int fd = state_->Fd();
  if (tcgetpgrp(fd) != getpgrp()) {
    return false;
  }
  Tell(true);
  state_->ModesSaved = tcgetattr(fd, &state_->Modes) == 0;
  if (state_->UserStop) {
    SetStopOnWrite(fd, *state_->UserStop);
  }
  if (tcsetpgrp(fd, static_cast<pid_t>(group)) != 0) {
    if (state_->ModesSaved) {
      tcsetattr(fd, TCSADRAIN, &state_->Modes);
    }
    Tell(false);
    return false;
  }
  return true;
}

void ControllingTerminal::GiveBack() noexcept {
  const int fd = state_->Fd();
  tcsetpgrp(fd, getpgrp());
  // A task ended while it had turned echo off (a password prompt) leaves the modes as they
  // were before it had the terminal, the guard's TOSTOP included.
  if (state_->ModesSaved) {
    tcsetattr(fd, TCSADRAIN, &state_->Modes);
  }
  Tell(false);
}

}  // namespace velmora
