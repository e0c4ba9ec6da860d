/*
 * Swaps an abbreviation atom for the drawing of its label, and gives positions to a molecule read
 * without them. An expansion cleans a copy of the label, scales both drawings to one bond length,
 * turns the label's bond from its R atom onto the bond from the neighbour to the abbreviation,
 * then deletes both placeholder atoms and joins the rest. The molecule is first changed after the
 * label has been laid out, and a copy taken just before that restores it. Atom numbers are 1-based
 * while AtomPtr counts from 0.
 */
#include "chemcalc/abbrexpand.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "chemcalc/cleandll.h"
#include "chemfiles/ctfline.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/sdfmol.h"
#include "core/rgeom.h"
#include "molecule/atomparams.h"
#include "molecule/coordmol.h"
#include "molecule/moleculs.h"

namespace {

int32_t RoundEven(double V) { return static_cast<int32_t>(std::nearbyint(V)); }

template <class F>
void ForEachBond(const TMolecule* M, F&& Body) {
  // A bond is listed at both of its atoms, so taking it from the lower number visits it once.
  for (int32_t i = 1; i <= M->AtomsCount(); ++i)
    for (const TNeighbour& nb : M->AtomPtr(i - 1)->NB)
      if (nb.N > i && nb.N <= M->AtomsCount()) Body(i, nb.N);
}

double BondLength(const TMolecule* M, int32_t A, int32_t B, bool UseReal) {
  const TAtom* a = M->AtomPtr(A - 1);
  const TAtom* b = M->AtomPtr(B - 1);
  if (UseReal) return std::hypot(double(a->Xr) - b->Xr, double(a->Yr) - b->Yr);
  return std::hypot(double(a->X) - b->X, double(a->Y) - b->Y);
}

int32_t FirstNeighbour(const TMolecule* M, int32_t N) { return M->AtomPtr(N - 1)->NB[0].N; }

// The turn about (Cx, Cy) by Phi.
void Turn(double Cx, double Cy, double Phi, double& X, double& Y) {
  // Both differences are taken before X is written, because the Y line needs the old X. With Phi =
  // pi/2 about the origin, (1, 0) goes to (0, -1).
  const double dx = X - Cx, dy = Y - Cy;
  X = Cx + std::cos(Phi) * dx + std::sin(Phi) * dy;
  Y = Cy - std::sin(Phi) * dx + std::cos(Phi) * dy;
}

// Turns F about R so that R->A points along N->B, then moves R onto N; with Real on the
// real coordinates, else on the drawing positions.
void TurnAndShift(TMolecule* M, TMolecule* F, int32_t R, int32_t A, int32_t N, int32_t B,
                  bool Real) {
  auto get = [Real](const TMolecule* Mol, int32_t I, double& X, double& Y) {
    const TAtom* t = Mol->AtomPtr(I - 1);
    X = Real ? t->Xr : t->X;
    Y = Real ? t->Yr : t->Y;
  };
  double rx, ry, ax, ay, nx, ny, bx, by;
  get(F, R, rx, ry), get(F, A, ax, ay), get(M, N, nx, ny), get(M, B, bx, by);
  // The last point is R shifted by B - N, so the angle is measured at R between A and the wanted
  // direction. With R at the origin, N (100, 100) and B (200, 100) it is (100, 0).
  const double angle = OrientedVertexAngle(float(ax), float(ay), float(rx), float(ry),
                                           float(rx + bx - nx), float(ry + by - ny));
  for (int32_t i = 1; i <= F->AtomsCount(); ++i) {
    TAtom* t = F->AtomPtr(i - 1);
    double x, y;
    get(F, i, x, y);
    Turn(rx, ry, angle, x, y);
    x += nx - rx, y += ny - ry;
    if (Real) {
      t->Xr = float(x), t->Yr = float(y);
    } else {
      t->X = RoundEven(x), t->Y = RoundEven(y);
    }
  }
}

void AlignFragment(TMolecule* M, TMolecule* F, int32_t R, int32_t A, int32_t N, int32_t B) {
  // With the typical bond of both drawings at 10000, A comes to lie about where B was. M keeps
  // this scale afterwards.
  ScaleToBondLength(M, 10000);
  ScaleToBondLength(F, 10000);
  if (AllAtomsHaveRealCoord(M)) {
    for (int32_t i = 1; i <= F->AtomsCount(); ++i) {
      TAtom* t = F->AtomPtr(i - 1);
      if (t->HasRealCoord) continue;
      t->Xr = float(t->X), t->Yr = float(t->Y), t->Zr = 0;
      t->HasRealCoord = true;
    }
    // The real coordinates have a scale of their own, matched by the mean bond lengths: 1.5 in M
    // against 1.0 in F gives k = 1.5.
    const double fm = MeanBondLength(*F, true);
    const double k = fm != 0 ? MeanBondLength(*M, true) / fm : 1;
    for (int32_t i = 1; i <= F->AtomsCount(); ++i) {
      TAtom* t = F->AtomPtr(i - 1);
      t->Xr = float(t->Xr * k), t->Yr = float(t->Yr * k);
    }
    TurnAndShift(M, F, R, A, N, B, true);
  }
  TurnAndShift(M, F, R, A, N, B, false);
}

} // namespace

