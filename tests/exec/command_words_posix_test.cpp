// The word splitting held against sh itself, which splits each line into a command's
// arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "exec/command_words.h"

extern char** environ;

namespace velmora {
namespace {

using Words = std::vector<std::string>;

// "N|word|word|...|" for N words; nothing for a line that is refused.
std::optional<std::string> Listed(const std::optional<Words>& words) {
  if (!words) {
    return std::nullopt;
  }
  std::string listed = std::to_string(words->size()) + "|";
  for (const auto& word : *words) {
    listed += word + "|";
  }
  return listed;
}

// How sh itself splits `line` into the arguments of a command, listed as Listed does;
// nothing when sh refuses the line.
std::optional<std::string> ShellSplit(const std::string& line) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe";
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string script = "f() { printf '%s|' \"$#\" \"$@\"; }; f " + line;
  std::string sh = "sh";
  std::string dashC = "-c";
  char* argv[] = {sh.data(), dashC.data(), script.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n = 0; error == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (error != 0) {
    ADD_FAILURE() << "sh did not start";
    return std::nullopt;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return output;
}

TEST(SplitCommandWords, SplitsAsTheShellDoes) {
  const std::vector<std::string> lines = {
      "prog",
      "  prog   a  b  ",
      "a\tb",
      "a\rb c\r",  // a carriage return is an ordinary character
      "x\fy\vz",
      "'a b' c",
      "\"a b\" c",
      R"("a\"b")",
      R"("a\\b")",
      R"("a\$b\`c")",
      R"("a\nb\c\'d")",  // other backslashes stay inside "..."
      "\"a\\\nb\"",
      "\"a\nb\"",
      R"('a\b')",
      "'a\\\nb'",
      R"(a\ b)",
      R"(a\\b)",
      R"(a\"b)",
      R"(a\$b\'c)",
      "a\\\nb",
      "a \\\n b",
      "\\\n",
      "\\\n'' x",
      "a''b",
      "'' \"\" x",
      "a'b c'\"d e\"f",
      R"('it'\''s')",
      "\"'\" '\"'",
      "a#b c#",
      "caf\xC3\xA9 \xFF\xFE",
      "",
      " \t ",
      "a \"b",
      "a 'b",
      "prog \"",
      R"("abc\")",
  };
  ASSERT_EQ(ShellSplit("a 'b c'"), "2|a|b c|") << "sh itself does not answer as expected";
  for (const auto& line : lines) {
    EXPECT_EQ(Listed(SplitCommandWords(line)), ShellSplit(line)) << line;
  }
}

}  // namespace
}  // namespace velmora
