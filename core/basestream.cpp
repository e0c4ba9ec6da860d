/*
 * Implements a binary stream wrapper with a sticky error status and the codecs built on it:
 * numbers, strings, arrays, text lines, enumerations and sets. Typed readers and writers go down
 * to Read and Write, which pass the bytes to the inner stream: another TBaseStream, whose status
 * is then copied, or a plain one, whose exceptions and short transfers become a status. Once the
 * status is set, transfers do nothing or yield zeros until Reset, so callers can make several
 * reads and test Valid once. Counted readers compare the stored count with the bytes left before
 * they allocate. Text encodings, shared or owned by the stream, serve the W line methods.
 */
#include "core/basestream.h"

#include <cmath>
#include <limits>

#include "core/memstreams.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "platform/codepage.h"
#include "platform/unicode.h"

namespace {

// Caps the buffers of CopyFromStream and IsEqualTo, which work through longer data in pieces of
// this size.
constexpr int32_t kBlock = 65536;

// Longest run read at once by the counted readers; what a stream really holds bounds
// the text, not the stored count.
constexpr int64_t kReadPiece = 1 << 20;

// Put and Get find an entry by Id. Id 0 in the stream stands for a null object, so no entry may
// use it.
struct TStreamTypeEntry {
  uint16_t Id;
  TBaseObject* (*Load)(TBaseStream& S);
  void (*Store)(const TBaseObject* Obj, TBaseStream& S);
};
// No type registers itself; the list stays empty.
const std::vector<TStreamTypeEntry>& StreamTypes() {
  static const std::vector<TStreamTypeEntry> types;
  return types;
}

// UTF-8 decoding that leaves out an incomplete sequence at the end.
std::u16string DecodeUtf8Whole(std::string_view B) {
  std::u16string r;
  size_t i = 0;
  while (i < B.size()) {
    uint8_t c = static_cast<uint8_t>(B[i]);
    // The lead byte gives the sequence length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3, 0xF0
    // gives 4. A stray continuation byte such as 0x80 gives 0 and becomes one U+FFFD.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0) {
      r.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A cut sequence is dropped only when the bytes after its lead are all continuation bytes, as
    // in E2 82 at the end; ReadTextW relies on this to notice that more bytes are needed. E2 41 is
    // malformed rather than cut, so it goes on to the converter.
    if (i + n > B.size()) {
      bool prefix = true;
      for (size_t k = i + 1; k < B.size(); ++k)
        if ((static_cast<uint8_t>(B[k]) & 0xC0) != 0x80) prefix = false;
      if (prefix) break;
    }
    std::u16string part = plat::Utf8ToUtf16(B.substr(i, std::min(n, B.size() - i)));
    r += part;
    i += std::min(n, B.size() - i);
  }
  return r;
}

} // namespace

// ---- Text encodings ----

std::string TTextEncoding::GetBytes(std::u16string_view S) const {
  switch (FKind) {
  case TKind::Utf8:
    return plat::Utf16ToUtf8(S);
  case TKind::Utf16LE:
  case TKind::Utf16BE: {
    std::string r;
    r.reserve(S.size() * 2);
    for (char16_t c : S) {
      char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
      if (FKind == TKind::Utf16LE) {
        r.push_back(lo);
        r.push_back(hi);
      } else {
        r.push_back(hi);
        r.push_back(lo);
      }
    }
    return r;
  }
  case TKind::Ansi:
    return plat::WideToAnsi(S);
  }
  return {};
}

std::u16string TTextEncoding::GetString(std::string_view Bytes) const {
  switch (FKind) {
  case TKind::Utf8:
    return DecodeUtf8Whole(Bytes);
  case TKind::Utf16LE:
  case TKind::Utf16BE: {
    std::u16string r;
    // The bound on i + 1 leaves out an odd last byte instead of reading past the end.
    for (size_t i = 0; i + 1 < Bytes.size(); i += 2) {
      uint8_t a = static_cast<uint8_t>(Bytes[i]), b = static_cast<uint8_t>(Bytes[i + 1]);
      r.push_back(static_cast<char16_t>(FKind == TKind::Utf16LE ? a | (b << 8) : (a << 8) | b));
    }
    return r;
  }
  case TKind::Ansi:
    return plat::AnsiToWide(Bytes);
  }
  return {};
}

std::string TTextEncoding::Preamble() const {
  switch (FKind) {
  case TKind::Utf8:
    return "\xEF\xBB\xBF";
  case TKind::Utf16LE:
    return "\xFF\xFE";
  case TKind::Utf16BE:
    return "\xFE\xFF";
  case TKind::Ansi:
    return {};
  }
  return {};
}

TTextEncoding* TTextEncoding::UTF8() {
  // Built on first use and shared by all streams. IsStandard knows it by its address, which is
  // what keeps a stream from deleting it.
  static TTextEncoding e(TKind::Utf8);
  return &e;
}
TTextEncoding* TTextEncoding::Unicode() {
  static TTextEncoding e(TKind::Utf16LE);
  return &e;
}
TTextEncoding* TTextEncoding::BigEndianUnicode() {
  static TTextEncoding e(TKind::Utf16BE);
  return &e;
}
TTextEncoding* TTextEncoding::Default() {
  static TTextEncoding e(TKind::Ansi);
  return &e;
}
bool TTextEncoding::IsStandard() const {
  // Compares addresses, not kinds: an encoding created separately as UTF-8 is not standard, and
  // the stream holding it will delete it.
  return this == UTF8() || this == Unicode() || this == BigEndianUnicode() || this == Default();
}

// ---- Real48 ----

TReal48 DoubleToReal48(double V) {
  TReal48 r;
  // NaN has no form in this format and gives the same result as zero, whereas infinity throws.
  if (V == 0 || std::isnan(V)) return r;
  if (std::isinf(V)) throw EOverflow(u"Floating point overflow");
  int k;
  double m = std::frexp(std::fabs(V), &k); // |V| = m * 2^k, m in [0.5, 1)
  // The format stores (1 + f / 2^39) * 2^(e - 129). Since |V| is 2m * 2^(k - 1), e is k + 128. For
  // -2.5, m is 0.625 and k is 2, so e is 130, f is 0.25 * 2^39 = 2^37, and the last byte becomes
  // 0x20 with the sign bit, 0xA0.
  int e = k + 128;
  double frac = std::nearbyint((2 * m - 1) * 549755813888.0); // 2^39
  uint64_t f = static_cast<uint64_t>(frac);
  // Rounding can carry the fraction up to a full 1.0, which has no 39-bit form; the value is then
  // the next power of two. This has to come before the range checks, as the carry can push e past
  // 255.
  if (f >= (uint64_t(1) << 39)) {
    f = 0;
    ++e;
  }
  // Exponent byte 0 is reserved for zero, so values too small for the format collapse to it
  // without an error.
  if (e <= 0) return r;
  if (e > 255) throw EOverflow(u"Floating point overflow");
  r.Bytes[0] = static_cast<uint8_t>(e);
  for (int i = 0; i < 5; ++i) r.Bytes[1 + i] = static_cast<uint8_t>(f >> (8 * i));
  // f has 39 bits, so the top bit of the last byte is still free for the sign.
  if (V < 0) r.Bytes[5] |= 0x80;
  return r;
}

double Real48ToDouble(const TReal48& R) {
  // A zero exponent byte means zero whatever the other five bytes hold.
  if (R.Bytes[0] == 0) return 0;
  uint64_t f = 0;
  for (int i = 0; i < 5; ++i) f |= uint64_t(R.Bytes[1 + i]) << (8 * i);
  bool neg = (f >> 39) & 1;
  f &= (uint64_t(1) << 39) - 1;
  // Scaling f by 2^-39 restores the fraction, and the implied leading 1 is added back. Exponent
  // 130 with f = 2^37 gives 1.25 * 2^1 = 2.5.
  double v = std::ldexp(1.0 + std::ldexp(static_cast<double>(f), -39), R.Bytes[0] - 129);
  return neg ? -v : v;
}

