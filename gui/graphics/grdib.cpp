/*
 * Holds a device-independent bitmap in one global memory block, laid out as header, masks or
 * colour table, then rows from the bottom up; it reads and writes BMP and also writes PCX, TIFF
 * and GIF. New and loaded images get their block from AllocateBlock, which leaves it locked. FInfo
 * and FBits point into the block and are valid just while that lock lasts. Writers that need
 * single rows or colours take them from RowAt and PixelColor, which hide the row order and the
 * pixel depth. For BMP, PCX and TIFF, FIsTrueColor makes the image go out as plain RGB.
 */
#include "gui/graphics/grdib.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/basestream.h"
#include "core/crc32.h"

namespace {

constexpr int32_t ChunkWindow = 0x10000;
constexpr int32_t ChunkSplit = 0x8000;
constexpr int32_t ChunkDefault = 0x7FFF;

// The rows of a DIB must fit, with header and table, into a 32-bit block size.
constexpr int64_t MaxBlockSize = 0x7FFFFFFF;

// The bytes of H rows of W pixels of Bits, or -1 when they cannot fit in a block (asked
// before multiplying: two 31-bit sides can overflow the product).
int64_t RowsBytes(int64_t W, int64_t Bits, int64_t H) {
  const int64_t row = RowBytes(W, Bits);
  return row > MaxBlockSize / H ? -1 : row * H;
}

constexpr uint32_t DefaultMask16[3] = {0x7C00, 0x03E0, 0x001F};

int32_t ColorsOfBitCount(uint16_t Bits) {
  switch (Bits) {
  case 1: return 2;
  case 4: return 16;
  case 8: return 256;
  case 16:
  case 24:
  case 32: return 0;
  default: return -1;
  }
}

// The shifts that take one mask's bits to the top of a byte.
struct TMaskShift {
  uint32_t Mask = 0;
  int S = 0;
  int T = 0;
  // S drops the zeros below the mask, T lifts what is left until its top bit is bit 7. For 0x7C00
  // S is 10 and 31 needs T = 3, so a full channel comes out as 31 << 3 = 248.
  explicit TMaskShift(uint32_t M) : Mask(M & 0xFFFF) {
    if (Mask == 0) return; // an empty mask gives 0 rather than a shift without end
    while (((Mask >> S) & 1) == 0) ++S;
    while (((Mask >> S) << T) < 128) ++T;
  }
  uint8_t Of(uint32_t Pixel) const {
    return Mask ? static_cast<uint8_t>(((Pixel & Mask) >> S) << T) : 0;
  }
};

} // namespace

// ---- Standard colours ----

