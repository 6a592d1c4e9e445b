// The command line that every task of the built-in demonstration document runs: one that
// shows the network configuration and succeeds on a stock system of the platform.
#pragma once

#include <string_view>

namespace velmora {

std::string_view DemoCommandLine();

}  // namespace velmora
