#include "ui/progress_tip.h"

namespace velmora {

std::string ProgressTipText(int step, int maximum, const RunTimes& times) {
  std::string text = "Task " + std::to_string(step) + " of " + std::to_string(maximum) +
                     ", elapsed " + ClockText(times.Elapsed) + ", ";
  if (times.Left) {
    text += "about " + ClockText(*times.Left, true) + " left";
  } else {
    text += "time left not known yet";
  }
  return text;
}

}  // namespace velmora
