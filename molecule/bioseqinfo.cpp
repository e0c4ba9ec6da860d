/*
 * Reads and writes the extra data of residue groups and user residues, and answers which elements
 * a group's attachment points accept. Load and Store of the base class open and close a chunk
 * around the virtual DoLoad and DoStore, so a derived class handles just its own fields; a
 * template group puts its names ahead of the plain group form. The free functions further down
 * store these objects and the residue record for the sub-molecules, with chunk flags telling what
 * follows. Fields carry no tags, so reads must keep the exact order of the writes.
 */
#include "molecule/bioseqinfo.h"

#include <algorithm>

#include "core/basestream.h"
#include "core/zyxstr.h"
#include "molecule/biosubmol.h"

namespace {

// The stored numbers are one above the TBsqStdGroupType values, so the enum must be mapped, not
// cast, on its way to and from the stream.
enum : uint8_t {
  kStoredProtecting = 1,
  kStoredLinker = 2,
};

// Non-template data flags.
enum : uint8_t {
  kNtWideID = 0x01,
  kNtOxyByte = 0x02,
  kNtOxyThird = 0x04, // OxySepAttaches is 4
  kNtFullName = 0x08,
  kNtAbbreviation = 0x10,
};
// Bit 2, so attachment 3 alone has its side oxygen separated. This value has a flag of its own and
// needs no data byte.
constexpr uint8_t kOxyThirdOnly = 4;

// A chunk whose flag bit 0 says nothing follows.
constexpr uint8_t kChunkEmpty = 0x01;

TDynStringArray TrimmedAll(TDynStringArray A) {
  for (auto& s : A) s = TrimStr(s);
  return A;
}

// Names after the first stay in the list. An empty Value still makes or overwrites the first
// entry, with an empty string.
void ReplaceFirst(TDynStringArray& A, std::u16string_view Value) {
  std::u16string v = TrimStr(Value);
  if (A.empty())
    A.push_back(std::move(v));
  else
    A[0] = std::move(v);
}

} // namespace

// Built on the first call and kept for the whole run, so callers may hold the reference.
const TByteSet& DefaultAttachElements() {
  static const TByteSet set = [] {
    TByteSet s;
    for (int e : {1, 5, 6, 7, 8, 9, 14, 15, 16, 17, 33, 34, 35, 52, 53}) s.set(e);
    return s;
  }();
  return set;
}

// ---- TBioTemplateInfo ----

void TBioTemplateInfo::Load(TBaseStream& S) {
  S.StartLoad();
  DoLoad(S);
  S.EndLoad();
}

void TBioTemplateInfo::Store(TBaseStream& S) {
  S.StartStore(0);
  DoStore(S);
  S.EndStore();
}

// ---- TBsqGroupInfo ----

std::unique_ptr<TBsqGroupInfo> TBsqGroupInfo::Copy(const TBsqGroupInfo* GrInfo) {
  auto g = std::make_unique<TBsqGroupInfo>();
  // RaiseFail has to leave the function by exception, because the next line dereferences GrInfo.
  if (!GrInfo) g->RaiseFail();
  g->CopyFrom(*GrInfo);
  return g;
}

// Only the group part is copied. The names of a TTemplateBsqGroupInfo are left behind, which is
// why StoreGroupInfoChunk copies them itself.
void TBsqGroupInfo::CopyFrom(const TBsqGroupInfo& GrInfo) {
  GrType = GrInfo.GrType;
  AttachesToElems = GrInfo.AttachesToElems;
}

// Shrinking drops the lists of the last points. Added points start with an empty list, which
// stands for the default set and not for "no element". A negative count acts as 0.
void TBsqGroupInfo::SetAttachesCount(int32_t Val) {
  AttachesToElems.resize(static_cast<size_t>(std::max(Val, 0)));
}

TByteSet TBsqGroupInfo::GetAllowedElems(int32_t AttachInd) const {
  if (AttachInd < 1 || AttachInd > CountAttaches()) return {};
  const TDynUInt8Array& list = AttachesToElems[AttachInd - 1];
  if (list.empty()) return DefaultAttachElements();
  TByteSet s;
  for (uint8_t e : list) s.set(e);
  return s;
}

