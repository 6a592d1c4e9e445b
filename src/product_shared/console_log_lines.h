// The levelled console logger: one line "YYYY-mm-dd hh:nn:ss [LEVEL] message" per message at
// or above MinLogLevel, or the message alone to LogHook when one is installed. DEBUG messages
// that pass the minimum also go to the system's debug channel. No lock is taken: lines from
// several threads may interleave.
//
// Kept for the product's other programs (README.md): its only caller here is the progress
// notifications (progress_notifications.h). velmora's own diagnostics go through the log
// set-up (logging/log_setup.h).
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "streams/output_sink.h"

// wingdi.h, which windows.h includes, defines ERROR as 0, and LogLevel::ERROR would read
// "LogLevel::0". Nothing of ours uses that macro, so on Windows this header includes windows.h
// itself and drops the macro for the rest of the translation unit; wingdi.h's include guard
// keeps it from coming back, whichever of the two headers a file includes first.
#ifdef _WIN32
#include <windows.h>
#undef ERROR
#endif

namespace velmora {

enum class LogLevel { DEBUG, INFO, WARNING, ERROR, CRITICAL };

inline constexpr std::array<std::string_view, 5> LogLevelNames = {"DEBUG", "INFO", "WARNING",
                                                                  "ERROR", "CRITICAL"};

// Messages below this level are dropped.
extern LogLevel MinLogLevel;

// When set, takes every admitted message instead of the console; the callable carries its
// own context.
using LogHookFunction = std::function<void(const std::string& message)>;
extern LogHookFunction LogHook;

// Writes `message` as described above. A failed console write and an exception of the hook
// leave LogLine unchanged.
void LogLine(std::string message, LogLevel level);

// "YYYY-mm-dd hh:nn:ss [LEVEL] message", without the line end.
std::string FormatLogLine(const std::tm& time, LogLevel level, std::string_view message);

// Replace where console lines and debug messages go (for tests); each returns the previous.
std::shared_ptr<OutputSink> SetLogLineOutput(std::shared_ptr<OutputSink> output);
using DebugChannelFunction = std::function<void(const std::string& message)>;
DebugChannelFunction SetDebugChannel(DebugChannelFunction channel);

// Module start-up (nothing to do: the settings are static values) and shut-down (releases an
// installed hook).
void StartUpConsoleLogLines() noexcept;
void ShutDownConsoleLogLines() noexcept;

}  // namespace velmora
