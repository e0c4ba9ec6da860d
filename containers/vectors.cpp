/*
 * Storage for elements of one fixed byte width in a growable block, and quicksort over it.
 * Capacity (FLimit) and element count (FCount) are separate; both EnsureLimit and SetLimit resize
 * through ReallocItems, which refuses to resize caller memory. Slots past the count may hold stale
 * bytes until EnsureLimit resets them, so code that raises the count goes through it or writes the
 * new slots itself. Sorting works through the virtual Compare and Exchange.
 */
#include "containers/vectors.h"

#include <algorithm>
#include <cstdlib>
#include <new>

std::u16string VectorMessage(uint32_t Id) { return LoadStrById(Id); }

void TVectorObject::ErrorObj(std::u16string_view Msg, std::initializer_list<TVarRec> Args) const {
  throw EVectorError(u"Class " + std::u16string(ClassName()) + u": " + Format(Msg, Args));
}

void TVectorObject::Error(uint32_t MsgId, std::initializer_list<TVarRec> Args) const {
  ErrorObj(VectorMessage(MsgId), Args);
}

// ---- TVector ----

TVector::TVector(TElemSize AnElemSize, int32_t ALimit, int32_t ADelta)
    : FDelta(ADelta), FElemSize(AnElemSize) {
  // A virtual call during base construction runs TVector's own version, so the first block is
  // zeroed whatever a descendant overrides. A limit of 0 allocates nothing; 10 without a delta
  // reserves 14.
  EnsureLimit(ALimit);
}

TVector::TVector(TElemSize AnElemSize, int32_t ACount, void* aMemory, TOnMemory)
    : FLimit(ACount), FElemSize(AnElemSize), FFixMemory(true), FCount(ACount),
      FItems(static_cast<uint8_t*>(aMemory)) {}

TVector::~TVector() {
  if (!FFixMemory) std::free(FItems);
}

void TVector::SetCount(int32_t V) {
  if (V < 0) Error(IDS_VEC_WRONG_SIZE, {V});
  // Called while FCount is still the old count, so that the slots from there up to V are reset
  // before they become elements: going from 2 to 5 resets items 2, 3 and 4.
  EnsureLimit(V);
  FCount = V;
}

void TVector::EnsureLimit(int32_t N) {
  if (N > FLimit) {
    int32_t step = FDelta;
    // With no delta the step follows the old capacity: 4 up to 8, 16 up to 64, then a quarter, so
    // 100 growing to 101 gets 126.
    if (step == 0) step = FLimit > 64 ? FLimit / 4 : FLimit > 8 ? 16 : 4;
    int64_t cap = int64_t(N) + step;
    if (cap * FElemSize > MaxDataSize) {
      // Near the size limit the spare room is dropped; N elements that do not fit by themselves
      // are an error.
      if (int64_t(N) * FElemSize > MaxDataSize)
        Error(IDS_VEC_DATA_TOO_LARGE, {int64_t(N) * FElemSize});
      cap = N;
    }
    ReallocItems(static_cast<int32_t>(cap));
  }
  // Runs even when nothing grew; AtDelete and DeleteRange call this method for that effect alone.
  if (FCount < FLimit) ClearRange(FCount * FElemSize, FLimit - FCount);
}

void TVector::ClearRange(int32_t ByteOffset, int32_t N) {
  if (N > 0) std::memset(FItems + ByteOffset, 0, static_cast<size_t>(N) * FElemSize);
}

void TVector::InsertGap(int32_t I) {
  CheckRange(I, 0, FCount);
  if (FCount >= FLimit) EnsureLimit(FLimit + 1);
  std::memmove(ItemPtr(I + 1), ItemPtr(I), static_cast<size_t>(FCount - I) * FElemSize);
  ++FCount;
}

void TVector::SetLimit(int32_t V) {
  if (V < FCount) Error(IDS_VEC_WRONG_SIZE, {V});
  if (int64_t(V) * FElemSize > MaxDataSize) Error(IDS_VEC_DATA_TOO_LARGE, {int64_t(V) * FElemSize});
  ReallocItems(V);
}

void TVector::ReallocItems(int32_t N) {
  // Tested before the external-memory error, so a vector on caller memory accepts a request for
  // the size it already has.
  if (N == FLimit) return;
  if (FFixMemory) Error(IDS_VEC_DATA_EXTERNAL);
  if (N == 0) {
    std::free(FItems);
    FItems = nullptr;
  } else {
    // The result goes to a local first: on failure the old block is still valid and still held by
    // FItems.
    void* p = std::realloc(FItems, static_cast<size_t>(N) * FElemSize);
    if (!p) throw std::bad_alloc();
    FItems = static_cast<uint8_t*>(p);
  }
  FLimit = N;
  if (FCount > FLimit) FCount = FLimit;
}

void TVector::CheckRange(int32_t First, int32_t N, int32_t Bound) const {
  if (First < 0) Error(IDS_VEC_RANGE_CHECK, {First});
  // The sum is taken in 64 bits so that it cannot wrap. The message names the last index asked
  // for: two items from 2 on report 3, and an empty run at 4 reports 4.
  if (N < 0 || int64_t(First) + N > Bound)
    Error(IDS_VEC_RANGE_CHECK, {int64_t(First) + std::max(N, 1) - 1});
}

void TVector::Assign(const TVector& Source) {
  if (Source.FElemSize != FElemSize) Error(IDS_VEC_ASSIGN_ERROR);
  if (&Source == this) return;
  ReallocItems(Source.FCount);
  FCount = Source.FCount;
  if (FCount > 0) std::memcpy(FItems, Source.FItems, static_cast<size_t>(FCount) * FElemSize);
}

