/*
 * Parses the line-based text that describes a device into a Profile. LoadProfile finds the file by
 * name and ParseProfile runs a Parser over its text, which splits each line into words and calls
 * the handler for the first one. Handlers add to one growing profile, so order counts: a value
 * belongs to the latest key, and a program to start must already be listed as a file. Bad input
 * throws a ParseError inside the parser and leaves as the error text of the ProfileLoad.
 */
#include "emulator/setup/profile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "common/text.h"
#include "emulator/setup/sound_files.h"
#include "platform/codepage.h"
#include "platform/emulated/storage/registry_text.h"
#include "platform/process.h"

namespace emulator {

namespace {

using Words = std::vector<std::u16string>;

// The first text has depth 0 and may be followed by eight levels of includes. The limit also ends
// a profile that includes itself.
constexpr int kMaxIncludeDepth = 8;

struct ParseError {
  std::string message;
  bool located = false;  // already prefixed with "file:line: "
};

std::string Utf8(std::u16string_view text) {
  return platform::WideToMultiByte(text);
}

// Accepts a word only if all of it is a number. "0x1F" gives 31, as both digits after the prefix
// are used; "12ab" fails because stoll stops after two of four characters. "0x-5" is refused by
// the sign check, while a bare "0x" and a number too large for 64 bits make stoll throw.
std::optional<int64_t> ParseInteger(std::u16string_view word) {
  std::string text = Utf8(word);
  if (text.empty()) {
    return std::nullopt;
  }
  bool hex = text.starts_with("0x") || text.starts_with("0X");
  size_t used = 0;
  try {
    int64_t value = std::stoll(hex ? text.substr(2) : text, &used, hex ? 16 : 10);
    if (used != text.size() - (hex ? 2 : 0) || (hex && text[2] == '-')) {
      return std::nullopt;
    }
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

int64_t Integer(std::u16string_view word, int64_t low, int64_t high) {
  std::optional<int64_t> value = ParseInteger(word);
  if (!value || *value < low || *value > high) {
    throw ParseError{"'" + Utf8(word) + "' is not a number from " + std::to_string(low) + " to " +
                     std::to_string(high)};
  }
  return *value;
}

// Low byte first, then a two-byte terminator: "A" becomes 41 00 00 00, and an empty text still
// gives two bytes.
std::vector<uint8_t> StringData(std::u16string_view text) {
  std::vector<uint8_t> data;
  for (char16_t c : text) {
    data.push_back(static_cast<uint8_t>(c & 0xFF));
    data.push_back(static_cast<uint8_t>(c >> 8));
  }
  data.insert(data.end(), {0, 0});
  return data;
}

class Parser {
 public:
  Parser(std::filesystem::path dir, int depth) : m_dir(std::move(dir)), m_depth(depth) {}

  // Parses text into the profile built so far; a ParseError names the line.
  void Parse(std::string_view text, std::string_view source) {
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      try {
        Line(line);
      } catch (const ParseError& error) {
        // An error from an included file already names its own file and line. Passing it on
        // unchanged keeps the innermost place instead of adding the include line in front.
        if (error.located) {
          throw;
        }
        throw ParseError{std::string(source) + ":" + std::to_string(number) + ": " + error.message,
                         true};
      }
    }
  }

  // Moves the profile out, so call it last.
  Profile Take() { return std::move(m_profile); }

 private:
  using Handler = void (Parser::*)(const Words&);
  // The word limits count the directive itself, so {2, 2} means exactly one argument.
  struct Directive {
    size_t minWords;
    size_t maxWords;
    Handler handler;
  };

  void Line(std::string_view line) {
    // The files are read in binary and getline removes only the newline, so a CRLF file leaves a
    // carriage return here.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    // Lines may be indented. A '#' starts a comment only as the first character after the blanks;
    // further on it is part of the line.
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') {
      return;
    }
    Words words = platform::SplitCommandLine(platform::MultiByteToWide(line));
    // Names match exactly, so "Key" is unknown.
    static const std::map<std::u16string, Directive> kDirectives = {
        {u"include", {2, 2, &Parser::Include}}, {u"oem", {2, 2, &Parser::Oem}},
        {u"screen", {4, 4, &Parser::Screen}},   {u"key", {3, 3, &Parser::Key}},
        {u"dword", {3, 3, &Parser::Dword}},     {u"sz", {3, 3, &Parser::Sz}},
        {u"binary", {3, 3, &Parser::Binary}},   {u"dir", {2, 2, &Parser::Dir}},
        {u"file", {3, 5, &Parser::File}},       {u"start", {2, 2, &Parser::Start}},
        {u"run", {3, 3, &Parser::Run}},         {u"calendar", {2, 2, &Parser::Calendar}}};
    auto found = kDirectives.find(words[0]);
    if (found == kDirectives.end()) {
      throw ParseError{"unknown directive '" + Utf8(words[0]) + "'"};
    }
    const Directive& directive = found->second;
    // Handlers index into words without checking, and rely on this test.
    if (words.size() < directive.minWords || words.size() > directive.maxWords) {
      throw ParseError{"wrong number of words for '" + Utf8(words[0]) + "'"};
    }
    (this->*directive.handler)(words);
  }

  void Include(const Words& words) {
    if (m_depth >= kMaxIncludeDepth) {
      throw ParseError{"includes nest too deep"};
    }
    std::string name = Utf8(words[1]) + ".profile";
    std::ifstream in(m_dir / name, std::ios::binary);
    if (!in) {
      throw ParseError{"cannot read included " + (m_dir / name).string()};
    }
    std::stringstream text;
    text << in.rdbuf();
    Parser nested(m_dir, m_depth + 1);
    // The nested parser continues the same profile and hands it back. A value line after the
    // include can thus belong to the last key of the included file, and a start line can name a
    // file listed there.
    nested.m_profile = std::move(m_profile);
    nested.Parse(text.str(), name);
    m_profile = nested.Take();
  }

  void Calendar(const Words& words) {
    if (words[1] != u"on" && words[1] != u"off") {
      throw ParseError{"calendar takes on or off"};
    }
    m_profile.pocketOutlook = words[1] == u"on";
  }

  void Oem(const Words& words) { m_profile.oemInfo = Utf8(words[1]); }

  void Screen(const Words& words) {
    m_profile.screenWidth = static_cast<int>(Integer(words[1], 1, 8192));
    m_profile.screenHeight = static_cast<int>(Integer(words[2], 1, 8192));
    m_profile.screenDpi = static_cast<int>(Integer(words[3], 1, 1000));
  }

  // Opens a new entry even when the same key came before; the value lines that follow go into this
  // one.
  void Key(const Words& words) {
    std::optional<platform::Hive> hive = platform::emulated::ParseHive(Utf8(words[1]));
    if (!hive) {
      throw ParseError{"unknown hive '" + Utf8(words[1]) + "' (HKCU or HKLM)"};
    }
    m_profile.keys.push_back(ProfileKey{*hive, words[2], {}});
  }

  void AddValue(const std::u16string& name, platform::RegType type, std::vector<uint8_t> data) {
    if (m_profile.keys.empty()) {
      throw ParseError{"a value before any 'key' line"};
    }
    m_profile.keys.back().values.push_back(ProfileValue{name, {type, std::move(data)}});
  }

  void Dword(const Words& words) {
    // The range covers signed and unsigned spellings: -1 and 4294967295 both become FF FF FF FF.
    // Bytes are stored low first, so 300 (0x12C) is 2C 01 00 00.
    auto value = static_cast<uint32_t>(Integer(words[2], INT32_MIN, UINT32_MAX));
    AddValue(words[1], platform::RegType::Dword,
             {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)});
  }

