// A command's two output streams, and the callback that sees what they bring as it comes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace velmora {

enum class OutputStream : std::uint8_t { Output, Error };

// Called with each piece read from one of a running command's output streams, in the order
// read on that stream; calls for the two streams may come at once from two threads.
using OutputCallback = std::function<void(OutputStream stream, std::string_view bytes)>;

}  // namespace velmora