// ---- Notification ----

void TStreamNotificator::HandleNotification(TComponent* AComponent, TOperation Operation) {
  // The stream's own HandleNotification calls back into this object, so without the flag the two
  // would call each other endlessly.
  if (FInNotification) return;
  FInNotification = true;
  // The guard clears the flag on an exception too; otherwise one throwing handler would silence
  // later notifications.
  struct TGuard {
    bool& F;
    ~TGuard() { F = false; }
  } guard{FInNotification};
  TBaseObject::HandleNotification(AComponent, Operation);
  if (FStrm) FStrm->HandleNotification(AComponent, Operation);
}

void TBaseObject::FreeNotification(TBaseStream* AObj) {
  if (AObj) AsNotifiable()->FreeNotification(AObj->AsNotifiable());
}

void TBaseObject::RemoveFreeNotification(TBaseStream* AObj) {
  if (AObj && HasNotifiable()) AsNotifiable()->RemoveFreeNotification(AObj->AsNotifiable());
}

// ---- Construction ----

TBaseStream::TBaseStream(TStream* AStream, bool Owns) : FStream(AStream), FShouldFreeStream(Owns) {
  // The dynamic_cast result is kept in FIsBaseStream, which is what allows the plain static_casts
  // of FStream elsewhere. A wrapper around a stream that has already failed starts out failed as
  // well.
  if (auto* bs = dynamic_cast<TBaseStream*>(AStream)) {
    FIsBaseStream = true;
    FStatus = bs->FStatus;
    FErrorCode = bs->FErrorCode;
  }
}

TBaseStream::~TBaseStream() {
  if (FShouldFreeStream) delete FStream;
  // The stream owns a custom encoding, while the four shared ones must outlive it.
  if (fTextEncoding && !fTextEncoding->IsStandard()) delete fTextEncoding;
}

void TBaseStream::SetInnerStream(TStream* AStream, bool Owns) {
  // The old stream is released first, so AStream must not be the one already owned here. The
  // status is left as it was: an earlier error lasts until Reset.
  ReleaseInnerStream();
  FStream = AStream;
  FShouldFreeStream = Owns;
  FIsBaseStream = dynamic_cast<TBaseStream*>(AStream) != nullptr;
}

void TBaseStream::ReleaseInnerStream() {
  if (FShouldFreeStream) delete FStream;
  FStream = nullptr;
  FShouldFreeStream = false;
  FIsBaseStream = false;
}

TStreamNotificator* TBaseStream::NotifyObj() {
  // Created on first use. The removal methods below test FNotifyObj directly, so that removing
  // from a stream that never had a notifier does not create one.
  if (!FNotifyObj) FNotifyObj = std::make_unique<TStreamNotificator>(this);
  return FNotifyObj.get();
}

void TBaseStream::HandleNotification(TComponent* AComponent, TOperation Operation) {
  // Goes through the notificator even when called on the stream, so that its reentrancy flag
  // covers both entry points.
  NotifyObj()->HandleNotification(AComponent, Operation);
}

void TBaseStream::RemoveFreeNotification(TComponent* AComponent) {
  if (FNotifyObj) FNotifyObj->RemoveFreeNotification(AComponent);
}
void TBaseStream::RemoveFreeNotification(TBaseObject* AObj) {
  if (FNotifyObj && AObj) FNotifyObj->RemoveFreeNotification(AObj);
}
void TBaseStream::RemoveFreeNotification(const TNotifyMethod& Method) {
  if (FNotifyObj) FNotifyObj->RemoveFreeNotification(Method);
}
bool TBaseStream::IsObjectNotifier(const TComponent* Comp) const {
  return FNotifyObj && TBaseObject::IsObjectNotifier(FNotifyObj.get(), Comp);
}

TTextEncoding* TBaseStream::TextEncoding() const {
  return fTextEncoding ? fTextEncoding : TTextEncoding::UTF8();
}

void TBaseStream::SetTextEncoding(TTextEncoding* AEncoding) {
  // Without this test, setting the current custom encoding again would delete it and keep the dead
  // pointer. Passing null brings back the UTF-8 default of TextEncoding.
  if (AEncoding == fTextEncoding) return;
  if (fTextEncoding && !fTextEncoding->IsStandard()) delete fTextEncoding;
  fTextEncoding = AEncoding;
}

// ---- Errors ----

void TBaseStream::Error(int32_t ErrStatus, int32_t ErrCode) {
  // The status is stored before the throw, so a handler that catches the exception still finds the
  // stream marked as failed. Statuses at or below EsAlwaysRaise throw even when FExceptOnError is
  // off.
  FStatus = ErrStatus;
  FErrorCode = ErrCode;
  if (FExceptOnError || ErrStatus <= EsAlwaysRaise) throw EBaseStream(this, ErrStatus, ErrCode);
}

bool TBaseStream::CheckInner() {
  if (FStream) return true;
  // Reports the missing stream only when no error is recorded yet, so the first cause is kept.
  if (FStatus == 0) Error(EsNoInnerStream, 0);
  return false;
}

void TBaseStream::CopyInnerStatus() {
  auto* bs = static_cast<TBaseStream*>(FStream);
  // Goes through Error rather than plain assignment, so this wrapper's own FExceptOnError decides
  // whether it throws. Call it only when FIsBaseStream is set, as the cast above is unchecked.
  if (bs->FStatus != 0) Error(bs->FStatus, bs->FErrorCode);
}

// ---- Platform stream operations ----

int64_t TBaseStream::SeekFrom(int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
  case TSeekOrigin::soBeginning:
    Seek(Offset);
    return GetPos();
  case TSeekOrigin::soCurrent: {
    int64_t pos = GetPos();
    // A zero offset merely asks for the position and does no seek; -1 marks a failed query and is
    // passed on.
    if (pos != -1 && Offset != 0) {
      Seek(pos + Offset);
      return GetPos();
    }
    return pos;
  }
  case TSeekOrigin::soEnd: {
    int64_t size = GetSize();
    if (size == -1) return -1;
    // Offset counts from the end, so a position inside the data needs a negative one: -4 in a
    // 10-byte stream gives 6.
    Seek(size + Offset);
    return GetPos();
  }
  }
  return -1;
}

int32_t TBaseStream::Seek32(int32_t Offset, uint16_t Origin) {
  if (Origin > 2) return -1;
  int64_t pos = SeekFrom(Offset, static_cast<TSeekOrigin>(Origin));
  // Positions from 2^31 on do not fit the signed result. The seek itself has already happened by
  // then; only the answer is refused.
  if (pos >= 0x80000000LL) {
    Error(EsOver2GB, 0);
    return -1;
  }
  return static_cast<int32_t>(pos);
}

void TBaseStream::SetSize(int64_t NewSize) {
  if (GetSize() == NewSize) return;
  int64_t pos = GetPos();
  // Truncate cuts or extends at the current position, so the stream has to be moved to NewSize
  // first and back afterwards.
  Seek(NewSize);
  Truncate();
  Seek(pos);
}

int32_t TBaseStream::DoRead(void* Buffer, int32_t Count) {
  if (FStatus != 0 || Count <= 0) return 0;
  int64_t size = GetSize(), pos = GetPos();
  // GetSize and GetPos can themselves set the status, and their -1 answers must not enter the
  // arithmetic below.
  if (FStatus != 0) return 0;
  if (pos > size) {
    Error(EsBadFileSize, -1);
    return 0;
  }
  // Read treats a short transfer as an error, while callers of the platform interface expect a
  // partial count, so the request is clipped first: size 10, position 7 and Count 8 read 3 bytes.
  int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, size - pos));
  Read(Buffer, n);
  return FStatus == 0 ? n : 0;
}

