/*
 * Lets one atom stand for a whole sub-molecule. The atom's container either owns a private
 * sub-molecule or points at a shared residue template, and its entries run parallel to the atom's
 * neighbour table, so slot i of both describes the same bond. Renumbering, copying, the two stored
 * forms and the lookups by neighbour number all rely on that pairing. Loading normally places
 * attachments by neighbour number, so the owner's neighbour table must be filled first. The last
 * part serves TMolecule itself, with extended atom attributes and an exact comparison.
 */
#include "molecule/atomsubmol.h"

#include <vector>

#include "core/basestream.h"
#include "molecule/atomextinfo.h"
#include "molecule/explabels.h"
#include "molecule/mol_data.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/mol_datastyles.h"
#include "molecule/moleculeproxy.h"
#include "molecule/molhooks.h"

// ---- TAtomSubMolecule ----

std::unique_ptr<TMolecule> TAtomSubMolecule::MakeSelfCopy() const {
  return MakeCopy<TAtomSubMolecule>(this);
}

void TAtomSubMolecule::RenumAddData(const TDynInt32Array& Old2New) {
  // A template is shared by many atoms: never renumbered through one of them.
  if (IsTemplateBioSubMol()) return;
  TMolecule::RenumAddData(Old2New);
  if (!Owner) return;
  // Old2New is indexed by the old atom number, with position 0 unused: the map {0, 3, 2, 1} turns
  // attachment 1 into 3 and 3 into 1. Entries that are 0 or lie beyond the map keep their value.
  for (TNeighbour& e : Owner->NB)
    if (e.N > 0 && static_cast<size_t>(e.N) < Old2New.size()) e.N = Old2New[e.N];
}

void TAtomSubMolecule::StoreSubMolData(TBaseStream& S) {
  S.StartStore(0);
  S.EndStore();
}

void TAtomSubMolecule::LoadSubMolData(TBaseStream& S) {
  uint8_t flags;
  S.StartLoad(flags);
  S.EndLoad();
}

// ---- TAtomSubMolContainer ----

TAtomSubMolContainer::TAtomSubMolContainer(TMolecule* M, bool OwnMolecule) {
  auto* sub = dynamic_cast<TAtomSubMolecule*>(M);
  // Tested before OwnMolecule, so that a template is shared even when ownership is offered. Its
  // Owner stays unset, because many containers may point at it.
  if (sub && sub->IsTemplateBioSubMol()) {
    Mol = sub;
    return;
  }
  if (sub && OwnMolecule) {
    Mol = sub;
  } else if (sub && sub->IsBioSubMol()) {
    // The virtual copy keeps the residue's own class, which MakeCopy<TAtomSubMolecule> below would
    // not. Should the cast fail, c still owns the copy and frees it, and Mol stays nil.
    std::unique_ptr<TMolecule> c = sub->MakeSelfCopy();
    Mol = dynamic_cast<TAtomSubMolecule*>(c.get());
    if (Mol) c.release();
  } else if (M) {
    // A plain TMolecule ends here even with OwnMolecule set: it is copied, and the caller still
    // has to free M.
    Mol = TMolecule::MakeCopy<TAtomSubMolecule>(M).release();
  }
  // The back link through which RenumAddData finds the attachment entries to renumber.
  if (Mol) Mol->Owner = this;
}

TAtomSubMolContainer::~TAtomSubMolContainer() {
  if (Mol && !Mol->IsTemplateBioSubMol()) delete Mol;
}

std::unique_ptr<TAtomSubMolContainer> TAtomSubMolContainer::Copy(const TAtomSubMolContainer& M) {
  auto c = std::make_unique<TAtomSubMolContainer>(M.Mol, false);
  // Entries are taken over as they are, which holds as long as the copied sub-molecule keeps its
  // atom numbers.
  c->NB = M.NB;
  return c;
}

