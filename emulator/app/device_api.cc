#include "emulator/app/device_api.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "KivTools/rules/mode_images.h"
#include "common/data_paths.h"
#include "emulator/app/commands.h"
#include "emulator/app/kivdevice_runner.h"
#include "emulator/cli/screen_commands.h"
#include "emulator/explain/call_log.h"
#include "emulator/explain/device_view.h"
#include "emulator/explain/process_view.h"
#include "emulator/explain/switch_report.h"
#include "emulator/explain/why.h"
#include "emulator/import/calendar_import.h"
#include "emulator/operate/child_reaper.h"
#include "platform/codepage.h"
#include "platform/emulated/clock/device_clock.h"
#include "platform/emulated/shell/hardware_keys.h"
#include "platform/emulated/storage/device_root.h"
#include "platform/emulated/storage/journal_entries.h"
#include "platform/emulated/toolkit/gdi_state.h"
#include "platform/emulated/toolkit/input.h"
#include "platform/emulated/toolkit/ui_store.h"
#include "platform/shell_ui.h"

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

// No body of the page nests deeper; a deeper one would cost a stack frame
// a level wherever a JSON value is copied or compared.
constexpr int kMaxBodyNesting = 64;

// How deep arrays and objects nest in a JSON text, strings skipped.
int Nesting(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      i += c == '\\' ? 1 : 0;
      inString = c != '"';
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

std::optional<Json> Body(const HttpRequest& request) {
  if (Nesting(request.body) > kMaxBodyNesting) {
    return std::nullopt;
  }
  Json body = Json::parse(request.body, nullptr, false);
  return body.is_object() ? std::optional(std::move(body)) : std::nullopt;
}

// A whole decimal number of the query, nothing before or after it.
std::optional<int64_t> Number(const std::string& text, int64_t low, int64_t high) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
      value > high) {
    return std::nullopt;
  }
  return value;
}

// A query number that may be left out.
std::optional<int64_t> NumberOr(const std::string& text, int64_t absent, int64_t low,
                                int64_t high) {
  return text.empty() ? std::optional(absent) : Number(text, low, high);
}

// A whole number of the body in [low, high]; JSON's unsigned numbers too.
std::optional<int64_t> Whole(const Json& body, const char* name, int64_t low, int64_t high) {
  auto found = body.find(name);
  if (found == body.end() || !found->is_number_integer()) {
    return std::nullopt;
  }
  if (found->is_number_unsigned()) {
    uint64_t value = found->get<uint64_t>();
    return high >= 0 && value <= static_cast<uint64_t>(high) && static_cast<int64_t>(value) >= low
               ? std::optional(static_cast<int64_t>(value))
               : std::nullopt;
  }
  int64_t value = found->get<int64_t>();
  return value < low || value > high ? std::nullopt : std::optional(value);
}

std::optional<int> Coordinate(const Json& body, const char* name) {
  std::optional<int64_t> value = Whole(body, name, 0, 4096);
  return value ? std::optional(static_cast<int>(*value)) : std::nullopt;
}

// A true or false that may be left out (false).
std::optional<bool> Flag(const Json& body, const char* name) {
  auto found = body.find(name);
  if (found == body.end()) {
    return false;
  }
  return found->is_boolean() ? std::optional(found->get<bool>()) : std::nullopt;
}

