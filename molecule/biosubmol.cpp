/*
 * Implements the residues that atoms carry as sub-molecules. A template residue owns no data of
 * its own and asks its template for the ID and attachments; a non-template one keeps its data and
 * pointers to its attachment atoms. The packed, group and user kinds extend the latter, each
 * calling the base version first when copying, storing or loading, so stream chunks are read in
 * the order they were written. InitBioSubMol registers the classes and hooks through which the
 * rest of the program creates and queries them, and DoneBioSubMol clears them again.
 */
#include "molecule/biosubmol.h"

#include "core/basestream.h"
#include "core/coll.h"
#include "molecule/bioseqtemplates.h"
#include "molecule/moleculeproxy.h"
#include "molecule/molproxy.h"

// ---- TBioSubMolecule ----

std::u16string TBioSubMolecule::GetFullName() const { return AcidNameByView(GetAcidID(), 3, false); }
std::u16string TBioSubMolecule::GetAbbreviation() const {
  return AcidNameByView(GetAcidID(), 2, false);
}
std::u16string TBioSubMolecule::GetLetter() const { return AcidNameByView(GetAcidID(), 1, false); }

// The reverse of GetDefAttachAtomNum: the lowest index that names the atom, or 0 if there is none.
// Index 0 is not searched, so the result stays unambiguous.
int32_t TBioSubMolecule::GetAttachIndex(int32_t SubMolAtomNum) const {
  for (int32_t i = 1; i <= GetLastDefAttachIndex(); ++i)
    if (GetDefAttachAtomNum(i) == SubMolAtomNum) return i;
  return 0;
}

TAtom* TBioSubMolecule::GetDefAttachAtom(int32_t AttachInd) const {
  int32_t n = GetDefAttachAtomNum(AttachInd);
  // The range check also covers the 0 and -1 that stand for an unassigned attachment; both give
  // null.
  return n >= 1 && n <= AtomsCount() ? AtomPtr(n - 1) : nullptr;
}

// Four entries in every case, for attachments 1 to 4, so r[0] is attachment 1. Unassigned ones
// keep whatever value the class reports for them, 0 or -1.
TDynInt32Array TBioSubMolecule::GetDefAttaches() const {
  TDynInt32Array r;
  for (int32_t i = 1; i <= 4; ++i) r.push_back(GetDefAttachAtomNum(i));
  return r;
}

void TBioSubMolecule::StoreSubMolData(TBaseStream& S) {
  TAtomSubMolecule::StoreSubMolData(S);
  // An empty chunk. LoadSubMolData opens and closes one at the same place, so dropping it on one
  // side would shift all that follows.
  S.StartStore(0);
  S.EndStore();
}

void TBioSubMolecule::LoadSubMolData(TBaseStream& S) {
  TAtomSubMolecule::LoadSubMolData(S);
  S.StartLoad();
  S.EndLoad();
}

// ---- TTemplateBioSubMolecule ----

TAcidID TTemplateBioSubMolecule::GetAcidID() const { return Template ? Template->FACID : 0; }

int32_t TTemplateBioSubMolecule::GetDefAttachAtomNum(int32_t AttachInd) const {
  return Template ? Template->GetDefAttachAtomNum(AttachInd) : -1;
}

int32_t TTemplateBioSubMolecule::GetLastDefAttachIndex() const {
  return Template ? Template->GetLastDefAttachIndex() : 0;
}

// The template keeps ownership; the pointer is good only as long as the template is.
TBioTemplateInfo* TTemplateBioSubMolecule::ExtInfo() const {
  return Template ? Template->ExtInfo.get() : nullptr;
}

// ---- TNonTemplateBioSubMolecule ----

std::u16string TNonTemplateBioSubMolecule::GetFullName() const {
  return FData.FullName.empty() ? TBioSubMolecule::GetFullName() : FData.FullName;
}

std::u16string TNonTemplateBioSubMolecule::GetAbbreviation() const {
  return FData.Abbreviation.empty() ? TBioSubMolecule::GetAbbreviation() : FData.Abbreviation;
}

