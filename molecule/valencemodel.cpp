#include "molecule/valencemodel.h"

#include <algorithm>

#include "molecule/atomparams.h"
#include "molecule/moleculeproxy.h"
#include "molecule/moleculs.h"

namespace {

using R = THydrogenRule;
using S = TChargeShift;

constexpr TValenceRow Row(int32_t Numb, int8_t Electrons, int8_t Period, R Rule, S Shift,
                          int8_t Limit, std::array<int8_t, 4> Valences = {}) {
  return {Numb, Electrons, Period, Rule, Shift, Limit, Valences};
}

// A metal or noble gas: no hydrogens; the coordination limit 6 of helium and lithium, 12 of
// the rest.
constexpr TValenceRow Bare(int32_t Numb, int8_t Period) {
  return Row(Numb, 0, Period, R::None, S::Never, Numb == 2 ? 6 : 12);
}
constexpr TValenceRow Noble(int32_t Numb, int8_t Period) {
  return Row(Numb, Numb == 2 ? 2 : 8, Period, R::None, S::Never, Numb == 2 ? 6 : 12);
}
constexpr TValenceRow OpenMetal(int32_t Numb, int8_t Electrons, int8_t Period) {
  return Row(Numb, Electrons, Period, R::OpenShellMetal, S::Never, Numb == 3 ? 6 : 12,
             {Electrons});
}

// Valence electrons and periods as every table of the elements gives them; valences as the
// element table lists them; rules, limits and shifts as the calculator applies them.
constexpr TValenceRow kRows[] = {
    Row(1, 1, 1, R::Hydrogen, S::Never, 4, {1}),
    Noble(2, 1),
    OpenMetal(3, 1, 2),
    OpenMetal(4, 2, 2),
    Row(5, 3, 2, R::Boron, S::Never, 6, {3, 5}),
    Row(6, 4, 2, R::Carbon, S::Never, 6, {4}),
    Row(7, 5, 2, R::Nitrogen, S::Never, 4, {3, 5}),
    Row(8, 6, 2, R::Oxygen, S::Never, 4, {2}),
    Row(9, 7, 2, R::Fluorine, S::Never, 4, {1}),
    Noble(10, 2),
    OpenMetal(11, 1, 3),
    OpenMetal(12, 2, 3),
    OpenMetal(13, 3, 3),
    Row(14, 4, 3, R::Silicon, S::Anions, 6, {4}),
    Row(15, 5, 3, R::Pnictogen, S::Charged, 6, {3, 5}),
    Row(16, 6, 3, R::Chalcogen, S::Always, 6, {2, 4, 6}),
    Row(17, 7, 3, R::Halogen, S::Always, 8, {1, 3, 5, 7}),
    Noble(18, 3),
    OpenMetal(19, 1, 4),
    OpenMetal(20, 2, 4),
    Bare(21, 4), Bare(22, 4), Bare(23, 4), Bare(24, 4), Bare(25, 4),
    Bare(26, 4), Bare(27, 4), Bare(28, 4), Bare(29, 4), Bare(30, 4),
    OpenMetal(31, 3, 4),
    Row(32, 4, 4, R::Tetrel, S::Never, 8, {2, 4}),
    Row(33, 5, 4, R::Pnictogen, S::Charged, 6, {3, 5}),
    Row(34, 6, 4, R::Chalcogen, S::Always, 6, {2, 4, 6}),
    Row(35, 7, 4, R::Halogen, S::Always, 8, {1, 3, 5, 7}),
    Noble(36, 4),
    OpenMetal(37, 1, 5),
    OpenMetal(38, 2, 5),
    Bare(39, 5), Bare(40, 5), Bare(41, 5), Bare(42, 5), Bare(43, 5),
    Bare(44, 5), Bare(45, 5), Bare(46, 5), Bare(47, 5), Bare(48, 5),
    OpenMetal(49, 3, 5),
    Row(50, 4, 5, R::Tetrel, S::Never, 8, {2, 4}),
    // The metals below, antimony among them, are metals to the element table: their
    // hydrogens follow their group's rule here, as connection-table readers count them
    // (MeSbH2, MeBiH2, MePoH, MeAt).
    Row(51, 5, 5, R::Pnictogen, S::Charged, 6, {3, 5}),
    Row(52, 6, 5, R::Chalcogen, S::Always, 6, {2, 4, 6}),
    Row(53, 7, 5, R::Halogen, S::Always, 8, {1, 3, 5, 7}),
    Noble(54, 5),
    OpenMetal(55, 1, 6),
    OpenMetal(56, 2, 6),
    Bare(57, 6), Bare(58, 6), Bare(59, 6), Bare(60, 6), Bare(61, 6),
    Bare(62, 6), Bare(63, 6), Bare(64, 6), Bare(65, 6), Bare(66, 6),
    Bare(67, 6), Bare(68, 6), Bare(69, 6), Bare(70, 6), Bare(71, 6),
    Bare(72, 6), Bare(73, 6), Bare(74, 6), Bare(75, 6), Bare(76, 6),
    Bare(77, 6), Bare(78, 6), Bare(79, 6), Bare(80, 6),
    OpenMetal(81, 3, 6),
    Row(82, 4, 6, R::Tetrel, S::Never, 8, {2, 4}),
    Row(83, 5, 6, R::Pnictogen, S::Charged, 6, {3, 5}),
    Row(84, 6, 6, R::Chalcogen, S::Always, 6, {2, 4, 6}),
    Row(85, 7, 6, R::Halogen, S::Always, 8, {1, 3, 5, 7}),
    Noble(86, 6),
    OpenMetal(87, 1, 7),
    OpenMetal(88, 2, 7),
    Bare(89, 7), Bare(90, 7), Bare(91, 7), Bare(92, 7), Bare(93, 7),
    Bare(94, 7), Bare(95, 7), Bare(96, 7), Bare(97, 7), Bare(98, 7),
    Bare(99, 7), Bare(100, 7), Bare(101, 7), Bare(102, 7), Bare(103, 7),
    Bare(104, 7), Bare(105, 7), Bare(106, 7), Bare(107, 7), Bare(108, 7),
    Bare(109, 7), Bare(110, 7), Bare(111, 7),
};

constexpr bool RowsInOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].Numb != int32_t(i) + 1) return false;
  return true;
}
static_assert(RowsInOrder(), "one row per atomic number, in order");

