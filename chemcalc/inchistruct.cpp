// Structure from InChI: the reverse direction of the InChI binding.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chemcalc/abbrexpand.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/masscalc.h"
#include "chemcalc/stereo.h"
#include "chemcalc/stereodescr.h"
#include "chemcalc/stereogeom.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/textfile.h"
#include "containers/zyxlocks.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/molhydro.h"
#include "molecule/newcoords.h"
#include "molecule/valence.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "resources/chemcalc_ids.h"

namespace {

using namespace libinchi;

constexpr std::u16string_view TooManyNeighbours = u"Too Many Neighbours";
constexpr std::u16string_view CumuleneDrawnEither =
    u"The ends of a cumulated double-bond chain cannot be drawn as the InChI gives them: the "
    u"chain is drawn as either";
// The library's 0D stereo types.
constexpr S_CHAR StereoDoubleBond = 1;
constexpr S_CHAR StereoTetrahedral = 2;
// The library's 0D parities; an undefined one is the InChI's "?" mark.
constexpr int32_t ParityOdd = 1;
constexpr int32_t ParityEven = 2;
constexpr int32_t ParityUnknown = 3;
constexpr int32_t ParityUndefined = 4;

using TInchiBondList = std::vector<std::pair<int32_t, int32_t>>;

// A double bond (or the ends of a cumulated chain) whose E/Z the InChI gives: First, the
// ligand at A, and Last, the one at B, lie on one side (Cis) or on both.
struct TInchiDoubleBond {
  int32_t First, A, B, Last;
  bool Cis;
};
using TInchiDoubleBonds = std::vector<TInchiDoubleBond>;

std::u16string FromLibText(const char* S) { return S ? plat::AnsiToWide(S) : std::u16string(); }

// A failure of ours after the library's call: what the library reported (problems and
// mismatches of its reconstruction) stays readable after our text.
std::u16string InchiStructExceptionText(const std::u16string& LibraryText) {
  std::u16string r = plat::LoadResString(IDS_INCHI_LIBRARY_EXCEPTION);
  const std::u16string said = TrimStr(LibraryText);
  if (!said.empty()) r += u"; " + said;
  return r;
}

int32_t BondCode(S_CHAR Type) {
  switch (Type) {
  case INCHI_BOND_TYPE_NONE: return bcNone;
  case INCHI_BOND_TYPE_DOUBLE: return bcDouble;
  case INCHI_BOND_TYPE_TRIPLE: return bcTriple;
  default: return bcSingle;
  }
}

int32_t RadicalType(S_CHAR Radical) {
  switch (Radical) {
  case INCHI_RADICAL_NONE: return 0;
  case INCHI_RADICAL_SINGLET: return 2;
  case INCHI_RADICAL_TRIPLET: return 3;
  default: return 1;
  }
}

// Draws the 0D stereo elements; answers the double bonds whose E or Z the InChI gives.
TInchiDoubleBonds Apply0DStereo(TSDFMolecule& M, const inchi_OutputStruct& Out) {
  TInchiDoubleBonds decided;
  TGlobalStereoParams& params = GetGlobalStereoParams();
  const bool sugar = params.DetectSugarStereoFlag;
  params.DetectSugarStereoFlag = true;
  const int32_t n = M.AtomsCount();
  auto atom = [n](AT_NUM A) { return A >= 0 && A < n ? int32_t(A) + 1 : 0; };
  // A structure made from an InChI, off any file: its centres are told apart within a budget
  // off one.
  TOffFileBudget budget;
  for (int32_t s = 0; s < Out.num_stereo0D && Out.stereo0D; ++s) {
    const inchi_Stereo0D& e = Out.stereo0D[s];
    // The ranking reads mark 3 of every atom: the marks of an earlier element would rank a
    // later one against the wrong neighbours.
    M.ClearAtomMarks(3);
    for (int32_t k = 0; k < 4; ++k)
      if (int32_t a = atom(e.neighbor[k])) M.SetAtomMark(a, 3, k + 1);
    const int32_t parity = e.parity & 7; // the connected structure's parity
    // A "?" (undefined) is drawn as an unknown one is, never as the layout happens to fall.
    const bool unknown = parity == ParityUnknown || parity == ParityUndefined;
    try {
      if (e.type == StereoDoubleBond) {
        const int32_t n1 = atom(e.neighbor[0]), n2 = atom(e.neighbor[1]), n3 = atom(e.neighbor[2]),
                      n4 = atom(e.neighbor[3]);
        TStereoDescriptor d = parity == ParityOdd ? sdZ : parity == ParityEven ? sdE : sdNone;
        // The library names the ends of a cumulated chain, which are not bonded.
        const bool cumulene = n2 && n3 && M.GetBond(n2, n3) == 0;
        if (unknown && cumulene) {
          if (const int32_t inner = DoubleBondPartner(&M, n2, 0))
            M.SetBond(n2, inner,
                      MakeBondCode(EitherStereoDigit, BondOrderCode(M.GetBond(n2, inner))), true);
        } else if (unknown && n2 && n3 && BondOrderCode(M.GetBond(n2, n3)) == bcDouble) {
          M.SetBond(n2, n3, MakeBondCode(EitherStereoDigit, bcDouble), true);
        }
        if (d != sdNone && n2 && n3) decided.push_back({n1, n2, n3, n4, d == sdZ});
        if (d != sdNone && cumulene)
          PlaceCumuleneEnds(&M, n1, n2, n3, n4, d == sdZ);
        else if (d != sdNone && n2)
          TSGStereoBond(&M, d, n2).FlipNeighbours();
      } else if (e.type == StereoTetrahedral) {
        const int32_t c = atom(e.central_atom);
        // An unknown centre keeps plain bonds: no wedge, no configuration.
        TStereoDescriptor d = parity == ParityOdd ? sdS : parity == ParityEven ? sdR : sdNone;
        if (d != sdNone && c) {
          TRSStereoCenter centre(&M, d, c);
          MarkStereoStates(&M, c, budget);
          centre.SetWedges(DescriptorWedgeSign(parity), 0);
        }
      }
    } catch (const EZYXException&) {
      // An element the drawing cannot show stays without wedges.
    }
  }
  params.DetectSugarStereoFlag = sugar;
  M.ClearAtomMarks(3);
  return decided;
}

// Each end of the double bond A=B has ligands that differ by the CIP ranking (a single
// ligand, as at an imine nitrogen, counts as differing from the lone pair).
bool InchiEndsDiffer(TSDFMolecule& M, int32_t A, int32_t B) {
  try {
    for (int32_t end : {A, B}) {
      auto root = TCodeElement::CreateAndCollectSubcodes(&M, true, true, end);
      if (root->SubCount() == 0 || !root->SubCodes->Unique()) return false;
    }
    return true;
  } catch (const EZYXException&) {
    return false;
  }
}

// The standard InChI leaves out a double bond whose geometry is undefined; drawn plainly,
// the new layout would make it E or Z. Every double bond that could be either and whose
// geometry the InChI did not give becomes an "either" bond; so does the first bond of a
// cumulated chain of an odd number of double bonds whose ends could be E or Z. Needs
// the ring codes: a double bond of a small ring is no such bond.
void MarkUndefinedDoubleBonds(TSDFMolecule& M, const TInchiDoubleBonds& Decided) {
  auto decided = [&](int32_t A, int32_t B) {
    return std::any_of(Decided.begin(), Decided.end(), [&](const TInchiDoubleBond& d) {
      return (d.A == A && d.B == B) || (d.A == B && d.B == A);
    });
  };
  TInchiBondList either;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& nb : M.AtomPtr(i - 1)->NB) {
      if (nb.Conn != bcDouble && nb.Conn != bcRingDouble) continue;
      if (DoubleBondPartner(&M, i, nb.N)) continue; // i is inside a chain
      int32_t doubles = 0;
      if (const int32_t far = CumuleneFarEnd(&M, i, nb.N, doubles)) {
        if (i < far && doubles % 2 == 1 && !decided(i, far) && InchiEndsDiffer(M, i, far))
          either.emplace_back(i, nb.N);
      } else if (nb.N > i && !decided(i, nb.N) && IsStereoDoubleBond(&M, i, nb.N) &&
                 InchiEndsDiffer(M, i, nb.N)) {
        either.emplace_back(i, nb.N);
      }
    }
  for (auto [a, b] : either)
    M.SetBond(a, b, MakeBondCode(EitherStereoDigit, BondOrderCode(M.GetBond(a, b))), true);
}