// Attachments are held as atom pointers, so the number returned is the atom's present one even
// after renumbering. The index is the vector slot itself, so slot 0 is readable too.
int32_t TNonTemplateBioSubMolecule::GetDefAttachAtomNum(int32_t AttachInd) const {
  if (AttachInd < 0 || AttachInd >= static_cast<int32_t>(FDefAttaches.size())) return -1;
  TAtom* a = FDefAttaches[AttachInd];
  // An atom deleted since it was set is no attachment any more.
  if (!a || IndexOf(a) < 0) return -1;
  return a->Num;
}

void TNonTemplateBioSubMolecule::SetDefAttachAtomNum(int32_t AttachInd, int32_t AtomNum) {
  if (AttachInd < 0) return;
  if (AttachInd >= static_cast<int32_t>(FDefAttaches.size()))
    FDefAttaches.resize(static_cast<size_t>(AttachInd) + 1, nullptr);
  // An atom number outside the molecule clears the slot. The number is resolved at once, so the
  // atoms must be in place before attachments are set.
  FDefAttaches[AttachInd] = AtomNum >= 1 && AtomNum <= AtomsCount() ? AtomPtr(AtomNum - 1) : nullptr;
}

// Arr[0] sets attachment 1, matching what GetDefAttaches returns. Slot 0 and slots beyond the end
// of the array are left unchanged.
void TNonTemplateBioSubMolecule::SetDefAttaches(const TDynInt32Array& Arr) {
  for (size_t i = 0; i < Arr.size(); ++i) SetDefAttachAtomNum(static_cast<int32_t>(i) + 1, Arr[i]);
}

namespace {
// The bit of an attachment index: the shift taken modulo 32, only the low byte kept.
uint8_t OxyBit(int32_t AttachInd) {
  // Index 1 gives 0x01 and index 8 gives 0x80. Indices 0 and 9 to 32 shift the bit out of the low
  // byte and give 0, so marking them changes nothing and asking about them answers false; 33 falls
  // on the bit of index 1 again.
  return static_cast<uint8_t>(1u << ((static_cast<uint32_t>(AttachInd) - 1) & 31));
}
} // namespace

bool TNonTemplateBioSubMolecule::IsOxySeparatedAttach(int32_t AttachInd) const {
  return (FData.OxySepAttaches & OxyBit(AttachInd)) != 0;
}

void TNonTemplateBioSubMolecule::MarkAttachAsOxySeparated(int32_t AttachInd) {
  FData.OxySepAttaches |= OxyBit(AttachInd);
}

void TNonTemplateBioSubMolecule::ResetOxySeparatedMark(int32_t AttachInd) {
  FData.OxySepAttaches &= static_cast<uint8_t>(~OxyBit(AttachInd));
}

void TNonTemplateBioSubMolecule::CopyFromWithoutAttaches(const TMolecule* M) {
  if (auto* n = dynamic_cast<const TNonTemplateBioSubMolecule*>(M)) {
    FData = n->FData;
    return;
  }
  // A source of another kind has no such data to hand over, so old values are reset and only the
  // acid ID is taken.
  FData = EmptyNonTemplateData;
  if (auto* b = AsBioSubMol(M)) FData.AcidID = b->GetAcidID();
}

void TNonTemplateBioSubMolecule::CopyResidueFrom(const TMolecule* M) {
  if (const TBioSubMolecule* b = AsBioSubMol(M)) {
    // Numbers, not pointers, are carried over, since the source's atoms are not this molecule's.
    // This needs the atoms copied beforehand, in the same order.
    for (int32_t i = 0; i <= b->GetLastDefAttachIndex(); ++i)
      SetDefAttachAtomNum(i, b->GetDefAttachAtomNum(i));
  }
  CopyFromWithoutAttaches(M);
}

// Starts at slot 0, unlike GetDefAttaches, so that a position in the list equals the attachment
// index; loading relies on this and adds no 1.
TDynInt32Array TNonTemplateBioSubMolecule::DefAttachNums() const {
  TDynInt32Array r;
  for (int32_t i = 0; i <= GetLastDefAttachIndex(); ++i) r.push_back(GetDefAttachAtomNum(i));
  return r;
}

