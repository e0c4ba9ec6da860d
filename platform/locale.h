// The user's locale: decimal separator, short dates, upper case, letters.
//
// The native stand-in uses the C.UTF-8 character tables, "." as the decimal separator and
// the short date form yyyy-mm-dd.
#pragma once
#include <string>
#include <string_view>

namespace plat {

char16_t LocaleDecimalSeparator();
// Month 1..12, Day 1..31.
std::u16string ShortDateText(int Year, int Month, int Day);
std::u16string LocaleUpperCase(std::u16string_view S);
// A letter by the character's Unicode category.
bool CharIsLetter(char16_t C);

} // namespace plat
