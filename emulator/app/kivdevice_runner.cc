/*
 * Spawns the program with its output and error on two pipes, gathers both until they end, then
 * reaps the child and turns its wait status into an exit code. While its output is read, the
 * child's process group is listed in one process-wide record guarded by a mutex. Stopping raises a
 * counter there and kills the listed groups; a command that registers later sees the counter and
 * kills its own group. Under that lock, neither order lets a command slip through.
 */
#include "emulator/app/kivdevice_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <set>

extern char** environ;

namespace emulator {

namespace {

using Clock = std::chrono::steady_clock;

// The process groups of the commands that run.
struct Running {
  std::mutex mutex;
  std::set<pid_t> groups;
  // A count and not a flag, so that one stopping server that finishes does not cancel another that
  // still stops.
  int stopping = 0;  // servers that stop
};

Running& RunningCommands() {
  static Running running;
  return running;
}

// Registered while its command runs; false once the daemon stops.
class RunningGroup {
 public:
  explicit RunningGroup(pid_t pid) : m_pid(pid) {
    Running& running = RunningCommands();
    std::lock_guard lock(running.mutex);
    running.groups.insert(pid);
    // A stop that came between the spawn and this lock missed the group, so it is killed here.
    m_killed = running.stopping > 0;
    if (m_killed) {
      ::kill(-pid, SIGKILL);
    }
  }
  ~RunningGroup() {
    Running& running = RunningCommands();
    std::lock_guard lock(running.mutex);
    running.groups.erase(m_pid);
  }
  bool killed() const { return m_killed; }

 private:
  pid_t m_pid;
  bool m_killed = false;
};

bool Stopping() {
  Running& running = RunningCommands();
  std::lock_guard lock(running.mutex);
  return running.stopping > 0;
}

// Both ends close on destruction.
struct Pipe {
  int fds[2] = {-1, -1};
  // Close-on-exec keeps these ends out of every spawned program; an inherited write end would hold
  // off the end of the output.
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

// Reads both pipes to their end together, so that neither fills up. At
// the deadline the command's processes are ended and their output left:
// a program it started may hold the pipes open.
void Drain(Pipe& out, Pipe& err, CommandOutput& output, pid_t group, Clock::time_point deadline) {
  std::array<pollfd, 2> fds = {pollfd{out.fds[0], POLLIN, 0}, pollfd{err.fds[0], POLLIN, 0}};
  std::array<std::string*, 2> into = {&output.out, &output.err};
  int open = 2;
  while (open > 0) {
    // Waits at most a second at a time, so that a stop is noticed long before the deadline: 24
    // hours left is cut to 1000 ms, and a passed deadline gives 0.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    int ready = ::poll(fds.data(), fds.size(),
                       static_cast<int>(std::clamp<int64_t>(left.count(), 0, 1000)));
    if (ready < 0 && errno != EINTR) {
      break;
    }
    if (ready == 0 && (Clock::now() >= deadline || Stopping())) {
      ::kill(-group, SIGKILL);
      output.stopped = true;
      return;
    }
    for (size_t i = 0; ready > 0 && i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) {
        continue;
      }
      char buffer[16384];
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        // poll skips a negative descriptor, so a finished pipe no longer wakes the loop; the Pipe
        // still owns and closes the real one.
        fds[i].fd = -1;
        --open;
      } else if (into[i]->size() < kMaxCommandOutput) {
        into[i]->append(buffer, static_cast<size_t>(got));
      }
    }
  }
}

CommandOutput Run(const std::vector<std::string>& argv, std::chrono::seconds wallLimit) {
  Pipe out;
  Pipe err;
  if (!out.Open() || !err.Open()) {
    return {2, "", "cannot run kivdevice: no pipes"};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err.fds[1], 2);
  // A group of its own, so that what it started ends with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means the child's own pid becomes its group id, which is why kill(-pid) reaches it.
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> pointers;
  for (const std::string& arg : argv) {
    pointers.push_back(const_cast<char*>(arg.c_str()));
  }
  pointers.push_back(nullptr);
  pid_t pid = -1;
  Clock::time_point deadline = Clock::now() + wallLimit;
  int rc = ::posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent's write ends must go before reading, or the pipes would never report their end.
  out.CloseWrite();
  err.CloseWrite();
  if (rc != 0) {
    return {2, "", "cannot run kivdevice"};
  }
  CommandOutput output;
  {
    RunningGroup running(pid);
    output.stopped = running.killed();
    Drain(out, err, output, pid, deadline);
  }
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
  // A death by signal is reported as shells do: SIGKILL, 9, gives 137.
  output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return output;
}

}  // namespace

CommandRunner KivdeviceRunner(std::filesystem::path exe, std::filesystem::path root,
                              std::chrono::seconds wallLimit) {
  // The paths are held by value, so the runner may outlive its caller's. Words go straight into
  // argv with no shell between, so spaces and quotes arrive intact.
  return [exe = std::move(exe), root = std::move(root),
          wallLimit](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {exe.string(), "--root", root.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, wallLimit);
  };
}

CommandsStopping::CommandsStopping() {
  Running& running = RunningCommands();
  std::lock_guard lock(running.mutex);
  ++running.stopping;
  for (pid_t group : running.groups) {
    ::kill(-group, SIGKILL);
  }
}

CommandsStopping::~CommandsStopping() {
  Running& running = RunningCommands();
  std::lock_guard lock(running.mutex);
  --running.stopping;
}

}  // namespace emulator
