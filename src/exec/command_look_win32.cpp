#include <windows.h>

#include "base/wide_text.h"
#include "exec/command_look.h"
#include "exec/system_shell_win32.h"

namespace velmora {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The program's token as CreateProcessW takes it: up to the closing quote when the line starts
// with one, else up to the first blank.
std::string ProgramToken(std::string_view line) {
  if (line.starts_with('"')) {
    const std::size_t close = line.find('"', 1);
    return std::string(line.substr(1, close == std::string_view::npos ? close : close - 1));
  }
  std::size_t end = 0;
  while (end < line.size() && !IsBlank(line[end])) {
    ++end;
  }
  return std::string(line.substr(0, end));
}

// The words as CommandLineToArgvW splits them: the program's token first, then blanks
// separate; 2n backslashes before a quote give n and the quote toggles quoting, 2n+1 give n
// and a literal quote; "" inside quotes gives one quote; other backslashes are literal.
std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words{ProgramToken(line)};
  std::size_t at = line.starts_with('"') ? words.front().size() + 2 : words.front().size();
  while (true) {
    while (at < line.size() && IsBlank(line[at])) {
      ++at;
    }
    if (at >= line.size()) {
      return words;
    }
    std::string word;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
      std::size_t backslashes = 0;
      while (at < line.size() && line[at] == '\\') {
        ++backslashes;
        ++at;
      }
      if (at < line.size() && line[at] == '"') {
        word.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          word += '"';
        } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
          word += '"';
          ++at;
        } else {
          quoted = !quoted;
        }
        ++at;
      } else {
        word.append(backslashes, '\\');
        if (at < line.size() && (quoted || !IsBlank(line[at]))) {
          word += line[at++];
        }
      }
    }
    words.push_back(std::move(word));
  }
}

std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) {
    return std::nullopt;
  }
  const std::wstring wide = WideFromUtf8(name);
  std::wstring found(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = SearchPathW(nullptr, wide.c_str(), L".exe",
                                     static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0) {
      return std::nullopt;
    }
    if (length < found.size()) {
      found.resize(length);
      return Utf8FromWide(found);
    }
    found.resize(length);
  }
  return std::nullopt;
}

}  // namespace

CommandLook LookAtCommand(const std::string& commandLine, bool shell,
                          const std::string& /*workDir*/) {
  CommandLook look;
  if (IsBlankCommandLine(commandLine)) {
    look.Problem = CommandLook::LineProblem::Blank;
  }
  if (shell) {
    look.ProgramName = Utf8FromWide(SystemShellPath());
    look.Program = FindProgram(look.ProgramName);
    return look;
  }
  if (look.Problem == CommandLook::LineProblem::Blank) {
    return look;
  }
  // CreateProcessW would take everything after an unclosed quote as the program's name.
  if (commandLine.starts_with('"') && commandLine.find('"', 1) == std::string::npos) {
    look.Problem = CommandLook::LineProblem::UnclosedQuote;
    return look;
  }
  look.Words = SplitWords(commandLine);
  look.ProgramName = look.Words->front();
  look.Program = FindProgram(look.ProgramName);
  return look;
}

}  // namespace velmora