const uint8_t StdColors16[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
    {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Entries 0 to 215 are a colour cube with six levels per channel, 51 apart, and red varying
// fastest; 216 to 255 are 40 greys from 6 to 255. GetStdPalIndex computes indices from this same
// layout, so the two must change together.
const std::vector<plat::TPalEntry>& StandardPaletteEntries() {
  // A palette's colours: the shut-down never reaches it.
  static const std::vector<plat::TPalEntry> entries = [] {
    std::vector<plat::TPalEntry> e(256);
    for (int b = 0; b < 6; ++b)
      for (int g = 0; g < 6; ++g)
        for (int r = 0; r < 6; ++r)
          e[r + 6 * g + 36 * b] = {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                   static_cast<uint8_t>(b * 51), 0};
    for (int k = 1; k <= 40; ++k) {
      auto v = static_cast<uint8_t>(TrueRound(k * 6.375));
      e[215 + k] = {v, v, v, 0};
    }
    return e;
  }();
  return entries;
}

void* CreateStandardPalette() {
  const auto& e = StandardPaletteEntries();
  return plat::CreatePaletteOf(e.data(), static_cast<int32_t>(e.size()));
}

namespace {

// The next piece of a transfer from P: up to the 64 KiB boundary when that is near, else
// 0x7FFF bytes; never more than Left.
int32_t ChunkAt(const void* P, int32_t Left) {
  // At offset 0x1000 the piece is 0x7FFF bytes and ends at 0x8FFF; the next one, from there, takes
  // the 0x7001 bytes up to the boundary. No piece crosses it, since 0x8000 + 0x7FFF is still
  // 0xFFFF.
  int32_t ofs = PtrOfs(P);
  return std::min(ofs > ChunkSplit ? ChunkWindow - ofs : ChunkDefault, Left);
}

} // namespace

void StreamReadChunked(TBaseStream& S, void* Data, int32_t Len) {
  for (auto* p = static_cast<uint8_t*>(Data); Len > 0;) {
    int32_t piece = ChunkAt(p, Len);
    S.Read(p, piece);
    p += piece;
    Len -= piece;
  }
}

void StreamWriteChunked(TBaseStream& S, const void* Data, int32_t Len) {
  for (auto* p = static_cast<const uint8_t*>(Data); Len > 0;) {
    int32_t piece = ChunkAt(p, Len);
    S.Write(p, piece);
    p += piece;
    Len -= piece;
  }
}

// ---- Construction ----

TDib::TDib(int32_t W, int32_t H, int32_t NumColors, const TLogPalette* LogPal) {
  if (W < 1 || H < 1) RaiseFail();
  uint16_t bits = 0;
  switch (NumColors) {
  // 0 colours asks for true colour, yet the pixels stay 8-bit indices into a 256-entry table; what
  // the flag changes here is that Store, StorePCXFormat and StoreTIFFormat write RGB.
  case 0: bits = 8; FIsTrueColor = true; break;
  case 2: bits = 1; break;
  case 16: bits = 4; break;
  case 256: bits = 8; break;
  default: RaiseFail();
  }
  TBitmapInfoHeader h;
  h.biWidth = W;
  h.biHeight = H;
  h.biBitCount = bits;
  h.biClrUsed = static_cast<uint32_t>(NumColors == 0 ? 256 : NumColors);
  const int64_t rows = RowsBytes(W, bits, H);
  if (rows < 0 || 40 + 4 * int64_t(h.biClrUsed) + rows > MaxBlockSize) RaiseFail();
  h.biSizeImage = static_cast<uint32_t>(rows);
  if (!AllocateBlock(h)) RaiseFail();
  TRGBQuad* tab = FInfo->bmiColors;
  if (bits == 8) {
    const auto& e = StandardPaletteEntries();
    for (int i = 0; i < 256; ++i) tab[i] = {e[i].Blue, e[i].Green, e[i].Red, 0};
  } else if (bits == 4) {
    for (int i = 0; i < 16; ++i)
      tab[i] = {StdColors16[i][0], StdColors16[i][1], StdColors16[i][2], 0};
  } else {
    tab[1] = {255, 255, 255, 255};
  }
  // Last, so that the given colours replace the standard ones; a palette shorter than the table
  // leaves the standard entries beyond its end.
  if (LogPal) UpdateDibPal(LogPal);
}

// The block is copied whole, so tables and masks need no handling of their own. The new block
// keeps its lock, because FInfo points into it, while the extra lock on the source is given back
// to leave its count as it was. Nothing is copied from a source that is not Ok.
TDib::TDib(const TDib& ADib) : TBaseObject(ADib) {
  if (!ADib.Ok()) return;
  size_t size = plat::GMSize(ADib.FHandle);
  FHandle = plat::GMAllocate(size);
  if (!FHandle) RaiseFail();
  void* dst = plat::GMLock(FHandle);
  void* src = plat::GMLock(ADib.FHandle);
  if (dst && src) std::memcpy(dst, src, size);
  if (src) plat::GMUnlock(ADib.FHandle);
  if (!dst) {
    plat::GMFree(FHandle);
    FHandle = nullptr;
    RaiseFail();
  }
  FInfo = static_cast<TBitmapInfo*>(dst);
  FNumClrs = ADib.FNumClrs;
  FW = ADib.FW;
  FH = ADib.FH;
  FIsTrueColor = ADib.FIsTrueColor;
  SetBitsPtr();
}

// MemPtr must hold a complete packed DIB: header, masks or table, then pixels without a gap. No
// length comes with it, so the amounts read follow from the header alone. The number of pixel
// bytes is GetImageSize, from width, depth and height, and not the header's biSizeImage.
std::unique_ptr<TDib> TDib::CreateFromMetafile(const void* MemPtr) {
  auto dib = std::make_unique<TDib>();
  TBitmapInfoHeader h;
  std::memcpy(&h, MemPtr, sizeof h);
  if (h.biSizeImage == 0)
    h.biSizeImage = static_cast<uint32_t>(int64_t(h.biWidth) * h.biHeight * h.biBitCount / 8);
  int32_t sizeImage = 0;
  uint32_t headerSize = h.biSize;
  if (!dib->InitByHeader(h, sizeImage)) dib->RaiseFail();
  auto* src = static_cast<const uint8_t*>(MemPtr) + headerSize;
  int32_t extra = dib->HeaderExtra();
  std::memcpy(dib->FInfo->bmiColors, src, extra);
  std::memcpy(dib->FBits, src + extra, dib->GetImageSize());
  dib->FIsTrueColor = dib->FNumClrs == 0;
  return dib;
}

TDib::~TDib() { Clear(); }

void TDib::Clear() {
  if (FHandle) {
    if (FInfo) plat::GMUnlock(FHandle);
    plat::GMFree(FHandle);
  }
  FHandle = nullptr;
  FInfo = nullptr;
  FBits = nullptr;
  FW = FH = FNumClrs = 0;
  FIsTrueColor = false;
}

// FBits marks the locked state, so a second Lock adds no lock and one Unlock is enough. Both
// pointers are taken anew, as the block may come back at another address.
void TDib::Lock() {
  if (!FHandle || FBits) return;
  FInfo = static_cast<TBitmapInfo*>(plat::GMLock(FHandle));
  if (FInfo) SetBitsPtr();
}

void TDib::Unlock() {
  if (!FHandle || !FBits) return;
  plat::GMUnlock(FHandle);
  FInfo = nullptr;
  FBits = nullptr;
}

int32_t TDib::HeaderExtra() const {
  const TBitmapInfoHeader& h = FInfo->bmiHeader;
  return static_cast<int32_t>(4 * h.biClrUsed) + (h.biCompression == BiBitFields ? DibMasksSize : 0);
}

int64_t TDib::DibSize() const {
  return DibHeaderSize + HeaderExtra() + RowBytes(FW, FInfo->bmiHeader.biBitCount) * FH;
}

void TDib::SetBitsPtr() {
  FBits = reinterpret_cast<uint8_t*>(FInfo) + DibHeaderSize + HeaderExtra();
}

// Takes over FHandle without freeing a block already there, so InitByHeader calls Clear first and
// the constructor starts with none. On success the block is locked and the fields agree with the
// header; table and pixels are the caller's to fill. A failed lock frees the new block before
// returning.
bool TDib::AllocateBlock(const TBitmapInfoHeader& Header) {
  if (Header.biHeight < 1) return false;
  const int64_t rows = RowsBytes(Header.biWidth, Header.biBitCount, Header.biHeight);
  if (rows < 0) return false;
  int64_t size = DibHeaderSize + 4 * int64_t(Header.biClrUsed) +
                 (Header.biCompression == BiBitFields ? DibMasksSize : 0) + rows;
  if (size <= 0 || size > MaxBlockSize) return false;
  FHandle = plat::GMAllocate(static_cast<size_t>(size));
  if (!FHandle) return false;
  FInfo = static_cast<TBitmapInfo*>(plat::GMLock(FHandle));
  if (!FInfo) {
    plat::GMFree(FHandle);
    FHandle = nullptr;
    return false;
  }
  std::memcpy(&FInfo->bmiHeader, &Header, sizeof Header);
  // The header in the block is the 40-byte one even when the source had 108 or 124 bytes; the
  // table and pixel positions are counted from its end.
  FInfo->bmiHeader.biSize = DibHeaderSize;
  FW = Header.biWidth;
  FH = Header.biHeight;
  FNumClrs = static_cast<int32_t>(Header.biClrUsed);
  // Must follow the header copy, as HeaderExtra reads biClrUsed and biCompression from the block.
  SetBitsPtr();
  return true;
}

// Replaces the current image and writes the default colour count back into BmiHeader, which Load
// relies on: 0 colours at 8 bits becomes 256. Top-down images, which have a negative height, are
// refused. False leaves the object empty.
bool TDib::InitByHeader(TBitmapInfoHeader& BmiHeader, int32_t& SizeImage) {
  Clear();
  if (BmiHeader.biClrUsed == 0) {
    int32_t n = ColorsOfBitCount(BmiHeader.biBitCount);
    if (n < 0) return false;
    BmiHeader.biClrUsed = static_cast<uint32_t>(n);
  }
  if (BmiHeader.biPlanes != 1) return false;
  if (BmiHeader.biCompression != BiRGB && BmiHeader.biCompression != BiBitFields) return false;
  if (BmiHeader.biWidth < 1 || BmiHeader.biHeight < 1) return false;
  if (!AllocateBlock(BmiHeader)) {
    Clear();
    return false;
  }
  SizeImage = GetImageSize();
  return true;
}

// ---- Queries ----

int32_t TDib::GetImageSize() const {
  if (!FInfo) return 0;
  return static_cast<int32_t>(RowBytes(FW, FInfo->bmiHeader.biBitCount) * FH);
}

uint32_t TDib::BitmapCRC() const {
  if (!FInfo) return 0;
  auto* p = reinterpret_cast<const uint8_t*>(FInfo);
  int64_t size = DibSize();
  uint32_t crc = 0;
  for (int64_t i = DibHeaderSize; i < size; ++i) crc = UpdateCRC32(p[i], crc);
  return crc;
}

// Channels are rounded to cube levels, and equal levels switch to the finer grey ramp, judged by
// red alone. (255, 0, 0) gives 5; (100, 110, 90) has levels 2, 2, 2 and then 100 / 6.375 = 15.7,
// so d = 16 and the index is 231, a grey of 102. On the ramp a red of 3 or less gives 0, black.
uint8_t TDib::GetStdPalIndex(const TLocalRGBTRIPLE& RGBTrip) {
  int32_t r = TrueRound(RGBTrip.R / 51.0);
  int32_t g = TrueRound(RGBTrip.G / 51.0);
  int32_t b = TrueRound(RGBTrip.B / 51.0);
  if (r != g || g != b) return static_cast<uint8_t>(36 * b + 6 * g + r);
  int32_t d = TrueRound(RGBTrip.R / 6.375);
  return static_cast<uint8_t>(d == 0 ? 0 : 215 + d);
}

void TDib::UpdateDibPal(const TLogPalette* LP) {
  if (!FInfo || !LP) return;
  int32_t n = std::min<int32_t>(FNumClrs, static_cast<int32_t>(LP->Entries.size()));
  for (int32_t i = 0; i < n; ++i) {
    const auto& e = LP->Entries[i];
    FInfo->bmiColors[i] = {e.Blue, e.Green, e.Red, 0};
  }
}

void* TDib::GetCurrentPalette() const {
  if (!FInfo) return nullptr;
  std::vector<plat::TPalEntry> e(FNumClrs);
  for (int32_t i = 0; i < FNumClrs; ++i) {
    const TRGBQuad& q = FInfo->bmiColors[i];
    e[i] = {q.rgbRed, q.rgbGreen, q.rgbBlue, plat::PcNoCollapse};
  }
  return plat::CreatePaletteOf(e.data(), FNumClrs);
}

void* TDib::CreateBitmap() const {
  if (!FInfo) return nullptr;
  void* bits = nullptr;
  void* bmp = plat::CreateDibSectionOf(FInfo, bits);
  if (bmp && bits) std::memcpy(bits, FBits, GetImageSize());
  return bmp;
}

// Y counts from the top while the block stores the bottom row first: with FH = 10, row 0 is the
// tenth row stored.
const uint8_t* TDib::RowAt(int32_t Y) const {
  return FBits + RowBytes(FW, FInfo->bmiHeader.biBitCount) * (FH - 1 - Y);
}

TLocalRGBTRIPLE TDib::PixelColor(const uint8_t* Row, int32_t X) const {
  const TBitmapInfoHeader& h = FInfo->bmiHeader;
  auto fromTable = [&](uint32_t Index) {
    // An index beyond a short table must not read into the pixels that follow it; it gives a
    // default colour instead.
    if (Index >= static_cast<uint32_t>(FNumClrs)) return TLocalRGBTRIPLE{};
    const TRGBQuad& q = FInfo->bmiColors[Index];
    return TLocalRGBTRIPLE{q.rgbRed, q.rgbGreen, q.rgbBlue};
  };
  switch (h.biBitCount) {
  case 1: return fromTable((Row[X / 8] >> (7 - X % 8)) & 1);
  case 4: return fromTable((Row[X / 2] >> (X % 2 ? 0 : 4)) & 0x0F);
  case 8: return fromTable(Row[X]);
  case 16: {
    uint32_t px = Row[2 * X] | (Row[2 * X + 1] << 8);
    const uint32_t* m = DefaultMask16;
    uint32_t masks[3];
    if (h.biCompression == BiBitFields) {
      std::memcpy(masks, FInfo->bmiColors, sizeof masks);
      m = masks;
    }
    return {TMaskShift(m[0]).Of(px), TMaskShift(m[1]).Of(px), TMaskShift(m[2]).Of(px)};
  }
  case 24: return {Row[3 * X + 2], Row[3 * X + 1], Row[3 * X]};
  default: return {Row[4 * X + 2], Row[4 * X + 1], Row[4 * X]};
  }
}

bool TDib::RefuseOversize(TBaseStream& S) const {
  if (FW <= MaxWrittenSide && FH <= MaxWrittenSide) return false;
  S.Error(EsCannotExpand, 0);
  return true;
}

// ---- BMP ----

int32_t TDib::Load(TBaseStream& S) {
  int64_t start = S.GetPos();
  uint16_t type = S.ReadWord();
  S.ReadDWORD(); // bfSize: not trusted
  S.ReadWord();
  S.ReadWord();
  uint32_t offBits = S.ReadDWORD();
  Clear();
  if (type != BmpSignature || !S.Valid()) return -1;

  TBitmapInfoHeader h;
  h.biSize = S.ReadDWORD();
  h.biWidth = S.ReadInt32();
  h.biHeight = S.ReadInt32();
  h.biPlanes = S.ReadWord();
  h.biBitCount = S.ReadWord();
  h.biCompression = S.ReadDWORD();
  h.biSizeImage = S.ReadDWORD();
  h.biXPelsPerMeter = S.ReadInt32();
  h.biYPelsPerMeter = S.ReadInt32();
  h.biClrUsed = S.ReadDWORD();
  h.biClrImportant = S.ReadDWORD();
  if (!S.Valid()) return -1;
  // The version 4 and 5 headers begin with the 40 bytes of the version 3 header; their
  // masks follow those 40 bytes as they follow a version 3 header.
  if (h.biSize != 40 && h.biSize != 108 && h.biSize != 124) return -1;
  if (h.biWidth < 1 || h.biHeight < 1 || h.biPlanes != 1) return -1;
  switch (h.biBitCount) {
  case 1: case 4: case 8: case 16: case 24: case 32: break;
  default: return -1;
  }
  if (h.biCompression != BiRGB && h.biCompression != BiBitFields) return -1;
  if (h.biCompression == BiBitFields && h.biBitCount != 16 && h.biBitCount != 32) return -1;
  if (h.biClrUsed > (uint64_t(1) << h.biBitCount)) return -1;
  const int64_t rows = RowsBytes(h.biWidth, h.biBitCount, h.biHeight);
  if (rows < 0) return -1;
  int64_t extra = 4 * int64_t(h.biClrUsed) + (h.biCompression == BiBitFields ? DibMasksSize : 0);
  if (DibHeaderSize + extra + rows > MaxBlockSize) return -1;
  int64_t size = S.GetSize();
  // Masks follow the first 40 bytes of any header; a table follows the whole header (and
  // the masks after a 40-byte one).
  int64_t tablePos = start + BmpFileHeaderSize + h.biSize +
                     (h.biSize == 40 && h.biCompression == BiBitFields ? DibMasksSize : 0);
  int64_t tableEnd = tablePos + 4 * int64_t(h.biClrUsed);
  int64_t pixels = offBits ? start + offBits : tableEnd;
  if (tableEnd > size || pixels + rows > size) return -1;

  if (h.biSizeImage == 0)
    h.biSizeImage = static_cast<uint32_t>(int64_t(h.biWidth) * h.biHeight * h.biBitCount / 8);
  int32_t sizeImage = 0;
  if (!InitByHeader(h, sizeImage)) {
    Clear();
    return -1;
  }
  if (h.biCompression == BiBitFields) {
    S.Seek(start + BmpFileHeaderSize + DibHeaderSize);
    S.Read(FInfo->bmiColors, DibMasksSize);
  }
  // InitByHeader has filled in a missing count: an 8-bit file that says 0 now reads 256 entries,
  // 1024 bytes, while a 24-bit one stays at 0 and has no table to read.
  if (h.biClrUsed) {
    S.Seek(tablePos);
    S.Read(reinterpret_cast<uint8_t*>(FInfo->bmiColors) +
               (h.biCompression == BiBitFields ? DibMasksSize : 0),
           static_cast<int32_t>(4 * h.biClrUsed));
  }
  S.Seek(pixels);
  StreamReadChunked(S, FBits, static_cast<int32_t>(rows));
  // No table means true colour. A 24-bit file that brings a table counts as not true colour, and
  // Store then writes it back with that table.
  FIsTrueColor = FNumClrs == 0;
  return S.Status();
}

// An image not marked true colour is written as it lies in the block; a true-colour one is
// converted to 24 bits, whatever its depth, and loses its table. The file and info headers take 14
// + 40 bytes, so 256 colours put the pixels at 54 + 1024 = 1078.
int32_t TDib::Store(TBaseStream& S) {
  if (!FBits) return S.Status();
  const TBitmapInfoHeader& h = FInfo->bmiHeader;
  auto writeHeader = [&](const TBitmapInfoHeader& H) {
    S.WriteDWORD(H.biSize);
    S.WriteInt32(H.biWidth);
    S.WriteInt32(H.biHeight);
    S.WriteWord(H.biPlanes);
    S.WriteWord(H.biBitCount);
    S.WriteDWORD(H.biCompression);
    S.WriteDWORD(H.biSizeImage);
    S.WriteInt32(H.biXPelsPerMeter);
    S.WriteInt32(H.biYPelsPerMeter);
    S.WriteDWORD(H.biClrUsed);
    S.WriteDWORD(H.biClrImportant);
  };
  int64_t start = S.GetPos();
  if (!FIsTrueColor) {
    int32_t extra = HeaderExtra();
    uint32_t offBits = BmpFileHeaderSize + DibHeaderSize + extra;
    S.WriteWord(BmpSignature);
    S.WriteDWORD(offBits + static_cast<uint32_t>(GetImageSize()));
    S.WriteWord(0);
    S.WriteWord(0);
    S.WriteDWORD(offBits);
    writeHeader(h);
    S.Write(FInfo->bmiColors, extra);
    StreamWriteChunked(S, FBits, GetImageSize());
  } else {
    int64_t outRow = RowBytes(FW, 24);
    uint32_t offBits = BmpFileHeaderSize + DibHeaderSize;
    S.WriteWord(BmpSignature);
    S.WriteDWORD(offBits + static_cast<uint32_t>(outRow * FH));
    S.WriteWord(0);
    S.WriteWord(0);
    S.WriteDWORD(offBits);
    TBitmapInfoHeader out = h;
    out.biBitCount = 24;
    out.biCompression = BiRGB;
    out.biSizeImage = static_cast<uint32_t>(outRow * FH);
    out.biClrUsed = 0; // the written file has no table
    writeHeader(out);
    S.Seek(start + offBits);
    std::vector<uint8_t> row(static_cast<size_t>(outRow));
    for (int32_t y = FH - 1; y >= 0; --y) { // bottom row first, as stored
      const uint8_t* src = RowAt(y);
      if (h.biBitCount == 24) {
        std::memcpy(row.data(), src, static_cast<size_t>(FW) * 3);
      } else {
        for (int32_t x = 0; x < FW; ++x) {
          TLocalRGBTRIPLE c = PixelColor(src, x);
          row[3 * x] = c.B;
          row[3 * x + 1] = c.G;
          row[3 * x + 2] = c.R;
        }
      }
      S.Write(row.data(), static_cast<int32_t>(outRow));
    }
  }
  S.Truncate();
  return S.Status();
}

// ---- PCX ----

namespace {

constexpr uint8_t PcxRunFlag = 0xC0;
constexpr int32_t PcxMaxRun = 63;
constexpr uint8_t PcxPaletteMark = 0x0C;

// Packs one plane of one row, so a run does not reach into the next. A byte with both top bits set
// would read as a run count, so even a single one gets a count: 05 05 05 C8 becomes C3 05 C1 C8.
void WritePcxPlane(TBaseStream& S, const uint8_t* P, int32_t N) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(N) * 2);
  int32_t i = 0;
  while (i < N) {
    uint8_t v = P[i];
    int32_t run = 1;
    while (i + run < N && P[i + run] == v && run < PcxMaxRun) ++run;
    if (run > 1 || v >= PcxRunFlag) out.push_back(static_cast<uint8_t>(PcxRunFlag + run));
    out.push_back(v);
    i += run;
  }
  S.Write(out.data(), static_cast<int32_t>(out.size()));
}

} // namespace