// Every double bond the InChI decides shows its ligands on the sides it gives, and a
// bonded one reads E or Z from the drawing.
bool DrawnAsDecided(TSDFMolecule& M, const TInchiDoubleBonds& Decided) {
  for (const TInchiDoubleBond& d : Decided) {
    const int32_t s1 = SideOfLine(&M, d.A, d.B, d.First), s2 = SideOfLine(&M, d.A, d.B, d.Last);
    if (s1 == 0 || s2 == 0 || (s1 == s2) != d.Cis) return false;
    if (M.GetBond(d.A, d.B) == 0) continue;
    M.ClearAtomMarks(4);
    DetectDoubleBondEZ(&M, d.A, d.B);
    const bool read = M.GetAtomMark(d.A, 4) != 0;
    M.ClearAtomMarks(4);
    if (!read) return false;
  }
  return true;
}

// Puts the ligands of End, a ring corner's way, on both sides of the double bond
// End=Other: Ligand on the side Side of the line A->B, any other on the other side.
void PlaceEndLigands(TSDFMolecule& M, int32_t A, int32_t B, int32_t End, int32_t Ligand, int32_t Side) {
  constexpr double Corner = 2 * 3.141592653589793 / 3;
  const int32_t other = End == A ? B : A;
  const TAtom* e = M.AtomPtr(End - 1);
  const TAtom* o = M.AtomPtr(other - 1);
  const double ux = o->X - e->X, uy = o->Y - e->Y, len = std::hypot(ux, uy);
  if (len == 0) return;
  for (const TNeighbour& nb : e->NB) {
    if (nb.N == other || nb.N < 1 || nb.N > M.AtomsCount()) continue;
    const int32_t want = nb.N == Ligand ? Side : -Side;
    TAtom* q = M.AtomPtr(nb.N - 1);
    for (double turn : {Corner, -Corner}) {
      q->X = TrueRound(e->X + ux * std::cos(turn) - uy * std::sin(turn));
      q->Y = TrueRound(e->Y + ux * std::sin(turn) + uy * std::cos(turn));
      if (SideOfLine(&M, A, B, nb.N) == want) break;
    }
  }
}