double TypicalBondLength(const TMolecule* M) {
  if (!M) return 0;
  const double mean = MeanBondLength(*M, false);
  double best = 0, bestDiff = std::numeric_limits<double>::infinity();
  ForEachBond(M, [&](int32_t A, int32_t B) {
    const double len = BondLength(M, A, B, false);
    // The strict comparison keeps the first of equals: bonds of 10 and 30 have the mean 20, both
    // are 10 off, and 10 is returned.
    if (std::fabs(len - mean) < bestDiff) bestDiff = std::fabs(len - mean), best = len;
  });
  return best;
}

void ScaleToBondLength(TMolecule* M, double L) {
  const double typical = TypicalBondLength(M);
  // A null M or one without bonds also ends here, with a typical length of 0.
  if (typical < 1e-6) return;
  const double k = L / typical;
  for (int32_t i = 0; i < M->AtomsCount(); ++i) {
    TAtom* a = M->AtomPtr(i);
    a->X = RoundEven(a->X * k), a->Y = RoundEven(a->Y * k);
  }
}

int32_t AverageBondLength(const TMolecule* M) {
  if (!M) return 100;
  // Starting at 100 adds 100 / n to the mean: 50 with one bond, which has two entries, and 1 with
  // fifty bonds.
  double sum = 100;
  int32_t n = 0;
  for (int32_t i = 1; i <= M->AtomsCount(); ++i)
    for (const TNeighbour& nb : M->AtomPtr(i - 1)->NB)
      if (nb.N > 0 && nb.N <= M->AtomsCount()) sum += BondLength(M, i, nb.N, false), ++n;
  return n ? RoundEven(sum / n) : 100;
}

void SpreadFragments(TMolecule* M, int32_t Gap) {
  if (!M) return;
  M->DetectCoherences(false);
  TDynInt32Array cohs;
  const int32_t comps = M->MarkCoherencesEx(cohs);
  const int32_t n = M->AtomsCount();
  auto extent = [&](int32_t K, int32_t& Lo, int32_t& Hi) {
    Lo = std::numeric_limits<int32_t>::max(), Hi = std::numeric_limits<int32_t>::min();
    for (int32_t i = 1; i <= n; ++i)
      if (cohs[i] == K) Lo = std::min(Lo, M->GetX(i)), Hi = std::max(Hi, M->GetX(i));
    return Lo <= Hi;
  };
  int32_t lo = 0, right = 0;
  if (comps >= 1 && extent(1, lo, right)) {
    for (int32_t k = 2; k <= comps; ++k) {
      int32_t kl = 0, kh = 0;
      if (!extent(k, kl, kh)) continue;
      // If the row ends at 100, Gap is 20 and this component spans 50 to 80, the shift is 70: it
      // then spans 120 to 150, and right becomes 150.
      const int32_t shift = right + Gap - kl;
      for (int32_t i = 1; i <= n; ++i)
        if (cohs[i] == k) M->AtomPtr(i - 1)->X += shift;
      right += Gap + (kh - kl);
    }
  }
  // The real coordinates did not move with X, so they no longer match the drawing.
  for (int32_t i = 0; i < n; ++i) M->AtomPtr(i)->HasRealCoord = false;
}

