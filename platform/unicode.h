// UTF-8 and UTF-16 conversions of our own; ill-formed input becomes U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace plat {

std::string Utf16ToUtf8(std::u16string_view s);
std::u16string Utf8ToUtf16(std::string_view s);
// Equal when the letters A to Z are taken without regard to case; other characters as
// they are.
bool SameTextAscii(std::u16string_view a, std::u16string_view b);
// Widens 7-bit text (source literals, numbers); bytes above 0x7F become U+FFFD.
std::u16string AsciiToUtf16(std::string_view s);

} // namespace plat
