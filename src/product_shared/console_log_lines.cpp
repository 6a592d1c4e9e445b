#include "product_shared/console_log_lines.h"

#include <cstdio>

#include "streams/console.h"
#include "streams/console_flag.h"

namespace velmora {

LogLevel MinLogLevel = LogLevel::WARNING;
LogHookFunction LogHook;

namespace {

std::shared_ptr<OutputSink>& Output() {
  static std::shared_ptr<OutputSink> output = StandardOutputSink();
  return output;
}

DebugChannelFunction& DebugChannel() {
  static DebugChannelFunction channel = [](const std::string& message) {
    WriteDebugOutput(message);
  };
  return channel;
}

}  // namespace

std::string FormatLogLine(const std::tm& time, LogLevel level, std::string_view message) {
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  std::string line(stamp);
  line += " [";
  line += LogLevelNames[static_cast<std::size_t>(level)];
  line += "] ";
  line += message;
  return line;
}

void LogLine(std::string message, LogLevel level) {
  if (level < MinLogLevel) {
    return;
  }
  if (LogHook) {
    LogHook(message);
  } else if (ConsoleAvailable) {
    Output()->Write(FormatLogLine(LocalTimeNow(), level, message) + "\r\n");
  }
  if (level == LogLevel::DEBUG) {
    DebugChannel()(message);
  }
}

std::shared_ptr<OutputSink> SetLogLineOutput(std::shared_ptr<OutputSink> output) {
  std::swap(Output(), output);
  return output;
}

DebugChannelFunction SetDebugChannel(DebugChannelFunction channel) {
  std::swap(DebugChannel(), channel);
  return channel;
}

void StartUpConsoleLogLines() noexcept {}

void ShutDownConsoleLogLines() noexcept {
  LogHook = nullptr;
}

}  // namespace velmora
