#include "console/posted_operations.h"

#include <utility>

namespace velmora {

void PostedOperations::Post(std::function<void()> operation,
                            const std::function<void()>& announce) {
  const std::lock_guard lock(mutex_);
  waiting_.push_back(std::move(operation));
  try {
    announce();
  } catch (...) {
    waiting_.pop_back();
    throw;
  }
}

void PostedOperations::RunAll() {
  std::deque<std::function<void()>> operations;
  {
    const std::lock_guard lock(mutex_);
    operations.swap(waiting_);
  }
  for (std::function<void()>& operation : operations) {
    operation();
  }
}

}  // namespace velmora