// Returns without writing for depths below 4. Indexed images go out as one plane, true colour and
// deeper ones as three 8-bit planes per row: first the row's reds, then its greens, then its
// blues.
void TDib::StorePCXFormat(TBaseStream& S) {
  if (!FBits || FInfo->bmiHeader.biBitCount < 4) return;
  if (RefuseOversize(S)) return;
  const uint16_t bits = FInfo->bmiHeader.biBitCount;
  const bool rgbPlanes = FIsTrueColor || bits > 8;
  // PCX lines have an even number of bytes, so with bits other than 4 a width of 5 gives 6; the
  // spare byte is zeroed with the plane.
  const int32_t q = bits == 4 ? TrueRound(FW / 2.0) : (FW + 1) / 2 * 2;
  const uint8_t planes = rgbPlanes ? 3 : 1;

  uint8_t head[128] = {};
  auto put16 = [&](int Ofs, int32_t V) {
    head[Ofs] = static_cast<uint8_t>(V);
    head[Ofs + 1] = static_cast<uint8_t>(V >> 8);
  };
  head[0] = 10;
  head[1] = 5;
  head[2] = 1;
  head[3] = static_cast<uint8_t>(rgbPlanes ? 8 : bits);
  put16(8, FW - 1);
  put16(10, FH - 1);
  put16(12, FW);
  put16(14, FH);
  std::memcpy(head + 16, StdColors16, 48);
  head[65] = planes;
  put16(66, q);
  put16(68, 1);
  S.Write(head, sizeof head);

  std::vector<uint8_t> plane(static_cast<size_t>(q));
  for (int32_t y = 0; y < FH; ++y) {
    const uint8_t* row = RowAt(y);
    if (rgbPlanes) {
      for (int p = 0; p < 3; ++p) {
        std::fill(plane.begin(), plane.end(), 0);
        for (int32_t x = 0; x < FW; ++x) {
          TLocalRGBTRIPLE c = PixelColor(row, x);
          plane[x] = p == 0 ? c.R : p == 1 ? c.G : c.B;
        }
        WritePcxPlane(S, plane.data(), q);
      }
    } else {
      std::fill(plane.begin(), plane.end(), 0);
      std::memcpy(plane.data(), row, static_cast<size_t>(bits == 4 ? q : FW));
      WritePcxPlane(S, plane.data(), q);
    }
  }
  S.WriteByte(PcxPaletteMark);
  if (bits != 4) {
    // Entries beyond a shorter table are written black.
    uint8_t pal[768] = {};
    for (int32_t i = 0; i < std::min<int32_t>(FNumClrs, 256); ++i) {
      const TRGBQuad& c = FInfo->bmiColors[i];
      pal[3 * i] = c.rgbRed;
      pal[3 * i + 1] = c.rgbGreen;
      pal[3 * i + 2] = c.rgbBlue;
    }
    S.Write(pal, sizeof pal);
  }
  S.Truncate();
}

