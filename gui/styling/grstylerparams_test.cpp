/*
 * Checks the style parameters: their names, built-in values, binary sheet format and the sheets
 * carried as resources. Test sheets are put together byte by byte, without the reader or writer
 * under test, then loaded from a memory stream or a temporary file, or compared with what Store
 * writes. Loading starts from the built-in values, so a test sees both what a sheet applied and
 * what it left alone. The blue and grey resources are also walked by a second small parser, which
 * shows the entries they really hold.
 */
#include "gui/styling/grstylerparams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/memstreams.h"
#include "core/zyxsys.h"
#include "gui/styling/colors.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/resources.h"

namespace {

// A style sheet built byte by byte, independently of the reader and writer.
struct TSheetBytes {
  std::vector<uint8_t> B;
  // The bytes are copied as they lie in memory, so the result has the format's low byte first only
  // on a little-endian machine.
  TSheetBytes& U16(uint16_t V) { return Raw(&V, 2); }
  TSheetBytes& I32(int32_t V) { return Raw(&V, 4); }
  // A 16-bit length, then the characters without a terminator: "bkgr" becomes 04 00 62 6B 67 72.
  TSheetBytes& Str(std::string_view S) {
    U16(static_cast<uint16_t>(S.size()));
    return Raw(S.data(), S.size());
  }
  TSheetBytes& Raw(const void* P, size_t N) {
    auto* p = static_cast<const uint8_t*>(P);
    B.insert(B.end(), p, p + N);
    return *this;
  }
  // The length counts its own four bytes and the zero byte after it, hence the 5: a content of one
  // 32-bit count gives a chunk of length 9.
  TSheetBytes& Chunk(const TSheetBytes& Content) {
    I32(static_cast<int32_t>(5 + Content.B.size()));
    B.push_back(0);
    return Raw(Content.B.data(), Content.B.size());
  }
  TSheetBytes& Colour(std::string_view Name, uint32_t C) { return Str(Name).I32(int32_t(C)); }
  static TSheetBytes Part(std::string_view Dir, std::string_view Method,
                          std::vector<uint32_t> Colours) {
    TSheetBytes p;
    p.Str(Dir).Str(Method).I32(int32_t(Colours.size()));
    for (uint32_t c : Colours) p.I32(int32_t(c));
    return TSheetBytes().Chunk(p);
  }
  // Count is a field of its own, apart from the number of parts written after it, so the two can
  // disagree, as in count 7 with three parts.
  static TSheetBytes Entry(uint16_t Steps, int32_t Count, std::vector<TSheetBytes> Parts) {
    TSheetBytes e;
    e.U16(Steps).I32(Count).I32(int32_t(Parts.size()));
    for (auto& p : Parts) e.Raw(p.B.data(), p.B.size());
    return TSheetBytes().Chunk(e);
  }
  // N entries already written into Items.
  static TSheetBytes Set(int32_t N, const TSheetBytes& Items) {
    TSheetBytes s;
    s.I32(N).Raw(Items.B.data(), Items.B.size());
    return TSheetBytes().Chunk(s);
  }
  static TSheetBytes Sheet(const TSheetBytes& Colours, const TSheetBytes& Gradients) {
    TSheetBytes s;
    s.Raw(Colours.B.data(), Colours.B.size()).Raw(Gradients.B.data(), Gradients.B.size());
    return TSheetBytes().Chunk(s);
  }
};

std::vector<uint8_t> StoredBytes(const TOffice2007StyleParams& P) {
  TMemStream s;
  P.Store(s);
  EXPECT_TRUE(s.Valid());
  return std::vector<uint8_t>(s.RawMemory(), s.RawMemory() + s.GetSize());
}

bool LoadBytes(TOffice2007StyleParams& P, const std::vector<uint8_t>& Bytes) {
  TMemStream s;
  s.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  // Writing leaves the position behind the last byte and Load reads from the current position, so
  // the stream must be rewound first.
  s.Seek(0);
  return P.Load(s);
}

TOffice2007StyleParams Builtin() { return TOffice2007StyleParams(TOffice2007StyleParams::TBuiltinOnly{}); }

TSheetBytes OneEntryGradients(std::string_view Name, const TSheetBytes& Entry) {
  return TSheetBytes::Set(1, TSheetBytes().Str(Name).Raw(Entry.B.data(), Entry.B.size()));
}

// Load gives up after an empty colour set, so a sheet that tests gradients needs at least one
// colour in front of them.
const TSheetBytes OneColour = TSheetBytes::Set(1, TSheetBytes().Colour("text", 0x010203));

TEST(StyleNames, TablesHaveOneNamePerKind) {
  EXPECT_EQ(ColorKindNames[ckBackground], "bkgr");
  EXPECT_EQ(ColorKindNames[ckMainMenuFrameBorder], "mmframebrd");
  EXPECT_EQ(GradientKindNames[gkToolbar], "tlbr");
  EXPECT_EQ(GradientKindNames[gkHints], "hints");
  EXPECT_EQ(GradientKindNames[gkBackground], "bkgr"); // the same text as a colour's
  // Entries are found by name, so two kinds with one name in the same table could not be told
  // apart on loading.
  EXPECT_EQ(std::set<std::string_view>(ColorKindNames.begin(), ColorKindNames.end()).size(), 41u);
  EXPECT_EQ(std::set<std::string_view>(GradientKindNames.begin(), GradientKindNames.end()).size(),
            43u);
}

TEST(StyleParams, BuiltinValues) {
  auto p = Builtin();
  EXPECT_EQ(p.Color[ckBackground], 0xD2D2D2u);
  EXPECT_EQ(p.Color[ckWinTableOdd], 0xF6F2EEu);
  EXPECT_EQ(p.Color[ckMainMenuFrameBorder], plat::SystemColor(sciHighlight));
  EXPECT_EQ(p.Gradient[gkPopUpToolbar],
            (TGradientParamRec{128, 2, {{{gdHorizontal, gradLinear, {0xEFEFEF, 0xE1E1E1}},
                                         {gdHorizontal, gradLinear, {0xE1E1E1, 0xC0C0C0}}}}}));
  // A count of 0 reads back as 1, so the built-in values do not survive Store and Load unchanged;
  // the round-trip tests set this count themselves.
  EXPECT_EQ(p.Gradient[gkHLPressedWFBTabs_Btn].Count, 0);
  EXPECT_EQ(p.Gradient[gkHLPressedWFBTabs_Btn].StepsNumber, 0);
}

TEST(StyleParams, DefGUIStyleResourceIsTheDocumentedSheet) {
  auto res = plat::FindModuleResource(plat::TResName(uint32_t(RT_STYLE_SHEET)), u"DefGUIStyle");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->size(), 3155u);
  // The sheet's length 0x0C53 is 3155, the whole resource; the colour set's length 0x014B is 331
  // and its count 0x1B is 27. The first colour is "bkgr" with the bytes DB DF E8 00, read as
  // 0xE8DFDB.
  const uint8_t head[] = {0x53, 0x0C, 0x00, 0x00, 0x00, 0x4B, 0x01, 0x00, 0x00, 0x00, 0x1B, 0x00,
                          0x00, 0x00, 0x04, 0x00, 0x62, 0x6B, 0x67, 0x72, 0xDB, 0xDF, 0xE8, 0x00};
  EXPECT_EQ(std::memcmp(res->data(), head, sizeof head), 0);
  auto p = Builtin();
  EXPECT_TRUE(p.ReadStyleFromRC(u"DEFGUISTYLE"));
  EXPECT_EQ(p.Color[ckShadow], 0xD8CBC2u);
  EXPECT_EQ(p.Gradient[gkHLTBBtn],
            (TGradientParamRec{20, 2, {{{gdVertical, gradExp, {0xEAFFFF, 0xEAFFFF}},
                                        {gdVertical, gradLinear, {0xA4F1FF, 0xD5F8FF}}}}}));
  EXPECT_FALSE(p.ReadStyleFromRC(u"NoSuchStyle"));
}

