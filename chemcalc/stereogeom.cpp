/*
 * Reads stereo out of a drawing. WedgeSense turns a bond into up, down or neither under the global
 * stereo options; TLigandsInfo collects the ranked ligands with these senses as heights, and
 * GetSign reduces four of them to a handedness that CIPLetter turns into a letter. For double
 * bonds, IsStereoDoubleBond decides whether E/Z is possible at all, and DetectDoubleBondEZ
 * compares the sides of the top ligands and leaves the result in atom mark 4 of both ends.
 */
#include "chemcalc/stereogeom.h"

#include <algorithm>
#include <cmath>

#include "chemcalc/stereo.h"
#include "core/rgeom.h"
#include "molecule/moleculs.h"

namespace {

// 1 up, -1 down, 0 neither.
int32_t WedgeSense(const TMolecule* M, int32_t A, int32_t B) {
  // The same kind can read differently by mode: kind 3 is up when both ends count and down in the
  // last branch, kind 4 the reverse. With thin ends only, just 1, 2 and 8 decide. In the first two
  // modes an unlisted kind goes on to the mark 2 comparison; the last branch ends with 0.
  const int32_t code = StereoBondCode(M, A, B);
  if (code == 0) return 0;
  const int32_t d = BondStereoKind(code);
  auto in = [d](std::initializer_list<int32_t> L) { return std::find(L.begin(), L.end(), d) != L.end(); };
  const TDirectedStereo mode = GetStereoOptions().DirectedStereo;
  const bool both = mode == TDirectedStereo::dsBothEnds ||
                    (mode == TDirectedStereo::dsIgnore && GetGlobalStereoParams().BothAtomsAreChiralFlag);
  if (both) {
    if (in({2, 3, 5, 8, 10})) return 1;
    if (in({1, 4, 6, 11})) return -1;
  } else if (mode == TDirectedStereo::dsThinEndOnly) {
    if (in({2, 8})) return 1;
    if (in({1})) return -1;
  } else {
    if (in({2, 4, 5, 8, 10, 11})) return 1;
    if (in({1, 3, 6})) return -1;
    return 0;
  }
  // Atoms of a converted drawing carry their order in the high word of mark 2.
  const int32_t ha = AtomMark2HighWord(StereoAtomAt(M, A)), hb = AtomMark2HighWord(StereoAtomAt(M, B));
  if (ha == 0 || hb == 0 || ha == hb) return 0;
  return hb > ha ? 1 : -1;
}

double Cross(const TLigandInfo& P, const TLigandInfo& Q, const TLigandInfo& R) {
  return (Q.X - P.X) * (R.Y - P.Y) - (Q.Y - P.Y) * (R.X - P.X);
}

} // namespace

bool WedgeCountsUp(const TMolecule* M, int32_t A, int32_t B) { return WedgeSense(M, A, B) > 0; }
bool WedgeCountsDown(const TMolecule* M, int32_t A, int32_t B) { return WedgeSense(M, A, B) < 0; }

bool AtomHasWedges(const TMolecule* M, int32_t Atom) {
  const TAtom* a = StereoAtomAt(M, Atom);
  if (!a) return false;
  bool any = false;
  for (const TNeighbour& e : a->NB) {
    if (e.N <= 0) continue;
    // One multiple bond or undecided wedge rules the atom out, even if a proper wedge was found
    // before it.
    if (BondMultiplicity(e.Conn) != 1 || IsEitherStereo(e.Conn)) return false;
    if (WedgeSense(M, Atom, e.N) != 0) any = true;
  }
  return any;
}

// ---- Ligand signs ----

