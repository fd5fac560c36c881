#include "emulator/app/kivdevice_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace emulator {

namespace {

// Both ends close on destruction.
struct Pipe {
  int fds[2] = {-1, -1};
  bool Open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
  void CloseRead() { Close(fds[0]); }
  void CloseWrite() { Close(fds[1]); }
  static void Close(int& fd) {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
};

// Reads both pipes to their end together, so that neither fills up.
void Drain(Pipe& out, Pipe& err, CommandOutput& output) {
  std::array<pollfd, 2> fds = {pollfd{out.fds[0], POLLIN, 0}, pollfd{err.fds[0], POLLIN, 0}};
  std::array<std::string*, 2> into = {&output.out, &output.err};
  int open = 2;
  while (open > 0 && ::poll(fds.data(), fds.size(), -1) >= 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      char buffer[16384];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        fds[i].fd = -1;
        --open;
      } else if (into[i]->size() < kMaxCommandOutput) {
        into[i]->append(buffer, static_cast<size_t>(got));
      }
    }
  }
}

CommandOutput Run(const std::vector<std::string>& argv) {
  Pipe out;
  Pipe err;
  if (!out.Open() || !err.Open()) {
    return {2, "", "cannot run kivdevice: no pipes"};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fds[1], 2);
  std::vector<char*> pointers;
  for (const std::string& arg : argv) {
    pointers.push_back(const_cast<char*>(arg.c_str()));
  }
  pointers.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  out.CloseWrite();
  err.CloseWrite();
  if (rc != 0) {
    return {2, "", "cannot run kivdevice"};
  }
  CommandOutput output;
  Drain(out, err, output);
  int status = 0;
  pid_t done = -1;
  do {
    done = ::waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done != pid) {
    // Never a made-up success: the exit code is unknown.
    output.exitCode = 2;
    output.err += "kivdevice: its exit code was lost\n";
    return output;
  }
  output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return output;
}

}  // namespace

CommandRunner KivdeviceRunner(std::filesystem::path exe, std::filesystem::path root) {
  return [exe = std::move(exe), root = std::move(root)](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {exe.string(), "--root", root.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
  };
}

}  // namespace emulator
