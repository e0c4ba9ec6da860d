#include "chemcalc/abbrexpand.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chemcalc/clean_testutil.h"
#include "chemcalc/cleandll.h"
#include "chemcalc/cleanstandin.h"
#include "chemfiles/ctfline.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/sdfmol.h"
#include "molecule/explabels.h"
#include "platform/testsupport/scopedset.h"

namespace {

using cleantest::Dist;

// "COOH" and "OMe" with their attachment point "R " first; "NoR" without one.
std::unique_ptr<TMolecule> TestLabels(std::u16string_view Label, TWorkBudget&,
                                      std::optional<TLabelRefusal>*) {
  // R is atom 1 and its neighbour atom 2 in both usable labels, so after R is deleted the
  // attaching atom is fragment atom 1.
  if (Label == u"COOH")
    return MakeMol({u"R ", u"C ", u"O ", u"O "},
                   {{1, 2, bcSingle}, {2, 3, bcDouble}, {2, 4, bcSingle}});
  if (Label == u"OMe") return MakeMol({u"R ", u"O ", u"C "}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  if (Label == u"NoR") return MakeMol({u"C ", u"O "}, {{1, 2, bcSingle}});
  return nullptr;
}

class AbbrExpand : public cleantest::CleanTest {
protected:
  void SetUp() override {
    CleanTest::SetUp();
    // Set after the base set-up and cleared before the base tear-down, so TestLabels does not
    // outlive a test.
    LabelMoleculeHook = TestLabels;
  }
  void TearDown() override {
    LabelMoleculeHook = nullptr;
    CleanTest::TearDown();
  }
  static bool HaveLayout() { return TCleanDLL().Loaded(); }

  // C1 between the abbreviation atoms: 2 "COOH" to the right, 3 C and 4 "OMe" to the left.
  static std::unique_ptr<TMolecule> Abbreviated() {
    auto m = MakeMol({u"C ", u"C ", u"C ", u"C "},
                     {{1, 2, bcSingle}, {1, 3, bcSingle}, {3, 4, bcSingle}});
    m->SetLongName(2, u"COOH");
    m->SetLongName(4, u"OMe");
    // The atoms differ in X alone and each bond is 100 long, so the expanded bonds must still run
    // along the X axis.
    const int32_t x[] = {0, 100, -100, -200};
    for (int32_t i = 0; i < 4; ++i) m->AtomPtr(i)->X = x[i];
    return m;
  }
};

TEST(BondGeometry, AverageBondLengthCountsAHundredInTheSum) {
  auto m = MakeMol({u"C ", u"C "}, {{1, 2, bcSingle}});
  m->AtomPtr(1)->X = 50;
  EXPECT_EQ(AverageBondLength(m.get()), 100); // (100 + 50 + 50) / 2
  m->AtomPtr(1)->X = 400;
  EXPECT_EQ(AverageBondLength(m.get()), 450); // (100 + 800) / 2
  TMolecule none;
  none.AddAtom(u"C ");
  EXPECT_EQ(AverageBondLength(&none), 100);
  EXPECT_EQ(MeanBondLength(none, false), 0);
}

TEST(BondGeometry, TypicalBondIsTheFirstClosestToTheMean) {
  // Bonds 10, 30 and 20 long: the mean 20 is the third's.
  auto m =
      MakeMol({u"C ", u"C ", u"C ", u"C "}, {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, bcSingle}});
  const int32_t x[] = {0, 10, 40, 60};
  for (int32_t i = 0; i < 4; ++i) m->AtomPtr(i)->X = x[i];
  EXPECT_DOUBLE_EQ(MeanBondLength(*m, false), 20);
  EXPECT_DOUBLE_EQ(TypicalBondLength(m.get()), 20);
  // The factor is 10000 / 20 = 500, so X = 10 becomes 5000 and X = 60 becomes 30000.
  ScaleToBondLength(m.get(), 10000);
  EXPECT_EQ(m->GetX(2), 5000);
  EXPECT_EQ(m->GetX(4), 30000);
}

TEST_F(AbbrExpand, TwoAbbreviationsExpandInPlace) {
  if (!HaveLayout()) GTEST_SKIP() << "no clean-up library in this build";
  auto m = Abbreviated();
  ASSERT_TRUE(ExpandAbbreviations(m.get()));
  // Four atoms, less the two abbreviations, plus three atoms of COOH and two of OMe, make seven.
  ASSERT_EQ(m->AtomsCount(), 7);
  // The attaching atoms take the abbreviations' numbers; the rest keeps its order.
  const char16_t* names[] = {u"C ", u"C ", u"C ", u"O ", u"O ", u"O ", u"C "};
  for (int32_t i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m->GetName(i), names[i - 1]);
    EXPECT_TRUE(m->GetLongName(i).empty());
  }
  EXPECT_EQ(BondOrderCode(m->GetBond(1, 2)), bcSingle);
  EXPECT_EQ(BondOrderCode(m->GetBond(3, 4)), bcSingle);
  // Atom 2 is expanded first and puts the acid oxygens at 5 and 6; the later OMe then adds its
  // carbon at the end, as 7.
  EXPECT_EQ(BondOrderCode(m->GetBond(4, 7)), bcSingle);
  EXPECT_NE(m->GetBond(2, 5), 0);
  EXPECT_NE(m->GetBond(2, 6), 0);
  // The acid carbon sits where the bond from atom 1 pointed, one typical bond away.
  EXPECT_NEAR(TypicalBondLength(m.get()), 10000, 1);
  const double bond = TypicalBondLength(m.get());
  // The tolerance leaves room for the fragment's R bond, which is scaled by the fragment's typical
  // bond and need not have exactly that length itself.
  EXPECT_NEAR(m->GetX(2) - m->GetX(1), bond, bond * 0.03);
  EXPECT_NEAR(m->GetY(2) - m->GetY(1), 0, bond * 0.01);
  EXPECT_NEAR(m->GetX(4) - m->GetX(3), -bond, bond * 0.03);
  EXPECT_NEAR(m->GetY(4) - m->GetY(3), 0, bond * 0.01);
}