// Moving one end's substituents can leave a ring atom almost in line with the double bond,
// or both ligands of an end on one side, where no E or Z can be read. The clean-up reads
// each double bond's cis/trans from the drawing it is given, so it gets one whose ends
// show the InChI's sides plainly and lays the molecule out anew; the flipped drawing stays
// when the new one is no better.
void RedrawUnreadableDoubleBonds(TSDFMolecule& M, const TInchiDoubleBonds& Decided) {
  if (DrawnAsDecided(M, Decided)) return;
  std::vector<std::pair<int32_t, int32_t>> flipped;
  for (int32_t i = 0; i < M.AtomsCount(); ++i) flipped.emplace_back(M.AtomPtr(i)->X, M.AtomPtr(i)->Y);
  for (const TInchiDoubleBond& d : Decided) {
    if (M.GetBond(d.A, d.B) == 0) continue;
    PlaceEndLigands(M, d.A, d.B, d.A, d.First, 1);
    PlaceEndLigands(M, d.A, d.B, d.B, d.Last, d.Cis ? 1 : -1);
  }
  LayoutMoleculeWithoutCoords(&M);
  if (DrawnAsDecided(M, Decided)) return;
  for (int32_t i = 0; i < M.AtomsCount(); ++i) {
    M.AtomPtr(i)->X = flipped[size_t(i)].first;
    M.AtomPtr(i)->Y = flipped[size_t(i)].second;
  }
}

