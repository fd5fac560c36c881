/*
 * Masks code texts by XOR with a key stream of values 0 to 15 and reads them back from a
 * ConfigFile. ReadMaskedCode fetches the raw characters, trims them and hands them to
 * ApplyCodeMask, which takes the key in force from CodeMaskKey. Since the mask is an XOR, the same
 * call masks and unmasks.
 */
#include "common/code_mask.h"

#include <array>
#include <utility>

#include "common/config_file.h"
#include "common/data_paths.h"
#include "common/text.h"

namespace kiv {

namespace {

constexpr size_t kStateSize = 16;
constexpr size_t kKeySize = 4;

}  // namespace

void ApplyCodeMask(std::u16string& text, size_t count, std::u16string_view key) {
  if (key.size() != kKeySize) {
    key = kDefaultCodeMaskKey;
  }
  std::array<unsigned, kStateSize> s{};
  for (unsigned k = 0; k < kStateSize; ++k) {
    s[k] = k;
  }
  unsigned j = 0;
  for (size_t k = 0; k < kStateSize; ++k) {
    j = (j + s[k] + key[k % kKeySize]) % kStateSize;
    std::swap(s[k], s[j]);
  }
  unsigned i = 0;
  j = 0;
  const size_t end = std::min(count, text.size());
  for (size_t p = 0; p < end; ++p) {
    i = (i + 1) % kStateSize;
    j = (j + s[i]) % kStateSize;
    std::swap(s[i], s[j]);
    text[p] = static_cast<char16_t>(text[p] ^ s[(s[i] + s[j]) % kStateSize]);
  }
}

void ApplyCodeMask(std::u16string& text, size_t count) {
  ApplyCodeMask(text, count, CodeMaskKey());
}

std::u16string CodeMaskKey() {
  ConfigFile global;
  global.Open(GlobalConfigPath());
  std::u16string key = global.GetValue(kCodeMaskKeySetting);
  global.Close();
  return key.size() == kKeySize ? key : std::u16string(kDefaultCodeMaskKey);
}

std::u16string ReadMaskedCode(const ConfigFile& file, std::u16string_view lengthKey,
                              std::u16string_view codeKey, ConfigFile::Fallback fallback) {
  const int length = ReadsAs(file.GetValue(lengthKey));
  std::u16string code = length > 0 ? file.GetValue(codeKey, fallback, static_cast<size_t>(length))
                                   : file.GetValue(codeKey, fallback);
  // With a stored length of 9 and a code of 4, the read runs on into the next line; the cut leaves
  // 5 characters, and the last, the closing ">", is dropped.
  if (size_t lineEnd = code.find_first_of(u"\r\n"); length > 0 && lineEnd != code.npos) {
    code.resize(lineEnd);
    if (!code.empty() && code.back() == u'>') {
      code.pop_back();
    }
  }
  // Cut before unmasking: the XOR could turn a zero character into another one and hide the end.
  code.resize(std::min(code.size(), code.find(u'\0')));
  ApplyCodeMask(code, code.size());
  return code;
}

}  // namespace kiv
