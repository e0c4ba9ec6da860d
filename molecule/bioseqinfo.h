// The extra information of residue templates and residue sub-molecules (group kind, names,
// elements allowed at each attachment point; the names of a user residue), the data record
// of a residue that is not a shared template, and the chunks these are stored in.
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dynarrays.h"
#include "core/zyxsys.h"
#include "molecule/residueids.h"

class TBaseStream;
class IBsqGroupSubMol;

using TByteSet = std::bitset<256>;

enum class TBsqStdGroupType : uint8_t { bsgtProtecting, bsgtLinker };
enum class TBsqTerminalGroupOptions : uint8_t { btgoBoth, btgoOnlyLeft, btgoOnlyRight };

// The elements a group bonds to when its list for a point is empty: H, B, C, N, O, F, Si,
// P, S, Cl, As, Se, Br, Te, I.
const TByteSet& DefaultAttachElements();

class TBioTemplateInfo : public TBaseObject {
  TBX_CLASS_NAME(TBioTemplateInfo)
public:
  // Reads the chunk Store wrote into this object.
  void Load(TBaseStream& S);
  // A chunk with flags 0 around DoStore.
  void Store(TBaseStream& S);
  virtual void DoLoad(TBaseStream& S) = 0;
  virtual void DoStore(TBaseStream& S) = 0;
};

// A new, empty information object of some class (the "class" of Load).
using TBioTemplateInfoClass = std::unique_ptr<TBioTemplateInfo> (*)();

template <class T>
std::unique_ptr<TBioTemplateInfo> NewBioTemplateInfo() {
  return std::make_unique<T>();
}

class TBsqGroupInfo : public TBioTemplateInfo {
  TBX_CLASS_NAME(TBsqGroupInfo)
public:
  TBsqGroupInfo() = default;
  // Copies the kind and the allowed elements; EFail for nil.
  static std::unique_ptr<TBsqGroupInfo> Copy(const TBsqGroupInfo* GrInfo);
  void CopyFrom(const TBsqGroupInfo& GrInfo);

  int32_t CountAttaches() const { return static_cast<int32_t>(AttachesToElems.size()); }
  void SetAttachesCount(int32_t Val);
  // Empty outside 1..CountAttaches; the default set for an empty list.
  TByteSet GetAllowedElems(int32_t AttachInd) const;
  // That point's own list; empty outside the points.
  TDynUInt8Array GetAllowedElemsAsArray(int32_t AttachInd) const;
  bool IsAllowedAttachElement(int32_t AttachInd, uint8_t Element) const {
    return GetAllowedElems(AttachInd).test(Element);
  }
  // Grows the points to AttachInd when needed and appends Element to its list.
  void AddAllowedAttachElement(int32_t AttachInd, uint8_t Element);
  bool IsProtectingGroup() const { return GrType == TBsqStdGroupType::bsgtProtecting; }
  bool IsLinker() const { return GrType == TBsqStdGroupType::bsgtLinker; }
  TBsqTerminalGroupOptions TerminalOptions() const;
  // The orders in which the points of G1 can take the points of G2: every permutation p of
  // 1..n (n <= 4, lexicographic) whose point i of G1 and p[i] of G2 share an element.
  static TDynIntegerMatrix GetCompatibleAttachesCombinations(const TBsqGroupInfo* G1,
                                                            const TBsqGroupInfo* G2);

  // Kind (compact enum: 1 protecting, 2 linker; any other stored value reads as
  // protecting), then the point count and each point's list.
  void DoLoad(TBaseStream& S) override;
  void DoStore(TBaseStream& S) override;

  std::vector<TDynUInt8Array> AttachesToElems; // element 0 is attachment 1
  TBsqStdGroupType GrType = TBsqStdGroupType::bsgtProtecting;
};

