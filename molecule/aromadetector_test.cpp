#include "molecule/aromadetector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "molecule/elements.h"
#include "molecule/perception_testutil.h"
#include "platform/testsupport/scopedset.h"

namespace {

class AromaDetector : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
  // A test may switch these; each is as it was again after it.
  plat::test::TScopedSet<bool> FConjugated{GlobalMolParams().DoDetectAromaOnConjugatedAtoms};
  plat::test::TScopedSet<bool> FUpdateRings{
      GlobalMolParams().DoUpdateRingsAfterConjugatedAromaDetection};
};

// 1,6-Methano[10]annulene: perimeter carbons 1..10 with alternating double bonds, the CH2
// bridge 11 on carbons 1 and 6. With BridgeFirst the bridge is atom 1 and the perimeter
// atoms 2..11.
std::unique_ptr<TMolecule> Methanoannulene(bool BridgeFirst) {
  std::vector<TPAtom> atoms = Carbons(11, 1);
  const int32_t shift = BridgeFirst ? 1 : 0;
  auto n = [&](int32_t k) { return std::to_string(k + shift); };
  const int32_t bridge = BridgeFirst ? 1 : 11;
  atoms[size_t(bridge - 1)] = {u"C", 2};
  atoms[size_t(shift)] = {u"C"};     // perimeter carbon 1
  atoms[size_t(5 + shift)] = {u"C"}; // perimeter carbon 6
  std::string bonds;
  for (int32_t k = 1; k <= 10; ++k)
    bonds += n(k) + (k % 2 ? "=" : "-") + n(k % 10 + 1) + " ";
  bonds += std::to_string(bridge) + "-" + n(1) + " " + std::to_string(bridge) + "-" + n(6);
  return BuildMol(atoms, bonds);
}

TEST_F(AromaDetector, MethanoannuleneHasAnAromaticPerimeter) {
  for (bool bridgeFirst : {false, true}) {
    SCOPED_TRACE(bridgeFirst);
    auto off = Methanoannulene(bridgeFirst);
    off->Research();
    EXPECT_EQ(AromaticBondCount(*off), 0);

    GlobalMolParams().DoDetectAromaOnConjugatedAtoms = true;
    auto on = Methanoannulene(bridgeFirst);
    on->Research();
    EXPECT_EQ(AromaticBondCount(*on), 10);
    const int32_t bridge = bridgeFirst ? 1 : 11;
    for (const TNeighbour& e : on->AtomPtr(bridge - 1)->NB) EXPECT_FALSE(e.Aroma);
    GlobalMolParams().DoDetectAromaOnConjugatedAtoms = false;
  }
}

TEST_F(AromaDetector, RunChangesOnlyAromaticFlags) {
  auto m = Methanoannulene(true);
  m->Research();
  // A gap in a neighbour table and marks that a delete-and-add would move.
  m->DeleteBond(2, 3);
  m->SetBond(2, 3, bcRingDouble, true);
  for (int32_t i = 1; i <= m->AtomsCount(); ++i)
    for (int32_t k = 0; k < MaxAtomMarks; ++k) m->AtomPtr(i - 1)->Reserved[size_t(k)] = i * 100 + k;
  std::vector<TNeighbours> before;
  std::vector<TAtomMarks> marks;
  for (TAtom* a : *m) {
    before.push_back(a->NB);
    marks.push_back(a->Reserved);
  }
  const int32_t rings = m->Rings->Count();
  TAromaDetector(m.get()).Run();
  EXPECT_EQ(AromaticBondCount(*m), 10);
  EXPECT_EQ(m->Rings->Count(), rings);
  for (int32_t i = 0; i < m->AtomsCount(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(m->AtomPtr(i)->Reserved, marks[size_t(i)]);
    for (int32_t s = 0; s < MaxNeighbours; ++s) {
      EXPECT_EQ(m->AtomPtr(i)->NB[size_t(s)].N, before[size_t(i)][size_t(s)].N);
      EXPECT_EQ(m->AtomPtr(i)->NB[size_t(s)].Conn, before[size_t(i)][size_t(s)].Conn);
    }
  }
}

TEST_F(AromaDetector, AddsTheRingWhenAsked) {
  GlobalMolParams().DoDetectAromaOnConjugatedAtoms = true;
  GlobalMolParams().DoUpdateRingsAfterConjugatedAromaDetection = true;
  auto m = Methanoannulene(false);
  m->Research();
  TRing* ten = nullptr;
  for (TRing* r : *m->Rings)
    if (r->Size == 10) ten = r;
  ASSERT_NE(ten, nullptr);
  EXPECT_TRUE(ten->Aroma);
  EXPECT_FALSE(ten->HasAtom(11));
}

TEST_F(AromaDetector, ThreeCarbonSystemStaysEmpty) {
  // Cyclohexene numbered from a CH2 next to the double bond: the system grown from atom 1
  // holds atoms 1, 2 and 3 only.
  std::vector<TPAtom> atoms = Carbons(6, 2);
  atoms[1] = atoms[2] = {u"C", 1};
  auto m = BuildMol(atoms, "1-2 2=3 3-4 4-5 5-6 6-1");
  m->Research();
  TAromaDetector(m.get()).Run();
  EXPECT_EQ(AromaticBondCount(*m), 0);
}

} // namespace
