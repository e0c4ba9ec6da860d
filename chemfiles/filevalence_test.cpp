#include "chemfiles/filevalence.h"

#include <gtest/gtest.h>

#include "chemfiles/molwrite_testutil.h"
#include "chemfiles/sdfmol.h"
#include "molecule/moleculs.h"

namespace {

class FileValence : public TMolWriteTest {
protected:
  // A carbon (1) bonded to a carbon (2) by Code, with the hydrogens given.
  static std::unique_ptr<TMolecule> Pair(int32_t Code, int32_t NH1, int32_t NH2 = 3) {
    auto m = std::make_unique<TMolecule>();
    m->AddAtom(u"C")->nH = static_cast<uint8_t>(NH1);
    m->AddAtom(u"C")->nH = static_cast<uint8_t>(NH2);
    m->SetBond(1, 2, Code, true);
    return m;
  }
};

TEST_F(FileValence, TheFieldStatesBondsAndHydrogens) {
  // One bond and one hydrogen where the rules give three: total valence 2.
  auto m = Pair(bcSingle, 1);
  EXPECT_EQ(ValenceFieldOf(*m->AtomPtr(0), m.get(), u"C"), 2);
  EXPECT_EQ(ValenceFieldOf(*m->AtomPtr(1), m.get(), u"C"), -1) << "the rules give CH3 back";
  EXPECT_EQ(ValenceFieldOf(*m->AtomPtr(0), m.get(), u"R"), -1) << "no element, no field";
  EXPECT_EQ(m->AtomPtr(0)->nH, 1) << "the atom is left as it was";
}

TEST_F(FileValence, QueryBondsOfOpenOrderGetNoField) {
  // Types 5 to 8 name no order, so bonds and hydrogens make no total; the query's double
  // bond that is not aromatic and its chain single bond have orders.
  struct Case {
    int32_t Code, Field;
  } cases[] = {{-1, -1}, {-2, -1}, {-3, -1}, {-4, -1}, {-5, -1}, {-6, 3}, {-7, 2}, {bcSingle, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    auto m = Pair(c.Code, 1);
    EXPECT_EQ(ValenceFieldOf(*m->AtomPtr(0), m.get(), u"C"), c.Field);
  }
}

TEST_F(FileValence, WhatIsWrittenReadsBack) {
  // Each hydrogen count of a carbon with one bond: the field written, applied to the atom
  // the rules left, gives the count back.
  for (int32_t nh = 0; nh <= 4; ++nh) {
    SCOPED_TRACE(nh);
    auto m = Pair(bcSingle, nh);
    const int32_t field = ValenceFieldOf(*m->AtomPtr(0), m.get(), u"C");
    EXPECT_EQ(field >= 0, nh != 3);
    ApplyValenceField(*m->AtomPtr(0), m.get(), field);
    EXPECT_EQ(m->AtomPtr(0)->nH, nh);
  }
  // A metal's field is its user valence: iron(III) chloride's iron alone.
  auto fe = std::make_unique<TMolecule>();
  fe->AddAtom(u"FE")->nH = 0;
  ApplyValenceField(*fe->AtomPtr(0), fe.get(), 3);
  EXPECT_EQ(fe->AtomPtr(0)->Valence, 4);
  EXPECT_EQ(ValenceFieldOf(*fe->AtomPtr(0), fe.get(), u"Fe"), 3);
}

TEST_F(FileValence, HydrogensTheRulesWouldChangeGoToZZILines) {
  auto m = Pair(bcSingle, 2);
  EXPECT_TRUE(AtomNHOrChargeDiffers(*m->AtomPtr(0), m.get()));
  EXPECT_FALSE(AtomNHOrChargeDiffers(*m->AtomPtr(1), m.get()));
  EXPECT_EQ(m->AtomPtr(0)->nH, 2);
}

} // namespace
