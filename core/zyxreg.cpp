/*
 * Reads and writes settings in the Windows registry as text, numbers, points, rectangles, enums
 * and binary data. A call that takes a root and a subkey opens the key through a TKey, which
 * closes it again on return. Long binary data is cut into scrambled chunks, each its own value,
 * beside a header value that lists their suffixes, checksums and sizes; reading and deleting
 * follow that header. The MakerReg routines do the same under one fixed key of the current user,
 * and the ReadSetting routines try that key first, then an INI file, then the default.
 */
#include "core/zyxreg.h"

#include <algorithm>
#include <cstring>

#include "core/memstreams.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "platform/inifile.h"
#include "platform/unicode.h"

namespace {

// An optional sign and decimal digits, the whole text, within 64 bits.
bool ParseDecimal64(std::u16string_view s, int64_t& Out) {
  bool neg = false;
  if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
    neg = s.front() == u'-';
    s.remove_prefix(1);
  }
  // Reached with a lone sign as well as with an empty text: neither is a number.
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
    // Tests before multiplying that v * 10 + digit stays within 2^63. With v at 922337203685477580
    // a digit 8 still passes and a 9 is refused.
    if (v > (uint64_t(INT64_MAX) + 1 - uint64_t(c - u'0')) / 10) return false;
    v = v * 10 + uint64_t(c - u'0');
  }
  // 2^63 itself is a value only with a minus. The negation below is done unsigned, since that
  // number has no positive int64_t to negate.
  if (!neg && v > uint64_t(INT64_MAX)) return false;
  Out = neg ? int64_t(0 - v) : int64_t(v);
  return true;
}

// ---- Keys opened for one call ----

struct TKey {
  // Starts as InvalidRegKey, which CloseRegKey accepts, so a key that was never opened needs no
  // test. Copying is forbidden because two owners would close the same handle.
  TRegKey Key = plat::InvalidRegKey;
  TKey() = default;
  TKey(const TKey&) = delete;
  TKey& operator=(const TKey&) = delete;
  ~TKey() { CloseRegKey(Key); }
  bool OpenRead(TRegKey Root, std::u16string_view Path) {
    return plat::KeyOpen(Root, Path, plat::TRegAccess::Read, Key);
  }
  bool Create(TRegKey Root, std::u16string_view Path) {
    return OpenOrCreateRegKey(Root, Path, Key);
  }
};

bool QueryValue(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                plat::TRegValue& Value) {
  TKey k;
  return k.OpenRead(Root, SubKey) && plat::KeyQueryValue(k.Key, Name, Value);
}

// Creates the key when it is missing, so a first write needs no preparation.
bool SetValue(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, uint32_t Type,
              const void* Data, size_t Size) {
  TKey k;
  return k.Create(Root, SubKey) && plat::KeySetValue(k.Key, Name, Type, Data, Size);
}

// Puts the units together from byte pairs, low byte first; an odd last byte is dropped, so 5 bytes
// give 2 units.
std::u16string UnitsOf(const std::vector<uint8_t>& Data) {
  std::u16string s(Data.size() / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char16_t>(Data[2 * i] | Data[2 * i + 1] << 8);
  return s;
}

// The terminator is part of the stored size: "A" becomes the four bytes 41 00 00 00.
std::vector<uint8_t> BytesOf(std::u16string_view s) {
  std::vector<uint8_t> d;
  d.reserve(2 * s.size() + 2);
  for (char16_t c : s) {
    d.push_back(uint8_t(c & 0xFF));
    d.push_back(uint8_t(c >> 8));
  }
  d.push_back(0); // the terminator
  d.push_back(0);
  return d;
}

// Reads low byte first whatever the machine's own order. The top byte is made unsigned before the
// shift, as it could reach the sign bit of an int.
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The raw bytes of a REG_BINARY, REG_DWORD or non-empty REG_SZ (without its terminator).
bool PlainBytes(const plat::TRegValue& V, std::vector<uint8_t>& Out) {
  // Bytes are added behind what Out already holds, and a refused type leaves Out as it was.
  if (V.Type == plat::reg::Binary || V.Type == plat::reg::Dword) {
    Out.insert(Out.end(), V.Data.begin(), V.Data.end());
    return true;
  }
  if (V.Type != plat::reg::Sz || V.Data.empty()) return false;
  size_t n = V.Data.size();
  // Only a real terminator goes: a value stored without one keeps its last character.
  if (n >= 2 && V.Data[n - 1] == 0 && V.Data[n - 2] == 0) n -= 2;
  Out.insert(Out.end(), V.Data.begin(), V.Data.begin() + n);
  return true;
}

// ---- The chunk header ----

constexpr uint32_t HeaderFirstEntry = 20;
// A header holds the offset of its first entry at byte 0, the count of entries at 16 and the size
// of an entry at 18. An entry holds its suffix in 8 bytes, the checksum at 8 and the chunk's size
// at 12. Two chunks make 20 + 2 * 16 = 52 bytes.
constexpr uint32_t HeaderEntrySize = 16;

struct TChunkEntry {
  std::u16string Suffix;
  uint32_t Checksum = 0;
  uint32_t Size = 0;
};

// The entries of a valid header; false for a header of another size.
bool ParseHeader(const std::vector<uint8_t>& H, std::vector<TChunkEntry>& Entries) {
  // Must come first: the fields read below reach up to byte 19.
  if (H.size() < HeaderFirstEntry) return false;
  uint32_t first = Get32(&H[0]);
  uint32_t count = H[16] | H[17] << 8;
  uint32_t entry = H[18] | H[19] << 8;
  // A longer fixed part or longer entries are accepted as long as the total fits exactly, which
  // also keeps every entry read below inside H. The sum is made in 64 bits so that it cannot wrap.
  // A count of 0 is valid and stands for empty data.
  if (first < HeaderFirstEntry || entry < HeaderEntrySize ||
      uint64_t(H.size()) != uint64_t(first) + uint64_t(entry) * count)
    return false;
  Entries.clear();
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t* e = &H[first + k * entry];
    TChunkEntry c;
    // A suffix that fills all 8 bytes has no zero behind it, so the loop has both ends.
    for (int i = 0; i < 8 && e[i]; ++i) c.Suffix += char16_t(e[i]);
    c.Checksum = Get32(e + 8);
    c.Size = Get32(e + 12);
    Entries.push_back(std::move(c));
  }
  return true;
}

