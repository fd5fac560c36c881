/*
 * Accepts loopback connections, runs their requests on two worker pools and brings the answers
 * back to a single I/O thread. A request passes from its connection to Dispatch, to Handle on a
 * worker, then to Deliver back on the I/O thread. While that thread runs, it alone touches the
 * connection map and the long job count, so they need no lock; others reach them by posting to io.
 * Listen comes first, then Start, and Stop joins the threads before it closes the connections.
 */
#include "emulator/web/http_server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <map>
#include <thread>
#include <utility>

#include "emulator/web/http_connection.h"

namespace emulator::web {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// An exception leaving a pool thread would end the process, so a handler's std::exception becomes
// a 500 here, with none of its text sent to the client.
HttpResponse Handle(const HttpHandler& handler, const HttpRequest& request) {
  try {
    return handler(request);
  } catch (const std::exception&) {
    return HttpResponse{500, "application/json", R"({"error":"internal error"})", {}, false};
  }
}

}  // namespace

struct HttpServer::Impl {
  explicit Impl(HttpLimits limits) {
    shared.limits = limits;
    shared.dispatch = [this](uint64_t id, Lane lane, HttpRequest request) {
      Dispatch(id, lane, std::move(request));
    };
    shared.forget = [this](uint64_t id) { connections.erase(id); };
  }

  // Declared first: the pending operations it still holds at its end refer
  // to the connections.
  asio::io_context io{1};
  // Keeps run() from returning when nothing is pending, so the loop lasts until Stop calls
  // io.stop().
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  tcp::acceptor acceptor{io};
  int port = 0;
  ConnectionShared shared;
  HttpHandler handler;
  std::optional<asio::thread_pool> quickWorkers;
  std::optional<asio::thread_pool> longWorkers;
  std::thread loop;
  // Below: the I/O thread's own.
  std::map<uint64_t, std::shared_ptr<HttpConnection>> connections;
  // Ids are not reused, so a late answer finds no connection rather than a newer one.
  uint64_t nextId = 1;
  size_t longJobs = 0;  // running or waiting their turn

  // What throws out of a handler (out of memory) ends that handler alone:
  // the server goes on serving.
  void Run() {
    // An exception does not stop the io_context, so run() may be called again without a restart;
    // its normal return means that it was stopped.
    while (true) {
      try {
        io.run();
        return;
      } catch (const std::exception&) {
      }
    }
  }

  void Accept() {
    acceptor.async_accept(io, [this](boost::system::error_code error, tcp::socket socket) {
      if (error == asio::error::operation_aborted) {
        return;
      }
      if (!error) {
        Take(std::move(socket));
      }
      Accept();
    });
  }

  void Take(tcp::socket socket) {
    if (!MakeRoom()) {
      return;  // the socket closes
    }
    uint64_t id = nextId++;
    auto connection = std::make_shared<HttpConnection>(std::move(socket), shared, id);
    connections.emplace(id, connection);
    connection->Start();
  }

  // At the cap, a connection that is only being read goes (the oldest of the
  // lowest kind): a flood of connections cannot lock out a client whose
  // request has come.
  bool MakeRoom() {
    if (connections.size() < shared.limits.maxConnections) {
      return true;
    }
    std::shared_ptr<HttpConnection> victim;
    std::pair lowest{Eviction::Never, HttpConnection::Clock::time_point::max()};
    for (const auto& [id, connection] : connections) {
      // Pairs compare kind first, then start time: a Silent connection begun at second 10 goes
      // before a Sending one begun at second 5. The victim is closed after the loop, since
      // forgetting it erases a map entry.
      std::pair rank{connection->EvictionRank(), connection->began()};
      if (rank.first != Eviction::Never && rank < lowest) {
        victim = connection;
        lowest = rank;
      }
    }
    if (!victim) {
      return false;
    }
    victim->Close();
    return true;
  }

