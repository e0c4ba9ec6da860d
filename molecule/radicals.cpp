/*
 * Stores and reloads named fragments and turns atom labels into molecules. A stream passes through
 * the layers of the class chain in turn: atoms and bonds, then points, then the radical's own
 * fields, so each Store and its load must keep the same order. The user's list is read from its
 * file on first use, kept in one shared object behind a lock, and searched by name before a label
 * is read as a formula. InitRadicals hooks that lookup into the label code, and the matching last
 * DoneRadicals unhooks it and frees the list.
 */
#include "molecule/radicals.h"

#include <mutex>

#include "core/bufstreams.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/fromtext.h"
#include "molecule/userbioseq.h"
#include "platform/files.h"
#include "platform/locale.h"

namespace {

constexpr std::u16string_view UserRadicalsFileOnly = u"userrad.dat";
constexpr int32_t UserRadicalsBufSize = 0x8000;
constexpr uint32_t FileAccessMask = 0xFF, FileAccessRead = 2;
// 0x100 lies outside FileAccessMask, so OpenUserRadicalsFile still sees a read: 0x102 & 0xFF = 2.
constexpr uint32_t OpenForReading = FileAccessRead | 0x100;
constexpr int32_t RNameChars = 2;

// The element row of a name; -1 for names that are no element ("R ", "X ").
int32_t ElementIndexOfName(const std::u16string& Name) {
  // Without the table every name counts as no element, so PutItem writes code 0 and spells the
  // name out.
  if (!ElementTable) return -1;
  // Stored names are padded with spaces, which must go before the table lookup.
  std::u16string s = Name;
  while (!s.empty() && s.back() == u' ') s.pop_back();
  return ElementTable->GetNameInd(s, false);
}

// What the compact form cannot hold.
bool FitsCompactForm(const TMolecule& M) {
  if (M.AtomsCount() > CompactMaxAtoms) return false;
  for (const TAtom* a : M) {
    // Hydrogens and charge share one byte, 4 bits each; a larger value would spill into the other
    // half.
    if (a->nH > CompactMaxNH || a->Charge < CompactMinCharge || a->Charge > CompactMaxCharge)
      return false;
    for (const TNeighbour& e : a->NB)
      if (e.N > 0 && (e.Conn < 0 || e.Conn > 255)) return false;
  }
  return true;
}

} // namespace

// ---- TRealStoreMolecule ----

void* TRealStoreMolecule::GetItem(TBaseStream& S) {
  // The full form has its own atom layout, so LikeTMolecule must be set before the collection is
  // loaded or stored.
  if (LikeTMolecule) return TMolecule::GetItem(S);
  const uint8_t elem = S.ReadByte();
  const uint8_t hc = S.ReadByte();
  std::u16string name;
  if (elem == 0) {
    name = S.ReadOldString(RNameChars);
  } else {
    // Codes are index + 1, so Count() itself is still valid; anything above it would read past the
    // table.
    if (!ElementTable || elem > ElementTable->Count()) RaiseFail();
    name = ElementTable->Item(elem - 1)->Name;
  }
  // Atoms are numbered by their place in the stream, which the bond records rely on. Count() + 1
  // is right only because the atoms arrive one at a time.
  auto a = NewAtomRecord(Count() + 1, name);
  a->nH = hc >> 4;
  a->Charge = (hc & 0x0F) - CompactChargeOffset;
  return a.release();
}

void TRealStoreMolecule::PutItem(TBaseStream& S, void* Item) {
  if (LikeTMolecule) return TMolecule::PutItem(S, Item);
  const TAtom* a = FromItem(Item);
  const int32_t ind = ElementIndexOfName(a->Name);
  // An index of -1 becomes 0, the mark telling GetItem that a name follows the two bytes.
  S.WriteByte(uint8_t(ind + 1));
  // Two hydrogens and charge 0 give 2 * 16 + 0 + 5 = 37, or 0x25; GetItem splits that into 2 and 5
  // - 5 = 0.
  S.WriteByte(uint8_t(a->nH * 16 + a->Charge + CompactChargeOffset));
  if (ind < 0) S.WriteOldString(a->Name, RNameChars);
}

std::unique_ptr<TRealStoreMolecule> TRealStoreMolecule::Load(TBaseStream& S, bool LikeMol) {
  auto m = std::make_unique<TRealStoreMolecule>();
  m->LoadFrom(S, LikeMol);
  return m;
}

