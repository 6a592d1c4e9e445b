// Splits the input at zero bytes into arguments and asks for a few options: the reader must
// never crash, and a value it returns is always a suffix of some argument or the default.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"velmora"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  args.push_back(current);

  for (const auto& [longName, shortName] :
       {std::pair{"loglevel", "l"}, {"json", "j"}, {"kespbasedir", ""}, {"", "x"}, {"", ""}}) {
    const std::string value = velmora::ReadCommandLineOption(args, longName, shortName, "<d>");
    bool found = value == "<d>";
    for (std::size_t i = 1; i < args.size() && !found; ++i) {
      found = args[i].ends_with(value);
    }
    if (!found) {
      std::abort();
    }
  }
  return 0;
}
