#include "logging/log_setup.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "base/command_line.h"
#include "base/error_line.h"
#include "base/errors.h"
#include "base/paths.h"
#include "logging/log_file.h"
#include "logging/log_folder.h"
#include "streams/console_flag.h"
#include "streams/output_sink.h"
#include "system/base_directory.h"
#include "system/process_environment.h"
#include "system/version.h"

namespace velmora {
namespace {

constexpr const char* LinePattern = "%Y-%m-%d %H:%M:%S.%e %t %v";

class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  bool Open(const LogFolder& folder, const std::string& name, std::string& error) {
    return file_.Open(folder, name, error);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(message, formatted);
    file_.Write(std::string_view(formatted.data(), formatted.size()));
  }
  // Every line is written straight through, so there is nothing left to flush.
  void flush_() override {}

 private:
  LogFile file_;
};

std::terminate_handler PreviousTerminate = nullptr;
bool TerminateHandlerInstalled = false;

// The process-wide logging family: the level set and the logger it writes through.
class LogFamily {
 public:
  ~LogFamily() {
    SetExceptionRaiseHook(nullptr);
    // A later terminate must not reach a family that no longer exists.
    if (TerminateHandlerInstalled) {
      std::set_terminate(PreviousTerminate);
    }
    const std::lock_guard lock(mutex_);
    logger_.reset();
  }

  void Configure(TSynLogInfos levels, std::shared_ptr<spdlog::logger> logger) {
    const std::lock_guard lock(mutex_);
    levels_ = levels;
    logger_ = std::move(logger);
  }

  void Log(TSynLogInfo level, std::string_view text) noexcept {
    try {
      const std::lock_guard lock(mutex_);
      if (logger_ && levels_.Contains(level)) {
        logger_->info("{:<14} {}", SynLogInfoName(level), text);
      }
    } catch (...) {
      // A line that cannot be written is lost; logging must not add failures of its own.
    }
  }

  // Writes a raised error's line under the next error number and returns that number, or 0
  // when the line is not written.
  std::uint64_t LogRaised(std::string_view message) noexcept {
    try {
      const std::lock_guard lock(mutex_);
      if (logger_ && levels_.Contains(TSynLogInfo::sllException)) {
        const std::uint64_t number = ++raisedCount_;
        logger_->info("{:<14} raised Exception #{}: {}", SynLogInfoName(TSynLogInfo::sllException),
                      number, message);
        return number;
      }
    } catch (...) {
    }
    return 0;
  }

 private:
  std::mutex mutex_;
  TSynLogInfos levels_;
  std::shared_ptr<spdlog::logger> logger_;
  std::uint64_t raisedCount_ = 0;
};

LogFamily& Family() {
  static LogFamily family;
  return family;
}

// Guards against a log write that itself raises an Exception on the same thread.
thread_local bool InsideRaiseHook = false;

std::uint64_t LogRaisedException(const Exception& error) noexcept {
  if (InsideRaiseHook) {
    return 0;
  }
  InsideRaiseHook = true;
  const std::uint64_t number = Family().LogRaised(error.Message());
  InsideRaiseHook = false;
  return number;
}

// What a catch line says of `error`: where the log has its text already (a task's whole error
// output can be in it), the number of that line; otherwise the text itself.
std::string CaughtText(const std::exception& error) {
  const auto* raised = dynamic_cast<const Exception*>(&error);
  if (raised != nullptr && raised->LogNumber() != 0) {
    return "Exception #" + std::to_string(raised->LogNumber()) + ", logged when raised";
  }
  return error.what();
}

void LogUncaughtAndTerminate() {
  if (const std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& uncaught) {
      Family().Log(TSynLogInfo::sllException, "uncaught exception: " + CaughtText(uncaught));
    } catch (...) {
      Family().Log(TSynLogInfo::sllException, "uncaught exception of an unknown type");
    }
  }
  if (PreviousTerminate != nullptr) {
    PreviousTerminate();
  }
  std::abort();
}