void TRealStoreMolecule::LoadFrom(TBaseStream& S, bool LikeMol) {
  LikeTMolecule = LikeMol;
  if (LikeMol) {
    LoadFromStream(S);
    if (!S.Valid()) RaiseFail();
    return;
  }
  // Loading replaces whatever the object held, so old atoms, info and header go first.
  FreeAll();
  Info = MoleculeInfo{};
  Header.reset();
  LoadColl(S);
  const int32_t bonds = S.ReadInt16();
  if (!S.Valid() || bonds < 0) RaiseFail();
  for (int32_t i = 0; i < bonds; ++i) {
    const int32_t n1 = S.ReadByte(), n2 = S.ReadByte(), code = S.ReadByte();
    const bool aroma = S.ReadBoolean();
    // The numbers come straight from the stream and are checked before SetBond uses them. A bond
    // from an atom to itself is refused too.
    if (!S.Valid() || n1 < 1 || n2 < 1 || n1 > AtomsCount() || n2 > AtomsCount() || n1 == n2)
      RaiseFail();
    SetBond(n1, n2, code, true);
    if (aroma) SetAromaBond(n1, n2);
  }
}

void TRealStoreMolecule::Store(TBaseStream& S, bool LikeMol) {
  LikeTMolecule = LikeMol;
  if (LikeMol) return TMolecule::Store(S, true);
  // This stands before the first write, so a refused molecule leaves the stream untouched.
  if (!FitsCompactForm(*this)) RaiseFail();
  int32_t bonds = 0;
  // Both ends of a bond list it, and taking it only from the lower atom counts it once. The
  // writing loop below must use the same condition, or the count would not match the records.
  for (const TAtom* a : *this)
    for (const TNeighbour& e : a->NB)
      if (e.N > a->Num) ++bonds;
  StoreColl(S, false);
  // The count fits: 255 atoms form at most 255 * 254 / 2 = 32385 pairs, below the int16 limit of
  // 32767.
  S.WriteInt16(int16_t(bonds));
  for (const TAtom* a : *this)
    for (const TNeighbour& e : a->NB)
      if (e.N > a->Num) {
        S.WriteByte(uint8_t(a->Num));
        S.WriteByte(uint8_t(e.N));
        S.WriteByte(uint8_t(e.Conn));
        S.WriteBoolean(e.Aroma);
      }
}

// ---- TStoreMoleculeWithRealXY ----

std::unique_ptr<TStoreMoleculeWithRealXY> TStoreMoleculeWithRealXY::Load(TBaseStream& S,
                                                                         bool LikeMol) {
  auto m = std::make_unique<TStoreMoleculeWithRealXY>();
  m->LoadFrom(S, LikeMol);
  return m;
}

void TStoreMoleculeWithRealXY::LoadFrom(TBaseStream& S, bool LikeMol) {
  // The atoms must be loaded first, because the number of points is not stored but taken from
  // them.
  TRealStoreMolecule::LoadFrom(S, LikeMol);
  LoadCoords(S);
}

void TStoreMoleculeWithRealXY::Store(TBaseStream& S, bool LikeMol) {
  TRealStoreMolecule::Store(S, LikeMol);
  StoreCoords(S);
}

void TStoreMoleculeWithRealXY::LoadCoords(TBaseStream& S) {
  ResizeCoordArray(AtomsCount());
  for (TRPoint& p : FCoord.Points) {
    p.X = S.ReadSingle();
    p.Y = S.ReadSingle();
  }
  if (!S.Valid()) RaiseFail();
}

void TStoreMoleculeWithRealXY::StoreCoords(TBaseStream& S) const {
  for (int32_t i = 0; i < AtomsCount(); ++i) {
    // An atom without a point is written as 0, 0, since LoadCoords expects one pair per atom.
    const TRPoint* p = Coord(i);
    S.WriteSingle(p ? p->X : 0);
    S.WriteSingle(p ? p->Y : 0);
  }
}

// ---- TRadical ----

std::unique_ptr<TRadical> TRadical::Create(const TMolecule* M, int32_t aId,
                                           std::u16string_view aName) {
  auto r = std::make_unique<TRadical>();
  if (!M) r->RaiseFail();
  r->CopyM(M, true);
  r->ID = aId;
  r->Name = aName;
  return r;
}

std::unique_ptr<TRadical> TRadical::MakeCopy(const TRadical* M) {
  // For nil the placeholders only get the call as far as Create, which raises, so M->User below is
  // not reached.
  auto r = Create(M, M ? M->ID : 0, M ? std::u16string_view(M->Name) : u"");
  r->User = M->User;
  return r;
}

std::unique_ptr<TRadical> TRadical::Load(TBaseStream& S) {
  auto r = std::make_unique<TRadical>();
  r->LoadFrom(S, false);
  r->RadCoord.X = S.ReadInt16();
  r->RadCoord.Y = S.ReadInt16();
  r->Name = S.ReadShortString();
  r->ID = S.ReadInt16();
  if (!S.Valid()) r->RaiseFail();
  return r;
}

