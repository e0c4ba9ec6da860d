/*
 * Checks the atom attributes from the single record up to the sorted collection, then the stereo
 * group labels. Stored forms are compared with bytes built by hand as well as read back, so a
 * change made alike to Load and Store still shows up. The collection tests run in sequence on one
 * object, each step starting from what the previous one left.
 */
#include "molecule/atomextinfo.h"

#include <gtest/gtest.h>

#include "core/memstreams.h"
#include "core/zyxstr.h"
#include "molecule/mol_data_testutil.h"

namespace {

TEST(AtomExtAttribute, StoredForm) {
  TAtomExtAttribute a(u"or2");
  a.Pos = TExtAttrPos::ea_Top;
  a.Rect = {1, 2, 3, 4};
  // The chunk has flags 0 for a shown attribute, then the text, then 4 for ea_Top. Rect adds no
  // bytes, which is why it comes back empty below.
  EXPECT_EQ(StoredBytes(a), TBytes::Chunk(0, TBytes().Str("or2").U8(4)).B);
  a.Visible = TExtAttrVisible::eav_Hide;
  const auto hidden = StoredBytes(a);
  EXPECT_EQ(hidden, TBytes::Chunk(1, TBytes().Str("or2").U8(4)).B);
  auto back = RoundTrip(a);
  EXPECT_EQ(back->Value, u"or2");
  EXPECT_EQ(back->Pos, TExtAttrPos::ea_Top);
  EXPECT_EQ(back->Visible, TExtAttrVisible::eav_Hide);
  EXPECT_EQ(back->Rect, TRect{});
  // Uses the hidden form, whose full bytes were checked above.
  ExpectTruncationsRefused<TAtomExtAttribute>(hidden);

  a.Visible = TExtAttrVisible::eav_Mixed;
  // Mixed has no stored form of its own: it is written with flags 0 and so loads as shown.
  EXPECT_EQ(RoundTrip(a)->Visible, TExtAttrVisible::eav_Show);
  // 200 is above ea_Mixed, which is 5, so the position falls back to automatic.
  auto unknownPos = TBytes::Chunk(0, TBytes().Str("x").U8(200)).B;
  TFixedMemStream in(unknownPos);
  EXPECT_EQ(TAtomExtAttribute::Load(in)->Pos, TExtAttrPos::ea_Auto);
  EXPECT_EQ(TAtomExtAttribute::Copy(a)->Rect, (TRect{1, 2, 3, 4}));
}

TEST(AtomExtAttributes, DefaultsCopiesAndPacking) {
  TMolDataAtomExtAttrs set(5);
  EXPECT_EQ(set.GetAttrVisible(u"Stereo"), TExtAttrVisible::eav_Show);
  EXPECT_EQ(set.GetAttrPos(u"Stereo"), TExtAttrPos::ea_Auto);
  EXPECT_EQ(set.GetAttrValue(u"Stereo"), u"");
  // The three getters above answered with defaults and must not have created the key.
  EXPECT_EQ(set.Count(), 0);
  set.GetAttribute(u"Stereo")->Value = u"&3";
  // Created and left without text, as the entry for Pack to remove.
  set.GetAttribute(u"Empty");
  set.GetAttribute(u"B")->Pos = TExtAttrPos::ea_Left;
  set.GetAttribute(u"B")->Value = u"b";
  EXPECT_EQ(set.Count(), 3);

  auto copy = TMolDataAtomExtAttrs::Copy(set);
  EXPECT_EQ(copy->AtomNum, 5);
  EXPECT_EQ(copy->GetKeys(), (std::vector<std::u16string>{u"B", u"Empty", u"Stereo"}));
  // Different pointers show that the copy owns its own attributes.
  EXPECT_NE(copy->GetAttribute(u"B"), set.GetAttribute(u"B"));
  EXPECT_EQ(copy->GetAttrPos(u"B"), TExtAttrPos::ea_Left);
  EXPECT_EQ(TMolDataAtomExtAttrs::Copy(9, &set)->AtomNum, 9);

  set.Pack();
  EXPECT_EQ(set.GetKeys(), (std::vector<std::u16string>{u"B", u"Stereo"}));
  // Packing the original left the copy's empty attribute in place.
  EXPECT_TRUE(TAtomExtAttributes::IsDefault(copy->GetAttribute(u"Empty")));
  EXPECT_FALSE(TAtomExtAttributes::IsDefault(nullptr));

  // A plain TBaseObject is no TAtomExtAttribute, so the cast in Find fails and raises.
  set.SetValue(u"Other", new TBaseObject);
  EXPECT_THROW(set.GetAttribute(u"Other"), EInvalidCast);
}

TEST(MolDataAtomsExtAttrs, SetsByAtom) {
  TMolDataAtomsExtAttrs attrs;
  attrs.SetAttrValue(5, u"Stereo", MakeStereoGroupLabel(u"or", 2));
  ASSERT_EQ(attrs.Count(), 1);
  EXPECT_EQ(attrs.FindAtomAttrs(5)->GetAttrValue(u"Stereo"), u"or2");
  EXPECT_EQ(attrs.FindAtomAttrs(4), nullptr);
  // Clearing the text leaves the set in the collection; Pack then removes the attribute and, with
  // it, the emptied set.
  attrs.SetAttrValue(5, u"Stereo", u"");
  attrs.Pack();
  EXPECT_EQ(attrs.Count(), 0);

  // Added out of order, so that At(0) being atom 1 proves the sorting.
  for (int32_t n : {3, 1, 2}) attrs.SetAttrValue(n, u"A", IntStr(n));
  attrs.SetAttrVisible(2, u"A", false);
  attrs.SetAttrPos(2, u"A", TExtAttrPos::ea_Bottom);
  EXPECT_EQ(attrs.At(0)->AtomNum, 1);
  EXPECT_EQ(attrs.FindAtomAttrs(2)->GetAttrVisible(u"A"), TExtAttrVisible::eav_Hide);
  EXPECT_EQ(attrs.FindAtomAttrs(2)->GetAttrPos(u"A"), TExtAttrPos::ea_Bottom);

  auto replacement = std::make_unique<TMolDataAtomExtAttrs>(3);
  replacement->GetAttribute(u"A")->Value = u"new";
  attrs.SetAtomAttrs(3, std::move(replacement));
  // Still 3, as the new set took the place of the old one for atom 3.
  EXPECT_EQ(attrs.Count(), 3);
  EXPECT_EQ(attrs.FindAtomAttrs(3)->GetAttrValue(u"A"), u"new");

  // old 1 -> 3, old 2 -> gone, old 3 -> 1
  attrs.RenumAtoms({0, 3, 0, 1});
  ASSERT_EQ(attrs.Count(), 2);
  EXPECT_EQ(attrs.At(0)->AtomNum, 1);
  // The values show which set moved where: the one from atom 3 held "new" and now comes first as
  // atom 1, while the one from atom 1 still holds "1" and is now atom 3. Without the sort they
  // would stand the other way round.
  EXPECT_EQ(attrs.At(0)->GetAttrValue(u"A"), u"new");
  EXPECT_EQ(attrs.At(1)->AtomNum, 3);
  EXPECT_EQ(attrs.At(1)->GetAttrValue(u"A"), u"1");
}

TEST(MolDataAtomsExtAttrs, StoredFormsRoundTrip) {
  TMolDataAtomsExtAttrs attrs;
  attrs.SetAttrValue(-2, u"Stereo", u"&1");       // the atom number is an int16, sign-extended
  attrs.SetAttrValue(7, u"\u00c9tiquette", u"x"); // values are 8-bit texts
  attrs.SetAttrVisible(7, u"\u00c9tiquette", false);
  TMemStream s;
  attrs.Store(s);
  ASSERT_EQ(s.Status(), 0);
  s.Seek(0);
  auto back = TSortedColl::Load<TMolDataAtomsExtAttrs>(s);
  ASSERT_EQ(s.Status(), 0);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->FindAtomAttrs(-2)->GetAttrValue(u"Stereo"), u"&1");
  EXPECT_EQ(back->FindAtomAttrs(7)->GetAttrValue(u"\u00c9tiquette"), u"x"); // the wide key is back
  EXPECT_EQ(back->FindAtomAttrs(7)->GetAttrVisible(u"\u00c9tiquette"), TExtAttrVisible::eav_Hide);