int32_t TBaseStream::DoWrite(const void* Buffer, int32_t Count) {
  Write(Buffer, Count);
  return FStatus == 0 ? Count : 0;
}

// ---- Storage of the wrapper ----

void TBaseStream::Read(void* Buffer, int32_t Count) {
  if (Count == 0) return;
  if (Count < 0) {
    if (FStatus == 0) Error(EsReadBeyondEnd, Count);
    return;
  }
  if (FStatus != 0 || !CheckInner()) {
    // The buffer is filled with zeros on failure, so the typed readers return zeros instead of
    // uninitialised memory.
    std::memset(Buffer, 0, static_cast<size_t>(Count));
    return;
  }
  if (FIsBaseStream) {
    static_cast<TBaseStream*>(FStream)->Read(Buffer, Count);
    CopyInnerStatus();
    return;
  }
  int32_t n;
  try {
    n = FStream->ReadSome(Buffer, Count);
  } catch (...) {
    // Exceptions of a plain stream end here: -1 can never equal Count, so a throw and a short read
    // meet in the same error branch.
    n = -1;
  }
  if (n != Count) {
    // Also wipes the part that did arrive, so a caller never sees half a value.
    std::memset(Buffer, 0, static_cast<size_t>(Count));
    Error(EsReadBeyondEnd, Count);
  }
}

void TBaseStream::Write(const void* Buffer, int32_t Count) {
  if (FStatus != 0 || !CheckInner() || Count == 0) return;
  if (Count < 0) {
    Error(EsCannotExpand, Count);
    return;
  }
  if (FIsBaseStream) {
    static_cast<TBaseStream*>(FStream)->Write(Buffer, Count);
    CopyInnerStatus();
    return;
  }
  int32_t n;
  try {
    n = FStream->WriteSome(Buffer, Count);
  } catch (...) {
    n = -1;
  }
  if (n != Count) Error(EsCannotExpand, Count);
}

void TBaseStream::Seek(int64_t Pos) {
  if (FStatus != 0 || !CheckInner()) return;
  if (FIsBaseStream) {
    static_cast<TBaseStream*>(FStream)->Seek(Pos);
    CopyInnerStatus();
    return;
  }
  int64_t r;
  try {
    r = FStream->SeekFrom(Pos, TSeekOrigin::soBeginning);
  } catch (...) {
    r = -1;
  }
  // A plain stream that clamps the position instead of failing is caught by this comparison.
  if (r != Pos) Error(EsAccess, -1);
}

void TBaseStream::Truncate() {
  if (FStatus != 0 || !CheckInner()) return;
  if (FIsBaseStream) {
    static_cast<TBaseStream*>(FStream)->Truncate();
    CopyInnerStatus();
    return;
  }
  bool ok;
  try {
    int64_t pos = FStream->Position();
    FStream->SetStreamSize(pos);
    // The size is read back because a stream may ignore the request without throwing.
    ok = FStream->StreamSize() == pos;
  } catch (...) {
    ok = false;
  }
  if (!ok) Error(EsCannotExpand, 0);
}

// A size or position of the inner stream: through its own status when it is one of ours,
// else -1 with the access error when the plain stream fails or answers a negative value.
template <class FromBase, class FromPlain>
int64_t TBaseStream::AskInner(FromBase&& Base, FromPlain&& Plain) {
  // Returning -1 on any failure lets callers such as BytesLeft tell an unknown size from an empty
  // stream.
  if (FStatus != 0 || !CheckInner()) return -1;
  if (FIsBaseStream) {
    int64_t r = Base(*static_cast<TBaseStream*>(FStream));
    CopyInnerStatus();
    return FStatus == 0 ? r : -1;
  }
  int64_t r;
  try {
    r = Plain(*FStream);
  } catch (...) {
    r = -1;
  }
  if (r < 0) {
    Error(EsAccess, -1);
    return -1;
  }
  return r;
}

int64_t TBaseStream::GetSize() {
  return AskInner([](TBaseStream& B) { return B.GetSize(); },
                  [](auto& P) { return P.StreamSize(); });
}

int64_t TBaseStream::GetPos() {
  return AskInner([](TBaseStream& B) { return B.GetPos(); }, [](auto& P) { return P.Position(); });
}

void TBaseStream::Flush() {
  // Only another TBaseStream is flushed; for a plain inner stream this does nothing.
  if (FIsBaseStream && FStatus == 0) {
    static_cast<TBaseStream*>(FStream)->Flush();
    CopyInnerStatus();
  }
}

void TBaseStream::Reset() {
  // Remembered before the status is cleared, because only a stream that had failed is rewound.
  // Callers that need their old position must seek to it after Reset, as CheckSignature does.
  bool wasInvalid = FStatus != 0;
  FStatus = 0;
  if (FIsBaseStream) static_cast<TBaseStream*>(FStream)->Reset();
  if (wasInvalid) Seek(0);
}

int32_t TBaseStream::GetFTime() {
  if (FStatus != 0 || !CheckInner()) return -1;
  if (FIsBaseStream) {
    int32_t r = static_cast<TBaseStream*>(FStream)->GetFTime();
    CopyInnerStatus();
    return FStatus == 0 ? r : -1;
  }
  // A plain stream carries no file time, which is answered with 0; -1 is kept for errors.
  return 0;
}

bool TBaseStream::GetWriteTime(uint64_t& FileTime) {
  if (FStatus != 0 || !CheckInner()) return false;
  if (FIsBaseStream) {
    bool r = static_cast<TBaseStream*>(FStream)->GetWriteTime(FileTime);
    CopyInnerStatus();
    return FStatus == 0 && r;
  }
  return false;
}

std::u16string TBaseStream::GetFName() {
  if (FStatus != 0 || !CheckInner()) return {};
  if (FIsBaseStream) {
    std::u16string r = static_cast<TBaseStream*>(FStream)->GetFName();
    CopyInnerStatus();
    return FStatus == 0 ? r : std::u16string();
  }
  return {};
}

bool TBaseStream::CopyFromStream(TBaseStream& Src, int64_t Size) {
  // Copies from the current position of the source to the current position here. A request of
  // 150000 bytes runs as 65536, 65536 and 18928; when a block fails, the earlier ones stay
  // written.
  if (Size <= 0) return true;
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(Size, kBlock)));
  while (Size > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(Size, kBlock));
    Src.Read(buf.data(), n);
    if (!Src.Valid()) return false;
    Write(buf.data(), n);
    if (!Valid()) return false;
    Size -= n;
  }
  return true;
}

// ---- Convenience ----

bool TBaseStream::EOf() { return GetPos() >= GetSize(); }

void TBaseStream::Clear() {
  Seek(0);
  Truncate();
}

void TBaseStream::SeekCur(int64_t Offset) { Seek(GetPos() + Offset); }

std::unique_ptr<TBaseStream> TBaseStream::Clone() {
  auto s = OpenDuplicate();
  // OpenDuplicate may give null. Otherwise the duplicate is moved to the same position as this
  // stream.
  if (s) s->Seek(GetPos());
  return s;
}

std::unique_ptr<TMemStream> TBaseStream::CreateCopyStream() {
  // GetSize answers -1 on failure, which must not reach the memory stream as a size.
  int64_t size = std::max<int64_t>(GetSize(), 0);
  return std::make_unique<TMemStream>(size);
}

std::unique_ptr<TBaseStream> TBaseStream::CreateCopy() {
  // The copy covers the whole stream whatever the current position, and this stream returns to
  // that position afterwards. The copy is rewound so that it can be read from the start.
  int64_t pos = GetPos();
  Seek(0);
  auto copy = CreateCopyStream();
  copy->CopyFromStream(*this, GetSize());
  Seek(pos);
  copy->Seek(0);
  return copy;
}