// The smallest ring a cumulated chain lies in that can show either geometry of its ends.
constexpr size_t MinRingForBothCumuleneSides = 12;

// A hydrogen drawn as an atom, bonded to nothing else.
bool IsTerminalHydrogen(const TSDFMolecule& M, int32_t N) {
  const TAtom* a = N >= 1 && N <= M.AtomsCount() ? M.AtomPtr(N - 1) : nullptr;
  return a && a->Name == u"H " && AtomNeighbourCount(a) == 1;
}

// The ring of a cumulated chain: its atoms from one end along the chain to the other and
// back over the rest of the ring, and the hydrogen atom each end may carry (0: none).
struct TCumuleneRing {
  std::vector<int32_t> Atoms;
  size_t Chain = 0; // the chain's atoms, at the front
  int32_t HydrogenA = 0, HydrogenB = 0;
};

// The ring of D's chain where it is a ring of its own (its atoms bonded to ring neighbours
// only, the chain's ends also to a hydrogen atom) of at least MinRingForBothCumuleneSides
// atoms; no atoms otherwise.
TCumuleneRing LoneCumuleneRing(const TSDFMolecule& M, const TInchiDoubleBond& D) {
  TCumuleneRing r;
  std::vector<int32_t>& ring = r.Atoms;
  ring.push_back(D.A);
  for (int32_t prev = 0, cur = D.A; cur != D.B;) {
    const int32_t next = DoubleBondPartner(&M, cur, prev);
    if (!next || ring.size() > size_t(M.AtomsCount())) return {};
    ring.push_back(next);
    prev = cur, cur = next;
  }
  r.Chain = ring.size();
  // Each end: its neighbour in the ring, and a hydrogen atom beside it.
  auto ends = [&](int32_t End, int32_t Inner, int32_t& Hydrogen) {
    int32_t ringNeighbour = 0, others = 0;
    for (const TNeighbour& e : M.AtomPtr(End - 1)->NB) {
      if (e.N <= 0 || e.N == Inner) continue;
      if (IsTerminalHydrogen(M, e.N) && Hydrogen == 0)
        Hydrogen = e.N;
      else
        ringNeighbour = e.N, ++others;
    }
    return others == 1 ? ringNeighbour : 0;
  };
  const int32_t first = ends(D.A, ring[1], r.HydrogenA);
  const int32_t last = ends(D.B, ring[r.Chain - 2], r.HydrogenB);
  if (!first || !last) return {};
  for (int32_t prev = D.B, cur = last; cur != D.A;) {
    if (cur < 1 || cur > M.AtomsCount() || AtomNeighbourCount(M.AtomPtr(cur - 1)) != 2 ||
        ring.size() > size_t(M.AtomsCount()))
      return {};
    ring.push_back(cur);
    int32_t next = 0;
    for (const TNeighbour& e : M.AtomPtr(cur - 1)->NB)
      if (e.N > 0 && e.N != prev) next = e.N;
    prev = cur, cur = next;
  }
  if (ring.back() != first || ring.size() < MinRingForBothCumuleneSides) return {};
  return r;
}

