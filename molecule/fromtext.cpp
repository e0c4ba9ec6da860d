#include "molecule/fromtext.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "core/clock.h"
#include "core/gmstream.h"
#include "core/strcoll.h"
#include "core/zyxrootdir.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "platform/files.h"
#include "platform/unicode.h"
#include "resources/molecule_ids.h"

namespace {

constexpr int32_t MaxSubStrResult = 254; // results stay below 255 characters
constexpr int32_t MaxOpenedBonds = 12;
constexpr int32_t MaxGroupCarbons = 255; // a larger count is read as a repeat number
constexpr int32_t NoEnteringBond = 4;
// Every open bracket holds at least one atom, so a label nested deeper than the atom limit
// can never be read; the reader stops there instead of recursing on.
constexpr int32_t MaxLabelNesting = MaxFromTextAtoms;
constexpr std::u16string_view GroupName = u"X ";
constexpr std::u16string_view RAtomName = u"R ";

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }
bool IsHalogenName(std::u16string_view N) {
  return N == u"F " || N == u"CL" || N == u"BR" || N == u"I " || N == u"AT";
}
bool IsOpening(char16_t c) { return c == u'(' || c == u'[' || c == u'{'; }
bool IsClosing(char16_t c) { return c == u')' || c == u']' || c == u'}'; }

size_t DigitsEnd(std::u16string_view T, size_t P) {
  while (P < T.size() && IsAsciiDigit(T[P])) ++P;
  return P;
}

// The length of the label's smallest part at P as the reader takes it: a number, a quoted
// symbol, an upper-case letter with the lower-case one after it, or one character.
size_t UnitLength(std::u16string_view T, size_t P) {
  if (IsAsciiDigit(T[P])) return DigitsEnd(T, P) - P;
  if (IsQuote(T[P])) {
    size_t e = P;
    while (e < T.size() && IsQuote(T[e])) ++e;
    while (e < T.size() && !IsQuote(T[e])) ++e;
    while (e < T.size() && IsQuote(T[e])) ++e;
    return e - P;
  }
  return IsAsciiUpper(T[P]) && P + 1 < T.size() && IsAsciiLower(T[P + 1]) ? 2 : 1;
}

// ---- The label's units ----

// One unit of a label as chemists write it: an atom with its charge, hydrogens and count
// (a hydrogen written before its atom, "HN", made its own) and the atoms written on it
// ("SO2", "C(O)" where it has no hydrogens written; "CF3"), a bracketed group with its count, a rule's formula, or a "-".
struct TLabelUnit {
  enum TKind { Atom, Group, Rule, Sep } Kind = Atom;
  std::u16string Text;  // as read forward
  std::u16string Inner; // a group's content
  std::u16string Count; // a group's or rule's count
  bool Hydrogens = false; // an atom with hydrogens written
  bool Counted = false;   // an atom with a count
  std::u16string Symbol;  // an atom's element symbol as written
  int32_t Pendants = 0;   // 1: O or S written on it; 2: halogens
};

bool IsWrittenHalogen(std::u16string_view S) {
  return S == u"F" || S == u"Cl" || S == u"Br" || S == u"I" || S == u"At";
}
bool IsWrittenChalcogen(std::u16string_view S) { return S == u"O" || S == u"S"; }

// The label's top-level units; false for a text that does not split (a bond prefix, a number
// first, brackets that do not close). Ways: how a label written from the left may mean its
// text (TSplitWays).
enum TSplitWays : uint32_t {
  // Hydrogens between O or S and the next atom are the next atom's ("OHC", "HOH2C").
  swHydrogensOfNext = 1,
  // A single O or S written last is an atom of its own, the attachment ("Cl3CO").
  swLastOwn = 2,
};
bool SplitUnits(std::u16string_view T, std::vector<TLabelUnit>& Out, uint32_t Ways = 0) {
  const bool hydrogensOfNext = (Ways & swHydrogensOfNext) != 0;
  std::vector<TLabelUnit> raw;
  size_t p = 0;
  while (p < T.size()) {
    const char16_t c = T[p];
    TLabelUnit u;
    size_t e = p + 1;
    if (c == RuleStartMark) {
      while (e < T.size() && T[e] != RuleEndMark) ++e;
      if (e == T.size()) return false;
      u.Kind = TLabelUnit::Rule;
      u.Inner = std::u16string(T.substr(p + 1, e - p - 1));
      ++e;
      const size_t d = DigitsEnd(T, e);
      u.Count = std::u16string(T.substr(e, d - e));
      e = d;
      u.Text = u.Inner + u.Count;
    } else if (IsOpening(c)) {
      int32_t depth = 1;
      while (e < T.size() && depth > 0) {
        if (IsOpening(T[e])) ++depth;
        else if (IsClosing(T[e])) --depth;
        ++e;
      }
      if (depth > 0) return false;
      u.Kind = TLabelUnit::Group;
      u.Inner = std::u16string(T.substr(p + 1, e - p - 2));
      const size_t d = DigitsEnd(T, e);
      u.Count = std::u16string(T.substr(e, d - e));
      u.Text = std::u16string(T.substr(p, d - p));
      e = d;
    } else if (c == u'-') {
      u.Kind = TLabelUnit::Sep;
      u.Text = u"-";
    } else if (c == u'=' || c == u'%' || c == u'*' || IsAsciiDigit(c) || IsClosing(c) ||
               c == RuleEndMark) {
      return false;
    } else {
      e = p + UnitLength(T, p);
      u.Symbol = std::u16string(T.substr(p, e - p));
      if (c == u'C' && e == p + 1 && e < T.size() && IsAsciiDigit(T[e])) {
        // A carbon group (C2H5, C6H4, C6) stays whole.
        e = DigitsEnd(T, e);
        if (e < T.size() && T[e] == u'H') e = DigitsEnd(T, e + 1);
        u.Symbol.clear();
        u.Hydrogens = true;
      } else {
        if (e < T.size() && (T[e] == u'+' || T[e] == u'~')) e = DigitsEnd(T, e + 1);
        if (c != u'H' && e < T.size() && T[e] == u'H') {
          const size_t h = DigitsEnd(T, e + 1);
          // After O or S, whose hydrogens are written after them ("OHC" is "CHO").
          const bool ofNext = hydrogensOfNext && IsWrittenChalcogen(u.Symbol) &&
                              h < T.size() && IsAsciiUpper(T[h]) && T[h] != u'H';
          if (!ofNext) {
            e = h;
            u.Hydrogens = true;
          }
        }
        const size_t d = DigitsEnd(T, e);
        u.Counted = d > e;
        e = d;
      }
      u.Text = std::u16string(T.substr(p, e - p));
    }
    raw.push_back(std::move(u));
    p = e;
  }
  // A hydrogen written before a single atom is that atom's: "HN", "H2C", "HO".
  for (size_t i = 0; i + 1 < raw.size(); ++i) {
    TLabelUnit& h = raw[i];
    TLabelUnit& next = raw[i + 1];
    if (h.Kind != TLabelUnit::Atom || h.Symbol != u"H" || next.Kind != TLabelUnit::Atom ||
        next.Symbol.empty() || next.Symbol == u"H" || next.Hydrogens || next.Counted)
      continue;
    next.Text += u"H" + h.Text.substr(1);
    next.Hydrogens = true;
    raw.erase(raw.begin() + std::ptrdiff_t(i)); // the atom is at i now, and no hydrogen
  }
  // O and S, or halogens, written after an atom hang on it.
  for (size_t k = 0; k < raw.size(); ++k) {
    TLabelUnit& u = raw[k];
    TLabelUnit* host = Out.empty() ? nullptr : &Out.back();
    const bool hostOk = host && host->Kind == TLabelUnit::Atom && !host->Symbol.empty() &&
                        host->Symbol != u"H" && host->Symbol != u"O" &&
                        !IsWrittenHalogen(host->Symbol) && !host->Counted;
    int32_t kind = 0;
    if (u.Kind == TLabelUnit::Atom && !u.Hydrogens && u.Text.find_first_of(u"+~") == u.Text.npos) {
      if (IsWrittenChalcogen(u.Symbol)) kind = 1;
      else if (IsWrittenHalogen(u.Symbol)) kind = 2;
    } else if (u.Kind == TLabelUnit::Group && u.Count.empty()) {
      std::u16string_view in = u.Inner;
      if (!in.empty() && in.front() == u'=') in.remove_prefix(1);
      if (IsWrittenChalcogen(in)) kind = 1;
    }
    // An O or S hangs only on an atom without hydrogens ("SO2", not "CH3O"); halogens on any.
    const bool ownLast = (Ways & swLastOwn) != 0 && k + 1 == raw.size() && kind == 1 &&
                         u.Kind == TLabelUnit::Atom && !u.Counted;
    if (hostOk && kind != 0 && (host->Pendants == 0 || host->Pendants == kind) &&
        (kind == 2 || !host->Hydrogens) && !ownLast) {
      host->Text += u.Text;
      host->Pendants = kind;
      continue;
    }
    Out.push_back(std::move(u));
  }
  return true;
}

