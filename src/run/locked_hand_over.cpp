#include "run/locked_hand_over.h"

namespace velmora {

void LockedHandOver::Run(const std::function<void()>& operation) {
  const std::lock_guard lock(mutex_);
  if (closed_.load()) {
    throw HandOverClosed();
  }
  operation();
}

}  // namespace velmora