std::string LogFileName() {
  const std::string path = ExecutablePath();
  std::string_view stem = LastComponent(path);
  const std::size_t dot = stem.rfind('.');
  if (dot != std::string_view::npos && dot > 0) {
    stem = stem.substr(0, dot);
  }
  return (stem.empty() ? std::string("velmora") : std::string(stem)) + ".log";
}

struct OpenedLog {
  std::string Folder;
  std::shared_ptr<LogFileSink> Sink;
};

bool TryLogFolder(const LogFolderChoice& choice, const std::string& name, OpenedLog& opened) {
  LogFolder folder;
  std::string refusal;
  if (!folder.Open(choice, refusal)) {
    if (!refusal.empty()) {
      WriteErrorLine(std::cerr, "refusing the log folder " + choice.Path + ": " + refusal);
    }
    return false;
  }
  auto sink = std::make_shared<LogFileSink>();
  std::string error;
  if (!sink->Open(folder, name, error)) {
    WriteErrorLine(std::cerr, "refusing the log file " + choice.Path + name + ": " + error);
    return false;
  }
  opened = {choice.Path, std::move(sink)};
  return true;
}

// The log file in the first folder of the rule that is trusted, writable and takes the file;
// every folder or file refused on the way gets one line on standard error. No sink: none did.
OpenedLog OpenLog() {
  const std::string name = LogFileName();
  std::string baseFolder = JoinPath({BaseDirectory(), "log"}, false, PathSeparator);
  if (!baseFolder.ends_with(PathSeparator)) {
    baseFolder += PathSeparator;
  }
  OpenedLog opened;
  if (TryLogFolder({baseFolder, false, false}, name, opened)) {
    return opened;
  }
  // Listed only when needed: listing them writes a test file into the executable's folder.
  for (const LogFolderChoice& choice : DefaultLogFolders()) {
    if (TryLogFolder(choice, name, opened)) {
      return opened;
    }
  }
  return opened;
}

void WriteStandardOutput(const std::string& line) {
  try {
    StandardOutputSink()->Write(line);
  } catch (const std::exception&) {
    // As a C stream's write would, a failed one leaves the set-up to go on.
  }
}

}  // namespace

void SetUpLogging() {
  static bool done = false;
  const std::string version = ApplicationVersion("");
  const std::string value = ReadCommandLineOption("loglevel", "l", "");
  LogFamily& family = Family();
  if (value.empty() || done) {
    return;
  }
  done = true;
  const TSynLogInfos levels = LogLevelSetFor(value);
  OpenedLog log = OpenLog();

  ConsoleAvailable = StandardOutputOpen();
  if (ConsoleAvailable && log.Sink) {
    WriteStandardOutput("Logging to " + log.Folder + "\n");
  }

  auto logger = std::make_shared<spdlog::logger>("velmora");
  logger->set_level(spdlog::level::trace);
  if (log.Sink) {
    log.Sink->set_pattern(LinePattern);
    logger->sinks().push_back(log.Sink);
    // The header goes to the file only: the console shows the levelled lines alone.
    logger->info("{} {} started, process {}", ExecutablePath(),
                 version.empty() ? std::string("(no version)") : version, CurrentProcessId());
  } else {
    WriteErrorLine(std::cerr, "no writable log folder was found; logging to the console only");
  }
  if (ConsoleAvailable) {
    auto consoleSink = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    consoleSink->set_pattern(LinePattern);
    logger->sinks().push_back(consoleSink);
  }
  family.Configure(levels, std::move(logger));
  SetExceptionRaiseHook(&LogRaisedException);
  PreviousTerminate = std::set_terminate(&LogUncaughtAndTerminate);
  TerminateHandlerInstalled = true;
}

void LogCaughtException(const std::exception& error, std::string_view where) noexcept {
  try {
    Family().Log(TSynLogInfo::sllException,
                 "caught at " + std::string(where) + ": " + CaughtText(error));
  } catch (...) {
  }
}

void LogToFamily(TSynLogInfo level, std::string_view text) noexcept {
  Family().Log(level, text);
}

}  // namespace velmora
