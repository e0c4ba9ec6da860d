// A vector of untyped pointers with sorting by a caller's compare function (fast and
// stable) and a histogram of its values, and a list of texts built on it.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "containers/numvector.h"
#include "containers/vectors.h"

// Negative, 0 or positive, as Item1 sorts before, with or after Item2.
using TCompareFunc = std::function<int32_t(void* Item1, void* Item2)>;

// Pointers of the machine's width; the vector owns nothing they point to.
class TPointerVector : public TBaseNVector<uintptr_t> {
  TBX_CLASS_NAME(TPointerVector)
public:
  TPointerVector() : TBaseNVector<uintptr_t>(0, 0) {}

  // Pointers have no stored form: "Method is not applicable.".
  void WriteToStream(TBaseStream& VStream) const override;
  void ReadFromStream(TBaseStream& VStream) override;
  void Assign(const TVector& Source) override;
  // Unsigned order of the pointer values.
  int32_t Compare(int32_t I, const void* V) const override;
  void Exchange(int32_t I, int32_t J) override;

  // Item I := the pointer held in the buffer V.
  virtual void PutUntyped(int32_t I, const void* V);
  // A new, empty vector of the same kind.
  virtual std::unique_ptr<TPointerVector> CreateCompatibleVector() const;
  // Every item := nil (nothing is freed).
  virtual void SetToDefault();
  virtual void ConcatenateWith(const TPointerVector& V);

  void* GetAt(int32_t I) const;
  void PutAt(int32_t I, void* Value);
  void* operator[](int32_t I) const { return GetAt(I); }
  void AtInsert(int32_t I, void* Value);
  int32_t Insert(void* Value);
  void Move(int32_t CurIndex, int32_t NewIndex);

  // By identity; a negative start counts as 0, a start past the end as the last item.
  int32_t IndexFrom(int32_t I, void* Value) const;
  int32_t IndexOf(void* Value) const { return IndexFrom(0, Value); }
  int32_t LastIndexFrom(int32_t I, void* Value) const;
  int32_t LastIndexOf(void* Value) const { return LastIndexFrom(Count() - 1, Value); }
  int32_t NumberOfValues(void* Value) const;
  int32_t Delete(void* Value) { return DeleteFound(IndexOf(Value)); }
  int32_t DeleteLast(void* Value) { return DeleteFound(LastIndexOf(Value)); }
  int32_t DeleteFrom(int32_t I, void* Value) { return DeleteFound(IndexFrom(I, Value)); }
  int32_t DeleteLastFrom(int32_t I, void* Value) { return DeleteFound(LastIndexFrom(I, Value)); }
  // Binary search in pointer order: a position found equal, or -1.
  int32_t SearchInSortedRange(void* Value, int32_t L, int32_t H) const;
  int32_t SearchInSorted(void* Value) const { return SearchInSortedRange(Value, 0, Count() - 1); }
  // The last item; an empty vector is "Wrong vector size (0).".
  void* Last() const;
  void* Pop();

  // Quicksort by CompareFunc; AVector (when given) receives every exchange too.
  void SortBy(const TCompareFunc& CompareFunc) { SortByWith(CompareFunc, nullptr); }
  void SortByWith(const TCompareFunc& CompareFunc, TSortableVector* AVector);
  // Stable merge sort by CompareFunc.
  void ConservativeSortBy(const TCompareFunc& CompareFunc);
  // The distinct values in ascending order and, when SpectrumCount is given, how often
  // each occurs.
  void GetSpectrum(TPointerVector& SpectrumValue, TInt32Vector* SpectrumCount) const;
  // Deletes every item as an object of class T (a TObject descendant stored as T*); the
  // pointers stay.
  template <class T = TObject>
  void FreeItems() {
    for (int32_t i = 0; i < FCount; ++i) delete static_cast<T*>(GetAt(i));
  }

protected:
  void** Ptrs() const { return reinterpret_cast<void**>(FItems); }
  int32_t DeleteFound(int32_t I) {
    if (I >= 0) AtDelete(I);
    return I;
  }
  void QuickSortBy(int32_t L, int32_t R, const TCompareFunc& F, TSortableVector* AVector);
};

// A list of texts. Each item is a text cell that the list owns; nil stands for the empty
// text. Texts compare ignoring letter case (CompareStrings).
class TStrLst : public TPointerVector {
  TBX_CLASS_NAME(TStrLst)
public:
  TStrLst() = default;
  ~TStrLst() override;

