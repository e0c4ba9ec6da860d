/*
 * Checks the stored bytes of the atom records, the refusal of damaged ones, and the order, search
 * and storing of their collections.
 */
#include "molecule/atomlabels.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memstreams.h"

namespace {

// Copies the whole stream from its start, whatever the current position.
std::vector<uint8_t> LabelBytes(TMemStream& S) {
  return std::vector<uint8_t>(S.RawMemory(), S.RawMemory() + S.GetSize());
}

} // namespace

TEST(AtomLabels, StoredFormsOfTheRecords) {
  EXPECT_EQ(TNumString(3, u"").S, u" ");

  TMemStream s;
  TLabelItem(5, u"OH", true, 2).Store(s);
  // A reserved 0, atom 5 as two bytes low byte first, length 2, "OH", 1 for reversed, then
  // position 2 as two bytes.
  EXPECT_EQ(LabelBytes(s),
            (std::vector<uint8_t>{0x00, 0x05, 0x00, 0x02, 0x4F, 0x48, 0x01, 0x02, 0x00}));
  s.Seek(0);
  auto label = TLabelItem::Load(s);
  EXPECT_EQ(label->N, 5);
  EXPECT_EQ(label->S, u"OH");
  EXPECT_TRUE(label->Reversed);
  EXPECT_EQ(label->LabPos, 2);
  auto copy = TLabelItem::Copy(*label);
  EXPECT_EQ(copy->S, u"OH");
  EXPECT_EQ(copy->LabPos, 2);

  TMemStream r;
  TRadicalItem(7, rt_TripletBiRad).Store(r);
  EXPECT_EQ(LabelBytes(r), (std::vector<uint8_t>{0x07, 0x00, 0x03}));
  r.Seek(0);
  auto rad = TRadicalItem::Load(r);
  EXPECT_EQ(rad->AtomNum, 7);
  EXPECT_EQ(rad->RadType, rt_TripletBiRad);

  TMemStream n;
  TNumString(-2, u"Me").Store(n);
  // The plain form has no reserved byte in front; atom -2 is stored as 0xFFFE.
  EXPECT_EQ(LabelBytes(n), (std::vector<uint8_t>{0xFE, 0xFF, 0x02, 'M', 'e'}));
}

TEST(AtomLabels, DamagedRecordsAreRefused) {
  // The text claims 9 characters but only one follows.
  const std::vector<uint8_t> shortLabel = {0x00, 0x05, 0x00, 0x09, 'O'};
  TFixedMemStream a(shortLabel.data(), static_cast<int64_t>(shortLabel.size()));
  EXPECT_THROW(TLabelItem::Load(a), EFail);
  // Kind 4 is one past rt_TripletBiRad, the last known kind, though the record has its full
  // length.
  const std::vector<uint8_t> badKind = {0x07, 0x00, 0x04};
  TFixedMemStream b(badKind.data(), static_cast<int64_t>(badKind.size()));
  EXPECT_THROW(TRadicalItem::Load(b), EFail);
}

TEST(AtomLabels, CollectionsKeepAtomOrderAndFindByAtom) {
  TNumStringColl labels;
  labels.Insert(new TLabelItem(9, u"Cl", false, 0));
  // A negative index must sort before the others, which fails if keys are compared as unsigned.
  labels.Insert(new TLabelItem(-1, u"X", false, 0));
  labels.Insert(new TLabelItem(4, u"OH", true, 1));
  ASSERT_EQ(labels.Count(), 3);
  EXPECT_EQ(labels.At(0)->N, -1);
  EXPECT_EQ(labels.At(2)->N, 9);
  ASSERT_NE(labels.SearchAtom(4), nullptr);
  EXPECT_EQ(labels.SearchAtom(4)->S, u"OH");
  EXPECT_EQ(labels.SearchAtom(5), nullptr);

  // Stored as plain TNumString records in the collection form.
  TMemStream s;
  labels.Store(s);
  s.Seek(0);
  auto back = TSortedColl::Load<TNumStringColl>(s);
  ASSERT_EQ(back->Count(), 3);
  EXPECT_EQ(back->At(1)->N, 4);
  EXPECT_EQ(back->At(1)->S, u"OH");
  // The items went in as TLabelItem but come back as TNumString, so Reversed and LabPos are lost
  // in this form.
  EXPECT_EQ(dynamic_cast<TLabelItem*>(back->At(1)), nullptr);

  TNumRadicalColl radicals;
  radicals.Insert(new TRadicalItem(12, rt_MonoRad));
  radicals.Insert(new TRadicalItem(2, rt_SingletBiRad));
  // Added after atom 12, yet first in order.
  EXPECT_EQ(radicals.At(0)->AtomNum, 2);
  EXPECT_EQ(radicals.SearchAtom(12)->RadType, rt_MonoRad);
  EXPECT_EQ(radicals.SearchAtom(3), nullptr);
}

TEST(AtomLabels, AnItemThatCannotBeReadIsNil) {
  // Old collection form: count 2, limit 2, delta 10; the second record is cut short.
  const std::vector<uint8_t> bytes = {2, 0, 2, 0, 10, 0, 1, 0, 1, 'A', 2, 0, 5, 'B'};
  TFixedMemStream s(bytes.data(), static_cast<int64_t>(bytes.size()));
  auto c = TSortedColl::LoadExt<TNumStringColl>(s, false);
  // The unreadable record still counts as an item. The first one is atom 1 with the one-character
  // text "A"; the second claims 5 characters and has one.
  ASSERT_EQ(c->Count(), 2);
  EXPECT_EQ(c->At(0)->S, u"A");
  EXPECT_EQ(c->At(1), nullptr);
  TMemStream out;
  c->StoreColl(out, false); // a nil item does not fault the store
  // The count, limit and delta take 6 bytes in the old form, so a longer result means that item
  // records were written too.
  EXPECT_GT(out.GetSize(), 6);
}