// The units in reverse order, as text; Deep: the content of bracketed groups reversed too
// (no deeper than a label can be read).
std::u16string Reversed(const std::vector<TLabelUnit>& Units, bool Deep,
                        uint32_t Ways = 0, int32_t Depth = 0) {
  std::u16string r;
  for (auto it = Units.rbegin(); it != Units.rend(); ++it) {
    if (Deep && it->Kind == TLabelUnit::Group && Depth < MaxLabelNesting) {
      std::vector<TLabelUnit> inner;
      if (SplitUnits(it->Inner, inner, Ways) && !inner.empty()) {
        r += it->Text.front();
        r += Reversed(inner, true, Ways, Depth + 1);
        r += it->Text.substr(it->Text.size() - it->Count.size() - 1);
        continue;
      }
    }
    r += it->Kind == TLabelUnit::Rule ? RuleStartMark + it->Inner + RuleEndMark + it->Count
                                      : it->Text;
  }
  return r;
}

std::u16string WithoutMarks(std::u16string_view T) {
  std::u16string r;
  for (char16_t c : T)
    if (c != RuleStartMark && c != RuleEndMark) r += c;
  return r;
}

// A sign written before or after a label ("CO2-", "NMe3+", "-O2C") put on an atom: on the
// last one when the text ends with an atom ("COO~", "N+H3"), else on the first ("N+(CH3)3").
// Empty when the text has no atom to carry it.
std::u16string WithCharge(std::u16string_view T, char16_t Sign) {
  std::vector<TLabelUnit> units;
  if (!SplitUnits(T, units) || units.empty()) return {};
  auto charged = [&](const std::u16string& Atom) -> std::u16string {
    // Symbol, then the charge; a count leaves the charge on the last copy.
    size_t e = UnitLength(Atom, 0);
    if (Atom.size() > e && (Atom[e] == u'+' || Atom[e] == u'~')) return {};
    std::u16string head = Atom.substr(0, e), rest = Atom.substr(e);
    size_t h = 0;
    if (!rest.empty() && rest[0] == u'H') h = DigitsEnd(rest, 1);
    const std::u16string hyd = rest.substr(0, h), count = rest.substr(h);
    const std::u16string one = head + Sign + hyd;
    if (count.empty() || count.find_first_not_of(u"0123456789") != count.npos) return one + count;
    const int32_t n = std::stoi(plat::Utf16ToUtf8(count));
    std::u16string r;
    for (int32_t k = 1; k < n; ++k) r += head + hyd;
    return r + one;
  };
  // The last unit's last atom: an atom unit without atoms written on it.
  TLabelUnit& last = units.back();
  if (last.Kind == TLabelUnit::Atom && !last.Symbol.empty() && last.Pendants == 0) {
    last.Text = charged(last.Text);
    if (last.Text.empty()) return {};
  } else if (last.Kind == TLabelUnit::Atom && last.Pendants == 1) {
    // "CO2", "SO3": the charge on the last O or S written on the atom.
    const size_t at = last.Text.find_last_of(u"OS");
    if (at == last.Text.npos || at == 0) return {};
    const std::u16string c = charged(last.Text.substr(at));
    if (c.empty()) return {};
    last.Text = last.Text.substr(0, at) + c;
  } else {
    auto first = std::find_if(units.begin(), units.end(), [](const TLabelUnit& U) {
      return U.Kind == TLabelUnit::Atom && !U.Symbol.empty();
    });
    if (first == units.end()) return {};
    const size_t e = UnitLength(first->Text, 0);
    if (first->Text.size() > e && (first->Text[e] == u'+' || first->Text[e] == u'~')) return {};
    first->Text.insert(e, 1, Sign);
  }
  std::u16string r;
  for (const TLabelUnit& u : units)
    r += u.Kind == TLabelUnit::Rule ? RuleStartMark + u.Inner + RuleEndMark + u.Count : u.Text;
  return r;
}

// ---- EXPAND.TXT ----

std::mutex RulesLock;
std::unique_ptr<TSubStrings> Rules;

std::u16string WithSep(std::u16string Dir) {
  if (!Dir.empty() && Dir.back() != u'\\' && Dir.back() != u'/') Dir += plat::PathDelim;
  return Dir;
}

