// String utilities.
#pragma once
#include <cstdint>
#include <initializer_list>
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

// A set of 8-bit character codes; a character above 255 is never a member.
class TCharSet {
public:
  TCharSet() = default;
  TCharSet(std::initializer_list<char16_t> Chars) {
    for (char16_t c : Chars) Include(c);
  }
  void Include(char16_t C) {
    if (C < 256) FBits[C >> 6] |= uint64_t(1) << (C & 63);
  }
  bool Contains(char16_t C) const { return C < 256 && (FBits[C >> 6] >> (C & 63)) & 1; }

private:
  uint64_t FBits[4] = {};
};

// Some character has a code above 127.
bool HasNonAsciiChars(std::u16string_view S);
// Words are maximal runs of characters outside Delims.
int32_t WordCount(std::u16string_view S, const TCharSet& Delims);
// The N-th word (1-based); empty when N < 1 or there are fewer words.
std::u16string ExtractWord(int32_t N, std::u16string_view S, const TCharSet& Delims);
// Without leading and trailing characters below 33.
std::u16string TrimControls(std::u16string_view S);
