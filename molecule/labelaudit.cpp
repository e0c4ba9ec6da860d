#include "molecule/labelaudit.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "core/workbudget.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/labellexer.h"
#include "molecule/moleculs.h"

namespace labelaudit {

using TPair = std::pair<int32_t, int32_t>; // atomic numbers, the smaller first

TPair PairOf(int32_t A, int32_t B) { return A < B ? TPair{A, B} : TPair{B, A}; }

// Counts stay at or below CountCap: a text can ask for more ("((O99999)99999)99999"), and
// such a count never matches a group's, so it saturates there instead of overflowing.
constexpr int64_t CountCap = int64_t(1) << 40;
int64_t SatAdd(int64_t A, int64_t B) {
  return std::min(CountCap, std::min(A, CountCap) + std::min(B, CountCap));
}
int64_t SatMul(int64_t A, int64_t B) {
  A = std::min(A, CountCap), B = std::min(B, CountCap);
  return A == 0 || B == 0 ? 0 : A > CountCap / B ? CountCap : A * B;
}

// The key an atom is counted by: its element, and an isotope apart ("13C" is no "C").
constexpr int32_t IsotopeKeyStep = 1000;
int32_t FormulaKey(int32_t Z, int32_t Mass) { return Z + IsotopeKeyStep * Mass; }

// Neither carbon nor hydrogen: a bond between two such atoms must be written side by side.
bool Hetero(int32_t Z) { return Z != 1 && Z != 6 && Z > 0; }
bool Chalcogen(int32_t Z) { return Z == 8 || Z == 16; }
bool Halogen(int32_t Z) { return Z == 9 || Z == 17 || Z == 35 || Z == 53 || Z == 85; }
constexpr int32_t ElementN = 7, ElementO = 8, ElementS = 16, ElementSe = 34;

// Where an O or S hanging alone on an element is written: on either side (the non-metals
// whose oxides chemists write before them, "O2N", "O2S", "O3Cl", "OC"), after it only (metals,
// metalloids, the f-block and noble gases: "OsO4", "NpO"; "ONp" is no Np=O), or after it only
// where it closes what is written on it (selenium and tellurium: "SeO2H", "Se(O)", a last
// "SeO"; "SeOTs" is the selenenyl ester). The check's own classes, by atomic number.
enum class TOxideSide : uint8_t { Either, After, Closing };
struct TOxideClass {
  int32_t FirstZ, LastZ;
  TOxideSide Side;
};
constexpr TOxideClass OxideClasses[] = {
    {1, 1, TOxideSide::Either},    {2, 5, TOxideSide::After},    {6, 9, TOxideSide::Either},
    {10, 14, TOxideSide::After},   {15, 17, TOxideSide::Either}, {18, 33, TOxideSide::After},
    {34, 34, TOxideSide::Closing}, {35, 35, TOxideSide::Either}, {36, 51, TOxideSide::After},
    {52, 52, TOxideSide::Closing}, {53, 53, TOxideSide::Either}, {54, 84, TOxideSide::After},
    {85, 85, TOxideSide::Either},  {86, 118, TOxideSide::After},
};
TOxideSide OxideSide(int32_t Z) {
  for (const TOxideClass& c : OxideClasses)
    if (Z >= c.FirstZ && Z <= c.LastZ) return c.Side;
  return TOxideSide::Either;
}
// An O or S hanging alone on this atom must be written after it.
bool OxideWrittenAfter(int32_t Z) { return OxideSide(Z) != TOxideSide::Either; }

// What a cut of a text (or of one bracketed part of it) spells.
struct TSpelled {
  std::map<int32_t, int64_t> Formula;   // atomic number: atoms, hydrogens counted as atoms
  std::map<TPair, int64_t> Pairs;       // heteroatom pairs written side by side
  std::map<TPair, int64_t> OnMetal;     // (metal, O or S) with the O or S written after it
  std::vector<int32_t> Faces;           // atoms a bracket shows its neighbours: first, last
  void Add(const TSpelled& S, int64_t N) {
    for (const auto& [z, n] : S.Formula) Formula[z] = SatAdd(Formula[z], SatMul(n, N));
    for (const auto& [p, n] : S.Pairs) Pairs[p] = SatAdd(Pairs[p], SatMul(n, N));
    for (const auto& [p, n] : S.OnMetal) OnMetal[p] = SatAdd(OnMetal[p], SatMul(n, N));
  }
  bool operator==(const TSpelled&) const = default;
};

// One item of a level: an atom with its count, or a bracket (or rule) with its count.
struct TItem {
  bool Group = false;
  int32_t Z = 0;                 // an atom's element
  int64_t Count = 1;
  bool WrittenOn = false;        // O, S or a halogen without hydrogens: written on an atom
  std::vector<int32_t> Faces;    // a group's
};

class TReader {
public:
  TReader(const std::vector<TAuditRule>& Rules, TWorkBudget& Budget) : R(Rules), B(Budget) {}
  bool Overrun = false;
  TAuditWork Work;

