#include "core/zyxstr.h"

std::u16string ReplaceFirstOccurrences(std::u16string_view S, const std::vector<TStrPair>& Pairs) {
  constexpr size_t npos = std::u16string_view::npos;
  // The first occurrence of every Old, found once at the start.
  std::vector<size_t> found(Pairs.size());
  for (size_t i = 0; i < Pairs.size(); ++i)
    found[i] = Pairs[i].first.empty() ? npos : S.find(Pairs[i].first);
  std::u16string out;
  size_t pos = 0;
  while (true) {
    size_t best = npos;
    for (size_t i = 0; i < Pairs.size(); ++i)
      if (found[i] != npos && found[i] >= pos && (best == npos || found[i] < found[best])) best = i;
    if (best == npos) break;
    out.append(S.substr(pos, found[best] - pos));
    out += Pairs[best].second;
    pos = found[best] + Pairs[best].first.size();
    found[best] = npos;
  }
  out.append(S.substr(pos));
  return out;
}

std::u16string ReplaceFirstOccurrencesEx(std::u16string_view S, const std::vector<TStrPair>& Pairs,
                                         bool) {
  return ReplaceFirstOccurrences(S, Pairs);
}

bool HasNonAsciiChars(std::u16string_view S) {
  for (char16_t c : S)
    if (c > 127) return true;
  return false;
}

namespace {
// Calls Found(start, length) for each word until it answers false.
template <class F>
void ForEachWord(std::u16string_view S, const TCharSet& Delims, F&& Found) {
  size_t i = 0;
  while (i < S.size()) {
    while (i < S.size() && Delims.Contains(S[i])) ++i;
    if (i >= S.size()) break;
    size_t start = i;
    while (i < S.size() && !Delims.Contains(S[i])) ++i;
    if (!Found(start, i - start)) break;
  }
}
} // namespace

int32_t WordCount(std::u16string_view S, const TCharSet& Delims) {
  int32_t n = 0;
  ForEachWord(S, Delims, [&](size_t, size_t) {
    ++n;
    return true;
  });
  return n;
}

std::u16string ExtractWord(int32_t N, std::u16string_view S, const TCharSet& Delims) {
  std::u16string word;
  if (N < 1) return word;
  int32_t n = 0;
  ForEachWord(S, Delims, [&](size_t Start, size_t Len) {
    if (++n < N) return true;
    word.assign(S.substr(Start, Len));
    return false;
  });
  return word;
}

std::u16string TrimControls(std::u16string_view S) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] < 33) ++b;
  while (e > b && S[e - 1] < 33) --e;
  return std::u16string(S.substr(b, e - b));
}
