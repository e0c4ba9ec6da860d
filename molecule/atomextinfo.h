// Named text attributes of atoms (each with a display position and a visibility), the
// molecule's collection of the attribute sets of its atoms, and the enhanced-stereo group
// labels kept in the "Stereo" attribute ("or" or "&" followed by the group number).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/rbmaps.h"
#include "core/coll.h"
#include "core/dynarrays.h"
#include "molecule/mol_data.h"
#include "platform/rect.h"

class TBaseStream;

enum class TExtAttrPos : uint8_t { ea_Auto, ea_Right, ea_Left, ea_Bottom, ea_Top, ea_Mixed };
enum class TExtAttrVisible : uint8_t { eav_Hide, eav_Show, eav_Mixed };

class TAtomExtAttribute : public TBaseObject {
  TBX_CLASS_NAME(TAtomExtAttribute)
public:
  explicit TAtomExtAttribute(std::u16string_view aValue = {}) : Value(aValue) {}
  static std::unique_ptr<TAtomExtAttribute> Load(TBaseStream& S);
  static std::unique_ptr<TAtomExtAttribute> Copy(const TAtomExtAttribute& From) {
    return std::make_unique<TAtomExtAttribute>(From);
  }
  void Store(TBaseStream& S) const;

  TExtAttrPos Pos = TExtAttrPos::ea_Auto;
  TRect Rect; // kept and copied, never stored
  std::u16string Value;
  TExtAttrVisible Visible = TExtAttrVisible::eav_Show;
};

// Text keys to owned objects that can copy themselves.
class TExtAttributes : public TS2ORBMap {
  TBX_CLASS_NAME(TExtAttributes)
public:
  // A new copy of one stored object.
  virtual TObject* CopyValue(TObject* Value) const = 0;
  // Empties the map, then takes copies of From's objects under their keys.
  void CopyItems(const TExtAttributes* From);
};

class TAtomExtAttributes : public TExtAttributes {
  TBX_CLASS_NAME(TAtomExtAttributes)
public:
  TObject* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, TObject* AItem) override;
  TObject* CopyValue(TObject* Value) const override;

  // The attribute under Key, created with an empty value when absent; an object of another
  // class under Key raises EInvalidCast.
  TAtomExtAttribute* GetAttribute(const std::u16string& Key);
  std::u16string GetAttrValue(const std::u16string& Key) const;
  TExtAttrPos GetAttrPos(const std::u16string& Key) const;
  TExtAttrVisible GetAttrVisible(const std::u16string& Key) const;
  static bool IsDefault(const TAtomExtAttribute* Attr) { return Attr && Attr->Value.empty(); }
  // Removes the attributes with empty values.
  void Pack();

private:
  TAtomExtAttribute* Find(const std::u16string& Key) const;
};

// The attribute set of one atom.
class TMolDataAtomExtAttrs : public TAtomExtAttributes {
  TBX_CLASS_NAME(TMolDataAtomExtAttrs)
public:
  explicit TMolDataAtomExtAttrs(int32_t anAtomNum = 0) : AtomNum(anAtomNum) {}
  static std::unique_ptr<TMolDataAtomExtAttrs> Copy(const TMolDataAtomExtAttrs& From) {
    return Copy(From.AtomNum, &From);
  }
  static std::unique_ptr<TMolDataAtomExtAttrs> Copy(int32_t anAtomNum,
                                                    const TAtomExtAttributes* From);
  // A chunk with flags 0: the map's stored form, then the atom number as int16.
  static std::unique_ptr<TMolDataAtomExtAttrs> Load(TBaseStream& S);
  void Store(TBaseStream& S);

  int32_t AtomNum;
};

// The attribute sets of a molecule's atoms, one per atom that has attributes, in atom order.
// Item equality stays the collection's default (the same object).
class TMolDataAtomsExtAttrs : public TMolDataItemsOf<TMolDataAtomExtAttrs, TSortedColl> {
  TBX_COLL_CLASS(TMolDataAtomsExtAttrs)
public:
  explicit TMolDataAtomsExtAttrs(int32_t aLimit = 5, int32_t aDelta = 5)
      : TMolDataItemsOf(aLimit, aDelta) {}

  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  // A nil set writes nothing.
  void PutItem(TBaseStream& S, void* Item) override;

  TMolDataAtomExtAttrs* FindAtomAttrs(int32_t AtomNum) const;
  TMolDataAtomExtAttrs* GetOrAddAtomAttrs(int32_t AtomNum);
  // Takes Attrs, which carries AtomNum, freeing the set it replaces.
  void SetAtomAttrs(int32_t AtomNum, std::unique_ptr<TMolDataAtomExtAttrs> Attrs);
  void SetAttrValue(int32_t AtomNum, const std::u16string& Key, std::u16string_view Value);
  void SetAttrPos(int32_t AtomNum, const std::u16string& Key, TExtAttrPos Pos);
  void SetAttrVisible(int32_t AtomNum, const std::u16string& Key, bool Visible);
  // Removes empty attributes and the sets left without any.
  void Pack();
  void RenumAtoms(const TDynInt32Array& Old2New);
};

bool ParsePrefixedNumber(std::u16string_view Text, std::u16string_view Prefix, int32_t& N);
bool ParseOrGroupLabel(std::u16string_view Text, int32_t& N);
bool IsOrGroupLabel(std::u16string_view Text);
bool ParseAndGroupLabel(std::u16string_view Text, int32_t& N);
bool IsAndGroupLabel(std::u16string_view Text);
bool IsEnhStereoGroupLabel(std::u16string_view Text);
// The atom attribute that holds an atom's enhanced stereo group label.
inline const std::u16string EnhStereoAttrName = u"Stereo";
std::u16string MakeStereoGroupLabel(std::u16string_view Prefix, int32_t N);