  // Every cut of T[B, E) (one level: brackets inside are read recursively).
  std::vector<TSpelled> Level(std::u16string_view T, size_t B, size_t E, bool WithRules) {
    std::vector<TSpelled> out;
    std::vector<TItem> items;
    TSpelled acc;
    Walk(T, B, E, WithRules, items, acc, out);
    return out;
  }

private:
  const std::vector<TAuditRule>& R;
  TWorkBudget& B;

  bool Spend() {
    ++Work.Steps;
    if (AuditStepHook) AuditStepHook(Work.Steps);
    if (Work.Steps > MaxAuditSteps)
      Overrun = Work.StepBound = true;
    else if (!B.Spend(WorkSteps::PerAuditStep))
      Overrun = true;
    return !Overrun;
  }

  static bool Upper(char16_t C) { return C >= u'A' && C <= u'Z'; }
  static bool Lower(char16_t C) { return C >= u'a' && C <= u'z'; }
  static bool Digit(char16_t C) { return C >= u'0' && C <= u'9'; }
  static bool Opening(char16_t C) { return C == u'(' || C == u'[' || C == u'{'; }
  static bool Closing(char16_t C) { return C == u')' || C == u']' || C == u'}'; }

  static size_t Number(std::u16string_view T, size_t P, int64_t& N) {
    N = 0;
    while (P < T.size() && Digit(T[P]) && N < 100000) N = N * 10 + (T[P++] - u'0');
    return P;
  }

  // The element a symbol names (deuterium and tritium are hydrogen); 0 none.
  static int32_t ZOf(std::u16string_view S, bool CaseSensitive) {
    for (char16_t c : S)
      if (c > 0x7F) return 0;
    return ElementNumberOfSymbol(S, CaseSensitive);
  }

  // Pairs a new atom (or a bracket's faces) Z, Count times, with what it is written beside:
  // the item before it, and past O, S, halogens and brackets the atom they are written on.
  // Closed: the new atom ends what is written on the atom before ("SeO" last, "SeO2",
  // "Se(O)"), so a selenium before it keeps it; an O after a metal always does.
  void Beside(const std::vector<TItem>& Items, int32_t Z, int64_t Count, bool Closed,
              TSpelled& Acc) {
    for (size_t k = Items.size(); k-- > 0;) {
      const TItem& it = Items[k];
      // Two oxygens the text separates by another atom are never side by side ("HOSO3").
      const bool next = k + 1 == Items.size();
      auto pair = [&](int32_t Before) {
        if (next || Before != ElementO || Z != ElementO)
          Pair(Before, it.Count, Z, Count, Closed, Acc);
      };
      if (it.Group) {
        for (int32_t f : it.Faces) pair(f);
      } else {
        pair(it.Z);
        if (!it.WrittenOn) break;
      }
    }
  }
  static void Pair(int32_t Before, int64_t NB, int32_t After, int64_t NA, bool Closed,
                   TSpelled& Acc) {
    if (Hetero(Before) && Hetero(After)) {
      int64_t& n = Acc.Pairs[PairOf(Before, After)];
      n = SatAdd(n, SatMul(NB, NA));
    }
    const TOxideSide side = OxideSide(Before);
    if (Chalcogen(After) &&
        (side == TOxideSide::After || (side == TOxideSide::Closing && Closed))) {
      int64_t& n = Acc.OnMetal[{Before, After}];
      n = SatAdd(n, SatMul(NB, NA));
    }
  }