void TNonTemplateBioSubMolecule::StoreSubMolData(TBaseStream& S) {
  TBioSubMolecule::StoreSubMolData(S);
  StoreNonTemplateData(S, FData, DefAttachNums());
}

void TNonTemplateBioSubMolecule::LoadSubMolData(TBaseStream& S) {
  TBioSubMolecule::LoadSubMolData(S);
  TDynInt32Array nums;
  LoadNonTemplateData(S, FData, nums);
  // Slots left from an earlier state would survive if the stored list were shorter.
  FDefAttaches.clear();
  for (size_t i = 0; i < nums.size(); ++i) SetDefAttachAtomNum(static_cast<int32_t>(i), nums[i]);
}

// ---- TPackedBioSubMolecule ----

TPackedBioSubMolecule::TPackedBioSubMolecule() = default;
TPackedBioSubMolecule::~TPackedBioSubMolecule() = default;

int32_t TPackedBioSubMolecule::AcidAtomsCount() const { return FAcidAtoms ? FAcidAtoms->Count() : 0; }

void TPackedBioSubMolecule::AddAcidAtomNum(int32_t AtomNum) {
  if (AtomNum >= 1 && AtomNum <= AtomsCount()) MarkAtomAsAcid(AtomPtr(AtomNum - 1));
}

// The list is made at the first mark, so a null list means no acid atoms. It refers to the atoms
// without owning them.
void TPackedBioSubMolecule::MarkAtomAsAcid(TAtom* Atom) {
  if (!Atom) return;
  if (!FAcidAtoms) FAcidAtoms = std::make_unique<TNotOwnerColl>(10, 10);
  FAcidAtoms->Insert(Atom);
}

void TPackedBioSubMolecule::MarkAtomAsNotAcid(TAtom* Atom) {
  if (FAcidAtoms && Atom) FAcidAtoms->Delete(Atom);
}

bool TPackedBioSubMolecule::IsAcidAtom(const TAtom* Atom) const {
  // The cast is there only because the collection's search takes a non-const pointer.
  return FAcidAtoms && Atom && FAcidAtoms->IndexOf(const_cast<TAtom*>(Atom)) >= 0;
}

int32_t TPackedBioSubMolecule::GetAcidAtomNum(int32_t AcidAtomIndex) const {
  if (!FAcidAtoms || AcidAtomIndex < 0 || AcidAtomIndex >= FAcidAtoms->Count()) return -1;
  return static_cast<TAtom*>(FAcidAtoms->At(AcidAtomIndex))->Num;
}

TDynInt32Array TPackedBioSubMolecule::GetAcidAtomsNums() const {
  TDynInt32Array r;
  for (int32_t i = 0; i < AcidAtomsCount(); ++i) r.push_back(GetAcidAtomNum(i));
  return r;
}

bool TPackedBioSubMolecule::ConnectedWithNotAcidAtom(const TAtom* AcidAtom) const {
  if (!AcidAtom) return false;
  // Neighbour numbers are 1-based; those that name no atom of this molecule are passed over.
  for (const TNeighbour& e : AcidAtom->NB)
    if (e.N >= 1 && e.N <= AtomsCount() && !IsAcidAtom(AtomPtr(e.N - 1))) return true;
  return false;
}

void TPackedBioSubMolecule::SetReferencePoint(TRPoint NewBioAtomPos) {
  // The shift is taken from the old reference point, which is therefore replaced only at the end.
  // Moving from (1, 1) to (3, 0) shifts the other atoms by +2 and -1, while the acid atoms stay
  // where they are.
  float dx = NewBioAtomPos.X - RefPoint.X, dy = NewBioAtomPos.Y - RefPoint.Y;
  TMoleculeProxy proxy(this);
  for (int32_t i = 0; i < AtomsCount(); ++i) {
    TAtom* a = AtomPtr(i);
    if (IsAcidAtom(a)) continue;
    proxy.SetPositionX(a, proxy.GetPositionX(a) + dx);
    proxy.SetPositionY(a, proxy.GetPositionY(a) + dy);
  }
  RefPoint = NewBioAtomPos;
}

