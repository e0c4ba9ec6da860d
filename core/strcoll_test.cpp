/*
 * Checks the text and integer collections of core/strcoll.h with GoogleTest: order, comma text,
 * searching, copying, stored bytes and text files. Most store tests take one path: a collection is
 * written to a memory stream, its bytes are compared or altered, and the stream is set back to 0
 * and loaded into a new collection. Two subclasses that disown the item format play the reader
 * without the Unicode extension. The error tests rely on a collection raising EColl until
 * SetExceptOnError(false) turns the error into an empty or zero result.
 */
#include "core/strcoll.h"

#include <gtest/gtest.h>

#include "core/memstreams.h"
#include "core/streamtest.h"
#include "core/zyxstr.h"

#include <filesystem>

namespace {
// Reads through StrAt, so a null item shows up as an empty text; a test that must tell the two
// apart asks At for nullptr.
std::vector<std::u16string> Texts(TStringColl& C) {
  std::vector<std::u16string> v;
  for (int32_t i = 0; i < C.Count(); ++i) v.push_back(C.StrAt(i));
  return v;
}
using Strs = std::vector<std::u16string>;
} // namespace

TEST(StringColl, AddSortsAndRefusesAnEqualText) {
  TStringColl c;
  for (auto s : {u"b", u"a", u"c", u"a"}) c.Add(std::u16string_view(s));
  EXPECT_EQ(Texts(c), (Strs{u"a", u"b", u"c"}));
  EXPECT_EQ(c.AsCommaText(), u"a, b, c");
  // The second "a" of the loop was refused because duplicates are off at first; from here on an
  // equal text gets a place of its own.
  c.SetDuplicates(true);
  c.Add(u"a");
  EXPECT_EQ(Texts(c), (Strs{u"a", u"a", u"b", u"c"}));
}

TEST(StringColl, PushStrAppendsOutsideTheOrderAndPopStrGivesItBack) {
  TStringColl c;
  c.Add(u"m");
  // Index = Count puts "a" behind "m" although it sorts before it. The order no longer holds after
  // this, so the test goes on by position alone.
  c.PushStr(u"a");
  c.PushStr(u"");
  EXPECT_EQ(Texts(c), (Strs{u"m", u"a", u""}));
  EXPECT_EQ(c.At(2), nullptr) << "the empty text is a null item";
  EXPECT_EQ(c.PopStr(), u"");
  EXPECT_EQ(c.PopStr(), u"a");
  EXPECT_EQ(c.PopStr(), u"m");
  EXPECT_THROW(c.PopStr(), EColl);
}

TEST(StringColl, BadIndexRaisesOrGivesEmpty) {
  TStringColl c;
  c.Add(u"x");
  // The one item has index 0, so Count is already a bad index for reading, while SetStrAt accepts
  // it as an append.
  EXPECT_THROW(c.StrAt(1), EColl);
  c.SetExceptOnError(false);
  EXPECT_EQ(c.StrAt(5), u"");
  EXPECT_EQ(c.StrAt(-1), u"");
}

