/*
 * Implements the molecule as a collection that owns its atom records, along with bond-code
 * arithmetic, neighbour-table upkeep and graph walks. Atom number n sits at index n - 1, and a
 * bond is stored twice, once in the neighbour table of each end. CopyM empties the target, then
 * copies atoms, rings, systems and, if asked, the additional data, and drops results derived from
 * the old content. The connection matrix is built on demand and kept until FreeConnMatrix; the
 * inserting, deleting and PutAtom methods call that, but code that edits neighbour entries
 * directly has to do so itself. Most per-atom accessors accept a missing atom and then read a
 * neutral value or write nothing.
 */
#include "molecule/moleculs.h"

#include <algorithm>
#include <deque>

#include "containers/zyxlocks.h"
#include "core/strcoll.h"
#include "core/zyxstr.h"
#include "molecule/atomextinfo.h"
#include "molecule/atomsubmol.h"
#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/mol_datastyles.h"
#include "molecule/molsrch_opt.h"
#include "molecule/threadobjects.h"

// ---- Global molecule parameters ----

std::unique_ptr<TGlobalMolParams> TGlobalMolParams::CreateCopy(const TGlobalMolParams* P) {
  auto c = std::make_unique<TGlobalMolParams>();
  // With a null P the new object simply keeps its defaults, because CopyFrom returns at once.
  c->CopyFrom(P);
  return c;
}

// Copies setting by setting, so a field added to the class must be added here as well, or copies
// will not carry it.
void TGlobalMolParams::CopyFrom(const TGlobalMolParams* P) {
  if (!P || P == this) return;
  UseStereo = P->UseStereo;
  UseEZStereo = P->UseEZStereo;
  UseRSStereo = P->UseRSStereo;
  DirectedStereoWedges = P->DirectedStereoWedges;
  UseHinderedRotationStereo = P->UseHinderedRotationStereo;
  SSSearchOnlyMarkush = P->SSSearchOnlyMarkush;
  StrSearchOnlyMarkush = P->StrSearchOnlyMarkush;
  UseInvertStereo = P->UseInvertStereo;
  UseBruttoChecking = P->UseBruttoChecking;
  CorrectHWhenExtract = P->CorrectHWhenExtract;
  SearchOption_25_11_97 = P->SearchOption_25_11_97;
  FixSearchBug30563 = P->FixSearchBug30563;
  SSSearchSeveralFragments = P->SSSearchSeveralFragments;
  SSSCompsCanIntersect = P->SSSCompsCanIntersect;
  SSSFindAtLeastOne = P->SSSFindAtLeastOne;
  SSSearchFixedBondsInAromatic = P->SSSearchFixedBondsInAromatic;
  SSSearchNotChargedOnCharged = P->SSSearchNotChargedOnCharged;
  RadicalCharge = P->RadicalCharge;
  MaxTimeInSecToFindAllRings = P->MaxTimeInSecToFindAllRings;
  TreatAzulenSystemAsAromatic = P->TreatAzulenSystemAsAromatic;
  DoDetectAromaOnConjugatedAtoms = P->DoDetectAromaOnConjugatedAtoms;
  DoUpdateRingsAfterConjugatedAromaDetection = P->DoUpdateRingsAfterConjugatedAromaDetection;
  NEW_MOL_SS_SEARCH = P->NEW_MOL_SS_SEARCH;
  DetectSystemsWithFused = P->DetectSystemsWithFused;
  UseSepHWhenSearch = P->UseSepHWhenSearch;
  UseSepHWhenSSSearch = P->UseSepHWhenSSSearch;
  ConsiderThinStereoEndOnly = P->ConsiderThinStereoEndOnly;
}

TGlobalMolParams& GlobalMolParams() {
  // The key remembers the thread's object only while the stores stand unchanged: freeing
  // them at shut-down leaves no pointer behind.
  static const TThreadObjectKey key(u"moleculs.GlobalMolParams");
  return ThreadParamObject<TGlobalMolParams>(key);
}

TStringColl* AromaAtomList() {
  static const TThreadObjectKey key(u"moleculs.AromaAtomList");
  // The result is null when the thread has no such object or it is of another type, so callers
  // must check it.
  return dynamic_cast<TStringColl*>(GetThreadObject(key));
}

// ---- Bond codes ----

bool IsQuadroBond(int32_t Code) { return BondStereoKind(Code) == bsQuadruple; }

// Zero, meaning no bond code, does not count as a query code.
bool IsQueryBondCode(int32_t Code) { return Code < 0; }

namespace {

// What each order digit means: multiplicity, contribution to the atom's valence, and the
// valence of the bond order alone (which counts an unknown order as 0).
struct TBondOrderTraits {
  int8_t Multiplicity, Valence, OrderValence;
};
// Indexed by the order digit, so the rows must stay in digit order. Aromatic has multiplicity 0
// yet adds 1 to the valence, and an order not given adds 1 although its order valence is 0.
constexpr TBondOrderTraits BondOrderTraits[10] = {
    {0, 1, 0}, // 0 order not given
    {1, 1, 1}, // 1 ring single
    {2, 2, 2}, // 2 ring double
    {3, 3, 3}, // 3 ring triple
    {0, 1, 1}, // 4 aromatic
    {1, 1, 1}, // 5 single
    {2, 2, 2}, // 6 double
    {3, 3, 3}, // 7 triple
    {0, 0, 0}, // 8 special in a ring
    {0, 0, 0}, // 9 special
};

// There is no range check here: BondOrderCode has to yield 0 to 9 for every code passed in, query
// codes included.
const TBondOrderTraits& TraitsOf(int32_t Code) { return BondOrderTraits[BondOrderCode(Code)]; }

} // namespace

