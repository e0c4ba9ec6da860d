/*
 * Ranks the ligands around a stereo atom or double bond in the manner of the CIP sequence rules.
 * CreateAndCollectSubcodes roots a tree of TCodeElement nodes at an atom, and the tree grows
 * lazily as TCodeElements compares siblings. Unique then settles the order, falling back on
 * isotopes and on secondary E/Z and r/s descriptors when the trees tie. Those descriptors are
 * found by using the molecule's atom marks as scratch space and by re-rooting the tree at an inner
 * node. Comparisons return a negative value when the first argument ranks ahead, and they depend
 * on flags in the shared TGlobalStereoParams, which are switched for a scope and then restored.
 */
#include "chemcalc/stereo.h"

#include <algorithm>
#include <cmath>

#include "chemcalc/stereogeom.h"
#include "core/zyxreg.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"
#include "molecule/threadobjects.h"

// ---- Parameters and options ----

TGlobalStereoParams& GetGlobalStereoParams() {
  // Nodes keep the address of this object and hand it to their children, so one tree works with
  // one set of flags.
  return ThreadParamObject<TGlobalStereoParams>(u"stereo.GlobalStereoParams");
}

TStereoOptions& GetStereoOptions() {
  return ThreadParamObject<TStereoOptions>(u"stereo.StereoOptions");
}

void TStereoOptions::SetDefault() {
  DirectedStereo = TDirectedStereo::dsThinEndOnly;
  MarkPotentialChiral = false;
  MarkBadStereo = false;
}

// Two booleans in the registry encode three states. The current values serve as defaults, and
// "DirectedStereo" wins if both are set.
void TStereoOptions::ReadIni() {
  const std::u16string_view k = StereoOptionsRegKey;
  bool both = MakerRegReadBoolDef(k, u"DirectedStereo", DirectedStereo == TDirectedStereo::dsBothEnds);
  bool thin =
      MakerRegReadBoolDef(k, u"ThinEndOnly", DirectedStereo == TDirectedStereo::dsThinEndOnly);
  DirectedStereo = both   ? TDirectedStereo::dsBothEnds
                   : thin ? TDirectedStereo::dsThinEndOnly
                          : TDirectedStereo::dsIgnore;
  MarkPotentialChiral = MakerRegReadBoolDef(k, u"MarkPotentialChiral", MarkPotentialChiral);
  MarkBadStereo = MakerRegReadBoolDef(k, u"MarkBadStereo", MarkBadStereo);
}

// dsIgnore has no key of its own: both booleans are written as false, which ReadIni turns back
// into dsIgnore.
void TStereoOptions::WriteIni() const {
  const std::u16string_view k = StereoOptionsRegKey;
  MakerRegWriteBool(k, u"DirectedStereo", DirectedStereo == TDirectedStereo::dsBothEnds);
  MakerRegWriteBool(k, u"ThinEndOnly", DirectedStereo == TDirectedStereo::dsThinEndOnly);
  MakerRegWriteBool(k, u"MarkPotentialChiral", MarkPotentialChiral);
  MakerRegWriteBool(k, u"MarkBadStereo", MarkBadStereo);
}

namespace {
// These bits are the exchange format of GetAsFlags and SetByFlags, so both must change together.
// Thin-end-only with marked bad stereo gives 8 + 4 = 12.
constexpr int32_t sfBothEnds = 1, sfMarkPotentialChiral = 2, sfMarkBadStereo = 4,
                  sfThinEndOnly = 8;
} // namespace

int32_t TStereoOptions::GetAsFlags() const {
  int32_t f = 0;
  if (DirectedStereo == TDirectedStereo::dsBothEnds) f |= sfBothEnds;
  if (MarkPotentialChiral) f |= sfMarkPotentialChiral;
  if (MarkBadStereo) f |= sfMarkBadStereo;
  if (DirectedStereo == TDirectedStereo::dsThinEndOnly) f |= sfThinEndOnly;
  return f;
}

// If both direction bits are set, both ends wins; if neither is, the result is dsIgnore. Other
// unknown bits are ignored.
void TStereoOptions::SetByFlags(int32_t Flags) {
  DirectedStereo = (Flags & sfBothEnds)      ? TDirectedStereo::dsBothEnds
                   : (Flags & sfThinEndOnly) ? TDirectedStereo::dsThinEndOnly
                                             : TDirectedStereo::dsIgnore;
  MarkPotentialChiral = (Flags & sfMarkPotentialChiral) != 0;
  MarkBadStereo = (Flags & sfMarkBadStereo) != 0;
}

// ---- Tree growth switch ----

namespace {
// Per thread: trees of different threads never share it.
thread_local bool GrowthOn = true;


// Phantom nodes have NCurr 0, which is no valid atom, and so they read as unmarked.
int32_t Mark3(const TMolecule* M, int32_t N) {
  const TAtom* a = StereoAtomAt(M, N);
  return a ? a->Reserved[2] : 0;
}
} // namespace

// Atom numbers here start at 1 and AtomPtr starts at 0. Null comes back for a missing molecule or
// a number out of range, and callers use that as their range check.
const TAtom* StereoAtomAt(const TMolecule* M, int32_t N) {
  return M && N >= 1 && N <= M->AtomsCount() ? M->AtomPtr(N - 1) : nullptr;
}

int32_t StereoBondCode(const TMolecule* M, int32_t A, int32_t B) { return M ? M->GetBond(A, B) : 0; }

// Saves the previous state instead of assuming true, so nested guards work: the inner one leaves
// growth off until the outer one ends.
TTreeGrowthOff::TTreeGrowthOff() : FSaved(GrowthOn) { GrowthOn = false; }
TTreeGrowthOff::~TTreeGrowthOff() { GrowthOn = FSaved; }
bool TreeGrowthEnabled() { return GrowthOn; }

