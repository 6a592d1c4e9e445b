#include "base/known_options.h"

#include <algorithm>
#include <array>

namespace velmora {
namespace {

constexpr std::array<std::string_view, 1> ConsoleModes = {"log"};

// One row per option; a new option is one more row.
constexpr std::array Options = {
    KnownOption{.Long = "json",
                .Short = 'j',
                .Value = OptionValue::Required,
                .ValueName = "FILE",
                .AnyText = true},
    KnownOption{.Long = "loglevel",
                .Short = 'l',
                .Value = OptionValue::Required,
                .ValueName = "LEVEL",
                .AnyText = true},
    KnownOption{
        .Long = "kespbasedir", .Value = OptionValue::Required, .ValueName = "DIR", .AnyText = true},
    KnownOption{.Long = "report", .Value = OptionValue::Required, .ValueName = "FILE"},
    KnownOption{.Long = "estimate-from", .Value = OptionValue::Required, .ValueName = "REPORT"},
    KnownOption{.Long = "console",
                .Value = OptionValue::Optional,
                .ValueName = "MODE",
                .Allowed = ConsoleModes},
    KnownOption{.Long = "notify"},
    KnownOption{.Long = "live"},
    KnownOption{.Long = "check"},
    KnownOption{.Long = "help", .Short = 'h'},
    KnownOption{.Long = "version"},
};

}  // namespace

std::span<const KnownOption> KnownOptions() {
  return Options;
}

const KnownOption* FindOption(std::string_view longName) {
  const auto* found = std::ranges::find(Options, longName, &KnownOption::Long);
  return found != Options.end() ? found : nullptr;
}

const KnownOption* FindShortOption(char letter) {
  if (letter == '\0') {
    return nullptr;
  }
  const auto* found = std::ranges::find(Options, letter, &KnownOption::Short);
  return found != Options.end() ? found : nullptr;
}

}  // namespace velmora
