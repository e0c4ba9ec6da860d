#include "molecule/ringsdetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "molecule/mol_dataspecialbond.h"
#include "molecule/molhooks.h"
#include "molecule/rings_testutil.h"
#include "platform/testsupport/scopedset.h"

namespace {

class RingsDetectorTest : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
};

using TMaker = std::unique_ptr<TMolecule> (*)();

std::multiset<int32_t> RingSizes(const TMolecule& M) {
  std::multiset<int32_t> s;
  for (const TRing* r : *M.Rings) s.insert(r->Size);
  return s;
}

// Every ring a closed walk over bonds with ascending Mem, no two equal, every ring atom and
// ring bond covered.
void ExpectSoundRings(TMolecule& M) {
  ASSERT_NE(M.Rings, nullptr);
  for (int32_t i = 0; i < M.Rings->Count(); ++i) {
    const TRing* r = M.Rings->At(i);
    SCOPED_TRACE(i);
    EXPECT_TRUE(std::is_sorted(r->Mem.begin(), r->Mem.end()));
    EXPECT_EQ(std::adjacent_find(r->Mem.begin(), r->Mem.end()), r->Mem.end());
    TDynInt32Array walk = r->ByBonds;
    std::sort(walk.begin(), walk.end());
    EXPECT_EQ(walk, r->Mem);
    for (int32_t b = 1; b <= r->Size; ++b) {
      int32_t x, y;
      r->GetBond(b, x, y);
      EXPECT_TRUE(M.NeighAtoms(x, y)) << x << "-" << y;
    }
    if (i > 0) {
      EXPECT_LT(M.Rings->At(i - 1)->Compare(r), 0);
    }
  }
  for (int32_t a = 1; a <= M.AtomsCount(); ++a)
    for (const TNeighbour& e : M.AtomPtr(a - 1)->NB) {
      if (e.N <= 0 || !M.IsBondDetectedAsRing(a, e.N)) continue;
      EXPECT_TRUE(M.Rings->FirstThat([&](TRing* r) { return r->HasBond(a, e.N); }))
          << "bond " << a << "-" << e.N;
    }
}

uint32_t fakeNow = 0;
uint32_t FakeTick() { return fakeNow += 300; }

} // namespace

TEST_F(RingsDetectorTest, RingCountIsTheCyclomaticNumber) {
  struct Row {
    const char* Name;
    TMaker Make;
    int32_t Expected;
  };
  const Row rows[] = {{"benzene", &BenzeneSkeleton, 1},
                      {"naphthalene", &NaphthaleneSkeleton, 2},
                      {"anthracene", &Anthracene, 3},
                      {"pyrene", &Pyrene, 4},
                      {"norbornane", &Norbornane, 2},
                      {"adamantane", &Adamantane, 3},
                      {"cubane", &Cubane, 5},
                      {"C60", &C60, 31},
                      {"benzene + cyclohexane", &BenzeneAndCyclohexane, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto m = r.Make();
    PrepareForRings(*m);
    EXPECT_EQ(m->CalcRingsCount(), m->Info.Ribs - m->AtomsCount() + m->Info.Cohs);
    EXPECT_EQ(m->CalcRingsCount(), r.Expected);
  }
  // A hub with seven ring neighbours counts as degree 5: the wheel's 7 rings count 6, and
  // with a benzene beside it the component sum (6 + 1) is what the count shows.
  TBondList spokes;
  for (int32_t a = 2; a <= 8; ++a) spokes.push_back({1, a});
  auto wheel = CarbonSkeleton(14, Cycle(2, 8) + spokes + Cycle(9, 14));
  PrepareForRings(*wheel);
  EXPECT_EQ(wheel->Info.Ribs - wheel->AtomsCount() + wheel->Info.Cohs, 8);
  EXPECT_EQ(wheel->CalcRingsCount(), 7);
}

TEST_F(RingsDetectorTest, UniqueSmallestRingSets) {
  struct Row {
    const char* Name;
    TMaker Make;
    std::multiset<int32_t> Sizes;
  };
  // clang-format off
  const Row rows[] = {{"benzene",     &BenzeneSkeleton,     {6}},
                      {"naphthalene", &NaphthaleneSkeleton, {6, 6}},
                      {"anthracene",  &Anthracene,          {6, 6, 6}},
                      {"indane",      &Indane,              {5, 6}},
                      {"azulene",     &Azulene,             {5, 7}},
                      {"norbornane",  &Norbornane,          {5, 5}},
                      {"biphenyl",    &Biphenyl,            {6, 6}},
                      {"pyrene",      &Pyrene,              {6, 6, 6, 6}},
                      {"steroid",     &Steroid,             {5, 6, 6, 6}}};
  // clang-format on
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto m = r.Make();
    PrepareForRings(*m);
    EXPECT_TRUE(m->DetectRings());
    EXPECT_EQ(RingSizes(*m), r.Sizes);
    ExpectSoundRings(*m);
    EXPECT_FALSE(m->HasConnMatrix());
  }
}

