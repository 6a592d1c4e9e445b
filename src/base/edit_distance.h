// How far apart two names are, for the "did you mean" of a misspelt option or member.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora {

// The optimal string alignment distance: edits, with two neighbours swapped counting as one.
// Bytes are compared exactly.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The same with ASCII letters compared without their case.
std::size_t EditDistanceIgnoringCase(std::string_view a, std::string_view b);

}  // namespace velmora
