#include "chemfiles/textfile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/basestream.h"
#include "core/bufstreams.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t kFileStreamBufSize = 32768;
constexpr int32_t kTextCheckSize = 10240;
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kEOFChar = 26;

TTextFileData* DeviceOf(TTextFile& F) { return dynamic_cast<TTextFileData*>(F.UserData); }

// The bytes of P before the first CR or LF (and byte 26, With26), N when none, as most bytes
// are none of them: sixteen at a time where the processor has the vector instructions every
// x86-64 one has, then eight at a time. The lowest flag of a word marks its first such byte
// exactly (a borrow only sets flags above it), which little-endian order puts first in memory.
template <bool With26>
size_t OrdinaryRun(const char* P, size_t N) {
  static_assert(std::endian::native == std::endian::little);
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(kCR), lf = _mm_set1_epi8(kLF), eof = _mm_set1_epi8(kEOFChar);
  for (; k + 16 <= N; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + k));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
    if constexpr (With26) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, eof));
    if (const int m = _mm_movemask_epi8(hit))
      return k + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(m)));
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  auto hasByte = [](uint64_t W, uint8_t C) {
    const uint64_t x = W ^ (kOnes * C);
    return (x - kOnes) & ~x & kHighs;
  };
  for (; k + 8 <= N; k += 8) {
    uint64_t w;
    std::memcpy(&w, P + k, 8);
    uint64_t f = hasByte(w, kCR) | hasByte(w, kLF);
    if constexpr (With26) f |= hasByte(w, kEOFChar);
    if (f) return k + static_cast<size_t>(std::countr_zero(f)) / 8;
  }
  while (k < N && P[k] != kCR && P[k] != kLF && (!With26 || P[k] != kEOFChar)) ++k;
  return k;
}

} // namespace

// ---- TTextFile ----

TTextFile::TTextFile() { Init(u"", nullptr); }

TTextFile::~TTextFile() { Detach(); }

void TTextFile::Init(std::u16string_view AName, TTextFunc AOpenFunc) {
  BufSize = TextBufSize;
  Buffer.assign(static_cast<size_t>(BufSize), 0);
  BufPos = BufEnd = 0;
  Flags = tfCRLF;
  Mode = TTextFileMode::fmClosed;
  OpenFunc = AOpenFunc;
  InOutFunc = FlushFunc = CloseFunc = nullptr;
  Name = AName;
}

void TTextFile::Detach() {
  if (IsOpen()) Close();
  delete UserData;
  UserData = nullptr;
}

void TTextFile::Open(TTextFileMode AMode) {
  if (IsOpen()) Close();
  if (!OpenFunc) {
    SetResult(ioFileNotAssigned);
    return;
  }
  Mode = AMode;
  BufPos = BufEnd = 0;
  int32_t r = OpenFunc(*this);
  if (r != ioOk) {
    SetResult(r);
    Mode = TTextFileMode::fmClosed;
  }
}

void TTextFile::Close() {
  if (!IsOpen()) {
    SetResult(ioFileNotOpen);
    return;
  }
  if (Mode == TTextFileMode::fmOutput && InOutFunc) SetResult(InOutFunc(*this));
  if (CloseFunc) SetResult(CloseFunc(*this));
  Mode = TTextFileMode::fmClosed;
  BufPos = BufEnd = 0;
}

void TTextFile::Flush() {
  if (CheckMode(TTextFileMode::fmOutput, ioNotOpenForOutput) && InOutFunc)
    SetResult(InOutFunc(*this));
}

bool TTextFile::CheckMode(TTextFileMode Wanted, int32_t Err) {
  if (Mode == Wanted) return true;
  SetResult(IsOpen() ? Err : ioFileNotOpen);
  return false;
}

bool TTextFile::Fill() {
  BufPos = BufEnd = 0;
  if (InOutFunc) SetResult(InOutFunc(*this));
  return BufPos < BufEnd;
}

bool TTextFile::EofPastBuffer() {
  if (!CheckMode(TTextFileMode::fmInput, ioNotOpenForInput)) return true;
  return BufPos >= BufEnd && !Fill();
}

void TTextFile::ReadLine(std::string& Line) { Line.assign(ReadLineView()); }

