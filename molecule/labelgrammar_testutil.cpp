// The label grammar of the tests: its walks over a label's tokens and its readings.
#include "molecule/labelgrammar_testutil.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/labellexer.h"
#include "molecule/labelpolicy.h"
#include "molecule/labelrules.h"
#include "molecule/labelunits.h"
#include "molecule/labelverdict.h"
#include "molecule/valence.h"
#include "molecule/valencemodel.h"

bool MetalWithItsGroups(const TLabelTokens& t) {
  if (!ElementTable) return false;
  for (size_t k = 0; k < t.size(); ++k) {
    if (t[k].Kind != TLabelToken::Element || t[k].Symbol.size() != 2 || t[k].H || t[k].Count)
      continue;
    const TValenceRow* row = ValenceRowOfSymbol(t[k].Symbol, true);
    if (!row) continue;
    const int32_t largest = HighestValence(*row);
    int32_t groups = 1; // the atom it is written after, or the attachment
    for (size_t j = k + 1; j < t.size(); ++j) {
      if (t[j].Kind == TLabelToken::RuleOpen) {
        const size_t e = MatchingClose(t, j);
        if (e == t.size()) return false;
        groups += std::max(t[e].Count, 1);
        j = e;
      } else if (t[j].Kind == TLabelToken::Element && IsLabelHalogen(t[j].Symbol) && !t[j].H) {
        groups += std::max(t[j].Count, 1);
      } else {
        break;
      }
    }
    if (groups == largest && largest >= 4) return true;
  }
  return false;
}

bool MetalWithItsGroups(std::u16string_view Marked) {
  TLabelTokens t;
  return LexLabel(Marked, t) && MetalWithItsGroups(t);
}

namespace {

// Atoms a label's grammar reading may hold (as many as the search reads, with room for the
// groups' copies).
constexpr size_t MaxGrammarAtoms = 64;
constexpr int32_t MaxGrammarWalks = 1024;

struct TGAtom {
  std::u16string Name; // padded element name, or "X " for a carbon group
  int32_t Elem = 0;    // element index, or the carbon group's negative code
  int32_t Carbons = 0;
  int32_t Charge = 0, H = 0;
  int32_t Raise = 0;    // valence raised by oxygens written on the atom
  int32_t Used = 0;     // bond orders on the atom
  bool Halogen = false; // F, Cl, Br, I
  bool Halogens = false; // halogens written on it ("SF5", "PCl2")
};

struct TGBond {
  int32_t A, B, Order;
};

bool IsSymbol(const TGAtom& A, std::u16string_view S) {
  return A.Elem >= 0 && A.Name == PadAtomName(S);
}

// The unit of a walk: one token, or a bracket or rule with its content.
struct TGUnit {
  enum { Atom, Group, Prefix, LoneH } Kind = Atom;
  size_t Tok = 0;          // the token (Atom, Prefix, LoneH) or the opening one (Group)
  size_t B = 0, E = 0;     // a group's content
  int32_t Count = 1;
  bool Rule = false;
};

class TGrammar {
public:
  explicit TGrammar(const TLabelTokens& Tokens) : T(Tokens) {}

  std::vector<TGAtom> Atoms;
  std::vector<TGBond> Bonds;
  int32_t Attach = -1;
  int32_t LastWritten = -1; // the atom a sign after the text goes to: the last one written
  int32_t Strain = 0;       // multiple bonds Fill put on atoms with hydrogens

  // The text as written from its attachment, the first backbone atom.
  bool Read() {
    int32_t last = -1;
    if (!Walk(0, T.size(), true, Attach, last, &LastWritten)) return false;
    return Attach >= 0;
  }

  // Capacity of atom I: its lowest valence, raised by the oxygens written on it; metals and
  // the like take the smallest of their valences that holds their bonds.
  int32_t Capacity(int32_t I) const {
    const TGAtom& a = Atoms[size_t(I)];
    if (a.Elem < 0) return GroupValence(a.Elem);
    const std::vector<int32_t> vals = LabelValences(a.Elem);
    if (vals.empty()) return -1;
    int32_t v = vals.front();
    const bool ownOnly = a.Halogen || IsSymbol(a, u"S") || IsSymbol(a, u"P") ||
                         IsSymbol(a, u"Se") || IsSymbol(a, u"N") || IsSymbol(a, u"C") || IsSymbol(a, u"As") || IsSymbol(a, u"B") ||
                         IsSymbol(a, u"O");
    if (!ownOnly)
      for (int32_t x : vals)
        if (x >= a.Used + a.H) {
          v = x;
          break;
        }
    v += a.Raise;
    // Halogens written on it raise it as far as its bonds need ("SF5", "IF2").
    if (a.Halogens && ownOnly)
      for (int32_t x : vals)
        if (x > v && x <= a.Used + a.H) v = x;
    if (a.Charge != 0) {
      if (IsSymbol(a, u"N") || IsSymbol(a, u"P") || IsSymbol(a, u"O") || IsSymbol(a, u"S") ||
          IsSymbol(a, u"Se"))
        v += a.Charge;
      else if (IsSymbol(a, u"C")) v -= std::abs(a.Charge);
      else if (IsSymbol(a, u"B")) v -= a.Charge;
      else return -1;
    }
    return v;
  }
  int32_t Free(int32_t I) const {
    return Capacity(I) - Atoms[size_t(I)].Used - Atoms[size_t(I)].H;
  }

  // Multiple bonds where two bonded atoms both have valence left and one of them has no
  // other such neighbour; false where valence is left over or overdrawn.
  bool Fill() {
    for (bool changed = true; changed;) {
      changed = false;
      for (int32_t i = 0; i < int32_t(Atoms.size()); ++i) {
        if (Free(i) <= 0) continue;
        int32_t only = -1, n = 0;
        for (size_t k = 0; k < Bonds.size(); ++k) {
          const int32_t o = Bonds[k].A == i ? Bonds[k].B : Bonds[k].B == i ? Bonds[k].A : -1;
          if (o < 0 || Free(o) <= 0 || Atoms[size_t(o)].Elem < 0 || Atoms[size_t(i)].Elem < 0)
            continue;
          ++n;
          only = int32_t(k);
        }
        if (n != 1) continue;
        TGBond& b = Bonds[size_t(only)];
        const int32_t add = std::min({Free(b.A), Free(b.B), 3 - b.Order});
        if (add <= 0) continue;
        b.Order += add;
        Atoms[size_t(b.A)].Used += add;
        Atoms[size_t(b.B)].Used += add;
        // A multiple bond the text does not write onto an atom with hydrogens ("CCH").
        if (Atoms[size_t(b.A)].H > 0 || Atoms[size_t(b.B)].H > 0) ++Strain;
        changed = true;
      }
    }
    for (int32_t i = 0; i < int32_t(Atoms.size()); ++i)
      if (Free(i) != 0) return false;
    return true;
  }

private:
  const TLabelTokens& T;
  int32_t Walks = 0;
  int32_t Depth = 0; // brackets the walk is inside

