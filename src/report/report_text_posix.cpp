#include "report/report_text.h"
#include "streams/line_ends.h"

namespace velmora {

std::string ReportMessage(std::string_view message) {
  return WithLfLineEnds(message);
}

}  // namespace velmora