TEST_F(RingsDetectorTest, CagesGetEnoughSmallRings) {
  struct Row {
    const char* Name;
    TMaker Make;
    int32_t Target;
    std::set<int32_t> Smallest;
  };
  const Row rows[] = {
      {"adamantane", &Adamantane, 3, {6}}, {"cubane", &Cubane, 5, {4}}, {"C60", &C60, 31, {5, 6}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto m = r.Make();
    PerceiveRings(*m);
    EXPECT_GE(m->Rings->Count(), r.Target);
    for (const TRing* ring : *m->Rings) EXPECT_TRUE(r.Smallest.count(ring->Size)) << ring->Size;
    for (int32_t a = 1; a <= m->AtomsCount(); ++a) EXPECT_NE(m->InWhatRing(a), nullptr) << a;
    ExpectSoundRings(*m);
  }
}

TEST_F(RingsDetectorTest, RandomPolycyclicGraphs) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const int32_t n = 6 + static_cast<int32_t>(rng() % 20);
    TBondList bonds;
    std::set<std::pair<int32_t, int32_t>> seen;
    auto add = [&](int32_t a, int32_t b) {
      if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second) return;
      bonds.push_back({a, b});
    };
    // A random tree, then extra bonds within the four-neighbour limit of carbon.
    for (int32_t a = 2; a <= n; ++a) add(a, 1 + static_cast<int32_t>(rng() % (a - 1)));
    const int32_t extra = 1 + static_cast<int32_t>(rng() % 6);
    std::map<int32_t, int32_t> degree;
    for (auto [a, b] : bonds) ++degree[a], ++degree[b];
    for (int32_t k = 0; k < extra * 4; ++k) {
      int32_t a = 1 + static_cast<int32_t>(rng() % n), b = 1 + static_cast<int32_t>(rng() % n);
      if (degree[a] >= 4 || degree[b] >= 4 || seen.count({std::min(a, b), std::max(a, b)}))
        continue;
      add(a, b);
      ++degree[a], ++degree[b];
      if (static_cast<int32_t>(bonds.size()) >= n - 1 + extra) break;
    }
    auto m = CarbonSkeleton(n, bonds);
    PrepareForRings(*m);
    m->DetectRings();
    ExpectSoundRings(*m);
  }
}

TEST_F(RingsDetectorTest, GapsAndBioSequences) {
  // Benzene with a methyl on atom 1 listed first, then removed: atom 1's table has a gap
  // before its ring bonds.
  auto m = CarbonSkeleton(7, {}, {{1, 7}});
  for (auto [a, b] : Cycle(1, 6)) m->SetBond(a, b, bcRingSingle, false);
  m->AtomPtr(0)->NB[0] = TNeighbour{};
  m->AtomPtr(6)->NB[0] = TNeighbour{};
  ASSERT_EQ(m->AtomPtr(0)->NB[1].N, 2);
  PerceiveRings(*m);
  EXPECT_EQ(RingSizes(*m), (std::multiset<int32_t>{6}));

  // A bio-sequence neighbour listed first does not hide the ring bonds after it.
  auto b = CarbonSkeleton(7, {}, {{1, 7}});
  for (auto [x, y] : Cycle(1, 6)) b->SetBond(x, y, bcRingSingle, false);
  b->SpecialBonds()->Insert(
      TMolDataSpecialBond::CreateBioSequence(std::vector<int32_t>{7}).release());
  PerceiveRings(*b);
  EXPECT_EQ(RingSizes(*b), (std::multiset<int32_t>{6}));

  // Atoms of a bio sequence take no part.
  auto all = BenzeneSkeleton();
  all->SpecialBonds()->Insert(
      TMolDataSpecialBond::CreateBioSequence(std::vector<int32_t>{1, 2, 3, 4, 5, 6}).release());
  EXPECT_EQ(all->MakeIsBsqCache(), (TDynBooleanArray{false, true, true, true, true, true, true}));
  PerceiveRings(*all);
  EXPECT_EQ(all->Rings->Count(), 0);
  EXPECT_TRUE(BenzeneSkeleton()->MakeIsBsqCache().empty());
}

