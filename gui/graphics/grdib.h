// One device-independent bitmap kept as a packed DIB (header, colour table or masks, rows
// bottom-up) in a movable global block that the platform's DIB calls take as it is. Reads
// and writes BMP and writes PCX, TIFF and GIF87a; knows the standard 256-colour palette.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/zyxsys.h"
#include "platform/dibcalls.h"
#include "platform/globalmem.h"

class TBaseStream;

#pragma pack(push, 1)
struct TBitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};
struct TRGBQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};
struct TBitmapInfo {
  TBitmapInfoHeader bmiHeader;
  TRGBQuad bmiColors[1];
};
#pragma pack(pop)
static_assert(sizeof(TBitmapInfoHeader) == 40);

enum : uint32_t { BiRGB = 0, BiRLE8 = 1, BiRLE4 = 2, BiBitFields = 3 };
constexpr uint16_t BmpSignature = 0x4D42; // "BM"
constexpr int32_t BmpFileHeaderSize = 14;
constexpr int32_t DibHeaderSize = 40;
constexpr int32_t DibMasksSize = 12;
// The PCX, TIFF and GIF headers keep sizes in 16 bits.
constexpr int32_t MaxWrittenSide = 65535;

struct TLocalRGBTRIPLE {
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;
};

// A logical palette as handed to UpdateDibPal and CreateSimple.
struct TLogPalette {
  uint16_t palVersion = 0x300;
  std::vector<plat::TPalEntry> Entries;
};

// Bytes of one DIB row: whole 32-bit words.
inline int64_t RowBytes(int64_t W, int64_t Bits) { return (W * Bits + 31) / 32 * 4; }

class TDib : public TBaseObject {
  TBX_CLASS_NAME(TDib)
public:
  // Create: no image.
  TDib() = default;
  // CreateSimple: a zero-filled W × H image of 0 (8-bit indices into the standard palette,
  // marked true colour), 2, 16 or 256 colours, its table then taken from LogPal when given.
  // EFail for a side below 1, another colour count or no memory.
  TDib(int32_t W, int32_t H, int32_t NumColors, const TLogPalette* LogPal = nullptr);
  // InitFromDib: a copy of another image; EFail without memory.
  TDib(const TDib& ADib);
  TDib& operator=(const TDib&) = delete;
  ~TDib() override;
  // An image from a packed DIB in memory (header, colour table, pixels); EFail when the
  // header is refused.
  static std::unique_ptr<TDib> CreateFromMetafile(const void* MemPtr);

  void Lock();
  void Unlock();

  bool Ok() const { return FHandle != nullptr; }
  uint8_t* GetBits() const { return FBits; }
  int32_t NumColors() const { return FNumClrs; }
  int32_t Width() const { return FW; }
  int32_t Height() const { return FH; }
  bool IsTrueColor() const { return FIsTrueColor; }
  TBitmapInfo* GetInfo() const { return FInfo; }
  TBitmapInfoHeader* GetInfoHeader() const { return FInfo ? &FInfo->bmiHeader : nullptr; }
  plat::TGlobalHandle GetHandle() const { return FHandle; }
  int32_t GetImageSize() const;
  static int32_t ScanTIFFBytes(int32_t PixWidth, int32_t BitsPixel) {
    return (PixWidth * BitsPixel + 7) / 8;
  }
  int32_t ScanPCXLines() const { return (FH + 7) / 8 * 8; }

  // CRC-32 steps from 0 over everything after the header; 0 without an image.
  uint32_t BitmapCRC() const;
  static uint8_t GetStdPalIndex(const TLocalRGBTRIPLE& RGBTrip);
  void UpdateDibPal(const TLogPalette* LP);
  // A platform palette of the colour table (PC_NOCOLLAPSE entries); the caller owns it.
  void* GetCurrentPalette() const;
  // A DIB section holding a copy of the pixels; the caller owns it; nullptr on failure.
  void* CreateBitmap() const;

  // Takes the header (completing biClrUsed), allocates and locks the block and copies the
  // header in; false when the header is refused or there is no memory.
  bool InitByHeader(TBitmapInfoHeader& BmiHeader, int32_t& SizeImage);

  // Reads a BMP at the stream's position: -1 (and no image) for a wrong signature or a
  // header that is refused (compressed, top-down, damaged, pixels beyond the stream's end),
  // else the stream's status.
  int32_t Load(TBaseStream& S);
  // Writes a BMP (true colour as 24 bits) and truncates the stream; the stream's status.
  int32_t Store(TBaseStream& S);
  // PCX version 5 (images of 4 bits and more), TIFF (from position 0) and GIF87a
  // (256-colour images). Sides above 65,535 write nothing and set an error on the stream.
  void StorePCXFormat(TBaseStream& S);
  void StoreTIFFormat(TBaseStream& S, int32_t DPI);
  void StoreGIFFormat(TBaseStream& S);
  // PackBits rows of TIFFWidth bytes, from the top row down, then patches the
  // StripByteCounts entry at StripByteCountsPos with the strip's size.
  void WriteTIFFRLE(const uint8_t* DibLine, int32_t WidthBytes, int32_t TIFFWidth,
                    TBaseStream& S, int64_t StripByteCountsPos);
  void StoreFormat(TBaseStream&, uint8_t) {}

private:
  void Clear();
  int32_t HeaderExtra() const; // colour table and masks
  int64_t DibSize() const;
  void SetBitsPtr();
  bool AllocateBlock(const TBitmapInfoHeader& Header);
  const uint8_t* RowAt(int32_t Y) const; // Y counted from the top
  TLocalRGBTRIPLE PixelColor(const uint8_t* Row, int32_t X) const;
  bool RefuseOversize(TBaseStream& S) const;

  uint8_t* FBits = nullptr; // bottom row; nil while unlocked
  int32_t FH = 0;
  int32_t FW = 0;
  int32_t FNumClrs = 0;
  TBitmapInfo* FInfo = nullptr;
  plat::TGlobalHandle FHandle = nullptr;
  bool FIsTrueColor = false;
};

// The standard 256-colour palette: the 6 × 6 × 6 cube (r + 6g + 36b) and 40 greys.
const std::vector<plat::TPalEntry>& StandardPaletteEntries();
// The standard 16 colours as (t0, t1, t2) triples.
extern const uint8_t StdColors16[16][3];
// A platform palette of the standard palette; the caller owns it.
void* CreateStandardPalette();

// Whole transfers in pieces that never cross a 64 KiB boundary of the address.
void StreamReadChunked(TBaseStream& S, void* Data, int32_t Len);
void StreamWriteChunked(TBaseStream& S, const void* Data, int32_t Len);
