/*
 * Tests the element table both as loaded from the module's resource and as rebuilt from small
 * streams in memory. The ElementTableTest cases share the global table, which the fixture sets up
 * once and the cases just read; they cover the stored bytes, the row values, the lookups and the
 * classification of symbols. The ElementTableLoad cases load separate tables, so they can feed in
 * cut or altered data and odd mass texts without touching the shared one.
 */
#include "molecule/elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/gmstream.h"
#include "core/memstreams.h"
#include "platform/resources.h"

namespace {

class ElementTableTest : public testing::Test {
protected:
  // InitElements does nothing when a table is already there and throws EFail when the resource
  // cannot be read. The table is not freed after the suite.
  static void SetUpTestSuite() { InitElements(); }
  static const TElementCollection& Table() { return *ElementTable; }
};

// A missing resource gives an empty vector, so the size assertion in the calling test reports it.
std::vector<uint8_t> ResourceBytes() {
  auto res = plat::FindModuleResource(plat::TResName(ElementTableResType),
                                      plat::TResName(ElementTableResName));
  if (!res) return {};
  return std::vector<uint8_t>(res->begin(), res->end());
}

std::vector<uint8_t> StreamBytes(TMemStream& S) {
  return std::vector<uint8_t>(S.RawMemory(), S.RawMemory() + S.GetSize());
}

} // namespace

TEST_F(ElementTableTest, ResourceHasTheStoredLayoutAndStoresBackToTheSameBytes) {
  std::vector<uint8_t> res = ResourceBytes();
  // Asserted, not just expected, because the memcmp below reads the first 11 bytes.
  ASSERT_EQ(res.size(), 5103u);
  // Old collection form: count 113, limit 113, delta 10, then hydrogen's record.
  const uint8_t head[] = {0x71, 0x00, 0x71, 0x00, 0x0A, 0x00, 0x02, 'H', ' ', 0x01, 0x00};
  // Words are stored low byte first: 0x71 0x00 is 113 and 0x0A 0x00 is 10. The 0x02 is the length
  // of the short string "H ", and 0x01 0x00 is atomic number 1.
  EXPECT_EQ(std::memcmp(res.data(), head, sizeof head), 0);

  TResStream in(ElementTableResType, ElementTableResName);
  ASSERT_EQ(in.Status(), 0);
  auto table = TElementCollection::Load(in);
  // Ending at 5103 shows that the rows use up the whole resource, with nothing left behind the
  // last one.
  EXPECT_EQ(in.GetPos(), 5103);
  ASSERT_EQ(table->Count(), 113);
  TMemStream out;
  table->Store(out);
  // Equal bytes prove that GetItem and PutItem agree on field order and widths, and that MassStr
  // is written back as read rather than formatted anew from Mass.
  EXPECT_EQ(StreamBytes(out), res);
}

