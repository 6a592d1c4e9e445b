// Console progress notifications. A notification logs its start, draws a progress line that
// each report wipes and rewrites in place, logs its finish, and logs its destruction when the
// last reference goes. The factory in ProgressNotifications lives from module start-up to
// shut-down.
//
// Kept for the product's other programs (README.md). velmora shows its progress through
// RunController's views (run/run_controller.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "streams/output_sink.h"

namespace velmora {

class IProgressNotification {
 public:
  static constexpr std::string_view InterfaceId = "{692CF21A-E99F-4F24-A1CA-9011C0584E2B}";
  virtual ~IProgressNotification() = default;
  // A non-negative `newMax` replaces the maximum before the position is drawn.
  virtual void Progress(std::int64_t current, std::int64_t newMax) = 0;
  virtual void ProgressMessage(const std::string& message, std::int64_t current) = 0;
  virtual bool Cancelled() = 0;
  virtual void Finish() = 0;
};

class IProgressNotifications {
 public:
  virtual ~IProgressNotifications() = default;
  virtual std::shared_ptr<IProgressNotification> NewNotification(const std::string& title,
                                                                 const std::string& message,
                                                                 std::int64_t max) = 0;
};

class ConsoleProgressNotification final : public IProgressNotification {
 public:
  // Logs "title: message" at INFO; the wipe line is the console width less 2 blanks, read once.
  ConsoleProgressNotification(std::string title, const std::string& message, std::int64_t max,
                              std::shared_ptr<OutputSink> output);
  ~ConsoleProgressNotification() override;
  ConsoleProgressNotification(const ConsoleProgressNotification&) = delete;
  ConsoleProgressNotification& operator=(const ConsoleProgressNotification&) = delete;

  void Progress(std::int64_t current, std::int64_t newMax) override;
  void ProgressMessage(const std::string& message, std::int64_t current) override;
  bool Cancelled() override { return false; }
  void Finish() override;

  const std::string& Title() const { return title_; }
  std::int64_t Max() const { return max_; }
  const std::string& BlankLine() const { return blankLine_; }

 private:
  std::string title_;
  std::int64_t max_ = 0;
  std::string blankLine_;
  std::shared_ptr<OutputSink> output_;
};

class ConsoleProgressNotifications final : public IProgressNotifications {
 public:
  // Notifications write to `output` (standard output by default).
  explicit ConsoleProgressNotifications(std::shared_ptr<OutputSink> output = StandardOutputSink());
  std::shared_ptr<IProgressNotification> NewNotification(const std::string& title,
                                                         const std::string& message,
                                                         std::int64_t max) override;

 private:
  std::shared_ptr<OutputSink> output_;
};

// The default factory, set by the module's start-up and released by its shut-down.
extern std::shared_ptr<IProgressNotifications> ProgressNotifications;

void StartUpNotifications();
void ShutDownNotifications() noexcept;

}  // namespace velmora
