/*
 * Writes a molecule as one line of text, reads that line back, and writes a single atom as a line
 * of fixed columns. The one-line form has atom runs first, then a bond list, then bracketed groups
 * with the other fields of an atom, for example "C2 O1; Bonds:1-2-1,2-3-2;(N=3,CH=1)". Reading
 * depends on that order: the first section creates the atoms, and the bond and group readers check
 * their 1-based numbers against the atoms that exist by then. Unreadable pieces are skipped one by
 * one, so reading returns a molecule even for empty or damaged text.
 */
#include "molecule/moltext.h"

#include <algorithm>
#include <vector>

#include "core/strnum.h"
#include "core/zyxstr.h"

namespace {

// The stored form numbers atoms with 16 bits.
constexpr int32_t kMaxTextAtoms = 32767;

// The results are views into S, so the text behind S must outlive them. Adjacent separators give
// no entry: "a;;b" yields "a" and "b".
std::vector<std::u16string_view> SplitNonEmpty(std::u16string_view S, char16_t Sep) {
  std::vector<std::u16string_view> r;
  size_t start = 0;
  while (start <= S.size()) {
    size_t end = S.find(Sep, start);
    if (end == std::u16string_view::npos) end = S.size();
    if (end > start) r.push_back(S.substr(start, end - start));
    start = end + 1;
  }
  return r;
}

// Unlike SplitNonEmpty this keeps empty parts, so positions stay meaningful: "1-2--1" split at '-'
// gives "1", "2", "" and "1". The result has at least one entry, even for empty text.
std::vector<std::u16string_view> SplitAll(std::u16string_view S, char16_t Sep) {
  std::vector<std::u16string_view> r;
  size_t start = 0;
  for (;;) {
    size_t end = S.find(Sep, start);
    if (end == std::u16string_view::npos) {
      r.push_back(S.substr(start));
      return r;
    }
    r.push_back(S.substr(start, end - start));
    start = end + 1;
  }
}

// "CL" gives "Cl", "C " gives "C".
std::u16string RunName(std::u16string_view Name) {
  std::u16string s(Name);
  if (s.size() > 1) s[1] = AsciiLowerChar(s[1]);
  return TrimStr(s);
}

std::u16string RealText(float V) { return FloatToStrWidth(-1, -1, V); }

// The first item must be N with an existing atom number, otherwise the whole group is dropped; the
// items after it fill that atom. A comma ends a value, so "LN=a,b" stores "a" and leaves "b" as an
// item with no known key. When a key is repeated, the last readable value stays.
void ReadAtomGroup(TMolecule& M, std::u16string_view Value) {
  if (Value.size() < 2 || Value.front() != u'(' || Value.back() != u')') return;
  TAtom* a = nullptr;
  for (std::u16string_view item : SplitAll(Value.substr(1, Value.size() - 2), u',')) {
    // Without '=', eq is npos: the substr below then takes the whole item as the key, and the
    // value is empty.
    size_t eq = item.find(u'=');
    std::u16string key = AsciiUpperCase(TrimStr(item.substr(0, eq)));
    std::u16string_view val = eq == std::u16string_view::npos ? u"" : item.substr(eq + 1);
    int32_t i = 0;
    double d = 0;
    if (!a) {
      // N counts from 1 in the text while AtomPtr counts from 0, hence the range check here and
      // the i - 1 below.
      if (key != u"N" || !TryParseInt(val, i) || i < 1 || i > M.AtomsCount()) return;
      a = M.AtomPtr(i - 1);
      continue;
    }
    if (key == u"X" || key == u"Y" || key == u"CH" || key == u"ISO" || key == u"VAL" ||
        key == u"RT") {
      // The value is parsed into i first, so an unreadable one leaves the field as it was.
      if (!TryParseInt(val, i)) continue;
      int32_t& field = key == u"X"     ? a->X
                       : key == u"Y"   ? a->Y
                       : key == u"CH"  ? a->Charge
                       : key == u"ISO" ? a->Isotope
                       : key == u"VAL" ? a->Valence
                                       : a->RadicalType;
      field = i;
    } else if (key == u"XR" || key == u"YR" || key == u"ZR") {
      if (!TryParseDouble(val, d, true)) continue;
      float& field = key == u"XR" ? a->Xr : key == u"YR" ? a->Yr : a->Zr;
      field = static_cast<float>(d);
    } else if (key == u"LN") {
      a->LongName = val;
    } else if (key == u"AL") {
      a->AtomLabel = val;
    }
  }
}

// Each item is "atom-atom-code". A bad item is skipped alone, and the rest of the list is still
// read.
void ReadBonds(TMolecule& M, std::u16string_view Value) {
  for (std::u16string_view item : SplitAll(Value, u',')) {
    // The parts below are views into this string, so it has to be a named local that lives through
    // the whole pass.
    const std::u16string trimmed = TrimStr(item);
    std::vector<std::u16string_view> parts = SplitAll(trimmed, u'-');
    // Parts after the third are not looked at. A minus sign before the code therefore makes the
    // third part empty and pushes the digits out of reach.
    if (parts.size() < 3) continue;
    int32_t n1 = 0, n2 = 0, code = 0;
    std::u16string p0 = TrimStr(parts[0]), p1 = TrimStr(parts[1]), p2 = TrimStr(parts[2]);
    if (!TryParseInt(p0, n1) || !TryParseInt(p1, n2) || !TryParseInt(p2, code)) continue;
    if (n1 < 0 || n1 > M.AtomsCount() || n2 < 0 || n2 > M.AtomsCount()) continue;
    M.SetBond(n1, n2, code, true);
  }
}

} // namespace

