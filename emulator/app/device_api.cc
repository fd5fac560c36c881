#include "emulator/app/device_api.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "emulator/app/commands.h"
#include "emulator/app/kivdevice_runner.h"
#include "emulator/calendar_import.h"
#include "emulator/child_reaper.h"
#include "emulator/cli/screen_commands.h"
#include "emulator/contacts_import.h"
#include "emulator/device_view.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/emulated/toolkit/gdi_state.h"
#include "platform/emulated/toolkit/input.h"
#include "platform/emulated/toolkit/ui_store.h"

namespace emulator {

namespace {

namespace fs = std::filesystem;
namespace em = platform::emulated;
using web::ErrorReply;
using web::HttpRequest;
using web::HttpResponse;

// The days of coming occurrences the page lists unless it asks for others.
constexpr int64_t kOccurrenceDays = 14;

// What the page may do: look and drive, never build or replace the device.
const std::set<std::string> kPageCommands = {
    "exec",   "reg", "path", "journal", "clock",   "radio",  "calendar",  "contacts", "windows",
    "screen", "tap", "type", "key",     "wakeups", "states", "wait-idle", "poweroff"};

HttpResponse Reply(const Json& value) {
  return web::JsonReply(200, JsonText(value));
}

std::optional<Json> Body(const HttpRequest& request) {
  Json body = Json::parse(request.body, nullptr, false);
  return body.is_object() ? std::optional(body) : std::nullopt;
}

std::optional<int64_t> Number(const std::string& text, int64_t low, int64_t high) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("-0123456789") != text.npos) {
    return std::nullopt;
  }
  int64_t value = std::stoll(text);
  return value < low || value > high ? std::nullopt : std::optional(value);
}

std::optional<int> Coordinate(const Json& body, const char* name) {
  auto found = body.find(name);
  if (found == body.end() || !found->is_number_integer()) {
    return std::nullopt;
  }
  int64_t value = found->get<int64_t>();
  return value < 0 || value > 4096 ? std::nullopt : std::optional(static_cast<int>(value));
}

// A tap, a scroll, a key or text from the page. Delivery is asynchronous:
// the screen that follows comes on the event stream.
HttpResponse Input(const HttpRequest& request) {
  std::optional<Json> body = Body(request);
  if (!body || !body->contains("kind") || !(*body)["kind"].is_string()) {
    return ErrorReply(400, "expected {\"kind\": \"tap\"|\"scroll\"|\"key\"|\"text\", ...}");
  }
  std::string kind = (*body)["kind"];
  bool delivered = false;
  if (kind == "tap" || kind == "scroll") {
    std::optional<int> x = Coordinate(*body, "x");
    std::optional<int> y = Coordinate(*body, "y");
    if (!x || !y) {
      return ErrorReply(400, "x and y: screen coordinates 0 to 4096");
    }
    if (kind == "tap") {
      uint32_t flags = body->value("control", false) ? em::MK_CONTROL : 0;
      auto tap = body->value("double", false) ? em::TapKind::Double : em::TapKind::Single;
      delivered = em::InjectTap({*x, *y}, flags, tap);
    } else {
      auto rows = body->find("rows");
      if (rows == body->end() || !rows->is_number_integer() ||
          std::abs(rows->get<int64_t>()) > 1000) {
        return ErrorReply(400, "rows: a whole number of rows, -1000 to 1000");
      }
      delivered = em::InjectScroll({*x, *y}, rows->get<int>());
    }
  } else if (kind == "key") {
    std::optional<uint32_t> key =
        body->value("key", Json()).is_string() ? cli::KeyByName((*body)["key"]) : std::nullopt;
    if (!key) {
      return ErrorReply(400, "key: return, escape, back, up, down, left, right, home, end, delete");
    }
    delivered = em::InjectKey(*key | (body->value("shift", false) ? em::kShiftKeyFlag : 0));
  } else if (kind == "text") {
    auto text = body->find("text");
    if (text == body->end() || !text->is_string() || text->get<std::string>().size() > 4096) {
      return ErrorReply(400, "text: up to 4096 bytes");
    }
    delivered = em::InjectText(platform::MultiByteToWide(text->get<std::string>()));
  } else {
    return ErrorReply(400, "unknown input kind");
  }
  return Reply(Json{{"delivered", delivered}});
}

std::optional<std::vector<std::string>> CommandWords(const HttpRequest& request) {
  std::optional<Json> body = Body(request);
  if (!body || !body->contains("args") || !(*body)["args"].is_array() || (*body)["args"].empty()) {
    return std::nullopt;
  }
  std::vector<std::string> words;
  for (const Json& word : (*body)["args"]) {
    if (!word.is_string()) {
      return std::nullopt;
    }
    words.push_back(word.get<std::string>());
  }
  return words;
}