std::string_view TTextFile::ReadLineView() {
  if (!CheckMode(TTextFileMode::fmInput, ioNotOpenForInput)) return {};
  bool partial = false; // FLine holds the line's start, from an earlier buffer
  for (;;) {
    if (BufPos >= BufEnd && !Fill()) break;
    const char* b = Buffer.data();
    const int32_t from = BufPos;
    // One pass to the line's end: the buffer holds the stream's own line ends (ReadBuffer).
    const int32_t i = from + static_cast<int32_t>(
                                 OrdinaryRun<false>(b + from, static_cast<size_t>(BufEnd - from)));
    BufPos = i;
    if (i == BufEnd) { // the line goes on in the next buffer
      if (!partial) FLine.clear();
      FLine.append(b + from, static_cast<size_t>(i - from));
      partial = true;
      continue;
    }
    // CR LF and CR CR LF end a line as one. The device ends no buffer inside them, nor after
    // a CR whose next bytes it has not read: a line end lies within one buffer but at the
    // end of the text.
    if (b[BufPos++] == kCR && BufPos < BufEnd) {
      if (b[BufPos] == kLF)
        ++BufPos;
      else if (b[BufPos] == kCR && BufPos + 1 < BufEnd && b[BufPos + 1] == kLF)
        BufPos += 2;
    }
    if (!partial) return {b + from, static_cast<size_t>(i - from)};
    FLine.append(b + from, static_cast<size_t>(i - from));
    return FLine;
  }
  if (!partial) return {};
  return FLine;
}

void TTextFile::Write(std::string_view Text) {
  if (!CheckMode(TTextFileMode::fmOutput, ioNotOpenForOutput)) return;
  while (!Text.empty()) {
    if (BufPos >= BufSize) {
      if (InOutFunc) SetResult(InOutFunc(*this));
      if (BufPos >= BufSize) return; // the device took nothing
    }
    size_t n = std::min(Text.size(), static_cast<size_t>(BufSize - BufPos));
    std::memcpy(Buffer.data() + BufPos, Text.data(), n);
    BufPos += static_cast<int32_t>(n);
    Text.remove_prefix(n);
  }
}

void TTextFile::WriteLine(std::string_view Line) {
  Write(Line);
  Write("\r\n");
  if (Mode == TTextFileMode::fmOutput && FlushFunc) SetResult(FlushFunc(*this));
}

// ---- TTextFileData ----

TTextFileData::TTextFileData(TTextFile& AF, TBaseStream* AStream)
    : ShouldFreeStream(AStream == nullptr), S(AStream), F(AF) {
  F.UserData = this;
}

TTextFileData::~TTextFileData() {
  if (ShouldFreeStream) delete S;
  if (F.UserData == this) F.UserData = nullptr;
}

void TTextFileData::InitTextFileRec(std::u16string_view AName) { F.Init(AName, TextDeviceOpen); }

bool TTextFileData::OpenTextStream() {
  F.BufPos = F.BufEnd = 0;
  StrmAnchors.clear();
  bool ok = false;
  switch (F.Mode) {
  case TTextFileMode::fmInput:
    F.InOutFunc = TextDeviceRead;
    F.FlushFunc = nullptr;
    ok = ReopenTextStream(TTextStreamMode::tsmRead);
    break;
  case TTextFileMode::fmInOut:
    F.InOutFunc = F.FlushFunc = TextDeviceWrite;
    ok = ReopenTextStream(TTextStreamMode::tsmReadWrite);
    if (ok) S->Seek(S->GetSize());
    F.Mode = TTextFileMode::fmOutput;
    break;
  case TTextFileMode::fmOutput:
    F.InOutFunc = F.FlushFunc = TextDeviceWrite;
    ok = ReopenTextStream(TTextStreamMode::tsmCreate);
    break;
  case TTextFileMode::fmClosed:
    break;
  }
  F.CloseFunc = TextDeviceClose;
  return ok;
}

bool TTextFileData::ReopenTextStream(TTextStreamMode AMode) {
  if (!ShouldFreeStream) return S != nullptr;
  delete S;
  S = nullptr;
  // A name with a NUL would reach the system cut short, and could open another file.
  if (F.Name.empty() || F.Name.find(u'\0') != std::u16string::npos) return false;
  auto s = std::make_unique<TBufStream>(F.Name, static_cast<uint32_t>(AMode), kFileStreamBufSize);
  if (!s->Valid()) return false;
  if (AMode != TTextStreamMode::tsmCreate && !IsTextStream(*s)) return false;
  S = s.release();
  return true;
}