void TLigandsInfo::FillFrom(TCodeElement* Tree, double HZ, double HY, double HX) {
  // Appends ligands in the order of the tree, so the caller sorts the tree first. Hydrogens
  // without an atom go to the position passed in, whose arguments run Z, Y, X.
  if (!Tree) return;
  TMolecule* m = Tree->InMolecule;
  const TAtom* root = StereoAtomAt(m, Tree->NCurr);
  double longest = 0;
  size_t first = FItems.size();
  for (int32_t i = 0; i < Tree->SubCount(); ++i) {
    TCodeElement* s = Tree->Sub(i);
    if (s->IsHLeaf() || s->IsFictiveH()) {
      AddLigand(HX, HY, HZ);
      continue;
    }
    int32_t r = s->NCurr;
    if (r == 0) {
      // A duplicate stands at a neighbour no other ligand takes.
      const TAtom* prev = StereoAtomAt(m, s->NPrev);
      if (prev)
        for (const TNeighbour& e : prev->NB) {
          if (e.N <= 0 || e.N == Tree->NPrev) continue;
          bool taken = false;
          for (int32_t j = 0; j < Tree->SubCount() && !taken; ++j) taken = Tree->Sub(j)->NCurr == e.N;
          if (!taken) {
            r = e.N;
            break;
          }
        }
      // Stopping leaves the list short, and callers that need a full set of ligands see that from
      // the count.
      if (r == 0) break;
    }
    const TAtom* ra = StereoAtomAt(m, r);
    if (!ra) break;
    const int32_t sense = WedgeSense(m, s->NPrev, r);
    FItems.push_back({double(ra->X), double(ra->Y), double(sense)});
    if (root) longest = std::max(longest, std::hypot(double(ra->X - root->X), double(ra->Y - root->Y)));
  }
  // A sense of 1 becomes a height equal to the longest drawn bond, so heights are on the scale of
  // X and Y. Entries from an earlier fill are not scaled again.
  for (size_t i = first; i < FItems.size(); ++i) FItems[i].Z *= longest;
}

int32_t TLigandsInfo::GetSign() const {
  if (FItems.size() != 4) return 0;
  const TLigandInfo &l0 = FItems[0], &l1 = FItems[1], &l2 = FItems[2], &l3 = FItems[3];
  // Entry i is twice the signed area of the triangle formed by the other three ligands; it weighs
  // the height of ligand i in the determinant.
  double a[4] = {Cross(l3, l1, l2), Cross(l3, l0, l2), Cross(l3, l0, l1), Cross(l2, l0, l1)};
  double m = std::abs(a[0]);
  for (double v : a) m = std::min(m, std::abs(v));
  // A nearly collinear triple stops counting.
  double cut[4];
  for (int32_t i = 0; i < 4; ++i) {
    double others = -1;
    for (int32_t j = 0; j < 4; ++j)
      if (j != i && (others < 0 || std::abs(a[j]) < others)) others = std::abs(a[j]);
    // The smallest area is dropped when it is under 5 percent of the next: with areas 2, 100, 120
    // and 130 the limit is 5 and the 2 becomes 0, while a 10 would stay.
    cut[i] = std::abs(a[i]) == m && 0.05 * others > m ? 0 : a[i];
  }
  const double p[4] = {l0.Z * cut[0], -l1.Z * cut[1], l2.Z * cut[2], -l3.Z * cut[3]};
  bool pos = false, neg = false;
  for (double v : p) {
    if (v > 0) pos = true;
    if (v < 0) neg = true;
  }
  // Both flags unset means a flat drawing, both set means wedges that contradict each other.
  // Neither is settled by the larger term; the result is 0.
  if (pos == neg) return 0;
  return pos ? -1 : 1;
}

// ---- Centres ----

bool IsLonePairStereoCentre(TMolecule* M, int32_t Atom) {
  const TAtom* a = StereoAtomAt(M, Atom);
  if (!a || (a->Name != u"S " && a->Name != u"P " && a->Name != u"AS")) return false;
  int32_t s = 0, t = 0;
  for (const TNeighbour& e : a->NB) {
    const TAtom* b = StereoAtomAt(M, e.N);
    if (!b) continue;
    int32_t m = BondMultiplicity(e.Conn);
    if (m == 1) {
      ++s;
    } else if (m == 2) {
      int32_t nb = AtomNeighbourCount(b);
      bool terminal = nb == 1 && (b->Name == u"O " || b->Name == u"S " || b->Name == u"SE" ||
                                  b->Name == u"TE");
      if (!terminal && !(b->Name == u"N " && nb == 2)) return false;
      ++t;
    } else {
      return false;
    }
  }
  // Sulfur needs two single bonds and one or two of the accepted double bonds, as in a sulfoxide;
  // phosphorus and arsenic need three single bonds.
  if (a->Name == u"S ") return s == 2 && (t == 1 || t == 2);
  return s == 3;
}

namespace {
int32_t NonHydrogenNeighbours(const TMolecule* M, const TAtom* A) {
  int32_t n = 0;
  for (const TNeighbour& e : A->NB)
    if (const TAtom* b = StereoAtomAt(M, e.N); b && b->Name != u"H ") ++n;
  return n;
}

// The centre's root (all bonds, implicit hydrogens) when it may be a centre; nil otherwise.
std::unique_ptr<TCodeElement> CentreRoot(TMolecule* M, int32_t Atom) {
  const TAtom* a = StereoAtomAt(M, Atom);
  // Fewer than three neighbours other than hydrogen means two equal hydrogens or too few ligands,
  // so the costlier tree is not built.
  if (!a || NonHydrogenNeighbours(M, a) <= 2) return nullptr;
  auto root = TCodeElement::CreateAndCollectSubcodes(M, false, true, Atom);
  const int32_t n = root->SubCount();
  if (n == 4 || (n > 2 && IsLonePairStereoCentre(M, Atom))) return root;
  return nullptr;
}
} // namespace

