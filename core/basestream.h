// The system's one stream type: a sticky error status, little-endian typed values, the
// string forms, text lines, chunked storage and object storage, written once on top of a
// few storage operations that each stream kind overrides.
#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dynarrays.h"
#include "core/zyxsys.h"
#include "platform/format.h"
#include "platform/stream.h"

class TBaseStream;
class TMemStream;

// Stream status codes: the stream's Status and the code of EBaseStream. Codes down to
// EsStringTooLong only set the status unless the stream raises on errors; from
// EsAlwaysRaise down they always raise.
enum TStreamError : int32_t {
  EsOk = 0,
  EsAccess = -1,           // a position outside the storage, a failed seek, a negative size
  EsInit = -2,             // the constructor could not set up its storage
  EsReadBeyondEnd = -3,    // a read of more bytes than remain
  EsCannotExpand = -4,     // a write or truncation that cannot be done
  EsPutUnregistered = -5,  // Put of an object whose type id is not registered
  EsGetUnregistered = -6,  // Get of a non-zero type id that is not registered
  EsStringTooLong = -7,    // a length larger than its field allows (ReadOldStringA, word blocks)
  EsEndLoadUnopened = -8,  // EndLoad with no open chunk
  EsEndStoreUnopened = -9, // an EndStore variant with no open chunk
  EsNoInnerStream = -10,   // a wrapper without an inner stream
  EsJavaCharTooBig = -11,  // ReadJavaChar of a unit above 255
  EsCannotLoadColl = -18,  // a stored collection is damaged
  EsCollTooBig = -19,      // too many items for the old stored form of a collection
  EsBadEnum = -20,         // ReadEnum: a stored width or an enum size it cannot take
  EsBadEnumSize = -21,     // WriteEnum: an enum size outside 1..4
  EsBadSet = -22,          // ReadSet: a stored length or a set size it cannot take
  EsBadSetSize = -23,      // WriteSet: a set size outside 1..32
  EsWrongChunkKind = -24,  // an EndStore variant of another kind or set size than the chunk
  EsBadFlagSetSize = -25,  // a chunk's flag set size outside 0..32
  EsNoChunkToRead = -26,   // AreDataAvailable or GetNotLoadedData with no open chunk
  EsStringBeyondEnd = -27, // a string continuation longer than the rest of the stream
  EsOver2GB = -28,         // a position or a chunk too large for its 32-bit field
  EsBadFileSize = -29,     // ReadFileSize of a size byte other than 4 or 8; a read past the size
};
inline constexpr int32_t EsAlwaysRaise = EsEndLoadUnopened;

// A text encoding of the encoded-text operations.
class TTextEncoding {
public:
  enum class TKind { Utf8, Utf16LE, Utf16BE, Ansi };
  explicit TTextEncoding(TKind AKind) : FKind(AKind) {}
  virtual ~TTextEncoding() = default;
  TKind Kind() const { return FKind; }
  bool IsUtf16() const { return FKind == TKind::Utf16LE || FKind == TKind::Utf16BE; }
  bool IsVariableWidth() const { return FKind != TKind::Utf16LE && FKind != TKind::Utf16BE; }
  std::string GetBytes(std::u16string_view S) const;
  // Decodes whole characters; an incomplete character at the end is left out.
  std::u16string GetString(std::string_view Bytes) const;
  std::string Preamble() const;
  int32_t MaxBytesPerChar() const { return FKind == TKind::Ansi ? 2 : 4; }
  // One of the shared instances below, which nobody frees.
  bool IsStandard() const;

  static TTextEncoding* UTF8();
  static TTextEncoding* Unicode(); // UTF-16 little-endian
  static TTextEncoding* BigEndianUnicode();
  static TTextEncoding* Default(); // the system code page

private:
  TKind FKind;
};

// Routes the platform stream's reads and writes to two virtual operations, so that any of
// the system's streams can be handed to code that expects a plain stream.
class TCustomRWStream : public TStream {
  TBX_CLASS_NAME(TCustomRWStream)
public:
  int32_t ReadSome(void* Buffer, int32_t Count) override { return DoRead(Buffer, Count); }
  int32_t WriteSome(const void* Buffer, int32_t Count) override { return DoWrite(Buffer, Count); }
  virtual int32_t DoRead(void* Buffer, int32_t Count) = 0;
  virtual int32_t DoWrite(const void* Buffer, int32_t Count) = 0;
  [[noreturn]] void RaiseFail() const { throw EFail(this); }
};

