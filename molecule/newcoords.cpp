/*
 * Finds places for atoms and fragments that are added to an existing molecule. Terminal atoms are
 * spread over the free angles around an atom in the integer drawing coordinates. Fragments are
 * handled in real coordinates: the connected atoms are collected, moved so that one of them lands
 * on a target point, and turned about it. The fragment routines therefore depend on sorted atom
 * lists, and the functions that attach a fragment or place it at a point first turn all coordinate
 * readings into real coordinates.
 */
#include "molecule/newcoords.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/rgeom.h"
#include "molecule/moleculeproxy.h"

namespace {

// Atom numbers count from 1, with AtomPtr taking N - 1. The number 0 of an empty neighbour entry
// fails here, so loops over NB use this to skip such entries.
bool ValidAtom(const TMolecule* Mol, int32_t N) { return Mol && N >= 1 && N <= Mol->AtomsCount(); }

int32_t RoundHalfAway(double V) { return int32_t(std::lround(V)); }

TRPoint DrawPoint(const TMolecule* Mol, int32_t N) {
  return {float(Mol->GetX(N)), float(Mol->GetY(N))};
}

// The point at Angle from the direction Ref (as OrientedVertexAngle measures angles), at
// Dist from C.
TRPoint PointAtAngle(TRPoint C, TRPoint Ref, double Angle, double Dist) {
  TRPoint p;
  PointAtDistanceRotated(p.X, p.Y, Ref.X, Ref.Y, C.X, C.Y, Angle, float(Dist));
  return p;
}

// Count angles dividing the gap [Start, Start + Gap] evenly.
void DivideGap(double Start, double Gap, int32_t Count, std::vector<double>& Angles) {
  // Dividing by Count + 1 keeps the new angles off both ends, where neighbours already sit: two
  // angles in a gap of 240 degrees fall at 80 and 160. A Count of 0 adds nothing.
  for (int32_t i = 0; i < Count; ++i) Angles.push_back(Start + Gap * (i + 1) / (Count + 1));
}

// Turns within the XY plane; Z keeps its value. Angle is in radians, as std::cos and std::sin
// expect.
void RotateCoordsAbout(TMolCoords& Coords, float CX, float CY, double Angle) {
  const double c = std::cos(Angle), s = std::sin(Angle);
  for (T3DRPoint& p : Coords) RotatePointAbout(p.X, p.Y, CX, CY, c, s);
}

// Index of atom N in the ascending list F; -1 when absent.
int32_t IndexIn(const TDynInt32Array& F, int32_t N) {
  auto it = std::lower_bound(F.begin(), F.end(), N);
  return it != F.end() && *it == N ? int32_t(it - F.begin()) : -1;
}

// Moves F (the fragment of Atom) so that Atom lands on P, then turns it about Atom so that
// Atom's free direction points at Toward.
void MoveAndTurn(TMolecule* Mol, int32_t Atom, const TDynInt32Array& F, TRPoint P,
                 TRPoint Toward) {
  TMolCoords c = FragmentCoords(Mol, F);
  // Atom must be a member of F and F must be ascending, since k indexes c without a check. Both
  // callers pass the result of ConnectedAtoms for this atom.
  const int32_t k = IndexIn(F, Atom);
  TranslateCoords(c, c, P.X - c[k].X, P.Y - c[k].Y);
  // The shifted coordinates have to be in the molecule before the next step, because
  // NewNeighbourPosition reads them from there and not from c.
  ApplyCoordsToMolecule(Mol, c, F);
  TRPoint q;
  NewNeighbourPosition(Mol, Atom, q.X, q.Y);
  // This is the angle from the Toward direction to the free direction, so turning by its negative
  // brings the two together. P is the centre of the turn, so Atom stays where it was put.
  const double angle = OrientedVertexAngle(Toward.X, Toward.Y, P.X, P.Y, q.X, q.Y);
  RotateCoordsAbout(c, P.X, P.Y, -angle);
  ApplyCoordsToMolecule(Mol, c, F);
}

} // namespace

double LocalBondLength(const TMolecule* Mol, int32_t Atom) {
  if (!ValidAtom(Mol, Atom)) return DefaultLocalBondLength;
  const TRPoint a = DrawPoint(Mol, Atom);
  double sum = 0;
  int32_t n = 0;
  for (const TNeighbour& e : Mol->AtomPtr(Atom - 1)->NB)
    if (ValidAtom(Mol, e.N)) {
      const TRPoint b = DrawPoint(Mol, e.N);
      sum += PointDistance(a.X, a.Y, b.X, b.Y);
      ++n;
    }
  const double mean = n > 0 ? sum / n : 0;
  // The mean can be 0 even with neighbours, when they all lie on the atom itself. The default then
  // keeps added atoms from landing on the same spot.
  return mean > 0 ? mean : DefaultLocalBondLength;
}