bool ReadHeader(TRegKey Key, std::u16string_view Name, std::vector<TChunkEntry>& Entries) {
  plat::TRegValue h;
  return plat::KeyQueryValue(Key, ChunkHeaderName(Name), h) && h.Type == plat::reg::Binary &&
         !h.Data.empty() && ParseHeader(h.Data, Entries);
}

std::u16string Concat(std::u16string_view A, std::u16string_view B) {
  std::u16string r(A);
  r += B;
  return r;
}

} // namespace

std::u16string MakerRegKey(std::u16string_view Sub) {
  std::u16string r = u"Software\\Zyxcorp (ZYX)";
  if (!Sub.empty()) {
    r += u'\\';
    r += Sub;
  }
  return r;
}

// ---- Keys ----

bool OpenOrCreateRegKey(TRegKey Root, std::u16string_view Path, TRegKey& Key) {
  return plat::KeyCreate(Root, Path, Key);
}

// Key is set before the path is looked at, so after a refused empty Path the caller holds a value
// that CloseRegKey accepts.
bool OpenRegKey(TRegKey Root, std::u16string_view Path, plat::TRegAccess Access, TRegKey& Key) {
  Key = plat::InvalidRegKey;
  return !Path.empty() && plat::KeyOpen(Root, Path, Access, Key);
}

bool OpenRegKeyRW(TRegKey Root, std::u16string_view Path, TRegKey& Key) {
  return OpenRegKey(Root, Path, plat::TRegAccess::All, Key);
}

bool CloseRegKey(TRegKey Key) { return Key == plat::InvalidRegKey || plat::KeyClose(Key); }

// A backslash is added only between two non-empty parts where neither brings one: "A" and "B" give
// "A\B", while "A" and "" stay "A".
std::u16string JoinRegPath(std::u16string_view A, std::u16string_view B) {
  std::u16string r(A);
  if (!A.empty() && !B.empty() && A.back() != u'\\' && B.front() != u'\\') r += u'\\';
  r += B;
  return r;
}

// Asks for type and size only, so the data of a long value is not fetched.
bool RegValueExists(TRegKey Key, std::u16string_view Name) {
  uint32_t type = 0, size = 0;
  return plat::KeyQueryInfo(Key, Name, type, size);
}

// ---- Typed values ----

bool RegReadStr(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                std::u16string& Value) {
  TKey k;
  // Type and size are asked first, so a missing value or one of another type returns false with
  // Value untouched. That lets RegReadBool try the same value as a number.
  uint32_t type = 0, size = 0;
  if (!k.OpenRead(Root, SubKey) || !plat::KeyQueryInfo(k.Key, Name, type, size) ||
      (type != plat::reg::Sz && type != plat::reg::ExpandSz) || size < 1)
    return false;
  plat::TRegValue v;
  if (!plat::KeyQueryValue(k.Key, Name, v)) {
    Value.clear();
    return false;
  }
  std::u16string text = UnitsOf(v.Data);
  // One terminator is taken off if there is one; a value stored without it keeps its last
  // character.
  if (!text.empty() && text.back() == u'\0') text.pop_back();
  if (v.Type == plat::reg::ExpandSz) {
    std::u16string buf(2048, u'\0');
    // The count returned includes the terminator, hence need - 1 below. An expansion of 3000 units
    // does not fit the first buffer and is asked for again with one of exactly 3000. If it fails
    // or needs 65536 or more, the text stays as stored, with its variables unexpanded.
    uint32_t need = plat::ExpandEnvVars(text, buf.data(), uint32_t(buf.size()));
    if (need > buf.size() && need < 65536) {
      buf.assign(need, u'\0');
      need = plat::ExpandEnvVars(text, buf.data(), uint32_t(buf.size()));
    }
    if (need > 0 && need <= buf.size()) text.assign(buf.data(), need - 1);
  }
  Value = std::move(text);
  return true;
}

