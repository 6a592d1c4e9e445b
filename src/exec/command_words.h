// Splits a command line into the program name and its arguments with POSIX shell quoting.
//
// Blanks (space, tab, line feed) separate words; a carriage return is an ordinary character.
// A backslash-newline outside '...' joins the lines: both characters go. Outside quotes a
// backslash takes the next character literally. '...' is literal. Inside "..." a backslash
// escapes only $, `, ", \ and the newline; any other backslash stays as it is. Quoted parts
// join the word around them, and '' or "" makes an empty word. Nothing is expanded: $, *, |,
// > and the like are plain characters, and # starts no comment. A line feed separates words
// here, where a shell would end the command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The words of commandLine, or nothing when a quote is not closed, a backslash ends the text,
// or the text holds a zero byte (which no argument can carry).
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view commandLine);

}  // namespace velmora
