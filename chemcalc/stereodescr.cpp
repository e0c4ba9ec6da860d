/*
 * Makes a 2D drawing show a wanted R/S or E/Z sense by changing wedges or moving atoms. For a
 * tetrahedral centre the constructor ranks four ligands, SortNeighbours scores their bonds, and
 * SetWedges tries a wedge and reads the sign back from the drawing. For a double bond the
 * constructor settles which end may move, and FlipNeighbours mirrors or turns the atoms behind it.
 * Atom mark 5 links the steps: MarkStereoStates has to fill it before SetWedges, or neighbouring
 * centres go unrecognised.
 */
#include "chemcalc/stereodescr.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "chemcalc/stereogeom.h"
#include "core/rgeom.h"
#include "molecule/moleculs.h"
#include "molecule/stereocmp.h"
#include "molecule/valence.h"

namespace {

constexpr double Pi = 3.141592653589793;



// Joined in a ring: a path between the two avoids their bond.
bool InRingWith(TMolecule* M, int32_t A, int32_t B) { return HasPathAvoidingBond(M, A, B); }

// The atoms reachable from Start without passing Barrier, Start included.
std::vector<bool> Branch(const TMolecule* M, int32_t Start, int32_t Barrier) {
  // The list is indexed by atom number, so slot 0 stays unused. Barrier is never marked, but if
  // Start and Barrier share a ring the walk runs round it and marks the atoms beyond Barrier too.
  std::vector<bool> marked(M->AtomsCount() + 1, false);
  if (!StereoAtomAt(M, Start) || Start == Barrier) return marked;
  std::deque<int32_t> queue{Start};
  marked[Start] = true;
  while (!queue.empty()) {
    int32_t a = queue.front();
    queue.pop_front();
    for (const TNeighbour& e : StereoAtomAt(M, a)->NB)
      if (StereoAtomAt(M, e.N) && e.N != Barrier && !marked[e.N]) {
        marked[e.N] = true;
        queue.push_back(e.N);
      }
  }
  return marked;
}

// A positive angle turns X towards -Y: at 90 degrees a point one unit along X from the pivot lands
// one unit along -Y. DirectionAngleDeg counts the same way.
void RotateMarked(TMolecule* M, const std::vector<bool>& Marked, double X0, double Y0, double Deg) {
  const double c = std::cos(Deg * Pi / 180), s = std::sin(Deg * Pi / 180);
  for (int32_t n = 1; n <= M->AtomsCount(); ++n) {
    if (!Marked[n]) continue;
    TAtom* a = M->AtomPtr(n - 1);
    const double x = a->X - X0, y = a->Y - Y0;
    a->X = TrueRound(X0 + c * x + s * y);
    a->Y = TrueRound(Y0 + c * y - s * x);
  }
}

// Mirrors the marked atoms across the line A->B and turns their wedges.
void ReflectMarked(TMolecule* M, const std::vector<bool>& Marked, int32_t A, int32_t B) {
  const TAtom* a = StereoAtomAt(M, A);
  const double x0 = a->X, y0 = a->Y, line = DirectionAngleDeg(M, A, B);
  for (int32_t n = 1; n <= M->AtomsCount(); ++n) {
    if (!Marked[n] || n == A) continue;
    // Each atom gets its own turn about A, by twice its angle to the line: with the line at 30
    // degrees and the atom at 50, the turn is -40 and the atom ends at 10. An atom on the line,
    // such as B, stays.
    std::vector<bool> one(M->AtomsCount() + 1, false);
    one[n] = true;
    RotateMarked(M, one, x0, y0, 2 * (line - DirectionAngleDeg(M, A, n)));
  }
  for (int32_t n = 1; n <= M->AtomsCount(); ++n)
    for (const TNeighbour& e : M->AtomPtr(n - 1)->NB) {
      if (e.N <= n || !StereoAtomAt(M, e.N) || !(Marked[n] || Marked[e.N])) continue;
      const int32_t d = BondStereoKind(e.Conn);
      if (d < 1 || d > 6) continue;
      // Kinds pair up as 1 with 2, 3 with 4 and 5 with 6. A mirror without this exchange would
      // invert the drawn sense of the moved centres.
      const int32_t swapped = d % 2 ? d + 1 : d - 1;
      M->SetBond(n, e.N, MakeBondCode(swapped, BondOrderCode(e.Conn)), true);
    }
}

bool HasChainSubstituent(TMolecule* M, int32_t X) {
  for (const TNeighbour& e : StereoAtomAt(M, X)->NB)
    if (StereoAtomAt(M, e.N) && e.Conn != bcRingDouble && e.Conn != bcDouble && !InRingWith(M, X, e.N))
      return true;
  return false;
}

// A root for Atom with every neighbour but Except, and the hydrogen leaves.
std::unique_ptr<TCodeElement> RootWithout(TMolecule* M, int32_t Atom, int32_t Except) {
  auto root = TCodeElement::CreateAndCollectSubcodes(M, false, true, Atom);
  for (int32_t i = 0; i < root->SubCount(); ++i)
    if (root->Sub(i)->NCurr == Except) {
      root->SubCodes->AtFree(i);
      --root->Count;
      break;
    }
  return root;
}

} // namespace

