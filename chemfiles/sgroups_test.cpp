/*
 * Checks S-group records by feeding property lines in and taking them out again. ReadLines parses
 * a block and offers its lines to a TSDFSGroups, and Written has the groups fill an empty table
 * and returns its property block as text, so a test can join the two into a round trip. Other
 * tests set fields directly to check the captions derived from them, the kinds read from captions,
 * and whole copies. The last one covers the Markush and delocalisation collection.
 */
#include "chemfiles/sgroups.h"

#include <gtest/gtest.h>

#include "chemfiles/ctab.h"
#include "chemfiles/ctfile_testutil.h"

// A namespace of this file's own: its names meet others' in the batched build.
namespace sgroupstest {

using ctftest::Narrow;
using ctftest::TTextIn;
using ctftest::TTextOut;

// Offers every line of a property block (text of lines ending in "M  END") to Groups.
void ReadLines(TSDFSGroups& Groups, std::string_view Lines) {
  TTextIn in(Lines);
  TCTFLineReader r;
  auto block = TPropertiesBlock::Read(in.F, false, r);
  for (TMolProperty* p : *block) {
    // The closing line is no S-group line, so it is not offered; any other line the reader turns
    // down fails the test and shows its text.
    if (p->Name != MEndKey) {
      EXPECT_TRUE(Groups.ReadSGroupLine(*p)) << Narrow(p->FirstLine());
    }
  }
}

// The property lines the groups write into an empty table.
std::vector<std::string> Written(const TSDFSGroups& Groups) {
  // The table has no atoms, yet groups naming atoms are written: numbers are not checked against
  // the table.
  TCTab t;
  Groups.WriteSGroupsToCTab(t);
  TTextOut out;
  t.PropertiesBlock()->Write(out.F);
  return out.Lines();
}

// Group 3 gets its atoms before the line that gives its type, so a group has to come into being at
// whichever line mentions it first.
TEST(SGroups, LinesReadIntoRecordsInAnyOrder) {
  TSDFSGroups g;
  // Spacing and letter case vary on purpose: "sup" has to arrive as SUP and "hh " as HH.
  ReadLines(g, "M  SAL   3  2   4   5\n"
               "M  STY  2   3 SRU   1 sup\n"
               "M  SCN  1   3 hh \n"
               "M  SMT   3 n\n"
               "M  SBT  1   3   1\n"
               "M  SDI   3  4    1.0000    2.0000    1.0000    3.0000\n"
               "M  SAP   1  2   2   1 Al   5   6 Br\n"
               "M  SBV   1   2    0.5000   -0.2500\n"
               "M  SDT   1 NAME\n"
               "M  ZZN   1 ABR first\n"
               "M  END\n");
  // The ten lines name just the numbers 3 and 1, so a second line for a number must find the group
  // already made.
  ASSERT_EQ(g.Count(), 2);
  TSDFSGroup* s3 = g.Find(3);
  ASSERT_NE(s3, nullptr);
  EXPECT_EQ(s3->SGType, u"SRU");
  EXPECT_EQ(s3->SGAtomList, (TDynInt32Array{4, 5}));
  EXPECT_EQ(s3->SGConn, u"HH");
  EXPECT_EQ(s3->GetTopText(), u"hh");
  EXPECT_EQ(s3->SGSubscript, u"n");
  EXPECT_EQ(s3->SGBrStyle, 1);
  EXPECT_EQ(s3->SGDisplayInfo, (std::vector<float>{1, 2, 1, 3}));
  TSDFSGroup* s1 = g.Find(1);
  EXPECT_EQ(s1->SGType, u"SUP");
  EXPECT_TRUE(s1->IsAbbreviation());
  // "2   1 Al" puts atom 2 inside and atom 1 outside; "5   6 Br" does the same with 5 and 6.
  EXPECT_EQ(s1->GetLeftAttachAtom(), 2);
  EXPECT_EQ(s1->LeftAttachToAtom(), 1);
  EXPECT_EQ(s1->GetRightAttachAtom(), 5);
  EXPECT_EQ(s1->RightAttachToAtom(), 6);
  // Al fills place 1 with atom 2 and Br place 2 with atom 5; place 0 stays 0.
  EXPECT_EQ(s1->GetAttachPoints(), (TDynInt32Array{0, 2, 5}));
  ASSERT_EQ(s1->SGBondVectors.size(), 1u);
  EXPECT_EQ(s1->SGBondVectors[0], (TSDFSGroupBondVector{2, 0.5f, -0.25f}));
  EXPECT_EQ(s1->SGFieldDescription, u"NAME");
  EXPECT_EQ(s1->GetZYXProperty(u"ABR"), u"first");

  // Numbers no table of this size has: 0 and 1000 drop out at both sizes, and with four atoms 5
  // goes too. Of the bonds 3, -1 and 2, a table of two bonds keeps 2.
  s3->SGAtomList.push_back(0);
  s3->SGAtomList.push_back(1000);
  s3->SGBondList = {3, -1, 2};
  EXPECT_EQ(s3->AtomsWithin(5), (TDynInt32Array{4, 5}));
  EXPECT_EQ(s3->AtomsWithin(4), (TDynInt32Array{4}));
  EXPECT_EQ(s3->BondsWithin(2), (TDynInt32Array{2}));

  TMolProperty other;
  other.Name = u"M  CHG";
  EXPECT_FALSE(g.ReadSGroupLine(other));
}

// Values are sized to overflow one line, so the round trip also checks that split lines are joined
// again.
TEST(SGroups, WrittenLinesReadBackTheSame) {
  TSDFSGroups g;
  TSDFSGroup* s = g.GetSGroup(2);
  s->SGType = u"COM";
  s->SGCompNum = 7;
  s->SGBrStyle = 2;
  // Sixteen atoms are one more than a line takes, which forces a second "M  SAL" line.
  for (int a = 1; a <= 16; ++a) s->SGAtomList.push_back(a);
  s->SPAtomList = {3, 4};
  s->SGBondVectors.push_back({1, 1.5f, -2.0f});
  s->AddAttach(3, 9, u"Br");
  s->SGFieldDescription = u"F";
  s->SGData.push_back(std::u16string(150, u'v'));
  s->AddZYXProperty(u"ABR", std::u16string(70, u'p'));
  std::vector<std::string> lines = Written(g);
  auto count = [&](std::string_view Prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& L) { return L.starts_with(Prefix); });
  };
  EXPECT_EQ(count("M  SAL"), 2) << "15 atoms a line";
  EXPECT_EQ(count("M  SCD"), 2);
  EXPECT_EQ(count("M  SED"), 1);
  EXPECT_EQ(count("M  ZZN"), 2);
  EXPECT_EQ(count("M  SPA"), 1);
  EXPECT_EQ(count("M  SBV"), 1);
  EXPECT_EQ(count("M  SDT"), 1);
  // The type line comes first: one entry, group 2, COM.
  EXPECT_EQ(lines[0], "M  STY  1   2 COM");

  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  TSDFSGroups back;
  // The written lines carry no end line, so one is added to close the block for the reader.
  ReadLines(back, text + "M  END\n");
  TSDFSGroup* b = back.Find(2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->SGType, u"COM");
  EXPECT_EQ(b->SGCompNum, 7);
  EXPECT_EQ(b->SGBrStyle, 2);
  EXPECT_EQ(b->SGAtomList, s->SGAtomList);
  EXPECT_EQ(b->SPAtomList, s->SPAtomList);
  EXPECT_EQ(b->SGBondVectors, s->SGBondVectors);
  // Compared by content, since the two groups hold separate lists.
  EXPECT_EQ(*b->AttachPoints, *s->AttachPoints);
  EXPECT_EQ(b->SGFieldDescription, u"F");
  // The 150 characters come back as one entry, followed by an empty entry that the written group
  // did not have.
  EXPECT_EQ(b->SGData, (TDynStringArray{std::u16string(150, u'v'), u""}));
  EXPECT_EQ(b->GetZYXProperty(u"ABR"), std::u16string(70, u'p'));
  // No label was set above: the group comes back labelled with its own number.
  EXPECT_EQ(b->SGLabel, u"2");
}

