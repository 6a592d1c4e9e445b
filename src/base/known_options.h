// The table of the program's own options: every option the program reads is a row here, and
// the command line's check (base/command_line_check.h) knows no other. A new option is one
// more row; its reader stays with the code that uses it.
#pragma once

#include <span>
#include <string_view>

namespace velmora {

enum class OptionValue {
  None,      // a switch: --name (a value is a mistake)
  Optional,  // --name alone, or --name=VALUE with one of the allowed values
  Required,  // --name=VALUE (or -x VALUE, -xVALUE for a short form)
};

struct KnownOption {
  std::string_view Long = {};  // without the dashes
  char Short = '\0';           // the one-letter form, '\0' for none
  OptionValue Value = OptionValue::None;
  // What the usage text calls the value ("FILE"); empty for a switch.
  std::string_view ValueName = {};
  // The values allowed; empty: any value.
  std::span<const std::string_view> Allowed = {};
  // Any text is a value, the empty one included, as the options that were read before the
  // check existed take it; otherwise an empty value counts as missing.
  bool AnyText = false;
};

// The option that names the task document, which a lone operand names as well.
inline constexpr std::string_view DocumentOptionName = "json";

// The options in the order the usage text lists them.
std::span<const KnownOption> KnownOptions();

// The row of the long name `name`, or nullptr.
const KnownOption* FindOption(std::string_view longName);

// The row of the one-letter form `letter`, or nullptr.
const KnownOption* FindShortOption(char letter);

}  // namespace velmora