int32_t BondMultiplicity(int32_t Code) {
  return IsQuadroBond(Code) ? 4 : TraitsOf(Code).Multiplicity;
}

int32_t BondValenceContribution(int32_t Code) {
  return IsQuadroBond(Code) ? 4 : TraitsOf(Code).Valence;
}

// Looks at the digit alone, so unlike the two functions above it does not turn a quadruple code
// into 4.
int32_t BondOrderValence(int32_t Code) { return TraitsOf(Code).OrderValence; }

bool IsStereoBondCode(int32_t Code) {
  int32_t s = BondStereoKind(Code);
  // Kind 9 is left out: ReverseBondCode uses it as a direction mark on special orders.
  return (s >= 1 && s <= 8) || s == 10 || s == 11;
}

bool ConnHasStereoMark(int32_t Code) { return IsStereoBondCode(Code); }

// The up kinds 2, 4, 5 and the down kinds 1, 3, 6 are the pairs that InvertStereoBondCode swaps (1
// with 2, 3 with 4, 5 with 6), so a change to one of the three functions affects the others.
bool IsUpStereoBond(int32_t Code) {
  int32_t s = BondStereoKind(Code);
  return s == 2 || s == 4 || s == 5;
}

bool IsDownStereoBond(int32_t Code) {
  int32_t s = BondStereoKind(Code);
  return s == 1 || s == 3 || s == 6;
}

// Expects a bare order digit and maps ring orders to their chain forms: 1 and 4 become 5, 2
// becomes 6, 8 becomes 9. Other values, including codes that carry a stereo part, come back
// unchanged.
int32_t ChainBondOrder(int32_t Order) {
  switch (Order) {
  case bcRingSingle:
  case bcAromatic:
    return bcSingle;
  case bcRingDouble:
    return bcDouble;
  case bcRingTriple:
    return bcTriple;
  case bcRingSpecial:
    return bcSpecial;
  default:
    return Order;
  }
}

// Gives the code as seen from the other end of the bond. Kinds 1 and 3, 2 and 4, and 8 and 11
// swap, so reversing such a code twice restores it.
int32_t ReverseBondCode(int32_t Code) {
  // No bond and query codes have no direction to turn round.
  if (Code <= 0) return Code;
  int32_t s = BondStereoKind(Code), d = BondOrderCode(Code);
  switch (s) {
  case 1:
    return MakeBondCode(3, d);
  case 2:
    return MakeBondCode(4, d);
  case 3:
    return MakeBondCode(1, d);
  case 4:
    return MakeBondCode(2, d);
  case 5:
  // These two kinds read the same from both ends.
  case 6:
    return Code;
  case 8:
    return MakeBondCode(11, d);
  case 11:
    return MakeBondCode(8, d);
  default:
    break;
  }
  // From here on only special orders can carry a direction; a plain single bond, for example,
  // returns unchanged.
  if (d != bcRingSpecial && d != bcSpecial) return Code;
  switch (s) {
  // A special bond without a stereo part gets kind 9 through the default branch below, and this
  // case takes it off again, so the two undo each other.
  case 9:
    return d;
  case StereoDigitOf(TCoordinationKind::DativeAtAcceptor):
    return MakeBondCode(StereoDigitOf(TCoordinationKind::DativeAtDonor), d);
  case StereoDigitOf(TCoordinationKind::DativeAtDonor):
    return MakeBondCode(StereoDigitOf(TCoordinationKind::DativeAtAcceptor), d);
  case StereoDigitOf(TCoordinationKind::Coordination):
  case StereoDigitOf(TCoordinationKind::HydrogenBond):
  case StereoDigitOf(TCoordinationKind::SymmetricA):
  case StereoDigitOf(TCoordinationKind::SymmetricB):
    return Code;
  default:
    return MakeBondCode(9, d);
  }
}

int32_t InvertStereoBondCode(int32_t Code) {
  if (Code <= 0) return Code;
  int32_t s = BondStereoKind(Code), d = BondOrderCode(Code);
  // Indexed by the stereo kind. Kinds 0, 7, 9 and 10 map to themselves. Kinds 8 and 11 go to 1 and
  // 3, which do not map back: inverting 8 twice gives 2.
  static constexpr int32_t Mirror[12] = {0, 2, 1, 4, 3, 6, 5, 7, 1, 9, 10, 3};
  // The table ends at kind 11; higher kinds have no mirror form and keep their code.
  return s < 12 ? MakeBondCode(Mirror[s], d) : Code;
}

int32_t RadicalValenceShift(int32_t RadicalType) {
  switch (RadicalType) {
  case rt_MonoRad:
    return 1;
  case rt_SingletBiRad:
  case rt_TripletBiRad:
    return 2;
  default:
    return 0; // no radical, or a type no reader knows
  }
}

// ---- Fixed arrays ----

TDynInt32Array IntVectorToDyn(const IntVector& V, int32_t Count) {
  // A negative Count gives an empty array. If Count exceeds the vector's size, the extra places
  // stay 0; if it is smaller, the rest of the vector is left out.
  TDynInt32Array a(std::max(Count, 0), 0);
  std::copy_n(V.begin(), std::min<size_t>(a.size(), V.size()), a.begin());
  return a;
}

TDynBooleanArray BoolVectorToDyn(const BoolVector& V, int32_t Count) {
  TDynBooleanArray a(std::max(Count, 0), false);
  for (size_t i = 0; i < std::min<size_t>(a.size(), V.size()); ++i) a[i] = V[i];
  return a;
}

