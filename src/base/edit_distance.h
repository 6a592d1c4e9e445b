// How far apart two names are, for the "did you mean" of a misspelt option or member.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

// The optimal string alignment distance: edits, with two neighbours swapped counting as one.
// Bytes are compared exactly; fold the case first to ignore it.
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace velmora