// A repeat unit without a subscript shows "n", and a component shows its number when that is not
// 0: 12 gives "c12", 0 gives plain "c".
TEST(SGroups, BottomCaptions) {
  struct Case {
    const char16_t* Type;
    const char16_t* SubType;
    int32_t CompNum;
    const char16_t* Subscript;
    const char16_t* Caption;
  } cases[] = {
      {u"SRU", u"", 0, u"", u"n"},      {u"SRU", u"", 0, u"x", u"x"},
      {u"COM", u"", 0, u"", u"c"},      {u"COM", u"", 12, u"", u"c12"},
      {u"COP", u"BLO", 0, u"", u"blk"}, {u"COP", u"", 0, u"", u"co"},
      {u"MUL", u"", 0, u"3", u"3"},     {u"ANY", u"", 0, u"", u"anyp"},
      {u"GEN", u"", 0, u"", u""},       {u"FOR", u"", 0, u"", u"f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Type));
    TSDFSGroup g(1);
    g.SGType = c.Type;
    g.SGSubType = c.SubType;
    g.SGCompNum = c.CompNum;
    g.SGSubscript = c.Subscript;
    EXPECT_EQ(g.GetBottomText(), c.Caption);
  }
}

// The same "2-5,7" is a repeat unit or a multiple group depending on the flag. Blanks around a
// caption are dropped and named kinds match in either case, but a label keeps its case: " N "
// gives "N".
TEST(SGroups, KindsFromCaptions) {
  struct Case {
    const char16_t* Caption;
    bool Multiple;
    const char16_t* Type;
    const char16_t* SubType;
    int32_t CompNum;
    const char16_t* Subscript;
    bool Result;
  } cases[] = {
      {u"2-5,7", false, u"SRU", u"", 0, u"2-5,7", true},
      {u"2-5,7", true, u"MUL", u"", 0, u"2-5,7", true},
      {u"c12", false, u"COM", u"", 12, u"", true},
      {u"c", false, u"COM", u"", 0, u"", true},
      // Any other caption labels a repeat unit as written.
      {u"c1000", false, u"SRU", u"", 0, u"c1000", true},
      {u"n+1", false, u"SRU", u"", 0, u"n+1", true},
      {u"\u00f1", false, u"SRU", u"", 0, u"\u00f1", true},
      {u" N ", false, u"SRU", u"", 0, u"N", true},
      {u"", false, u"GEN", u"", 0, u"", true},
      {u" ALT ", false, u"COP", u"ALT", 0, u"", true},
      {u"n", false, u"SRU", u"", 0, u"n", true},
      {u"32768", false, u"SRU", u"", 0, u"32768", true},
      {u"*x", false, u"SRU", u"", 0, u"*x", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Caption));
    std::u16string type, sub, subscript;
    // Starts at -1 so that a row expecting 0 shows the function sets the number itself.
    int32_t comp = -1;
    EXPECT_EQ(SGTypeFromBottomText(c.Caption, c.Multiple, type, sub, comp, subscript), c.Result);
    EXPECT_EQ(type, c.Type);
    EXPECT_EQ(sub, c.SubType);
    EXPECT_EQ(comp, c.CompNum);
    EXPECT_EQ(subscript, c.Subscript);
  }
  EXPECT_EQ(SGConnFromTopText(u"eu"), u"EU");
  EXPECT_EQ(SGConnFromTopText(u"x"), u"HT");
  // A range may run downwards.
  EXPECT_TRUE(IsRepeatRangeText(u"5-2"));
  EXPECT_FALSE(IsRepeatRangeText(u"5"));
  EXPECT_TRUE(IsRepeatListText(u""));
}

