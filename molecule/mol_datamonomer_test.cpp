/*
 * Checks monomers in their stored and text forms, their comparison, and the nesting of a flat list
 * into sub-lists. The stored forms are compared with bytes built by hand and then read back, cut
 * short or damaged. Fields that IsEqualTo leaves out are checked one by one after a round trip.
 * The nesting tests build a source list, convert it with CreateWithSubList and look at atoms and
 * labels level by level.
 */
#include "molecule/mol_datamonomer.h"

#include <gtest/gtest.h>

#include "molecule/mol_data_testutil.h"

namespace {

using Atoms = std::vector<uint16_t>;

TEST(MolDataMonomer, StoredFormOfDefaultsAndOfTheLeftSide) {
  TMolDataMonomer m{1, 2};
  // With the defaults no flag is set, and the chunk holds nothing but the atom list.
  EXPECT_EQ(StoredBytes(m), TBytes::Chunk(0, TBytes::AtomList(m)).B);

  m.LeftBracketIdx = 0; // empty texts, but the index asks for all four fields
  TBytes p;
  p.Add(TBytes::AtomList(m)).Str("").Str("").I32(0).Str("");
  EXPECT_EQ(StoredBytes(m), TBytes::Chunk(0x40, p).B);
}

TEST(MolDataMonomer, StoredFormOfEveryField) {
  TMolDataMonomer m{3, 4, 5};
  m.TopLabel = u"n";
  m.BottomLabel = u"b";
  // 0 differs from the default of -1, so the style must appear in the bytes.
  m.DrawStyleID = 0;
  m.AddBracket(1, 2, 1, 8);
  m.RightBracketIdx = 1;
  m.BracketType = 2;
  m.AverageMW = u"12";
  m.RightFontID = 7;
  m.BracketsPropsIDs = {{4, 5, 0.5f}};

  TBytes brackets;
  brackets.U16(1).U16(2).U16(2).F32(1).F32(2).F32(1).F32(8);
  TBytes set; // set-flags chunk: set size 1, the set, then the values in bit order
  // The size counts its own 4 bytes, the set size, the set, the font, the count and one 12-byte
  // record: 26 in all. The set 0x06 is right font plus properties; the left font is -1 and leaves
  // no bytes.
  set.I32(4 + 1 + 1 + 4 + 4 + 12).U8(1).U8(0x06).I32(7).I32(1).I32(4).I32(5).F32(0.5f);
  TBytes p;
  p.Add(TBytes::AtomList(m)).Str("n").Str("b").I32(0).Add(TBytes::Chunk(0, brackets));
  // The left side is written because of AverageMW alone, so its labels are empty and its index is
  // -1.
  p.I32(1).U8(2).Str("").Str("").I32(-1).Str("12").Add(set);
  const auto bytes = StoredBytes(m);
  // 0xFF: each of the eight parts is present.
  EXPECT_EQ(bytes, TBytes::Chunk(0xFF, p).B);

  auto back = RoundTrip(m);
  EXPECT_TRUE(back->IsEqualTo(&m));
  // IsEqualTo does not look at the right index, the fonts or the properties, so they need checks
  // of their own.
  EXPECT_EQ(back->RightBracketIdx, 1);
  EXPECT_EQ(back->LeftFontID, -1);
  EXPECT_EQ(back->RightFontID, 7);
  EXPECT_EQ(back->BracketsPropsIDs, m.BracketsPropsIDs);
  ExpectTruncationsRefused<TMolDataMonomer>(bytes);

  // a bracket-property count larger than the data is refused before anything is allocated
  auto damaged = bytes;
  // The inner chunk ends the data, and its last 12 bytes are the single record; the 4 bytes before
  // that are the count.
  const size_t countAt = bytes.size() - 12 - 4;
  // Byte 3 is the highest of a little-endian integer, so the count of 1 becomes 0x7F000001, or
  // 2130706433.
  damaged[countAt + 3] = 0x7F;
  TFixedMemStream in(damaged);
  auto r = TMolDataMonomer::Load(in);
  EXPECT_FALSE(in.Valid());
  EXPECT_TRUE(r->BracketsPropsIDs.empty());
}

TEST(MolDataMonomer, TextForms) {
  TMolDataMonomer m{3, 4, 5};
  m.TopLabel = u"n";
  m.AddBracket(1, 2, 1, 8);
  m.AddBracket(9, 2, 9, 8);
  m.RightBracketIdx = 1;
  m.BracketType = 2;
  // The brackets are separated by parentheses and blanks, with no commas that would split the
  // item. DS is at its default and stays out.
  EXPECT_EQ(m.asString(), u"[3 4 5],TL=n,BR=(1 2 1 8)(9 2 9 8),LB=1,BT=2");
  auto back = TMolDataMonomer::CreateFromString(m.asString());
  EXPECT_TRUE(back->IsEqualTo(&m));

  // Mixes a lower-case key, an unknown key, an item without an equals sign and an empty item; the
  // last three are skipped without an error. The blank in the AMW value belongs to the text and
  // must survive.
  auto t = TMolDataMonomer::CreateFromString(u"[1 2],tl=A,XX=5,BT=3,noequals,,DS=4,LBE=2,AMW= 7");
  EXPECT_EQ(t->Values(), (Atoms{1, 2}));
  EXPECT_EQ(t->TopLabel, u"A");
  EXPECT_EQ(t->BracketType, 3);
  EXPECT_EQ(t->DrawStyleID, 4);
  EXPECT_EQ(t->LeftBracketIdx, 2);
  EXPECT_EQ(t->AverageMW, u" 7");
  // Writing back gives upper-case keys in the fixed order of GetasString, without the skipped
  // items.
  EXPECT_EQ(t->asString(), u"[1 2],TL=A,BT=3,DS=4,LBE=2,AMW= 7");
}

TEST(MolDataMonomer, BracketPropsAndComparison) {
  TMolDataMonomer m{1};
  m.SetBracketProps({u"lt", u"lb", u"rt", u"rb", 9, u"100"});
  EXPECT_EQ(m.BracketType, 2);
  TBracketProps p = m.GetBracketProps();
  EXPECT_EQ(p.FrameStyle, 2);
  EXPECT_EQ(p.TopTextL, u"lt");
  EXPECT_EQ(p.BotTextR, u"rb");
  EXPECT_EQ(m.StrForCompare(), u"rt/rb|lt/lb");
  // 7 and 9 have types of their own, 3 and 2; a FrameStyle of 3 is not taken as type 3 but falls
  // to 1 like the rest.
  for (auto [frame, type] : {std::pair{7, 3}, {9, 2}, {1, 1}, {3, 1}}) {
    m.SetBracketProps({u"", u"", u"", u"", static_cast<uint8_t>(frame), u""});
    EXPECT_EQ(m.BracketType, type);
  }
  EXPECT_EQ(m.StrForCompare(), u"?");

  TMolDataMonomer a{1, 2}, b{1, 2};
  b.RightBracketIdx = 4; // not compared
  b.RightFontID = 3;
  EXPECT_TRUE(a.IsEqualTo(&b));
  b.AddBracket(0, 0, 0, 0);
  EXPECT_FALSE(a.IsEqualTo(&b));
  b.ClearBrackets(); // an empty collection: same count, and a has none to compare
  EXPECT_TRUE(a.IsEqualTo(&b));
  EXPECT_FALSE(b.IsEqualTo(&a)); // b has a collection, a has none
  TMolDataMonomer c{2, 1};
  EXPECT_FALSE(a.IsEqualTo(&c));
  EXPECT_FALSE(a.IsEqualTo(nullptr));
}

TEST(MolDataMonomers, StrForCompareAndCopies) {
  TMolDataMonomers ms;
  ms.Insert(new TMolDataMonomer{1, 2});
  ms.Insert(new TMolDataMonomer{2, 3});
  auto* labelled = new TMolDataMonomer{2};
  labelled->TopLabel = u"n";
  ms.Insert(labelled);
  EXPECT_EQ(ms.GetAtomStrForCompare(1), u"?");
  // Atom 2 is in all three monomers. The two without labels keep their separate "?" entries, and
  // the labelled one sorts after them.
  EXPECT_EQ(ms.GetAtomStrForCompare(2), u"?;?;n/|/");
  EXPECT_EQ(ms.GetAtomStrForCompare(9), u"");
  EXPECT_TRUE(ms.HasAtom(3));

  auto copy = TMolDataMonomers::Copy(&ms);
  EXPECT_TRUE(copy->IsEqualTo(&ms));
  // Changing the copy must leave the source as it was, which the failed comparison then shows.
  copy->At(0)->TopLabel = u"x";
  EXPECT_FALSE(copy->IsEqualTo(&ms));
  auto back = RoundTrip(ms);
  EXPECT_TRUE(back->IsEqualTo(&ms));
  ExpectTruncationsRefused<TMolDataMonomers>(StoredBytes(ms));

  // old 1 -> removed, 2 -> 1, 3 -> removed: the monomer {2} keeps its unchanged list
  ms.RenumAtoms({0, 0, 1, 0});
  ASSERT_EQ(ms.Count(), 3);
  // From {1, 2}, atom 1 maps to 0 and goes, and atom 2 becomes 1.
  EXPECT_EQ(ms.At(0)->Values(), (Atoms{1}));
  ms.RenumAtoms({0, 0});
  EXPECT_EQ(ms.Count(), 0);
}

TEST(MolDataMonomers, NestingByContainment) {
  // Both orders must give the same tree: with the big one first the small one goes down into it,
  // otherwise the big one takes over the entry already there.
  for (bool bigFirst : {true, false}) {
    TMolDataMonomers src;
    auto* big = new TMolDataMonomer{1, 2, 3, 4};
    auto* small = new TMolDataMonomer{2, 3};
    src.Insert(bigFirst ? big : small);
    src.Insert(bigFirst ? small : big);
    auto nested = TMolDataMonomers::CreateWithSubList(&src);
    ASSERT_EQ(nested->Count(), 1);
    EXPECT_EQ(nested->At(0)->Values(), (Atoms{1, 2, 3, 4}));
    ASSERT_EQ(nested->At(0)->SubList()->Count(), 1);
    EXPECT_EQ(nested->At(0)->SubList()->At(0)->Values(), (Atoms{2, 3}));
  }

  TMolDataMonomers src;
  auto* first = new TMolDataMonomer{1, 2, 3};
  first->TopLabel = u"first";
  auto* second = new TMolDataMonomer{3, 4};
  second->TopLabel = u"second";
  src.Insert(first);
  src.Insert(second);
  auto nested = TMolDataMonomers::CreateWithSubList(&src);
  // The lists share atom 3. It leaves both and gets an entry of its own with the first one's
  // label, with the second's label nested below it; {1, 2} and {4} remain on either side.
  ASSERT_EQ(nested->Count(), 3);
  EXPECT_EQ(nested->At(0)->Values(), (Atoms{1, 2}));
  EXPECT_EQ(nested->At(1)->Values(), (Atoms{3}));
  EXPECT_EQ(nested->At(1)->TopLabel, u"first");
  ASSERT_EQ(nested->At(1)->SubList()->Count(), 1);
  EXPECT_EQ(nested->At(1)->SubList()->At(0)->Values(), (Atoms{3}));
  EXPECT_EQ(nested->At(1)->SubList()->At(0)->TopLabel, u"second");
  EXPECT_EQ(nested->At(2)->Values(), (Atoms{4}));
  EXPECT_EQ(nested->At(2)->TopLabel, u"second");
  EXPECT_EQ(src.Count(), 2); // the source is left as it was
  EXPECT_EQ(src.At(0)->Values(), (Atoms{1, 2, 3}));

  auto copy = TMolDataMonomer::Copy(*nested->At(1));
  // HasSubList is asked before SubList, which would create an empty list and hide a lost one.
  ASSERT_TRUE(copy->HasSubList());
  EXPECT_EQ(copy->SubList()->At(0)->TopLabel, u"second");
}

// The one reading of a bracket's label as a count: digits alone, 1 to 32767; any other label
// counts nothing and names a repeat unit.
TEST(MolDataMonomer, LabelRepeatCount) {
  // The cases sit on the limits: 32767 is the last count accepted and 32768 the first refused,
  // while "1234567" fails on its length. Blanks around the digits and leading zeros are allowed; a
  // sign, a point or a letter is not.
  const std::pair<std::u16string_view, int32_t> cases[] = {
      {u"3", 3},       {u" 12 ", 12}, {u"0003", 3}, {u"32767", 32767}, {u"0", 0},
      {u"32768", 0},   {u"+2", 0},    {u"-2", 0},   {u"n", 0},         {u"2-4", 0},
      {u"1234567", 0}, {u"", 0},      {u"2.5", 0},  {u"3n", 0}};
  for (const auto& [label, count] : cases) {
    SCOPED_TRACE(std::string(label.begin(), label.end()));
    EXPECT_EQ(LabelRepeatCount(label), count);
  }
}

} // namespace