// ---- Atoms read from the text ----

struct TTextAtom {
  std::u16string Name;
  int32_t Charge = 0;
  int32_t Elem = 0;     // element index, or a negative group code
  int32_t Carbons = 0;  // carbon count of a group
  int32_t WrittenH = 0; // hydrogens written after the symbol
  int32_t Enter = 0;    // required entering bond code; 0 free
  int32_t Symm = 0;     // same position in repeated copies of a group
  int32_t Copy = 0;     // which flushed copy the atom belongs to
  int32_t Host = -1;    // the atom this one was written after ("S" of "SO2"); -1 none
};
// A host not yet known: the atom before the pending item.
constexpr int32_t HostOfPending = -2;
using TTextAtoms = std::vector<TTextAtom>;

int32_t GroupValence(int32_t Code) {
  switch (Code) {
  case -2:
  case -5: return 2;
  case -6: return 3;
  case -7: return 6;
  default: return 1;
  }
}

class TTextReader {
public:
  explicit TTextReader(std::u16string_view Text) : T(Text) {}

  // False on any error.
  bool Read(TTextAtoms& Out) {
    size_t p = 0;
    return ReadLevel(p, Out) && p >= T.size();
  }

private:
  std::u16string_view T;
  int32_t CurSymm = 1, ParSymm = 1;
  int32_t Depth = 0; // open brackets
  bool LastWasAtom = false; // the item just flushed was one atom of the text

  // A decimal number at P, stopping with false beyond Bound.
  bool Number(size_t& P, int32_t Bound, int32_t& N) const {
    N = 0;
    if (P >= T.size() || !IsAsciiDigit(T[P])) return false;
    while (P < T.size() && IsAsciiDigit(T[P])) {
      N = N * 10 + (T[P++] - u'0');
      if (N > Bound) return false;
    }
    return true;
  }

  // Flushes Pending N times. Hosts inside Pending are relative to it; PendingHost is the
  // host (in Out) of atoms marked HostOfPending.
  bool Flush(TTextAtoms& Pending, TTextAtoms& Out, int32_t N, int32_t& PendingHost) {
    if (Pending.empty()) return true;
    // Refused before any copy is made.
    if (Out.size() + size_t(N) * Pending.size() > size_t(MaxFromTextAtoms)) return false;
    for (int32_t k = 0; k < N; ++k) {
      const int32_t base = int32_t(Out.size());
      for (TTextAtom a : Pending) {
        a.Copy = ParSymm;
        if (a.Host == HostOfPending) a.Host = PendingHost;
        else if (a.Host >= 0) a.Host += base;
        Out.push_back(std::move(a));
      }
      ++ParSymm;
    }
    Pending.clear();
    PendingHost = -1;
    return true;
  }

  bool ReadLevel(size_t& P, TTextAtoms& Out) {
    TTextAtoms pending;
    int32_t pendingHost = -1;
    bool pendingIsAtom = false; // the pending item is one atom read from the text
    auto flush = [&](int32_t N) {
      if (pending.empty()) return true;
      const bool atom = pendingIsAtom;
      if (!Flush(pending, Out, N, pendingHost)) return false;
      pendingIsAtom = false;
      LastWasAtom = atom;
      return true;
    };
    while (P < T.size()) {
      const char16_t c = T[P];
      if (c == u'-') {
        if (!flush(1)) return false;
        LastWasAtom = false;
        ++P;
      } else if (c >= u'1' && c <= u'9') {
        int32_t n = 0;
        if (pending.empty() || !Number(P, MaxFromTextAtoms, n)) return false;
        if (!flush(n)) return false;
      } else if (c == u'(' || c == u'[' || c == u'{') {
        if (!flush(1) || Depth >= MaxLabelNesting) return false;
        const bool afterAtom = LastWasAtom && !Out.empty();
        ++P;
        TTextAtoms group;
        ++Depth;
        LastWasAtom = false;
        const bool read = ReadLevel(P, group);
        --Depth;
        if (!read) return false;
        if (group.size() > 1)
          for (TTextAtom& a : group)
            if (a.Symm == 0) a.Symm = CurSymm++;
        // One atom in brackets after an atom ("C(O)", "S(=O)") is written on that atom.
        if (group.size() == 1 && afterAtom) {
          group[0].Host = HostOfPending;
          pendingHost = int32_t(Out.size()) - 1;
        }
        pending = std::move(group);
        LastWasAtom = false;
      } else if (c == u')' || c == u']' || c == u'}') {
        ++P;
        return flush(1);
      } else {
        if (!flush(1)) return false;
        const bool afterAtom = LastWasAtom && !Out.empty();
        TTextAtom a;
        if (!ReadAtom(P, a)) return false;
        if (afterAtom) {
          a.Host = HostOfPending;
          pendingHost = int32_t(Out.size()) - 1;
        }
        pending.push_back(std::move(a));
        pendingIsAtom = true;
      }
    }
    return flush(1);
  }

  bool ReadGroup(size_t& P, TTextAtom& A) const {
    size_t q = P + 1;
    int32_t n = 0, m = 0;
    if (!Number(q, MaxGroupCarbons, n)) return false;
    int32_t code = 0;
    if (q < T.size() && T[q] == u'H') {
      size_t r = q + 1;
      if (n >= 2 && Number(r, MaxGroupCarbons * 2 + 1, m)) code = CarbonGroupCode(n, m);
      q = r;
    } else if (n == 6) {
      code = -7;
    }
    if (code == 0) return false;
    A.Name = std::u16string(GroupName);
    A.Elem = code;
    A.Carbons = n;
    A.Enter = bcSingle;
    P = q;
    return true;
  }

