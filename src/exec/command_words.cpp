#include "exec/command_words.h"

namespace velmora {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// The characters that a backslash escapes inside "...".
bool EscapedInDoubleQuotes(char c) {
  return c == '$' || c == '`' || c == '"' || c == '\\';
}

}  // namespace

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view commandLine) {
  // No argument can carry a zero byte; cutting one short would run a different command.
  if (commandLine.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::vector<std::string> words;
  std::string word;
  // A word can be empty ('' or ""), so "in a word" is tracked apart from its text.
  bool inWord = false;
  std::size_t i = 0;
  const std::size_t size = commandLine.size();
  while (i < size) {
    const char c = commandLine[i++];
    // A backslash-newline joins the lines: it is no character at all.
    if (c == '\\' && i < size && commandLine[i] == '\n') {
      ++i;
      continue;
    }
    if (IsBlank(c)) {
      if (inWord) {
        words.push_back(std::move(word));
        word.clear();
        inWord = false;
      }
      continue;
    }
    inWord = true;
    if (c == '\\') {
      if (i == size) {
        return std::nullopt;
      }
      word += commandLine[i++];
    } else if (c == '\'') {
      const std::size_t close = commandLine.find('\'', i);
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      word.append(commandLine.substr(i, close - i));
      i = close + 1;
    } else if (c == '"') {
      for (;;) {
        if (i == size) {
          return std::nullopt;
        }
        const char q = commandLine[i++];
        if (q == '"') {
          break;
        }
        if (q == '\\') {
          if (i == size) {
            return std::nullopt;
          }
          const char next = commandLine[i++];
          if (next == '\n') {
            continue;
          }
          if (!EscapedInDoubleQuotes(next)) {
            word += '\\';
          }
          word += next;
        } else {
          word += q;
        }
      }
    } else {
      word += c;
    }
  }
  if (inWord) {
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace velmora