// Hydrogen and its isotopes take ranks 0 to 3, and other elements start above 10, so carbon is 16.
// An unknown symbol gives -1 and ranks below everything.
int32_t ElementRank(std::u16string_view Name) {
  if (Name == u"h ") return 0;
  if (Name == u"H ") return 1;
  if (Name == u"D ") return 2;
  if (Name == u"T ") return 3;
  // Atomic numbers: the table places D and T after the last element.
  int32_t n = ElementNumberOfSymbol(Name, false);
  return n > 0 ? 10 + n : -1;
}

namespace {
// The value of a node beside an averaged duplicate: its atomic number.
double ElementValue(const TCodeElement* E) {
  // Brings a plain node onto the same scale as the averaged one: carbon is 16 - 10 = 6, and H, D
  // and T all count as 1.
  if (E->IsAromaPhantom()) return E->APhValue;
  int32_t r = ElementRank(E->Name);
  return r >= 10 ? r - 10 : r >= 1 ? 1 : 0;
}
} // namespace

// ---- Alternating bonds ----

TRearrangableBonds::TRearrangableBonds(TMolecule* M) : InMolecule(M) {
  // One extra row and column let atom numbers index directly from 1. A cache entry of 0 means not
  // searched yet.
  FN = M ? M->AtomsCount() : 0;
  FCache.assign(size_t(FN + 1) * size_t(FN + 1), 0);
  FValidAtoms.assign(FN + 1, false);
  for (int32_t i = 1; i <= FN; ++i)
    FValidAtoms[i] = M->CheckConnections(i, 2) > 0 && M->CheckConnections(i, 1) > 0;
}

// The answer is kept as 1 for yes and 2 for no, and stored for both directions since a bond has
// none. Answers are never refreshed, so the bonds must not change while this object is in use.
bool TRearrangableBonds::IsAlternatingBond(int32_t N1, int32_t N2) {
  if (N1 < 1 || N2 < 1 || N1 > FN || N2 > FN) return false;
  int8_t& c = FCache[size_t(N1) * (FN + 1) + N2];
  if (c == 0) {
    c = Search(N1, N2) ? 1 : 2;
    FCache[size_t(N2) * (FN + 1) + N1] = c;
  }
  return c == 1;
}

bool TRearrangableBonds::HasAlternatingBond(int32_t N) {
  const TAtom* a = StereoAtomAt(InMolecule, N);
  if (!a) return false;
  for (const TNeighbour& e : a->NB)
    if (e.N > 0 && IsAlternatingBond(N, e.N)) return true;
  return false;
}

namespace {
// 1 double, 0 single, -1 a bond that cannot alternate (order digits 1 and 2 only).
int32_t AlternationKind(int32_t Code) {
  int32_t d = BondOrderCode(Code);
  if (Code <= 0 || BondStereoKind(Code) == bsQuadruple) return -1;
  return d == bcRingDouble ? 1 : d == bcRingSingle ? 0 : -1;
}
} // namespace

// Grows two fronts of paths, one from each end of the bond, whose bonds alternate between single
// and double. The bond alternates if a front enters an atom that the other front has already
// entered over the same kind of bond. In a benzene ring with bond 1=2, the front from atom 1
// visits 6, 5, 4 and 3 and reaches 2 in the fifth round.
bool TRearrangableBonds::Search(int32_t N1, int32_t N2) {
  const TAtom* a1 = StereoAtomAt(InMolecule, N1);
  int32_t slot = GetNeighNum(a1, N2);
  if (slot == 0) return false;
  int32_t j = AlternationKind(a1->NB[slot - 1].Conn);
  if (j < 0 || !FValidAtoms[N1] || !FValidAtoms[N2]) return false;
  // Branches[f][kind][atom] says that front f has entered the atom over that kind of bond. It is a
  // member reused by every search and must be cleared first.
  for (auto& f : Branches)
    for (auto& k : f) k.assign(FN + 1, false);
  // Each end is also entered as if reached over the opposite kind of bond by its own front. This
  // is what lets the other front succeed when it has gone all the way round a ring.
  Branches[0][j][N2] = true;
  Branches[0][1 - j][N1] = true;
  Branches[1][j][N1] = true;
  Branches[1][1 - j][N2] = true;
  CurStepAtoms[0] = {N1};
  CurStepAtoms[1] = {N2};
  int32_t kind = 1 - j;
  for (;;) {
    bool grown[2] = {false, false};
    for (int32_t f = 0; f < 2; ++f) {
      NextStepAtoms[f].clear();
      for (int32_t a : CurStepAtoms[f])
        for (const TNeighbour& e : StereoAtomAt(InMolecule, a)->NB) {
          if (e.N < 1 || e.N > FN || AlternationKind(e.Conn) != kind || !FValidAtoms[e.N]) continue;
          if (Branches[1 - f][kind][e.N]) return true;
          if (!Branches[f][kind][e.N]) {
            Branches[f][kind][e.N] = true;
            NextStepAtoms[f].push_back(e.N);
            grown[f] = true;
          }
        }
    }
    // Each front can enter an atom at most once per bond kind, so growth must run out and the loop
    // ends. One stalled front is enough to give up.
    if (!grown[0] || !grown[1]) return false;
    std::swap(CurStepAtoms, NextStepAtoms);
    kind = 1 - kind;
  }
}

// ---- Nodes ----

TCodeElement::~TCodeElement() = default;

TGlobalStereoParams* TCodeElement::Params() {
  if (!fParams) fParams = &GetGlobalStereoParams();
  return fParams;
}