int32_t DescriptorWedgeSign(int32_t Code) {
  switch (Code) {
  case 1:
  case 31:
  case 37:
  case 39: return 1;
  case 2:
  case 30:
  case 36:
  case 38: return -1;
  default: return 0;
  }
}

int32_t RealSign(double X) { return X > 0 ? 1 : X < 0 ? -1 : 0; }

double VertexAngleDeg(const TMolecule* M, int32_t A, int32_t B, int32_t C) {
  const TAtom *a = StereoAtomAt(M, A), *b = StereoAtomAt(M, B), *c = StereoAtomAt(M, C);
  if (!a || !b || !c) return 0;
  double r = OrientedVertexAngle(float(b->X), float(b->Y), float(a->X), float(a->Y), float(c->X),
                                 float(c->Y));
  return std::abs(AngleToDegrees(r));
}

double DirectionAngleDeg(const TMolecule* M, int32_t A, int32_t B) {
  const TAtom *a = StereoAtomAt(M, A), *b = StereoAtomAt(M, B);
  if (!a || !b) return 0;
  // The rotation formula turns X towards -Y: measure the same way.
  double d = std::atan2(-double(b->Y - a->Y), double(b->X - a->X)) * 180 / Pi;
  return d < 0 ? d + 360 : d;
}

// Marks that are no longer 0 are kept, so no budget is spent on them again. Neighbours are judged
// too because FillCriteria and SetWedges avoid a wedge towards another potential centre.
void MarkStereoStates(TMolecule* M, int32_t Atom, TWorkBudget& Budget) {
  const TAtom* a = StereoAtomAt(M, Atom);
  if (!a) return;
  auto mark = [M, &Budget](int32_t N) {
    if (M->GetAtomMark(N, 5) == 0)
      M->SetAtomMark(N, 5,
                     IsPotentialChiralAtom(M, N, nullptr, Budget) ? StereoStatePotential
                                                                  : StereoStateNone);
  };
  mark(Atom);
  for (const TNeighbour& e : a->NB)
    if (StereoAtomAt(M, e.N)) mark(e.N);
}

// ---- Tetrahedral centres ----

TRSStereoCenter::TRSStereoCenter(TMolecule* AM, TStereoDescriptor Descriptor, int32_t Atom)
    : M(AM), UAtom(Atom), UDescr(Descriptor) {
  if (!StereoAtomAt(M, Atom)) RaiseFail();
  CodeElement = TCodeElement::CreateAndCollectSubcodes(M, false, true, Atom);
  // The slots copy this ranked order and AtomWedgeSign reads its sense from it, so the resort
  // comes first. Implicit hydrogens count among the four ligands and leave 0 in their slot.
  CodeElement->ResortSubcodesBySpheres();
  if (CodeElement->SubCount() != 4) RaiseFail();
  for (int32_t i = 0; i < 4; ++i) Lig[i].N = int16_t(CodeElement->Sub(i)->NCurr);
}

