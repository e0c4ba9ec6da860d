#include "chemcalc/stereokeeper.h"

#include <cmath>

#include "chemcalc/stereo.h"
#include "chemcalc/stereogeom.h"
#include "molecule/moleculs.h"

namespace {

constexpr double WedgeDepth = 10.0;

int32_t SignOf(double V) { return std::abs(V) < 0.001 ? 0 : V > 0 ? 1 : -1; }

// A wedge belongs to its narrow end: the wide ends (stereo digits 3, 4 and 11, the other
// ends of 1, 2 and 8) neither make a centre nor give a height. Taken at the wide end, a
// ring atom became a centre of its own, and turning "its" wedge after a new layout
// inverted the real centre at the narrow end. Kinds that read the same from both ends
// count at both.
bool WedgeCountsHere(int32_t Code) {
  if (!IsStereoBondCode(Code)) return false;
  const int32_t s = BondStereoKind(Code);
  return s != 3 && s != 4 && s != 11;
}

double WedgeHeight(int32_t Code) {
  if (!WedgeCountsHere(Code)) return 0;
  return IsUpStereoBond(Code) ? WedgeDepth : IsDownStereoBond(Code) ? -WedgeDepth : 0;
}

// Positions from a molecule's atoms, or from separate coordinates.
struct TPositions {
  const TMolecule* M;
  const TAtomPositions* Coord;
  double X(int32_t N) const {
    if (Coord) return Coord->X(N);
    const TAtom* a = StereoAtomAt(M, N);
    return a ? a->X : 0;
  }
  double Y(int32_t N) const {
    if (Coord) return Coord->Y(N);
    const TAtom* a = StereoAtomAt(M, N);
    return a ? a->Y : 0;
  }
};

void AddBond(TInt32Vector& List, int32_t A, int32_t B) {
  const int32_t packed = (std::min(A, B) << 16) | std::max(A, B);
  if (List.IndexOf(packed) < 0) List.AtInsert(List.GetCount(), packed);
}

} // namespace

TStereoCenter::TStereoCenter(TMolecule* Mol, int32_t N) : NAtom(N) {
  const TAtom* a = StereoAtomAt(Mol, N);
  if (!a) RaiseFail();
  for (int32_t i = 0; i < 12; ++i) {
    const TNeighbour& e = a->NB[i];
    if (!StereoAtomAt(Mol, e.N)) continue;
    NeibsZCoord[i] = WedgeHeight(e.Conn);
  }
  Product = float(ConfigurationSign(Mol, nullptr));
  if (SignOf(Product) == 0) RaiseFail();
}

double TStereoCenter::ConfigurationSign(TMolecule* Mol, const TAtomPositions* Coord) const {
  // Neighbour lists come from Mol; positions from Coord when given.
  const TAtom* a = StereoAtomAt(Mol, NAtom);
  if (!a) return 0;
  const TPositions pos{Mol, Coord};
  TLigandsInfo li;
  for (int32_t i = 0; i < 12; ++i)
    if (StereoAtomAt(Mol, a->NB[i].N)) li.AddLigand(pos.X(a->NB[i].N), pos.Y(a->NB[i].N), NeibsZCoord[i]);
  if (li.Count() == 3) li.AddLigand(pos.X(NAtom), pos.Y(NAtom), 0);
  return li.GetSign();
}

void TStereoCenter::FillInvertedBonds(TMolecule* Mol, const TAtomPositions* Coord,
                                      TInt32Vector& InvertedBonds) {
  const TAtom* a = StereoAtomAt(Mol, NAtom);
  if (!a) return;
  const int32_t s = SignOf(ConfigurationSign(Mol, Coord)), r = SignOf(Product);
  if (s != 0 && s == r) return;
  for (int32_t i = 0; i < 12; ++i) {
    const TNeighbour& e = a->NB[i];
    if (!StereoAtomAt(Mol, e.N) || !WedgeCountsHere(e.Conn)) continue;
    if (s != 0) {
      AddBond(InvertedBonds, NAtom, e.N);
      continue;
    }
    // The new drawing decides nothing: the first wedge whose reversal restores the sense.
    NeibsZCoord[i] = -NeibsZCoord[i];
    const int32_t t = SignOf(ConfigurationSign(Mol, Coord));
    NeibsZCoord[i] = -NeibsZCoord[i];
    if (t == r) {
      AddBond(InvertedBonds, NAtom, e.N);
      return;
    }
  }
}

TStereoConfKeeper::TStereoConfKeeper(const TMolecule* AMol) {
  if (!AMol || AMol->AtomsCount() == 0) RaiseFail();
  Mol = TMolecule::MakeCopy<TMolecule>(AMol);
  Mol->MakeRingBonds(false, false);
  for (int32_t n = 1; n <= Mol->AtomsCount(); ++n) {
    const TAtom* a = Mol->AtomPtr(n - 1);
    bool wedged = false, cDouble = false;
    for (const TNeighbour& e : a->NB) {
      if (!StereoAtomAt(Mol.get(), e.N)) continue;
      if (WedgeCountsHere(e.Conn)) wedged = true;
      const int32_t d = BondOrderCode(e.Conn);
      if (d == bcRingDouble || d == bcDouble) cDouble = true;
    }
    const int32_t count = AtomNeighbourCount(a);
    if (!wedged || (a->Name == u"C " && cDouble) || (count != 3 && count != 4)) continue;
    if (!Mol->RingAtom(a) && !IsCIPStereoCentre(Mol.get(), n)) continue;
    try {
      StereoCenters.Insert(new TStereoCenter(Mol.get(), n));
    } catch (const EFail&) {
      // Undecided in the drawing: nothing to keep.
    }
  }
}

TStereoConfKeeper::~TStereoConfKeeper() = default;

void TStereoConfKeeper::Check(TMolecule* PosMol, const TAtomPositions* Coord) {
  InvertedBonds.DeleteAll();
  for (TStereoCenter* c : StereoCenters) {
    if (Coord) {
      c->FillInvertedBonds(Mol.get(), Coord, InvertedBonds);
      continue;
    }
    // Positions of the molecule given, neighbour entries of the kept copy.
    struct TFromMol : TAtomPositions {
      const TMolecule* M;
      double X(int32_t N) const override { return StereoAtomAt(M, N) ? StereoAtomAt(M, N)->X : 0; }
      double Y(int32_t N) const override { return StereoAtomAt(M, N) ? StereoAtomAt(M, N)->Y : 0; }
    } pos;
    pos.M = PosMol;
    c->FillInvertedBonds(Mol.get(), &pos, InvertedBonds);
  }
}

void TStereoConfKeeper::CheckMolConfig(TMolecule* Molecule) {
  if (Molecule) Check(Molecule, nullptr);
  else InvertedBonds.DeleteAll();
}

void TStereoConfKeeper::CheckCoordConfig(const TAtomPositions& Coord) { Check(nullptr, &Coord); }

void TStereoConfKeeper::GetInvertedBond(int32_t I, int32_t& N1, int32_t& N2) const {
  if (I < 0 || I >= InvertedBonds.GetCount()) {
    N1 = N2 = -1;
    return;
  }
  const int32_t v = InvertedBonds.GetAt(I);
  N1 = v >> 16;
  N2 = v & 0xFFFF;
}
