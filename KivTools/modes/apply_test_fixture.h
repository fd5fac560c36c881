// A device after its first start, with logging on, a frozen clock and
// helpers to write mode files and watch the background window.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KivTools/config/data_files.h"
#include "common/config_file.h"
#include "common/data_paths.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/window.h"
#include "tests/support/test_device.h"

namespace kiv::test {

using Entries = std::initializer_list<std::pair<std::u16string_view, std::u16string_view>>;

// 5 March, 07:04:09: the header line reads "5-3 7:4:9".
inline constexpr platform::SystemTime kStartTime{2026, 3, 4, 5, 7, 4, 9, 0};

// Joins the test device, the log mark and an optional background window. A test changes the
// default text of mode 3, writes it to a file, applies it and then reads NewLog or m_received.
class ApplyFixture : public ::testing::Test {
 protected:
  // Logging must be switched on before a test applies anything, and the mark is taken last, so
  // that setup leaves nothing in NewLog.
  void SetUp() override {
    CreateDataFiles();
    ConfigFile log;
    log.Open(EventLogPath());
    log.SetValue(u"LogMessages", u"1");
    log.Save();
    FreezeClock(platform::SystemTimeToFileTime(kStartTime));
    m_logBefore = ReadLog();
  }

  // The window's procedure holds a pointer to this fixture, so the window must go before the
  // fixture's members do.
  void TearDown() override {
    if (m_background != platform::Hwnd::None) {
      platform::DestroyWindow(m_background);
    }
  }

  static void FreezeClock(platform::FileTime time) {
    test::TestDevice::FreezeClock(platform::FileTimeToSystemTime(time));
  }

  // Mode 3's default text with some values changed (or added) and some keys
  // taken out.
  static std::u16string ModeText(Entries changes,
                                 std::initializer_list<std::u16string_view> removed = {}) {
    ConfigFile mode;
    mode.AppendText(DefaultModeText(3));
    for (auto [key, value] : changes) {
      mode.SetValue(key, value);
    }
    std::u16string text = mode.CopyText();
    for (std::u16string_view key : removed) {
      // The " : " belongs to the search: without it "BatteryTimeout" would also match
      // "BatteryTimeoutAC".
      const size_t start = text.find(u"\t<" + std::u16string(key) + u" : ");
      if (start != std::u16string::npos) {
        // Takes the newline along, so no blank line stays behind.
        text.erase(start, text.find(u'\n', start) + 1 - start);
      }
    }
    return text;
  }

  // Every gate off.
  static constexpr std::u16string_view kGates[] = {
      u"EnableVolume",  u"EnableRing",         u"EnableNotifs",
      u"EnableRadioBT", u"Enablesound",        u"EnableProgramRun",
      u"EnablePower",   u"EnableBckLightBatt", u"EnableBckLightAC"};
  static std::u16string GatesOffText(Entries changes) {
    ConfigFile mode;
    mode.AppendText(DefaultModeText(3));
    for (std::u16string_view gate : kGates) {
      mode.SetValue(gate, u"0");
    }
    // The changes come after the gates, so a test can switch single groups back on.
    for (auto [key, value] : changes) {
      mode.SetValue(key, value);
    }
    return mode.CopyText();
  }

  // Returns the path so that a caller can write the file and keep its name in one statement.
  static std::u16string WriteMode(std::u16string_view path, std::u16string_view text) {
    EXPECT_TRUE(platform::SaveTextFile(path, text));
    return std::u16string(path);
  }

  std::string ReadLog() const {
    std::ifstream in(m_device.HostPath(EventLogPath()), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    // Drops carriage returns, so expected texts can use plain "\n". m_logBefore is read the same
    // way, which keeps its length valid as an offset.
    std::erase(text, '\r');
    return text;
  }
  // What the log gained since the fixture was set up.
  std::string NewLog() const { return ReadLog().substr(m_logBefore.size()); }

  // A background window that records every message it gets and runs
  // onMessage for each.
  void OpenBackgroundWindow(std::function<void()> onMessage = {}) {
    platform::WindowParams params;
    params.className = u"Dialog";
    // The driver finds the window by this title; with another one no message would arrive.
    params.title = u"KivWnd";
    params.proc = [this, onMessage](platform::Hwnd, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam) -> platform::LResult {
      // Lower numbers are the system's own messages, such as those sent on creation, and would
      // spoil the exact comparisons.
      if (message >= platform::WM_USER) {
        // Recorded before the callback runs, so the callback already sees the message in the list.
        m_received.push_back({message, wParam, lParam});
        if (onMessage) {
          onMessage();
        }
      }
      return 0;
    };
    m_background = platform::CreateWindow(std::move(params));
    ASSERT_NE(m_background, platform::Hwnd::None);
  }

  struct Received {
    uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
    // Lets ElementsAre compare whole messages.
    bool operator==(const Received&) const = default;
  };

  // Declared first, so it is built before the other members and destroyed after them; SetUp
  // already needs it for the data files and the clock.
  TestDevice m_device;
  std::string m_logBefore;
  platform::Hwnd m_background = platform::Hwnd::None;
  std::vector<Received> m_received;
};

}  // namespace kiv::test
