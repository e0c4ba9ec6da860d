/*
 * Keeps an ordered list of UTF-16 texts and tells one listener about changes. A method that alters
 * the items finishes its work before it calls Changed, so the handler sees the new state. Lookup,
 * sorting and sorted insertion share one case-folding comparison and therefore agree on which
 * texts are equal.
 */
#include "gui/vcl/classes.h"

#include <algorithm>

#include <stdexcept>

#include "containers/casefold.h"
#include "platform/codepage.h"

void TStringList::Changed() {
  if (OnChange) OnChange(*this);
}

void TStringList::Add(std::u16string S) {
  FItems.push_back(std::move(S));
  Changed();
}

void TStringList::Insert(int32_t Index, std::u16string S) {
  // Index equal to Count() is valid and appends.
  if (Index < 0 || Index > Count()) throw std::out_of_range("TStringList::Insert");
  FItems.insert(FItems.begin() + Index, std::move(S));
  Changed();
}

void TStringList::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) throw std::out_of_range("TStringList::Delete");
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TStringList::Assign(const TStringList& Source) { Assign(Source.FItems); }

void TStringList::Assign(std::span<const std::u16string> Source) {
  FItems.assign(Source.begin(), Source.end());
  Changed();
}

int32_t TStringList::InsertSorted(std::u16string S) {
  // The binary search needs a list already in CompareFolded order; after plain Add calls, Sort has
  // to run first.
  auto it = std::upper_bound(FItems.begin(), FItems.end(), S, [](const auto& A, const auto& B) {
    return CompareFolded(A, B) < 0;
  });
  const auto at = static_cast<int32_t>(it - FItems.begin());
  Insert(at, std::move(S));
  return at;
}

void TStringList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const auto& A, const auto& B) { return CompareFolded(A, B) < 0; });
  Changed();
}

int32_t TStringList::IndexOf(std::u16string_view S) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (CompareFolded(FItems[i], S) == 0) return i;
  return -1;
}

std::vector<uint8_t> TStringList::SaveToUtf16() const {
  std::vector<uint8_t> out{0xFF, 0xFE};
  auto put = [&](char16_t c) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  };
  for (const std::u16string& s : FItems) {
    for (char16_t c : s) put(c);
    put(u'\r');
    put(u'\n');
  }
  return out;
}

bool TStringList::LoadFrom(std::span<const uint8_t> Bytes) {
  std::u16string text;
  if (Bytes.size() >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xFE) {
    if (Bytes.size() % 2 != 0) return false;
    for (size_t i = 2; i < Bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(Bytes[i] | Bytes[i + 1] << 8));
  } else {
    text = plat::AnsiToWide(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
  }
  // The lines are gathered apart from FItems, which is replaced in one step once all are read.
  std::vector<std::u16string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise count as a second line end and add an
    // empty line.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Text after the last line end is a line of its own. A final line end adds no empty one, so
  // saved texts without line ends inside them load back in the same number.
  if (start < text.size()) lines.push_back(text.substr(start));
  FItems = std::move(lines);
  Changed();
  return true;
}