  // One set: its chunk ends with the atom number as two bytes.
  TMolDataAtomExtAttrs one(-2);
  one.GetAttribute(u"k")->Value = u"v";
  TMemStream t;
  one.Store(t);
  const uint8_t* b = t.RawMemory();
  const int64_t n = t.GetSize();
  // The first four bytes are the length, low byte first, and it counts those four bytes as well.
  EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, n); // the chunk holds everything
  EXPECT_EQ(b[4], 0);                                       // flags 0
  // -2 as an int16 is 0xFFFE, stored low byte first.
  EXPECT_EQ(b[n - 2], 0xFE);
  EXPECT_EQ(b[n - 1], 0xFF);
}

TEST(StereoGroupLabels, ParseAndMake) {
  struct {
    const char16_t* Text;
    bool Or, And;
    int32_t N;
  } cases[] = {
      {u"or", true, false, 1},     {u"OR 4", true, false, 4}, {u"Or$A", true, false, 10},
      {u"orx", false, false, 1},   {u"&", false, true, 1},    {u"&3", false, true, 3},
      {u"& 12 ", false, true, 12}, {u"and", false, false, 1}, {u"", false, false, 1},
      {u"o", false, false, 1},
  };
  for (const auto& c : cases) {
    // Starts at a value no row expects, so the rows that fail prove that N is set to 1 even then.
    int32_t n = -5;
    // Rows that are neither kind go through the "&" parser here; the Is functions below try them
    // against both prefixes. "Or$A" gives 10 because the number may be hexadecimal after a "$".
    EXPECT_EQ(c.Or ? ParseOrGroupLabel(c.Text, n) : ParseAndGroupLabel(c.Text, n), c.Or || c.And);
    EXPECT_EQ(n, c.N);
    EXPECT_EQ(IsOrGroupLabel(c.Text), c.Or);
    EXPECT_EQ(IsAndGroupLabel(c.Text), c.And);
    EXPECT_EQ(IsEnhStereoGroupLabel(c.Text), c.Or || c.And);
  }
  EXPECT_EQ(MakeStereoGroupLabel(u"&", 1), u"&");
  EXPECT_EQ(MakeStereoGroupLabel(u"or", 3), u"or3");
  // 0 gives the bare prefix, just as 1 does.
  EXPECT_EQ(MakeStereoGroupLabel(u"or", 0), u"or");
  int32_t n = 0;
  EXPECT_TRUE(ParsePrefixedNumber(u"GRP 7", u"grp", n));
  EXPECT_EQ(n, 7);
  // The prefix must stand at the very start of the text.
  EXPECT_FALSE(ParsePrefixedNumber(u"xgrp 7", u"grp", n));
}

} // namespace