// Two delimiters in a row, or one at the very end, yield no item, while a field of blanks yields
// an empty text. In " x , ,y, " the fields are x, a blank one, y and a blank one: TStrColl gets
// four items, TStringColl three, because its second empty text is refused as a duplicate.
TEST(CommaText, ReadingAndWritingBothCollections) {
  struct {
    std::u16string_view In;
    char16_t Delim;
    Strs Sorted;  // TStringColl
    Strs InOrder; // TStrColl
  } cases[] = {
      {u" x ,,y,", u',', {u"x", u"y"}, {u"x", u"y"}},
      // A field of blanks alone is the empty text (a null item, sorted last).
      {u" x ,,y, ", u',', {u"x", u"y", u""}, {u"x", u"y", u""}},
      {u" x , ,y, ", u',', {u"x", u"y", u""}, {u"x", u"", u"y", u""}},
      {u"c,b,a", u',', {u"a", u"b", u"c"}, {u"c", u"b", u"a"}},
      {u"b;a b; \t;b", u';', {u"a b", u"b", u""}, {u"b", u"a b", u"", u"b"}},
      {u"", u',', {}, {}},
      {u",,,", u',', {}, {}},
      // A character above 255 never delimits.
      {u"a\u012cb", u'\u012c', {u"a\u012cb"}, {u"a\u012cb"}},
  };
  for (const auto& c : cases) {
    TStringColl s;
    TStrColl o;
    // The delimiter has to be set first, because SetAsCommaText splits by the one in force.
    s.SetTextDelimiter(c.Delim);
    o.SetTextDelimiter(c.Delim);
    s.SetAsCommaText(c.In);
    o.SetAsCommaText(c.In);
    EXPECT_EQ(Texts(s), c.Sorted) << std::string(c.In.begin(), c.In.end());
    EXPECT_EQ(o.GetAsArray(), c.InOrder) << std::string(c.In.begin(), c.In.end());
  }
  TStrColl o;
  // The delimiter field starts as 0, and the getter answers a comma for it.
  EXPECT_EQ(o.TextDelimiter(), u',');
  o.Append({u"a", u"", u"c"});
  EXPECT_EQ(o.AsCommaText(), u"a, , c");
  o.SetTextDelimiter(u';');
  EXPECT_EQ(o.AsCommaText(), u"a; ; c");
  o.SetAsCommaText(u"q");
  EXPECT_EQ(o.GetAsArray(), Strs{u"q"}) << "setting the text replaces the items";
}

TEST(StringColl, AssignTakesTheDelimiterAndAppendCopies) {
  TStringColl a, b;
  a.SetTextDelimiter(u'|');
  a.Add(u"y");
  a.Add(u"x");
  b.Add(u"z");
  // Assign drops b's own "z" and copies the cells. Each collection frees its items, so a shared
  // cell would be freed twice.
  b.Assign(&a);
  EXPECT_EQ(b.TextDelimiter(), u'|');
  EXPECT_TRUE(b.IsEqual(&a));
  b.Append(&a); // both refused: already present
  EXPECT_EQ(Texts(b), (Strs{u"x", u"y"}));
  EXPECT_NE(b.At(0), a.At(0)) << "copies, not shared cells";
  EXPECT_FALSE(b.IsEqual(nullptr));
}

TEST(StrColl, SearchesAndRemovals) {
  TStrColl c;
  c.Append({u"Alpha", u"beta", u"\u00c4rger", u"beta"});
  EXPECT_EQ(c.SearchStringIndex(u"alpha"), -1);
  EXPECT_EQ(c.SearchStringIndex(u"alpha", true), 0);
  // Only the letters a to z fold.
  EXPECT_EQ(c.SearchStringIndex(u"\u00e4rger", true), -1);
  EXPECT_TRUE(c.HasString(u"BETA", true));
  // Takes out the first match: the "beta" at index 1 goes, the one at 3 stays and moves to 2.
  c.DeleteString(u"beta");
  EXPECT_EQ(c.GetAsArray(), (Strs{u"Alpha", u"\u00c4rger", u"beta"}));
  TStrColl r;
  r.Append({u"ALPHA", u"none"});
  c.Remove(&r, true);
  EXPECT_EQ(c.GetAsArray(), (Strs{u"\u00c4rger", u"beta"}));
  EXPECT_EQ(c.GetItemSafe(7), u"");
  EXPECT_THROW(c.At(7), EColl);
  EXPECT_EQ(c.PopStr(), u"beta");
}

TEST(StrColl, ComparisonsOfTwoCollections) {
  TStrColl a, b, c;
  a.Append({u"x", u"y", u"y"});
  // The same two distinct texts at other places and in other numbers: enough for HasSameItems, not
  // for IsEqual.
  b.Append({u"y", u"x", u"x"});
  c.Append({u"x", u"y", u"y"});
  EXPECT_TRUE(a.HasSameItems(&b)) << "positions and repetitions not compared";
  EXPECT_FALSE(a.IsEqual(&b));
  EXPECT_TRUE(a.IsEqual(&c));
  c.Insert(u"z");
  EXPECT_FALSE(a.HasSameItems(&c));
  EXPECT_FALSE(a.IsEqual(nullptr));
}

