// The check of the program's command line against the table of its options
// (base/known_options.h), done once before anything starts, and what the readers of
// switches and of the task document learn from the same walk.
//
// Which arguments are the program's own, and so checked: every argument before "--" that
// begins with "-" and one more character, and on Windows also with "/"; an argument that
// an option takes as its value (-j VALUE) is that value, whatever it looks like. Every other
// argument is an operand: "demo" as the first argument, or the task document. The forms of
// the options that existed before the check (json, loglevel, kespbasedir) keep their reading
// (base/command_line.h): any value they take is allowed, the empty one and one that starts
// with "=" included; only what that reading finds nothing in (an unknown name, a long name
// without "=", a -j or -l with nothing after it) is a mistake.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The first argument that asks for the demonstration document.
inline constexpr std::string_view DemoCommand = "demo";

struct CommandLineReading {
  // The first mistake as the error line says it (after "velmora: "), ending with where to
  // read more; empty when there is none.
  std::string Mistake;
  // The arguments that are no options and no option's value, in order; "demo" in first place
  // is the command, not an operand.
  std::vector<std::string> Operands;
  // The long names of the switches given (an option with an optional value given without
  // one counts), in order, repeats kept.
  std::vector<std::string_view> Switches;
};

// `arguments` are the process's ([0] the program, never looked at).
CommandLineReading ReadCommandLine(std::span<const std::string> arguments, bool slashForms);
CommandLineReading ReadCommandLine(std::span<const std::string> arguments);

// Whether the switch `longName` is given (--check, or -h for help).
bool HasSwitch(std::span<const std::string> arguments, std::string_view longName);

// The form of the known option nearest to the unknown `given` ("--consol", "-V"), as a user
// would type it: "--console", "--version".
std::string NearestOption(std::string_view given);

}  // namespace velmora
