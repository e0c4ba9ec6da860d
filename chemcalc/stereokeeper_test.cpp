#include "chemcalc/stereokeeper.h"

#include <gtest/gtest.h>

#include "chemcalc/clean_testutil.h"
#include "chemcalc/stereo_fixtures.h"
#include "chemcalc/stereo_testutil.h"

namespace stereotest {
namespace {

class StereoKeeper : public StereoTest {};

void Mirror(TMolecule* M) {
  for (int32_t a = 1; a <= M->AtomsCount(); ++a) M->AtomPtr(a - 1)->X = -M->AtomPtr(a - 1)->X;
}

// Swaps the stereo digit of each listed bond as the clean-up wrapper does.
void FlipListed(TMolecule* M, const TStereoConfKeeper& K) {
  for (int32_t i = 0; i < K.InvertedBondsCount(); ++i) {
    int32_t a, b;
    K.GetInvertedBond(i, a, b);
    int32_t code = M->GetBond(a, b), d = BondStereoKind(code);
    if (d >= 1 && d <= 6) M->SetBond(a, b, (d % 2 ? d + 1 : d - 1) * 10 + BondOrderCode(code), true);
  }
}

std::vector<std::pair<int32_t, int32_t>> Listed(const TStereoConfKeeper& K) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (int32_t i = 0; i < K.InvertedBondsCount(); ++i) {
    int32_t a, b;
    K.GetInvertedBond(i, a, b);
    r.emplace_back(a, b);
  }
  return r;
}

// CFClBrI with the centre at the origin, F wedged up and Br down from it.
std::unique_ptr<TMolecule> CFClBrI(const int32_t (&Ligands)[4][2]) {
  auto m = std::make_unique<TMolecule>();
  for (const char16_t* n : {u"C", u"F", u"CL", u"BR", u"I"}) m->AddAtom(n)->nH = 0;
  for (int32_t a = 2; a <= 5; ++a) {
    m->AtomPtr(a - 1)->X = Ligands[a - 2][0];
    m->AtomPtr(a - 1)->Y = Ligands[a - 2][1];
  }
  m->SetBond(1, 2, 25, true);
  m->SetBond(1, 3, bcSingle, true);
  m->SetBond(1, 4, 15, true);
  m->SetBond(1, 5, bcSingle, true);
  return m;
}

struct TPositions : TAtomPositions {
  std::vector<std::pair<double, double>> P; // by atom number - 1
  double X(int32_t N) const override { return N >= 1 && N <= int32_t(P.size()) ? P[N - 1].first : 0; }
  double Y(int32_t N) const override { return N >= 1 && N <= int32_t(P.size()) ? P[N - 1].second : 0; }
};

TEST_F(StereoKeeper, MirroredLayoutListsTheWedges) {
  auto m = ReadMol(k_l_alanine);
  TStereoConfKeeper k(m.get());
  ASSERT_EQ(k.StereoCenters.Count(), 1);
  k.CheckMolConfig(m.get());
  EXPECT_EQ(k.InvertedBondsCount(), 0);
  Mirror(m.get());
  EXPECT_EQ(Letter(CIPLetter(m.get(), 2)), "R");
  k.CheckMolConfig(m.get());
  EXPECT_EQ(Listed(k), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
  FlipListed(m.get(), k);
  EXPECT_EQ(Letter(CIPLetter(m.get(), 2)), "S");
  int32_t a = 0, b = 0;
  k.GetInvertedBond(1, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  k.GetInvertedBond(-1, a, b);
  EXPECT_EQ(a, -1);
}

TEST_F(StereoKeeper, WedgeCountsAtItsNarrowEndOnly) {
  for (auto [code, letter] : {std::pair{25, u'R'}, std::pair{15, u'S'}}) {
    SCOPED_TRACE(code);
    auto m = cleantest::CyclohexylEthanol(code);
    ASSERT_EQ(CIPLetter(m.get(), 1), letter);
    TStereoConfKeeper k(m.get());
    // The ring atom at the wide end is no centre of its own.
    ASSERT_EQ(k.StereoCenters.Count(), 1);
    EXPECT_EQ(k.StereoCenters.At(0)->NAtom, 1);
    // The ring drawn the other way round (reflected in the axis of the wedge): the centre
    // keeps its sense, and nothing may turn.
    for (int32_t a = 4; a <= 9; ++a) m->AtomPtr(a - 1)->Y = -m->AtomPtr(a - 1)->Y;
    k.CheckMolConfig(m.get());
    EXPECT_EQ(k.InvertedBondsCount(), 0);
    EXPECT_EQ(CIPLetter(m.get(), 1), letter);
    // Mirrored as a whole: the centre's wedge turns, and the letter is back.
    Mirror(m.get());
    k.CheckMolConfig(m.get());
    EXPECT_EQ(Listed(k), (std::vector<std::pair<int32_t, int32_t>>{{1, 4}}));
    FlipListed(m.get(), k);
    EXPECT_EQ(CIPLetter(m.get(), 1), letter);
  }
}

TEST_F(StereoKeeper, SharedWedgeListedOnce) {
  // Cyclohexane with methyls at C1 and C2; the ring bond C1-C2 is the only wedge, one that
  // reads up from both ends.
  auto m = std::make_unique<TMolecule>();
  const int32_t xy[8][2] = {{0, -100}, {87, -50}, {87, 50}, {0, 100}, {-87, 50}, {-87, -50}, {0, -200}, {174, -100}};
  for (int32_t a = 0; a < 8; ++a) {
    TAtom* r = m->AddAtom(u"C");
    r->nH = a < 2 ? 1 : a < 6 ? 2 : 3;
    r->X = xy[a][0];
    r->Y = xy[a][1];
  }
  for (int32_t a = 1; a <= 6; ++a) m->SetBond(a, a % 6 + 1, a == 1 ? 51 : bcRingSingle, true);
  m->SetBond(1, 7, bcSingle, true);
  m->SetBond(2, 8, bcSingle, true);
  TStereoConfKeeper k(m.get());
  ASSERT_EQ(k.StereoCenters.Count(), 2);
  Mirror(m.get());
  k.CheckMolConfig(m.get());
  EXPECT_EQ(Listed(k), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
}

TEST_F(StereoKeeper, MirroredSteroidListsItsKeptWedges) {
  auto m = ReadMol(k_cholesterol);
  std::u16string before;
  for (int32_t a = 1; a <= m->AtomsCount(); ++a) before += CIPLetter(m.get(), a) ? CIPLetter(m.get(), a) : u'-';
  TStereoConfKeeper k(m.get());
  // C20 (atom 2) is kept by its own wedge to the methyl; C17's hashed bond, whose wide end
  // C20 is, belongs to C17 (atom 9) alone.
  std::vector<int32_t> kept;
  for (TStereoCenter* c : k.StereoCenters) kept.push_back(c->NAtom);
  EXPECT_EQ(kept, (std::vector<int32_t>{2, 9, 12, 13, 16, 17, 21, 24}));
  Mirror(m.get());
  k.CheckMolConfig(m.get());
  auto listed = Listed(k);
  EXPECT_EQ(listed.size(), 8u);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), std::make_pair(2, 9)), 1);
  FlipListed(m.get(), k);
  for (int32_t a : kept) {
    SCOPED_TRACE(a);
    EXPECT_EQ(CIPLetter(m.get(), a), before[a - 1]);
  }
}

TEST_F(StereoKeeper, UndecidedLayoutListsOnlyTheFirstRestoringWedge) {
  // F up and Br down, Cl and I in the plane.
  auto m = CFClBrI({{0, -100}, {100, 30}, {-100, 30}, {0, 100}});
  TStereoConfKeeper k(m.get());
  ASSERT_EQ(k.StereoCenters.Count(), 1);
  // The new layout puts F and Br opposite each other between Cl and I: undecided.
  TPositions p;
  p.P = {{0, 0}, {0, -100}, {100, 0}, {0, 100}, {-100, 0}};
  EXPECT_EQ(k.StereoCenters.At(0)->ConfigurationSign(k.Mol.get(), &p), 0);
  k.CheckCoordConfig(p);
  ASSERT_EQ(k.InvertedBondsCount(), 1);
  int32_t a, b;
  k.GetInvertedBond(0, a, b);
  // Reversing the first wedge (F) restores the sense.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // Drawn in the new layout with that wedge reversed, the centre has its old sense.
  for (int32_t a = 1; a <= 5; ++a) {
    m->AtomPtr(a - 1)->X = int32_t(p.X(a));
    m->AtomPtr(a - 1)->Y = int32_t(p.Y(a));
  }
  FlipListed(m.get(), k);
  TStereoCenter again(m.get(), 1);
  EXPECT_EQ(again.Product, k.StereoCenters.At(0)->Product);
}

TEST_F(StereoKeeper, CentresNotKept) {
  EXPECT_THROW(TStereoConfKeeper(nullptr), EFail);
  TMolecule empty;
  EXPECT_THROW(TStereoConfKeeper k(&empty), EFail);
  // Undecided at the start (F up and Br down opposite each other): never kept.
  auto m = CFClBrI({{0, -100}, {100, 0}, {0, 100}, {-100, 0}});
  TStereoConfKeeper undecided(m.get());
  EXPECT_EQ(undecided.StereoCenters.Count(), 0);
  undecided.CheckMolConfig(m.get());
  EXPECT_EQ(undecided.InvertedBondsCount(), 0);
  // Wedged ring atoms with two neighbours (cyclopropane) are not kept.
  auto ring = std::make_unique<TMolecule>();
  for (int32_t a = 0; a < 3; ++a) ring->AddAtom(u"C")->nH = 2;
  ring->AtomPtr(1)->X = 100;
  ring->AtomPtr(2)->X = 50;
  ring->AtomPtr(2)->Y = 80;
  ring->SetBond(1, 2, 21, true);
  ring->SetBond(2, 3, 1, true);
  ring->SetBond(3, 1, 1, true);
  TStereoConfKeeper two(ring.get());
  EXPECT_EQ(two.StereoCenters.Count(), 0);
}

} // namespace
} // namespace stereotest