  void Dispatch(uint64_t id, Lane lane, HttpRequest request) {
    const HttpLimits& limits = shared.limits;
    // With 2 long workers and 8 waiting places, the eleventh long job is refused. The refusal is
    // posted so that it does not run inside the connection's own call to dispatch.
    if (lane == Lane::Long && longJobs >= limits.longWorkers + limits.longWaiting) {
      asio::post(io, [this, id] {
        Deliver(id, HttpResponse{503,
                                 "application/json",
                                 R"({"error":"busy with other long requests; try again when )"
                                 R"(they are done"})",
                                 {},
                                 false});
      });
      return;
    }
    longJobs += lane == Lane::Long ? 1 : 0;
    asio::thread_pool& pool = lane == Lane::Long ? *longWorkers : *quickWorkers;
    asio::post(pool, [this, id, lane, request = std::move(request)] {
      HttpResponse response = Handle(handler, request);
      asio::post(io, [this, id, lane, response = std::move(response)]() mutable {
        // The place is freed before the answer is delivered, and even when the client has gone and
        // Deliver finds nobody.
        longJobs -= lane == Lane::Long ? 1 : 0;
        Deliver(id, std::move(response));
      });
    });
  }

  void Deliver(uint64_t id, HttpResponse response) {
    auto it = connections.find(id);
    if (it != connections.end()) {
      std::shared_ptr<HttpConnection> connection = it->second;
      connection->Answer(std::move(response));
    }  // else the client went while we worked
  }

  void SendEvent(const std::shared_ptr<const std::string>& event) {
    // Works on a copy of the list, since a connection that closes on the way is erased from the
    // map.
    std::vector<std::shared_ptr<HttpConnection>> all;
    for (const auto& [id, connection] : connections) {
      all.push_back(connection);
    }
    for (const auto& connection : all) {
      connection->SendEvent(event);
    }
  }

  void CloseAll() {
    boost::system::error_code ignored;
    acceptor.close(ignored);
    std::vector<std::shared_ptr<HttpConnection>> all;
    for (const auto& [id, connection] : connections) {
      all.push_back(connection);
    }
    for (const auto& connection : all) {
      connection->Close();
    }
  }
};

HttpServer::HttpServer(HttpLimits limits) : m_impl(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer() {
  Stop();
}

bool HttpServer::Listen(const std::string& host, int port, std::string& error) {
  tcp::endpoint endpoint(host == "::1" ? asio::ip::address(asio::ip::address_v6::loopback())
                                       : asio::ip::address(asio::ip::address_v4::loopback()),
                         static_cast<uint16_t>(port));
  tcp::acceptor& acceptor = m_impl->acceptor;
  boost::system::error_code failure;
  acceptor.open(endpoint.protocol(), failure);
  if (!failure) {
    acceptor.set_option(tcp::acceptor::reuse_address(true), failure);
  }
  if (!failure) {
    acceptor.bind(endpoint, failure);
  }
  if (!failure) {
    // A burst of connections waits to be accepted, not to be connected
    // again a second later: the cap is ours to keep.
    acceptor.listen(tcp::acceptor::max_listen_connections, failure);
  }
  if (failure) {
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + failure.message();
    boost::system::error_code ignored;
    acceptor.close(ignored);
    return false;
  }
  m_impl->port = acceptor.local_endpoint().port();
  return true;
}

int HttpServer::port() const {
  return m_impl->port;
}

// Everything the I/O thread reads is set before that thread starts; the first accept is only
// queued until Run.
void HttpServer::Start(HttpHandler handler, BodyPolicy bodyPolicy) {
  Impl& impl = *m_impl;
  impl.handler = std::move(handler);
  impl.shared.bodyPolicy = std::move(bodyPolicy);
  impl.quickWorkers.emplace(impl.shared.limits.workers);
  impl.longWorkers.emplace(impl.shared.limits.longWorkers);
  impl.Accept();
  impl.loop = std::thread([&impl] { impl.Run(); });
}

// Does nothing if the server was not started or has already stopped. The loop ends first, so no
// new job reaches the pools; these then drop what is queued, and join waits for handlers still
// running. Neither a handler nor the body policy may call it, as it would join its own thread.
void HttpServer::Stop() {
  Impl& impl = *m_impl;
  if (!impl.loop.joinable()) {
    return;
  }
  impl.io.stop();
  impl.loop.join();
  for (auto* pool : {&impl.quickWorkers, &impl.longWorkers}) {
    (*pool)->stop();
    (*pool)->join();
  }
  // The I/O thread has ended: its state is this thread's now.
  impl.CloseAll();
}

void HttpServer::Broadcast(std::string_view event, std::string_view data) {
  std::string message = "event: " + std::string(event) + "\n";
  // Each line needs a data field of its own: "a\nb" gives "data: a" and "data: b". The <= lets
  // empty data still give one empty field.
  for (size_t start = 0; start <= data.size();) {
    size_t end = data.find('\n', start);
    message += "data: " + std::string(data.substr(start, end - start)) + "\n";
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  message += "\n";
  auto shared = std::make_shared<const std::string>(std::move(message));
  asio::post(m_impl->io, [impl = m_impl.get(), shared] { impl->SendEvent(shared); });
}

size_t HttpServer::StreamCount() const {
  return m_impl->shared.streams;
}

}  // namespace emulator::web