std::u16string TMolecule::AsString() const {
  std::u16string s;
  for (int32_t n = 1; n <= AtomsCount();) {
    // Neighbouring atoms with equal names are folded into one run: C, C, O becomes "C2 O1". Atom
    // order is kept, because bonds and groups refer to atoms by position.
    int32_t run = n;
    while (run + 1 <= AtomsCount() && AtomOf(run + 1)->Name == AtomOf(n)->Name) ++run;
    if (!s.empty()) s += u' ';
    s += RunName(AtomOf(n)->Name) + IntStr(run - n + 1);
    n = run + 1;
  }
  std::u16string bonds;
  for (int32_t n1 = 1; n1 <= AtomsCount(); ++n1) {
    std::vector<int32_t> partners;
    // A bond is listed from its lower-numbered atom, which also passes over empty entries with
    // number 0. Sorting and removing duplicates makes the text independent of the order of the
    // neighbour entries.
    for (const TNeighbour& e : AtomOf(n1)->NB)
      if (e.N > n1 && e.N <= AtomsCount()) partners.push_back(e.N);
    std::sort(partners.begin(), partners.end());
    partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
    for (int32_t n2 : partners) {
      int32_t code = GetBond(n1, n2);
      // Codes of zero or below are left out; a minus sign would collide with the '-' between the
      // parts.
      if (code <= 0) continue;
      if (!bonds.empty()) bonds += u',';
      bonds += IntStr(n1) + u'-' + IntStr(n2) + u'-' + IntStr(code);
    }
  }
  if (!bonds.empty()) s += u"; Bonds:" + bonds;
  for (int32_t n = 1; n <= AtomsCount(); ++n) {
    const TAtom* a = AtomOf(n);
    std::u16string items;
    auto add = [&](std::u16string_view Key, std::u16string_view Value) {
      if (!items.empty()) items += u',';
      items += Key;
      items += u'=';
      items += Value;
    };
    // Fields that are zero or empty are not written, so reading relies on the values a new atom
    // starts with. An atom with nothing to tell gets no group at all.
    if (a->X) add(u"X", IntStr(a->X));
    if (a->Y) add(u"Y", IntStr(a->Y));
    if (a->Charge) add(u"CH", IntStr(a->Charge));
    if (a->Isotope) add(u"ISO", IntStr(a->Isotope));
    if (a->Xr != 0) add(u"XR", RealText(a->Xr));
    if (a->Yr != 0) add(u"YR", RealText(a->Yr));
    if (a->Zr != 0) add(u"ZR", RealText(a->Zr));
    if (a->Valence) add(u"VAL", IntStr(a->Valence));
    if (!a->LongName.empty()) add(u"LN", a->LongName);
    if (!a->AtomLabel.empty()) add(u"AL", a->AtomLabel);
    if (a->RadicalType) add(u"RT", IntStr(a->RadicalType));
    if (items.empty()) continue;
    s += u";(N=" + IntStr(n) + u"," + items + u")";
  }
  return s;
}