void DynToIntVector(const TDynInt32Array& A, IntVector& V) {
  // Only the common length is written, so when A is shorter the tail of V keeps its old values.
  std::copy_n(A.begin(), std::min(A.size(), V.size()), V.begin());
}

// ---- Atom records ----

int32_t PackNeighbours(TNeighbours& NB) {
  int32_t n = 0;
  for (int32_t i = 0; i < MaxNeighbours; ++i) {
    // A slot with no positive atom number is a gap. Filled entries move down in their original
    // order, and since n never passes i, no entry is overwritten before it has been read.
    if (NB[i].N <= 0) continue;
    if (i != n) NB[n] = NB[i];
    ++n;
  }
  // Clearing the tail removes the old places of moved entries, which would otherwise appear twice.
  for (int32_t i = n; i < MaxNeighbours; ++i) NB[i] = TNeighbour{};
  return n;
}

int32_t PackAtomNeighbours(TAtom& Atom) {
  // The container's table runs parallel to the atom's: slot i describes the same bond in both.
  // They must therefore move together, with the gaps judged by the atom's table alone; packing
  // only Atom.NB would pair attachments with the wrong bonds.
  TNeighbours* att = Atom.SubMolCont ? &Atom.SubMolCont->NB : nullptr;
  int32_t n = 0;
  for (int32_t i = 0; i < MaxNeighbours; ++i) {
    if (Atom.NB[i].N <= 0) continue;
    if (i != n) {
      Atom.NB[n] = Atom.NB[i];
      if (att) (*att)[n] = (*att)[i];
    }
    ++n;
  }
  for (int32_t i = n; i < MaxNeighbours; ++i) {
    Atom.NB[i] = TNeighbour{};
    if (att) (*att)[i] = TNeighbour{};
  }
  return n;
}

TAtom::TAtom() = default;
// Copies the plain fields only, so the new atom has no sub-molecule container. CopyAtomRecord is
// the way to copy both.
TAtom::TAtom(const TAtom& A) : TAtomFields(A) {}
TAtom::TAtom(TAtom&&) noexcept = default;
TAtom& TAtom::operator=(TAtom&&) noexcept = default;
TAtom::~TAtom() = default;

TAtom& TAtom::operator=(const TAtom& A) {
  if (this != &A) {
    TAtomFields::operator=(A);
    // The target's old container belonged to its former content and is not replaced by A's. The
    // self-assignment test above keeps an atom from losing its own container.
    SubMolCont.reset();
  }
  return *this;
}

std::u16string PadAtomName(std::u16string_view Name) {
  // Once per atom read: one string, filled in place.
  std::u16string r(std::max<size_t>(Name.size(), 2), u' ');
  // Only the letters a to z are raised. "Cl" becomes "CL" and "c" becomes "C ", which is why
  // comparisons in this code use two-character names.
  for (size_t i = 0; i < Name.size(); ++i)
    r[i] = Name[i] >= u'a' && Name[i] <= u'z' ? char16_t(Name[i] - 32) : Name[i];
  return r;
}

std::unique_ptr<TAtom> NewAtomRecord(int32_t Num, std::u16string_view Name) {
  auto a = std::make_unique<TAtom>();
  a->Num = Num;
  a->Name = PadAtomName(Name);
  return a;
}

void CreateAtom(TAtom& Atom, std::u16string_view AtomName, uint8_t nH) {
  // Resets the whole record, including Num and any sub-molecule container, so the number has to be
  // set afterwards.
  Atom = TAtom();
  Atom.Name = PadAtomName(AtomName);
  Atom.nH = nH;
}

std::unique_ptr<TAtom> CopyAtomRecord(const TAtom* Atom) {
  if (!Atom) return nullptr;
  auto a = std::make_unique<TAtom>(*Atom);
  // A container that holds no molecule is not copied; the new atom then has none at all.
  if (Atom->SubMolCont && Atom->SubMolCont->Mol) a->SubMolCont = Atom->SubMolCont->MakeSelfCopy();
  return a;
}

void DisposeAtom(TAtom* Atom) { delete Atom; }

void SetAtomSubMolCont(TAtom* Atom, TAtomSubMolContainer* Container) {
  // The container is taken over in either case: without an atom to hold it, it is freed here, so
  // the caller must not delete it.
  if (!Atom) {
    delete Container;
    return;
  }
  // Resetting a smart pointer to the object it already holds would delete that object and leave a
  // dangling pointer.
  if (Atom->SubMolCont.get() != Container) Atom->SubMolCont.reset(Container);
}

bool IsRadicalMarkerCharge(int32_t Charge) {
  if (Charge == 0) return false; // no marker is 0: most atoms need no look-up
  const int32_t marker = GlobalMolParams().RadicalCharge;
  // A marker of 0 means that no charge value serves as a marker.
  return marker != 0 && Charge == marker;
}

bool IsRadicalMarked(const TAtom* Atom) { return Atom && IsRadicalMarkerCharge(Atom->Charge); }

// Adds bond contributions and hydrogens and corrects for charge and radicals. A neutral atom with
// two single bonds and two hydrogens gives 2 + 2 - 0 = 4; one with charge 1 and four single bonds
// gives 4 + 0 - 1 = 3.
int32_t AtomValence(const TAtom& Atom) {
  int32_t b = 0;
  for (const TNeighbour& e : Atom.NB)
    if (e.N > 0) b += BondValenceContribution(e.Conn);
  int32_t c = Atom.Charge;
  // A single charge on a monoradical cancels out to 0. Otherwise the radical's electrons are
  // subtracted, which raises the result: a neutral monoradical with three hydrogens has c = -1 and
  // gives 3 + 1 = 4.
  if ((c == 1 || c == -1) && Atom.RadicalType == rt_MonoRad)
    c = 0;
  else
    c -= RadicalValenceShift(Atom.RadicalType);
  // A bare proton would otherwise come out as 0 - 1 = -1.
  if (Atom.Name == u"H " && c == 1 && b == 0) return 1;
  // For carbon both signs count as one more: with charge 1 and three hydrogens the result is 1 + 0
  // + 3 = 4, where the general formula would give 2.
  if (Atom.Name == u"C " && (c == 1 || c == -1)) return 1 + b + Atom.nH;
  // The marker is no real charge, so it must not reach the last formula; it counts as one unit of
  // valence.
  if (IsRadicalMarkerCharge(Atom.Charge)) return b + Atom.nH + 1;
  return b + Atom.nH - c;
}