bool RegWriteStr(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                 std::u16string_view Value) {
  std::vector<uint8_t> d = BytesOf(Value);
  return SetValue(Root, SubKey, Name, plat::reg::Sz, d.data(), d.size());
}

bool RegReadInt64(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                  int64_t& Value) {
  plat::TRegValue v;
  if (!QueryValue(Root, SubKey, Name, v)) return false;
  if (v.Type == plat::reg::Sz) {
    std::u16string text = UnitsOf(v.Data);
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    int64_t n = 0;
    // Text that is no number sets Value to 0 as well as returning false, unlike the other failures
    // here, which leave Value alone.
    bool ok = ParseDecimal64(TrimStr(text), n);
    Value = ok ? n : 0;
    return ok;
  }
  // Shorter data is filled up with zero bytes, not with its sign: a DWORD of FF FF FF FF reads as
  // 4294967295.
  if (v.Data.size() > 8) return false;
  uint8_t b[8] = {};
  switch (v.Type) {
  case plat::reg::Binary:
  case plat::reg::Dword:
    std::copy(v.Data.begin(), v.Data.end(), b);
    break;
  case plat::reg::DwordBigEndian:
    std::copy(v.Data.begin(), v.Data.end(), b);
    // Turns the value into the low-byte-first order of the loop below: 00 00 01 00 becomes 00 01
    // 00 00, which is 256.
    std::reverse(b, b + 4);
    break;
  default:
    return false;
  }
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  Value = static_cast<int64_t>(u);
  return true;
}

bool RegReadInt(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                int32_t& Value) {
  int64_t v = 0;
  // The upper limit lets a DWORD through that RegReadInt64 read without a sign: 4294967295 comes
  // out of the casts as -1, just what RegWriteInt stored for -1.
  if (!RegReadInt64(Root, SubKey, Name, v) || v < -2147483647ll || v > 4294967295ll) return false;
  Value = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

bool RegWriteInt(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                 int32_t Value) {
  uint8_t d[4];
  Put32(d, static_cast<uint32_t>(Value));
  return SetValue(Root, SubKey, Name, plat::reg::Dword, d, 4);
}

// A value that can be read as text is judged as text only. Otherwise it must be the number 0, 1 or
// -1, both of the latter true; a DWORD of 2 is refused.
bool RegReadBool(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, bool& Value) {
  std::u16string text;
  if (RegReadStr(Root, SubKey, Name, text)) return TryStrToBoolean(text, Value);
  int32_t n = 0;
  if (!RegReadInt(Root, SubKey, Name, n) || (n != 0 && n != 1 && n != -1)) return false;
  Value = n != 0;
  return true;
}

bool RegWriteBool(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, bool Value) {
  return RegWriteInt(Root, SubKey, Name, Value ? 1 : 0);
}

bool RegReadPoint(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                  TPoint& Value) {
  std::u16string text, x, y;
  int32_t pos = 1;
  // Parsed into a local, so a text with one good number and one bad leaves Value as it was.
  // Anything behind the second word is not looked at.
  TPoint p;
  if (!RegReadStr(Root, SubKey, Name, text) || !GetNextWordWS(text, pos, x) ||
      !GetNextWordWS(text, pos, y) || !TryParseInt(x, p.X) || !TryParseInt(y, p.Y))
    return false;
  Value = p;
  return true;
}

// X comes first, with one blank between: 12 and -5 are stored as "12 -5".
bool RegWritePoint(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                   const TPoint& Value) {
  return RegWriteStr(Root, SubKey, Name, IntStr(Value.X) + u" " + IntStr(Value.Y));
}

bool RegReadRect(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, TRect& Value) {
  std::u16string text;
  // As with a point, Value changes only when all four numbers are read.
  TRect r;
  if (!RegReadStr(Root, SubKey, Name, text) ||
      !TryParseFourInts(text, r.Left, r.Top, r.Right, r.Bottom))
    return false;
  Value = r;
  return true;
}

bool RegWriteRect(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                  const TRect& Value) {
  return RegWriteStr(Root, SubKey, Name,
                     FourIntsToStr(Value.Left, Value.Top, Value.Right, Value.Bottom));
}

bool RegReadEnum(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, int Size,
                 void* Value) {
  try {
    // The stored bytes go through a small memory stream so that the stream's own enum format is
    // used both ways. Size must not exceed 4, the room in v.
    uint8_t buf[5];
    TFixedRWMemStream stream(buf, sizeof buf);
    int32_t size = 0;
    if (!RegReadPlainBinary(Root, SubKey, Name, size, stream)) return false;
    // Reading the value left the position behind the bytes it wrote; ReadEnum has to start at the
    // first of them.
    stream.Seek(0);
    uint8_t v[4];
    stream.ReadEnum(v, Size);
    if (stream.Status() != 0) return false;
    std::memcpy(Value, v, size_t(Size)); // only a good read changes the variable
    return true;
  } catch (const EBaseStream&) {
    return false;
  }
}

bool RegWriteEnum(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name, int Size,
                  const void* Value) {
  uint8_t buf[5];
  TFixedRWMemStream stream(buf, sizeof buf);
  stream.WriteEnum(Value, Size);
  if (stream.Status() != 0) return false;
  // A Count of -1 takes everything from the current position on, so the stream must be back at its
  // start.
  stream.Seek(0);
  return RegWritePlainBinary(Root, SubKey, Name, -1, stream);
}

std::u16string RegReadStrDef(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                             std::u16string_view Default) {
  std::u16string v;
  return RegReadStr(Root, SubKey, Name, v) ? v : std::u16string(Default);
}

// Default comes back for every failure: a missing key, a value of another type, text that is no
// number, or a number out of range.
int32_t RegReadIntDef(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                      int32_t Default) {
  int32_t v = Default;
  return RegReadInt(Root, SubKey, Name, v) ? v : Default;
}

bool RegReadBoolDef(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                    bool Default) {
  bool v = Default;
  return RegReadBool(Root, SubKey, Name, v) ? v : Default;
}

// ---- Binary values ----

bool RegReadPlainBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                        std::vector<uint8_t>& Data) {
  // Data is added to, not replaced, and a failed read leaves it unchanged.
  plat::TRegValue v;
  return QueryValue(Root, SubKey, Name, v) && PlainBytes(v, Data);
}

