/*
 * Serves one client connection as a chain of asynchronous steps: read a head, judge it, read the
 * body, dispatch the request, write the answer, then read again, drain or close. m_state names the
 * current step, and late callbacks check it so that they do nothing after a close. An event-stream
 * answer leaves this cycle and sends queued events until either side ends it. Pending operations
 * hold a shared pointer to the connection, which keeps it alive until they finish. Slots for
 * streams and large bodies are counted in the shared state and must be given back exactly once.
 */
#include "emulator/web/http_connection.h"

#include <poll.h>

#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <nlohmann/json.hpp>

#include <limits>
#include <sstream>

#include "emulator/base/ascii_text.h"

namespace emulator::web {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// The standard phrase for a status, such as "Bad Request" for 400, used as the error text of a
// refusal.
std::string Reason(int status) {
  return std::string(http::obsolete_reason(static_cast<http::status>(status)));
}

// Splits before decoding, so an encoded & or = stays inside its name or value. The first of a
// repeated name wins, and a name without = gets an empty value: "a=1&b&a=2" gives a as "1" and b
// as "".
std::map<std::string, std::string> ParseQuery(std::string_view text) {
  std::map<std::string, std::string> query;
  while (!text.empty()) {
    size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    size_t eq = pair.find('=');
    std::string name = PercentDecode(pair.substr(0, eq), true);
    std::string value =
        eq == std::string_view::npos ? "" : PercentDecode(pair.substr(eq + 1), true);
    query.emplace(std::move(name), std::move(value));
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
  }
  return query;
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and count as
// a control character.
bool HasControl(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return true;
    }
  }
  return false;
}

// The request of a head Beast has read; none for one we do not take: a
// target that is no path, a path with control characters (a NUL would cut
// it short where it meets the file system), a repeated header (ambiguous;
// no client of ours sends one).
std::optional<HttpRequest> RequestOf(const http::request_header<>& head) {
  std::string_view target = head.target();
  // Beast writes HTTP/1.1 as 11, so the division accepts 1.0 and 1.1 alike.
  if (head.version() / 10 != 1 || target.empty() || target.front() != '/') {
    return std::nullopt;
  }
  HttpRequest request;
  request.method = std::string(head.method_string());
  size_t question = target.find('?');
  // The query is cut off before decoding, so %3F stays a question mark within the path. The
  // control check follows decoding, or %00 would slip past it.
  request.path = PercentDecode(target.substr(0, question), false);
  if (HasControl(request.path)) {
    return std::nullopt;
  }
  if (question != std::string_view::npos) {
    request.query = ParseQuery(target.substr(question + 1));
  }
  for (const auto& field : head) {
    // Names are lowered first, so Host and host count as a repeat, and later lookups must use
    // lower case.
    auto [at, added] = request.headers.emplace(AsciiLower(field.name_string()),
                                               std::string(TrimBlanks(field.value())));
    if (!added) {
      return std::nullopt;
    }
  }
  return request;
}

// The two excluded errors share Beast's HTTP category but mean that the client stopped sending.
// Such a connection is closed without an answer, while malformed input gets a 400.
bool IsParseError(const beast::error_code& error) {
  return error.category() == http::make_error_code(http::error::bad_method).category() &&
         error != http::error::end_of_stream && error != http::error::partial_message;
}

}  // namespace

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, ConnectionShared& shared, uint64_t id)
    : m_stream(std::move(socket)), m_shared(shared), m_id(id) {}

// Needs a connection already owned by a shared_ptr, because reading calls shared_from_this; it
// cannot run from the constructor.
void HttpConnection::Start() {
  ReadHead();
}

void HttpConnection::ReadHead() {
  m_state = State::Reading;
  m_began = Clock::now();
  // A parser serves one message, so each request gets a new one. m_buffer is kept, as it may
  // already hold the start of the next pipelined request.
  m_parser.emplace();
  m_parser->header_limit(static_cast<std::uint32_t>(m_shared.limits.maxHeaderBytes));
  // The head's length is judged by Admit, which sets the limit.
  m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
  // Set once here and not renewed for the body, so head and body together must arrive within one
  // deadline.
  m_stream.expires_after(m_shared.limits.requestDeadline);
  http::async_read_header(
      m_stream, m_buffer, *m_parser,
      [self = shared_from_this()](beast::error_code error, size_t) { self->OnHead(error); });
}

void HttpConnection::OnHead(beast::error_code error) {
  if (m_state == State::Closed) {
    return;
  }
  // Tested before the general case, which would see it as a parse error and answer 400.
  if (error == http::error::header_limit) {
    Refuse(431, Reason(431));
    return;
  }
  if (error) {
    IsParseError(error) ? Refuse(400, Reason(400)) : Close();
    return;
  }
  std::optional<HttpRequest> head = RequestOf(m_parser->get());
  if (!head) {
    Refuse(400, Reason(400));
    return;
  }
  // This must come before the body is read, since Admit replaces the unlimited body limit set in
  // ReadHead.
  if (std::optional<Refusal> refusal = Admit(*head)) {
    Refuse(refusal->status, refusal->message);
    return;
  }
  if (m_parser->is_done()) {
    OnRequest({}, std::move(*head));
    return;
  }
  http::async_read(
      m_stream, m_buffer, *m_parser,
      [self = shared_from_this(), head = std::move(*head)](
          beast::error_code error, size_t) mutable { self->OnRequest(error, std::move(head)); });
}