  void Sz(const Words& words) { AddValue(words[1], platform::RegType::Sz, StringData(words[2])); }

  void Binary(const Words& words) {
    std::optional<std::vector<uint8_t>> bytes = platform::emulated::ParseHexBytes(Utf8(words[2]));
    if (!bytes) {
      throw ParseError{"'" + Utf8(words[2]) + "' is not pairs of hex digits"};
    }
    AddValue(words[1], platform::RegType::Binary, std::move(*bytes));
  }

  void Dir(const Words& words) { m_profile.files.push_back(ProfileFile{words[1], true, {}}); }

  void File(const Words& words) {
    const std::u16string& kind = words[2];
    std::vector<uint8_t> bytes;
    // The count includes the directive, path and kind, so a tone with its two numbers has five
    // words. A known kind with the wrong count falls through to the error below.
    if (kind == u"tone" && words.size() == 5) {
      bytes = MakeToneWave(static_cast<int>(Integer(words[3], 20, 4000)),
                           static_cast<int>(Integer(words[4], 1, 10000)));
    } else if (kind == u"midi" && words.size() == 4) {
      bytes = MakeMidiNote(static_cast<int>(Integer(words[3], 0, 127)));
    } else if (kind == u"text" && words.size() == 4) {
      std::string text = Utf8(words[3]);
      bytes.assign(text.begin(), text.end());
    } else {
      throw ParseError{"file kinds: tone HZ MS, midi NOTE, text TEXT"};
    }
    m_profile.files.push_back(ProfileFile{words[1], false, std::move(bytes)});
  }