void TPackedBioSubMolecule::CopyResidueFrom(const TMolecule* M) {
  TNonTemplateBioSubMolecule::CopyResidueFrom(M);
  if (auto* p = dynamic_cast<const TPackedBioSubMolecule*>(M)) {
    // Marks are copied by number and looked up among this molecule's own atoms.
    for (int32_t n : p->GetAcidAtomsNums()) AddAcidAtomNum(n);
    RefPoint = p->RefPoint;
  }
}

namespace {
// Read but not written here: storing puts 0 in the flags, while loading accepts user data at the
// end of the chunk when this bit is set.
enum : uint8_t { kPackedUserInfo = 0x01 };
} // namespace

void TPackedBioSubMolecule::StoreSubMolData(TBaseStream& S) {
  TNonTemplateBioSubMolecule::StoreSubMolData(S);
  S.StartStore(0);
  TDynInt32Array nums = GetAcidAtomsNums();
  // The count and the atom numbers are written as 16-bit values, and loading reads them at the
  // same width.
  S.WriteInt16(static_cast<int16_t>(nums.size()));
  for (int32_t n : nums) S.WriteInt16(static_cast<int16_t>(n));
  S.WriteSingle(RefPoint.X);
  S.WriteSingle(RefPoint.Y);
  S.EndStore();
}

void TPackedBioSubMolecule::LoadSubMolData(TBaseStream& S) {
  TNonTemplateBioSubMolecule::LoadSubMolData(S);
  uint8_t flags = 0;
  S.StartLoad(flags);
  int32_t count = S.ReadInt16();
  FAcidAtoms.reset();
  // Stops as soon as the stream turns invalid, so a damaged count cannot keep the loop running; a
  // negative count reads nothing.
  for (int32_t i = 0; i < count && S.Valid(); ++i) AddAcidAtomNum(S.ReadInt16());
  RefPoint.X = S.ReadSingle();
  RefPoint.Y = S.ReadSingle();
  if ((flags & kPackedUserInfo) && S.Valid()) LoadUserInfoDirect(S, FData);
  S.EndLoad();
}

// ---- TGroupBioSubMolecule ----

TGroupBioSubMolecule::~TGroupBioSubMolecule() = default;

// Creates the information on first request, so the result is not null. Storing goes through here
// as well and may thus create it.
TBsqGroupInfo* TGroupBioSubMolecule::GetGrInfo() {
  if (!FGrInfo) FGrInfo = std::make_unique<TBsqGroupInfo>();
  return FGrInfo.get();
}

void TGroupBioSubMolecule::SetGrInfo(const TBsqGroupInfo* GrInfo) {
  if (GrInfo == FGrInfo.get()) return;
  // Keeps a copy of its own; the caller's object stays the caller's, and null removes what was
  // there.
  FGrInfo = GrInfo ? TBsqGroupInfo::Copy(GrInfo) : nullptr;
}

void TGroupBioSubMolecule::CopyResidueFrom(const TMolecule* M) {
  TNonTemplateBioSubMolecule::CopyResidueFrom(M);
  if (auto* g = dynamic_cast<const TGroupBioSubMolecule*>(M))
    SetGrInfo(g->FGrInfo.get());
}

void TGroupBioSubMolecule::StoreSubMolData(TBaseStream& S) {
  TNonTemplateBioSubMolecule::StoreSubMolData(S);
  StoreGroupInfoChunk(S, GetGrInfo(), FData);
}

void TGroupBioSubMolecule::LoadSubMolData(TBaseStream& S) {
  TNonTemplateBioSubMolecule::LoadSubMolData(S);
  LoadGroupInfoChunk(S, FGrInfo, FData);
}

// ---- TNonTemplateUserBioSubMolecule ----

void TNonTemplateUserBioSubMolecule::CopyResidueFrom(const TMolecule* M) {
  TNonTemplateBioSubMolecule::CopyResidueFrom(M);
  if (auto* t = dynamic_cast<const TTemplateBioSubMolecule*>(M))
    if (auto* u = dynamic_cast<const TUserBioTemplateInfo*>(t->ExtInfo())) {
      // Must follow the base copy, which resets the data when the source is a template and would
      // wipe these names.
      FData.FullName = u->FullName;
      FData.Abbreviation = u->Abbr3L;
    }
}