int64_t TBaseStream::CopyFrom(TBaseStream& Source, int64_t Count) {
  // A zero Count means the whole source from its beginning; any other Count starts at the source's
  // current position.
  if (Count == 0) {
    Source.Seek(0);
    Count = Source.GetSize();
  }
  // A copy that breaks off midway reports 0, not the number of bytes already written.
  return CopyFromStream(Source, Count) ? Count : 0;
}

bool TBaseStream::IsEqualTo(TBaseStream* Source) {
  // Only the data after the two current positions is compared, and the comparison moves both
  // streams. Different remaining lengths settle the answer without reading.
  int64_t rest = GetSize() - GetPos();
  if (rest < 0 || !Source) return false;
  int64_t srest = Source->GetSize() - Source->GetPos();
  if (srest != rest) return false;
  if (rest == 0) return true;
  std::vector<uint8_t> a(static_cast<size_t>(std::min<int64_t>(rest, kBlock)));
  std::vector<uint8_t> b(a.size());
  while (rest > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(rest, kBlock));
    Read(a.data(), n);
    Source->Read(b.data(), n);
    if (std::memcmp(a.data(), b.data(), static_cast<size_t>(n)) != 0) return false;
    rest -= n;
  }
  return true;
}

void TBaseStream::WriteZeroes(int64_t Count) {
  if (Count <= 0) return;
  std::vector<uint8_t> zeros(static_cast<size_t>(std::min<int64_t>(Count, 32768)));
  while (Count > 0 && Valid()) {
    // The buffer is never modified, so the same zeros serve for each piece of at most 32768 bytes.
    int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, 32768));
    Write(zeros.data(), n);
    Count -= n;
  }
}

void TBaseStream::ReadReversed(void* Buffer, int32_t Count) {
  Read(Buffer, Count);
  if (Count > 0) std::reverse(static_cast<uint8_t*>(Buffer), static_cast<uint8_t*>(Buffer) + Count);
}

void TBaseStream::WriteReversed(const void* Buffer, int32_t Count) {
  if (Count <= 0) {
    Error(EsCannotExpand, Count);
    return;
  }
  // Buffer is const, so the bytes are reversed in a copy.
  std::vector<uint8_t> b(static_cast<const uint8_t*>(Buffer),
                         static_cast<const uint8_t*>(Buffer) + Count);
  std::reverse(b.begin(), b.end());
  Write(b.data(), Count);
}

void TBaseStream::WriteSignature(std::string_view Sign) {
  // Stored as a length byte followed by the text: "ABC" takes 4 bytes, 03 41 42 43. CheckSignature
  // depends on this form.
  WriteOldStringA(Sign, static_cast<int32_t>(Sign.size()));
}

bool TBaseStream::CheckSignature(std::string_view Sign) {
  int64_t start = GetPos();
  bool match = false;
  try {
    // Foreign data can fail in two ways, with an exception or with a set status, depending on
    // FExceptOnError. Both count as no match.
    match = ReadOldStringA(static_cast<int32_t>(Sign.size())) == Sign && Valid();
  } catch (const std::exception&) {
    match = false;
  }
  if (match) return true;
  // Seek does nothing while the status is set, so the error has to be cleared before the position
  // is restored. After a mismatch the caller can thus try another signature at the same place.
  if (!Valid()) Reset();
  Seek(start);
  return false;
}

// ---- Objects ----

void TBaseStream::Put(const TBaseObject* Obj) {
  if (!Obj) {
    // A null object is a legal value, written as id 0, which Get turns back into null.
    WriteWord(0);
    return;
  }
  uint16_t id = Obj->GetStreamTypeID();
  for (const auto& e : StreamTypes())
    if (e.Id == id) {
      WriteWord(id);
      e.Store(Obj, *this);
      return;
    }
  Error(EsPutUnregistered, 1);
}

TBaseObject* TBaseStream::Get() {
  uint16_t id = ReadWord();
  if (id == 0) return nullptr;
  for (const auto& e : StreamTypes())
    if (e.Id == id) return e.Load(*this);
  Error(EsGetUnregistered, 1);
  return nullptr;
}

// ---- Typed values ----

void TBaseStream::WriteExtended(TExtended V) {
  // Builds the 80-bit extended layout byte by byte: a 64-bit mantissa with an explicit leading 1,
  // low byte first, then 15 exponent bits biased by 16383 with the sign on top. The stored form
  // thus does not depend on how TExtended is represented.
  uint8_t b[10] = {};
  if (std::isnan(V)) {
    b[7] = 0xC0;
    b[8] = 0xFF;
    b[9] = 0x7F;
  } else if (std::isinf(V)) {
    b[7] = 0x80;
    b[8] = 0xFF;
    b[9] = V < 0 ? 0xFF : 0x7F;
  } else if (V != 0) {
    int e;
    TExtended m = std::frexp(std::fabs(V), &e); // [0.5, 1)
    // frexp gives a mantissa below 1 while the format wants one from 1 to 2, hence e - 1. For 1.0,
    // m is 0.5 and e is 1, so biased is 16383 (bytes FF 3F) and the mantissa is 2^63.
    int biased = e - 1 + 16383;
    uint64_t mant;
    if (biased <= 0) { // denormal
      // Denormals share the scale 2^-16445, so the mantissa is |V| * 2^16445 and the leading bit
      // is no longer set.
      mant = static_cast<uint64_t>(std::ldexp(std::fabs(V), 16382 + 63));
      biased = 0;
    } else {
      mant = static_cast<uint64_t>(std::ldexp(m, 64));
    }
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(mant >> (8 * i));
    uint16_t se = static_cast<uint16_t>(biased) | (std::signbit(V) ? 0x8000 : 0);
    b[8] = static_cast<uint8_t>(se);
    b[9] = static_cast<uint8_t>(se >> 8);
  } else if (std::signbit(V)) {
    b[9] = 0x80;
  }
  Write(b, 10);
}

