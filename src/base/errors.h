// The system's error classes. Every failure the system raises is an Exception (a message);
// operating-system failures are EOSError, which adds the unsigned 32-bit code, and a command
// that ended with an exit code other than 0 is the EOSError EExitCode.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace velmora {

class Exception;

// Called with every Exception as it is constructed, so that raised errors can be logged where
// they arise. Returns the number the log gave the error when it wrote its text, 0 when it did
// not. Must not throw. Null (the default) means nothing is called.
using ExceptionRaiseHook = std::uint64_t (*)(const Exception& error) noexcept;
void SetExceptionRaiseHook(ExceptionRaiseHook hook) noexcept;

class Exception : public std::exception {
 public:
  explicit Exception(std::string message);
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  // The number under which the log holds this error's text since it was raised (copies keep
  // it), or 0: a catch site then need not write the text again.
  std::uint64_t LogNumber() const noexcept { return logNumber_; }

 private:
  std::string message_;
  std::uint64_t logNumber_ = 0;
};

class EOSError : public Exception {
 public:
  EOSError(std::string message, std::uint32_t code) : Exception(std::move(message)), code_(code) {}
  std::uint32_t Code() const noexcept { return code_; }

 private:
  std::uint32_t code_;
};

// The error of a child that ended with an exit code other than 0: the code is the exit code
// (never an errno, as in the start error) and the standard output collected up to its end,
// which the message leaves out, comes with it.
class EExitCode : public EOSError {
 public:
  EExitCode(std::string message, std::uint32_t code, std::string standardOutput,
            std::string systemText = {})
      : EOSError(std::move(message), code),
        standardOutput_(std::move(standardOutput)),
        systemText_(std::move(systemText)) {}
  const std::string& StandardOutput() const noexcept { return standardOutput_; }
  // The system's text for the code, which the message carries before the standard error.
  const std::string& SystemText() const noexcept { return systemText_; }

 private:
  std::string standardOutput_;
  std::string systemText_;
};

// "System error, (OS Code %d):\r\n%s" with the code as a signed 32-bit number, or
// "An operating system call failed." for code 0.
std::string FormatOSErrorMessage(std::uint32_t code, const std::string& text);

}  // namespace velmora