void TAtomSubMolContainer::MakeUnique() {
  if (!IsTemplateSubMol()) return;
  // The old Mol is not freed, since other atoms may share it. The attachment entries stay
  // untouched, so the copy has to number its atoms as the template does.
  TAtomSubMolecule* copy = NonTemplateCopyHook ? NonTemplateCopyHook(Mol) : nullptr;
  if (!copy) copy = TMolecule::MakeCopy<TAtomSubMolecule>(Mol).release();
  Mol = copy;
  Mol->Owner = this;
}

TAtomSubMolecule* TAtomSubMolContainer::TemplateOfAcid(TAcidID AcidID) {
  return ResidueTemplateHook ? ResidueTemplateHook(AcidID) : nullptr;
}

// ---- Stored forms of the container ----

namespace {

enum : uint8_t {
  kContByNeighbour = 0x01, // attachments also by the owner's neighbour numbers
  kContTemplate = 0x02,    // the acid ID of a shared template follows
};
enum : uint8_t {
  kCompactCountMask = 0x03,
  kCompactWide = 0x04,       // neighbour numbers as words
  kCompactTrailChunk = 0x08, // one more chunk follows (no writer sets it)
  kCompactDefAttach = 0x10,  // attachments are the template's default atoms 1..count
};

TAtomSubMolecule* NewSubMolOfKind(int32_t Kind) {
  // The stored kind field is four bits wide and can hold up to 15, so the range is checked before
  // the five-entry table is indexed. An empty table entry, or a factory giving nil, falls back to
  // the plain class; the caller owns the result.
  TSubMolFactory f = Kind >= 1 && Kind <= 4 ? SubMolKindClasses[Kind] : nullptr;
  TAtomSubMolecule* m = f ? f() : nullptr;
  return m ? m : new TAtomSubMolecule();
}

// Puts an attachment into the owner's slot holding Neighbour; dropped when none does.
void AttachByNeighbour(TAtomSubMolContainer& C, const TAtom* OwnAtom, int32_t Neighbour,
                       int32_t SubAtom) {
  if (!OwnAtom || Neighbour <= 0) return;
  int32_t slot = NeighbourSlotOf(OwnAtom->NB, Neighbour);
  if (slot > 0) C.NB[slot - 1].N = SubAtom;
}

} // namespace

// Writes the sub-molecule, a count, the (slot, atom) pairs, then the neighbour numbers in the same
// order. Attachments 1 and 3 in slots 2 and 4 for neighbours 5 and 7 give the words 2, 2, 1, 4, 3,
// 5, 7.
void TAtomSubMolContainer::Store(TBaseStream& S, const TAtom* OwnAtom) const {
  bool templ = IsTemplateSubMol();
  uint8_t flags = kContByNeighbour | (templ ? kContTemplate : 0);
  // The kind sits in bits 2 to 5, above the two flag bits: a private residue of kind 1 gives 1 + 4
  // = 5.
  if (Mol) flags |= static_cast<uint8_t>((Mol->SubMolKind() & 15) << 2);
  S.StartStore(flags);
  if (Mol)
    Mol->Store(S, true);
  else
    TMolecule().Store(S, true);
  uint16_t count = 0;
  for (const TNeighbour& e : NB) count += e.N != 0;
  S.WriteWord(count);
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (NB[i].N != 0) {
      S.WriteWord(static_cast<uint16_t>(i + 1));
      S.WriteWord(static_cast<uint16_t>(NB[i].N));
    }
  // Must pass over the same slots in the same order as the loop above, because the loader pairs
  // the two lists by position. Without an owner zeros are written, which AttachByNeighbour drops
  // on loading.
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (NB[i].N != 0) S.WriteWord(static_cast<uint16_t>(OwnAtom ? OwnAtom->NB[i].N : 0));
  if (templ) S.WriteByte(static_cast<uint8_t>(Mol->GetAcidID()));
  S.EndStore();
}

