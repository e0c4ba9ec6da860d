/*
 * Exercises single rings, lists of rings, ring systems and the perception that fills them in for a
 * molecule. The first two tests build rings by hand from atom numbers and need no molecule; the
 * fixture tests start from carbon skeletons of known numbering and need the element table loaded
 * first. Where a test reads a molecule's rings, PerceiveRings has to run before it, and system and
 * frame detection follow because they work on the rings found. The last test compares two ways of
 * ordering a ring's atoms and fixes no expected walk itself.
 */
#include "molecule/rings.h"

#include <gtest/gtest.h>

#include "core/memstreams.h"
#include "molecule/mol_data_testutil.h"
#include "molecule/rings_testutil.h"
#include "platform/testsupport/scopedset.h"

namespace {

// The atoms go straight into Mem with no molecule behind them, so no walk is worked out for
// ByBonds. Pass the numbers in ascending order, the order CreateByChain leaves in Mem. The caller
// owns the result.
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
  // Positions count from 1 and -1 means absent, so atom 4 of {1,2,3,4,5,6} is found at 4, while
  // its index in Mem is 3.
  EXPECT_EQ(six1->FindAtom(4), 4);
  EXPECT_EQ(six1->FindAtom(9), -1);

  TRings rings;
  EXPECT_TRUE(rings.AddRing(six2.release()));
  EXPECT_TRUE(rings.AddRing(six1.release()));
  EXPECT_TRUE(rings.AddRing(five.release()));
  // AddRing refuses a ring equal to one in the list and then does not take it over, so the
  // duplicate stays with its unique_ptr. The accepted rings above were released to the list.
  std::unique_ptr<TRing> dup(MakeRing({4, 5, 6, 7, 8}));
  EXPECT_FALSE(rings.AddRing(dup.get()));
  ASSERT_EQ(rings.Count(), 3);
  EXPECT_EQ(rings.At(0)->Size, 5);
  EXPECT_EQ(rings.At(2)->Mem[5], 7);
  EXPECT_EQ(rings.AtomInRingCount(4), 3);
  // Atom 7 is in {4,5,6,7,8} and in {1,2,3,4,5,7}; the answer is the first in list order, which is
  // the smaller ring.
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
  // The search goes by ring object, not by equal atoms: the source list's {7,8,9} is not found
  // although its copy is in the second system.
  EXPECT_EQ(newSystems->SearchSystem(rings.At(1)), nullptr);
  // Freeing the systems leaves the rings to their list.
  newSystems.reset();
  EXPECT_EQ(newRings->At(1)->Mem[2], 9);
}

namespace {

class RingsTest : public testing::Test {
protected:
  // Runs once, before the first test of this fixture. The skeleton builders correct hydrogen
  // counts from the element table, so it must be filled before any molecule is made.
  static void SetUpTestSuite() { InitElements(); }
};

TDynInt32Array Walk(const TRing& R) { return R.ByBonds; }

} // namespace

