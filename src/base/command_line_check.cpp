#include "base/command_line_check.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "base/ascii_text.h"
#include "base/command_line.h"
#include "base/edit_distance.h"
#include "base/known_options.h"
#include "base/quoted_text.h"

namespace velmora {
namespace {

constexpr std::string_view SeeHelp = " See velmora --help";

bool IsOptionShaped(std::string_view argument, bool slashForms) {
  return argument.size() >= 2 && (argument[0] == '-' || (slashForms && argument[0] == '/'));
}

// Where one option-shaped argument leaves the walk.
struct Placed {
  std::string Mistake;
  const KnownOption* Switch = nullptr;
  const KnownOption* Valued = nullptr;  // given with a value
  bool TakesNext = false;               // the next argument is its value
};

Placed Mistaken(std::string text) {
  Placed placed;
  placed.Mistake = std::move(text);
  placed.Mistake += SeeHelp;
  return placed;
}

// "--report=FILE", or "-j FILE" for a short form.
std::string FormWithValue(std::string_view shown, const KnownOption& option,
                          std::string_view value) {
  std::string form(shown);
  form += shown.starts_with("--") || shown.size() > 2 ? "=" : " ";
  form += value.empty() ? option.ValueName : value;
  return form;
}

// For "--name value": the value given as the next argument.
std::string ValueGoesAfterEquals(std::string_view shown, const KnownOption& option,
                                 std::string_view value) {
  return "option " + QuotedText(shown) +
         " takes its value after \"=\": " + QuotedText(FormWithValue(shown, option, value)) + ".";
}

std::string NeedsValue(std::string_view shown, const KnownOption& option) {
  return "option " + QuotedText(shown) + " needs a value: " + FormWithValue(shown, option, "") +
         ".";
}

Placed WithValue(std::string_view shown, const KnownOption& option, std::string_view value) {
  if (value.empty() && !option.AnyText && option.Value == OptionValue::Required) {
    return Mistaken(NeedsValue(shown, option));
  }
  if (!option.Allowed.empty() && std::ranges::find(option.Allowed, value) == option.Allowed.end()) {
    std::string known;
    for (const std::string_view allowed : option.Allowed) {
      known += (known.empty() ? "" : ", ") + FormWithValue(shown, option, allowed);
    }
    return Mistaken("unknown value " + QuotedText(value) + " of option " + QuotedText(shown) +
                    "; known: " + known + ".");
  }
  Placed placed;
  placed.Valued = &option;
  return placed;
}

// An argument that names no known option: the name up to its "=", or the whole argument when
// that leaves no name.
Placed Unknown(std::string_view argument) {
  std::string_view name = argument.substr(0, argument.find('='));
  if (name.find_first_not_of("-/") == std::string_view::npos) {
    name = argument;
  }
  return Mistaken("unknown option " + QuotedText(name) + "; did you mean " +
                  QuotedText(NearestOption(name)) + "?");
}

Placed PlaceBareLong(std::string_view shown, const KnownOption& option,
                     const std::optional<std::string_view>& next, bool slashForms) {
  Placed placed;
  switch (option.Value) {
    case OptionValue::None:
      placed.Switch = &option;
      return placed;
    case OptionValue::Optional:
      // "--console log" would otherwise run a task document named "log".
      if (next && std::ranges::find(option.Allowed, *next) != option.Allowed.end()) {
        return Mistaken(ValueGoesAfterEquals(shown, option, *next));
      }
      placed.Switch = &option;
      return placed;
    case OptionValue::Required:
      break;
  }
  if (next && !IsOptionShaped(*next, slashForms) && *next != EndOfOptions) {
    return Mistaken(ValueGoesAfterEquals(shown, option, *next));
  }
  return Mistaken(NeedsValue(shown, option));
}

Placed PlaceOption(std::string_view argument, const std::optional<std::string_view>& next,
                   bool slashForms) {
  for (const std::string_view prefix : {std::string_view("--"), std::string_view("/")}) {
    if (!argument.starts_with(prefix) || (prefix == "/" && !slashForms)) {
      continue;
    }
    const std::string_view rest = argument.substr(prefix.size());
    const std::size_t equals = rest.find('=');
    const KnownOption* option = FindOption(rest.substr(0, equals));
    if (option == nullptr) {
      if (prefix == "--") {
        return Unknown(argument);
      }
      break;  // "/jVALUE" is the short form
    }
    const std::string_view shown = argument.substr(0, prefix.size() + option->Long.size());
    if (equals == std::string_view::npos) {
      return PlaceBareLong(shown, *option, next, slashForms);
    }
    if (option->Value == OptionValue::None) {
      return Mistaken("option " + QuotedText(shown) + " takes no value: " + QuotedText(argument) +
                      ".");
    }
    return WithValue(shown, *option, rest.substr(equals + 1));
  }
  const KnownOption* option = FindShortOption(argument[1]);
  if (option == nullptr) {
    return Unknown(argument);
  }
  const std::string_view shown = argument.substr(0, 2);
  if (option->Value == OptionValue::None) {
    if (argument.size() == 2) {
      Placed placed;
      placed.Switch = option;
      return placed;
    }
    return Mistaken("option " + QuotedText(shown) + " takes no value: " + QuotedText(argument) +
                    ".");
  }
  if (argument.size() > 2) {
    return WithValue(shown, *option, argument.substr(2));
  }
  if (!next) {
    return Mistaken(NeedsValue(shown, *option));
  }
  Placed placed = WithValue(shown, *option, *next);
  placed.TakesNext = true;
  return placed;
}

std::string OperandMistake(std::span<const std::string> arguments,
                           const CommandLineReading& reading, bool documentOption,
                           bool demoNotFirst) {
  const bool demo = arguments.size() > 1 && arguments[1] == DemoCommand;
  if (reading.Operands.empty()) {
    return {};
  }
  // Never a command there, and a user who means a file so named can write "./demo".
  if (demoNotFirst) {
    return "\"demo\" is a command only as the first argument: velmora demo [OPTION]..." +
           std::string(SeeHelp);
  }
  if (demo) {
    return "unexpected argument " + QuotedText(reading.Operands.front()) + " after \"demo\"." +
           std::string(SeeHelp);
  }
  if (documentOption) {
    return "more than one task document: " + QuotedText(reading.Operands.front()) +
           " and the option \"--json\"." + std::string(SeeHelp);
  }
  if (reading.Operands.size() > 1) {
    return "more than one task document: " + QuotedText(reading.Operands[0]) + " and " +
           QuotedText(reading.Operands[1]) + "." + std::string(SeeHelp);
  }
  return {};
}

std::string LongForm(const KnownOption& option) {
  return "--" + std::string(option.Long);
}

}  // namespace

std::string NearestOption(std::string_view given) {
  const std::string_view name = given.substr(std::min(given.find_first_not_of("-/"), given.size()));
  const std::span<const KnownOption> options = KnownOptions();
  if (name.size() == 1) {
    // A letter: its short form in the other case, else the option it begins ("-V" for
    // --version); "-?" asks for help in many programs.
    const char letter = name == "?" ? 'h' : AsciiLower(name[0]);
    for (const KnownOption& option : options) {
      if (option.Short != '\0' && AsciiLower(option.Short) == letter) {
        return std::string("-") + option.Short;
      }
    }
    for (const KnownOption& option : options) {
      if (AsciiLower(option.Long[0]) == letter) {
        return LongForm(option);
      }
    }
  }
  for (const KnownOption& option : options) {
    if (name.size() >= 2 && option.Long.size() > name.size() &&
        EqualsIgnoringAsciiCase(option.Long.substr(0, name.size()), name)) {
      return LongForm(option);
    }
  }
  const KnownOption* nearest = &options.front();
  std::size_t best = EditDistanceIgnoringCase(name, nearest->Long);
  for (const KnownOption& option : options) {
    if (const std::size_t distance = EditDistanceIgnoringCase(name, option.Long); distance < best) {
      best = distance;
      nearest = &option;
    }
  }
  return LongForm(*nearest);
}

CommandLineReading ReadCommandLine(std::span<const std::string> arguments, bool slashForms) {
  CommandLineReading reading;
  bool optionsEnded = false;
  bool documentOption = false;
  bool demoNotFirst = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (optionsEnded || !IsOptionShaped(argument, slashForms)) {
      if (i != 1 || argument != DemoCommand) {
        reading.Operands.emplace_back(argument);
        demoNotFirst = demoNotFirst || (!optionsEnded && argument == DemoCommand);
      }
      continue;
    }
    if (argument == EndOfOptions) {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string_view> next;
    if (i + 1 < arguments.size()) {
      next = arguments[i + 1];
    }
    const Placed placed = PlaceOption(argument, next, slashForms);
    if (!placed.Mistake.empty() && reading.Mistake.empty()) {
      reading.Mistake = placed.Mistake;
    }
    if (placed.Switch != nullptr) {
      reading.Switches.push_back(placed.Switch->Long);
    }
    if (placed.Valued != nullptr && placed.Valued->Long == DocumentOptionName) {
      documentOption = true;
    }
    if (placed.TakesNext) {
      ++i;
    }
  }
  if (reading.Mistake.empty()) {
    reading.Mistake = OperandMistake(arguments, reading, documentOption, demoNotFirst);
  }
  return reading;
}

CommandLineReading ReadCommandLine(std::span<const std::string> arguments) {
  return ReadCommandLine(arguments, SlashFormsAreOptions());
}

bool HasSwitch(std::span<const std::string> arguments, std::string_view longName) {
  const CommandLineReading reading = ReadCommandLine(arguments);
  return std::ranges::find(reading.Switches, longName) != reading.Switches.end();
}

}  // namespace velmora