std::unique_ptr<TAtomSubMolContainer> TAtomSubMolContainer::Load(TBaseStream& S,
                                                                 const TAtom* OwnAtom) {
  auto c = std::make_unique<TAtomSubMolContainer>(nullptr, false);
  LoadMolDataChunk(S, [&](uint8_t flags) {
    // m keeps the molecule until it is handed to the container, so an exception or the early
    // return for a template frees it.
    std::unique_ptr<TAtomSubMolecule> m(NewSubMolOfKind((flags >> 2) & 15));
    m->LoadFromStream(S);
    int32_t count = S.ReadWord();
    struct TEntry {
      int32_t Slot, SubAtom;
    };
    // The pairs have to be collected first, as the neighbour numbers follow only after the last
    // pair.
    std::vector<TEntry> entries;
    for (int32_t i = 0; i < count && S.Valid(); ++i) {
      int32_t slot = S.ReadWord();
      int32_t sub = S.ReadWord();
      entries.push_back({slot, sub});
    }
    auto validSlot = [](int32_t Slot) { return Slot >= 1 && Slot <= MaxNeighbours; };
    if (flags & kContByNeighbour) {
      for (const TEntry& e : entries) {
        // Read for every entry, valid or not, to stay in step with the stream. The stored slot is
        // only checked for range; the place comes from the owner's table, so an entry stored in
        // slot 4 for neighbour 7 lands in slot 1 if the owner now holds 7 there.
        int32_t neighbour = S.ReadWord();
        if (S.Valid() && validSlot(e.Slot)) AttachByNeighbour(*c, OwnAtom, neighbour, e.SubAtom);
      }
    } else {
      for (const TEntry& e : entries)
        if (validSlot(e.Slot)) c->NB[e.Slot - 1].N = e.SubAtom;
    }
    if (flags & kContTemplate) {
      // The acid ID comes after the whole molecule, so where no template is available the copy
      // just read takes its place and the atom keeps its structure.
      TAtomSubMolecule* t = TemplateOfAcid(S.ReadByte());
      if (t && S.Valid()) {
        c->Mol = t;
        return; // the loaded copy goes with m
      }
    }
    c->Mol = m.release();
    c->Mol->Owner = c.get();
  });
  if (!S.Valid()) return nullptr;
  return c;
}

// Writes flags, acid ID, a count byte where the flags cannot hold the count, then for each entry
// the attachment atom and the neighbour number. Only the acid ID stands for the molecule, so
// reading needs the same template to be present.
void TAtomSubMolContainer::StoreTemplateBioSubMol(TBaseStream& S, const TAtom* OwnAtom) const {
  std::vector<int32_t> slots;
  bool wide = false;
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (NB[i].N != 0) {
      slots.push_back(i);
      // One neighbour number above 255 widens the numbers of all entries, since the flag holds for
      // the whole record.
      if (OwnAtom && OwnAtom->NB[i].N > 255) wide = true;
    }
  int32_t c = static_cast<int32_t>(slots.size());
  // Two bits hold the counts 1 to 3. The value 0 there means that a count byte follows, which
  // covers no entries as well as four or more.
  uint8_t flags = static_cast<uint8_t>(c >= 1 && c <= 3 ? c : 0) | (wide ? kCompactWide : 0);
  // Slot order matters: with defaults 1 and 3, the entries 1, 3 qualify and the attachment bytes
  // are left out, while 3, 1 are written in full.
  bool defaults = c == 2 && Mol && NB[slots[0]].N == Mol->GetDefAttachAtomNum(1) &&
                  NB[slots[1]].N == Mol->GetDefAttachAtomNum(2);
  if (defaults) flags |= kCompactDefAttach;
  S.WriteByte(flags);
  S.WriteByte(static_cast<uint8_t>(Mol ? Mol->GetAcidID() : 0));
  if ((flags & kCompactCountMask) == 0) S.WriteByte(static_cast<uint8_t>(c));
  for (int32_t i : slots) {
    if (!defaults) S.WriteByte(static_cast<uint8_t>(NB[i].N));
    int32_t n = OwnAtom ? OwnAtom->NB[i].N : 0;
    if (wide)
      S.WriteWord(static_cast<uint16_t>(n));
    else
      S.WriteByte(static_cast<uint8_t>(n));
  }
}