// Climbs to the root of the whole tree, not to the direct parent; the root returns itself.
TCodeElement* TCodeElement::GetParent() {
  TCodeElement* e = this;
  while (e->Parent) e = e->Parent;
  return e;
}

// Returns the ancestor directly below the root, which is the ligand this node belongs to, or null
// for the root itself.
TCodeElement* TCodeElement::GetPredParent() {
  TCodeElement* e = this;
  if (!e->Parent) return nullptr;
  while (e->Parent->Parent) e = e->Parent;
  return e;
}

// Counts the steps up to the root. Deepth can differ, because a ring-closing phantom carries the
// depth of the earlier visit.
int32_t TCodeElement::GetRealDeepth() const {
  int32_t n = 0;
  for (const TCodeElement* e = Parent; e; e = e->Parent) ++n;
  return n;
}

// The table lives at the root so that all nodes share its cached searches. A node must therefore
// be linked to its parent before it asks.
TRearrangableBonds* TCodeElement::RearrangableBonds() {
  TCodeElement* r = GetParent();
  if (!r->FRearrangableBonds) r->FRearrangableBonds = std::make_unique<TRearrangableBonds>(InMolecule);
  return r->FRearrangableBonds.get();
}

// Copes with a leaf that has no collection, but Sub does not, so loops over Sub must be bounded by
// SubCount.
int32_t TCodeElement::SubCount() const { return SubCodes ? SubCodes->Count() : 0; }
TCodeElement* TCodeElement::Sub(int32_t I) const { return SubCodes->At(I); }

int32_t TCodeElement::GetSteroidNumber() const { return InMolecule ? Mark3(InMolecule, NCurr) : 0; }

bool TCodeElement::Equal(const TCodeElement* E) const {
  return E && E->Name == Name && E->NPrev == NPrev && E->NCurr == NCurr && E->Deepth == Deepth;
}

// A node is expanded at most once, never at depth 10 or beyond, and not while a TTreeGrowthOff
// guard is alive on this thread.
bool TCodeElement::CanDoNextStep() const {
  return DoNextStep && SubCount() == 0 && Deepth < 10 && GrowthOn;
}

// The caller owns the returned node until AddSubCode takes it over. Parent, Deepth and WasThere
// are still unset at this point.
TCodeElement* TCodeElement::NewChild(std::u16string_view AName, int32_t ANPrev, int32_t ANCurr) {
  auto* e = new TCodeElement;
  e->InMolecule = InMolecule;
  e->fParams = fParams;
  e->Name = AName;
  e->NPrev = ANPrev;
  e->NCurr = ANCurr;
  return e;
}

// Builds the root and its first sphere; deeper spheres appear as nodes are added and compared. An
// invalid atom gives a nameless root without sub-codes, not null.
std::unique_ptr<TCodeElement> TCodeElement::CreateAndCollectSubcodes(TMolecule* Molecule,
                                                                     bool OnlySingleBonds,
                                                                     bool AddHydrogens,
                                                                     int32_t Atom) {
  auto root = std::make_unique<TCodeElement>();
  root->InMolecule = Molecule;
  root->Params();
  const TAtom* a = StereoAtomAt(Molecule, Atom);
  if (!a) return root;
  root->Name = a->Name;
  root->NCurr = Atom;
  // WasThere holds depth plus one for the atoms on the path from the root, so 0 can mean not
  // visited: 1 for the root atom, 2 for its neighbours.
  root->WasThere.assign(Molecule->AtomsCount() + 1, 0);
  root->WasThere[Atom] = 1;
  for (const TNeighbour& e : a->NB) {
    const TAtom* b = StereoAtomAt(Molecule, e.N);
    if (!b) continue;
    int32_t d = BondOrderCode(e.Conn);
    if (d == bcRingSpecial || d == bcSpecial) continue;
    if (OnlySingleBonds && BondMultiplicity(e.Conn) != 1) continue;
    TCodeElement* s = root->NewChild(b->Name, Atom, e.N);
    s->WasThere = root->WasThere;
    s->WasThere[e.N] = 2;
    root->AddSubCode(s);
  }
  if (AddHydrogens)
    for (int32_t h = 0; h < a->nH; ++h) root->AddSubH();
  return root;
}

// Takes ownership at once, so the node is freed if anything fails before the insertion.
void TCodeElement::AddSubCode(TCodeElement* Sub) {
  std::unique_ptr<TCodeElement> hold(Sub);
  if (!SubCodes) SubCodes = std::make_unique<TCodeElements>(Params());
  // Real atoms and hydrogens lie one sphere below this node. A phantom keeps a depth it was given;
  // otherwise it takes the recorded value of the atom it hangs on.
  if (Sub->DoNextStep || Sub->Name == u"H ") Sub->Deepth = Deepth + 1;
  else if (Sub->Deepth == 0)
    Sub->Deepth = Sub->NPrev >= 0 && Sub->NPrev < int32_t(WasThere.size()) ? WasThere[Sub->NPrev]
                                                                            : Deepth + 1;
  if (Sub->Name == u"H ") Sub->DoNextStep = false;
  Sub->Parent = this;
  // A first child has no sibling to be compared with, so it is expanded here, while CompareNodes
  // expands the others on demand. Deepth and Parent have to be set already, since BuildSubCodes
  // reads the depth and climbs to the root.
  if (SubCodes->Count() == 0 && Sub->DoNextStep) Sub->BuildSubCodes();
  SubCodes->Insert(hold.release());
  ++GetParent()->Count;
}

