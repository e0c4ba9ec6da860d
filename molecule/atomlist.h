// Query atom-list texts: "[C,N,O]" stands for any of the elements, "not[C,N,O]" for any
// other; "Q" and "A" (also "Q+", "A~" and the like) are the generic query atoms. Element
// symbols are checked against the element table.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <type_traits>

#include "core/dynarrays.h"
#include "core/strcoll.h"

// At most this many symbols are read from one list.
inline constexpr int32_t MaxAtomListSymbols = 254;

// The element symbols of the text, spelt as the table spells them (upper case when
// UpperCase), appended to Symbols; false when a word is no element or is hydrogen, or, when
// Bracketed, a bracket is missing ("not" anywhere is dropped first).
bool AtomListSymbols(std::u16string_view Text, bool Bracketed, bool UpperCase,
                     TDynStringArray& Symbols);
// A bracketed list of at least one element.
bool IsAtomListText(std::u16string_view Text);
bool IsGenericQueryAtomText(std::u16string_view Text);
// Exactly "Q" or "A" followed by "+" or "~".
bool IsSuffixedGenericQueryAtom(std::u16string_view Text);
bool IsNegatedAtomList(std::u16string_view Text);
// "[" the trimmed texts joined by "," "]", with "not" in front when Negated.
std::u16string MakeAtomListText(std::span<const std::u16string> List, bool Negated);

// The same over string collections (TStringColl keeps its sorted order, TStrColl the
// order of adding): the symbols are added to List, or List is emptied, items there before
// included, when the text is no atom list.
template <class TStrs>
bool ParseAtomListText(std::u16string_view Text, bool Bracketed, TStrs& List, bool UpperCase) {
  TDynStringArray symbols;
  if (!AtomListSymbols(Text, Bracketed, UpperCase, symbols)) {
    List.FreeAll();
    return false;
  }
  for (const auto& sym : symbols) {
    if constexpr (requires { List.Add(std::u16string_view(sym)); })
      List.Add(std::u16string_view(sym));
    else
      List.Insert(std::u16string_view(sym));
  }
  return true;
}

template <class TStrs>
std::u16string MakeAtomListText(const TStrs* List, bool Negated) {
  TDynStringArray texts;
  if (List)
    for (int32_t i = 0; i < List->Count(); ++i) {
      decltype(auto) v = const_cast<TStrs*>(List)->At(i);
      if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(v)>>)
        texts.push_back(v ? *v : std::u16string());
      else
        texts.push_back(v);
    }
  return MakeAtomListText(std::span<const std::u16string>(texts), Negated);
}
