// The stored form of a molecule: the atom collection, Index and Brutto, and an optional
// add-data block ("MAD") for everything the compact atom record cannot hold.
//
// Limits kept from the format: an atom's Num, Charge, Coh, X, Y and Syst are stored as
// 16-bit values in the record (larger X, Y and charges go to the add data again), names are
// cut to two characters, Index and Brutto to 255 bytes of the system code page.
#include "molecule/molstore.h"

#include <algorithm>
#include <vector>

#include "core/basestream.h"
#include "core/zyxstr.h"
#include "molecule/atomextinfo.h"
#include "molecule/atomsubmol.h"
#include "molecule/bitset.h"
#include "molecule/explabels.h"
#include "molecule/mol_data.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/mol_datastyles.h"
#include "molecule/moleculs.h"
#include "molecule/residueids.h"

namespace {

constexpr std::string_view kAddDataSignature = "MAD";
constexpr int32_t kItemNeighbours = 6;   // neighbour entries in the atom record
// With the twelve slots of an atom this leaves six, the slots 7 to 12 that LoadAtomAddData can
// fill.
constexpr int32_t kMaxExtraNeighbours = MaxNeighbours - kItemNeighbours;
constexpr int32_t kMaxLoadDepth = 32;    // nested sub-molecules beyond this are damage
constexpr int32_t kStreamDamaged = -3;   // the stream's status for unreadable data

// Molecule chunk flags F.
enum : uint8_t {
  // These bits say which sections follow. The sections carry no tags of their own, so StoreAddData
  // and LoadAddData must handle them in the same order.
  kmMonomers = 0x01,
  kmBondDrawStyles = 0x02,
  kmDrawStyles = 0x04,
  kmSpecialBonds = 0x08,
  kmDistrCharges = 0x10,
  kmNumberedAtoms = 0x20,
  kmExpandedLabels = 0x40,
  kmExtension = 0x80,
};
// Molecule extension flags E.
enum : uint8_t {
  keExtraAddData = 0x01,
  keSubMolData = 0x04,
  keExtAttrs = 0x08,
  keCompactResidues = 0x10,
};
// Atom chunk flags A.
enum : uint8_t { kaIsotope = 0x01, kaMarks = 0x02, kaWord = 0x04 };
// Atom word W.
enum : uint16_t {
  // The fields of an atom chunk follow in the order of these bits. The two visibility bits and
  // kwHighCodesByRank have no data behind them: the bit itself is the value.
  kwRealCoord = 0x0001,
  kwValence = 0x0002,
  kwLongName = 0x0004,
  kwAtomLabel = 0x0008,
  kwDrawStyle = 0x0010,
  kwRadicalType = 0x0020,
  kwRadicalDrawStyle = 0x0040,
  kwCharge = 0x0080,
  kwAlwaysVisible = 0x0100,
  kwAlwaysInvisible = 0x0200,
  kwHighCodes = 0x0400,
  kwHighCodesByRank = 0x0800,
  kwLargeXY = 0x1000,
  kwMoreNeighbours = 0x2000,
  kwSubMol = 0x4000,
  kwExtension = 0x8000,
};
// Atom extension flags X.
enum : uint8_t { kxLongNameW = 0x01, kxAtomLabelW = 0x02, kxTemplate = 0x04 };

// Charges the record's 16 bits would also hold, but the old readers took -5..9 only.
bool ChargeInRecord(int32_t C) { return C >= -5 && C <= 9; }
// The range of a signed 16-bit field. A coordinate outside it is cut in the atom record and stored
// again in full under kwLargeXY.
bool FitsInt16(int32_t V) { return V >= -32768 && V <= 32767; }

// Counts the LoadFromStream calls now nested on this thread, so loads on other threads do not add
// to it.
thread_local int32_t gLoadDepth = 0;

// The destructor takes the count back on every way out of a load, early returns included. The 33rd
// nested load is the first one that is too deep.
struct TLoadDepthGuard {
  TLoadDepthGuard() { ++gLoadDepth; }
  ~TLoadDepthGuard() { --gLoadDepth; }
  bool TooDeep() const { return gLoadDepth > kMaxLoadDepth; }
};

// Used both to decide on kwExtension and to write the extension itself, so the bit and the data
// agree. A compact residue gets no template flag, because its container is rebuilt from the acid
// ID.
uint8_t AtomExtFlags(const TAtom* Atom, bool Compact) {
  uint8_t x = 0;
  if (HasNonAsciiChars(Atom->LongName)) x |= kxLongNameW;
  if (HasNonAsciiChars(Atom->AtomLabel)) x |= kxAtomLabelW;
  if (!Compact && IsTemplateAtom(Atom)) x |= kxTemplate;
  return x;
}

// The rank of an entry's neighbour among the atom's used entries (1 the smallest).
int32_t NeighbourRank(const TAtom* Atom, int32_t Slot) {
  // Counts the used entries whose neighbour number is not above this one. With neighbours 9, 4 and
  // 7 in slots 1 to 3, the entry for 7 has rank 2. Unlike a slot number, the rank does not change
  // when entries are moved.
  int32_t n = Atom->NB[Slot].N, r = 0;
  for (const TNeighbour& e : Atom->NB) r += e.N > 0 && e.N <= n;
  return r;
}

// The slot (1..12) holding the Rank-th smallest neighbour; 0 when there is none.
int32_t SlotOfRank(const TAtom* Atom, int32_t Rank) {
  // Pairs of neighbour number and slot, sorted by number. Neighbours 9, 4 and 7 give (4,2), (7,3),
  // (9,1), so rank 2 leads back to slot 3.
  std::vector<std::pair<int32_t, int32_t>> used;
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (Atom->NB[i].N > 0) used.emplace_back(Atom->NB[i].N, i + 1);
  std::stable_sort(used.begin(), used.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  return Rank >= 1 && Rank <= static_cast<int32_t>(used.size()) ? used[Rank - 1].second : 0;
}

// Both the test for compact residues and their rebuilding take the name view from here, so the
// name compared when storing is the one produced when loading.
uint8_t NameViewOf(const TMolDataSpecialBond* Bsq) {
  return static_cast<uint8_t>(AbbrevViewToNameView(Bsq->BsqAbbrevView()));
}

} // namespace

// ---- Atom records ----

void* TMolecule::GetItem(TBaseStream& S) {
  // The unique_ptr owns the atom until all fields are read; after release the returned item
  // carries the ownership.
  auto a = std::make_unique<TAtom>();
  a->Num = S.ReadInt16();
  a->Charge = S.ReadInt16();
  a->Coh = S.ReadInt16();
  a->X = S.ReadInt16();
  a->Y = S.ReadInt16();
  a->Syst = S.ReadInt16();
  a->nH = S.ReadByte();
  a->Name = S.ReadOldString(2);
  int32_t n = S.ReadByte();
  // The record can hold six entries at most. A larger count marks the stream as damaged, and the
  // count is set to 0 so that no entries are read from it.
  if (n > kItemNeighbours) {
    S.Error(kStreamDamaged, n);
    n = 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    a->NB[i].N = S.ReadInt16();
    a->NB[i].Conn = S.ReadInt16();
    a->NB[i].Aroma = S.ReadBoolean();
  }
  return ToItem(a.release());
}

void TMolecule::PutItem(TBaseStream& S, void* Item) {
  TAtom* a = FromItem(Item);
  // Packing changes the atom itself: the used entries move to the front, so the first n slots are
  // the ones to write. The add data relies on the same packing when it goes on after the sixth
  // entry.
  int32_t used = PackAtomNeighbours(*a);
  // The cast keeps the low 16 bits. An X of 40000 is written as -25536 here, and the add data must
  // supply the real value.
  for (int32_t v : {a->Num, a->Charge, a->Coh, a->X, a->Y, a->Syst})
    S.WriteInt16(static_cast<int16_t>(v));
  S.WriteByte(a->nH);
  S.WriteOldString(a->Name, 2);
  // An atom with eight neighbours writes six here; the other two go to the add data.
  int32_t n = std::min(used, kItemNeighbours);
  S.WriteByte(static_cast<uint8_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    S.WriteInt16(static_cast<int16_t>(a->NB[i].N));
    S.WriteInt16(static_cast<int16_t>(a->NB[i].Conn));
    S.WriteBoolean(a->NB[i].Aroma);
  }
}

// ---- Flags ----

bool TMolecule::Has128Bond() const {
  // Entries without a neighbour are passed over whatever their Conn holds, and a code of exactly
  // 127 does not count.
  for (const TAtom* a : *this)
    for (const TNeighbour& e : a->NB)
      if (e.N > 0 && e.Conn > 127) return true;
  return false;
}

void TMolecule::GetAtomAddDataFlags(const TAtom* Atom, bool Compact, uint8_t& A,
                                    uint16_t& W) const {
  // Both results are cleared before the null test, so a null atom reports that nothing needs
  // storing. The method has no side effects, which lets StoreAddData call it once to count the
  // atoms and again for each record. Both calls must pass the same Compact value.
  W = 0;
  A = 0;
  if (!Atom) return;
  if (Atom->HasRealCoord) W |= kwRealCoord;
  if (Atom->Valence != 0) W |= kwValence;
  // The long name of a compact residue is left out, because it can be derived again from the acid
  // ID and the name view of its sequence.
  if (!Atom->LongName.empty() && !Compact) W |= kwLongName;
  if (!Atom->AtomLabel.empty()) W |= kwAtomLabel;
  if (Atom->DrawStyleID != 0) W |= kwDrawStyle;
  if (Atom->RadicalType != 0) W |= kwRadicalType;
  if (Atom->RadicalDrawStyleID != 0) W |= kwRadicalDrawStyle;
  // A charge of 10 or -6 sets this bit, while 9 and -5 stay in the atom record alone.
  if (!ChargeInRecord(Atom->Charge)) W |= kwCharge;
  if (Atom->AlwaysVisible) W |= kwAlwaysVisible;
  if (Atom->AlwaysInvisible) W |= kwAlwaysInvisible;
  // The two bits are set together, as codes are now written by rank. A stream with the first bit
  // alone holds slot numbers, which LoadAtomAddData still accepts.
  if (ShouldStore128Bonds())
    for (const TNeighbour& e : Atom->NB)
      if (e.N > 0 && e.Conn > 127) W |= kwHighCodes | kwHighCodesByRank;
  if (!FitsInt16(Atom->X) || !FitsInt16(Atom->Y)) W |= kwLargeXY;
  if (ShouldStoreMoreThan6Neighbours() && AtomNeighbourCount(Atom) > kItemNeighbours)
    W |= kwMoreNeighbours;
  // A sub-molecule is stored in full only when no shorter form applies: template atoms go through
  // the extension, and compact residues through the acid list.
  if (AtomHasSubMol(Atom) && !Compact && !IsTemplateAtom(Atom)) W |= kwSubMol;
  if (AtomExtFlags(Atom, Compact) != 0) W |= kwExtension;
  // A comes last because kaWord depends on the finished W, including its extension bit.
  if (Atom->Isotope != 0) A |= kaIsotope;
  if (W != 0) A |= kaWord;
}

bool TMolecule::NeedsAddDataStore() {
  if (HasAddData()) return true;
  uint8_t a;
  uint16_t w;
  for (const TAtom* atom : *this) {
    // Compact is false here on purpose: a residue that would be stored compactly still reports its
    // name and template, so the block that has to carry it is written.
    GetAtomAddDataFlags(atom, false, a, w);
    if (a != 0) return true;
  }
  return false;
}

// ---- Compact residues ----

namespace {

// Interior residues of bio sequences that the templates rebuild: atom number -> acid ID.
std::vector<TAcidID> CompactResidueAtoms(TMolecule& M) {
  // Indexed by atom number, so element 0 is unused. An ID of 0 means that the atom is not compact.
  std::vector<TAcidID> acids(static_cast<size_t>(M.AtomsCount()) + 1, 0);
  TMolDataSpecialBonds* bonds = M.SpecialBondsOrNil();
  if (!bonds) return acids;
  for (TMolDataSpecialBond* b : *bonds) {
    if (!b || !b->IsBioSequence() || b->Atoms1()->Count() < 3) continue;
    const auto& list = b->Atoms1()->Values();
    // The ends of a sequence are left out because they lack a neighbour on one side. For the list
    // 4, 5, 6, 7 the atoms 5 and 6 are considered.
    for (size_t i = 1; i + 1 < list.size(); ++i) {
      int32_t n = list[i];
      const TAtom* a = n >= 1 && n <= M.AtomsCount() ? M.AtomPtr(n - 1) : nullptr;
      const TAtomSubMolecule* sub = AtomSubMol(a);
      if (!sub || !sub->IsTemplateBioSubMol()) continue;
      // Loading overwrites the long name with the one derived from the acid ID, so a residue with
      // any other name must be stored in full or its name would be lost.
      if (a->LongName != AcidNameByView(sub->GetAcidID(), NameViewOf(b), false)) continue;
      // Rebuilding knows just two links: attachment 1 to the previous atom of the list and
      // attachment 2 to the next. A residue with more neighbours, or linked the other way round,
      // would not come back the same.
      if (AtomNeighbourCount(a) != 2) continue;
      if (M.GetBioAtomAttachIndex(n, list[i - 1]) != 1 ||
          M.GetBioAtomAttachIndex(n, list[i + 1]) != 2)
        continue;
      acids[n] = sub->GetAcidID();
    }
  }
  return acids;
}

// A compact residue's acid ID; 0 for any other atom.
bool IsCompactAtom(const std::vector<TAcidID>& Acids, int32_t N) {
  // Numbers outside the table, including those of an empty one, count as not compact.
  return N >= 0 && static_cast<size_t>(N) < Acids.size() && Acids[N] != 0;
}

} // namespace

// ---- Store ----

void TMolecule::EmptyStore(TBaseStream& S) { TColl::Store(S); }

// Writing the collection comes first, because PutItem packs the neighbours that the add data then
// counts through. The add data is optional and starts with its own signature, so a reader can tell
// whether it is there.
void TMolecule::Store(TBaseStream& S, bool DoStoreAddData) {
  EmptyStore(S);
  S.WriteShortString(Index);
  S.WriteShortString(Brutto);
  if (DoStoreAddData && NeedsAddDataStore()) StoreAddData(S);
}

namespace {

void StoreAtomAddData(const TMolecule& M, TBaseStream& S, const TAtom* Atom, bool Compact) {
  uint8_t A;
  uint16_t W;
  // Recomputes the flags with the caller's Compact value, and these alone decide what is written.
  // Any field added here needs its counterpart at the same place in LoadAtomAddData.
  M.GetAtomAddDataFlags(Atom, Compact, A, W);
  S.StartStore(A);
  if (A & kaIsotope) S.WriteInt32(Atom->Isotope);
  if (A & kaWord) {
    S.WriteWord(W);
    if (W & kwRealCoord) {
      S.WriteSingle(Atom->Xr);
      S.WriteSingle(Atom->Yr);
      S.WriteSingle(Atom->Zr);
    }
    if (W & kwValence) S.WriteInt32(Atom->Valence);
    if (W & kwLongName) S.WriteString(Atom->LongName);
    if (W & kwAtomLabel) S.WriteString(Atom->AtomLabel);
    if (W & kwDrawStyle) S.WriteInt32(Atom->DrawStyleID);
    if (W & kwRadicalType) S.WriteInt32(Atom->RadicalType);
    if (W & kwRadicalDrawStyle) S.WriteInt32(Atom->RadicalDrawStyleID);
    if (W & kwCharge) S.WriteInt32(Atom->Charge);
    if (W & kwHighCodes) {
      // Collects the entries first, because their number is written before them. Each one is then
      // stored as a rank byte and its 16-bit code.
      std::vector<int32_t> slots;
      for (int32_t i = 0; i < MaxNeighbours; ++i)
        if (Atom->NB[i].N > 0 && Atom->NB[i].Conn > 127) slots.push_back(i);
      S.WriteByte(static_cast<uint8_t>(slots.size()));
      for (int32_t i : slots) {
        S.WriteByte(static_cast<uint8_t>(NeighbourRank(Atom, i)));
        S.WriteInt16(static_cast<int16_t>(Atom->NB[i].Conn));
      }
    }
    if (W & kwLargeXY) {
      S.WriteInt32(Atom->X);
      S.WriteInt32(Atom->Y);
    }
    if (W & kwMoreNeighbours) {
      // The used entries after the sixth, in slot order (Store has packed them already).
      int32_t used = AtomNeighbourCount(Atom);
      // With eight used entries this writes 2 and then the entries 7 and 8. NthUsedNeighbourSlot
      // gives a slot counted from 1, hence the subtraction.
      S.WriteInt32(used - kItemNeighbours);
      for (int32_t k = kItemNeighbours + 1; k <= used; ++k) {
        const TNeighbour& e = Atom->NB[NthUsedNeighbourSlot(Atom->NB, k) - 1];
        S.WriteInt16(static_cast<int16_t>(e.N));
        S.WriteInt16(static_cast<int16_t>(e.Conn));
        S.WriteBoolean(e.Aroma);
      }
    }
    if (W & kwSubMol) Atom->SubMolCont->Store(S, Atom);
    if (W & kwExtension) {
      uint8_t X = AtomExtFlags(Atom, Compact);
      // The extension repeats non-ASCII texts in wide form, after the versions written by
      // WriteString above. The flags X are handed over when the set is closed.
      S.StartStoreSet(1);
      if (X & kxLongNameW) S.WriteStringW(Atom->LongName);
      if (X & kxAtomLabelW) S.WriteStringW(Atom->AtomLabel);
      if (X & kxTemplate) Atom->SubMolCont->StoreTemplateBioSubMol(S, Atom);
      S.EndStoreSet(&X, 1);
    }
  }
  S.EndStore();
}

} // namespace

void TMolecule::StoreAddData(TBaseStream& S) {
  // Worked out once and used for the atom flags, the atom records and the acid list. All three
  // must agree, or a residue would be stored twice or not at all.
  std::vector<TAcidID> compact = CompactResidueAtoms(*this);
  bool anyCompact = std::any_of(compact.begin(), compact.end(), [](TAcidID A) { return A != 0; });
  // Non-null when this molecule is itself a sub-molecule of an atom, which then has data of its
  // own to store.
  auto* sub = dynamic_cast<TAtomSubMolecule*>(this);
  uint8_t E = (HasExtraAddData() ? keExtraAddData : 0) | (sub ? keSubMolData : 0) |
              (FExtAttrs ? keExtAttrs : 0) | (anyCompact ? keCompactResidues : 0);
  TExpandedLabels* labels = ExpandedLabels();
  // Always set, since the atoms are written with their numbers. The loader also accepts the form
  // without it, which has a record for each atom in turn.
  uint8_t F = kmNumberedAtoms;
  if (!Monomers()->IsEmpty()) F |= kmMonomers;
  if (!BondDrawStyles()->IsEmpty()) F |= kmBondDrawStyles;
  if (!DrawStyles()->IsEmpty()) F |= kmDrawStyles;
  if (!SpecialBonds()->IsEmpty()) F |= kmSpecialBonds;
  if (!DistrCharges()->IsEmpty()) F |= kmDistrCharges;
  if (labels && !labels->IsEmpty()) F |= kmExpandedLabels;
  if (E != 0) F |= kmExtension;

  S.WriteSignature(kAddDataSignature);
  S.StartStore(F);
  // The list is built before writing because its length comes first. If 3 of 500 atoms need add
  // data, the block holds the count 3 and three pairs of number and record.
  std::vector<int32_t> listed;
  for (int32_t n = 1; n <= AtomsCount(); ++n) {
    uint8_t A;
    uint16_t W;
    GetAtomAddDataFlags(AtomOf(n), IsCompactAtom(compact, n), A, W);
    if (A != 0) listed.push_back(n);
  }
  S.WriteWord(static_cast<uint16_t>(listed.size()));
  for (int32_t n : listed) {
    S.WriteWord(static_cast<uint16_t>(n));
    StoreAtomAddData(*this, S, AtomOf(n), IsCompactAtom(compact, n));
  }
  // The fields are used directly from here on, as a set bit means that the section was found and
  // is not empty.
  if (F & kmMonomers) FMonomers->Store(S);
  if (F & kmBondDrawStyles) FBondDrawStyles->Store(S);
  if (F & kmDrawStyles) FDrawStyles->Store(S);
  if (F & kmSpecialBonds) FSpecialBonds->Store(S);
  if (F & kmDistrCharges) FDistrCharges->Store(S);
  if (F & kmExpandedLabels) labels->Store(S);
  if (F & kmExtension) {
    S.StartStoreSet(1);
    if (E & keExtraAddData) StoreExtraAddData(S);
    if (E & keSubMolData) {
      // The sub-molecule data gets a chunk of its own, so that a loader whose object is no
      // sub-molecule can pass over it.
      S.StartStore(0);
      sub->StoreSubMolData(S);
      S.EndStore();
    }
    if (E & keExtAttrs) FExtAttrs->Store(S);
    if (E & keCompactResidues) {
      // One place more than there are atoms, so that bit n stands for atom n and bit 0 stays
      // clear. The acid IDs follow as one byte each in rising atom order without numbers: for
      // atoms 5 and 6, the set and then two bytes.
      TBitset set(AtomsCount() + 1);
      for (int32_t n = 1; n <= AtomsCount(); ++n)
        if (IsCompactAtom(compact, n)) set.Insert(n);
      set.Store(S);
      for (int32_t n = 1; n <= AtomsCount(); ++n)
        if (IsCompactAtom(compact, n)) S.WriteByte(static_cast<uint8_t>(compact[n]));
    }
    S.EndStoreSet(&E, 1);
  }
  S.EndStore();
}

// ---- Load ----

bool TMolecule::HasAddDataSignature(TBaseStream& S) {
  return S.Valid() && S.CheckSignature(kAddDataSignature);
}

namespace {

// Damage found after reading: the molecule is emptied before the stream reports it.
bool LoadedAtomsConsistent(TMolecule& M) {
  // Atom numbers must run 1, 2, 3 and so on in storage order, and a neighbour must be 0, meaning
  // unused, or the number of an existing atom. Other code indexes atoms by these numbers, so a
  // wrong one would lead outside the collection.
  int32_t count = M.AtomsCount();
  for (int32_t i = 0; i < count; ++i) {
    const TAtom* a = M.AtomPtr(i);
    if (!a || a->Num != i + 1) return false;
    for (const TNeighbour& e : a->NB)
      if (e.N < 0 || e.N > count) return false;
  }
  return true;
}

void LoadAtomAddData(TMolecule& M, TBaseStream& S, TAtom* Atom) {
  LoadMolDataChunk(S, [&](uint8_t A) {
    if (!Atom) return; // a chunk for no atom is skipped whole
    if (A & kaIsotope) Atom->Isotope = S.ReadInt32();
    if (A & kaMarks) {
      // Limits the count to the size of the array; further marks in the chunk are not read.
      // StoreAtomAddData writes no marks, because GetAtomAddDataFlags does not set their bit.
      int32_t m = std::min<int32_t>(S.ReadByte(), MaxAtomMarks);
      for (int32_t k = 0; k < m; ++k) Atom->Reserved[k] = S.ReadInt32();
    }
    if (!(A & kaWord)) return;
    uint16_t W = S.ReadWord();
    if (W & kwRealCoord) {
      Atom->Xr = S.ReadSingle();
      Atom->Yr = S.ReadSingle();
      Atom->Zr = S.ReadSingle();
      Atom->HasRealCoord = true;
    }
    if (W & kwValence) Atom->Valence = S.ReadInt32();
    if (W & kwLongName) Atom->LongName = S.ReadString();
    if (W & kwAtomLabel) Atom->AtomLabel = S.ReadString();
    if (W & kwDrawStyle) Atom->DrawStyleID = S.ReadInt32();
    if (W & kwRadicalType) Atom->RadicalType = S.ReadInt32();
    if (W & kwRadicalDrawStyle) Atom->RadicalDrawStyleID = S.ReadInt32();
    if (W & kwCharge) Atom->Charge = S.ReadInt32();
    // Assigned both ways, so a clear bit also turns the property off. The return above leaves both
    // as they are when the atom has no word.
    Atom->AlwaysVisible = (W & kwAlwaysVisible) != 0;
    Atom->AlwaysInvisible = (W & kwAlwaysInvisible) != 0;
    // High codes are placed once the whole neighbour table is read.
    std::vector<std::pair<int32_t, int32_t>> highCodes;
    if (W & kwHighCodes) {
      int32_t k = S.ReadByte();
      for (int32_t i = 0; i < k && S.Valid(); ++i) {
        int32_t pos = S.ReadByte();
        int32_t code = S.ReadInt16();
        highCodes.emplace_back(pos, code);
      }
    }
    if (W & kwLargeXY) {
      Atom->X = S.ReadInt32();
      Atom->Y = S.ReadInt32();
    }
    if (W & kwMoreNeighbours) {
      // At most the six slots 7..12 exist; the chunk end skips whatever else was written.
      int32_t extra = std::clamp<int32_t>(S.ReadInt32(), 0, kMaxExtraNeighbours);
      for (int32_t i = 0; i < extra; ++i) {
        TNeighbour& e = Atom->NB[kItemNeighbours + i];
        e.N = S.ReadInt16();
        e.Conn = S.ReadInt16();
        e.Aroma = S.ReadBoolean();
      }
    }
    // A rank can be resolved only now, because the entries after the sixth also count towards it.
    // In the older form pos is the slot itself. A rank without an entry gives slot 0, which the
    // range test drops.
    for (const auto& [pos, code] : highCodes) {
      int32_t slot = W & kwHighCodesByRank ? SlotOfRank(Atom, pos) : pos;
      if (slot >= 1 && slot <= MaxNeighbours) Atom->NB[slot - 1].Conn = code;
    }
    // The release hands the container over to the atom, so nothing here frees it.
    if (W & kwSubMol) SetAtomSubMolCont(Atom, TAtomSubMolContainer::Load(S, Atom).release());
    if (W & kwExtension) {
      LoadMolDataSetChunk(S, [&](uint8_t X) {
        if (X & kxLongNameW) {
          // Read into a local string first: if the stream fails in the middle, the atom keeps the
          // text read earlier from the word's fields.
          std::u16string s = S.ReadStringW();
          if (S.Valid()) Atom->LongName = s;
        }
        if (X & kxAtomLabelW) {
          std::u16string s = S.ReadStringW();
          if (S.Valid()) Atom->AtomLabel = s;
        }
        if (X & kxTemplate)
          SetAtomSubMolCont(Atom, TAtomSubMolContainer::LoadTemplateBioSubMol(S, Atom).release());
      });
    }
  });
}

// Rebuilds the compact residues from the templates; without a template the atom keeps its
// name and gets no container.
void RebuildCompactResidues(TMolecule& M, const TBitset& Set, const std::vector<TAcidID>& Acids) {
  // Walks the sequences in the same way as CompactResidueAtoms, so each residue found there is met
  // again here with the same two list neighbours.
  for (TMolDataSpecialBond* b : *M.SpecialBonds()) {
    if (!b || !b->IsBioSequence() || b->Atoms1()->Count() < 3) continue;
    const auto& list = b->Atoms1()->Values();
    for (size_t i = 1; i + 1 < list.size(); ++i) {
      int32_t n = list[i];
      if (!Set.Bits(n) || n < 1 || n > M.AtomsCount()) continue;
      TAtom* a = M.AtomPtr(n - 1);
      TAcidID acid = static_cast<size_t>(n) < Acids.size() ? Acids[n] : 0;
      // Set before the template is looked up, so the name is there even when no template is found.
      a->LongName = AcidNameByView(acid, NameViewOf(b), false);
      TAtomSubMolecule* t = TAtomSubMolContainer::TemplateOfAcid(acid);
      if (!t) continue;
      auto c = std::make_unique<TAtomSubMolContainer>(t, false);
      // The link to the previous atom of the list gets attachment 1, any other link attachment 2.
      // For the list 4, 5, 6 and atom 5, the entry for 4 gets the template's atom for attachment 1
      // and the entry for 6 that for attachment 2.
      for (int32_t s = 0; s < MaxNeighbours; ++s)
        if (a->NB[s].N > 0)
          c->NB[s].N = t->GetDefAttachAtomNum(a->NB[s].N == list[i - 1] ? 1 : 2);
      SetAtomSubMolCont(a, c.release());
    }
  }
}

} // namespace

// False means that there is no add data, which is no error. True means only that the block was
// found, so callers must still check the stream's state for damage inside it.
bool TMolecule::LoadAddData(TBaseStream& S) {
  if (!HasAddDataSignature(S)) return false;
  LoadMolDataChunk(S, [&](uint8_t F) {
    if (F & kmNumberedAtoms) {
      int32_t count = S.ReadWord();
      for (int32_t i = 0; i < count && S.Valid(); ++i) {
        int32_t n = S.ReadWord();
        // A number that fits no atom passes null, yet the record is still consumed, so the next
        // one is read from the right place.
        LoadAtomAddData(*this, S, n >= 1 && n <= AtomsCount() ? AtomOf(n) : nullptr);
      }
    } else {
      for (int32_t n = 1; n <= AtomsCount() && S.Valid(); ++n) LoadAtomAddData(*this, S, AtomOf(n));
    }
    // Cleared first, so a block without this section does not leave the molecule with monomers
    // from before. The other resets below serve the same purpose.
    FMonomers.reset();
    if (F & kmMonomers) FMonomers = TMolDataMonomers::Load(S);
    if (F & kmBondDrawStyles) FBondDrawStyles = TMolDataBondDrawStyles::Load(S);
    FDrawStyles.reset();
    if (F & kmDrawStyles) FDrawStyles = TMolDataDrawStyles::Load(S);
    FSpecialBonds.reset();
    if (F & kmSpecialBonds) FSpecialBonds = TMolDataSpecialBonds::Load(S);
    // Runs once the special bonds are in place and before the compact residues are rebuilt, so
    // those are rebuilt from the sequences that remain.
    RemoveTrivialBioSequences();
    FDistrCharges.reset();
    if (F & kmDistrCharges) FDistrCharges = TMolDataDistrCharges::Load(S);
    if (F & kmExpandedLabels) SetExpandedLabels(TExpandedLabels::Load(S));
    if (!(F & kmExtension)) return;
    LoadMolDataSetChunk(S, [&](uint8_t E) {
      if (E & keExtraAddData) LoadExtraAddData(S);
      if (E & keSubMolData)
        LoadMolDataChunk(S, [&](uint8_t) {
          if (auto* sub = dynamic_cast<TAtomSubMolecule*>(this)) sub->LoadSubMolData(S);
        });
      if (E & keExtAttrs) FExtAttrs = TSortedColl::Load<TMolDataAtomsExtAttrs>(S);
      // Without special bonds there is no sequence to rebuild from, so the set and its acid IDs
      // are left unread.
      if ((E & keCompactResidues) && !TColl::IsEmpty(FSpecialBonds.get())) {
        std::unique_ptr<TBitset> set = TBitset::Load(S);
        std::vector<TAcidID> acids(static_cast<size_t>(AtomsCount()) + 1, 0);
        for (int32_t n = 0; n < set->Capacity() && S.Valid(); ++n) {
          if (!set->Bits(n)) continue;
          // The byte is read even for a number beyond the last atom. Skipping the read would shift
          // every following acid ID to the wrong residue.
          TAcidID acid = S.ReadByte();
          if (static_cast<size_t>(n) < acids.size()) acids[n] = acid;
        }
        // Not attempted after a read error, as the acid list could then be incomplete.
        if (S.Valid()) RebuildCompactResidues(*this, *set, acids);
      }
    });
  });
  return true;
}

void TMolecule::LoadFromStream(TBaseStream& S) {
  // Created first, so that every return below lowers the count again. Sub-molecules are loaded
  // inside their parent, and without the limit a damaged stream could nest them until the stack
  // runs out.
  TLoadDepthGuard depth;
  FreeAll();
  Info = MoleculeInfo{};
  Header.reset();
  Index.clear();
  if (depth.TooDeep()) {
    S.Error(kStreamDamaged, gLoadDepth);
    return;
  }
  LoadColl(S);
  // The add data is read only onto consistent atoms; its extra neighbours are checked after.
  if (S.Valid() && LoadedAtomsConsistent(*this)) {
    Index = S.ReadShortString();
    Brutto = S.ReadShortString();
    if (S.Valid()) LoadAddData(S);
    // The second check is needed because the add data can fill the slots 7 to 12 with neighbour
    // numbers that the first check never saw.
    if (S.Valid() && LoadedAtomsConsistent(*this)) return;
  }
  // Reached after any failure: the molecule is left empty instead of half loaded. An error already
  // set on the stream is kept, and a new one is reported only if the reading itself went well but
  // the atoms do not fit together.
  FreeAll();
  Index.clear();
  if (S.Valid()) S.Error(kStreamDamaged, 0);
}

// The counterpart of EmptyStore: reads the atom collection alone, without Index, Brutto or add
// data. The comparison and stereo flags are reset too, which LoadFromStream does not do itself.
void TMolecule::EmptyLoadFromStream(TBaseStream& S) {
  FreeAll();
  Info = MoleculeInfo{};
  Header.reset();
  Index.clear();
  FPreparedForCompare = false;
  FIsMonomer = false;
  FBruttoUseStereo = false;
  FUseInvertStereo = false;
  LoadColl(S);
  if (S.Valid() && LoadedAtomsConsistent(*this)) return;
  FreeAll();
  if (S.Valid()) S.Error(kStreamDamaged, 0);
}

// ---- The stored-form slot ----

void MolStoredForm(TMolecule& Mol, TBaseStream& S, TMolStoredFormOp Op) {
  // One entry point for all five operations. The store operation for add data alone writes nothing
  // when the molecule has none to store, and the load operation drops the result of LoadAddData,
  // so a missing block passes silently.
  switch (Op) {
  case TMolStoredFormOp::msfLoad:
    Mol.LoadFromStream(S);
    break;
  case TMolStoredFormOp::msfStore:
    Mol.Store(S, false);
    break;
  case TMolStoredFormOp::msfStoreWithAddData:
    Mol.Store(S, true);
    break;
  case TMolStoredFormOp::msfStoreAddData:
    if (Mol.NeedsAddDataStore()) Mol.StoreAddData(S);
    break;
  case TMolStoredFormOp::msfLoadAddData:
    Mol.LoadAddData(S);
    break;
  }
}

// Makes the stored form reachable through the hook, so it must run before anything loads or stores
// through that hook.
void InitMolStore() { MolStoredFormHook = MolStoredForm; }

// Clears the hook whatever it holds, so it belongs after the last load or store made through it.
void DoneMolStore() { MolStoredFormHook = nullptr; }