bool IsCIPStereoCentre(TMolecule* M, int32_t Atom) {
  try {
    auto root = CentreRoot(M, Atom);
    return root && root->SubCodes->Unique();
  } catch (const std::exception&) {
    return false;
  }
}

char16_t CIPLetter(TMolecule* M, int32_t Atom) {
  try {
    auto root = CentreRoot(M, Atom);
    if (!root) return 0;
    // GetSign depends on the order of the ligands, so the sort must precede both the uniqueness
    // check and FillFrom.
    root->ResortSubcodesBySpheres();
    if (!root->SubCodes->Unique()) return 0;
    const bool little = root->Params()->AssignLittleRS;
    const TAtom* a = StereoAtomAt(M, Atom);
    TLigandsInfo li;
    li.FillFrom(root.get(), 0, a->Y, a->X);
    // A lone pair is the lowest ligand, at the centre.
    if (li.Count() == 3) li.AddLigand(a->X, a->Y, 0);
    const int32_t sign = li.GetSign();
    if (sign == 0) return 0;
    return sign < 0 ? (little ? u'r' : u'R') : (little ? u's' : u'S');
  } catch (const std::exception&) {
    return 0;
  }
}

// ---- Double bonds ----

namespace {
bool RingFormBond(int32_t Code) {
  int32_t d = BondOrderCode(Code);
  return Code > 0 && ((d >= 1 && d <= 4) || d == 8);
}

// A path from the current atom to Target of at most 8 atoms closes a small ring.
bool SmallRingSearch(const TMolecule* M, int32_t Cur, int32_t Target, int32_t Visited, int32_t Count,
                     std::vector<bool>& OnPath) {
  const TAtom* a = StereoAtomAt(M, Cur);
  for (const TNeighbour& e : a->NB) {
    if (e.N <= 0 || !StereoAtomAt(M, e.N) || !RingFormBond(e.Conn)) continue;
    const int32_t c = Count + (e.Conn == bcRingDouble || e.Aroma ? 1 : 0);
    if (e.N == Target) {
      if (Visited == 1) continue; // the direct bond
      // Visited + 1 is the ring size. Rings of up to 7 atoms count as small; one of 8 needs c
      // above 2. As c starts at 1 for the bond under test, that takes two more double or aromatic
      // bonds, so cyclooctene is not small.
      if (Visited + 1 <= 7 || (Visited + 1 == 8 && c > 2)) return true;
      continue;
    }
    if (OnPath[e.N] || Visited >= 7) continue;
    OnPath[e.N] = true;
    bool found = SmallRingSearch(M, e.N, Target, Visited + 1, c, OnPath);
    // Released so that other paths may pass through this atom.
    OnPath[e.N] = false;
    if (found) return true;
  }
  return false;
}

bool InSmallRing(const TMolecule* M, int32_t From, int32_t To) {
  std::vector<bool> onPath(M->AtomsCount() + 1, false);
  onPath[From] = true;
  return SmallRingSearch(M, From, To, 1, 1, onPath);
}

bool EndPasses(const TMolecule* M, const TAtom* A, int32_t& T) {
  int32_t s = A->nH, w = 0, singles = 0;
  T = 0;
  for (const TNeighbour& e : A->NB) {
    if (e.N <= 0) continue;
    int32_t m = BondMultiplicity(e.Conn);
    if (m == 2) ++T;
    int32_t d = BondOrderCode(e.Conn);
    if (m == 1 && d != bcRingSpecial && d != bcSpecial) {
      ++s;
      ++singles;
      if (IsEitherStereo(e.Conn)) ++w;
    }
  }
  // An end needs a drawn single bond that is not of the undecided kind. A =CH2 end has two
  // hydrogens but no drawn single bond, so 0 >= 0 rejects it.
  if (s <= 0 || w >= singles) return false;
  return !(A->Name == u"S " && T == 1 && s >= 2);
}

bool GeometryPasses(const TMolecule* M, int32_t X, int32_t Y) {
  const TAtom* x = StereoAtomAt(M, X);
  const TAtom* y = StereoAtomAt(M, Y);
  const int32_t n = AtomNeighbourCount(x);
  if (n == 2) return true;
  if (n != 3) return false;
  float ang[2];
  int32_t k = 0;
  for (const TNeighbour& e : x->NB) {
    const TAtom* b = StereoAtomAt(M, e.N);
    if (!b || e.N == Y) continue;
    if (k < 2) ang[k] = OrientedVertexAngle(float(y->X), float(y->Y), float(x->X), float(x->Y), float(b->X), float(b->Y));
    ++k;
  }
  if (k != 2) return false;
  const double pi = RHalfTurn;
  // The two substituents must lie on opposite sides of the double bond's line: angles of 120 and
  // 240 degrees pass, 100 and 150 do not.
  return (ang[0] < pi + 0.001 && ang[1] > pi + 0.001) || (ang[0] > pi - 0.001 && ang[1] < pi - 0.001);
}
} // namespace

