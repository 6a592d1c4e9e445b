// What a command line would start, told without starting it, for the document check: the
// program as the platform would find it and the words it would get. POSIX splits the line as
// RunCommand does (command_words.h) and looks the first word up on PATH as posix_spawnp does;
// Windows takes the program from the line's first token and finds it with the system's search
// (SearchPathW, ".exe" added), and shows the words as CommandLineToArgvW's rules split them,
// which the child's run-time library follows. A line for the shell names the shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct CommandLook {
  enum class LineProblem { None, Blank, UnclosedQuote };
  LineProblem Problem = LineProblem::None;
  // The program as the line names it (the shell's path for a line for the shell).
  std::string ProgramName;
  // Where it was found; nothing when it was not (and for a line with a problem).
  std::optional<std::string> Program;
  // The words the program would get, its own name first; nothing through the shell.
  std::optional<std::vector<std::string>> Words;
};

// Empty, or nothing but blanks, tabs and line ends.
bool IsBlankCommandLine(std::string_view commandLine);

// `workDir` (empty: the current folder) is where the child would start: POSIX finds a
// relative program name with a "/" there.
CommandLook LookAtCommand(const std::string& commandLine, bool shell, const std::string& workDir);

}  // namespace velmora