std::unique_ptr<TMolecule> TMolecule::CreateFromString(std::u16string_view asStr) {
  auto m = std::make_unique<TMolecule>();
  // Empty sections vanish, so the first non-empty one is taken as the atom list. For ";;; ;" that
  // is a single blank, which holds no tokens and adds no atoms.
  std::vector<std::u16string_view> words = SplitNonEmpty(asStr, u';');
  if (words.empty()) return m;
  for (std::u16string_view token : SplitNonEmpty(words[0], u' ')) {
    // Walks back over the trailing digits: "Cl12" has d go from 4 to 2, giving the name "Cl" and
    // the count 12. Without digits the count stays 1.
    size_t d = token.size();
    while (d > 0 && IsAsciiDigit(token[d - 1])) --d;
    std::u16string_view rest = token.substr(0, d), digits = token.substr(d);
    int32_t count = 1;
    if (!digits.empty() && (rest.empty() || !TryParseInt(digits, count))) continue;
    // Runs past the stored form's atom limit are ignored like unreadable tokens.
    if (count > kMaxTextAtoms - m->AtomsCount()) continue;
    if (digits.empty())
      m->AddAtom(rest);
    else
      m->AddAtoms(rest, count);
  }
  for (size_t w = 1; w < words.size(); ++w) {
    std::u16string_view word = words[w];
    size_t colon = word.find(u':');
    if (colon != std::u16string_view::npos) {
      std::u16string key = TrimStr(AsciiUpperCase(word.substr(0, colon)));
      // The upper-cased copy is a temporary that lives until ReadBonds returns, which suffices
      // because ReadBonds keeps no views into it.
      if (key == u"BONDS") ReadBonds(*m, AsciiUpperCase(word.substr(colon + 1)));
    } else {
      ReadAtomGroup(*m, TrimStr(word));
    }
  }
  return m;
}

std::u16string TMolecule::GetAtomString(int32_t N) const {
  const TAtom* a = AtomOf(N);
  return a ? Atom2Str(*a) : std::u16string();
}

std::u16string IntToColumn(int32_t Value, int32_t Width) {
  if (Value == 0) {
    if (Width <= 1) return u"0";
    if (Width == 2) return u" 0";
    // Width 5 gives three blanks and "00".
    return RepeatChar(u' ', Width - 2) + u"00";
  }
  return PadLeft(IntStr(Value), Width);
}

int32_t ColumnToInt(std::u16string_view Text, int32_t Start, int32_t Width) {
  // Start is checked first because substr throws when it begins beyond the end. A Width reaching
  // past the end is merely cut short.
  if (Start < 1 || Width < 1 || static_cast<size_t>(Start) > Text.size()) return 0;
  int32_t v = 0;
  return TryParseInt(TrimStr(Text.substr(Start - 1, Width)), v) ? v : 0;
}

// The line opens with 8 columns (3 number, 2 name, 1 hydrogens, 2 charge). Then come 4 per
// neighbour entry, 15 for the coordinates and a constant field, and one letter per entry: 8 + 48 +
// 15 + 12 = 83 with twelve entries. A number wider than its field shifts everything after it.
std::u16string Atom2Str(const TAtom& Atom) {
  std::u16string name = PadRight(Atom.Name, 2).substr(0, 2);
  std::u16string s = IntToColumn(Atom.Num, 3) + name + IntToColumn(Atom.nH, 1) +
                     IntToColumn(Atom.Charge, 2);
  for (const TNeighbour& e : Atom.NB)
    s += IntToColumn(e.N, 3) + IntToColumn(BondOrderCode(e.Conn), 1);
  s += IntToColumn(Atom.X, 5) + IntToColumn(Atom.Y, 5) + u"    0";
  for (const TNeighbour& e : Atom.NB) {
    // An empty entry still gets a character, so the letter at position i belongs to neighbour
    // entry i.
    if (e.N == 0) {
      s += u'.';
      continue;
    }
    switch (BondStereoKind(e.Conn)) {
    case 1: s += u'd'; break;
    case 2: s += u'u'; break;
    case 3:
    case 6: s += u'D'; break;
    case 4:
    case 5: s += u'U'; break;
    default: s += u'-'; break;
    }
  }
  return s;
}
