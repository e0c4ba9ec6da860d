/*
 * Checks how molecules are compared, from matching that ignores atom order to record-by-record
 * equality. Most tests build small molecules, call a comparison and then read what it left behind:
 * the verdict, the partner numbers in atom mark 6, the search options and the work charged to a
 * budget. Atom numbers start at 1, so slot 0 of a map stays unused and a 0 mark means no partner.
 * The marks belong to the molecules and are rewritten by a later match, so they have to be read
 * before the next comparison.
 */
#include <gtest/gtest.h>

#include "core/crc32.h"
#include "core/workbudget.h"
#include "core/workbudget_testutil.h"
#include "molecule/elements.h"
#include "molecule/molchem_testutil.h"
#include "molecule/molsrch_opt.h"
#include "platform/testsupport/scopedset.h"

// Named, so that the using-directive ends with this file and not in the sources batched after it.
namespace molequaltest {

using namespace molchem;

class MolEqual : public testing::Test {
protected:
  // Runs once before the suite's first test, and only for tests declared with TEST_F on this
  // fixture; a plain TEST would not get the elements set up.
  static void SetUpTestSuite() { InitElements(); }
};

// The same molecule with its atoms in reverse order.
std::unique_ptr<TMolecule> Reversed(const TMolecule& M) {
  auto r = TMolecule::MakeCopy(&M);
  TDynInt32Array old2new(size_t(M.AtomsCount()) + 1, 0);
  // With three atoms this gives 1 to 3, 2 to 2 and 3 to 1.
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) old2new[i] = M.AtomsCount() + 1 - i;
  EXPECT_TRUE(r->RenumAtomsEx(old2new));
  return r;
}

// Mark 6 is a bijection between the atoms, the same read from either side, that keeps
// every bond.
void ExpectBondPreservingMap(TMolecule& A, TMolecule& B) {
  // A failed ASSERT leaves only this helper, not the test that called it. The range checks below
  // must come before j is used as an atom number of B.
  ASSERT_EQ(A.AtomsCount(), B.AtomsCount());
  for (int32_t i = 1; i <= A.AtomsCount(); ++i) {
    const int32_t j = A.GetAtomMark(i, AtomMapMark);
    ASSERT_GE(j, 1);
    ASSERT_LE(j, B.AtomsCount());
    // The mark read back also rules out two atoms of A sharing one partner, because B's atom j can
    // name only one of them.
    EXPECT_EQ(B.GetAtomMark(j, AtomMapMark), i);
    EXPECT_EQ(A.GetName(i), B.GetName(j));
    // Only A's bonds are looked up in B, so an extra bond in B would pass here. Callers cover that
    // by running the check again with the molecules swapped.
    for (int32_t k = 1; k <= A.AtomsCount(); ++k)
      if (A.IsConnected(i, k)) {
        EXPECT_TRUE(B.IsConnected(j, A.GetAtomMark(k, AtomMapMark)));
      }
  }
}

TEST_F(MolEqual, IsomorphicMoleculesInTwoAtomOrders) {
  const struct {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
  } rows[] = {{"ethanol", Ethanol()}, {"caffeine", Caffeine()}, {"naphthalene", Naphthalene()}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    auto other = Perceived(Reversed(*r.Mol));
    // ASSERT, because the marks read next mean something only after a match.
    ASSERT_TRUE(r.Mol->Equal(other.get(), false));
    ExpectBondPreservingMap(*r.Mol, *other);
    EXPECT_TRUE(other->Equal(r.Mol.get(), false));
    ExpectBondPreservingMap(*other, *r.Mol);
  }
}

TEST_F(MolEqual, DifferentMoleculesAreNotEqual) {
  // The number after an element is its hydrogen count. The ether is C2H6O like ethanol, and both
  // butanes are C4H10, so only the bonding tells these pairs apart.
  auto ether = BuildMol({{u"C", 3}, {u"O"}, {u"C", 3}}, "1-2 2-3");
  auto butane = BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 2}, {u"C", 3}}, "1-2 2-3 3-4");
  auto isobutane = BuildMol({{u"C", 3}, {u"C", 1}, {u"C", 3}, {u"C", 3}}, "1-2 2-3 2-4");
  EXPECT_FALSE(Ethanol()->Equal(ether.get(), false));
  EXPECT_FALSE(butane->Equal(isobutane.get(), false));
  EXPECT_FALSE(isobutane->Equal(butane.get(), false));
  // Same formula, so the matcher itself decides.
  {
    plat::test::TScopedSet matcherOnly(GlobalMolParams().UseBruttoChecking, false);
    EXPECT_FALSE(butane->Equal(isobutane.get(), false));
    EXPECT_FALSE(Ethanol()->Equal(ether.get(), false));
  }
  EXPECT_FALSE(Benzene()->Equal(Toluene().get(), false));
}

