// The floor of one task: what any runner has to do to run a command and capture it.
// posix_spawn of the command with its three standard streams on pipes (input closed at once),
// both outputs read to their end with one poll, then waitpid. Runs the command COUNT times.
// Usage: spawn_floor COUNT PROGRAM [ARGUMENT...]
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

int Fail(const char* what, int error) {
  fprintf(stderr, "spawn_floor: %s: %s\n", what, strerror(error));
  return 1;
}

int RunOnce(char** argv) {
  int input[2], output[2], error[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 ||
      pipe2(error, O_CLOEXEC) != 0) {
    return Fail("pipe2", errno);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  close(input[1]);
  close(output[1]);
  close(error[1]);
  if (spawned != 0) {
    return Fail(argv[0], spawned);
  }
  char buffer[4096];
  struct pollfd fds[2] = {{output[0], POLLIN, 0}, {error[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return Fail("poll", errno);
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && fds[i].revents != 0 && read(fds[i].fd, buffer, sizeof buffer) <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: spawn_floor COUNT PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const long count = strtol(argv[1], nullptr, 10);
  for (long i = 0; i < count; ++i) {
    if (RunOnce(argv + 2) != 0) {
      return 1;
    }
  }
  return 0;
}