void TVector::CopyRange(int32_t FromIndex, const TVector& Source, int32_t SourceFrom,
                        int32_t SourceTo) {
  if (Source.FElemSize != FElemSize) Error(IDS_VEC_ASSIGN_ERROR);
  if (SourceTo < SourceFrom) return;
  int32_t n = SourceTo - SourceFrom + 1;
  Source.CheckRange(SourceFrom, n, Source.FCount);
  CheckRange(FromIndex, 0, Count());
  if (Count() < FromIndex + n) SetCount(FromIndex + n);
  // Both addresses are taken after SetCount, which may move the block when Source is this vector;
  // memmove covers overlapping runs.
  std::memmove(ItemPtr(FromIndex), Source.ItemPtr(SourceFrom), static_cast<size_t>(n) * FElemSize);
}

void TVector::MoveRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount) {
  if (ACount <= 0 || FromIndex == ToIndex) return;
  CheckRange(FromIndex, ACount, FCount);
  CheckRange(ToIndex, ACount, FCount);
  std::memmove(ItemPtr(ToIndex), ItemPtr(FromIndex), static_cast<size_t>(ACount) * FElemSize);
  // The part of the source run that the destination does not cover; on a move down it
  // ends where the source run ends.
  const int32_t n = std::min(std::abs(FromIndex - ToIndex), ACount);
  // With {1,2,3,4,5}, moving two items from 0 to 1 gives n = 1 and start = 0, leaving {0,1,2,4,5};
  // moving two from 3 to 0 gives n = 2 and start = 3, leaving {4,5,3,0,0}.
  const int32_t start = FromIndex < ToIndex ? FromIndex : FromIndex + ACount - n;
  ClearRange(start * FElemSize, n);
}

void TVector::ExchangeRange(int32_t FromIndex, int32_t ToIndex, int32_t ACount) {
  if (ACount <= 0 || FromIndex == ToIndex) return;
  CheckRange(FromIndex, ACount, FCount);
  CheckRange(ToIndex, ACount, FCount);
  SwapBlocks(ItemPtr(FromIndex), ItemPtr(ToIndex), ACount * FElemSize);
}

bool TVector::EqualTo(const TVector& V) const {
  // Items of another width are never equal (and comparing them would overrun V).
  return V.FCount == FCount && V.FElemSize == FElemSize &&
         CompareBlocks(FItems, V.FItems, FCount * FElemSize);
}

void TVector::AtDelete(int32_t I) {
  CheckRange(I, 1, FCount);
  --FCount;
  std::memmove(ItemPtr(I), ItemPtr(I + 1), static_cast<size_t>(FCount - I) * FElemSize);
  EnsureLimit(FCount);
}

void TVector::DeleteRange(int32_t I, int32_t ACount) {
  if (ACount <= 0) return;
  CheckRange(I, ACount, FCount);
  FCount -= ACount;
  std::memmove(ItemPtr(I), ItemPtr(I + ACount), static_cast<size_t>(FCount - I) * FElemSize);
  EnsureLimit(FCount);
}

// ---- TSortableVector ----

void TSortableVector::ExpandHelper(int32_t) { RaiseAbstractUnknown(); }
void TSortableVector::SortHelper(int32_t, int32_t) { RaiseAbstractUnknown(); }

void TSortableVector::QuickSort(int32_t L, int32_t R, bool Desc,
                                std::span<TSortableVector* const> With) {
  // One pivot buffer serves every level: a level takes its next pivot only after the
  // levels below it have returned.
  alignas(16) uint8_t pivot[PivotSize];
  HoareSort(
      L, R,
      [&](int32_t i) {
        GetUntyped(i, pivot);
        return static_cast<const void*>(pivot);
      },
      [&](int32_t i, const void* p) { return Desc ? -Compare(i, p) : Compare(i, p); },
      [&](int32_t i, int32_t j) {
        Exchange(i, j);
        for (TSortableVector* v : With)
          if (v) v->Exchange(i, j);
      },
      [&](int32_t l, int32_t r) {
        // DoSortRange has no parameter for companions, so with them the recursion stays here;
        // without them a descendant's override can take over the parts.
        if (!With.empty())
          QuickSort(l, r, Desc, With);
        else if (Desc)
          DoSortRangeDesc(l, r);
        else
          DoSortRange(l, r);
      });
}

void TSortableVector::DoSortRange(int32_t L, int32_t R) { QuickSort(L, R, false, {}); }
void TSortableVector::DoSortRangeDesc(int32_t L, int32_t R) { QuickSort(L, R, true, {}); }

void TSortableVector::SortRange(int32_t L, int32_t R) {
  // HoareSort reads a pivot before it tests its bounds, so the 0..-1 of an empty vector must stop
  // here.
  if (L < R) DoSortRange(L, R);
}
void TSortableVector::SortRangeDesc(int32_t L, int32_t R) {
  if (L < R) DoSortRangeDesc(L, R);
}

void TSortableVector::SortRangeWith(int32_t L, int32_t R, TSortableVector* AVector) {
  if (L < R) QuickSort(L, R, false, std::span<TSortableVector* const>(&AVector, 1));
}
void TSortableVector::SortRangeDescWith(int32_t L, int32_t R, TSortableVector* AVector) {
  if (L < R) QuickSort(L, R, true, std::span<TSortableVector* const>(&AVector, 1));
}

void TSortableVector::SortWithArray(std::span<TSortableVector* const> AVectors) {
  if (Count() > 1) QuickSort(0, Count() - 1, false, AVectors);
}
void TSortableVector::SortDescWithArray(std::span<TSortableVector* const> AVectors) {
  if (Count() > 1) QuickSort(0, Count() - 1, true, AVectors);
}

void TSortableVector::Invert() {
  int32_t n = Count();
  for (int32_t i = 0; i < n / 2; ++i) Exchange(i, n - 1 - i);
}
