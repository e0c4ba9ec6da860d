#include "molecule/labelunits.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/labelbonding.h"
#include "molecule/labelpolicy.h"
#include "molecule/moleculs.h"
#include "molecule/valence.h"
#include "molecule/valencemodel.h"

bool IsLabelHalogen(std::u16string_view S) {
  return S.size() <= 2 && IsHalogenSymbol(PadAtomName(AsciiUpperCase(S)));
}
bool IsLabelChalcogen(std::u16string_view S) { return S == u"O" || S == u"S"; }

namespace {

// A group's content written back, for the few a convention names ("O", "=S", "D").
bool InnerIs(const TLabelUnit& U, std::u16string_view S, bool Double = false) {
  std::u16string in = TokensText(U.InnerTokens);
  if (Double && !in.empty() && in.front() == u'=') in.erase(0, 1);
  return U.Kind == TLabelUnit::Group && in == S;
}
bool IsUnitOxygen(const TLabelUnit& U) {
  if (U.Kind == TLabelUnit::Atom)
    return U.Tok.Symbol == u"O" && !U.Hydrogens() && U.Tok.Charge == 0;
  return InnerIs(U, u"O", true);
}
// "(O)" or "(=O)", or one "(S)" or "(=S)", written on the atom before it.
bool IsChalcogenGroup(const TLabelUnit& U) {
  return InnerIs(U, u"O", true) || (U.Count <= 1 && InnerIs(U, u"S", true));
}
// Hydrogen isotopes in brackets ("(D)", "(T)").
bool IsUnitIsotopeGroup(const TLabelUnit& U) { return InnerIs(U, u"D") || InnerIs(U, u"T"); }
void Add(TLabelTokens& To, const TLabelTokens& From) {
  To.insert(To.end(), From.begin(), From.end());
}
// An element's atom unit other than hydrogen (no carbon group).
bool IsHeavyAtom(const TLabelUnit& U) {
  return U.Tok.Kind == TLabelToken::Element && U.Tok.Symbol != u"H";
}
// An atom unit other than hydrogen (of Symbol where given) with no hydrogens or count written on
// it (Uncharged: nor a charge).
bool IsBareUnit(const TLabelUnit& U, std::u16string_view Symbol = {}, bool Uncharged = false) {
  return IsHeavyAtom(U) && (Symbol.empty() || U.Tok.Symbol == Symbol) && !U.Hydrogens() &&
         U.Tok.Count == 0 && (!Uncharged || U.Tok.Charge == 0);
}
bool IsSulfurOrPhosphorus(const TLabelUnit& U) {
  return IsBareUnit(U, u"S") || IsBareUnit(U, u"P");
}
// An S, Se or P: an atom that keeps the oxygens written on it.
bool KeepsOxygens(std::u16string_view S) { return S == u"S" || S == u"Se" || S == u"P"; }
// Unit I put on the unit after it (an O, S, "(O)" or "(S)" its own: an S's or P's oxygens) and
// taken out.
void PendantOnNext(std::vector<TLabelUnit>& Units, size_t I) {
  TLabelUnit& a = Units[I + 1];
  Add(a.Toks, Units[I].Toks);
  a.Pendants = 1;
  Units.erase(Units.begin() + std::ptrdiff_t(I));
}

// A unit of its token alone, an atom until set; Bare: its hydrogens left to the next atom.
TLabelUnit AtomUnit(TLabelToken Tok, bool Bare = false) {
  if (Bare) Tok.H = 0;
  TLabelUnit u;
  u.Tok = Tok;
  u.Toks = {Tok};
  return u;
}
// Hydrogens written before the atom they are of ("HN", the H of "OHC"), as a unit.
TLabelUnit LoneHydrogens(int32_t N) { return AtomUnit(ElementToken(u"H", N > 1 ? N : 0)); }

// The bonds an atom's unit text takes on it: its hydrogens (deuterium and tritium in brackets
// too), halogens and oxygens written on it (an O two), its bracketed branches, one each.
int32_t BondsWrittenOn(const TLabelTokens& t) {
  if (t.empty()) return 0;
  int32_t n = t[0].H;
  for (size_t k = 1; k < t.size(); ++k) {
    if (t[k].Kind == TLabelToken::Element) {
      const int32_t c = std::max(t[k].Count, 1);
      n += IsLabelChalcogen(t[k].Symbol) ? 2 * c : c;
    } else if (t[k].Kind == TLabelToken::Open) {
      const size_t e = MatchingClose(t, k);
      if (e >= t.size()) break;
      const bool oxide = e == k + 2 && IsLabelChalcogen(t[k + 1].Symbol);
      n += (oxide ? 2 : 1) * std::max(t[e].Count, 1);
      k = e;
    }
  }
  return n;
}

} // namespace