  void Finish(const std::vector<TItem>& Items, const TSpelled& Acc, std::vector<TSpelled>& Out) {
    // A text of hydrogens alone ("D", "T" on their atom) spells them, with no face.
    if (Items.empty() && Acc.Formula.empty()) return;
    TSpelled s = Acc;
    auto faces = [](const TItem& I) {
      return I.Group ? I.Faces : std::vector<int32_t>{I.Z};
    };
    if (!Items.empty()) {
      s.Faces = faces(Items.front());
      for (int32_t f : faces(Items.back())) s.Faces.push_back(f);
    }
    std::sort(s.Faces.begin(), s.Faces.end());
    s.Faces.erase(std::unique(s.Faces.begin(), s.Faces.end()), s.Faces.end());
    // Cuts that spell the same ("OMe" as a rule or as O and "Me") are one.
    if (std::find(Out.begin(), Out.end(), s) != Out.end()) return;
    if (Out.size() >= size_t(MaxAuditCuts)) {
      Overrun = Work.CutBound = true;
      return;
    }
    Out.push_back(std::move(s));
    Work.Cuts = std::max(Work.Cuts, int32_t(Out.size()));
  }

  void AddAtom(std::u16string_view T, size_t P, size_t E, bool WithRules, int32_t Z, int32_t Mass,
               std::vector<TItem> Items, TSpelled Acc, std::vector<TSpelled>& Out) {
    // A charge on the atom ("+", "~" with its number), then its count.
    if (P < E && (T[P] == u'+' || T[P] == u'~')) {
      int64_t ignored = 0;
      P = Number(T, P + 1, ignored);
    }
    int64_t n = 1;
    const bool counted = P < E && Digit(T[P]);
    if (counted) {
      P = Number(T, P, n);
      if (n == 0) return;
    }
    Acc.Formula[FormulaKey(Z, Mass)] = SatAdd(Acc.Formula[FormulaKey(Z, Mass)], n);
    if (Z != 1) {
      const bool closed = n > 1 || P >= E || Closing(T[P]);
      Beside(Items, Z, n, closed, Acc);
      // Copies made by a count chain only where nothing forbids it ("N3"; never "O3", "F2").
      if (n > 1 && Hetero(Z) && Z != ElementO && !Halogen(Z)) {
        int64_t& twins = Acc.Pairs[PairOf(Z, Z)];
        twins = SatAdd(twins, n - 1);
      }
      // O and halogens without hydrogens are written on the atom before them; S and Se only
      // where nothing follows ("CS"): "NSO3" bonds its oxygens to the S alone. Hydrogens
      // after a count may be the next atom's ("SO2HN": the NH on the S).
      const bool hydrogens = !counted && P < E && T[P] == u'H';
      const bool on = Z == ElementO || Halogen(Z) || ((Z == ElementS || Z == ElementSe) && closed);
      Items.push_back(TItem{false, Z, n, on && !hydrogens, {}});
    }
    Walk(T, P, E, WithRules, Items, Acc, Out);
  }

  void AddGroup(std::u16string_view T, size_t P, size_t E, bool WithRules,
                const std::vector<TSpelled>& Inner, std::vector<TItem> Items, const TSpelled& Acc,
                std::vector<TSpelled>& Out) {
    int64_t n = 1;
    if (P < E && Digit(T[P])) {
      P = Number(T, P, n);
      if (n == 0) return;
    }
    for (const TSpelled& in : Inner) {
      if (!Spend()) return;
      TSpelled acc = Acc;
      acc.Add(in, n);
      int64_t atoms = 0;
      for (const auto& [z, k] : in.Formula) atoms = SatAdd(atoms, k);
      for (int32_t f : in.Faces) Beside(Items, f, n, atoms == 1, acc);
      std::vector<TItem> items = Items;
      items.push_back(TItem{true, 0, n, false, in.Faces});
      Walk(T, P, E, WithRules, items, acc, Out);
    }
  }