TEST_F(ElementTableTest, RowsMatchPublishedElementData) {
  struct Case {
    const char16_t* Symbol;
    int32_t Numb;
    uint8_t X, Y;
    double Mass;
    const char16_t* FullName;
  };
  // One-letter symbols are given without their blank, so these rows also exercise the padding in
  // GetNameInd. La and U check the separate rows 9 and 10.
  const Case cases[] = {
      {u"H", 1, 1, 1, 1.00794, u"Hydrogen"},
      {u"C", 6, 14, 2, 12.0107, u"Carbon"},
      {u"N", 7, 15, 2, 14.0067, u"Nitrogen"},
      {u"O", 8, 16, 2, 15.9994, u"Oxygen"},
      {u"Na", 11, 1, 3, 22.989769, u"Sodium (Natrium)"},
      {u"Cl", 17, 17, 3, 35.453, u"Chlorine"},
      {u"Fe", 26, 8, 4, 55.845, u"Iron (Ferrum)"},
      {u"Br", 35, 17, 4, 79.904, u"Bromine"},
      {u"Au", 79, 11, 6, 196.966569, u"Gold (Aurum)"},
      {u"U", 92, 6, 10, 238.02891, u"Uranium"},
      {u"La", 57, 3, 9, 138.90547, u"Lanthanum"},
      {u"Rg", 111, 11, 7, 272.15348, u"Roentgenium"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Symbol, c.Symbol + std::char_traits<char16_t>::length(c.Symbol)));
    const TElement* e = Table().SearchName(c.Symbol, true);
    // Must stop the test on failure, since the lines below dereference the pointer.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Numb, c.Numb);
    EXPECT_EQ(e->X, c.X);
    EXPECT_EQ(e->Y, c.Y);
    EXPECT_DOUBLE_EQ(e->Mass, c.Mass);
    EXPECT_EQ(e->FullName, c.FullName);
  }
  const TElement* c = Table().SearchName(u"C", true);
  // The stored name keeps its blank although the lookup was made with one letter.
  EXPECT_EQ(c->Name, u"C ");
  EXPECT_EQ(c->Val, u"4");
  EXPECT_EQ(c->AlphaNum, 1);
  EXPECT_EQ(c->MassStr, u"12.0107");
  const TElement* cl = Table().SearchName(u"Cl", true);
  EXPECT_EQ(cl->ElectronCfg, u"2-8-7");
  EXPECT_EQ(cl->OxStates, u"+1,+3,+5,+7,-1");
  EXPECT_EQ(Table().SearchName(u"Cu", true)->DefOxState, 2);
  // An empty configuration is valid data: the row exists, its text is just blank.
  EXPECT_EQ(Table().SearchName(u"Rf", true)->ElectronCfg, u"");
  // Every atomic number from 1 to 111 has a row; the first of each is the element itself.
  for (int32_t n = 1; n <= 111; ++n) EXPECT_NE(Table().GetElemByNum(n), nullptr) << n;
  // The 113 rows are the numbers 1 to 111 plus deuterium and tritium, which both carry 1, so none
  // is left for 112.
  EXPECT_EQ(Table().GetElemByNum(112), nullptr);
}

TEST_F(ElementTableTest, SymbolLookupInBothCaseModes) {
  struct Case {
    const char16_t* Symbol;
    int32_t Sensitive; // atomic number found case-sensitively, 0 for none
    int32_t Blind;     // the same without regard to case
  };
  // "c" is found case-blind because upper- and lower-casing leave the padding blank as it is. " C"
  // fails in both modes since nothing is trimmed and no symbol starts with a blank, and "Cla"
  // fails on its length.
  const Case cases[] = {
      {u"C", 6, 6},   {u"c", 0, 6},   {u"Cl", 17, 17}, {u"CL", 0, 17}, {u"cl", 0, 17},
      {u"cL", 0, 17}, {u"D", 1, 1},   {u"t", 0, 1},    {u" C", 0, 0},  {u"C ", 6, 6},
      {u"", 0, 0},    {u"Cla", 0, 0}, {u"Xx", 0, 0},   {u"Q", 0, 0},
  };
  for (const Case& c : cases) {
    std::u16string s = c.Symbol;
    EXPECT_EQ(ElementNumberOfSymbol(s, true), c.Sensitive) << std::string(s.begin(), s.end());
    EXPECT_EQ(ElementNumberOfSymbol(s, false), c.Blind) << std::string(s.begin(), s.end());
    EXPECT_EQ(IsKnownElementSymbol(s, false), c.Blind > 0);
  }
  EXPECT_EQ(Table().GetNameInd(u"", false), -1);
  EXPECT_EQ(Table().GetNameInd(u"Cla", false), -1);
  EXPECT_EQ(Table().GetNameInd(u" C", false), -1);
  // Hydrogen sits at index 0, so callers must test for -1 or for a negative index, not for zero.
  EXPECT_EQ(ElementIndexOfSymbol(u"H", true), 0);
  EXPECT_EQ(Table().SearchName(u"D", true)->FullName, u"Deuterium");
}

