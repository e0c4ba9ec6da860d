/*
 * Checks the mass query from text to interval and back, its refusals, its widening for index
 * searches and its stored bytes. The parsing cases run through one table that compares bounds,
 * type, printed text and IsRange together. The storage test builds the expected bytes by hand,
 * then reuses them with one byte changed as the broken input.
 */
#include "chemcalc/querymw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memstreams.h"
#include "core/streamtest.h"
#include "molecule/mol_data_testutil.h"

namespace {

std::string NarrowMw(std::u16string_view S) { return std::string(S.begin(), S.end()); }

using streamtest::Content;
using streamtest::StreamOf;

} // namespace

TEST(QueryMW, ReadsQueryTexts) {
  struct Case {
    const char16_t* Text;
    TExtended Quality;
    TExtended Min, Max;
    TMoleculeMassType Type;
    const char16_t* AsStr;
    bool Range;
  };
  // The rows with Quality 0 or 1e-9 and a single value show the tolerance taking over: 180.5
  // becomes 180.49999..180.50001. The row 100..100.000001 prints two bounds yet is no range, its
  // width of 1e-6 being below 1e-5.
  const Case cases[] = {
      {u"180.16", 0.01L, 180.15L, 180.17L, mt_FW, u"180.15..180.17", true},
      {u"180..181;nominal", 0, 180, 181, mt_Nominal, u"180..181;nominal", true},
      {u"12;MONOISOTOPIC", 1e-9L, 12 - 1e-7L, 12 + 1e-7L, mt_Monoisotopic, u"12;monoisotopic", true},
      {u"180.5;fw", 0, 180.5L - 1e-5L, 180.5L + 1e-5L, mt_FW, u"180.49999..180.50001", true},
      {u"100..100", 0, 100, 100, mt_FW, u"100", false},
      {u"100..100.000001", 0, 100, 100.000001L, mt_FW, u"100..100.000001", false},
      {u" 42 ;other", 0.5L, 41.5L, 42.5L, mt_FW, u"41.5..42.5", true},
      {u"-5..-3.25", 0, -5, -3.25L, mt_FW, u"-5..-3.25", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowMw(c.Text));
    TQueryMW q(c.Text, c.Quality);
    EXPECT_NEAR(static_cast<double>(q.Min), static_cast<double>(c.Min), 1e-12);
    EXPECT_NEAR(static_cast<double>(q.Max), static_cast<double>(c.Max), 1e-12);
    EXPECT_EQ(q.MassSearchType, c.Type);
    EXPECT_EQ(q.GetAsStr(), c.AsStr);
    EXPECT_EQ(q.IsRange(), c.Range);
  }
}

TEST(QueryMW, RefusesUnreadableTexts) {
  // Commas as decimal signs, empty halves of a range and a type without a mass are refused as well
  // as reversed bounds.
  for (const char16_t* text : {u"5..3", u"1,5", u"", u"abc", u"1..x", u"x..1", u"..", u"1..2..3", u";fw"}) {
    SCOPED_TRACE(NarrowMw(text));
    EXPECT_THROW(TQueryMW(text, 0), EFail);
  }
  EXPECT_THROW(TQueryMW::CreateExt(2, 1, mt_FW), EFail);
  auto q = TQueryMW::CreateExt(1, 2, mt_Nominal);
  EXPECT_EQ(q->MassSearchType, mt_Nominal);
  q->InitPrim(3, 4);
  // InitPrim resets the type as well as the bounds, so the text that follows has no ";nominal".
  EXPECT_EQ(q->MassSearchType, mt_FW);
  EXPECT_EQ(q->GetAsStr(), u"3..4");
  q->CopyData(nullptr);
  EXPECT_EQ(q->Min, 3);
}

TEST(QueryMW, WidensNonFormulaWeightQueriesForIndexSearches) {
  bool complete = false;
  TQueryMW fw(u"180..181", 0);
  auto a = fw.GetExtendedQueryForSearchByFWIndexes(complete);
  EXPECT_TRUE(complete);
  EXPECT_EQ(a->Min, 180);
  EXPECT_EQ(a->Max, 181);
  TQueryMW mono(u"180..181;monoisotopic", 0);
  auto b = mono.GetExtendedQueryForSearchByFWIndexes(complete);
  EXPECT_FALSE(complete);
  EXPECT_EQ(b->Min, 170);
  EXPECT_EQ(b->Max, 191);
  EXPECT_EQ(b->MassSearchType, mt_Monoisotopic);
  // The widening is done on a copy, so the source query keeps its own bounds.
  EXPECT_EQ(mono.Min, 180);
}

TEST(QueryMW, StoredFormKeepsExtendedValues) {
  auto q = TQueryMW::CreateExt(1.0L / 3, 2.0L / 3, mt_Nominal);
  TMemStream s;
  q->Store(s);
  // Length, set size, set, Min and Max as singles, as extended reals, the type (an
  // enumeration: its length byte, then the value).
  TMemStream ext;
  ext.WriteExtended(1.0L / 3);
  ext.WriteExtended(2.0L / 3);
  TBytes want;
  // The length counts its own four bytes: 4 + 1 + 1 + 4 + 4 + 20 + 1 + 1 = 36, the 20 being two
  // extended reals of ten bytes.
  want.I32(36).U8(1).U8(1).F32(static_cast<float>(1.0L / 3)).F32(static_cast<float>(2.0L / 3));
  want.Raw(Content(ext).data(), 20).U8(1).U8(mt_Nominal);
  EXPECT_EQ(Content(s), want.B);

  s.Seek(0);
  TQueryMW back;
  back.Load(s);
  EXPECT_TRUE(s.Valid());
  EXPECT_EQ(back.Min, q->Min);
  EXPECT_EQ(back.Max, q->Max);
  EXPECT_EQ(back.MassSearchType, mt_Nominal);
  EXPECT_EQ(s.GetPos(), s.GetSize());

  // Older data: singles only, a formula-weight query.
  TBytes old;
  // With the flag clear the chunk ends after the singles: 4 + 1 + 1 + 4 + 4 = 14. Both 1.5 and 2.5
  // are exact as singles, so the bounds can be compared for equality.
  old.I32(14).U8(1).U8(0).F32(1.5f).F32(2.5f);
  auto o = StreamOf(old.B);
  TQueryMW older;
  older.Load(*o);
  EXPECT_TRUE(o->Valid());
  EXPECT_EQ(older.Min, 1.5L);
  EXPECT_EQ(older.Max, 2.5L);
  EXPECT_EQ(older.MassSearchType, mt_FW);

  // An unknown type is refused.
  std::vector<uint8_t> bad = want.B;
  // The type is the last byte of the chunk, so this changes nothing else.
  bad.back() = 7;
  TQueryMW broken;
  EXPECT_THROW(broken.Load(*StreamOf(bad)), EFail);
}