bool IsHydrogensBeforeNitrogen(const TLabelToken& A, const TLabelToken& B) {
  return A.Kind == TLabelToken::Element && A.Symbol != u"H" && !IsLabelHalogen(A.Symbol) &&
         A.H > 0 && B.Kind == TLabelToken::Element && B.Symbol == u"N" && B.H == 0;
}

int32_t LowestLabelValence(std::u16string_view Symbol, bool CaseSensitive) {
  const TValenceRow* row = ValenceRowOfSymbol(Symbol, CaseSensitive);
  return row && ValenceCount(*row) > 0 ? LowestValence(*row) : -1;
}

bool IsEndAtomToken(const TLabelToken& T) {
  if (T.Kind != TLabelToken::Element || T.Quoted || T.Charge != 0 || T.Count != 0 || T.H == 0 ||
      T.Symbol == u"H")
    return false;
  const int32_t lowest = LowestLabelValence(T.Symbol, true);
  return lowest >= 0 && lowest - T.H == 1;
}

bool IsTerminalGroup(const TLabelTokens& tokens) {
  if (tokens.empty()) return false;
  // Valence left over and atoms, per bracket level; a count multiplies its level.
  std::vector<std::pair<int64_t, int64_t>> level{{0, 0}};
  // N copies of Atoms atoms with Free valence left over, added to the innermost level; false
  // past the atoms any group is read into: no end group, and counts multiplied through deeper
  // brackets stay far from overflowing.
  const auto add = [&](int64_t N, int64_t Free, int64_t Atoms) {
    level.back().first += N * Free;
    level.back().second += N * Atoms;
    return level.back().second <= MaxExpandedAtoms;
  };
  for (const TLabelToken& t : tokens) {
    switch (t.Kind) {
    case TLabelToken::Open:
    case TLabelToken::RuleOpen:
      if (level.size() > size_t(MaxLabelNesting)) return false;
      level.emplace_back(0, 0);
      break;
    case TLabelToken::Close:
    case TLabelToken::RuleClose: {
      if (level.size() < 2) return false;
      const auto [free, atoms] = level.back();
      level.pop_back();
      if (!add(std::max(t.Count, 1), free, atoms)) return false;
      break;
    }
    case TLabelToken::Carbons:
      level.back().first += GroupValence(t.Code);
      level.back().second += 1;
      break;
    case TLabelToken::Element: {
      const int32_t lowest = LowestLabelValence(t.Symbol, !t.Quoted);
      if (lowest < 0 || !add(std::max(t.Count, 1), lowest - t.H, 1)) return false;
      break;
    }
    case TLabelToken::Prefix:
    case TLabelToken::Separator:
      break;
    default:
      return false;
    }
  }
  if (level.size() != 1 || level[0].second == 0) return false;
  // A tree of its atoms leaves this many ends; multiple bonds take two each.
  const int64_t ends = level[0].first - 2 * (level[0].second - 1);
  return ends > 0 && ends % 2 == 1;
}