TEST_F(RingsDetectorTest, FindAllRingsLimits) {
  // No time at all: the search stops once a whole second has passed, keeping its rings.
  plat::test::TScopedSet maxTime(GlobalMolParams().MaxTimeInSecToFindAllRings, 0u);
  {
    plat::test::TScopedSet tick(RingSearchTickSource, &FakeTick);
    auto s = Steroid();
    PerceiveRings(*s);
    EXPECT_FALSE(s->FindAllRings(0, false, true));
    EXPECT_GE(s->Rings->Count(), 4);
    ExpectSoundRings(*s);
  }
  GlobalMolParams().MaxTimeInSecToFindAllRings = 30;

  // All rings of naphthalene: the two six-rings and the ten-ring around them.
  auto n = NaphthaleneSkeleton();
  PerceiveRings(*n);
  EXPECT_TRUE(n->FindAllRings(0, false, true));
  EXPECT_EQ(RingSizes(*n), (std::multiset<int32_t>{6, 6, 10}));
  // Bridged rings merge without MergeConnected; the size limit keeps the big ones out.
  auto nb = Norbornane();
  PerceiveRings(*nb);
  EXPECT_TRUE(nb->FindAllRings(5, false, false));
  EXPECT_EQ(RingSizes(*nb), (std::multiset<int32_t>{5, 5}));
  EXPECT_TRUE(nb->FindAllRings(0, false, false));
  EXPECT_EQ(RingSizes(*nb), (std::multiset<int32_t>{5, 5, 6}));

  // C60 merging connected rings keeps producing rings: the count limit ends it. One cage
  // ends its second generation at 995 rings and would spend its third in the time limit;
  // two cages joined by a chain bond pass 1000 in the second.
  auto c = C60();
  auto other = C60();
  for (int32_t a = 1; a <= 60; ++a) {
    TAtom copy;
    other->GetAtom(copy, a);
    for (TNeighbour& e : copy.NB)
      if (e.N > 0) e.N += 60;
    c->AddAtom(copy);
  }
  c->SetBond(1, 61, bcSingle, true);
  PerceiveRings(*c);
  ASSERT_EQ(c->Rings->Count(), 62);
  EXPECT_FALSE(c->FindAllRings(0, false, true));
  EXPECT_GE(c->Rings->Count(), MaxFoundRings);
}

TEST_F(RingsDetectorTest, PathsAndDistances) {
  // Propane: the direct way between bonded atoms is too short and there is no other.
  auto p = CarbonSkeleton(3, {}, {{1, 2}, {2, 3}});
  EXPECT_TRUE(p->GetPath(1, 2, 3, nullptr, 0).empty());
  EXPECT_EQ(p->GetPath(1, 3, 0, nullptr, 0), (TDynInt32Array{1, 2, 3}));
  EXPECT_EQ(p->GetPath(1, 2, 0, nullptr, 0), (TDynInt32Array{1, 2}));

  auto b = BenzeneSkeleton();
  EXPECT_EQ(b->GetPath(1, 2, 3, nullptr, 0), (TDynInt32Array{1, 6, 5, 4, 3, 2}));
  EXPECT_TRUE(b->GetPath(1, 2, 3, nullptr, 4).empty());
  TDynBooleanArray used(7, false);
  used[6] = true;
  EXPECT_EQ(b->GetPath(1, 5, 0, &used, 0), (TDynInt32Array{1, 2, 3, 4, 5}));
  BoolVector usedFixed{};
  usedFixed[6] = true;
  EXPECT_EQ(b->GetChain(1, 5, 0, &usedFixed, 0), (std::u16string{1, 2, 3, 4, 5}));

  // Methane drawn with a hydrogen: from the hydrogen with reduction its carbon is at 0.
  auto m = MakeMol({u"H ", u"C ", u"O ", u"C "}, {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}});
  TDynInt32Array track;
  m->TrackAtomEx(1, track, -1, true);
  EXPECT_EQ(track, (TDynInt32Array{0, 0, 0, 1, 2}));
  m->TrackAtomEx(1, track, -1, false);
  EXPECT_EQ(track, (TDynInt32Array{0, 0, 1, 2, 3}));
  EXPECT_EQ(m->TrackAtom(1, 2), (TDynInt32Array{0, 0, 1, 2, 0}));
  EXPECT_EQ(m->TrackAtom(9, 2), TDynInt32Array(5, 0));
  TDynIntegerMatrix dist;
  m->FillDistanceMatrix(dist, -1, false);
  ASSERT_EQ(dist.size(), 5u);
  EXPECT_EQ(dist[4], (TDynInt32Array{0, 3, 2, 1, 0}));
}