std::unique_ptr<TAtomSubMolContainer>
TAtomSubMolContainer::LoadTemplateBioSubMol(TBaseStream& S, const TAtom* OwnAtom) {
  uint8_t flags = S.ReadByte();
  TAcidID acid = S.ReadByte();
  TAtomSubMolecule* t = S.Valid() ? TemplateOfAcid(acid) : nullptr;
  // Made even without a template, so that the entries are still read and the stream ends up behind
  // the record before nil is returned.
  auto c = std::make_unique<TAtomSubMolContainer>(t, false);
  int32_t count = flags & kCompactCountMask;
  if (count == 0) count = S.ReadByte();
  for (int32_t k = 1; k <= count && S.Valid(); ++k) {
    int32_t sub = 0;
    // Entry k takes the template's default atom k. Defaults exist for 1 to 4 only; later entries
    // get 0 and are dropped below, after their neighbour number has been read.
    if (flags & kCompactDefAttach)
      sub = t && k <= 4 ? t->GetDefAttachAtomNum(k) : 0;
    else
      sub = S.ReadByte();
    int32_t neighbour = flags & kCompactWide ? S.ReadWord() : S.ReadByte();
    // Only twelve slots exist: further entries are read and dropped.
    if (k <= MaxNeighbours && sub > 0) AttachByNeighbour(*c, OwnAtom, neighbour, sub);
  }
  if (flags & kCompactTrailChunk) LoadMolDataChunk(S, [](uint8_t) {});
  if (!S.Valid() || !t) return nullptr;
  return c;
}

// ---- Atom-level operations ----

bool IsBioAtom(const TAtom* Atom) {
  const TAtomSubMolecule* m = AtomSubMol(Atom);
  return m && m->IsBioSubMol();
}

bool IsTemplateAtom(const TAtom* Atom) {
  const TAtomSubMolecule* m = AtomSubMol(Atom);
  return m && m->IsTemplateBioSubMol();
}

namespace {

// The slot index (0-based) of the atom's entry for a neighbour; -1 when none.
int32_t EntryIndexOf(const TAtom* Atom, int32_t NeighbourNum) {
  // Free slots hold 0, so a search for 0 would otherwise find the first free slot.
  if (!Atom || NeighbourNum <= 0) return -1;
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (Atom->NB[i].N == NeighbourNum) return i;
  return -1;
}

} // namespace

int32_t SubMolAttachAtom(const TAtom* Atom, int32_t NeighbourNum) {
  if (!AtomHasSubMol(Atom)) return 0;
  int32_t i = EntryIndexOf(Atom, NeighbourNum);
  // The index found in the atom's table is used unchanged in the container's. A result of 0 can
  // mean no such neighbour or a neighbour without attachment.
  return i < 0 ? 0 : Atom->SubMolCont->NB[i].N;
}

TAtom* AttachedSubMolAtom(const TAtom* Atom, int32_t NeighbourNum) {
  int32_t n = SubMolAttachAtom(Atom, NeighbourNum);
  // Attachment numbers count from 1 and AtomPtr from 0, so attachment 3 is AtomPtr(2).
  return n > 0 ? AtomSubMol(Atom)->AtomPtr(n - 1) : nullptr;
}

bool SetSubMolAttachAtom(TAtom* Atom, int32_t NeighbourNum, int32_t Value) {
  if (!AtomHasSubMol(Atom)) return false;
  int32_t i = EntryIndexOf(Atom, NeighbourNum);
  if (i < 0) return false;
  Atom->SubMolCont->NB[i].N = Value;
  return true;
}

