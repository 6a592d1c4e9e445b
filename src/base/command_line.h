// The process's command-line arguments and the option reader.
//
// The arguments are recorded once by main (SetProcessArguments) and never change after.
// ReadCommandLineOption walks arguments 1..N afresh at every call; there is no central
// parse: each caller asks for its own option. The table of the options and the check that
// refuses a mistaken command line are apart (base/known_options.h,
// base/command_line_check.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Records the process's arguments (argv unchanged on POSIX, UTF-8). Call once from main,
// before any other thread exists.
void SetProcessArguments(int argc, const char* const* argv);

// The recorded arguments; element 0 is the program's own path. Empty before
// SetProcessArguments.
const std::vector<std::string>& ProcessArguments();

// Whether "/" begins an option as "-" and "--" do (/NAME=VALUE, /C VALUE): a Windows
// convention. On POSIX a leading slash begins an absolute path, which is never an option.
bool SlashFormsAreOptions();

// The argument that ends the options: every argument after it is taken as it stands.
inline constexpr std::string_view EndOfOptions = "--";

// The value of one option among arguments[1..], or nothing when it is not given ("--NAME="
// gives an empty value); argument 0 is never looked at. Forms: --NAME=VALUE, -CVALUE, and -C
// followed by VALUE; with `slashForms` also /NAME=VALUE, /CVALUE and /C followed by VALUE. Long
// forms are tried before short ones, matching is byte-exact, the first argument that yields a value
// wins, and the search ends at "--" (unless it is the value of a -C before it). An empty name
// switches its forms off; a short name of more than one character never matches. Never fails.
std::optional<std::string> FindCommandLineOption(std::span<const std::string> arguments,
                                                 std::string_view longName,
                                                 std::string_view shortName, bool slashForms);

// The same with the platform's slash forms.
std::optional<std::string> FindCommandLineOption(std::span<const std::string> arguments,
                                                 std::string_view longName,
                                                 std::string_view shortName);

// The option's value as FindCommandLineOption finds it, or `defaultValue` when not given.
std::string ReadCommandLineOption(std::span<const std::string> arguments, std::string_view longName,
                                  std::string_view shortName, std::string_view defaultValue,
                                  bool slashForms);

// The same with the platform's slash forms.
std::string ReadCommandLineOption(std::span<const std::string> arguments, std::string_view longName,
                                  std::string_view shortName, std::string_view defaultValue);

// The same over the recorded process arguments.
std::string ReadCommandLineOption(std::string_view longName, std::string_view shortName,
                                  std::string_view defaultValue);

}  // namespace velmora