bool RegWritePlainBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                         const void* Data, size_t Count) {
  TKey k;
  // The old value goes first together with its chunks and header, which would otherwise stay
  // behind with nothing to use them. If the write below then fails, the old data is already gone.
  if (!k.Create(Root, SubKey) || !RegDeleteValueWithChunks(k.Key, Name)) return false;
  return plat::KeySetValue(k.Key, Name, plat::reg::Binary, Data, Count);
}

namespace {

// The bytes a writer takes from Stream: Count from its position, or all the rest for a
// negative Count; false on a stream error or when fewer bytes remain.
bool StreamBytes(TBaseStream& Stream, int32_t Count, std::vector<uint8_t>& Out, bool KeepPos) {
  if (Stream.Status() != 0) return false;
  int64_t pos = Stream.GetPos(), left = Stream.GetSize() - pos;
  // Catches a position beyond the end as well as a Count larger than the rest; nothing is read in
  // part.
  if (left < 0 || (Count >= 0 && Count > left)) return false;
  int64_t n = Count < 0 ? left : Count;
  // Read takes a 32-bit count, so more than that cannot be asked for.
  if (n > INT32_MAX) return false;
  auto* mem = dynamic_cast<TFixedMemStream*>(&Stream);
  // With KeepPos a memory stream is left where it stood. Any other stream is read and so moves on,
  // as does a memory stream without KeepPos; RegWritePlainBinary asks for the first,
  // RegWriteBinary for the second.
  if (KeepPos && mem) { // straight from the memory, the position unmoved
    Out.assign(mem->RawMemory() + pos, mem->RawMemory() + pos + n);
    return true;
  }
  Out.resize(size_t(n));
  Stream.Read(Out.data(), int32_t(n));
  return Stream.Status() == 0;
}

bool AppendToStream(const std::vector<uint8_t>& Data, int32_t& Size, TBaseStream& Stream) {
  if (Data.size() > size_t(INT32_MAX)) return false;
  Stream.Write(Data.data(), int32_t(Data.size()));
  // Size is set even if the write failed; the return value tells whether the bytes arrived.
  Size = int32_t(Data.size());
  return Stream.Status() == 0;
}

} // namespace

bool RegReadPlainBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                        int32_t& Size, TBaseStream& Stream) {
  std::vector<uint8_t> d;
  // The stream is tested first, so a stream already in error costs no look into the registry.
  return Stream.Status() == 0 && RegReadPlainBinary(Root, SubKey, Name, d) &&
         AppendToStream(d, Size, Stream);
}

