#include "console/controlling_terminal.h"

namespace velmora {

// A console has no job control: a child reads it as the program does, and nothing stops it.
struct ControllingTerminal::State {};

std::shared_ptr<ControllingTerminal> ControllingTerminal::IfForeground() {
  return nullptr;
}

ControllingTerminal::ControllingTerminal(Key /*key*/, std::unique_ptr<State> state)
    : state_(std::move(state)) {}

ControllingTerminal::~ControllingTerminal() = default;

bool ControllingTerminal::Lend(ProcessHandle /*group*/) {
  return false;
}

void ControllingTerminal::GiveBack() noexcept {}

void ControllingTerminal::GuardWrites(bool /*on*/) noexcept {}

void ControllingTerminal::RestoreModes() noexcept {}

}  // namespace velmora
