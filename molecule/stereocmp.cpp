// Stereo comparison of matched atoms.
#include "molecule/stereocmp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/rgeom.h"
#include "core/zyxstr.h"
#include "molecule/moleculs.h"
#include "molecule/molsrch_opt.h"

namespace {

// Mark slot set on one atom of one copy when a centre is tested for being chiral; NeighbourHeight
// then turns that atom's heights upside down.
constexpr int32_t PotentialMark = 5;

// Restores a state on every way out of a scope.
template <class F>
class TScopeExit {
public:
  explicit TScopeExit(F f) : Fn(std::move(f)) {}
  ~TScopeExit() { Fn(); }
  // A copy would run Fn a second time, so neither copying nor assignment is allowed.
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  F Fn;
};

// Atom numbers run from 1 to AtomsCount, and 0 stands for no atom; a nil molecule has no valid
// number.
bool InRange(const TMolecule* M, int32_t N) { return M && N >= 1 && N <= M->AtomsCount(); }

const TAtom* AtomOfMol(const TMolecule* M, int32_t N) {
  return InRange(M, N) ? M->AtomPtr(N - 1) : nullptr;
}

std::u16string Element(const TMolecule* M, int32_t N) {
  const TAtom* a = AtomOfMol(M, N);
  return a ? TrimStr(a->Name) : std::u16string();
}

// Compares the raw two-character name, padding included, while Element trims it before comparing.
bool IsHAtom(const TMolecule* M, int32_t N) {
  const TAtom* a = AtomOfMol(M, N);
  return a && a->Name == u"H ";
}

// The partner of N under Map, 0 when unmatched or when either number is out of range.
int32_t Partner(const TMolecule* M, const TDynInt32Array& Map, const TMolecule* Other, int32_t N) {
  // Maps are indexed by atom number, slot 0 unused, so an array shorter than the molecule leaves
  // the atoms past its end unmatched.
  if (!InRange(M, N) || size_t(N) >= Map.size()) return 0;
  const int32_t p = Map[size_t(N)];
  return InRange(Other, p) ? p : 0;
}

bool HasStyledBond(const TMolecule* M, int32_t N) {
  const TAtom* a = AtomOfMol(M, N);
  if (!a) return false;
  for (const TNeighbour& nb : a->NB)
    if (nb.N > 0 && BondStereoKind(nb.Conn) != 0) return true;
  return false;
}

// Two codes count for each order: 1 and 5 single, 2 and 6 double, 3 and 7 triple. Another code
// belongs to none of them and fits bkAny alone.
bool IsSingleOrder(int32_t Code) { return BondOrderCode(Code) == 1 || BondOrderCode(Code) == 5; }
bool IsDoubleOrder(int32_t Code) { return BondOrderCode(Code) == 2 || BondOrderCode(Code) == 6; }
bool IsTripleOrder(int32_t Code) { return BondOrderCode(Code) == 3 || BondOrderCode(Code) == 7; }

// What the comparison reads of one molecule: the molecule, its map and the other side.
struct TSide {
  TMolecule* M;
  // Held by reference, so the map has to outlive the side. The two sides of a comparison are built
  // as mirror images, each with its own map and the other's molecule.
  const TDynInt32Array& Map;
  TMolecule* Other;
  bool WithH; // hydrogen neighbours take part (UseSepHWhenSearch of the query side)
  bool Matched(int32_t N) const { return Partner(M, Map, Other, N) > 0; }
  int32_t PartnerOf(int32_t N) const { return Partner(M, Map, Other, N); }
};

enum TBondKind { bkAny, bkSingle, bkDouble, bkTriple };

bool KindFits(int32_t Code, TBondKind Kind) {
  switch (Kind) {
  case bkSingle: return IsSingleOrder(Code);
  case bkDouble: return IsDoubleOrder(Code);
  case bkTriple: return IsTripleOrder(Code);
  default: return true;
  }
}

// The k-th matched neighbour of A (other than Except, of the given bond kind); 0 when none.
int32_t KthMatched(const TSide& S, int32_t A, int32_t K, int32_t Except = 0,
                   TBondKind Kind = bkAny, bool MatchedOnly = true) {
  const TAtom* a = AtomOfMol(S.M, A);
  if (!a) return 0;
  for (const TNeighbour& nb : a->NB) {
    if (nb.N <= 0 || nb.N == Except || !InRange(S.M, nb.N)) continue;
    if (!S.WithH && IsHAtom(S.M, nb.N)) continue;
    if (!KindFits(nb.Conn, Kind)) continue;
    if (MatchedOnly && !S.Matched(nb.N)) continue;
    // K counts down over the neighbours that pass the filters, in the order of the atom's
    // neighbour list. The same K on two sides can therefore name atoms that are not partners;
    // comparisons go through PartnerOf instead.
    if (--K == 0) return nb.N;
  }
  return 0;
}

int32_t MatchedCount(const TSide& S, int32_t A) {
  int32_t k = 0;
  while (KthMatched(S, A, k + 1)) ++k;
  return k;
}

// The k-th neighbour in matched-first order.
int32_t KthMatchedFirst(const TSide& S, int32_t A, int32_t K) {
  // With three matched neighbours, K = 4 becomes 1 and gives the first neighbour left out of the
  // matched count. Hydrogens ignored by KthMatched turn up in this second group. A must be a valid
  // atom number.
  const int32_t matched = MatchedCount(S, A);
  if (K <= matched) return KthMatched(S, A, K);
  K -= matched;
  const TAtom* a = AtomOfMol(S.M, A);
  for (const TNeighbour& nb : a->NB) {
    if (nb.N <= 0 || !InRange(S.M, nb.N)) continue;
    const bool h = IsHAtom(S.M, nb.N);
    // The same condition as in KthMatched, so that each neighbour falls into exactly one of the
    // two groups.
    const bool counted = S.Matched(nb.N) && (S.WithH || !h);
    if (counted) continue;
    if (--K == 0) return nb.N;
  }
  return 0;
}

// ---- Heights and geometry ----

int32_t WedgeSign(int32_t Style, const TMolSearchOptions* O) {
  auto in = [&](std::initializer_list<int32_t> L) {
    return std::find(L.begin(), L.end(), Style) != L.end();
  };
  // Gives 1 for towards the viewer's side, -1 for the opposite one and 0 for flat, by one of three
  // tables; the thin-end option wins over the directed one. Style 4 gives 1, -1 and 1 in the three
  // tables, style 1 gives 0, -1 and -1, so both molecules have to be read with the same options.
  if (SearchOptConsiderThinStereoEndOnly(O)) return in({4, 11}) ? 1 : in({3}) ? -1 : 0;
  if (SearchOptDirectedStereoWedges(O)) return in({2, 3, 6, 8}) ? 1 : in({1, 4, 5, 10, 11}) ? -1 : 0;
  return in({2, 4, 5, 8, 10, 11}) ? 1 : in({1, 3, 6}) ? -1 : 0;
}

int32_t HighestNeighbour(const TMolecule* M, int32_t C) {
  int32_t best = 0;
  for (const TNeighbour& nb : M->AtomPtr(C - 1)->NB) best = std::max(best, nb.N);
  return best;
}

double NeighbourHeight(const TMolecule* M, int32_t C, int32_t N, const TMolSearchOptions* O) {
  if (!InRange(M, C) || !InRange(M, N)) return 0;
  // The inverted copy of the potential-centre test negates the height, whether the centre
  // has a wedge or not; otherwise a wedged centre could never differ from its mirror.
  const double inv = (M->flagForPotentialChiral && M->GetAtomMark(C, PotentialMark)) ? -1 : 1;
  // A centre without styled bonds has no heights to invert, so its highest-numbered neighbour is
  // lifted by 1 and the rest stay at 0. In the marked copy that 1 becomes -1, which makes the
  // centre the mirror image of the one in the other copy.
  if (M->flagForPotentialChiral && !HasStyledBond(M, C))
    return N == HighestNeighbour(M, C) ? inv : 0;
  int32_t code = 0;
  // The style is taken from the neighbour's own entry for the centre, not from the centre's entry
  // for the neighbour.
  for (const TNeighbour& nb : M->AtomPtr(N - 1)->NB)
    if (nb.N == C) {
      code = nb.Conn;
      break;
    }
  // Scaling by the mean bond length gives the height the same size as the drawing's X and Y
  // distances. The mean is worked out over the whole molecule on each call.
  return inv * WedgeSign(BondStereoKind(code), O) * MeanBondLength(M);
}

// Direction of X seen from V, in degrees, measured against a point 100 units along X from V; just
// the direction of that point matters, not its distance.
double Theta(const TMolecule* M, int32_t V, int32_t X) {
  const float vx = float(M->GetX(V)), vy = float(M->GetY(V));
  const float a = OrientedVertexAngle(vx + 100, vy, vx, vy, float(M->GetX(X)), float(M->GetY(X)));
  return AngleToDegrees(double(a));
}

double Angle(const TMolecule* M, int32_t X, int32_t V, int32_t Z) {
  double a = Theta(M, V, X) - Theta(M, V, Z);
  // A negative difference gets a full turn: 30 - 120 = -90 becomes 270. Swapping X and Z therefore
  // turns 90 into 270, so the order of the arguments decides what Side returns.
  if (a < 0) a += 360;
  return a;
}

// Allows up to 20 degrees either way from a straight line, the limits themselves excluded.
bool Straight(const TMolecule* M, int32_t X, int32_t V, int32_t Z) {
  const double a = Angle(M, X, V, Z);
  return a > 160 && a < 200;
}

// True for angles below 180; an exactly straight arrangement counts with the false side. Two
// molecules can be compared by it when partner atoms are passed in the same order.
bool Side(const TMolecule* M, int32_t X, int32_t V, int32_t Z) { return Angle(M, X, V, Z) < 180; }

// Values closer to zero than Tol give 0, which callers read as undecided or flat; a value equal to
// Tol still has a sign.
int32_t SignTol(double X, double Tol) { return std::abs(X) < Tol ? 0 : (X > 0 ? 1 : -1); }

int32_t BondCodeBetween(const TMolecule* M, int32_t A, int32_t B) {
  const TAtom* a = AtomOfMol(M, A);
  if (!a) return 0;
  for (const TNeighbour& nb : a->NB)
    if (nb.N == B) return nb.Conn;
  return 0;
}

// ---- Tetrahedral centres ----

struct TBondCounts {
  int32_t Single = 0, Double = 0, Wedge = 0;
  // Cleared by a bond that is neither single nor double; such an atom is then no tetrahedral
  // centre whatever its other counts are.
  bool Ok = true;
};

TBondCounts CountBonds(const TMolecule* M, int32_t A) {
  TBondCounts c;
  for (const TNeighbour& nb : M->AtomPtr(A - 1)->NB) {
    if (nb.N <= 0) continue;
    const int32_t st = BondStereoKind(nb.Conn);
    // Counts three of the styles, fewer than HasStyledBond accepts. TetrahedralCentre uses this
    // number for nitrogen.
    if (st == 1 || st == 2 || st == 8) ++c.Wedge;
    if (IsSingleOrder(nb.Conn)) ++c.Single;
    else if (IsDoubleOrder(nb.Conn)) ++c.Double;
    else c.Ok = false;
  }
  // The hydrogens from GetNH count as single bonds: a carbon with three single-bonded neighbours
  // and one such hydrogen reaches the four that ElementRule asks for.
  c.Single += M->GetNH(A);
  return c;
}

// Which counts of bonds an element needs to be a tetrahedral centre. A sulphur with one double and
// two single bonds passes, for example, while a carbon with a double bond does not. Elements not
// named here fail.
bool ElementRule(const std::u16string& E, const TBondCounts& C) {
  if (E == u"C") return C.Double == 0 && C.Single == 4;
  if (E == u"N" || E == u"P")
    return (C.Double == 0 && (C.Single == 3 || C.Single == 4)) || (C.Double == 1 && C.Single == 3);
  if (E == u"S")
    return (C.Double == 0 && C.Single == 3) || (C.Double == 1 && C.Single == 2) ||
           (C.Double == 2 && C.Single == 2);
  return false;
}

int32_t HeavyNeighbours(const TMolecule* M, int32_t A) {
  int32_t k = 0;
  for (const TNeighbour& nb : M->AtomPtr(A - 1)->NB)
    if (nb.N > 0 && !IsHAtom(M, nb.N)) ++k;
  return k;
}

bool TetrahedralCentre(const TSide& S, int32_t A, const TMolSearchOptions* O) {
  const TBondCounts c = CountBonds(S.M, A);
  if (!c.Ok) return false;
  const std::u16string e = Element(S.M, A);
  if (!ElementRule(e, c)) return false;
  // A nitrogen with no wedge counted passes just under the option, and even then not with three
  // single bonds and no double one.
  if (e == u"N" && c.Wedge == 0 &&
      !((c.Double > 0 || c.Single != 3) && SearchOptTreatNwithoutWedgesAsChiral(O)))
    return false;
  const int32_t heavy = HeavyNeighbours(S.M, A);
  // Three heavy neighbours are enough, as the fourth corner may be a hydrogen or the centre
  // itself; three matched ones are needed to line the two molecules up.
  return (heavy == 3 || heavy == 4) && MatchedCount(S, A) >= 3;
}

struct TPoint3 {
  double X = 0, Y = 0, Z = 0;
};

// Handedness of four points, from the determinant of the three steps P0-P1, P1-P2 and P2-P3.
// Points (0,0,0), (1,0,0), (1,1,0), (1,1,1) give 1, and with the last at height -1 the result is
// -1. Swapping two points flips the sign, so partners must sit at the same index. Below 0.2 the
// four count as flat.
int32_t VolumeSign(const std::array<TPoint3, 4>& P) {
  auto d = [](const TPoint3& A, const TPoint3& B) { return TPoint3{B.X - A.X, B.Y - A.Y, B.Z - A.Z}; };
  const TPoint3 u = d(P[0], P[1]), v = d(P[1], P[2]), w = d(P[2], P[3]);
  const double det = u.X * (v.Y * w.Z - v.Z * w.Y) - u.Y * (v.X * w.Z - v.Z * w.X) +
                     u.Z * (v.X * w.Y - v.Y * w.X);
  return SignTol(det, 0.2);
}

TPoint3 PointOf(const TMolecule* M, int32_t C, int32_t N, const TMolSearchOptions* O) {
  // Heights are relative to centre C, which itself lies at 0, so points taken for different
  // centres cannot be mixed.
  return {double(M->GetX(N)), double(M->GetY(N)), NeighbourHeight(M, C, N, O)};
}

bool CompareTetrahedral(const TSide& S1, int32_t A1, const TSide& S2, int32_t A2,
                        const TMolSearchOptions* O) {
  std::array<TPoint3, 4> p1{}, p2{};
  int32_t found = 0;
  for (int32_t k = 1; k <= 4; ++k) {
    const int32_t n1 = KthMatchedFirst(S1, A1, k);
    const int32_t n2 = n1 ? S1.PartnerOf(n1) : 0;
    // Unmatched neighbours are passed over on both sides at once, which keeps partners at equal
    // indices in p1 and p2.
    if (!n1 || !n2) continue;
    p1[size_t(found)] = PointOf(S1.M, A1, n1, O);
    p2[size_t(found)] = PointOf(S2.M, A2, n2, O);
    ++found;
  }
  // TetrahedralCentre has assured three matched neighbours on each side, so at most the last slot
  // is open. Each side fills it with its own fourth neighbour, or with the centre when there is
  // none. With N (-87,-50,0), C (87,-50,0), a methyl at (0,100,100) and the centre at the origin
  // the determinant is -870000, hence sign -1; with the methyl at height -100 it is 870000, hence
  // 1.
  if (found < 4) {
    auto fourth = [&](const TSide& S, int32_t A) {
      const int32_t n = KthMatchedFirst(S, A, 4);
      return n ? PointOf(S.M, A, n, O) : TPoint3{double(S.M->GetX(A)), double(S.M->GetY(A)), 0};
    };
    p1[3] = fourth(S1, A1);
    p2[3] = fourth(S2, A2);
  }
  const int32_t s1 = VolumeSign(p1), s2 = VolumeSign(p2);
  // Two opposite non-zero signs are a difference; a flat side has stated nothing and agrees with
  // either hand.
  return !(s1 != 0 && s2 != 0 && s1 != s2);
}

// ---- Axial centres ----

bool IsAxialElement(const std::u16string& E) {
  // Upper-case names without padding, as Element returns them from the trimmed atom names.
  static const char16_t* const list[] = {u"U", u"TE", u"PT", u"W",  u"TA", u"NB", u"TI",
                                         u"SE", u"I", u"BR", u"CL", u"S",  u"SB", u"AS",
                                         u"BI", u"P", u"RE", u"OS", u"MO"};
  for (const char16_t* s : list)
    if (E == s) return true;
  return false;
}

// The first straight pair of unstyled bonds among the neighbours Nbs (i < 6, j > i).
bool FindAxis(const TMolecule* M, int32_t A, const std::vector<int32_t>& Nbs, int32_t& X, int32_t& Z) {
  // The first pair that fits is taken, so the order of Nbs decides when several pairs are
  // straight. Callers let through five or six neighbours, so the limits of 6 and 12 cut nothing
  // off.
  for (size_t i = 0; i < std::min<size_t>(6, Nbs.size()); ++i)
    for (size_t j = i + 1; j < std::min<size_t>(12, Nbs.size()); ++j) {
      if (BondStereoKind(BondCodeBetween(M, A, Nbs[i])) || BondStereoKind(BondCodeBetween(M, A, Nbs[j])))
        continue;
      if (!Straight(M, Nbs[i], A, Nbs[j])) continue;
      X = Nbs[i];
      Z = Nbs[j];
      return true;
    }
  return false;
}

// Six equatorial classes: side of the axis and height sign; two in one class fail.
bool DistinctClasses(const TMolecule* M, int32_t A, int32_t X, int32_t Z,
                     const std::vector<int32_t>& Nbs, const TMolSearchOptions* O) {
  std::array<bool, 6> used{};
  for (int32_t g : Nbs) {
    if (g == X || g == Z) continue;
    // Side gives 0 or 3 and the height sign plus one gives 0 to 2, so the classes run from 0 to 5:
    // a neighbour with Side true and below the plane is 0, one with Side false and above it is 5.
    const int32_t cls = (Side(M, X, A, g) ? 0 : 3) + SignTol(NeighbourHeight(M, A, g, O), 1e-6) + 1;
    // Two neighbours in one class could not be told apart when ordered around the axis, so the
    // drawing is not used as an axial centre.
    if (used[size_t(cls)]) return false;
    used[size_t(cls)] = true;
  }
  return true;
}

std::vector<int32_t> MatchedList(const TSide& S, int32_t A) {
  std::vector<int32_t> r;
  for (int32_t k = 1, n; (n = KthMatched(S, A, k)) != 0; ++k) r.push_back(n);
  return r;
}

bool AxialCentre(const TSide& S, int32_t A, const TMolSearchOptions* O) {
  if (!IsAxialElement(Element(S.M, A))) return false;
  const std::vector<int32_t> nbs = MatchedList(S, A);
  // Five or six matched neighbours: the two on the axis and three or four around it.
  if (nbs.size() < 5 || nbs.size() >= 7) return false;
  // A neighbour without a partner would leave a gap in the order around the axis, so the centre is
  // then not compared at all.
  for (const TNeighbour& nb : S.M->AtomPtr(A - 1)->NB)
    if (nb.N > 0 && !S.Matched(nb.N)) return false;
  int32_t x = 0, z = 0;
  return FindAxis(S.M, A, nbs, x, z) && DistinctClasses(S.M, A, x, z, nbs, O);
}

double Turn(const TMolecule* M, int32_t E, int32_t C, int32_t G, const TMolSearchOptions* O) {
  const double h = NeighbourHeight(M, C, G, O);
  if (h == 0) return 0;
  const double gx = M->GetX(G) - M->GetX(C), gy = M->GetY(G) - M->GetY(C);
  const double ex = M->GetX(E) - M->GetX(C), ey = M->GetY(E) - M->GetY(C);
  const double len = std::hypot(gx, gy) * std::hypot(ex, ey);
  // The test on len avoids dividing by zero when an atom is drawn on top of the centre.
  double t = len > 0 ? (ey * gx + ex * gy) / len : 0;
  if (std::abs(t) < 0.1) t = 0;
  return AngleToDegrees(double(OrientedVertexAngle(float(t), float(h), 0, 0, float(std::abs(h)), 0)));
}

std::vector<int32_t> SortedByTurn(const TSide& S, int32_t A, int32_t E, int32_t Ref,
                                  const std::vector<int32_t>& Others, const TMolSearchOptions* O) {
  std::vector<std::pair<double, int32_t>> v;
  const double t0 = Turn(S.M, E, A, Ref, O);
  for (int32_t g : Others) {
    // Angles are counted from Ref, so the two molecules can be compared even when their drawings
    // start at different angles; a negative difference gets a full turn, -90 becoming 270.
    double d = Turn(S.M, E, A, g, O) - t0;
    if (d < 0) d += 360;
    v.emplace_back(d, g);
  }
  // Neighbours at equal angles keep the order in which they were passed.
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int32_t> r;
  for (auto& e : v) r.push_back(e.second);
  return r;
}

// False when the axis cannot be matched or the equatorial order differs.
bool CompareAxial(const TSide& S1, int32_t A1, const TSide& S2, int32_t A2, const TMolSearchOptions* O) {
  const std::vector<int32_t> n1 = MatchedList(S1, A1);
  int32_t s = 0, r = 0, q = 0, p = 0;
  bool found = false;
  for (size_t i = 0; i < std::min<size_t>(6, n1.size()) && !found; ++i)
    for (size_t j = i + 1; j < std::min<size_t>(12, n1.size()) && !found; ++j) {
      const int32_t S = n1[i], R = n1[j], Q = S1.PartnerOf(S), P = S1.PartnerOf(R);
      if (!Q || !P) continue;
      // The axis must be drawn with plain bonds and be straight in both molecules, so that the
      // same two atoms play the same part on each side.
      if (BondStereoKind(BondCodeBetween(S1.M, A1, S)) || BondStereoKind(BondCodeBetween(S1.M, A1, R)) ||
          BondStereoKind(BondCodeBetween(S2.M, A2, Q)) || BondStereoKind(BondCodeBetween(S2.M, A2, P)))
        continue;
      if (!Straight(S1.M, S, A1, R) || !Straight(S2.M, Q, A2, P)) continue;
      s = S, r = R, q = Q, p = P;
      found = true;
    }
  if (!found) return false;
  std::vector<int32_t> rest1;
  for (int32_t g : n1)
    if (g != s && g != r) rest1.push_back(g);
  if (rest1.empty()) return true;
  // The first atom off the axis and its partner become the zero of the angle. Both sorted lists
  // then start from the same atom and can be compared index by index, without trying rotations.
  const int32_t f1 = rest1.front(), f2 = S1.PartnerOf(f1);
  if (!f2) return false;
  const std::vector<int32_t> sorted1 =
      SortedByTurn(S1, A1, s, f1, std::vector<int32_t>(rest1.begin() + 1, rest1.end()), O);
  std::vector<int32_t> rest2;
  for (int32_t g : MatchedList(S2, A2))
    if (g != q && g != p && g != f2) rest2.push_back(g);
  const std::vector<int32_t> sorted2 = SortedByTurn(S2, A2, q, f2, rest2, O);
  // The second list comes from the other molecule's own matched neighbours, so its length can
  // differ from the first; that counts as a different centre.
  if (sorted1.size() != sorted2.size()) return false;
  for (size_t i = 0; i < sorted1.size(); ++i)
    if (S1.PartnerOf(sorted1[i]) != sorted2[i]) return false;
  return true;
}

// ---- Double and hindered bonds ----

bool StereoDoubleEnd(const TSide& S, int32_t A, int32_t B) {
  // B must be the one matched double-bonded neighbour of A; a second double bond at A rules the
  // end out.
  if (KthMatched(S, A, 1, 0, bkDouble) != B || KthMatched(S, A, 2, 0, bkDouble)) return false;
  const int32_t singles = KthMatched(S, A, 2, 0, bkSingle) ? 2 : KthMatched(S, A, 1, 0, bkSingle) ? 1 : 0;
  if (singles == 0 || KthMatched(S, A, 3, 0, bkSingle)) return false;
  const int32_t nh = S.M->GetNH(A);
  // With two single-bonded neighbours no hydrogen may be left, with one at most one. The CH of
  // 2-butene, one methyl and one hydrogen, passes; a CH2 end has no single-bonded neighbour and
  // has already failed.
  return singles == 2 ? nh == 0 : nh <= 1;
}

bool StereoDouble(const TSide& S, int32_t A, int32_t B) {
  return StereoDoubleEnd(S, A, B) && StereoDoubleEnd(S, B, A);
}

bool ValidBondDrawing(const TSide& S, int32_t A, int32_t B) {
  // A bond of style kind 7 states no configuration, so ConfigurationsAgree lets it fit either one.
  if (BondStereoKind(BondCodeBetween(S.M, A, B)) == 7) return false;
  auto end = [&](int32_t X0, int32_t Y0) {
    int32_t sides[2] = {-1, -1};
    for (int32_t i = 1; i <= 2; ++i) {
      const int32_t x = KthMatched(S, X0, i, Y0);
      if (!x) break;
      const double a = Angle(S.M, Y0, X0, x);
      // Within 5 degrees of the bond's own line a neighbour is on neither side, so the drawing
      // says nothing about the configuration.
      if (a >= 175 && a <= 185) return false;
      sides[i - 1] = a < 180;
    }
    // Two neighbours drawn on the same side of one end contradict each other; -1 stands for a
    // neighbour that is not there and does not count.
    return !(sides[0] >= 0 && sides[1] >= 0 && sides[0] == sides[1]);
  };
  return end(A, B) && end(B, A);
}

bool ConfigurationsAgree(const TSide& S1, int32_t A1, int32_t B1, const TSide& S2, int32_t A2,
                         int32_t B2) {
  // Just drawings that state a configuration on both sides can disagree; one that states none fits
  // the other.
  if (!ValidBondDrawing(S1, A1, B1) || !ValidBondDrawing(S2, A2, B2)) return true;
  const int32_t x1 = KthMatched(S1, A1, 1, B1), x2 = x1 ? S1.PartnerOf(x1) : 0;
  if (!x1 || !x2) return true;
  // A mirrored or turned-over drawing flips the sides at both ends, so what counts is whether the
  // ends flip together. For 2-butene, E against Z has the first methyl on the same side and the
  // second on the other: same is true, the check at the far end is false, and the bonds disagree.
  const bool same = Side(S1.M, A1, B1, x1) == Side(S2.M, A2, B2, x2);
  auto check = [&](int32_t C1, int32_t D1, int32_t C2, int32_t D2, int32_t K) {
    const int32_t y1 = KthMatched(S1, C1, K, D1), y2 = y1 ? S1.PartnerOf(y1) : 0;
    if (!y1 || !y2) return true;
    return (Side(S1.M, D1, C1, y1) == Side(S2.M, D2, C2, y2)) == same;
  };
  // The remaining neighbours, the second at A and both at B, must follow the first; one that is
  // absent or has no partner is passed over.
  return check(A1, B1, A2, B2, 2) && check(B1, A1, B2, A2, 1) && check(B1, A1, B2, A2, 2);
}

int32_t NeighbourCount(const TMolecule* M, int32_t A) {
  int32_t k = 0;
  for (const TNeighbour& nb : M->AtomPtr(A - 1)->NB) k += nb.N > 0;
  return k;
}

// A carries the double-bonded oxygen or sulphur and B is the other end, so the test is not
// symmetric and CompareBondStereo tries both directions.
bool HinderedBond(const TSide& S, int32_t A, int32_t B) {
  if (!InRange(S.M, A) || !InRange(S.M, B)) return false;
  const std::u16string e = Element(S.M, A);
  if (e != u"C" && e != u"N") return false;
  if (!KthMatched(S, A, 1, B, bkDouble) && !KthMatched(S, A, 1, B, bkSingle)) return false;
  // The double-bonded neighbour may be unmatched, but must be the single one of its kind at A and
  // have no other neighbour.
  const int32_t r = KthMatched(S, A, 1, 0, bkDouble, false);
  if (!r || KthMatched(S, r, 2, 0, bkDouble, false) || NeighbourCount(S.M, r) != 1) return false;
  const std::u16string er = Element(S.M, r);
  if (er != u"O" && er != u"S") return false;
  // Either A also bears a terminal atom of the same element with charge -1, or B is a nitrogen
  // without double or triple bonds and with two matched single-bonded neighbours, of which A may
  // be one.
  const int32_t o = KthMatched(S, A, 1, B, bkSingle, false);
  if (o && NeighbourCount(S.M, o) == 1 && S.M->GetCharge(o) == -1 && Element(S.M, o) == er)
    return true;
  return Element(S.M, B) == u"N" && !KthMatched(S, B, 1, 0, bkDouble, false) &&
         !KthMatched(S, B, 1, 0, bkTriple, false) && KthMatched(S, B, 2, 0, bkSingle) != 0;
}

// Atoms without coordinates give no angles, so a missing position at the atom or next to it keeps
// the bonds there out of the comparison.
bool NeighboursHaveCoords(const TMolecule* M, int32_t A) {
  if (M->AtomPtr(A - 1)->HasNoCoord) return false;
  for (const TNeighbour& nb : M->AtomPtr(A - 1)->NB)
    if (nb.N > 0 && InRange(M, nb.N) && M->AtomPtr(nb.N - 1)->HasNoCoord) return false;
  return true;
}

// The anchored equality of two copies at NAtom: the caller's copies keep mark 5 as set.
bool CopiesEqualAt(TMolecule* C1, TMolecule* C2, int32_t NAtom, TWorkBudget& Budget) {
  // The two copies have the same numbering, so NAtom is paired with itself and starts as the one
  // atom flagged in both.
  TDynBooleanArray use1(size_t(C1->AtomsCount()) + 1, false), use2(size_t(C2->AtomsCount()) + 1, false);
  use1[size_t(NAtom)] = use2[size_t(NAtom)] = true;
  return C1->MEqualEx(C2, use1, use2, NAtom, NAtom, false, Budget);
}

// What a stereo check of a pair costs: its maps of both molecules and the bond lengths it
// reads, four times a pair's price.
int64_t StereoCheckPrice(const TMolecule* M1, const TMolecule* M2) {
  return WorkSteps::PerStereoCheckAtom * (int64_t(M1->AtomsCount()) + M2->AtomsCount());
}

// Potential-stereo mode with two mark-free copies under stereo options; everything is
// undone on every way out.
template <class F>
auto WithPotentialCopies(TMolecule* M, TMolSearchOptions* Options, F&& Body) {
  // The mode is saved and put back rather than cleared, so a call made while it is already on
  // leaves it on.
  const bool savedMode = M->flagForPotentialChiral;
  M->flagForPotentialChiral = true;
  TScopeExit leave([&] { M->flagForPotentialChiral = savedMode; });
  std::unique_ptr<TMolSearchOptions> options = TMolSearchOptions::CreateCopy(Options);
  options->SetUseStereo(true);
  options->SetUseRSStereo(true);
  options->SetUseEZStereo(true);
  options->SetUseHinderedRotationStereo(true);
  // Both copies are read with the same wedge table, and the caller's own options stay untouched
  // because a copy is changed.
  options->SetDirectedStereoWedges(false);
  auto c1 = TMolecule::MakeCopy(M), c2 = TMolecule::MakeCopy(M);
  for (TMolecule* c : {c1.get(), c2.get()}) {
    c->flagForPotentialChiral = true;
    // The copies start without marks, so the mark that Body sets is the one difference between
    // them.
    c->ClearAllAtomMarks();
    c->SetSearchOptions(options.get());
  }
  // The copies refer to the options: they go first.
  TScopeExit freeCopies([&] {
    c1.reset();
    c2.reset();
  });
  // The copies are gone once Body has returned, so it must not hand their pointers out.
  return Body(c1.get(), c2.get());
}

// The test of AxialCentre on a single molecule: with no map, all neighbours take part.
bool UnmappedAxialCentre(TMolecule* M, int32_t N, const TMolSearchOptions* O) {
  const std::u16string e = Element(M, N);
  if (e == u"C" || e == u"O" || e == u"H" || e == u"N" || !IsAxialElement(e)) return false;
  std::vector<int32_t> nbs;
  for (const TNeighbour& nb : M->AtomPtr(N - 1)->NB)
    if (nb.N > 0) nbs.push_back(nb.N);
  if (nbs.size() < 5 || nbs.size() >= 7) return false;
  int32_t x = 0, z = 0;
  return FindAxis(M, N, nbs, x, z) && DistinctClasses(M, N, x, z, nbs, O);
}

} // namespace

