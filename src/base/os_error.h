// Operating-system error codes turned into the system's errors.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The system's own description of code as an error number; empty when it has none.
std::string SystemErrorText(std::uint32_t code);

// Throws EOSError for code with its system text.
[[noreturn]] void ThrowOSError(std::uint32_t code);

}  // namespace velmora