TExtended TBaseStream::ReadExtended() {
  uint8_t b[10];
  Read(b, 10);
  uint64_t mant = 0;
  for (int i = 0; i < 8; ++i) mant |= uint64_t(b[i]) << (8 * i);
  uint16_t se = static_cast<uint16_t>(b[8] | (b[9] << 8));
  bool neg = se & 0x8000;
  int exp = se & 0x7FFF;
  TExtended v;
  if (exp == 0x7FFF) {
    // The shift drops the explicit leading bit, so only the fraction decides between infinity and
    // NaN.
    v = (mant << 1) == 0 ? std::numeric_limits<TExtended>::infinity()
                         : std::numeric_limits<TExtended>::quiet_NaN();
  } else {
    // The mantissa is taken as an integer, hence the extra 63. Stored exponent 0 uses the scale of
    // exponent 1, which is how denormals are defined. For 1.0 this is 2^63 * 2^(16383 - 16446) =
    // 1.
    v = std::ldexp(static_cast<TExtended>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
  }
  return neg ? -v : v;
}

TReal48 TBaseStream::ReadReal() {
  TReal48 r;
  Read(r.Bytes, 6);
  return r;
}

void TBaseStream::WriteReal48(double V) {
  TReal48 r = DoubleToReal48(V);
  Write(r.Bytes, 6);
}

double TBaseStream::ReadReal48() { return Real48ToDouble(ReadReal()); }

void TBaseStream::WriteJavaInt(int32_t V) {
  uint32_t u = static_cast<uint32_t>(V);
  // The highest byte goes first whatever the machine's order: 0x12345678 is written as 12 34 56
  // 78.
  uint8_t b[4] = {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
  Write(b, 4);
}

int32_t TBaseStream::ReadJavaInt() {
  uint8_t b[4];
  Read(b, 4);
  return static_cast<int32_t>(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 |
                              b[3]);
}

// The float travels as its bit pattern in the same byte order, with no numeric conversion.
void TBaseStream::WriteJavaSingle(float V) { WriteJavaInt(std::bit_cast<int32_t>(V)); }
float TBaseStream::ReadJavaSingle() { return std::bit_cast<float>(ReadJavaInt()); }

void TBaseStream::WriteJavaChar(char C) {
  // A character takes two bytes with the high one first, so 'A' is 00 41.
  uint8_t b[2] = {0, static_cast<uint8_t>(C)};
  Write(b, 2);
}

char TBaseStream::ReadJavaChar() {
  uint8_t b[2];
  Read(b, 2);
  // A character above 255 does not fit a char, so it is reported as an error rather than cut to
  // its low byte.
  if (b[0] != 0) {
    Error(EsJavaCharTooBig, b[0] | (b[1] << 8));
    return 0;
  }
  return static_cast<char>(b[1]);
}

void TBaseStream::WriteJavaString(std::string_view S) {
  WriteJavaInt(static_cast<int32_t>(S.size()));
  for (char c : S) WriteJavaChar(c);
}

std::string TBaseStream::ReadJavaString() {
  int32_t n = ReadJavaInt();
  if (n <= 0 || !Valid()) return {};
  int64_t left = BytesLeft();
  // Each character takes two bytes. The count is checked before the loop, in 64 bits because
  // doubling a large n would overflow 32. A negative left means the size is unknown, and the loop
  // then stops at the first failed read.
  if (left >= 0 && int64_t(n) * 2 > left) {
    Error(EsReadBeyondEnd, n);
    return {};
  }
  std::string s;
  for (int32_t i = 0; i < n && Valid(); ++i) s.push_back(ReadJavaChar());
  return Valid() ? s : std::string();
}

void TBaseStream::WriteFileSize(int64_t V) {
  // Both bounds are strict, so 2147483646 takes the 4-byte form and 2147483647 the 8-byte one. The
  // reader goes by the leading size byte alone, so either form reads back.
  bool small = V > -0x7FFFFFFFLL && V < 0x7FFFFFFFLL;
  if (small) {
    WriteByte(4);
    WriteInt32(static_cast<int32_t>(V));
  } else {
    WriteByte(8);
    WriteInt64(V);
  }
}

int64_t TBaseStream::ReadFileSize() {
  uint8_t n = ReadByte();
  if (!Valid()) return 0;
  if (n == 4) return ReadInt32();
  if (n == 8) return ReadInt64();
  Error(EsBadFileSize, n);
  return 0;
}

void TBaseStream::WriteExtendedAsString(TExtended V) {
  // The value passes through double, so any precision beyond that is not stored.
  WriteString(FloatToStrWidth(-1, 8, static_cast<double>(V)));
}

TExtended TBaseStream::ReadExtendedAsString() {
  TExtended v;
  // Text that does not parse gives 0 without setting the status.
  return TryParseExtended(ReadString(), v) ? v : 0;
}

// ---- Strings ----

int64_t TBaseStream::BytesLeft() {
  // -1 means unknown, and callers then skip their bounds check. A position past the end counts as
  // 0 bytes left.
  if (!Valid()) return -1;
  int64_t size = GetSize(), pos = GetPos();
  if (size < 0 || pos < 0) return -1;
  return std::max<int64_t>(size - pos, 0);
}

std::string TBaseStream::ReadCountedBytes(int64_t N, int64_t UnitSize) {
  if (N <= 0 || !Valid()) return {};
  int64_t left = BytesLeft();
  // The whole size is compared with what is left before anything is allocated, so a corrupt count
  // cannot ask for a huge buffer. N counts units, UnitSize the bytes in each.
  if (left >= 0 && N * UnitSize > left) {
    Error(EsReadBeyondEnd, static_cast<int32_t>(N));
    return {};
  }
  std::string s;
  int64_t total = N * UnitSize;
  while (total > 0 && Valid()) {
    // Reading in pieces lets the buffer grow only as data really arrives. A run of 3000000 bytes
    // is read as 1048576, 1048576 and 902848.
    int64_t piece = std::min(total, kReadPiece);
    size_t old = s.size();
    s.resize(old + static_cast<size_t>(piece));
    Read(s.data() + old, static_cast<int32_t>(piece));
    total -= piece;
  }
  return Valid() ? s : std::string();
}

bool TBaseStream::WriteStringA(std::string_view S) {
  // The 16-bit count caps the text at 65535 bytes. A false result tells the caller that the text
  // was cut; WriteEndOfStringA can then store the rest.
  size_t n = std::min<size_t>(S.size(), 65535);
  WriteWord(static_cast<uint16_t>(n));
  Write(S.data(), static_cast<int32_t>(n));
  return S.size() < 65536;
}

std::string TBaseStream::ReadStringA() { return ReadCountedBytes(ReadWord()); }

bool TBaseStream::WriteString(std::u16string_view S) { return WriteStringA(plat::WideToAnsi(S)); }
std::u16string TBaseStream::ReadString() { return plat::AnsiToWide(ReadStringA()); }

void TBaseStream::WriteEndOfStringA(std::string_view S) {
  // Takes the same full text as WriteStringA and writes what that call had to leave out. For 70000
  // bytes the first call stores 65535 and this one a count of 4465 with the remaining bytes. A
  // text that fitted stores just a zero count, which ReadEndOfStringA expects.
  if (S.size() < 65536) {
    WriteInt32(0);
    return;
  }
  WriteInt32(static_cast<int32_t>(S.size() - 65535));
  Write(S.data() + 65535, static_cast<int32_t>(S.size() - 65535));
}

std::string TBaseStream::ReadEndOfStringA(std::string_view Beginning) {
  int32_t c = ReadInt32();
  std::string r(Beginning);
  if (!Valid()) return r;
  int64_t left = BytesLeft();
  // On any failure the beginning is handed back unchanged, so the caller keeps what it had already
  // read.
  if (left >= 0 && c > left) {
    Error(EsStringBeyondEnd, c);
    return r;
  }
  if (c <= 0) return r;
  std::string rest = ReadCountedBytes(c);
  if (Valid()) r += rest;
  return r;
}

void TBaseStream::WriteEndOfString(std::u16string_view S) {
  WriteEndOfStringA(plat::WideToAnsi(S));
}

std::u16string TBaseStream::ReadEndOfString(std::u16string_view Beginning) {
  std::u16string r(Beginning);
  // Only the tail is read and converted, since Beginning is already wide text.
  std::string rest = ReadEndOfStringA({});
  return r + plat::AnsiToWide(rest);
}

bool TBaseStream::WriteShortStringA(std::string_view S) {
  // Same scheme as WriteStringA with a one-byte count, so at most 255 bytes are kept and false
  // reports a cut.
  size_t n = std::min<size_t>(S.size(), 255);
  WriteByte(static_cast<uint8_t>(n));
  Write(S.data(), static_cast<int32_t>(n));
  return S.size() <= 255;
}

std::string TBaseStream::ReadShortStringA() { return ReadCountedBytes(ReadByte()); }
bool TBaseStream::WriteShortString(std::u16string_view S) {
  return WriteShortStringA(plat::WideToAnsi(S));
}
std::u16string TBaseStream::ReadShortString() { return plat::AnsiToWide(ReadShortStringA()); }
std::u16string TBaseStream::ReadShortStringWithCodePage(uint32_t CodePage) {
  return plat::CodePageToWide(ReadShortStringA(), CodePage);
}

void TBaseStream::WriteLongStringA(std::string_view S) {
  // A 32-bit count has room for the text uncut, so there is no result to check, unlike the shorter
  // forms.
  WriteInt32(static_cast<int32_t>(S.size()));
  Write(S.data(), static_cast<int32_t>(S.size()));
}
std::string TBaseStream::ReadLongStringA() { return ReadCountedBytes(ReadInt32()); }
void TBaseStream::WriteLongString(std::u16string_view S) { WriteLongStringA(plat::WideToAnsi(S)); }
std::u16string TBaseStream::ReadLongString() { return plat::AnsiToWide(ReadLongStringA()); }

void TBaseStream::WriteWideString(std::u16string_view S) {
  // The count is in UTF-16 units, not bytes: "ab" stores 2 followed by 4 bytes. ReadWideString
  // passes a unit size of 2 to match.
  WriteInt32(static_cast<int32_t>(S.size()));
  WriteTextExactA(TTextEncoding::Unicode()->GetBytes(S));
}

std::u16string TBaseStream::ReadWideString() {
  std::string b = ReadCountedBytes(ReadInt32(), 2);
  return TTextEncoding::Unicode()->GetString(b);
}

// Stored as UTF-8 with the count in bytes, so characters outside the system code page survive,
// unlike in WriteLongString.
void TBaseStream::WriteStringW(std::u16string_view S) { WriteLongStringA(plat::Utf16ToUtf8(S)); }
std::u16string TBaseStream::ReadStringW() { return plat::Utf8ToUtf16(ReadLongStringA()); }

int32_t TBaseStream::Write64KStringW(std::u16string_view S) {
  size_t n = std::min<size_t>(S.size(), 65535);
  std::string b = plat::Utf16ToUtf8(S.substr(0, n));
  bool first = true;
  while (b.size() > 65535) {
    if (first) {
      // The first correction scales n by the average bytes per unit, and single steps follow if
      // that is still too long. 40000 units of three bytes each make 120000 bytes, so n becomes
      // 21845 and the text exactly 65535 bytes.
      n = static_cast<size_t>(std::nearbyint(double(n) / (double(b.size()) / 65535.0)));
      first = false;
    } else {
      --n;
    }
    b = plat::Utf16ToUtf8(S.substr(0, n));
  }
  WriteWord(static_cast<uint16_t>(b.size()));
  WriteTextExactA(b);
  // Returns the number of UTF-16 units stored, not bytes, so the caller can compare it with
  // S.size() to see a cut.
  return static_cast<int32_t>(n);
}

std::u16string TBaseStream::Read64KStringW() {
  return plat::Utf8ToUtf16(ReadCountedBytes(ReadWord()));
}

void TBaseStream::WriteOldStringA(std::string_view S, int32_t Size) {
  if (Size < 0) Size = 0;
  // The field keeps its width whatever it holds; only the length byte caps the text.
  size_t m = std::min<size_t>({static_cast<size_t>(Size), S.size(), 255});
  // The filler is the character '0', not a zero byte: "ab" in a field of 4 is written as 02, 'a',
  // 'b', '0', '0'. The field takes Size + 1 bytes, so the reader must be given the same Size.
  std::string field(static_cast<size_t>(Size) + 1, '0');
  field[0] = static_cast<char>(m);
  std::memcpy(field.data() + 1, S.data(), m);
  WriteTextExactA(field);
}

std::string TBaseStream::ReadOldStringA(int32_t Size) {
  if (Size < 0) Size = 0;
  int32_t m = ReadByte();
  if (!Valid()) return {};
  // A length byte above the field width means damaged data or a wrong Size. Unless Error throws,
  // the reads below give nothing and the result is empty.
  if (m > Size) {
    Error(EsStringTooLong, m);
    m = Size;
  }
  std::string s = ReadTextA(m);
  if (Size > m) {
    // The filler is read and dropped so that the stream ends up just behind the field.
    std::string rest = ReadTextA(Size - m);
  }
  return Valid() ? s : std::string();
}

void TBaseStream::WriteOldString(std::u16string_view S, int32_t CharNumber) {
  WriteOldStringA(plat::WideToAnsi(S), CharNumber);
}
std::u16string TBaseStream::ReadOldString(int32_t CharNumber) {
  return plat::AnsiToWide(ReadOldStringA(CharNumber));
}

char* TBaseStream::ReadPCharBuf(char* Buf, int32_t MaxLen) {
  std::string s = ReadStringA();
  // The stored string is consumed in full even when only MaxLen bytes are kept, so the next read
  // starts in the right place. Buf needs room for MaxLen + 1 bytes because of the terminator.
  size_t n = std::min<size_t>(s.size(), static_cast<size_t>(std::max(MaxLen, 0)));
  std::memcpy(Buf, s.data(), n);
  Buf[n] = 0;
  return Buf;
}

std::u16string TBaseStream::ReadText(int32_t ALen) { return plat::AnsiToWide(ReadTextA(ALen)); }
// No count is stored in the stream for this form; the caller must know the length.
std::string TBaseStream::ReadTextA(int32_t ALen) { return ReadCountedBytes(ALen); }
void TBaseStream::WriteTextExact(std::u16string_view S) { WriteTextExactA(plat::WideToAnsi(S)); }
void TBaseStream::WriteTextExactA(std::string_view S) {
  if (!S.empty()) Write(S.data(), static_cast<int32_t>(S.size()));
}

// ---- Arrays ----

void TBaseStream::WriteStringArray(const TDynStringArray& Values) {
  WriteInt32(static_cast<int32_t>(Values.size()));
  for (const auto& s : Values) WriteString(s);
}

TDynStringArray TBaseStream::ReadStringArray() {
  int32_t n = ReadInt32();
  TDynStringArray r;
  if (n <= 0 || !Valid()) return r;
  int64_t left = BytesLeft();
  if (left >= 0 && int64_t(n) * 2 > left) { // every element takes at least its count
    Error(EsReadBeyondEnd, n);
    return r;
  }
  r.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n && Valid(); ++i) r.push_back(ReadString());
  return r;
}

void TBaseStream::WriteStringArrayW(const TDynStringArray& Values) {
  StartStore(0);
  WriteInt32(static_cast<int32_t>(Values.size()));
  for (const auto& s : Values) WriteStringW(s);
  EndStore();
}

TDynStringArray TBaseStream::ReadStringArrayW() {
  TDynStringArray r;
  StartLoad();
  int32_t n = ReadInt32();
  int64_t left = BytesLeft();
  // An element takes at least its 4-byte count, which bounds a believable n. Both branches fall
  // through to EndLoad instead of returning early, as StartLoad has to be paired.
  if (n > 0 && Valid() && left >= 0 && int64_t(n) * 4 > left) {
    Error(EsReadBeyondEnd, n);
  } else if (n > 0 && Valid()) {
    r.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n && Valid(); ++i) r.push_back(ReadStringW());
  }
  EndLoad();
  return r;
}