  bool ReadAtom(size_t& P, TTextAtom& A) const {
    if (T[P] == u'C' && ReadGroup(P, A)) return true;
    int32_t prefix = 0;
    if (T[P] == u'=') prefix = bcDouble;
    else if (T[P] == u'%' || T[P] == u'*') prefix = bcTriple;
    if (prefix) ++P;
    if (P >= T.size() || !ElementTable) return false;
    int32_t ind = -1;
    auto quote = [](char16_t c) { return c == u'"' || c == u'\''; };
    if (quote(T[P])) {
      while (P < T.size() && quote(T[P])) ++P;
      size_t e = P;
      while (e < T.size() && !quote(T[e])) ++e;
      if (e == T.size() || e == P || e - P > 2) return false;
      ind = ElementTable->GetNameInd(T.substr(P, e - P), false);
      P = e;
      while (P < T.size() && quote(T[P])) ++P;
    } else {
      if (IsAsciiLower(T[P])) return false;
      const bool lowerNext = P + 1 < T.size() && IsAsciiLower(T[P + 1]);
      if (!lowerNext) ind = ElementTable->GetNameInd(T.substr(P, 1), true);
      if (ind < 0 && P + 1 < T.size()) {
        ind = ElementTable->GetNameInd(T.substr(P, 2), true);
        if (ind >= 0) ++P;
      }
      ++P;
    }
    if (ind < 0) return false;
    A.Elem = ind;
    A.Name = PadAtomName(ElementTable->Item(ind)->Name);
    int32_t n = 0;
    if (P < T.size() && (T[P] == u'+' || T[P] == u'~')) {
      const int32_t sign = T[P++] == u'+' ? 1 : -1;
      if (P < T.size() && IsAsciiDigit(T[P]) && !Number(P, 255, n)) return false;
      A.Charge = sign * (n == 0 ? 1 : n);
    }
    if (P < T.size() && T[P] == u'H') {
      ++P;
      n = 0;
      if (P < T.size() && IsAsciiDigit(T[P]) && !Number(P, 254, n)) return false;
      A.WrittenH = n == 0 ? 1 : n;
    }
    // Carbon may be entered by any bond (N=C=O, N=C=S); the bondings prefer a single one.
    if (prefix) A.Enter = prefix;
    else if (IsHalogenName(A.Name)) A.Enter = bcSingle;
    return true;
  }
};

// ---- The bonding search ----

struct TEdge {
  int32_t From, To, Code;
};


// How well a bonding follows the conventions of condensed formulas, compared in this
// order, fewer first: bonds the text does not ask for (O-O, a halogen with more than one
// bond), a carbon with hydrogens entered by a multiple bond without a prefix ("=CH2"), an O or S without hydrogens
// that does not hang alone on the atom (not O, without hydrogens) it is written after (C=S,
// S=O rather than a chain through them), atoms above their lowest valence.
struct TScore {
  int32_t Bad = 0, CarbonEntry = 0, Bridges = 0, Raised = 0;
  auto operator<=>(const TScore&) const = default;
};

struct TBonding {
  TScore Score;
  std::vector<TEdge> Edges;
  std::vector<int32_t> NH;
};

// Bondings kept for comparison: beyond this many equally good ones the rest are alike.
constexpr size_t MaxTiedBondings = 64;

class TBonder {
public:
  TBonder(TTextAtoms Atoms) : A(std::move(Atoms)), N(int32_t(A.size())) {
    for (TTextAtom& a : A) {
      std::vector<int32_t> vals;
      if (a.Elem < 0) {
        vals.push_back(GroupValence(a.Elem));
      } else {
        const std::u16string& v = ElementTable->Item(a.Elem)->Val;
        int32_t cur = -1;
        for (char16_t c : v + u",") {
          if (IsAsciiDigit(c)) cur = (cur < 0 ? 0 : cur * 10) + (c - u'0');
          else if (cur >= 0) {
            vals.push_back(cur);
            cur = -1;
          }
        }
        const bool keep = a.WrittenH > 0 || IsHalogenName(a.Name);
        if (!keep) std::reverse(vals.begin(), vals.end());
      }
      ValList.push_back(std::move(vals));
    }
    Vals.assign(size_t(N), 0);
    NH.assign(size_t(N), 0);
    int32_t maxSymm = 0;
    for (const TTextAtom& a : A) maxSymm = std::max(maxSymm, a.Symm);
    SymmCode.assign(size_t(maxSymm) + 1, 0);
  }

  bool CheckValenceParity(bool IsRadical) const {
    int32_t sum = 0;
    for (int32_t i = 0; i < N; ++i) {
      bool odd = false, even = false;
      for (int32_t v : ValList[i]) ((v + A[i].Charge) % 2 != 0 ? odd : even) = true;
      if (odd && even) return true;
      if (odd) ++sum;
      sum += A[i].WrittenH;
    }
    return (sum % 2 != 0) == IsRadical;
  }

  // Every bonding of every valence choice, the best kept in Best (ties all kept). False
  // when none was found or the time ran out (TimeOut).
  bool GenerateAllBonds(int32_t Bond, uint32_t StartTick) {
    Start = StartTick;
    Entering = Bond;
    std::vector<size_t> choice(size_t(N), 0);
    for (int32_t i = 0; i < N; ++i)
      if (ValList[i].empty()) return false;
    for (;;) {
      if (Elapsed()) return false;
      if (SymmetryKept(choice)) {
        for (int32_t i = 0; i < N; ++i) Vals[i] = ValList[i][choice[i]];
        std::fill(SymmCode.begin(), SymmCode.end(), 0);
        SymmLog.clear();
        Edges.clear();
        Next = 0;
        Enumerate(0, Bond, false, [this] {
          if (Next == N) Keep();
          return TimeOut;
        });
        if (TimeOut) return false;
      }
      int32_t d = 0;
      while (d < N && ++choice[d] == ValList[d].size()) choice[d++] = 0;
      if (d == N) return !Best.empty();
    }
  }

  bool TimeOut = false;
  TTextAtoms A;
  int32_t N;
  std::vector<TBonding> Best;

private:
  std::vector<std::vector<int32_t>> ValList;
  std::vector<int32_t> Vals;
  std::vector<int32_t> NH;
  std::vector<TEdge> Edges;
  std::vector<int32_t> SymmCode; // entering code per symmetry number; 0 none
  std::vector<std::pair<int32_t, int32_t>> SymmLog; // (symmetry number, atom recorded at)
  int32_t Next = 0; // next unconsumed atom
  int32_t Entering = bcSingle;
  uint32_t Start = 0;

  bool Elapsed() {
    if (Clock::Tick() - Start > FromTextTimeLimitMs) TimeOut = true;
    return TimeOut;
  }

  bool SymmetryKept(const std::vector<size_t>& Choice) const {
    for (int32_t i = 0; i < N; ++i)
      for (int32_t j = i + 1; j < N; ++j)
        if (A[i].Symm != 0 && A[i].Symm == A[j].Symm && Choice[i] != Choice[j]) return false;
    return true;
  }

  void RecordSymm(int32_t Pos, int32_t Bond) {
    const int32_t s = A[Pos].Symm;
    if (s == 0 || SymmCode[s] != 0) return;
    SymmCode[s] = Bond;
    SymmLog.emplace_back(s, Pos);
  }

  void DropSymmFrom(size_t Mark) {
    while (SymmLog.size() > Mark) {
      SymmCode[SymmLog.back().first] = 0;
      SymmLog.pop_back();
    }
  }

  bool FirstOfCopy(int32_t I) const { return I == 0 || A[I - 1].Copy != A[I].Copy; }
  bool LastOfCopy(int32_t I) const { return I == N - 1 || A[I + 1].Copy != A[I].Copy; }