TEST_F(RingsDetectorTest, ComponentsAndBondCounts) {
  auto m = BenzeneAndCyclohexane();
  m->DetectRibs();
  EXPECT_EQ(m->Info.Ribs, 12);
  m->DetectCoherences(true);
  EXPECT_EQ(m->Info.Cohs, 2);
  EXPECT_EQ(m->GetCoh(6), 1);
  EXPECT_EQ(m->GetCoh(7), 2);
  TDynInt32Array cohs;
  EXPECT_EQ(m->MarkCoherencesEx(cohs), 2);
  EXPECT_EQ(cohs[12], 2);
  IntVector fixed;
  EXPECT_EQ(m->MarkCoherences(fixed), 2);

  // A special bond with two atom lists joins the fragments only with delocalized bonds.
  auto* sb = new TMolDataSpecialBond();
  sb->Atoms1()->AddAtomNum(1);
  sb->Atoms2()->AddAtomNum(9);
  m->SpecialBonds()->Insert(sb);
  m->DetectCoherences(false);
  EXPECT_EQ(m->Info.Cohs, 2);
  m->DetectCoherences(true);
  EXPECT_EQ(m->Info.Cohs, 1);
  EXPECT_EQ(m->DetectCoherencesExt(false, false, nullptr), 2);
  EXPECT_EQ(m->DetectCoherencesExt(true, false, &cohs), 1);
  EXPECT_EQ(cohs, (TDynInt32Array{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  // The slots reach the same code.
  InitRingsDetector();
  ASSERT_NE(DetectCoherencesExtHook, nullptr);
  EXPECT_EQ(DetectCoherencesExtHook(m.get(), false, false, cohs), 2);
  DoneRingsDetector();

  EXPECT_TRUE(IsRingBondOrder(4));
  EXPECT_TRUE(IsRingBondOrder(18));
  EXPECT_FALSE(IsRingBondOrder(5));
  EXPECT_TRUE(m->IsRingAtom(1));
  EXPECT_FALSE(m->IsRingAtom(13));
  auto chain = CarbonSkeleton(2, {}, {{1, 2}});
  EXPECT_FALSE(chain->IsRingAtom(1));
}

TEST_F(RingsDetectorTest, MoleculesWrittenInTheTextForm) {
  struct Row {
    const char* Name;
    std::u16string_view Text;
    std::multiset<int32_t> Sizes;
  };
  const Row rows[] = {{"pyridine", u"N1 C5; Bonds:1-2-2,1-6-1,2-3-1,3-4-2,4-5-1,5-6-2", {6}},
                      {"indole",
                       u"N1 C8; Bonds:1-2-1,1-9-1,2-3-2,3-4-1,4-5-2,4-9-1,5-6-1,6-7-2,7-8-1,8-9-2",
                       {5, 6}},
                      {"methylcyclopropane", u"C4; Bonds:1-2-1,1-3-1,2-3-1,3-4-5", {3}},
                      {"spiropentane", u"C5; Bonds:1-2-1,1-3-1,2-3-1,3-4-1,3-5-1,4-5-1", {3, 3}},
                      {"propane", u"C3; Bonds:1-2-5,2-3-5", {}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto m = TMolecule::CreateFromString(r.Text);
    for (int32_t n = 1; n <= m->AtomsCount(); ++n) m->CorrectAtomNh(n);
    PerceiveRings(*m);
    EXPECT_EQ(RingSizes(*m), r.Sizes);
    ExpectSoundRings(*m);
  }
}