// An empty result can mean a missing point or a point that uses the default set; GetAllowedElems
// tells the two apart.
TDynUInt8Array TBsqGroupInfo::GetAllowedElemsAsArray(int32_t AttachInd) const {
  if (AttachInd < 1 || AttachInd > CountAttaches()) return {};
  return AttachesToElems[AttachInd - 1];
}

void TBsqGroupInfo::AddAllowedAttachElement(int32_t AttachInd, uint8_t Element) {
  // For a point that does not exist yet the allowed set is empty, so the test lets it through and
  // the list grows. With two points, adding to point 4 also creates point 3 with an empty list.
  if (AttachInd < 1 || IsAllowedAttachElement(AttachInd, Element)) return;
  if (AttachInd > CountAttaches()) SetAttachesCount(AttachInd);
  AttachesToElems[AttachInd - 1].push_back(Element);
}

// Point 1 alone decides. O without N gives right; everything else short of both gives left,
// including a list of only S (16) or a group without points.
TBsqTerminalGroupOptions TBsqGroupInfo::TerminalOptions() const {
  TByteSet s = GetAllowedElems(1);
  if (s.test(8) && s.test(7)) return TBsqTerminalGroupOptions::btgoBoth;
  if (s.test(8)) return TBsqTerminalGroupOptions::btgoOnlyRight;
  return TBsqTerminalGroupOptions::btgoOnlyLeft;
}

TDynIntegerMatrix TBsqGroupInfo::GetCompatibleAttachesCombinations(const TBsqGroupInfo* G1,
                                                                  const TBsqGroupInfo* G2) {
  TDynIntegerMatrix r;
  if (!G1 || !G2 || G1->CountAttaches() != G2->CountAttaches()) return r;
  int32_t n = G1->CountAttaches();
  if (n < 1 || n > 4) return r;
  TDynInt32Array p(static_cast<size_t>(n));
  // The ascending start matters: next_permutation returns false after the last order, so from here
  // it visits all n! orders once, at most 24 for n = 4.
  for (int32_t i = 0; i < n; ++i) p[i] = i + 1;
  do {
    bool ok = true;
    // With G1 {7},{16} and G2 {16},{7}, the order 1,2 fails at once because 7 and 16 share
    // nothing, while 2,1 pairs 7 with 7 and 16 with 16 and is kept.
    for (int32_t i = 0; i < n && ok; ++i)
      ok = (G1->GetAllowedElems(i + 1) & G2->GetAllowedElems(p[i])).any();
    if (ok) r.push_back(p);
  } while (std::next_permutation(p.begin(), p.end()));
  return r;
}

void TBsqGroupInfo::DoLoad(TBaseStream& S) {
  uint8_t kind = S.ReadEnumValue<uint8_t>();
  GrType = kind == kStoredLinker ? TBsqStdGroupType::bsgtLinker
                                 : TBsqStdGroupType::bsgtProtecting;
  int32_t n = S.ReadByte();
  AttachesToElems.clear();
  // The counts come from the stream, so both loops also stop as soon as it fails; the points read
  // until then stay in the list.
  for (int32_t i = 0; i < n && S.Valid(); ++i) {
    int32_t m = S.ReadByte();
    TDynUInt8Array list;
    for (int32_t k = 0; k < m && S.Valid(); ++k) list.push_back(S.ReadByte());
    AttachesToElems.push_back(std::move(list));
  }
}

void TBsqGroupInfo::DoStore(TBaseStream& S) {
  S.WriteEnumValue<uint8_t>(IsLinker() ? kStoredLinker : kStoredProtecting);
  S.WriteByte(static_cast<uint8_t>(AttachesToElems.size()));
  for (const TDynUInt8Array& list : AttachesToElems) {
    S.WriteByte(static_cast<uint8_t>(list.size()));
    for (uint8_t e : list) S.WriteByte(e);
  }
}

// ---- TTemplateBsqGroupInfo ----

void TTemplateBsqGroupInfo::SetFullName(std::u16string_view Value) {
  ReplaceFirst(FullNames, Value);
}

