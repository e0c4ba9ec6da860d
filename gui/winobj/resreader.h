// An index of a compiled 32-bit resource file (.res), so that a resource of a given type
// and identifier can be found and read without loading the file as a module.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/coll.h"
#include "core/zyxsys.h"
#include "gui/winobj/winid.h"

class TResourceReader;

// One entry of the file.
class TResourceInfo : public TBaseObject {
  TBX_CLASS_NAME(TResourceInfo)
public:
  TResourceInfo(TResourceReader* Reader, TWinID Kind, TWinID ID, int32_t DataPos,
                int32_t DataSize);
  const TWinID& ID() const { return FID; }
  const TWinID& Kind() const { return FKind; }
  int32_t DataSize() const { return FDataSize; }
  int32_t DataPos() const { return FDataPos; }
  TResourceReader* Reader() const { return FReader; }
  // Opens the file anew and reads the entry's data into Data (resized to DataSize); false
  // when the file has gone or is shorter than the entry says.
  bool ReadData(std::vector<uint8_t>& Data) const;
  bool Modified() const;

private:
  TWinID FID;
  TWinID FKind;
  int32_t FDataSize;
  int32_t FDataPos;
  TResourceReader* FReader; // not owned
};

// The entries ordered by ID (integers first), duplicates allowed; owns its entries.
class TResInfoColl : public TCollOf<TResourceInfo, TSortedColl> {
  TBX_COLL_CLASS(TResInfoColl)
public:
  TResInfoColl(int32_t aLimit = 10, int32_t aDelta = 10);
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
};

class TResourceReader : public TBaseObject {
  TBX_CLASS_NAME(TResourceReader)
public:
  // Indexes the file. A file that cannot be opened gives an invalid reader without
  // entries; a damaged entry ends the index there, keeping the entries before it.
  explicit TResourceReader(const std::u16string& FileName);
  ~TResourceReader() override;

  bool Valid() const { return !FFileName.empty(); }
  const std::u16string& FileName() const { return FFileName; }
  int32_t ResCount() const { return FResources ? FResources->Count() : 0; }
  TResourceInfo* At(int32_t Index) const { return FResources->At(Index); }
  // True when the file's time stamp changed since it was indexed, or when it can no
  // longer be opened although it could be then.
  bool Modified() const;
  // The first entry in collection order with this ID and kind; nullptr when none.
  TResourceInfo* SearchResource(const TWinID& Kind, const TWinID& ID) const;

  // Header sizes the index accepts.
  static constexpr uint32_t MinHeaderSize = 9, MaxHeaderSize = 200;
  static constexpr int32_t FileBufferSize = 32768;

private:
  void BuildIndex();
  std::unique_ptr<TResInfoColl> FResources;
  std::u16string FFileName;
  int32_t FFileTime = 0;
};