bool RegWritePlainBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                         int32_t Count, TBaseStream& Stream) {
  std::vector<uint8_t> d;
  return StreamBytes(Stream, Count, d, true) &&
         RegWritePlainBinary(Root, SubKey, Name, d.data(), d.size());
}

bool RegWriteBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                    int32_t Count, TBaseStream& Stream) {
  std::vector<uint8_t> d;
  if (Stream.Status() != 0) return false;
  // A position beyond the end makes left negative; that passes the limit below and is refused by
  // StreamBytes.
  int64_t left = Stream.GetSize() - Stream.GetPos();
  int64_t n = Count < 0 ? left : Count;
  if (n > int64_t(RegChunkSize * RegMaxChunks)) return false; // refused before reading
  return StreamBytes(Stream, Count, d, false) &&
         RegWriteBinary(Root, SubKey, Name, d.data(), d.size());
}

bool RegReadBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                   int32_t& Size, TBaseStream& Stream) {
  std::vector<uint8_t> d;
  return Stream.Status() == 0 && RegReadBinary(Root, SubKey, Name, d) &&
         AppendToStream(d, Size, Stream);
}

bool MakerRegReadBinary(std::u16string_view SubKey, std::u16string_view Name, TBaseStream& Stream) {
  int32_t size = 0;
  return RegReadBinary(KeyCurrentUser, MakerRegKey(SubKey), Name, size, Stream);
}

// Count stands last here, but means the same as in RegWriteBinary: a negative one takes the rest
// of the stream.
bool MakerRegWriteBinary(std::u16string_view SubKey, std::u16string_view Name, TBaseStream& Stream,
                         int32_t Count) {
  return RegWriteBinary(KeyCurrentUser, MakerRegKey(SubKey), Name, Count, Stream);
}

// Adds the data up as 32-bit words, low byte first, and lets the sum wrap. A short last word is
// filled with zeros: 01 00 00 00 02 gives 1 + 2 = 3.
uint32_t ChunkChecksum(const void* Data, size_t Size) {
  const uint8_t* p = static_cast<const uint8_t*>(Data);
  uint32_t sum = 0;
  for (size_t i = 0; i < Size; i += 4) {
    uint8_t w[4] = {};
    std::memcpy(w, p + i, std::min<size_t>(4, Size - i));
    sum += Get32(w);
  }
  return sum;
}

// XOR undoes itself, so the same call scrambles and restores. The key's bytes are used lowest
// first and start over with each call, so a chunk can be restored without the others.
void ScrambleChunk(void* Data, size_t Size) {
  uint8_t* p = static_cast<uint8_t*>(Data);
  for (size_t i = 0; i < Size; ++i) p[i] ^= uint8_t(RegChunkScrambleKey >> (8 * (i % 4)));
}

std::u16string ChunkHeaderName(std::u16string_view Name) { return Concat(Name, u"_hdr"); }

// The numbering that RegDeleteValueWithChunks follows when no header can be read: "Pic" with K 1
// gives "Pic_1".
std::u16string LegacyChunkName(std::u16string_view Name, int K) {
  return Concat(Name, u"_" + IntStr(K));
}

// Cuts at the first underscore, which stays with Rest: "Pic_hdr" gives "Pic" and "_hdr". Rest must
// have 2 to 8 characters, so a lone underscore at the end does not count. On false neither output
// is changed.
bool SplitChunkName(std::u16string_view Name, std::u16string& Base, std::u16string& Rest) {
  size_t at = Name.find(u'_');
  if (at == Name.npos || at == 0 || Name.size() - at < 2 || Name.size() - at > 8) return false;
  Base = Name.substr(0, at);
  Rest = Name.substr(at);
  return true;
}

bool IsListedChunk(TRegKey Key, std::u16string_view Base, std::u16string_view Suffix) {
  std::vector<TChunkEntry> entries;
  if (!ReadHeader(Key, Base, entries)) return false;
  return std::any_of(entries.begin(), entries.end(),
                     [&](const TChunkEntry& e) { return e.Suffix == Suffix; });
}

