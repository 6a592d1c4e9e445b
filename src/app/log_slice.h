// Where a log view cuts a long text into the slices it shows one at a time. Toolkit-free,
// shared by the Qt and the Win32 log views.
#pragma once

#include <cstddef>
#include <string>

namespace velmora {

// The end of the slice of `text` that starts at `begin`: at most `sliceBytes` further, moved
// back so that it splits neither a UTF-8 sequence nor a CR LF pair.
std::size_t LogSliceEnd(const std::string& text, std::size_t begin, std::size_t sliceBytes);

}  // namespace velmora
