// S-groups of a connection table as the file gives them: named sets of atoms and bonds
// (abbreviations, polymer repeat units, copolymers, monomers, multiple groups, data fields)
// with their brackets, captions and attachment points; the reader of every V2000 S-group
// property line and the writer that emits them; the captions that name S-group kinds; and
// the Markush and delocalisation centres of the system's own "M  ZZA".."M  ZZH" lines.
//
// Nothing here knows molecules: atom and bond numbers are the file's and are not checked
// against the table; the users of a group ignore numbers outside it. Nothing raises.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "containers/rbmaps.h"
#include "core/coll.h"
#include "core/dynarrays.h"

// The longest data value a V2000 table holds ("M  SCD" and "M  SED" lines, as other programs
// read them): a longer one is written in V3000 or refused.
inline constexpr size_t MaxV2000DataValue = 200;

class TCTab;
class TMolProperty;
class TSGroup3000;

// An attachment point of a group: Atom1 inside, Atom2 outside, Order its label ("Al", "Br").
struct TSDF3000AttachOrder {
  int32_t Atom1 = 0;
  int32_t Atom2 = 0;
  std::u16string Order;
  friend bool operator==(const TSDF3000AttachOrder&, const TSDF3000AttachOrder&) = default;
};
using TSDF3000AttachOrders = std::vector<TSDF3000AttachOrder>;

struct TSDFSGroupBondVector {
  int32_t BondIndex = 0;
  float X = 0, Y = 0;
  friend bool operator==(const TSDFSGroupBondVector&, const TSDFSGroupBondVector&) = default;
};

// ---- Line keys ----

// The keys of the V2000 S-group property lines, the file's own and the system's ("M  ZZD" the
// caption below the right bracket, "M  ZZK".."M  ZZN" the other captions and the mass): one
// set for the reader and every writer of the lines.
namespace sgkey {
// clang-format off
inline constexpr std::u16string_view
    STY = u"M  STY", SST = u"M  SST", SLB = u"M  SLB", SCN = u"M  SCN",
    SNC = u"M  SNC", SBT = u"M  SBT", SAL = u"M  SAL", SBL = u"M  SBL",
    SPA = u"M  SPA", SDI = u"M  SDI", SMT = u"M  SMT", SCL = u"M  SCL",
    SBV = u"M  SBV", SAP = u"M  SAP", SDT = u"M  SDT", SCD = u"M  SCD",
    SED = u"M  SED", SDD = u"M  SDD", SPL = u"M  SPL",
    ZZD = u"M  ZZD", ZZK = u"M  ZZK", ZZL = u"M  ZZL", ZZM = u"M  ZZM",
    ZZN = u"M  ZZN";
// clang-format on
} // namespace sgkey

// The field of the data group that describes a modified residue, which the S-group export
// writes beside the residue's superatom.
inline constexpr std::u16string_view kModificationField = u"KWLT:modification";

// ---- Kinds and captions ----

struct TSGroupKindInfo {
  std::u16string_view Kind;
  std::u16string_view DisplayName;
  std::u16string_view Caption;
};
// "SRU", "COP", "MON", "CRO", "GRA", "MOD", "MIX", "COM", "MUL", "GEN" in this order.
extern const TSGroupKindInfo SGroupKinds[10];
// Captions of the copolymer subtypes: "co", "blk", "alt", "ran", "stat".
extern const std::u16string_view CopolymerCaptions[5];

class TSDFSGroup : public TBaseObject {
  TBX_CLASS_NAME(TSDFSGroup)
public:
  explicit TSDFSGroup(int32_t ANum = 0) : Num(ANum) {}
  // Everything but Group3000 (the V3000 line it came from, not owned): what a line or a kept
  // data group carries; the attachment points and properties are copies of their own.
  static std::unique_ptr<TSDFSGroup> CopyWhole(const TSDFSGroup& From);
  // The data field's name: the first 30 characters of SGFieldDescription (which holds the
  // whole "M  SDT" text: name, type, units), trimmed.
  std::u16string FieldName() const;
  // Its type ("F", "N", "T") and units or format: the next 2 and 20 characters, trimmed.
  std::u16string FieldType() const;
  std::u16string FieldInfo() const;
  // SGFieldDescription from the three parts, each in its columns (a longer name or type cut
  // to them).
  void SetFieldParts(std::u16string_view Name, std::u16string_view Type, std::u16string_view Info);
  bool IsData() const { return SGType == u"DAT"; }

