#include "molecule/fromtext.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <tuple>
#include <mutex>

#include "core/clock.h"
#include "core/gmstream.h"
#include "core/strcoll.h"
#include "core/zyxrootdir.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/labelmemo.h"
#include "molecule/valence.h"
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

thread_local TLabelWork Work;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The halogen test (IsHalogenSymbol) on a symbol as written ("Cl") or an atom name ("CL").
bool IsHalogen(std::u16string_view S) {
  return S.size() <= 2 && IsHalogenSymbol(PadAtomName(AsciiUpperCase(S)));
}
bool IsChalcogen(std::u16string_view S) { return S == u"O" || S == u"S"; }
// An atom name whose valence is raised only by what is written on it.
bool RaisedOnlyWithItsOwn(std::u16string_view Name) {
  return Name == u"S " || Name == u"P " || Name == u"SE" || IsHalogen(Name);
}

// ---- The label's units ----

// One unit of a label as chemists write it: an atom with its charge, hydrogens and count
// (a hydrogen written before its atom, "HN", made its own), the atoms written on it
// ("SO2", "S(O)", "C(O)" where it has no hydrogens written; "CF3") and the group written
// before it ("Me2N", "F3C"); a bracketed group with its count; a rule's formula; a "-".
struct TLabelUnit {
  enum TKind { Atom, Group, Rule, Sep } Kind = Atom;
  std::u16string Text;   // as read forward
  std::u16string Inner;  // a group's or rule's content
  std::u16string Open, Close; // its brackets, the count with the closing one
  int32_t Count = 0;     // a group's or rule's count
  bool Hydrogens = false; // an atom with hydrogens written
  bool Counted = false;   // an atom with a count
  std::u16string Symbol;  // an atom's element symbol as written
  int32_t Pendants = 0;   // 1: O or S written on it; 2: halogens
  bool OwnOxygens = false; // an S or P with the oxygens written on it ("SO2", "O2S")
  std::vector<TLabelUnit> Before; // the group written before the atom ("(CH3)2" of "Me2N")
  TLabelToken Tok;        // an atom's token
};

bool IsUnitOxygen(const TLabelUnit& U) {
  if (U.Kind == TLabelUnit::Atom)
    return U.Symbol == u"O" && !U.Hydrogens && U.Tok.Charge == 0;
  if (U.Kind == TLabelUnit::Group) {
    std::u16string_view in = U.Inner;
    if (!in.empty() && in.front() == u'=') in.remove_prefix(1);
    return in == u"O";
  }
  return false;
}
// "(S)" or "(=S)" written on the atom before it.
bool IsUnitSulfurGroup(const TLabelUnit& U) {
  std::u16string_view in = U.Inner;
  if (!in.empty() && in.front() == u'=') in.remove_prefix(1);
  return U.Kind == TLabelUnit::Group && U.Count <= 1 && in == u"S";
}
bool IsSulfurOrPhosphorus(const TLabelUnit& U) {
  return U.Kind == TLabelUnit::Atom && (U.Symbol == u"S" || U.Symbol == u"P") &&
         !U.Hydrogens && !U.Counted;
}

// How a label written from the left may mean its text (TSplitWays).
enum TSplitWays : uint32_t {
  // Hydrogens between O or S and the next atom are the next atom's ("OHC", "HOH2C").
  swHydrogensOfNext = 1,
  // A single O or S written last is an atom of its own, the attachment ("Cl3CO").
  swLastOwn = 2,
  // Written towards its atom: oxygens written just before an S or P are its ("ClO2S"), and
  // an O just before a last carbon without hydrogens is its carbonyl ("Me2NOC").
  swWrittenTowards = 4,
};

