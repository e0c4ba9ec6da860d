/*
 * Checks enhanced stereo groups in both the forms that files hold them in. Labels go into a group
 * collection, which is handed to a COLLECTION block, written as text and collected into groups
 * again. The "M  ZZO" tests feed single property lines into one collection, so each line builds on
 * the groups left by those before it.
 */
#include "chemfiles/coll3000.h"

#include <gtest/gtest.h>

#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/molprops.h"

namespace {

using ctftest::Narrow;
using ctftest::TTextOut;

std::unique_ptr<TMolProperty> ZZO(std::u16string_view Line) {
  auto p = std::make_unique<TMolProperty>();
  // The key is set by hand and also stays in the pushed text, because the reader counts columns
  // from the start of the whole line.
  p->Name = u"M  ZZO";
  p->PushStr(Line);
  return p;
}

TEST(Coll3000, LabelsAndCollectionNamesTranslateBothWays) {
  struct Case {
    const char16_t* Label;
    const char16_t* Name;
    // Differs from Label where the number is 1: "&1" gives STERAC1, which comes back as plain "&".
    const char16_t* Back;
  } cases[] = {{u"abs", u"MDLV30/STEABS", u"abs"}, {u"&1", u"MDLV30/STERAC1", u"&"},
               {u"&", u"MDLV30/STERAC1", u"&"},     {u"&3", u"MDLV30/STERAC3", u"&3"},
               {u"or2", u"MDLV30/STEREL2", u"or2"}, {u"or", u"MDLV30/STEREL1", u"or"},
               {u"xyz", u"", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.Label));
    EXPECT_EQ(EnhStereoCollectionName(c.Label), c.Name);
    EXPECT_EQ(EnhStereoLabelOfCollection(c.Name), c.Back);
  }
  // Collection names match whatever their letter case.
  EXPECT_EQ(EnhStereoLabelOfCollection(u"mdlv30/sterel4"), u"or4");
  EXPECT_EQ(EnhStereoLabelOfCollection(u"MDLV30/HILITE"), u"");
}

TEST(Coll3000, GroupsBecomeCollectionLinesAndBack) {
  auto groups = std::make_unique<TEnhStereoColl>();
  groups->AddEnhStereo(2, u"&1");
  groups->AddEnhStereo(5, u"&1");
  groups->AddEnhStereo(7, u"or2");
  groups->AddEnhStereo(9, u"abs");
  // Makes a group, but "odd" has no collection name, so no line is written for it.
  groups->AddEnhStereo(4, u"odd");
  groups->AddEnhStereo(3, u"");
  TCollection3000 c;
  c.AddEnhStereo(std::move(groups));
  TTextOut out;
  c.Write(out.F);
  // The first number in the brackets is the count: (2 2 5) is two atoms, 2 and 5. Lines follow
  // group numbers, given here in order of first use.
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"M  V30 BEGIN COLLECTION",
                                                   "M  V30 MDLV30/STERAC1 ATOMS=(2 2 5)",
                                                   "M  V30 MDLV30/STEREL2 ATOMS=(1 7)",
                                                   "M  V30 MDLV30/STEABS ATOMS=(1 9)",
                                                   "M  V30 END COLLECTION"}));
  auto back = c.CollectEnhStereo();
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(back->At(0)->AttrName, u"&");
  EXPECT_EQ(back->At(0)->AtomNums, (TDynInt32Array{2, 5}));
  EXPECT_EQ(back->At(1)->AttrName, u"or2");
  EXPECT_EQ(back->At(1)->AtomNums, (TDynInt32Array{7}));
  EXPECT_EQ(back->At(2)->AttrName, u"abs");
  EXPECT_EQ(back->At(2)->AtomNums, (TDynInt32Array{9}));
}

TEST(Coll3000, CollectionLinesWithoutItemsOrNameAreNotWritten) {
  TTextOut out;
  TCollectionLine3000(u"MDLV30/STEABS", u"ATOMS", {}).Write(out.F);
  TCollectionLine3000(u"", u"ATOMS", {1}).Write(out.F);
  EXPECT_EQ(out.Text(), "");
  EXPECT_THROW(TCollectionLine3000::Parse(u""), EFail);
  auto l = TCollectionLine3000::Parse(u"MDLV30/HILITE BONDS=(2 1 2) ATOMS=(1 3)");
  // Only the ATOMS list fills ItemIDs; the BONDS word is kept as text and written after it.
  EXPECT_EQ(l->ItemIDs, (TDynInt32Array{3}));
  l->Write(out.F);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"M  V30 MDLV30/HILITE ATOMS=(1 3) BONDS=(2 1 2)"}));
}

TEST(Coll3000, ZZOLinesInBothForms) {
  TEnhStereoColl c;
  // Group 1 carries the AND label with number 3; the atom form then gives it atoms.
  c.ReadEnhStereoProp(*ZZO(u"M  ZZO   1 &3"));
  // Value form: count 2, then the pairs 1-4 and 1-6, both for group 1.
  c.ReadEnhStereoProp(*ZZO(u"M  ZZO  2   1   4   1   6"));
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(c.At(0)->Num, 1);
  EXPECT_EQ(c.At(0)->AttrName, u"&3");
  EXPECT_EQ(c.At(0)->AtomNums, (TDynInt32Array{4, 6}));
  // A label made by name does not take a number already used.
  EXPECT_EQ(c.GetAttr(u"or")->Num, 2);
  // The writer's form: the group's atoms on an integer attribute line.
  c.ReadEnhStereoProp(*ZZO(u"M  ZZO   2 or1"));
  // Here 2 is the group and 3 the count of atoms.
  c.ReadEnhStereoProp(*ZZO(u"M  ZZO   2  3   5   7  12"));
  // Still two, since the label line renamed group 2 from "or" to "or1".
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(c.At(1)->AttrName, u"or1");
  EXPECT_EQ(c.At(1)->AtomNums, (TDynInt32Array{5, 7, 12}));
}

} // namespace
