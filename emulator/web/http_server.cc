/*
 * Serves HTTP with one loop thread that owns the connections and a set of worker threads that run
 * the handler. The loop waits in epoll, accepts, reads and parses; a complete request goes to the
 * workers through a queue, and the answer comes back through another, with an eventfd to wake the
 * loop. A connection goes from Reading to Working to Writing and back to Reading, or becomes a
 * Stream, or is refused and drained. The mutex guards the queues alone, so connection state needs
 * no lock. Listen must succeed before Start, and Stop joins the threads before it touches the
 * connections.
 */
#include "emulator/web/http_server.h"

#include "emulator/web/http_parser.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

namespace emulator::web {

namespace {

using Clock = std::chrono::steady_clock;

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    // A handler may set a status that is not listed; 204, for example, gives "HTTP/1.1 204
    // Status".
    default:
      return "Status";
  }
}

// Takes the body and leaves what follows it (a pipelined request) in place.
std::string TakeBody(std::string& in, const Parsed& parsed) {
  // With bodyStart 100, bodyLength 20 and 150 bytes buffered, end is 120: bytes 100 to 119 are
  // returned and the last 30 stay for the next request. The caller must have seen that end bytes
  // are there, as substr throws beyond the size.
  size_t end = parsed.bodyStart + parsed.bodyLength;
  std::string rest = in.substr(end);
  // Moving takes over the buffer, so a large body is not held twice; what follows it has to be
  // copied out before this.
  std::string body = std::move(in);
  body.resize(end);
  body.erase(0, parsed.bodyStart);
  in = std::move(rest);
  return body;
}

std::string StatusLine(int status) {
  return "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
}

std::string Serialise(const HttpResponse& response, bool keepAlive) {
  std::string out = StatusLine(response.status);
  out += "Content-Type: " + response.contentType + "\r\n";
  for (const auto& [name, value] : response.headers) {
    out += name + ": " + value + "\r\n";
  }
  // A stream's length is not known beforehand, so it gets no Content-Length and the close of the
  // connection marks its end; keepAlive has no effect on it.
  if (response.eventStream) {
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
  } else {
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  }
  return out + response.body;
}

std::string ErrorResponse(int status, std::string_view message) {
  HttpResponse response;
  response.status = status;
  // With replace, invalid UTF-8 in the message becomes a replacement character. By default dump
  // would throw, and the loop thread that calls this catches nothing.
  response.body = nlohmann::json{{"error", message}}.dump(-1, ' ', false,
                                                          nlohmann::json::error_handler_t::replace);
  return Serialise(response, false);
}

struct Refusal {
  int status = 0;
  std::string message;
};

}  // namespace

struct HttpServer::Impl {
  // Draining: a refused request's answer is out and the rest of its body is
  // read and dropped, so that closing does not reset the connection before
  // the client has read the answer.
  enum class State { Reading, Working, Writing, Stream, Draining };

  struct Connection {
    // Descriptor numbers are reused, so an answer is matched by id as well. If connection 7 on
    // descriptor 12 closes during its request and a new client gets descriptor 12 with id 9, the
    // answer for 7 is dropped.
    uint64_t id = 0;
    State state = State::Reading;
    std::string in;
    std::string out;
    // How much of out has gone to the socket; out keeps its sent part until the whole is sent.
    size_t sent = 0;
    bool closeAfterWrite = false;
    bool drainAfterWrite = false;
    bool bodyAdmitted = false;  // the current request's head was let through
    bool largeBody = false;     // counted in largeBodies
    bool peerClosed = false;    // the client sent all it will send
    size_t readLimit = 0;       // what is buffered of the current request
    // Its meaning follows the state: the end of the request when Reading, of the answer when
    // Writing, of the dropped input when Draining. Working and Stream ignore it.
    Clock::time_point deadline;
  };

  // Names the connection by descriptor and id and holds no pointer to it, as the loop may close
  // and erase it while a worker is busy.
  struct Job {
    int fd;
    uint64_t id;
    bool keepAlive;
    HttpRequest request;
  };

  struct Result {
    int fd;
    uint64_t id;
    bool keepAlive;
    HttpResponse response;
  };

  explicit Impl(HttpLimits l) : limits(l) {}