  void Walk(std::u16string_view T, size_t P, size_t E, bool WithRules, std::vector<TItem> Items,
            TSpelled Acc, std::vector<TSpelled>& Out) {
    if (!Spend()) return;
    // Signs, separators, bond prefixes and a ring's places after its C6H4, C6H3 or C6H2 write
    // no atom.
    while (P < E && (T[P] == u'+' || T[P] == u'~' || T[P] == u'-' || T[P] == u'=' || T[P] == u'%' ||
                     T[P] == u'*' || T[P] == u'\u2261' || T[P] == RingPositionMark)) {
      if (T[P] == u'+' || T[P] == u'~') {
        int64_t ignored = 0;
        P = Number(T, P + 1, ignored);
      } else {
        const bool places = T[P] == RingPositionMark;
        ++P;
        while (places && P < E && IsAsciiDigit(T[P])) ++P;
      }
    }
    // A mass number before its atom: that atom's isotope.
    int32_t Mass = 0;
    if (P < E && T[P] == IsotopeMark) {
      int64_t m = 0;
      P = Number(T, P + 1, m);
      if (m <= 0 || m >= IsotopeKeyStep) return;
      Mass = int32_t(m);
    }
    if (P >= E) return Finish(Items, Acc, Out);
    const char16_t c = T[P];
    // A rule's name wherever it starts, read as its formula in brackets.
    if (WithRules)
      for (const TAuditRule& r : R)
        if (!r.first.empty() && T.substr(P, std::min(E - P, r.first.size())) == r.first) {
          const std::vector<TSpelled> inner = Level(r.second, 0, r.second.size(), false);
          if (!inner.empty()) AddGroup(T, P + r.first.size(), E, WithRules, inner, Items, Acc, Out);
          if (Overrun) return;
        }
    if (Opening(c)) {
      int32_t depth = 0;
      size_t q = P;
      for (; q < E; ++q) {
        if (Opening(T[q])) ++depth;
        else if (Closing(T[q]) && --depth == 0) break;
      }
      if (q >= E) return;
      const std::vector<TSpelled> inner = Level(T, P + 1, q, WithRules);
      return AddGroup(T, q + 1, E, WithRules, inner, Items, Acc, Out);
    }
    if (c == u'"' || c == u'\'') {
      size_t s = P;
      while (s < E && (T[s] == u'"' || T[s] == u'\'')) ++s;
      size_t e = s;
      while (e < E && T[e] != u'"' && T[e] != u'\'') ++e;
      if (e >= E || e == s || e - s > 2) return;
      const int32_t z = ZOf(T.substr(s, e - s), false);
      size_t q = e;
      while (q < E && (T[q] == u'"' || T[q] == u'\'')) ++q;
      if (z > 0) AddAtom(T, q, E, WithRules, z, Mass, Items, Acc, Out);
      return;
    }
    if (c == u'<') {
      const size_t close = T.find(u'>', P);
      if (close == T.npos || close >= E) return;
      TSpelled ring;
      if (!Ring(T.substr(P + 1, close - P - 1), ring)) return;
      return AddGroup(T, close + 1, E, WithRules, {ring}, Items, Acc, Out);
    }
    if (!Upper(c)) return;
    if (const int32_t z = ZOf(T.substr(P, 1), true); z > 0)
      AddAtom(T, P + 1, E, WithRules, z, Mass, Items, Acc, Out);
    if (P + 1 < E && Lower(T[P + 1]))
      if (const int32_t z = ZOf(T.substr(P, 2), true); z > 0)
        AddAtom(T, P + 2, E, WithRules, z, Mass, Items, Acc, Out);
  }

