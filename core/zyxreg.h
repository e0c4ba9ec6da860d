// Settings in the registry: typed values under any root or under the company key of the
// current user, long binary values stored as checked chunks, enumeration of a key's
// values, and settings read from a registry mirror of an INI file before the file itself.
// Every operation opens what it needs and closes it again; failures answer false.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basestream.h"
#include "platform/rect.h"
#include "platform/registry.h"

using TRegKey = plat::TRegKey;
using plat::KeyClassesRoot;
using plat::KeyCurrentUser;
using plat::KeyLocalMachine;
using plat::KeyUsers;

// "Software\Zyxcorp (ZYX)", followed by a backslash and Sub when Sub is not empty.
std::u16string MakerRegKey(std::u16string_view Sub = {});

// ---- Keys ----

bool OpenOrCreateRegKey(TRegKey Root, std::u16string_view Path, TRegKey& Key);
// An empty path fails as well (Key -1, false): callers never mean the root itself.
bool OpenRegKey(TRegKey Root, std::u16string_view Path, plat::TRegAccess Access, TRegKey& Key);
bool OpenRegKeyRW(TRegKey Root, std::u16string_view Path, TRegKey& Key);
bool CloseRegKey(TRegKey Key);
std::u16string JoinRegPath(std::u16string_view A, std::u16string_view B);
bool RegValueExists(TRegKey Key, std::u16string_view Name);

// ---- Typed values ----

bool RegReadStr(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                std::u16string& Value);
bool RegWriteStr(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                 std::u16string_view Value);
bool RegReadInt64(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                  int64_t& Value);
bool RegReadInt(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, int32_t& Value);
bool RegWriteInt(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, int32_t Value);
bool RegReadBool(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, bool& Value);
bool RegWriteBool(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, bool Value);
bool RegReadPoint(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                  TPoint& Value);
bool RegWritePoint(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                   const TPoint& Value);
bool RegReadRect(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, TRect& Value);
bool RegWriteRect(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                  const TRect& Value);
// An enumeration of Size bytes (1 to 4) at Value, stored as a count byte and the
// value's significant low bytes.
bool RegReadEnum(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, int Size,
                 void* Value);
bool RegWriteEnum(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, int Size,
                  const void* Value);

std::u16string RegReadStrDef(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                             std::u16string_view Default);
int32_t RegReadIntDef(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                      int32_t Default);
bool RegReadBoolDef(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                    bool Default);

// ---- Binary values ----

// One REG_BINARY value; REG_DWORD and REG_SZ (without its terminator) read as their bytes.
// The bytes are appended to Data.
bool RegReadPlainBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                        std::vector<uint8_t>& Data);
// Replaces the value and any chunked form of it by one REG_BINARY value.
bool RegWritePlainBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                         const void* Data, size_t Count);

// The same through a stream: reads append at the stream's position and answer the byte
// count in Size; writes take Count bytes from the position (all the rest for a negative
// Count). A stream with an error status, or one that fails, gives false.
bool RegReadPlainBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                        int32_t& Size, TBaseStream& Stream);
// A memory stream is not moved.
bool RegWritePlainBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                         int32_t Count, TBaseStream& Stream);

// Chunked values: Name followed by 1, 2, ... holds the scrambled data in pieces of
// RegChunkSize bytes, Name followed by "_hdr" their list with sizes and checksums.
inline constexpr size_t RegChunkSize = 2048;
inline constexpr size_t RegMaxChunks = 999;
// XORed over every little-endian word of a chunk; the same for writing and reading.
inline constexpr uint32_t RegChunkScrambleKey = 0x9E3779B9u;

uint32_t ChunkChecksum(const void* Data, size_t Size);
void ScrambleChunk(void* Data, size_t Size);
// Name followed by "_hdr".
std::u16string ChunkHeaderName(std::u16string_view Name);
// Name followed by "_" and K: the names of an older chunked form.
std::u16string LegacyChunkName(std::u16string_view Name, int K);
// Splits Name at its first "_" into a non-empty Base and a Rest (with the underscore) of 2
// to 8 characters.
bool SplitChunkName(std::u16string_view Name, std::u16string& Base, std::u16string& Rest);
// Whether the header of Base in Key lists Suffix as one of its chunks.
bool IsListedChunk(TRegKey Key, std::u16string_view Base, std::u16string_view Suffix);

bool RegWriteBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                    const void* Data, size_t Count);
// The plain value Name when there is one, else the chunked form; appended to Data. On false
// Data is as it was.
bool RegReadBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                   std::vector<uint8_t>& Data);

bool RegWriteBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                    int32_t Count, TBaseStream& Stream);
bool RegReadBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                   int32_t& Size, TBaseStream& Stream);

// ---- Deleting ----

bool RegDeleteValueWithChunks(TRegKey Key, std::u16string_view Name);
bool RegDeleteValueInKey(TRegKey Root, std::u16string_view Path, std::u16string_view Name);

