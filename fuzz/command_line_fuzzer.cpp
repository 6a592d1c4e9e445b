// Splits the input at zero bytes into arguments and asks for a few options: the reader must
// never crash, and a value it returns is always a suffix of some argument or the default. The
// check of the command line, on both platforms' syntax, must never crash either: its mistake is
// one line that ends where to read more, every operand is an argument, every switch a known
// option, and the nearest option of any argument is a known option's form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/command_line_check.h"
#include "base/known_options.h"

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

  for (const bool slashForms : {false, true}) {
    const velmora::CommandLineReading reading = velmora::ReadCommandLine(args, slashForms);
    const bool oneLine = reading.Mistake.find('\n') == std::string::npos &&
                         reading.Mistake.find('\r') == std::string::npos;
    if (!oneLine ||
        (!reading.Mistake.empty() && !reading.Mistake.ends_with("See velmora --help"))) {
      std::abort();
    }
    for (const std::string& operand : reading.Operands) {
      if (std::find(args.begin() + 1, args.end(), operand) == args.end()) {
        std::abort();
      }
    }
    for (const std::string_view name : reading.Switches) {
      if (velmora::FindOption(name) == nullptr) {
        std::abort();
      }
    }
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string nearest = velmora::NearestOption(args[i]);
    const bool known =
        (nearest.starts_with("--") && velmora::FindOption(nearest.substr(2)) != nullptr) ||
        (nearest.size() == 2 && nearest[0] == '-' &&
         velmora::FindShortOption(nearest[1]) != nullptr);
    if (!known) {
      std::abort();
    }
  }
  return 0;
}