// The label's top-level units; false for a text that does not split (a bond prefix, a number
// standing alone, brackets that do not close).
bool SplitUnits(std::u16string_view T, std::vector<TLabelUnit>& Out, uint32_t Ways = 0) {
  TLabelTokens tokens;
  if (!LexLabel(T, tokens)) return false;
  std::vector<TLabelUnit> raw;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const TLabelToken& t = tokens[k];
    TLabelUnit u;
    switch (t.Kind) {
    case TLabelToken::RuleOpen:
    case TLabelToken::Open: {
      const size_t e = MatchingClose(tokens, k);
      if (e == tokens.size()) return false;
      if ((t.Kind == TLabelToken::RuleOpen) != (tokens[e].Kind == TLabelToken::RuleClose))
        return false;
      u.Kind = t.Kind == TLabelToken::RuleOpen ? TLabelUnit::Rule : TLabelUnit::Group;
      u.Inner = TokensText(&tokens[k + 1], &tokens[e]);
      u.Open = TokenText(tokens[k]);
      u.Close = TokenText(tokens[e]);
      u.Count = tokens[e].Count;
      u.Text = TokensText(&tokens[k], &tokens[e] + 1);
      k = e;
      break;
    }
    case TLabelToken::Separator:
      u.Kind = TLabelUnit::Sep;
      u.Text = u"-";
      break;
    case TLabelToken::Carbons:
      u.Hydrogens = true;
      u.Tok = t;
      u.Text = TokenText(t);
      break;
    case TLabelToken::Element: {
      u.Symbol = t.Symbol;
      u.Tok = t;
      // After O or S, hydrogens written before the next atom are its ("OHC" is "CHO").
      const bool ofNext = (Ways & swHydrogensOfNext) != 0 && IsChalcogen(t.Symbol) && t.H > 0 &&
                          k + 1 < tokens.size() &&
                          ((tokens[k + 1].Kind == TLabelToken::Element &&
                            tokens[k + 1].Symbol != u"H") ||
                           tokens[k + 1].Kind == TLabelToken::Carbons);
      if (ofNext) {
        u.Tok.H = 0;
        TLabelToken h;
        h.Kind = TLabelToken::Element;
        h.Symbol = u"H";
        h.Count = t.H > 1 ? t.H : 0;
        u.Text = TokenText(u.Tok);
        raw.push_back(u);
        u = TLabelUnit{};
        u.Symbol = u"H";
        u.Tok = h;
        u.Counted = h.Count > 0;
      }
      u.Hydrogens = u.Tok.H > 0;
      u.Counted = u.Tok.Count > 0;
      u.Text = TokenText(u.Tok);
      break;
    }
    default:
      return false;
    }
    raw.push_back(std::move(u));
  }
  // A hydrogen written before a single atom is that atom's: "HN", "H2C", "HO".
  for (size_t i = 0; i + 1 < raw.size(); ++i) {
    TLabelUnit& h = raw[i];
    TLabelUnit& next = raw[i + 1];
    if (h.Kind != TLabelUnit::Atom || h.Symbol != u"H" || next.Kind != TLabelUnit::Atom ||
        next.Symbol.empty() || next.Symbol == u"H" || next.Hydrogens || next.Counted)
      continue;
    next.Tok.H = std::max(h.Tok.Count, 1);
    next.Text = TokenText(next.Tok);
    next.Hydrogens = true;
    raw.erase(raw.begin() + std::ptrdiff_t(i)); // the atom is at i now, and no hydrogen
  }
  // Oxygens written just before an S or P are its own ("O2S", "ClO2S", "F3CO2SO"): left-written
  // "SO2"; a single O is where the S has none after it ("MeOSO2": methoxy).
  for (size_t i = 0; (Ways & swWrittenTowards) != 0 && i + 1 < raw.size(); ++i)
    if (IsUnitOxygen(raw[i]) && raw[i].Kind == TLabelUnit::Atom &&
        IsSulfurOrPhosphorus(raw[i + 1]) && (i == 0 || !IsSulfurOrPhosphorus(raw[i - 1])) &&
        (raw[i].Counted || i + 2 >= raw.size() || !IsUnitOxygen(raw[i + 2]))) {
      TLabelUnit& s = raw[i + 1];
      s.Text += raw[i].Text;
      s.Pendants = 1;
      s.OwnOxygens = true;
      raw.erase(raw.begin() + std::ptrdiff_t(i));
    }
  // An O written just before a last carbon without hydrogens is its carbonyl ("Me2NOC",
  // "Cl3COC": the C=O written from the left), never hung on the atom before.
  if ((Ways & swWrittenTowards) != 0 && raw.size() >= 3) {
    TLabelUnit& c = raw.back();
    TLabelUnit& o = raw[raw.size() - 2];
    if (c.Kind == TLabelUnit::Atom && c.Symbol == u"C" && !c.Hydrogens && !c.Counted &&
        o.Kind == TLabelUnit::Atom && o.Symbol == u"O" && !o.Hydrogens && !o.Counted &&
        o.Tok.Charge == 0) {
      c.Text += o.Text;
      c.Pendants = 1;
      raw.erase(raw.end() - 2);
    }
  }
  // A group written with a count before an atom ("Me2N", "F3C", "(CH3)2N").
  auto countedBefore = [](const TLabelUnit& G) {
    return ((G.Kind == TLabelUnit::Rule || G.Kind == TLabelUnit::Group) && G.Count >= 2) ||
           (G.Kind == TLabelUnit::Atom && G.Counted && G.Symbol != u"H" && G.Pendants == 0);
  };
  // O and S, or halogens, written after an atom hang on it; an S or P takes the oxygens
  // written after it and is then a unit of its own.
  for (size_t k = 0; k < raw.size(); ++k) {
    TLabelUnit& u = raw[k];
    TLabelUnit* host = Out.empty() ? nullptr : &Out.back();
    const bool hostOk = host && host->Kind == TLabelUnit::Atom && !host->Symbol.empty() &&
                        host->Symbol != u"H" && host->Symbol != u"O" &&
                        !IsHalogen(host->Symbol) && !host->Counted
                        // "F3CO": the carbon has its groups; the O is of the chain.
                        && !(host->Symbol == u"C" && Out.size() >= 2 &&
                             countedBefore(Out[Out.size() - 2]));
    int32_t kind = 0;
    if (u.Kind == TLabelUnit::Atom && !u.Hydrogens && u.Tok.Charge == 0 && !u.OwnOxygens) {
      if (IsChalcogen(u.Symbol)) kind = 1;
      else if (IsHalogen(u.Symbol)) kind = 2;
    } else if (u.Kind == TLabelUnit::Group && (IsUnitOxygen(u) || IsUnitSulfurGroup(u))) {
      kind = 1; // "C(O)", "C(S)", "S(=O)": on the atom before, whichever way it is read
    }
    // An S or P followed by its oxygens is a unit of its own, never hung on the atom before.
    if (IsSulfurOrPhosphorus(u) && k + 1 < raw.size() && IsUnitOxygen(raw[k + 1])) kind = 0;
    // An O or S hangs only on an atom without hydrogens ("SO2", not "CH3O"); halogens on any.
    // Never an S's or P's own oxygen: "MeSO" is methylsulfinyl.
    const bool ownLast = (Ways & swLastOwn) != 0 && k + 1 == raw.size() && kind == 1 &&
                         u.Kind == TLabelUnit::Atom && !u.Counted &&
                         !(hostOk && (host->Symbol == u"S" || host->Symbol == u"P"));
    // An atom that has its oxygens takes no plain O after them ("MeSO2O", "MeC(O)O": the O
    // is the attachment).
    const bool full = hostOk && (host->OwnOxygens || host->Pendants == 1) &&
                      u.Kind == TLabelUnit::Atom && u.Symbol == u"O";
    if (hostOk && kind != 0 && (host->Pendants == 0 || host->Pendants == kind) &&
        (kind == 2 || !host->Hydrogens) && !ownLast && !full) {
      host->Text += u.Text;
      host->Pendants = kind;
      if (kind == 1 && (host->Symbol == u"S" || host->Symbol == u"P") && u.Kind == TLabelUnit::Atom)
        host->OwnOxygens = true;
      continue;
    }
    Out.push_back(std::move(u));
  }
  // A group written before an atom with a count ("Me2N", "F3C", "(CH3)2N", "Cl3C") is that
  // atom's: turned round it stays on it ("N(CH3)2", "CF3").
  for (size_t i = 0; i + 1 < Out.size(); ++i) {
    TLabelUnit& g = Out[i];
    TLabelUnit& a = Out[i + 1];
    if (!countedBefore(g) || a.Kind != TLabelUnit::Atom || a.Symbol.empty() || a.Symbol == u"H" ||
        !a.Before.empty())
      continue;
    a.Before.push_back(std::move(g));
    Out.erase(Out.begin() + std::ptrdiff_t(i));
  }
  return true;
}

