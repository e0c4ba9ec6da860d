// Case-insensitive comparison of UTF-16 text by simple Unicode case folding: one fixed rule,
// independent of the user's locale, so that sort orders agree between builds.
#pragma once
#include <cstdint>
#include <string_view>

// The simple case folding of one code point (itself when it has none).
char32_t SimpleCaseFold(char32_t C);
// Compares the case-folded code points of both texts: -1, 0 or 1; a text that is a prefix
// of the other sorts first.
int32_t CompareFolded(std::u16string_view S1, std::u16string_view S2);