  int32_t NewAtom(const TLabelToken& Tok) {
    if (Atoms.size() >= MaxGrammarAtoms || !ElementTable) return -1;
    TGAtom a;
    if (Tok.Kind == TLabelToken::Carbons) {
      a.Name = u"X ";
      a.Elem = Tok.Code;
      a.Carbons = Tok.CarbonCount;
    } else {
      const int32_t ind = ElementTable->GetNameInd(Tok.Symbol, !Tok.Quoted);
      if (ind < 0) return -1;
      a.Elem = ind;
      a.Name = PadAtomName(ElementTable->Item(ind)->Name);
      a.Charge = Tok.Charge;
      a.H = Tok.H;
      a.Halogen = IsSymbol(a, u"F") || IsSymbol(a, u"Cl") || IsSymbol(a, u"Br") || IsSymbol(a, u"I");
    }
    Atoms.push_back(std::move(a));
    return int32_t(Atoms.size()) - 1;
  }
  void Bond(int32_t A, int32_t B, int32_t Order) {
    Bonds.push_back({A, B, Order});
    Atoms[size_t(A)].Used += Order;
    Atoms[size_t(B)].Used += Order;
  }

  bool Units(size_t B, size_t E, std::vector<TGUnit>& Out) const {
    for (size_t p = B; p < E; ++p) {
      const TLabelToken& t = T[p];
      TGUnit u;
      u.Tok = p;
      switch (t.Kind) {
      case TLabelToken::Element:
        if (t.Symbol == u"H" && !t.Quoted && t.Charge == 0 && t.H == 0) {
          u.Kind = TGUnit::LoneH;
          u.Count = std::max(t.Count, 1);
        } else {
          u.Count = std::max(t.Count, 1);
        }
        break;
      case TLabelToken::Carbons: u.Count = std::max(t.Count, 1); break;
      case TLabelToken::Prefix: u.Kind = TGUnit::Prefix; break;
      case TLabelToken::Separator: continue;
      case TLabelToken::Open:
      case TLabelToken::RuleOpen: {
        const size_t c = MatchingClose(T, p);
        if (c >= E) return false;
        u.Kind = TGUnit::Group;
        u.Rule = t.Kind == TLabelToken::RuleOpen;
        u.B = p + 1;
        u.E = c;
        u.Count = std::max(T[c].Count, 1);
        p = c;
        break;
      }
      default: return false;
      }
      Out.push_back(u);
    }
    return true;
  }

  // "(O)", "(S)", "(=O)", "(=S)": a double-bonded O or S on the atom before.
  bool IsDoubleOnAtom(const TGUnit& U) const {
    if (U.Kind != TGUnit::Group || U.Rule || U.Count > 2) return false;
    size_t b = U.B;
    if (b < U.E && T[b].Kind == TLabelToken::Prefix && T[b].Bond == bcDouble) ++b;
    if (b + 1 != U.E) return false;
    const TLabelToken& t = T[b];
    return t.Kind == TLabelToken::Element && !t.Quoted && (t.Symbol == u"O" || t.Symbol == u"S") &&
           t.H == 0 && t.Charge == 0 && t.Count == 0;
  }

  // Oxygens written after atom Host: on C the carbonyl or carboxyl; on S, Se, P, N and
  // halogens their oxides. Next: the atom the walk goes on from (an O that bonds on).
  // False where the O is no oxide of Host (then it is a backbone atom).
  // TrailingH: hydrogens written last right after them ("PO3H2"), one for each O that bonds
  // on where there are as many; set to 0 when so taken.
  // Ends (when given): a group written last with a count, one copy on each O that bonds on
  // ("PO3Me2"), as TrailingH counts hydrogens.
  bool OxygensOn(int32_t Host, const TLabelToken& Tok, int32_t N, bool More, int32_t& Next,
                 int32_t& TrailingH, const TGUnit* Ends = nullptr) {
    const TGAtom& h = Atoms[size_t(Host)];
    if (h.Elem < 0 || h.Raise > 0) return false; // its oxides are written already
    const bool carbon = IsSymbol(h, u"C");
    const bool oxide = h.Halogen && !IsSymbol(h, u"F");
    const bool sulfur = IsSymbol(h, u"S") || IsSymbol(h, u"Se");
    const bool phos = IsSymbol(h, u"P") || IsSymbol(h, u"As");
    if (Tok.Symbol != u"O" && !carbon) return false;
    const bool nitrogen = IsSymbol(h, u"N");
    int32_t doubles = 0, singles = 0;
    if (carbon) {
      if (Tok.Symbol != u"O" && N != 1) return false;
      const int32_t free = Free(Host);
      if (N == 1 && free >= 2 + (More ? 1 : 0)) doubles = 1;
      else if (N == 2 && free >= 3) doubles = 1, singles = 1;
      else return false;
    } else if (sulfur && N <= 3) {
      // Hydrogens written last take one O each ("SO2H" sulfinic, "SO3H" sulfonic acid).
      singles = TrailingH > 0 && TrailingH <= N && N - TrailingH <= 2 ? TrailingH : N - std::min(N, 2);
      doubles = N - singles;
    } else if (phos && N <= 3) {
      doubles = 1, singles = N - 1;
    } else if (nitrogen && h.H == 0 && N <= 2 && !More) {
      doubles = N;
    } else if (oxide && N <= 4) {
      doubles = std::min(N, 3), singles = N - doubles;
    } else {
      return false;
    }
    // N=O keeps nitrogen's valence; the nitro group is written N(=O)=O until charges are put.
    if (!carbon) Atoms[size_t(Host)].Raise += nitrogen ? 2 * (doubles - 1) : 2 * doubles;
    TLabelToken o = Tok;
    o.Count = 0;
    for (int32_t k = 0; k < doubles; ++k) {
      const int32_t a = NewAtom(o);
      if (a < 0) return false;
      Bond(Host, a, 2);
    }
    Next = Host;
    for (int32_t k = 0; k < singles; ++k) {
      const int32_t a = NewAtom(o);
      if (a < 0) return false;
      Bond(Host, a, 1);
      Next = a;
    }
    if (singles > 1) {
      // Which of them the text goes on from is not written, unless each takes its hydrogen
      // or its end.
      if (TrailingH != singles) return false;
      const int32_t first = int32_t(Atoms.size()) - singles;
      for (int32_t k = first; k < first + singles; ++k)
        if (!Ends)
          ++Atoms[size_t(k)].H;
        else if (!Branch(*Ends, k, false))
          return false;
      TrailingH = 0;
    }
    return true;
  }

