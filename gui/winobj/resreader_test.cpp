#include "gui/winobj/resreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bufstreams.h"
#include "core/zyxwinutils.h"
#include "platform/filestream.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& B, uint32_t V) {
  B.push_back(uint8_t(V));
  B.push_back(uint8_t(V >> 8));
}
void Put32(Bytes& B, uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}
Bytes Ord(uint16_t N) {
  Bytes b;
  Put16(b, 0xFFFF);
  Put16(b, N);
  return b;
}
Bytes Str(std::u16string_view S) {
  Bytes b;
  for (char16_t c : S) Put16(b, c);
  Put16(b, 0);
  return b;
}

// One entry as the published header lays it out: sizes, TYPE, NAME right after it, padding
// to 4, the 16 bytes of version, flags and language, the data and its padding.
Bytes Entry(const Bytes& Type, const Bytes& Name, const Bytes& Data, int64_t HeaderSize = -1,
            int64_t DataSize = -1) {
  Bytes ids = Type;
  ids.insert(ids.end(), Name.begin(), Name.end());
  while ((8 + ids.size()) % 4) ids.push_back(0);
  Bytes b;
  Put32(b, DataSize >= 0 ? uint32_t(DataSize) : uint32_t(Data.size()));
  Put32(b, HeaderSize >= 0 ? uint32_t(HeaderSize) : uint32_t(8 + ids.size() + 16));
  b.insert(b.end(), ids.begin(), ids.end());
  b.resize(b.size() + 16, 0);
  b.insert(b.end(), Data.begin(), Data.end());
  while (b.size() % 4) b.push_back(0);
  return b;
}
Bytes Join(std::initializer_list<Bytes> Parts) {
  Bytes all;
  for (const Bytes& p : Parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class TTempFile {
public:
  explicit TTempFile(const Bytes& Content) : Name(UniqueTempFileName(u"res", u"res")) { Write(Content); }
  ~TTempFile() { plat::DeleteFileAt(Name); }
  void Write(const Bytes& Content) {
    TBufStream s(Name, 1, 0);
    if (!Content.empty()) s.Write(Content.data(), int32_t(Content.size()));
  }
  void SetTime(uint64_t FileTime) {
    plat::TFileHandle h = plat::OpenFileByMode(Name, 4);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(plat::SetFileHandleWriteTime(h, FileTime));
    plat::CloseFileHandle(h);
  }
  std::u16string Name;
};

std::u16string Fixture() { return GetThisModuleDir() + u"winobj_fixture.res"; }

TWinID N(std::u16string_view S) { return TWinID::FromName(S); }
TWinID I(uint32_t V) { return TWinID::FromInt(V); }

TEST(WinID, IntegersSortBeforeNames) {
  struct TRow {
    TWinID A, B;
    int32_t Want;
  } rows[] = {
      {I(5), N(u"X"), -1}, {N(u"X"), I(5), 1}, {I(7), I(5), 2},   {I(5), I(7), -2},
      {N(u"A"), N(u"B"), -1}, {N(u"b"), N(u"B"), 1}, {N(u"AB"), N(u"AB"), 0}, {I(0), I(0), 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.A.Int() << " " << r.B.Int());
    EXPECT_EQ(CompareWinID(r.A, r.B), r.Want);
  }
}

TEST(WinID, FormsAndCopies) {
  EXPECT_TRUE(TWinID().IsEmpty());
  EXPECT_TRUE(N(u"").IsEmpty()); // an empty text is the empty identifier
  EXPECT_TRUE(I(0x10005).IsNonEmptyInt());
  EXPECT_EQ(I(0x10005).Int(), 5); // the low 16 bits
  TWinID a = N(u"DLG");
  TWinID b = a;
  EXPECT_NE(a.Name(), b.Name()); // a copy owns its own text
  EXPECT_EQ(std::u16string(b.Name()), u"DLG");
  EXPECT_EQ(a.Int(), 0);
  EXPECT_EQ(I(9).Name(), nullptr);
}

TEST(ResourceReader, IndexesTheCompiledFixture) {
  TResourceReader r(Fixture());
  ASSERT_TRUE(r.Valid());
  // The empty first entry, MYTYPE/DATA, ABC, X, icon 1, dialogs 1, OPTIONS and OWLCTL,
  // string block 1 and the icon group X.
  EXPECT_EQ(r.ResCount(), 10);
  TResourceInfo* empty = r.SearchResource(TWinID(), TWinID());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->DataSize(), 0);
  EXPECT_EQ(empty->DataPos(), 32);

  // A named type and name, back to back in the header.
  TResourceInfo* data = r.SearchResource(N(u"MYTYPE"), N(u"DATA"));
  ASSERT_NE(data, nullptr);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(data->ReadData(bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("hello", 5));

  // "ABC" takes 8 bytes: the header is 8 + 4 + 8 + 16 bytes.
  TResourceInfo* abc = r.SearchResource(I(2), N(u"ABC"));
  ASSERT_NE(abc, nullptr);
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(abc->ReadData(bmp));
  ASSERT_GE(bmp.size(), 40u);
  EXPECT_EQ(bmp[0], 40); // a BITMAPINFOHEADER
  EXPECT_EQ(bmp[4], 4);  // 4 pixels wide

  // Kind picks among the entries named "X".
  TResourceInfo* bitmapX = r.SearchResource(I(2), N(u"X"));
  TResourceInfo* iconX = r.SearchResource(I(14), N(u"X"));
  ASSERT_NE(bitmapX, nullptr);
  ASSERT_NE(iconX, nullptr);
  EXPECT_NE(bitmapX, iconX);
  EXPECT_EQ(bitmapX->DataSize(), int32_t(bmp.size()));
  EXPECT_EQ(r.SearchResource(I(3), N(u"X")), nullptr);
  EXPECT_NE(r.SearchResource(I(5), N(u"OPTIONS")), nullptr);
  EXPECT_NE(r.SearchResource(I(6), I(1)), nullptr);
  EXPECT_EQ(r.SearchResource(I(2), N(u"ZZZ")), nullptr);
  EXPECT_FALSE(r.Modified());
}

TEST(ResourceReader, KindSkipsAnEarlierEntryOfTheSameName) {
  TTempFile f(Join({Entry(Ord(0), Ord(0), {}), Entry(Ord(14), Str(u"X"), {1, 2}),
                    Entry(Ord(2), Str(u"X"), {3, 4, 5})}));
  TResourceReader r(f.Name);
  ASSERT_EQ(r.ResCount(), 3);
  TResourceInfo* bmp = r.SearchResource(I(2), N(u"X"));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->DataSize(), 3);
  std::vector<uint8_t> d;
  ASSERT_TRUE(bmp->ReadData(d));
  EXPECT_EQ(d, (Bytes{3, 4, 5}));
}

TEST(ResourceReader, TextIdentifiersTakeTheirCharactersAndTerminator) {
  // "ABC" and its terminator take 8 bytes, so NAME starts at 16 and the 16 bytes of
  // version, flags and language end the 36-byte header.
  TTempFile f(Join({Entry(Ord(0), Ord(0), {}), Entry(Str(u"ABC"), Ord(5), {1, 2, 3, 4, 5}),
                    Entry(Str(u"AB"), Str(u"NAME"), {6})}));
  TResourceReader r(f.Name);
  ASSERT_EQ(r.ResCount(), 3);
  TResourceInfo* abc = r.SearchResource(N(u"ABC"), I(5));
  ASSERT_NE(abc, nullptr);
  EXPECT_EQ(abc->DataPos(), 32 + 36);
  EXPECT_EQ(abc->DataSize(), 5);
  // A TYPE of 6 bytes: NAME follows at once, with no padding between them.
  TResourceInfo* named = r.SearchResource(N(u"AB"), N(u"NAME"));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->DataPos(), 32 + 36 + 8 + 8 + 6 + 10 + 16);
}

