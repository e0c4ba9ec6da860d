// Texts and radicals attached to atoms: small stored records and the sorted collections
// that hold them per molecule, keyed by the atom's index.
#pragma once
#include <climits>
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

// Items sorted by the atom index in their member Key (signed); an item that could not be
// loaded is nil and sorts first rather than fault.
template <class T, int32_t T::*Key>
class TAtomIndexedColl : public TCollOf<T, TSortedColl> {
public:
  using TCollOf<T, TSortedColl>::TCollOf;
  void* KeyOf(void* Item) const override {
    return IndexKey(Item ? this->FromItem(Item)->*Key : INT32_MIN);
  }
  int32_t Compare(void* Key1, void* Key2) const override {
    int32_t a = KeyIndex(Key1), b = KeyIndex(Key2);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  // The atom's item; none when it has none.
  T* SearchAtom(int32_t N) const {
    int32_t i;
    return this->Search(IndexKey(N), i) ? this->FromItem(this->ItemList()[i]) : nullptr;
  }

private:
  static void* IndexKey(int32_t N) { return reinterpret_cast<void*>(static_cast<intptr_t>(N)); }
  static int32_t KeyIndex(void* K) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(K)); }
};

// Each item stored in the TNumString form.
class TNumStringColl : public TAtomIndexedColl<TNumString, &TNumString::N> {
  TBX_COLL_CLASS(TNumStringColl)
public:
  using TAtomIndexedColl::TAtomIndexedColl;
  // An item that cannot be read is nil.
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
};

// Its owner stores the items.
class TNumRadicalColl : public TAtomIndexedColl<TRadicalItem, &TRadicalItem::AtomNum> {
  TBX_COLL_CLASS(TNumRadicalColl)
public:
  using TAtomIndexedColl::TAtomIndexedColl;
};
