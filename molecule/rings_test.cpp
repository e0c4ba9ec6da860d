#include "molecule/rings.h"

#include <gtest/gtest.h>

namespace {

TRing* MakeRing(TDynInt32Array Atoms) {
  auto* r = new TRing(static_cast<int32_t>(Atoms.size()));
  r->Mem = Atoms;
  return r;
}

} // namespace

TEST(Rings, OrderBySizeThenAtoms) {
  std::unique_ptr<TRing> five(MakeRing({4, 5, 6, 7, 8})), six1(MakeRing({1, 2, 3, 4, 5, 6})),
      six2(MakeRing({1, 2, 3, 4, 5, 7}));
  EXPECT_LT(five->Compare(six1.get()), 0); // size only
  EXPECT_LT(six1->Compare(six2.get()), 0); // on the sixth atom
  EXPECT_GT(six2->Compare(six1.get()), 0);
  EXPECT_EQ(six1->Compare(TRing::Copy(*six1).get()), 0);
  EXPECT_EQ(six1->FindAtom(4), 4);
  EXPECT_EQ(six1->FindAtom(9), -1);

  TRings rings;
  EXPECT_TRUE(rings.AddRing(six2.release()));
  EXPECT_TRUE(rings.AddRing(six1.release()));
  EXPECT_TRUE(rings.AddRing(five.release()));
  std::unique_ptr<TRing> dup(MakeRing({4, 5, 6, 7, 8}));
  EXPECT_FALSE(rings.AddRing(dup.get()));
  ASSERT_EQ(rings.Count(), 3);
  EXPECT_EQ(rings.At(0)->Size, 5);
  EXPECT_EQ(rings.At(2)->Mem[5], 7);
  EXPECT_EQ(rings.AtomInRingCount(4), 3);
  EXPECT_EQ(rings.HasAtom(7), rings.At(0));
  EXPECT_EQ(rings.HasAtom(9), nullptr);
}

TEST(Rings, SystemsCopiedOntoCopiedRings) {
  TRings rings;
  rings.Syst = 2;
  rings.AddRing(MakeRing({1, 2, 3}));
  rings.AddRing(MakeRing({3, 4, 5, 6}));
  rings.AddRing(MakeRing({7, 8, 9}));
  TRingSystems systems;
  auto s1 = std::make_unique<TRings>();
  // In ring order: {1,2,3}, {7,8,9}, {3,4,5,6}; the first and last share atom 3.
  s1->Insert(rings.At(0));
  s1->Insert(rings.At(2));
  auto s2 = std::make_unique<TRings>();
  s2->Insert(rings.At(1));
  systems.Insert(s1.release());
  systems.Insert(s2.release());

  auto newRings = TRings::Copy(rings);
  EXPECT_EQ(newRings->Syst, 2);
  ASSERT_EQ(newRings->Count(), 3);
  EXPECT_NE(newRings->At(0), rings.At(0));
  auto newSystems = TRingSystems::Copy(*newRings, rings, systems);
  ASSERT_EQ(newSystems->Count(), 2);
  EXPECT_EQ(newSystems->At(0)->Count(), 2);
  EXPECT_EQ(newSystems->SearchSystem(newRings->At(2)), newSystems->At(0));
  EXPECT_EQ(newSystems->SearchSystem(newRings->At(1)), newSystems->At(1));
  EXPECT_EQ(newSystems->SearchSystem(rings.At(1)), nullptr);
  // Freeing the systems leaves the rings to their list.
  newSystems.reset();
  EXPECT_EQ(newRings->At(1)->Mem[2], 9);
}
