/*
 * Reads, recognises and builds query atom-list texts such as "not[C,N]". AtomListSymbols does the
 * parsing by stripping the "not" and the brackets and looking each word up in the element table,
 * and IsAtomListText rests on it.
 */
#include "molecule/atomlist.h"

#include "core/zyxstr.h"
#include "molecule/elements.h"

namespace {

// The first "not" in any ASCII case; npos when none.
size_t FindNot(std::u16string_view Text) { return AsciiUpperCase(Text).find(u"NOT"); }

} // namespace

bool AtomListSymbols(std::u16string_view Text, bool Bracketed, bool UpperCase,
                     TDynStringArray& Symbols) {
  std::u16string s(Text);
  if (Bracketed) {
    // "not[C,N]" becomes "[C,N]" here and "C,N" once both brackets are gone.
    if (size_t n = FindNot(s); n != std::u16string::npos) s.erase(n, 3);
    size_t open = s.find(u'[');
    if (open == std::u16string::npos) return false;
    s.erase(open, 1);
    size_t close = s.rfind(u']');
    if (close == std::u16string::npos) return false;
    s.erase(close, 1);
  }
  const TCharSet delims(u" ,.;");
  TDynStringArray found;
  // Words are numbered from 1. Reading stops at the limit, so words beyond it are not checked
  // either.
  for (int32_t w = 1; static_cast<int32_t>(found.size()) < MaxAtomListSymbols; ++w) {
    std::u16string word = ExtractWord(w, s, delims);
    if (word.empty()) break;
    int32_t i = ElementIndexOfSymbol(word, false);
    // Hydrogen, the table's first row, cannot stand in a list.
    if (i <= 0) return false;
    std::u16string symbol = RightTrim(ElementTable->Item(i)->Name);
    found.push_back(UpperCase ? AsciiUpperCase(symbol) : symbol);
  }
  // Appended only after every word read has passed, so a failure leaves Symbols as it was.
  Symbols.insert(Symbols.end(), found.begin(), found.end());
  return true;
}

bool IsAtomListText(std::u16string_view Text) {
  if (IsBlankStr(Text)) return false;
  TDynStringArray symbols;
  // "[]" parses without error but yields no symbols, hence the second test.
  return AtomListSymbols(Text, true, false, symbols) && !symbols.empty();
}

bool IsSuffixedGenericQueryAtom(std::u16string_view Text) {
  return Text.size() == 2 && (Text[0] == u'Q' || Text[0] == u'A') &&
         (Text[1] == u'+' || Text[1] == u'~');
}

bool IsGenericQueryAtomText(std::u16string_view Text) {
  // Case matters here, and one trailing blank is accepted.
  if (Text == u"Q" || Text == u"A" || Text == u"Q " || Text == u"A ") return true;
  return IsSuffixedGenericQueryAtom(Text);
}

bool IsNegatedAtomList(std::u16string_view Text) { return FindNot(Text) != std::u16string::npos; }

// An empty list gives "[]", which IsAtomListText does not accept.
std::u16string MakeAtomListText(std::span<const std::u16string> List, bool Negated) {
  std::u16string s = Negated ? u"not[" : u"[";
  for (size_t i = 0; i < List.size(); ++i) {
    if (i > 0) s += u',';
    s += TrimStr(List[i]);
  }
  return s + u']';
}