class TTemplateBsqGroupInfo : public TBsqGroupInfo {
  TBX_CLASS_NAME(TTemplateBsqGroupInfo)
public:
  // The first name, or empty.
  std::u16string FullName() const { return FullNames.empty() ? std::u16string() : FullNames[0]; }
  std::u16string ShortName() const {
    return ShortNames.empty() ? std::u16string() : ShortNames[0];
  }
  // Replaces the first name by the trimmed text (a list is made when empty).
  void SetFullName(std::u16string_view Value);
  void SetShortName(std::u16string_view Value);

  // Short names, full names (both trimmed on reading), then the group form.
  void DoLoad(TBaseStream& S) override;
  void DoStore(TBaseStream& S) override;

  TDynStringArray ShortNames;
  TDynStringArray FullNames;
};

class TUserBioTemplateInfo : public TBioTemplateInfo {
  TBX_CLASS_NAME(TUserBioTemplateInfo)
public:
  TUserBioTemplateInfo() = default;
  TUserBioTemplateInfo(std::u16string AFullName, std::u16string AAbbr3L)
      : FullName(std::move(AFullName)), Abbr3L(std::move(AAbbr3L)) {}
  // EFail for nil.
  static std::unique_ptr<TUserBioTemplateInfo> Copy(const TUserBioTemplateInfo* Info);
  // Info is given and both names equal (case-sensitive).
  bool IsEqual(const TUserBioTemplateInfo* Info) const;

  void DoLoad(TBaseStream& S) override;
  void DoStore(TBaseStream& S) override;

  std::u16string FullName;
  std::u16string Abbr3L;
};

// The data of a residue that is not a shared template.
struct TNonTemplateBioSubMolData {
  TAcidID AcidID = 0;
  std::u16string FullName;
  std::u16string Abbreviation;
  uint8_t OxySepAttaches = 0; // bit i-1: attachment i has its side oxygen separated
  // The residue class a file gave it ("DNA", "RNA", "CHEM", "MODAA", ...), written back as
  // read; empty: none given (an amino acid). Not stored in the residue's stored form.
  std::u16string ResidueClass;
};
inline const TNonTemplateBioSubMolData EmptyNonTemplateData{};

// ---- Stored-data routines of the residue sub-molecules ----

// One chunk: flags, the ID byte, the attachment entries as 16-bit atom numbers (entry 0
// first), then the parts the flags announce.
void StoreNonTemplateData(TBaseStream& S, const TNonTemplateBioSubMolData& Data,
                          const TDynInt32Array& DefAttaches);
// OxySepAttaches keeps the caller's value when no flag announces it.
void LoadNonTemplateData(TBaseStream& S, TNonTemplateBioSubMolData& Data,
                         TDynInt32Array& DefAttaches);
void StoreUserInfoChunk(TBaseStream& S, TUserBioTemplateInfo* Info);
// Nil when the chunk's flag bit 0 says none follows.
std::unique_ptr<TUserBioTemplateInfo> LoadUserInfoChunk(TBaseStream& S);
void StoreUserInfoFromData(TBaseStream& S, const TNonTemplateBioSubMolData& Data);
void LoadUserInfoIntoData(TBaseStream& S, TNonTemplateBioSubMolData& Data);
void LoadUserInfoDirect(TBaseStream& S, TNonTemplateBioSubMolData& Data);
// A template group information copied from GrInfo (a plain group information allowed) with
// Data's names.
void StoreGroupInfoChunk(TBaseStream& S, const TBsqGroupInfo* GrInfo,
                         const TNonTemplateBioSubMolData& Data);
// GrInfo is replaced by what the chunk holds; a template information gives Data its names.
void LoadGroupInfoChunk(TBaseStream& S, std::unique_ptr<TBsqGroupInfo>& GrInfo,
                        TNonTemplateBioSubMolData& Data);
// The group residue takes Info's names and a copy of Info.
void ApplyGroupInfoToSubMol(IBsqGroupSubMol* Group, const TTemplateBsqGroupInfo* Info);