bool RegWriteBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                    const void* Data, size_t Count) {
  // Rounds up: one byte more than RegChunkSize takes two chunks. No data takes none, and then the
  // header alone is written, which RegReadBinary takes as an empty value.
  const size_t chunks = (Count + RegChunkSize - 1) / RegChunkSize;
  if (chunks > RegMaxChunks || (Count > 0 && !Data)) return false;
  TKey k;
  if (!k.Create(Root, SubKey)) return false;
  // What an earlier, longer value of this name listed beyond the new chunks.
  std::vector<TChunkEntry> old;
  // The old header has to be read now, because this call writes a new one over it.
  if (!ReadHeader(k.Key, Name, old)) old.clear();

  std::vector<uint8_t> header(HeaderFirstEntry + HeaderEntrySize * chunks, 0);
  Put32(&header[0], HeaderFirstEntry);
  Put32(&header[4], 1);
  Put32(&header[12], static_cast<uint32_t>(Count));
  // The count is stored in two bytes, low first, as ParseHeader reads it. The entry size fits in
  // the low byte of its field; the high one is already 0.
  header[16] = uint8_t(chunks);
  header[17] = uint8_t(chunks >> 8);
  header[18] = uint8_t(HeaderEntrySize);

  const uint8_t* src = static_cast<const uint8_t*>(Data);
  std::vector<std::u16string> written;
  bool ok = true;
  for (size_t c = 0; ok && c < chunks; ++c) {
    size_t size = std::min(RegChunkSize, Count - c * RegChunkSize);
    std::string suffix = std::to_string(c + 1);
    uint8_t* e = &header[HeaderFirstEntry + HeaderEntrySize * c];
    // No terminator is copied: the zeros the header was filled with end the suffix.
    std::memcpy(e, suffix.data(), suffix.size());
    // The checksum is taken of the plain bytes, before scrambling, so the reader must restore a
    // chunk before it checks it.
    Put32(e + 8, ChunkChecksum(src + c * RegChunkSize, size));
    Put32(e + 12, static_cast<uint32_t>(size));
    // Scrambling works in place, so it is done on a copy and the caller's data stays as it is.
    std::vector<uint8_t> piece(src + c * RegChunkSize, src + c * RegChunkSize + size);
    ScrambleChunk(piece.data(), piece.size());
    std::u16string name = Concat(Name, plat::AsciiToUtf16(suffix));
    ok = plat::KeySetValue(k.Key, name, plat::reg::Binary, piece.data(), piece.size());
    if (ok) written.push_back(std::move(name));
  }
  // The header goes last: a new one appears only when every chunk it lists has been stored.
  ok = ok && plat::KeySetValue(k.Key, ChunkHeaderName(Name), plat::reg::Binary, header.data(),
                               header.size());
  if (!ok) {
    // Take back what this call wrote, and what is left of an earlier value it broke, so
    // no orphan chunks stay behind.
    plat::KeyDeleteValue(k.Key, ChunkHeaderName(Name));
    for (const auto& n : written) plat::KeyDeleteValue(k.Key, n);
    for (const auto& e : old)
      if (!e.Suffix.empty()) plat::KeyDeleteValue(k.Key, Concat(Name, e.Suffix));
    return false;
  }
  // With 5 chunks before and 3 now, entries 3 and 4 of the old list are deleted; the first three
  // were written over. An empty suffix would name the value Name itself, so it is passed over.
  for (size_t i = chunks; i < old.size(); ++i)
    if (!old[i].Suffix.empty()) plat::KeyDeleteValue(k.Key, Concat(Name, old[i].Suffix));
  return true;
}

bool RegReadBinary(TRegKey Root, std::u16string_view SubKey, std::u16string_view Name,
                   std::vector<uint8_t>& Data) {
  TKey k;
  if (!k.OpenRead(Root, SubKey)) return false;
  plat::TRegValue v;
  // A value stored under Name itself is taken first; the header is looked for only when there is
  // none to read.
  if (plat::KeyQueryValue(k.Key, Name, v)) return PlainBytes(v, Data);
  std::vector<TChunkEntry> entries;
  if (!ReadHeader(k.Key, Name, entries)) return false;
  // Every chunk is checked before the caller's vector gets any of them.
  std::vector<uint8_t> all;
  for (const auto& e : entries) {
    plat::TRegValue c;
    if (!plat::KeyQueryValue(k.Key, Concat(Name, e.Suffix), c) || c.Type != plat::reg::Binary ||
        c.Data.size() != e.Size)
      return false;
    ScrambleChunk(c.Data.data(), c.Data.size());
    // Size and type were tested above, so this finds changed bytes in a chunk of the right length.
    // One bad chunk fails the whole read.
    if (ChunkChecksum(c.Data.data(), c.Data.size()) != e.Checksum) return false;
    all.insert(all.end(), c.Data.begin(), c.Data.end());
  }
  Data.insert(Data.end(), all.begin(), all.end());
  return true;
}

// ---- Deleting ----