// A nonzero ADepth is kept as the node's depth, and 0 lets AddSubCode derive one. NCurr 0 and
// DoNextStep false make it a leaf that stands for no atom of its own.
void TCodeElement::AddSubPhantom(std::u16string_view AName, int32_t ANPrev, int32_t ADepth) {
  TCodeElement* s = NewChild(AName, ANPrev, 0);
  s->DoNextStep = false;
  if (ADepth != 0) s->Deepth = ADepth;
  AddSubCode(s);
}

void TCodeElement::AddSubH() {
  TCodeElement* s = NewChild(u"H ", NCurr, 0);
  s->DoNextStep = false;
  AddSubCode(s);
}

// Adds the next sphere: phantoms for multiple bonds, implicit hydrogens, then the neighbours other
// than the one it came from. It does nothing when the node is already expanded or may not grow.
void TCodeElement::BuildSubCodes() {
  if (!CanDoNextStep()) return;
  const TAtom* a = StereoAtomAt(InMolecule, NCurr);
  if (!a) return;
  TRearrangableBonds* rb = RearrangableBonds();
  if (rb->HasAlternatingBond(NCurr)) AddAromaPhantom(NCurr);
  auto duplicates = [&](const TNeighbour& e, const TAtom* b) {
    int32_t m = BondMultiplicity(e.Conn);
    // A double bond adds one duplicate of the partner and a triple bond two. An alternating double
    // bond adds none, because AddAromaPhantom has already put one averaged node there for the
    // atom.
    if (m == 2 && !rb->IsAlternatingBond(NCurr, e.N)) AddSubPhantom(b->Name, NCurr, 0);
    else if (m == 3) {
      AddSubPhantom(b->Name, NCurr, 0);
      AddSubPhantom(b->Name, NCurr, 0);
    }
  };
  // The bond back to the previous atom gives duplicates too, except when that atom is the root.
  if (GetParent()->NCurr != NPrev) {
    int32_t slot = GetNeighNum(a, NPrev);
    if (slot > 0) duplicates(a->NB[slot - 1], StereoAtomAt(InMolecule, NPrev));
  }
  for (int32_t h = 0; h < a->nH; ++h) AddSubH();
  for (const TNeighbour& e : a->NB) {
    const TAtom* b = StereoAtomAt(InMolecule, e.N);
    if (!b || e.N == NPrev) continue;
    duplicates(e, b);
    // The atom is already on this path, so a ring closes. A phantom with the depth of the first
    // visit ends the branch, which would otherwise run round the ring again.
    if (WasThere[e.N] > 0) {
      AddSubPhantom(b->Name, NCurr, WasThere[e.N]);
    } else {
      TCodeElement* s = NewChild(b->Name, NCurr, e.N);
      s->WasThere = WasThere;
      // The child itself will be at Deepth + 1, and the table stores depth plus one. Each child
      // has its own copy, so sibling branches may visit the same atom.
      s->WasThere[e.N] = Deepth + 2;
      AddSubCode(s);
    }
  }
}