bool SplitUnits(const TLabelTokens& tokens, std::vector<TLabelUnit>& Out, uint32_t Ways) {
  std::vector<TLabelUnit> raw;
  const bool towards = (Ways & swWrittenTowards) != 0;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const TLabelToken& t = tokens[k];
    TLabelUnit u = AtomUnit(t);
    switch (t.Kind) {
    case TLabelToken::RuleOpen:
    case TLabelToken::Open: {
      const size_t e = MatchingClose(tokens, k);
      if (e == tokens.size()) return false;
      if ((t.Kind == TLabelToken::RuleOpen) != (tokens[e].Kind == TLabelToken::RuleClose))
        return false;
      u.Kind = t.Kind == TLabelToken::RuleOpen ? TLabelUnit::Rule : TLabelUnit::Group;
      u.InnerTokens.assign(tokens.begin() + std::ptrdiff_t(k + 1), tokens.begin() + std::ptrdiff_t(e));
      u.Count = tokens[e].Count;
      u.Toks.assign(tokens.begin() + std::ptrdiff_t(k), tokens.begin() + std::ptrdiff_t(e + 1));
      k = e;
      break;
    }
    case TLabelToken::Separator:
      u.Kind = TLabelUnit::Sep;
      break;
    case TLabelToken::Prefix:
      // A bond written between two units ("PhN=N", "CH=CH2") stays between them either way
      // the label is read; one with nothing before or after it does not turn round.
      if (k == 0 || k + 1 == tokens.size()) return false;
      u.Kind = TLabelUnit::Bond;
      break;
    case TLabelToken::Carbons:
      break;
    case TLabelToken::Element: {
      // After O or S, hydrogens written before the next atom are its ("OHC" is "CHO"); after
      // a halogen, which bonds once, always ("FH2C" is "CH2F"); between an atom and an N,
      // either's (an O's or S's go with swHydrogensOfNext).
      const bool nitrogens = (Ways & swNitrogenHydrogensOfNext) != 0 &&
                             !IsLabelChalcogen(t.Symbol) && k + 1 < tokens.size() &&
                             IsHydrogensBeforeNitrogen(t, tokens[k + 1]);
      const bool ofNext =
          (IsLabelHalogen(t.Symbol) ||
           ((Ways & swHydrogensOfNext) != 0 && IsLabelChalcogen(t.Symbol)) || nitrogens) &&
          t.H > 0 && k + 1 < tokens.size() &&
          ((tokens[k + 1].Kind == TLabelToken::Element && tokens[k + 1].Symbol != u"H") ||
           tokens[k + 1].Kind == TLabelToken::Carbons);
      if (ofNext) {
        raw.push_back(AtomUnit(t, true));
        u = LoneHydrogens(t.H);
        // The next atom's own hydrogens then go before the atom after it ("OHCHN": "OHC"
        // then "HN", the formamido), where that atom has none (nor a charge or count).
        const TLabelToken& n = tokens[k + 1];
        if (n.H > 0 && IsPlainAtom(n, {}, n.H) && k + 2 < tokens.size() &&
            IsPlainAtom(tokens[k + 2]) && tokens[k + 2].Symbol != u"H") {
          raw.push_back(std::move(u));
          raw.push_back(AtomUnit(n, true));
          u = LoneHydrogens(n.H);
          ++k;
        }
      }
      break;
    }
    default:
      return false;
    }
    raw.push_back(std::move(u));
  }
  // Deuterium or tritium written with a count after an atom ("C(D)2", as "CD2" is spelled
  // out) are its hydrogens: the atom keeps them whichever way the label is read, and they are
  // never a group written before the atom after it.
  for (size_t i = 0; i + 1 < raw.size(); ++i) {
    TLabelUnit &a = raw[i], &g = raw[i + 1];
    if (!IsBareUnit(a) || IsLabelHalogen(a.Tok.Symbol) || !IsUnitIsotopeGroup(g)) continue;
    Add(a.Toks, g.Toks);
    a.Isotopes = true;
    raw.erase(raw.begin() + std::ptrdiff_t(i + 1));
  }
  // A hydrogen written before a single atom is that atom's: "HN", "H2C", "HO"; so is a
  // deuterium or tritium ("DO", "D2C"), which the atom then carries as "O(D)", "C(D)2".
  for (size_t i = 0; i + 1 < raw.size(); ++i) {
    TLabelUnit &h = raw[i], &next = raw[i + 1];
    const bool isotope = h.Tok.Symbol == u"D" || h.Tok.Symbol == u"T";
    if (h.Kind != TLabelUnit::Atom || (h.Tok.Symbol != u"H" && !isotope) || h.Tok.H > 0 ||
        h.Tok.Charge != 0 || !IsBareUnit(next))
      continue;
    if (isotope) {
      TLabelToken d = h.Tok;
      d.Count = 0;
      next.Toks = {next.Tok, MadeToken(TLabelToken::Open, u'('), d,
                   MadeToken(TLabelToken::Close, u')', h.Tok.Count)};
    } else {
      next.Tok.H = std::max(h.Tok.Count, 1);
      next.Toks = {next.Tok};
    }
    next.Isotopes = isotope;
    next.HydrogensBefore = true;
    raw.erase(raw.begin() + std::ptrdiff_t(i)); // the atom is at i now, and no hydrogen
  }
  // Written towards its atom, an "(O)" or "(S)" with no atom before it to be on ("(MeO)(O)PO",
  // first or after a bracket) is the next atom's: "P(O)", whose O written last then leads on;
  // but after brackets of one that hang on an S or P it is that atom's too ("S(O)(O)C").
  const auto onSulfurOrPhosphorus = [&](size_t I) {
    while (I > 0 && (raw[I - 1].Kind == TLabelUnit::Group || raw[I - 1].Kind == TLabelUnit::Rule) &&
           raw[I - 1].Count <= 1)
      --I;
    return I > 0 && IsSulfurOrPhosphorus(raw[I - 1]);
  };
  for (size_t i = 0; towards && i + 1 < raw.size(); ++i) {
    const TLabelUnit &g = raw[i], &a = raw[i + 1];
    if (g.Count <= 1 && IsChalcogenGroup(g) && (i == 0 || raw[i - 1].Kind != TLabelUnit::Atom) &&
        !onSulfurOrPhosphorus(i) && IsBareUnit(a) && a.Pendants == 0)
      PendantOnNext(raw, i);
  }
  // Oxygens written just before an S or P are its own ("O2S", "ClO2S", "F3CO2SO"): left-written
  // "SO2"; a single O is where the S has none after it ("MeOSO2": methoxy), and not after a bare
  // carbon, whose carbonyl it may be ("BnOCOS": the thiocarbonate's C(O)S).
  for (size_t i = 0; towards && i + 1 < raw.size(); ++i)
    if (IsUnitOxygen(raw[i]) && raw[i].Kind == TLabelUnit::Atom &&
        IsSulfurOrPhosphorus(raw[i + 1]) && (i == 0 || !IsSulfurOrPhosphorus(raw[i - 1])) &&
        (raw[i].Tok.Count > 0 || ((i + 2 >= raw.size() || !IsUnitOxygen(raw[i + 2])) &&
                                  (i == 0 || !IsBareUnit(raw[i - 1], u"C", true)))))
      PendantOnNext(raw, i);
  // An O written just before a last carbon without hydrogens is its carbonyl ("Me2NOC",
  // "Cl3COC": the C=O written from the left), never hung on the atom before.
  const auto bareOxygen = [&](size_t o) { return IsBareUnit(raw[o], u"O", true); };
  const auto carbonylBefore = [&](size_t c) {
    return IsBareUnit(raw[c], u"C", true) && bareOxygen(c - 1);
  };
  // With swCarbonylBefore, also a carbon further on whose O follows the first unit (no bare
  // carbon, which has the O itself) or another O ("ClOCOO", "HOOCOO", "MeOOCCH2"), and that
  // has no "(O)" or "(S)" of its own after it.
  const auto alsoCarbonylBefore = [&](size_t c) {
    // "CH3OCOCH2": an O after the carbon and an atom after that O than no O: the O after the
    // carbon is its carbonyl, as in any ester written from its alkoxy ("EtOCOCH2"); not after
    // two ("EtOOCOCH2": the ester's "OOC", then a link).
    const bool own =
        (c + 1 < raw.size() && IsChalcogenGroup(raw[c + 1])) ||
        (c + 2 < raw.size() && bareOxygen(c + 1) && raw[c + 2].Kind == TLabelUnit::Atom &&
         raw[c + 2].Tok.Symbol != u"O" && !bareOxygen(c - 2));
    return carbonylBefore(c) && !own &&
           ((c == 2 && !IsBareUnit(raw[c - 2], u"C")) || bareOxygen(c - 2));
  };
  if (towards && raw.size() >= 3 && carbonylBefore(raw.size() - 1))
    PendantOnNext(raw, raw.size() - 2);
  if ((Ways & (swWrittenTowards | swCarbonylBefore)) == (swWrittenTowards | swCarbonylBefore))
    for (size_t c = 2; c < raw.size(); ++c)
      if (alsoCarbonylBefore(c)) PendantOnNext(raw, c - 1);
  // A group written with a count before an atom ("Me2N", "F3C", "(CH3)2N").
  auto countedBefore = [](const TLabelUnit& G) {
    return ((G.Kind == TLabelUnit::Rule || G.Kind == TLabelUnit::Group) && G.Count >= 2) ||
           (IsHeavyAtom(G) && G.Tok.Count > 0 && G.Pendants == 0);
  };
  // The azide's count spells one group bonded once, never three atoms on the atom after it:
  // "N3CO" is the carbonyl azide, its C with room for the O.
  auto azide = [](const TLabelUnit& G) {
    return G.Kind == TLabelUnit::Atom && G.Tok.Symbol == u"N" && G.Tok.Count == 3 && G.Tok.H == 0 &&
           G.Tok.Charge == 0;
  };
  // The bonds a group written before an atom takes on it.
  auto bondsBefore = [&](const TLabelUnit& G) {
    return azide(G) ? 1 : G.Kind == TLabelUnit::Atom ? G.Tok.Count : G.Count;
  };
  // The atom last in Out has its groups written before it ("F3C", "Me3Si").
  auto hasItsGroups = [&] {
    return Out.size() >= 2 && countedBefore(Out[Out.size() - 2]) && !azide(Out[Out.size() - 2]);
  };
  // O and S, or halogens, written after an atom hang on it; an S or P takes the oxygens
  // written after it and is then a unit of its own.
  for (size_t k = 0; k < raw.size(); ++k) {
    TLabelUnit& u = raw[k];
    TLabelUnit* host = Out.empty() ? nullptr : &Out.back();
    // What the unit is and what follows it, as the rules below ask.
    const TLabelUnit* next = k + 1 < raw.size() ? &raw[k + 1] : nullptr;
    const bool atom = u.Kind == TLabelUnit::Atom, atomNext = next && next->Kind == TLabelUnit::Atom;
    // Whether the host has room for N more bonds besides its neighbours in the chain (the unit
    // before it and the next one, or the attachment after the last): its lowest valence (an
    // S, Se or P with its oxygens its highest), less what is written on it and before it.
    const auto roomFor = [&](int32_t N) {
      if (!host || host->Tok.Kind != TLabelToken::Element) return false;
      const int32_t capacity = host->Pendants == 1 && KeepsOxygens(host->Tok.Symbol)
                                   ? (host->Tok.Symbol == u"P" ? 5 : 6)
                                   : LowestLabelValence(host->Tok.Symbol, !host->Tok.Quoted);
      int32_t taken = BondsWrittenOn(host->Toks) + N - host->Tok.Charge;
      const bool before = Out.size() >= 2 && countedBefore(Out[Out.size() - 2]);
      if (before) taken += bondsBefore(Out[Out.size() - 2]);
      const size_t prev = Out.size() - (before ? 2 : 1); // units before the host
      if (prev > 0)
        taken += Out[prev - 1].Kind == TLabelUnit::Bond && Out[prev - 1].Tok.Bond == bcDouble ? 2 : 1;
      ++taken;
      return capacity - taken >= 0;
    };
    // "F3CO": the carbon has its groups; the O is of the chain, as after a silicon or tin with
    // its groups ("Me3SiO", "Bu3SnO"), or written towards its atom after a nitrogen with its
    // groups ("Me3NS"). Written towards its atom, halogens with a count after an atom that has
    // its groups are the next atom's ("Me3SiF2C").
    const bool countedHalogen = atom && u.Tok.Count > 0 && IsLabelHalogen(u.Tok.Symbol);
    const bool afterItsGroups =
        host && hasItsGroups() &&
        ((!KeepsOxygens(host->Tok.Symbol) && host->Tok.Symbol != u"N") ||
         (towards && host->Tok.Symbol == u"N" && atom && IsLabelChalcogen(u.Tok.Symbol)) ||
         (towards && countedHalogen && atomNext));
    // Written towards its atom, halogens with a count between an atom other than carbon (or
    // one without room for them) and a bare carbon are that carbon's ("AcSCl2C", "CH3CH2F2C":
    // CCl2, CF2 turned round; "CF2CF2C" keeps its CF2).
    const bool ofBareCarbonNext = host && towards && countedHalogen && atomNext &&
                                  (host->Tok.Symbol != u"C" || !roomFor(u.Tok.Count)) &&
                                  IsBareUnit(*next, u"C");
    const bool hostTakes =
        host && IsHeavyAtom(*host) && !IsLabelHalogen(host->Tok.Symbol) && host->Tok.Count == 0;
    const bool hostOk =
        hostTakes && host->Tok.Symbol != u"O" && !afterItsGroups && !ofBareCarbonNext;
    // The halogens of "C6F5", "C6Cl5" written after the ring, the deuteriums of "C6D5".
    if (host && host->Kind == TLabelUnit::Atom && host->Tok.Kind == TLabelToken::Carbons &&
        host->Tok.Code == cgBenzenehexayl && host->Toks.size() == 1 &&
        ((countedHalogen && u.Tok.Count == 5 && u.Tok.Charge == 0) ||
         (u.Count == 5 && IsUnitIsotopeGroup(u)))) {
      Add(host->Toks, u.Toks);
      host->Pendants = 2;
      continue;
    }
    int32_t kind = 0;
    // An S with the oxygens written before it ("O2S", "(O)S") hangs on no atom before it.
    if (atom && !u.Hydrogens() && u.Tok.Charge == 0 &&
        !(u.Pendants == 1 && KeepsOxygens(u.Tok.Symbol))) {
      kind = IsLabelChalcogen(u.Tok.Symbol) ? 1 : IsLabelHalogen(u.Tok.Symbol) ? 2 : 0;
    } else if (IsChalcogenGroup(u)) {
      kind = 1; // "C(O)", "C(S)", "S(=O)": on the atom before, whichever way it is read
    }
    // An O or S whose hydrogens are taken as the N's after it links the two ("NCOHN": NC-O-NH,
    // the cyanate turned round), where the N's are as likely as its own.
    if (kind == 1 && (Ways & swNitrogenHydrogensOfNext) != 0 && atom && u.Tok.Count == 0 &&
        atomNext && next->Tok.Symbol == u"N" && next->HydrogensBefore)
      kind = 0;
    // An S or P followed by its oxygens is a unit of its own, never hung on the atom before.
    if (IsSulfurOrPhosphorus(u) && next && IsUnitOxygen(*next)) kind = 0;
    // An O or S hangs only on an atom without hydrogens ("SO2", not "CH3O"); halogens on any.
    // Never an S's, Se's or P's own oxygen: "MeSO" is methylsulfinyl, "PhSeO" phenylseleninyl.
    const bool ownLast = (Ways & swLastOwn) != 0 && !next && kind == 1 && atom &&
                         u.Tok.Count == 0 && !(hostOk && KeepsOxygens(host->Tok.Symbol));
    // An atom that has its oxygens takes no plain O or S after them ("MeSO2O", "MeC(O)O",
    // "Me2NC(O)S": the O or S leads on).
    const bool full = hostOk && host->Pendants == 1 && atom && IsLabelChalcogen(u.Tok.Symbol);
    // Written towards its atom, the oxygens after an S, Se, P or C beyond those it keeps
    // double-bonded (two, one on P and C) lead on towards the attachment: "CF3SO3" is
    // CF3SO2O-, "CF3SO3CH2" CF3SO2OCH2-, "Ph2PO2" Ph2P(O)O-, "CH3CO2" and "HCO2" the acetoxy
    // and formyloxy, never an ester or peroxide read from the atom.
    // The carbon of a formyl written towards its atom ("HCO", "HCOO", "HCONH") has its H
    // before it: the O after it is its own.
    const bool formyl =
        host && host->Tok.Symbol == u"C" && host->HydrogensBefore && host->Tok.H == 1;
    TUnitOxygens oxygens;
    oxygens.Host = host;
    const int32_t keeps = KeptAt(TLabelStage::Units, oxygens);
    // ("F3CO2C": the oxygens before a bare carbon are its own, the ester written towards it,
    // where the carbon before them has its groups; "CH3CO2C(O)" is the acetoxy.)
    const bool beforeCarbon =
        atomNext && next->Tok.Symbol == u"C" && !next->Hydrogens() && host &&
        (Out.size() < 2 || hasItsGroups() || host->Pendants == 2 || !host->Before.empty());
    if (towards && keeps > 0 && atom && IsUnitOxygen(u) && u.Tok.Count == keeps + 1 &&
        !(host->Tok.Symbol == u"C" && beforeCarbon)) {
      TLabelToken own = u.Tok;
      own.Count = keeps;
      host->Toks.push_back(own);
      host->Pendants = 1;
      own.Count = 0; // the last leads on
      Out.push_back(AtomUnit(own));
      continue;
    }
    // Written towards its atom, a lone O with more after it or a lone S after an N is a link,
    // no nitroso ("MeNOCH2" turned round is CH2ON(Me)-, never CH2N(OMe)-; "MeNS" is SN(Me)-).
    const bool onN =
        towards && kind == 1 && hostOk && host->Tok.Symbol == u"N" && atom && u.Tok.Count == 0;
    const bool linkAfterN = onN && (next || u.Tok.Symbol == u"S");
    // Nor a lone O or S on an N without room for its double bond ("MeNO" after a chain turned
    // round is ON(Me)-: the Me is the N's, never the O's).
    const bool noRoomOnN = onN && !roomFor(2);
    if (hostOk && kind != 0 && !host->Branched && (host->Pendants == 0 || host->Pendants == kind) &&
        (kind == 2 || !host->Hydrogens() || (kind == 1 && formyl)) && !ownLast && !full &&
        !linkAfterN && !noRoomOnN) {
      Add(host->Toks, u.Toks);
      host->Pendants = kind;
      continue;
    }
    // Written towards its atom, an end atom with its hydrogens written last after a carbon with
    // hydrogens ("CH3CHOH": the OH is the CH's, which is the attachment) is a branch on it.
    if (towards && !next && atom && IsEndAtomToken(u.Tok) && u.Toks.size() == 1 && host &&
        host->Kind == TLabelUnit::Atom && host->Hydrogens() && host->Tok.Count == 0 &&
        host->Tok.Symbol == u"C" && host->Before.empty()) {
      host->Toks.push_back(MadeToken(TLabelToken::Open, u'('));
      Add(host->Toks, u.Toks);
      host->Toks.push_back(MadeToken(TLabelToken::Close, u')'));
      host->Branched = true;
      continue;
    }
    // Written towards its atom, a bracketed branch after an atom is on that atom ("N(Me)",
    // "CH(OH)") and turns round with it; so are end groups with a count that the atom after
    // them cannot carry ("OSiMe2O", "HOCH2CMe2": an O, S or halogen next, or nothing), never
    // links ("(CH2)2").
    const bool nextBare =
        !next || (atomNext && !next->Hydrogens() &&
                  (IsLabelChalcogen(next->Tok.Symbol) || IsLabelHalogen(next->Tok.Symbol)));
    const bool branch = (u.Kind == TLabelUnit::Group && u.Count <= 1) ||
                        ((u.Kind == TLabelUnit::Group || u.Kind == TLabelUnit::Rule) &&
                         u.Count >= 2 && nextBare && IsTerminalGroup(u.InnerTokens));
    // An atom with no room left for it does not take it ("CH3(MeO)P(O)", "Cl2C(MeO)(O)PO":
    // the branch is the next atom's).
    if (towards && branch && hostTakes && roomFor(std::max(u.Count, 1))) {
      Add(host->Toks, u.Toks);
      host->Branched = true;
      continue;
    }
    Out.push_back(std::move(u));
  }
  // A group written before an atom with a count ("Me2N", "F3C", "(CH3)2N", "Cl3C") is that
  // atom's: turned round it stays on it ("N(CH3)2", "CF3").
  for (size_t i = 0; i + 1 < Out.size(); ++i) {
    TLabelUnit &g = Out[i], &a = Out[i + 1];
    if (!countedBefore(g) || !IsHeavyAtom(a) || !a.Before.empty()) continue;
    a.Before.push_back(std::move(g));
    Out.erase(Out.begin() + std::ptrdiff_t(i));
  }
  return true;
}