TEST(StyleParams, CreateWithoutStyleFilesIsBuiltinOverlaidByDefault) {
  // The constructor would lay such a file over the default sheet, and the values expected below
  // might then not hold.
  if (plat::FileExistsAt(GetStyleBinFileName()) || !GetStyleFileFromIni(u"Default").empty())
    GTEST_SKIP() << "this machine has its own style files";
  TOffice2007StyleParams p;
  EXPECT_EQ(p.Color[ckBackground], 0xE8DFDBu);
  EXPECT_EQ(p.Color[ckMenuHighlightedFrame], 0xC08141u);
  auto b = Builtin();
  EXPECT_EQ(p.Gradient[gkMenuCaption], b.Gradient[gkMenuCaption]);
  EXPECT_NE(p.Gradient[gkMenu], b.Gradient[gkMenu]);
}

TEST(StyleParams, StoreWritesTheDocumentedLayout) {
  auto p = Builtin();
  TSheetBytes colours, gradients;
  for (int k = 0; k < ColorKindCount; ++k) colours.Colour(ColorKindNames[k], p.Color[k]);
  for (int k = 0; k < GradientKindCount; ++k) {
    const auto& g = p.Gradient[k];
    std::vector<TSheetBytes> parts;
    // Both parts are expected whatever the count, also for the entry whose count is 0, which is
    // written as 0.
    for (auto& part : g.Params)
      parts.push_back(TSheetBytes::Part(part.Direction == gdVertical ? "vert" : "horz",
                                        part.Method == gradExp ? "exp" : "lin",
                                        {part.Color[0], part.Color[1]}));
    gradients.Str(GradientKindNames[k]);
    auto e = TSheetBytes::Entry(g.StepsNumber, g.Count, parts);
    gradients.Raw(e.B.data(), e.B.size());
  }
  auto sheet = TSheetBytes::Sheet(TSheetBytes::Set(41, colours), TSheetBytes::Set(43, gradients));
  EXPECT_EQ(StoredBytes(p), sheet.B);
}