// ---- Enumerating ----

struct TRegValueRec {
  std::u16string regName;
  uint32_t regType = 0;
  const void* regValue = nullptr;
  uint32_t regValSz = 0;
};
// Answers true to stop the enumeration at this value.
using TRegValueRoutine = std::function<bool(const TRegValueRec& Rec)>;

// Calls Routine for each value of the key (a chunked value once, under its own name);
// FoundName receives the name at which Routine stopped, else stays empty.
void EnumRegValues(TRegKey Root, std::u16string_view SubKey, const TRegValueRoutine& Routine,
                   uint32_t MaxDataSize, std::u16string& FoundName);

// ---- Under the company key of the current user ----

bool MakerRegReadString(std::u16string_view SubKey, std::u16string_view Name,
                        std::u16string& Value);
std::u16string MakerRegReadStringDef(std::u16string_view SubKey, std::u16string_view Name,
                                     std::u16string_view Default);
bool MakerRegWriteString(std::u16string_view SubKey, std::u16string_view Name,
                         std::u16string_view Value);
bool MakerRegReadInt(std::u16string_view SubKey, std::u16string_view Name, int32_t& Value);
int32_t MakerRegReadIntDef(std::u16string_view SubKey, std::u16string_view Name, int32_t Default);
int32_t MakerRegReadIntegerDef(std::u16string_view SubKey, std::u16string_view Name,
                               int32_t Default);
bool MakerRegWriteInt(std::u16string_view SubKey, std::u16string_view Name, int32_t Value);
bool MakerRegWriteInteger(std::u16string_view SubKey, std::u16string_view Name, int32_t Value);
bool MakerRegReadBool(std::u16string_view SubKey, std::u16string_view Name, bool& Value);
bool MakerRegReadBoolDef(std::u16string_view SubKey, std::u16string_view Name, bool Default);
bool MakerRegWriteBool(std::u16string_view SubKey, std::u16string_view Name, bool Value);
bool MakerRegReadPoint(std::u16string_view SubKey, std::u16string_view Name, TPoint& Value);
bool MakerRegWritePoint(std::u16string_view SubKey, std::u16string_view Name, const TPoint& Value);
bool MakerRegReadRect(std::u16string_view SubKey, std::u16string_view Name, TRect& Value);
bool MakerRegWriteRect(std::u16string_view SubKey, std::u16string_view Name, const TRect& Value);
bool MakerRegReadEnum(std::u16string_view SubKey, std::u16string_view Name, int Size, void* Value);
bool MakerRegWriteEnum(std::u16string_view SubKey, std::u16string_view Name, int Size,
                       const void* Value);
bool MakerRegReadBinary(std::u16string_view SubKey, std::u16string_view Name,
                        std::vector<uint8_t>& Data);
bool MakerRegWriteBinary(std::u16string_view SubKey, std::u16string_view Name, const void* Data,
                         size_t Count);
bool MakerRegReadBinary(std::u16string_view SubKey, std::u16string_view Name, TBaseStream& Stream);
// Count bytes from the stream's position; -1: all the rest.
bool MakerRegWriteBinary(std::u16string_view SubKey, std::u16string_view Name, TBaseStream& Stream,
                         int32_t Count = -1);
bool MakerRegDeleteValue(std::u16string_view SubKey, std::u16string_view Name);

template <class T>
bool MakerRegReadEnum(std::u16string_view SubKey, std::u16string_view Name, T& Value) {
  static_assert(sizeof(T) <= 4);
  return MakerRegReadEnum(SubKey, Name, int(sizeof(T)), &Value);
}
template <class T>
bool MakerRegWriteEnum(std::u16string_view SubKey, std::u16string_view Name, const T& Value) {
  static_assert(sizeof(T) <= 4);
  return MakerRegWriteEnum(SubKey, Name, int(sizeof(T)), &Value);
}

// ---- Settings with an INI file behind them ----

// The file name without folder and extension, a backslash and Section.
std::u16string IniMirrorPath(std::u16string_view Section, std::u16string_view FileName);
// The text under the company key plus IniMirrorPath; else, with UseIni, the INI file
// (read as UTF-8); else Default.
std::u16string ReadSettingStr(std::u16string_view Section, std::u16string_view Key,
                              std::u16string_view Default, bool UseIni,
                              std::u16string_view FileName);
// The same copied into a buffer of BufferSize characters (at most BufferSize - 1 and a
// terminator); answers the length copied.
int32_t ReadSettingStr(std::u16string_view Section, std::u16string_view Key,
                       std::u16string_view Default, bool UseIni, std::u16string_view FileName,
                       int32_t BufferSize, char16_t* Buffer);
int32_t ReadSettingInt(std::u16string_view Section, std::u16string_view Key, int32_t Default,
                       bool UseIni, std::u16string_view FileName);