TEST(StrColl, AssignPointersChangesNothing) {
  TStrColl a, b;
  a.Insert(u"a");
  b.Insert(u"b");
  a.AssignPointers(&b);
  EXPECT_EQ(a.GetAsArray(), Strs{u"a"});
  EXPECT_TRUE(a.ShouldFreeItem());
}

TEST(StrColl, AppendItselfDoublesOnce) {
  TStrColl a;
  a.Append({u"a", u"b"});
  // Source and target are one object, so the count must be fixed before copying; a loop that
  // reread it would chase its own new items without end.
  a.Append(&a);
  EXPECT_EQ(a.GetAsArray(), (Strs{u"a", u"b", u"a", u"b"}));
}

TEST(GetTextStr, SeparatorsAndTheCrShorthand) {
  TStrColl c;
  EXPECT_EQ(c.GetTextStr(u", "), u"");
  c.Append({u"a", u"", u"c"});
  // The empty text keeps the separators on both sides, so two CR LF stand between "a" and "c".
  EXPECT_EQ(c.GetTextStr(u"\r"), u"a\r\n\r\nc");
  EXPECT_EQ(c.GetTextStr(u", "), u"a, , c");
  EXPECT_EQ(c.GetTextStr(u""), u"ac");
  EXPECT_EQ(c.GetTextStr(u"\n"), u"a\n\nc");
  TSortedStrColl s;
  s.Insert(u"b");
  s.Insert(u"a");
  EXPECT_EQ(s.GetTextStr(u"\r"), u"a\r\nb");
  EXPECT_EQ(TStrCollIterator(&c).Count(), 3);
}

TEST(SortedStrColl, OrderByCharacterCodeWithTheEmptyTextFirst) {
  TSortedStrColl c;
  // The second "b" is refused, so six inserts leave five items; "B" (66) sorts before "a" (97).
  for (auto s : {u"b", u"", u"B", u"ab", u"a", u"b"}) c.Insert(s);
  std::vector<std::u16string> v;
  for (int32_t i = 0; i < c.Count(); ++i) v.push_back(c.At(i));
  EXPECT_EQ(v, (Strs{u"", u"B", u"a", u"ab", u"b"}));
  EXPECT_TRUE(c.Contains(u"ab"));
  EXPECT_FALSE(c.Contains(u"AB"));
  int32_t i;
  // A failed search still returns the place where the text belongs: behind "a" at 2, before "ab"
  // at 3.
  EXPECT_FALSE(c.Search(u"aa", i));
  EXPECT_EQ(i, 3);
  c.SetDuplicates(true);
  // Two more "a" join the one at 2, so the run of equal texts covers 2 to 4 and the two searches
  // must find its ends.
  c.Insert(u"a");
  c.Insert(u"a");
  int32_t first, last;
  ASSERT_TRUE(c.SearchFirst(u"a", first));
  ASSERT_TRUE(c.SearchLast(u"a", last));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 4);
  c.SetOnCompare([](void*, void*) { return 0; });
  EXPECT_TRUE(c.Contains(u"anything")) << "OnCompare decides when set";
}

TEST(Int32Coll, ValuesInSlots) {
  TInt32Coll c;
  // The least value is written as a subtraction because 2147483648 does not fit an int. Negative
  // values also check that the sign survives in a slot that may be wider than 32 bits.
  c.PutAllItems(std::vector<int32_t>{5, -7, 2147483647, -2147483647 - 1});
  EXPECT_EQ(c.Count(), 4);
  EXPECT_EQ(c.At(1), -7);
  EXPECT_EQ(c.At(3), -2147483647 - 1);
  EXPECT_EQ(c.SearchIndex(2147483647), 2);
  EXPECT_EQ(c.SearchIndex(6), -1);
  int32_t shortArr[3] = {9, 9, 9};
  EXPECT_FALSE(c.GetAllItems(shortArr));
  EXPECT_EQ(shortArr[0], 9) << "nothing written";
  int32_t arr[5] = {};
  EXPECT_TRUE(c.GetAllItems(arr));
  EXPECT_EQ(arr[3], -2147483647 - 1);
  EXPECT_THROW(c.At(4), EColl);
  c.SetExceptOnError(false);
  // The failed At gives a null item, which reads as 0, just like a stored 0.
  EXPECT_EQ(c.At(4), 0);
}

// ---- Stored forms ----