bool RegDeleteValueWithChunks(TRegKey Key, std::u16string_view Name) {
  // A value that does not exist is no failure. Once a deletion fails, ok stays false, but the rest
  // is still tried, so as little as possible is left.
  bool ok = true;
  if (RegValueExists(Key, Name)) ok = plat::KeyDeleteValue(Key, Name);
  std::u16string hdr = ChunkHeaderName(Name);
  std::vector<TChunkEntry> entries;
  if (ReadHeader(Key, Name, entries)) {
    for (const auto& e : entries) {
      std::u16string chunk = Concat(Name, e.Suffix);
      if (RegValueExists(Key, chunk) && !plat::KeyDeleteValue(Key, chunk)) ok = false;
    }
    // The deletion stands before && ok so that the header goes even when a chunk could not be
    // deleted. It goes after the chunks because it is the list of them.
    return plat::KeyDeleteValue(Key, hdr) && ok;
  }
  // A header that cannot be parsed lists nothing to follow, so it is deleted and the numbered
  // names are tried instead. They end at the first gap: with _1, _2 and _4 present, _4 stays.
  if (RegValueExists(Key, hdr) && !plat::KeyDeleteValue(Key, hdr)) ok = false;
  for (int i = 1; RegValueExists(Key, LegacyChunkName(Name, i)); ++i)
    if (!plat::KeyDeleteValue(Key, LegacyChunkName(Name, i))) ok = false;
  return ok;
}

bool RegDeleteValueInKey(TRegKey Root, std::u16string_view Path, std::u16string_view Name) {
  if (Path.empty()) return false;
  TKey k;
  if (!OpenRegKeyRW(Root, Path, k.Key)) {
    // Tells a missing key from one that may not be written: if it opens for reading, the value
    // could not be deleted and the result is false.
    TKey r;
    return !r.OpenRead(Root, Path); // missing: nothing to delete
  }
  return RegDeleteValueWithChunks(k.Key, Name);
}

// ---- Enumerating ----

void EnumRegValues(TRegKey Root, std::u16string_view SubKey, const TRegValueRoutine& Routine,
                   uint32_t MaxDataSize, std::u16string& FoundName) {
  // Stays empty unless Routine returns true, which ends the walk with the name it was shown.
  FoundName.clear();
  TKey k;
  if (!k.OpenRead(Root, SubKey)) return;
  // Values are taken by index, so Routine should not add or delete values of this key: those not
  // yet seen may move to other indexes.
  for (uint32_t index = 0;; ++index) {
    std::u16string name;
    plat::TRegValue v;
    if (plat::KeyEnumValue(k.Key, index, 2048, MaxDataSize, name, v) != plat::TRegEnum::Ok) return;
    // The record's data pointer leads into v, which lasts for this turn only; Routine must copy
    // what it wants to keep.
    TRegValueRec rec{name, v.Type, v.Data.data(), static_cast<uint32_t>(v.Data.size())};
    std::u16string base, rest;
    if (SplitChunkName(name, base, rest)) {
      // A header is shown under the name of the value it belongs to, but with its own type and
      // bytes, not the data joined from the chunks.
      if (rest == u"_hdr")
        rec.regName = base;
      else if (IsListedChunk(k.Key, base, rest))
        continue;
    }
    if (Routine && Routine(rec)) {
      FoundName = rec.regName;
      return;
    }
  }
}

// ---- Under the company key ----

