// Chunked storage: length-prefixed blocks whose head carries flags; nested chunks share
// one stack of open chunks owned by the stream.
#include <algorithm>
#include <cstring>

#include "core/basestream.h"
#include "core/memstreams.h"

// ---- Chunks ----

std::vector<std::unique_ptr<TStoreStackItem>>& TBaseStream::Stack() {
  // The stack is made on first use, so code that asks for an open chunk must test FStack for null
  // as well as for empty.
  if (!FStack) {
    FStack = std::make_unique<std::vector<std::unique_ptr<TStoreStackItem>>>();
    FStack->reserve(10);
  }
  return *FStack;
}

// Pos is where the length field starts, not the payload, because PatchLength measures from it and
// seeks back to it. FIsStore makes FinishLoadHead pass over this item when it looks for an
// enclosing loaded chunk.
void TBaseStream::PushStore(int64_t Pos, TStoreFlagsType Kind, int32_t SetSize) {
  auto item = std::make_unique<TStoreStackItem>();
  item->FPos = Pos;
  item->FFlagsType = Kind;
  item->FSetSize = SetSize;
  item->FIsStore = true;
  Stack().push_back(std::move(item));
}

// The length isn't known yet, so four zero bytes hold its place until PatchLength fills them. The
// position is taken before them, so the length counts the whole head: one flag byte and a 4-byte
// payload give 4 + 1 + 4 = 9.
void TBaseStream::StartStoreB(uint8_t BFlags) {
  int64_t pos = GetPos();
  WriteInt32(0);
  WriteByte(BFlags);
  PushStore(pos, TStoreFlagsType::sftByte, 0);
}

void TBaseStream::StartStoreW(uint16_t WFlags) {
  int64_t pos = GetPos();
  WriteInt32(0);
  WriteWord(WFlags);
  PushStore(pos, TStoreFlagsType::sftWord, 0);
}

void TBaseStream::StartStoreD(uint32_t DFlags) {
  int64_t pos = GetPos();
  WriteInt32(0);
  WriteDWORD(DFlags);
  PushStore(pos, TStoreFlagsType::sftDWord, 0);
}

void TBaseStream::StartStoreSet(const void* SetFlags, int32_t SetSize) {
  int64_t pos = GetPos();
  WriteInt32(0);
  if (SetSize < 0 || SetSize > 32) Error(EsBadFlagSetSize, -1);
  // The count goes before the flags so that a reader with a narrower or wider set can fit them to
  // its own size in ReadChunkSet.
  WriteByte(static_cast<uint8_t>(SetSize));
  Write(SetFlags, SetSize);
  PushStore(pos, TStoreFlagsType::sftSet, SetSize);
}

// Reserves a zeroed flag set for flags known only after the payload. The payload then starts at
// its final place, and the closing call fills the gap without moving anything.
void TBaseStream::StartStoreSet(int32_t SetSize) {
  if (SetSize < 0 || SetSize > 32) Error(EsBadFlagSetSize, -1);
  int64_t pos = GetPos();
  WriteInt32(0);
  WriteByte(static_cast<uint8_t>(SetSize));
  WriteZeroes(SetSize);
  PushStore(pos, TStoreFlagsType::sftSetPostponed, SetSize);
}

// The long form has an 8-byte length and so escapes the 2 GB limit of PatchLength. With a 2-byte
// set and no payload its length is 8 + 1 + 2 = 11.
void TBaseStream::StartStoreLong(const void* SetFlags, int32_t ASetSize) {
  if (ASetSize < 0 || ASetSize > 32) Error(EsBadFlagSetSize, -1);
  int64_t pos = GetPos();
  WriteInt64(0);
  WriteByte(static_cast<uint8_t>(ASetSize));
  Write(SetFlags, ASetSize);
  PushStore(pos, TStoreFlagsType::sftLong, ASetSize);
}

void TBaseStream::StartStoreLong(int32_t ASetSize) {
  if (ASetSize < 0 || ASetSize > 32) Error(EsBadFlagSetSize, -1);
  int64_t pos = GetPos();
  WriteInt64(0);
  WriteByte(static_cast<uint8_t>(ASetSize));
  WriteZeroes(ASetSize);
  PushStore(pos, TStoreFlagsType::sftLongPostponed, ASetSize);
}

// The item leaves the stack before its caller checks the kind, so a close that fails on the wrong
// kind still counts as closed.
std::unique_ptr<TStoreStackItem> TBaseStream::PopStore() {
  if (!FStack || FStack->empty()) Error(EsEndStoreUnopened, 0);
  auto item = std::move(FStack->back());
  FStack->pop_back();
  return item;
}