namespace {
using Bytes = std::vector<uint8_t>;

Bytes BytesOf(TMemStream& S) { return Bytes(S.RawMemory(), S.RawMemory() + S.GetSize()); }

// A reader that does not know the Unicode extension: it skips the chunk.
class TOldReaderStrColl : public TStrColl {
public:
  using TStrColl::TStrColl;
  // Answering false makes the loader leave the extension alone, so the texts stay as the 8-bit
  // items gave them.
  bool KeepsItemFormat() const override { return false; }
};
class TOldReaderStringColl : public TStringColl {
public:
  using TStringColl::TStringColl;
  bool KeepsItemFormat() const override { return false; }
};
} // namespace

// Both lengths count their own four bytes. The collection's chunk runs from byte 6 to the end, 48
// - 6 = 42; the extension has 4 length + 1 flags + 4 count + 4 index + 4 text length + 2 text =
// 19. The alpha is written as '?' among the items and exactly in the extension.
TEST(StrCollStore, UnicodeExtensionBytesAndBothReaders) {
  TStrColl c(4, 4);
  c.Insert(u"\u03b1");
  c.Insert(u"x");
  TMemStream s;
  c.Store(s);
  const Bytes expected = {
      0,  0, 0,   0, 0,    0, // the new form's marker
      42, 0, 0,   0, 0x0B,    // chunk: length, flags (except on error, owner, Unicode extension)
      2,  0, 0,   0, 4,    0,   0, 0, 4, 0, 0, 0, // count, limit, delta
      1,  0, '?', 1, 0,    'x',                   // the items as 8-bit texts, without framing
      19, 0, 0,   0, 0,                           // the extension chunk
      1,  0, 0,   0, 0,    0,   0, 0, 2, 0, 0, 0, 0xCE, 0xB1, // one record: index 0, UTF-8 text
  };
  EXPECT_EQ(BytesOf(s), expected);

  s.Seek(0);
  auto back = TColl::Load<TStrColl>(s);
  EXPECT_EQ(back->GetAsArray(), (Strs{u"\u03b1", u"x"}));
  // The loader must end right behind the chunk, or whatever is stored next would be misread.
  EXPECT_EQ(s.GetPos(), s.GetSize());
  s.Seek(0);
  auto old = TColl::Load<TOldReaderStrColl>(s);
  EXPECT_EQ(old->GetAsArray(), (Strs{u"?", u"x"}));
  EXPECT_EQ(s.GetPos(), s.GetSize()) << "the unknown chunk is skipped";
}

TEST(StrCollStore, PlainTextsKeepTheOldForm) {
  TStrColl c(2, 3);
  c.Insert(u"ab");
  TMemStream s;
  c.Store(s);
  EXPECT_EQ(BytesOf(s), (Bytes{1, 0, 2, 0, 3, 0, 2, 0, 'a', 'b'}));
  s.Seek(0);
  EXPECT_EQ(TColl::Load<TStrColl>(s)->GetAsArray(), Strs{u"ab"});
}

TEST(StringCollStore, OldFormWithDuplicatesByte) {
  TStringColl c(2, 5);
  c.Add(u"b");
  c.Add(u"a");
  c.PushStr(u"");
  TMemStream s;
  c.Store(s);
  // The third item made the limit grow from 2 by the delta of 5 to 7. Lengths take one byte here,
  // the empty text is a length of 0, and the last 0 is the duplicates byte.
  EXPECT_EQ(BytesOf(s), (Bytes{3, 0, 7, 0, 5, 0, 1, 'a', 1, 'b', 0, 0}));
  s.Seek(0);
  auto back = TSortedColl::Load<TStringColl>(s);
  EXPECT_EQ(Texts(*back), (Strs{u"a", u"b", u""}));
  EXPECT_EQ(back->At(2), nullptr);
}