TEST_F(MolEqual, StoredBruttoTextDoesNotDecide) {
  auto a = Benzene(), b = Benzene();
  a->CalcAdvanceBrutto();
  // This text is wrong for benzene on purpose. Equal has to ignore it in both directions, and the
  // last two checks show that it does not rewrite either molecule's text.
  b->Brutto = u"C5H5";
  EXPECT_TRUE(a->Equal(b.get(), false));
  EXPECT_TRUE(b->Equal(a.get(), false));
  EXPECT_EQ(a->Brutto, u"0066C1a2");
  EXPECT_EQ(b->Brutto, u"C5H5");
}

TEST_F(MolEqual, MarkushBondsNeedPartners) {
  auto a = MarkushChlorobenzene(), b = Perceived(Reversed(*MarkushChlorobenzene()));
  auto noBond = Benzene();
  // The chlorine is added without a bond of any sort, so noBond holds the ring and the halogen
  // with nothing to tie them together.
  noBond->AddAtom(u"Cl")->nH = 0;
  noBond = Perceived(std::move(noBond));
  ASSERT_TRUE(a->Equal(b.get(), false));
  EXPECT_EQ(a->GetAtomMark(7, AtomMapMark), 1); // the chlorine, last here and first there
  EXPECT_FALSE(noBond->Equal(a.get(), false));
  EXPECT_FALSE(MarkushChlorobenzene(true)->Equal(a.get(), false));
}

TEST_F(MolEqual, SymmetricalAtoms) {
  auto propane = BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 3}}, "1-2 2-3");
  auto toluene = Toluene(); // 1 methyl, 2 ipso, 3 and 7 ortho, 4 and 6 meta, 5 para
  // The last two rows use atom numbers outside propane's 1 to 3, which give false and not an
  // error.
  const struct {
    TMolecule* Mol;
    int32_t N1, N2;
    bool Symmetrical;
  } rows[] = {
      {propane.get(), 1, 3, true},  {propane.get(), 1, 2, false}, {toluene.get(), 3, 7, true},
      {toluene.get(), 4, 6, true},  {toluene.get(), 3, 4, false}, {toluene.get(), 5, 3, false},
      {propane.get(), 1, 4, false}, {propane.get(), 0, 1, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.N1 << " " << r.N2);
    EXPECT_EQ(r.Mol->IsSymmetricalAtoms(r.N1, r.N2), r.Symmetrical);
  }
}

TEST_F(MolEqual, ExplicitAndImplicitHydrogen) {
  auto noSepH = TMolSearchOptions::CreateDefault();
  noSepH->SetUseSepHWhenSearch(false);
  auto explicitH = BuildMol({{u"C", 3}, {u"O"}, {u"H"}}, "1-2 2-3");
  auto implicitH = Methanol();
  auto otherOrder = BuildMol({{u"H"}, {u"O"}, {u"C", 3}}, "1-2 2-3");
  // The molecules keep the pointer itself, as the SearchOptions check below shows, so the options
  // object has to outlive their use of it.
  for (TMolecule* m : {explicitH.get(), implicitH.get(), otherOrder.get()})
    m->SetSearchOptions(noSepH.get());
  EXPECT_TRUE(explicitH->Equal(implicitH.get(), false));
  EXPECT_EQ(explicitH->GetAtomMark(3, AtomMapMark), 0); // no hydrogen atom to map to
  // The second match overwrites the marks of the first: atom 3 had 0 and now points to the
  // hydrogen, which is atom 1 of the other order.
  ASSERT_TRUE(explicitH->Equal(otherOrder.get(), false));
  EXPECT_EQ(explicitH->GetAtomMark(3, AtomMapMark), 1);
  EXPECT_EQ(otherOrder->GetAtomMark(1, AtomMapMark), 3);
  EXPECT_EQ(explicitH->SearchOptions(), noSepH.get());
  EXPECT_FALSE(noSepH->UseSepHWhenSearch());

  // Counted as atoms, the explicit hydrogen makes the molecules differ.
  auto sepH = TMolSearchOptions::CreateDefault();
  sepH->SetUseSepHWhenSearch(true);
  explicitH->SetSearchOptions(sepH.get());
  implicitH->SetSearchOptions(sepH.get());
  EXPECT_FALSE(explicitH->Equal(implicitH.get(), false));
}