void TRadical::Store(TBaseStream& S) {
  TStoreMoleculeWithRealXY::Store(S, false);
  S.WriteInt16(int16_t(RadCoord.X));
  S.WriteInt16(int16_t(RadCoord.Y));
  S.WriteShortString(Name);
  S.WriteInt16(int16_t(ID));
}

std::unique_ptr<TRadical> TRadical::LoadUserRadical(TBaseStream& S) {
  auto r = std::make_unique<TRadical>();
  // StartLoad and EndLoad have to stay paired, also when the body throws. EndLoad leaves the
  // chunk, so a damaged radical does not shift the reading of the next one.
  S.StartLoad();
  try {
    r->DoLoadUserRadical(S);
  } catch (...) {
    S.EndLoad();
    throw;
  }
  S.EndLoad();
  if (!S.Valid()) r->RaiseFail();
  return r;
}

void TRadical::DoLoadUserRadical(TBaseStream& S) {
  LoadFrom(S, true);
  ID = S.ReadInt16();
  Name = S.ReadShortString();
  // The user form carries no anchor, so RadCoord keeps its default of -1, -1 and GetCoord returns
  // false.
  User = true;
  RadTextItemIndex = -1;
  if (!S.Valid()) RaiseFail();
}

void TRadical::DoStoreUserRadical(TBaseStream& S) {
  TStoreMoleculeWithRealXY::Store(S, true);
  S.WriteInt16(int16_t(ID));
  S.WriteShortString(Name);
}

// X and Y are overwritten even when the result is false.
bool TRadical::GetCoord(int32_t& X, int32_t& Y) const {
  X = RadCoord.X;
  Y = RadCoord.Y;
  return X >= 0 && Y >= 0;
}

// ---- TRadicalsBase ----

std::unique_ptr<TRadicalsBase> TRadicalsBase::Load(TBaseStream& S) {
  auto l = std::make_unique<TRadicalsBase>();
  l->LoadSortedColl(S, true);
  // GetItem leaves nil for each radical that failed to load; Pack drops those entries.
  l->Pack();
  return l;
}

void TRadicalsBase::LoadUserRadicals(TBaseStream& S) {
  // GetItem chooses the stored form by this flag, so it must be set before the list is read.
  User = true;
  // Opening and closing the first chunk at once skips its contents.
  S.StartLoad();
  S.EndLoad();
  if (!S.Valid()) return;
  S.StartLoad();
  LoadSortedColl(S, true);
  S.EndLoad();
  Pack();
}

void* TRadicalsBase::GetItem(TBaseStream& S) {
  // Only EFail costs a single radical; other exceptions leave the method and end the loading of
  // the list.
  try {
    return (User ? TRadical::LoadUserRadical(S) : TRadical::Load(S)).release();
  } catch (const EFail&) {
    return nullptr;
  }
}

void TRadicalsBase::PutItem(TBaseStream& S, void* Item) {
  if (!User) FromItem(Item)->Store(S);
}

// The key is the address of the item's own ID, which Compare reads back as an int32_t.
void* TRadicalsBase::KeyOf(void* Item) const { return &FromItem(Item)->ID; }

int32_t TRadicalsBase::Compare(void* Key1, void* Key2) const {
  const int32_t a = *static_cast<int32_t*>(Key1), b = *static_cast<int32_t*>(Key2);
  return a < b ? -1 : a > b ? 1 : 0;
}

TRadical* TRadicalsBase::SearchByName(std::u16string_view aLabel) const {
  // The exact pass runs over the whole list first: with "ME" at ID 1 and "Me" at ID 2, the label
  // "Me" finds ID 2. The nil tests cover a list whose loading broke off before Pack.
  for (TRadical* r : *this)
    if (r && r->Name == aLabel) return r;
  const std::u16string upper = plat::LocaleUpperCase(aLabel);
  for (TRadical* r : *this)
    if (r && plat::LocaleUpperCase(r->Name) == upper) return r;
  return nullptr;
}

// ---- The user's radicals ----

namespace {
std::mutex UserRadicalsLock;
std::unique_ptr<TRadicalsBase> UserList;
int32_t RadicalsStarts = 0;

std::unique_ptr<TRadicalsBase> ReadUserRadicals() {
  auto list = std::make_unique<TRadicalsBase>(10, 10);
  // Set here as well, because LoadUserRadicals is not reached when the file does not open.
  list->User = true;
  std::unique_ptr<TBufStream> s = OpenUserRadicalsFile(OpenForReading);
  if (!s) return list;
  try {
    list->LoadUserRadicals(*s);
  } catch (const EZYXException&) {
    // Damage keeps what was read.
  }
  return list;
}
} // namespace