bool IsWildcardLabel(std::u16string_view Text) { return Text == u"*" || Text == u"$"; }

bool IsWildcardAtom(const TAtom* Atom) {
  // Both conditions are needed: a blank name, and a long name that is exactly a wildcard.
  return Atom && TrimStr(Atom->Name).empty() && IsWildcardLabel(Atom->LongName);
}

bool IsRGroupAtom(const TAtom* Atom) {
  // An empty long name is accepted, but a filled one must itself be an R-group label. An atom that
  // carries a sub-molecule does not qualify, whatever its name.
  return Atom && !AtomHasSubMol(Atom) && IsRGroupLabel(Atom->Name) &&
         (Atom->LongName.empty() || IsRGroupLabel(Atom->LongName));
}

bool IsRXAtom(const TAtom* Atom) {
  if (IsRGroupAtom(Atom)) return true;
  // The same conditions as for an R group, applied to X labels.
  return Atom && !AtomHasSubMol(Atom) && IsXLabel(Atom->Name) &&
         (Atom->LongName.empty() || IsXLabel(Atom->LongName));
}

bool AtomHasSubMol(const TAtom* Atom) { return AtomSubMol(Atom) != nullptr; }

TAtomSubMolecule* AtomSubMol(const TAtom* Atom) {
  return Atom && Atom->SubMolCont ? Atom->SubMolCont->Mol : nullptr;
}

int32_t AtomMark2HighWord(const TAtom* Atom) {
  // The shift is done unsigned so that a negative mark does not spread its sign: -1 gives 65535.
  return Atom ? static_cast<int32_t>(static_cast<uint32_t>(Atom->Reserved[1]) >> 16) : 0;
}

bool AllAtomsHaveRealCoord(const TMolecule* M) {
  // No molecule answers false, whereas a molecule without atoms passes the loop and answers true.
  if (!M) return false;
  for (TAtom* a : *M)
    if (!a->HasRealCoord) return false;
  return true;
}

// ---- Walks and the connection matrix ----

void ForEachConnectedAtom(TMolecule* M, int32_t Start, const TConnectedAtomProc& Callback) {
  if (!M || Start < 1 || Start > M->AtomsCount()) return;
  // Count and table size are fixed before the first callback, so the callback must not remove
  // atoms.
  const int32_t n = M->AtomsCount();
  TDynBooleanArray visited(n + 1, false);
  std::deque<int32_t> queue{Start};
  // Atoms are marked when queued, not when taken out, so one reached from two sides of a ring is
  // still queued once.
  visited[Start] = true;
  while (!queue.empty()) {
    int32_t a = queue.front();
    queue.pop_front();
    bool skip = false;
    // False ends the entire walk. Setting skip only stops it from going on through this atom; the
    // atoms behind it may still be reached another way.
    if (!Callback(a, skip)) return;
    if (skip) continue;
    // Tables may have gaps: every entry is looked at.
    for (const TNeighbour& e : M->AtomPtr(a - 1)->NB) {
      if (e.N < 1 || e.N > n || visited[e.N]) continue;
      visited[e.N] = true;
      queue.push_back(e.N);
    }
  }
}

// Searches breadth-first from A1 to A2 without using their direct bond. In a triangle 1-2-3 the
// route 1, 3, 2 gives true for atoms 1 and 2; in the chain 1-2-3 the same pair gives false.
bool HasPathAvoidingBond(TMolecule* M, int32_t A1, int32_t A2) {
  if (!M || A1 == A2 || A1 < 1 || A2 < 1 || A1 > M->AtomsCount() || A2 > M->AtomsCount())
    return false;
  const int32_t n = M->AtomsCount();
  TDynBooleanArray visited(n + 1, false);
  std::deque<int32_t> queue{A1};
  visited[A1] = true;
  while (!queue.empty()) {
    int32_t a = queue.front();
    queue.pop_front();
    for (const TNeighbour& e : M->AtomPtr(a - 1)->NB) {
      if (e.N < 1 || e.N > n || visited[e.N]) continue;
      // Testing this one direction is enough, since the search ends as soon as it reaches A2 and
      // never leaves from there.
      if (a == A1 && e.N == A2) continue; // not the direct bond
      if (e.N == A2) return true;
      visited[e.N] = true;
      queue.push_back(e.N);
    }
  }
  return false;
}

void FillConnMatrix(TMolecule* M, TDynBooleanMatrix& Matrix) {
  Matrix.clear();
  if (!M) return;
  const int32_t n = M->AtomsCount();
  // One extra row and column let atom numbers serve as indexes directly; row 0 and column 0 stay
  // false.
  Matrix.resize(size_t(n) + 1);
  Matrix[0].assign(size_t(n) + 1, false);
  for (int32_t a = 1; a <= n; ++a) FillConnMatrixRow(*M->AtomPtr(a - 1), n, Matrix[size_t(a)]);
}