TEST_F(MolEqual, NilAndEmptyMolecules) {
  auto m = Methanol();
  TMolecule e1, e2;
  // Two null molecules count as equal, and so do two empty ones; null against a real molecule is
  // unequal from either side.
  EXPECT_TRUE(TMolecule::ExactEqualMols(nullptr, nullptr, 0));
  EXPECT_FALSE(TMolecule::ExactEqualMols(m.get(), nullptr, 0));
  EXPECT_FALSE(TMolecule::ExactEqualMols(nullptr, m.get(), 0));
  EXPECT_FALSE(m->Equal(nullptr, false));
  EXPECT_FALSE(m->EqualPrim(nullptr, false, TCallBudget()));
  EXPECT_FALSE(m->StereoExactEqual(nullptr));
  EXPECT_TRUE(e1.Equal(&e2, false));
  EXPECT_FALSE(e1.Equal(m.get(), false));
  EXPECT_TRUE(TMolecule::GetAtomMaps(nullptr, m.get()).empty());
  EXPECT_FALSE(m->CopyDataFrom(nullptr));
}

TEST_F(MolEqual, GetAtomMapsKeepsPartnersInRange) {
  auto a = Methanol(), b = Methanol();
  a->SetAtomMark(1, AtomMapMark, 2);
  // Methanol has two atoms here, so a partner of 7 is out of range and comes back as 0, while the
  // valid 2 is kept.
  a->SetAtomMark(2, AtomMapMark, 7);
  EXPECT_EQ(TMolecule::GetAtomMaps(a.get(), b.get()), (TDynInt32Array{0, 2, 0}));
  // The result is sized by the first molecule, so without a second one it still has three slots,
  // all 0.
  EXPECT_EQ(TMolecule::GetAtomMaps(a.get(), nullptr), (TDynInt32Array{0, 0, 0}));
}

TEST_F(MolEqual, ExactEqualOfAtomRecords) {
  TAtom a, b;
  CreateAtom(a, u"C", 2);
  CreateAtom(b, u"C", 2);
  a.NB[0] = {2, 5, false};
  a.NB[1] = {3, 6, false};
  b.NB[0] = {3, 6, false};
  // The bonds sit in slots 0 and 3 with a gap between them, so neither slot position nor packing
  // may matter.
  b.NB[3] = {2, 5, false};
  EXPECT_TRUE(TMolecule::AtomsExactEqual(&a, &b, 0)); // entry order does not matter
  b.NB[0].N = 4;                                        // bonded to another atom, same kinds
  EXPECT_FALSE(TMolecule::AtomsExactEqual(&a, &b, 0));
  EXPECT_TRUE(TMolecule::AtomsExactEqual(&a, &b, mef_DontCheckNumsInConns));
  EXPECT_TRUE(TMolecule::AtomsExactEqual(&a, &b, mef_DontCheckNeighs));
  b.nH = 3;
  EXPECT_FALSE(TMolecule::AtomsExactEqual(&a, &b, mef_DontCheckNumsInConns));
  // Skipping the neighbours also skips the hydrogen count: 2 against 3 passes here but fails under
  // mef_DontCheckNumsInConns just above.
  EXPECT_TRUE(TMolecule::AtomsExactEqual(&a, &b, mef_DontCheckNeighs));
  b.Charge = 1;
  EXPECT_FALSE(TMolecule::AtomsExactEqual(&a, &b, mef_DontCheckNeighs));
  EXPECT_TRUE(TMolecule::AtomsExactEqual(&a, &b, mef_DontCheckNeighs | mef_DontCheckCharge));
  b.AtomLabel = u"x";
  // Labels are compared only on request, whereas charges are compared unless a flag turns that
  // off.
  EXPECT_TRUE(TMolecule::AtomsExactEqual(&a, &b, mef_DontCheckNeighs | mef_DontCheckCharge));
  EXPECT_FALSE(TMolecule::AtomsExactEqual(
      &a, &b, mef_DontCheckNeighs | mef_DontCheckCharge | mef_CheckLabels));
}

