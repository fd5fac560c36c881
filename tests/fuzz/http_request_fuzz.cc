// Input: the bytes a web client sends first. Reading them either asks for
// more, refuses with an HTTP status, or gives a request whose body lies
// inside or after what was sent; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "emulator/web/http_parser.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

constexpr size_t kMaxHeaderBytes = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  emulator::web::Parsed parsed = emulator::web::ParseRequest(bytes, kMaxHeaderBytes);
  using Outcome = emulator::web::Parsed::Outcome;
  switch (parsed.outcome) {
    case Outcome::NeedMore:
      Check(size <= kMaxHeaderBytes);
      break;
    case Outcome::Refuse:
      Check(parsed.status == 400 || parsed.status == 431 || parsed.status == 501);
      break;
    case Outcome::Head:
      Check(parsed.bodyStart <= size && parsed.bodyStart >= 4);
      Check(bytes.substr(parsed.bodyStart - 4, 4) == "\r\n\r\n");
      Check(!parsed.request.method.empty());
      for (const auto& [name, value] : parsed.request.headers) {
        for (char c : name) {
          Check(c < 'A' || c > 'Z');
        }
      }
      break;
  }
  return 0;
}