void TBaseStream::WriteIntegerArray(const TDynInt32Array& Values) {
  WriteInt32(static_cast<int32_t>(Values.size()));
  for (int32_t v : Values) WriteInt32(v);
}

TDynInt32Array TBaseStream::ReadIntegerArray() {
  int32_t n = ReadInt32();
  TDynInt32Array r;
  if (n <= 0 || !Valid()) return r;
  int64_t left = BytesLeft();
  // Elements have a fixed size of 4 bytes, so this rejects a bad count before the reserve.
  if (left >= 0 && int64_t(n) * 4 > left) {
    Error(EsReadBeyondEnd, n);
    return r;
  }
  r.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n && Valid(); ++i) r.push_back(ReadInt32());
  return r;
}

void TBaseStream::WriteUnicodeSymbolsOnArray(const TDynStringArray& Values) {
  StartStore(0);
  // The number of entries is known only after the loop, so a zero is written as a placeholder and
  // patched later; the stream must be able to seek.
  int64_t countPos = GetPos();
  WriteInt32(0);
  int32_t n = 0;
  for (size_t i = 0; i < Values.size(); ++i) {
    if (!HasNonAsciiChars(Values[i])) continue;
    // The index is stored with the text because elements are skipped. If only element 1 of three
    // passes HasNonAsciiChars, the block holds the count 1, the index 1 and that one string.
    WriteInt32(static_cast<int32_t>(i));
    WriteStringW(Values[i]);
    ++n;
  }
  if (n > 0 && Valid()) {
    int64_t end = GetPos();
    Seek(countPos);
    WriteInt32(n);
    // Returns to the end of the entries, so that EndStore and later writes do not overwrite them.
    Seek(end);
  }
  EndStore();
}