// ---- TIFF ----

namespace {

enum : uint16_t { TiffShort = 3, TiffLong = 4, TiffRational = 5 };
enum : uint16_t {
  TagNewSubfileType = 254, TagImageWidth = 256, TagImageLength = 257, TagBitsPerSample = 258,
  TagCompression = 259, TagPhotometric = 262, TagFillOrder = 266, TagStripOffsets = 273,
  TagOrientation = 274, TagSamplesPerPixel = 277, TagRowsPerStrip = 278,
  TagStripByteCounts = 279, TagXResolution = 282, TagYResolution = 283,
  TagPlanarConfig = 284, TagResolutionUnit = 296, TagColorMap = 320
};
constexpr uint16_t TiffPackBits = 32773;
constexpr int32_t TiffIfdOffset = 8;
constexpr int32_t TiffMaxPack = 128;

void WriteTiffEntry(TBaseStream& S, uint16_t Tag, uint16_t Type, uint32_t Count, uint32_t Value) {
  S.WriteWord(Tag);
  S.WriteWord(Type);
  S.WriteDWORD(Count);
  S.WriteDWORD(Value);
}

} // namespace

// Offsets are fixed before anything is written: 8 bytes of header, 2 for the count, 12 per entry,
// 4 for the next directory and 4 of gap put the colour map at m = 18 + 12n. With 256 colours n is
// 17, m = 222, the resolutions start at x = 222 + 1536 = 1758 and the strip at x + 22 = 1780.
// Another entry, or a field added between these parts, must be carried into n, m and x.
void TDib::StoreTIFFormat(TBaseStream& S, int32_t DPI) {
  if (!FBits) return;
  if (RefuseOversize(S)) return;
  const uint16_t bits = FInfo->bmiHeader.biBitCount;
  const bool rgb = FIsTrueColor || bits > 8;
  const int32_t n = rgb ? 16 : 17;
  const int32_t c = rgb ? 0 : FNumClrs;
  const int32_t samples = rgb ? 3 : 1;
  const uint32_t m = 18 + 12 * n;
  const uint32_t x = m + 6 * c;
  const int32_t scan = ScanTIFFBytes(FW, rgb ? 8 : bits);
  int64_t stripCountsPos = 0;

  // The offsets are absolute, so the file has to begin at the start of the stream, unlike Store's.
  S.Seek(0);
  S.WriteWord(0x4949);
  S.WriteWord(42);
  S.WriteDWORD(TiffIfdOffset);
  S.WriteWord(static_cast<uint16_t>(n));
  auto entry = [&](uint16_t Tag, uint16_t Type, uint32_t Count, uint32_t Value) {
    // Remembered because a packed strip's true byte count is known after its data is written;
    // WriteTIFFRLE then overwrites this entry.
    if (Tag == TagStripByteCounts) stripCountsPos = S.GetPos();
    WriteTiffEntry(S, Tag, Type, Count, Value);
  };
  entry(TagNewSubfileType, TiffLong, 1, 0);
  entry(TagImageWidth, TiffShort, 1, static_cast<uint32_t>(FW));
  entry(TagImageLength, TiffShort, 1, static_cast<uint32_t>(FH));
  entry(TagBitsPerSample, TiffShort, rgb ? 3 : 1, rgb ? x + 16 : bits);
  entry(TagCompression, TiffShort, 1, rgb ? 1 : TiffPackBits);
  entry(TagPhotometric, TiffShort, 1, rgb ? 2 : 3);
  entry(TagFillOrder, TiffShort, 1, 1);
  entry(TagStripOffsets, TiffLong, 1, x + 22);
  entry(TagOrientation, TiffShort, 1, 1);
  entry(TagSamplesPerPixel, TiffShort, 1, static_cast<uint32_t>(samples));
  entry(TagRowsPerStrip, TiffShort, 1, static_cast<uint32_t>(FH));
  entry(TagStripByteCounts, TiffLong, 1, static_cast<uint32_t>(int64_t(FH) * scan * samples));
  entry(TagXResolution, TiffRational, 1, x);
  entry(TagYResolution, TiffRational, 1, x + 8);
  entry(TagPlanarConfig, TiffShort, 1, 1);
  entry(TagResolutionUnit, TiffShort, 1, 2);
  if (!rgb) entry(TagColorMap, TiffShort, static_cast<uint32_t>(3 * c), m);
  S.WriteDWORD(0);
  S.WriteDWORD(0); // the gap before the colour map, zero whatever the stream held
  for (int k = 0; k < 3 && !rgb; ++k)
    for (int32_t i = 0; i < c; ++i) {
      const TRGBQuad& q = FInfo->bmiColors[i];
      uint8_t v = k == 0 ? q.rgbRed : k == 1 ? q.rgbGreen : q.rgbBlue;
      // Multiplying by 257 spreads a byte over 16 bits: 0 stays 0, 255 becomes 65535. The map
      // holds the reds first, then the greens, then the blues.
      S.WriteWord(static_cast<uint16_t>(v * 257));
    }
  for (int k = 0; k < 2; ++k) {
    S.WriteDWORD(static_cast<uint32_t>(DPI));
    S.WriteDWORD(1);
  }
  // The bits per sample of true colour, else a gap up to the strip.
  for (int k = 0; k < 3; ++k) S.WriteWord(rgb ? 8 : 0);
  if (rgb) {
    std::vector<uint8_t> line(static_cast<size_t>(FW) * 3);
    for (int32_t y = 0; y < FH; ++y) {
      const uint8_t* row = RowAt(y);
      for (int32_t i = 0; i < FW; ++i) {
        TLocalRGBTRIPLE p = PixelColor(row, i);
        line[3 * i] = p.R;
        line[3 * i + 1] = p.G;
        line[3 * i + 2] = p.B;
      }
      S.Write(line.data(), static_cast<int32_t>(line.size()));
    }
  } else {
    WriteTIFFRLE(FBits, static_cast<int32_t>(RowBytes(FW, bits)), scan, S, stripCountsPos);
  }
  S.Truncate();
}