void FillConnMatrixRow(const TAtom& Atom, int32_t Count, TDynBooleanArray& Row) {
  // Assigning discards whatever the row held, so a caller can refill an existing row. An entry
  // counts only if its atom number lies in 1 to Count and its bond code is not 0.
  Row.assign(size_t(Count) + 1, false);
  // Tables may have gaps: an empty entry does not end the table.
  for (const TNeighbour& e : Atom.NB)
    if (e.N >= 1 && e.N <= Count && e.Conn != 0) Row[size_t(e.N)] = true;
}

TMolConnectionMatrix::TMolConnectionMatrix(TMolecule* aMol) { FillConnMatrix(aMol, FMatrix); }

// ---- Valence hook ----

TCalcAtomParamsFixedChargeProc CalcAtomParamsFixedChargeHook = nullptr;

bool CalcAtomParamsFixedCharge(TAtom* Atom, TMolecule* Mol, int32_t& Valence) {
  if (CalcAtomParamsFixedChargeHook) return CalcAtomParamsFixedChargeHook(Atom, Mol, Valence);
  // With no hook installed the caller gets a defined valence of 0, and false tells it that nothing
  // was calculated.
  Valence = 0;
  return false;
}

// ---- The molecule: construction, copying, destruction ----

TMolecule::TMolecule() : TCollOf<TAtom>(20, 20) {}

TMolecule::~TMolecule() {
  Header.reset();
  FreeRings();
  FreeAddDataCollections();
  FreeDerivedMols();
  FTautomers.reset();
  FConnMatrix.reset();
  FCashForSSSearch.reset();
  FSearchOptionsStack.reset();
  fOwnSearchOptions.reset();
  FExtAttrs.reset();
  // Done while the object is still a TMolecule, so the atoms are released through this class's
  // FreeItem.
  TColl::FreeAll();
}

std::unique_ptr<TMolecule> TMolecule::CreateSimple(int32_t Atoms) {
  auto m = std::make_unique<TMolecule>();
  // The collection takes over each released record; the atoms are numbered from 1 and have no
  // bonds.
  for (int32_t i = 1; i <= Atoms; ++i) m->Insert(NewAtomRecord(i, u"C").release());
  m->Info.Kind = MoleculeType::ISTRA;
  m->Header = std::make_unique<std::u16string>(u"      " + PadLeft(IntStr(Atoms), 4));
  return m;
}

void TMolecule::FreeItem(void* Item) { DisposeAtom(FromItem(Item)); }

int32_t TMolecule::Insert(void* Item) {
  int32_t r = TColl::Insert(Item);
  // The matrix is sized by the number of atoms, so it no longer fits after an insertion.
  FreeConnMatrix();
  return r;
}

void TMolecule::FreeRings() {
  // Systems hold the rings of Rings without owning them.
  FreeAndNilObj(Systems);
  FreeAndNilObj(Rings);
}

bool TMolecule::CheckName(int32_t N, std::u16string_view Name) const {
  const TAtom* a = AtomOf(N);
  return a && a->Name == Name;
}

std::unique_ptr<TMolecule> TMolecule::MakeSelfCopy() const { return MakeCopy(this); }

void TMolecule::FreeAddDataCollections() {
  FMonomers.reset();
  FBondDrawStyles.reset();
  FDrawStyles.reset();
  FSpecialBonds.reset();
  FDistrCharges.reset();
}

void TMolecule::FreeExpandedMols() {
  FExpandedMol.reset();
  FExpandedWork = {};
  FExpanded4EqualMol.reset();
}

void TMolecule::FreeNoMarkushMols() {
  FNoMarkushMols.reset();
  FNoMarkushMolsForQuery.reset();
}

void TMolecule::FreeDerivedMols() {
  FQAtomMonoPairs.reset();
  FExpandedLabels.reset();
  FreeExpandedMols();
  FreeNoMarkushMols();
}

void TMolecule::FreeCompareCaches() {
  // The flag goes together with the data, or it would vouch for pairs and counts that are gone.
  FPreparedForCompare = false;
  FQAtomMonoPairs.reset();
  FQCohsAtomsCOunt.clear();
}

// Removes the atoms and what hangs on them but leaves Info, Header, Index and the search options,
// unlike the destructor.
void TMolecule::FreeAll() {
  FreeRings();
  TColl::FreeAll();
  Brutto.clear();
  FreeDerivedMols();
  FreeAddDataCollections();
  FTautomers.reset();
  FreeConnMatrix();
  FExtAttrs.reset();
}

void TMolecule::CopyM(const TMolecule* M, bool WithAddData) {
  // Emptying first would leave nothing to copy from.
  if (M == this) return;
  FreeAll();
  // Copying from null thus amounts to emptying this molecule.
  if (!M) return;
  Info = M->Info;
  if (M->Header) Header = std::make_unique<std::u16string>(*M->Header);
  Index = M->Index;
  Brutto = M->Brutto;
  // The two flags belong to the formula text and are taken over only when there is one.
  if (!Brutto.empty()) {
    FBruttoUseStereo = M->FBruttoUseStereo;
    FUseInvertStereo = M->FUseInvertStereo;
  }
  FreeRings();
  ExpandLimit(M->Count());
  // The base Insert is called on purpose: this class's own would drop the matrix once per atom,
  // while here one call after the loop is enough.
  for (TAtom* a : *M) TColl::Insert(CopyAtomRecord(a).release());
  FreeConnMatrix();
  if (M->Rings) {
    Rings = TRings::Copy(*M->Rings).release();
    // Systems refer to rings without owning them, so the copy needs the new and the old rings to
    // redirect each reference. Rings must therefore be copied first.
    if (M->Systems) Systems = TRingSystems::Copy(*Rings, *M->Rings, *M->Systems).release();
  }
  if (WithAddData) CopyAddData(M);
  // Expanded labels are copied even when the other additional data is not wanted.
  FExpandedLabels = CopyExpandedLabelsOf(M);
  // FreeAll drops the derived molecules but not the prepared flag or FQCohsAtomsCOunt, so the
  // compare state has to be cleared separately.
  FreeCompareCaches();
  FreeExpandedMols();
  FreeNoMarkushMols();
  flagForPotentialChiral = M->flagForPotentialChiral;
}