namespace {

// One unit appended to Out, read from its atom: the group written before the atom after it;
// Deep: a bracketed group's content reversed (no deeper than a label can be read). False where
// the text does not lex.
bool AddUnit(TLabelTokens& Out, const TLabelUnit& U, bool Deep = false, uint32_t Ways = 0,
             int32_t Depth = 0) {
  std::vector<TLabelUnit> inner;
  if (U.Kind == TLabelUnit::Group && Deep && Depth < MaxLabelNesting &&
      SplitUnits(U.InnerTokens, inner, Ways) && !inner.empty()) {
    if (!AppendToken(Out, U.Toks.front())) return false;
    for (auto it = inner.rbegin(); it != inner.rend(); ++it)
      if (!AddUnit(Out, *it, true, Ways, Depth + 1)) return false;
    return AppendToken(Out, U.Toks.back());
  }
  return AppendTokens(Out, U.Toks) &&
         (U.Before.empty() || AddUnit(Out, U.Before[0], Deep, Ways, Depth));
}

} // namespace

std::optional<TLabelTokens> ReversedUnits(const std::vector<TLabelUnit>& Units, bool Deep,
                                          uint32_t Ways) {
  TLabelTokens r;
  for (auto it = Units.rbegin(); it != Units.rend(); ++it)
    if (!AddUnit(r, *it, Deep, Ways)) return std::nullopt;
  return r;
}