bool HasUnattachedSubMolEntry(const TAtom* Atom) {
  if (!AtomHasSubMol(Atom)) return false;
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (Atom->NB[i].N > 0 && Atom->SubMolCont->NB[i].N < 1) return true;
  return false;
}

void MakeAtomSubMolUnique(TAtom* Atom) {
  if (Atom && Atom->SubMolCont) Atom->SubMolCont->MakeUnique();
}

void InitAtomSubMol() { MakeUniqueSubMolHook = MakeAtomSubMolUnique; }

void DoneAtomSubMol() { MakeUniqueSubMolHook = nullptr; }

// The new container is filled aside and put in place only after every entry has passed, so a
// refusal leaves the atom as it was.
bool CarryAttachmentsThrough(TAtom* Atom, std::unique_ptr<TAtomSubMolecule> NewMol,
                             const TDynInt32Array& Map) {
  // Taken at once: the container never frees a shared template, wherever this returns.
  auto c = std::make_unique<TAtomSubMolContainer>(NewMol.release(), true);
  if (!Atom || !c->Mol) return false;
  const TAtomSubMolecule* to = c->Mol;
  if (Atom->SubMolCont) {
    for (int32_t i = 0; i < MaxNeighbours; ++i) {
      const int32_t a = Atom->SubMolCont->NB[size_t(i)].N;
      c->NB[size_t(i)] = Atom->SubMolCont->NB[size_t(i)];
      // With the map {0, 2, 3, 1}, attachment 1 becomes 2 and 3 becomes 1. A number outside the
      // map gives 0, which the check below refuses for a used neighbour entry.
      const int32_t mapped = a >= 1 && size_t(a) < Map.size() ? Map[size_t(a)] : 0;
      if (a != 0) c->NB[size_t(i)].N = mapped;
      if (Atom->NB[size_t(i)].N > 0 && (mapped < 1 || to->GetAttachIndex(mapped) < 1)) return false;
    }
  }
  SetAtomSubMolCont(Atom, c.release());
  return true;
}

// ---- Extended attributes ----

TMolDataAtomExtAttrs* TMolecule::GetAtomExtAttrs(int32_t AtomNum) const {
  return FExtAttrs ? FExtAttrs->FindAtomAttrs(AtomNum) : nullptr;
}

void TMolecule::ReplaceAtomExtAttrs(int32_t AtomNum, const TAtomExtAttributes* AtomExtAttrs) {
  if (!FExtAttrs) FExtAttrs = std::make_unique<TMolDataAtomsExtAttrs>();
  // The copy is filed under AtomNum, whichever atom the source record belonged to; a nil source
  // leaves the atom with an empty record.
  FExtAttrs->SetAtomAttrs(AtomNum, AtomExtAttrs
                                       ? TMolDataAtomExtAttrs::Copy(AtomNum, AtomExtAttrs)
                                       : std::make_unique<TMolDataAtomExtAttrs>(AtomNum));
}

std::u16string TMolecule::GetAtomExtAttrValue(int32_t AtomNum, const std::u16string& Key) const {
  const TMolDataAtomExtAttrs* a = GetAtomExtAttrs(AtomNum);
  return a ? a->GetAttrValue(Key) : std::u16string();
}

void TMolecule::SetAtomExtAttrValue(int32_t AtomNum, const std::u16string& Key,
                                    std::u16string_view Value) {
  if (!FExtAttrs) FExtAttrs = std::make_unique<TMolDataAtomsExtAttrs>();
  FExtAttrs->SetAttrValue(AtomNum, Key, Value);
}

bool TMolecule::HasEnhStereo() const {
  if (!FExtAttrs) return false;
  for (const TMolDataAtomExtAttrs* a : *FExtAttrs)
    if (a && IsEnhStereoGroupLabel(a->GetAttrValue(EnhStereoAttrName))) return true;
  return false;
}

