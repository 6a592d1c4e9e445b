// Stub until the log set-up lands: logging stays off.
#include "common/log_setup.h"

namespace velmora {

void SetUpLogging() {}

void LogCaughtException(const std::exception& /*error*/, std::string_view /*where*/) noexcept {}

}  // namespace velmora