// Stands in for the double bond that could lie towards any of the alternating neighbours. If these
// are all the same element a normal phantom will do; otherwise the node carries the mean atomic
// number, such as (6 + 7) / 2 = 6.5 for carbon and nitrogen.
void TCodeElement::AddAromaPhantom(int32_t Atom) {
  const TAtom* a = StereoAtomAt(InMolecule, Atom);
  if (!a) return;
  struct TAPhItem {
    std::u16string Name;
    int32_t Ind;
  };
  std::vector<TAPhItem> items;
  TRearrangableBonds* rb = RearrangableBonds();
  for (const TNeighbour& e : a->NB) {
    const TAtom* b = StereoAtomAt(InMolecule, e.N);
    if (b && rb->IsAlternatingBond(Atom, e.N))
      items.push_back({b->Name, ElementNumberOfSymbol(b->Name, false)});
  }
  if (items.empty()) return;
  // Sorting makes the combined name independent of the order of neighbours in the molecule, so
  // carbon and nitrogen always give "cn".
  std::stable_sort(items.begin(), items.end(),
                   [](const TAPhItem& x, const TAPhItem& y) { return x.Ind < y.Ind; });
  if (std::all_of(items.begin(), items.end(),
                  [&](const TAPhItem& x) { return x.Name == items[0].Name; })) {
    AddSubPhantom(items[0].Name, Atom, 0);
    return;
  }
  TCodeElement* s = NewChild(u"", Atom, 0);
  s->DoNextStep = false;
  double sum = 0;
  for (const TAPhItem& x : items) {
    sum += x.Ind;
    for (char16_t c : x.Name)
      if (c > u' ') s->APhName += (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  }
  s->APhValue = sum / double(items.size());
  AddSubCode(s);
}

// Counts the levels already built below this node; a leaf gives 0.
int32_t TCodeElement::MaxDeepth() const {
  int32_t m = -1;
  for (int32_t i = 0; i < SubCount(); ++i) m = std::max(m, Sub(i)->MaxDeepth());
  return m + 1;
}

// True when no branch can grow further. A leaf that could still be expanded counts as not
// finished.
bool TCodeElement::EndReached() const {
  if (!DoNextStep || Deepth >= 10) return true;
  if (SubCount() == 0) return false;
  for (int32_t i = 0; i < SubCount(); ++i)
    if (!Sub(i)->EndReached()) return false;
  return true;
}

// Tells whether two trees run into the same bond, in either direction. Failing that, every
// unfinished child of A needs an unfinished child of B for which the same holds, so swapping A and
// B may change the answer.
bool TCodeElement::PassThroughCommonBond(TCodeElement* A, TCodeElement* B) {
  if (A->NCurr != 0 && ((A->NPrev == B->NPrev && A->NCurr == B->NCurr) ||
                        (A->NPrev == B->NCurr && A->NCurr == B->NPrev)))
    return true;
  if (A->SubCount() == 0 || B->SubCount() == 0 || A->EndReached() || B->EndReached()) return false;
  for (int32_t i = 0; i < A->SubCount(); ++i) {
    TCodeElement* a = A->Sub(i);
    if (a->EndReached()) continue;
    bool found = false;
    for (int32_t j = 0; j < B->SubCount() && !found; ++j)
      found = !B->Sub(j)->EndReached() && PassThroughCommonBond(a, B->Sub(j));
    if (!found) return false;
  }
  return true;
}

// ---- Comparisons ----

namespace {
using TNodes = std::vector<TCodeElement*>;

TNodes NodesOf(const TCodeElements* L) {
  TNodes r;
  if (L)
    for (int32_t i = 0; i < L->Count(); ++i) r.push_back(const_cast<TCodeElements*>(L)->At(i));
  return r;
}

enum TCompareMode { cmQuick = 1, cmFull = 2, cmIsotope = 3 };

// The heavier isotope ranks ahead. Phantoms and implicit hydrogens have no atom to ask and count
// as equal.
int32_t IsotopeCompare(TCodeElement* A, TCodeElement* B) {
  if (A->NCurr == 0 || B->NCurr == 0) return 0;
  int32_t ia = A->InMolecule->AtomIsotope(A->NCurr), ib = B->InMolecule->AtomIsotope(B->NCurr);
  return ia > ib ? -1 : ia < ib ? 1 : 0;
}

int32_t CompareBy(TCodeElement* A, TCodeElement* B, int32_t Mode) {
  switch (Mode) {
  case cmQuick: return TCodeElements::QuickCompare(A, B);
  case cmFull: return TCodeElements::CompareNodes(A, B);
  default: return IsotopeCompare(A, B);
  }
}

// Compares position by position and lets the first difference decide. If the common part ties, the
// longer list is better.
bool BetterThan(const TNodes& A, const TNodes& B, int32_t Mode) {
  size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    int32_t c = CompareBy(A[i], B[i], Mode);
    if (c < 0) return true;
    if (c > 0) return false;
  }
  return A.size() > B.size();
}

// A sphere's next sphere: every node's sub-codes in order; an implicit hydrogen stands for
// (valence of its atom - 1) fillers, kept in Fillers until the caller drops them.
TNodes NextSphere(const TNodes& S, std::vector<std::unique_ptr<TCodeElement>>& Fillers) {
  TNodes r;
  for (TCodeElement* e : S) {
    if (e->IsHLeaf() && StereoAtomAt(e->InMolecule, e->NPrev)) {
      // With a valence of 4, a hydrogen contributes three fillers. They have no sub-codes, so they
      // vanish in the sphere after.
      int32_t n = e->InMolecule->GetValence(e->NPrev) - 1;
      for (int32_t i = 0; i < n; ++i) {
        auto f = std::make_unique<TCodeElement>();
        f->Name = u"em";
        f->InMolecule = e->InMolecule;
        f->fParams = e->fParams;
        f->DoNextStep = false;
        r.push_back(f.get());
        Fillers.push_back(std::move(f));
      }
      continue;
    }
    for (int32_t i = 0; i < e->SubCount(); ++i) r.push_back(e->Sub(i));
  }
  return r;
}

// Sets a flag for a scope and puts the old value back on every way out, including early returns.
class TSaveFlag {
public:
  TSaveFlag(bool& F, bool Value) : FRef(F), FSaved(F) { F = Value; }
  ~TSaveFlag() { FRef = FSaved; }

private:
  bool& FRef;
  bool FSaved;
};

// Works outwards one sphere at a time. It goes deeper only when both lists tie, which also means
// equal length, so testing A alone for the end is enough once the recursion has begun.
int32_t BetterBySphereComparingThan(const TNodes& A, const TNodes& B, TGlobalStereoParams* P) {
  if (A.empty()) return 0;
  if (BetterThan(A, B, cmQuick)) return -1;
  if (BetterThan(B, A, cmQuick)) return 1;
  TSaveFlag sec(P->CheckSecStereo, false);
  std::vector<std::unique_ptr<TCodeElement>> fillers;
  TNodes na = NextSphere(A, fillers), nb = NextSphere(B, fillers);
  return BetterBySphereComparingThan(na, nb, P);
}

// A node with sub-codes ranks ahead of one without. The quick pass covers the whole sphere before
// the full pass descends, so a difference nearby always beats one further out.
int32_t SubCodesCompare(TCodeElement* A, TCodeElement* B) {
  if (A->SubCount() == 0 || B->SubCount() == 0)
    return A->SubCount() > 0 ? -1 : B->SubCount() > 0 ? 1 : 0;
  TSaveFlag sec(A->Params()->CheckSecStereo, false);
  TNodes a = NodesOf(A->SubCodes.get()), b = NodesOf(B->SubCodes.get());
  if (BetterThan(a, b, cmQuick)) return -1;
  if (BetterThan(b, a, cmQuick)) return 1;
  if (BetterThan(a, b, cmFull)) return -1;
  if (BetterThan(b, a, cmFull)) return 1;
  return 0;
}

struct TSecStringItem {
  char16_t Descr;
  int32_t Deepth;
  int64_t Pos;
};

// Numbers the positions as in a tree with four branches per node: child k gets 4 * Index + k + 1.
// The second child of the start has index 2, and its first child 9; at depth 2 the position
// becomes 9 + 16 = 25.
void CollectSecString(TCodeElement* E, int64_t Index, bool EZ, std::vector<TSecStringItem>& Items) {
  if (E->NCurr != 0) {
    char16_t c = 0;
    if (!EZ && E->SecStereo == 1) c = u's';
    if (!EZ && E->SecStereo == 2) c = u'r';
    if (EZ && E->SecStereo == 3) c = u'e';
    if (EZ && E->SecStereo == 4) c = u'z';
    if (c) Items.push_back({c, E->Deepth, Index + std::llround(std::pow(4.0, E->Deepth))});
  }
  for (int32_t k = 0; k < E->SubCount(); ++k)
    CollectSecString(E->Sub(k), (k + 1) + 4 * Index, EZ, Items);
}

// Compares direct ligands of the root only. The longer descriptor string wins; then each later
// descriptor is judged as like or unlike the first, and like ranks ahead, so "rr" beats "rs".
int32_t SecTreesCompare(TCodeElement* A, TCodeElement* B, bool EZ) {
  if (A->Deepth != 1 || B->Deepth != 1) return 0;
  std::u16string sa = A->CreateSecString(EZ), sb = B->CreateSecString(EZ);
  if (sa == sb) return 0;
  if (sa.size() != sb.size()) return sa.size() > sb.size() ? -1 : 1;
  TGlobalStereoParams* p = A->Params();
  for (size_t i = 1; i < sa.size(); ++i) {
    char16_t ca = sa[i] == sa[0] ? u'l' : u'u', cb = sb[i] == sb[0] ? u'l' : u'u';
    if (ca == cb) continue;
    if (ca == u'l') {
      p->AssignBigRS = !EZ;
      return -1;
    }
    return 1;
  }
  // The patterns agree but the strings differ, so the first letters must differ, and r ranks ahead
  // of s, or z ahead of e.
  p->AssignLittleRS = !EZ;
  bool aFirst = EZ ? sa[0] == u'z' : sa[0] == u'r';
  return aFirst ? -1 : 1;
}

int32_t SecCompare(TCodeElement* A, TCodeElement* B) {
  if (!A->Params()->CheckSecStereo) return 0;
  A->CheckSecEZ();
  B->CheckSecEZ();
  return A->SecStereo > B->SecStereo ? -1 : A->SecStereo < B->SecStereo ? 1 : 0;
}

// Compares the isotopes sphere by sphere from the node itself outwards, and calls it a tie as soon
// as either tree runs out.
int32_t IsotopesTreesCompare(TCodeElement* A, TCodeElement* B) {
  TNodes sa{A}, sb{B};
  std::vector<std::unique_ptr<TCodeElement>> fillers;
  while (!sa.empty() && !sb.empty()) {
    if (BetterThan(sa, sb, cmIsotope)) return -1;
    if (BetterThan(sb, sa, cmIsotope)) return 1;
    TNodes na = NextSphere(sa, fillers), nb = NextSphere(sb, fillers);
    sa = std::move(na);
    sb = std::move(nb);
  }
  return 0;
}
} // namespace

