#pragma once
// Conversions between the UTF-8 bytes of source files and the UTF-16 text the parser reads.

#include <string>
#include <string_view>

namespace lanternmoth {

/// Decodes UTF-8, replacing each invalid sequence (maximal subpart) with U+FFFD.
std::u16string utf8ToUtf16(std::string_view bytes);
/// Encodes UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

} // namespace lanternmoth
