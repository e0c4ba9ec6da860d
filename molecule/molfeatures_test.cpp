/*
 * Checks the feature tests on molecules of one to four atoms, mostly by asking before and after a
 * single property is changed. The first case follows a strict order, since the accessor-based
 * tests create the collections whose absence is checked just before. The valence case balances
 * bonds and hydrogens against a user valence, and the scan case writes bond codes straight into
 * neighbour slots. The last case makes sure that moving coordinates creates no collection.
 */
#include <gtest/gtest.h>

#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molhydro.h"

namespace {

class MolFeaturesTest : public testing::Test {
protected:
  // Runs once before the first test, so the element data is ready for all of them.
  static void SetUpTestSuite() { InitElements(); }
};

} // namespace

TEST_F(MolFeaturesTest, CollectionTestsCreateOnlyThroughTheAccessor) {
  auto m = MakeMol({u"C "}, {});
  EXPECT_FALSE(m->HasMarkushBonds());
  EXPECT_FALSE(m->HasSpecialBonds());
  EXPECT_FALSE(m->HasMonomers());
  EXPECT_FALSE(m->HasDistribCharge());
  // The four tests above must not have created anything; the OrNil getters look without creating.
  EXPECT_EQ(m->SpecialBondsOrNil(), nullptr);
  EXPECT_EQ(m->DistrChargesOrNil(), nullptr);
  EXPECT_FALSE(m->HasDelocalizedBonds());
  ASSERT_NE(m->SpecialBondsOrNil(), nullptr);
  EXPECT_EQ(m->SpecialBondsOrNil()->Count(), 0);
  // With no charge entry the call goes through both accessors, so the charge collection exists
  // afterwards.
  EXPECT_FALSE(m->HasDelocalization());
  EXPECT_NE(m->DistrChargesOrNil(), nullptr);

  auto* b = new TMolDataSpecialBond();
  b->SetFerrocene1(true);
  m->SpecialBonds()->Insert(b);
  EXPECT_TRUE(m->HasSpecialBonds());
  EXPECT_TRUE(m->HasDelocalizedBonds());
  EXPECT_TRUE(m->HasDelocalization());

  auto* c = new TMolDataDistrCharge(0, 0);
  m->DistrCharges()->Insert(c);
  EXPECT_FALSE(m->HasDistribCharge());
  // The collection holds this same object, so a change made through c is seen by the next scan.
  c->Charge = -1;
  EXPECT_TRUE(m->HasDistribCharge());
}

TEST_F(MolFeaturesTest, UserValenceAllowedAndMatching) {
  // Carbon with user valence 4: three single bonds and one hydrogen make 4.
  auto m = MakeMol({u"C ", u"C ", u"C ", u"C "}, {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}});
  EXPECT_FALSE(m->HasUserValence());
  m->SetAtomUserValence(1, 4);
  m->SetNh(1, 1);
  EXPECT_FALSE(m->HasUserValence());
  m->SetNh(1, 0); // computed valence 3
  EXPECT_TRUE(m->HasUserValence());
  m->SetAtomUserValence(1, 5); // not listed for carbon
  // Three bonds and two hydrogens make 5, equal to the user valence, so only the missing listing
  // can give true.
  m->SetNh(1, 2);
  EXPECT_TRUE(m->HasUserValence());

  // Any user valence of iron is allowed; only the computed valence counts.
  auto fe = MakeMol({u"FE", u"C "}, {{1, 2, 5}});
  fe->SetAtomUserValence(1, 7);
  // One single bond and six hydrogens make 7.
  fe->SetNh(1, 6);
  EXPECT_FALSE(fe->HasUserValence());
  fe->SetNh(1, 0);
  EXPECT_TRUE(fe->HasUserValence());
}

TEST_F(MolFeaturesTest, BondAndAtomScans) {
  auto m = MakeMol({u"C ", u"C "}, {{1, 2, 5}});
  EXPECT_FALSE(m->HasQueryOptions());
  EXPECT_FALSE(m->HasSpecialStereoBond8());
  EXPECT_FALSE(m->HasSpecialCoordBond8());
  EXPECT_FALSE(m->HasSpecialAromaBond8());
  EXPECT_FALSE(m->HasQuadroBond());
  EXPECT_FALSE(m->HasEmptyAtoms());
  EXPECT_FALSE(m->HasUserIsotopes());
  EXPECT_FALSE(m->HasRadCharge());
  struct Row {
    int32_t Code;
    // The pointer type is const, so the non-const HasQueryOptions cannot be a row and is checked
    // after the loop.
    bool (TMolecule::*Test)() const;
  };
  const Row rows[] = {
      {85, &TMolecule::HasSpecialStereoBond8},  {105, &TMolecule::HasSpecialStereoBond8},
      {115, &TMolecule::HasSpecialStereoBond8}, {125, &TMolecule::HasSpecialCoordBond8},
      {175, &TMolecule::HasSpecialCoordBond8},  {4, &TMolecule::HasSpecialAromaBond8},
      {191, &TMolecule::HasQuadroBond}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Code);
    auto b = MakeMol({u"C ", u"C "}, {});
    // The fourth slot is used while the first three stay empty, which shows that the scan does not
    // stop at a gap.
    b->AtomPtr(0)->NB[3] = {2, r.Code, false};
    EXPECT_TRUE((b.get()->*r.Test)());
    // An empty entry carrying the code counts for nothing.
    b->AtomPtr(0)->NB[3].N = 0;
    b->AtomPtr(0)->NB[3].Conn = 0;
    EXPECT_FALSE((b.get()->*r.Test)());
  }
  m->SetBond(1, 2, -2, true);
  EXPECT_TRUE(m->HasQueryOptions());

  m->SetName(2, u" ");
  EXPECT_TRUE(m->HasEmptyAtoms());
  m->SetAtomIsotope(1, 13);
  EXPECT_TRUE(m->HasUserIsotopes());
  m->ClearUserIsotopes();
  EXPECT_FALSE(m->HasUserIsotopes());
  m->AtomPtr(0)->RadicalType = 2;
  EXPECT_TRUE(m->HasRadCharge());
}

TEST_F(MolFeaturesTest, AddDataCoordinatesMoveOnlyWhatExists) {
  auto m = MakeMol({u"C "}, {});
  m->ShiftAddDataCoords(1, 2, 3);
  m->ScaleAddDataCoords(2, 2, 2, 1, 1, 1);
  EXPECT_EQ(m->MonomersOrNil(), nullptr);
  EXPECT_EQ(m->SpecialBondsOrNil(), nullptr);
  EXPECT_EQ(m->DistrChargesOrNil(), nullptr);

  auto* c = new TMolDataDistrCharge(0, 0);
  c->X = 1;
  c->Y = 2;
  c->Z = 3;
  m->DistrCharges()->Insert(c);
  // A different shift on each axis would expose swapped coordinates.
  m->ShiftAddDataCoords(10, 20, 30);
  EXPECT_FLOAT_EQ(c->X, 11);
  EXPECT_FLOAT_EQ(c->Y, 22);
  EXPECT_FLOAT_EQ(c->Z, 33);
  EXPECT_EQ(m->SpecialBondsOrNil(), nullptr);
}
