#include "files/read_whole_file.h"

#include <iterator>
#include <system_error>

namespace velmora {

std::string ReadErrorText(int error) {
  return std::generic_category().message(error);
}

std::string SizeText(std::size_t bytes) {
  constexpr const char* Units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  std::size_t unit = 0;
  while (bytes != 0 && bytes % 1024 == 0 && unit + 1 < std::size(Units)) {
    bytes /= 1024;
    ++unit;
  }
  return std::to_string(bytes) + " " + Units[unit];
}

}  // namespace velmora
