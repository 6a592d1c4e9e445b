#include "ui/accessible_text.h"

namespace velmora {

std::string ProgressValueText(int position, int maximum) {
  return std::to_string(position) + " of " + std::to_string(maximum);
}

}  // namespace velmora
