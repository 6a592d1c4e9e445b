#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "exec/command_look.h"
#include "exec/command_words.h"

namespace velmora {
namespace {

// posix_spawnp's search when PATH is not set (glibc's default).
constexpr std::string_view DefaultSearchPath = "/bin:/usr/bin";

bool IsExecutableFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// `path` as the child would see it: relative to the folder it starts in.
std::string InFolder(const std::string& path, const std::string& workDir) {
  if (path.starts_with('/') || workDir.empty()) {
    return path;
  }
  return workDir + (workDir.ends_with('/') ? "" : "/") + path;
}

std::optional<std::string> FindProgram(const std::string& name, const std::string& workDir) {
  if (name.empty()) {
    return std::nullopt;
  }
  if (name.find('/') != std::string::npos) {
    const std::string path = InFolder(name, workDir);
    return IsExecutableFile(path) ? std::optional(path) : std::nullopt;
  }
  const char* variable = std::getenv("PATH");
  const std::string_view search = variable != nullptr ? variable : DefaultSearchPath;
  for (std::size_t start = 0;;) {
    const std::size_t end = search.find(':', start);
    const std::string_view folder =
        search.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // An empty element is the current folder, which is the child's own.
    const std::string candidate =
        InFolder((folder.empty() ? std::string(".") : std::string(folder)) + "/" + name, workDir);
    if (IsExecutableFile(candidate)) {
      return candidate;
    }
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    start = end + 1;
  }
}

}  // namespace

CommandLook LookAtCommand(const std::string& commandLine, bool shell, const std::string& workDir) {
  CommandLook look;
  if (IsBlankCommandLine(commandLine)) {
    look.Problem = CommandLook::LineProblem::Blank;
  }
  if (shell) {
    look.ProgramName = "/bin/sh";
    look.Program = FindProgram(look.ProgramName, workDir);
    return look;
  }
  std::optional<std::vector<std::string>> words = SplitCommandWords(commandLine);
  if (!words) {
    look.Problem = CommandLook::LineProblem::UnclosedQuote;
    return look;
  }
  if (words->empty()) {
    look.Problem = CommandLook::LineProblem::Blank;
    return look;
  }
  look.ProgramName = words->front();
  look.Program = FindProgram(look.ProgramName, workDir);
  look.Words = std::move(words);
  return look;
}

}  // namespace velmora