double MeanRealBondLength(const TMolecule* Mol) {
  if (!Mol) return 0;
  double sum = 0;
  int32_t n = 0;
  for (int32_t i = 1; i <= Mol->AtomsCount(); ++i)
    for (const TNeighbour& e : Mol->AtomPtr(i - 1)->NB)
      if (e.N > i && e.N <= Mol->AtomsCount()) {
        const double dx = Mol->AtomXr(i) - Mol->AtomXr(e.N);
        const double dy = Mol->AtomYr(i) - Mol->AtomYr(e.N);
        const double dz = Mol->AtomZr(i) - Mol->AtomZr(e.N);
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
        ++n;
      }
  return n > 0 ? sum / n : 0;
}

double BondLengthOr85(const TMolecule* Mol) {
  const double l = MeanRealBondLength(Mol);
  // Covers both a molecule without bonds and one whose bonded atoms all coincide.
  return std::abs(l) <= RZero ? DefaultRealBondLength : l;
}

void NewNeighbourPosition(TMolecule* Mol, int32_t Atom, float& NewX, float& NewY) {
  if (!ValidAtom(Mol, Atom)) return;
  // The length handed over is the mean of the whole molecule, not of the bonds at Atom.
  TMoleculeProxy proxy(Mol);
  proxy.CalcNewAtomCoords(Mol->AtomPtr(Atom - 1), NewX, NewY, float(BondLengthOr85(Mol)), false,
                          false);
}

