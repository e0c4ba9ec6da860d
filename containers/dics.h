// The dictionary instances: one red-black tree per key and value kind.
#pragma once
#include <cstdint>
#include <string>

#include "containers/rbtree.h"
#include "containers/strlst.h"

// Keys ordered UTF-16 unit by unit as unsigned numbers; a prefix sorts first.
int SimpleStrKeyCompare(const std::u16string& A, const std::u16string& B);
// One line of diagnostic output on the process's standard output.
void DebugWriteLine(const std::u16string& Line);

class TIntIntDic : public TDic<int32_t, int32_t, TSignedKeyCmp> {
  TBX_CLASS_NAME(TIntIntDic)
public:
  void WriteItem(TBaseStream& VStream, const TItem& Item) override;
  void ReadItem(TBaseStream& VStream, TItem& Item) override;
};

// Pointer values are not owned: only FreeAndDelete, FreeAndDeleteIfExists and FreeItems
// free objects.
class TIntPtrDic : public TDic<int32_t, TObject*, TSignedKeyCmp> {
  TBX_CLASS_NAME(TIntPtrDic)
public:
  void WriteItem(TBaseStream& VStream, const TItem& Item) override {
    RaiseAbstract(u"TIntPtrDic.WriteItem");
  }
  void ReadItem(TBaseStream& VStream, TItem& Item) override {
    RaiseAbstract(u"TIntPtrDic.ReadItem");
  }
};

class TIntStrDic : public TDic<int32_t, std::u16string, TSignedKeyCmp> {
  TBX_CLASS_NAME(TIntStrDic)
public:
  void WriteItem(TBaseStream& VStream, const TItem& Item) override;
  void ReadItem(TBaseStream& VStream, TItem& Item) override;
};

// Plain numbers; no stored form.
class TPtrUIntPtrUIntDic : public TDic<uintptr_t, uintptr_t, TUnsignedKeyCmp> {
  TBX_CLASS_NAME(TPtrUIntPtrUIntDic)
};

// What the three text-key dictionaries share; the key order is the compare function.
template <class V>
class TStrKeyDic : public TDic<std::u16string, V, TFuncKeyCmp> {
public:
  explicit TStrKeyDic(TRBTreeCompareFunc CMPFunc)
      : TDic<std::u16string, V, TFuncKeyCmp>(TFuncKeyCmp{CMPFunc}) {}

  // The keys in ascending order at positions 0, 1, ... of S, whose count becomes the
  // number of entries.
  void CopyToStrLst(TStrLst& S) const {
    S.SetCount(this->Count());
    int32_t i = 0;
    this->ForEachItem([&](const auto& I) { S.PutAt(i++, I.Key); });
  }

protected:
  // Keys into S and values into the value list, pair by pair in ascending key order.
  template <class TList, class F>
  void CopyKeysAndValues(TStrLst& S, TList& DataVector, F&& PutValue) const {
    S.SetCount(this->Count());
    DataVector.SetCount(this->Count());
    int32_t i = 0;
    this->ForEachItem([&](const auto& I) {
      S.PutAt(i, I.Key);
      PutValue(DataVector, i++, I.Data);
    });
  }
};

class TStrIntDicAbstract : public TStrKeyDic<int32_t> {
  TBX_CLASS_NAME(TStrIntDicAbstract)
public:
  using TStrKeyDic::TStrKeyDic;
  void WriteItem(TBaseStream& VStream, const TItem& Item) override;
  void ReadItem(TBaseStream& VStream, TItem& Item) override;
  // Key, delimiter, decimal value and CR LF for every entry in ascending key order.
  std::u16string ToString(std::u16string_view ADelimiter) const;
  void CopyToStrLstWithData(TStrLst& S, TInt32Vector& DataVector) const;
  void DebugWriteItem(const TItem& Item) const;
  void DebugWrite() const;
};

class TStrPtrDicAbstract : public TStrKeyDic<TObject*> {
  TBX_CLASS_NAME(TStrPtrDicAbstract)
public:
  using TStrKeyDic::TStrKeyDic;
  void WriteItem(TBaseStream& VStream, const TItem& Item) override {
    RaiseAbstract(u"TStrPtrDicAbstract.WriteItem");
  }
  void ReadItem(TBaseStream& VStream, TItem& Item) override {
    RaiseAbstract(u"TStrPtrDicAbstract.ReadItem");
  }
  void CopyToStrLstWithData(TStrLst& S, TPointerVector& DataVector) const;
  // The values in ascending key order.
  void CopyToDataVector(TPointerVector& DataVector) const;
  void DebugWriteItem(const TItem& Item) const;
  void DebugWrite() const;
};

class TStrStrDicAbstract : public TStrKeyDic<std::u16string> {
  TBX_CLASS_NAME(TStrStrDicAbstract)
public:
  using TStrKeyDic::TStrKeyDic;
  void CopyToStrLstWithData(TStrLst& S, TStrLst& DataList) const;
  void WriteItem(TBaseStream& VStream, const TItem& Item) override;
  void ReadItem(TBaseStream& VStream, TItem& Item) override;
};

class TSimpleStrIntDic : public TStrIntDicAbstract {
  TBX_CLASS_NAME(TSimpleStrIntDic)
public:
  TSimpleStrIntDic() : TStrIntDicAbstract(SimpleStrKeyCompare) {}
};

class TSimpleStrPtrDic : public TStrPtrDicAbstract {
  TBX_CLASS_NAME(TSimpleStrPtrDic)
public:
  TSimpleStrPtrDic() : TStrPtrDicAbstract(SimpleStrKeyCompare) {}
};

class TSimpleStrStrDic : public TStrStrDicAbstract {
  TBX_CLASS_NAME(TSimpleStrStrDic)
public:
  TSimpleStrStrDic() : TStrStrDicAbstract(SimpleStrKeyCompare) {}
};