std::u16string Reversed(const std::vector<TLabelUnit>& Units, bool Deep, uint32_t Ways,
                        int32_t Depth);

// One unit as text, read from its atom: the group written before the atom after it; Deep: a
// bracketed group's content reversed.
std::u16string UnitText(const TLabelUnit& U, bool Deep = false, uint32_t Ways = 0,
                        int32_t Depth = 0) {
  switch (U.Kind) {
  case TLabelUnit::Rule: return RuleStartMark + U.Inner + RuleEndMark + CountText(U.Count);
  case TLabelUnit::Group:
    if (Deep && Depth < MaxLabelNesting) {
      std::vector<TLabelUnit> inner;
      if (SplitUnits(U.Inner, inner, Ways) && !inner.empty())
        return U.Open + Reversed(inner, true, Ways, Depth + 1) + U.Close;
    }
    return U.Text;
  case TLabelUnit::Atom:
    return U.Before.empty() ? U.Text : U.Text + UnitText(U.Before[0], Deep, Ways, Depth);
  default: return U.Text;
  }
}

// The units in reverse order, as text; Deep: the content of bracketed groups reversed too
// (no deeper than a label can be read).
std::u16string Reversed(const std::vector<TLabelUnit>& Units, bool Deep, uint32_t Ways = 0,
                        int32_t Depth = 0) {
  std::u16string r;
  for (auto it = Units.rbegin(); it != Units.rend(); ++it) r += UnitText(*it, Deep, Ways, Depth);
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
  const int32_t charge = Sign == u'+' ? 1 : -1;
  // The atom's token with the charge; a count leaves the charge on the last copy.
  auto charged = [&](TLabelToken Tok) -> std::u16string {
    if (Tok.Charge != 0) return {};
    const int32_t n = std::max(Tok.Count, 1);
    Tok.Count = 0;
    std::u16string r;
    for (int32_t k = 1; k < n; ++k) r += TokenText(Tok);
    Tok.Charge = charge;
    return r + TokenText(Tok);
  };
  // The last unit's last atom: an atom unit without atoms written on it.
  TLabelUnit& last = units.back();
  if (last.Kind == TLabelUnit::Atom && !last.Symbol.empty() && last.Pendants == 0 &&
      last.Before.empty()) {
    last.Text = charged(last.Tok);
    if (last.Text.empty()) return {};
  } else if (last.Kind == TLabelUnit::Atom && last.Pendants == 1) {
    // "CO2", "SO3": the charge on the last O or S written on the atom.
    TLabelTokens tokens;
    if (!LexLabel(last.Text, tokens) || tokens.size() < 2 ||
        tokens.back().Kind != TLabelToken::Element || !IsChalcogen(tokens.back().Symbol))
      return {};
    const std::u16string c = charged(tokens.back());
    if (c.empty()) return {};
    last.Text = TokensText(&tokens.front(), &tokens.back()) + c;
  } else {
    auto first = std::find_if(units.begin(), units.end(), [](const TLabelUnit& U) {
      return U.Kind == TLabelUnit::Atom && !U.Symbol.empty();
    });
    if (first == units.end()) return {};
    TLabelTokens tokens;
    if (!LexLabel(first->Text, tokens) || tokens.empty() ||
        tokens[0].Kind != TLabelToken::Element || tokens[0].Charge != 0)
      return {};
    tokens[0].Charge = charge;
    first->Text = TokensText(tokens.data(), tokens.data() + tokens.size());
  }
  std::u16string r;
  for (const TLabelUnit& u : units)
    r += u.Kind == TLabelUnit::Atom && !u.Before.empty() ? UnitText(u.Before[0]) + u.Text
                                                         : UnitText(u);
  return r;
}

// ---- EXPAND.TXT ----

// The loaded rules with the memory of the labels read under them, shared by the readers
// using them: a reload or shut-down drops the reference under RulesLock, and the last
// reader still holding them frees them.
struct TLoadedRules {
  TSubStrings Rules;
  TLabelMemo Memo;
};
// Never destroyed: the library's shut-down, which drops the rules, runs in the product from a
// static object's destructor, after this file's own static objects would be gone.
std::mutex& RulesLock = *new std::mutex;
std::shared_ptr<TLoadedRules>& Loaded = *new std::shared_ptr<TLoadedRules>;

std::shared_ptr<TLoadedRules> LoadedRules();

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
  int32_t Seq = 0;      // its place in the text
  int32_t Twins = 0;    // copies of one atom written with a count ("F3"): the count's number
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
  explicit TTextReader(const TLabelTokens& Tokens) : T(Tokens) {}

  // False on any error.
  bool Read(TTextAtoms& Out) {
    size_t p = 0;
    return ReadLevel(p, Out) && p >= T.size();
  }

