/*
 * Pins down how atom list texts such as "not[C,N]" are parsed, recognised and built. Tables of
 * inputs run through the parser and the recognisers, and built texts are compared literally, with
 * one parsed back to its symbols. The same parsing and building are then checked on string
 * collections, where what the target held before the call matters too.
 */
#include "molecule/atomlist.h"

#include <gtest/gtest.h>

#include <string>

#include "core/strcoll.h"
#include "molecule/elements.h"

namespace {

class AtomListTest : public testing::Test {
protected:
  // Runs once before the suite's first test, so the element set-up is done before a symbol is
  // parsed.
  static void SetUpTestSuite() { InitElements(); }
};

// Cuts each UTF-16 unit to one char, which is lossless only for ASCII; it serves the failure
// messages alone.
std::string Narrow(std::u16string_view S) { return std::string(S.begin(), S.end()); }

} // namespace

TEST_F(AtomListTest, ParsesBracketedAndPlainLists) {
  struct Case {
    const char16_t* Text;
    bool Bracketed, UpperCase, Ok;
    TDynStringArray Symbols;
  };
  const Case cases[] = {
      {u"not [c, n ;o]", true, false, true, {u"C", u"N", u"O"}},
      {u"[cl,BR]", true, false, true, {u"Cl", u"Br"}},
      {u"[cl,BR]", true, true, true, {u"CL", u"BR"}},
      {u"C,N", true, false, false, {}},
      {u"C,N", false, false, true, {u"C", u"N"}},
      {u"[C,N", true, false, false, {}},
      {u"[C,H]", true, false, false, {}},
      {u"[C,D]", true, false, true, {u"C", u"D"}},
      {u"[C,Xx]", true, false, false, {}},
      {u"[Cla]", true, false, false, {}},
      {u"NoT[S.P]", true, false, true, {u"S", u"P"}},
      {u"[]", true, false, true, {}},
  };
  for (const Case& c : cases) {
    TDynStringArray got;
    EXPECT_EQ(AtomListSymbols(c.Text, c.Bracketed, c.UpperCase, got), c.Ok) << Narrow(c.Text);
    // After a refused text the contents of the array are left unchecked.
    if (c.Ok) {
      EXPECT_EQ(got, c.Symbols) << Narrow(c.Text);
    }
  }
}

TEST_F(AtomListTest, ReadsAtMost254Symbols) {
  std::u16string text = u"[";
  for (int i = 0; i < 300; ++i) text += i % 2 ? u"N," : u"C,";
  text += u"Xx]"; // beyond the limit: never looked at
  TDynStringArray got;
  ASSERT_TRUE(AtomListSymbols(text, true, false, got));
  EXPECT_EQ(got.size(), 254u);
  // Even i adds C and odd i adds N, so the 254th symbol, at i = 253, is N.
  EXPECT_EQ(got.back(), u"N");
}

TEST_F(AtomListTest, RecognisesListsAndGenericQueryAtoms) {
  EXPECT_TRUE(IsAtomListText(u"[C,N,O]"));
  EXPECT_TRUE(IsAtomListText(u"not[Fe]"));
  // Empty brackets parse successfully above, yet do not count as list text here.
  EXPECT_FALSE(IsAtomListText(u"[]"));
  EXPECT_FALSE(IsAtomListText(u" \t"));
  EXPECT_FALSE(IsAtomListText(u""));
  EXPECT_FALSE(IsAtomListText(u"C,N"));

  struct Case {
    const char16_t* Text;
    bool Generic, Suffixed;
  };
  // One trailing space is accepted after the bare letter, but not two, and none after a suffix.
  const Case cases[] = {
      {u"Q", true, false},  {u"A", true, false},    {u"A ", true, false},   {u"Q+", true, true},
      {u"A~", true, true},  {u"Q  ", false, false}, {u"Q+ ", false, false}, {u"QA", false, false},
      {u"q", false, false}, {u"", false, false},    {u"A-", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsGenericQueryAtomText(c.Text), c.Generic) << Narrow(c.Text);
    EXPECT_EQ(IsSuffixedGenericQueryAtom(c.Text), c.Suffixed) << Narrow(c.Text);
  }
  EXPECT_TRUE(IsNegatedAtomList(u"[C]nOt"));
  // The letters n, o, t split by commas are symbols, not the negating word.
  EXPECT_FALSE(IsNegatedAtomList(u"[N,O,T]"));
}

TEST_F(AtomListTest, BuildsListTexts) {
  const TDynStringArray list = {u" C ", u"N"};
  EXPECT_EQ(MakeAtomListText(list, true), u"not[C,N]");
  EXPECT_EQ(MakeAtomListText(list, false), u"[C,N]");
  EXPECT_EQ(MakeAtomListText({}, false), u"[]");
  // Both ways: a built text parses back to its symbols.
  TDynStringArray back;
  ASSERT_TRUE(AtomListSymbols(MakeAtomListText(list, true), true, false, back));
  // The symbols carry no trace of the "not"; IsNegatedAtomList answers that from the text.
  EXPECT_EQ(back, (TDynStringArray{u"C", u"N"}));
}

TEST_F(AtomListTest, ParsesIntoStringCollections) {
  TStrColl list;
  list.Insert(u"old");
  EXPECT_TRUE(ParseAtomListText(u"not [c, n ;o]", true, list, false));
  ASSERT_EQ(list.Count(), 4); // added after what was there
  EXPECT_EQ(list.At(1), u"C");
  EXPECT_EQ(list.At(3), u"O");
  EXPECT_FALSE(ParseAtomListText(u"C,N", true, list, false)); // no brackets: emptied
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(ParseAtomListText(u"C,N", false, list, true));
  EXPECT_EQ(list.Count(), 2);

  TStrColl sym;
  sym.Insert(u" C ");
  sym.Insert(u"N");
  EXPECT_EQ(MakeAtomListText(&sym, true), u"not[C,N]");
  EXPECT_EQ(MakeAtomListText(static_cast<TStrColl*>(nullptr), false), u"[]");
}