  // A ring written out in a rule's formula ("<B&1OC(CH3)(CH3)C(CH3)(CH3)O&1>"): its atoms and
  // hydrogens, and each bond between two heteroatoms it writes (side by side, a branch on its
  // atom, a ring bond "&n" from one atom to the other); its face is its first atom. False
  // for a text that is no ring.
  static bool Ring(std::u16string_view T, TSpelled& Out) {
    std::vector<int32_t> z, hosts;
    std::vector<std::pair<int32_t, size_t>> open; // ring bond number, atom
    size_t prev = SIZE_MAX;
    auto pair = [&](size_t A, size_t B) {
      if (Hetero(z[A]) && Hetero(z[B])) Out.Pairs[PairOf(z[A], z[B])] += 1;
    };
    for (size_t p = 0; p < T.size();) {
      const char16_t c = T[p];
      if (c == u'=' || c == u'%' || c == u'\u2261' || c == u'+' || c == u'~' || Digit(c)) {
        ++p;
      } else if (c == u'(') {
        if (prev == SIZE_MAX) return false;
        hosts.push_back(int32_t(prev));
        ++p;
      } else if (c == u')') {
        if (hosts.empty()) return false;
        prev = size_t(hosts.back());
        hosts.pop_back();
        ++p;
      } else if (c == u'&') {
        if (prev == SIZE_MAX || p + 1 >= T.size() || !Digit(T[p + 1])) return false;
        const int32_t n = T[p + 1] - u'0';
        auto it =
            std::find_if(open.begin(), open.end(), [n](const auto& O) { return O.first == n; });
        if (it == open.end()) {
          open.emplace_back(n, prev);
        } else {
          pair(it->second, prev);
          open.erase(it);
        }
        p += 2;
      } else if (c == u'H' && prev != SIZE_MAX && !(p + 1 < T.size() && Lower(T[p + 1]))) {
        int64_t n = 1;
        if (p + 1 < T.size() && Digit(T[p + 1])) Number(T, p + 1, n);
        Out.Formula[1] += n;
        ++p;
      } else {
        if (!Upper(c)) return false;
        int32_t zi = 0;
        if (p + 1 < T.size() && Lower(T[p + 1]) && (zi = ZOf(T.substr(p, 2), true)) > 0)
          p += 2;
        else if ((zi = ZOf(T.substr(p, 1), true)) > 0)
          ++p;
        else
          return false;
        z.push_back(zi);
        Out.Formula[zi] += 1;
        if (prev != SIZE_MAX) pair(prev, z.size() - 1);
        prev = z.size() - 1;
      }
    }
    if (z.empty() || !open.empty() || !hosts.empty()) return false;
    Out.Faces = {z.front()};
    return true;
  }
};

// The group's own counts, "R " left out.
TSpelled GroupSpelled(const TMolecule& M) {
  TSpelled s;
  std::vector<int32_t> z(size_t(M.AtomsCount()) + 1, 0);
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    std::u16string name = M.GetName(i);
    while (!name.empty() && name.back() == u' ') name.pop_back();
    if (name == u"R") continue;
    z[size_t(i)] = ElementNumberOfSymbol(name, false);
    // Deuterium and tritium are hydrogen, by their names.
    s.Formula[FormulaKey(z[size_t(i)], z[size_t(i)] == 1 ? 0 : M.AtomPtr(i - 1)->Isotope)] += 1;
    if (const int32_t h = M.GetNH(i); h > 0) s.Formula[1] += h;
  }
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const int32_t zi = z[size_t(i)];
    int32_t degree = 0;
    for (int32_t j = 1; j <= M.AtomsCount(); ++j)
      if (j != i && M.GetBond(i, j) != 0) ++degree;
    for (int32_t j = 1; j <= M.AtomsCount(); ++j) {
      if (j == i || M.GetBond(i, j) == 0) continue;
      const int32_t zj = z[size_t(j)];
      if (j > i && Hetero(zi) && Hetero(zj)) s.Pairs[PairOf(zi, zj)] += 1;
      // An O or S hanging alone on a metal or a selenium.
      if (degree == 1 && Chalcogen(zi) && OxideWrittenAfter(zj)) s.OnMetal[{zj, zi}] += 1;
    }
  }
  return s;
}

// How often Text writes an N and then, with "=" (inside a bracket after it or not), an atom
// of element Z ("N=O", "N(=O)", "N=N", "N=Se").
int32_t WrittenDoubleOnN(std::u16string_view Text, int32_t Z) {
  int32_t n = 0;
  for (size_t p = 0; p < Text.size(); ++p) {
    if (Text[p] != u'N' || (p + 1 < Text.size() && Text[p + 1] >= u'a' && Text[p + 1] <= u'z'))
      continue;
    size_t q = p + 1;
    if (q < Text.size() && (Text[q] == u'(' || Text[q] == u'[')) ++q;
    if (q >= Text.size() || Text[q] != u'=') continue;
    size_t e = q + 2;
    if (e < Text.size() && Text[e] >= u'a' && Text[e] <= u'z') ++e;
    if (e <= Text.size() && ElementNumberOfSymbol(Text.substr(q + 1, e - q - 1), true) == Z) ++n;
  }
  return n;
}

