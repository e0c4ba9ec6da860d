/*
 * Checks TDib by comparing its pixels, colour tables and written files with bytes worked out by
 * hand and, where the netpbm, tiffinfo or giftext programs can be run, with what those decoders
 * report. Input files are built byte by byte and loaded through a TMemStream that has to be
 * rewound first; output is stored into another such stream and read back from position 0. Images
 * made in memory are filled with fixed patterns through GetBits, so results repeat from run to
 * run. Tests share no state, and those that rest wholly on a decoder are skipped without it.
 */
#include "gui/graphics/grdib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/basestream.h"
#include "core/crc32.h"
#include "core/memstreams.h"
#include "platform/gdicalls.h"
#include "platform/testsupport/childprocess.h"

namespace {

// Little-endian bytes built field by field, independent of the writer under test.
struct TBytes {
  std::string B;
  // Keeps the low 8 bits of V; the wider writers below are built on it, low byte first, so
  // u16(0x4D42) appends 42 4D, which is "BM".
  TBytes& u8(uint32_t V) {
    B += static_cast<char>(V);
    return *this;
  }
  TBytes& u16(uint32_t V) { return u8(V & 0xFF).u8((V >> 8) & 0xFF); }
  TBytes& u32(uint32_t V) { return u16(V & 0xFFFF).u16(V >> 16); }
  TBytes& raw(const std::string& S) {
    B += S;
    return *this;
  }
  TBytes& fill(size_t N, uint8_t V) {
    B.append(N, static_cast<char>(V));
    return *this;
  }
};

// A BMP file: file header, 40-byte info header, table, pixels.
std::string BmpFile(int32_t W, int32_t H, uint16_t Bits, uint32_t Compression, uint32_t ClrUsed,
                    const std::string& Table, const std::string& Pixels,
                    uint32_t HeaderSize = 40) {
  // Pixels start right after the table: a 40-byte header with two table entries gives 14 + 40 + 8
  // = 62.
  uint32_t off = 14 + HeaderSize + static_cast<uint32_t>(Table.size());
  TBytes b;
  b.u16(0x4D42).u32(off + static_cast<uint32_t>(Pixels.size())).u16(0).u16(0).u32(off);
  // Negative sides pass through the cast as two's complement, so a height of -1 is written as FF
  // FF FF FF.
  b.u32(HeaderSize).u32(static_cast<uint32_t>(W)).u32(static_cast<uint32_t>(H)).u16(1).u16(Bits);
  b.u32(Compression).u32(static_cast<uint32_t>(Pixels.size())).u32(0).u32(0).u32(ClrUsed).u32(0);
  // The subtraction is unsigned: a HeaderSize below 40 would wrap to a huge fill, so callers pass
  // 40 or more.
  b.fill(HeaderSize - 40, 0);
  return b.raw(Table).raw(Pixels).B;
}

std::string Bytes(TMemStream& S) {
  std::string out(static_cast<size_t>(S.GetSize()), '\0');
  // The size is taken first and the stream then rewound, because writing leaves the position at
  // the end.
  S.Seek(0);
  S.Read(out.data(), static_cast<int32_t>(out.size()));
  return out;
}

std::string Hex(const std::string& S, size_t From, size_t N) {
  std::ostringstream o;
  // Stops at the end of S, so asking for more bytes than expected also proves that nothing follows
  // them.
  for (size_t i = From; i < From + N && i < S.size(); ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X ", static_cast<uint8_t>(S[i]));
    o << buf;
  }
  std::string r = o.str();
  if (!r.empty()) r.pop_back();
  return r;
}

uint32_t U32At(const std::string& S, size_t At) {
  // Plain char may be signed, so bytes go through uint8_t before widening, and the top one through
  // uint32_t to keep the shift out of int's sign bit. S must reach At + 3; there is no bounds
  // check.
  return uint8_t(S[At]) | uint8_t(S[At + 1]) << 8 | uint8_t(S[At + 2]) << 16 |
         uint32_t(uint8_t(S[At + 3])) << 24;
}
uint16_t U16At(const std::string& S, size_t At) {
  return static_cast<uint16_t>(uint8_t(S[At]) | uint8_t(S[At + 1]) << 8);
}

void SetPixel8(TDib& D, int32_t X, int32_t YFromTop, uint8_t V) {
  // Rows lie bottom-up, so the top row is the last one stored. In a 37 × 5 image a row takes 40
  // bytes and the top row starts at 40 × 4 = 160. Needs a locked image with 8-bit pixels.
  D.GetBits()[RowBytes(D.Width(), 8) * (D.Height() - 1 - YFromTop) + X] = V;
}

// A distinctive 8-bit pattern with some runs in it.
void FillPattern8(TDib& D) {
  // The left third is the constant 7 and the rest changes with x and y: at width 13, columns 0 to
  // 3 hold 7 and column 4 of the top row holds 28. Images made with 0 colours can be filled too,
  // since their pixels are also 8-bit indices.
  for (int32_t y = 0; y < D.Height(); ++y)
    for (int32_t x = 0; x < D.Width(); ++x)
      SetPixel8(D, x, y, static_cast<uint8_t>(x < D.Width() / 3 ? 7 : (x * 7 + y * 13) % 256));
}

TEST(Dib, StandardPaletteOfTrueColourImage) {
  TDib d(1, 1, 0);
  EXPECT_TRUE(d.IsTrueColor());
  EXPECT_EQ(d.NumColors(), 256);
  EXPECT_EQ(d.GetInfoHeader()->biBitCount, 8);
  const TRGBQuad* t = d.GetInfo()->bmiColors;
  // White closes the cube at 5 + 6 × 5 + 36 × 5 = 215 and comes again as the last grey, 255.
  EXPECT_EQ(t[215].rgbRed, 255);
  EXPECT_EQ(t[215].rgbGreen, 255);
  EXPECT_EQ(t[215].rgbBlue, 255);
  EXPECT_EQ(t[255].rgbRed, 255);
  // Entry r + 6g + 36b: entry 1 is red 51, entry 6 green 51, entry 36 blue 51.
  EXPECT_EQ(t[1].rgbRed, 51);
  EXPECT_EQ(t[6].rgbGreen, 51);
  EXPECT_EQ(t[36].rgbBlue, 51);
  // Grey k is 255 × (k + 1) / 40 rounded to nearest with halves up: k = 3 gives 25.5, so 26, and k
  // = 39 gives 255.
  const int greys[40] = {6,   13,  19,  26,  32,  38,  45,  51,  57,  64,  70,  77,  83,  89,
                         96,  102, 108, 115, 121, 128, 134, 140, 147, 153, 159, 166, 172, 179,
                         185, 191, 198, 204, 210, 217, 223, 230, 236, 242, 249, 255};
  for (int k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(t[216 + k].rgbRed, greys[k]);
    EXPECT_EQ(t[216 + k].rgbBlue, greys[k]);
  }
}

TEST(Dib, SimpleTablesAndRefusals) {
  TDib two(3, 2, 2);
  EXPECT_EQ(two.GetInfoHeader()->biBitCount, 1);
  // The second entry is white with its reserved byte set as well, which BitmapCRC also covers.
  EXPECT_EQ(U32At(std::string(reinterpret_cast<char*>(two.GetInfo()->bmiColors), 8), 4),
            0xFFFFFFFFu);
  // Three 1-bit pixels still fill a whole 4-byte row, and there are two rows.
  EXPECT_EQ(two.GetImageSize(), 8);
  TDib sixteen(3, 1, 16);
  const TRGBQuad& c1 = sixteen.GetInfo()->bmiColors[1]; // the triple (128, 0, 0)
  EXPECT_EQ(c1.rgbBlue, 128);
  EXPECT_EQ(c1.rgbRed, 0);
  EXPECT_FALSE(sixteen.IsTrueColor());

  TLogPalette lp;
  // A palette shorter than the table replaces just the leading entries; entry 1 below keeps its
  // standard red of 51.
  lp.Entries = {{10, 20, 30, 0}};
  TDib withPal(1, 1, 256, &lp);
  EXPECT_EQ(withPal.GetInfo()->bmiColors[0].rgbRed, 10);
  EXPECT_EQ(withPal.GetInfo()->bmiColors[0].rgbBlue, 30);
  EXPECT_EQ(withPal.GetInfo()->bmiColors[1].rgbRed, 51);

  struct Row {
    int32_t W, H, N;
  } bad[] = {{0, 1, 2}, {1, 0, 2}, {-5, 1, 256}, {1, 1, 3}, {1, 1, 24}, {100000, 100000, 256},
           {0x7FFFFFFF, 0x7FFFFFFF, 256}};
  // The last two sizes are positive but need about 10^10 and 2^62 bytes, so a size computed in 32
  // bits could wrap to something that looks acceptable.
  for (const Row& r : bad) {
    SCOPED_TRACE(testing::Message() << r.W << "x" << r.H << " " << r.N);
    EXPECT_THROW(TDib(r.W, r.H, r.N), EFail);
  }
}

TEST(Dib, StandardPaletteIndex) {
  struct Row {
    uint8_t R, G, B, Index;
  } rows[] = {{255, 0, 0, 5},     {0, 0, 255, 180},   {128, 128, 128, 235}, {0, 0, 0, 0},
              {255, 255, 255, 255}, {0, 255, 0, 30},   {51, 51, 52, 216 + 7}, {3, 3, 3, 0}};
  // The rows settle ties as well as exact hits. White stands at 215 and 255 and the grey is
  // expected; 51,51,52 is equally near cube entry 43 and grey 223, and again the grey is expected;
  // 3,3,3 lies midway between black at 0 and grey 6 at 216, and black is expected.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << int(r.R) << "," << int(r.G) << "," << int(r.B));
    EXPECT_EQ(TDib::GetStdPalIndex({r.R, r.G, r.B}), r.Index);
  }
}