TLabelTokens WithoutMarks(const TLabelTokens& T) {
  TLabelTokens r;
  for (const TLabelToken& t : T) {
    if (t.Kind == TLabelToken::RuleOpen) continue;
    // A rule's count stays after its formula, where it is read as the text reads it.
    if (!(t.Kind != TLabelToken::RuleClose
              ? AppendToken(r, t)
              : t.Count < 2 || AppendToken(r, MadeToken(TLabelToken::Number, 0, t.Count))))
      return {};
  }
  return r;
}

char16_t TakeSign(TLabelTokens& t, bool* Leading) {
  if (Leading) *Leading = false;
  if (t.size() < 2) return 0;
  auto minus = [](const TLabelToken& T) { return T.Kind == TLabelToken::Separator; };
  const TLabelToken& last = t.back();
  const bool plus = last.Kind == TLabelToken::Sign && last.Char == u'+';
  if ((minus(last) || plus) && !minus(t[t.size() - 2])) {
    t.pop_back();
    return plus ? u'+' : u'~';
  }
  const bool minusFirst = minus(t.front()) && !minus(t[1]);
  // "+H3N", "+Me3N": an onium written from its far end.
  const bool plusFirst = t.front().Kind == TLabelToken::Sign && t.front().Char == u'+' &&
                         t[1].Kind != TLabelToken::Sign && !minus(t[1]);
  if (!minusFirst && !plusFirst) return 0;
  t.erase(t.begin());
  if (Leading) *Leading = true;
  return minusFirst ? u'~' : u'+';
}