// PackBits: a byte of n - 1 precedes n literal bytes, a byte of 1 - n one byte repeated n times.
// Bytes gather in lit until a third equal one comes; then the last two leave lit and open a run of
// 3. 1 2 2 2 3 gives 00 01, FE 02, 00 03. During a run lit is empty. Rows are packed singly, from
// the top one down, without their padding.
void TDib::WriteTIFFRLE(const uint8_t* DibLine, int32_t WidthBytes, int32_t TIFFWidth,
                        TBaseStream& S, int64_t StripByteCountsPos) {
  int64_t stripStart = S.GetPos();
  std::vector<uint8_t> out;
  uint8_t lit[TiffMaxPack];
  int32_t litN = 0;
  bool inRun = false;
  uint8_t runByte = 0;
  int32_t runN = 0;
  auto flushLit = [&] {
    out.push_back(static_cast<uint8_t>(litN - 1));
    out.insert(out.end(), lit, lit + litN);
    litN = 0;
  };
  auto flushRun = [&] {
    out.push_back(static_cast<uint8_t>(1 - runN));
    out.push_back(runByte);
    inRun = false;
  };
  for (int32_t y = 0; y < FH; ++y) {
    const uint8_t* row = DibLine + int64_t(WidthBytes) * (FH - 1 - y);
    out.clear();
    litN = 0;
    inRun = false;
    for (int32_t i = 0; i < TIFFWidth; ++i) {
      uint8_t b = row[i];
      if (inRun) {
        if (b == runByte) {
          if (++runN == TiffMaxPack) flushRun();
        } else {
          flushRun();
          lit[0] = b;
          litN = 1;
        }
      } else if (litN < 2) {
        lit[litN++] = b;
      } else if (b == lit[litN - 1] && b == lit[litN - 2]) {
        litN -= 2;
        if (litN > 0) flushLit();
        inRun = true;
        runByte = b;
        runN = 3;
      } else {
        lit[litN++] = b;
        if (litN == TiffMaxPack) flushLit();
      }
    }
    if (inRun) flushRun();
    else if (litN > 0) flushLit();
    S.Write(out.data(), static_cast<int32_t>(out.size()));
  }
  int64_t end = S.GetPos();
  // The whole entry is rewritten, then the position returns to the end, since the caller truncates
  // there.
  S.Seek(StripByteCountsPos);
  WriteTiffEntry(S, TagStripByteCounts, TiffLong, 1, static_cast<uint32_t>(end - stripStart));
  S.Seek(end);
}