  void AddAttach(int32_t ANum1, int32_t ANum2, std::u16string_view Dir);
  void AddZYXProperty(std::u16string_view Name, std::u16string_view Val);
  bool HasZYXProperty(std::u16string_view Name) const;
  std::u16string GetZYXProperty(std::u16string_view Name) const;
  bool ContainsAtom(int32_t Number) const;
  // The atoms and bonds of the group that a table of that many atom and bond lines has; the
  // converters use only these.
  TDynInt32Array AtomsWithin(int32_t AtomCount) const;
  TDynInt32Array BondsWithin(int32_t BondCount) const;
  bool RealPolymer() const { return SGType != u"SUP" && SGType != u"DAT"; }
  bool IsAbbreviation() const { return SGType == u"SUP"; }
  bool IsLinker() const;
  // Atom1 / Atom2 of the first "Al" / "Br" point (any case); -1 when none.
  int32_t GetLeftAttachAtom() const;
  int32_t GetRightAttachAtom() const;
  int32_t LeftAttachToAtom() const;
  int32_t RightAttachToAtom() const;
  // Inner atoms indexed by attachment number; entries not set and index 0 are 0.
  TDynInt32Array GetAttachPoints() const;
  // "hh" for "HH", "eu" for "EU", else empty.
  std::u16string GetTopText() const;
  // The caption below the right bracket.
  std::u16string GetBottomText() const;
  const std::u16string& GetLeftTopText() const { return SGStereo; }
  const std::u16string& GetLeftBottomText() const { return SGMoleFract; }
  const std::u16string& GetAverageMW() const { return SGAverageMW; }

  int32_t Num = 0;
  std::u16string SGType = u"GEN";
  std::u16string SGSubType;
  int32_t SGCompNum = 0;
  std::u16string SGConn;
  TDynInt32Array SGAtomList;
  TDynInt32Array SPAtomList;
  std::vector<float> SGDisplayInfo;
  std::u16string SGSubscript;
  int32_t SGBrStyle = 0;
  std::u16string LongName;
  TDynInt32Array SGBondList;
  std::u16string SGLabel;
  std::u16string SGClass;
  std::vector<TSDFSGroupBondVector> SGBondVectors;
  std::unique_ptr<TSDF3000AttachOrders> AttachPoints; // made on first use
  std::u16string SGStereo;
  std::u16string SGMoleFract;
  std::u16string SGAverageMW;
  std::u16string SGFieldDescription;
  // The data field's display, as the text of "M  SDD" after the group number (V3000
  // FIELDDISP): place, units shown, tag, alignment, attachment.
  std::u16string SGFieldDisplay;
  TDynStringArray SGData;
  std::unique_ptr<TS2SRBMap> SGZYXProps; // made on first use
  TSGroup3000* Group3000 = nullptr;      // not owned
  // A group a read molecule keeps beside its model (a data group, a superatom of one atom):
  // its parent's type and atoms, numbered as the molecule's; a writer names as parent the
  // group it writes of that type over those atoms (a multiple group's unit). Empty: none.
  std::u16string KeptParentType;
  TDynInt32Array KeptParentAtoms;
  // A multiple group whose copies stay drawn (another bracket shares its atoms, or they run to
  // the molecule's end): no bracket record counts them, and the read molecule keeps the group
  // beside its atoms, for the writers.
  bool KeptDrawn = false;
};

// The S-groups of one table, owned, sorted by Num; numbers are unique.
class TSDFSGroups : public TCollOf<TSDFSGroup, TSortedColl> {
  TBX_COLL_CLASS(TSDFSGroups)
public:
  explicit TSDFSGroups(int32_t aLimit = 10, int32_t aDelta = 10) : TCollOf(aLimit, aDelta) {}
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;