void TRSStereoCenter::Exchange(int32_t I, int32_t J) { std::swap(Lig[I], Lig[J]); }

void TRSStereoCenter::FillCriteria() {
  const int32_t c = UAtom;
  const TAtom* ca = StereoAtomAt(M, c);
  for (int32_t i = 0; i < 4; ++i) {
    TRSLigandRec& r = Lig[i];
    const int16_t n = r.N;
    r = TRSLigandRec{};
    r.N = n;
    const TAtom* a = StereoAtomAt(M, n);
    if (!a) continue;
    const int32_t code = StereoBondCode(M, c, n);
    r.C0 = code == 1 || code == 5;
    // A neighbour not judged yet (0) counts as no centre. A wedge between two centres could be
    // read as the sense of either.
    const int32_t m5 = M->GetAtomMark(n, 5);
    r.C1 = m5 == 0 || m5 == StereoStateNone;
    r.C6 = !InRingWith(M, c, n);
    r.C65 = a->Name == u"H ";
    r.C5 = std::all_of(a->NB.begin(), a->NB.end(), [&](const TNeighbour& e) {
      return !StereoAtomAt(M, e.N) || e.Conn == 5 || (e.Conn >= 0 && e.Conn <= 1);
    });
    r.C7 = AtomNeighbourCount(a) == 1;
    r.C8 = i;
  }
  // C2: the slot opposite a neighbour that stands apart from all others.
  if (std::all_of(Lig.begin(), Lig.end(), [](const TRSLigandRec& r) { return r.N != 0; })) {
    // With w at 180 degrees and the others at 45, 0 and -45, w is more than 95 degrees from them
    // all, and the ligand at 0 has one ligand on either side. It scores 2, w scores 0 and the
    // outer two 1.
    int32_t w = 0;
    for (const TNeighbour& e : ca->NB) {
      if (!StereoAtomAt(M, e.N)) continue;
      bool apart = true;
      for (const TNeighbour& f : ca->NB)
        if (StereoAtomAt(M, f.N) && f.N != e.N && !IsWideAngle(VertexAngleDeg(M, c, e.N, f.N))) apart = false;
      if (apart) {
        w = e.N;
        break;
      }
    }
    int32_t mSlot = -1;
    if (w)
      for (int32_t i = 0; i < 4 && mSlot < 0; ++i) {
        const TAtom* m = StereoAtomAt(M, Lig[i].N);
        if (Lig[i].N == w) continue;
        bool left = false, right = false;
        for (int32_t j = 0; j < 4; ++j) {
          if (j == i || Lig[j].N == w) continue;
          const TAtom* x = StereoAtomAt(M, Lig[j].N);
          double side = double(m->X - ca->X) * (x->Y - ca->Y) - double(m->Y - ca->Y) * (x->X - ca->X);
          (side > 0 ? left : right) = true;
        }
        if (left && right) mSlot = i;
      }
    if (mSlot >= 0)
      for (int32_t i = 0; i < 4; ++i) Lig[i].C2 = Lig[i].N == w ? 0 : i == mSlot ? 2 : 1;
  }
  // C3: two ligands on one line; tried last unless the others lie on both sides of it.
  for (int32_t i = 0; i < 4; ++i) {
    if (!Lig[i].N) continue;
    int32_t j = -1;
    for (int32_t k = 0; k < 4 && j < 0; ++k)
      if (k != i && Lig[k].N && IsStraightAngle(VertexAngleDeg(M, c, Lig[i].N, Lig[k].N))) j = k;
    if (j < 0) continue;
    const TAtom* a = StereoAtomAt(M, Lig[i].N);
    bool left = false, right = false;
    for (int32_t k = 0; k < 4; ++k) {
      if (k == i || k == j || !Lig[k].N) continue;
      const TAtom* d = StereoAtomAt(M, Lig[k].N);
      double side = double(d->X - ca->X) * (a->Y - ca->Y) - double(d->Y - ca->Y) * (a->X - ca->X);
      (side > 0 ? left : right) = true;
    }
    Lig[i].C3 = Lig[j].C3 = left && right ? 1 : -1;
  }
}