bool TMolecule::CopyAddData(const TMolecule* M) { return DoCopyAddData(M); }

bool TMolecule::DoCopyAddData(const TMolecule* M) {
  if (!M) return false;
  // The next step frees the target's data, which on self-copy would be the source as well.
  if (M == this) return true;
  FreeAddDataCollections();
  if (M->FMonomers) FMonomers = TMolDataMonomers::Copy(M->FMonomers.get());
  if (M->FBondDrawStyles) FBondDrawStyles = TMolDataBondDrawStyles::Copy(*M->FBondDrawStyles);
  if (M->FDrawStyles) FDrawStyles = TMolDataDrawStyles::Copy(*M->FDrawStyles);
  if (M->FSpecialBonds) FSpecialBonds = TMolDataSpecialBonds::Copy(M->FSpecialBonds.get());
  if (M->FDistrCharges) FDistrCharges = TMolDataDistrCharges::Copy(M->FDistrCharges.get());
  FTautomers.reset();
  if (M->FTautomers) {
    // Calling the accessor creates the collection, so an existing but empty source list yields an
    // existing empty copy.
    TColl* own = Tautomers();
    for (int32_t i = 0; i < M->FTautomers->Count(); ++i) {
      auto* t = dynamic_cast<TMolecule*>(static_cast<TObject*>(M->FTautomers->ItemList()[i]));
      if (!t) continue;
      // Items are stored as untyped pointers and read back as TObject, so the cast to TObject
      // before inserting is needed for the address to match.
      if (auto c = t->MakeSelfCopy()) own->Insert(static_cast<TObject*>(c.release()));
    }
  }
  FExp2Org = M->FExp2Org;
  FExtAttrs.reset();
  // An attribute collection without content is left out, which keeps the null test in HasAddData
  // meaningful.
  if (M->FExtAttrs && !M->FExtAttrs->IsEmpty())
    FExtAttrs = TColl::CreateCopy<TMolDataAtomsExtAttrs>(M->FExtAttrs.get());
  return true;
}

void TMolecule::RenumAddData(const TDynInt32Array& Old2New) {
  // The fields are tested rather than the accessors, because the accessors would create empty
  // collections.
  if (FMonomers) FMonomers->RenumAtoms(Old2New);
  if (FBondDrawStyles) FBondDrawStyles->RenumAtoms(Old2New);
  if (FSpecialBonds) FSpecialBonds->RenumAtoms(Old2New);
  if (FDistrCharges) FDistrCharges->RenumAtoms(Old2New);
  if (FExtAttrs) FExtAttrs->RenumAtoms(Old2New);
  FreeCompareCaches();
}

bool TMolecule::IsBioSequenceAtom(int32_t AtomNum) {
  if (!FSpecialBonds) return false;
  for (TMolDataSpecialBond* b : *FSpecialBonds)
    if (b && b->IsBioSequence() && b->Atoms1()->HasAtom(AtomNum)) return true;
  return false;
}

bool TMolecule::HasAddData() {
  if (FExtAttrs) {
    // Packing first lets attributes that have become empty count as none, and they are freed on
    // the spot.
    FExtAttrs->Pack();
    if (FExtAttrs->IsEmpty()) FExtAttrs.reset();
  }
  // The calls below use accessors that create what is missing, so asking this question may leave
  // empty collections behind; that is why the test is for content and not for null.
  auto filled = [](const TColl* C) { return !TColl::IsEmpty(C); };
  return filled(Monomers()) || filled(BondDrawStyles()) || filled(DrawStyles()) ||
         filled(SpecialBonds()) || filled(DistrCharges()) ||
         filled(dynamic_cast<TColl*>(FExpandedLabels.get())) || HasExtraAddData() ||
         FExtAttrs != nullptr;
}

// ---- Atoms as records ----

void TMolecule::GetAtom(TAtom& Atom, int32_t n) const {
  // The caller gets the fields only, since assigning an atom does not bring its sub-molecule
  // container. A missing number gives a default atom, not the old content of Atom.
  if (const TAtom* a = AtomOf(n))
    Atom = *a;
  else
    Atom = TAtom();
}

void TMolecule::PutAtom(const TAtom& Atom) {
  TAtom* a = AtomOf(Atom.Num);
  if (!a) return;
  // The target is found by Atom.Num. Assigning through the base type keeps the container the
  // stored atom already has, whereas the full atom assignment would drop it.
  if (a != &Atom) static_cast<TAtomFields&>(*a) = Atom;
  FreeConnMatrix();
}

void TMolecule::AtInsert(int32_t Index, TAtom* Atom) {
  // Later atoms change their index, but neither their Num nor the numbers in neighbour entries are
  // adjusted here; the caller has to do that.
  TColl::AtInsert(Index, Atom);
  FreeConnMatrix();
}

void TMolecule::AtDelete(int32_t Index) {
  TColl::AtDelete(Index);
  FreeConnMatrix();
}

// ---- Per-atom accessors ----