void TTextFileData::ReadBuffer() {
  const int32_t size = F.BufSize;
  StrmAnchors.clear();
  F.BufPos = F.BufEnd = 0;
  if (!S) return;
  int64_t start = S->GetPos();
  int64_t end = S->GetSize();
  if (start < 0 || end < 0) return;
  StrmAnchors.emplace_back(0, start);
  if (ReadBufferAsIs(start, end)) return;
  // Position P after the first I characters; a new anchor only where the run breaks.
  auto anchor = [this](int32_t I, int64_t P) {
    const auto& [i0, p0] = StrmAnchors.back();
    if (p0 + (I - i0) == P) return;
    if (i0 == I)
      StrmAnchors.back().second = P;
    else
      StrmAnchors.emplace_back(I, P);
  };

  // The stream is read in blocks; a byte looked at and not taken is given back by the final
  // position, which is the one after the last byte taken.
  if (FRaw.size() < static_cast<size_t>(size) + 16) FRaw.resize(static_cast<size_t>(size) + 16);
  char* raw = FRaw.data();
  int64_t rawPos = start; // stream position of raw[0]
  size_t r = 0, n = 0;    // next byte, bytes held
  auto ensure = [&](size_t k) {
    if (n - r >= k) return true;
    if (rawPos + static_cast<int64_t>(n) >= end) return false;
    std::memmove(raw, raw + r, n - r);
    rawPos += static_cast<int64_t>(r);
    n -= r;
    r = 0;
    int64_t want = std::min<int64_t>(static_cast<int64_t>(FRaw.size() - n),
                                     end - rawPos - static_cast<int64_t>(n));
    S->Read(raw + n, static_cast<int32_t>(want));
    if (!S->Valid()) {
      end = rawPos + static_cast<int64_t>(n);
      return false;
    }
    n += static_cast<size_t>(want);
    return n - r >= k;
  };
  auto pos = [&] { return rawPos + static_cast<int64_t>(r); };

  char* buf = F.Buffer.data();
  int32_t e = 0;
  while (e < size && ensure(1)) {
    // A run of ordinary characters, copied in one go.
    const size_t run = std::min(n - r, static_cast<size_t>(size - e));
    const char* from = raw + r;
    const size_t k = OrdinaryRun<true>(from, run);
    if (k > 0) {
      std::memcpy(buf + e, from, k);
      anchor(e + 1, pos() + 1);
    }
    r += k;
    e += static_cast<int32_t>(k);
    if (k == run) continue;
    char c = raw[r++];
    if (c == kCR || c == kLF) {
      if (e + 2 > size) { // the line end comes with the next buffer
        --r;
        break;
      }
      buf[e++] = kCR;
      anchor(e, pos());
      buf[e++] = kLF;
      if (c == kCR) {
        if (!ensure(1)) {
          anchor(e, pos());
          break;
        }
        size_t look = 1;
        char last = raw[r];
        if (last == kCR && ensure(2)) {
          look = 2;
          last = raw[r + 1];
        }
        if (last == kLF) r += look; // CR LF and CR CR LF are one line end
      }
      anchor(e, pos());
    } else if (c == kEOFChar) {
      F.Flags = tfCRLF;
    } else {
      buf[e++] = c;
      anchor(e, pos());
    }
  }
  F.BufEnd = e;
  if (pos() >= end) F.Flags = tfCRLF;
  if (S->Valid()) S->Seek(pos());
}

bool TTextFileData::ReadBufferAsIs(int64_t Start, int64_t End) {
  // A CR and the two bytes after it decide a line end (CR LF, CR CR LF): the buffer must
  // hold them all, or a CR of the buffer's end waits for the next.
  constexpr int32_t kLineEndBytes = 3;
  const int32_t size = F.BufSize;
  if (size < kLineEndBytes || Start >= End) return false;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(size, End - Start));
  char* buf = F.Buffer.data();
  S->Read(buf, n);
  if (!S->Valid()) return true;
  if (std::memchr(buf, kEOFChar, static_cast<size_t>(n))) {
    // Byte 26 is dropped: the buffer is made again a character at a time.
    S->Seek(Start);
    return false;
  }
  int32_t e = n;
  if (Start + n < End)
    for (int32_t k = 0; k < kLineEndBytes - 1 && buf[e - 1] == kCR; ++k) --e;
  F.BufEnd = e;
  if (Start + e >= End) F.Flags = tfCRLF;
  S->Seek(Start + e);
  return true;
}

