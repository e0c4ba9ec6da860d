/*
 * Reads an alias from left to right with one position that each step moves on: mass, symbol,
 * hydrogens, and then a charge that has to use up the rest. Text left over after the hydrogens
 * thus ends in Charge, which turns it down, and so "OMe" and "CO2H" are not taken for one atom.
 */
#include "chemfiles/atomalias.h"

#include "core/zyxstr.h"
#include "molecule/elements.h"

namespace {

constexpr int32_t kMaxAliasNumber = 999;

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

// Digits at P; -1 for none or a number past kMaxAliasNumber.
int32_t Number(std::u16string_view T, size_t& P) {
  if (P >= T.size() || !IsDigit(T[P])) return -1;
  int32_t n = 0;
  while (P < T.size() && IsDigit(T[P])) {
    n = n * 10 + (T[P++] - u'0');
    // Checked after each digit, so n never passes 9999 and a long run of digits cannot overflow.
    if (n > kMaxAliasNumber) return -1;
  }
  return n;
}

// A charge written from P to the end: signs repeated, or a count before or after one sign.
std::optional<int32_t> Charge(std::u16string_view T) {
  if (T.empty()) return 0;
  // One pair of parentheses is taken off, once: "(+)(+)" becomes "+)(+" and fails below.
  if (T.size() >= 2 && T.front() == u'(' && T.back() == u')') T = T.substr(1, T.size() - 2);
  if (T.empty()) return std::nullopt;
  const auto sign = [](char16_t C) { return C == u'+' ? 1 : C == u'-' ? -1 : 0; };
  size_t p = 0;
  const int32_t before = Number(T, p);
  if (p >= T.size() || sign(T[p]) == 0) return std::nullopt;
  const int32_t s = sign(T[p]);
  size_t q = p;
  while (q < T.size() && T[q] == T[p]) ++q;
  const int32_t repeated = int32_t(q - p);
  const int32_t after = Number(T, q);
  // The size of the charge may be given in one way only: "--2" repeats the sign and counts too,
  // "2+2" counts twice, and a count of zero is no charge.
  if (q != T.size() || (repeated > 1 && (before >= 0 || after >= 0)) || (before >= 0 && after >= 0) ||
      before == 0 || after == 0)
    return std::nullopt;
  // An absent count is -1, so "2-" gives -2 from before, "+2" gives 2 from after and "++" gives 2
  // from the repeats.
  return s * (before > 0 ? before : after > 0 ? after : repeated);
}

} // namespace

std::optional<TAtomAlias> ParseAtomAlias(std::u16string_view Text) {
  const std::u16string_view t = TrimView(Text);
  TAtomAlias a;
  size_t p = 0;
  if (p < t.size() && IsDigit(t[p])) {
    a.Mass = Number(t, p);
    if (a.Mass <= 0) return std::nullopt;
  }
  if (p >= t.size() || t[p] < u'A' || t[p] > u'Z') return std::nullopt;
  // A lower-case letter always joins the symbol, so "Co" is looked up whole, while "CO" gives C
  // and leaves "O" to be refused as a charge.
  size_t len = p + 1 < t.size() && t[p + 1] >= u'a' && t[p + 1] <= u'z' ? 2 : 1;
  std::u16string_view symbol = t.substr(p, len);
  a.Element = ElementOfSymbol(symbol, true);
  // A one-letter element before a lower-case letter is no symbol ("Cx").
  if (!a.Element) return std::nullopt;
  p += len;
  if (symbol == u"D" || symbol == u"T") {
    // D and T bring their own mass, so "13D" contradicts itself.
    if (a.Mass != 0) return std::nullopt;
    a.Mass = symbol == u"D" ? 2 : 3;
    a.Element = ElementOfSymbol(u"H", true);
  }
  if (p < t.size() && t[p] == u'H') {
    ++p;
    a.Hydrogens = p < t.size() && IsDigit(t[p]) ? Number(t, p) : 1;
    if (a.Hydrogens < 0) return std::nullopt;
  }
  const std::optional<int32_t> charge = Charge(t.substr(p));
  if (!charge) return std::nullopt;
  a.Charge = *charge;
  return a;
}