  using TThen = std::function<bool()>;

  // The atom at Pos entered by Bond, then its own branch in every way it can be bonded;
  // Then runs for each, with the atoms after the branch next. True: stop the search.
  bool Enumerate(int32_t Pos, int32_t Bond, bool CanContinue, const TThen& Then) {
    if (Elapsed() || Pos >= N) return TimeOut;
    const TTextAtom& a = A[Pos];
    const int32_t enter = a.Elem < 0 ? bcSingle : a.Enter;
    if (enter != 0 && enter != Bond) return false;
    if (a.Symm != 0 && SymmCode[a.Symm] != 0 && SymmCode[a.Symm] != Bond) return false;
    const int32_t order = Bond - NoEnteringBond;
    const int32_t free = Vals[Pos] + a.Charge - order;
    if (free < a.WrittenH) return false;
    NH[Pos] = free;
    const size_t symmStart = SymmLog.size();
    RecordSymm(Pos, Bond);
    Next = Pos + 1;
    const bool stop = Branches(Pos, a.WrittenH + order - a.Charge, 0, CanContinue, Then);
    DropSymmFrom(symmStart);
    Next = Pos;
    return stop;
  }

  // The bonds of the atom at Pos after Opened of them: complete at its valence, or one more
  // to the next unconsumed atom.
  bool Branches(int32_t Pos, int32_t Total, int32_t Opened, bool CanContinue, const TThen& Then) {
    const TTextAtom& a = A[Pos];
    if (Total == Vals[Pos]) return CanContinue || Next >= N ? Then() : false;
    if (Next >= N || Opened >= MaxOpenedBonds) return false;
    const int32_t target = Next;
    if (A[target].Copy != a.Copy && !(LastOfCopy(Pos) && FirstOfCopy(target))) return false;
    const bool singleOnly = a.Elem == -5 || a.Elem == -6 || a.Elem == -7;
    for (int32_t code = bcSingle; code <= bcTriple; ++code) {
      const int32_t o = code - NoEnteringBond;
      if (Total + o > Vals[Pos] || (singleOnly && code != bcSingle)) continue;
      if (NH[Pos] - o < a.WrittenH) continue;
      Edges.push_back({Pos, target, code});
      NH[Pos] -= o;
      const bool stop = Enumerate(target, code, true, [&] {
        return Branches(Pos, Total + o, Opened + 1, CanContinue, Then);
      });
      NH[Pos] += o;
      Edges.pop_back();
      Next = target;
      if (stop) return true;
    }
    return false;
  }

  TScore Score() const {
    TScore s;
    std::vector<int32_t> degree(size_t(N), 0);
    std::vector<std::vector<int32_t>> nb(static_cast<size_t>(N));
    if (Entering != NoEnteringBond) ++degree[0];
    for (const TEdge& e : Edges) {
      ++degree[size_t(e.From)], ++degree[size_t(e.To)];
      nb[size_t(e.From)].push_back(e.To);
      nb[size_t(e.To)].push_back(e.From);
      if (A[e.From].Name == u"O " && A[e.To].Name == u"O ") ++s.Bad;
      const TTextAtom& to = A[e.To];
      if (to.Name == u"C " && to.WrittenH > 0 && to.Enter == 0 && e.Code != bcSingle)
        ++s.CarbonEntry;
    }
    if (N > 0 && Entering > bcSingle && A[0].Name == u"C " && A[0].WrittenH > 0 &&
        A[0].Enter == 0)
      ++s.CarbonEntry;
    for (int32_t i = 0; i < N; ++i) {
      const TTextAtom& x = A[i];
      if (IsHalogenName(x.Name) && degree[i] > 1) ++s.Bad;
      const bool chalcogen = x.Name == u"O " || x.Name == u"S ";
      if (chalcogen && x.WrittenH == 0 && x.Charge == 0 && x.Host >= 0 && x.Host < N &&
          A[x.Host].Elem >= 0 && A[x.Host].WrittenH == 0 && A[x.Host].Name != u"H " &&
          A[x.Host].Name != u"O " && !IsHalogenName(A[x.Host].Name)) {
        const bool hangs = degree[i] == 1 && nb[i].size() == 1 && nb[i][0] == x.Host;
        if (!hangs) ++s.Bridges;
      }
      if (x.Elem >= 0 && Vals[i] > *std::min_element(ValList[i].begin(), ValList[i].end()))
        ++s.Raised;
    }
    return s;
  }

  // A bond between two halogen atoms ("Cl3CO" read as a chain of chlorine atoms) is no
  // bonding of a label at all.
  bool HalogenPairs() const {
    return std::any_of(Edges.begin(), Edges.end(), [&](const TEdge& E) {
      return IsHalogenName(A[E.From].Name) && IsHalogenName(A[E.To].Name);
    });
  }

  void Keep() {
    if (HalogenPairs()) return;
    const TScore s = Score();
    if (!Best.empty() && s > Best.front().Score) return;
    if (!Best.empty() && s < Best.front().Score) Best.clear();
    if (Best.size() < MaxTiedBondings) Best.push_back({s, Edges, NH});
  }
};

// The bonded atoms into a molecule; the group atoms keep their code and carbon count in
// marks 1 and 2.
void BuildMolecule(TFromTextMolecule& M, const TTextAtoms& Atoms, const TBonding& B) {
  for (size_t i = 0; i < Atoms.size(); ++i) {
    std::unique_ptr<TAtom> r = NewAtomRecord(int32_t(i) + 1, Atoms[i].Name);
    r->Charge = Atoms[i].Charge;
    r->nH = uint8_t(std::clamp(B.NH[i], 0, 254));
    r->Reserved[0] = Atoms[i].Elem;
    r->Reserved[1] = Atoms[i].Carbons;
    M.AddAtom(*r);
  }
  for (const TEdge& e : B.Edges) M.SetBond(e.From + 1, e.To + 1, e.Code, true);
}

// The groups expanded, the attachment added, nitrogen oxides charge-separated, hydrogen
// atoms folded into their neighbours.
void FinishMolecule(TFromTextMolecule& M) {
  M.ConvertSpecials(true);
  M.AddRadical(0);
  M.AddChargedO();
  M.DeleteSingleHydr(false);
  for (TAtom* a : M) {
    a->Reserved = {};
    CalcAtomParamsFixedCharge(a, &M);
  }
}