TEST_F(RingsTest, RingFromChain) {
  auto m = BenzeneSkeleton();
  // The closing atom 4 is given twice and counts once. Mem comes out sorted, and the walk starts
  // at the lowest atom and goes towards 2, the lower of its two neighbours, whatever the direction
  // of the chain.
  auto r = TRing::CreateByChain(m.get(), std::vector<int32_t>{4, 3, 2, 1, 6, 5, 4});
  EXPECT_EQ(r->Size, 6);
  EXPECT_EQ(r->Mem, (TDynInt32Array{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Walk(*r), (TDynInt32Array{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(r->HasBond(6, 1));
  EXPECT_TRUE(r->HasBond(3, 2));
  EXPECT_FALSE(r->HasBond(1, 3));
  EXPECT_EQ(r->GetNext(6), 1);
  EXPECT_EQ(r->GetPrev(1), 6);
  EXPECT_EQ(r->GetNext(9), 0);
  int32_t a = 0, b = 0;
  // Bonds count from 1, and the last one closes the ring: bond 6 runs from the sixth atom of the
  // walk back to the first, and there is no bond 7.
  EXPECT_TRUE(r->GetBond(6, a, b));
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 1);
  EXPECT_FALSE(r->GetBond(7, a, b));
  // Distances count atoms with both ends included and take the shorter way round: 2 to 6 goes 2,
  // 1, 6 and gives 3, not the 5 of the other way. An atom outside the ring gives -1.
  EXPECT_EQ(r->GetDistance(1, 2), 2);
  EXPECT_EQ(r->GetDistance(1, 4), 4);
  EXPECT_EQ(r->GetDistance(2, 6), 3);
  EXPECT_EQ(r->GetDistance(3, 3), 1);
  EXPECT_EQ(r->GetDistance(3, 9), -1);

  // Failures: no molecule, fewer than three entries, atoms without a walk around them.
  const std::vector<int32_t> two{1, 2}, noWalk{1, 2, 4};
  EXPECT_THROW(TRing::CreateByChain(nullptr, std::vector<int32_t>{1, 2, 3}), EFail);
  EXPECT_THROW(TRing::CreateByChain(m.get(), two), EFail);
  EXPECT_THROW(TRing::CreateByChain(m.get(), noWalk), EFail);
}

TEST_F(RingsTest, AtomSlotsAndCopies) {
  // Only the first five values fit the requested size, so the 9 is cut off. A 0 in Mem is an empty
  // slot.
  auto r = TRing::CreateEx(5, std::vector<int32_t>{2, 4, 0, 0, 0, 9});
  EXPECT_EQ(r->Mem, (TDynInt32Array{2, 4, 0, 0, 0}));
  r->InsertAtom(3); // before 4, into the order
  EXPECT_EQ(r->Mem, (TDynInt32Array{2, 3, 4, 0, 0}));
  r->InsertAtom(7); // the first empty slot
  EXPECT_EQ(r->Mem, (TDynInt32Array{2, 3, 4, 7, 0}));
  r->DeleteAtom(3);
  EXPECT_EQ(r->Mem, (TDynInt32Array{2, 4, 7, 0, 0}));
  r->Number = 5;
  auto p = TRing::PackCopy(*r);
  EXPECT_EQ(p->Mem, (TDynInt32Array{2, 4, 7}));
  EXPECT_EQ(p->Number, 5);
  // Put past the end grows the ring to that position, while Get past the end gives 0. Position 0
  // does not exist, so the Put further down changes nothing.
  r->Put(7, 11);
  EXPECT_EQ(r->Size, 7);
  EXPECT_EQ(r->Get(7), 11);
  EXPECT_EQ(r->Get(8), 0);
  r->Put(0, 1);
  EXPECT_EQ(r->Get(1), 2);

  auto m = BenzeneSkeleton();
  auto ring = TRing::CreateEx(6, std::vector<int32_t>{1, 2, 3, 4, 5, 6});
  // The last two arguments set the start atom and the one to go to next, so the walk begins 3, 2
  // and runs downwards round the ring.
  auto sorted = TRing::CopySorting(m.get(), *ring, 3, 2);
  EXPECT_EQ(Walk(*sorted), (TDynInt32Array{3, 2, 1, 6, 5, 4}));
}

TEST_F(RingsTest, MergeMakesTheEnvelope) {
  auto m = NaphthaleneSkeleton();
  auto a = TRing::CreateByChain(m.get(), std::vector<int32_t>{1, 2, 3, 4, 5, 6});
  // The list need not follow the bonds: 6-7 is no bond in this skeleton, which has 5-7 and 10-6
  // instead. The walk is worked out from the molecule.
  auto b = TRing::CreateByChain(m.get(), std::vector<int32_t>{5, 6, 7, 8, 9, 10});
  auto outer = TRing::Merge(*a, *b, m.get());
  EXPECT_EQ(outer->Size, 10);
  EXPECT_EQ(outer->Mem, (TDynInt32Array{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (int32_t i = 1; i <= 10; ++i) {
    int32_t x, y;
    outer->GetBond(i, x, y);
    EXPECT_TRUE(m->NeighAtoms(x, y)) << x << "-" << y;
  }
  // 5 and 6 are bonded in the molecule, but the envelope runs 4, 5, 7, 8, 9, 10, 6, 1, so they are
  // not neighbours in the ring.
  EXPECT_FALSE(outer->HasBond(5, 6));
  // A ring merged with itself has only inner atoms left.
  EXPECT_THROW(TRing::Merge(*a, *a, m.get()), EFail);
  // The three inner atoms of norbornane's two five-rings... keep a ring of the six others.
  auto nb = Norbornane();
  // The two rings share atoms 1, 4 and 7 and the bonds 1-7 and 7-4. Only 7 has no neighbour
  // outside the shared part, so it alone drops out of the merged ring.
  auto r1 = TRing::CreateByChain(nb.get(), std::vector<int32_t>{1, 2, 3, 4, 7});
  auto r2 = TRing::CreateByChain(nb.get(), std::vector<int32_t>{4, 5, 6, 1, 7});
  EXPECT_TRUE(r1->BridgedWith(nb.get(), r2.get()));
  EXPECT_TRUE(r1->ConnectedWith(nb.get(), r2.get()));
  EXPECT_FALSE(r1->FusedWith(nb.get(), r2.get()));
  EXPECT_EQ(TRing::Merge(*r1, *r2, nb.get())->Mem, (TDynInt32Array{1, 2, 3, 4, 5, 6}));
}

TEST_F(RingsTest, CompressRingDropsPendantAtomsOnce) {
  // Benzene with a two-atom tail 1-7-8.
  auto m = CarbonSkeleton(8, Cycle(1, 6), {{1, 7}, {7, 8}});
  auto r = TRing::CreateEx(8, std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8});
  // Set beforehand to show that a ring which loses atoms also loses its aromatic mark; its walk is
  // reset to zeros of the new length.
  r->Aroma = true;
  // 8 went; 7 had two candidate neighbours and stays, leaving atom 1 with three.
  EXPECT_FALSE(r->CompressRing(m.get()));
  EXPECT_EQ(r->Mem, (TDynInt32Array{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(r->Size, 7);
  EXPECT_FALSE(r->Aroma);
  EXPECT_EQ(r->ByBonds, TDynInt32Array(7, 0));
  // Naphthalene's ten atoms: the fusion atoms have three ring neighbours.
  auto n = NaphthaleneSkeleton();
  auto all = TRing::CreateEx(10, std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_FALSE(all->CompressRing(n.get()));
  // A chain of three: both ends go, the middle atom (now without ring neighbours) passes.
  auto chain = TRing::CreateEx(3, std::vector<int32_t>{1, 2, 3});
  EXPECT_TRUE(chain->CompressRing(n.get()));
  EXPECT_EQ(chain->Mem, (TDynInt32Array{2}));
  auto zero = TRing::CreateEx(3, std::vector<int32_t>{1, 0, 2});
  EXPECT_FALSE(zero->CompressRing(n.get()));
}

TEST_F(RingsTest, StoredBenzeneRing) {
  auto m = BenzeneSkeleton();
  auto r = TRing::CreateByChain(m.get(), std::vector<int32_t>{1, 2, 3, 4, 5, 6});
  r->Syst = 3;
  r->Aroma = true;
  TBytes expected;
  expected.U16(6).U16(3).U8(1);
  for (uint16_t a : {1, 2, 3, 4, 5, 6}) expected.U16(a);
  for (uint16_t a : {1, 2, 3, 4, 5, 6}) expected.U16(a);
  const std::vector<uint8_t> bytes = StoredBytes(*r);
  // Two 16-bit values and one byte make 5 bytes, then six atoms in number order and six in walk
  // order at 2 bytes each: 5 + 12 + 12 = 29. Number is not among them, so it comes back as -1.
  EXPECT_EQ(bytes.size(), 29u);
  EXPECT_EQ(bytes, expected.B);
  auto back = RoundTrip(*r);
  EXPECT_EQ(back->Compare(r.get()), 0);
  EXPECT_EQ(back->ByBonds, r->ByBonds);
  EXPECT_TRUE(back->Aroma);
  EXPECT_EQ(back->Syst, 3);
  EXPECT_EQ(back->Number, -1);

  // A ring without atoms is refused; in a list it is dropped.
  TBytes empty;
  empty.U16(0).U16(0).U8(0);
  TFixedMemStream in(empty.B);
  EXPECT_THROW(TRing::Load(in), EFail);
  TRings list;
  list.Insert(TRing::Copy(*r).release());
  TMemStream out;
  list.Store(out);
  std::vector<uint8_t> listBytes(out.RawMemory(), out.RawMemory() + out.GetSize());
  // The item's Size field follows the old-format header of three int16 values.
  listBytes[6] = 0;
  listBytes[7] = 0;
  // The item begins at byte 6 and its own header takes 5 bytes, so the atom data starts at 11. Its
  // 24 bytes must go along with the size, or they would be left over behind an item of no atoms.
  listBytes.erase(listBytes.begin() + 11, listBytes.begin() + 11 + 24);
  TFixedMemStream listIn(listBytes);
  auto loaded = TRings::Load(listIn);
  EXPECT_EQ(loaded->Count(), 0);
}

TEST_F(RingsTest, RingSystems) {
  struct Row {
    const char* Name;
    std::unique_ptr<TMolecule> (*Make)();
    bool WithFused;
    int32_t Systems;
  };
  const Row rows[] = {{"biphenyl", &Biphenyl, false, 2},
                      {"naphthalene", &NaphthaleneSkeleton, false, 1},
                      {"spiro[4.5]decane", &SpiroDecane, false, 2},
                      {"spiro[4.5]decane, fused", &SpiroDecane, true, 1},
                      {"steroid", &Steroid, false, 1}};
  // The setting is global, so it is put back before the second half of the test and does not leak
  // into other tests.
  plat::test::TScopedSet withFused(GlobalMolParams().DetectSystemsWithFused);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    GlobalMolParams().DetectSystemsWithFused = r.WithFused;
    auto m = r.Make();
    PerceiveRings(*m);
    m->DetectOriginalSystems();
    ASSERT_NE(m->Systems, nullptr);
    EXPECT_EQ(m->Systems->Count(), r.Systems);
    for (const TRing* ring : *m->Rings) {
      EXPECT_GE(ring->Syst, 1);
      // The spiro atom keeps the number of the last system that reached it.
      for (int32_t a : ring->Mem)
        if (m->Rings->AtomInRingCount(a) == 1) {
          EXPECT_EQ(m->AtomPtr(a - 1)->Syst, ring->Syst);
        }
    }
  }
  withFused.Restore();

  // Only the aromatic rings take part with OnlyAroma; a second pass sees rings again.
  auto b = Biphenyl();
  PerceiveRings(*b);
  b->Rings->At(0)->Aroma = true;
  TRingSystems aroma;
  b->DetectSystems(true, &aroma);
  EXPECT_EQ(aroma.Count(), 1);
  TRingSystems all;
  b->DetectSystems(false, &all);
  EXPECT_EQ(all.Count(), 2);
  // AtomPtr counts from 0, so this is atom 7, the first atom of the second ring.
  EXPECT_EQ(b->AtomPtr(6)->Syst, 2);
}

TEST_F(RingsTest, FramesAndRingBonds) {
  auto m = Norbornane();
  PerceiveRings(*m);
  m->DetectRingsFrames();
  ASSERT_EQ(m->Rings->Count(), 2);
  // The norbornane rings share two bonds and count as a frame; the naphthalene rings share a
  // single bond and do not.
  EXPECT_TRUE(m->Rings->At(0)->InFrame);
  EXPECT_TRUE(m->Rings->At(1)->InFrame);
  auto n = NaphthaleneSkeleton();
  PerceiveRings(*n);
  n->DetectRingsFrames();
  EXPECT_FALSE(n->Rings->At(0)->InFrame);

  auto b = Biphenyl();
  // Biphenyl has not been through PerceiveRings here, so these answers do not depend on detected
  // rings.
  EXPECT_TRUE(b->IsBondDetectedAsRing(1, 2));
  EXPECT_FALSE(b->IsBondDetectedAsRing(1, 7));
  EXPECT_TRUE(b->IsBondDetectedAsRing(1, 3)); // no bond needed
  EXPECT_FALSE(b->IsBondDetectedAsRing(1, 1));
  EXPECT_FALSE(b->IsBondDetectedAsRing(1, 13));
}

TEST_F(RingsTest, CopiedMoleculeKeepsItsRings) {
  auto m = NaphthaleneSkeleton();
  PerceiveRings(*m);
  m->DetectOriginalSystems();
  auto c = TMolecule::MakeCopy(m.get());
  ASSERT_TRUE(c->Researched());
  ASSERT_EQ(c->Rings->Count(), 2);
  EXPECT_NE(c->Rings->At(0), m->Rings->At(0));
  EXPECT_EQ(c->Rings->At(1)->Compare(m->Rings->At(1)), 0);
  EXPECT_EQ(c->Rings->At(1)->ByBonds, m->Rings->At(1)->ByBonds);
  ASSERT_NE(c->Systems, nullptr);
  // The copied systems must point at the copy's own rings; a pointer into the source molecule
  // would not be found here and would dangle once the source is freed.
  EXPECT_EQ(c->Systems->SearchSystem(c->Rings->At(0)), c->Systems->At(0));
}

TEST_F(RingsTest, OrderingByTheTablesMatchesTheMatrix) {
  // Every ring perception finds, every atom of the molecule at once (chords and fusion atoms
  // with three ring neighbours), and both again out of number order: the walk by the atoms'
  // tables and the one by the molecule's matrix agree, also where they fail.
  struct Row {
    const char* Name;
    std::unique_ptr<TMolecule> (*Make)();
  };
  const Row rows[] = {{"naphthalene", NaphthaleneSkeleton},
                      {"norbornane", Norbornane},
                      {"adamantane", Adamantane},
                      {"cubane", Cubane},
                      {"azulene", Azulene},
                      {"pyrene", Pyrene},
                      {"steroid", Steroid},
                      {"bridged macrocycle", BridgedMacrocycle},
                      {"C60", C60}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    auto m = row.Make();
    PerceiveRings(*m);
    ASSERT_TRUE(m->Rings);
    std::vector<TDynInt32Array> sets;
    for (const TRing* r : *m->Rings) sets.push_back(r->Mem);
    TDynInt32Array all;
    for (int32_t a = 1; a <= m->AtomsCount(); ++a) all.push_back(a);
    sets.push_back(all);
    // The count is taken before the loop because each pass appends to sets. Naphthalene gives two
    // rings and the full set, so three sets become six.
    for (size_t i = 0, n = sets.size(); i < n; ++i)
      sets.push_back(TDynInt32Array(sets[i].rbegin(), sets[i].rend()));
    for (const TDynInt32Array& mem : sets) {
      SCOPED_TRACE(testing::PrintToString(mem));
      auto byMatrix = TRing::CreateEx(static_cast<int32_t>(mem.size()), mem);
      auto byTables = TRing::CreateEx(static_cast<int32_t>(mem.size()), mem);
      const bool matrixWalked = byMatrix->SortByBondsByConnMatrix(*m->GetConnMatrix());
      EXPECT_EQ(byTables->SortByBondsByTables(*m), matrixWalked);
      EXPECT_EQ(byTables->ByBonds, byMatrix->ByBonds);
    }
  }
}
