// What a screen reader finds for the controls that show no text of their own: the same words
// on every window implementation.
#pragma once

#include <string>

namespace velmora {

inline constexpr char ProgressAccessibleName[] = "Progress";
inline constexpr char LogAccessibleName[] = "Log";

// The progress bar's value, "N of M": its position and maximum as the bar shows them.
std::string ProgressValueText(int position, int maximum);

}  // namespace velmora
