#include "console/console_loop.h"

#include <utility>

namespace velmora {

ConsoleLoop::~ConsoleLoop() = default;

void ConsoleLoop::Post(std::function<void()> operation) {
  posted_.Post(std::move(operation), [this] { Wake(); });
}

void ConsoleLoop::Quit() {
  Post([this] { quit_ = true; });
}

void ConsoleLoop::Watch(NativeHandle ready, std::function<void()> answer) {
  watched_ = ready;
  answer_ = std::move(answer);
}

}  // namespace velmora