// Gives -1 for a nil molecule or one without bonds, so callers can tell that from a real length.
double MeanBondLength(const TMolecule* M) {
  if (!M) return -1;
  double sum = 0;
  int32_t n = 0;
  for (int32_t i = 1; i <= M->AtomsCount(); ++i)
    for (const TNeighbour& nb : M->AtomPtr(i - 1)->NB)
      if (nb.N > i && nb.N <= M->AtomsCount()) {
        // Each bond is listed at both of its atoms and is added from the lower-numbered one, so it
        // counts once.
        sum += std::hypot(double(M->GetX(i) - M->GetX(nb.N)), double(M->GetY(i) - M->GetY(nb.N)));
        ++n;
      }
  return n ? sum / n : -1;
}

// True means that nothing contradicts, including the cases where stereo is switched off or an atom
// is no centre; false is a real difference. The options are those of M2, which is the query when
// StereoFitsAtPair calls.
bool CompareCenterStereo(TMolecule* M1, TMolecule* M2, const TDynInt32Array& Map12, bool Strict,
                         int32_t A1, int32_t A2, const TDynInt32Array& Map21, TWorkBudget& Budget) {
  if (!M1 || !M2) return true;
  const TMolSearchOptions* o = M2->SearchOptions();
  if (!SearchOptUseStereo(o) || !SearchOptUseRSStereo(o)) return true;
  if (!InRange(M1, A1) || !InRange(M2, A2)) return true;
  bool w1 = HasStyledBond(M1, A1), w2 = HasStyledBond(M2, A2);
  const bool potential = M1->flagForPotentialChiral;
  if (!w1 && !w2 && !potential) return true;
  // A wedge on M2 counts if its atom is really chiral or if the option asks for all atoms to be
  // checked. In potential mode this is skipped, as IsChiralAtom itself gets its answer through
  // that mode.
  if (w2 && !potential) w2 = SearchOptCheckStereoForAllAtoms(o) || IsChiralAtom(M2, A2, Budget);
  if (!w1 && !w2 && !potential) return true;
  // Strict makes a wedge in M2 a demand on M1. With w2 set and w1 not, the pair fails under Strict
  // if both atoms are centres, and passes without it.
  const bool mismatch = Strict && w2 && !w1;
  if (!mismatch && !(w1 && w2) && !potential) return true;
  const bool withH = SearchOptUseSepHWhenSearch(o);
  const TSide s1{M1, Map12, M2, withH}, s2{M2, Map21, M1, withH};
  if (TetrahedralCentre(s1, A1, o) && TetrahedralCentre(s2, A2, o))
    return !mismatch && CompareTetrahedral(s1, A1, s2, A2, o);
  // A pair that is a centre of the same kind on both sides is compared; otherwise there is nothing
  // to hold against it, even under Strict.
  if (!AxialCentre(s1, A1, o) || !AxialCentre(s2, A2, o)) return true;
  return !mismatch && CompareAxial(s1, A1, s2, A2, o);
}