// Every head passes the policy here: what it refuses (a request without the
// token) is answered without a worker, so a flood of such requests does not
// queue before the good ones. A body beyond the usual limit is read only
// where the policy allows it, and only for a few requests at once: memory
// stays bounded whatever clients send.
std::optional<HttpConnection::Refusal> HttpConnection::Admit(const HttpRequest& head) {
  // A body with this header need not declare its length, and the limits below are judged by the
  // declared length alone.
  if (head.headers.contains("transfer-encoding")) {
    return Refusal{501, Reason(501)};
  }
  BodyAllowance allowance = m_shared.bodyPolicy ? m_shared.bodyPolicy(head) : BodyAllowance{};
  m_lane = allowance.lane;
  if (allowance.refuseStatus != 0) {
    return Refusal{allowance.refuseStatus, allowance.refusal};
  }
  const HttpLimits& limits = m_shared.limits;
  uint64_t length = m_parser->content_length().value_or(0);
  m_parser->body_limit(length);
  // The usual limit holds even where the policy allows less. With a usual limit of 100 and an
  // allowance of 1000, 100 bytes pass freely, 500 need a large-body slot and 1001 get a 413.
  if (length <= limits.maxBodyBytes) {
    return std::nullopt;
  }
  if (length > allowance.maxBytes) {
    return Refusal{413, "the body has " + std::to_string(length) + " bytes; at most " +
                            std::to_string(std::max(allowance.maxBytes, limits.maxBodyBytes)) +
                            " are taken"};
  }
  if (m_shared.largeBodies >= limits.maxLargeBodies) {
    return Refusal{503, "busy with other large requests; try again when they are done"};
  }
  // The flag records that this connection holds a slot, so that EndLargeBody knows to return it.
  m_largeBody = true;
  ++m_shared.largeBodies;
  return std::nullopt;
}

void HttpConnection::OnRequest(beast::error_code error, HttpRequest head) {
  if (m_state == State::Closed) {
    return;
  }
  if (error) {
    IsParseError(error) ? Refuse(400, Reason(400)) : Close();
    return;
  }
  // The body and the keep-alive choice must be taken out before the parser is destroyed.
  head.body = std::move(m_parser->get().body());
  m_keepAlive = m_parser->keep_alive();
  m_parser.reset();
  // Set before dispatch, because Answer drops any response that finds another state. The deadline
  // is lifted too, as the time a request takes to be worked on is not the client's.
  m_state = State::Working;
  m_stream.expires_never();
  m_shared.dispatch(m_id, m_lane, std::move(head));
}

void HttpConnection::Answer(HttpResponse response) {
  if (m_state != State::Working) {
    return;
  }
  // Over the limit, the stream becomes an ordinary 503 with eventStream false, so it goes through
  // Write below and the connection closes.
  if (response.eventStream && m_shared.streams >= m_shared.limits.maxStreams) {
    response =
        HttpResponse{503,
                     "application/json",
                     R"({"error":"too many event streams are open; try again when one has ended"})",
                     {},
                     false};
    m_keepAlive = false;
  }
  if (response.eventStream) {
    StartStream(std::move(response));
  } else {
    Write(std::move(response), m_keepAlive ? After::Read : After::Close);
  }
}

void HttpConnection::Refuse(int status, std::string message) {
  // Bytes behind a refused request cannot be trusted to start a new one, so they are dropped and
  // the connection is not reused.
  m_buffer.clear();
  HttpResponse response;
  response.status = status;
  // The replace handler swaps invalid UTF-8 in the message for a substitute character; the default
  // would throw.
  response.body = nlohmann::json{{"error", message}}.dump(-1, ' ', false,
                                                          nlohmann::json::error_handler_t::replace);
  Write(std::move(response), After::Drain);
}

namespace {

http::response<http::string_body> Message(HttpResponse response) {
  http::response<http::string_body> message{static_cast<http::status>(response.status), 11};
  message.set(http::field::content_type, response.contentType);
  // insert keeps fields of the same name side by side, where set would replace the earlier one.
  for (const auto& [name, value] : response.headers) {
    message.insert(name, value);
  }
  message.body() = std::move(response.body);
  return message;
}

}  // namespace

void HttpConnection::Write(HttpResponse response, After after) {
  // The request is finished once its answer goes out, so its large-body slot is free for others
  // even while the client reads slowly.
  EndLargeBody();
  m_state = State::Writing;
  // async_write keeps only a reference, so the handler shares ownership of the message until the
  // write ends.
  auto message = std::make_shared<http::response<http::string_body>>(Message(std::move(response)));
  message->set(http::field::connection, after == After::Read ? "keep-alive" : "close");
  // Derives Content-Length from the body, which must therefore be in place already.
  message->prepare_payload();
  m_stream.expires_after(m_shared.limits.writeDeadline);
  http::async_write(m_stream, *message,
                    [self = shared_from_this(), message, after](beast::error_code error, size_t) {
                      self->OnWritten(error, after);
                    });
}

