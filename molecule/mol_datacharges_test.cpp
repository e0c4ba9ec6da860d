/*
 * Checks group charges against hand-built bytes and literal texts, then checks the collection's
 * comparison, geometry and renumbering. Expected chunks are put together by TBytes from a flags
 * byte and a body, so a change of field order or flag value shows up as a byte difference.
 */
#include "molecule/mol_datacharges.h"

#include <gtest/gtest.h>

#include "molecule/mol_data_testutil.h"

namespace {

using Atoms = std::vector<uint16_t>;

TEST(MolDataDistrCharge, StoredForms) {
  TMolDataDistrCharge c({2, 3, 4}, -1, 0);
  TBytes p;
  // The radical type and draw style are 0 and leave no bytes, while the position is written even
  // at 0, 0, 0. That gives flags 0x09: 0x01 for the charge and 0x08 for the coordinates.
  p.Add(TBytes::AtomList(c)).I32(-1).F32(0).F32(0).F32(0);
  const auto bytes = StoredBytes(c);
  EXPECT_EQ(bytes, TBytes::Chunk(0x09, p).B);
  ExpectTruncationsRefused<TMolDataDistrCharge>(bytes);

  TMolDataDistrCharge all({5}, 2, 1);
  all.DrawStyleID = 3;
  all.X = 1.5f;
  all.Solid = true;
  TBytes q;
  // The body has no entry for Solid: its flag bit alone carries the value.
  q.Add(TBytes::AtomList(all)).I32(2).I32(1).I32(3).F32(1.5f).F32(0).F32(0);
  EXPECT_EQ(StoredBytes(all), TBytes::Chunk(0x1F, q).B);
  auto back = RoundTrip(all);
  EXPECT_TRUE(back->IsEqualTo(&all));
  EXPECT_TRUE(back->Solid);

  // without the coordinates flag the position stays 0
  TBytes r;
  r.Add(TBytes::AtomList(c)).I32(-1);
  const auto noCoords = TBytes::Chunk(0x01, r).B;
  TFixedMemStream in(noCoords);
  auto l = TMolDataDistrCharge::Load(in);
  EXPECT_TRUE(in.Valid());
  EXPECT_EQ(l->Charge, -1);
  EXPECT_EQ(l->X, 0);
}

TEST(MolDataDistrCharge, TextForms) {
  TMolDataDistrCharge c({2, 3, 4}, -1, 0);
  c.X = 10.5f;
  c.Y = -3;
  // Z is 0 and is left out of the text, as are the zero radical type and draw style.
  EXPECT_EQ(c.asString(), u"[2 3 4],CH=-1,X=10.5,Y=-3");
  c.Solid = true;
  c.RadicalType = 2;
  c.DrawStyleID = 4;
  EXPECT_EQ(c.asString(), u"[2 3 4],CH=-1,RT=2,DS=4,X=10.5,Y=-3,Solid=1");
  EXPECT_TRUE(TMolDataDistrCharge::CreateFromString(c.asString())->IsEqualTo(&c));
  // Keys match in lower case too, a Solid value that is no number leaves false, and the unknown
  // key is passed over.
  auto t = TMolDataDistrCharge::CreateFromString(u"[1],solid=x,z=2,other=1");
  EXPECT_FALSE(t->Solid);
  EXPECT_EQ(t->Z, 2);
  EXPECT_EQ(TMolDataDistrCharge::CreateFromString(u"[1],SOLID=7")->Solid, true);
}

TEST(MolDataDistrCharges, ComparisonCopiesAndRenumbering) {
  // The same atoms in another order make a different charge, since the lists are compared entry by
  // entry.
  TMolDataDistrCharge a({2, 3, 4}, -1, 0), b({4, 3, 2}, -1, 0);
  EXPECT_FALSE(a.IsEqualTo(&b));
  auto c = TMolDataDistrCharge::Copy(a);
  c->Z = 1e-8f;
  EXPECT_TRUE(a.IsEqualTo(c.get()));
  EXPECT_EQ(a.GetStrForCompare(), u"3(-1)");

  TMolDataDistrCharges charges;
  charges.Insert(new TMolDataDistrCharge({2, 3, 4}, -1, 0));
  charges.Insert(new TMolDataDistrCharge({4, 5}, 1, 0));
  // The texts are sorted, so the second charge inserted comes first here.
  EXPECT_EQ(charges.GetAtomStrForCompare(4), u"2(1);3(-1)");
  EXPECT_EQ(charges.GetAtomStrForCompare(1), u"");
  auto copy = TMolDataDistrCharges::Copy(&charges);
  EXPECT_TRUE(copy->IsEqualTo(&charges));
  EXPECT_TRUE(RoundTrip(charges)->IsEqualTo(&charges));
  ExpectTruncationsRefused<TMolDataDistrCharges>(StoredBytes(charges));

  charges.ShiftCharges(1, 1, 1);
  charges.ScaleCharges(2, 3, 4, 0, 1, -1);
  // The shift makes the position 1, 1, 1; then (1 + 0) * 2 = 2, (1 + 1) * 3 = 6 and (1 - 1) * 4 =
  // 0.
  EXPECT_EQ(charges.At(0)->X, 2);
  EXPECT_EQ(charges.At(0)->Y, 6);
  EXPECT_EQ(charges.At(0)->Z, 0);

  // The array is indexed by old number and 0 removes the atom: 4 becomes 1 and 2, 3 and 5 go, so
  // both charges end as {1}.
  charges.RenumAtoms({0, 0, 0, 0, 1, 0});
  ASSERT_EQ(charges.Count(), 2);
  EXPECT_EQ(charges.At(0)->Values(), (Atoms{1}));
  charges.RenumAtoms({0, 0});
  EXPECT_EQ(charges.Count(), 0);
}

} // namespace