std::optional<TLabelTokens> WithCharge(const TLabelTokens& T, char16_t Sign, bool FirstUnit,
                                       bool FirstCopy) {
  std::vector<TLabelUnit> units;
  if (!SplitUnits(T, units) || units.empty()) return std::nullopt;
  const int32_t charge = Sign == u'+' ? 1 : -1;
  // The atom's token with the charge; a count leaves the charge on the last copy (the first
  // where asked).
  auto charged = [&](TLabelToken Tok, bool First) -> TLabelTokens {
    if (Tok.Charge != 0) return {};
    const int32_t n = std::max(Tok.Count, 1);
    Tok.Count = 0;
    TLabelTokens r(size_t(n), Tok);
    (First ? r.front() : r.back()).Charge = charge;
    return r;
  };
  // The last unit's last atom: an atom unit without atoms written on it.
  TLabelUnit& last = FirstUnit ? units.front() : units.back();
  if (last.Tok.Kind == TLabelToken::Element && last.Pendants == 0 && last.Before.empty() &&
      last.Toks.size() == 1) {
    if (FirstCopy && last.Tok.Count < 2) return std::nullopt;
    last.Toks = charged(last.Tok, FirstCopy);
    if (last.Toks.empty()) return std::nullopt;
  } else if (last.Kind == TLabelUnit::Atom && last.Pendants == 1) {
    // "CO2", "SO3": the charge on the last O or S written on the atom.
    TLabelTokens& tokens = last.Toks;
    if (tokens.size() < 2 || tokens.back().Kind != TLabelToken::Element ||
        !IsLabelChalcogen(tokens.back().Symbol))
      return std::nullopt;
    const TLabelTokens c = charged(tokens.back(), false);
    if (FirstCopy || c.empty()) return std::nullopt;
    tokens.pop_back();
    Add(tokens, c);
  } else {
    if (FirstCopy) return std::nullopt;
    // Else on the last atom written ("N+(CH3)3", "CH2N+Me3").
    auto at = std::find_if(FirstUnit ? units.rend() - 1 : units.rbegin(), units.rend(),
                           [](const TLabelUnit& U) { return U.Tok.Kind == TLabelToken::Element; });
    if (at == units.rend()) return std::nullopt;
    // Its last atom outside brackets, halogens aside: the S of "NS(CH3)2" with an S written on
    // the N, the B of "BF3".
    TLabelTokens& tokens = at->Toks;
    size_t atom = tokens.size();
    for (size_t k = 0, depth = 0; k < tokens.size(); ++k) {
      if (tokens[k].Kind == TLabelToken::Open)
        ++depth;
      else if (tokens[k].Kind == TLabelToken::Close && depth > 0)
        --depth;
      else if (depth == 0 && tokens[k].Kind == TLabelToken::Element && tokens[k].Symbol != u"H" &&
               !IsLabelHalogen(tokens[k].Symbol))
        atom = k;
    }
    if (atom == tokens.size() || tokens[atom].Charge != 0) return std::nullopt;
    tokens[atom].Charge = charge;
  }
  TLabelTokens r;
  for (const TLabelUnit& u : units)
    if (!(u.Before.empty() ? AddUnit(r, u) : AddUnit(r, u.Before[0]) && AppendTokens(r, u.Toks)))
      return std::nullopt;
  return r;
}