bool IsStereoDoubleBond(TMolecule* M, int32_t N1, int32_t N2) {
  const TAtom* a1 = StereoAtomAt(M, N1);
  const TAtom* a2 = StereoAtomAt(M, N2);
  if (!a1 || !a2 || N1 == N2) return false;
  const int32_t code = StereoBondCode(M, N1, N2);
  if (code != bcDouble && code != bcRingDouble) return false;
  if (code == bcRingDouble && InSmallRing(M, N1, N2) && InSmallRing(M, N2, N1)) return false;
  int32_t t1, t2;
  // One double bond per end: the middle atom of an allene has two, which makes the sum 3.
  if (!EndPasses(M, a1, t1) || !EndPasses(M, a2, t2) || t1 + t2 != 2) return false;
  return GeometryPasses(M, N1, N2) && GeometryPasses(M, N2, N1);
}

bool IsSuspectBond(TMolecule* M, int32_t N1, int32_t N2) {
  return IsStereoDoubleBond(M, N1, N2) || AtomHasWedges(M, N1);
}

void SetAtomNumbersAsMark3(TMolecule* M) {
  if (M) M->FillAtomMarkByAtomNum(3);
}

// On any doubt it returns without touching mark 4, so callers clear the mark first if they need to
// tell an undecided bond from an old result.
void DetectDoubleBondEZ(TMolecule* M, int32_t N1, int32_t N2) {
  const TAtom* a1 = StereoAtomAt(M, N1);
  const TAtom* a2 = StereoAtomAt(M, N2);
  if (!a1 || !a2) return;
  TLigandInfo first[2];
  const int32_t ends[2] = {N1, N2};
  for (int32_t k = 0; k < 2; ++k) {
    auto root = TCodeElement::CreateAndCollectSubcodes(M, true, true, ends[k]);
    if (root->SubCount() == 0 || !root->SubCodes->Unique()) return;
    root->ResortSubcodesBySpheres();
    TLigandsInfo li;
    li.FillFrom(root.get(), 0, 0, 0);
    if (li.Count() == 0) return;
    first[k] = li.At(0);
  }
  const double x1 = a1->X, y1 = a1->Y, x2 = a2->X, y2 = a2->Y;
  auto angleOk = [](double cx, double cy, double ax, double ay, double bx, double by) {
    double u = std::atan2(ay - cy, ax - cx), v = std::atan2(by - cy, bx - cx);
    double d = std::abs(u - v) * 180 / 3.141592653589793;
    // Directions of 170 and -70 degrees differ by 240, which is an angle of 120.
    if (d > 180) d = 360 - d;
    return d >= 80 && d <= 170;
  };
  const TLigandInfo &p = first[0], &q = first[1];
  double v1 = 0, v2 = 0;
  if (!(x1 == x2 && y1 == y2) && !(p.X == x1 && p.Y == y1) && angleOk(x1, y1, x2, y2, p.X, p.Y))
    v1 = (y2 - y1) * (x1 - p.X) - (x2 - x1) * (y1 - p.Y);
  if (!(x1 == x2 && y1 == y2) && !(q.X == x2 && q.Y == y2) && angleOk(x2, y2, x1, y1, q.X, q.Y))
    v2 = (x2 - x1) * (q.Y - y2) - (y2 - y1) * (q.X - x2);
  if (v1 == 0 || v2 == 0) return;
  // Equal signs mean the same side. With ends at (0,0) and (10,0) and ligands at (-5,8) and (15,8)
  // both values are 80, so Z; moving the second ligand to (15,-8) makes it -80 and E.
  const int32_t r = (v1 > 0) == (v2 > 0) ? StereoMarkZ : StereoMarkE;
  M->SetAtomMark(N1, 4, r);
  M->SetAtomMark(N2, 4, r);
}