std::u16string UserRadicalsFileName() { return PrivateFileName(UserRadicalsFileOnly); }

// No separator is put back after the stripping: a folder "/a/data/" gives "/a/datauserrad.dat".
std::u16string SecondUserRadicalsFileName() {
  std::u16string dir = TrimStr(BioSeqPrivateDir());
  while (!dir.empty() && (dir.back() == plat::PathDelim || dir.back() == u'\\')) dir.pop_back();
  return dir + std::u16string(UserRadicalsFileOnly);
}

std::unique_ptr<TBufStream> OpenUserRadicalsFile(uint32_t Mode) {
  const std::u16string path = UserRadicalsFileName();
  const bool reading = (Mode & FileAccessMask) == FileAccessRead;
  if (reading && !plat::FileExistsAt(path)) {
    const std::u16string second = SecondUserRadicalsFileName();
    // Equal paths are left out so that the file is not copied onto itself, and the folder is made
    // only when there is something to copy.
    if (second != path && plat::FileExistsAt(second) && ForceDirs(BioSeqPrivateDir()))
      FileCopy(second, path, true);
  }
  auto s = std::make_unique<TBufStream>(path, Mode, UserRadicalsBufSize);
  if (s->Status() != 0) return nullptr;
  if (reading) {
    std::u16string sig;
    // Reads 12 words, 24 bytes, which leaves the stream at the first chunk that LoadUserRadicals
    // expects.
    for (size_t i = 0; i < UserRadicalsSignature.size(); ++i) sig += char16_t(s->ReadWord());
    if (!s->Valid() || sig != UserRadicalsSignature) return nullptr;
  } else {
    for (char16_t c : UserRadicalsSignature) s->WriteWord(c);
    if (!s->Valid()) return nullptr;
  }
  return s;
}

// Never nil. An empty list is kept as well, so a file that appears later is not noticed until
// DoneRadicals has dropped the list. The lock covers only the creation; the returned pointer stays
// owned here and dangles after DoneRadicals.
TRadicalsBase* UserRadicals() {
  std::lock_guard lock(UserRadicalsLock);
  if (!UserList) UserList = ReadUserRadicals();
  return UserList.get();
}

std::unique_ptr<TMolecule> UserRadicalMolecule(std::u16string_view aLabel) {
  TRadical* r = UserRadicals()->SearchByName(aLabel);
  if (!r) return nullptr;
  // The caller gets its own copy, so adding the R atom does not alter the shared list.
  auto m = std::make_unique<TMolecule>();
  m->CopyM(r, true);
  m->AddRAtom(1, bcSingle, true);
  return m;
}

std::unique_ptr<TMolecule> MoleculeFromLabelText(std::u16string_view aLabel, TLabelSide Side,
                                                 TWorkBudget& Budget,
                                                 std::optional<TLabelRefusal>* Why) {
  // Cleared first, so a refusal left from an earlier label is not taken for this one's.
  if (Why) Why->reset();
  std::unique_ptr<TMolecule> m;
  // A failure on the user's side is treated like a missing radical, and the label still gets its
  // chance as a formula.
  try {
    m = UserRadicalMolecule(aLabel);
  } catch (const EZYXException&) {
    m.reset();
  }
  if (m) return m;
  try {
    return TFromTextMolecule::Create(aLabel, true, Side, Budget, Why);
  } catch (const EFail&) {
    return nullptr;
  }
}

void InitRadicals() {
  // Starts are counted: only the first installs the hooks, and each start needs its own
  // DoneRadicals.
  if (RadicalsStarts++ != 0) return;
  // The reading is paid from the budget the label list is given.
  LabelMoleculeHook = [](std::u16string_view L, TWorkBudget& Budget,
                         std::optional<TLabelRefusal>* Why) {
    return MoleculeFromLabelText(L, TLabelSide::Unknown, Budget, Why);
  };
  RightLabelMoleculeHook = [](std::u16string_view L, TWorkBudget& Budget,
                              std::optional<TLabelRefusal>* Why) {
    return MoleculeFromLabelText(L, TLabelSide::Right, Budget, Why);
  };
}

void DoneRadicals() {
  // An extra call without a start does nothing, so the counter cannot go below 0.
  if (RadicalsStarts == 0 || --RadicalsStarts != 0) return;
  // The hooks go before the list, since a label looked up through them afterwards would make
  // UserRadicals read the file again.
  LabelMoleculeHook = nullptr;
  RightLabelMoleculeHook = nullptr;
  std::lock_guard lock(UserRadicalsLock);
  UserList.reset();
}