  // The group of that number, made when there is none.
  TSDFSGroup* GetSGroup(int32_t Num);
  TSDFSGroup* Find(int32_t Num) const;
  bool ContainsAtom(int32_t AtomNum) const;
  // Stores what an S-group property line says; false for a key that is no S-group key.
  bool ReadSGroupLine(const TMolProperty& Prop);
  // Every group, by Num, as property lines of Table.
  void WriteSGroupsToCTab(TCTab& Table) const;
};

// ---- Caption texts ----

// "hh" gives "HH", "eu" "EU", anything else "HT".
std::u16string SGConnFromTopText(std::u16string_view Text);
// A count of copies a label states (LabelRepeatCount of mol_datamonomer.h).
bool IsRepeatCountText(std::u16string_view Text);
// A bracket counted 1: a multiple group of its one copy (nothing to draw out), which the
// writers keep as one rather than turning it into a repeat unit.
inline bool IsSingleCopyCountText(std::u16string_view Text) {
  while (!Text.empty() && Text.front() == u' ') Text.remove_prefix(1);
  while (!Text.empty() && Text.back() == u' ') Text.remove_suffix(1);
  return Text == u"1";
}
// Two repeat counts joined by "-".
bool IsRepeatRangeText(std::u16string_view Text);
// Every word between "," a count or a range; a text without words passes.
bool IsRepeatListText(std::u16string_view Text);
// The kind of a bracket from its caption below: a named kind, a component, a count or list
// (a multiple group's or a repeat unit's), or else a repeat unit labelled with the caption
// as written. Always true: every caption is read as one of these.
bool SGTypeFromBottomText(std::u16string_view Text, bool MultipleGroup, std::u16string& SGType,
                          std::u16string& SGSubType, int32_t& CompNum, std::u16string& Subscript);

// ---- Markush and delocalisation centres ----

class TSDFMarkush : public TBaseObject {
  TBX_CLASS_NAME(TSDFMarkush)
public:
  explicit TSDFMarkush(int32_t ANum = 0) : Num(ANum) {}
  // Num -1.
  TSDFMarkush(const TDynInt32Array& aAtoms, int32_t CenterAtom)
      : Num(-1), Center(CenterAtom), Atoms(aAtoms) {}
  virtual std::unique_ptr<TSDFMarkush> MakeCopy() const {
    return std::make_unique<TSDFMarkush>(*this);
  }
  void AddAtom(int32_t N) { Atoms.push_back(N); }

  int32_t Num = 0;
  int32_t Center = 0;
  TDynInt32Array Atoms;
};

class TSDFDeloc : public TSDFMarkush {
  TBX_CLASS_NAME(TSDFDeloc)
public:
  explicit TSDFDeloc(int32_t ANum = 0) : TSDFMarkush(ANum) {}
  // Solid.
  TSDFDeloc(const TDynInt32Array& aAtoms, int32_t CenterAtom)
      : TSDFMarkush(aAtoms, CenterAtom), Solid(true) {}
  std::unique_ptr<TSDFMarkush> MakeCopy() const override {
    return std::make_unique<TSDFDeloc>(*this);
  }

  bool Solid = false;
};

// Owned Markush or delocalisation records sorted by Num (records built from lists share -1).
class TSDFMarkushEtcColl : public TCollOf<TSDFMarkush, TSortedColl> {
  TBX_COLL_CLASS(TSDFMarkushEtcColl)
public:
  explicit TSDFMarkushEtcColl(int32_t aLimit = 10, int32_t aDelta = 10);
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  // Copies of every item, each of its own kind.
  static std::unique_ptr<TSDFMarkushEtcColl> Copy(const TSDFMarkushEtcColl& From);
  // The record of that number; none when there is none.
  TSDFMarkush* FindNum(int32_t Num) const;
  // The first record in Num order whose Center is AtomNum.
  bool FindCenter(int32_t AtomNum, TSDFMarkush*& Res) const;
  // The record with the greatest Center (the first of equals).
  bool GetMaxNumCenter(TSDFMarkush*& Res) const;
};