bool CompareBondStereo(TMolecule* M1, TMolecule* M2, const TDynInt32Array& Map12, int32_t A1,
                       int32_t A2, const TDynInt32Array& Map21) {
  if (!M1 || !M2) return true;
  const TMolSearchOptions* o = M2->SearchOptions();
  if (!SearchOptUseStereo(o)) return true;
  if (!InRange(M1, A1) || !InRange(M2, A2)) return true;
  if (M1->IsAromaAtom(A1) || M2->IsAromaAtom(A2)) return true;
  if (!NeighboursHaveCoords(M1, A1) || !NeighboursHaveCoords(M2, A2)) return true;
  const bool withH = SearchOptUseSepHWhenSearch(o);
  const TSide s1{M1, Map12, M2, withH}, s2{M2, Map21, M1, withH};
  if (SearchOptUseEZStereo(o)) {
    // One double bond is looked at, the first matched one; StereoDouble turns down an atom that
    // has a second.
    const int32_t s = KthMatched(s1, A1, 1, 0, bkDouble), q = s ? s1.PartnerOf(s) : 0;
    if (s && q && StereoDouble(s1, A1, s) && StereoDouble(s2, A2, q) &&
        !ConfigurationsAgree(s1, A1, s, s2, A2, q))
      return false;
  }
  if (!SearchOptUseHinderedRotationStereo(o)) return true;
  for (int32_t i = 1; i <= 3; ++i) {
    const int32_t s = KthMatched(s1, A1, i, 0, bkSingle), q = s ? s1.PartnerOf(s) : 0;
    if (!s || !q) continue;
    if (HinderedBond(s1, A1, s) && HinderedBond(s2, A2, q) && !ConfigurationsAgree(s1, A1, s, s2, A2, q))
      return false;
    // The same bond with the ends exchanged, since either atom can be the one with the
    // double-bonded oxygen or sulphur.
    if (HinderedBond(s1, s, A1) && HinderedBond(s2, q, A2) && !ConfigurationsAgree(s1, s, A1, s2, q, A2))
      return false;
  }
  return true;
}