void TRSStereoCenter::SortNeighbours() {
  FillCriteria();
  auto key = [](const TRSLigandRec& r) {
    // Compared from the left, so an earlier criterion outweighs all later ones together; C8
    // settles full ties in favour of the later slot.
    return std::array<int32_t, 10>{r.C0, r.C1, r.C2, r.C3, r.C4, r.C6, r.C65, r.C5, r.C7, r.C8};
  };
  for (int32_t pass = 3; pass >= 1; --pass)
    for (int32_t i = 0; i < pass; ++i)
      if (key(Lig[i + 1]) > key(Lig[i])) Exchange(i, i + 1);
}

// The sign of the volume spanned by the ranked ligands, with wedges as heights and an implicit
// hydrogen at the centre. Ligands at (0,1,0), (-1,-1,0), (1,-1,1) and the hydrogen at (0,0,0) give
// a determinant of -1, the sign of sdR. A drawing without heights gives 0. Bonds are read anew on
// each call, so a wedge just set is seen.
int32_t TRSStereoCenter::AtomWedgeSign() {
  const TAtom* c = StereoAtomAt(M, UAtom);
  TLigandsInfo li;
  li.FillFrom(CodeElement.get(), 0, c->Y, c->X);
  if (li.Count() != 4) return 0;
  double r[3][3];
  for (int32_t i = 0; i < 3; ++i) {
    r[i][0] = li.At(i + 1).X - li.At(i).X;
    r[i][1] = li.At(i + 1).Y - li.At(i).Y;
    r[i][2] = li.At(i + 1).Z - li.At(i).Z;
  }
  const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                     r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                     r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  return RealSign(det);
}

void TRSStereoCenter::SetWedges(int32_t WedgeSign, int32_t N2) {
  SortNeighbours();
  const TAtom* c = StereoAtomAt(M, UAtom);
  bool hasWedge = false, usable = false;
  // The first wedge that leads to a neighbour without a centre of its own replaces N2, so that it
  // is reused instead of a second one being added.
  for (const TNeighbour& e : c->NB) {
    if (!StereoAtomAt(M, e.N) || !ConnHasStereoMark(e.Conn)) continue;
    hasWedge = true;
    const int32_t m5 = M->GetAtomMark(e.N, 5);
    if (m5 == 0 || m5 == StereoStateNone) {
      N2 = e.N;
      usable = true;
      break;
    }
  }
  // Slot 0 may be an implicit hydrogen, which has no bond to carry a wedge.
  if (!usable && N2 == 0) N2 = Lig[0].N ? Lig[0].N : Lig[1].N;
  if (hasWedge) {
    const int32_t s = AtomWedgeSign();
    if (s != 0 && s == WedgeSign) return;
  }
  // These states keep the bonds as they are; the 9 and 11 that MarkStereoStates writes pass on.
  switch (M->GetAtomMark(UAtom, 5)) {
  case 1:
  case 2:
  case 36:
  case 37:
  case 38:
  case 39:
  case 56: return;
  }
  // The wedges present all lead to neighbours marked as more than plain atoms, and the chosen bond
  // is one of them: changing it could alter the neighbour's sense.
  if (hasWedge && !usable && ConnHasStereoMark(StereoBondCode(M, UAtom, N2))) return;
  if (!StereoAtomAt(M, N2)) return;
  // Up is tried and measured first. Turning the same bond down reverses the ligand's height, and
  // with no other wedge the sign too.
  M->SetBond(UAtom, N2, 25, true);
  const int32_t s = AtomWedgeSign();
  if (s != 0 && s == WedgeSign) return;
  M->SetBond(UAtom, N2, 15, true);
}