// A tap, a scroll, a key or text from the page. Delivery is asynchronous:
// the screen that follows comes on the event stream.
HttpResponse Input(const HttpRequest& request) {
  std::optional<Json> body = Body(request);
  if (!body || !body->contains("kind") || !(*body)["kind"].is_string()) {
    return ErrorReply(400, "expected {\"kind\": \"tap\"|\"scroll\"|\"key\"|\"text\"|\"sip\", ...}");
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
      std::optional<bool> control = Flag(*body, "control");
      std::optional<bool> twice = Flag(*body, "double");
      if (!control || !twice) {
        return ErrorReply(400, "control and double: true or false");
      }
      delivered = em::InjectTap({*x, *y}, *control ? em::MK_CONTROL : 0,
                                *twice ? em::TapKind::Double : em::TapKind::Single);
    } else {
      std::optional<int64_t> rows = Whole(*body, "rows", -1000, 1000);
      if (!rows) {
        return ErrorReply(400, "rows: a whole number of rows, -1000 to 1000");
      }
      delivered = em::InjectScroll({*x, *y}, static_cast<int>(*rows));
    }
  } else if (kind == "key" && body->value("key", Json()).is_string() &&
             em::HardwareKeyByName((*body)["key"].get<std::string>())) {
    delivered = em::PressHardwareKey(*em::HardwareKeyByName((*body)["key"].get<std::string>()));
  } else if (kind == "key") {
    std::optional<uint32_t> key =
        body->value("key", Json()).is_string() ? cli::KeyByName((*body)["key"]) : std::nullopt;
    if (!key) {
      return ErrorReply(400,
                        "key: return, escape, back, up, down, left, right, home, end, delete, "
                        "power, volup, voldown, talk, endcall");
    }
    std::optional<bool> shift = Flag(*body, "shift");
    if (!shift) {
      return ErrorReply(400, "shift: true or false");
    }
    delivered = em::InjectKey(*key | (*shift ? em::kShiftKeyFlag : 0));
  } else if (kind == "text") {
    auto text = body->find("text");
    if (text == body->end() || !text->is_string() || text->get<std::string>().size() > 4096) {
      return ErrorReply(400, "text: up to 4096 bytes");
    }
    delivered = em::InjectText(platform::MultiByteToWide(text->get<std::string>()));
  } else if (kind == "sip") {
    // The panel's own key: the user lowers it (or raises it) as the shell would.
    auto raised = body->find("raised");
    if (raised == body->end() || !raised->is_boolean()) {
      return ErrorReply(400, "raised: true or false");
    }
    delivered = platform::SipShowIM(raised->get<bool>() ? platform::SIPF_ON : platform::SIPF_OFF);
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

// An import's own bounds are of processor time; this one of the clock
// catches a process that waits on something instead.
constexpr std::chrono::seconds kImportWallLimit{300};

// The name a file had on the page's side, as a file name of its own: what
// an import is known by, to be removed by it again.
std::string UploadName(const std::string& given) {
  std::string name = fs::path(given).filename().string();
  const bool plain = !name.empty() && name != "." && name != ".." && name.size() <= 200 &&
                     name.find_first_of("/\\") == std::string::npos;
  return plain ? name : "upload";
}

// The uploaded bytes in a file of this user's alone, under the name it had
// in a folder of its own, removed afterwards.
class ImportFileCopy {
 public:
  static std::optional<ImportFileCopy> Write(const std::string& bytes, const std::string& given) {
    std::string folder = (fs::temp_directory_path() / "kiv-import-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
      return std::nullopt;
    }
    ImportFileCopy copy(fs::path(folder) / UploadName(given));
    int fd = ::open(copy.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      return std::nullopt;
    }
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (wrote < 0 && errno == EINTR) {
        continue;
      }
      if (wrote <= 0) {
        ::close(fd);
        return std::nullopt;
      }
      done += static_cast<size_t>(wrote);
    }
    return ::close(fd) == 0 ? std::optional(std::move(copy)) : std::nullopt;
  }
  ImportFileCopy(ImportFileCopy&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
  ImportFileCopy& operator=(ImportFileCopy&&) = delete;
  ~ImportFileCopy() {
    if (!m_path.empty()) {
      std::error_code ignored;
      fs::remove(m_path, ignored);
      fs::remove(m_path.parent_path(), ignored);
    }
  }
  const fs::path& path() const { return m_path; }

 private:
  explicit ImportFileCopy(fs::path path) : m_path(std::move(path)) {}
  fs::path m_path;
};

// The import's JSON, or its one-line reason: what the command said, else
// how its process ended.
HttpResponse ImportReply(const CommandOutput& output) {
  Json answer = Json::parse(output.out, nullptr, false);
  if (output.exitCode == 0 && answer.is_object()) {
    return Reply(answer);
  }
  if (answer.is_object() && answer.contains("error") && answer["error"].is_string()) {
    return ErrorReply(400, answer["error"].get<std::string>());
  }
  std::string line = output.err.substr(0, output.err.find('\n'));
  if (line.starts_with("kivdevice: ")) {
    line.erase(0, 11);
  }
  if (output.stopped || line.empty()) {
    line = output.stopped ? "the import was stopped; nothing was imported"
                          : "the import ended with code " + std::to_string(output.exitCode) +
                                "; nothing was imported";
  }
  return ErrorReply(output.exitCode >= 128 || output.stopped ? 500 : 400, line);
}

class Api {
 public:
  explicit Api(DeviceApiOptions options)
      : m_options(std::move(options)),
        m_preview(KivdeviceRunner(m_options.programDir / "kivdevice", m_options.root)),
        m_import(KivdeviceRunner(m_options.programDir / "kivdevice", m_options.root,
                                 kImportWallLimit)) {}

  HttpResponse Command(const HttpRequest& request) {
    std::optional<std::vector<std::string>> words = CommandWords(request);
    if (!words) {
      return ErrorReply(400, "expected {\"args\": [\"command\", ...]}");
    }
    if (!kPageCommands.contains(words->front())) {
      return ErrorReply(403, "command not offered: " + words->front());
    }
    if (words->front() == "clock" && words->size() > 1 && (*words)[1] == "next") {
      return ErrorReply(403, "clock next runs a preview: POST /api/clock/next");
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

  // The bytes of a file the page uploaded, added in one transaction by a
  // kivdevice process of its own: it keeps to the import bounds, so no file
  // holds up this process, its workers or its end. One import at a time;
  // another is turned away rather than left waiting on a worker.
  // Why the device is in its mode. Without a look ahead the device is only
  // read, here; with it, from a process of its own as a preview is, one at
  // a time: the page asks again after every change, and a second copy of
  // the device beside the first would only slow both.
  HttpResponse Why(const HttpRequest& request) {
    std::optional<int64_t> days = NumberOr(request.Param("days"), 7, 0, 366);
    if (!days) {
      return ErrorReply(400, "days: 0 to 366");
    }
    if (*days == 0) {
      return Reply(
          ExplanationJson(ExplainDevice(m_options.root, 0, {}, PreviewExtent::UntilNextSwitch)));
    }
    std::lock_guard lock(m_whyMutex);
    CommandOutput output;
    {
      auto children = HoldChildren();
      std::vector<std::string> words = {"why", "--days", std::to_string(*days), "--json"};
      if (request.Param("timeline") == "1") {
        words.push_back("--timeline");
      }
      output = m_preview(words);
    }
    ReapEndedChildren();
    Json why = Json::parse(output.out, nullptr, false);
    if (output.exitCode != 0 || !why.is_object()) {
      return web::JsonReply(
          500, JsonText(Json{{"error", output.err.empty() ? "the device could not be explained"
                                                          : output.err}}));
    }
    return Reply(why);
  }

  // The clock moved on to the next mode change: the preview that finds it
  // runs on a copy of the device, from a process of its own as `why` does.
  HttpResponse ClockNext(const HttpRequest& request) {
    std::optional<int64_t> days = NumberOr(request.Param("days"), 7, 1, 366);
    if (!days) {
      return ErrorReply(400, "days: 1 to 366");
    }
    std::lock_guard lock(m_whyMutex);
    CommandOutput output;
    {
      auto children = HoldChildren();
      output = m_preview({"clock", "next", "--days", std::to_string(*days)});
    }
    ReapEndedChildren();
    return Reply(Json{{"exitCode", output.exitCode}, {"out", output.out}, {"err", output.err}});
  }

  HttpResponse ImportFile(const HttpRequest& request, const char* store) {
    std::unique_lock lock(m_importMutex, std::try_to_lock);
    if (!lock.owns_lock()) {
      return ErrorReply(409, "another import is running; nothing was imported");
    }
    std::optional<ImportFileCopy> copy = ImportFileCopy::Write(request.body, request.Param("name"));
    if (!copy) {
      return ErrorReply(500, "the file could not be stored for its import; nothing was imported");
    }
    CommandOutput output;
    {
      auto children = HoldChildren();
      output = m_import({store, "import", "--json", copy->path().string()});
    }
    ReapEndedChildren();
    return ImportReply(output);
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
  CommandRunner m_import;
  std::mutex m_commandMutex;
  std::mutex m_importMutex;
  std::mutex m_whyMutex;
};

// What the calendar holds for the coming days, from the device's clock on:
// series expanded, as the programs read it.
HttpResponse Occurrences(const HttpRequest& request) {
  std::optional<int64_t> days = NumberOr(request.Param("days"), kOccurrenceDays, 1, 366);
  if (!days) {
    return ErrorReply(400, "days: 1 to 366");
  }
  std::optional<int64_t> offset = NumberOr(request.Param("offset"), 0, 0, INT32_MAX);
  std::optional<int64_t> limit = NumberOr(request.Param("limit"), kPageRows, 1, kPageRows);
  if (!offset || !limit) {
    return ErrorReply(400, "offset: 0 or more; limit: 1 to " + std::to_string(kPageRows));
  }
  constexpr platform::FileTime kDay = 864'000'000'000;
  platform::FileTime from = em::DeviceNow();
  platform::FileTime to = from + *days * kDay;
  std::optional<std::vector<Occurrence>> list = ListOccurrences(from, to);
  if (!list) {
    return ErrorReply(404, "this device has no calendar");
  }
  size_t first = std::min(list->size(), static_cast<size_t>(*offset));
  size_t end = std::min(list->size(), first + static_cast<size_t>(*limit));
  std::vector<Occurrence> page(list->begin() + static_cast<ptrdiff_t>(first),
                               list->begin() + static_cast<ptrdiff_t>(end));
  return Reply(Json{{"from", em::FormatDeviceTime(from).substr(0, 16)},
                    {"to", em::FormatDeviceTime(to).substr(0, 16)},
                    {"days", *days},
                    {"occurrences", OccurrencesJson(page)},
                    {"next", end < list->size() ? Json(end) : Json(nullptr)}});
}

// The calendar's appointments a page at a time: a calendar of years holds
// hundreds of thousands.
HttpResponse Calendar(const HttpRequest& request) {
  std::optional<int64_t> after = NumberOr(request.Param("after"), 0, 0, INT64_MAX);
  std::optional<int64_t> limit = NumberOr(request.Param("limit"), kPageRows, 1, kPageRows);
  if (!after || !limit) {
    return ErrorReply(400, "after: an appointment id; limit: 1 to " + std::to_string(kPageRows));
  }
  return Reply(CalendarPageJson(*after, static_cast<size_t>(*limit)));
}

// What the last switches changed: read here, nothing run.
HttpResponse Switches(const HttpRequest& request) {
  std::optional<int64_t> last = NumberOr(request.Param("last"), 10, 1, 10'000);
  if (!last) {
    return ErrorReply(400, "last: 1 to 10000");
  }
  return Reply(SwitchReportJson(ReadSwitchReport(static_cast<size_t>(*last))));
}

HttpResponse Journal(const HttpRequest& request) {
  std::optional<int64_t> since = NumberOr(request.Param("since"), 0, 0, INT64_MAX);
  std::optional<int64_t> before = NumberOr(request.Param("before"), 0, 1, INT64_MAX);
  std::optional<int64_t> limit = NumberOr(request.Param("limit"), 2000, 1, kPageRows);
  if (!since || !before || !limit) {
    return ErrorReply(400,
                      "since: a sequence number, 0 or more; before: one above 0; limit: 1 to " +
                          std::to_string(kPageRows));
  }
  JournalFilter filter;
  filter.since = *since;
  filter.before = *before;
  filter.call = request.Param("call");
  filter.process = request.Param("process");
  filter.limit = static_cast<size_t>(*limit);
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

// A mode's built-in picture before any program has drawn it: the page shows
// the current mode's picture from the start.
std::optional<std::vector<uint8_t>> BuiltInModeImage(int id) {
  const int modes = kiv::kLastMode - kiv::kFirstMode + 1;
  if (id >= kiv::kFirstSmallModeImage && id < kiv::kFirstSmallModeImage + modes) {
    return kiv::ModeImagePng(id - kiv::kFirstSmallModeImage + 1, 32);
  }
  if (id >= kiv::kFirstLargeModeImage && id < kiv::kFirstLargeModeImage + modes) {
    return kiv::ModeImagePng(id - kiv::kFirstLargeModeImage + 1, 64);
  }
  return std::nullopt;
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
      stored = BuiltInModeImage(static_cast<int>(*Number(number, 0, 65535)));
    }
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
      {"GET", "/api/calendar", Calendar},
      {"GET", "/api/occurrences", Occurrences},
      {"GET", "/api/contacts", get(ContactsJson)},
      {"GET", "/api/clock", get(ClockJson)},
      {"GET", "/api/registry", get(RegistryJson)},
      {"GET", "/api/journal", Journal},
      {"GET", "/api/preview", [api](const HttpRequest& r) { return api->Preview(r); }, 0,
       web::Lane::Long},
      {"GET", "/api/why", [api](const HttpRequest& r) { return api->Why(r); }, 0, web::Lane::Long},
      {"GET", "/api/switches", Switches},
      {"GET", "/api/processes", get(ProcessesJson)},
      {"GET", "/api/mode", get(CurrentModeJson)},
      {"GET", "/api/ring", get(RingJson)},
      {"GET", "/api/calls", [](const HttpRequest&) { return Reply(CallLogJson(ReadCallLog())); }},
      {"GET", "/api/limits",
       [](const HttpRequest&) {
         return Reply(Json{{"maxUploadBytes", kMaxUploadBytes}});
       }},
      {"GET", "/api/image", [api](const HttpRequest& r) { return api->Image(r); }},
      {"POST", "/api/input", Input},
      {"POST", "/api/command", [api](const HttpRequest& r) { return api->Command(r); }},
      {"POST", "/api/clock/next", [api](const HttpRequest& r) { return api->ClockNext(r); }, 0,
       web::Lane::Long},
      {"POST", "/api/calendar/import",
       [api](const HttpRequest& r) { return api->ImportFile(r, "calendar"); }, kMaxUploadBytes,
       web::Lane::Long},
      {"POST", "/api/contacts/import",
       [api](const HttpRequest& r) { return api->ImportFile(r, "contacts"); }, kMaxUploadBytes,
       web::Lane::Long},
  };
}

}  // namespace emulator