// The companion through which a stream takes part in free-notification.
class TStreamNotificator : public TBaseObject {
  TBX_CLASS_NAME(TStreamNotificator)
public:
  explicit TStreamNotificator(TBaseStream* AStrm) : FStrm(AStrm) {}
  void HandleNotification(TComponent* AComponent, TOperation Operation) override;

private:
  bool FInNotification = false;
  TBaseStream* FStrm; // not owned
};

enum class TStoreFlagsType : uint8_t {
  sftByte,
  sftWord,
  sftDWord,
  sftSet,
  sftSetPostponed,
  sftLong,
  sftLongPostponed
};

// One open chunk.
struct TStoreStackItem {
  int64_t FPos = 0; // position of the length field
  int64_t FLen = 0; // 0 while a stored chunk is open
  TStoreFlagsType FFlagsType = TStoreFlagsType::sftByte;
  int32_t FSetSize = 0;
  bool FIsStore = false;
};

// A 6-byte real as stored.
struct TReal48 {
  uint8_t Bytes[6] = {};
  friend bool operator==(const TReal48&, const TReal48&) = default;
};

using TExtended = long double;

class TBaseStream : public TCustomRWStream {
  TBX_CLASS_NAME(TBaseStream)
public:
  // A wrapper over AStream (may be none); owns it when Owns.
  explicit TBaseStream(TStream* AStream = nullptr, bool Owns = false);
  ~TBaseStream() override;
  TBaseStream(const TBaseStream&) = delete;
  TBaseStream& operator=(const TBaseStream&) = delete;

  // ---- Status ----
  int32_t Status() const { return FStatus; }
  void SetStatusValue(int32_t Value) { SetStatus(Value); }
  int32_t ErrorCode() const { return FErrorCode; }
  bool ExceptOnError() const { return FExceptOnError; }
  void SetExceptOnError(bool Value) { FExceptOnError = Value; }
  bool Valid() const { return FStatus == 0; }

  // ---- Platform stream operations ----
  int64_t StreamSize() override { return GetSize(); }
  void SetStreamSize(int64_t NewSize) override { SetSize(NewSize); }
  int64_t SeekFrom(int64_t Offset, TSeekOrigin Origin) override;
  // Origins 0, 1, 2; another origin gives -1; a position of 2 GB or more is EsOver2GB.
  int32_t Seek32(int32_t Offset, uint16_t Origin);
  virtual void SetSize(int64_t NewSize);
  int32_t DoRead(void* Buffer, int32_t Count) override;
  int32_t DoWrite(const void* Buffer, int32_t Count) override;

  // ---- Virtual operations of the system's streams ----
  virtual void SetStatus(int32_t Value) { FStatus = Value; }
  virtual std::unique_ptr<TMemStream> CreateCopyStream();
  virtual std::unique_ptr<TBaseStream> OpenDuplicate() { return nullptr; }
  virtual void HandleNotification(TComponent* AComponent, TOperation Operation);
  virtual std::unique_ptr<TBaseStream> CreateCopy();
  virtual void Put(const TBaseObject* Obj);
  virtual TBaseObject* Get();
  // Storage: exactly Count bytes; failure zero-fills the destination.
  virtual void Read(void* Buffer, int32_t Count);
  virtual void Write(const void* Buffer, int32_t Count);
  virtual void Seek(int64_t Pos);
  virtual void Truncate();
  virtual int64_t GetSize();
  virtual int64_t GetPos();
  virtual void Flush();
  virtual void Reset();
  virtual void Error(int32_t ErrStatus, int32_t ErrCode);
  virtual int32_t GetFTime();
  virtual bool GetWriteTime(uint64_t& FileTime);
  virtual std::u16string GetFName();
  virtual bool CopyFromStream(TBaseStream& Src, int64_t Size);
  virtual std::string ReadTextStringA();

