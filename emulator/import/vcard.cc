/*
 * Reads the bytes of a vCard file into cards with decoded properties. The text becomes UTF-8 when
 * a byte order mark calls for it, is cut into physical lines and unfolded into logical ones;
 * ParseVCards then follows BEGIN and END by depth and parses the lines of the outer card. Values
 * are decoded from quoted-printable and their character set but keep their backslash escapes.
 * UnescapeText resolves those for a single text, SplitComponents for a value with several parts.
 */
#include "emulator/import/vcard.h"
#include "emulator/base/ascii_text.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/codepage.h"

namespace emulator {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // Only the text is put in upper case, so the prefix has to be given in upper case.
  return text.size() >= prefix.size() && AsciiUpper(text.substr(0, prefix.size())) == prefix;
}

// "home.BEGIN:VCARD" without its group, which names nothing a card needs.
std::string_view WithoutGroup(std::string_view line) {
  size_t nameEnd = line.find_first_of(":;");
  // Searches no further than the name, so the dot in "NOTE:a.b" is not taken for the end of a
  // group.
  size_t dot = line.substr(0, nameEnd).find('.');
  return dot == std::string_view::npos ? line : line.substr(dot + 1);
}

// Files written by Windows programs may be UTF-16 with a byte order mark.
std::string ToUtf8Text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    return std::string(bytes.substr(3));
  }
  bool little = bytes.starts_with("\xFF\xFE");
  if (!little && !bytes.starts_with("\xFE\xFF")) {
    return std::string(bytes);
  }
  std::u16string wide;
  // Takes two bytes at a time: 41 00 in little-endian order and 00 41 in big-endian both give "A".
  // An odd byte at the end is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    auto low = static_cast<unsigned char>(bytes[little ? i : i + 1]);
    auto high = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
    wide.push_back(static_cast<char16_t>(high << 8 | low));
  }
  return platform::WideToMultiByte(wide);
}

// Physical lines without their line ends.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    // Blank lines are kept as empty entries, so that an index plus one is still the line number in
    // the file. The views point into `text`, which has to outlive them.
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      break;
    }
    size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') {
      ++next;
    }
    text.remove_prefix(next);
  }
  return lines;
}

// The position of the first `what` outside double quotes.
size_t FindUnquoted(std::string_view text, char what) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // A quote that is not closed hides the rest of the text from the search.
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (text[i] == what && !quoted) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::vector<std::string_view> SplitUnquoted(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t at = FindUnquoted(text, separator); at != std::string_view::npos;
       at = FindUnquoted(text, separator)) {
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  // The rest after the last separator is a part too, so the result has at least one entry, even
  // for empty text; ParseProperty relies on that for header[0].
  parts.push_back(text);
  return parts;
}

std::string Unquote(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return std::string(text);
}

// One line after unfolding, with the number, counted from 1, of the physical line it begins on;
// error messages name that number.
struct LogicalLine {
  int number = 0;
  std::string text;
};

bool IsQuotedPrintable(std::string_view line) {
  size_t colon = FindUnquoted(line, ':');
  // Looks at the header alone, so the words inside a value do not count, and finds both the bare
  // form and ENCODING=QUOTED-PRINTABLE.
  return AsciiUpper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Folded lines joined: a line that begins with a blank continues the one
// before (the blank dropped), and a quoted-printable value that ends with
// "=" goes on in the next line.
std::vector<LogicalLine> Unfold(const std::vector<std::string_view>& lines) {
  std::vector<LogicalLine> logical;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!logical.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      logical.back().text += line.substr(1);
      continue;
    }
    LogicalLine& current = logical.emplace_back(LogicalLine{static_cast<int>(i) + 1, ""});
    current.text = line;
    // Asked once: a header whose quote never closes would be read again
    // for every line joined.
    bool quotedPrintable = current.text.ends_with('=') && IsQuotedPrintable(current.text);
    // With a quoted-printable header, "ab=", "cd=" and "ef" become "abcdef". Lines taken here skip
    // the folding test above, so a blank at their start stays part of the value.
    while (quotedPrintable && current.text.ends_with('=') && i + 1 < lines.size()) {
      current.text.pop_back();
      current.text += lines[++i];
    }
  }
  return logical;
}