TEST(StyleParams, StoreThenLoadIsEqual) {
  auto p = Builtin();
  // Each kind gets its own colour, kind 0 giving 0x123 and kind 40 giving 0x28014B, so a value
  // stored under the wrong name shows up.
  for (int k = 0; k < ColorKindCount; ++k) p.Color[k] = 0x10000u * k + 0x123 + k;
  for (int k = 0; k < GradientKindCount; ++k) {
    auto& g = p.Gradient[k];
    g.StepsNumber = uint16_t(300 + k);
    // Only 1 and 2 are used, because 0 would come back as 1 and 7, for one, as 2.
    g.Count = k % 2 ? 2 : 1;
    // For k = 1 the first part is exponential with colours 7 and 0xFF000B, the second linear with
    // 8 and 0xFF000C. The parts of an entry always differ, so swapping them is noticed.
    for (int i = 0; i < 2; ++i)
      g.Params[i] = {k % 3 ? gdVertical : gdHorizontal, (k + i) % 2 ? gradExp : gradLinear,
                     {uint32_t(k * 7 + i), uint32_t(0xFF0000 + k * 11 + i)}};
  }
  auto q = Builtin();
  EXPECT_FALSE(q.IsEqual(&p));
  EXPECT_TRUE(LoadBytes(q, StoredBytes(p)));
  EXPECT_TRUE(q.IsEqual(&p));
  EXPECT_TRUE(TOffice2007StyleParams::Copy(p)->IsEqual(&p));
}

TEST(StyleParams, IsEqualComparesBothPartsWhateverTheCount) {
  auto p = Builtin(), q = Builtin();
  EXPECT_FALSE(p.IsEqual(nullptr));
  EXPECT_TRUE(p.IsEqual(&p));
  EXPECT_TRUE(p.IsEqual(&q));
  // With a count of 1 the second part is not in use, yet it is stored, so a difference there must
  // still be found.
  ASSERT_EQ(q.Gradient[gkToolbar].Count, 1);
  q.Gradient[gkToolbar].Params[1].Color[1] ^= 1;
  EXPECT_FALSE(p.IsEqual(&q));
  p.Assign(&q);
  EXPECT_TRUE(p.IsEqual(&q));
  p.Assign(&p);
  p.Assign(nullptr);
  EXPECT_TRUE(p.IsEqual(&q));
}

