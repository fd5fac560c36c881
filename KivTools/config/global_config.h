// Short reads and changes of the global configuration file: each opens the
// file, reads or changes what it names and, for a change, saves it at once.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace kiv {

// One value; empty when it or the file is missing.
std::u16string ReadGlobalValue(std::u16string_view key);

using GlobalValue = std::pair<std::u16string_view, std::u16string_view>;

// Sets the values in one save of the file; false when the save failed.
bool WriteGlobalValues(std::initializer_list<GlobalValue> values);
bool WriteGlobalValue(std::u16string_view key, std::u16string_view value);
bool WriteGlobalValue(std::u16string_view key, int value);

}  // namespace kiv