// ---- GIF ----

namespace {

constexpr int32_t GifHashSize = 5003;
constexpr int32_t GifMaxCode = 4095;
constexpr int32_t GifMaxBits = 12;
// Tested before a code is added: 253 whole bytes and 7 bits plus a 12-bit code make 2043 bits,
// which is 255 whole bytes, the largest a sub-block can hold.
constexpr int32_t GifBlockBytes = 254;
constexpr uint8_t GifScreenFlags = 0xF7; // a global table of 256 entries, 8-bit colour
constexpr uint8_t GifImageFlags = 7;
constexpr uint8_t GifSeparator = 0x2C;
constexpr uint8_t GifTrailer = 0x3B;

// LZW of GIF with its variable code width, packed into sub-blocks.
class TGifEncoder {
public:
  explicit TGifEncoder(TBaseStream& S) : FS(S) {}

  // For a non-empty image, writes the code size, the packed codes and the closing empty block.
  // prefix stands for the longest string matched so far; when string plus next pixel is not in the
  // table, its code goes out, the pair gets the next free code and the pixel starts a new string.
  // For size 8, clear is 256, end is 257 and new codes start at 258.
  void Encode(const std::vector<uint8_t>& Pixels, int32_t MinCodeSize) {
    if (MinCodeSize == 1) MinCodeSize = 2;
    if (MinCodeSize < 2 || MinCodeSize > 9) return;
    FS.WriteByte(static_cast<uint8_t>(MinCodeSize));
    FInitBits = MinCodeSize;
    Start();
    Output(FClearCode);
    if (Pixels.empty()) return;
    int32_t prefix = Pixels[0];
    for (size_t k = 1; k < Pixels.size(); ++k) {
      int32_t c = Pixels[k];
      // Probing steps by 1, 3, 5 and so on. A code of 0 marks a free slot, which works because
      // real entries start at clear + 2.
      int32_t i = (prefix ^ (c << 5)) % GifHashSize;
      int32_t d = 1;
      bool hit = false;
      while (FCode[i] != 0) {
        if (FPrefix[i] == prefix && FSuffix[i] == c) {
          hit = true;
          break;
        }
        i = (i + d) % GifHashSize;
        d += 2;
      }
      if (hit) {
        prefix = FCode[i];
        continue;
      }
      Output(prefix);
      // The width grows when the code just assigned no longer fits: with 9 bits that is 512. At 12
      // bits nothing is stored for 4096; a clear code goes out, still 12 bits wide, and Start
      // resets width and table afterwards.
      int32_t freeBefore = FFreeCode;
      if (FFreeCode <= GifMaxCode) {
        FPrefix[i] = prefix;
        FSuffix[i] = static_cast<uint8_t>(c);
        FCode[i] = FFreeCode++;
      }
      if (freeBefore == FMaxCode) {
        if (FCodeSize < GifMaxBits) {
          ++FCodeSize;
          FMaxCode *= 2;
        } else {
          Output(FClearCode);
          Start();
        }
      }
      prefix = c;
    }
    Output(prefix);
    Output(FEOFCode);
    FlushAll();
    FS.WriteByte(0);
  }

private:
  void Start() {
    FCodeSize = FInitBits + 1;
    FClearCode = 1 << FInitBits;
    FEOFCode = FClearCode + 1;
    FFreeCode = FClearCode + 2;
    FMaxCode = 1 << (FInitBits + 1);
    // Clearing the codes is enough, as prefix and suffix are read just where a code is set.
    std::fill(std::begin(FCode), std::end(FCode), 0);
  }