// What tells two small molecules apart: each atom's name, charge and hydrogens refined by
// its neighbours and bond codes until the classes settle, as a sorted list.
std::vector<uint64_t> MoleculeSignature(const TMolecule& M) {
  const int32_t n = M.AtomsCount();
  std::vector<uint64_t> cls(size_t(n) + 1, 0);
  auto mix = [](uint64_t H, uint64_t V) {
    H ^= V + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2);
    return H;
  };
  for (int32_t i = 1; i <= n; ++i) {
    const TAtom* a = M.AtomPtr(i - 1);
    uint64_t h = 0;
    for (char16_t c : a->Name) h = mix(h, c);
    cls[size_t(i)] = mix(mix(h, uint64_t(a->Charge + 128)), a->nH);
  }
  for (int32_t round = 0; round < n + 1; ++round) {
    std::vector<uint64_t> next(cls.size(), 0);
    for (int32_t i = 1; i <= n; ++i) {
      std::vector<uint64_t> nb;
      for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
        if (e.N > 0 && e.N <= n) nb.push_back(mix(cls[size_t(e.N)], uint64_t(e.Conn % 10)));
      std::sort(nb.begin(), nb.end());
      uint64_t h = cls[size_t(i)];
      for (uint64_t v : nb) h = mix(h, v);
      next[size_t(i)] = h;
    }
    cls = std::move(next);
  }
  std::vector<uint64_t> r(cls.begin() + 1, cls.end());
  std::sort(r.begin(), r.end());
  return r;
}

// Hydrogens written as atoms of their own at the end ("SO3H", "PO3H2") belong to the atoms
// they follow: one each to the atoms before them, the last first. Empty when there are none,
// or when they would land on a carbon group or on hydrogens.
TTextAtoms WithTrailingHydrogensFolded(const TTextAtoms& Atoms) {
  auto loose = [](const TTextAtom& A) {
    return A.Name == u"H " && A.Charge == 0 && A.Enter == 0 && A.WrittenH == 0;
  };
  size_t first = Atoms.size();
  while (first > 0 && loose(Atoms[first - 1])) --first;
  const size_t count = Atoms.size() - first;
  if (count == 0 || count > first) return {};
  TTextAtoms r(Atoms.begin(), Atoms.begin() + std::ptrdiff_t(first));
  for (size_t k = 1; k <= count; ++k) {
    TTextAtom& a = r[first - k];
    if (a.Elem < 0 || a.Name == u"H ") return {};
    ++a.WrittenH;
  }
  return r;
}

enum class TReadStatus { None, One, Ambiguous, TimeOut };

struct TTextReading {
  TReadStatus Status = TReadStatus::None;
  std::unique_ptr<TFromTextMolecule> Mol;
  TScore Score;
};

// The one molecule the text reads as, by the conventions of TScore: the hydrogens written
// last as atoms of their own given to the atoms before them first, then as written. Ambiguous
// where equally good bondings give different molecules.
TTextReading ReadText(std::u16string_view S, int32_t Bond, bool DoCycle, uint32_t Start) {
  TTextReading r;
  TTextAtoms atoms;
  if (!TTextReader(S).Read(atoms)) return r;
  if (atoms.empty() || atoms.size() > size_t(MaxFromTextAtoms)) return r;
  std::vector<TTextAtoms> readings;
  if (TTextAtoms folded = WithTrailingHydrogensFolded(atoms); !folded.empty())
    readings.push_back(std::move(folded));
  readings.push_back(std::move(atoms));
  const int32_t starts = DoCycle ? int32_t(readings.back().size()) : 1;
  for (int32_t i = 0; i < starts; ++i) {
    // The best bondings over the readings: those without bonds the text does not ask for
    // first, then the earlier reading.
    std::unique_ptr<TBonder> best;
    for (const TTextAtoms& reading : readings) {
      const int32_t n = int32_t(reading.size());
      if (i >= n) continue;
      TTextAtoms layout;
      for (int32_t k = i; k < n; ++k) layout.push_back(reading[k]);
      for (int32_t k = i - 1; k >= 0; --k) layout.push_back(reading[k]);
      if (i > 0)
        for (TTextAtom& a : layout) a.Host = -1;
      auto b = std::make_unique<TBonder>(std::move(layout));
      if (b->CheckValenceParity(!DoCycle) && b->GenerateAllBonds(Bond, Start)) {
        if (!best || b->Best.front().Score.Bad < best->Best.front().Score.Bad) best = std::move(b);
      } else if (b->TimeOut) {
        r.Status = TReadStatus::TimeOut;
        return r;
      }
    }
    if (!best) continue;
    std::vector<uint64_t> first;
    for (const TBonding& bonding : best->Best) {
      auto m = std::make_unique<TFromTextMolecule>();
      BuildMolecule(*m, best->A, bonding);
      FinishMolecule(*m);
      std::vector<uint64_t> sig = MoleculeSignature(*m);
      if (!r.Mol) {
        r.Mol = std::move(m);
        r.Score = bonding.Score;
        first = std::move(sig);
      } else if (sig != first) {
        r.Mol.reset();
        r.Status = TReadStatus::Ambiguous;
        return r;
      }
    }
    r.Status = TReadStatus::One;
    return r;
  }
  return r;
}

} // namespace

// ---- EXPAND.TXT ----

std::u16string TSubStrItem::ChangeStr(std::u16string_view Text) const {
  std::u16string result(Text), search(Text);
  if (FOrgStr.empty()) return result;
  const int32_t grow = int32_t(FNewStr.size()) - int32_t(FOrgStr.size());
  for (;;) {
    const size_t at = search.find(FOrgStr);
    if (at == search.npos || int32_t(result.size()) + grow > MaxSubStrResult) break;
    result.replace(at, FOrgStr.size(), FNewStr);
    std::u16string mask = FNewStr;
    for (char16_t& c : mask)
      if (c != u'-') c = u'_';
    search.replace(at, FOrgStr.size(), mask);
  }
  return result;
}

bool TSubStrings::Read(const std::u16string& FileName) {
  TStrColl lines;
  if (!lines.LoadTextFile(FileName)) return false;
  for (int32_t i = 0; i < lines.Count(); ++i) AddLine(lines.GetItemSafe(i));
  return true;
}

void TSubStrings::ReadText(std::u16string_view Text) {
  size_t p = 0;
  while (p < Text.size()) {
    size_t e = Text.find_first_of(u"\r\n", p);
    if (e == Text.npos) e = Text.size();
    AddLine(Text.substr(p, e - p));
    p = e + 1;
  }
}

