// Web address constants of the product's HTTP helpers. Constant data only, so the module's
// start-up and shut-down have nothing to set up or release.
//
// Kept for the product's other programs (README.md).
#pragma once

#include <array>
#include <string_view>

namespace velmora {

// Indexed by "secure": HttpSchemes[false] is the plain, HttpSchemes[true] the secure prefix.
inline constexpr std::array<std::string_view, 2> HttpSchemes = {"http://", "https://"};

constexpr std::string_view HttpScheme(bool secure) {
  return HttpSchemes[secure ? 1 : 0];
}

inline constexpr std::string_view WebSocketProtocolHeader = "SEC-WEBSOCKET-PROTOCOL";

}  // namespace velmora