  // Walks the tokens [B, E) in the order written, the
  // first atom reached being the one the group is bonded by. Top: the walk of the whole text.
  bool Walk(size_t B, size_t E, bool Top, int32_t& First, int32_t& Cur,
            int32_t* LastAtom = nullptr) {
    // A group is walked at most twice (tried as a unit of the backbone, then as a branch):
    // the walks of a label stay within a bound of its atoms.
    if (++Walks > MaxGrammarWalks) return false;
    if (Depth >= int32_t(MaxGrammarAtoms)) return false;
    ++Depth;
    struct TLeave {
      int32_t& D;
      ~TLeave() { --D; }
    } leave{Depth};
    std::vector<TGUnit> units;
    if (!Units(B, E, units) || units.empty()) return false;
    First = Cur = -1;
    int32_t bond = 1, pendingH = 0; // bond order into the next atom
    std::vector<std::pair<TGUnit, bool>> pending; // groups before any atom; true: a double O/S
    auto enter = [&](int32_t A) {
      if (Cur >= 0) Bond(Cur, A, bond);
      else if (First < 0) {
        First = A;
        if (Top) ++Atoms[size_t(A)].Used; // the "R " atom
      }
      bond = 1;
      Cur = A;
    };
    std::vector<TLabelToken> pendingHal;
    std::vector<int32_t> pendingFirst; // groups read before their atom, by their first atom
    auto applyPending = [&](int32_t A) {
      Atoms[size_t(A)].H += pendingH;
      pendingH = 0;
      for (const TLabelToken& h : pendingHal) {
        const int32_t x = NewAtom(h);
        if (x < 0) return false;
        Bond(A, x, 1);
      }
      pendingHal.clear();
      for (const int32_t f : pendingFirst) Bond(A, f, 1);
      pendingFirst.clear();
      for (const auto& [u, dbl] : pending)
        if (!Branch(u, A, dbl)) return false;
      pending.clear();
      return true;
    };
    for (size_t i = 0; i < units.size(); ++i) {
      const TGUnit& u = units[i];
      const bool more = i + 1 < units.size() && units[i + 1].Kind != TGUnit::LoneH;
      switch (u.Kind) {
      case TGUnit::Prefix:
        if (bond != 1) return false;
        bond = T[u.Tok].Bond == bcDouble ? 2 : 3;
        break;
      case TGUnit::LoneH:
        if (Cur >= 0 && Atoms[size_t(Cur)].Elem == -7) {
          // A hydrogen on a ring position of "C6" ("C6-H-H(OCH3)..."): a neighbour of its own.
          for (int32_t k = 0; k < u.Count; ++k) {
            const int32_t h = NewAtom(T[u.Tok]);
            if (h < 0) return false;
            Bond(Cur, h, 1);
          }
        } else if (Cur >= 0) {
          Atoms[size_t(Cur)].H += u.Count;
        } else {
          pendingH += u.Count;
        }
        break;
      case TGUnit::Atom: {
        const TLabelToken& t = T[u.Tok];
        const bool plain = t.Kind == TLabelToken::Element && t.H == 0 && t.Charge == 0;
        const bool isHalogen = plain && !t.Quoted && (t.Symbol == u"F" || t.Symbol == u"Cl" ||
                                                      t.Symbol == u"Br" || t.Symbol == u"I");
        if (isHalogen && Cur < 0 && more && bond == 1) {
          // Written before their atom ("F3C"): on the next one.
          TLabelToken one = t;
          one.Count = 0;
          for (int32_t k = 0; k < u.Count; ++k) pendingHal.push_back(one);
          break;
        }
        if (plain && Cur >= 0 && bond == 1 && !Atoms[size_t(Cur)].Halogen) {
          TLabelToken one = t;
          one.Count = 0;
          const bool halogen = t.Symbol == u"F" || t.Symbol == u"Cl" || t.Symbol == u"Br" ||
                               t.Symbol == u"I";
          if (halogen) {
            int32_t a = -1;
            for (int32_t k = 0; k < u.Count; ++k) {
              a = NewAtom(one);
              if (a < 0) return false;
              Bond(Cur, a, 1);
            }
            Atoms[size_t(Cur)].Halogens = true;
            // Oxygens written after a Cl, Br or I are its own ("SIO2", "OClO3").
            if (u.Count == 1 && t.Symbol != u"F" && i + 1 < units.size() &&
                units[i + 1].Kind == TGUnit::Atom) {
              const TLabelToken& x = T[units[i + 1].Tok];
              int32_t next = -1, noH = 0;
              if (x.Kind == TLabelToken::Element && x.Symbol == u"O" && !x.Quoted && x.H == 0 &&
                  x.Charge == 0 && i + 2 == units.size()) {
                if (!OxygensOn(a, x, std::max(x.Count, 1), false, next, noH)) return false;
                ++i;
              }
            }
            break;
          }
          // "CS": the thiocarbonyl, as "CO" is the carbonyl.
          const bool thio = t.Symbol == u"S" && u.Count <= 1 && IsSymbol(Atoms[size_t(Cur)], u"C");
          if ((t.Symbol == u"O" || thio) && !t.Quoted) {
            const size_t atoms = Atoms.size(), bonds = Bonds.size();
            const TGAtom host = Atoms[size_t(Cur)];
            int32_t next = -1;
            const bool lastH = i + 2 == units.size() && units[i + 1].Kind == TGUnit::LoneH;
            // "PO3Me2": ends with a count written last, one on each O that bonds on.
            const bool lastEnds =
                i + 2 == units.size() && units[i + 1].Kind == TGUnit::Group &&
                units[i + 1].Count >= 2 && units[i + 1].Count < u.Count &&
                IsTerminalGroup(TLabelTokens(&T[units[i + 1].B], &T[units[i + 1].E]));
            int32_t trailingH = lastH || lastEnds ? units[i + 1].Count : 0;
            if (OxygensOn(Cur, t, u.Count, more && !lastEnds, next, trailingH,
                          lastEnds ? &units[i + 1] : nullptr)) {
              Cur = next;
              if ((lastH || lastEnds) && trailingH == 0) ++i;
              if (LastAtom) *LastAtom = int32_t(Atoms.size()) - 1;
              break;
            }
            for (size_t k = bonds; k < Bonds.size(); ++k) {
              Atoms[size_t(Bonds[k].A)].Used -= Bonds[k].Order;
              Atoms[size_t(Bonds[k].B)].Used -= Bonds[k].Order;
            }
            Bonds.resize(bonds);
            Atoms.resize(atoms);
            Atoms[size_t(Cur)] = host;
          }
        }
        // An end atom with its hydrogens ("OH", "NH2") with more written after it is a
        // branch on the atom before ("CHOHCH3").
        if (IsEndAtomToken(t) && Cur >= 0 && bond == 1 && more) {
          const int32_t a = NewAtom(t);
          if (a < 0) return false;
          Bond(Cur, a, 1);
          if (LastAtom) *LastAtom = a;
          break;
        }
        // Backbone atoms; copies made by a count follow each other.
        TLabelToken one = t;
        one.Count = 0;
        if (u.Count == 3 && plain && !t.Quoted && t.Symbol == u"N" && i + 1 == units.size()) {
          // "N3" written last: the azide, N=N#N with the middle nitrogen at five.
          int32_t prev = -1;
          for (int32_t k = 0; k < 3; ++k) {
            const int32_t a = NewAtom(one);
            if (a < 0) return false;
            if (prev < 0) {
              enter(a);
              if (!applyPending(a)) return false;
            } else {
              Bond(prev, a, 1);
            }
            prev = a;
          }
          Atoms[size_t(prev) - 1].Raise = 2;
          Cur = prev;
          break;
        }
        if (u.Count > 1 && t.Kind == TLabelToken::Element) return false;
        const int32_t a = NewAtom(one);
        if (a < 0) return false;
        enter(a);
        if (!applyPending(a)) return false;
        if (LastAtom && t.Kind == TLabelToken::Element) *LastAtom = a;
        break;
      }
      case TGUnit::Group: {
        const bool dbl = IsDoubleOnAtom(u);
        if (dbl) {
          for (int32_t k = 0; k < u.Count; ++k)
            if (Cur >= 0) {
              if (!Branch(u, Cur, true)) return false;
            } else {
              pending.emplace_back(u, true);
            }
          break;
        }
        if (T[u.B].Kind == TLabelToken::Prefix) {
          // A branch written with its bond ("C(=NH)NH2", "C(=CH2)"): on the atom before it.
          if (Cur < 0 || bond != 1) return false;
          for (int32_t k = 0; k < u.Count; ++k)
            if (!Branch(u, Cur, false)) return false;
          break;
        }
        // A unit with two open ends repeats along the backbone ("(CH2)3"); one with a single
        // open end is a branch on the atom before it, or on the next where none is before.
        // Each copy is read once.
        const size_t atoms = Atoms.size();
        int32_t f = -1, l = -1;
        if (!Walk(u.B, u.E, false, f, l)) return false;
        int32_t open = 0;
        for (size_t k = atoms; k < Atoms.size(); ++k) open += Free(int32_t(k));
        if (open >= 2) {
          if (bond != 1 && Cur < 0) return false;
          enter(f);
          if (!applyPending(f)) return false;
          Cur = l;
          for (int32_t k = 1; k < u.Count; ++k) {
            if (!Walk(u.B, u.E, false, f, l)) return false;
            enter(f);
            Cur = l;
          }
          break;
        }
        if (Cur >= 0) {
          if (bond != 1) return false;
          Bond(Cur, f, 1);
          for (int32_t k = 1; k < u.Count; ++k)
            if (!Branch(u, Cur, false)) return false;
        } else if (u.Count == 1 && pending.empty() && pendingH == 0 &&
                   (u.Rule || i + 1 == units.size())) {
          // A rule first, or a bracket that is all there is: its formula starts the backbone.
          enter(f);
          Cur = f;
        } else {
          pendingFirst.push_back(f);
          for (int32_t k = 1; k < u.Count; ++k) pending.emplace_back(u, false);
        }
        break;
      }
      }
    }
    if (pendingH > 0 && Cur >= 0) Atoms[size_t(Cur)].H += pendingH, pendingH = 0;
    return pending.empty() && pendingFirst.empty() && pendingHal.empty() && pendingH == 0 &&
           bond == 1 && First >= 0;
  }