bool ExpandAbbreviatedAtom(TMolecule* M, int32_t a, TCleanDLL* Library) {
  if (!M || a < 1 || a > M->AtomsCount()) return false;
  TOffFileBudget labels;
  TMolecule* label = M->GetAtomLabelMol(a, labels);
  if (!label) return false;
  auto F = TMolecule::MakeCopy(label);
  int32_t r = 0;
  for (int32_t i = 1; i <= F->AtomsCount() && !r; ++i)
    if (F->GetName(i) == u"R ") r = i;
  if (!r) return false;
  const int32_t A = FirstNeighbour(F.get(), r);
  if (A == 0) return false;

  std::unique_ptr<TCleanDLL> own;
  if (!Library) {
    try {
      own = std::make_unique<TCleanDLL>();
    } catch (const EFail&) {
      return false;
    }
    Library = own.get();
  }
  if (!Library->LastError().empty() || !Library->CleanMolecule(F.get(), false, nullptr))
    return false;
  for (int32_t i = 0; i < F->AtomsCount(); ++i) F->AtomPtr(i)->HasNoCoord = false;

  const int32_t B = a;
  const int32_t N = FirstNeighbour(M, B);
  if (N == 0) return false;
  // A failing step later puts M back as it was.
  auto before = TMolecule::MakeCopy(M);
  // Must run before the deletions, since it reads the positions of r and B.
  AlignFragment(M, F.get(), r, A, N, B);
  const int32_t code = M->GetBond(N, B);
  const int32_t k = B;

  F->DeleteAtom(r, false);
  M->DeleteAtom(B, false);
  const int32_t fa = A > r ? A - 1 : A;
  const int32_t mn = N > B ? N - 1 : N;
  // The mark is how the attaching atom is found again once AddFragment has given it a number in M;
  // a mark left from earlier could lead the search to another atom.
  M->ClearAtomMarks(1);
  F->ClearAtomMarks(1);
  F->SetAtomMark(fa, 1, 1);
  if (!M->AddFragment(F.get(), nullptr)) {
    M->CopyM(before.get(), true);
    return false;
  }
  const int32_t n = M->SearchMarkedAtom(1, 1);
  // The renumbering below needs the attaching atom at or after the gap left by B.
  if (n < k) {
    M->CopyM(before.get(), true);
    return false;
  }
  // Atom n moves to k, and k to n - 1 go up by one. With k = 2 and n = 4, atoms 1 to 6 become 1,
  // 3, 4, 2, 5, 6, so the atoms that followed B get their old numbers back.
  TDynInt32Array old2new(size_t(M->AtomsCount()) + 1, 0);
  for (int32_t i = 1; i <= M->AtomsCount(); ++i)
    old2new[i] = i < k || i > n ? i : i == n ? k : i + 1;
  // mn and n are numbers from before the renumbering, so the bond and the atom parameters are set
  // first.
  M->SetBond(mn, n, code, true);
  CalcAtomParams(M->AtomPtr(mn - 1), M);
  CalcAtomParams(M->AtomPtr(n - 1), M);
  M->RenumAtomsEx(old2new);
  return true;
}

bool ExpandAbbreviations(TMolecule* M) {
  if (!M || !M->HasLongNames()) return false;
  std::unique_ptr<TCleanDLL> dll;
  try {
    dll = std::make_unique<TCleanDLL>();
  } catch (const EFail&) {
    return false;
  }
  bool any = false;
  int32_t expansions = 0;
  // The loop head has no step: a success starts over, as a fragment may bring in long names of its
  // own, and a failure moves on. Atoms that failed are tried again after each success.
  for (int32_t i = 1; i <= M->AtomsCount() && expansions < MaxAbbreviationExpansions;) {
    if (ExpandAbbreviatedAtom(M, i, dll.get())) {
      any = true;
      ++expansions;
      i = 1;
    } else {
      ++i;
    }
  }
  return any;
}

void LayoutMoleculeWithoutCoords(TSDFMolecule* M) {
  if (!M) return;
  std::unique_ptr<T3DCoordMolecule> copy;
  try {
    copy = T3DCoordMolecule::CopyMolecule(M);
  } catch (const EFail&) {
    return;
  }
  std::unique_ptr<TCleanDLL> dll;
  try {
    dll = std::make_unique<TCleanDLL>();
  } catch (const EFail&) {
    return;
  }
  try {
    // A false result, also when the stereo could not be kept, leaves M untouched, since the work
    // so far was on the copy.
    if (!dll->Clean3DCoordMolecule(copy.get(), true, nullptr)) return;
  } catch (const EZYXException&) {
    // The copy stays as it was; the steps below still run.
  }
  copy->AdjustMolSize();
  copy->Scale2A(0.00133);
  M->GetCoordFrom3DCoordMol(copy.get());
  // The atom lines hold the points with Y up; the drawing has Y down, as when read.
  const int32_t n = std::min(M->AtomsCount(), copy->FCoord.Count());
  for (int32_t i = 0; i < n; ++i) {
    const T3DRPoint* p = copy->Coord(i);
    TAtom* a = M->AtomPtr(i);
    a->X = RoundEven(p->X);
    a->Y = RoundEven(p->Y);
    a->HasNoCoord = false;
  }
  SpreadFragments(M, 2 * AverageBondLength(M));
}

namespace {
void ExpandLabelAtoms(TSDFMolecule& Mol) { ExpandAbbreviations(&Mol); }
} // namespace

void InitAbbrExpand() {
  ExpandLabelAtomsHook = &ExpandLabelAtoms;
  ExpandAbbreviationsHook = &ExpandAbbreviations;
  LayoutMoleculeWithoutCoordsHook = &LayoutMoleculeWithoutCoords;
}
void DoneAbbrExpand() {
  // A slot is cleared only while it still holds this module's function, so one set by others
  // stays.
  if (ExpandLabelAtomsHook == &ExpandLabelAtoms) ExpandLabelAtomsHook = nullptr;
  if (ExpandAbbreviationsHook == &ExpandAbbreviations) ExpandAbbreviationsHook = nullptr;
  if (LayoutMoleculeWithoutCoordsHook == &LayoutMoleculeWithoutCoords)
    LayoutMoleculeWithoutCoordsHook = nullptr;
}