// The copy stands alone: changing the original's attachment points or properties afterwards
// leaves the copy's as they were.
TEST(SGroups, CopyWholeTakesLabelDataAndPropertiesAsCopiesOfItsOwn) {
  TSDFSGroup g(4);
  g.SGLabel = u"4";
  g.SGFieldDescription = u"MASS";
  g.SGData = {u"d"};
  g.AddZYXProperty(u"FNA", u"x");
  g.AddAttach(1, 2, u"Al");
  g.SGAtomList = {1};
  auto c = TSDFSGroup::CopyWhole(g);
  g.AddZYXProperty(u"FNB", u"y");
  g.AddAttach(3, 4, u"Br");
  EXPECT_EQ(c->Num, 4);
  EXPECT_EQ(c->SGAtomList, (TDynInt32Array{1}));
  EXPECT_EQ(c->SGLabel, u"4");
  EXPECT_EQ(c->SGFieldDescription, u"MASS");
  EXPECT_EQ(c->SGData, (TDynStringArray{u"d"}));
  EXPECT_TRUE(c->HasZYXProperty(u"FNA"));
  EXPECT_FALSE(c->HasZYXProperty(u"FNB"));
  ASSERT_NE(c->AttachPoints, nullptr);
  // The original now has two points and the copy still one.
  EXPECT_NE(*c->AttachPoints, *g.AttachPoints);
  EXPECT_EQ(c->Group3000, nullptr);
}

// Sorted by number the records are d (-1), b (1) and a (2), so b is the first with centre 7, while
// d has the greatest centre, 9.
TEST(MarkushEtcColl, CentresAndCopies) {
  TSDFMarkushEtcColl c;
  auto* a = new TSDFMarkush(2);
  a->Center = 7;
  auto* b = new TSDFDeloc(1);
  b->Center = 7;
  auto* d = new TSDFMarkush(TDynInt32Array{1, 2}, 9);
  c.Insert(a);
  c.Insert(b);
  c.Insert(d);
  TSDFMarkush* r = nullptr;
  EXPECT_TRUE(c.FindCenter(7, r));
  EXPECT_EQ(r, b) << "the smaller number";
  EXPECT_TRUE(c.GetMaxNumCenter(r));
  EXPECT_EQ(r, d);
  EXPECT_FALSE(c.FindCenter(3, r));
  // A failed search clears the result, which still pointed to d.
  EXPECT_EQ(r, nullptr);
  auto copy = TSDFMarkushEtcColl::Copy(c);
  ASSERT_EQ(copy->Count(), 3);
  // The copy of a delocalisation record must not shrink to its base type.
  EXPECT_NE(dynamic_cast<TSDFDeloc*>(copy->FindNum(1)), nullptr);
  EXPECT_EQ(copy->FindNum(-1)->Atoms, (TDynInt32Array{1, 2}));
  TSDFMarkushEtcColl empty;
  EXPECT_FALSE(empty.GetMaxNumCenter(r));
}

} // namespace sgroupstest