TEST_F(MolEqual, BondCodesCompared) {
  // Codes 9 and 99, like 8 and 98, match even with stereo checked. Codes 15 and 5 match only
  // without that flag, while 8 against 9 and 6 against 2 differ even with no flags.
  const struct {
    int32_t C1, C2;
    TMoleculeExactEqualFlags Flags;
    bool Equal;
  } rows[] = {
      {9, 99, mef_CheckStereo, true},  {99, 9, mef_CheckStereo, true},
      {8, 98, mef_CheckStereo, true},  {8, 9, mef_CheckStereo, false},
      {8, 9, 0, false},                {98, 99, mef_CheckStereo, false},
      {15, 5, 0, true},                {15, 5, mef_CheckStereo, false},
      {6, 2, 0, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.C1 << " " << r.C2);
    TAtom a, b;
    CreateAtom(a, u"C", 0);
    CreateAtom(b, u"C", 0);
    a.NB[0] = {2, r.C1, false};
    b.NB[0] = {2, r.C2, false};
    EXPECT_EQ(TMolecule::AtomsExactEqual(&a, &b, r.Flags), r.Equal);
  }
}

TEST_F(MolEqual, RealCoordinateTolerance) {
  // The order of the arguments matters: 0.0000005 against 0 passes, but 0 against 0.0000005 fails.
  const struct {
    float A1, A2;
    bool Equal;
  } rows[] = {
      {1.0f, 1.0f, true},
      {1.0000005f, 1.0f, true},
      {0.0000005f, 0.0f, true},  // absolute next to 0
      {0.0f, 0.0000005f, false}, // relative to A2's value
      {1.00001f, 1.0f, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.A1 << " " << r.A2);
    TAtom a, b;
    CreateAtom(a, u"C", 0);
    CreateAtom(b, u"C", 0);
    a.HasRealCoord = b.HasRealCoord = true;
    a.Zr = r.A1;
    b.Zr = r.A2;
    EXPECT_EQ(TMolecule::AtomsExactEqual(&a, &b, mef_CheckCoords), r.Equal);
    // Without mef_CheckCoords the coordinates play no part, so even the rows that differ are
    // equal.
    EXPECT_TRUE(TMolecule::AtomsExactEqual(&a, &b, 0));
  }
  TAtom a, b;
  CreateAtom(a, u"C", 0);
  CreateAtom(b, u"C", 0);
  // Neither atom is flagged as having real coordinates here, and a difference in the drawing X
  // alone is enough to fail.
  b.X = 10;
  EXPECT_FALSE(TMolecule::AtomsExactEqual(&a, &b, mef_CheckCoords));
}

TEST_F(MolEqual, ExactEqualOfMolecules) {
  auto a = Ethanol(), b = Ethanol();
  EXPECT_TRUE(a->ExactEqual(b.get(), true));
  // Atoms are compared number by number, so a renumbered copy fails although Equal accepts such a
  // copy.
  EXPECT_FALSE(a->ExactEqual(Reversed(*b).get(), false));
  b->SetAtomLabel(1, u"a1");
  EXPECT_TRUE(a->CopyDataFrom(b.get()));
  EXPECT_EQ(a->GetAtomLabel(1), u"a1");
  auto c = Methanol();
  c->SetAtomLabel(1, u"zz");
  // The call returns true for a different molecule yet leaves the label alone, so true does not
  // prove that data was copied.
  EXPECT_TRUE(a->CopyDataFrom(c.get()));
  EXPECT_EQ(a->GetAtomLabel(1), u"a1");
}

TEST_F(MolEqual, StereoExactEqualRestoresMarksAndOptions) {
  auto a = Ethanol(), b = Ethanol();
  auto options = TMolSearchOptions::CreateDefault();
  a->SetSearchOptions(options.get());
  // 42 and 7 exceed ethanol's three atoms, so they cannot be mistaken for partners written by the
  // comparison.
  a->SetAtomMark(1, AtomMapMark, 42);
  b->SetAtomMark(3, AtomMapMark, 7);
  EXPECT_TRUE(a->StereoExactEqual(b.get()));
  EXPECT_EQ(a->GetAtomMark(1, AtomMapMark), 42);
  EXPECT_EQ(a->GetAtomMark(2, AtomMapMark), 0);
  EXPECT_EQ(b->GetAtomMark(3, AtomMapMark), 7);
  EXPECT_EQ(a->SearchOptions(), options.get());
  EXPECT_EQ(b->SearchOptions(), nullptr);
  EXPECT_EQ(a->PopSearchOptions(), nullptr); // nothing left on the stack
}