TEST(StyleParams, DamagedSheets) {
  using B = TSheetBytes;
  auto builtin = Builtin();
  auto part = [](std::string_view Dir) { return B::Part(Dir, "exp", {0xAA, 0xBB}); };
  struct TRow {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Result;
    std::function<void(TOffice2007StyleParams&)> Expect;
  };
  auto full = StoredBytes([] {
    auto p = Builtin();
    // Values unlike the built-in ones: if the reader went on to the gradients, the comparison with
    // the built-in values would fail.
    p.Gradient.fill(TGradientParamRec{7, 2, {}});
    return p;
  }());
  std::vector<uint8_t> emptyColours;
  {
    // The stored gradient set behind an empty colour set.
    auto g = B::Set(0, B());
    // The colour set's chunk begins at byte 5, behind the sheet's header. The low three bytes of
    // its length are enough for a set this small, and the gradient set starts that many bytes
    // further on.
    size_t colourChunk = full[5] | full[6] << 8 | full[7] << 16;
    emptyColours = B().Chunk(B().Raw(g.B.data(), g.B.size())
                                 .Raw(full.data() + 5 + colourChunk, full.size() - 5 - colourChunk))
                       .B;
  }
  std::vector<TRow> rows = {
      {"empty colour set: gradients not read", emptyColours, false,
       [&](auto& p) { EXPECT_TRUE(p.IsEqual(&builtin)); }},
      {"unknown colour skipped, no gradients",
       B::Sheet(B::Set(2, B().Colour("nosuch", 1).Colour("lght", 0x445566)), B::Set(0, B())).B,
       false,
       [](auto& p) {
         // The colour of the unknown name must still be consumed, or "lght" would be read from the
         // wrong place. The answer False comes from the empty gradient set.
         EXPECT_EQ(p.Color[ckLight], 0x445566u);
         EXPECT_EQ(p.Color[ckBackground], 0xD2D2D2u);
       }},
      {"count 0 read as 1",
       B::Sheet(OneColour, OneEntryGradients("menu", B::Entry(9, 0, {part("vert")}))).B, true,
       [](auto& p) {
         EXPECT_EQ(p.Gradient[gkMenu].Count, 1);
         EXPECT_EQ(p.Gradient[gkMenu].StepsNumber, 9);
         EXPECT_EQ(p.Gradient[gkMenu].Params[0].Method, gradExp);
         EXPECT_EQ(p.Gradient[gkMenu].Params[0].Color[1], 0xBBu);
         EXPECT_EQ(p.Gradient[gkMenu].Params[1], Builtin().Gradient[gkMenu].Params[1]);
       }},
      {"count 7 read as 2, third part skipped",
       B::Sheet(OneColour,
                B::Set(2, B().Str("tlbr")
                              .Raw(B::Entry(1, 7, {part("vert"), part("vert"), part("horz")}).B.data(),
                                   B::Entry(1, 7, {part("vert"), part("vert"), part("horz")}).B.size())
                              .Str("hints")
                              .Raw(B::Entry(2, 1, {}).B.data(), B::Entry(2, 1, {}).B.size())))
           .B,
       true,
       [](auto& p) {
         EXPECT_EQ(p.Gradient[gkToolbar].Count, 2);
         // The first two parts are vertical and the third is horizontal, so a third part written
         // over the second would show here.
         EXPECT_EQ(p.Gradient[gkToolbar].Params[1].Direction, gdVertical);
         EXPECT_EQ(p.Gradient[gkHints].StepsNumber, 2); // read after the skipped part
         EXPECT_EQ(p.Gradient[gkHints].Params, Builtin().Gradient[gkHints].Params);
       }},
      {"\"Horz\" keeps the direction, three colours read two",
       B::Sheet(OneColour,
                OneEntryGradients("menu", B::Entry(3, 1, {B::Part("Horz", "EXP", {1, 2, 3})}))).B,
       true,
       [](auto& p) {
         // Names match case-sensitively, so "Horz" and "EXP" are unknown, and an unknown name
         // leaves the built-in direction and method in place.
         EXPECT_EQ(p.Gradient[gkMenu].Params[0].Direction, gdVertical);
         EXPECT_EQ(p.Gradient[gkMenu].Params[0].Method, gradLinear);
         EXPECT_EQ(p.Gradient[gkMenu].Params[0].Color, (std::array<uint32_t, 2>{1, 2}));
       }},
      {"unknown gradient read into scratch",
       B::Sheet(OneColour,
                B::Set(2, B().Str("nosuch")
                              .Raw(B::Entry(1, 1, {part("horz")}).B.data(), B::Entry(1, 1, {part("horz")}).B.size())
                              .Str("hints")
                              .Raw(B::Entry(5, 1, {}).B.data(), B::Entry(5, 1, {}).B.size())))
           .B,
       true, [](auto& p) { EXPECT_EQ(p.Gradient[gkHints].StepsNumber, 5); }},
  };
  // A sheet cut short inside its last entry (the enclosing lengths fit the bytes): what was
  // read before stays, the answer is False.
  {
    auto first = B::Entry(77, 1, {part("vert")}), last = B::Entry(5, 1, {part("vert")});
    // The whole entry takes 43 bytes: 15 up to its part and 28 for the part. Cutting 10 removes
    // both colours and half of the colour count, while the entry's own length still says 43.
    last.B.resize(last.B.size() - 10);
    auto g = B().Str("tlbr").Raw(first.B.data(), first.B.size()).Str("hints");
    g.Raw(last.B.data(), last.B.size());
    rows.push_back({"truncated", B::Sheet(B::Set(1, B().Colour("text", 0x777777)), B::Set(2, g)).B,
                    false, [](auto& p) {
                      EXPECT_EQ(p.Color[ckText], 0x777777u);
                      EXPECT_EQ(p.Gradient[gkToolbar].StepsNumber, 77);
                      // The steps value 5 is still among the bytes, but nothing of an entry that
                      // is cut short may be applied.
                      EXPECT_EQ(p.Gradient[gkHints], Builtin().Gradient[gkHints]);
                    }});
  }
  // A whole sheet cut short: the sheet's own length no longer fits and nothing is read.
  auto cut = StoredBytes(Builtin());
  cut.resize(cut.size() - 100);
  rows.push_back({"sheet cut short", cut, false, [&](auto& p) { EXPECT_TRUE(p.IsEqual(&builtin)); }});
  rows.push_back({"no sheet at all", {}, false, [&](auto& p) { EXPECT_TRUE(p.IsEqual(&builtin)); }});
  for (auto& r : rows) {
    SCOPED_TRACE(r.Name);
    auto p = Builtin();
    EXPECT_EQ(LoadBytes(p, r.Bytes), r.Result);
    r.Expect(p);
  }
}

