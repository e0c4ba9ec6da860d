// Texts and radicals attached to atoms: small stored records and the sorted collections
// that hold them per molecule, keyed by the atom's index.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/coll.h"

enum TRadicalType : uint8_t {
  rt_None = 0,
  rt_MonoRad = 1,
  rt_SingletBiRad = 2,
  rt_TripletBiRad = 3
};

// The stored forms keep atom indexes and label positions as 16-bit numbers.
class TNumString : public TBaseObject {
  TBX_CLASS_NAME(TNumString)
public:
  // An empty text is kept as one blank.
  TNumString(int32_t NAtom, std::u16string_view NumS);
  static std::unique_ptr<TNumString> Copy(const TNumString& P) {
    return std::make_unique<TNumString>(P);
  }
  // Raises EFail when the stream cannot deliver the record.
  static std::unique_ptr<TNumString> Load(TBaseStream& St);
  virtual void Store(TBaseStream& St) const;

  int32_t N = 0; // the atom, a 0-based index
  std::u16string S;

protected:
  TNumString() = default;
  void LoadFields(TBaseStream& St);
};

class TLabelItem : public TNumString {
  TBX_CLASS_NAME(TLabelItem)
public:
  TLabelItem(int32_t NAtom, std::u16string_view NumS, bool AReversed, int32_t ALabPos);
  static std::unique_ptr<TLabelItem> Copy(const TLabelItem& P) {
    return std::make_unique<TLabelItem>(P);
  }
  static std::unique_ptr<TLabelItem> Load(TBaseStream& St);
  void Store(TBaseStream& St) const override;

  bool Reversed = false;
  int32_t LabPos = 0;

private:
  TLabelItem() = default;
};

class TRadicalItem : public TBaseObject {
  TBX_CLASS_NAME(TRadicalItem)
public:
  TRadicalItem(int32_t NAtom, TRadicalType ARadType) : AtomNum(NAtom), RadType(ARadType) {}
  static std::unique_ptr<TRadicalItem> Copy(const TRadicalItem& P) {
    return std::make_unique<TRadicalItem>(P);
  }
  // Raises EFail for a short stream or an unknown radical kind.
  static std::unique_ptr<TRadicalItem> Load(TBaseStream& S);
  void Store(TBaseStream& S) const;

  int32_t AtomNum = 0;
  TRadicalType RadType = rt_None;
};

// The key of an atom index in the sorted collections below.
inline void* AtomIndexKey(int32_t N) { return reinterpret_cast<void*>(static_cast<intptr_t>(N)); }

// Sorted by atom index (signed); each item stored in the TNumString form.
class TNumStringColl : public TCollOf<TNumString, TSortedColl> {
  TBX_COLL_CLASS(TNumStringColl)
public:
  using TCollOf::TCollOf;
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  // An item that cannot be read is nil.
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
  // The atom's item; none when it has none.
  TNumString* SearchAtom(int32_t N) const;
};

// Sorted by atom index (signed); its owner stores the items.
class TNumRadicalColl : public TCollOf<TRadicalItem, TSortedColl> {
  TBX_COLL_CLASS(TNumRadicalColl)
public:
  using TCollOf::TCollOf;
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  TRadicalItem* SearchAtom(int32_t N) const;
};