// Equal nodes must be allowed side by side, since the three hydrogens of a methyl group compare as
// equal and each needs its place.
TCodeElements::TCodeElements(TGlobalStereoParams* Params)
    : TCollOf<TCodeElement, TSortedColl>(4, 2), fParams(Params) {
  SetDuplicates(true);
}

int32_t TCodeElements::Compare(void* Key1, void* Key2) const {
  return CompareNodes(FromItem(Key1), FromItem(Key2));
}

// Compares two nodes by themselves, without their sub-codes. The order of the tests is the order
// of precedence, and fillers rank last.
int32_t TCodeElements::QuickCompare(TCodeElement* A, TCodeElement* B) {
  const bool ea = A->IsEmptyCode(), eb = B->IsEmptyCode();
  if (ea || eb) return ea && eb ? 0 : ea ? 1 : -1;
  TGlobalStereoParams* p = A->Params();
  const TMolecule* m = A->InMolecule;
  // In this mode the higher atom number simply wins, with H and D last, and elements or marks play
  // no part.
  if (p->CalcRelativeStereoMarkFlag) {
    auto hd = [](const TCodeElement* e) { return e->Name == u"H " || e->Name == u"D "; };
    if (!hd(A) && hd(B)) return -1;
    if (hd(A) && !hd(B)) return 1;
    return A->NCurr > B->NCurr ? -1 : A->NCurr < B->NCurr ? 1 : 0;
  }
  const int32_t ma = Mark3(m, A->NCurr), mb = Mark3(m, B->NCurr);
  // In steroid or sugar mode a marked atom outranks an unmarked one whatever the element. For
  // sugars the mark's value also comes before the element, while for steroids it only breaks ties
  // further down.
  if (p->DetectSteroidStereoFlag || p->DetectSugarStereoFlag) {
    if (ma > 0 && mb <= 0) return -1;
    if (mb > 0 && ma <= 0) return 1;
  }
  if (p->DetectSugarStereoFlag && ma != mb) return ma < mb ? -1 : 1;
  if (A->IsAromaPhantom() || B->IsAromaPhantom())
    return -CompareDoubleEps(ElementValue(A), ElementValue(B));
  const int32_t ra = ElementRank(A->Name), rb = ElementRank(B->Name);
  if (ra != rb) return ra > rb ? -1 : 1;
  auto phantom = [](const TCodeElement* e) {
    return e->NCurr == 0 && !e->DoNextStep && e->Name != u"H ";
  };
  // With this flag, the phantom closer to the root ranks ahead. ResortSubcodesBySpheres turns it
  // on only for a second attempt.
  if (p->ComparePhantomDeepthFlag && phantom(A) && phantom(B))
    return A->Deepth < B->Deepth ? -1 : A->Deepth > B->Deepth ? 1 : 0;
  if (p->DetectSteroidStereoFlag && ma != mb) return ma < mb ? -1 : 1;
  if (p->DetectCecRSStereoFlag && ma != mb) return ma > mb ? -1 : 1;
  return 0;
}

