#include "product_shared/progress_notifications.h"

#include "product_shared/console_log_lines.h"
#include "streams/console.h"

namespace velmora {

std::shared_ptr<IProgressNotifications> ProgressNotifications;

ConsoleProgressNotification::ConsoleProgressNotification(std::string title,
                                                         const std::string& message,
                                                         std::int64_t max,
                                                         std::shared_ptr<OutputSink> output)
    : title_(std::move(title)), output_(std::move(output)) {
  if (max >= 0) {
    max_ = max;
  }
  LogLine(title_ + ": " + message, LogLevel::INFO);
  blankLine_.assign(static_cast<std::size_t>(ConsoleWidth() - 2), ' ');
}

ConsoleProgressNotification::~ConsoleProgressNotification() {
  // The release happens in a destructor, where a failing log write must not end the program.
  try {
    LogLine(title_ + ": destroy", LogLevel::DEBUG);
  } catch (...) {
  }
}

void ConsoleProgressNotification::Progress(std::int64_t current, std::int64_t newMax) {
  if (newMax >= 0) {
    max_ = newMax;
  }
  output_->Write(blankLine_ + "\r" + title_ + ": progress " + std::to_string(current) + " of " +
                 std::to_string(max_) + "\r");
}

void ConsoleProgressNotification::ProgressMessage(const std::string& message,
                                                  std::int64_t current) {
  std::string text;
  if (current == 0) {
    text += "\r\n";
  }
  if (title_.empty() || message.find(title_) == std::string::npos) {
    text += title_ + ": ";
  }
  text += blankLine_ + "\r" + message;
  if (current < 0) {
    text += "\r";
  } else {
    text += " progress " + std::to_string(current) + " of " + std::to_string(max_) + "\r";
  }
  if (current >= max_) {
    text += "\r\n";
  }
  output_->Write(text);
}

void ConsoleProgressNotification::Finish() {
  LogLine(title_ + ": Finish", LogLevel::INFO);
}

ConsoleProgressNotifications::ConsoleProgressNotifications(std::shared_ptr<OutputSink> output)
    : output_(std::move(output)) {}

std::shared_ptr<IProgressNotification> ConsoleProgressNotifications::NewNotification(
    const std::string& title, const std::string& message, std::int64_t max) {
  return std::make_shared<ConsoleProgressNotification>(title, message, max, output_);
}

void StartUpNotifications() {
  ProgressNotifications = std::make_shared<ConsoleProgressNotifications>();
}

void ShutDownNotifications() noexcept {
  ProgressNotifications.reset();
}

}  // namespace velmora