// ---- Double bonds ----

TSGStereoBond::TSGStereoBond(TMolecule* AM, TStereoDescriptor ADescriptor, int32_t AN1)
    : M(AM), N1(AN1), Descriptor(ADescriptor) {
  const TAtom* a1 = StereoAtomAt(M, N1);
  if (!a1) RaiseFail();
  int32_t found = 0;
  for (const TNeighbour& e : a1->NB)
    if (StereoAtomAt(M, e.N) && (e.Conn == bcRingDouble || e.Conn == bcDouble)) {
      N2 = e.N;
      ++found;
    }
  if (found != 1) RaiseFail();
  for (int32_t x : {N1, N2}) {
    const TAtom* a = StereoAtomAt(M, x);
    // A CH= end has two neighbours and 1 + 2 + 1 = 4, an imine nitrogen 1 + 2 = 3. A =CH2 end
    // fails, having one neighbour.
    const int32_t n = AtomNeighbourCount(a), total = AtomBondOrderTotal(M, x) + a->nH;
    if ((n != 2 && n != 3) || (total != 3 && total != 4)) RaiseFail();
  }
  // N2 is the end that moves. When N1 alone has a substituent outside a ring the ends swap, before
  // the roots are built for them.
  if (HasChainSubstituent(M, N1) && !HasChainSubstituent(M, N2)) std::swap(N1, N2);
  CodeElement1 = RootWithout(M, N1, N2);
  CodeElement2 = RootWithout(M, N2, N1);
  if (!CodeElement1->SubCodes || !CodeElement1->SubCodes->Unique() || !CodeElement2->SubCodes ||
      !CodeElement2->SubCodes->Unique())
    RaiseFail();
}

void TSGStereoBond::FlipNeighbours() {
  CodeElement1->ResortSubcodesBySpheres();
  CodeElement2->ResortSubcodesBySpheres();
  TLigandsInfo l1, l2;
  l1.FillFrom(CodeElement1.get(), 0, 0, 0);
  l2.FillFrom(CodeElement2.get(), 0, 0, 0);
  if (l1.Count() == 0 || l2.Count() == 0) return;
  const TAtom *a1 = StereoAtomAt(M, N1), *a2 = StereoAtomAt(M, N2);
  const TLigandInfo &p = l1.At(0), &q = l2.At(0);
  // Equal signs mean the same side of the axis. With N1 at (0,0), N2 at (10,0) and ligands at
  // (-5,8) and (15,8) both products are 80, which is Z. A ligand on the axis gives 0 and nothing
  // moves.
  const int32_t s1 = RealSign((a1->X - p.X) * (a2->Y - a1->Y) - (a1->Y - p.Y) * (a2->X - a1->X));
  const int32_t s2 = RealSign((q.Y - a2->Y) * (a2->X - a1->X) - (q.X - a2->X) * (a2->Y - a1->Y));
  if (s1 == 0 || s2 == 0) return;
  const bool wantZ = Descriptor == sdZ || Descriptor == sdCis;
  if ((s1 == s2) == wantZ) return;
  auto ligand = [&](int32_t I) { return I < CodeElement2->SubCount() ? CodeElement2->Sub(I)->NCurr : 0; };
  if (InRingWith(M, N1, N2)) {
    // In a ring, N2 crosses the line from N1 to its ring neighbour r and takes its other
    // substituent t along. N1 and r stay put, so both ring bonds of N2 keep their length. If t is
    // held by a ring as well, the drawing is left alone.
    int32_t r = ligand(0), t = ligand(1);
    if (!InRingWith(M, N2, r)) std::swap(r, t);
    if (!StereoAtomAt(M, r) || (t != 0 && InRingWith(M, N2, t))) return;
    std::vector<bool> marked = t ? Branch(M, t, N2) : std::vector<bool>(M->AtomsCount() + 1, false);
    marked[N2] = true;
    ReflectMarked(M, marked, N1, r);
    return;
  }
  const bool n2InRing = std::any_of(a2->NB.begin(), a2->NB.end(), [&](const TNeighbour& e) {
    return StereoAtomAt(M, e.N) && InRingWith(M, N2, e.N);
  });
  if (n2InRing) {
    // N2 lies in a ring without N1, so everything behind it can be mirrored across the double bond
    // as one piece, which keeps the ring's shape.
    ReflectMarked(M, Branch(M, N2, N1), N1, N2);
    return;
  }
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t lig = ligand(i);
    if (!StereoAtomAt(M, lig)) continue;
    const double theta = VertexAngleDeg(M, N2, lig, N1);
    // Twice the angle missing to a straight line brings the ligand to its mirror position: at
    // theta 120 the turn is 120 degrees. The second ligand turns the other way. A turn, unlike a
    // mirror, leaves the wedges in the branch valid.
    const double turn = (i == 0 ? s2 : -s2) * 2 * (180 - theta);
    RotateMarked(M, Branch(M, lig, N2), a2->X, a2->Y, turn);
  }
}