TEST(Dib, CrcCopyAndLocking) {
  TDib d(1, 1, 2);
  // Table 00 00 00 00 FF FF FF FF and one zero row of 4 bytes, stepped from 0.
  std::string after("\0\0\0\0\xFF\xFF\xFF\xFF\0\0\0\0", 12);
  EXPECT_EQ(d.BitmapCRC(), BufferCRC32(after.data(), after.size(), 0));
  EXPECT_EQ(TDib().BitmapCRC(), 0u);

  TDib big(37, 5, 256);
  FillPattern8(big);
  TDib copy(big);
  EXPECT_EQ(copy.BitmapCRC(), big.BitmapCRC());
  EXPECT_NE(copy.GetHandle(), big.GetHandle());
  // The pattern put 7 here, so 200 is a real change, and the differing checksums show that the
  // copy has its own pixels.
  SetPixel8(copy, 0, 0, 200);
  EXPECT_NE(copy.BitmapCRC(), big.BitmapCRC());

  // Unlocking clears both pointers, so a pointer fetched earlier must not be kept across it.
  // Locking fetches them anew with the contents intact: offset 40 × 4 is the top-left pixel set
  // above.
  copy.Unlock();
  EXPECT_EQ(copy.GetBits(), nullptr);
  EXPECT_EQ(copy.GetInfo(), nullptr);
  copy.Lock();
  ASSERT_NE(copy.GetBits(), nullptr);
  EXPECT_EQ(copy.GetBits()[RowBytes(37, 8) * 4], 200);
}