  void Start(const Words& words) {
    // Letter case is ignored and directories do not count. Only lines read so far are searched, so
    // the file line must come first.
    auto isFile = [&](const ProfileFile& file) {
      return !file.directory && kiv::ToLower(file.path) == kiv::ToLower(words[1]);
    };
    if (std::none_of(m_profile.files.begin(), m_profile.files.end(), isFile)) {
      throw ParseError{"start: " + Utf8(words[1]) + " is no file of the profile"};
    }
    m_profile.startPrograms.push_back(words[1]);
  }

  void Run(const Words& words) {
    const std::string program = Utf8(words[2]);
    // The program name is later joined to the folder of built programs. Without slashes,
    // backslashes and dots it can only name an entry directly in that folder, not something like
    // "../other".
    if (!kiv::ToLower(words[1]).ends_with(u".exe") || program.empty() ||
        program.find_first_of("/\\.") != std::string::npos) {
      throw ParseError{"run: PATH.exe and the name of a built program"};
    }
    m_profile.runPrograms.push_back(ProfileProgram{words[1], program});
  }

  std::filesystem::path m_dir;
  int m_depth;
  Profile m_profile;
};

}  // namespace

std::filesystem::path ProfileDir() {
  return KIV_PROFILE_DIR;
}

ProfileLoad LoadProfile(std::string_view name, const std::filesystem::path& dir) {
  std::string file = std::string(name) + ".profile";
  // A slash is refused so that the name cannot lead to another folder.
  if (name.empty() || name.find('/') != std::string_view::npos) {
    return {std::nullopt, "'" + std::string(name) + "' is not a profile name"};
  }
  std::ifstream in(dir / file, std::ios::binary);
  if (!in) {
    return {std::nullopt, "no profile '" + std::string(name) + "' in " + dir.string()};
  }
  std::stringstream text;
  text << in.rdbuf();
  // The file name goes along as the source, so errors read like "standard.profile:12: ...".
  return ParseProfile(text.str(), file, dir);
}

// Here dir serves only to find included files. After an error the half-built profile is dropped
// and just the text is returned.
ProfileLoad ParseProfile(std::string_view text, std::string_view source,
                         const std::filesystem::path& dir) {
  Parser parser(dir, 0);
  try {
    parser.Parse(text, source);
  } catch (const ParseError& error) {
    return {std::nullopt, error.message};
  }
  return {parser.Take(), {}};
}

}  // namespace emulator