// Symbols are ASCII: a character above 0x7F names no element in either case mode, whatever
// its low byte ("œ" is U+0153, low byte 'S'; U+0143 has 'C'; U+00C3, U+00CC are 'C', 'L' with
// the eighth bit set).
TEST_F(ElementTableTest, SymbolsOutsideAsciiNameNoElement) {
  // The second character is tried as well: U+0161 has the low byte 'a', so going by low bytes
  // would turn N and U+0161 into Na. Likewise U+0153 with U+0145 would read as "SE", selenium when
  // case is ignored.
  const std::u16string cases[] = {
      u"\u0153",       u"\u0143",        u"\u00C3",        u"\u00CC",        u"C\u00EC",
      u"\u0143l",      u"\u0143\u016C",  u"\u0153\u0145",  u"\u4E53",        u"\uFF23",
      u"\uE000",       u"\u0180",        u"N\u0161",       u"\u00D3",        u"\u0200",
  };
  for (const std::u16string& s : cases) {
    // Printed as a hexadecimal code and a length, because these characters do not fit the narrow
    // strings the other traces use.
    SCOPED_TRACE(testing::Message() << std::hex << uint32_t(s[0]) << " " << s.size());
    for (const bool sensitive : {true, false}) {
      EXPECT_EQ(Table().GetNameInd(s, sensitive), -1);
      EXPECT_EQ(ElementNumberOfSymbol(s, sensitive), 0);
      EXPECT_EQ(Table().SearchName(s, sensitive), nullptr);
      EXPECT_FALSE(IsKnownElementSymbol(s, sensitive));
    }
  }
  // Their ASCII low bytes do name elements: the refusal is the eighth bit's, not the letters'.
  EXPECT_EQ(ElementNumberOfSymbol(u"S", true), 16);
  EXPECT_EQ(ElementNumberOfSymbol(u"Cl", true), 17);
  EXPECT_EQ(ElementNumberOfSymbol(u"CL", false), 17);
  EXPECT_EQ(ElementNumberOfSymbol(u"Nb", true), 41);
}

TEST_F(ElementTableTest, LookupsByNumberAndCell) {
  // Three rows carry number 1; the walk from the front returns hydrogen because it is stored
  // first.
  EXPECT_EQ(Table().GetElemByNum(1)->FullName, u"Hydrogen");
  EXPECT_EQ(Table().GetIndByNum(1), 0);
  EXPECT_EQ(Table().GetIndByNum(0), -1);
  EXPECT_EQ(Table().GetNameByNum(6, true), u"C ");
  // Upper-casing applies to the whole two-character name, and a one-letter name keeps its blank,
  // as "C " shows.
  EXPECT_EQ(Table().GetNameByNum(17, false), u"CL");
  EXPECT_EQ(Table().GetNameByNum(17, true), u"Cl");
  EXPECT_EQ(Table().GetNameByNum(0, true), u"");
  // Deuterium has a cell of its own at the end of row 9, so a lookup by cell can reach it where
  // GetElemByNum(1) cannot.
  EXPECT_EQ(Table().SearchXY(18, 9)->FullName, u"Deuterium");
  EXPECT_EQ(Table().SearchXY(14, 2)->Numb, 6);
  // No element is placed in row 8: the numbering goes from period 7 straight to 9 for the
  // lanthanides.
  EXPECT_EQ(Table().SearchXY(3, 8), nullptr);
}