TEST(Dib, FromPackedMemory) {
  // Little-endian 0x00445566 is stored as 66 55 44 00, that is blue, green, red, reserved, so
  // entry 1 has red 0x44. The rows are 00 01 and 01 00, each padded to 4 bytes.
  std::string file = BmpFile(2, 2, 8, BiRGB, 2, TBytes().u32(0x00112233).u32(0x00445566).B,
                             TBytes().u8(0).u8(1).u16(0).u8(1).u8(0).u16(0).B);
  // Skips the 14-byte file header. No length is passed, so the memory must hold the whole image
  // that its header describes.
  auto d = TDib::CreateFromMetafile(file.data() + 14);
  EXPECT_EQ(d->Width(), 2);
  EXPECT_EQ(d->NumColors(), 2);
  EXPECT_FALSE(d->IsTrueColor());
  EXPECT_EQ(d->GetInfo()->bmiColors[1].rgbRed, 0x44);
  EXPECT_EQ(d->GetBits()[1], 1);
  EXPECT_EQ(d->GetBits()[4], 1);
}

// ---- BMP ----

std::string StoreBmp(TDib& D) {
  TMemStream s;
  EXPECT_EQ(D.Store(s), 0);
  return Bytes(s);
}

// The output of a decoder run on File; the Windows builds run none.
std::string Plain(const std::string& Command, const std::string& File) {
  std::string out;
#ifndef _WIN32
  int rc = plat::test::RunToolOnBytes(Command, File, out);
  EXPECT_EQ(rc, 0) << Command << ": " << out;
#else
  (void)Command;
  (void)File;
#endif
  return out;
}

// The header and pixel values of a plain PPM ("P3 W H 255 r g b ...").
std::vector<int> PlainNumbers(const std::string& Ppm) {
  std::istringstream in(Ppm);
  std::string magic;
  in >> magic;
  EXPECT_EQ(magic, "P3") << Ppm.substr(0, 200);
  // The result starts with width, height and maximum value, so colours begin at index 3. Reading
  // ends at the first text that is not a number.
  std::vector<int> v;
  int x;
  while (in >> x) v.push_back(x);
  return v;
}

bool HaveTools(std::initializer_list<const char*> Tools) {
#ifdef _WIN32
  (void)Tools;
  // Without child processes no decoder counts as available, so the tests resting on one are
  // skipped.
  return false;
#else
  for (const char* t : Tools)
    if (!plat::test::ToolAvailable(t)) return false;
  return true;
#endif
}

