// String utilities.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TStrPair = std::pair<std::u16string, std::u16string>;

// Replaces the first occurrence of each Old by its New in one left-to-right pass; an
// occurrence that starts inside an Old already replaced is skipped.
std::u16string ReplaceFirstOccurrences(std::u16string_view S, const std::vector<TStrPair>& Pairs);
// The same; the flag changes nothing.
std::u16string ReplaceFirstOccurrencesEx(std::u16string_view S, const std::vector<TStrPair>& Pairs,
                                         bool Flag);