TEST_F(ElementTableTest, MetalsInitialsAndLabels) {
  // Antimony, bismuth, polonium and astatine are metals here; their hydrogens come from the
  // valence model's rows (valencemodel.h).
  for (const char16_t* s : {u"He", u"Al", u"Sb", u"Bi", u"Po", u"At", u"Na", u"Fe", u"Ne", u"U",
                            u"D"}) {
    // D counts as hydrogen only through its number: it carries 1, so it is no metal.
    bool metal = std::u16string(s) != u"D";
    EXPECT_EQ(IsMetalElement(Table().SearchName(s, true)), metal)
        << std::string(s, s + std::char_traits<char16_t>::length(s));
  }
  // Ge, Sn and Pb are no metals by this test, yet IsNonMetalSymbol refuses them as well, so the
  // two functions are not opposites.
  for (const char16_t* s : {u"H", u"B", u"C", u"N", u"O", u"F", u"Si", u"P", u"S", u"Cl", u"Ge",
                            u"As", u"Se", u"Br", u"Sn", u"Te", u"I", u"Pb"})
    EXPECT_FALSE(IsMetalElement(Table().SearchName(s, true)))
        << std::string(s, s + std::char_traits<char16_t>::length(s));
  EXPECT_FALSE(IsMetalElement(nullptr));

  EXPECT_TRUE(IsElementInitial(u'z'));
  EXPECT_TRUE(IsElementInitial(u'C'));
  // No symbol in the table starts with J, which makes it the letter for the negative case.
  EXPECT_FALSE(IsElementInitial(u'J'));
  EXPECT_FALSE(IsElementInitial(u'j'));

  struct Label {
    const char16_t* Text;
    bool RGroup;
  };
  // Blanks, tabs and line ends are dropped around a bare "R" but not around "R1". "Rb" and "R#"
  // fail because the second character is not a digit, and "r1" because case counts.
  const Label labels[] = {{u"R", true},   {u" R ", true},  {u"\tR\n", true}, {u"R1", true},
                          {u"R12", true}, {u"R#", false},  {u"Rb", false},   {u"r1", false},
                          {u"X", false},  {u" R1", false}, {u"", false}};
  for (const Label& l : labels) {
    std::u16string s = l.Text;
    EXPECT_EQ(IsRGroupLabel(s), l.RGroup) << std::string(s.begin(), s.end());
  }
  EXPECT_TRUE(IsXLabel(u"X"));
  EXPECT_TRUE(IsXLabel(u" X "));
  // Unlike element lookups, the X label has no case-blind form.
  EXPECT_FALSE(IsXLabel(u"x"));
  EXPECT_FALSE(IsXLabel(u"Xe"));
}

TEST_F(ElementTableTest, NonMetalAndHeteroAtomSymbols) {
  struct Row {
    const char16_t* Symbol;
    bool NonMetal, Hetero, HeteroExtended;
  };
  const Row rows[] = {
      {u"C ", true, false, false}, {u"Si", true, false, false}, {u"SI", true, false, false},
      {u"O ", true, true, true},   {u"se", true, true, true},   {u"Te", true, true, true},
      {u"N", true, false, true},   {u"CL", true, false, true},  {u"I ", true, false, true},
      {u"B", true, false, false},  {u"Sn", false, false, false}, {u"Pb", false, false, false},
      {u"Na", false, false, false}, {u"", false, false, false}, {u"Cl2", false, false, false},
      {u"H", true, false, false},  {u"D", true, false, false},  {u"t", true, false, false},
      {u"As", true, false, false}, {u" P ", true, false, false}, {u"Ge", false, false, false},
      {u"Sb", false, false, false}, {u"At", false, false, false}, {u"He", false, false, false},
      {u"Xe", false, false, false}, {u"Fe", false, false, false}, {u"Qq", false, false, false},
  };
  for (const Row& r : rows) {
    std::u16string s = r.Symbol;
    SCOPED_TRACE(std::string(s.begin(), s.end()));
    EXPECT_EQ(IsNonMetalSymbol(s), r.NonMetal);
    EXPECT_EQ(IsHeteroAtomSymbol(s, false), r.Hetero);
    EXPECT_EQ(IsHeteroAtomSymbol(s, true), r.HeteroExtended);
  }
}