// Measures the chunk from its start to the current position, so the stream must stand at the end
// of the payload. Afterwards it stands just past the length field, where the closing calls that
// take flags write them without a further seek.
void TBaseStream::PatchLength(TStoreStackItem& Item) {
  Item.FLen = GetPos() - Item.FPos;
  // On a failed stream FLen is set but the zero placeholder stays in the data.
  if (!Valid()) return;
  Seek(Item.FPos);
  bool isLong = Item.FFlagsType == TStoreFlagsType::sftLong ||
                Item.FFlagsType == TStoreFlagsType::sftLongPostponed;
  if (isLong) {
    WriteInt64(Item.FLen);
  } else {
    if (Item.FLen > 0x7FFFFFFF) Error(EsOver2GB, 0);
    WriteInt32(static_cast<int32_t>(Item.FLen));
  }
}

void TBaseStream::EndStore() {
  auto item = PopStore();
  using K = TStoreFlagsType;
  K k = item->FFlagsType;
  if (k == K::sftSet || k == K::sftSetPostponed) Error(EsWrongChunkKind, -1);
  PatchLength(*item);
  // Returns from the length field to the end of the chunk, so that the next write follows the
  // payload instead of overwriting the flags.
  Seek(item->FPos + item->FLen);
}

void TBaseStream::EndStoreSet() {
  auto item = PopStore();
  using K = TStoreFlagsType;
  K k = item->FFlagsType;
  // A postponed set of size 0 has no flags left to fill in, so it may be closed without any.
  bool ok = k == K::sftSet || k == K::sftLong ||
            ((k == K::sftSetPostponed || k == K::sftLongPostponed) && item->FSetSize == 0);
  if (!ok) Error(EsWrongChunkKind, -1);
  PatchLength(*item);
  Seek(item->FPos + item->FLen);
}

void TBaseStream::EndStoreB(uint8_t BFlags) {
  auto item = PopStore();
  PatchLength(*item);
  if (item->FFlagsType != TStoreFlagsType::sftByte) Error(EsWrongChunkKind, -1);
  if (Valid()) WriteByte(BFlags);
  Seek(item->FPos + item->FLen);
}

void TBaseStream::EndStoreW(uint16_t WFlags) {
  auto item = PopStore();
  PatchLength(*item);
  if (item->FFlagsType != TStoreFlagsType::sftWord) Error(EsWrongChunkKind, -1);
  if (Valid()) WriteWord(WFlags);
  Seek(item->FPos + item->FLen);
}

void TBaseStream::EndStoreD(uint32_t DFlags) {
  auto item = PopStore();
  PatchLength(*item);
  if (item->FFlagsType != TStoreFlagsType::sftDWord) Error(EsWrongChunkKind, -1);
  if (Valid()) WriteDWORD(DFlags);
  Seek(item->FPos + item->FLen);
}

// Fills the room reserved by a postponed start. The size must match exactly, since a longer set
// would run over the payload. The count byte is written again with the same value, which steps
// over it to the flags.
void TBaseStream::EndStoreSet(const void* SetFlags, int32_t SetSize) {
  auto item = PopStore();
  PatchLength(*item);
  using K = TStoreFlagsType;
  K k = item->FFlagsType;
  if ((k != K::sftSetPostponed && k != K::sftLongPostponed) || item->FSetSize != SetSize)
    Error(EsWrongChunkKind, -1);
  if (Valid()) {
    WriteByte(static_cast<uint8_t>(SetSize));
    Write(SetFlags, SetSize);
  }
  Seek(item->FPos + item->FLen);
}

// A damaged length (shorter than the head just read, or past the stream or the enclosing
// chunk) sends the reader to the end with EsReadBeyondEnd, so that no loop over chunks spins.
void TBaseStream::FinishLoadHead(int64_t Pos, int64_t Len) {
  auto item = std::make_unique<TStoreStackItem>();
  item->FPos = Pos;
  // The head has just been read, so here - Pos is its size and the smallest length that can be
  // right: 5 for a byte chunk, whose payload is then empty.
  int64_t here = Valid() ? GetPos() : -1;
  int64_t size = Valid() ? GetSize() : -1;
  if (!Valid() || Pos < 0 || here < Pos) {
    // The head could not be read: an empty chunk, so that EndLoad stays paired.
    item->FPos = std::max<int64_t>(Pos, 0);
    Stack().push_back(std::move(item));
    return;
  }
  // The enclosing loaded chunk bounds this one as the stream does.
  bool beyondParent = false;
  for (auto it = Stack().rbegin(); it != Stack().rend(); ++it)
    if (!(*it)->FIsStore) {
      // Comparing Len with the room left, instead of adding it to Pos, keeps a huge 64-bit length
      // from overflowing. In a parent at 0 of length 11, a child at 5 may claim at most 6. Chunks
      // being stored are passed over, as their length is not set until they close.
      beyondParent = Len > (*it)->FPos + (*it)->FLen - Pos;
      break;
    }
  if (Len < here - Pos || (size >= 0 && Len > size - Pos) || beyondParent) {
    int64_t end = std::max(size, Pos);
    item->FLen = end - Pos;
    Seek(end);
    // Pushed before Error, which may throw, so that the caller's EndLoad still has an item to pop.
    Stack().push_back(std::move(item));
    Error(EsReadBeyondEnd, static_cast<int32_t>(Len));
    return;
  }
  item->FLen = Len;
  Stack().push_back(std::move(item));
}

