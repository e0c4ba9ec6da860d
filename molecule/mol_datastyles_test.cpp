/*
 * Checks the style collection and the bond references to it: lookup, replacement, free IDs,
 * renumbering and stored bytes. Styles are told apart by a fill byte, so tests can vary ID and
 * content separately. Expected chunks are built by hand and compared before round trips and
 * truncated input exercise loading.
 */
#include "molecule/mol_datastyles.h"

#include <gtest/gtest.h>

#include "molecule/mol_data_testutil.h"

namespace {

std::unique_ptr<TMolDataDrawStyle> Style(int32_t ID, uint8_t Fill) {
  auto s = std::make_unique<TMolDataDrawStyle>();
  s->StyleID = ID;
  s->FillValue(Fill);
  return s;
}

TEST(MolDataBondDrawStyles, ReferencesByEitherAtomOrder) {
  TMolDataBondDrawStyle r(9, 4, 2);
  EXPECT_EQ(r.AtomNum1, 4);
  EXPECT_EQ(r.AtomNum2, 9);

  TMolDataBondDrawStyles refs;
  refs.SetDrawBondStyleID(4, 9, 3);
  EXPECT_EQ(refs.GetDrawBondStyleID(4, 9), 3);
  EXPECT_EQ(refs.GetDrawBondStyleID(9, 4), 3);
  refs.SetDrawBondStyleID(7, 4, 5);
  refs.SetDrawBondStyleID(1, 2, 0); // nothing
  EXPECT_EQ(refs.Count(), 2);
  EXPECT_EQ(refs.GetDrawBondStyleID(4, 7), 5);
  auto copy = TMolDataBondDrawStyles::Copy(refs);
  // Without duplicates the copy could not hold 4-5 beside 4-7 and 4-9, which share the key 4.
  EXPECT_TRUE(copy->Duplicates());
  copy->SetDrawBondStyleID(4, 5, 6);
  EXPECT_EQ(copy->Count(), 3);
  EXPECT_EQ(copy->GetDrawBondStyleID(9, 4), 3);
  EXPECT_EQ(copy->GetDrawBondStyleID(5, 4), 6);
  refs.SetDrawBondStyleID(9, 4, 0);
  EXPECT_EQ(refs.GetDrawBondStyle(4, 9), nullptr);
  EXPECT_EQ(refs.Count(), 1);
  // Atom 70000 does not fit in 16 bits, so the lookup finds nothing and the ID is 0.
  EXPECT_EQ(refs.GetDrawBondStyleID(4, 70000), 0);

  // 9 -> 2 swaps the order of the bond 4-9; 7 goes
  copy->RenumAtoms({0, 0, 0, 0, 4, 5, 0, 0, 0, 2});
  EXPECT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->GetDrawBondStyleID(2, 4), 3);
  EXPECT_EQ(copy->GetDrawBondStyleID(4, 5), 6);
  // Atom 2 can lead only if the renumbering sorted the references again.
  EXPECT_EQ(copy->At(0)->AtomNum1, 2);
}

TEST(MolDataBondDrawStyles, StoredForms) {
  // The constructor reorders 3, 2, so both chunks start with 2. ID 0 clears the flag and is not
  // written.
  TMolDataBondDrawStyle none(3, 2, 0), some(2, 3, 7);
  EXPECT_EQ(StoredBytes(none), TBytes::Chunk(0, TBytes().U16(2).U16(3)).B);
  EXPECT_EQ(StoredBytes(some), TBytes::Chunk(1, TBytes().U16(2).U16(3).I32(7)).B);

  TMolDataBondDrawStyles refs;
  refs.SetDrawBondStyleID(2, 3, 7);
  TBytes coll; // count, limit, delta (int16), the item chunks, then the duplicates byte
  coll.U16(1).U16(10).U16(10).Add(TBytes::Chunk(1, TBytes().U16(2).U16(3).I32(7))).U8(1);
  const auto bytes = StoredBytes(refs);
  EXPECT_EQ(bytes, TBytes::Chunk(0, coll).B);
  EXPECT_TRUE(RoundTrip(refs)->IsEqualTo(&refs));
  ExpectTruncationsRefused<TMolDataBondDrawStyles>(bytes);
}

