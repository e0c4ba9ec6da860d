#include "chemcalc/cleanstandin.h"

#include <coordgen/sketcherMinimizer.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chemcalc/stereogeom.h"
#include "core/gmstream.h"
#include "molecule/coordmol.h"
#include "molecule/molhydro.h"
#include "molecule/moleculs.h"

namespace {

int CoordgenAtomicNumber(const TAtom& A) {
  if (A.Name == u"D " || A.Name == u"T ") return 1;
  const int32_t z = AtomAtomicNumber(&A);
  return z > 0 ? z : 6;
}

int CoordgenBondOrder(int32_t Code) {
  switch (BondOrderCode(Code)) {
  case bcRingDouble: case bcDouble: return 2;
  case bcRingTriple: case bcTriple: return 3;
  default: return 1;
  }
}

// A double bond whose cis/trans the layout must keep: every chain one, and those ring ones
// that can be either (rings of eight atoms and more); a smaller ring decides by itself.
bool StandInKeepsGeometry(T3DCoordMolecule& M, int32_t A, int32_t B, int32_t Code) {
  switch (BondOrderCode(Code)) {
  case bcDouble: return true;
  case bcRingDouble: return IsStereoDoubleBond(&M, A, B);
  default: return false;
  }
}

// The first neighbour of A other than B; 0 when none.
int32_t OtherNeighbour(const TMolecule& M, int32_t A, int32_t B) {
  for (const TNeighbour& nb : M.AtomPtr(A - 1)->NB)
    if (nb.N > 0 && nb.N != B) return nb.N;
  return 0;
}

// Which side of the line P->Q the point R lies on: +1, -1 or 0 on it.
int SideOf(const T3DRPoint& P, const T3DRPoint& Q, const T3DRPoint& R) {
  const double cross = double(Q.X - P.X) * (R.Y - P.Y) - double(Q.Y - P.Y) * (R.X - P.X);
  return cross > 1e-6 ? 1 : cross < -1e-6 ? -1 : 0;
}

plat::TGlobalHandle Layout(plat::TGlobalHandle Block, bool WithParams) {
  if (!Block) return nullptr;
  std::unique_ptr<T3DCoordMolecule> mol;
  TCleanParams params;
  {
    auto in = TGMStream::Open(Block);
    mol = T3DCoordMolecule::Load(*in);
    if (WithParams) params.Load(*in);
  }
  const int32_t n = mol->AtomsCount();

  sketcherMinimizer minimizer;
  auto* cg = new sketcherMinimizerMolecule();
  std::vector<sketcherMinimizerAtom*> atoms(size_t(n) + 1, nullptr);
  std::vector<sketcherMinimizerBond*> stereoBonds;
  for (int32_t i = 1; i <= n; ++i) {
    atoms[i] = cg->addNewAtom();
    atoms[i]->setAtomicNumber(CoordgenAtomicNumber(*mol->AtomPtr(i - 1)));
  }
  for (int32_t i = 1; i <= n; ++i) {
    for (const TNeighbour& nb : mol->AtomPtr(i - 1)->NB) {
      if (nb.N <= i || nb.N > n) continue;
      sketcherMinimizerBond* b = cg->addNewBond(atoms[i], atoms[nb.N]);
      const int order = CoordgenBondOrder(nb.Conn);
      b->setBondOrder(order);
      // E/Z as the input drawing shows it, when it decides.
      if (order != 2 || !StandInKeepsGeometry(*mol, i, nb.N, nb.Conn)) continue;
      const int32_t c = OtherNeighbour(*mol, i, nb.N), d = OtherNeighbour(*mol, nb.N, i);
      const T3DRPoint *pi = mol->Coord(i - 1), *pj = mol->Coord(nb.N - 1);
      const T3DRPoint *pc = c ? mol->Coord(c - 1) : nullptr, *pd = d ? mol->Coord(d - 1) : nullptr;
      if (!pi || !pj || !pc || !pd) continue;
      const int sc = SideOf(*pi, *pj, *pc), sd = SideOf(*pi, *pj, *pd);
      if (sc == 0 || sd == 0) continue;
      sketcherMinimizerBondStereoInfo info;
      info.atom1 = atoms[c];
      info.atom2 = atoms[d];
      info.stereo = sc == sd ? sketcherMinimizerBondStereoInfo::cis
                             : sketcherMinimizerBondStereoInfo::trans;
      b->setStereoChemistry(info);
      stereoBonds.push_back(b);
    }
  }
  minimizer.initialize(cg);
  // The E/Z flag follows the labels once the neighbours are known.
  for (sketcherMinimizerBond* b : stereoBonds) b->setAbsoluteStereoFromStereoInfo();
  minimizer.runGenerateCoordinates();

  const float scale = params.StdBondLen != 0 ? params.StdBondLen / CoordgenBondLength : 1.0f;
  TCleanCoord coord;
  coord.SetSize(n);
  for (int32_t i = 1; i <= n; ++i) {
    const sketcherMinimizerPointF& p = atoms[i]->getCoordinates();
    // coordgen's Y points up, the drawing's down.
    coord.PutX(i, p.x() * scale);
    coord.PutY(i, -p.y() * scale);
  }
  auto out = TGMStream::CreateStream(8 + 8 * n, 4096);
  coord.Store(*out);
  return out->MemHandle;
}

void TBX_STDCALL StandInVersion() {}
void TBX_STDCALL StandInSetUseLibrary() {}
plat::TGlobalHandle TBX_STDCALL StandInOptimize(plat::TGlobalHandle Block) {
  return Layout(Block, false);
}
plat::TGlobalHandle TBX_STDCALL StandInOptimizeEx(plat::TGlobalHandle Block) {
  return Layout(Block, true);
}

const TCleanEntries CleanStandIn{&StandInVersion, &StandInOptimize, &StandInSetUseLibrary,
                                 &StandInOptimizeEx};

} // namespace

const TCleanEntries* CleanStandInEntries() { return &CleanStandIn; }