namespace {

// Map entries from mark 6 of the flagged neighbours of A (and, Deep, of their neighbours).
TDynInt32Array MapFromMarks(TMolecule* M, const TDynBooleanArray& Used, int32_t A, bool Deep) {
  // Entries left at 0 mean unmatched, so just the surroundings of A take part; an atom whose Used
  // flag is off is not entered, whatever its mark holds.
  TDynInt32Array map(size_t(M->AtomsCount()) + 1, 0);
  auto enter = [&](int32_t N) {
    if (InRange(M, N) && size_t(N) < Used.size() && Used[size_t(N)])
      map[size_t(N)] = M->GetAtomMark(N, AtomMapMark);
  };
  if (!InRange(M, A)) return map;
  enter(A);
  for (const TNeighbour& nb : M->AtomPtr(A - 1)->NB) {
    if (nb.N <= 0 || !InRange(M, nb.N)) continue;
    enter(nb.N);
    // A bond comparison also needs the neighbours of the far end to find their sides, while for a
    // centre the direct neighbours are enough.
    if (Deep)
      for (const TNeighbour& nb2 : M->AtomPtr(nb.N - 1)->NB) enter(nb2.N);
  }
  return map;
}

} // namespace

// Reads the pairs from the marks and the Used flags around the two atoms and passes them to
// CompareCenterStereo. Running out of budget gives false, so a pair that could not be checked does
// not count as a match.
bool CenterStereoMatches(TMolecule* M1, TMolecule* M2, const TDynBooleanArray& Used1, bool Strict,
                         int32_t A1, int32_t A2, const TDynBooleanArray& Used2,
                         TWorkBudget& Budget) {
  if (!M1 || !M2) return true;
  if (!Budget.Spend(StereoCheckPrice(M1, M2))) return false;
  const bool r = CompareCenterStereo(M1, M2, MapFromMarks(M1, Used1, A1, false), Strict, A1, A2,
                                     MapFromMarks(M2, Used2, A2, false), Budget);
  // The chirality test inside can use the budget up too, and its answer is then not relied on.
  return r && !Budget.Spent();
}