TEST(ResourceReader, DamagedEntriesEndTheIndex) {
  const Bytes good = Join({Entry(Ord(0), Ord(0), {}), Entry(Ord(10), Str(u"A"), {7})});
  struct TRow {
    const char* What;
    Bytes Bad;
  } rows[] = {
      {"header size 8", Entry(Ord(10), Str(u"B"), {1}, 8)},
      {"header size 201", Entry(Ord(10), Str(u"B"), {1}, 201)},
      {"negative data size", Entry(Ord(10), Str(u"B"), {1}, -1, 0x80000000u)},
      {"data past the end", Entry(Ord(10), Str(u"B"), {1}, -1, 1000)},
      {"name past the header", Entry(Ord(10), Str(u"LONGNAME"), {1}, 16)},
      {"short header", Bytes{1, 0, 0, 0, 32, 0}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    TTempFile f(Join({good, row.Bad, Entry(Ord(10), Str(u"C"), {9})}));
    TResourceReader r(f.Name);
    EXPECT_TRUE(r.Valid());
    EXPECT_EQ(r.ResCount(), 2);
    EXPECT_NE(r.SearchResource(I(10), N(u"A")), nullptr);
    EXPECT_EQ(r.SearchResource(I(10), N(u"C")), nullptr);
  }
}

TEST(ResourceReader, MissingFileGivesAnInvalidReader) {
  TResourceReader r(GetTempDir() + u"no such file.res");
  EXPECT_FALSE(r.Valid());
  EXPECT_EQ(r.ResCount(), 0);
  EXPECT_EQ(r.SearchResource(I(2), N(u"X")), nullptr);
  EXPECT_FALSE(r.Modified()); // no time was ever taken
}

TEST(ResourceReader, ModifiedAfterARewriteAndWhenGone) {
  const Bytes content = Join({Entry(Ord(0), Ord(0), {}), Entry(Ord(10), Str(u"A"), {7})});
  auto f = std::make_unique<TTempFile>(content);
  // 2020-01-01 and a day later, as file times.
  const uint64_t t0 = 132223104000000000ULL, day = 864000000000ULL;
  f->SetTime(t0);
  TResourceReader r(f->Name);
  TResourceInfo* a = r.SearchResource(I(10), N(u"A"));
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(r.Modified());
  f->Write(content);
  f->SetTime(t0 + day);
  EXPECT_TRUE(r.Modified());
  EXPECT_TRUE(a->Modified());
  // Shorter than the entry says: no data.
  f->Write(Bytes(8, 0));
  std::vector<uint8_t> d;
  EXPECT_FALSE(a->ReadData(d));
  const std::u16string name = f->Name;
  f.reset();
  EXPECT_TRUE(r.Modified()); // gone, after a time was taken
  EXPECT_FALSE(a->ReadData(d));
}

} // namespace