void HttpConnection::OnWritten(beast::error_code error, After after) {
  if (m_state == State::Closed) {
    return;
  }
  if (error || after == After::Close) {
    Close();
  } else if (after == After::Drain) {
    Drain();
  } else {
    ReadHead();
  }
}

// A refused request's answer is out; the rest of its body is read and
// dropped, so that closing does not reset the connection before the client
// has read the answer.
void HttpConnection::Drain() {
  m_state = State::Draining;
  beast::error_code ignored;
  // Ends only the sending side: the client sees the answer finish while its remaining bytes are
  // still read. The deadline below is not renewed by each read, so a slow sender cannot hold the
  // connection open.
  m_stream.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  m_stream.expires_after(m_shared.limits.requestDeadline);
  DiscardInput();
}

// Repeats until a read fails, be it by end of input, the deadline or a close. Calling Close again
// from here is harmless.
void HttpConnection::DiscardInput() {
  m_stream.async_read_some(asio::buffer(m_scratch),
                           [self = shared_from_this()](beast::error_code error, size_t) {
                             if (error) {
                               self->Close();
                             } else if (self->m_state != State::Closed) {
                               self->DiscardInput();
                             }
                           });
}

void HttpConnection::StartStream(HttpResponse response) {
  ++m_shared.streams;
  m_state = State::Stream;
  m_stream.expires_never();
  http::response<http::string_body> message = Message(std::move(response));
  message.set(http::field::cache_control, "no-store");
  message.set(http::field::connection, "close");
  std::ostringstream head;
  // prepare_payload is left out on purpose of form: with no Content-Length, the body runs until
  // the connection closes, so events can follow it.
  head << message;
  m_events = head.str() + m_events;
  FlushEvents();
  // A stream's client has nothing to say: what it sends is dropped, and its
  // end ends the stream.
  DiscardInput();
}

void HttpConnection::SendEvent(const std::shared_ptr<const std::string>& event) {
  if (m_state != State::Stream) {
    return;
  }
  m_events += *event;
  // Bytes being sent count too, as they stay in memory until the write completes. With a limit of
  // 65536, 60000 in flight and 5536 waiting still pass; one more byte closes the stream.
  if (m_events.size() + m_sending.size() > m_shared.limits.maxStreamBacklog) {
    Close();
    return;
  }
  FlushEvents();
}

void HttpConnection::FlushEvents() {
  if (m_writing || m_events.empty()) {
    return;
  }
  // The buffer under a write must not change, so new events gather in m_events while m_sending is
  // out. The completion handler flushes again, sending all that gathered in one write.
  m_sending.swap(m_events);
  m_events.clear();
  m_writing = true;
  asio::async_write(m_stream, asio::buffer(m_sending),
                    [self = shared_from_this()](beast::error_code error, size_t) {
                      self->m_writing = false;
                      self->m_sending.clear();
                      if (self->m_state == State::Closed) {
                        return;
                      }
                      error ? self->Close() : self->FlushEvents();
                    });
}

// Write and Close both call this; the flag makes sure that the slot is returned once.
void HttpConnection::EndLargeBody() {
  if (m_largeBody) {
    m_largeBody = false;
    --m_shared.largeBodies;
  }
}

Eviction HttpConnection::EvictionRank() {
  // Checked first, so a vanished client ranks as Gone even while its request is being worked on or
  // its stream is open.
  if (m_state != State::Closed && PeerGone()) {
    return Eviction::Gone;
  }
  if (m_state == State::Draining) {
    return Eviction::Answered;
  }
  if (m_state != State::Reading) {
    return Eviction::Never;
  }
  // Its bytes may still wait in the socket.
  beast::error_code ignored;
  // The parser is asked as well, because bytes it has consumed no longer show in the buffer.
  bool sent = m_buffer.size() > 0 || (m_parser && m_parser->got_some()) ||
              m_stream.socket().available(ignored) > 0;
  return sent ? Eviction::Sending : Eviction::Silent;
}

// Reset by the client, or closed both ways; a client that only shut its
// sending side (POLLRDHUP) still waits for its answer.
bool HttpConnection::PeerGone() {
  // No events are requested, since poll reports errors and hang-ups regardless; the zero timeout
  // keeps it from blocking.
  pollfd peer{m_stream.socket().native_handle(), 0, 0};
  return ::poll(&peer, 1, 0) > 0 && (peer.revents & (POLLERR | POLLHUP)) != 0;
}

void HttpConnection::Close() {
  if (m_state == State::Closed) {
    return;
  }
  // The old state must be read before it is overwritten, or the stream's slot would never be
  // returned.
  if (m_state == State::Stream) {
    --m_shared.streams;
  }
  EndLargeBody();
  // Marked closed before the socket is, so that handlers of cancelled operations find the state
  // and stop. forget comes last, when nothing here needs the connection any more.
  m_state = State::Closed;
  m_stream.close();
  m_shared.forget(m_id);
}

}  // namespace emulator::web