bool BondStereoMatches(TMolecule* M1, TMolecule* M2, const TDynBooleanArray& Used1, int32_t A1,
                       int32_t A2, const TDynBooleanArray& Used2, TWorkBudget& Budget) {
  if (!M1 || !M2) return true;
  if (!Budget.Spend(StereoCheckPrice(M1, M2))) return false;
  // CompareBondStereo takes no budget, so the price paid beforehand covers it; the maps reach two
  // bonds from each atom.
  return CompareBondStereo(M1, M2, MapFromMarks(M1, Used1, A1, true), A1, A2,
                           MapFromMarks(M2, Used2, A2, true));
}

// Inverts the atom in one of two copies and asks whether the copies are still equal with this atom
// paired to itself. Where two of the substituents are alike they can be exchanged to undo the
// inversion, so the copies stay equal and the atom is not chiral; with four different ones they
// differ.
bool IsPotentialChiralAtom(TMolecule* M, int32_t NAtom, TMolSearchOptions* Options,
                           TWorkBudget& Budget) {
  if (!InRange(M, NAtom)) return false;
  // An axial centre is accepted from its drawing alone, without copies and without charging the
  // budget.
  if (UnmappedAxialCentre(M, NAtom, Options)) return true;
  const TBondCounts c = CountBonds(M, NAtom);
  if (!c.Ok) return false;
  const std::u16string e = Element(M, NAtom);
  // Ends of a double bond are let through to the comparison as well, although ElementRule turns
  // them down as tetrahedral centres.
  const bool doubleRule = (e == u"C" || e == u"N" || e == u"P") && c.Double == 1 &&
                          (c.Single == 1 || c.Single == 2);
  if (!ElementRule(e, c) && !doubleRule) return false;
  // Its two copies, as much as a pair tried.
  if (!Budget.Spend(WorkSteps::PerMatchedPairAtom * 2 * int64_t(M->AtomsCount()))) return false;
  return WithPotentialCopies(M, Options, [&](TMolecule* C1, TMolecule* C2) {
    C2->SetAtomMark(NAtom, PotentialMark, 1);
    // Unequal copies mean a chiral atom, but a comparison cut short may also report them unequal;
    // a spent budget therefore gives false.
    return !CopiesEqualAt(C1, C2, NAtom, Budget) && !Budget.Spent();
  });
}