// The expected plain PPM values of a palette image, top row first.
std::vector<int> ExpectedRGB(TDib& D) {
  // Laid out as PlainNumbers returns a decoded file, so the two vectors can be compared whole.
  std::vector<int> v = {D.Width(), D.Height(), 255};
  int bits = D.GetInfoHeader()->biBitCount;
  for (int32_t y = 0; y < D.Height(); ++y)
    for (int32_t x = 0; x < D.Width(); ++x) {
      const uint8_t* row = D.GetBits() + RowBytes(D.Width(), bits) * (D.Height() - 1 - y);
      // The leftmost pixel sits in the highest bits: at 4 bits pixel 0 is the upper half of byte
      // 0, at 1 bit it is bit 7. Any depth other than 8 or 4 is read as 1 bit.
      uint8_t i = bits == 8 ? row[x]
                  : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                              : (row[x / 8] >> (7 - x % 8)) & 1;
      const TRGBQuad& q = D.GetInfo()->bmiColors[i];
      v.insert(v.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
  return v;
}

TEST(DibBmp, RoundTripsByteExact) {
  // Pixel rows padded to 4 bytes; 24 bits have no table.
  std::string table1 = TBytes().u32(0).u32(0x00FFFFFF).B;
  std::string table4, table8;
  for (int i = 0; i < 16; ++i) table4 += TBytes().u32(0x00010101u * (i * 16)).B;
  // The factor stays at 79 or below, so the largest channel is 3 × 79 = 237 and no product carries
  // into its neighbour.
  for (int i = 0; i < 256; ++i) table8 += TBytes().u32(0x00030201u * (i % 80)).B;
  struct Row {
    const char* Name;
    int32_t W, H;
    uint16_t Bits;
    uint32_t Clr;
    // Some bits beyond the image width are set, as in the first 1-bit row, 00 FF 80 00, where nine
    // pixels use just one bit of FF. Byte equality therefore also requires Store to write row
    // padding as it was loaded.
    std::string Table, Pixels;
  } rows[] = {
      {"1 bit", 9, 2, 1, 2, table1, TBytes().u32(0x0080FF00).u32(0x00005501).B},
      {"4 bits", 3, 2, 4, 16, table4, TBytes().u32(0x00F012).u32(0x000AB4).B},
      {"8 bits", 5, 2, 8, 256, table8, TBytes().u32(0x04030201).u32(0x05).u32(0x20100A0B).u32(0x7F).B},
      {"24 bits", 2, 2, 24, 0, "",
       TBytes().u16(0x0201).u16(0x0403).u16(0x0605).u16(0).u16(0x1211).u16(0x1413).u16(0x1615).u16(0).B},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    std::string file = BmpFile(r.W, r.H, r.Bits, BiRGB, r.Clr, r.Table, r.Pixels);
    TMemStream in;
    in.Write(file.data(), static_cast<int32_t>(file.size()));
    in.Seek(0);
    TDib d;
    ASSERT_EQ(d.Load(in), 0);
    EXPECT_EQ(d.IsTrueColor(), r.Bits == 24);
    EXPECT_EQ(StoreBmp(d), file);
    if (HaveTools({"bmptopnm", "pnmtoplainpnm"})) {
      // ppmtoppm turns bitmap or grey output into PPM, so the plain text starts with P3 whatever
      // the table holds. Discarding stderr keeps the tools' messages out of the numbers.
      std::vector<int> v = PlainNumbers(Plain("bmptopnm {} 2>/dev/null | ppmtoppm | pnmtoplainpnm", file));
      ASSERT_GE(v.size(), 3u);
      EXPECT_EQ(v[0], r.W);
      EXPECT_EQ(v[1], r.H);
      // Checks just the amount of data, three header numbers and three per pixel; colours are
      // compared in the next test.
      EXPECT_EQ(v.size(), 3u + 3u * r.W * r.H);
    }
  }
}

TEST(DibBmp, PalettePixelsDecodeIndependently) {
  if (!HaveTools({"bmptopnm", "pnmtoplainpnm"})) GTEST_SKIP() << "no netpbm";
  TDib d(7, 3, 256);
  FillPattern8(d);
  std::string file = StoreBmp(d);
  EXPECT_EQ(PlainNumbers(Plain("bmptopnm {} 2>/dev/null | ppmtoppm | pnmtoplainpnm", file)), ExpectedRGB(d));
}

TEST(DibBmp, TrueColourWritesTwentyFourBits) {
  // 16-bit BI_RGB, 3 pixels wide (rows padded to 8 bytes): 5-5-5 pixels.
  std::string pixels = TBytes().u16(0x7C00).u16(0x03E0).u16(0x001F).u16(0)  // bottom row
                           .u16(0x7FFF).u16(0x0421).u16(0).u16(0xFFFF).B;     // top row
  std::string file = BmpFile(3, 2, 16, BiRGB, 0, "", pixels);
  TMemStream in;
  in.Write(file.data(), static_cast<int32_t>(file.size()));
  in.Seek(0);
  TDib d;
  ASSERT_EQ(d.Load(in), 0);
  EXPECT_TRUE(d.IsTrueColor());
  std::string out = StoreBmp(d);
  ASSERT_EQ(out.size(), 54u + 2 * 12);
  // Three 24-bit pixels take 9 bytes, padded to 12, and two rows make 24 bytes after the 54 bytes
  // of headers.
  EXPECT_EQ(U32At(out, 2), 54u + 24);      // bfSize from RowBytes × H
  EXPECT_EQ(U32At(out, 10), 54u);          // bfOffBits
  EXPECT_EQ(U16At(out, 28), 24);           // biBitCount
  EXPECT_EQ(U32At(out, 34), 24u);          // biSizeImage
  EXPECT_EQ(d.GetInfoHeader()->biBitCount, 16); // the image itself unchanged
  // Blue, green, red per pixel; 5 bits shifted by 3.
  EXPECT_EQ(Hex(out, 54, 12), "00 00 F8 00 F8 00 F8 00 00 00 00 00");
  // The top row is white, then 0x0421 with 1 in each channel, so 08 after the shift, then black.
  // The last three bytes are fresh zero padding; the source's padding word 0xFFFF does not come
  // through.
  EXPECT_EQ(Hex(out, 66, 12), "F8 F8 F8 08 08 08 00 00 00 00 00 00");

  // A version 4 header (108 bytes) with 5-6-5 masks in it.
  TBytes masks;
  masks.u32(0xF800).u32(0x07E0).u32(0x001F).fill(68 - 12, 0);
  std::string v4 = BmpFile(1, 1, 16, BiBitFields, 0, "", TBytes().u16(0x07E0).u16(0).B, 108);
  // The masks are the first 12 of the 68 bytes behind the 40-byte part. Replacing as many bytes as
  // were there leaves the pixel offset valid.
  v4.replace(14 + 40, masks.B.size(), masks.B);
  TMemStream in4;
  in4.Write(v4.data(), static_cast<int32_t>(v4.size()));
  in4.Seek(0);
  TDib d4;
  ASSERT_EQ(d4.Load(in4), 0);
  EXPECT_EQ(d4.GetInfoHeader()->biSize, 40u);
  // Green has 6 bits here and is shifted by 2: 63 × 4 = 252, or FC.
  EXPECT_EQ(Hex(StoreBmp(d4), 54, 3), "00 FC 00");

  // Made by CreateSimple with 0 colours: indices into the standard palette.
  TDib t(2, 1, 0);
  t.GetBits()[0] = 5;   // red
  t.GetBits()[1] = 180; // blue
  EXPECT_EQ(Hex(StoreBmp(t), 54, 8), "00 00 FF FF 00 00 00 00");
}

TEST(DibBmp, DamagedHeadersAreRefused) {
  // Two table entries and one 4-byte row suit a 1 × 1 image, so most rows below break a single
  // thing. A 4 × 4 image at 8 bits needs 16 pixel bytes and finds 4, and 1000 table entries need
  // 4000 bytes where 8 are present. With sides of 0x7FFFFFFF at 32 bits, row size times height
  // comes near 2^64, too large for int64_t.
  std::string table = TBytes().u32(0).u32(0xFFFFFF).B;
  std::string px = TBytes().u32(0).B;
  struct Row {
    const char* Name;
    std::string File;
  } rows[] = {
      {"no signature", "XY" + BmpFile(1, 1, 1, BiRGB, 2, table, px).substr(2)},
      {"run-length 8", BmpFile(1, 1, 8, BiRLE8, 2, table, px)},
      {"run-length 4", BmpFile(1, 1, 4, BiRLE4, 2, table, px)},
      {"negative height", BmpFile(1, -1, 1, BiRGB, 2, table, px)},
      {"zero width", BmpFile(0, 1, 1, BiRGB, 2, table, px)},
      {"bit count 7", BmpFile(1, 1, 7, BiRGB, 2, table, px)},
      {"huge table", BmpFile(1, 1, 8, BiRGB, 0x40000000, table, px)},
      {"huge table on 24 bits", BmpFile(1, 1, 24, BiRGB, 0x40000000, table, px)},
      {"table beyond the end", BmpFile(1, 1, 24, BiRGB, 1000, table, px)},
      {"table above 2^bits", BmpFile(1, 1, 1, BiRGB, 3, table + table, px)},
      {"overflowing size", BmpFile(0x10000, 0x10000, 32, BiRGB, 0, "", px)},
      {"sides overflowing 64 bits", BmpFile(0x7FFFFFFF, 0x7FFFFFFF, 32, BiRGB, 0, "", px)},
      {"short pixel data", BmpFile(4, 4, 8, BiRGB, 2, table, px)},
      {"header of 64 bytes", BmpFile(1, 1, 1, BiRGB, 2, table, px, 64)},
      {"truncated header", BmpFile(1, 1, 1, BiRGB, 2, table, px).substr(0, 30)},
      {"masks on 8 bits", BmpFile(1, 1, 8, BiBitFields, 2, table, px)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TMemStream s;
    s.Write(r.File.data(), static_cast<int32_t>(r.File.size()));
    s.Seek(0);
    // Starts with a valid image so that the checks below show a refused load leaving none of it
    // behind.
    TDib d(2, 2, 2); // replaced by any load
    EXPECT_EQ(d.Load(s), -1);
    EXPECT_FALSE(d.Ok());
    EXPECT_EQ(d.Width(), 0);
  }
}

// ---- PCX ----

TEST(DibPcx, SixteenColoursThreePixelsWide) {
  TDib d(3, 2, 16);
  d.GetBits()[0] = 0x12; // bottom row: pixels 1, 2, 3
  d.GetBits()[1] = 0x30;
  TMemStream s;
  d.StorePCXFormat(s);
  std::string f = Bytes(s);
  EXPECT_EQ(Hex(f, 0, 4), "0A 05 01 04");
  // The header stores the last coordinate, not the size: width 3 gives 2 and height 2 gives 1.
  EXPECT_EQ(U16At(f, 8), 2);   // Xmax
  EXPECT_EQ(U16At(f, 10), 1);  // Ymax
  EXPECT_EQ(Hex(f, 16 + 9 * 3, 3), "FF 00 00"); // palette entry 9 as (t0, t1, t2)
  EXPECT_EQ(f[65], 1);
  // Three 4-bit pixels need 12 bits, so 2 bytes, not the 4 that the row takes in memory.
  EXPECT_EQ(U16At(f, 66), 2);  // bytes per line
  EXPECT_EQ(U16At(f, 68), 1);
  // Top row (zeros) as one run, then the bottom row, then 0x0C and no 256-colour palette.
  EXPECT_EQ(Hex(f, 128, 100), "C2 00 12 30 0C");
  if (HaveTools({"pcxtoppm", "pnmtoplainpnm"})) {
    std::vector<int> v = PlainNumbers(Plain("pcxtoppm {} 2>/dev/null | pnmtoplainpnm", f));
    ASSERT_EQ(v.size(), 3u + 18u);
    EXPECT_EQ(std::vector<int>(v.begin() + 12, v.end()),
              (std::vector<int>{128, 0, 0, 0, 128, 0, 128, 128, 0}));
  }
}

TEST(DibPcx, RunsOfSixtyThree) {
  TDib d(200, 1, 256);
  std::memset(d.GetBits(), 0xD0, 200);
  TMemStream s;
  d.StorePCXFormat(s);
  std::string f = Bytes(s);
  // A run is a byte of 0xC0 plus its length, at most 63, then the value: 200 = 3 × 63 + 11 gives
  // three times FF and then CB.
  EXPECT_EQ(Hex(f, 128, 8), "FF D0 FF D0 FF D0 CB D0");
  EXPECT_EQ(f[136], 0x0C);
  // 128 bytes of header, 8 of pixels and the 0x0C marker make 137; the palette adds 256 × 3.
  EXPECT_EQ(f.size(), 137u + 768u);
  EXPECT_EQ(Hex(f, 137, 6), "00 00 00 33 00 00"); // the standard palette, red first

  // Single bytes of 0xC0 and more take the escape.
  TDib e(2, 1, 256);
  // A byte with its two top bits set would be read as a run length, so a lone C5 is written as a
  // run of one, C1 C5, while 05 stands for itself.
  e.GetBits()[0] = 0xC5;
  e.GetBits()[1] = 0x05;
  TMemStream s2;
  e.StorePCXFormat(s2);
  EXPECT_EQ(Hex(Bytes(s2), 128, 4), "C1 C5 05 0C");
}

TEST(DibPcx, DecodesAndTrueColourUsesThreePlanes) {
  if (!HaveTools({"pcxtoppm", "pnmtoplainpnm"})) GTEST_SKIP() << "no netpbm";
  TDib d(13, 9, 256);
  FillPattern8(d);
  TMemStream s;
  d.StorePCXFormat(s);
  EXPECT_EQ(PlainNumbers(Plain("pcxtoppm {} 2>/dev/null | pnmtoplainpnm", Bytes(s))), ExpectedRGB(d));

  // The pixels are palette indices, yet the file must hold their colours, one 8-bit plane per
  // channel.
  TDib t(5, 2, 0);
  FillPattern8(t);
  TMemStream st;
  t.StorePCXFormat(st);
  std::string f = Bytes(st);
  EXPECT_EQ(f[3], 8);
  EXPECT_EQ(f[65], 3);
  EXPECT_EQ(PlainNumbers(Plain("pcxtoppm {} 2>/dev/null | pnmtoplainpnm", f)), ExpectedRGB(t));
}

// ---- TIFF ----

TEST(DibTiff, PackBits) {
  struct Row {
    const char* Name;
    std::vector<uint8_t> In;
    // A run of n is written as 1 - n in a signed byte and then the value. 130 equal bytes become a
    // run of 128, the longest possible (-127, or 81), and two left over that go out as a literal,
    // 01 5A 5A. Four equal bytes give -3, or FD.
    const char* Out;
  } rows[] = {
      {"130 equal", std::vector<uint8_t>(130, 0x5A), "81 5A 01 5A 5A"},
      {"1 2 3", {1, 2, 3}, "02 01 02 03"},
      {"literal then run", {1, 2, 7, 7, 7, 7}, "01 01 02 FD 07"},
      {"two equal", {9, 9}, "01 09 09"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    int32_t w = static_cast<int32_t>(r.In.size());
    TDib d(w, 1, 256);
    std::memcpy(d.GetBits(), r.In.data(), r.In.size());
    TMemStream s;
    // Makes room for one 12-byte directory entry at position 0, which WriteTIFFRLE fills in once
    // the strip's size is known.
    s.WriteZeroes(12);
    // The two widths differ on purpose: 130 pixels lie in rows of 132 bytes, and the 2 padding
    // bytes must not be packed.
    d.WriteTIFFRLE(d.GetBits(), static_cast<int32_t>(RowBytes(w, 8)), w, s, 0);
    std::string f = Bytes(s);
    size_t n = f.size() - 12;
    EXPECT_EQ(Hex(f, 12, 200), r.Out);
    // The StripByteCounts entry re-written whole at the given position.
    EXPECT_EQ(Hex(f, 0, 8), "17 01 04 00 01 00 00 00");
    EXPECT_EQ(U32At(f, 8), n);
  }
}

TEST(DibTiff, PaletteLayout) {
  TDib d(130, 1, 256);
  std::memset(d.GetBits(), 0x5A, 130);
  TMemStream s;
  d.StoreTIFFormat(s, 96);
  std::string f = Bytes(s);
  EXPECT_EQ(Hex(f, 0, 8), "49 49 2A 00 08 00 00 00");
  EXPECT_EQ(U16At(f, 8), 17);
  // The directory is at 8: a 16-bit count, then from 10 on 12-byte entries with the tag first and
  // the value or offset at byte 8.
  auto entry = [&](int I) { return std::make_pair(U16At(f, 10 + 12 * I), U32At(f, 10 + 12 * I + 8)); };
  EXPECT_EQ(entry(7), std::make_pair(uint16_t(273), 1780u)); // StripOffsets
  EXPECT_EQ(entry(11), std::make_pair(uint16_t(279), 5u));   // patched StripByteCounts
  EXPECT_EQ(entry(12), std::make_pair(uint16_t(282), 1758u));
  // The colour map has 768 values of 16 bits, so from 222 it ends at 1758, where the resolution
  // starts.
  EXPECT_EQ(entry(16), std::make_pair(uint16_t(320), 222u));
  EXPECT_EQ(U32At(f, 10 + 12 * 16 + 4), 768u);
  // Multiplying by 257 repeats the byte in both halves, taking 51 to 0x3333 and 255 to 0xFFFF.
  EXPECT_EQ(U16At(f, 222 + 2 * 1), 51 * 257);           // red of entry 1
  // The map holds the 256 reds, then the greens, then the blues, 512 bytes each, so blue begins
  // 1024 bytes in.
  EXPECT_EQ(U16At(f, 222 + 1024 + 2 * 36), 51 * 257);    // blue of entry 36
  EXPECT_EQ(Hex(f, 1758, 16), "60 00 00 00 01 00 00 00 60 00 00 00 01 00 00 00");
  EXPECT_EQ(Hex(f, 1780, 10), "81 5A 01 5A 5A");
  EXPECT_EQ(f.size(), 1785u);
  if (HaveTools({"tiffinfo"})) {
    std::string out = Plain("tiffinfo", f);
    EXPECT_NE(out.find("Image Width: 130 Image Length: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("PackBits"), std::string::npos) << out;
  }
}

TEST(DibTiff, DecodesIndependently) {
  if (!HaveTools({"tifftopnm", "pnmtoplainpnm"})) GTEST_SKIP() << "no netpbm";
  TDib d(150, 7, 256);
  FillPattern8(d);
  TMemStream s;
  d.StoreTIFFormat(s, 300);
  EXPECT_EQ(PlainNumbers(Plain("tifftopnm {} 2>/dev/null | pnmtoplainpnm", Bytes(s))), ExpectedRGB(d));

  // 16 and 2 colours: 4 and 1 bits per sample, rows of whole bytes.
  for (int32_t colours : {16, 2}) {
    SCOPED_TRACE(colours);
    TDib p(11, 3, colours);
    // Fills the row padding too. Eleven pixels use 6 of 8 bytes at 4 bits and 2 of 4 at 1 bit, so
    // padding written by mistake would shift the later rows.
    for (int32_t k = 0; k < p.GetImageSize(); ++k) p.GetBits()[k] = static_cast<uint8_t>(k * 37 + 5);
    TMemStream sp;
    p.StoreTIFFormat(sp, 96);
    EXPECT_EQ(PlainNumbers(Plain("tifftopnm {} 2>/dev/null | ppmtoppm | pnmtoplainpnm", Bytes(sp))),
              ExpectedRGB(p));
  }

  TDib t(6, 4, 0); // true colour: uncompressed RGB, 16 entries, strip at 232
  FillPattern8(t);
  TMemStream st;
  t.StoreTIFFormat(st, 72);
  std::string f = Bytes(st);
  EXPECT_EQ(U16At(f, 8), 16);
  EXPECT_EQ(U32At(f, 10 + 12 * 7 + 8), 232u);
  EXPECT_EQ(U32At(f, 10 + 12 * 11 + 8), 6u * 4 * 3);
  // The three sample depths lie right before the strip, which starts at 226 + 6 = 232.
  EXPECT_EQ(Hex(f, 226, 6), "08 00 08 00 08 00");
  EXPECT_EQ(PlainNumbers(Plain("tifftopnm {} 2>/dev/null | pnmtoplainpnm", f)), ExpectedRGB(t));
}

// ---- GIF ----

TEST(DibGif, OnePixel) {
  TDib d(1, 1, 256);
  TMemStream s;
  d.StoreGIFFormat(s);
  std::string f = Bytes(s);
  // 13 bytes of signature and screen descriptor, 768 of colour table, 10 of image descriptor and 8
  // of image data and trailer.
  ASSERT_EQ(f.size(), 799u);
  EXPECT_EQ(f.substr(0, 6), "GIF87a");
  EXPECT_EQ(Hex(f, 6, 7), "01 00 01 00 F7 00 00");
  EXPECT_EQ(Hex(f, 781, 10), "2C 00 00 00 00 01 00 01 00 07");
  // After the code size 8 comes a block of 4 bytes holding three 9-bit codes, lowest bits first:
  // 256 to clear, 0 for the pixel and 257 to end. Then follow an empty block and the trailer 3B.
  EXPECT_EQ(Hex(f, 791, 8), "08 04 00 01 04 04 00 3B");
  if (HaveTools({"giftext"})) {
    std::string out = Plain("giftext", f);
    EXPECT_NE(out.find("Width = 1, Height = 1."), std::string::npos) << out;
    EXPECT_NE(out.find("GIF file terminated normally"), std::string::npos) << out;
  }
  // Only 256-colour images.
  TDib two(1, 1, 2);
  TMemStream s2;
  two.StoreGIFFormat(s2);
  EXPECT_EQ(s2.GetSize(), 0);
}

TEST(DibGif, LargeImagesDecode) {
  if (!HaveTools({"giftopnm", "pnmtoplainpnm"})) GTEST_SKIP() << "no netpbm";
  // Enough distinct strings to fill the code table and clear it several times.
  struct Row {
    int32_t W, H;
    uint32_t Seed;
  } rows[] = {{300, 200, 1}, {17, 3, 2}, {255, 255, 3}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.W << "x" << r.H);
    TDib d(r.W, r.H, 256);
    uint32_t x = r.Seed;
    for (int32_t y = 0; y < r.H; ++y)
      for (int32_t i = 0; i < r.W; ++i) {
        // A fixed-seed generator with defined unsigned wraparound gives the same image on each
        // run. Its upper bits are used because the low ones repeat after short periods.
        x = x * 1103515245u + 12345u;
        SetPixel8(d, i, y, static_cast<uint8_t>(i % 5 == 0 ? 3 : (x >> 16) % 256));
      }
    TMemStream s;
    d.StoreGIFFormat(s);
    EXPECT_EQ(PlainNumbers(Plain("giftopnm {} 2>/dev/null | pnmtoplainpnm", Bytes(s))), ExpectedRGB(d));
  }
}

TEST(DibWriters, OversizeImagesWriteNothing) {
  // One more than a 16-bit size field can hold; cut to 16 bits, the width would be written as 0.
  TDib d(65536, 1, 256);
  using TWriter = void (*)(TDib&, TBaseStream&);
  TWriter writers[] = {[](TDib& D, TBaseStream& S) { D.StorePCXFormat(S); },
                       [](TDib& D, TBaseStream& S) { D.StoreTIFFormat(S, 96); },
                       [](TDib& D, TBaseStream& S) { D.StoreGIFFormat(S); }};
  for (TWriter w : writers) {
    TMemStream s;
    w(d, s);
    EXPECT_NE(s.Status(), 0);
    s.Reset();
    EXPECT_EQ(s.GetSize(), 0);
  }
}

TEST(Dib, PlatformObjects) {
  TDib d(4, 2, 16);
  d.GetBits()[0] = 0x9C;
  void* pal = d.GetCurrentPalette();
  void* std = CreateStandardPalette();
  void* bmp = d.CreateBitmap();
#ifdef _WIN32
  EXPECT_NE(pal, nullptr);
  EXPECT_NE(std, nullptr);
  EXPECT_NE(bmp, nullptr);
#else
  // No GDI in the native build.
  EXPECT_EQ(pal, nullptr);
  EXPECT_EQ(std, nullptr);
  EXPECT_EQ(bmp, nullptr);
#endif
  // The caller owns these objects, so they are released here; null results from the build without
  // GDI are passed over.
  for (void* h : {pal, std, bmp})
    if (h) plat::Gdi().DeleteObject(h);
  EXPECT_EQ(TDib().CreateBitmap(), nullptr);
}

TEST(DibStreams, ChunkedTransfersAreWhole) {
  std::vector<uint8_t> data(200000);
  // i * 31 alone repeats every 256 bytes, so a piece taken 64 KiB off would look right; i / 251
  // moves the pattern by 5 or 6 over that distance and reveals it.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31 + i / 251);
  TMemStream s;
  // 199990 bytes span at least three 64 KiB boundaries wherever the vector lies, and the offset of
  // 3 gives an unaligned start.
  StreamWriteChunked(s, data.data() + 3, 199990);
  EXPECT_EQ(s.GetSize(), 199990);
  std::vector<uint8_t> back(199990);
  s.Seek(0);
  StreamReadChunked(s, back.data(), 199990);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + 3));
}

} // namespace