  void WriteBlock(int32_t N) {
    FS.WriteByte(static_cast<uint8_t>(N));
    FS.Write(FBuffer, N);
  }

  // Once 254 or more whole bytes are filled they go out as one sub-block and the byte in
  // progress moves to the front.
  void Output(int32_t Code) {
    if (FBitOffset / 8 >= GifBlockBytes) {
      int32_t n = FBitOffset / 8;
      WriteBlock(n);
      FBuffer[0] = FBuffer[n];
      std::memset(FBuffer + 1, 0, sizeof FBuffer - 1);
      FBitOffset -= n * 8;
    }
    for (int32_t b = 0; b < FCodeSize; ++b, ++FBitOffset)
      if (Code & (1 << b)) FBuffer[FBitOffset / 8] |= static_cast<uint8_t>(1 << (FBitOffset % 8));
  }

  // The bytes that hold bits; a sub-block holds at most 255 of them.
  void FlushAll() {
    // Up to 2043 bits can be waiting, 256 bytes when rounded up, so two sub-blocks may be needed.
    // The buffer is not cleared here: one encoder serves one image.
    int32_t n = (FBitOffset + 7) / 8;
    int32_t done = 0;
    while (done < n) {
      int32_t k = std::min(n - done, 255);
      FS.WriteByte(static_cast<uint8_t>(k));
      FS.Write(FBuffer + done, k);
      done += k;
    }
    FBitOffset = 0;
  }

