#include "ui/progress_tip.h"

namespace velmora {

std::string ProgressTipText(int step, int maximum, const RunTimes& times) {
  // Built by appending: GCC 12 at -O3 takes a text put before a temporary for an overlapping
  // copy.
  std::string text = "Task ";
  text += std::to_string(step);
  text += " of ";
  text += std::to_string(maximum);
  text += ", elapsed ";
  text += ClockText(times.Elapsed);
  text += ", ";
  if (times.Left) {
    text += "about ";
    text += ClockText(*times.Left, true);
    text += " left";
  } else {
    text += "time left not known yet";
  }
  return text;
}

std::optional<std::string> ProgressTipAtTick(const LockedRun* run, const QueuedView& view) {
  if (run == nullptr) {
    return std::nullopt;
  }
  const auto held = run->TryLock();
  if (!held.owns_lock()) {
    return std::nullopt;
  }
  const std::optional<RunTimes> times = run->Controller().Times();
  if (!times) {
    return std::nullopt;
  }
  return ProgressTipText(view.ProgressPosition(), view.ProgressMaximum(), *times);
}

}  // namespace velmora