TEST(ElementTableLoad, DamagedStoredFormsAreRefused) {
  std::vector<uint8_t> res = ResourceBytes();
  ASSERT_EQ(res.size(), 5103u);
  // Cut in the middle of a record: no table of blank rows.
  {
    // 3000 of the 5103 bytes leave the header whole, so the count still promises 113 rows and the
    // failure comes while rows are being read.
    TFixedMemStream s(res.data(), 3000);
    EXPECT_THROW(TElementCollection::Load(s), EFail);
  }
  // A count above the limit is a collection error.
  {
    std::vector<uint8_t> bad = res;
    // Raises the count from 113 to 114 while the limit stays at 113.
    bad[0] = 0x72;
    TFixedMemStream s(bad.data(), static_cast<int64_t>(bad.size()));
    EXPECT_THROW(TElementCollection::Load(s), EColl);
  }
  // A header of three zeros is the new collection form, not an empty table.
  {
    TMemStream s;
    TElementCollection empty(0, 0);
    empty.StoreColl(s, true);
    s.Seek(0);
    // Peeks at the first word to confirm that the stored form starts with zero; the second Seek
    // then lets Load see the header from its first byte.
    EXPECT_EQ(s.ReadInt16(), 0);
    s.Seek(0);
    EXPECT_EQ(TElementCollection::Load(s)->Count(), 0);
  }
}

TEST(ElementTableLoad, AnUnreadableMassBecomesZero) {
  TMemStream s;
  TElementCollection one(1, 1);
  // The values follow the member order of TElement: 200 is Numb, the 5 and 1 are X and Y, and
  // "n/a" is MassStr.
  one.Insert(new TElement{u"Xq", 200, u"1", u"", u"", 0.0, 5, 1, u"Test", 1, u"n/a", 0});
  one.Store(s);
  s.Seek(0);
  auto back = TElementCollection::Load(s);
  ASSERT_EQ(back->Count(), 1);
  // A mass that cannot be read does not reject the row: the number falls to 0 and the text is
  // kept.
  EXPECT_EQ(back->Item(0)->Mass, 0);
  EXPECT_EQ(back->Item(0)->MassStr, u"n/a");
  // Found without a call to BuildNameIndexes here, so Load has built the indexes itself.
  EXPECT_EQ(back->GetNameInd(u"xq", false), 0);
}

TEST(ElementTableLoad, MassTextIsReadWithAPointOnly) {
  const struct {
    const char16_t* Text;
    // A text counts as a whole or not at all: "12.01 u" gives 0, not 12.01. "$C" and "$0C" must
    // not be taken as hexadecimal 12, and "1e400" lies beyond the range of a double.
    double Mass;
  } cases[] = {
      {u"12.0107", 12.0107}, {u"1.00794", 1.00794}, {u"238", 238},  {u".5", 0.5},
      {u"12,0107", 0},       {u"12.0,1", 0},        {u"$C", 0},     {u"$0C", 0},
      {u"1e400", 0},         {u"INF", 0},           {u"NaN", 0},    {u"", 0},
      {u"[223]", 0},         {u"12.01 u", 0},       {u"-", 0},      {u".", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text, c.Text + std::char_traits<char16_t>::length(c.Text)));
    TMemStream s;
    TElementCollection one(1, 1);
    // Mass starts as 7.0, which no case expects, so a result of 0 shows that the value was worked
    // out from the text on loading.
    one.Insert(new TElement{u"Xq", 200, u"1", u"", u"", 7.0, 5, 1, u"Test", 1, c.Text, 0});
    one.Store(s);
    s.Seek(0);
    auto back = TElementCollection::Load(s);
    ASSERT_EQ(back->Count(), 1);
    EXPECT_DOUBLE_EQ(back->Item(0)->Mass, c.Mass);
    EXPECT_EQ(back->Item(0)->MassStr, c.Text);
  }
}