  // A smaller count frees the cells of the dropped items.
  void SetCount(int32_t V) override;
  void Assign(const TVector& Source) override;
  // The texts are copied into cells of this list (sharing a cell would free it twice).
  void CopyRange(int32_t FromIndex, const TVector& Source, int32_t SourceFrom,
                 int32_t SourceTo) override;
  // Moves texts; the texts that a move overwrites are freed.
  void MoveRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount) override;
  bool EqualTo(const TVector& V) const override;
  void AtDelete(int32_t I) override;
  void DeleteRange(int32_t I, int32_t ACount) override;
  int32_t Compare(int32_t I, const void* V) const override;
  // Stores a copy of the text of the cell that V holds.
  void PutUntyped(int32_t I, const void* V) override;
  std::unique_ptr<TPointerVector> CreateCompatibleVector() const override;
  // Frees every cell and stores nil.
  void SetToDefault() override;
  // Appends copies of V's texts.
  void ConcatenateWith(const TPointerVector& V) override;

  // Case-insensitive order: simple Unicode case folding of both texts, then code points.
  virtual int32_t CompareStrings(std::u16string_view S1, std::u16string_view S2) const;
  virtual void AtInsert(int32_t I, std::u16string_view Value);
  virtual int32_t Insert(std::u16string_view Value);
  virtual void Move(int32_t CurIndex, int32_t NewIndex);
  virtual int32_t IndexFrom(int32_t I, std::u16string_view Value) const;
  virtual int32_t LastIndexFrom(int32_t I, std::u16string_view Value) const;

  std::u16string GetAt(int32_t I) const;
  // An empty text is stored as nil.
  void PutAt(int32_t I, std::u16string_view Value);
  std::u16string operator[](int32_t I) const { return GetAt(I); }
  void SetItems(std::span<const std::u16string> Values);
  void SetItems(std::initializer_list<std::u16string_view> Values);
  std::vector<std::u16string> Texts() const;
  void AddStrings(const TStrLst& List);

  int32_t IndexOf(std::u16string_view Value) const { return IndexFrom(0, Value); }
  int32_t LastIndexOf(std::u16string_view Value) const { return LastIndexFrom(Count() - 1, Value); }
  int32_t NumberOfValues(std::u16string_view Value) const;
  int32_t Delete(std::u16string_view Value) { return DeleteFound(IndexOf(Value)); }
  int32_t DeleteLast(std::u16string_view Value) { return DeleteFound(LastIndexOf(Value)); }
  int32_t DeleteFrom(int32_t I, std::u16string_view Value) {
    return DeleteFound(IndexFrom(I, Value));
  }
  int32_t DeleteLastFrom(int32_t I, std::u16string_view Value) {
    return DeleteFound(LastIndexFrom(I, Value));
  }
  // Binary search of sorted texts in L..H: true with Index at an equal text, else false
  // with Index at the insertion point.
  bool SearchInsertPosition(std::u16string_view Value, int32_t L, int32_t H, int32_t& Index) const;
  bool Search(std::u16string_view Value, int32_t& Index) const {
    return SearchInsertPosition(Value, 0, Count() - 1, Index);
  }
  int32_t SearchInSortedRange(std::u16string_view Value, int32_t L, int32_t H) const;
  int32_t SearchInSorted(std::u16string_view Value) const {
    return SearchInSortedRange(Value, 0, Count() - 1);
  }
  // The last text; an empty list is "Wrong vector size (0).".
  std::u16string Last() const;
  std::u16string Pop();

  // Every text in double quotes (inner quotes doubled), joined by ",".
  std::u16string CommaText() const;
  void SetCommaText(std::u16string_view Value) { SetQuotedText(Value, u'"'); }
  // Plain texts of + - . 0-9 A-Z _ a-z as they are, others in single quotes, joined by ", ".
  std::u16string CommaText1() const;
  void SetCommaText1(std::u16string_view Value) { SetQuotedText(Value, u'\''); }

  // Texts separated by ", ", then a line end; nothing for an empty list.
  void DebugWrite() const;
  void DebugWrite(std::ostream& Out) const;

protected:
  static std::u16string_view CellText(const void* Cell) {
    return Cell ? std::u16string_view(*static_cast<const std::u16string*>(Cell))
                : std::u16string_view();
  }
  std::u16string_view TextAt(int32_t I) const { return CellText(Ptrs()[I]); }
  void FreeCell(int32_t I);
  void SetQuotedText(std::u16string_view Value, char16_t Q);
};