void TSubStrings::AddLine(std::u16string_view Line) {
  std::vector<std::u16string> words;
  size_t p = 0;
  while (p < Line.size()) {
    while (p < Line.size() && IsBlank(Line[p])) ++p;
    size_t e = p;
    while (e < Line.size() && !IsBlank(Line[e])) ++e;
    if (e > p) words.emplace_back(Line.substr(p, e - p));
    p = e;
  }
  if (words.size() != 2) return;
  TSubStrItem item;
  item.FOrgStrWithAuxChars = words[0];
  for (char16_t c : words[0])
    if (c != u'@') item.FOrgStr += c;
  item.FNewStr = words[1];
  FItems.push_back(std::move(item));
}

std::u16string ShippedExpandRulesText() {
  try {
    TResStream s(RT_TBX_DATA, IDR_EXPAND_RULES);
    if (s.Status() != 0) return {};
    const uint32_t size = s.ReadUInt32();
    if (s.Status() != 0 || size > uint32_t(s.GetSize())) return {};
    std::string bytes(size, '\0');
    if (size > 0) s.Read(bytes.data(), int32_t(size));
    if (s.Status() != 0) return {};
    return plat::Utf8ToUtf16(bytes);
  } catch (const EFail&) {
    return {};
  }
}

std::u16string TSubStrings::ChangeStr(std::u16string_view Text) const {
  std::u16string s(Text);
  for (const TSubStrItem& item : FItems) s = item.ChangeStr(s);
  return s;
}

std::u16string TSubStrings::ChangeStrAtStarts(std::u16string_view Text) const {
  return ChangeStrAtStartsMarked(Text, false);
}

std::u16string TSubStrings::ChangeStrAtStartsMarked(std::u16string_view Text, bool Mark) const {
  std::u16string r;
  size_t p = 0, length = 0; // length without the marks
  while (p < Text.size()) {
    const std::u16string_view rest = Text.substr(p);
    auto hit = std::find_if(FItems.begin(), FItems.end(), [&](const TSubStrItem& I) {
      return !I.FOrgStr.empty() && rest.starts_with(I.FOrgStr) &&
             length + I.FNewStr.size() + rest.size() - I.FOrgStr.size() <=
                 size_t(MaxSubStrResult);
    });
    if (hit != FItems.end()) {
      if (Mark) r += RuleStartMark;
      r += hit->FNewStr;
      if (Mark) r += RuleEndMark;
      length += hit->FNewStr.size();
      p += hit->FOrgStr.size();
    } else {
      const size_t n = UnitLength(Text, p);
      r.append(rest.substr(0, n));
      length += n;
      p += n;
    }
  }
  return r;
}

std::vector<std::u16string> ExpandRuleFolders() {
  if (ExpandFoldersHook) return ExpandFoldersHook();
  std::vector<std::u16string> r;
  if (const std::u16string root = GetRootDir(); !root.empty()) r.push_back(WithSep(root));
  r.push_back(GetThisModuleDir() + u".." + plat::PathDelim);
  return r;
}

const TSubStrings* ExpandRules() {
  std::lock_guard lock(RulesLock);
  if (Rules) return Rules.get();
  for (const std::u16string& dir : ExpandRuleFolders()) {
    if (dir.empty()) continue;
    auto rules = std::make_unique<TSubStrings>();
    if (rules->Read(WithSep(dir) + u"EXPAND.TXT")) {
      Rules = std::move(rules);
      return Rules.get();
    }
  }
  // No file: the rules the product ships. A file found later is not looked for again.
  if (const std::u16string text = ExpandBuiltInHook ? ExpandBuiltInHook() : u""; !text.empty()) {
    auto rules = std::make_unique<TSubStrings>();
    rules->ReadText(text);
    Rules = std::move(rules);
  }
  return Rules.get();
}

void FreeExpandRules() {
  std::lock_guard lock(RulesLock);
  Rules.reset();
}

// ---- The molecule ----

std::u16string LeftWrittenReversed(std::u16string_view T) {
  std::vector<TLabelUnit> units;
  if (!SplitUnits(T, units, swHydrogensOfNext) || units.size() < 2) return {};
  return Reversed(units, false, swHydrogensOfNext);
}

int32_t CarbonGroupCode(int32_t N, int32_t M) {
  if (M <= 1 || N < 2) return 0;
  if (N == 6 && M == 4) return -5;
  if (N == 6 && M == 3) return -6;
  if (M == 2 * N + 1) return -1;
  if (M == 2 * N) return -2;
  if (M == N && N % 2 != 0) return -8;
  if (2 * N == M + 1 && N > 2) return -3;
  if (N == M + 1 && N % 2 == 0 && N >= 4) return -4;
  return 0;
}

bool IsGenericLabel(std::u16string_view Label) {
  // Groups of a kind, not a group: aryl, alkyl, heteroaryl, halogen, heteroatom, metal, any
  // group; and "Np", neopentyl to some and naphthyl to others. "Ar" would read as argon,
  // "Y" (a group beside X and Z) as yttrium.
  static constexpr std::u16string_view Generic[] = {
      u"Ar", u"Ar'", u"Ak", u"Alk", u"Het", u"Hal", u"X", u"X'", u"Q",
      u"G",  u"M",   u"R",  u"R'",  u"R''", u"Np",  u"Y", u"Y'", u"Z"};
  const std::u16string t = TrimStr(Label);
  return std::find(std::begin(Generic), std::end(Generic), t) != std::end(Generic);
}

namespace {

// A sign written after the label ("CO2-", "NH3+") or before it ("-O2C"), taken off Label;
// 0 when there is none.
char16_t TakeSign(std::u16string& Label) {
  if (Label.size() < 2) return 0;
  const char16_t last = Label.back(), first = Label.front();
  if ((last == u'-' || last == u'+') && Label[Label.size() - 2] != u'-') {
    Label.pop_back();
    return last == u'+' ? u'+' : u'~';
  }
  if (first == u'-' && Label[1] != u'-') {
    Label.erase(0, 1);
    return u'~';
  }
  return 0;
}

} // namespace