// Expands both nodes if allowed, compares them alone and then by their sub-codes. Two nodes for
// the same bond in the same direction are equal without further work.
int32_t TCodeElements::CompareNodes(TCodeElement* A, TCodeElement* B) {
  if (A->NCurr != 0 && A->NPrev == B->NPrev && A->NCurr == B->NCurr) return 0;
  A->BuildSubCodes();
  B->BuildSubCodes();
  int32_t q = QuickCompare(A, B);
  if (q != 0 || (!A->DoNextStep && !B->DoNextStep)) return q;
  int32_t r = SubCodesCompare(A, B);
  TGlobalStereoParams* p = A->Params();
  if (r == 0 && p->CheckSecStereo) {
    if (A->ContainsSuspectBonds()) SubCodesCompare(A, B);
    // Called for its effect: it fills SecStereo through CheckSecEZ, and SecTreesCompare then reads
    // those values when it builds the descriptor strings.
    SecCompare(A, B);
    r = SecTreesCompare(A, B, true);
  }
  return r;
}

// Returns true if every pair of ligands can be ranked, and may reorder them on the way. Growth
// stays off, so the ranking rests on the tree as built so far.
bool TCodeElements::Unique() {
  fParams->AssignLittleRS = false;
  fParams->AssignBigRS = false;
  TTreeGrowthOff off;
  // Tie-breaks that disagree around a cycle of three ligands would swap for ever.
  int32_t restarts = 4 * Count() * Count();
restart:
  for (int32_t i = 0; i < Count(); ++i)
    for (int32_t j = i + 1; j < Count(); ++j) {
      TCodeElement* a = At(i);
      TCodeElement* b = At(j);
      if (CompareNodes(a, b) != 0) continue;
      // RecCheckSecEZ below can come back here through RebuildTree. The flag makes that nested
      // call give up on a tie instead of starting another round.
      if (fParams->AlreadyInUnique || !b->ContainsSuspectBonds()) return false;
      if (a->MaxDeepth() > 8 && !a->EndReached() && !TCodeElement::PassThroughCommonBond(a, b))
        return false;
      // The tie-breaks run in a fixed order: isotopes, then e/z descriptors, then r/s descriptors.
      int32_t r = IsotopesTreesCompare(a, b);
      if (r == 0) {
        {
          TSaveFlag in(fParams->AlreadyInUnique, true);
          a->RecCheckSecEZ();
          b->RecCheckSecEZ();
        }
        r = SecTreesCompare(a, b, true);
        if (r == 0) r = SecTreesCompare(a, b, false);
      }
      if (r == 0) return false;
      // The later ligand ranks ahead, so the two change places. Pairs already checked may have
      // moved, hence the fresh start; four ligands allow 64 such swaps.
      if (r > 0) {
        if (--restarts < 0) return false;
        Exchange(i, j);
        goto restart;
      }
    }
  return true;
}

// Reorders sub-codes that have children of their own, by node first and then sphere by sphere;
// leaves are passed over. Phantom depths are consulted only if the comparison without them ties.
void TCodeElement::ResortSubcodesBySpheres() {
  if (!SubCodes) return;
  TGlobalStereoParams* p = Params();
  auto cmp = [&](TCodeElement* a, TCodeElement* b) {
    int32_t c = TCodeElements::QuickCompare(a, b);
    if (c == 0) c = BetterBySphereComparingThan(NodesOf(a->SubCodes.get()), NodesOf(b->SubCodes.get()), p);
    return c;
  };
  const int32_t n = SubCodes->Count();
  for (int32_t i = 0; i < n; ++i) {
    if (Sub(i)->SubCount() == 0) continue;
    for (int32_t j = i + 1; j < n; ++j) {
      if (Sub(j)->SubCount() == 0) continue;
      int32_t c;
      {
        TSaveFlag off(p->ComparePhantomDeepthFlag, false);
        c = cmp(Sub(i), Sub(j));
      }
      if (c == 0) {
        TSaveFlag on(p->ComparePhantomDeepthFlag, true);
        c = cmp(Sub(i), Sub(j));
      }
      if (c > 0) SubCodes->Exchange(i, j);
    }
  }
}

// ---- Secondary stereo ----

bool TCodeElement::ContainsSuspectBonds() {
  if (InMolecule && IsSuspectBond(InMolecule, NPrev, NCurr)) return true;
  for (int32_t i = 0; i < SubCount(); ++i)
    if (Sub(i)->ContainsSuspectBonds()) return true;
  return false;
}