// Tests the atoms with a styled bond against one shared pair of copies, which saves two copies per
// atom. Flags is indexed by atom number; atoms without such a bond keep the value they came with.
void FillPotentialChiralAtoms(TMolecule* M, TDynBooleanArray& Flags, TWorkBudget& Budget) {
  if (!M) return;
  WithPotentialCopies(M, nullptr, [&](TMolecule* C1, TMolecule* C2) {
    for (int32_t i = 1; i <= M->AtomsCount() && size_t(i) < Flags.size(); ++i) {
      if (!HasStyledBond(M, i)) continue;
      C2->SetAtomMark(i, PotentialMark, 1);
      // The comparison for the previous atom may have left pairs in these marks, so they are
      // cleared before the next one.
      C1->ClearAtomMarks(AtomMapMark);
      C2->ClearAtomMarks(AtomMapMark);
      Flags[size_t(i)] = !CopiesEqualAt(C1, C2, i, Budget) && !Budget.Spent();
      // The mark is taken off again so that the next atom is the one inverted centre in the second
      // copy.
      C2->SetAtomMark(i, PotentialMark, 0);
    }
    return 0;
  });
}

void FillChiralAtoms(TMolecule* M, TWorkBudget& Budget) {
  // An array that is already there is kept, so the flags hold as long as the molecule stays
  // unchanged. The array has a slot 0 and is thus not empty even for a molecule without atoms.
  if (!M || !M->FChiralAtoms.empty()) return;
  TDynBooleanArray flags(size_t(M->AtomsCount()) + 1, false);
  FillPotentialChiralAtoms(M, flags, Budget);
  M->FChiralAtoms = std::move(flags);
}