TEST(StringCollStore, LongTextsAndUnicodeGoToTheNewFormWhole) {
  const std::u16string longText(300, u'w');
  struct {
    Strs In;
    uint8_t Flags;
  } cases[] = {
      {{longText, u"a"}, 0x03},
      {{u"\u20ac uro", u"\u0416", u"a"}, 0x0B}, // the euro sign fits the code page, the Zhe not
  };
  for (const auto& c : cases) {
    TStringColl coll;
    coll.SetDuplicates(true);
    for (const auto& t : c.In) coll.Add(t);
    TMemStream s;
    coll.Store(s);
    Bytes b = BytesOf(s);
    // Guards the read of byte 10, the flags: six bytes of marker and four of length come before
    // it.
    ASSERT_GT(b.size(), 11u);
    EXPECT_EQ(b[10], c.Flags);
    EXPECT_EQ(b.back(), 1) << "duplicates byte";
    s.Seek(0);
    auto back = TSortedColl::Load<TStringColl>(s);
    EXPECT_EQ(Texts(*back), Texts(coll));
    EXPECT_TRUE(back->Duplicates());
  }
  // What an older reader sees of the Unicode texts.
  TStringColl u;
  u.Add(u"\u0416");
  TMemStream s;
  u.Store(s);
  s.Seek(0);
  EXPECT_EQ(Texts(*TSortedColl::Load<TOldReaderStringColl>(s)), Strs{u"?"});
}

TEST(StringCollStore, OldFormReaderTakesAShortStringOf255Bytes) {
  // An old form as older writers made it: the text cut to 255 bytes.
  TMemStream s;
  // The old layout by hand: count, limit, delta, the item, then the duplicates byte.
  s.WriteInt16(1);
  s.WriteInt16(1);
  s.WriteInt16(10);
  s.WriteShortStringA(std::string(255, 'k'));
  s.WriteBoolean(false);
  s.Seek(0);
  auto back = TSortedColl::Load<TStringColl>(s);
  EXPECT_EQ(back->StrAt(0), std::u16string(255, u'k'));
}

TEST(StrCollStore, DamagedExtensionIndexRaises) {
  TStrColl c(4, 4);
  c.Insert(u"\u03b1");
  c.Insert(u"x");
  TMemStream s;
  c.Store(s);
  Bytes b = BytesOf(s);
  // Before byte 38 come 6 bytes of marker, 5 of chunk head, 12 of count, limit and delta, 6 of
  // items, 5 of extension head and 4 of record count.
  b[38] = 2; // the record's index: outside the two items
  TMemStream damaged;
  damaged.Write(b.data(), static_cast<int32_t>(b.size()));
  damaged.Seek(0);
  try {
    TColl::Load<TStrColl>(damaged);
    FAIL() << "no error";
  } catch (const EBaseStream& e) {
    EXPECT_NE(e.Message().find(u": Cannot load collection"), std::u16string::npos)
        << std::string(e.what());
  }
}

TEST(StrCollStore, DamagedExtensionIsLeftBeforeItRaises) {
  // The extension chunk alone: two records, the second one's index outside the collection.
  const Bytes chunk = {
      28,   0, 0, 0, 0,                      // length, flags
      2,    0, 0, 0,                         // two records
      0,    0, 0, 0, 2, 0, 0, 0, 0xC3, 0xA9, // index 0, "é" in UTF-8
      5,    0, 0, 0, 1, 0, 0, 0, 'x',        // index 5: damage
      0x77,                                  // what follows the chunk
  };
  TStrColl c(4, 4);
  c.Insert(u"?");
  auto s = streamtest::StreamOf(chunk);
  // The first record is applied before the second is found bad, so "?" has become "é" and stays
  // so. The chunk is closed before the error leaves, with the stream at 28, on the 0x77 behind it.
  EXPECT_THROW(c.ReadUnicodeSymbols(*s), EBaseStream);
  EXPECT_EQ(s->Status(), EsCannotLoadColl);
  EXPECT_EQ(s->OpenChunkCount(), 0u);
  s->SetStatusValue(EsOk); // to ask for the position
  EXPECT_EQ(s->GetPos(), 28);
  EXPECT_EQ(c.GetAsArray(), (Strs{u"\u00e9"}));

  // Through the collection's loader: only the collection's own chunk is still open.
  TStrColl u(4, 4);
  u.Insert(u"\u03b1");
  TMemStream stored;
  u.Store(stored);
  Bytes b = BytesOf(stored);
  // Counted from the end: 2 bytes of text, 4 of text length, 4 of index. With one item, index 1 is
  // already outside.
  b[b.size() - 10] = 1; // the record's index
  auto damaged = streamtest::StreamOf(b);
  EXPECT_THROW(TColl::Load<TStrColl>(*damaged), EBaseStream);
  EXPECT_EQ(damaged->OpenChunkCount(), 1u);
  damaged->SetStatusValue(EsOk);
  EXPECT_EQ(damaged->GetPos(), damaged->GetSize());
}