struct StyleFiles : testing::Test {
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() /
          ("tbx_styles_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::u16string Write(const char* Name, const std::vector<uint8_t>& Bytes) {
    // Binary mode keeps line-feed bytes as they are, and the temporary stream closes the file at
    // the end of this statement, before the path is used.
    std::ofstream(Dir / Name, std::ios::binary)
        .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    return (Dir / Name).u16string();
  }
  std::filesystem::path Dir;
};

TEST_F(StyleFiles, HugeCountsInAShortFileStopAtTheChunkEnd) {
  using B = TSheetBytes;
  // The count promises over two billion colours but only one follows. Reading ends with the chunk
  // and still counts as success.
  auto colours = B().I32(0x7FFFFFFF).Colour("bkgr", 0x010101);
  auto entry = B::Entry(3, 1, {});
  auto gradients = B().I32(0x7FFFFFFF).Str("menu").Raw(entry.B.data(), entry.B.size());
  auto sheet = B::Sheet(B().Chunk(colours), B().Chunk(gradients));
  auto p = Builtin();
  EXPECT_TRUE(p.LoadFromFile(Write("huge.bin", sheet.B)));
  EXPECT_EQ(p.Color[ckBackground], 0x010101u);
  EXPECT_EQ(p.Gradient[gkMenu].StepsNumber, 3);
  // A chunk length beyond the file.
  sheet.B[0] = sheet.B[1] = sheet.B[2] = 0xFF, sheet.B[3] = 0x7F;
  EXPECT_FALSE(p.LoadFromFile(Write("long.bin", sheet.B)));
}

TEST_F(StyleFiles, OpenReadsAFileOrFails) {
  auto src = Builtin();
  src.Color[ckText] = 0x00ABCD;
  src.Gradient[gkHLPressedWFBTabs_Btn].Count = 1; // a stored 0 reads as 1
  auto p = TOffice2007StyleParams::Open(Write("style.bin", StoredBytes(src)));
  // Open first lays the default sheet over the built-in values, but a stored sheet holds every
  // kind, so nothing of the default shows through.
  EXPECT_TRUE(p->IsEqual(&src));
  EXPECT_THROW(TOffice2007StyleParams::Open((Dir / "missing.bin").u16string()), EFail);
  auto q = Builtin();
  EXPECT_FALSE(q.LoadFromFile((Dir / "missing.bin").u16string()));
  EXPECT_TRUE(q.ReadStyleByStyleNameOrResID(u"NoSuchStyle", u"GREYGUISTYLE"));
}

// The colours of a sheet resource as stored: the colour set and both colours of both parts
// of every entry, by kind.
struct TSheetColours {
  int32_t Colours = 0, Gradients = 0;
  std::vector<std::pair<int32_t, uint32_t>> Colour;   // kind, colour
  std::vector<std::pair<int32_t, uint32_t>> Gradient; // kind, colour
};