  // Group U bonded to Host: by a double bond where Double ("(O)"), else by its first atom.
  bool Branch(const TGUnit& U, int32_t Host, bool Double) {
    if (Double) {
      size_t b = U.B;
      if (T[b].Kind == TLabelToken::Prefix) ++b;
      const int32_t a = NewAtom(T[b]);
      if (a < 0) return false;
      const TGAtom& h = Atoms[size_t(Host)];
      if (h.Elem >= 0 && !IsSymbol(h, u"C")) Atoms[size_t(Host)].Raise += 2;
      Bond(Host, a, 2);
      return true;
    }
    // A branch that starts with its bond ("C(=NH)NH2", "C(=CH2)"): entered by that bond.
    size_t b = U.B;
    int32_t order = 1;
    if (b < U.E && T[b].Kind == TLabelToken::Prefix) order = T[b++].Bond == bcDouble ? 2 : 3;
    int32_t f = -1, l = -1;
    if (!Walk(b, U.E, false, f, l)) return false;
    Bond(Host, f, order);
    return true;
  }
};

// A text written from its far end ("Me2NSO2", "HO2C", "BocHN") as the same group written
// from its attachment: the units in reverse order, each atom keeping what is written on it.
// Before an atom: a hydrogen ("HN", "H2C") is its own; a group with a count ("Me2N", "F3C")
// hangs on it as the reversal makes it follow the atom. After an atom: "(O)", "(S)" and the
// like stay on it. Where the text leaves a choice (an O after a bare C its carbonyl or the
// next link, "SO2" the sulfonyl or S then O2, "OHC" the H of the O or of the C, a bracket
// written either way) one bit of Mask decides.
class TMirror {
public:
  TMirror(const TLabelTokens& Tokens, uint32_t Mask) : T(Tokens), M(Mask) {}
  int32_t Bits = 0;       // choices met
  int32_t Departures = 0; // of them, taken the less usual way

