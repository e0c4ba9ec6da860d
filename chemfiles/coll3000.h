// Enhanced stereo groups of a molecule's atoms ("abs", "or" + n, "&" + n) as they pass through
// files: the group collection that both the V2000 lines "M  ZZO" and the V3000 COLLECTION
// block are read into, the COLLECTION block itself, and the translation between group labels
// and the collection names "MDLV30/STEABS", "MDLV30/STEREL" + n and "MDLV30/STERAC" + n.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chemfiles/ctfline.h"
#include "core/coll.h"
#include "core/dynarrays.h"

class TCTab;
class TMolecule;

// One group: its label, atom numbers and number.
class TEnhStereo : public TBaseObject {
  TBX_CLASS_NAME(TEnhStereo)
public:
  TEnhStereo(std::u16string_view aName, int32_t aNum) : AttrName(aName), Num(aNum) {}

  std::u16string AttrName;
  TDynInt32Array AtomNums;
  int32_t Num = 0;
};

// Groups sorted by number (owning, capacity 5, growth 5).
class TEnhStereoColl : public TCollOf<TEnhStereo, TSortedColl> {
  TBX_COLL_CLASS(TEnhStereoColl)
public:
  TEnhStereoColl() : TCollOf(5, 5) {}
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  // The group of that number, made with an empty label when missing.
  TEnhStereo* GetAttr(int32_t Num);
  // The first group of exactly that label, made with number LastNum + 1 when missing.
  TEnhStereo* GetAttr(std::u16string_view AttrName);
  // Nothing for an empty Name; else AtomNum joins the group of label Name.
  void AddEnhStereo(int32_t AtomNum, std::u16string_view Name);
  // Nothing for an empty Name; else the numbers go over the start of the group's atoms.
  void AddEnhStereo(const TDynInt32Array& AtomNums, std::u16string_view Name);
  // One "M  ZZO" line: the label form (group in columns 8-10, a group label or "abs" from
  // column 12) names a group; any other line appends its atoms to the group of its first pair,
  // read as the writer's integer attribute line (group, count, atoms) or as a value line
  // (count, then group and atom pairs).
  void ReadEnhStereoProp(const TMolProperty& MP);
  // Every group with a label on its atoms' "Stereo" attribute.
  void ApplyTo(TMolecule& Mol) const;

  int32_t LastNum = 0;
};

// The collection name of a group label; empty for a label it does not know.
std::u16string EnhStereoCollectionName(std::u16string_view Label);
// The group label of a collection name ("or" and "&" alone for group 1, "abs" for
// "MDLV30/STEABS"); empty for any other name.
std::u16string EnhStereoLabelOfCollection(std::u16string_view Name);
// The molecule has enhanced stereo, or atoms labelled "abs" (a file of the absolute group
// alone).
bool HasEnhStereoGroups(const TMolecule& Mol);
// The same of the molecule or of an atom's sub-molecule (a centre inside a superatom or a
// residue), at any depth: what a writer that draws the groups out writes.
bool HasEnhStereoGroupsWithin(const TMolecule& Mol);

// The enhanced-stereo groups of a molecule for writing: the groups of the atoms' "Stereo"
// labels, and "abs" for the chiral atoms without one that the stereo code names; none when
// the molecule has no enhanced stereo.
using TUnlabelledChiralAtomsHook = TDynInt32Array (*)(const TMolecule& Mol);
// Filled by the stereo perception; empty: no atom counts as an unlabelled chiral atom.
inline TUnlabelledChiralAtomsHook UnlabelledChiralAtomsHook = nullptr;
std::unique_ptr<TEnhStereoColl> CollectMolEnhStereo(const TMolecule& Mol);

// One line of a COLLECTION block.
class TCollectionLine3000 : public TBaseObject {
  TBX_CLASS_NAME(TCollectionLine3000)
public:
  TCollectionLine3000(std::u16string_view aName, std::u16string_view aItemsType,
                      const TDynInt32Array& aItemIDs)
      : AttrName(aName), ItemsType(aItemsType), ItemIDs(aItemIDs) {}
  // The first word is the name (missing: EFail); every ATOMS list joins ItemIDs.
  static std::unique_ptr<TCollectionLine3000> Parse(std::u16string_view RawLine);
  // Nothing when the name or item keyword is empty or there are no items (nor other words).
  void Write(TTextFile& T) const;

  std::u16string AttrName;
  std::u16string ItemsType;
  TDynInt32Array ItemIDs;
  // Other words of the line (the items of other collection kinds), as read.
  std::u16string Remainder;
};

class TCollection3000 : public TCollOf<TCollectionLine3000> {
  TBX_COLL_CLASS(TCollection3000)
public:
  TCollection3000() : TCollOf(5, 5) {}
  static std::unique_ptr<TCollection3000> Copy(const TCollection3000& From);
  // The lines of one block up to its END (its BEGIN taken); lines that fail are skipped.
  void ReadCollLines(TCTab& Table, int32_t& Index);
  // "BEGIN COLLECTION", every line, "END COLLECTION".
  void Write(TTextFile& T) const;
  // A line per group of From that has a collection name.
  void AddEnhStereo(std::unique_ptr<TEnhStereoColl> From);
  // The groups of the lines whose names are group labels (the caller owns them).
  std::unique_ptr<TEnhStereoColl> CollectEnhStereo() const;
};