class Api {
 public:
  explicit Api(DeviceApiOptions options)
      : m_options(std::move(options)),
        m_preview(KivdeviceRunner(m_options.programDir / "kivdevice", m_options.root)) {}

  HttpResponse Command(const HttpRequest& request) {
    std::optional<std::vector<std::string>> words = CommandWords(request);
    if (!words) {
      return ErrorReply(400, "expected {\"args\": [\"command\", ...]}");
    }
    if (!kPageCommands.contains(words->front())) {
      return ErrorReply(403, "command not offered: " + words->front());
    }
    // One at a time: they share this process's device state. The programs a
    // command starts are its own to wait for; what ended meanwhile is
    // collected after it.
    std::lock_guard lock(m_commandMutex);
    cli::CommandOutput output;
    {
      auto children = HoldChildren();
      output = cli::RunCommand(*words, m_options.root, m_options.programDir);
    }
    ReapEndedChildren();
    return Reply(Json{{"exitCode", output.exitCode}, {"out", output.out}, {"err", output.err}});
  }

  HttpResponse Preview(const HttpRequest& request) {
    std::optional<int64_t> days = Number(request.Param("days"), 1, 366);
    if (!days) {
      return ErrorReply(400, "days: 1 to 366");
    }
    CommandOutput output;
    {
      auto children = HoldChildren();
      output = m_preview({"preview", "--days", std::to_string(*days), "--json"});
    }
    if (output.exitCode != 0) {
      return web::JsonReply(
          500, JsonText(Json{{"error", output.err.empty() ? "preview failed" : output.err}}));
    }
    Json changes = Json::parse(output.out, nullptr, false);
    return Reply(Json{{"days", *days}, {"changes", changes.is_array() ? changes : Json::array()}});
  }

  // The bytes of a file the page uploaded, added in one transaction. One
  // import at a time, and none beside a command: each holds the whole file
  // in memory and writes the store the commands read.
  HttpResponse ImportCalendarFile(const HttpRequest& request) {
    std::lock_guard lock(m_commandMutex);
    try {
      return Reply(ImportJson(ImportCalendar(request.body)));
    } catch (const CalendarError& error) {
      return ErrorReply(400, error.what());
    }
  }

  HttpResponse ImportContactsFile(const HttpRequest& request) {
    std::lock_guard lock(m_commandMutex);
    try {
      return Reply(ContactsImportJson(ImportContacts(request.body)));
    } catch (const VCardError& error) {
      return ErrorReply(400, error.what());
    }
  }

  HttpResponse Image(const HttpRequest& request) {
    std::optional<Picture> picture = ReadPicture(m_options.root, request.Param("id"));
    if (!picture) {
      return ErrorReply(404, "no such picture");
    }
    HttpResponse response;
    response.contentType = picture->type;
    response.body = std::move(picture->bytes);
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
  }

 private:
  DeviceApiOptions m_options;
  CommandRunner m_preview;
  std::mutex m_commandMutex;
};

// What the calendar holds for the coming days, from the device's clock on:
// series expanded, as the programs read it.
HttpResponse Occurrences(const HttpRequest& request) {
  std::string daysText = request.Param("days");
  std::optional<int64_t> days =
      daysText.empty() ? std::optional(kOccurrenceDays) : Number(daysText, 1, 366);
  if (!days) {
    return ErrorReply(400, "days: 1 to 366");
  }
  constexpr platform::FileTime kDay = 864'000'000'000;
  platform::FileTime from = em::DeviceNow();
  platform::FileTime to = from + *days * kDay;
  std::optional<std::vector<Occurrence>> list = ListOccurrences(from, to);
  if (!list) {
    return ErrorReply(404, "this device has no calendar");
  }
  return Reply(Json{{"from", em::FormatDeviceTime(from).substr(0, 16)},
                    {"to", em::FormatDeviceTime(to).substr(0, 16)},
                    {"days", *days},
                    {"occurrences", OccurrencesJson(*list)}});
}

HttpResponse Journal(const HttpRequest& request) {
  JournalFilter filter;
  filter.since = Number(request.Param("since"), 0, INT64_MAX / 2).value_or(0);
  filter.call = request.Param("call");
  filter.process = request.Param("process");
  filter.limit = static_cast<size_t>(Number(request.Param("limit"), 1, 100000).value_or(2000));
  return Reply(JournalJson(filter));
}