  bool Level(size_t B, size_t E, int32_t Depth, std::u16string& Out) {
    if (Depth > MaxMirrorDepth) return false;
    struct TPiece {
      std::u16string Text;
      bool Atom = false;
    };
    std::vector<TPiece> pieces;
    int32_t hForNext = 0;
    bool hOfChalcogen = false; // hForNext taken from an O or S ("OHC")
    std::u16string onNext; // "(O)" written before its atom
    auto atomAt = [&](size_t P) {
      return P < E && ((T[P].Kind == TLabelToken::Element && T[P].Symbol != u"H") ||
                       T[P].Kind == TLabelToken::Carbons);
    };
    for (size_t p = B; p < E; ++p) {
      const TLabelToken& t = T[p];
      switch (t.Kind) {
      case TLabelToken::Element: {
        if (IsLoneH(t)) {
          if (atomAt(p + 1) && T[p + 1].Kind == TLabelToken::Element && T[p + 1].H == 0 &&
              T[p + 1].Count == 0 && hForNext == 0) {
            hForNext = std::max(t.Count, 1);
          } else if (Depth == 0 && p + 1 == E) {
            return false; // nothing after it to be its atom, and the attachment is last
          } else {
            pieces.push_back({TokenText(t), false});
          }
          break;
        }
        TLabelToken a = t;
        // Hydrogens written before it: then its own, written after it, go before the next
        // atom ("OHCHN" is the formamido, "OHC" then "HN"), and the O whose hydrogen it took
        // is its carbonyl ("OHCO": no second O on it).
        bool passedOn = false, formyl = false;
        const bool hBefore = hForNext > 0; // its hydrogens written before it are its own
        if (hForNext > 0) {
          a.H = hForNext;
          hForNext = 0;
          formyl = hOfChalcogen;
          hOfChalcogen = false;
          if (t.H > 0) hForNext = t.H, passedOn = true;
        }
        if (a.Count > 0) {
          // Written before the atom it hangs on ("F3C", "O2N") or after it ("CF3", "SO2").
          pieces.push_back({TokenText(a), false});
          break;
        }
        // An end atom with its hydrogens written last after a carbon with hydrogens is a
        // branch on it ("CH3CHOH": the CH is the attachment).
        if (!hBefore && IsEndAtomToken(a) && p + 1 == E && !pieces.empty() && pieces.back().Atom &&
            p > B && T[p - 1].Kind == TLabelToken::Element && T[p - 1].Symbol == u"C" &&
            T[p - 1].H > 0 && T[p - 1].Count == 0) {
          pieces.back().Text += u"(" + TokenText(a) + u")";
          break;
        }
        // "OHC", "CHN": hydrogens between two atoms may be either's, as written before the
        // next one ("BocHN"). Neither way is the usual one: where both bond, they must agree.
        // Written from the far end an O or S takes its hydrogen before it ("HO"): "OHC" is
        // the formyl, and the H after the O is the next atom's unless that does not bond.
        const bool chalcogen = a.Symbol == u"O" || a.Symbol == u"S";
        // (Between two carbons the hydrogens are the first's: "CH2CO" is no "C", "H2CO".)
        const bool carbons = a.Symbol == u"C" && p + 1 < E && T[p + 1].Symbol == u"C";
        if (!a.Quoted && a.H > 0 && a.Charge == 0 && !passedOn && !hBefore && !carbons &&
            atomAt(p + 1) && T[p + 1].Kind == TLabelToken::Element && T[p + 1].Count == 0 &&
            (T[p + 1].H == 0 ||
             (chalcogen && !T[p + 1].Quoted && T[p + 1].Charge == 0 && BareAtomAt(p + 2, E)))) {
          if (chalcogen ? !Depart() : Choose()) {
            hForNext = a.H, a.H = 0;
            hOfChalcogen = chalcogen;
          }
        }
        std::u16string text = TokenText(a) + onNext;
        onNext.clear();
        // What is written after a bare atom may be its own ("CO", "SO2", "NO", "CF3").
        // (One hydrogen written before a carbon leaves it bare: "NHCO" may be the amide; two do
        // not, "FH2CO", nor one before another atom, "HNO".)
        const bool bare =
            !t.Quoted && t.H == 0 && t.Charge == 0 && !formyl && a.H <= (a.Symbol == u"C" ? 1 : 0);
        if (bare && p + 1 < E && T[p + 1].Kind == TLabelToken::Element && !T[p + 1].Quoted &&
            T[p + 1].H == 0 && T[p + 1].Charge == 0 && hForNext == 0) {
          const TLabelToken& x = T[p + 1];
          // A carbon keeps one O of a count of two ("CH3CO2", "HCO2": the acyloxy).
          const bool oxide =
              x.Symbol == u"O" &&
              (a.Symbol == u"C"
                   ? x.Count == 0 || (x.Count == 2 && a.H <= 1 && !BareCarbonAt(p + 2, E))
                   : a.Symbol == u"S" || a.Symbol == u"Se" || a.Symbol == u"P" ||
                         a.Symbol == u"N" || IsOxideHalogen(a.Symbol));
          const bool halogens = x.Count > 0 && IsHalogenText(x.Symbol) && !IsHalogenText(a.Symbol);
          // From the far end halogens, and a halogen's oxygens, are written before their
          // atom ("F3C", "O3Cl"); after it ("CF3O") only where that way does not bond.
          const bool usual = oxide && !IsOxideHalogen(a.Symbol);
          if ((oxide || halogens) && (usual ? !Depart() : Depart())) {
            // The oxygens beyond those an S, Se or P keeps double-bonded lead on towards the
            // attachment: "CF3SO3" is CF3SO2O-, "CF3SO3CH2" CF3SO2OCH2-.
            const int32_t keeps = a.Symbol == u"S" || a.Symbol == u"Se"  ? 2
                                  : a.Symbol == u"P" || a.Symbol == u"C" ? 1
                                                                         : 0;
            if (oxide && keeps > 0 && x.Count == keeps + 1) {
              TLabelToken own = x, last = x;
              own.Count = keeps;
              last.Count = 0;
              pieces.push_back({text + TokenText(own), true});
              pieces.push_back({TokenText(last), true});
              ++p;
              break;
            }
            text += TokenText(x), ++p;
          }
        }
        pieces.push_back({std::move(text), true});
        break;
      }
      case TLabelToken::Carbons:
        if (hForNext > 0) return false;
        pieces.push_back({TokenText(t) + onNext, true});
        onNext.clear();
        // The halogens of "C6F5" written after the ring stay on it.
        if (t.Code == -7 && p + 1 < E && T[p + 1].Kind == TLabelToken::Element &&
            T[p + 1].Count == 5 && IsHalogenText(T[p + 1].Symbol) && T[p + 1].Charge == 0)
          pieces.back().Text += TokenText(T[++p]);
        break;
      case TLabelToken::Open:
      case TLabelToken::RuleOpen: {
        const size_t c = MatchingClose(T, p);
        if (c >= E) return false;
        std::u16string text;
        if (t.Kind == TLabelToken::RuleOpen || c - p <= 2 || IsDoubleGroup(p, c)) {
          text = TokensText({&T[p], &T[c] + 1});
        } else {
          // A bracket's content written either way ("(MeO)2", "(CH2)2OH").
          std::u16string inner;
          if (Depart())
            inner = TokensText({&T[p + 1], &T[c]});
          else if (!Level(p + 1, c, Depth + 1, inner)) return false;
          text = TokenText(t) + inner + TokenText(T[c]);
        }
        const bool afterAtom = !pieces.empty() && pieces.back().Atom;
        if (IsDoubleGroup(p, c)) {
          if (afterAtom) pieces.back().Text += text;
          else onNext += text;
        } else if (afterAtom && c == p + 2 && T[p + 1].Kind == TLabelToken::Element &&
                   (T[p + 1].Symbol == u"D" || T[p + 1].Symbol == u"T") && !T[p + 1].Quoted &&
                   T[p + 1].H == 0 && T[p + 1].Count == 0 && T[p + 1].Charge == 0) {
          // Deuterium or tritium after an atom ("C(D)2", as "CD2" is spelled out) are its
          // hydrogens, never a group before the next atom.
          pieces.back().Text += text;
        } else if (afterAtom && T[c].Count >= 2 &&
                   IsTerminalGroup(TLabelTokens(&T[p + 1], &T[c])) &&
                   (c + 1 >= E || (T[c + 1].Kind == TLabelToken::Element && T[c + 1].H == 0 &&
                                   (T[c + 1].Symbol == u"O" || T[c + 1].Symbol == u"S" ||
                                    IsHalogenText(T[c + 1].Symbol))))) {
          // A group with a count that the atom after it cannot carry ("OSiMe2O", "CMe2" last)
          // is on the atom before it.
          pieces.back().Text += text;
        } else if (afterAtom && T[c].Count <= 1 && !Depart()) {
          // A branch written after its atom ("CH(OH)", "N(Me)") stays on it.
          pieces.back().Text += text;
        } else {
          pieces.push_back({std::move(text), false});
        }
        p = c;
        break;
      }
      case TLabelToken::Prefix:
      case TLabelToken::Separator: pieces.push_back({TokenText(t), false}); break;
      default: return false;
      }
    }
    if (hForNext > 0 || !onNext.empty()) return false;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) Out += it->Text;
    return true;
  }

private:
  static constexpr int32_t MaxMirrorDepth = int32_t(MaxGrammarAtoms);
  const TLabelTokens& T;
  uint32_t M;