bool IsChiralAtom(TMolecule* M, int32_t N, TWorkBudget& Budget) {
  if (!InRange(M, N)) return false;
  // Once FillChiralAtoms has run, the answer is a lookup; before that each call makes two copies
  // of the molecule, which costs far more when many atoms are asked about.
  if (!M->FChiralAtoms.empty())
    return size_t(N) < M->FChiralAtoms.size() && M->FChiralAtoms[size_t(N)];
  return IsPotentialChiralAtom(M, N, nullptr, Budget);
}

// Works on the pairs that an earlier match left in the AtomMapMark marks of both molecules. Differ
// ends the search at once, while OneSided is noted and the loop goes on, since a later pair may
// still turn out to differ.
TStatedStereo CompareStatedStereo(TMolecule* M1, TMolecule* M2, TWorkBudget& Budget) {
  if (!M1 || !M2) return TStatedStereo::Alike;
  auto mapOf = [](TMolecule* M) {
    TDynInt32Array map(size_t(M->AtomsCount()) + 1, 0);
    for (int32_t i = 1; i <= M->AtomsCount(); ++i) map[size_t(i)] = M->GetAtomMark(i, AtomMapMark);
    return map;
  };
  const TDynInt32Array map12 = mapOf(M1), map21 = mapOf(M2);
  // Configurations are compared whatever the molecules' own options say.
  std::unique_ptr<TMolSearchOptions> options = TMolecule::CreateSearchOptionsForExactEquals();
  M1->PushSearchOptions(options.get());
  M2->PushSearchOptions(options.get());
  // Declared after the options, so they are popped from both molecules before they are freed, on
  // early returns too.
  TScopeExit pop([&] {
    M1->PopSearchOptions();
    M2->PopSearchOptions();
  });
  auto stated = [&](TMolecule* M, int32_t A) {
    return HasStyledBond(M, A) && IsChiralAtom(M, A, Budget);
  };
  auto spent = [&] { return Budget.Spent(); };
  TStatedStereo r = TStatedStereo::Alike;
  for (int32_t a1 = 1; a1 <= M1->AtomsCount(); ++a1) {
    const int32_t a2 = Partner(M1, map12, M2, a1);
    // The two maps must name each other; a one-way entry is not a pair.
    if (!a2 || Partner(M2, map21, M1, a2) != a1) continue;
    // Each matched pair is a stereo check of the pair, whether its centres are stated or not.
    if (!Budget.Spend(StereoCheckPrice(M1, M2))) return TStatedStereo::Differ;
    const bool s1 = stated(M1, a1), s2 = stated(M2, a2);
    if (spent()) return TStatedStereo::Differ;
    if (s1 != s2) r = TStatedStereo::OneSided;
    else if (s1 && !CompareCenterStereo(M1, M2, map12, false, a1, a2, map21, Budget))
      return TStatedStereo::Differ;
    if (spent()) return TStatedStereo::Differ;
  }
  return r;
}

