// Drawing styles a molecule carries: style records (opaque bytes under a positive ID) and
// per-bond references to such an ID.
#pragma once
#include <memory>

#include "molecule/mol_data.h"

class TMolDataDrawStyle : public TMolDataBlob {
  TBX_CLASS_NAME(TMolDataDrawStyle)
public:
  TMolDataDrawStyle() = default;
  static std::unique_ptr<TMolDataDrawStyle> Load(TBaseStream& S);
  static std::unique_ptr<TMolDataDrawStyle> Copy(const TMolDataDrawStyle& Style);
  void Store(TBaseStream& S) const;
  bool CopyFrom(const TMolDataDrawStyle* Style);
  bool IsEqualTo(const TMolDataDrawStyle* S) const;

  int32_t StyleID = -1;
};

class TMolDataDrawStyles
    : public TMolDataCollOf<TMolDataDrawStyles, TMolDataDrawStyle, TSortedColl> {
  TBX_COLL_CLASS(TMolDataDrawStyles)
public:
  explicit TMolDataDrawStyles(int32_t aLimit = 10, int32_t aDelta = 10)
      : TMolDataCollOf(aLimit, aDelta) {}
  // A copy has room for the source's count.
  static int32_t CopyLimit(const TMolDataDrawStyles* Styles) {
    return Styles ? Styles->Count() : 10;
  }

  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;

  TMolDataDrawStyle* GetStyle(int32_t StyleID) const;
  int32_t FindStyleIndex(int32_t StyleID) const;
  bool AddStyle(const TMolDataDrawStyle* Style);
  bool DeleteStyle(int32_t StyleID);
  TMolDataDrawStyle* FindStyle(const TMolDataDrawStyle* Style) const;
  int32_t AddStyleAndGetID(const TMolDataDrawStyle* Style);
  int32_t GetFreeStyleID() const;
};

class TMolDataBondDrawStyle : public TBaseObject {
  TBX_CLASS_NAME(TMolDataBondDrawStyle)
public:
  // The smaller number becomes AtomNum1.
  TMolDataBondDrawStyle(uint16_t aAtomNum1, uint16_t aAtomNum2, int32_t aDrawStyleID);
  static std::unique_ptr<TMolDataBondDrawStyle> Load(TBaseStream& S);
  static std::unique_ptr<TMolDataBondDrawStyle> Copy(const TMolDataBondDrawStyle& Style);
  void Store(TBaseStream& S) const;
  bool CopyFrom(const TMolDataBondDrawStyle* Style);
  bool IsEqualTo(const TMolDataBondDrawStyle* S) const;

  uint16_t AtomNum1 = 0, AtomNum2 = 0;
  int32_t DrawStyleID = 0;
};

class TMolDataBondDrawStyles
    : public TMolDataCollOf<TMolDataBondDrawStyles, TMolDataBondDrawStyle, TSortedColl> {
  TBX_COLL_CLASS(TMolDataBondDrawStyles)
public:
  explicit TMolDataBondDrawStyles(int32_t aLimit = 10, int32_t aDelta = 10)
      : TMolDataCollOf(aLimit, aDelta) {
    SetDuplicates(true);
  }
  // A copy has room for the source's count.
  static int32_t CopyLimit(const TMolDataBondDrawStyles* Styles) {
    return Styles ? Styles->Count() : 10;
  }

  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;

  TMolDataBondDrawStyle* GetDrawBondStyle(int32_t AtomNum1, int32_t AtomNum2) const;
  int32_t GetDrawBondStyleID(int32_t AtomNum1, int32_t AtomNum2) const;
  void SetDrawBondStyleID(int32_t AtomNum1, int32_t AtomNum2, int32_t StyleID);
  // Both atoms follow the table; a reference that loses an atom goes; the order is kept.
  void RenumAtoms(const TDynInt32Array& Old2New);
};
