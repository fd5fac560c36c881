// A story told through kivdevice only: a fresh device with the real
// programs as its processes; the data files are read and edited on the host
// as a user copying files to the phone would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_device.h"

namespace kiv::test {

class Scenario : public ::testing::Test {
 protected:
  void TearDown() override { m_device.Kivdevice({"poweroff"}); }

  CommandResult Kivdevice(const std::vector<std::string>& args) const {
    return m_device.Kivdevice(args);
  }
  // Runs a command that must succeed; its output.
  std::string Ok(const std::vector<std::string>& args) const {
    CommandResult result = Kivdevice(args);
    EXPECT_EQ(result.exitCode, 0) << args[0] << ": " << result.err;
    return result.out;
  }

  // The host file behind a device path, as kivdevice path names it.
  std::filesystem::path HostFile(const std::string& devicePath) const {
    std::string out = Ok({"path", devicePath});
    return out.substr(0, out.find('\n'));
  }
  static std::string Kivanta(const std::string& name) {
    return "\\Program Files\\Kivanta\\" + name;
  }
  static std::string ModeFile(int mode) {
    return mode == 0 ? Kivanta("KivModes\\KivPhone.txt")
                     : Kivanta("KivModes\\KivMode" + std::to_string(mode) + ".txt");
  }

  std::string Read(const std::string& devicePath) const {
    std::ifstream in(HostFile(devicePath), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& devicePath, const std::string& text) const {
    std::ofstream(HostFile(devicePath), std::ios::binary | std::ios::trunc) << text;
  }

  // A value of a data file (0: the global configuration file).
  std::string Value(int mode, const std::string& key) const {
    std::string text = Read(ModeFile(mode));
    size_t at = text.find("<" + key + " : ");
    if (at == std::string::npos) {
      return "(missing)";
    }
    at += key.size() + 4;
    return text.substr(at, text.find('>', at) - at);
  }
  // Replaces a value; a key the file lacks is added to its block.
  void SetValue(int mode, const std::string& key, const std::string& value) const {
    std::string text = Read(ModeFile(mode));
    std::string entry = "<" + key + " : " + value + ">";
    size_t at = text.find("<" + key + " : ");
    if (at != std::string::npos) {
      text.replace(at, text.find('>', at) + 1 - at, entry);
    } else {
      size_t end = text.find(mode == 0 ? "<\\Kivanta>" : "<\\Mode>");
      ASSERT_NE(end, std::string::npos);
      text.insert(end, "\t" + entry + "\r\n");
    }
    Write(ModeFile(mode), text);
  }

  std::string Mode() const { return Value(0, "DefaultMode"); }
  std::string Hold() const { return Value(0, "SwitchOption"); }

  // Journal lines since the last call that start with the prefix.
  int CountNew(const std::vector<std::string>& lines, std::string_view prefix) const {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
  }

  TestDevice m_device;
};

}  // namespace kiv::test