int64_t TTextFileData::StreamPosOfBuffer(int32_t I) const {
  auto it = std::upper_bound(StrmAnchors.begin(), StrmAnchors.end(), I,
                             [](int32_t V, const auto& A) { return V < A.first; });
  if (it == StrmAnchors.begin()) return -1;
  --it;
  return it->second + (I - it->first);
}

int64_t TTextFileData::GetTextStreamPos() {
  if (!S) return -1;
  switch (F.Mode) {
  case TTextFileMode::fmInput:
    if (F.BufPos >= 0 && F.BufPos <= F.BufEnd && !StrmAnchors.empty())
      return StreamPosOfBuffer(F.BufPos);
    return S->GetPos();
  case TTextFileMode::fmOutput:
    return S->GetPos() + F.BufPos;
  default:
    return -1;
  }
}

void TTextFileData::SetTextStreamPos() {
  if (!S) return;
  if (F.Mode == TTextFileMode::fmInput && F.BufPos < F.BufEnd && F.Buffer[F.BufPos] == kEOFChar)
    return;
  int64_t p = GetTextStreamPos();
  if (p >= 0) S->Seek(p);
}

// ---- Handlers ----

int32_t TextDeviceOpen(TTextFile& F) {
  TTextFileData* d = DeviceOf(F);
  if (!d) {
    delete F.UserData;
    F.UserData = nullptr;
    d = new TTextFileData(F, nullptr);
  }
  bool ok = false;
  try {
    ok = d->OpenTextStream();
  } catch (const EBaseStream&) {
    ok = false;
  }
  if (!ok) {
    delete d;
    F.Mode = TTextFileMode::fmClosed;
    return ioFileNotFound;
  }
  return ioOk;
}

int32_t TextDeviceRead(TTextFile& F) {
  TTextFileData* d = DeviceOf(F);
  if (!d) return ioOk;
  try {
    d->ReadBuffer();
  } catch (const EBaseStream&) {
    F.BufPos = F.BufEnd = 0;
    return ioBadStream;
  }
  return ioOk;
}

int32_t TextDeviceWrite(TTextFile& F) {
  TTextFileData* d = DeviceOf(F);
  if (!d || !d->S) return ioFileNotFound;
  if (F.BufPos == 0) return ioOk;
  int32_t n = F.BufPos;
  F.BufPos = 0;
  try {
    d->S->Write(F.Buffer.data(), n);
  } catch (const EBaseStream&) {
    return ioBadStream;
  }
  return d->S->Valid() ? ioOk : ioBadStream;
}

int32_t TextDeviceClose(TTextFile& F) {
  TTextFileData* d = DeviceOf(F);
  if (!d) return ioOk;
  int32_t r = ioOk;
  try {
    d->SetTextStreamPos();
    // A file of our own is written out now, so that a failure is reported, not lost.
    if (d->ShouldFreeStream && d->S && F.Mode == TTextFileMode::fmOutput) {
      d->S->Flush();
      if (!d->S->Valid()) r = ioBadStream;
    }
  } catch (const EBaseStream&) {
    r = ioBadStream;
  }
  delete d;
  return r;
}

// ---- Assigning ----

bool AssignTextStream(TTextFile& F, TBaseStream* Stream) {
  F.InOutRes = ioOk;
  if (!Stream || !Stream->Valid()) return false;
  F.Detach();
  F.InOutRes = ioOk;
  auto* d = new TTextFileData(F, Stream);
  d->InitTextFileRec(u"");
  return true;
}

bool AssignTextFileName(TTextFile& F, std::u16string_view Name) {
  F.InOutRes = ioOk;
  F.Detach();
  F.InOutRes = ioOk;
  auto* d = new TTextFileData(F, nullptr);
  d->InitTextFileRec(Name);
  return true;
}

bool IsTextStream(TBaseStream& Stream) {
  int64_t old = Stream.GetPos();
  int64_t size = Stream.GetSize();
  if (old < 0 || size < 0) return false;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(size, kTextCheckSize));
  std::vector<uint8_t> b(static_cast<size_t>(n));
  Stream.Seek(0);
  Stream.Read(b.data(), n);
  bool ok = Stream.Valid();
  Stream.Seek(old);
  if (!ok) return false;
  for (uint8_t c : b)
    if (c < 32 && c != 0 && c != 9 && c != 10 && c != 13 && c != 26) return false;
  return true;
}
