/*
 * Indexes a compiled resource file by walking its entries from header to header, noting kind, ID,
 * position and size but not keeping the data. The entries are sorted by ID, and a search then
 * picks the kind among equal IDs. Reading data opens the file again under the reader's name, so an
 * entry needs its reader to be still alive.
 */
#include "gui/winobj/resreader.h"

#include "core/bufstreams.h"

namespace {
// Read an existing file, letting others read it meanwhile.
constexpr uint32_t OpenReadShared = 2 | 0x100;
} // namespace

TResourceInfo::TResourceInfo(TResourceReader* Reader, TWinID Kind, TWinID ID, int32_t DataPos,
                             int32_t DataSize)
    : FID(std::move(ID)), FKind(std::move(Kind)), FDataSize(DataSize), FDataPos(DataPos),
      FReader(Reader) {}

bool TResourceInfo::ReadData(std::vector<uint8_t>& Data) const {
  if (!FReader || FDataSize < 0) return false;
  TBufStream s(FReader->FileName(), OpenReadShared, 0);
  // Added in 64 bits, since position plus size can exceed 32.
  if (!s.Valid() || s.GetSize() < int64_t(FDataPos) + FDataSize) return false;
  Data.resize(static_cast<size_t>(FDataSize));
  s.Seek(FDataPos);
  if (FDataSize > 0) s.Read(Data.data(), FDataSize);
  return s.Valid();
}

bool TResourceInfo::Modified() const { return FReader && FReader->Modified(); }

TResInfoColl::TResInfoColl(int32_t aLimit, int32_t aDelta) : TCollOf(aLimit, aDelta) {
  // The ID alone is the key, and entries of different kinds may share one, such as a bitmap and an
  // icon both named X.
  SetDuplicates(true);
}

void* TResInfoColl::KeyOf(void* Item) const {
  return const_cast<TWinID*>(&FromItem(Item)->ID());
}

int32_t TResInfoColl::Compare(void* Key1, void* Key2) const {
  return CompareWinID(*static_cast<const TWinID*>(Key1), *static_cast<const TWinID*>(Key2));
}

TResourceReader::TResourceReader(const std::u16string& FileName) {
  FResources = std::make_unique<TResInfoColl>(10, 10);
  TBufStream s(FileName, OpenReadShared, FileBufferSize);
  if (!s.Valid()) return;
  // Set only once the file has opened, because Valid judges the reader by this name.
  FFileName = FileName;
  FFileTime = s.GetFTime();
  const int64_t size = s.GetSize();
  int64_t pos = 0;
  std::vector<uint8_t> header;
  while (pos < size) {
    s.Seek(pos);
    const int32_t dataSize = s.ReadInt32();
    const uint32_t headerSize = s.ReadUInt32();
    // The lower limit also keeps the subtraction of the 8 bytes already read from wrapping below
    // zero.
    if (!s.Valid() || headerSize < MinHeaderSize || headerSize > MaxHeaderSize) break;
    header.resize(headerSize - 8);
    s.Read(header.data(), static_cast<int32_t>(header.size()));
    if (!s.Valid()) break;
    plat::TResName type(0u), name(0u);
    // Data outside the file or identifiers outside the header end the index: what follows
    // cannot be trusted to start where this entry says.
    if (dataSize < 0 || !plat::ParseResEntryIds(header, type, name)) break;
    const int64_t dataPos = pos + headerSize;
    if (dataPos + dataSize > size) break;
    FResources->Insert(new TResourceInfo(this, TWinID::FromResName(type),
                                         TWinID::FromResName(name),
                                         static_cast<int32_t>(dataPos), dataSize));
    // Entries start at multiples of 4: one at 32 with a 36-byte header and 5 data bytes ends at
    // 73, so the next starts at 76.
    pos = (dataPos + dataSize + 3) & ~int64_t(3);
  }
}

TResourceReader::~TResourceReader() = default;

bool TResourceReader::Modified() const {
  TBufStream s(FFileName, OpenReadShared, 0);
  // A file that never opened left the time at 0 and counts as unmodified.
  if (FFileName.empty() || !s.Valid()) return FFileTime != 0;
  return s.GetFTime() != FFileTime;
}

TResourceInfo* TResourceReader::SearchResource(const TWinID& Kind, const TWinID& ID) const {
  if (!FResources) return nullptr;
  int32_t i;
  // Gives the first of the equal IDs, so the loop can walk forward and stop at the first different
  // one.
  if (!FResources->SearchFirst(const_cast<TWinID*>(&ID), i)) return nullptr;
  for (; i < FResources->Count(); ++i) {
    TResourceInfo* r = FResources->At(i);
    if (CompareWinID(r->ID(), ID) != 0) break;
    if (CompareWinID(r->Kind(), Kind) == 0) return r;
  }
  return nullptr;
}