private:
  const TLabelTokens& T;
  int32_t CurSymm = 1, ParSymm = 1, TwinCounts = 0;
  int32_t Depth = 0; // open brackets
  bool LastWasAtom = false; // the item just flushed was one atom of the text

  // Flushes Pending N times. Hosts inside Pending are relative to it; PendingHost is the
  // host (in Out) of atoms marked HostOfPending.
  bool Flush(TTextAtoms& Pending, TTextAtoms& Out, int32_t N, int32_t& PendingHost) {
    if (Pending.empty()) return true;
    // Refused before any copy is made.
    if (Out.size() + size_t(N) * Pending.size() > size_t(MaxFromTextAtoms)) return false;
    const int32_t twins = N > 1 && Pending.size() == 1 ? ++TwinCounts : 0;
    for (int32_t k = 0; k < N; ++k) {
      const int32_t base = int32_t(Out.size());
      for (TTextAtom a : Pending) {
        a.Copy = ParSymm;
        a.Twins = twins;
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
      const TLabelToken& t = T[P];
      switch (t.Kind) {
      case TLabelToken::Separator:
        if (!flush(1)) return false;
        LastWasAtom = false;
        ++P;
        break;
      case TLabelToken::Open: {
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
        // The bracket's count.
        if (const int32_t n = T[P - 1].Count; n > 0 && !flush(n)) return false;
        break;
      }
      case TLabelToken::Close:
        if (Depth == 0) return false;
        ++P;
        return flush(1);
      case TLabelToken::Prefix:
      case TLabelToken::Element:
      case TLabelToken::Carbons: {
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
        if (const int32_t n = T[P - 1].Count; n > 0 && !flush(n)) return false;
        break;
      }
      default: // a number standing alone, a sign, a rule mark, anything else
        return false;
      }
    }
    return Depth == 0 && flush(1);
  }

  bool ReadAtom(size_t& P, TTextAtom& A) const {
    int32_t prefix = 0;
    if (T[P].Kind == TLabelToken::Prefix) prefix = T[P++].Bond;
    if (P >= T.size() || !ElementTable) return false;
    const TLabelToken& t = T[P++];
    if (t.Kind == TLabelToken::Carbons && !prefix) {
      A.Name = std::u16string(GroupName);
      A.Elem = t.Code;
      A.Carbons = t.CarbonCount;
      A.Enter = bcSingle;
      return true;
    }
    if (t.Kind != TLabelToken::Element) return false;
    // Quoted symbols are looked up without regard to case.
    const int32_t ind = ElementTable->GetNameInd(t.Symbol, !t.Quoted);
    if (ind < 0) return false;
    A.Elem = ind;
    A.Name = PadAtomName(ElementTable->Item(ind)->Name);
    A.Charge = t.Charge;
    A.WrittenH = t.H;
    // Carbon may be entered by any bond (N=C=O, N=C=S); the bondings prefer a single one.
    if (prefix) A.Enter = prefix;
    else if (IsHalogen(A.Name)) A.Enter = bcSingle;
    return true;
  }
};

// ---- The bonding search ----

struct TEdge {
  int32_t From, To, Code;
};


// How well a bonding follows the conventions of condensed formulas, compared in this
// order, fewer first: bonds the text does not ask for (an O-O bond between oxygens not
// written side by side, a halogen with more than one bond: never kept), O-O bonds where the
// text writes the oxygens side by side ("OOH", "CO3H", only where nothing else bonds), a
// carbon with hydrogens entered by a multiple bond without a prefix ("=CH2"), an O or S
// without hydrogens that does not hang alone on the atom (not O, without hydrogens) it is
// written after (C=S, S=O rather than a chain through them), atoms above their lowest
// valence.
struct TScore {
  int32_t Bad = 0, TwinBonds = 0, OxygenPairs = 0, CarbonEntry = 0, Bridges = 0, Raised = 0;
  auto operator<=>(const TScore&) const = default;
};

struct TBonding {
  TScore Score;
  std::vector<TEdge> Edges;
  std::vector<int32_t> NH;
  std::shared_ptr<TFromTextMolecule> Mol; // finished
};

void BuildMolecule(TFromTextMolecule& M, const TTextAtoms& Atoms, const TBonding& B);
bool FinishMolecule(TFromTextMolecule& M);