  // ---- Convenience ----
  bool EOf();
  void Clear();
  void SeekCur(int64_t Offset);
  std::unique_ptr<TBaseStream> Clone();
  int64_t CopyFrom(TBaseStream& Source, int64_t Count);
  bool IsEqualTo(TBaseStream* Source);
  void WriteZeroes(int64_t Count);
  void ReadReversed(void* Buffer, int32_t Count);
  void WriteReversed(const void* Buffer, int32_t Count);
  void WriteSignature(std::string_view Sign);
  bool CheckSignature(std::string_view Sign);

  // ---- Free notification ----
  TStreamNotificator* NotifyObj();
  TNotifiableObject* AsNotifiable() { return NotifyObj()->AsNotifiable(); }
  void FreeNotification(TComponent* AComponent) { NotifyObj()->FreeNotification(AComponent); }
  void FreeNotification(TBaseObject* AObj) {
    if (AObj) NotifyObj()->FreeNotification(AObj);
  }
  void FreeNotification(const TNotifyMethod& Method) { NotifyObj()->FreeNotification(Method); }
  void RemoveFreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TBaseObject* AObj);
  void RemoveFreeNotification(const TNotifyMethod& Method);
  bool IsObjectNotifier(const TComponent* Comp) const;

  // ---- Text encoding ----
  TTextEncoding* TextEncoding() const;
  // Takes ownership of AEncoding unless it is a shared instance.
  void SetTextEncoding(TTextEncoding* AEncoding);

  // ---- Typed values ----
  void WriteByte(uint8_t V) { WriteLE(V); }
  uint8_t ReadByte() { return ReadLE<uint8_t>(); }
  void WriteUInt8(uint8_t V) { WriteLE(V); }
  uint8_t ReadUInt8() { return ReadLE<uint8_t>(); }
  void WriteChar(char V) { WriteLE(V); }
  char ReadChar() { return ReadLE<char>(); }
  void WriteInt8(int8_t V) { WriteLE(V); }
  int8_t ReadInt8() { return ReadLE<int8_t>(); }
  void WriteShortInt(int8_t V) { WriteLE(V); }
  int8_t ReadShortint() { return ReadLE<int8_t>(); }
  void WriteBoolean(bool V) { WriteLE<uint8_t>(V ? 1 : 0); }
  bool ReadBoolean() { return ReadLE<uint8_t>() != 0; }
  void WriteInt16(int16_t V) { WriteLE(V); }
  int16_t ReadInt16() { return ReadLE<int16_t>(); }
  void WriteSmallInt(int16_t V) { WriteLE(V); }
  int16_t ReadSmallInt() { return ReadLE<int16_t>(); }
  void WriteWord(uint16_t V) { WriteLE(V); }
  uint16_t ReadWord() { return ReadLE<uint16_t>(); }
  void WriteUInt16(uint16_t V) { WriteLE(V); }
  uint16_t ReadUInt16() { return ReadLE<uint16_t>(); }
  void WriteInt32(int32_t V) { WriteLE(V); }
  int32_t ReadInt32() { return ReadLE<int32_t>(); }
  void WriteInteger(int32_t V) { WriteLE(V); }
  int32_t ReadInteger() { return ReadLE<int32_t>(); }
  void WriteLongint(int32_t V) { WriteLE(V); }
  int32_t ReadLongint() { return ReadLE<int32_t>(); }
  void WriteUInt32(uint32_t V) { WriteLE(V); }
  uint32_t ReadUInt32() { return ReadLE<uint32_t>(); }
  void WriteDWORD(uint32_t V) { WriteLE(V); }
  uint32_t ReadDWORD() { return ReadLE<uint32_t>(); }
  void WriteCardinal(uint32_t V) { WriteLE(V); }
  uint32_t ReadCardinal() { return ReadLE<uint32_t>(); }
  void WriteInt64(int64_t V) { WriteLE(V); }
  int64_t ReadInt64() { return ReadLE<int64_t>(); }
  void WriteSingle(float V) { WriteLE(V); }
  float ReadSingle() { return ReadLE<float>(); }
  void WriteDouble(double V) { WriteLE(V); }
  double ReadDouble() { return ReadLE<double>(); }
  void WriteExtended(TExtended V);
  TExtended ReadExtended();
  void WriteReal(const TReal48& V) { Write(V.Bytes, 6); }
  TReal48 ReadReal();
  // Raises EOverflow for values too large for the format.
  void WriteReal48(double V);
  double ReadReal48();
  void WriteJavaInt(int32_t V);
  int32_t ReadJavaInt();
  void WriteJavaSingle(float V);
  float ReadJavaSingle();
  void WriteJavaChar(char C);
  char ReadJavaChar();
  void WriteJavaString(std::string_view S);
  std::string ReadJavaString();
  void WriteFileSize(int64_t V);
  int64_t ReadFileSize();
  void WriteExtendedAsString(TExtended V);
  TExtended ReadExtendedAsString();

  // ---- Strings (8-bit forms are bytes of the system code page) ----
  bool WriteStringA(std::string_view S);
  std::string ReadStringA();
  bool WriteString(std::u16string_view S);
  std::u16string ReadString();
  void WriteEndOfStringA(std::string_view S);
  std::string ReadEndOfStringA(std::string_view Beginning);
  void WriteEndOfString(std::u16string_view S);
  std::u16string ReadEndOfString(std::u16string_view Beginning);
  bool WriteShortStringA(std::string_view S);
  std::string ReadShortStringA();
  bool WriteShortString(std::u16string_view S);
  std::u16string ReadShortString();
  std::u16string ReadShortStringWithCodePage(uint32_t CodePage);
  void WriteLongStringA(std::string_view S);
  std::string ReadLongStringA();
  void WriteLongString(std::u16string_view S);
  std::u16string ReadLongString();
  void WriteWideString(std::u16string_view S);
  std::u16string ReadWideString();
  void WriteStringW(std::u16string_view S);
  std::u16string ReadStringW();
  int32_t Write64KStringW(std::u16string_view S);
  std::u16string Read64KStringW();
  void WriteOldStringA(std::string_view S, int32_t Size);
  std::string ReadOldStringA(int32_t Size);
  void WriteOldString(std::u16string_view S, int32_t CharNumber);
  std::u16string ReadOldString(int32_t CharNumber);
  // Buf holds MaxLen + 1 bytes.
  char* ReadPCharBuf(char* Buf, int32_t MaxLen);
  std::u16string ReadText(int32_t ALen);
  std::string ReadTextA(int32_t ALen);
  void WriteTextExact(std::u16string_view S);
  void WriteTextExactA(std::string_view S);

  // ---- Arrays ----
  void WriteStringArray(const TDynStringArray& Values);
  TDynStringArray ReadStringArray();
  void WriteStringArrayW(const TDynStringArray& Values);
  TDynStringArray ReadStringArrayW();
  void WriteIntegerArray(const TDynInt32Array& Values);
  TDynInt32Array ReadIntegerArray();
  void WriteUnicodeSymbolsOnArray(const TDynStringArray& Values);
  void ReadUnicodeSymbolsOnArray(TDynStringArray& aData);

  // ---- 8-bit text lines ----
  void Writeln();
  void WriteTextEOLFixed(std::u16string_view S);
  void WriteTextEOLFixedA(std::string_view S);
  void WriteTextString(std::u16string_view S);
  void WriteTextStringA(std::string_view S);
  void Printf(std::u16string_view Fmt, std::initializer_list<TVarRec> Args);
  void Printf(std::u16string_view Fmt);
  std::u16string ReadTextString();
  void Readln();
  bool EOln();

  // ---- Encoded text ----
  void WriteTextExactW(std::u16string_view S);
  void WriteCharW(char16_t C);
  void WriteLnW();
  void WriteTextEOLFixedW(std::u16string_view S);
  void WriteTextStringW(std::u16string_view S);
  std::u16string ReadTextW(int32_t ALen);
  char16_t ReadCharW();
  void ReadlnW();
  bool EOlnW();
  std::u16string ReadTextStringW();
  bool WriteTextEncodingPreamble(TTextEncoding* Encoding);
  bool DetectUnicodeTextEncoding();

  // ---- Enumerations and sets ----
  void WriteEnum(const void* E, int32_t EnumSize);
  void ReadEnum(void* E, int32_t EnumSize);
  template <class T>
  void WriteEnumValue(T E) {
    WriteEnum(&E, sizeof(T));
  }
  template <class T>
  T ReadEnumValue() {
    T e{};
    ReadEnum(&e, sizeof(T));
    return e;
  }
  void WriteSet(const void* E, int32_t SetSize);
  void ReadSet(void* E, int32_t SetSize);

  // ---- Chunks ----
  void StartStore(uint8_t BFlags) { StartStoreB(BFlags); }
  void StartStoreB(uint8_t BFlags);
  void StartStoreW(uint16_t WFlags);
  void StartStoreD(uint32_t DFlags);
  void StartStoreSet(const void* SetFlags, int32_t SetSize);
  void StartStoreSet(int32_t SetSize);
  void StartStoreSet() { StartStoreSet(0); }
  void StartStoreLong(const void* SetFlags, int32_t ASetSize);
  void StartStoreLong(int32_t ASetSize);
  void EndStore();
  void EndStoreB(uint8_t BFlags);
  void EndStoreW(uint16_t WFlags);
  void EndStoreD(uint32_t DFlags);
  void EndStoreSet();
  void EndStoreSet(const void* SetFlags, int32_t SetSize);
  void EndStoreLong() { EndStoreSet(); }
  void EndStoreLong(const void* SetFlags, int32_t ASetSize) { EndStoreSet(SetFlags, ASetSize); }
  void StartLoad(uint8_t& BFlags);
  void StartLoad();
  void StartLoadW(uint16_t& WFlags);
  void StartLoadD(uint32_t& DFlags);
  void StartLoadSet(void* SetFlags, int32_t SetSize);
  void StartLoadSet();
  void StartLoadLong(void* SetFlags, int32_t SetSize);
  void StartLoadLong();
  bool AreDataAvailable();
  std::unique_ptr<TMemStream> GetNotLoadedData();
  void EndLoad();
  // Open chunks, innermost last.
  size_t OpenChunkCount() const { return FStack ? FStack->size() : 0; }