void TMolecule::SetEnhStereo(int32_t AtomNum, std::u16string_view Value) {
  SetAtomExtAttrValue(AtomNum, EnhStereoAttrName, Value);
}

void TMolecule::CopyExtAttrs(const TMolDataAtomsExtAttrs* Attrs, bool Merge) {
  // Without Merge, or with nothing of its own to keep, the molecule takes a copy of the whole
  // collection. A nil or empty Attrs then leaves it with none.
  if (!Merge || TColl::IsEmpty(FExtAttrs.get())) {
    FExtAttrs.reset();
    if (!TColl::IsEmpty(Attrs))
      FExtAttrs = TColl::CreateCopy<TMolDataAtomsExtAttrs>(const_cast<TMolDataAtomsExtAttrs*>(Attrs));
    return;
  }
  if (!Attrs) return;
  for (const TMolDataAtomExtAttrs* a : *Attrs)
    if (a) FExtAttrs->SetAtomAttrs(a->AtomNum, TMolDataAtomExtAttrs::Copy(*a));
}

void TMolecule::PackExtAttrs() {
  if (!FExtAttrs) return;
  FExtAttrs->Pack();
  // An emptied collection is dropped, so that nil again means no attributes.
  if (FExtAttrs->IsEmpty()) FExtAttrs.reset();
}

// ---- Equality ----

namespace {

bool SameSingle(float A, float B) { return CompareSingleEps(A, B) == 0; }

bool SimpleAtomsEqual(const TAtom& A, const TAtom& B) {
  // Sub-molecules are not looked into: an atom that has one is unequal even to its exact copy.
  if (A.SubMolCont || B.SubMolCont) return false;
  return A.Num == B.Num && A.Charge == B.Charge && A.Coh == B.Coh && A.X == B.X && A.Y == B.Y &&
         A.Syst == B.Syst && A.nH == B.nH && A.Name == B.Name && A.NB == B.NB &&
         A.Reserved == B.Reserved && A.Isotope == B.Isotope && A.HasRealCoord == B.HasRealCoord &&
         SameSingle(A.Xr, B.Xr) && SameSingle(A.Yr, B.Yr) && SameSingle(A.Zr, B.Zr) &&
         A.Valence == B.Valence && A.LongName == B.LongName && A.AtomLabel == B.AtomLabel &&
         A.DrawStyleID == B.DrawStyleID && A.RadicalType == B.RadicalType &&
         A.RadicalDrawStyleID == B.RadicalDrawStyleID && A.AlwaysVisible == B.AlwaysVisible &&
         A.MonomerIndex == B.MonomerIndex && A.DelocIndex == B.DelocIndex &&
         A.HasNoCoord == B.HasNoCoord;
}

} // namespace

bool TMolecule::SimpleExactEqual(TMolecule* Mol) {
  // The same object is equal before any atom is looked at, even when it holds sub-molecules, which
  // the atom comparison refuses.
  if (Mol == this) return true;
  if (!Mol || Mol->AtomsCount() != AtomsCount()) return false;
  // Atoms are compared by number, so the same structure in another atom order is unequal. Extended
  // attributes take no part.
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (!SimpleAtomsEqual(*AtomOf(n), *Mol->AtomOf(n))) return false;
  if (!Monomers()->IsEqualTo(Mol->Monomers()) ||
      !BondDrawStyles()->IsEqualTo(Mol->BondDrawStyles()) ||
      !DrawStyles()->IsEqualTo(Mol->DrawStyles()) ||
      !SpecialBonds()->IsEqualTo(Mol->SpecialBonds()) ||
      !DistrCharges()->IsEqualTo(Mol->DistrCharges()))
    return false;
  const TExpandedLabels* l1 = ExpandedLabels();
  const TExpandedLabels* l2 = Mol->ExpandedLabels();
  // Two missing label sets are equal; one missing set differs from an existing one, even an empty
  // one.
  if (!l1 || !l2) return !l1 && !l2;
  return l1->IsEqualTo(l2);
}
