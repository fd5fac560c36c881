// Reading an HTTP/1.1 request's head from the bytes a client sent, for the
// web screen's server: the request line, headers, query and the length of
// the body that follows.
#pragma once

#include <cstddef>
#include <string_view>

#include "emulator/web/http_server.h"

namespace emulator::web {

// What parsing the start of a connection's input found: a request's head,
// and where its body lies.
struct Parsed {
  enum class Outcome { NeedMore, Head, Refuse };
  Outcome outcome = Outcome::NeedMore;
  int status = 0;  // for Refuse
  size_t bodyStart = 0;
  size_t bodyLength = 0;
  bool keepAlive = true;
  HttpRequest request;
};

// Refuses with 431 a head beyond maxHeaderBytes, with 400 what is no
// request, with 501 a body sent in chunks.
Parsed ParseRequest(std::string_view in, size_t maxHeaderBytes);

}  // namespace emulator::web