protected:
  // Bytes from the position to the end; -1 when unknown.
  int64_t BytesLeft();
  // Reads a count-prefixed run of N bytes, checked against the bytes left.
  std::string ReadCountedBytes(int64_t N, int64_t UnitSize = 1);
  TStream* InnerStream() const { return FStream; }
  // Sets the inner stream of a stream built without one.
  void SetInnerStream(TStream* AStream, bool Owns);
  // Frees an owned inner stream now.
  void ReleaseInnerStream();

private:
  template <class T>
  void WriteLE(T V) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &V, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
    Write(b, sizeof(T));
  }
  template <class T>
  T ReadLE() {
    uint8_t b[sizeof(T)];
    Read(b, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
  }
  bool CheckInner();
  void CopyInnerStatus();
  template <class FromBase, class FromPlain>
  int64_t AskInner(FromBase&& Base, FromPlain&& Plain);
  std::vector<std::unique_ptr<TStoreStackItem>>& Stack();
  void PushStore(int64_t Pos, TStoreFlagsType Kind, int32_t SetSize);
  void ReadChunkSet(void* SetFlags, int32_t SetSize);
  void FinishLoadHead(int64_t Pos, int64_t Len);
  std::unique_ptr<TStoreStackItem> PopStore();
  void PatchLength(TStoreStackItem& Item);
  void WriteLineBreaks(std::u16string_view S, bool Encoded);
  void WriteEncoded(std::u16string_view S);

  int32_t FStatus = 0;
  TStream* FStream = nullptr;
  bool FShouldFreeStream = false;
  std::unique_ptr<std::vector<std::unique_ptr<TStoreStackItem>>> FStack;
  bool FExceptOnError = false;
  bool FIsBaseStream = false;
  int32_t FErrorCode = 0;
  std::unique_ptr<TStreamNotificator> FNotifyObj;
  TTextEncoding* fTextEncoding = nullptr;
};

// Real48 conversions; values too small become 0, too large raise EOverflow.
TReal48 DoubleToReal48(double V);
double Real48ToDouble(const TReal48& R);