std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // "=E9" becomes the single byte E9. An equals sign without two hex digits after it is copied
    // as it stands.
    if (text[i] == '=' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Bytes of a named character set to UTF-8; none when iconv does not know
// the set or the bytes do not fit it.
std::optional<std::string> Convert(std::string_view bytes, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    return std::nullopt;
  }
  std::string in(bytes);
  // Four bytes of room for each input byte, and four more so that the buffer is not empty for
  // empty input. If the result did not fit, iconv would report an error and the function return
  // none.
  std::string out(in.size() * 4 + 4, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  // Closed before the result is checked, so that the failure path releases it too.
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) {
    return std::nullopt;
  }
  out.resize(out.size() - outLeft);
  return out;
}

std::string DecodeValue(const VCardProperty& property, std::string_view raw) {
  std::string value(raw);
  // Quoted-printable goes first, because the character set describes the bytes it yields, not
  // their "=XX" spelling.
  for (const auto& [name, param] : property.params) {
    if (name == "ENCODING" && AsciiUpper(param) == "QUOTED-PRINTABLE") {
      value = DecodeQuotedPrintable(value);
    }
  }
  for (const auto& [name, param] : property.params) {
    if (name == "CHARSET" && AsciiUpper(param) != "UTF-8") {
      if (std::optional<std::string> converted = Convert(value, AsciiUpper(param))) {
        return *converted;
      }
    }
  }
  // No (known) character set: UTF-8 when the bytes are, else Windows-1252.
  return platform::WideToMultiByte(platform::MultiByteToWide(value));
}

void AddParam(VCardProperty& property, std::string_view param) {
  size_t equals = FindUnquoted(param, '=');
  if (equals == std::string_view::npos) {
    std::string bare = AsciiUpper(param);
    // vCard 2.1 allows values without a name: "TEL;HOME" is stored as TYPE HOME,
    // "NOTE;QUOTED-PRINTABLE" as ENCODING.
    bool encoding = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" ||
                    bare == "7BIT" || bare == "B";
    property.params.emplace_back(encoding ? "ENCODING" : "TYPE", bare);
    return;
  }
  std::string name = AsciiUpper(param.substr(0, equals));
  for (std::string_view item : SplitUnquoted(param.substr(equals + 1), ',')) {
    std::string value = Unquote(item);
    if (name == "TYPE") {
      // Split a second time for the quoted form: TYPE="home,voice" passes the outer split whole
      // and, once unquoted, gives HOME and VOICE, just as TYPE=home,voice does. Types are stored
      // in upper case, other values as written.
      for (std::string_view type : SplitUnquoted(value, ',')) {
        property.params.emplace_back(name, AsciiUpper(type));
      }
    } else {
      property.params.emplace_back(name, value);
    }
  }
}

std::optional<VCardProperty> ParseProperty(std::string_view line) {
  // The first colon outside quotes ends the header, so a quoted parameter may contain colons.
  size_t colon = FindUnquoted(line, ':');
  if (colon == std::string_view::npos) {
    return std::nullopt;  // base64 lines that were not folded, and junk
  }
  std::vector<std::string_view> header = SplitUnquoted(line.substr(0, colon), ';');
  VCardProperty property;
  std::string_view name = header[0];
  // "item1.TEL" gives the group "item1" and the name "TEL".
  if (size_t dot = name.find('.'); dot != std::string_view::npos) {
    property.group = std::string(name.substr(0, dot));
    name.remove_prefix(dot + 1);
  }
  property.name = AsciiUpper(name);
  for (size_t i = 1; i < header.size(); ++i) {
    AddParam(property, header[i]);
  }
  // Comes after the parameters, because DecodeValue reads ENCODING and CHARSET from them.
  property.value = DecodeValue(property, line.substr(colon + 1));
  return property;
}

}  // namespace

// Compares exactly, so `type` has to be in upper case, as AddParam stores it.
bool VCardProperty::HasType(std::string_view type) const {
  return std::any_of(params.begin(), params.end(),
                     [&](const auto& p) { return p.first == "TYPE" && p.second == type; });
}