// The period of a heavy element: its lone pair of s electrons stays out of bonds, so that its
// cations take the valences two below (Sb+ has tin's 2 and 4).
constexpr int8_t kFirstHeavyPeriod = 5;

// The connection-table model's valences of E electrons left to an atom of Period, lowest
// first; none (0 items) outside 0..8 electrons.
int32_t ModelValences(int32_t E, int32_t Period, std::array<int32_t, 5>& Out) {
  int32_t n = 0;
  const auto add = [&](int32_t V) { Out[size_t(n++)] = V; };
  const bool heavy = Period >= kFirstHeavyPeriod;
  if (E < 0 || E > 8) return 0;
  if (Period == 1) {
    // The first shell closes at two: H+ and H- take none.
    if (E <= 2) add(E == 1 ? 1 : 0);
  } else if (E <= 3) {
    if (heavy && E >= 2) add(E - 2);
    add(E);
  } else if (E == 4) {
    if (heavy) add(2);
    add(4);
  } else if (E == 8 || Period == 2) {
    add(8 - E);
  } else {
    for (int32_t v = 8 - E; v <= E; v += 2) add(v);
  }
  return n;
}

bool ShiftCovers(TChargeShift Shift, int32_t Charge) {
  switch (Shift) {
  case S::Never: return false;
  case S::Anions: return Charge < 0;
  case S::Charged: return Charge != 0;
  case S::Always: return true;
  }
  return false;
}

} // namespace

const TValenceRow* ValenceRowOfNumber(int32_t Numb) {
  return Numb >= 1 && Numb <= int32_t(std::size(kRows)) ? &kRows[Numb - 1] : nullptr;
}

const TValenceRow* ValenceRowOf(const TElement* Element) {
  return Element ? ValenceRowOfNumber(Element->Numb) : nullptr;
}

const TValenceRow* ValenceRowsBegin() { return std::begin(kRows); }
const TValenceRow* ValenceRowsEnd() { return std::end(kRows); }

bool TakesNoHydrogens(const TValenceRow* Row) {
  return Row && (Row->Rule == R::None || Row->Rule == R::OpenShellMetal);
}

int32_t ValenceCount(const TValenceRow& Row) {
  return int32_t(std::find(Row.Valences.begin(), Row.Valences.end(), 0) - Row.Valences.begin());
}

TModelValence ShiftedModelValence(const TValenceRow& Row, int32_t Charge, int32_t Used,
                                  bool Radical) {
  TModelValence r;
  if (!ShiftCovers(Row.Shift, Charge)) return r;
  const int32_t e = Row.Electrons - Charge;
  std::array<int32_t, 5> valences{};
  const int32_t n = ModelValences(e, Row.Period, valences);
  if (n == 0) return r;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = valences[size_t(i)];
    if (v < Used) continue;
    // A radical's odd count is not rounded up to the next step of an octet element's
    // valences: the model holds there only where it leaves no hydrogen.
    if (Radical && v != Used && i > 0 && e >= 5) return r;
    r.Valence = v;
    return r;
  }
  r.Valence = Used;
  r.Over = true;
  return r;
}

bool MetalValenceOpen(const TValenceRow& Row, int32_t Charge, int32_t RadicalType, int32_t Bonds) {
  const int32_t used = Bonds + (RadicalType == 1 ? 1 : RadicalType >= 2 ? 2 : 0);
  const int32_t e = Row.Electrons - Charge;
  // Up to four electrons the model's valence is their number; from five on, the least of
  // 8 - e to e in steps of two not below what the atom uses.
  int32_t v = -1;
  if (e >= 1 && e <= 4) {
    v = e;
  } else if (e >= 5 && e <= 7) {
    for (int32_t w = 8 - e; w <= e && v < 0; w += 2)
      if (w >= used) v = w;
  }
  return v > used;
}

bool AcceptsCoordination(int32_t Conn) {
  if (Conn <= 0 || (BondOrderCode(Conn) != bcSpecial && BondOrderCode(Conn) != bcRingSpecial))
    return false;
  const int32_t s = BondStereoKind(Conn);
  return s == 12 || s == 14 || s == 16 || s == 17;
}

TAtomHydrogens AtomHydrogens(const TAtom& A, TMolecule& M) {
  TAtomHydrogens r;
  r.Count = A.nH;
  const TValenceRow* row = ValenceRowOf(AtomElement(&A));
  if (row && row->Rule == R::OpenShellMetal && A.nH == 0 && A.Valence == 0 &&
      !IsRadicalMarked(&A) &&
      MetalValenceOpen(*row, A.Charge, A.RadicalType, AtomBondOrderSum(&A, &M, false))) {
    r.Decided = false;
    return r;
  }
  if (A.nH > 0 && std::any_of(A.NB.begin(), A.NB.end(), [](const TNeighbour& E) {
        return E.N > 0 && AcceptsCoordination(E.Conn);
      })) {
    r.Decided = false;
    r.ByCoordination = true;
  }
  return r;
}