TSignOnAtom ChargeAtomOfGroupWrittenFirst(std::vector<TLabelUnit>& Units, char16_t Sign) {
  if (Units.empty()) return TSignOnAtom::NoAtom;
  TLabelUnit& first = Units.front();
  if (first.Kind != TLabelUnit::Atom || first.Before.empty() ||
      (first.Before[0].Kind != TLabelUnit::Group && first.Before[0].Kind != TLabelUnit::Rule) ||
      first.Tok.Kind != TLabelToken::Element)
    return TSignOnAtom::NoAtom;
  const auto atom = std::find_if(first.Toks.begin(), first.Toks.end(), [&](const TLabelToken& t) {
    return t.Kind == TLabelToken::Element && t.Symbol == first.Tok.Symbol;
  });
  if (first.Tok.Charge != 0 || first.Tok.Count > 1 || atom == first.Toks.end() ||
      atom->Charge != 0 || atom->Count > 1)
    return TSignOnAtom::Uncharged;
  first.Tok.Charge = atom->Charge = Sign == u'+' ? 1 : -1;
  return TSignOnAtom::Charged;
}

std::optional<TLabelTokens> WithChargeOnFirst(const TLabelTokens& T, char16_t Sign) {
  for (size_t k = 0; k < T.size(); ++k) {
    const TLabelToken& t = T[k];
    if (t.Kind != TLabelToken::Element || t.Symbol == u"H") continue;
    if (t.Charge != 0) return std::nullopt;
    // A count leaves the charge on the first copy.
    TLabelTokens r(T.begin(), T.begin() + std::ptrdiff_t(k));
    TLabelToken first = t, rest = t;
    first.Charge = Sign == u'+' ? 1 : -1;
    first.Count = 0;
    rest.Count = t.Count > 2 ? t.Count - 1 : 0;
    r.push_back(first);
    if (t.Count > 1) r.push_back(rest);
    r.insert(r.end(), T.begin() + std::ptrdiff_t(k + 1), T.end());
    TLabelTokens joined;
    if (!AppendTokens(joined, r)) return std::nullopt;
    return joined;
  }
  return std::nullopt;
}
