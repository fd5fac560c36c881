#include "KivTools/config/switch_record.h"

#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"
#include "platform/file.h"

namespace kiv {

namespace {

constexpr std::u16string_view kModeKey = u"SwitchTo";
constexpr std::u16string_view kHeldKey = u"HeldByCall";
constexpr std::u16string_view kValuesKey = u"Writes";

SwitchInterruption& Interruption() {
  static SwitchInterruption interruption;
  return interruption;
}

// The global values as "KEY=VALUE/..." (neither holds "=", "/" or ">").
std::u16string JoinValues(const SwitchRecord& record) {
  std::u16string joined;
  for (const auto& [key, value] : record.globalValues) {
    joined += key + u"=" + value + u"/";
  }
  return joined;
}

std::vector<std::pair<std::u16string, std::u16string>> SplitValues(std::u16string_view joined) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  size_t start = 0;
  for (size_t end = joined.find(u'/'); end != std::u16string_view::npos;
       start = end + 1, end = joined.find(u'/', start)) {
    std::u16string_view pair = joined.substr(start, end - start);
    size_t equals = pair.find(u'=');
    if (equals != std::u16string_view::npos) {
      values.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
  }
  return values;
}

}  // namespace

bool WriteSwitchRecord(const SwitchRecord& record) {
  std::u16string text = u"<" + std::u16string(kModeKey) + u" : " + record.mode + u">\n<" +
                        std::u16string(kValuesKey) + u" : " + JoinValues(record) + u">\n<" +
                        std::u16string(kHeldKey) + u" : " + (record.heldByCall ? u"1" : u"0") +
                        u">\n";
  return platform::WriteTextFileInPlace(SwitchRecordPath(), text);
}

std::optional<SwitchRecord> ReadSwitchRecord() {
  ConfigFile file;
  if (!file.Open(SwitchRecordPath())) {
    return std::nullopt;
  }
  SwitchRecord record;
  record.mode = file.GetValue(kModeKey);
  record.globalValues = SplitValues(file.GetValue(kValuesKey));
  record.heldByCall = ReadsAs(file.GetValue(kHeldKey)) == 1;
  return record;
}

bool ClearSwitchRecord() {
  // Emptied, not removed: the next switch writes it in place, one sync
  // instead of a new file's two (and an empty file reads as none).
  return platform::EmptyFile(SwitchRecordPath());
}

void SetSwitchInterruption(SwitchInterruption interruption) {
  Interruption() = std::move(interruption);
}

void ReachSwitchPoint(SwitchPoint point, int index) {
  if (Interruption()) {
    Interruption()(point, index);
  }
}

}  // namespace kiv
