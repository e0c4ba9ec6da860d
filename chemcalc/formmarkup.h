// The small inline markup of formula and label texts: groups opened by "^{" (superscript),
// "_{", "%{" or "*{" and closed by "}", two-character codes "|r", "|g", "|b", "|0", "|+",
// "|-", and "$" before a letter. The gross-formula parser turns superscripts into
// parentheses first, then strips the rest.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The markup vocabulary, in its fixed order.
inline constexpr std::array<std::u16string_view, 10> FormulaMarkupTags = {
    u"^{", u"_{", u"%{", u"$", u"|r", u"|g", u"|b", u"|0", u"|+", u"|-"};

// ^{13}C gives (13)C and ^{2+} gives (2+); other groups stay as they are. Nesting is kept
// apart by a stack: ^{a_{b}} gives (a_{b}).
std::u16string MarkupSuperscriptToParens(std::u16string_view Text);

// The text without markup; whether any markup was found. With PosMap, entry i (from 1) of
// the map is the 1-based source position of output character i; entry 0 is unused. Groups
// are tracked by one flag, not a stack: in nested groups only the first "}" is dropped.
bool StripFormulaMarkup(std::u16string_view Text, std::u16string& Out,
                        std::vector<int32_t>* PosMap = nullptr);
std::u16string StripFormulaMarkup(std::u16string_view Text);