TEST_F(AbbrExpand, AtomsThatCannotExpandStay) {
  if (!HaveLayout()) GTEST_SKIP() << "no clean-up library in this build";
  struct TCase {
    const char16_t* Label;
    bool Bonded;
  };
  // Each case stops at a different test: the unbonded COOH has no neighbour to attach to, NoR has
  // no R atom, and Unknown gets no label molecule. X stays 77 because all three come before the
  // molecule is scaled.
  for (const TCase& c : {TCase{u"COOH", false}, TCase{u"NoR", true}, TCase{u"Unknown", true}}) {
    SCOPED_TRACE(std::string(c.Label, c.Label + std::char_traits<char16_t>::length(c.Label)));
    auto m = MakeMol({u"C ", u"C "}, c.Bonded ? std::vector<TBondSpec>{{1, 2, bcSingle}}
                                              : std::vector<TBondSpec>{});
    m->SetLongName(2, c.Label);
    m->AtomPtr(1)->X = 77;
    EXPECT_FALSE(ExpandAbbreviations(m.get()));
    EXPECT_EQ(m->AtomsCount(), 2);
    EXPECT_EQ(m->GetX(2), 77);
    EXPECT_EQ(m->GetLongName(2), c.Label);
  }
}

TEST_F(AbbrExpand, WithoutTheLibraryNothingChanges) {
  // The library object reads this flag when it is constructed, so it has to be off before the
  // calls below.
  plat::test::TScopedSet noStandIn(CleanStandInEnabled, false);
  auto m = Abbreviated();
  EXPECT_FALSE(ExpandAbbreviations(m.get()));
  TSDFMolecule s;
  s.AddAtom(u"C ");
  s.AddAtom(u"C ");
  s.SetBond(1, 2, bcSingle, true);
  s.AtomPtr(1)->X = 5;
  LayoutMoleculeWithoutCoords(&s);
  noStandIn.Restore();
  EXPECT_EQ(m->AtomsCount(), 4);
  EXPECT_EQ(m->GetX(4), -200);
  EXPECT_EQ(s.GetX(2), 5);
}

TEST_F(AbbrExpand, ThreeFragmentsInARow) {
  if (!HaveLayout()) GTEST_SKIP() << "no clean-up library in this build";
  TSDFMolecule m;
  for (auto n : {u"C ", u"C ", u"C ", u"O ", u"N ", u"N ", u"C "}) m.AddAtom(n);
  m.SetBond(1, 2, bcSingle, true);
  m.SetBond(2, 3, bcSingle, true);
  // The atoms 4-7 enclose 5-6, so a component is not a plain range of atom numbers and the
  // numbering by component is put to the test.
  m.SetBond(4, 7, bcSingle, true);
  m.SetBond(5, 6, bcTriple, true);
  for (int32_t i = 0; i < m.AtomsCount(); ++i) m.AtomPtr(i)->HasNoCoord = true;
  LayoutMoleculeWithoutCoords(&m);
  // Moving whole components leaves bond lengths alone, so this is the same gap the layout used,
  // and the distances below can be compared exactly.
  const int32_t gap = 2 * AverageBondLength(&m);
  // Components by their first atoms: 1-2-3, 4-7, 5-6.
  auto range = [&](std::initializer_list<int32_t> Atoms) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int32_t a : Atoms) lo = std::min(lo, m.GetX(a)), hi = std::max(hi, m.GetX(a));
    return std::pair{lo, hi};
  };
  const auto c1 = range({1, 2, 3}), c2 = range({4, 7}), c3 = range({5, 6});
  EXPECT_EQ(c2.first - c1.second, gap);
  EXPECT_EQ(c3.first - c2.second, gap);
  for (int32_t i = 1; i <= m.AtomsCount(); ++i) {
    EXPECT_FALSE(m.AtomPtr(i - 1)->HasNoCoord);
    EXPECT_FALSE(m.AtomPtr(i - 1)->HasRealCoord);
  }
  // The components are laid out one by one, yet must end up at a common scale.
  EXPECT_NEAR(Dist(m, 1, 2), Dist(m, 4, 7), Dist(m, 1, 2) * 0.05);
}

TEST_F(AbbrExpand, TheReaderExpandsThroughItsSlot) {
  InitAbbrExpand();
  ASSERT_NE(ExpandLabelAtomsHook, nullptr);
  if (HaveLayout()) {
    auto m = Abbreviated();
    // The slot takes a TSDFMolecule, so the molecule is copied into one first.
    TSDFMolecule s;
    s.CopyM(m.get(), true);
    ExpandLabelAtomsHook(s);
    EXPECT_EQ(s.AtomsCount(), 7);
  }
  EXPECT_EQ(ExpandAbbreviationsHook, &ExpandAbbreviations);
  EXPECT_EQ(LayoutMoleculeWithoutCoordsHook, &LayoutMoleculeWithoutCoords);
  DoneAbbrExpand();
  EXPECT_EQ(ExpandLabelAtomsHook, nullptr);
  EXPECT_EQ(ExpandAbbreviationsHook, nullptr);
  EXPECT_EQ(LayoutMoleculeWithoutCoordsHook, nullptr);
}

} // namespace