void TCodeElement::CheckSecEZ() {
  // A SecStereo that is already set is kept, so repeated calls cost little.
  if (!InMolecule || SubCount() == 0 || !StereoAtomAt(InMolecule, NCurr) || SecStereo != 0) return;
  TCodeElement* s = nullptr;
  for (int32_t i = 0; i < SubCount() && !s; ++i)
    if (IsSuspectBond(InMolecule, Sub(i)->NPrev, Sub(i)->NCurr)) s = Sub(i);
  if (!s) return;
  TMolecule* m = InMolecule;
  const int32_t n1 = s->NPrev, n2 = s->NCurr;
  // The marks of the molecule serve as scratch space from here on. Whatever is changed must be
  // saved first and put back at the end.
  const int32_t m41 = m->GetAtomMark(n1, 4), m42 = m->GetAtomMark(n2, 4);
  m->SetAtomMark(n1, 4, 0);
  m->SetAtomMark(n2, 4, 0);
  TDynInt32Array marks3;
  m->StoreAtomMarkEx(3, marks3);
  m->ClearAtomMarks(3);
  // With all other marks cleared, the atom towards the root is the only marked one. In steroid
  // mode that puts it ahead of its neighbours when the double bond is judged.
  m->SetAtomMark(NPrev, 3, 100);
  TGlobalStereoParams* p = Params();
  {
    // Comparisons made in here must not start looking for secondary stereo themselves.
    TSaveFlag sec(p->CheckSecStereo, false);
    if (IsStereoDoubleBond(m, n1, n2)) {
      TSaveFlag steroid(p->DetectSteroidStereoFlag, true);
      DetectDoubleBondEZ(m, n1, n2);
    } else if (auto root = RebuildTree()) {
      TLigandsInfo li;
      li.FillFrom(root.get(), 0, m->GetY(NCurr), m->GetX(NCurr));
      int32_t sign = li.GetSign();
      // 1 and 2 are the codes that CollectSecString later writes as s and r; 0 leaves the centre
      // undecided.
      m->SetAtomMark(n1, 4, sign > 0 ? 1 : sign < 0 ? 2 : 0);
    }
  }
  // Has to be read before the old marks go back, as n1 carries the result.
  SecStereo = m->GetAtomMark(n1, 4);
  m->ReStoreAtomMarkEx(3, marks3);
  m->SetAtomMark(n1, 4, m41);
  m->SetAtomMark(n2, 4, m42);
}

void TCodeElement::RecCheckSecEZ() {
  CheckSecEZ();
  for (int32_t i = 0; i < SubCount(); ++i) Sub(i)->RecCheckSecEZ();
}

// Appends the copied sub-codes at the end instead of inserting them by rank, so the copy keeps the
// order already settled. The bond table and the node count are not carried over.
std::unique_ptr<TCodeElement> TCodeElement::CopyTree(TCodeElement* NewParent) const {
  auto c = std::make_unique<TCodeElement>();
  c->InMolecule = InMolecule;
  c->fParams = fParams;
  c->Lig = Lig;
  c->Name = Name;
  c->NPrev = NPrev;
  c->NCurr = NCurr;
  c->Deepth = Deepth;
  c->SecStereo = SecStereo;
  c->DoNextStep = DoNextStep;
  c->WasThere = WasThere;
  c->Parent = NewParent;
  c->APhName = APhName;
  c->APhValue = APhValue;
  if (SubCodes) {
    c->SubCodes = std::make_unique<TCodeElements>(SubCodes->fParams);
    for (int32_t i = 0; i < SubCount(); ++i)
      c->SubCodes->AtInsert(c->SubCodes->Count(), Sub(i)->CopyTree(c.get()).release());
  }
  return c;
}

// Builds a copy of the tree with this node as the root, turning the chain of ancestors into one
// more branch. It returns null for a root, for a node without sub-codes or when its sub-codes
// cannot be ranked. The original tree keeps its nodes, though Unique may have reordered them.
std::unique_ptr<TCodeElement> TCodeElement::RebuildTree() {
  if (!Parent || !SubCodes || !SubCodes->Unique()) return nullptr;
  // The insertions below compare nodes, and CompareNodes would otherwise expand them in the
  // half-built tree.
  TTreeGrowthOff off;
  std::vector<TCodeElement*> path; // root .. this
  for (TCodeElement* e = this; e; e = e->Parent) path.insert(path.begin(), e);
  const int32_t depthOfThis = int32_t(path.size()) - 1;
  std::unique_ptr<TCodeElement> above; // the new node of the previous ancestor
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    TCodeElement* anc = path[k];
    TCodeElement* next = path[k + 1];
    if (!anc->SubCodes || anc->SubCodes->IndexOf(next) < 0) return nullptr;
    auto n = std::make_unique<TCodeElement>();
    n->InMolecule = InMolecule;
    n->fParams = fParams;
    n->Name = anc->Name;
    n->NCurr = anc->NCurr;
    // The direction is reversed: the former child on the path is now the node one comes from.
    // Depths turn round as well, so for a node at depth 2 the old root gets 2 and the ancestor
    // between them 1.
    n->NPrev = next->NCurr;
    n->Deepth = depthOfThis - int32_t(k);
    n->DoNextStep = anc->DoNextStep;
    n->WasThere = anc->WasThere;
    n->SubCodes = std::make_unique<TCodeElements>(Params());
    // The branch leading back to this node is left out, since it is where the new root lies.
    for (int32_t i = 0; i < anc->SubCount(); ++i)
      if (anc->Sub(i) != next)
        n->SubCodes->AtInsert(n->SubCodes->Count(), anc->Sub(i)->CopyTree(n.get()).release());
    if (above) {
      above->Parent = n.get();
      n->SubCodes->Insert(above.release());
    }
    above = std::move(n);
  }
  auto r = CopyTree(nullptr);
  r->FRearrangableBonds.reset();
  if (above) {
    above->Parent = r.get();
    r->SubCodes->Insert(above.release());
  }
  r->ResortSubcodesBySpheres();
  return r;
}

// Lists the descriptors from the inner spheres to the outer ones, and by position within a sphere,
// so that SecTreesCompare meets the nearest differences first.
std::u16string TCodeElement::CreateSecString(bool EZ) {
  std::vector<TSecStringItem> items;
  CollectSecString(this, 0, EZ, items);
  std::stable_sort(items.begin(), items.end(), [](const TSecStringItem& a, const TSecStringItem& b) {
    if (a.Deepth != b.Deepth) return a.Deepth < b.Deepth;
    if (a.Pos != b.Pos) return a.Pos < b.Pos;
    return a.Descr < b.Descr;
  });
  std::u16string s;
  for (const TSecStringItem& i : items) s += i.Descr;
  return s;
}