std::unique_ptr<TFromTextMolecule> TFromTextMolecule::Create(std::u16string_view S,
                                                             bool IsRadical, TLabelSide Side) {
  const uint32_t start = Clock::Tick(); // one deadline for every reading of the label
  const TSubStrings* rules = ExpandRules();
  std::u16string label(S);
  const char16_t sign = TakeSign(label);
  // The readings as written: the rules where the label's parts start, then, where it
  // differs, the rules wherever their texts occur. A label a rule rewrites is not read as
  // written.
  const std::u16string marked =
      rules ? rules->ChangeStrAtStartsMarked(label, true) : std::u16string(label);
  std::vector<std::u16string> texts{WithoutMarks(marked)};
  if (rules)
    if (std::u16string across = rules->ChangeStr(label); across != texts.front())
      texts.push_back(std::move(across));
  // A generic label is read only as the rules rewrite it.
  if (IsGenericLabel(S) && texts.size() == 1 && texts.front() == S) texts.clear();
  // Read towards its atom: a label not drawn to the right of it may be written from the
  // left (its units in reverse order, brackets as written or reversed too).
  std::vector<std::u16string> reversed;
  // A text longer than any readable label is not turned round (it is refused as written).
  constexpr size_t MaxReversedText = 4 * MaxSubStrResult;
  // An O or S written last first: nearest the atom, it is more often the attachment ("MeSO2O").
  for (const uint32_t ways : {uint32_t(swLastOwn), uint32_t(swHydrogensOfNext | swLastOwn), 0u,
                              uint32_t(swHydrogensOfNext)}) {
    std::vector<TLabelUnit> units;
    if (!IsRadical || Side == TLabelSide::Right || texts.empty() ||
        marked.size() > MaxReversedText || !SplitUnits(marked, units, ways))
      continue;
    for (const bool deep : {false, true})
      if (std::u16string r = WithoutMarks(Reversed(units, deep, ways));
          r != texts.front() && std::find(reversed.begin(), reversed.end(), r) == reversed.end())
        reversed.push_back(std::move(r));
  }
  if (sign) {
    auto charge = [sign](std::vector<std::u16string>& Texts) {
      std::vector<std::u16string> r;
      for (const std::u16string& t : Texts)
        if (std::u16string c = WithCharge(t, sign); !c.empty()) r.push_back(std::move(c));
      Texts = std::move(r);
    };
    charge(texts);
    charge(reversed);
  }
  const int32_t bond = IsRadical ? bcSingle : NoEnteringBond;
  // Of the readings as written the one with the fewest bonds the text does not ask for, then
  // the fewest raised valences; of the reversed ones the best bonding (TScore); the first on
  // a tie. A time-out refuses the label.
  auto best = [&](const std::vector<std::u16string>& Texts, bool Whole) {
    TTextReading m;
    auto key = [Whole](const TScore& S) {
      return Whole ? S : TScore{S.Bad, 0, 0, S.Raised};
    };
    for (const std::u16string& text : Texts) {
      TTextReading r = ReadText(text, bond, !IsRadical, start);
      if (r.Status == TReadStatus::TimeOut) TFromTextMolecule().RaiseFail();
      if (r.Status == TReadStatus::One && (!m.Mol || key(r.Score) < key(m.Score)))
        m = std::move(r);
      else if (r.Status == TReadStatus::Ambiguous && !m.Mol) m.Status = TReadStatus::Ambiguous;
    }
    return m;
  };
  TTextReading forward = best(texts, false);
  TTextReading backward = best(reversed, true);
  if (forward.Status == TReadStatus::Ambiguous && !forward.Mol) TFromTextMolecule().RaiseFail();
  if (backward.Status == TReadStatus::Ambiguous && !backward.Mol && !forward.Mol)
    TFromTextMolecule().RaiseFail();
  // Both ways bond: the one with fewer bonds the text does not ask for; where both have
  // none, the better bonding; else the same molecule or a refusal (an isothiocyanate "NCS"
  // or a thiocyanate written towards its atom).
  if (forward.Mol && backward.Mol) {
    const TScore f = forward.Score, b = backward.Score;
    const bool order = f.Bad != b.Bad || (f.Bad == 0 && f != b);
    if (order && b < f) forward.Mol.reset();
    else if (order) backward.Mol.reset();
    else if (MoleculeSignature(*forward.Mol) != MoleculeSignature(*backward.Mol))
      TFromTextMolecule().RaiseFail();
  }
  std::unique_ptr<TFromTextMolecule> m = forward.Mol ? std::move(forward.Mol) : std::move(backward.Mol);
  if (!m) TFromTextMolecule().RaiseFail();
  return m;
}

std::unique_ptr<TMolecule> TFromTextMolecule::MakeSelfCopy() const {
  return TMolecule::MakeCopy<TFromTextMolecule>(this);
}

void TFromTextMolecule::AddRadical(int32_t PosTo) {
  TAtom* r = AddAtom(*NewAtomRecord(AtomsCount() + 1, RAtomName));
  SetBond(PosTo + 1, r->Num, bcSingle, true);
  IncNH(PosTo + 1, -1);
}

void TFromTextMolecule::ConvertSpecials(bool FirstHasRadical) {
  const int32_t count = AtomsCount();
  for (int32_t g = 1; g <= count; ++g) {
    TAtom* atom = AtomOf(g);
    const int32_t code = atom->Reserved[0], n = atom->Reserved[1];
    if (atom->Name != GroupName || code >= 0) continue;
    std::vector<TNeighbour> nb;
    // The "R " atom that the first atom is to get comes first.
    if (g == 1 && FirstHasRadical) nb.push_back(TNeighbour{});
    for (const TNeighbour& e : atom->NB)
      if (e.N > 0) nb.push_back(e);
    atom->Name = u"C ";
    atom->Reserved = {};
    const int32_t carbons = code <= -5 && code >= -7 ? 6 : n;
    std::vector<int32_t> ring{g};
    for (int32_t k = 1; k < carbons; ++k)
      ring.push_back(AddAtom(*NewAtomRecord(AtomsCount() + 1, u"C ")) ->Num);
    const bool isRing = code != -1 && code != -2;
    const int32_t bonds = isRing ? carbons : carbons - 1;
    for (int32_t k = 0; k < bonds; ++k) {
      int32_t bond = bcSingle;
      if (code == -4 || code == -5 || code == -6 || code == -7) bond = k % 2 == 0 ? bcDouble : bcSingle;
      else if (code == -8) bond = k % 2 == 0 ? bcSingle : bcDouble;
      SetBond(ring[k], ring[(k + 1) % carbons], bond, true);
    }
    auto move = [&](size_t From, int32_t ToCarbon) {
      if (From >= nb.size() || nb[From].N <= 0) return;
      DeleteBond(g, nb[From].N);
      SetBond(ring[ToCarbon], nb[From].N, nb[From].Conn, true);
    };
    switch (code) {
    case -2: move(1, carbons - 1); break;
    case -5: move(1, 3); break;
    case -6:
      move(1, 2);
      move(2, 4);
      break;
    case -7: {
      const size_t first = nb.size() >= 6 ? 1 : 0;
      for (int32_t k = 0; k < 5; ++k) move(first + k, k + 1);
      break;
    }
    default: break;
    }
  }
}

// Nothing to prepare: the rules load on first use.
namespace {
int32_t FromTextStarts = 0;
}

void InitFromText() { ++FromTextStarts; }

void DoneFromText() {
  if (FromTextStarts > 0 && --FromTextStarts == 0) FreeExpandRules();
}
