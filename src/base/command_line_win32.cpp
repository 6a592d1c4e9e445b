#include "base/command_line.h"

namespace velmora {

bool SlashFormsAreOptions() {
  return true;
}

}  // namespace velmora
