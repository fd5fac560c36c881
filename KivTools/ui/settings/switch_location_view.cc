#include "KivTools/ui/settings/switch_location_view.h"

#include <algorithm>

#include "KivTools/config/language.h"
#include "KivTools/config/slash_list.h"
#include "KivTools/switching/cell_switch.h"
#include "KivTools/ui/control_styles.h"
#include "KivTools/ui/dialog_conventions.h"
#include "common/data_paths.h"
#include "common/messages.h"
#include "common/mode_windows.h"
#include "platform/controls.h"

namespace kiv::settings {

namespace {

using platform::Hwnd;

constexpr std::u16string_view kCellLacId = u"CellLacID";
constexpr size_t kLineChars = 148;  // of the 149 a line may hold, its end excluded
constexpr size_t kReportChars = 148;

// The cell key of a report line "%d:%d : %d-%d": after the first ":", then
// from two characters after the next ":".
std::optional<std::u16string> CellKeyOf(std::u16string_view line) {
  // For "16-12 09:30 : 300-400" the first colon is the one in the time, which leaves "30 :
  // 300-400"; the cut after the second gives "300-400".
  size_t first = line.find(u':');
  if (first == std::u16string_view::npos) {
    return std::nullopt;
  }
  line.remove_prefix(first + 1);
  size_t second = line.find(u':');
  if (second == std::u16string_view::npos) {
    return std::nullopt;
  }
  // A line that ends at its second colon has fewer than two characters left: min stops the cut at
  // the end, and the key comes out empty rather than missing.
  line.remove_prefix(std::min(line.size(), second + 2));
  return std::u16string(line);
}

}  // namespace

void SwitchLocationView::Create(const ConfigFile& language) {
  m_available = Add(platform::kListViewClass, u"", kReportList, 10, 80, 136, 100);
  platform::ListViewInsertColumn(m_available, 0, Translate(language, u"Available"),
                                 LayoutScale() * 125);
  m_set = Add(platform::kListViewClass, u"", kReportList, 145, 80, 83, 100);
  platform::ListViewInsertColumn(m_set, 0, Translate(language, u"Set"), LayoutScale() * 81);
  m_clean =
      Add(platform::kButtonClass, Translate(language, u"Clean"), kPushButton, 50, 182, 50, 18);
  m_plus = Add(platform::kButtonClass, u"+", kPushButton, 160, 182, 22, 18);
  m_minus = Add(platform::kButtonClass, u"-", kPushButton, 185, 182, 22, 18);
}

std::vector<LoadStep> SwitchLocationView::LoadSteps() {
  // The cell log is read just before the mode's cells.
  return {{kCellLacId, [this](const ConfigFile& mode) {
             LoadCellLog();
             LoadRules(mode);
           }}};
}

void SwitchLocationView::LoadCellLog() {
  platform::ListViewDeleteAllItems(m_available);
  ConfigFile log;
  if (!log.Open(CellIdFilePath())) {
    return;
  }
  std::vector<std::u16string_view> lines;
  std::u16string_view text = log.Text();
  for (size_t end = text.find(u'\n'); end != std::u16string_view::npos; end = text.find(u'\n')) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (!text.empty()) {
    lines.push_back(text);
  }
  // Past the first line (the "TimeInterval" entry), the newest lines at the top.
  size_t from =
      std::max<size_t>(1, lines.size() > kMaxAvailableRows ? lines.size() - kMaxAvailableRows : 1);
  for (size_t i = from; i < lines.size(); ++i) {
    std::u16string_view line = lines[i];
    // The split was at the line feed, so a CR LF file leaves a carriage return that would
    // otherwise end up in the row and in a key cut from it.
    if (line.ends_with(u'\r')) {
      line.remove_suffix(1);
    }
    platform::ListViewInsertItem(m_available, 0, line.substr(0, kLineChars));
  }
}

void SwitchLocationView::FillRules(const ConfigFile& mode) {
  for (const std::u16string& cell : SlashListEntries(mode.GetValue(kCellLacId))) {
    platform::ListViewInsertItem(m_set, 0, cell);
  }
}

void SwitchLocationView::EmptyRules() {
  platform::ListViewDeleteAllItems(m_set);
}

void SwitchLocationView::AddCell() {
  host().MarkChanged();
  int row = platform::ListViewGetNextItem(m_available, -1, platform::LVNI_SELECTED);
  if (row < 0) {
    return;
  }
  std::u16string line = platform::ListViewGetItemText(m_available, row, 0);
  std::optional<std::u16string> key = CellKeyOf(std::u16string_view(line).substr(0, kReportChars));
  if (!key) {
    return;
  }
  std::vector<std::u16string> set = ColumnTexts(m_set, 0);
  // A cell already in the set stays where it is, and nothing is stored.
  if (std::find(set.begin(), set.end(), *key) != set.end()) {
    return;
  }
  platform::ListViewInsertItem(m_set, 0, SlashListSafe(*key));
  StoreCells();
}

// Each row is closed by a slash, the last one too: 300-400 above 9-9 gives "300-400/9-9/", and an
// empty list stores an empty value.
void SwitchLocationView::StoreCells() const {
  std::u16string value;
  for (const std::u16string& cell : ColumnTexts(m_set, 0)) {
    value += cell + u"/";
  }
  Store(kCellLacId, value);
}

// Keeps the log's first line only, then asks the background window for a
// new cell query. The unsaved-changes flag stays: no mode key changes.
void SwitchLocationView::Clean() {
  TrimCellLog();
  platform::ListViewDeleteAllItems(m_available);
  Hwnd background = FindWindowByTitle(kBackgroundWindowTitle);
  if (background != Hwnd::None) {
    platform::SendMessage(background, KIVM_RESTARTRADIO, 0, 0);
  }
}

bool SwitchLocationView::OnCommand(Hwnd control, uint16_t) {
  if (control == m_plus) {
    ShowStoredRules();
    AddCell();
  } else if (control == m_minus) {
    ShowStoredRules();
    if (platform::ListViewGetNextItem(m_set, -1, platform::LVNI_SELECTED) >= 0) {
      DeleteMarkedRow(m_set);
    }
    StoreCells();
  } else if (control == m_clean) {
    Clean();
  } else {
    return control == m_available || control == m_set;
  }
  return true;
}

}  // namespace kiv::settings