TSheetColours ReadSheet(const std::u16string& Name) {
  TSheetColours r;
  auto res = plat::FindModuleResource(plat::TResName(uint32_t(RT_STYLE_SHEET)), Name);
  // ASSERT_TRUE works only in functions that return void, so the failure is recorded here and an
  // empty result is returned.
  EXPECT_TRUE(res);
  if (!res) return r;
  const uint8_t* d = res->data();
  auto i32 = [&](size_t at) { uint32_t v; std::memcpy(&v, d + at, 4); return v; };
  auto str = [&](size_t& at) {
    uint16_t n = uint16_t(d[at] | d[at + 1] << 8);
    std::string s(reinterpret_cast<const char*>(d + at + 2), n);
    at += 2 + n;
    return s;
  };
  auto kindOf = [](const auto& Names, const std::string& N) {
    return int32_t(std::find(Names.begin(), Names.end(), N) - Names.begin());
  };
  // Five bytes of sheet header and five of colour set header stand before the count.
  size_t at = 10;
  r.Colours = int32_t(i32(at));
  at += 4;
  for (int i = 0; i < r.Colours; ++i) {
    int32_t k = kindOf(ColorKindNames, str(at));
    r.Colour.push_back({k, i32(at)});
    at += 4;
  }
  at += 5;
  r.Gradients = int32_t(i32(at));
  at += 4;
  for (int i = 0; i < r.Gradients; ++i) {
    int32_t k = kindOf(GradientKindNames, str(at));
    size_t next = at + i32(at);
    // Header, steps, count and number of parts take 15 bytes. The number of parts is not looked
    // at: two parts with at least two colours each are taken for granted.
    at += 5 + 2 + 4 + 4;
    for (int p = 0; p < 2; ++p) {
      size_t part = at;
      at += 5;
      str(at);
      str(at);
      at += 4;
      r.Gradient.push_back({k, i32(at)});
      r.Gradient.push_back({k, i32(at + 4)});
      at = part + i32(part);
    }
    at = next;
  }
  return r;
}

double Lightness(uint32_t C) {
  double h, s, l;
  RGBToHSL(C, h, s, l);
  return l;
}

TEST(StyleSheets, BlueAndGreyKeepTheirRules) {
  auto def = Builtin();
  // The default sheet holds 27 colours and the two others hold 39, so the colours it lacks are
  // compared with the built-in values.
  def.ReadStyleFromRC(u"DefGUIStyle");
  for (auto name : {u"BLUEGUISTYLE", u"GREYGUISTYLE"}) {
    bool grey = name[0] == u'G';
    SCOPED_TRACE(grey ? "grey" : "blue");
    auto sheet = ReadSheet(name);
    EXPECT_EQ(sheet.Colours, 39);
    EXPECT_EQ(sheet.Gradients, 43);
    std::set<int32_t> kinds;
    for (auto [k, c] : sheet.Colour) kinds.insert(k);
    // 39 entries of 39 different kinds: none appears twice, and the two kinds tested next are left
    // out.
    EXPECT_EQ(kinds.size(), 39u);
    EXPECT_FALSE(kinds.count(ckMenuHighlightedFrame) || kinds.count(ckMainMenuFrameBorder));
    for (auto [k, c] : sheet.Colour) {
      SCOPED_TRACE(ColorKindNames[k]);
      // Hue may differ from the default look, but lightness may not, beyond one step of a colour
      // byte.
      EXPECT_NEAR(Lightness(c), Lightness(def.Color[k]), 1.0 / 255);
    }
    auto all = sheet.Colour;
    all.insert(all.end(), sheet.Gradient.begin(), sheet.Gradient.end());
    for (auto [k, c] : all) {
      uint32_t r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
      if (grey) {
        EXPECT_TRUE(r == g && g == b) << std::hex << c;
      } else if (!(r == g && g == b)) {
        // A pure grey has no hue, so only the other colours are held to the blue range.
        double h, s, l;
        RGBToHSL(c, h, s, l);
        EXPECT_TRUE(h > 0.5 && h < 0.7) << std::hex << c;
      }
    }
    auto p = Builtin();
    EXPECT_TRUE(p.ReadStyleFromRC(name));
  }
}

} // namespace