TEST(MolDataDrawStyles, IdsAndContent) {
  TMolDataDrawStyles styles;
  for (int32_t id : {4, 1, 2})
    EXPECT_TRUE(styles.AddStyle(Style(id, static_cast<uint8_t>(id)).get()));
  EXPECT_EQ(styles.At(0)->StyleID, 1);
  EXPECT_EQ(styles.At(2)->StyleID, 4);
  EXPECT_EQ(styles.GetFreeStyleID(), 3);
  // ID 99 is ignored: the bytes match style 2, so nothing is added.
  EXPECT_EQ(styles.AddStyleAndGetID(Style(99, 2).get()), 2);
  EXPECT_EQ(styles.Count(), 3);
  EXPECT_EQ(styles.AddStyleAndGetID(Style(99, 8).get()), 3);
  EXPECT_EQ(styles.GetStyle(3)->Bytes()[0], 8);
  EXPECT_EQ(styles.GetFreeStyleID(), 5);
  EXPECT_EQ(styles.AddStyleAndGetID(nullptr), 0);

  EXPECT_FALSE(styles.AddStyle(Style(4, 40).get()));
  EXPECT_EQ(styles.Count(), 4);
  EXPECT_EQ(styles.GetStyle(4)->Bytes()[0], 40);
  EXPECT_EQ(styles.FindStyleIndex(4), 3);
  EXPECT_EQ(styles.GetStyle(5), nullptr);
  EXPECT_TRUE(styles.DeleteStyle(1));
  EXPECT_FALSE(styles.DeleteStyle(1));
  EXPECT_EQ(styles.GetFreeStyleID(), 1);
  EXPECT_EQ(styles.FindStyle(Style(0, 40).get()), styles.GetStyle(4));
  EXPECT_FALSE(styles.AddStyle(nullptr));

  auto copy = TMolDataDrawStyles::Copy(styles);
  EXPECT_TRUE(copy->IsEqualTo(&styles));
  // Changing one byte of the copy alone proves that the bytes are not shared.
  copy->GetStyle(2)->PutAt(999, 1);
  EXPECT_FALSE(copy->IsEqualTo(&styles));
}

TEST(MolDataDrawStyles, StoredForm) {
  auto s = Style(6, 0);
  s->SetCount(2);
  s->PutAt(0, 0xAB);
  TBytes vec; // the 8-bit vector: element size 1, count, limit, delta, bytes; then its type chunk
  // In the size, 6 covers the length field itself and the 16-bit word after it, 14 the element
  // size and three 32-bit values (2 + 3 * 4), and 2 the data bytes.
  vec.I32(6 + 14 + 2).U16(0).U16(1).I32(2).I32(s->Limit()).I32(s->Delta()).U8(0xAB).U8(0);
  vec.I32(6 + 2).U16(3).U8(0).U8(0);
  TBytes p;
  p.Add(TBytes::Chunk(0, vec)).I32(6);
  const auto bytes = StoredBytes(*s);
  EXPECT_EQ(bytes, TBytes::Chunk(0, p).B);
  auto back = RoundTrip(*s);
  EXPECT_EQ(back->Count(), 2);
  EXPECT_TRUE(back->IsEqualTo(s.get()));
  ExpectTruncationsRefused<TMolDataDrawStyle>(bytes);

  TMolDataDrawStyles styles;
  styles.AddStyle(s.get());
  styles.AddStyle(Style(2, 5).get());
  auto all = RoundTrip(styles);
  EXPECT_TRUE(all->IsEqualTo(&styles));
  EXPECT_FALSE(all->Duplicates());
  // A style starts with 1000 bytes, and only s was resized.
  EXPECT_EQ(all->GetStyle(2)->Count(), 1000);
}

} // namespace