  // This choice's bit.
  bool Choose() { return Bits < 32 && ((M >> Bits++) & 1u) != 0; }
  // The way the text is usually meant unless this choice's bit is set (a departure, counted).
  bool Depart() {
    const bool d = Choose();
    Departures += d ? 1 : 0;
    return d;
  }
  // A carbon without hydrogens at P: the oxygens written before it are its own ("O2C").
  bool BareCarbonAt(size_t P, size_t E) const {
    return P < E && T[P].Kind == TLabelToken::Element && T[P].Symbol == u"C" && !T[P].Quoted &&
           T[P].H == 0;
  }
  // An atom without hydrogens, charge or count at P: one the hydrogens before it may be of.
  bool BareAtomAt(size_t P, size_t E) const {
    return P < E && T[P].Kind == TLabelToken::Element && T[P].Symbol != u"H" && !T[P].Quoted &&
           T[P].H == 0 && T[P].Count == 0 && T[P].Charge == 0;
  }
  static bool IsLoneH(const TLabelToken& t) {
    return t.Symbol == u"H" && !t.Quoted && t.Charge == 0 && t.H == 0;
  }
  static bool IsHalogenText(std::u16string_view S) {
    return S == u"F" || S == u"Cl" || S == u"Br" || S == u"I";
  }
  static bool IsOxideHalogen(std::u16string_view S) { return S == u"Cl" || S == u"Br" || S == u"I"; }
  // "(O)", "(S)", "(=O)", "(=S)" between the tokens P and C.
  bool IsDoubleGroup(size_t P, size_t C) const {
    if (T[P].Kind != TLabelToken::Open || T[C].Count > 1) return false;
    size_t b = P + 1;
    if (b < C && T[b].Kind == TLabelToken::Prefix && T[b].Bond == bcDouble) ++b;
    return b + 1 == C && T[b].Kind == TLabelToken::Element && !T[b].Quoted &&
           (T[b].Symbol == u"O" || T[b].Symbol == u"S") && T[b].H == 0 && T[b].Charge == 0 &&
           T[b].Count == 0;
  }
};

// Choices a far-end text may leave before it is refused (each doubles the readings).
constexpr int32_t MaxMirrorChoices = 8;

// The grammar's reading of a text written from its attachment; nil where it has none.
std::unique_ptr<TFromTextMolecule> NearGroup(const TLabelTokens& Tokens, char16_t Sign,
                                             int32_t& Strain, TWorkBudget& Budget,
                                             bool SignFirst = false) {
  TGrammar g(Tokens);
  if (!g.Read()) return nullptr;
  if (Sign) {
    const int32_t at = SignFirst || g.LastWritten < 0 ? g.Attach : g.LastWritten;
    if (g.Atoms[size_t(at)].Charge != 0) return nullptr;
    g.Atoms[size_t(at)].Charge = Sign == u'+' ? 1 : -1;
  }
  if (!g.Fill()) return nullptr;
  Strain = g.Strain;
  // The molecule built, its atoms' parameters computed.
  if (!Budget.Spend(WorkSteps::PerLabelAtomBuilt * int64_t(g.Atoms.size()))) return nullptr;
  // The attachment first, as the groups' expansion and the "R " atom expect.
  std::vector<int32_t> order{g.Attach}, place(g.Atoms.size());
  for (int32_t i = 0; i < int32_t(g.Atoms.size()); ++i)
    if (i != g.Attach) order.push_back(i);
  for (size_t k = 0; k < order.size(); ++k) place[size_t(order[k])] = int32_t(k);
  auto m = std::make_unique<TFromTextMolecule>();
  for (size_t k = 0; k < order.size(); ++k) {
    const TGAtom& a = g.Atoms[size_t(order[k])];
    std::unique_ptr<TAtom> r = NewAtomRecord(int32_t(k) + 1, a.Name);
    r->Charge = a.Charge;
    r->nH = uint8_t(std::clamp(a.H + (k == 0 ? 1 : 0), 0, 254));
    r->Reserved[0] = a.Elem;
    r->Reserved[1] = a.Carbons;
    m->AddAtom(*r);
  }
  for (const TGBond& b : g.Bonds)
    m->SetBond(place[size_t(b.A)] + 1, place[size_t(b.B)] + 1,
               b.Order == 2 ? bcDouble : b.Order == 3 ? bcTriple : bcSingle, true);
  m->ConvertSpecials(true);
  m->AddRadical(0);
  m->AddChargedO();
  m->DeleteSingleHydr(false);
  for (TAtom* a : *m) {
    const int32_t h = a->nH;
    a->Reserved = {};
    CalcAtomParamsFixedCharge(a, m.get());
    if (a->nH < h) return nullptr;
  }
  return m;
}