// Draws the ring of a cumulated chain anew so that its ends show the InChI's sides: the
// chain straight, the ring's neighbour of one end above it, that of the other end above
// or below as the InChI's ligands want, a hydrogen atom of an end on the other side, and
// the rest of the ring on a circular arc that leaves the chain inside. False, the drawing
// unchanged, where the ring is not one of its own or the arc cannot be drawn.
bool RedrawCumuleneRing(TSDFMolecule& M, const TInchiDoubleBond& D) {
  const TCumuleneRing r = LoneCumuleneRing(M, D);
  const std::vector<int32_t>& ring = r.Atoms;
  if (ring.empty()) return false;
  const TAtom* a = M.AtomPtr(D.A - 1);
  const TAtom* inner = M.AtomPtr(ring[1] - 1);
  const double b = std::hypot(double(inner->X) - a->X, double(inner->Y) - a->Y);
  if (b <= 0) return false;
  // The ring neighbours lie on one side where the ligands do, or where both ligands are
  // hydrogens, or neither.
  const bool ringCis = D.Cis == ((D.First == r.HydrogenA) == (D.Last == r.HydrogenB));
  // Local frame: A at the origin, the chain along x.
  const size_t chain = r.Chain;
  const double length = double(chain - 1) * b, rise = b * std::sqrt(3.0) / 2;
  std::vector<std::pair<double, double>> at(ring.size());
  for (size_t i = 0; i < chain; ++i) at[i] = {double(i) * b, 0};
  const std::pair<double, double> first{-b / 2, rise}, last{length + b / 2, ringCis ? rise : -rise};
  at[chain] = last;
  at.back() = first;
  // The arc from First to Last over the path's chords, to the left of First->Last.
  const size_t chords = ring.size() - chain - 1;
  const double cx = last.first - first.first, cy = last.second - first.second;
  const double c = std::hypot(cx, cy);
  if (double(chords) * b <= c * 1.01) return false;
  const double pi = std::acos(-1.0);
  double lo = 1e-6, hi = 2 * pi - 1e-6;
  for (int32_t k = 0; k < 100; ++k) {
    const double t = (lo + hi) / 2;
    (c * std::sin(t / (2 * double(chords))) / std::sin(t / 2) < b ? lo : hi) = t;
  }
  const double t = (lo + hi) / 2, radius = c / (2 * std::sin(t / 2));
  const double nx = -cy / c, ny = cx / c; // the left normal
  const double ox = (first.first + last.first) / 2 - nx * radius * std::cos(t / 2),
               oy = (first.second + last.second) / 2 - ny * radius * std::cos(t / 2);
  const double start = std::atan2(first.second - oy, first.first - ox);
  // The direction whose middle point lies to the left of the chord.
  const double mid = start + t / 2;
  const double dir = (ox + radius * std::cos(mid) - first.first) * nx +
                                 (oy + radius * std::sin(mid) - first.second) * ny >
                             0
                         ? 1.0
                         : -1.0;
  for (size_t k = 1; k < chords; ++k) {
    const double angle = start + dir * t * double(k) / double(chords);
    // The path runs from Last (index chain) to First (the last index).
    at[ring.size() - 1 - k] = {ox + radius * std::cos(angle), oy + radius * std::sin(angle)};
  }
  // Into the drawing's frame: A stays, the chain keeps its direction.
  const double ux = (inner->X - a->X) / b, uy = (inner->Y - a->Y) / b;
  const double ax = a->X, ay = a->Y;
  auto place = [&](int32_t N, double X, double Y) {
    TAtom* p = M.AtomPtr(N - 1);
    p->X = TrueRound(ax + X * ux - Y * uy);
    p->Y = TrueRound(ay + X * uy + Y * ux);
  };
  for (size_t i = 0; i < ring.size(); ++i) place(ring[i], at[i].first, at[i].second);
  if (r.HydrogenA) place(r.HydrogenA, first.first, -first.second);
  if (r.HydrogenB) place(r.HydrogenB, last.first, -last.second);
  return true;
}