std::string PictureType(std::string_view bytes) {
  std::span<const uint8_t> raw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::optional<em::ImageFormat> format = em::ImageFileFormat(raw);
  if (!format) {
    return "";
  }
  switch (*format) {
    case em::ImageFormat::Bmp:
      return "image/bmp";
    case em::ImageFormat::Gif:
      return "image/gif";
    case em::ImageFormat::Jpeg:
      return "image/jpeg";
    case em::ImageFormat::Png:
      return "image/png";
  }
  return "";
}

// A host path below fs/ that no link leads out of.
std::optional<fs::path> InsideFileSystem(const fs::path& root, std::u16string_view devicePath) {
  std::optional<fs::path> host = em::HostPath(devicePath);
  std::error_code error;
  fs::path base = fs::weakly_canonical(root / "fs", error);
  if (!host || error) {
    return std::nullopt;
  }
  fs::path relative = host->lexically_normal().lexically_relative(base);
  if (relative.empty() || *relative.begin() == ".." || relative.is_absolute()) {
    return std::nullopt;
  }
  fs::path at = base;
  for (const fs::path& part : relative) {
    at /= part;
    if (fs::is_symlink(fs::symlink_status(at, error))) {
      return std::nullopt;
    }
  }
  return at;
}

}  // namespace

std::optional<Picture> ReadPicture(const fs::path& root, std::string_view id) {
  std::string bytes;
  if (id.starts_with("res:")) {
    std::string number(id.substr(4));
    if (!Number(number, 0, 65535)) {
      return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> stored =
        em::ReadImageBytes(platform::MultiByteToWide(std::string(id)));
    if (!stored) {
      return std::nullopt;
    }
    bytes.assign(stored->begin(), stored->end());
  } else if (id.starts_with("file:")) {
    std::optional<fs::path> path =
        InsideFileSystem(root, platform::MultiByteToWide(std::string(id.substr(5))));
    std::error_code error;
    if (!path || !fs::is_regular_file(*path, error) ||
        fs::file_size(*path, error) > kMaxPictureBytes || error) {
      return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    return std::nullopt;
  }
  std::string type = PictureType(bytes);
  if (type.empty()) {
    return std::nullopt;
  }
  return Picture{type, std::move(bytes)};
}

std::vector<web::ApiRoute> DeviceApiRoutes(const DeviceApiOptions& options) {
  auto api = std::make_shared<Api>(options);
  auto get = [](Json (*view)()) { return [view](const HttpRequest&) { return Reply(view()); }; };
  return {
      {"GET", "/api/screen", get(ScreenJson)},
      {"GET", "/api/states", get(StatesJson)},
      {"GET", "/api/wakeups", get(WakeupsJson)},
      {"GET", "/api/radio", get(RadioStateJson)},
      {"GET", "/api/calendar", get(CalendarJson)},
      {"GET", "/api/occurrences", Occurrences},
      {"GET", "/api/contacts", get(ContactsJson)},
      {"GET", "/api/clock", get(ClockJson)},
      {"GET", "/api/registry", get(RegistryJson)},
      {"GET", "/api/journal", Journal},
      {"GET", "/api/preview", [api](const HttpRequest& r) { return api->Preview(r); }},
      {"GET", "/api/image", [api](const HttpRequest& r) { return api->Image(r); }},
      {"POST", "/api/input", Input},
      {"POST", "/api/command", [api](const HttpRequest& r) { return api->Command(r); }},
      {"POST", "/api/calendar/import",
       [api](const HttpRequest& r) { return api->ImportCalendarFile(r); }, kMaxUploadBytes},
      {"POST", "/api/contacts/import",
       [api](const HttpRequest& r) { return api->ImportContactsFile(r); }, kMaxUploadBytes},
  };
}

void DeviceEvents::DeviceChanged() {
  if (m_screen.OpenPages() == 0) {
    m_lastScreen.clear();  // a page that opens reads the screen itself
    m_lastSeq = -1;
    return;
  }
  std::string screen = JsonText(ScreenJson());
  bool screenChanged = screen != m_lastScreen;
  if (screenChanged) {
    m_lastScreen = screen;
    m_screen.Publish("screen", screen);
  }
  int64_t seq = em::LastJournalSeq();
  if (seq != m_lastSeq) {
    m_lastSeq = seq;
    m_screen.Publish("journal", JsonText(Json{{"last", seq}}));
  } else if (!screenChanged) {
    // Something unjournaled: the clock, the calendar, a registry value.
    m_screen.Publish("device", "{}");
  }
}

void DeviceEvents::FilesChanged() {
  m_screen.Publish("files", "{}");
}

}  // namespace emulator