namespace {

// A field of an atom that may be missing: its value, or the neutral value.
template <class V>
V FieldOf(const TAtom* A, V TAtomFields::*F) {
  // A missing atom reads as 0, false or an empty string, so callers cannot tell it from an atom
  // whose field has that value.
  return A ? A->*F : V{};
}

template <class V, class W>
void SetFieldOf(TAtom* A, V TAtomFields::*F, const W& Value) {
  if (A) A->*F = Value;
}

void SetRealCoordOf(TAtom* A, float TAtomFields::*F, double Value) {
  if (!A) return;
  A->*F = static_cast<float>(Value);
  // The flag covers all three axes: after setting only X, AtomYr reads Yr and no longer falls back
  // to the integer Y.
  A->HasRealCoord = true;
}

// The real coordinate when the atom has real coordinates, else the integer one.
double RealOrIntCoord(const TAtom* A, float TAtomFields::*Real, int32_t TAtomFields::*Int) {
  if (!A) return 0;
  return A->HasRealCoord ? A->*Real : A->*Int;
}

} // namespace

int32_t TMolecule::BondsCount() const {
  int32_t n = 0;
  // A bond is counted at its lower-numbered end only. The bond 2-3 counts at i = 1, where 3 > 2,
  // and not at i = 2, where 2 > 3 fails.
  for (int32_t i = 0; i < Count(); ++i)
    for (const TNeighbour& e : AtomPtr(i)->NB)
      if (e.N > i + 1) ++n;
  return n;
}

std::u16string TMolecule::GetName(int32_t N) const { return FieldOf(AtomOf(N), &TAtom::Name); }

void TMolecule::SetName(int32_t N, std::u16string_view Name) {
  SetFieldOf(AtomOf(N), &TAtom::Name, Name);
}

int32_t TMolecule::GetCharge(int32_t N) const { return FieldOf(AtomOf(N), &TAtom::Charge); }

void TMolecule::SetCharge(int32_t N, int32_t Charge) {
  SetFieldOf(AtomOf(N), &TAtom::Charge, Charge);
}

int32_t TMolecule::GetCoh(int32_t N) const { return FieldOf(AtomOf(N), &TAtom::Coh); }

void TMolecule::SetCoh(int32_t N, int32_t NewCoh) { SetFieldOf(AtomOf(N), &TAtom::Coh, NewCoh); }

int32_t TMolecule::GetNH(int32_t N) const { return FieldOf(AtomOf(N), &TAtom::nH); }

void TMolecule::SetNh(int32_t N, int32_t Nh) {
  // A value outside 0 to 254 is ignored and the old count stays, whereas IncNH limits the result
  // to that range: 2 hydrogens less 5 gives 0.
  if (Nh >= 0 && Nh <= 254) SetFieldOf(AtomOf(N), &TAtom::nH, static_cast<uint8_t>(Nh));
}

void TMolecule::IncNH(int32_t N, int32_t aIncNH) {
  TAtom* a = AtomOf(N);
  if (!a) return;
  // 64-bit sum: a huge increment must not wrap into a small count.
  int64_t v = int64_t{a->nH} + aIncNH;
  a->nH = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 254));
}

int32_t TMolecule::GetX(int32_t N) const { return FieldOf(AtomOf(N), &TAtom::X); }

int32_t TMolecule::GetY(int32_t N) const { return FieldOf(AtomOf(N), &TAtom::Y); }

int32_t TMolecule::AtomIsotope(int32_t N) const { return FieldOf(AtomOf(N), &TAtom::Isotope); }

void TMolecule::SetAtomIsotope(int32_t N, int32_t Value) {
  SetFieldOf(AtomOf(N), &TAtom::Isotope, Value);
}

double TMolecule::AtomXr(int32_t N) const {
  return RealOrIntCoord(AtomOf(N), &TAtom::Xr, &TAtom::X);
}

double TMolecule::AtomYr(int32_t N) const {
  return RealOrIntCoord(AtomOf(N), &TAtom::Yr, &TAtom::Y);
}

double TMolecule::AtomZr(int32_t N) const {
  const TAtom* a = AtomOf(N);
  // There is no integer Z to fall back on, so an atom without real coordinates lies at 0.
  return a && a->HasRealCoord ? a->Zr : 0;
}

void TMolecule::SetAtomXr(int32_t N, double Value) { SetRealCoordOf(AtomOf(N), &TAtom::Xr, Value); }

void TMolecule::SetAtomYr(int32_t N, double Value) { SetRealCoordOf(AtomOf(N), &TAtom::Yr, Value); }

void TMolecule::SetAtomZr(int32_t N, double Value) { SetRealCoordOf(AtomOf(N), &TAtom::Zr, Value); }

void TMolecule::SetAtomRealCoord(int32_t N, const T3DRPoint& Point) {
  TAtom* a = AtomOf(N);
  SetRealCoordOf(a, &TAtom::Xr, Point.X);
  SetRealCoordOf(a, &TAtom::Yr, Point.Y);
  SetRealCoordOf(a, &TAtom::Zr, Point.Z);
}

bool TMolecule::AtomHasRealCoord(int32_t AtomNum) const {
  return FieldOf(AtomOf(AtomNum), &TAtom::HasRealCoord);
}

int32_t TMolecule::AtomUserValence(int32_t N) const {
  const int32_t v = FieldOf(AtomOf(N), &TAtom::Valence);
  // The field holds the valence plus one, with 0 for not given: a valence of 4 is stored as 5.
  // Both a stored 0 and a stored 1 read as 0.
  return v > 0 ? v - 1 : 0;
}

void TMolecule::SetAtomUserValence(int32_t N, int32_t V) {
  SetFieldOf(AtomOf(N), &TAtom::Valence, V > 0 ? V + 1 : 0);
}