// Checks the stereo that the newest pair can decide while a match is being built up: the pair
// itself and the query neighbours placed before it. Query atoms must be placed in the order of
// their numbers, as a lower number is what counts as placed. The target goes in as M1 and the
// query as M2, so a wedge in the query is what Strict demands.
bool StereoFitsAtPair(TMolecule* Q, TMolecule* T, int32_t QAtom, int32_t TAtom,
                      const TDynInt32Array& QueryToTarget, TWorkBudget& Budget) {
  if (!Q || !T || !InRange(Q, QAtom) || !InRange(T, TAtom)) return true;
  const TMolSearchOptions* o = Q->SearchOptions();
  const bool rs = SearchOptUseRSStereo(o), hindered = SearchOptUseHinderedRotationStereo(o);
  if (!SearchOptUseStereo(o) || (!rs && !SearchOptUseEZStereo(o) && !hindered)) return true;
  TDynInt32Array tToQ(size_t(T->AtomsCount()) + 1, 0), qToT(size_t(Q->AtomsCount()) + 1, 0);
  // Only atoms placed before QAtom with a target are entered; skipped ones stay unmatched.
  auto targetOf = [&](int32_t n) {
    if (n <= 0 || n >= QAtom || size_t(n) >= QueryToTarget.size()) return 0;
    const int32_t t = QueryToTarget[size_t(n)];
    return InRange(T, t) ? t : 0;
  };
  auto enter = [&](int32_t n, int32_t t) {
    tToQ[size_t(t)] = n;
    qToT[size_t(n)] = t;
  };
  enter(QAtom, TAtom);
  bool d = false;
  // A neighbour still to come adds 1 and a placed one 2, while a skipped one adds nothing. One
  // placed and one to come give 3 and let QAtom be checked below; two to come give 2 and do not.
  int32_t k = 0;
  for (const TNeighbour& nb : Q->AtomPtr(QAtom - 1)->NB) {
    if (nb.N <= 0 || !InRange(Q, nb.N)) continue;
    if (BondMultiplicity(nb.Conn) == 2) d = true;
    if (nb.N > QAtom) {
      ++k;
      continue;
    }
    const int32_t nt = targetOf(nb.N);
    if (!nt) continue;
    enter(nb.N, nt);
    bool d2 = false;
    for (const TNeighbour& m : Q->AtomPtr(nb.N - 1)->NB) {
      const int32_t mt = targetOf(m.N);
      if (!mt) continue;
      enter(m.N, mt);
      if (BondMultiplicity(m.Conn) == 2) d2 = true;
      // Across a double bond, or with hindered rotation, the sides at the far end depend on atoms
      // one bond further out, so those are entered too.
      if (BondOrderCode(m.Conn) == 6 || hindered)
        for (const TNeighbour& m2 : Q->AtomPtr(m.N - 1)->NB)
          if (const int32_t t2 = targetOf(m2.N)) enter(m2.N, t2);
    }
    // QAtom may be the neighbour that completes this earlier centre, so it is checked again with
    // the new pair in the maps.
    if (NeighbourCount(Q, nb.N) > 2 && rs && IsChiralAtom(Q, nb.N, Budget) &&
        !CompareCenterStereo(T, Q, tToQ, true, nt, nb.N, qToT, Budget))
      return false;
    if (Budget.Spent()) return false;
    k += 2;
    if ((d2 || hindered) && !CompareBondStereo(T, Q, tToQ, nt, nb.N, qToT)) return false;
  }
  if (k > 2 && rs && IsChiralAtom(Q, QAtom, Budget) &&
      !CompareCenterStereo(T, Q, tToQ, true, TAtom, QAtom, qToT, Budget))
    return false;
  // The chirality test may have used the budget up; the pair is then refused, as a result cut
  // short proves nothing.
  if (Budget.Spent()) return false;
  // The bond check at QAtom is needed where it has a double bond or where hindered bonds count;
  // otherwise nothing is left to contradict the pair.
  if (d || hindered) return CompareBondStereo(T, Q, tToQ, TAtom, QAtom, qToT);
  return true;
}