TEST(OtherCollsStore, Int32ValuesAndSortedTexts) {
  TInt32Coll i(2, 2);
  i.Insert(-2);
  i.Insert(0x01020304);
  TMemStream s;
  i.Store(s);
  EXPECT_EQ(BytesOf(s), (Bytes{2, 0, 2, 0, 2, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
  s.Seek(0);
  auto back = TColl::Load<TInt32Coll>(s);
  EXPECT_EQ(back->At(0), -2);
  EXPECT_EQ(back->At(1), 0x01020304);

  TSortedStrColl t;
  t.Insert(u"\u0416");
  t.Insert(u"a");
  TMemStream st;
  t.Store(st);
  st.Seek(0);
  auto sorted = TSortedColl::Load<TSortedStrColl>(st);
  // The "?" stays at 1 although it (63) would sort before "a" (97): loading keeps the stored
  // order.
  EXPECT_EQ(sorted->At(1), u"?") << "no extension: lost";
  EXPECT_EQ(t.GetStreamTypeID(), 53);
  EXPECT_EQ(TStringColl().GetStreamTypeID(), 51);
  EXPECT_EQ(TStrColl().GetStreamTypeID(), 52);
  EXPECT_EQ(i.GetStreamTypeID(), 40);
}

// ---- Text files ----

class StrCollFiles : public testing::Test {
protected:
  void SetUp() override {
    Dir = std::filesystem::temp_directory_path() /
          ("tbx_strcoll_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::u16string PathOf(const char* Name) const { return (Dir / Name).u16string(); }
  std::filesystem::path Dir;
};

TEST_F(StrCollFiles, WriteThenLoadSkippingComments) {
  TStrColl w;
  w.Append({u"; comment", u"first", u"", u"#second", u"caf\u00e9"});
  ASSERT_TRUE(w.WriteTextFile(PathOf("t.txt")));
  // The lengths of the five texts, with é as a single byte, plus CR LF after each.
  EXPECT_EQ(std::filesystem::file_size(Dir / "t.txt"), 9u + 5 + 0 + 7 + 4 + 5 * 2);
  TStrColl r;
  r.Insert(u"kept");
  TCharSet ignore;
  ignore.Include(u';');
  ignore.Include(u'#');
  ASSERT_TRUE(r.LoadTextFile(PathOf("t.txt"), ignore));
  // "kept" stays because loading appends, and the empty line stays because it has no first
  // character to match.
  EXPECT_EQ(r.GetAsArray(), (Strs{u"kept", u"first", u"", u"caf\u00e9"}));
}

TEST_F(StrCollFiles, MissingFileLeavesTheCollectionUnchanged) {
  TStrColl r;
  r.Insert(u"kept");
  EXPECT_FALSE(r.LoadTextFile(PathOf("missing.txt")));
  EXPECT_EQ(r.GetAsArray(), Strs{u"kept"});
  EXPECT_FALSE(r.LoadTextStream(nullptr));
  EXPECT_FALSE(r.WriteTextStream(nullptr));
}

TEST(StrColl, TextsRefusedAtABadIndexAreFreed) {
  // Without exceptions a bad index only reports; the new cell must not leak.
  TStrColl c;
  c.SetExceptOnError(false);
  // The index is refused when the text may already sit in a new heap cell, so the call itself has
  // to free it. The count does not show a leak; that takes a leak checker in the build.
  c.AtInsert(5, u"lost");
  c.AtReplace(4, u"lost");
  EXPECT_EQ(c.Count(), 0);
  TSortedStrColl s;
  s.SetExceptOnError(false);
  s.AtInsert(-1, u"lost");
  EXPECT_EQ(s.Count(), 0);
  c.SetExceptOnError(true);
  EXPECT_THROW(c.AtReplace(3, u"lost"), EColl);
}