// Works in two stages: all angles are chosen from the neighbours present at the start, then the
// atoms are added. Atoms added by this call thus never count as neighbours when the gaps are
// measured.
bool AddTerminalAtomsAround(TMolecule* Mol, int32_t Atom, int32_t Count,
                            std::u16string_view Name) {
  if (!ValidAtom(Mol, Atom) || Count <= 0) return false;
  const double len = RoundHalfAway(LocalBondLength(Mol, Atom));
  const TAtom* a = Mol->AtomPtr(Atom - 1);
  const TRPoint c = DrawPoint(Mol, Atom);
  std::vector<int32_t> neighbours;
  for (const TNeighbour& e : a->NB)
    if (ValidAtom(Mol, e.N)) neighbours.push_back(e.N);

  std::vector<double> angles;
  // Without neighbours the angles are measured from a point just to the right, and the atoms share
  // the full turn: four of them go at 0, 90, 180 and 270 degrees.
  TRPoint ref{c.X + 1, c.Y};
  if (neighbours.empty()) {
    for (int32_t i = 0; i < Count; ++i) angles.push_back(RFullTurn * i / Count);
  } else {
    ref = DrawPoint(Mol, neighbours[0]);
    // Gap i runs from bounds[i] to bounds[i + 1].
    std::vector<double> bounds{0};
    for (size_t i = 1; i < neighbours.size(); ++i) {
      const TRPoint b = DrawPoint(Mol, neighbours[i]);
      bounds.push_back(OrientedVertexAngle(ref.X, ref.Y, c.X, c.Y, b.X, b.Y));
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.push_back(RFullTurn);
    const size_t gaps = bounds.size() - 1;
    auto gap = [&](size_t i) { return bounds[i + 1] - bounds[i]; };
    size_t largest = 0;
    // The strict comparison lets the earliest of equally large gaps win.
    for (size_t i = 1; i < gaps; ++i)
      if (gap(i) > gap(largest)) largest = i;
    const bool one = neighbours.size() == 1;
    // Cases where all new atoms go into the largest gap. With a single neighbour that gap is the
    // full turn, so three atoms land at 90, 180 and 270 degrees, and one atom beside a triple bond
    // lands at 180, in line with it.
    const bool largestGap = Mol->RingAtom(a) || (one && Count > 1) ||
                            (one && Mol->GetBond(Atom, neighbours[0]) == bcTriple);
    if (largestGap) {
      DivideGap(bounds[largest], gap(largest), Count, angles);
    } else if (!one) {
      // With several neighbours outside a ring, the atoms are shared between the largest gap and
      // the one opposite its middle; an odd one goes to the largest. For neighbours at 0 and 120
      // degrees, the largest gap has its middle at 240, and the opposite direction is 420 - 360 =
      // 60, in the first gap. Two atoms therefore go to 240 and 60.
      const int32_t first = (Count + 1) / 2;
      DivideGap(bounds[largest], gap(largest), first, angles);
      double opposite = bounds[largest] + gap(largest) / 2 + RHalfTurn;
      while (opposite >= RFullTurn) opposite -= RFullTurn;
      // The last gap is the fallback if the search below finds none.
      size_t g = gaps - 1;
      for (size_t i = 0; i < gaps; ++i)
        if (opposite >= bounds[i] && opposite < bounds[i + 1]) {
          g = i;
          break;
        }
      DivideGap(bounds[g], gap(g), Count - first, angles);
    } else {
      // One neighbour, one new atom and no triple bond: a bent arrangement instead of a straight
      // one.
      angles.push_back(RAngle120);
    }
  }

  for (double angle : angles) {
    const TRPoint p = PointAtAngle(c, ref, angle, len);
    // Fetched anew in each pass, so no pointer into the molecule is carried across the AddAtom
    // call.
    const TAtom* owner = Mol->AtomPtr(Atom - 1);
    auto rec = NewAtomRecord(Mol->AtomsCount() + 1, Name);
    rec->Syst = owner->Syst;
    rec->Coh = owner->Coh;
    rec->X = RoundHalfAway(p.X);
    rec->Y = RoundHalfAway(p.Y);
    const TAtom* added = Mol->AddAtom(*rec);
    Mol->SetBond(Atom, added->Num, bcSingle, false);
    Mol->IncNH(Atom, -1);
  }
  return true;
}

TDynInt32Array ConnectedAtoms(TMolecule* Mol, int32_t Atom) {
  TDynInt32Array r;
  if (!ValidAtom(Mol, Atom)) return r;
  ForEachConnectedAtom(Mol, Atom, [&](int32_t A, bool&) {
    r.push_back(A);
    return true;
  });
  // IndexIn searches this list by halving, so the order is a requirement and not a convenience.
  std::sort(r.begin(), r.end());
  return r;
}

TMolCoords FragmentCoords(const TMolecule* Mol, const TDynInt32Array& Atoms) {
  TMolCoords c;
  c.reserve(Atoms.size());
  // A bad number gets a zero point instead of being skipped, so entry i of the result belongs to
  // entry i of Atoms.
  for (int32_t a : Atoms)
    c.push_back(ValidAtom(Mol, a) ? Point3(float(Mol->AtomXr(a)), float(Mol->AtomYr(a)),
                                           float(Mol->AtomZr(a)))
                                  : T3DRPoint{});
  return c;
}

void MakeCoordsReal(TMolecule* Mol) {
  if (!Mol) return;
  for (int32_t i = 1; i <= Mol->AtomsCount(); ++i)
    Mol->SetAtomRealCoord(i, Point3(float(Mol->AtomXr(i)), float(Mol->AtomYr(i)),
                                    float(Mol->AtomZr(i))));
  // Set after the loop, so the readings above are all taken before this call.
  Mol->SetHasRealCoord(true);
}

void PlaceFragmentNextTo(TMolecule* Mol, int32_t A, int32_t B) {
  if (!ValidAtom(Mol, A) || !ValidAtom(Mol, B)) return;
  const TDynInt32Array f = ConnectedAtoms(Mol, B);
  // Already one fragment: moving it would move A as well.
  if (IndexIn(f, A) >= 0) return;
  // A's free place is found while B's fragment is still where it was; A is not part of f, so the
  // move leaves it alone.
  TRPoint p;
  NewNeighbourPosition(Mol, A, p.X, p.Y);
  MoveAndTurn(Mol, B, f, p, {float(Mol->AtomXr(A)), float(Mol->AtomYr(A))});
}

// The bond must come last. Set earlier, it would make N1 and N2 one fragment, and
// PlaceFragmentNextTo would return without moving anything.
void AttachFragmentByBond(TMolecule* Mol, int32_t N1, int32_t N2, int32_t Code) {
  if (!ValidAtom(Mol, N1) || !ValidAtom(Mol, N2) || Code == 0) return;
  MakeCoordsReal(Mol);
  PlaceFragmentNextTo(Mol, N1, N2);
  Mol->SetBond(N1, N2, Code, true);
}

// Both points are passed with Y before X; they are put back in X, Y order for MoveAndTurn.
void PlaceFragmentAtPoint(TMolecule* Mol, int32_t Atom, float Y, float X, float TowardY,
                          float TowardX) {
  if (!ValidAtom(Mol, Atom)) return;
  MakeCoordsReal(Mol);
  MoveAndTurn(Mol, Atom, ConnectedAtoms(Mol, Atom), {X, Y}, {TowardX, TowardY});
}

void ScaleMolCoords(TMolecule* Mol, float ScaleZ) {
  // Written as a negated comparison so that NaN is rejected along with zero and negative factors.
  if (!Mol || !(ScaleZ > 0)) return;
  MakeCoordsReal(Mol);
  for (int32_t i = 1; i <= Mol->AtomsCount(); ++i)
    Mol->SetAtomRealCoord(i, Point3(float(Mol->AtomXr(i) * ScaleZ),
                                    float(Mol->AtomYr(i) * ScaleZ),
                                    float(Mol->AtomZr(i) * ScaleZ)));
  // The additional data get the same factor on all three axes and no shift, so they keep their
  // place relative to the scaled atoms.
  Mol->ScaleAddDataCoords(ScaleZ, ScaleZ, ScaleZ, 0, 0, 0);
}