// Bonds a far-end reading should not need: O-O, and a halogen on an O ("ClOC" is the
// chloroformyl written from its far end, not a hypochlorite).
int32_t OxygenPairs(const TMolecule& M) {
  int32_t n = 0;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB) {
      if (e.N <= i) continue;
      const std::u16string& a = M.GetName(i);
      const std::u16string& b = M.GetName(e.N);
      const bool halogen = IsHalogenSymbol(a) || IsHalogenSymbol(b);
      if ((a == u"O " && b == u"O ") || ((a == u"O " || b == u"O ") && halogen)) ++n;
    }
  return n;
}


} // namespace

std::unique_ptr<TFromTextMolecule> GrammarGroup(std::u16string_view Marked, char16_t Sign,
                                                bool FromFarEnd, TWorkBudget& Budget,
                                                int32_t* Strain, bool SignFirst) {
  int32_t strain = 0;
  if (!Strain) Strain = &strain;
  // Each reading reads the text.
  const int64_t textPrice = WorkSteps::PerLabelChar * int64_t(Marked.size());
  TLabelTokens tokens;
  if (!Budget.Spend(textPrice)) return nullptr;
  if (!ElementTable || !LexLabel(Marked, tokens) || tokens.empty()) return nullptr;
  if (!FromFarEnd) return NearGroup(tokens, Sign, *Strain, Budget, SignFirst);
  // Every way the text leaves open is read; the readings with the fewest departures from
  // the usual way must agree, or the grammar has no reading.
  std::unique_ptr<TFromTextMolecule> found;
  int32_t bits = 0, best = std::numeric_limits<int32_t>::max();
  bool split = false;
  for (uint32_t mask = 0; mask == 0 || mask < (1u << bits); ++mask) {
    if (!Budget.Spend(textPrice)) return nullptr;
    TMirror mirror(tokens, mask);
    std::u16string near;
    const bool ok = mirror.Level(0, tokens.size(), 0, near);
    bits = std::max(bits, mirror.Bits);
    if (bits > MaxMirrorChoices) return nullptr;
    TLabelTokens nearTokens;
    if (!ok || mirror.Departures > best || !LexLabel(near, nearTokens) || nearTokens.empty())
      continue;
    int32_t bent = 0;
    // A sign written after the label stays on the atom it is written at: read from the far
    // end, the attachment ("SO-" is no R-O-S(-)).
    std::unique_ptr<TFromTextMolecule> m = NearGroup(nearTokens, Sign, bent, Budget, !SignFirst);
    if (!m) {
      if (Budget.Spent()) return nullptr;
      continue;
    }
    // A peroxide or hypohalite read from the far end departs from the usual way as well:
    // "HOOC" is the carboxyl.
    const int32_t cost = mirror.Departures + OxygenPairs(*m) + bent;
    if (cost > best) continue;
    if (cost < best) {
      best = cost;
      *Strain = bent;
      found = std::move(m);
      split = false;
    } else if (!SameLabelMolecule(*found, *m, Budget)) {
      split = true;
    }
  }
  if (split || Budget.Spent()) return nullptr;
  return found;
}

bool GrammarAgrees(const TFromTextMolecule& Answer, const TGrammarTexts& Texts,
                   TWorkBudget& Budget) {
  // Where a rule may also be read from a symbol's second letter, one spelling is meant: the
  // metal where it has its groups ("SnBu2Cl"), else the one-letter symbol ("SOsBu").
  const bool metal = !Texts.Across.empty() && MetalWithItsGroups(Texts.Marked);
  // Per end: its readings (the rules', the plain units', a rule read across a symbol) and
  // how far the rules' reading strains the text (multiple bonds it does not write).
  struct TEnd {
    std::unique_ptr<TFromTextMolecule> Marked, Plain, Across;
    int32_t Strain = 0;
  } ends[2];
  for (const bool farEnd : {false, true}) {
    if (farEnd && !Texts.FarEnd) continue;
    TEnd& e = ends[farEnd ? 1 : 0];
    int32_t strain = 0;
    const bool first = Texts.SignFirst;
    e.Marked = GrammarGroup(Texts.Marked, Texts.Sign, farEnd, Budget, &e.Strain, first);
    if (!Texts.Plain.empty())
      e.Plain = GrammarGroup(Texts.Plain, Texts.Sign, farEnd, Budget, &strain, first);
    if (!e.Marked) e.Strain = strain;
    if (!Texts.Across.empty())
      e.Across = GrammarGroup(Texts.Across, Texts.Sign, farEnd, Budget, &strain, first);
    if (Budget.Spent()) return false;
    if (e.Across && (e.Marked || e.Plain)) {
      // Both spellings read: the metal with its groups, else the one-letter symbol.
      if (metal) {
        e.Across.reset();
      } else {
        e.Marked = std::move(e.Across);
        e.Plain.reset();
        e.Strain = strain;
      }
    }
    if (!e.Marked && !e.Plain) e.Strain = strain;
    if (e.Marked && e.Plain && !SameLabelMolecule(*e.Marked, *e.Plain, Budget) &&
        LabelPolicyOn(TLabelPolicy::PlainUnitsAgree))
      return false;
  }
  auto any = [](const TEnd& E) {
    return E.Marked ? E.Marked.get() : E.Plain ? E.Plain.get() : E.Across.get();
  };
  // Read from either end the text spells two groups as well ("C(O)CCH": the ynone, or a
  // ketene written from its far end): the drawing does not say which is meant. The end that
  // strains the text less is taken.
  bool agreed = false;
  for (int32_t k = 0; k < 2; ++k) {
    const TEnd& e = ends[k];
    const TEnd& o = ends[1 - k];
    if (!any(e) || (any(o) && o.Strain < e.Strain)) continue;
    if (any(o) && o.Strain == e.Strain && !SameLabelMolecule(*any(e), *any(o), Budget))
      return false;
    for (const TFromTextMolecule* g : {e.Marked.get(), e.Plain.get(), e.Across.get()})
      if (g && SameLabelMolecule(Answer, *g, Budget)) agreed = true;
  }
  return agreed && !Budget.Spent();
}

