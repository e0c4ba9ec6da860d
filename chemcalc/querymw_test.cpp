#include "chemcalc/querymw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memstreams.h"

namespace {

std::string Narrow(std::u16string_view S) { return std::string(S.begin(), S.end()); }

std::vector<uint8_t> Bytes(TMemStream& S) {
  return std::vector<uint8_t>(S.RawMemory(), S.RawMemory() + S.GetSize());
}

template <class T>
void Put(std::vector<uint8_t>& B, T V) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, &V, sizeof(T));
  B.insert(B.end(), b, b + sizeof(T));
}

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
    SCOPED_TRACE(Narrow(c.Text));
    TQueryMW q(c.Text, c.Quality);
    EXPECT_NEAR(static_cast<double>(q.Min), static_cast<double>(c.Min), 1e-12);
    EXPECT_NEAR(static_cast<double>(q.Max), static_cast<double>(c.Max), 1e-12);
    EXPECT_EQ(q.MassSearchType, c.Type);
    EXPECT_EQ(q.GetAsStr(), c.AsStr);
    EXPECT_EQ(q.IsRange(), c.Range);
  }
}

TEST(QueryMW, RefusesUnreadableTexts) {
  for (const char16_t* text : {u"5..3", u"1,5", u"", u"abc", u"1..x", u"x..1", u"..", u"1..2..3", u";fw"}) {
    SCOPED_TRACE(Narrow(text));
    EXPECT_THROW(TQueryMW(text, 0), EFail);
  }
  EXPECT_THROW(TQueryMW::CreateExt(2, 1, mt_FW), EFail);
  auto q = TQueryMW::CreateExt(1, 2, mt_Nominal);
  EXPECT_EQ(q->MassSearchType, mt_Nominal);
  q->InitPrim(3, 4);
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
  EXPECT_EQ(mono.Min, 180);
}

TEST(QueryMW, StoredFormKeepsExtendedValues) {
  auto q = TQueryMW::CreateExt(1.0L / 3, 2.0L / 3, mt_Nominal);
  TMemStream s;
  q->Store(s);
  // Length, set size, set, Min and Max as singles, as extended reals, the type.
  std::vector<uint8_t> want;
  Put<int32_t>(want, 36);
  want.push_back(1);
  want.push_back(1);
  Put<float>(want, static_cast<float>(1.0L / 3));
  Put<float>(want, static_cast<float>(2.0L / 3));
  TMemStream ext;
  ext.WriteExtended(1.0L / 3);
  ext.WriteExtended(2.0L / 3);
  std::vector<uint8_t> e = Bytes(ext);
  want.insert(want.end(), e.begin(), e.end());
  want.push_back(1); // the enumeration's length byte
  want.push_back(mt_Nominal);
  EXPECT_EQ(Bytes(s), want);

  s.Seek(0);
  TQueryMW back;
  back.Load(s);
  EXPECT_TRUE(s.Valid());
  EXPECT_EQ(back.Min, q->Min);
  EXPECT_EQ(back.Max, q->Max);
  EXPECT_EQ(back.MassSearchType, mt_Nominal);
  EXPECT_EQ(s.GetPos(), s.GetSize());

  // Older data: singles only, a formula-weight query.
  std::vector<uint8_t> old;
  Put<int32_t>(old, 14);
  old.push_back(1);
  old.push_back(0);
  Put<float>(old, 1.5f);
  Put<float>(old, 2.5f);
  TMemStream o;
  o.Write(old.data(), static_cast<int32_t>(old.size()));
  o.Seek(0);
  TQueryMW older;
  older.Load(o);
  EXPECT_TRUE(o.Valid());
  EXPECT_EQ(older.Min, 1.5L);
  EXPECT_EQ(older.Max, 2.5L);
  EXPECT_EQ(older.MassSearchType, mt_FW);

  // An unknown type is refused.
  std::vector<uint8_t> bad = want;
  bad.back() = 7;
  TMemStream b;
  b.Write(bad.data(), static_cast<int32_t>(bad.size()));
  b.Seek(0);
  TQueryMW broken;
  EXPECT_THROW(broken.Load(b), EFail);
}