void TBaseStream::ReadUnicodeSymbolsOnArray(TDynStringArray& aData) {
  StartLoad();
  int32_t n = ReadInt32();
  for (int32_t i = 0; i < n && Valid(); ++i) {
    int32_t index = ReadInt32();
    // The entries overlay an array that was loaded beforehand, so an index outside it ends the
    // loop. Elements replaced up to then keep their new text, and the array never changes its
    // length.
    if (!Valid() || index < 0 || static_cast<size_t>(index) >= aData.size()) break;
    std::u16string s = ReadStringW();
    if (Valid()) aData[static_cast<size_t>(index)] = s;
  }
  EndLoad();
}

// ---- 8-bit text lines ----

void TBaseStream::Writeln() { WriteTextExactA("\r\n"); }

void TBaseStream::WriteTextEOLFixedA(std::string_view S) {
  std::string out;
  out.reserve(S.size() + 16);
  for (size_t i = 0; i < S.size(); ++i) {
    char c = S[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      char other = c == '\r' ? '\n' : '\r';
      // A pair of different break characters is one line end, while two equal ones are two:
      // "a\r\nb" and "a\nb" both give one CR LF, "a\n\nb" gives two.
      if (i + 1 < S.size() && S[i + 1] == other) ++i;
    } else {
      out.push_back(c);
    }
  }
  WriteTextExactA(out);
}

void TBaseStream::WriteTextEOLFixed(std::u16string_view S) {
  WriteTextEOLFixedA(plat::WideToAnsi(S));
}

void TBaseStream::WriteTextString(std::u16string_view S) {
  WriteTextEOLFixed(S);
  Writeln();
}

void TBaseStream::WriteTextStringA(std::string_view S) {
  WriteTextEOLFixedA(S);
  Writeln();
}

void TBaseStream::Printf(std::u16string_view Fmt, std::initializer_list<TVarRec> Args) {
  // Escapes are resolved before Format runs, so backslashes inside the arguments are written as
  // they are.
  std::u16string text = UnescapeText(Fmt);
  try {
    text = Format(text, Args);
  } catch (const Exception&) {
    // a bad format leaves the text as it stands
  }
  WriteTextEOLFixed(text);
}

// Without arguments Format is not called, so format specifiers in the text are written literally.
void TBaseStream::Printf(std::u16string_view Fmt) { WriteTextEOLFixed(UnescapeText(Fmt)); }

std::string TBaseStream::ReadTextStringA() {
  std::string s;
  while (Valid() && !EOf()) {
    char c = static_cast<char>(ReadByte());
    if (!Valid()) break;
    if (c == '\r' || c == '\n') {
      // The break is put back so that Readln alone deals with the one- and two-character forms.
      SeekCur(-1);
      break;
    }
    if (s.size() == s.capacity()) s.reserve(s.size() + 256);
    s.push_back(c);
  }
  Readln();
  return Valid() ? s : std::string();
}

std::u16string TBaseStream::ReadTextString() { return plat::AnsiToWide(ReadTextStringA()); }

void TBaseStream::Readln() {
  char c = 0;
  while (Valid() && !EOf()) {
    c = static_cast<char>(ReadByte());
    if (c == '\r' || c == '\n') break;
    // A nonzero c after the loop therefore means that a break was found, not that the data ran
    // out.
    c = 0;
  }
  if (c == 0 || !Valid() || EOf()) return;
  char next = static_cast<char>(ReadByte());
  char other = c == '\r' ? '\n' : '\r';
  // The second character belongs to the break only when it is the other one of the pair; otherwise
  // it already starts the next line and is put back.
  if (next != other) SeekCur(-1);
}

bool TBaseStream::EOln() {
  if (!Valid()) return false;
  // The end of the data counts as a line end. Valid is asked again because EOf can itself hit an
  // error, and with both size and position at -1 it answers true.
  if (EOf()) return Valid();
  int64_t pos = GetPos();
  char c = static_cast<char>(ReadByte());
  // This is only a peek, so the position is restored whatever was read.
  Seek(pos);
  return Valid() && (c == '\r' || c == '\n');
}

// ---- Encoded text ----

void TBaseStream::WriteEncoded(std::u16string_view S) {
  WriteTextExactA(TextEncoding()->GetBytes(S));
}

void TBaseStream::WriteTextExactW(std::u16string_view S) { WriteEncoded(S); }
void TBaseStream::WriteCharW(char16_t C) { WriteEncoded(std::u16string_view(&C, 1)); }

void TBaseStream::WriteLnW() {
  WriteCharW(u'\r');
  WriteCharW(u'\n');
}

void TBaseStream::WriteTextEOLFixedW(std::u16string_view S) {
  size_t start = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    char16_t c = S[i];
    if (c != u'\r' && c != u'\n') continue;
    // Text between breaks is encoded in whole runs rather than by single characters, which keeps
    // surrogate pairs together in the encoder.
    WriteEncoded(S.substr(start, i - start));
    WriteLnW();
    char16_t other = c == u'\r' ? u'\n' : u'\r';
    if (i + 1 < S.size() && S[i + 1] == other) ++i;
    start = i + 1;
  }
  // Writes what follows the last break, or the whole text if it has none.
  WriteEncoded(S.substr(start));
}

void TBaseStream::WriteTextStringW(std::u16string_view S) {
  WriteTextEOLFixedW(S);
  WriteLnW();
}

std::u16string TBaseStream::ReadTextW(int32_t ALen) {
  TTextEncoding* enc = TextEncoding();
  std::u16string text;
  while (static_cast<int32_t>(text.size()) < ALen && Valid()) {
    int64_t k = ALen - static_cast<int64_t>(text.size());
    // The least number of bytes that k units can take: two each in UTF-16, one each otherwise.
    // Characters that take more leave the text short, and the outer loop asks for the rest. With
    // UTF-8 and ALen 2, "éa" first reads 2 bytes for "é", then 1 more for "a".
    int64_t bytes = enc->IsUtf16() ? 2 * k : k;
    int64_t left = BytesLeft();
    if (left >= 0 && bytes > left) {
      Error(EsReadBeyondEnd, static_cast<int32_t>(bytes));
      break;
    }
    std::string buf(static_cast<size_t>(bytes), '\0');
    Read(buf.data(), static_cast<int32_t>(bytes));
    if (!Valid()) break;
    std::u16string dec = enc->GetString(buf);
    // The block may end inside a character. Decoding drops that tail, so encoding the result again
    // gives fewer bytes than were read, and bytes are added until the two agree. For "é" the first
    // byte C3 decodes to nothing; with A9 added, both sides are 2 bytes.
    if (enc->IsVariableWidth()) {
      // Limits the extension, as malformed input may never encode back to the same length.
      int64_t limit = bytes + enc->MaxBytesPerChar();
      while ((dec.empty() ||
              static_cast<int64_t>(enc->GetBytes(dec).size()) < static_cast<int64_t>(buf.size())) &&
             static_cast<int64_t>(buf.size()) < limit && !EOf() && Valid()) {
        buf.push_back(static_cast<char>(ReadByte()));
        dec = enc->GetString(buf);
      }
    }
    if (dec.empty()) break; // nothing decodable: stop rather than spin
    // A character outside the BMP adds two units at once, so the result can be longer than ALen.
    text += dec;
  }
  return Valid() ? text : std::u16string();
}

char16_t TBaseStream::ReadCharW() {
  // Zero stands for the end of the data and for failure; Valid tells the two apart.
  if (!Valid() || EOf()) return 0;
  std::u16string s = ReadTextW(1);
  return s.empty() ? 0 : s[0];
}