void TNonTemplateUserBioSubMolecule::StoreSubMolData(TBaseStream& S) {
  TNonTemplateBioSubMolecule::StoreSubMolData(S);
  StoreUserInfoFromData(S, FData);
}

void TNonTemplateUserBioSubMolecule::LoadSubMolData(TBaseStream& S) {
  TNonTemplateBioSubMolecule::LoadSubMolData(S);
  LoadUserInfoIntoData(S, FData);
}

// ---- Module ----

TBioSubMolecule* AsBioSubMol(TMolecule* M) { return dynamic_cast<TBioSubMolecule*>(M); }
const TBioSubMolecule* AsBioSubMol(const TMolecule* M) {
  return dynamic_cast<const TBioSubMolecule*>(M);
}

namespace {

// Null for anything that is not a template residue. Otherwise the caller owns the new object.
TAtomSubMolecule* NonTemplateCopyOf(const TAtomSubMolecule* T) {
  auto* t = dynamic_cast<const TTemplateBioSubMolecule*>(T);
  if (!t) return nullptr;
  // A residue from a user template gets the class that also carries over its full name and
  // abbreviation.
  if (dynamic_cast<const TUserBioTemplateInfo*>(t->ExtInfo()))
    return TNonTemplateBioSubMolecule::MakeCopy<TNonTemplateUserBioSubMolecule>(t).release();
  return TNonTemplateBioSubMolecule::MakeCopy(t).release();
}

// Each case casts to the interface before the pointer becomes void*, as the interface part may lie
// at another address than the object. The caller must cast back to exactly the interface that Kind
// names.
void* InterfaceOfSubMol(TAtomSubMolecule* SubMol, TSubMolInterface Kind) {
  switch (Kind) {
    case TSubMolInterface::Bio:
      if (auto* b = dynamic_cast<TBioSubMolecule*>(SubMol)) return static_cast<IBioSubMol*>(b);
      break;
    case TSubMolInterface::NonTemplate:
      if (auto* n = dynamic_cast<TNonTemplateBioSubMolecule*>(SubMol))
        return static_cast<INonTemplateBioSubMol*>(n);
      break;
    case TSubMolInterface::Packed:
      if (auto* p = dynamic_cast<TPackedBioSubMolecule*>(SubMol))
        return static_cast<IPackedBioSubMol*>(p);
      break;
    case TSubMolInterface::Group:
      if (auto* g = dynamic_cast<TGroupBioSubMolecule*>(SubMol))
        return static_cast<IBsqGroupSubMol*>(g);
      break;
  }
  return nullptr;
}

bool GroupIsLinker(IBsqGroupSubMol* Group) { return Group && Group->GetGrInfo()->IsLinker(); }

template <class T>
TAtomSubMolecule* NewSubMol() {
  return new T();
}

} // namespace

void InitBioSubMol() {
  // Each slot number stands for one class, and DoneBioSubMol clears the same slots 1 to 4; a kind
  // added here has to be added there too.
  SubMolKindClasses[1] = NewSubMol<TNonTemplateBioSubMolecule>;
  SubMolKindClasses[2] = NewSubMol<TPackedBioSubMolecule>;
  SubMolKindClasses[3] = NewSubMol<TGroupBioSubMolecule>;
  SubMolKindClasses[4] = NewSubMol<TNonTemplateUserBioSubMolecule>;
  NonTemplateCopyHook = NonTemplateCopyOf;
  SubMolInterfaceHook = InterfaceOfSubMol;
  BsqGroupIsLinkerHook = GroupIsLinker;
}

void DoneBioSubMol() {
  BsqGroupIsLinkerHook = nullptr;
  SubMolInterfaceHook = nullptr;
  NonTemplateCopyHook = nullptr;
  for (int32_t k = 1; k <= 4; ++k) SubMolKindClasses[k] = nullptr;
}