void TTemplateBsqGroupInfo::SetShortName(std::u16string_view Value) {
  ReplaceFirst(ShortNames, Value);
}

void TTemplateBsqGroupInfo::DoLoad(TBaseStream& S) {
  ShortNames = TrimmedAll(S.ReadStringArray());
  FullNames = TrimmedAll(S.ReadStringArray());
  TBsqGroupInfo::DoLoad(S);
}

// Names are written as they stand; trimming waits for DoLoad.
void TTemplateBsqGroupInfo::DoStore(TBaseStream& S) {
  S.WriteStringArray(ShortNames);
  S.WriteStringArray(FullNames);
  TBsqGroupInfo::DoStore(S);
}

// ---- TUserBioTemplateInfo ----

std::unique_ptr<TUserBioTemplateInfo> TUserBioTemplateInfo::Copy(const TUserBioTemplateInfo* Info) {
  auto u = std::make_unique<TUserBioTemplateInfo>();
  if (!Info) u->RaiseFail();
  u->FullName = Info->FullName;
  u->Abbr3L = Info->Abbr3L;
  return u;
}

bool TUserBioTemplateInfo::IsEqual(const TUserBioTemplateInfo* Info) const {
  return Info && Info->FullName == FullName && Info->Abbr3L == Abbr3L;
}

void TUserBioTemplateInfo::DoLoad(TBaseStream& S) {
  FullName = S.ReadString();
  Abbr3L = S.ReadString();
}

void TUserBioTemplateInfo::DoStore(TBaseStream& S) {
  S.WriteString(FullName);
  S.WriteString(Abbr3L);
}

// ---- Stored data of the residue sub-molecules ----

void StoreNonTemplateData(TBaseStream& S, const TNonTemplateBioSubMolData& Data,
                          const TDynInt32Array& DefAttaches) {
  // The flags go to StartStore, so they must be complete before any field is written. ID 300 with
  // OxySepAttaches 4 gives 0x01 + 0x04 = 0x05.
  uint8_t flags = 0;
  bool wide = Data.AcidID > 255;
  if (wide) flags |= kNtWideID;
  if (Data.OxySepAttaches == kOxyThirdOnly)
    flags |= kNtOxyThird;
  else if (Data.OxySepAttaches != 0)
    flags |= kNtOxyByte;
  if (!Data.FullName.empty()) flags |= kNtFullName;
  if (!Data.Abbreviation.empty()) flags |= kNtAbbreviation;
  S.StartStore(flags);
  // A wide ID leaves 0 in this byte and follows in full after the attachments, where the loader
  // overwrites the byte it read first.
  S.WriteByte(wide ? 0 : static_cast<uint8_t>(Data.AcidID));
  S.WriteByte(static_cast<uint8_t>(DefAttaches.size()));
  for (int32_t a : DefAttaches) S.WriteInt16(static_cast<int16_t>(a));
  if (flags & kNtWideID) S.WriteUInt32(Data.AcidID);
  if (flags & kNtOxyByte) S.WriteByte(Data.OxySepAttaches);
  // The abbreviation precedes the full name although its flag bit is the higher one; the loader
  // relies on this order.
  if (flags & kNtAbbreviation) S.WriteString(Data.Abbreviation);
  if (flags & kNtFullName) S.WriteString(Data.FullName);
  S.EndStore();
}

void LoadNonTemplateData(TBaseStream& S, TNonTemplateBioSubMolData& Data,
                         TDynInt32Array& DefAttaches) {
  uint8_t flags = 0;
  S.StartLoad(flags);
  Data.AcidID = S.ReadByte();
  int32_t k = S.ReadByte();
  DefAttaches.clear();
  for (int32_t i = 0; i < k && S.Valid(); ++i) DefAttaches.push_back(S.ReadInt16());
  if (flags & kNtWideID) Data.AcidID = S.ReadUInt32();
  if (flags & kNtOxyByte)
    Data.OxySepAttaches = S.ReadByte();
  else if (flags & kNtOxyThird)
    Data.OxySepAttaches = kOxyThirdOnly;
  // Names that no flag announces are cleared, so a reused Data does not keep those of an earlier
  // residue.
  Data.Abbreviation = flags & kNtAbbreviation ? S.ReadString() : std::u16string();
  Data.FullName = flags & kNtFullName ? S.ReadString() : std::u16string();
  S.EndLoad();
}