void TBaseStream::StartLoad(uint8_t& BFlags) {
  int64_t pos = GetPos();
  int32_t len = ReadInt32();
  BFlags = ReadByte();
  FinishLoadHead(pos, len);
}

void TBaseStream::StartLoad() {
  uint8_t f;
  StartLoad(f);
}

void TBaseStream::StartLoadW(uint16_t& WFlags) {
  int64_t pos = GetPos();
  int32_t len = ReadInt32();
  WFlags = ReadWord();
  FinishLoadHead(pos, len);
}

void TBaseStream::StartLoadD(uint32_t& DFlags) {
  int64_t pos = GetPos();
  int32_t len = ReadInt32();
  DFlags = ReadDWORD();
  FinishLoadHead(pos, len);
}

namespace {
// A set head's count byte with this bit announces the compact set form; no writer makes it.
constexpr uint8_t kCompactSetMarker = 0x80;
} // namespace

// Fits the stored flags to SetSize bytes: surplus ones are read and dropped, missing ones become
// zero. The head is consumed in full either way, which FinishLoadHead relies on to know its size.
void TBaseStream::ReadChunkSet(void* SetFlags, int32_t SetSize) {
  auto* p = static_cast<uint8_t*>(SetFlags);
  uint8_t c = ReadByte();
  if (!Valid()) {
    std::memset(p, 0, static_cast<size_t>(std::max(SetSize, 0)));
    return;
  }
  if (c & kCompactSetMarker) {
    // The marker is followed by the flag set in the compact set form.
    if (SetSize > 0) {
      ReadSet(p, SetSize);
    } else {
      // The compact form has to be decoded even to be skipped, because its size follows from its
      // own header.
      uint8_t skip[32];
      ReadSet(skip, sizeof skip);
    }
  } else if (c > SetSize) {
    Read(p, SetSize);
    // Without the marker bit the count is at most 127, so the surplus fits this buffer.
    uint8_t skip[256];
    Read(skip, c - SetSize);
  } else {
    Read(p, c);
    std::memset(p + c, 0, static_cast<size_t>(SetSize - c));
  }
}

void TBaseStream::StartLoadSet(void* SetFlags, int32_t SetSize) {
  int64_t pos = GetPos();
  int32_t len = ReadInt32();
  ReadChunkSet(SetFlags, SetSize);
  FinishLoadHead(pos, len);
}

// With a size of 0 no flag is stored; the buffer merely gives the call a valid pointer.
void TBaseStream::StartLoadSet() {
  uint8_t skip[32];
  StartLoadSet(skip, 0);
}

void TBaseStream::StartLoadLong(void* SetFlags, int32_t SetSize) {
  int64_t pos = GetPos();
  int64_t len = ReadInt64();
  ReadChunkSet(SetFlags, SetSize);
  FinishLoadHead(pos, len);
}

void TBaseStream::StartLoadLong() {
  uint8_t skip[32];
  StartLoadLong(skip, 0);
}

bool TBaseStream::AreDataAvailable() {
  if (!FStack || FStack->empty()) Error(EsNoChunkToRead, 0);
  // A failed stream has nothing more to give: loops over chunks end.
  if (!Valid()) return false;
  const auto& item = *FStack->back();
  int64_t pos = GetPos();
  return pos >= 0 && pos < item.FPos + item.FLen;
}

// Moves the rest of the innermost chunk into a new stream that the caller owns, and leaves this
// one behind the bytes copied. Null means that nothing was left or that the stream failed.
std::unique_ptr<TMemStream> TBaseStream::GetNotLoadedData() {
  if (!FStack || FStack->empty()) Error(EsNoChunkToRead, 0);
  if (!Valid()) return nullptr;
  const auto& item = *FStack->back();
  int64_t n = item.FPos + item.FLen - GetPos();
  int64_t left = BytesLeft();
  if (left >= 0) n = std::min(n, left);
  if (n <= 0 || !Valid()) return nullptr;
  auto m = std::make_unique<TMemStream>(n);
  m->CopyFromStream(*this, n);
  if (!Valid()) return nullptr;
  return m;
}

// Goes to the end of the chunk from wherever the reader stopped, so a reader may ignore payload it
// does not know.
void TBaseStream::EndLoad() {
  if (!FStack || FStack->empty()) Error(EsEndLoadUnopened, 0);
  auto item = std::move(FStack->back());
  FStack->pop_back();
  Seek(item->FPos + item->FLen);
}
