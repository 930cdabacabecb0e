// UTF-16 and UTF-8 conversions for the platform's own use (host paths, database keys).
#pragma once

#include <string>
#include <string_view>

namespace lumo::platform::detail {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// Length of a NUL-terminated 16-bit string; 0 for null.
std::size_t Length16(const char16_t* text);
// Simple case folding of the Latin, Greek and Cyrillic ranges, as the registry and
// the file system compare names.
char16_t FoldCase(char16_t c);
std::u16string FoldCase(std::u16string_view text);

}  // namespace lumo::platform::detail