TEST_F(MolEqual, ExactSearchIndex) {
  auto m = Benzene();
  auto options = TMolSearchOptions::CreateDefault();
  m->SetSearchOptions(options.get());
  EXPECT_EQ(m->CalcExactSearchIndex(nullptr, mesiDefault), StringCRC32(u"0066C1a2"));
  EXPECT_EQ(m->SearchOptions(), options.get());
  // An index kind of 7 yields 0, and the caller's options must be back in place on this path too.
  EXPECT_EQ(m->CalcExactSearchIndex(nullptr, 7), 0u);
  EXPECT_EQ(m->SearchOptions(), options.get());
}

// The comparison pays, in the stage of its caller, the atoms of both molecules once for the
// whole (their formulas and preparations) and again for each pair of atoms it tries; each bond
// it maps pays a centre's and a double bond's stereo check of the pair it leads from. One step
// short it gives up unequal, the budget ended. A chain matched from its first atom enters each
// atom once (its pair) and maps each bond once; a copy numbered otherwise is first tried at
// each atom of another kind before the start atom's partner.
TEST_F(MolEqual, TheComparisonPaysEachPairItTries) {
  const auto pair = WorkSteps::PerMatchedPairAtom, stereo = WorkSteps::PerStereoCheckAtom;
  const struct {
    const char* Name;
    std::unique_ptr<TMolecule> Mol, Copy;
    int64_t Atoms, Bonds, TriedBefore; // the chain's, and the copy's atoms tried in vain first
  } rows[] = {
      {"methane", BuildMol({{u"C", 4}}, ""), BuildMol({{u"C", 4}}, ""), 1, 0, 0},
      {"ethanol", Ethanol(), Ethanol(), 3, 2, 0},
      {"propane", BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 3}}, "1-2 2-3"),
       BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 3}}, "1-2 2-3"), 3, 2, 0},
      {"butane", BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 2}, {u"C", 3}}, "1-2 2-3 3-4"),
       BuildMol({{u"C", 3}, {u"C", 2}, {u"C", 2}, {u"C", 3}}, "1-2 2-3 3-4"), 4, 3, 0},
      // Its methyl carbon is tried against the oxygen and the methylene first.
      {"ethanol against its copy numbered from the oxygen", Ethanol(),
       BuildMol({{u"O", 1}, {u"C", 2}, {u"C", 3}}, "1-2 2-3"), 3, 2, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    // Guards the table, since the price below is worked out from its Atoms column.
    ASSERT_EQ(r.Mol->AtomsCount(), r.Atoms);
    const int64_t both = 2 * r.Atoms;
    const int64_t pairs = r.TriedBefore + r.Atoms;
    // For ethanol against itself, both is 6 and pairs is 3, giving 6 * 4 = 24 pair steps and 2 * 6
    // * 2 = 24 stereo steps. Numbered from the oxygen, pairs rises to 5 and the pair steps to 36,
    // with the stereo part unchanged.
    const int64_t price = pair * both * (1 + pairs) + 2 * stereo * both * r.Bonds;
    TWorkBudget enough;
    const TWorkBudget::TStage rings(enough, TWorkKind::Rings);
    EXPECT_TRUE(r.Mol->Equal(r.Copy.get(), false, enough));
    EXPECT_EQ(enough.Used(), price);
    // The stage total equals the whole amount used, so no step was booked under another kind of
    // work.
    EXPECT_EQ(enough.SpentOn(TWorkKind::Rings), price);
    TWorkBudget tight(price - 1);
    EXPECT_FALSE(r.Mol->Equal(r.Copy.get(), false, tight));
    // False from Equal can mean unequal or out of budget; Spent is what tells the two apart.
    EXPECT_TRUE(tight.Spent());
    EXPECT_TRUE(r.Mol->Equal(r.Copy.get(), false)) << "off the search, no budget";
  }
}

} // namespace molequaltest
