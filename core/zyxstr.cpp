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