  TBaseStream& FS;
  int32_t FInitBits = 8;
  int32_t FBitOffset = 0;
  int32_t FClearCode = 0;
  uint8_t FBuffer[260] = {};
  int32_t FCodeSize = 0;
  int32_t FEOFCode = 0;
  int32_t FFreeCode = 0;
  int32_t FMaxCode = 0;
  std::array<int32_t, GifHashSize> FPrefix{};
  std::array<uint8_t, GifHashSize> FSuffix{};
  std::array<int32_t, GifHashSize> FCode{};
};

} // namespace

// Writes nothing unless the image has 8 bits and a full table of 256 entries, as the flags and the
// 768 palette bytes are fixed to that size.
void TDib::StoreGIFFormat(TBaseStream& S) {
  if (!FBits || FNumClrs != 256 || FInfo->bmiHeader.biBitCount != 8) return;
  if (RefuseOversize(S)) return;
  S.Write("GIF87a", 6);
  S.WriteWord(static_cast<uint16_t>(FW));
  S.WriteWord(static_cast<uint16_t>(FH));
  S.WriteByte(GifScreenFlags);
  S.WriteByte(0);
  S.WriteByte(0);
  uint8_t pal[768];
  for (int i = 0; i < 256; ++i) {
    const TRGBQuad& c = FInfo->bmiColors[i];
    pal[3 * i] = c.rgbRed;
    pal[3 * i + 1] = c.rgbGreen;
    pal[3 * i + 2] = c.rgbBlue;
  }
  S.Write(pal, sizeof pal);
  S.WriteByte(GifSeparator);
  S.WriteWord(0);
  S.WriteWord(0);
  S.WriteWord(static_cast<uint16_t>(FW));
  S.WriteWord(static_cast<uint16_t>(FH));
  S.WriteByte(GifImageFlags);
  std::vector<uint8_t> pixels(static_cast<size_t>(FW) * FH);
  for (int32_t y = 0; y < FH; ++y) std::memcpy(&pixels[size_t(y) * FW], RowAt(y), size_t(FW));
  auto enc = std::make_unique<TGifEncoder>(S);
  enc->Encode(pixels, 8);
  S.WriteByte(GifTrailer);
  S.Truncate();
}