// Equally good bondings kept for comparison; a reading with more is refused.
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
        const bool keep = a.WrittenH > 0 || IsHalogen(a.Name);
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
  bool TooManyTies = false;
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
    ++Work.Steps;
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
      // Copies of one atom made by a count bond to each other only where nothing else bonds
      // ("N3", "(CH2)2"; never "ClO3" as a chain): the text writes the atom once.
      // Oxygens and halogens so made never do ("O3" is no trioxide, "O2S" no peroxide).
      if (A[e.From].Twins != 0 && A[e.From].Twins == A[e.To].Twins)
        ++(A[e.From].Name == u"O " || IsHalogen(A[e.From].Name) ? s.Bad : s.TwinBonds);
      // An O-O bond only where the text writes the two oxygens side by side ("OOH").
      if (A[e.From].Name == u"O " && A[e.To].Name == u"O ")
        ++(std::abs(A[e.From].Seq - A[e.To].Seq) == 1 ? s.OxygenPairs : s.Bad);
      // A CH2 or CH3 entered by a multiple bond only where a prefix writes it ("CH=CH2"):
      // "NCCH2" drawn to the right is no N=C=CH2.
      const TTextAtom& to = A[e.To];
      if (to.Name == u"C " && to.WrittenH > 0 && to.Enter == 0 && e.Code != bcSingle)
        ++(to.WrittenH >= 2 ? s.Bad : s.CarbonEntry);
    }
    if (N > 0 && Entering > bcSingle && A[0].Name == u"C " && A[0].WrittenH > 0 &&
        A[0].Enter == 0)
      ++s.CarbonEntry;
    // The atoms that have an O or a halogen written on them ("SO2", "ClO3", "SF5", "S(O)").
    std::vector<bool> carries(size_t(N), false);
    for (int32_t j = 0; j < N; ++j)
      if (A[j].Host >= 0 && A[j].Host < N && (A[j].Name == u"O " || IsHalogen(A[j].Name)))
        carries[size_t(A[j].Host)] = true;
    for (int32_t i = 0; i < N; ++i) {
      const TTextAtom& x = A[i];
      if (IsHalogen(x.Name) && degree[i] > 1) ++s.Bad;
      // No chain of three oxygens: an O bonded to two others.
      const auto oxygen = [&](int32_t j) { return A[j].Name == u"O "; };
      if (x.Name == u"O " && std::count_if(nb[i].begin(), nb[i].end(), oxygen) >= 2) ++s.Bad;
      // S, P, Se or a halogen above its lowest valence only with oxygens or halogens written
      // on it ("SO2", "PO3H2", "ClO3", "IF5"), never to bond a chain the text writes apart.
      if (x.Elem >= 0 && !carries[size_t(i)] && RaisedOnlyWithItsOwn(x.Name) &&
          Vals[i] > *std::min_element(ValList[i].begin(), ValList[i].end()))
        ++s.Bad;
      // Ends written with a count sit on one atom ("CF3", "F3C", "N(CH3)2"), never shared
      // out; oxygens may chain ("CO3H").
      if (x.Twins != 0 && x.Name != u"O " && degree[i] == 1 && nb[i].size() == 1)
        for (int32_t j = i + 1; j < N; ++j)
          if (A[j].Twins == x.Twins && degree[j] == 1 && nb[j].size() == 1 && nb[j][0] != nb[i][0])
            ++s.Bad;
      const bool chalcogen = x.Name == u"O " || x.Name == u"S ";
      if (chalcogen && x.WrittenH == 0 && x.Charge == 0 && x.Host >= 0 && x.Host < N &&
          A[x.Host].Elem >= 0 && A[x.Host].WrittenH == 0 && A[x.Host].Name != u"H " &&
          A[x.Host].Name != u"O " && !IsHalogen(A[x.Host].Name)) {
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
      return IsHalogen(A[E.From].Name) && IsHalogen(A[E.To].Name);
    });
  }

  // Bonds the text does not ask for are no bonding of it at all.
  // A bonding whose molecule drops hydrogens the text writes is none either.
  void Keep() {
    if (HalogenPairs()) return;
    const TScore s = Score();
    if (s.Bad > 0) return;
    if (!Best.empty() && s > Best.front().Score) return;
    // More ties than are compared: the reading cannot be told one molecule.
    if (!Best.empty() && s == Best.front().Score && Best.size() >= MaxTiedBondings) {
      TooManyTies = true;
      return;
    }
    TBonding b{s, Edges, NH, std::make_shared<TFromTextMolecule>()};
    BuildMolecule(*b.Mol, A, b);
    if (!FinishMolecule(*b.Mol)) return;
    if (!Best.empty() && s < Best.front().Score) Best.clear(), TooManyTies = false;
    Best.push_back(std::move(b));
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
// False where the atoms' parameters drop hydrogens the bonding gave them (the text's own).
bool FinishMolecule(TFromTextMolecule& M) {
  M.ConvertSpecials(true);
  M.AddRadical(0);
  M.AddChargedO();
  M.DeleteSingleHydr(false);
  bool kept = true;
  for (TAtom* a : M) {
    const int32_t h = a->nH;
    a->Reserved = {};
    CalcAtomParamsFixedCharge(a, &M);
    if (a->nH < h) kept = false;
  }
  return kept;
}

// Two readings give one molecule: compared exactly (isomorphism of atoms, charges,
// hydrogens and bonds), on copies, as the comparison prepares what it compares.
bool SameLabelMolecule(const TFromTextMolecule& A, const TFromTextMolecule& B) {
  const std::unique_ptr<TFromTextMolecule> a = TMolecule::MakeCopy<TFromTextMolecule>(&A);
  const std::unique_ptr<TFromTextMolecule> b = TMolecule::MakeCopy<TFromTextMolecule>(&B);
  return a->Equal(b.get(), false);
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

// The molecule with the "R " atom: at most this many atoms once the carbon groups are
// expanded (a label of 49 "C255H510" would otherwise grow past twelve thousand).
constexpr int32_t MaxExpandedAtoms = 255;

// One deadline for every stage of one label.
struct TDeadline {
  uint32_t Start = Clock::Tick();
  bool Passed() const { return Clock::Tick() - Start > FromTextTimeLimitMs; }
};

// Every admissible reading's best bondings, weighed by the conventions of TScore and then by
// how far the reading departs from the text as written (Penalty): the answer is the molecule
// of the best, taken only where every other as good gives the same molecule.
class TVerdict {
public:
  struct TKey {
    int32_t TwinBonds, OxygenPairs, CarbonEntry, Bridges, Raised, Penalty;
    auto operator<=>(const TKey&) const = default;
  };
  void Offer(const TBonder& B, int32_t Penalty) {
    for (const TBonding& b : B.Best) {
      const TKey k{b.Score.TwinBonds, b.Score.OxygenPairs, b.Score.CarbonEntry, b.Score.Bridges,
                   b.Score.Raised, Penalty};
      if (!Best.empty() && k > Key) continue;
      if (Best.empty() || k < Key) Best.clear(), Key = k;
      Best.push_back(b.Mol);
      if (B.TooManyTies) Best.push_back(nullptr); // stands for the ties not kept
    }
  }
  // The weight of the best without the penalty: how readings of different kinds compare.
  std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t> Weight() const {
    return {Key.TwinBonds, Key.OxygenPairs, Key.CarbonEntry, Key.Bridges, Key.Raised};
  }
  bool Empty() const { return Best.empty(); }

  // The one molecule of the best of Verdicts (compared by Weight); nil where nothing reads or
  // equally good readings give different molecules (compared exactly).
  static std::unique_ptr<TFromTextMolecule> Answer(std::initializer_list<const TVerdict*> Verdicts,
                                                   const TDeadline& D) {
    const TVerdict* best = nullptr;
    for (const TVerdict* v : Verdicts)
      if (!v->Empty() && (!best || v->Weight() < best->Weight())) best = v;
    if (!best) return nullptr;
    std::vector<const TFromTextMolecule*> all;
    for (const TVerdict* v : Verdicts)
      if (!v->Empty() && v->Weight() == best->Weight())
        for (const auto& m : v->Best) all.push_back(m.get());
    if (std::find(all.begin(), all.end(), nullptr) != all.end()) return nullptr;
    for (size_t k = 1; k < all.size(); ++k)
      if (D.Passed() || !SameLabelMolecule(*all.front(), *all[k])) return nullptr;
    auto m = std::make_unique<TFromTextMolecule>();
    m->CopyM(all.front(), true);
    return m;
  }

private:
  TKey Key{};
  std::vector<std::shared_ptr<TFromTextMolecule>> Best;
};

// Offers the text's readings to V: the hydrogens written last as atoms of their own given to
// the atoms before them, else (one step further from the text) as written; each start atom
// where DoCycle. False when the deadline passed.
bool ReadText(std::u16string_view S, int32_t Bond, bool DoCycle, int32_t Penalty,
              TVerdict& V, const TDeadline& D) {
  TLabelTokens tokens;
  TTextAtoms atoms;
  if (!LexLabel(S, tokens) || !TTextReader(tokens).Read(atoms)) return true;
  if (atoms.empty() || atoms.size() > size_t(MaxFromTextAtoms)) return true;
  int32_t expanded = 1; // the "R " atom
  for (size_t i = 0; i < atoms.size(); ++i) {
    atoms[i].Seq = int32_t(i);
    expanded += atoms[i].Elem < 0 ? (atoms[i].Elem <= -5 && atoms[i].Elem >= -7 ? 6 : atoms[i].Carbons) : 1;
  }
  if (expanded > MaxExpandedAtoms) return true;
  std::vector<std::pair<TTextAtoms, int32_t>> readings;
  if (TTextAtoms folded = WithTrailingHydrogensFolded(atoms); !folded.empty())
    readings.emplace_back(std::move(folded), Penalty);
  readings.emplace_back(std::move(atoms), Penalty + int32_t(readings.size()));
  for (const auto& [reading, penalty] : readings) {
    const int32_t n = int32_t(reading.size());
    for (int32_t i = 0; i < (DoCycle ? n : 1); ++i) {
      if (D.Passed()) return false;
      TTextAtoms layout;
      for (int32_t k = i; k < n; ++k) layout.push_back(reading[k]);
      for (int32_t k = i - 1; k >= 0; --k) layout.push_back(reading[k]);
      if (i > 0)
        for (TTextAtom& a : layout) a.Host = -1;
      if (LabelReadingHook) LabelReadingHook();
      ++Work.Readings;
      TBonder b(std::move(layout));
      if (b.CheckValenceParity(!DoCycle) && b.GenerateAllBonds(Bond, D.Start)) V.Offer(b, penalty);
      else if (b.TimeOut) return false;
    }
  }
  return true;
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
  MarkCompoundRules();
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
  MarkCompoundRules();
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

namespace {

// Text is element symbols only (with their hydrogens and counts), or nothing.
bool ElementSymbolsOnly(std::u16string_view Text) {
  TLabelTokens t;
  if (!LexLabel(Text, t) || !ElementTable) return false;
  return std::all_of(t.begin(), t.end(), [](const TLabelToken& K) {
    return K.Kind == TLabelToken::Element && !K.Quoted && K.Charge == 0 &&
           ElementTable->GetNameInd(K.Symbol, true) >= 0;
  });
}

} // namespace

void TSubStrings::MarkCompoundRules() {
  for (TSubStrItem& i : FItems) {
    const std::u16string_view t = i.FOrgStr;
    i.Compound = false;
    for (const TSubStrItem& j : FItems) {
      if (&j == &i || j.FOrgStr.empty() || j.FOrgStr.size() >= t.size()) continue;
      for (size_t at = t.find(j.FOrgStr); at != t.npos && !i.Compound;
           at = t.find(j.FOrgStr, at + 1)) {
        std::u16string_view after = t.substr(at + j.FOrgStr.size());
        while (!after.empty() && IsAsciiDigit(after.front())) after.remove_prefix(1);
        i.Compound = (at > 0 || !after.empty()) && ElementSymbolsOnly(t.substr(0, at)) &&
                     ElementSymbolsOnly(after);
      }
      if (i.Compound) break;
    }
  }
}

std::u16string TSubStrings::ChangeStrAtStartsMarked(std::u16string_view Text, bool Mark,
                                                    bool Across, bool Plain) const {
  std::u16string r;
  size_t p = 0, length = 0; // length without the marks
  bool onSP = false; // the token before is an S or P an O written next is on
  auto ruleAt = [&](size_t At) {
    const std::u16string_view rest = Text.substr(At);
    return std::find_if(FItems.begin(), FItems.end(), [&](const TSubStrItem& I) {
      if (I.FOrgStr.empty() || !rest.starts_with(I.FOrgStr)) return false;
      return (!Plain || !I.Compound) &&
             length + I.FNewStr.size() + rest.size() - I.FOrgStr.size() <=
                 size_t(MaxSubStrResult);
    });
  };
  auto apply = [&](std::vector<TSubStrItem>::const_iterator Hit) {
    if (Mark) r += RuleStartMark;
    r += Hit->FNewStr;
    if (Mark) r += RuleEndMark;
    length += Hit->FNewStr.size();
    p += Hit->FOrgStr.size();
    onSP = false;
  };
  while (p < Text.size()) {
    TLabelToken t;
    const bool lexed = NextLabelToken(Text, p, t);
    // An O written on an S or P starts no rule: "SOMe" is methylsulfinyl.
    const bool onItsAtom = onSP && lexed && t.Kind == TLabelToken::Element && t.Symbol == u"O";
    if (auto hit = onItsAtom ? FItems.end() : ruleAt(p); hit != FItems.end()) {
      apply(hit);
      continue;
    }
    if (!lexed) {
      // A count past the bound: left as written, for the reader to refuse.
      r.append(Text.substr(p));
      break;
    }
    // Across: a rule from the second letter of a two-letter symbol ("NiPr2": N with iPr).
    if (Across && t.Kind == TLabelToken::Element && !t.Quoted && t.Symbol.size() == 2)
      if (auto inner = ruleAt(p + 1); inner != FItems.end()) {
        r += t.Symbol.front();
        ++length, ++p;
        apply(inner);
        continue;
      }
    r.append(Text.substr(p, t.Len));
    length += t.Len;
    p += t.Len;
    onSP = t.Kind == TLabelToken::Element && (t.Symbol == u"S" || t.Symbol == u"P") &&
           t.H == 0 && t.Count == 0 && t.Charge == 0;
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

namespace {

std::shared_ptr<TLoadedRules> LoadedRules() {
  std::lock_guard lock(RulesLock);
  if (Loaded) return Loaded;
  for (const std::u16string& dir : ExpandRuleFolders()) {
    if (dir.empty()) continue;
    auto rules = std::make_shared<TLoadedRules>();
    if (rules->Rules.Read(WithSep(dir) + u"EXPAND.TXT")) {
      Loaded = std::move(rules);
      return Loaded;
    }
  }
  // No file: the rules the product ships. A file found later is not looked for again.
  if (const std::u16string text = ExpandBuiltInHook ? ExpandBuiltInHook() : u""; !text.empty()) {
    auto rules = std::make_shared<TLoadedRules>();
    rules->Rules.ReadText(text);
    Loaded = std::move(rules);
  }
  return Loaded;
}

} // namespace

std::shared_ptr<const TSubStrings> ExpandRules() {
  std::shared_ptr<TLoadedRules> loaded = LoadedRules();
  if (!loaded) return nullptr;
  return std::shared_ptr<const TSubStrings>(loaded, &loaded->Rules);
}

void FreeExpandRules() {
  std::shared_ptr<TLoadedRules> dropped;
  {
    std::lock_guard lock(RulesLock);
    dropped = std::move(Loaded);
  }
  // Freed here, outside the lock, unless a reader still holds them.
}

// ---- The molecule ----

std::u16string LeftWrittenReversed(std::u16string_view T) {
  std::vector<TLabelUnit> units;
  if (!SplitUnits(T, units, swHydrogensOfNext | swWrittenTowards) ||
      (units.size() < 2 && (units.empty() || units[0].Before.empty())))
    return {};
  return Reversed(units, false, swHydrogensOfNext | swWrittenTowards);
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
  TLabelTokens t;
  if (!LexLabel(Label, t) || t.size() < 2) return 0;
  auto minus = [](const TLabelToken& T) { return T.Kind == TLabelToken::Separator; };
  const TLabelToken& last = t.back();
  const bool plus = last.Kind == TLabelToken::Sign && last.Char == u'+';
  if ((minus(last) || plus) && !minus(t[t.size() - 2])) {
    Label.erase(last.Pos);
    return plus ? u'+' : u'~';
  }
  if (minus(t.front()) && !minus(t[1])) {
    Label.erase(0, t.front().Len);
    return u'~';
  }
  return 0;
}

// A metal (or metalloid) written with groups up to its largest valence ("SnBu3", "SnBu2Cl":
// tin with its alkyls, never S with "nBu"): the convention by which a rule is not read
// across the symbol. With fewer groups ("OsBu", "SnBu") the rule is read across it: O with
// "sBu", S with "nBu". Marked: the text with the rules applied at starts, marked.
bool MetalWithItsGroups(std::u16string_view Marked) {
  TLabelTokens t;
  if (!LexLabel(Marked, t) || !ElementTable) return false;
  for (size_t k = 0; k < t.size(); ++k) {
    if (t[k].Kind != TLabelToken::Element || t[k].Symbol.size() != 2 || t[k].H || t[k].Count)
      continue;
    const int32_t ind = ElementTable->GetNameInd(t[k].Symbol, true);
    if (ind < 0) continue;
    int32_t largest = 0, cur = -1;
    for (char16_t c : ElementTable->Item(ind)->Val + u",") {
      if (IsAsciiDigit(c)) cur = (cur < 0 ? 0 : cur * 10) + (c - u'0');
      else if (cur >= 0) largest = std::max(largest, cur), cur = -1;
    }
    int32_t groups = 1; // the atom it is written after, or the attachment
    for (size_t j = k + 1; j < t.size(); ++j) {
      if (t[j].Kind == TLabelToken::RuleOpen) {
        const size_t e = MatchingClose(t, j);
        if (e == t.size()) return false;
        groups += std::max(t[e].Count, 1);
        j = e;
      } else if (t[j].Kind == TLabelToken::Element && IsHalogen(t[j].Symbol) && !t[j].H) {
        groups += std::max(t[j].Count, 1);
      } else {
        break;
      }
    }
    if (groups == largest && largest >= 4) return true;
  }
  return false;
}

} // namespace

namespace {

// The label's one molecule, nil where it is refused; TimedOut where the deadline passed
// first (nothing the text alone decides).
struct TLabelOutcome {
  std::unique_ptr<TFromTextMolecule> Mol;
  bool TimedOut = false;
};

TLabelOutcome ReadLabelWith(std::u16string_view S, bool IsRadical, TLabelSide Side,
                            const TSubStrings* rules, bool Plain, const TDeadline& deadline) {
  std::u16string label(S);
  const char16_t sign = TakeSign(label);
  // The readings as written with their penalties: the rules where the label's parts start,
  // and, where it differs, with a rule read across an element symbol. A label a rule
  // rewrites is not read as written.
  std::vector<std::pair<std::u16string, int32_t>> texts;
  const std::u16string marked =
      rules ? rules->ChangeStrAtStartsMarked(label, true, false, Plain) : std::u16string(label);
  const bool generic = IsGenericLabel(S) && WithoutMarks(marked) == S;
  if (!generic) {
    texts.emplace_back(WithoutMarks(marked), 0);
    if (rules)
      if (std::u16string across =
              WithoutMarks(rules->ChangeStrAtStartsMarked(label, true, true, Plain));
          across != texts.front().first) {
        const bool metal = MetalWithItsGroups(marked);
        texts.front().second = metal ? 0 : 1;
        texts.emplace_back(std::move(across), metal ? 1 : 0);
      }
  }
  // Read towards its atom: a label not drawn to the right of it may be written from the
  // left (its units in reverse order, brackets as written or reversed too). Each way of
  // splitting that departs from the text (hydrogens between an O or S and the next atom
  // taken as the next atom's, an O or S written last read as the attachment) costs a step.
  std::vector<std::pair<std::u16string, int32_t>> reversed;
  if (IsRadical && Side != TLabelSide::Right && !texts.empty()) {
    for (const uint32_t way : {0u, uint32_t(swLastOwn), uint32_t(swHydrogensOfNext),
                               uint32_t(swHydrogensOfNext | swLastOwn)}) {
      const uint32_t ways = way | swWrittenTowards;
      std::vector<TLabelUnit> units;
      if (!SplitUnits(marked, units, ways)) continue;
      const int32_t penalty = texts.front().second + std::popcount(way);
      for (const bool deep : {false, true}) {
        std::u16string r = WithoutMarks(Reversed(units, deep, ways));
        auto same = [&](const auto& T) { return T.first == r; };
        if (std::any_of(texts.begin(), texts.end(), same)) continue;
        auto known = std::find_if(reversed.begin(), reversed.end(), same);
        if (known == reversed.end()) reversed.emplace_back(std::move(r), penalty);
        else known->second = std::min(known->second, penalty);
      }
    }
  }
  if (sign) {
    auto charge = [sign](std::vector<std::pair<std::u16string, int32_t>>& Texts) {
      std::vector<std::pair<std::u16string, int32_t>> r;
      for (const auto& [t, penalty] : Texts)
        if (std::u16string c = WithCharge(t, sign); !c.empty()) r.emplace_back(std::move(c), penalty);
      Texts = std::move(r);
    };
    charge(texts);
    charge(reversed);
  }
  if (ReadingOrderHook)
    for (auto* list : {&texts, &reversed}) {
      std::vector<std::u16string> order;
      for (const auto& t : *list) order.push_back(t.first);
      ReadingOrderHook(order);
      std::vector<std::pair<std::u16string, int32_t>> r;
      for (const std::u16string& t : order)
        if (auto it = std::find_if(list->begin(), list->end(), [&](const auto& P) { return P.first == t; });
            it != list->end())
          r.push_back(*it);
      *list = std::move(r);
    }
  // The readings as written and those turned round are weighed apart (by the penalty within
  // each), then against each other by their bondings alone: where both are as good, they
  // must give the same molecule ("NCO" drawn towards its atom: refused).
  const int32_t bond = IsRadical ? bcSingle : NoEnteringBond;
  TVerdict forward, backward;
  for (const auto& [text, penalty] : texts)
    if (!ReadText(text, bond, !IsRadical, penalty, forward, deadline)) return {nullptr, true};
  for (const auto& [text, penalty] : reversed)
    if (!ReadText(text, bond, !IsRadical, penalty, backward, deadline)) return {nullptr, true};
  TLabelOutcome r;
  r.Mol = TVerdict::Answer({&forward, &backward}, deadline);
  r.TimedOut = !r.Mol && deadline.Passed();
  return r;
}

// The label read with its rules and, where a compound rule was applied ("OMe" in
// "EtOMeNC(O)"), with its plain units too: where both give a molecule they must give the
// same one, or the label is refused.
TLabelOutcome ReadLabel(std::u16string_view S, bool IsRadical, TLabelSide Side,
                        const TSubStrings* rules) {
  const TDeadline deadline; // one deadline for every stage of the label
  // Longer than any label drawn: refused unread.
  if (S.size() > MaxLabelText) return {};
  TLabelOutcome r = ReadLabelWith(S, IsRadical, Side, rules, false, deadline);
  if (!r.Mol || !rules ||
      rules->ChangeStrAtStartsMarked(S, true) ==
          rules->ChangeStrAtStartsMarked(S, true, false, true))
    return r;
  const TLabelOutcome plain = ReadLabelWith(S, IsRadical, Side, rules, true, deadline);
  if (plain.TimedOut) return {nullptr, true};
  if (plain.Mol && !SameLabelMolecule(*r.Mol, *plain.Mol)) return {};
  return r;
}

} // namespace

std::unique_ptr<TFromTextMolecule> TFromTextMolecule::Create(std::u16string_view S,
                                                             bool IsRadical, TLabelSide Side) {
  Work = {};
  const uint64_t tokensBefore = LabelTokensLexed();
  // The rules, and with them the memory, held for the whole reading.
  const std::shared_ptr<TLoadedRules> loaded = LoadedRules();
  // Read once: a label's answer, or the reader's own refusal, is kept with the rules. Not
  // while a test reorders the readings, nor before any rules are there to read under.
  const bool remember = loaded && !ReadingOrderHook;
  const TLabelReadingKey key = TLabelReadingKey::Of(S, IsRadical, Side);
  if (remember) {
    std::shared_ptr<const TFromTextMolecule> known;
    const TLabelMemo::TFound found = loaded->Memo.Find(key, known);
    Work.Remembered = found != TLabelMemo::TFound::No;
    if (found == TLabelMemo::TFound::Refused) TFromTextMolecule().RaiseFail();
    if (found == TLabelMemo::TFound::Answer)
      return TMolecule::MakeCopy<TFromTextMolecule>(known.get());
  }
  // The atoms' rules take the thread's radical marker once, as the key has it. Any exception
  // but the reader's own refusal leaves as itself, unremembered.
  TAtomRulesScope scope;
  TLabelOutcome r = ReadLabel(S, IsRadical, Side, loaded ? &loaded->Rules : nullptr);
  Work.TimedOut = r.TimedOut;
  Work.Tokens = LabelTokensLexed() - tokensBefore;
  if (remember && !r.TimedOut)
    loaded->Memo.Keep(key, r.Mol ? std::shared_ptr<const TFromTextMolecule>(
                                       TMolecule::MakeCopy<TFromTextMolecule>(r.Mol.get()))
                                 : nullptr);
  if (!r.Mol) TFromTextMolecule().RaiseFail();
  return std::move(r.Mol);
}

const TLabelWork& LastLabelWork() { return Work; }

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
