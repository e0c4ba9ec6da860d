// The add-data of a molecule shares these rules and building blocks: a list of atom numbers,
// a list of bracket end points and an opaque block of bytes. Each stored form is one chunk
// whose flags announce the optional fields; readers leave a chunk at its end, so data a newer
// writer appends inside it is skipped.
//
// Atom numbers are the molecule's 1-based numbers as unsigned 16-bit values; 0 marks an entry
// to be removed. Renumbering tables (Old2New) are indexed by the old number itself and give
// the new number, 0 or less for an atom that no longer exists.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "containers/numvector.h"
#include "core/basestream.h"
#include "core/coll.h"
#include "core/dynarrays.h"

class TBaseStream;

// The text of a single as the add-data text forms write it: no padding, automatic decimals.
std::u16string MolDataFloatText(float V);
// Splits a text form at runs of commas: the first item, and each later "KEY=value" item
// (key trimmed and upper-cased, value untrimmed) handed to OnItem; items without "=" are
// skipped. With AtomLists 2 the second item is also an atom list.
void SplitMolDataText(
    std::u16string_view Text, int32_t AtomLists, std::u16string* Lists,
    const std::function<void(const std::u16string& Key, const std::u16string& Value)>& OnItem);
// Appends ",KEY=Value" (no comma while Text is empty).
void AppendMolDataItem(std::u16string& Text, std::u16string_view Key, std::u16string_view Value);
// The texts in ordinal order (duplicates kept) joined with Sep.
std::u16string JoinSortedTexts(std::vector<std::u16string> Texts, std::u16string_view Sep);
// Coordinates of add-data compare equal within 1e-7.
inline bool MolDataNear(float A, float B) { return A - B <= 1e-7f && B - A <= 1e-7f; }
// The new number of atom A by a renumbering table: 0 when it is gone, A itself when the
// table does not cover it.
inline int32_t RenumberedAtom(int32_t A, const TDynInt32Array& Old2New) {
  if (A < 0 || static_cast<size_t>(A) >= Old2New.size() || Old2New[A] == A) return A;
  return Old2New[A] > 0 ? Old2New[A] : 0;
}
// Runs Read inside a chunk just entered and leaves the chunk at its end, also when Read
// throws.
template <class F>
void ReadInLoadedChunk(TBaseStream& S, F&& Read) {
  try {
    Read();
  } catch (...) {
    S.EndLoad();
    throw;
  }
  S.EndLoad();
}
// Reads one chunk: Read(flags) runs between entering the chunk and leaving it at its end,
// which also happens when Read throws.
template <class F>
void LoadMolDataChunk(TBaseStream& S, F&& Read) {
  uint8_t flags;
  S.StartLoad(flags);
  ReadInLoadedChunk(S, [&] { Read(flags); });
}
// The same for a set chunk with a one-byte set.
template <class F>
void LoadMolDataSetChunk(TBaseStream& S, F&& Read) {
  uint8_t flags = 0;
  S.StartLoadSet(&flags, 1);
  ReadInLoadedChunk(S, [&] { Read(flags); });
}
// A block of bytes behind a 16-bit length: StartStoreWordBlock writes the placeholder and
// keeps its position, EndStoreWordBlock writes there the length of what followed it;
// StartLoadWordBlock reads the length and keeps the block's start, EndLoadWordBlock moves to
// its end whatever was read of it.
void StartStoreWordBlock(TBaseStream& S, int64_t& Pos);
void EndStoreWordBlock(TBaseStream& S, int64_t Pos);
void StartLoadWordBlock(TBaseStream& S, int64_t& Pos, int32_t& Len);
void EndLoadWordBlock(TBaseStream& S, int64_t Pos, int32_t Len);
// Whether the stream can still hold N bytes; otherwise the stream's error status is set.
bool MolDataCanRead(TBaseStream& S, int64_t N);

class TMolDataAtomsList : public TUInt16Vector {
  TBX_CLASS_NAME(TMolDataAtomsList)
public:
  TMolDataAtomsList() : TUInt16Vector(0) {}
  explicit TMolDataAtomsList(std::span<const uint16_t> Atoms);
  TMolDataAtomsList(std::initializer_list<uint16_t> Atoms)
      : TMolDataAtomsList(std::span<const uint16_t>(Atoms.begin(), Atoms.size())) {}
  // aCount zero entries.
  static std::unique_ptr<TMolDataAtomsList> CreateCount(int32_t aCount);
  static std::unique_ptr<TMolDataAtomsList> CreateFromString(std::u16string_view asString);
  static std::unique_ptr<TMolDataAtomsList> Load(TBaseStream& S);
  // List must not be nil; zero entries stay whatever the flag.
  static std::unique_ptr<TMolDataAtomsList> Copy(const TMolDataAtomsList& List,
                                                 bool DoRemoveZeroAtoms);

  // Reads the chunk into this list.
  void LoadList(TBaseStream& S);
  void Store(TBaseStream& S) const;
  bool CopyFrom(const TMolDataAtomsList* List, bool DoRemoveZeroAtoms);

  bool AddAtomNum(int32_t AtomNum);
  bool DeleteAtom(int32_t AtomNum);
  int32_t AtomIndex(int32_t AtomNum) const;
  bool HasAtom(int32_t AtomNum) const { return AtomIndex(AtomNum) >= 0; }
  bool HasAllAtoms(const TDynInt32Array& Atoms) const;
  bool Includes(const TMolDataAtomsList* List, bool CheckStrictSubset) const;
  bool Intersects(const TMolDataAtomsList* List) const;
  bool SameEntries(const TMolDataAtomsList& List) const;
  void RemoveZeroAtoms() { DeleteValues(0); }
  // Entries follow the table (0 for removed atoms; numbers outside the table stay), then the
  // zero entries go; whether anything changed.
  bool RenumAtoms(const TDynInt32Array& Old2New);

