#include "platform/emulated/ipc/ipc_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/emulated/ipc/message_idle.h"
#include "platform/emulated/ipc/message_process.h"
#include "platform/emulated/ipc/unix_address.h"
#include "platform/emulated/storage/device_db.h"
#include "platform/emulated/storage/device_root.h"

namespace platform::emulated {

namespace {

namespace fs = std::filesystem;

enum class Kind : uint32_t { Send = 1, Post = 2 };

struct Request {
  Kind kind;
  uint32_t hwnd;
  uint32_t message;
  uint32_t reserved;
  uint64_t wParam;
  int64_t lParam;
};

class Socket {
 public:
  explicit Socket(int fd) : m_fd(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  int fd() const { return m_fd; }

  bool Write(const void* data, size_t size) const {
    // The peer may look at what this process wrote as soon as it reads.
    CommitBurst();
    return ::send(m_fd, data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
  }
  bool Read(void* data, size_t size) const {
    ssize_t got;
    do {
      got = ::recv(m_fd, data, size, MSG_WAITALL);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(size);
  }

 private:
  int m_fd;
};

fs::path SocketPath(const fs::path& root, int pid) {
  return root / "run" / (std::to_string(pid) + ".sock");
}

void Reply(const Socket& socket, LResult result) {
  socket.Write(&result, sizeof result);
}

// Queues the request for the owner thread of its window; the queue of a
// send, which may then read the rest of the connection itself.
std::shared_ptr<ThreadQueue> Dispatch(const Request& request,
                                      const std::shared_ptr<Socket>& socket) {
  Msg msg{static_cast<Hwnd>(request.hwnd), request.message, request.wParam, request.lParam};
  std::optional<LocalWindow> window = FindLocalWindow(msg.hwnd);
  std::shared_ptr<ThreadQueue> queue = window ? FindQueue(window->thread) : nullptr;
  if (request.kind == Kind::Post) {
    // Answered before the owner can see the message: the message may end
    // the process.
    if (!queue || !queue->PushPosted(msg, [&socket] { Reply(*socket, 1); })) {
      Reply(*socket, 0);
    }
    return nullptr;
  }
  auto send = std::make_shared<SendRequest>(
      SendRequest{msg, [socket](LResult result) { Reply(*socket, result); }});
  if (!queue || !queue->PushSend(send)) {
    Reply(*socket, 0);
    return nullptr;
  }
  return queue;
}

// Hands a connection that carried a send to the thread that handles it:
// its sender keeps the connection for that thread's windows, and the
// thread reads the next sends without this listener in between.
bool HandOver(ThreadQueue& owner, const std::shared_ptr<Socket>& socket) {
  return owner.Adopt(socket->fd(), [socket] {
    Request request{};
    if (!socket->Read(&request, sizeof request)) {
      return false;
    }
    Dispatch(request, socket);
    return true;
  });
}

// Accepts connections and reads their requests until stopped. A connection
// with a send in flight stays open (held by the send) until it is answered.
void Listen(std::shared_ptr<Socket> listening, std::shared_ptr<Socket> stop) {
  std::vector<std::shared_ptr<Socket>> connections;
  for (;;) {
    std::vector<pollfd> waits = {{stop->fd(), POLLIN, 0}, {listening->fd(), POLLIN, 0}};
    for (const auto& connection : connections) {
      waits.push_back({connection->fd(), POLLIN, 0});
    }
    if (::poll(waits.data(), waits.size(), -1) < 0) {
      continue;
    }
    if (waits[0].revents != 0) {
      return;
    }
    std::vector<std::shared_ptr<Socket>> kept;
    for (size_t i = 0; i < connections.size(); ++i) {
      short events = waits[i + 2].revents;
      Request request{};
      if (events == 0) {
        kept.push_back(connections[i]);
      } else if ((events & POLLIN) != 0 && connections[i]->Read(&request, sizeof request)) {
        std::shared_ptr<ThreadQueue> owner = Dispatch(request, connections[i]);
        if (!owner || !HandOver(*owner, connections[i])) {
          kept.push_back(connections[i]);
        }
      }
    }
    connections.swap(kept);
    if (waits[1].revents != 0) {
      int fd = ::accept4(listening->fd(), nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        connections.push_back(std::make_shared<Socket>(fd));
      }
    }
  }
}

class Listener {
 public:
  bool Ensure() {
    std::lock_guard lock(m_mutex);
    if (m_running && IsDeviceRoot(m_root)) {
      return true;
    }
    std::optional<fs::path> root = DeviceRoot();
    if (!root) {
      return false;
    }
    Stop();
    m_root = *root;
    m_path = SocketPath(m_root, CurrentHostPid());
    m_running = Start();
    return m_running;
  }

  void RemoveSocketFile() {
    std::lock_guard lock(m_mutex);
    if (m_running) {
      ::unlink(m_path.c_str());
    }
  }

 private:
  bool Start() {
    std::error_code error;
    fs::create_directories(m_root / "run", error);
    ::chmod((m_root / "run").c_str(), 0700);
    sockaddr_un address;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto listening = std::make_shared<Socket>(fd);
    ::unlink(m_path.c_str());  // left by an ended process with this pid
    if (fd < 0 || !FillUnixAddress(m_path, address) ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
      return false;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
      return false;
    }
    m_stopWrite = std::make_shared<Socket>(pipeFds[1]);
    std::thread(Listen, listening, std::make_shared<Socket>(pipeFds[0])).detach();
    return true;
  }

  void Stop() {
    if (m_running) {
      char stop = 0;
      [[maybe_unused]] ssize_t written = ::write(m_stopWrite->fd(), &stop, 1);
      ::unlink(m_path.c_str());
    }
    m_stopWrite.reset();
    m_running = false;
  }

  std::mutex m_mutex;
  bool m_running = false;
  fs::path m_root;
  fs::path m_path;
  std::shared_ptr<Socket> m_stopWrite;
};

// Never destroyed: the listener thread outlives static destruction.
Listener& TheListener() {
  static Listener* listener = [] {
    auto* made = new Listener;
    std::atexit([] { TheListener().RemoveSocketFile(); });
    return made;
  }();
  return *listener;
}

std::unique_ptr<Socket> Connect(const fs::path& path) {
  sockaddr_un address;
  auto socket = std::make_unique<Socket>(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket->fd() < 0 || !FillUnixAddress(path, address) ||
      ::connect(socket->fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return nullptr;
  }
  return socket;
}

// Idle connections of the calling thread, by socket path and, for sends,
// the receiving thread (which reads the connection once it has had one):
// a connection carries one request at a time, so nested sends open their own.
class ConnectionPool {
 public:
  std::unique_ptr<Socket> Take(const fs::path& path, int64_t thread, bool& reused) {
    std::vector<std::unique_ptr<Socket>>& idle = m_idle[{path.native(), thread}];
    reused = !idle.empty();
    if (!reused) {
      return Connect(path);
    }
    std::unique_ptr<Socket> socket = std::move(idle.back());
    idle.pop_back();
    return socket;
  }

  void Give(const fs::path& path, int64_t thread, std::unique_ptr<Socket> socket) {
    m_idle[{path.native(), thread}].push_back(std::move(socket));
  }

 private:
  std::map<std::pair<std::string, int64_t>, std::vector<std::unique_ptr<Socket>>> m_idle;
};

// Writes a request on a pooled connection, or on a fresh one when the
// pooled one has been closed by an earlier process with the same pid.
std::unique_ptr<Socket> Deliver(const fs::path& path, int64_t thread, const Request& request,
                                ConnectionPool& pool) {
  bool reused = false;
  std::unique_ptr<Socket> socket = pool.Take(path, thread, reused);
  if (socket && !socket->Write(&request, sizeof request)) {
    socket = reused ? Connect(path) : nullptr;
    if (socket && !socket->Write(&request, sizeof request)) {
      socket.reset();
    }
  }
  return socket;
}

std::optional<fs::path> PeerSocket(int pid) {
  std::optional<fs::path> root = DeviceRoot();
  if (!root) {
    return std::nullopt;
  }
  return SocketPath(*root, pid);
}

Request MakeRequest(Kind kind, const Msg& msg) {
  return Request{kind, static_cast<uint32_t>(msg.hwnd), msg.message, 0, msg.wParam, msg.lParam};
}

}  // namespace

bool EnsureListener() {
  return TheListener().Ensure();
}

LResult SendToProcess(int pid, int64_t thread, const Msg& msg, ThreadQueue& waiter) {
  thread_local ConnectionPool pool;
  std::optional<fs::path> path = PeerSocket(pid);
  std::unique_ptr<Socket> socket;
  if (!path || !(socket = Deliver(*path, thread, MakeRequest(Kind::Send, msg), pool))) {
    return 0;
  }
  for (;;) {
    while (std::shared_ptr<SendRequest> incoming = waiter.TakeSend()) {
      HandleSend(*incoming);
    }
    if (waiter.WaitForWakeOrFd(socket->fd())) {
      break;
    }
  }
  LResult result = 0;
  if (!socket->Read(&result, sizeof result)) {
    return 0;  // the process ended before it answered
  }
  pool.Give(*path, thread, std::move(socket));
  return result;
}

bool PostToProcess(int pid, const Msg& msg) {
  thread_local ConnectionPool pool;
  std::optional<fs::path> path = PeerSocket(pid);
  std::unique_ptr<Socket> socket;
  if (!path || !(socket = Deliver(*path, 0, MakeRequest(Kind::Post, msg), pool))) {
    return false;
  }
  // The listener answers at once, once the message is queued.
  LResult queued = 0;
  if (!socket->Read(&queued, sizeof queued)) {
    return false;
  }
  pool.Give(*path, 0, std::move(socket));
  return queued != 0;
}

}  // namespace platform::emulated