bool VCardProperty::HasParam(std::string_view paramName) const {
  return std::any_of(params.begin(), params.end(),
                     [&](const auto& p) { return p.first == paramName; });
}

// Returns the first property of that name, which has to be given in upper case. The pointer leads
// into `properties` and does not survive a change that moves its elements.
const VCardProperty* VCard::Find(std::string_view propertyName) const {
  auto found = std::find_if(properties.begin(), properties.end(),
                            [&](const VCardProperty& p) { return p.name == propertyName; });
  return found == properties.end() ? nullptr : &*found;
}

std::vector<VCard> ParseVCards(std::string_view bytes) {
  std::string text = ToUtf8Text(bytes);
  std::vector<VCard> cards;
  int depth = 0;  // 1 inside a card, more inside a nested one
  for (const LogicalLine& line : Unfold(SplitLines(text))) {
    std::string_view content = line.text;
    while (!content.empty() && (content.back() == ' ' || content.back() == '\t')) {
      content.remove_suffix(1);
    }
    if (content.empty()) {
      continue;
    }
    bool begins = StartsWithNoCase(WithoutGroup(content), "BEGIN:VCARD");
    bool ends = StartsWithNoCase(WithoutGroup(content), "END:VCARD");
    if (depth == 0) {
      if (!begins) {
        // Text before the first card means that this is no vCard file; once a card has been read,
        // stray lines between cards are skipped.
        if (cards.empty()) {
          throw VCardError("not a vCard file: line " + std::to_string(line.number) +
                           " is not BEGIN:VCARD");
        }
        continue;
      }
      cards.push_back(VCard{line.number, {}, 0});
      depth = 1;
    } else if (begins) {
      // Deeper lines pass none of the later tests except BEGIN and END, so a nested card's name or
      // numbers do not end up in the outer card.
      ++depth;
      ++cards.back().nestedCards;
    } else if (ends) {
      --depth;
    } else if (depth == 1) {
      std::optional<VCardProperty> property = ParseProperty(content);
      if (!property) {
        continue;
      }
      if (property->name != "AGENT") {
        cards.back().properties.push_back(std::move(*property));
        continue;
      }
      // 2.1 writes the nested card from AGENT: on and ends it on a line of
      // its own; 3.0 keeps it escaped in the one value.
      std::string agent = AsciiUpper(property->value);
      if (agent.starts_with("BEGIN:VCARD")) {
        ++cards.back().nestedCards;
        // For "AGENT:BEGIN:VCARD" the depth rises to 2, and the nested END:VCARD brings it back to
        // 1. When the value itself holds END:VCARD the depth stays. AGENT is not stored among the
        // properties in either case.
        depth += agent.find("END:VCARD") == std::string::npos ? 1 : 0;
      }
    }
  }
  if (cards.empty()) {
    throw VCardError("not a vCard file: it holds no BEGIN:VCARD");
  }
  // Names the line of the outer card, even if the END that is lacking belongs to a card nested in
  // it.
  if (depth > 0) {
    throw VCardError("the file is truncated: the card that begins on line " +
                     std::to_string(cards.back().line) + " has no END:VCARD");
  }
  return cards;
}

std::string UnescapeText(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      char next = value[++i];
      // An escaped line break becomes a blank, so the result stays on one line; other escapes lose
      // their backslash, and "\," gives ",". A lone backslash at the end is kept.
      out.push_back(next == 'n' || next == 'N' ? ' ' : next);
    } else {
      out.push_back(value[i]);
    }
  }
  return out;
}

std::vector<std::string> SplitComponents(std::string_view value) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      // Copies an escape with its backslash, so that an escaped semicolon does not split.
      // Unescaping has to wait until the parts are known: "a\;b;c,d" gives "a;b" and "c d".
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == ';') {
      parts.emplace_back();
    } else if (value[i] == ',') {
      parts.back().push_back(' ');
    } else {
      parts.back().push_back(value[i]);
    }
  }
  for (std::string& part : parts) {
    part = UnescapeText(part);
  }
  return parts;
}

}  // namespace emulator
