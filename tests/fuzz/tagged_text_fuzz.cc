// Input: the bytes of a data file, a zero byte, then a script of operations
// (three bytes each) run on that text. Keys come from a list of real keys or
// from slices of the text itself, so that the search hits existing entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "KivTools/config/notification_blocks.h"
#include "common/config_file.h"
#include "platform/codepage.h"

namespace {

using kiv::ConfigFile;

constexpr std::u16string_view kKeys[] = {
    u"Ring Tone", u"Sim Code",     u"SwitchMode", u"LogMessages", u"TimeInterval",
    u"Options",   u"Notification", u"Wave",       u"Mode Name",   u"Reminders",
};

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

class Script {
 public:
  explicit Script(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  bool done() const { return m_at + 3 > m_bytes.size(); }
  uint8_t Next() { return m_bytes[m_at++]; }

 private:
  std::span<const uint8_t> m_bytes;
  size_t m_at = 0;
};

std::u16string PickKey(const ConfigFile& file, uint8_t a, uint8_t b) {
  if (a & 0x80 || file.Text().empty()) {
    return std::u16string(kKeys[a % std::size(kKeys)]);
  }
  const std::u16string& text = file.Text();
  return text.substr((a * 131u + b) % text.size(), b % 24);
}

bool IsPlain(std::u16string_view text) {
  return text.find_first_of(u"<>:") == std::u16string_view::npos;
}

// A missing plain key written with a plain value reads back as that value.
void SetAndCheck(ConfigFile& file, const std::u16string& key, const std::u16string& value) {
  const bool checkable = !key.empty() && IsPlain(key) && IsPlain(value) &&
                         file.Text().find(u"<" + key + u" :") == std::u16string::npos;
  const size_t before = file.Text().size();
  file.SetValue(key, value);
  if (checkable) {
    Check(file.GetValue(key) == value);
    // "<k : v>\n", with a TAB or a second line end.
    const size_t grown = file.Text().size() - before - key.size() - value.size();
    Check(grown == 6 || grown == 7);
  }
}

void RunOne(ConfigFile& file, uint8_t op, uint8_t a, uint8_t b) {
  const std::u16string key = PickKey(file, a, b);
  const std::u16string value = PickKey(file, b, a);
  const int count = file.CountNotifications();
  Check(count >= 0 && static_cast<size_t>(count) <= file.Text().size() / 13);
  switch (op % 7) {
    case 0:
      file.GetValue(key, a & 1 ? ConfigFile::Fallback::Key : ConfigFile::Fallback::Empty, b % 8);
      break;
    case 1:
      SetAndCheck(file, key, value);
      break;
    case 2:
      Check(kiv::GetNotificationBlock(file, count + 1 + b % 3) == kiv::NotificationBlock{});
      kiv::GetNotificationBlock(file, b % (count + 2));
      break;
    case 3: {
      const size_t before = file.Text().size();
      kiv::ReadOrAddNotification(file, key, value);
      Check(file.Text().size() >= before);
      break;
    }
    case 4:
      kiv::SetNotificationValues(file, {key, a * 1000 - b, b, value});
      break;
    case 5:
      file.AppendText(value);
      break;
    default:
      file.GetValue(key, ConfigFile::Fallback::Key, 0);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  size_t zero = 0;
  while (zero < input.size() && input[zero] != 0) {
    ++zero;
  }
  ConfigFile file;
  file.AppendText(platform::MultiByteToWide(input.first(zero)));
  Script script(input.subspan(zero < input.size() ? zero + 1 : zero));
  for (int steps = 0; !script.done() && steps < 64; ++steps) {
    uint8_t op = script.Next();
    uint8_t a = script.Next();
    uint8_t b = script.Next();
    RunOne(file, op, a, b);
  }
  return 0;
}