// A cumulated chain whose ends the drawing cannot show on the sides the InChI gives (a
// chain in a ring of ten or eleven atoms, whose far end cannot be mirrored alone) would be
// stored as the other isomer. A ring of its own of twelve atoms or more is drawn anew to
// show them; otherwise the chain's first bond is drawn "either". True when one was.
bool MarkMisdrawnCumulenes(TSDFMolecule& M, const TInchiDoubleBonds& Decided) {
  bool marked = false;
  for (const TInchiDoubleBond& d : Decided) {
    if (M.GetBond(d.A, d.B) != 0) continue;
    const int32_t s1 = SideOfLine(&M, d.A, d.B, d.First), s2 = SideOfLine(&M, d.A, d.B, d.Last);
    if (s1 != 0 && s2 != 0 && (s1 == s2) == d.Cis) continue;
    std::vector<std::pair<int32_t, int32_t>> drawn;
    for (int32_t i = 0; i < M.AtomsCount(); ++i) drawn.emplace_back(M.AtomPtr(i)->X, M.AtomPtr(i)->Y);
    if (RedrawCumuleneRing(M, d) && DrawnAsDecided(M, Decided)) continue;
    for (int32_t i = 0; i < M.AtomsCount(); ++i) {
      M.AtomPtr(i)->X = drawn[size_t(i)].first;
      M.AtomPtr(i)->Y = drawn[size_t(i)].second;
    }
    if (const int32_t inner = DoubleBondPartner(&M, d.A, 0)) {
      M.SetBond(d.A, inner, MakeBondCode(EitherStereoDigit, BondOrderCode(M.GetBond(d.A, inner))), true);
      marked = true;
    }
  }
  return marked;
}

} // namespace

std::unique_ptr<TSDFMolecule> InchiOutputToMolecule(const inchi_OutputStruct& Out,
                                                    TMassCalculator& Calc, std::u16string& Message) {
  auto m = std::make_unique<TSDFMolecule>();
  const int32_t n = Out.atom ? Out.num_atoms : 0;
  for (int32_t i = 0; i < n; ++i) {
    const char* el = Out.atom[i].elname;
    m->AddAtom(PadAtomName(plat::AnsiToWide(std::string(el, strnlen(el, 2)))));
  }
  for (int32_t i = 1; i <= n; ++i) {
    const inchi_Atom& src = Out.atom[i - 1];
    TAtom* a = m->AtomPtr(i - 1);
    a->Xr = float(src.x), a->Yr = float(src.y), a->Zr = float(-src.z);
    if (src.isotopic_mass != 0) {
      if (src.isotopic_mass > 9899) {
        Calc.SetFormula(TrimStr(a->Name));
        a->Isotope = Calc.GetNominalMass() + src.isotopic_mass - IsotopicShiftFlag;
      } else {
        a->Isotope = src.isotopic_mass;
      }
    }
    a->RadicalType = RadicalType(src.radical);
    a->Charge = src.charge;
    static const std::u16string_view isoH[] = {u"H ", u"D ", u"T "};
    for (int32_t k = 1; k <= HydrogenIsotopes; ++k)
      if (src.num_iso_H[k] > 0) AddTerminalAtomsAround(m.get(), i, src.num_iso_H[k], isoH[k - 1]);
    const int32_t bonds = std::min<int32_t>(src.num_bonds, MaxBondsPerAtom);
    for (int32_t k = 0; k < bonds; ++k) {
      if (k >= MaxNeighbours) {
        if (Message.empty()) Message = TooManyNeighbours;
        break;
      }
      const int32_t other = src.neighbor[k] + 1;
      if (other >= 1 && other <= n) m->SetBond(i, other, BondCode(src.bond_type[k]), true);
    }
  }
  for (int32_t i = 1; i <= n; ++i) {
    const inchi_Atom& src = Out.atom[i - 1];
    TAtom* a = m->AtomPtr(i - 1);
    if (src.num_iso_H[0] == -1) {
      m->CorrectAtomNh(i);
    } else {
      a->nH = uint8_t(std::max<int32_t>(src.num_iso_H[0], 0));
      if (a->nH != HydrogensToNextValence(a) && IsNonMetalSymbol(a->Name))
        a->Valence = ChargeAdjustedValence(a, true) + 1;
    }
    if (IsMetalAtom(a) && a->nH > 0) AddTerminalAtomsAround(m.get(), i, a->nH, u"H ");
  }
  if (m->AtomsCount() == 0) return nullptr;
  m->AddChargedO();
  LayoutMoleculeWithoutCoords(m.get());
  const TInchiDoubleBonds decided = Apply0DStereo(*m, Out);
  m->MakeRingBonds(false, false);
  RedrawUnreadableDoubleBonds(*m, decided);
  if (MarkMisdrawnCumulenes(*m, decided)) {
    if (!Message.empty()) Message += u"; ";
    Message += CumuleneDrawnEither;
  }
  MarkUndefinedDoubleBonds(*m, decided);
  m->RefreshSDF({});
  return m;
}