  virtual std::u16string GetasString() const;
  virtual void SetasString(std::u16string_view Value);
  std::u16string asString() const { return GetasString(); }
  TDynInt32Array AsDynArray() const;
};

// One bracket: its two end points.
struct TMolDataBracket {
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

class TMolDataBrackets : public TCollOf<TMolDataBracket> {
  TBX_COLL_CLASS(TMolDataBrackets)
public:
  explicit TMolDataBrackets(int32_t aLimit = 2, int32_t aDelta = 2)
      : TCollOf<TMolDataBracket>(aLimit, aDelta) {}
  static std::unique_ptr<TMolDataBrackets> CreateFromString(std::u16string_view asString);
  static std::unique_ptr<TMolDataBrackets> Load(TBaseStream& S);
  // Raises EFail for nil.
  static std::unique_ptr<TMolDataBrackets> Copy(const TMolDataBrackets* From);
  void Store(TBaseStream& S);
  bool CopyFrom(const TMolDataBrackets* From);

  void AddBracket(float X1, float Y1, float X2, float Y2);
  void ChangeBracket(int32_t Ind, float NewX1, float NewY1, float NewX2, float NewY2);
  bool GetBracket(int32_t Ind, float& X1, float& Y1, float& X2, float& Y2) const;
  void ShiftBrackets(float DX, float DY);
  void ScaleBrackets(float aScaleX, float aScaleY, float aDX, float aDY);
  std::u16string asString() const;

  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
  bool IsEqualItem(void* Item1, void* Item2) const override;
};

class TMolDataBlob : public TUInt8Vector {
  TBX_CLASS_NAME(TMolDataBlob)
public:
  static constexpr int32_t NewBlobSize = 1000;
  TMolDataBlob() : TUInt8Vector(NewBlobSize) {}
  static std::unique_ptr<TMolDataBlob> Load(TBaseStream& S);
  static std::unique_ptr<TMolDataBlob> Copy(const TMolDataBlob& Blob);
  void LoadBlob(TBaseStream& S);
  void Store(TBaseStream& S) const;
  bool CopyFrom(const TMolDataBlob* Blob);
  bool FillFromStream(TBaseStream* S, int64_t Len, int64_t Pos);
  bool FillStream(TBaseStream* S, int64_t Pos) const;
  bool IsEqual(const TMolDataBlob* Blob) const;
  std::span<const uint8_t> Bytes() const {
    return {static_cast<const uint8_t*>(GetMemory()), static_cast<size_t>(Count())};
  }
};

// The item faces of a collection of add-data items of class T: the items' stored forms and
// copies. T has Load(S), Store(S) and Copy(const T&).
template <class T, class Base = TColl>
class TMolDataItemsOf : public TCollOf<T, Base> {
public:
  using TCollOf<T, Base>::TCollOf;

  void* GetItem(TBaseStream& S) override { return this->ToItem(T::Load(S).release()); }
  void PutItem(TBaseStream& S, void* Item) override { this->FromItem(Item)->Store(S); }
  void* CopyItem(void* Item) override {
    return Item ? this->ToItem(T::Copy(*this->FromItem(Item)).release()) : nullptr;
  }
};

// The shared faces of an add-data collection C (the class deriving from this one) of items of
// class T: owning, stored in a chunk, with copies and content comparison. T also has
// IsEqualTo(const T*); C has a constructor (aLimit, aDelta).
template <class C, class T, class Base = TColl>
class TMolDataCollOf : public TMolDataItemsOf<T, Base> {
public:
  using TMolDataItemsOf<T, Base>::TMolDataItemsOf;

  // A new collection read from its chunk.
  static std::unique_ptr<C> Load(TBaseStream& S) {
    auto c = std::make_unique<C>();
    c->FreeAll();
    LoadMolDataChunk(S, [&](uint8_t) {
      if constexpr (std::is_base_of_v<TSortedColl, Base>)
        c->LoadSortedColl(S, true);
      else
        c->LoadColl(S);
    });
    return c;
  }
  // A chunk with flags 0 around the collection's stored form.
  void Store(TBaseStream& S) {
    S.StartStore(0);
    Base::Store(S);
    S.EndStore();
  }
  // A new collection (C::CopyLimit(Source), delta 10) with copies of Source's items; empty
  // for nil.
  static std::unique_ptr<C> Copy(const C* Source) {
    auto c = std::make_unique<C>(C::CopyLimit(Source), 10);
    c->CopyFrom(Source);
    return c;
  }
  static std::unique_ptr<C> Copy(const C& Source) { return Copy(&Source); }
  // The capacity of a copy; the limit is stored, so a collection that sizes its copies
  // otherwise says so by hiding this.
  static int32_t CopyLimit(const C*) { return 10; }

  bool IsEqualItem(void* Item1, void* Item2) const override {
    return Item1 && this->FromItem(Item1)->IsEqualTo(this->FromItem(Item2));
  }
  // Frees the own items; then, for a source, appends copies of its items in order.
  bool CopyFrom(const TColl* Source) {
    this->FreeAll();
    if (!Source) return false;
    for (int32_t i = 0; i < Source->Count(); ++i) {
      auto* item = this->FromItem(Source->ItemList()[i]);
      this->AtInsert(this->Count(), item ? T::Copy(*item).release() : nullptr);
    }
    return true;
  }
};
