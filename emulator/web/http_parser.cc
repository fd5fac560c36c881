/*
 * Turns the bytes received so far into a request head, a call for more bytes, or a refusal status.
 * ParseRequest finds the blank line that ends the head, lets ParseHeaders fill in the request line
 * and headers, with ParseQuery for what follows the "?", and then works out where the body lies
 * and whether the connection stays open. Nothing is kept between calls, so each one parses from
 * the start of its input, and the body's length is reported without being held against a limit.
 */
#include "emulator/web/http_parser.h"
#include "emulator/base/ascii_text.h"

#include <cctype>
#include <charconv>
#include <map>
#include <string>

namespace emulator::web {

namespace {

// Splits on "&" and "=" before decoding, so an escaped separator stays data: "a=1%262" gives a the
// value "1&2". A name without "=" gets an empty value, and the first of several equal names wins,
// since emplace leaves an existing entry alone.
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

Parsed Refuse(int status) {
  Parsed parsed;
  parsed.outcome = Parsed::Outcome::Refuse;
  parsed.status = status;
  return parsed;
}

bool ParseHeaders(std::string_view head, HttpRequest& request, bool& http11) {
  size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  size_t sp1 = line.find(' ');
  size_t sp2 = line.rfind(' ');
  // Equal positions mean a single space, so the target or the version is missing.
  if (sp1 == std::string_view::npos || sp1 == 0 || sp2 == sp1) {
    return false;
  }
  request.method = std::string(line.substr(0, sp1));
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string_view version = line.substr(sp2 + 1);
  if (!version.starts_with("HTTP/1.") || target.empty() || target.front() != '/') {
    return false;
  }
  http11 = version == "HTTP/1.1";
  size_t question = target.find('?');
  request.path = PercentDecode(target.substr(0, question), false);
  if (question != std::string_view::npos) {
    request.query = ParseQuery(target.substr(question + 1));
  }
  std::string_view rest = lineEnd == std::string_view::npos ? "" : head.substr(lineEnd + 2);
  while (!rest.empty()) {
    size_t end = rest.find("\r\n");
    std::string_view header = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    size_t colon = header.find(':');
    if (colon == std::string_view::npos || colon == 0) {
      return false;
    }
    std::string name = AsciiLower(header.substr(0, colon));
    if (request.headers.contains(name)) {
      return false;  // a repeated header is ambiguous; no client of ours sends one
    }
    request.headers.emplace(std::move(name), std::string(TrimBlanks(header.substr(colon + 1))));
  }
  return true;
}

}  // namespace

Parsed ParseRequest(std::string_view in, size_t maxHeaderBytes) {
  size_t headEnd = in.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) {
    return in.size() > maxHeaderBytes ? Refuse(431) : Parsed{};
  }
  if (headEnd > maxHeaderBytes) {
    return Refuse(431);
  }
  Parsed parsed;
  bool http11 = false;
  if (!ParseHeaders(in.substr(0, headEnd), parsed.request, http11)) {
    return Refuse(400);
  }
  if (parsed.request.headers.contains("transfer-encoding")) {
    return Refuse(501);
  }
  size_t length = 0;
  std::string lengthText = parsed.request.Header("content-length");
  if (!lengthText.empty()) {
    auto [end, error] =
        std::from_chars(lengthText.data(), lengthText.data() + lengthText.size(), length);
    // The number must fill the whole value: from_chars stops at the "x" of "12x", so end falls
    // short, and a number too large for size_t sets error.
    if (error != std::errc() || end != lengthText.data() + lengthText.size()) {
      return Refuse(400);
    }
  }
  // Skips the four bytes of the blank line: "GET / HTTP/1.1" has 14 bytes, so its body starts at
  // 18.
  parsed.bodyStart = headEnd + 4;
  parsed.bodyLength = length;
  std::string connection = AsciiLower(parsed.request.Header("connection"));
  // HTTP/1.1 stays open unless told to close; any other 1.x version closes unless asked to stay.
  parsed.keepAlive = http11 ? connection != "close" : connection == "keep-alive";
  parsed.outcome = Parsed::Outcome::Head;
  return parsed;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      unsigned value = 0;
      std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
      out += static_cast<char>(value);
      i += 2;
    } else {
      // Only a literal plus becomes a space; "%2B" is decoded above and stays a plus.
      out += plusIsSpace && c == '+' ? ' ' : c;
    }
  }
  return out;
}

std::string HttpRequest::Header(std::string_view lowerName) const {
  auto it = headers.find(std::string(lowerName));
  return it == headers.end() ? std::string() : it->second;
}

std::string HttpRequest::Param(std::string_view name) const {
  auto it = query.find(std::string(name));
  return it == query.end() ? std::string() : it->second;
}

}  // namespace emulator::web
