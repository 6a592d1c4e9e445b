#include "console/controlling_terminal.h"

#include <utility>

namespace velmora {

void ControllingTerminal::SetLentChanged(std::function<void(bool lent)> lentChanged) {
  const std::lock_guard held(mutex_);
  lentChanged_ = std::move(lentChanged);
}

void ControllingTerminal::Tell(bool lent) noexcept {
  // Held through the call, so that a hook cleared meanwhile is not called after its owner went.
  const std::lock_guard held(mutex_);
  if (lentChanged_) {
    try {
      lentChanged_(lent);
    } catch (...) {
      // The status line is a nicety: its failure must not keep the task from the terminal.
    }
  }
}

}  // namespace velmora
