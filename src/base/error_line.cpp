#include "base/error_line.h"

#include <cstdio>
#include <string>

namespace velmora {
namespace {

std::string ErrorLine(std::string_view text) {
  constexpr std::string_view Prefix = "velmora: ";
  std::string line;
  line.reserve(Prefix.size() + text.size() + 1);
  line.append(Prefix).append(text) += '\n';
  return line;
}

}  // namespace

void WriteErrorLine(std::ostream& errors, std::string_view text) {
  const std::string line = ErrorLine(text);
  errors.write(line.data(), static_cast<std::streamsize>(line.size()));
  errors.flush();
}

void WriteErrorLine(std::string_view text) {
  const std::string line = ErrorLine(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace velmora