bool InchiWriteMolFile(TSDFMolecule& Mol, const std::u16string& FileName) {
  TTextFile f;
  if (!AssignTextFileName(f, FileName)) return false;
  f.Rewrite();
  if (f.IOResult() != ioOk) return false;
  Mol.Write(f, false, {});
  const bool written = f.IOResult() == ioOk;
  f.Close();
  return written && f.IOResult() == ioOk;
}

std::unique_ptr<TSDFMolecule> TINChI_DLL::StructForInchi(const std::u16string& Inchi) {
  LastMessage.clear();
  LastAuxInfo.clear();
  if (!GetStructFromInchi) return nullptr;
  std::unique_ptr<TSDFMolecule> mol;
  inchi_OutputStruct out{};
  bool called = false;
  try {
    std::u16string text;
    for (char16_t c : Inchi)
      if (c < 1 || c > 31) text += c;
    std::string ansi = plat::WideToAnsi(TrimStr(text));
    std::string options;
    inchi_InputINCHI in{ansi.data(), options.data()};
    if (!plat::Guarded([&] { GetStructFromInchi(&in, &out); })) throw EFail(u"");
    called = true;
    LastINChI = Inchi;
    LastMessage = FromLibText(out.szMessage);
    LastLog = FromLibText(out.szLog);
    mol = InchiOutputToMolecule(out, *Calculator, LastMessage);
  } catch (const std::exception&) {
    mol.reset();
    LastMessage = InchiStructExceptionText(LastMessage);
  }
  if (called && FreeStructFromInchi) plat::Guarded([&] { FreeStructFromInchi(&out); });
  return mol;
}

bool TINChI_DLL::GetStructforINCHI(const std::u16string& Inchi, const std::u16string& MolFileName) {
  std::unique_ptr<TSDFMolecule> mol = StructForInchi(Inchi);
  if (!mol || !InchiWriteMolFileHook) return false;
  try {
    return InchiWriteMolFileHook(*mol, MolFileName);
  } catch (const std::exception&) {
    LastMessage = InchiStructExceptionText(LastMessage);
    return false;
  }
}

std::unique_ptr<TSDFMolecule> TInchiHandler::GetStructureByInchi(const std::u16string& Inchi) {
  // Claimed by creating it, so no other process can slip in a file of its own.
  const std::u16string file = UniqueTempFileName(u"ZYX", u"TMP");
  if (file.empty()) return nullptr;
  bool ok = false;
  {
    TNamedLockGuard lock(InchiLockName);
    if (DLL) ok = DLL->GetStructforINCHI(Inchi, file);
  }
  std::unique_ptr<TSDFMolecule> mol;
  if (ok) {
    try {
      std::unique_ptr<TMolecule> m = InchiReadMolFile(file);
      if (auto* sdf = dynamic_cast<TSDFMolecule*>(m.get())) {
        m.release();
        mol.reset(sdf);
      }
    } catch (const EFail&) {
      mol.reset();
    }
  }
  plat::DeleteFileAt(file);
  return mol;
}
