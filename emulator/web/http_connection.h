// One client connection of the web server: reads its requests with Beast
// under one deadline each, hands complete ones to the server's workers,
// writes their answers, and may become an event stream. It lives on the
// server's I/O thread only; workers never touch it.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "emulator/web/http_server.h"

namespace emulator::web {

// What the connections of one server share; the I/O thread's own, but for
// the stream count that others read.
struct ConnectionShared {
  HttpLimits limits;
  BodyPolicy bodyPolicy;
  size_t largeBodies = 0;
  std::atomic<size_t> streams{0};
  // Runs a complete request apart; its answer comes back to Answer.
  std::function<void(uint64_t id, Lane lane, HttpRequest request)> dispatch;
  // The connection is closed: the server lets it go.
  std::function<void(uint64_t id)> forget;
};

// Which connection gives way at the cap, lowest first: one whose client
// reset it (its answer can go nowhere), one whose answer is out, then one
// that has sent nothing, then one that has begun its request. Working,
// writing and streaming connections of a client still there stay.
enum class Eviction { Gone, Answered, Silent, Sending, Never };

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  using Clock = std::chrono::steady_clock;

  HttpConnection(boost::asio::ip::tcp::socket socket, ConnectionShared& shared, uint64_t id);

  void Start();
  // Idempotent; the pending operations end and the server forgets it.
  void Close();
  // The answer to the request given to dispatch.
  void Answer(HttpResponse response);
  // For an event stream: more of it (dropped when the client lags far).
  void SendEvent(const std::shared_ptr<const std::string>& event);

  Eviction EvictionRank();
  Clock::time_point began() const { return m_began; }

 private:
  enum class State { Reading, Working, Writing, Stream, Draining, Closed };
  bool PeerGone();
  // What follows an answer: the next request, the end, or (after a
  // refusal) reading what the client still sends, then the end.
  enum class After { Read, Close, Drain };
  using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;
  struct Refusal {
    int status = 0;
    std::string message;
  };

  void ReadHead();
  void OnHead(boost::beast::error_code error);
  std::optional<Refusal> Admit(const HttpRequest& head);
  void OnRequest(boost::beast::error_code error, HttpRequest head);
  void Refuse(int status, std::string message);
  void Write(HttpResponse response, After after);
  void OnWritten(boost::beast::error_code error, After after);
  void Drain();
  void DiscardInput();
  void StartStream(HttpResponse response);
  void FlushEvents();
  void EndLargeBody();

  boost::beast::tcp_stream m_stream;
  ConnectionShared& m_shared;
  uint64_t m_id;
  State m_state = State::Reading;
  boost::beast::flat_buffer m_buffer;
  std::optional<RequestParser> m_parser;
  Lane m_lane = Lane::Quick;
  bool m_keepAlive = false;
  bool m_largeBody = false;
  Clock::time_point m_began;
  // An event stream's events not yet sent; m_sending those being sent.
  std::string m_events;
  std::string m_sending;
  bool m_writing = false;
  char m_scratch[512];
};

}  // namespace emulator::web
