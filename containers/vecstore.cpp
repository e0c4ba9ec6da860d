// The stored forms of the vectors.
#include <bit>

#include "containers/boolvector.h"
#include "containers/indexvector.h"
#include "containers/numvector.h"
#include "containers/strlst.h"
#include "core/basestream.h"

// Items are stored as they lie in memory, which must be in the stored byte order.
static_assert(std::endian::native == std::endian::little);

void TVector::WriteItems(TBaseStream&) const { RaiseAbstractUnknown(); }
void TVector::ReadItems(TBaseStream&) { RaiseAbstractUnknown(); }
uint16_t TVector::ReadElemSize(TBaseStream& S) { return S.ReadUInt16(); }
void TVector::WriteElemSize(TBaseStream& S) const { S.WriteUInt16(FElemSize); }

void TVector::WriteToStream(TBaseStream& S) const {
  S.StartStoreW(0);
  WriteElemSize(S);
  S.WriteInt32(FCount);
  S.WriteInt32(FLimit);
  S.WriteInt32(FDelta);
  if (FCount > 0) WriteItems(S);
  S.EndStore();
}

void TVector::ReadFromStream(TBaseStream& S) {
  uint16_t flags;
  S.StartLoadW(flags);
  const uint16_t size = ReadElemSize(S);
  const int32_t count = S.ReadInt32();
  const int32_t limit = S.ReadInt32();
  const int32_t delta = S.ReadInt32();
  // Items of another size would take typed access past the item memory; a count that the
  // stream cannot hold is damage too, found before any memory is taken for it.
  const int64_t left = S.GetSize() - S.GetPos();
  if (!S.Valid() || size != FElemSize || count < 0 || limit < count ||
      int64_t(count) * size > left) {
    S.EndLoad();
    Error(IDS_VEC_STREAM_CORRUPTED);
  }
  FDelta = delta;
  if (limit > FLimit) SetLimit(limit);
  FCount = count;
  if (count > 0) ReadItems(S);
  S.EndLoad();
}

void TIndexVector::WriteItems(TBaseStream& S) const { S.Write(FItems, FCount * 4); }
void TIndexVector::ReadItems(TBaseStream& S) { S.Read(FItems, FCount * 4); }

void TPointerVector::WriteToStream(TBaseStream&) const { Error(IDS_VEC_METHOD_NOT_APPLICABLE); }
void TPointerVector::ReadFromStream(TBaseStream&) { Error(IDS_VEC_METHOD_NOT_APPLICABLE); }

void TBoolVector::WriteItems(TBaseStream& S) const { S.Write(FItems, FCount); }
void TBoolVector::ReadItems(TBaseStream& S) { S.Read(FItems, FCount); }

void TBoolVector::WriteToStream(TBaseStream& S) const {
  TSortableVector::WriteToStream(S);
  S.StartStoreW(1);
  S.WriteBoolean(FDefaultValue);
  S.WriteUInt8(FSparse ? 1 : 0);
  if (FSparse) S.WriteInt32(FSparseCount);
  S.EndStore();
}

void TBoolVector::ReadFromStream(TBaseStream& S) {
  FSparse = false;
  FSparseCount = 0;
  TSortableVector::ReadFromStream(S);
  uint16_t flags;
  S.StartLoadW(flags);
  if (flags != 1) {
    S.EndLoad();
    Error(IDS_VEC_WRONG_STREAM_FORMAT);
  }
  FDefaultValue = S.ReadUInt8() != 0;
  const bool packed = S.ReadUInt8() != 0;
  if (packed) {
    const int32_t n = S.ReadInt32();
    if (n < 0 || (int64_t(n) + 7) / 8 != FCount) {
      S.EndLoad();
      Error(IDS_VEC_STREAM_CORRUPTED);
    }
    FSparse = true;
    FSparseCount = n;
  } else {
    // Any non-zero byte is a true item; keep the form's 0 and 1.
    for (int32_t i = 0; i < FCount; ++i) FItems[i] = FItems[i] != 0;
  }
  if (!S.Valid()) { // cut short
    S.EndLoad();
    Error(IDS_VEC_STREAM_CORRUPTED);
  }
  ClearRange(FCount, FLimit - FCount);
  S.EndLoad();
}
