// The console run's controlling terminal, lent to a task that stops for want of it
// (exec/terminal_lender.h), as a shell gives its foreground job the terminal. It exists only
// while the program is in the foreground of its controlling terminal; meanwhile SIGTTOU is
// ignored, so that the program can take the terminal back from the background and no draw of
// its own stops it. The console session pauses its status line while a task has the terminal.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "exec/terminal_lender.h"

namespace velmora {

class ControllingTerminal final : public ITerminalLender {
 public:
  // The terminal, or null when there is none to lend: no controlling terminal, the program
  // not in its foreground, or a platform without job control (Windows).
  static std::shared_ptr<ControllingTerminal> IfForeground();
  ~ControllingTerminal() override;
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;

  // Called with true before the terminal is lent and with false once it is back, on the
  // thread that runs the command. An empty one stops the calls; it waits for a call that runs.
  void SetLentChanged(std::function<void(bool lent)> lentChanged);

  // While the status line is on this terminal, a task's writes to it stop the task too (the
  // terminal's TOSTOP mode), so that the status line is ended before the task's first byte
  // lands on it, a prompt included; a task that has the terminal writes under the user's own
  // mode. Off puts the user's mode back.
  void GuardWrites(bool on) noexcept;

  // Refused once the program has left the terminal's foreground (a shell's `bg`).
  bool Lend(ProcessHandle group) override;
  void GiveBack() noexcept override;

 private:
  struct State;
  // Only IfForeground makes one.
  struct Key {
    explicit Key() = default;
  };

 public:
  ControllingTerminal(Key, std::unique_ptr<State> state);

 private:
  void Tell(bool lent) noexcept;
  // The modes as Lend found them, the guard's TOSTOP as it stands now.
  void RestoreModes() noexcept;

  std::unique_ptr<State> state_;
  std::mutex mutex_;
  std::function<void(bool)> lentChanged_;
};

}  // namespace velmora