void StoreUserInfoChunk(TBaseStream& S, TUserBioTemplateInfo* Info) {
  // A nil Info still writes a chunk, so each store is matched by one load and the stream stays in
  // step.
  S.StartStore(Info ? 0 : kChunkEmpty);
  if (Info) Info->Store(S);
  S.EndStore();
}

std::unique_ptr<TUserBioTemplateInfo> LoadUserInfoChunk(TBaseStream& S) {
  uint8_t flags = 0;
  S.StartLoad(flags);
  std::unique_ptr<TUserBioTemplateInfo> info;
  if (!(flags & kChunkEmpty) && S.Valid()) {
    info = std::make_unique<TUserBioTemplateInfo>();
    info->Load(S);
  }
  S.EndLoad();
  return info;
}

void StoreUserInfoFromData(TBaseStream& S, const TNonTemplateBioSubMolData& Data) {
  TUserBioTemplateInfo info(Data.FullName, Data.Abbreviation);
  StoreUserInfoChunk(S, &info);
}

// When the chunk holds no information, Data keeps the names it had.
void LoadUserInfoIntoData(TBaseStream& S, TNonTemplateBioSubMolData& Data) {
  if (auto info = LoadUserInfoChunk(S)) {
    Data.FullName = info->FullName;
    Data.Abbreviation = info->Abbr3L;
  }
}

// Expects the information's own chunk with no flagged chunk around it, so it cannot read what
// StoreUserInfoChunk wrote.
void LoadUserInfoDirect(TBaseStream& S, TNonTemplateBioSubMolData& Data) {
  TUserBioTemplateInfo info;
  info.Load(S);
  Data.FullName = info.FullName;
  Data.Abbreviation = info.Abbr3L;
}

// A nil GrInfo is stored as a protecting group without points. A template group brings its whole
// name lists, of which the first entries are then replaced by Data's names.
void StoreGroupInfoChunk(TBaseStream& S, const TBsqGroupInfo* GrInfo,
                         const TNonTemplateBioSubMolData& Data) {
  TTemplateBsqGroupInfo info;
  if (GrInfo) info.CopyFrom(*GrInfo);
  if (auto* t = dynamic_cast<const TTemplateBsqGroupInfo*>(GrInfo)) {
    info.ShortNames = t->ShortNames;
    info.FullNames = t->FullNames;
  }
  info.SetFullName(Data.FullName);
  info.SetShortName(Data.Abbreviation);
  S.StartStore(0);
  info.Store(S);
  S.EndStore();
}

void LoadGroupInfoChunk(TBaseStream& S, std::unique_ptr<TBsqGroupInfo>& GrInfo,
                        TNonTemplateBioSubMolData& Data) {
  uint8_t flags = 0;
  S.StartLoad(flags);
  // In this chunk bit 0 marks a plain group without names, so Data's names are not touched.
  // StoreGroupInfoChunk writes flags 0, which leads to the other branch.
  if (flags & kChunkEmpty) {
    auto g = std::make_unique<TBsqGroupInfo>();
    g->Load(S);
    GrInfo = std::move(g);
  } else {
    TTemplateBsqGroupInfo t;
    t.Load(S);
    // Copy makes a plain group of the template information; the first full and short name move on
    // to Data instead.
    GrInfo = TBsqGroupInfo::Copy(&t);
    Data.FullName = t.FullName();
    Data.Abbreviation = t.ShortName();
  }
  S.EndLoad();
}

void ApplyGroupInfoToSubMol(IBsqGroupSubMol* Group, const TTemplateBsqGroupInfo* Info) {
  // Either pointer may be nil, and then the group keeps its names and information.
  if (!Group || !Info) return;
  Group->SetFullName(Info->FullName());
  Group->SetAbbreviation(Info->ShortName());
  Group->SetGrInfo(Info);
}