void TBaseStream::ReadlnW() {
  char16_t c = 0;
  while (Valid() && !EOf()) {
    c = ReadCharW();
    if (c == u'\r' || c == u'\n') break;
    c = 0;
  }
  if (c == 0 || !Valid() || EOf()) return;
  // The position is saved instead of stepping back by one as Readln does, because the width of a
  // character depends on the encoding.
  int64_t pos = GetPos();
  char16_t next = ReadCharW();
  char16_t other = c == u'\r' ? u'\n' : u'\r';
  if (next != other) Seek(pos);
}

bool TBaseStream::EOlnW() {
  if (!Valid()) return false;
  if (EOf()) return Valid();
  int64_t pos = GetPos();
  char16_t c = ReadCharW();
  Seek(pos);
  return Valid() && (c == u'\r' || c == u'\n');
}

std::u16string TBaseStream::ReadTextStringW() {
  std::u16string s;
  while (Valid() && !EOf()) {
    int64_t pos = GetPos();
    char16_t c = ReadCharW();
    if (!Valid()) break;
    if (c == u'\r' || c == u'\n') {
      // Goes back to the start of the break so that ReadlnW can consume it whole, as in the 8-bit
      // version.
      Seek(pos);
      break;
    }
    if (GetPos() == pos) break; // nothing consumed
    s.push_back(c);
  }
  ReadlnW();
  return Valid() ? s : std::u16string();
}

bool TBaseStream::WriteTextEncodingPreamble(TTextEncoding* Encoding) {
  if (!Encoding) return false;
  // The encoding also stays in force for later W calls, and a custom one now belongs to the
  // stream. The ANSI encoding has an empty preamble, so nothing is written for it.
  SetTextEncoding(Encoding);
  WriteTextExactA(Encoding->Preamble());
  return true;
}

bool TBaseStream::DetectUnicodeTextEncoding() {
  int64_t start = GetPos();
  int64_t left = BytesLeft();
  if (left <= 0) return false;
  std::string head(static_cast<size_t>(std::min<int64_t>(left, 10)), '\0');
  Read(head.data(), static_cast<int32_t>(head.size()));
  if (!Valid()) return false;
  for (TTextEncoding* e :
       {TTextEncoding::UTF8(), TTextEncoding::Unicode(), TTextEncoding::BigEndianUnicode()}) {
    std::string p = e->Preamble();
    // A head shorter than the preamble cannot compare equal. None of the three marks is the
    // beginning of another, so their order does not affect the result.
    if (head.compare(0, p.size(), p) == 0) {
      SetTextEncoding(e);
      // Moves from the end of the probe to just behind the mark: a UTF-8 mark at position 0 leaves
      // the stream at 3. Without a match the stream returns to start and keeps its encoding.
      Seek(start + static_cast<int64_t>(p.size()));
      return true;
    }
  }
  Seek(start);
  return false;
}

// ---- Enumerations and sets ----

void TBaseStream::WriteEnum(const void* E, int32_t EnumSize) {
  if (EnumSize < 1 || EnumSize > 4) {
    Error(EsBadEnumSize, EnumSize);
    return;
  }
  const auto* p = static_cast<const uint8_t*>(E);
  // High zero bytes are dropped and the number of bytes kept goes in front: in little-endian order
  // a 4-byte enumeration holding 5 is stored as 01 05, and zero as the single byte 00.
  int32_t m = EnumSize;
  while (m > 0 && p[m - 1] == 0) --m;
  uint8_t b[5] = {static_cast<uint8_t>(m)};
  std::memcpy(b + 1, p, static_cast<size_t>(m));
  Write(b, m + 1);
}

void TBaseStream::ReadEnum(void* E, int32_t EnumSize) {
  auto* p = static_cast<uint8_t*>(E);
  // Only the low four bits hold the length; the upper ones are ignored.
  int32_t m = ReadByte() & 0x0F;
  if (!Valid()) return;
  if (m > 4) {
    Error(EsBadEnum, m);
  } else if (m == EnumSize) {
    Read(p, m);
  } else if (m < EnumSize && EnumSize <= 4) {
    Read(p, m);
    // The stored value was narrower or had been trimmed, so its missing high bytes are zeros.
    std::memset(p + m, 0, static_cast<size_t>(EnumSize - m));
  } else if (m > EnumSize && EnumSize > 0) {
    Read(p, EnumSize);
    uint8_t extra[4] = {};
    Read(extra, m - EnumSize);
    for (int32_t i = 0; i < m - EnumSize; ++i)
      if (extra[i] != 0) {
        // The stored value does not fit the smaller type, so all bits are set rather than keeping
        // a misleading low part: 257, stored as 02 01 01 and read into one byte, gives FF.
        std::memset(p, 0xFF, static_cast<size_t>(EnumSize));
        break;
      }
  } else {
    Error(EsBadEnum, EnumSize);
  }
}

void TBaseStream::WriteSet(const void* E, int32_t SetSize) {
  if (SetSize < 1 || SetSize > 32) {
    Error(EsBadSetSize, SetSize);
    return;
  }
  const auto* p = static_cast<const uint8_t*>(E);
  // Empty bytes at the end are not stored; a is the length up to the last byte in use.
  int32_t a = SetSize;
  while (a > 0 && p[a - 1] == 0) --a;
  int32_t z = 0;
  if (a >= 3)
    while (z < a && p[z] == 0) ++z;
  uint8_t b[34];
  int32_t n = 0;
  // The second form costs one more byte for z, so it pays only from two leading zero bytes on. The
  // 8-byte set 00 00 00 08 00 00 00 00 has a = 4 and z = 3 and is stored as 44 03 08.
  if (z > 1) {
    b[n++] = static_cast<uint8_t>(a | 0x40);
    b[n++] = static_cast<uint8_t>(z);
    std::memcpy(b + n, p + z, static_cast<size_t>(a - z));
    n += a - z;
  } else {
    b[n++] = static_cast<uint8_t>(a);
    std::memcpy(b + n, p, static_cast<size_t>(a));
    n += a;
  }
  Write(b, n);
}

void TBaseStream::ReadSet(void* E, int32_t SetSize) {
  auto* p = static_cast<uint8_t*>(E);
  uint8_t h = ReadByte();
  // The low six bits give the length including the leading zeros that were left out, so len - z
  // bytes follow. Bit 0x40 announces the z byte.
  int32_t len = h & 0x3F, z = 0;
  if (h & 0x40) z = ReadByte() & 0x3F;
  if (!Valid()) return;
  // Checked before anything is copied, as these limits keep the counts below from going negative
  // or overrunning skip. E is not touched in that case.
  if (len > 32 || z > len) {
    Error(EsBadSet, len);
    return;
  }
  uint8_t skip[64];
  if (SetSize >= len) {
    if (SetSize > 32) {
      Error(EsBadSet, SetSize);
      return;
    }
    std::memset(p, 0, static_cast<size_t>(z));
    Read(p + z, len - z);
    // The set has grown since it was stored, and its new members start out absent.
    std::memset(p + len, 0, static_cast<size_t>(SetSize - len));
  } else {
    if (SetSize <= 0) {
      Error(EsBadSet, SetSize);
      return;
    }
    if (SetSize > z) {
      std::memset(p, 0, static_cast<size_t>(z));
      Read(p + z, SetSize - z);
      // The set has shrunk: bytes beyond SetSize are read into skip and dropped, which keeps the
      // stream aligned with the next value.
      Read(skip, len - SetSize);
    } else {
      // The whole target lies within the zeros that were left out, so none of the stored bytes
      // belong to it.
      std::memset(p, 0, static_cast<size_t>(SetSize));
      Read(skip, len - z);
    }
  }
  // Bit 0x80 announces a 16-bit count of further bytes to step over. WriteSet never sets it, since
  // its lengths stay at 32 or below.
  if (Valid() && (h & 0x80)) {
    uint16_t extra = ReadWord();
    if (Valid()) SeekCur(extra);
  }
}
