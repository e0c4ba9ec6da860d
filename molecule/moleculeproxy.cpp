/*
 * Carries out the abstract molecule interface on a TMolecule. Atoms and sequences come in as
 * abstract handles, are cast back to TAtom and TMolDataSpecialBond, and the work is passed to the
 * molecule, mostly by atom number. Numbers count from 1 while AtomPtr and the interface's atom
 * indices count from 0, hence the many "- 1" steps. Nil handles or a nil molecule generally give a
 * neutral answer, and operations that depend on later modules go through hooks that are tested
 * before the call.
 */
#include "molecule/moleculeproxy.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "molecule/atomsubmol.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molhooks.h"

namespace {

// The cast checks nothing: B must be a handle made from a TMolDataSpecialBond, such as
// CreateBioSeq or ForEachBioSequence gives.
TMolDataSpecialBond* Bsq(TAbstractBiosequence B) { return static_cast<TMolDataSpecialBond*>(B); }

// Marks are 1..12; any other number is a caller error.
bool ValidMarkNum(int32_t MarkNum) {
  const bool ok = MarkNum >= 1 && MarkNum <= MaxAtomMarks;
  // Stops builds with assertions on; in the others the false result makes the callers answer 0 or
  // nil, or leave the atom alone.
  assert(ok && "atom mark number outside 1..12");
  return ok;
}

// The nearest integer, halves to even, kept inside the 32-bit range.
int32_t RoundCoord(float V) {
  // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
  // gives 4.
  double r = std::nearbyint(double(V));
  // Written as a negated comparison so that NaN, which fails every comparison, also ends here;
  // converting it to an integer would be undefined.
  if (!(r >= double(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
  if (r > double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// Sub-molecule objects travel as TMolecule pointers.
TMolOrEdMol SubMolObj(const TAtom* A) {
  // The pointer is turned into a TMolecule pointer before it becomes a handle because AsSubMol
  // casts the handle back to exactly that type.
  TAtomSubMolecule* m = AtomSubMol(A);
  return m ? static_cast<TMolecule*>(m) : nullptr;
}

// The dynamic cast gives nil for a nil handle and for a molecule that is not a sub-molecule, so
// callers need only one test.
TAtomSubMolecule* AsSubMol(TMolOrEdMol Obj) {
  return dynamic_cast<TAtomSubMolecule*>(static_cast<TMolecule*>(Obj));
}

// The residue classes answer their kind through the sub-molecule's own queries.
template <bool (TAtomSubMolecule::*IsKind)() const>
bool IsSubMolKind(TMolOrEdMol Obj) {
  // The query is a template argument, so each kind gets a plain function of its own that can be
  // returned as a TSubMolClass.
  TAtomSubMolecule* m = AsSubMol(Obj);
  return m && (m->*IsKind)();
}

// Describes the proxy kind without having a molecule: it has no fields, so the one instance in
// TMoleculeProxy::Class serves every proxy. Besides creating proxies it answers questions that
// need only an atom or a sub-molecule.
class TMoleculeProxyClass final : public TMolProxyClass {
public:
  std::unique_ptr<TAbstractMolProxy> Create(TMolOrEdMol Mol) const override {
    return std::make_unique<TMoleculeProxy>(static_cast<TMolecule*>(Mol));
  }
  TSubMolClass GetBioSubMolClass() const override {
    return IsSubMolKind<&TAtomSubMolecule::IsBioSubMol>;
  }
  TSubMolClass GetGroupBioSubMolClass() const override {
    return IsSubMolKind<&TAtomSubMolecule::IsGroupBioSubMol>;
  }
  TSubMolClass GetTemplateBioSubMolClass() const override {
    return IsSubMolKind<&TAtomSubMolecule::IsTemplateBioSubMol>;
  }
  TSubMolClass GetPackedBioSubMolClass() const override {
    return IsSubMolKind<&TAtomSubMolecule::IsPackedBioSubMol>;
  }
  std::unique_ptr<TAbstractMolProxy> GetAtomSubMol(TAbstractAtom Atom) const override {
    // The new proxy refers to the atom's own sub-molecule, not to a copy, so changes made through
    // it reach the atom.
    TMolOrEdMol m = SubMolObj(ProxyAtom(Atom));
    return m ? Create(m) : nullptr;
  }
  bool HasAtomSubMol(TAbstractAtom Atom) const override { return AtomHasSubMol(ProxyAtom(Atom)); }
  std::u16string GetAtomSubName(TAbstractAtom Atom) const override {
    return Atom ? ProxyAtom(Atom)->LongName : std::u16string();
  }
  void SetAtomSubName(TAbstractAtom Atom, std::u16string_view SubName) const override {
    if (Atom) ProxyAtom(Atom)->LongName = SubName;
  }
  int32_t NeighsCount(TAbstractAtom A) const override {
    return AtomNeighbourCount(ProxyAtom(A));
  }
  PElement GetElem(TAbstractAtom A) const override { return AtomElement(ProxyAtom(A)); }
  bool IsStdBsqGroup(std::u16string_view Abbr) const override {
    return IsStdBsqGroupHook && IsStdBsqGroupHook(Abbr);
  }
  IAcidsTemplates* GetBsqAcidsTemplates() const override {
    return BsqAcidsTemplatesHook ? BsqAcidsTemplatesHook() : nullptr;
  }
  IUserAcidsTemplates* GetBsqUserAcidsTemplates() const override {
    return BsqUserAcidsTemplatesHook ? BsqUserAcidsTemplatesHook() : nullptr;
  }
  TMolOrEdMol GetAtomSubMolObj(TAbstractAtom A) const override {
    return SubMolObj(ProxyAtom(A));
  }
  int32_t GetMaxNeighsCount() const override { return MaxNeighbours; }
  void* SubMolInterface(TMolOrEdMol Obj, TSubMolInterface Kind) const override {
    TAtomSubMolecule* m = AsSubMol(Obj);
    return m && SubMolInterfaceHook ? SubMolInterfaceHook(m, Kind) : nullptr;
  }
};

} // namespace

PElement AtomElement(const TAtom* Atom) {
  // An ElementTable not yet set gives the same nil as an unknown name.
  if (!Atom || !ElementTable) return nullptr;
  return ElementTable->SearchName(Atom->Name, false);
}

const TMolProxyClass& TMoleculeProxy::Class() {
  // Built on the first call and kept from then on, so the returned reference stays the same
  // object.
  static const TMoleculeProxyClass c;
  return c;
}

const TMolProxyClass& TMoleculeProxy::ProxyClass() const { return Class(); }

int32_t TMoleculeProxy::GetBioAtomAttachIndex(TAbstractAtom BioAtom, TAbstractAtom Neib) {
  if (!Mol || !BioAtom || !Neib) return 0;
  return Mol->GetBioAtomAttachIndex(ProxyAtom(BioAtom)->Num, ProxyAtom(Neib)->Num);
}

int32_t TMoleculeProxy::AtomsCount() { return Mol ? Mol->AtomsCount() : 0; }

int32_t TMoleculeProxy::BondsCount() { return Mol ? Mol->BondsCount() : 0; }

TAbstractAtom TMoleculeProxy::GetAtom(int32_t Index) { return Mol ? Mol->AtomPtr(Index) : nullptr; }

int32_t TMoleculeProxy::AtomIndex(TAbstractAtom Atom) {
  if (!Mol || !Atom) return -1;
  // The number gives the index directly, 3 giving 2, but it counts only if the record at that
  // place is this very atom.
  const int32_t i = ProxyAtom(Atom)->Num - 1;
  if (Mol->AtomPtr(i) == Atom) return i;
  // A stale number: the record is still found by its address.
  return Mol->SimpleIndexOf(Atom);
}

int32_t TMoleculeProxy::GetAtomMark(TAbstractAtom Atom, int32_t MarkNum) {
  if (!Atom || !ValidMarkNum(MarkNum)) return 0;
  // Mark 1 is in Reserved[0] and mark 12 in Reserved[11]. A result of 0 can also mean a nil atom
  // or a bad mark number.
  return ProxyAtom(Atom)->Reserved[MarkNum - 1];
}

void TMoleculeProxy::SetAtomMark(TAbstractAtom Atom, int32_t MarkNum, int32_t Mark) {
  if (Atom && ValidMarkNum(MarkNum)) ProxyAtom(Atom)->Reserved[MarkNum - 1] = Mark;
}

void TMoleculeProxy::SetAtomsMark(int32_t MarkNum, int32_t Mark, TColl* Atoms) {
  // A molecule is itself a collection of its atoms, so nil Atoms means marking the whole molecule.
  // Any other collection must hold atom records too, since the items are cast unchecked.
  if (!Atoms) Atoms = Mol;
  if (!Atoms) return;
  for (int32_t i = 0; i < Atoms->Count(); ++i) SetAtomMark(Atoms->At(i), MarkNum, Mark);
}

TAbstractAtom TMoleculeProxy::SearchMarkedAtom(int32_t MarkNum, int32_t Mark) {
  if (!ValidMarkNum(MarkNum)) return nullptr;
  // The first match in atom order wins. A nil Mol is covered by AtomsCount, which is then 0, so
  // the loop body is not entered.
  for (int32_t i = 0; i < AtomsCount(); ++i)
    if (Mol->AtomPtr(i)->Reserved[MarkNum - 1] == Mark) return Mol->AtomPtr(i);
  return nullptr;
}

void TMoleculeProxy::DeleteAtomWithBonds(TAbstractAtom Atom) {
  if (!Mol || !Atom) return;
  Mol->DeleteAtom(ProxyAtom(Atom)->Num, false);
  // The set of atoms has changed, so the stored Brutto no longer fits; InsertAtomCopy clears it
  // for the same reason.
  Mol->Brutto.clear();
}

void TMoleculeProxy::DeleteBond(TAbstractAtom Atom1, TAbstractAtom Atom2) {
  if (Mol && Atom1 && Atom2) Mol->DeleteBond(ProxyAtom(Atom1)->Num, ProxyAtom(Atom2)->Num);
}

void TMoleculeProxy::CorrectAllNh() {
  if (Mol && CorrectAllNhHook) CorrectAllNhHook(Mol);
}

void TMoleculeProxy::TraverseFrom(TAbstractAtom Atom, const TAbstractAtomVisitProc& VisitProc) {
  if (!Mol || !Atom) return;
  // The walk reports atom numbers; they are turned into records for VisitProc, whose result and
  // Skip go straight back to the walk.
  ForEachConnectedAtom(Mol, ProxyAtom(Atom)->Num, [&](int32_t N, bool& Skip) {
    return VisitProc(Mol->AtomPtr(N - 1), Skip);
  });
}

void TMoleculeProxy::InsertAtomToBioSeq(TAbstractBiosequence B, TAbstractAtom Atom) {
  // The sequence stores the atom's number, not its address, so Atom must belong to the molecule
  // the sequence is meant for.
  if (B && Atom) Bsq(B)->Atoms1()->AddAtomNum(ProxyAtom(Atom)->Num);
}

TOwnedBiosequence TMoleculeProxy::CreateBioSeq() {
  // The handle has lost its type, so the deleter casts it back to TMolDataSpecialBond for the
  // right destructor to run.
  return TOwnedBiosequence(TMolDataSpecialBond::CreateBioSequence(std::span<const int32_t>()).release(),
                           [](void* P) { delete static_cast<TMolDataSpecialBond*>(P); });
}

bool TMoleculeProxy::InsertBioSeq(TAbstractBiosequence B) {
  if (!Mol || !B) return true;
  // The molecule's list holds the sequence from here on and DeleteBioSequence may free it, so a
  // caller with a TOwnedBiosequence must give up its ownership.
  Mol->SpecialBonds()->Insert(Bsq(B));
  // Comes after the insertion because the hook works on a sequence already attached to Mol.
  if (Bsq(B)->IsBioSequence() && ReplaceSequenceResiduesHook)
    ReplaceSequenceResiduesHook(Mol, Bsq(B));
  return true;
}

TAbstractAtom TMoleculeProxy::InsertAtomCopy(TAbstractAtom A) {
  if (!Mol || !A) return nullptr;
  TAtom* a = Mol->AddAtom(*ProxyAtom(A));
  // The copied neighbour numbers refer to the source's molecule and would point at unrelated atoms
  // here. The copy starts without bonds; InsertBondCopy adds them.
  a->NB = {};
  // The container's NB runs slot by slot beside the atom's NB, so the two are emptied together.
  if (a->SubMolCont) a->SubMolCont->NB = {};
  Mol->Brutto.clear();
  return a;
}

void TMoleculeProxy::InsertBondCopy(TAbstractMolProxy* FromMol, TAbstractAtom FromA1,
                                    TAbstractAtom FromA2, TAbstractAtom A1, TAbstractAtom A2,
                                    TAbstractAtom SMA1, TAbstractAtom SMA2) {
  // The source must be of this same kind because its Mol is read directly below.
  auto* from = dynamic_cast<TMoleculeProxy*>(FromMol);
  if (!from) RaiseFail();
  if (!Mol || !from->Mol || !FromA1 || !FromA2 || !A1 || !A2) return;
  // The code is looked up with the source atoms' numbers, then set between A1 and A2 under their
  // numbers in this molecule.
  const int32_t conn = from->Mol->GetBond(ProxyAtom(FromA1)->Num, ProxyAtom(FromA2)->Num);
  TAtom* a1 = ProxyAtom(A1);
  TAtom* a2 = ProxyAtom(A2);
  Mol->SetBond(a1->Num, a2->Num, conn, true);
  // SetSubMolAttachAtom does nothing for an atom without a sub-molecule.
  SetSubMolAttachAtom(a1, a2->Num, SMA1 ? ProxyAtom(SMA1)->Num : 0);
  // Each end is given the other end's number and its own attachment atom; 0 stands for a nil SMA.
  SetSubMolAttachAtom(a2, a1->Num, SMA2 ? ProxyAtom(SMA2)->Num : 0);
}

void TMoleculeProxy::ForEachBioSequence(const TBioSequenceProc& Action) {
  TMolDataSpecialBonds* bonds = Mol ? Mol->SpecialBondsOrNil() : nullptr;
  if (!bonds) return;
  // Count is read again at each step and items are taken by index, so Action should not add or
  // remove special bonds during the walk.
  for (int32_t i = 0; i < bonds->Count(); ++i)
    if (TMolDataSpecialBond* b = bonds->At(i); b && b->IsBioSequence()) Action(b);
}

TAbstractAtom TMoleculeProxy::GetNeigh(TAbstractAtom A, int32_t N) {
  if (!Mol || !A) return nullptr;
  // N counts used slots from 1, and the slot found is also 1-based: slot 3 is read from NB[2],
  // whose N is the neighbour's number, one more than its index.
  const int32_t slot = NthUsedNeighbourSlot(ProxyAtom(A)->NB, N);
  return slot > 0 ? Mol->AtomPtr(ProxyAtom(A)->NB[slot - 1].N - 1) : nullptr;
}

TAbstractAtom TMoleculeProxy::GetBondSubMolAtom(TAbstractAtom A, int32_t N,
                                                TWhichSubMolAtom WhichSMA) {
  if (!Mol || !A || N <= 0) return nullptr;
  TAtom* a = ProxyAtom(A);
  const int32_t slot = NthUsedNeighbourSlot(a->NB, N);
  if (slot <= 0) return nullptr;
  // Each end of a bond has its own attachment atom: A's is found by the neighbour's number, the
  // neighbour's by A's number.
  if (WhichSMA == TWhichSubMolAtom::smaThisAtom) return AttachedSubMolAtom(a, a->NB[slot - 1].N);
  TAtom* neigh = Mol->AtomPtr(a->NB[slot - 1].N - 1);
  return neigh ? AttachedSubMolAtom(neigh, a->Num) : nullptr;
}

int32_t TMoleculeProxy::GetConnRank(TAbstractAtom A1, TAbstractAtom A2) {
  if (!Mol || !A1 || !A2) return -1;
  // 0 is a real answer, for a special bond; -1 means no rank, which includes nil arguments.
  switch (BondOrderCode(Mol->GetBond(ProxyAtom(A1)->Num, ProxyAtom(A2)->Num))) {
  case bcSingle: return 1;
  case bcDouble: return 2;
  case bcTriple: return 3;
  case bcSpecial: return 0;
  default: return -1;
  }
}

int32_t TMoleculeProxy::GetCharge(TAbstractAtom A) { return A ? ProxyAtom(A)->Charge : 0; }

int32_t TMoleculeProxy::RadicalType(TAbstractAtom A) { return A ? ProxyAtom(A)->RadicalType : 0; }

int32_t TMoleculeProxy::GetBioSequencesCount() {
  int32_t n = 0;
  ForEachBioSequence([&](TAbstractBiosequence) { ++n; });
  return n;
}

TAbstractBiosequence TMoleculeProxy::GetBioSequence(int32_t BsqInd) {
  // Stays nil when BsqInd is negative or past the last sequence.
  TAbstractBiosequence r = nullptr;
  int32_t i = 0;
  // BsqInd counts sequences only: in a list of a Markush bond followed by two sequences, index 1
  // is the third entry. The walk can't be stopped early, but i equals BsqInd just once, so r is
  // not overwritten.
  ForEachBioSequence([&](TAbstractBiosequence B) {
    if (i++ == BsqInd) r = B;
  });
  return r;
}

int32_t TMoleculeProxy::GetBioSeqAtomsCount(TAbstractBiosequence B) {
  return B ? Bsq(B)->Atoms1()->Count() : 0;
}

TAbstractAtom TMoleculeProxy::GetBioSeqAtom(TAbstractBiosequence B, int32_t AtomIndex) {
  if (!Mol || !B || AtomIndex < 0 || AtomIndex >= GetBioSeqAtomsCount(B)) return nullptr;
  // AtomIndex is a 0-based place within the sequence; the entry found there is a 1-based atom
  // number in the molecule.
  return Mol->AtomPtr(int32_t(Bsq(B)->Atoms1()->GetAt(AtomIndex)) - 1);
}

void TMoleculeProxy::DeleteAtomFromBioSequence(TAbstractBiosequence B, int32_t AtomIndex) {
  // Takes the entry out of the sequence only; the atom itself stays in the molecule.
  if (B && AtomIndex >= 0 && AtomIndex < GetBioSeqAtomsCount(B))
    Bsq(B)->Atoms1()->AtDelete(AtomIndex);
}

void TMoleculeProxy::DeleteBioSequence(TAbstractBiosequence B) {
  TMolDataSpecialBonds* bonds = Mol ? Mol->SpecialBondsOrNil() : nullptr;
  if (bonds && B && bonds->HasItem(Bsq(B))) bonds->Free(Bsq(B));
}

bool TMoleculeProxy::IsBioSequenceAtom(TAbstractAtom A) {
  return Mol && A && Mol->IsBioSequenceAtom(ProxyAtom(A)->Num);
}

void TMoleculeProxy::SetBsqAbbreviationView(TAbstractBiosequence B, TBsqAbbreviationView AbbrView) {
  if (B) Bsq(B)->SetBsqAbbrevView(AbbrView);
}

void TMoleculeProxy::ReplaceBioSubMolWithTableOrUserSubMol(TAbstractAtom A,
                                                           TFindEqualTemplateOptions Options) {
  if (Mol && A && ReplaceResidueWithTemplateHook)
    ReplaceResidueWithTemplateHook(Mol, ProxyAtom(A), Options);
}

bool TMoleculeProxy::GetBioSeqDescriptionView(TAbstractBiosequence B) {
  return B && Bsq(B)->BsqDescriptionView();
}

void TMoleculeProxy::SetBioSeqDescriptionViewFlag(TAbstractBiosequence B, bool Val) {
  if (B) Bsq(B)->SetBsqDescriptionView(Val);
}

bool TMoleculeProxy::BioSeqContainAtom(TAbstractBiosequence B, TAbstractAtom A) {
  return B && A && Bsq(B)->Atoms1()->HasAtom(ProxyAtom(A)->Num);
}

std::unique_ptr<TNotOwnerColl> TMoleculeProxy::ExpandSubMol(TAbstractAtom A,
                                                            TExpandSubMolOptions Options) {
  // The collection doesn't own its items, as the atoms belong to the molecule. It is returned even
  // when nothing was merged, so callers get an empty list and not nil.
  auto r = std::make_unique<TNotOwnerColl>(10, 10);
  if (!Mol || !A || !MergeSubMolHook) return r;
  TDynInt32Array merged;
  // Of Options only the ring-bond flag is passed on. The loop starts at 1 because the hook puts
  // the atom numbers from element 1 on.
  if (MergeSubMolHook(Mol, ProxyAtom(A)->Num, merged, Options & tmolDontMakeRingBonds))
    for (size_t i = 1; i < merged.size(); ++i)
      if (TAtom* a = Mol->AtomPtr(merged[i] - 1)) r->Insert(a);
  return r;
}

void TMoleculeProxy::RenumAtoms() {
  if (Mol) Mol->ReNum(true);
}

namespace {

// One coordinate: the real one when the atom has real coordinates, else the integer one.
float GetCoord(TAbstractAtom A, float TAtomFields::*Real, int32_t TAtomFields::*Int) {
  if (!A) return 0;
  const TAtom* a = ProxyAtom(A);
  // A float holds integers exactly only up to 2^24, so an integer coordinate of 16777217 is read
  // as 16777216.
  return a->HasRealCoord ? a->*Real : float(a->*Int);
}

void SetCoord(TAbstractAtom A, float Val, float TAtomFields::*Real, int32_t TAtomFields::*Int) {
  if (!A) return;
  TAtom* a = ProxyAtom(A);
  // Only the form in use is written, and HasRealCoord is left as it is. Setting 2.5 on an atom
  // without real coordinates stores 2, which is also what GetCoord then returns.
  if (a->HasRealCoord)
    a->*Real = Val;
  else
    a->*Int = RoundCoord(Val);
}

} // namespace

float TMoleculeProxy::GetPositionX(TAbstractAtom A) {
  return GetCoord(A, &TAtomFields::Xr, &TAtomFields::X);
}

float TMoleculeProxy::GetPositionY(TAbstractAtom A) {
  return GetCoord(A, &TAtomFields::Yr, &TAtomFields::Y);
}

void TMoleculeProxy::SetPositionX(TAbstractAtom A, float Val) {
  SetCoord(A, Val, &TAtomFields::Xr, &TAtomFields::X);
}

void TMoleculeProxy::SetPositionY(TAbstractAtom A, float Val) {
  SetCoord(A, Val, &TAtomFields::Yr, &TAtomFields::Y);
}

void TMoleculeProxy::MakeUniqueSubMol(TAbstractAtom A) {
  // The container is tested first, so the hook is called only for an atom that has one.
  if (A && ProxyAtom(A)->SubMolCont && MakeUniqueSubMolHook) MakeUniqueSubMolHook(ProxyAtom(A));
}

bool TMoleculeProxy::HasBondToSubMolAtom(TAbstractAtom A, TAbstractAtom SMA) {
  if (!A || !SMA) return false;
  const TAtom* a = ProxyAtom(A);
  if (!a->SubMolCont) return false;
  // Slot i of the atom and slot i of its container describe the same bond: with NB[1].N = 7 and
  // the container's NB[1].N = 3, the bond to atom 7 ends on sub-molecule atom 3. Atom slots with
  // no neighbour are passed over. The match is by number alone, so SMA must come from A's own
  // sub-molecule.
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (a->NB[i].N > 0 && a->SubMolCont->NB[i].N == ProxyAtom(SMA)->Num) return true;
  return false;
}