std::u16string TMolecule::GetLongName(int32_t N) const {
  return FieldOf(AtomOf(N), &TAtom::LongName);
}

void TMolecule::SetLongName(int32_t N, std::u16string_view Text) {
  TAtom* a = AtomOf(N);
  // Unchanged text returns early so that the expanded molecules, which a real change discards, are
  // not thrown away for nothing.
  if (!a || a->LongName == Text) return;
  a->LongName = Text;
  FreeExpandedMols();
}

std::u16string TMolecule::GetAtomLabel(int32_t N) const {
  return FieldOf(AtomOf(N), &TAtom::AtomLabel);
}

void TMolecule::SetAtomLabel(int32_t N, std::u16string_view Text) {
  SetFieldOf(AtomOf(N), &TAtom::AtomLabel, Text);
}

int32_t TMolecule::AtomRadicalType(int32_t N) const {
  return FieldOf(AtomOf(N), &TAtom::RadicalType);
}

int32_t TMolecule::GetTotalCharge() const {
  int32_t sum = 0;
  // An atom whose charge is the radical marker is skipped, as the number is not a charge.
  // Distributed charges are added once each, not per atom.
  for (TAtom* a : *this)
    if (!IsRadicalMarked(a)) sum += a->Charge;
  if (FDistrCharges)
    for (TMolDataDistrCharge* c : *FDistrCharges)
      if (c) sum += c->Charge;
  return sum;
}

bool TMolecule::HasRealCoord() const {
  for (TAtom* a : *this)
    if (a->HasRealCoord) return true;
  return false;
}

void TMolecule::SetHasRealCoord(bool Value) {
  for (TAtom* a : *this) a->HasRealCoord = Value;
}

bool TMolecule::HasNoCoord() const {
  int32_t atOrigin = 0;
  for (TAtom* a : *this) {
    if (a->HasNoCoord) return true;
    // The counter rises only when both integer coordinates are 0. One atom may lie at the origin,
    // but a second one there means that no layout was given.
    if (a->X == 0 && a->Y == 0 && ++atOrigin >= 2) return true;
  }
  return false;
}

void TMolecule::CheckUpdateAtomsHasRealCoord() {
  if (AtomsCount() <= 2) return;
  // The start values are reversed so that the first real atom sets both. If there is none, the
  // difference is negative and clearing the flags below changes nothing.
  double lo = 2147483648.0, hi = -2147483648.0;
  for (TAtom* a : *this) {
    if (!a->HasRealCoord) continue;
    lo = std::min<double>(lo, a->Zr);
    hi = std::max<double>(hi, a->Zr);
  }
  // If all real Z values lie within 0.001 the molecule is flat, and every atom goes back to its
  // integer coordinates.
  if (hi - lo < 0.001) SetHasRealCoord(false);
}

// ---- Add data, caches and properties ----

namespace {

// Created empty on first read.
template <class T>
T* CreatedOnRead(std::unique_ptr<T>& P) {
  // The result is therefore never null; to find out whether data exists without creating it, test
  // the field itself.
  if (!P) P = std::make_unique<T>();
  return P.get();
}

} // namespace

TMolDataMonomers* TMolecule::Monomers() { return CreatedOnRead(FMonomers); }
TMolDataSpecialBonds* TMolecule::SpecialBonds() { return CreatedOnRead(FSpecialBonds); }
TMolDataDistrCharges* TMolecule::DistrCharges() { return CreatedOnRead(FDistrCharges); }
TMolDataBondDrawStyles* TMolecule::BondDrawStyles() { return CreatedOnRead(FBondDrawStyles); }
TMolDataDrawStyles* TMolecule::DrawStyles() { return CreatedOnRead(FDrawStyles); }
TColl* TMolecule::Tautomers() { return CreatedOnRead(FTautomers); } // limit 10, delta 10

void TMolecule::SetExtAttrs(std::unique_ptr<TMolDataAtomsExtAttrs> Value) {
  FExtAttrs = std::move(Value);
}

void TMolecule::DoSetSearchOptions(TMolSearchOptions* Value, bool aOwnOptions) {
  FSearchOptions = Value;
  if (aOwnOptions && Value) {
    if (!fOwnSearchOptions) fOwnSearchOptions = std::make_unique<TColl>(10, 10);
    // Owned options stay in this list until the molecule is destroyed, even after being replaced,
    // so pointers handed on earlier remain valid. Inserting only once keeps the same object from
    // being freed twice.
    fOwnSearchOptions->InsertIfUnique(static_cast<TObject*>(Value));
  }
  // Derived molecules that already exist receive the same pointer, including null; none are
  // created for the purpose.
  auto passOn = [Value](TColl* Mols) {
    if (!Mols) return;
    for (int32_t i = 0; i < Mols->Count(); ++i)
      if (auto* m = dynamic_cast<TMolecule*>(static_cast<TObject*>(Mols->ItemList()[i])))
        m->SetSearchOptions(Value);
  };
  if (FExpandedMol) FExpandedMol->SetSearchOptions(Value);
  passOn(FTautomers.get());
  passOn(FNoMarkushMolsForQuery.get());
  passOn(FNoMarkushMols.get());
}

// ---- Connection matrix ----

TMolConnectionMatrix* TMolecule::GetConnMatrix() {
  // Built from the atoms on first use and then reused. The pointer is valid only until the next
  // FreeConnMatrix, so it must not be kept across changes to the molecule.
  if (!FConnMatrix) FConnMatrix = std::make_unique<TMolConnectionMatrix>(this);
  return FConnMatrix.get();
}

void TMolecule::FreeConnMatrix() { FConnMatrix.reset(); }
