#include "report/report_text.h"

namespace velmora {

// Windows' own line end: the message stays as it is made.
std::string ReportMessage(std::string_view message) {
  return std::string(message);
}

}  // namespace velmora