// Double bonds on a neutral N that the text must write with their "=" ("N=O", "N=NPh"):
// an O, S or Se hanging alone on an N that hangs on a carbon with hydrogens (a nitroso group
// chemists write as the oxime or amide it tautomerizes to, so "CH2NO" and "C4H8NO", the
// morpholinyl's formula, spell none), and an N=N between two N with no other multiple bond
// (the azide's and a diazo's cumulated bonds are written "N3", "CHN2").
bool NitrogenDoublesWritten(const TMolecule& M, std::u16string_view Label,
                            const std::vector<TAuditRule>& Rules) {
  std::u16string text(Label);
  for (const TAuditRule& r : Rules)
    if (!r.first.empty() && Label.find(r.first) != std::u16string_view::npos)
      text += u' ' + r.second;
  const int32_t n = M.AtomsCount();
  std::vector<int32_t> z(size_t(n) + 1, 0), multiple(size_t(n) + 1, 0), degree(size_t(n) + 1, 0);
  for (int32_t i = 1; i <= n; ++i) {
    z[size_t(i)] = ElementNumberOfSymbol(TrimStr(M.GetName(i)), false);
    for (int32_t j = 1; j <= n; ++j)
      if (const int32_t b = j != i ? M.GetBond(i, j) : 0; b != 0) {
        ++degree[size_t(i)];
        if (b == bcDouble || b == bcTriple) ++multiple[size_t(i)];
      }
  }
  auto neutral = [&](int32_t I) { return M.AtomPtr(I - 1)->Charge == 0; };
  std::map<int32_t, int32_t> need; // element doubly bonded to N: bonds the text must write
  for (int32_t i = 1; i <= n; ++i) {
    if (z[size_t(i)] != ElementN || !neutral(i)) continue;
    for (int32_t j = 1; j <= n; ++j) {
      if (j == i || M.GetBond(i, j) != bcDouble || !neutral(j)) continue;
      const int32_t zj = z[size_t(j)];
      if (zj == ElementN && j > i && multiple[size_t(i)] == 1 && multiple[size_t(j)] == 1)
        ++need[ElementN];
      if ((zj == ElementO || zj == ElementS || zj == ElementSe) && degree[size_t(j)] == 1)
        for (int32_t k = 1; k <= n; ++k)
          if (k != j && k != i && M.GetBond(i, k) != 0 && z[size_t(k)] == 6 && M.GetNH(k) > 0)
            ++need[zj];
    }
  }
  for (const auto& [zx, count] : need)
    if (WrittenDoubleOnN(text, zx) < count) return false;
  return true;
}

bool Within(const std::map<TPair, int64_t>& Need, const std::map<TPair, int64_t>& Have) {
  for (const auto& [p, n] : Need) {
    const auto it = Have.find(p);
    if (it == Have.end() || it->second < n) return false;
  }
  return true;
}

thread_local TAuditWork LastWork;

} // namespace labelaudit

const TAuditWork& LastAuditWork() { return labelaudit::LastWork; }

bool LabelGroupMatchesText(const TMolecule& Group, std::u16string_view Label,
                           const std::vector<TAuditRule>& Rules, TWorkBudget& Budget) {
  using namespace labelaudit;
  if (!ElementTable) return false;
  // The group's counts look at each pair of its atoms.
  const int64_t atoms = Group.AtomsCount();
  if (!Budget.Spend(WorkSteps::PerAtomPair * atoms * atoms)) return false;
  const TSpelled group = GroupSpelled(Group);
  if (group.Formula.count(0)) return false; // an atom that is no element
  if (!NitrogenDoublesWritten(Group, Label, Rules)) return false;
  TReader reader(Rules, Budget);
  const std::vector<TSpelled> cuts = reader.Level(Label, 0, Label.size(), true);
  LastWork = reader.Work;
  if (reader.Overrun) return false;
  // The formula without hydrogens, and at least the hydrogens written: an atom the text
  // writes no hydrogens on may take them by its valence ("SnnBu", tin with two).
  auto heavy = [](std::map<int32_t, int64_t> F) {
    const int64_t h = F.count(1) ? F[1] : 0;
    F.erase(1);
    return std::pair{F, h};
  };
  const auto groupParts = heavy(group.Formula);
  const auto& groupHeavy = groupParts.first;
  const int64_t groupH = groupParts.second;
  // Each cut is compared by every kind of atom and pair the group holds.
  const int64_t kinds = int64_t(group.Formula.size() + group.Pairs.size() + group.OnMetal.size());
  if (!Budget.Spend(WorkSteps::PerAuditStep * kinds * int64_t(cuts.size()))) return false;
  return std::any_of(cuts.begin(), cuts.end(), [&](const TSpelled& c) {
    const auto [cutHeavy, cutH] = heavy(c.Formula);
    return cutHeavy == groupHeavy && groupH >= cutH && Within(group.Pairs, c.Pairs) &&
           Within(group.OnMetal, c.OnMetal);
  });
}