int32_t SideOfLine(const TMolecule* M, int32_t A, int32_t B, int32_t P) {
  const TAtom *a = StereoAtomAt(M, A), *b = StereoAtomAt(M, B), *p = StereoAtomAt(M, P);
  if (!a || !b || !p) return 0;
  return RealSign(double(b->X - a->X) * (p->Y - a->Y) - double(b->Y - a->Y) * (p->X - a->X));
}

int32_t DoubleBondPartner(const TMolecule* M, int32_t A, int32_t Except) {
  const TAtom* a = StereoAtomAt(M, A);
  if (!a) return 0;
  for (const TNeighbour& e : a->NB)
    if (e.N != Except && StereoAtomAt(M, e.N) && BondMultiplicity(e.Conn) == 2) return e.N;
  return 0;
}

int32_t CumuleneFarEnd(const TMolecule* M, int32_t End, int32_t Next, int32_t& Doubles) {
  Doubles = 1;
  // For C1=C2=C3 entered from 1, atom 2 leads on to 3 and Doubles becomes 2; atom 3 leads nowhere
  // and is returned. A lone bond ends with Doubles at 1 and gives 0. The bound stops a chain that
  // closes on itself.
  for (int32_t prev = End, cur = Next; Doubles <= M->AtomsCount(); ++Doubles) {
    const int32_t next = DoubleBondPartner(M, cur, prev);
    if (!next) return Doubles > 1 ? cur : 0;
    if (AtomNeighbourCount(StereoAtomAt(M, cur)) != 2) return 0;
    prev = cur, cur = next;
  }
  return 0;
}

bool PlaceCumuleneEnds(TMolecule* M, int32_t L1, int32_t E1, int32_t E2, int32_t L2, bool Cis) {
  const int32_t inner = DoubleBondPartner(M, E2, 0);
  if (!inner || !DoubleBondPartner(M, E1, 0)) return false;
  const int32_t s1 = SideOfLine(M, E1, E2, L1), s2 = SideOfLine(M, E1, E2, L2);
  if (s1 == 0 || s2 == 0) return false;
  if ((s1 == s2) == Cis) return true;
  // Only E2's own substituents change sides; the layout draws the chain straight, so
  // the mirror leaves E2's bond to the chain in place.
  std::vector<bool> marked = Branch(M, E2, inner);
  // E1 reached without passing the chain means a ring joins the ends, and the mirror would take
  // E1's side along.
  if (marked[E1]) return false;
  ReflectMarked(M, marked, E1, E2);
  // Measured again because rounding can put a ligand that was close to the line onto it.
  return SideOfLine(M, E1, E2, L2) == (Cis ? s1 : -s1);
}