bool MakerRegReadString(std::u16string_view SubKey, std::u16string_view Name,
                        std::u16string& Value) {
  // An empty SubKey means the company key itself, here and in the routines below, since
  // MakerRegKey then adds nothing.
  return RegReadStr(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
std::u16string MakerRegReadStringDef(std::u16string_view SubKey, std::u16string_view Name,
                                     std::u16string_view Default) {
  return RegReadStrDef(KeyCurrentUser, MakerRegKey(SubKey), Name, Default);
}
bool MakerRegWriteString(std::u16string_view SubKey, std::u16string_view Name,
                         std::u16string_view Value) {
  return RegWriteStr(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
bool MakerRegReadInt(std::u16string_view SubKey, std::u16string_view Name, int32_t& Value) {
  return RegReadInt(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
int32_t MakerRegReadIntDef(std::u16string_view SubKey, std::u16string_view Name, int32_t Default) {
  return RegReadIntDef(KeyCurrentUser, MakerRegKey(SubKey), Name, Default);
}
int32_t MakerRegReadIntegerDef(std::u16string_view SubKey, std::u16string_view Name,
                               int32_t Default) {
  return MakerRegReadIntDef(SubKey, Name, Default);
}
bool MakerRegWriteInt(std::u16string_view SubKey, std::u16string_view Name, int32_t Value) {
  return RegWriteInt(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
bool MakerRegWriteInteger(std::u16string_view SubKey, std::u16string_view Name, int32_t Value) {
  return MakerRegWriteInt(SubKey, Name, Value);
}
bool MakerRegReadBool(std::u16string_view SubKey, std::u16string_view Name, bool& Value) {
  return RegReadBool(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
bool MakerRegReadBoolDef(std::u16string_view SubKey, std::u16string_view Name, bool Default) {
  return RegReadBoolDef(KeyCurrentUser, MakerRegKey(SubKey), Name, Default);
}
bool MakerRegWriteBool(std::u16string_view SubKey, std::u16string_view Name, bool Value) {
  return RegWriteBool(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
bool MakerRegReadPoint(std::u16string_view SubKey, std::u16string_view Name, TPoint& Value) {
  return RegReadPoint(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
bool MakerRegWritePoint(std::u16string_view SubKey, std::u16string_view Name, const TPoint& Value) {
  return RegWritePoint(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
bool MakerRegReadRect(std::u16string_view SubKey, std::u16string_view Name, TRect& Value) {
  return RegReadRect(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
bool MakerRegWriteRect(std::u16string_view SubKey, std::u16string_view Name, const TRect& Value) {
  return RegWriteRect(KeyCurrentUser, MakerRegKey(SubKey), Name, Value);
}
bool MakerRegReadEnum(std::u16string_view SubKey, std::u16string_view Name, int Size, void* Value) {
  return RegReadEnum(KeyCurrentUser, MakerRegKey(SubKey), Name, Size, Value);
}
bool MakerRegWriteEnum(std::u16string_view SubKey, std::u16string_view Name, int Size,
                       const void* Value) {
  return RegWriteEnum(KeyCurrentUser, MakerRegKey(SubKey), Name, Size, Value);
}
bool MakerRegReadBinary(std::u16string_view SubKey, std::u16string_view Name,
                        std::vector<uint8_t>& Data) {
  return RegReadBinary(KeyCurrentUser, MakerRegKey(SubKey), Name, Data);
}
bool MakerRegWriteBinary(std::u16string_view SubKey, std::u16string_view Name, const void* Data,
                         size_t Count) {
  return RegWriteBinary(KeyCurrentUser, MakerRegKey(SubKey), Name, Data, Count);
}
bool MakerRegDeleteValue(std::u16string_view SubKey, std::u16string_view Name) {
  // MakerRegKey never returns an empty path, so the refusal of one in RegDeleteValueInKey does not
  // apply here.
  return RegDeleteValueInKey(KeyCurrentUser, MakerRegKey(SubKey), Name);
}

// ---- Settings with an INI file behind them ----

std::u16string IniMirrorPath(std::u16string_view Section, std::u16string_view FileName) {
  // Keeps the bare file name without its last extension: "C:\Dir\Prog.ini" with section "View"
  // gives "Prog\View", and "a.b.ini" keeps "a.b".
  size_t slash = FileName.find_last_of(u"\\/:");
  std::u16string_view name = slash == FileName.npos ? FileName : FileName.substr(slash + 1);
  size_t dot = name.rfind(u'.');
  if (dot != name.npos) name = name.substr(0, dot);
  return Concat(name, Concat(u"\\", Section));
}

std::u16string ReadSettingStr(std::u16string_view Section, std::u16string_view Key,
                              std::u16string_view Default, bool UseIni,
                              std::u16string_view FileName) {
  std::u16string v;
  // A string that exists in the registry wins even when it is empty; the file is not opened then.
  if (RegReadStr(KeyCurrentUser, MakerRegKey(IniMirrorPath(Section, FileName)), Key, v)) return v;
  if (UseIni) {
    std::string bytes;
    // The file is read and parsed anew for each call that gets this far, so a change to it is seen
    // at once.
    if (plat::ReadFileBytes(FileName, bytes) &&
        plat::TIniText(plat::DecodeSettingsText(bytes)).Find(Section, Key, v))
      return v;
  }
  return std::u16string(Default);
}

int32_t ReadSettingStr(std::u16string_view Section, std::u16string_view Key,
                       std::u16string_view Default, bool UseIni, std::u16string_view FileName,
                       int32_t BufferSize, char16_t* Buffer) {
  if (!Buffer || BufferSize < 1) return 0;
  std::u16string v = ReadSettingStr(Section, Key, Default, UseIni, FileName);
  // BufferSize includes the terminator: with 5, "Window" is cut to "Wind" and the result is 4. The
  // result counts what was copied, not the full length.
  size_t n = std::min(v.size(), size_t(BufferSize - 1));
  std::copy(v.begin(), v.begin() + n, Buffer);
  Buffer[n] = u'\0';
  return static_cast<int32_t>(n);
}

int32_t ReadSettingInt(std::u16string_view Section, std::u16string_view Key, int32_t Default,
                       bool UseIni, std::u16string_view FileName) {
  int32_t v = Default;
  // A registry value that is no valid number counts as missing, so the INI file or Default still
  // gets its turn.
  if (RegReadInt(KeyCurrentUser, MakerRegKey(IniMirrorPath(Section, FileName)), Key, v)) return v;
  if (UseIni) return plat::ProfileReadInt(FileName, Section, Key, Default);
  return Default;
}