  HttpLimits limits;
  HttpHandler handler;
  BodyPolicy bodyPolicy;
  size_t largeBodies = 0;  // the loop thread's own
  int listenFd = -1;
  int epollFd = -1;
  int wakeFd = -1;
  int port = 0;
  // Atomic because the loop tests it without the mutex.
  std::atomic<bool> stopping{false};
  std::thread loop;
  std::vector<std::thread> workers;
  uint64_t nextId = 1;
  std::unordered_map<int, Connection> connections;  // the loop thread's own

  std::mutex mutex;  // guards the queues below
  std::condition_variable jobReady;
  std::deque<Job> jobs;
  std::deque<Result> results;
  // Events already in wire form, joined in the order they were queued.
  std::string broadcasts;
  // Changed by the loop thread alone; atomic so that StreamCount can read it from other threads.
  std::atomic<size_t> streams{0};

  // Call it after queueing, or the loop could find the queues empty and sleep again. Several wakes
  // before the loop reads the counter merge into one, which suffices because TakeResults empties
  // both queues.
  void Wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd, &one, sizeof one);
  }

  // The events replace the former set, so callers pass all they want. Without EPOLLET the watch is
  // level-triggered: input left in the socket is reported again. Errors and hang-ups are reported
  // even for a set of 0.
  void Watch(int fd, uint32_t events, int op = EPOLL_CTL_MOD) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    ::epoll_ctl(epollFd, op, fd, &event);
  }

  void EndLargeBody(Connection& connection) {
    // The flag lets StartReading, RefuseRequest and Close all call this while the slot is given
    // back once; a second decrement would wrap the unsigned count.
    if (connection.largeBody) {
      connection.largeBody = false;
      --largeBodies;
    }
  }

  void Close(int fd) {
    auto it = connections.find(fd);
    // The counts are settled from the entry before it is erased. The erase destroys the
    // Connection, so a caller's reference to it ends here.
    if (it != connections.end() && it->second.state == State::Stream) {
      --streams;
    }
    if (it != connections.end()) {
      EndLargeBody(it->second);
    }
    connections.erase(fd);
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
  }

  // Working waits for the handler and Stream for the next event, so neither is held to a deadline
  // on the client.
  static bool Timed(const Connection& connection) {
    return connection.state == State::Reading || connection.state == State::Writing ||
           connection.state == State::Draining;
  }

  // Once the client has half-closed, its end of the connection stays
  // readable: watching it would wake the loop for ever.
  static uint32_t InputEvents(const Connection& connection, uint32_t events) {
    return connection.peerClosed ? 0u : events;
  }

  // Begins a request, the first or a later one. The input buffer is left alone, since it may
  // already hold a pipelined request; the caller has to parse it, as epoll does not report bytes
  // that were read before.
  void StartReading(int fd, Connection& connection) {
    EndLargeBody(connection);
    connection.bodyAdmitted = false;
    // With the default limits this is 8192 + 65536 + 4 = 73732 bytes; AdmitBody replaces it for a
    // large body.
    connection.readLimit = limits.maxHeaderBytes + limits.maxBodyBytes + 4;
    connection.state = State::Reading;
    connection.deadline = Clock::now() + limits.requestDeadline;
    Watch(fd, InputEvents(connection, EPOLLIN | EPOLLRDHUP));
  }

  // Which connection gives way at the cap, lowest first: one whose answer is
  // out, then one that has sent nothing, then one that has begun its request
  // (its bytes may still wait in the socket). Working, writing and streaming
  // connections stay.
  enum class Eviction { Answered, Silent, Sending, Never };
  static Eviction EvictionOf(int fd, const Connection& connection) {
    if (connection.state == State::Draining) {
      return Eviction::Answered;
    }
    if (connection.state != State::Reading) {
      return Eviction::Never;
    }
    char byte;
    // MSG_PEEK leaves the byte in the socket for Read. No data yet, or the end of input, counts as
    // having sent nothing.
    bool sent = !connection.in.empty() || ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    return sent ? Eviction::Sending : Eviction::Silent;
  }

  // At the cap, a connection that is only being read goes (the oldest of the
  // lowest kind): a flood of connections cannot lock out a client whose
  // request has come.
  bool MakeRoom() {
    if (connections.size() < limits.maxConnections) {
      return true;
    }
    int victim = -1;
    // Pairs compare by kind first, then by deadline: a silent connection with four seconds left
    // goes before a sending one with one second left. Within a kind the deadlines were set with
    // the same allowance, so the earliest belongs to the oldest.
    std::pair<Eviction, Clock::time_point> lowest{Eviction::Never, Clock::time_point::max()};
    for (const auto& [fd, connection] : connections) {
      std::pair<Eviction, Clock::time_point> rank{EvictionOf(fd, connection), connection.deadline};
      // Never has to be tested by itself: a working connection's old deadline would otherwise rank
      // below the starting value.
      if (rank.first != Eviction::Never && rank < lowest) {
        victim = fd;
        lowest = rank;
      }
    }
    if (victim < 0) {
      return false;
    }
    Close(victim);
    return true;
  }

  // Accepts until the non-blocking listening socket has no more to give, so one event can bring in
  // a whole burst.
  void Accept() {
    while (true) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        return;
      }
      if (!MakeRoom()) {
        ::close(fd);
        // When no connection may give way, the new one is closed without an answer and the rest of
        // the backlog is still worked through.
        continue;
      }
      Connection& connection = connections[fd];
      connection.id = nextId++;
      // The descriptor must be added first, because StartReading changes its watch with
      // EPOLL_CTL_MOD, which fails for one not yet registered.
      Watch(fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
      StartReading(fd, connection);
      // A request that came with the connection is taken (or refused) now:
      // left waiting behind the rest of a burst of connections, it would be
      // the oldest when the burst fills the server.
      Read(fd, connection);
    }
  }

  // The state is set before Flush, which chooses by it what to watch and what to do at the end.
  // Flush tries to send at once; EPOLLOUT is watched only if the socket is full.
  void Respond(int fd, Connection& connection, std::string bytes, bool close) {
    connection.out += bytes;
    connection.closeAfterWrite = close;
    connection.state = State::Writing;
    connection.deadline = Clock::now() + limits.writeDeadline;
    Flush(fd, connection);
  }

  void RefuseRequest(int fd, Connection& connection, const Refusal& refusal) {
    // Nothing more is parsed on this connection after a refusal, so its input is freed now and not
    // when it closes.
    connection.in.clear();
    connection.in.shrink_to_fit();
    EndLargeBody(connection);
    connection.drainAfterWrite = true;
    Respond(fd, connection, ErrorResponse(refusal.status, refusal.message), true);
  }

  // Every head passes the policy here: what it refuses (a request without
  // the token) is answered without a worker, so a flood of such requests
  // does not queue before the good ones. A body beyond the usual limit is
  // read only where the policy allows it, and only for a few requests at
  // once: memory stays bounded whatever clients send.
  std::optional<Refusal> AdmitBody(Connection& connection, const Parsed& parsed) {
    // Without a policy the default allowance refuses nothing and grants 0 extra bytes, so
    // maxBodyBytes alone is the limit.
    BodyAllowance allowance = bodyPolicy ? bodyPolicy(parsed.request) : BodyAllowance{};
    if (allowance.refuseStatus != 0) {
      return Refusal{allowance.refuseStatus, allowance.refusal};
    }
    if (parsed.bodyLength <= limits.maxBodyBytes) {
      return std::nullopt;
    }
    // With a usual limit of 65536 and an allowance of 1048576, a body of 200000 bytes goes on to
    // take a large slot and one of 2000000 gets 413. The message names the greater limit, since an
    // allowance of 0 still leaves the usual one.
    if (parsed.bodyLength > allowance.maxBytes) {
      return Refusal{413, "the body has " + std::to_string(parsed.bodyLength) + " bytes; at most " +
                              std::to_string(std::max(allowance.maxBytes, limits.maxBodyBytes)) +
                              " are taken"};
    }
    if (largeBodies >= limits.maxLargeBodies) {
      return Refusal{503, "busy with other large requests; try again when they are done"};
    }
    // The slot is held past the reading of the body, until StartReading, RefuseRequest or Close
    // gives it back. No refusal follows this point, so none can leave it taken.
    connection.largeBody = true;
    ++largeBodies;
    connection.readLimit = parsed.bodyStart + parsed.bodyLength;
    return std::nullopt;
  }

  // Expects a connection in Reading. It runs again as bytes arrive and parses the head from the
  // start each time; bodyAdmitted keeps the policy from running, and a large slot from being
  // counted, twice for one request.
  void TryParse(int fd, Connection& connection) {
    Parsed parsed = ParseRequest(connection.in, limits.maxHeaderBytes);
    if (parsed.outcome == Parsed::Outcome::NeedMore) {
      return;
    }
    if (parsed.outcome == Parsed::Outcome::Refuse) {
      RefuseRequest(fd, connection, {parsed.status, Reason(parsed.status)});
      return;
    }
    if (!connection.bodyAdmitted) {
      if (std::optional<Refusal> refusal = AdmitBody(connection, parsed)) {
        RefuseRequest(fd, connection, *refusal);
        return;
      }
      connection.bodyAdmitted = true;
    }
    // The connection stays in Reading with its deadline unchanged, so a body that trickles in
    // gains no time.
    if (connection.in.size() < parsed.bodyStart + parsed.bodyLength) {
      return;
    }
    parsed.request.body = TakeBody(connection.in, parsed);
    connection.state = State::Working;
    // EPOLLIN is left out while a worker has the request, so further input waits in the socket;
    // EPOLLRDHUP still tells when the client stops sending.
    Watch(fd, InputEvents(connection, EPOLLRDHUP));
    {
      std::lock_guard lock(mutex);
      jobs.push_back(Job{fd, connection.id, parsed.keepAlive, std::move(parsed.request)});
    }
    jobReady.notify_one();
  }

  void Read(int fd, Connection& connection) {
    char buffer[16384];
    while (true) {
      ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got == 0) {
        PeerClosed(fd, connection);
        return;
      }
      if (got < 0 && errno != EAGAIN && errno != EINTR) {
        Close(fd);
        return;
      }
      // EAGAIN means the socket is empty. EINTR ends the pass too, and epoll reports any input
      // that is left.
      if (got < 0) {
        break;
      }
      if (connection.state == State::Stream || connection.state == State::Draining) {
        continue;  // a stream's client has nothing to say; a refused body goes
      }
      // Else a request that follows the one being answered: kept for later,
      // as the client may half-close right after it.
      connection.in.append(buffer, static_cast<size_t>(got));
      if (connection.in.size() > connection.readLimit) {
        break;
      }
    }
    // In Working or Writing the new bytes just stay in the buffer; Flush parses them once the
    // current answer is out.
    if (connection.state == State::Reading) {
      TryParse(fd, connection);
    }
  }

  // A client may half-close once it has sent its request: what it sent is
  // still answered, then the connection ends.
  void PeerClosed(int fd, Connection& connection) {
    // Set before anything else, as the watches chosen from here on leave out input by this flag.
    connection.peerClosed = true;
    if (connection.state == State::Reading) {
      TryParse(fd, connection);
      if (connection.state == State::Reading) {
        Close(fd);
      }
    } else if (connection.state == State::Working || connection.state == State::Writing) {
      // Writing still needs EPOLLOUT to go on. Working needs no event from the socket, as its
      // answer arrives through the wake descriptor.
      Watch(fd, connection.state == State::Writing ? uint32_t{EPOLLOUT} : 0u);
    } else {
      // A stream's client that stops sending is taken as gone, and a draining connection has no
      // more input to drop.
      Close(fd);
    }
  }

  // Sends until out is empty or the socket is full. In the second case it returns with EPOLLOUT
  // watched, and the loop calls it again to go on from sent.
  void Flush(int fd, Connection& connection) {
    while (connection.sent < connection.out.size()) {
      ssize_t put = ::send(fd, connection.out.data() + connection.sent,
                           connection.out.size() - connection.sent, MSG_NOSIGNAL);
      if (put < 0 && errno == EINTR) {
        continue;
      }
      if (put < 0 && errno == EAGAIN) {
        // The backlog is measured only when the socket takes no more, so a large burst that the
        // client keeps up with does not end its stream.
        if (connection.state == State::Stream &&
            connection.out.size() - connection.sent > limits.maxStreamBacklog) {
          Close(fd);
          return;
        }
        uint32_t input = connection.state == State::Stream ? EPOLLIN | EPOLLRDHUP : EPOLLRDHUP;
        Watch(fd, EPOLLOUT | InputEvents(connection, input));
        return;
      }
      if (put <= 0) {
        Close(fd);
        return;
      }
      connection.sent += static_cast<size_t>(put);
    }
    connection.out.clear();
    connection.sent = 0;
    if (connection.state == State::Stream) {
      Watch(fd, EPOLLIN | EPOLLRDHUP);
    } else if (connection.closeAfterWrite && connection.drainAfterWrite) {
      ::shutdown(fd, SHUT_WR);
      // The write side is shut, so the client sees the end of the answer while its input is still
      // read. A new deadline bounds that: the connection ends when the client stops sending or the
      // time runs out.
      connection.state = State::Draining;
      connection.deadline = Clock::now() + limits.requestDeadline;
      Watch(fd, EPOLLIN | EPOLLRDHUP);
    } else if (connection.closeAfterWrite) {
      Close(fd);
    } else {
      // The next request may already lie whole in the buffer, and no event would announce it, so
      // it is parsed straight away.
      StartReading(fd, connection);
      TryParse(fd, connection);
      if (connection.peerClosed && connection.state == State::Reading) {
        Close(fd);
      }
    }
  }

  void TakeResults() {
    std::deque<Result> done;
    std::string events;
    {
      // Swapping keeps the lock short: workers and broadcasters do not wait while answers are
      // sent.
      std::lock_guard lock(mutex);
      done.swap(results);
      events.swap(broadcasts);
    }
    for (Result& result : done) {
      auto it = connections.find(result.fd);
      if (it == connections.end() || it->second.id != result.id) {
        continue;  // the client went while we worked
      }
      Connection& connection = it->second;
      // Only this thread changes streams, so the test and the increment below cannot race. The 503
      // is an ordinary answer, and so it takes the Respond branch.
      if (result.response.eventStream && streams >= limits.maxStreams) {
        result.response = HttpResponse{
            503,
            "application/json",
            R"({"error":"too many event streams are open; try again when one has ended"})",
            {},
            false};
        result.keepAlive = false;
      }
      std::string bytes = Serialise(result.response, result.keepAlive);
      if (result.response.eventStream) {
        // State and count come before Flush, because a failed send closes the connection and Close
        // lowers the count of a Stream.
        connection.state = State::Stream;
        ++streams;
        connection.out += bytes;
        Flush(result.fd, connection);
      } else {
        Respond(result.fd, connection, std::move(bytes), !result.keepAlive);
      }
    }
    if (!events.empty()) {
      // Flush may close a connection and erase it from the map, which would break a loop over the
      // map itself. Streams opened just above are included and get these events too.
      std::vector<int> fds;
      for (auto& [fd, connection] : connections) {
        if (connection.state == State::Stream) {
          fds.push_back(fd);
        }
      }
      for (int fd : fds) {
        auto it = connections.find(fd);
        if (it != connections.end()) {
          it->second.out += events;
          Flush(fd, it->second);
        }
      }
    }
  }

  void Expire() {
    Clock::time_point now = Clock::now();
    // Collected first, since Close erases from the map being walked.
    std::vector<int> late;
    for (const auto& [fd, connection] : connections) {
      if (Timed(connection) && connection.deadline <= now) {
        late.push_back(fd);
      }
    }
    for (int fd : late) {
      Close(fd);
    }
  }

  int NextTimeout() const {
    std::optional<Clock::time_point> next;
    for (const auto& [fd, connection] : connections) {
      if (Timed(connection)) {
        next = next ? std::min(*next, connection.deadline) : connection.deadline;
      }
    }
    if (!next) {
      return -1;  // nothing to wait for: sleep until something happens
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
    // The cast rounds down, so 2.7 ms left gives 2 and one is added: the wait ends after the
    // deadline, not just before it. A deadline already past gives 0, and no wait exceeds a minute.
    return static_cast<int>(std::clamp<int64_t>(ms + 1, 0, 60000));
  }

  void Loop() {
    epoll_event events[64];
    while (!stopping) {
      // A failed wait, such as one a signal interrupts, gives -1; the loop below is then skipped
      // and the wait is tried again.
      int count = ::epoll_wait(epollFd, events, 64, NextTimeout());
      for (int i = 0; i < count; ++i) {
        int fd = events[i].data.fd;
        if (fd == listenFd) {
          Accept();
        } else if (fd == wakeFd) {
          uint64_t value = 0;
          // Reading resets the counter, and it must come before the queues are taken: a wake that
          // arrives in between then causes another round.
          [[maybe_unused]] ssize_t got = ::read(wakeFd, &value, sizeof value);
          TakeResults();
        } else if (auto it = connections.find(fd); it != connections.end()) {
          if ((events[i].events & (EPOLLERR | EPOLLHUP)) != 0) {
            Close(fd);
          } else if ((events[i].events & EPOLLOUT) != 0) {
            Flush(fd, it->second);
          } else if ((events[i].events & (EPOLLIN | EPOLLRDHUP)) != 0) {
            Read(fd, it->second);
          }
        }
      }
      // Comes after the events, so input that arrived in time is taken before its connection is
      // judged late.
      Expire();
    }
  }

  void Work() {
    while (true) {
      Job job;
      {
        std::unique_lock lock(mutex);
        // The condition is tested under the mutex, so a job queued before the wait is not missed.
        // Stopping wins over waiting jobs, which are then dropped.
        jobReady.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (stopping) {
          return;
        }
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      HttpResponse response;
      try {
        // Runs without the lock, so the handler must bear calls from several workers at once.
        response = handler(job.request);
      } catch (const std::exception&) {
        response =
            HttpResponse{500, "application/json", R"({"error":"internal error"})", {}, false};
      }
      {
        std::lock_guard lock(mutex);
        results.push_back(Result{job.fd, job.id, job.keepAlive, std::move(response)});
      }
      Wake();
    }
  }
};

HttpServer::HttpServer(HttpLimits limits) : m_impl(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer() {
  // The threads use these descriptors, so they have to end before the descriptors are closed.
  Stop();
  for (int fd : {m_impl->listenFd, m_impl->epollFd, m_impl->wakeFd}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

bool HttpServer::Listen(const std::string& host, int port, std::string& error) {
  bool v6 = host == "::1";
  int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_storage address{};
  socklen_t length = 0;
  if (v6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<uint16_t>(port));
    in6->sin6_addr = in6addr_loopback;
    length = sizeof *in6;
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(static_cast<uint16_t>(port));
    in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof *in4;
  }
  // getsockname replaces the address with the bound one, which is how port 0 turns into the real
  // port read below.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    if (fd >= 0) {
      ::close(fd);
    }
    return false;
  }
  m_impl->port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                          : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  m_impl->listenFd = fd;
  return true;
}

int HttpServer::port() const {
  return m_impl->port;
}

void HttpServer::Start(HttpHandler handler, BodyPolicy bodyPolicy) {
  Impl& impl = *m_impl;
  // Stored before any thread starts and not changed afterwards, so the threads read them without a
  // lock.
  impl.handler = std::move(handler);
  impl.bodyPolicy = std::move(bodyPolicy);
  impl.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  impl.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  impl.Watch(impl.listenFd, EPOLLIN, EPOLL_CTL_ADD);
  impl.Watch(impl.wakeFd, EPOLLIN, EPOLL_CTL_ADD);
  for (size_t i = 0; i < impl.limits.workers; ++i) {
    impl.workers.emplace_back([&impl] { impl.Work(); });
  }
  impl.loop = std::thread([&impl] { impl.Loop(); });
}

void HttpServer::Stop() {
  Impl& impl = *m_impl;
  // True when the server was not started or is already stopped, so the destructor may call this
  // after an explicit Stop.
  if (!impl.loop.joinable()) {
    return;
  }
  {
    std::lock_guard lock(impl.mutex);
    // Set under the mutex: otherwise a worker that has just tested the condition but does not
    // sleep yet could miss the notification.
    impl.stopping = true;
  }
  impl.jobReady.notify_all();
  impl.Wake();
  impl.loop.join();
  for (std::thread& worker : impl.workers) {
    worker.join();
  }
  impl.workers.clear();
  // With the threads joined, this thread may use the connections without a lock.
  std::vector<int> open;
  for (const auto& [fd, connection] : impl.connections) {
    open.push_back(fd);
  }
  for (int fd : open) {
    impl.Close(fd);
  }
}

void HttpServer::Broadcast(std::string_view event, std::string_view data) {
  std::string message = "event: " + std::string(event) + "\n";
  // Each line of the data gets its own field: "a\nb" gives "data: a" and "data: b". Empty data
  // still gives one empty field, and on the last line substr cuts the oversized length to what is
  // left.
  for (size_t start = 0; start <= data.size();) {
    size_t end = data.find('\n', start);
    message += "data: " + std::string(data.substr(start, end - start)) + "\n";
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  // The blank line ends the event; without it the client would join this event to the next.
  message += "\n";
  {
    std::lock_guard lock(m_impl->mutex);
    // The caller only queues; the loop thread sends, so a slow client does not hold up the caller.
    m_impl->broadcasts += message;
  }
  m_impl->Wake();
}

size_t HttpServer::StreamCount() const {
  return m_impl->streams;
}

}  // namespace emulator::web
