// RunCommand called the way most tests call it, and its errors taken apart.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "base/errors.h"
#include "exec/run_command.h"

namespace velmora {

inline constexpr std::int64_t Hour = 3600000;

inline std::string Exec(const std::string& commandLine, const std::string& input = "",
                        std::int64_t timeout = Hour, const PollCallback& onPoll = {},
                        const CancelQueryCallback& onCancel = {},
                        const std::string& workingDirectory = "") {
  return RunCommand(commandLine, input, timeout, "", "", "", onPoll, workingDirectory, onCancel,
                    nullptr);
}

// Runs the call and returns the EOSError it raised (fails the test when there is none).
inline EOSError RunExpectingOSError(const std::string& commandLine,
                                    const std::string& workingDirectory = "",
                                    const std::string& userName = "") {
  try {
    RunCommand(commandLine, "", Hour, userName, "", "", {}, workingDirectory, {}, nullptr);
  } catch (const EOSError& error) {
    return error;
  }
  ADD_FAILURE() << "no EOSError for " << commandLine;
  return EOSError("", 0);
}

inline std::string ExceptionMessage(const std::function<void()>& call) {
  try {
    call();
  } catch (const EOSError& error) {
    return "EOSError: " + error.Message();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "no error";
}

}  // namespace velmora