namespace {

// Whether a grammar reading puts a C=C beside another multiple bond on either carbon ("CCC" as
// C=C=C): the reader never writes one a label does not prefix, so it is not counted against it.
bool HasUnwrittenCumulatedCarbons(const TMolecule& M) {
  auto multiple = [&](int32_t I, int32_t Except) {
    for (const TNeighbour& e : M.AtomPtr(I - 1)->NB)
      if (e.N > 0 && e.N != Except && e.Conn % 10 - (bcSingle - 1) >= 2) return true;
    return false;
  };
  auto carbon = [&](int32_t I) { return M.AtomPtr(I - 1)->Name == u"C "; };
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
      if (e.N > i && e.Conn % 10 - (bcSingle - 1) == 2 && carbon(i) && carbon(e.N) &&
          (multiple(i, e.N) || multiple(e.N, i)))
        return true;
  return false;
}

// Whether a grammar reading has a carbon with double bonds to two nitrogens (N=C=N): the reader
// writes an imine's double bond only where the label prefixes it.
bool HasUnwrittenCarbodiimide(const TMolecule& M) {
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    if (M.AtomPtr(i - 1)->Name != u"C ") continue;
    int32_t imines = 0;
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
      if (e.N > 0 && e.Conn % 10 - (bcSingle - 1) == 2 && M.AtomPtr(e.N - 1)->Name == u"N ")
        ++imines;
    if (imines >= 2) return true;
  }
  return false;
}

// The atoms of M above their lowest valence (uncharged ones; the attachment not counted).
int32_t RaisedAtoms(const TMolecule& M) {
  int32_t raised = 0;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtom* a = M.AtomPtr(i - 1);
    if (a->Charge != 0 || a->Name == u"R ") continue;
    std::u16string symbol = a->Name;
    while (!symbol.empty() && symbol.back() == u' ') symbol.pop_back();
    int32_t used = a->nH;
    for (const TNeighbour& e : a->NB)
      if (e.N > 0) used += e.Conn % 10 - (bcSingle - 1);
    const int32_t lowest = LowestLabelValence(symbol, false);
    if (lowest > 0 && used > lowest) ++raised;
  }
  return raised;
}

} // namespace

bool HasAtomAboveItsValences(const TMolecule& M) {
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtom* a = M.AtomPtr(i - 1);
    if (a->Charge != 0 || a->Name == u"R ") continue;
    std::u16string symbol = a->Name;
    while (!symbol.empty() && symbol.back() == u' ') symbol.pop_back();
    const TValenceRow* row = ValenceRowOfSymbol(symbol, false);
    if (!row || ValenceCount(*row) == 0) continue;
    int32_t used = a->nH;
    for (const TNeighbour& e : a->NB)
      if (e.N > 0) used += e.Conn % 10 - (bcSingle - 1);
    if (used > HighestValence(*row)) return true;
  }
  return false;
}

std::u16string HydrogensOnNextAtom(std::u16string_view Text) {
  TLabelTokens t;
  if (!LexLabel(Text, t)) return {};
  std::u16string r;
  size_t at = 0;
  bool moved = false;
  for (size_t k = 0; k + 1 < t.size(); ++k) {
    const TLabelToken& a = t[k];
    const TLabelToken& b = t[k + 1];
    const bool chalcogen = a.Symbol == u"O" || a.Symbol == u"S";
    if (a.Kind != TLabelToken::Element || !chalcogen || a.H != 1 || a.Count != 0 ||
        a.Charge != 0 || a.Quoted || a.Len != 2 || b.Kind != TLabelToken::Element ||
        b.Count != 0 || b.Charge != 0 || b.Quoted || b.Pos != a.Pos + a.Len || b.H > 8 ||
        b.Len != b.Symbol.size() + (b.H == 0 ? 0 : b.H == 1 ? 1 : 2))
      continue;
    const int32_t h = b.H + 1;
    r += Text.substr(at, a.Pos - at);
    r += a.Symbol;
    r += b.Symbol;
    r += u"H";
    if (h > 1) r += std::u16string(1, char16_t(u'0' + h));
    at = b.Pos + b.Len;
    moved = true;
    ++k;
  }
  if (!moved) return {};
  r += Text.substr(at);
  return r;
}

bool GrammarReadsTheAnswer(std::u16string_view Label, TLabelSide Side,
                           const TFromTextMolecule& Answer) {
  TLabelTokens tokens =
      CountsSpelledOut(TLabelCut(Label)).value_or(LexedLabel(Label));
  bool signFirst = false;
  const char16_t sign = TakeSign(tokens, &signFirst);
  const std::u16string text = TokensText(tokens);
  const auto rules = ExpandRules();
  auto spelled = [&](const std::u16string& Text) {
    if (!rules) return std::vector<std::u16string>{Text};
    const TLabelCut cut(Text);
    std::vector<std::u16string> r;
    for (const auto& [across, plain] : {std::pair(false, false), {true, false}, {false, true}}) {
      const std::optional<TLabelTokens> t = rules->ChangeStrAtStartsMarked(cut, true, across, plain);
      r.push_back(t ? TokensText(*t) : Text);
    }
    return r;
  };
  std::vector<std::u16string> spellings = spelled(text);
  // Read from the far end, the hydrogens of an OH or SH before another atom are that atom's.
  const std::u16string moved = HydrogensOnNextAtom(text);
  const std::vector<std::u16string> farSpellings = moved.empty() ? spellings : spelled(moved);
  const bool prefixless = Label.find_first_of(u"=%*") == std::u16string_view::npos;
  // Drawn right, a text whose first atom bonds on is read as written only.
  TLabelTokens first;
  if (LexLabel(spellings.front(), first))
    first.erase(first.begin(), std::find_if(first.begin(), first.end(), [](const TLabelToken& T) {
                  return T.Kind != TLabelToken::RuleOpen;
                }));
  const bool nearEndOnly = Side == TLabelSide::Right && FirstAtomBondsOn(first);
  bool read = false;
  for (const bool farEnd : {false, true})
    for (const std::u16string& marked : farEnd ? farSpellings : spellings) {
      if (farEnd && nearEndOnly) continue;
      TWorkBudget budget(WorkSteps::Label);
      const auto group = GrammarGroup(marked, sign, farEnd, budget, nullptr, signFirst);
      if (!group ||
          (prefixless &&
           (HasUnwrittenCumulatedCarbons(*group) || HasUnwrittenCarbodiimide(*group))) ||
          HasAtomAboveItsValences(*group))
        continue;
      // A reading that raises more atoms than the answer is one the reader ranks below it.
      if (RaisedAtoms(*group) > RaisedAtoms(Answer)) continue;
      read = true;
      TWorkBudget compare(WorkSteps::Label);
      if (SameLabelMolecule(*group, Answer, compare)) return true;
    }
  return !read;
}
