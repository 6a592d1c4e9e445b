#include "base/command_line.h"

namespace velmora {
namespace {

std::vector<std::string>& StoredArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void SetProcessArguments(int argc, const char* const* argv) {
  auto& stored = StoredArguments();
  stored.clear();
  for (int i = 0; i < argc; ++i) {
    stored.emplace_back(argv[i] != nullptr ? argv[i] : "");
  }
}

const std::vector<std::string>& ProcessArguments() {
  return StoredArguments();
}

std::optional<std::string> FindCommandLineOption(std::span<const std::string> arguments,
                                                 std::string_view longName,
                                                 std::string_view shortName, bool slashForms) {
  bool valuePending = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (valuePending) {
      return std::string(argument);
    }
    if (argument == EndOfOptions) {
      break;
    }
    if (!longName.empty()) {
      for (const std::string_view prefix : {std::string_view("/"), std::string_view("--")}) {
        if ((slashForms || prefix != "/") && argument.starts_with(prefix) &&
            argument.substr(prefix.size()).starts_with(longName) &&
            argument.substr(prefix.size() + longName.size()).starts_with('=')) {
          return std::string(argument.substr(argument.find('=') + 1));
        }
      }
    }
    if (shortName.size() == 1 && argument.size() >= 2 &&
        (argument[0] == '-' || (slashForms && argument[0] == '/')) && argument[1] == shortName[0]) {
      if (argument.size() > 2) {
        return std::string(argument.substr(2));
      }
      valuePending = true;
    }
  }
  return std::nullopt;
}

std::optional<std::string> FindCommandLineOption(std::span<const std::string> arguments,
                                                 std::string_view longName,
                                                 std::string_view shortName) {
  return FindCommandLineOption(arguments, longName, shortName, SlashFormsAreOptions());
}

std::string ReadCommandLineOption(std::span<const std::string> arguments, std::string_view longName,
                                  std::string_view shortName, std::string_view defaultValue,
                                  bool slashForms) {
  return FindCommandLineOption(arguments, longName, shortName, slashForms)
      .value_or(std::string(defaultValue));
}

std::string ReadCommandLineOption(std::span<const std::string> arguments, std::string_view longName,
                                  std::string_view shortName, std::string_view defaultValue) {
  return ReadCommandLineOption(arguments, longName, shortName, defaultValue,
                               SlashFormsAreOptions());
}

std::string ReadCommandLineOption(std::string_view longName, std::string_view shortName,
                                  std::string_view defaultValue) {
  return ReadCommandLineOption(ProcessArguments(), longName, shortName, defaultValue);
}

}  // namespace velmora
