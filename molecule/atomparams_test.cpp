#include "molecule/atomparams.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "molecule/mol_datacharges.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molhooks.h"

namespace {

struct TBond {
  int32_t A1, A2, Code;
};

struct TAtomSpec {
  const char16_t* Name;
  int32_t Charge = 0;
};

class AtomParamsTest : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
  void SetUp() override { InitAtomParams(); }
  void TearDown() override { DoneAtomParams(); }

  // Atoms through AddAtom (the filled hook), then the bonds and charges.
  static std::unique_ptr<TMolecule> Build(std::initializer_list<TAtomSpec> Atoms,
                                          std::initializer_list<TBond> Bonds) {
    auto m = std::make_unique<TMolecule>();
    for (const TAtomSpec& a : Atoms) m->AddAtom(a.Name)->Charge = a.Charge;
    for (const TBond& b : Bonds) m->SetBond(b.A1, b.A2, b.Code, true);
    return m;
  }
};

// The calculator asks the molecule through a proxy it holds itself: neither copied nor moved,
// so that it never asks through another calculator's proxy.
static_assert(!std::is_copy_constructible_v<TAtomParamsCalculator> &&
              !std::is_move_constructible_v<TAtomParamsCalculator>);

} // namespace

TEST_F(AtomParamsTest, AddAtomComputesTheHydrogensOfALoneAtom) {
  struct Row {
    const char16_t* Name;
    int32_t nH;
  } rows[] = {{u"C", 4}, {u"N", 3}, {u"O", 2}, {u"S", 2}, {u"CL", 1}, {u"BR", 1}, {u"Cl", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Name, r.Name + std::char_traits<char16_t>::length(r.Name)));
    TMolecule m;
    EXPECT_EQ(m.AddAtom(r.Name)->nH, r.nH);
  }
  DoneAtomParams();
  TMolecule m;
  EXPECT_EQ(m.AddAtom(u"C")->nH, 0); // an empty hook computes nothing
}

TEST_F(AtomParamsTest, TextbookHydrogenCounts) {
  struct Row {
    const char* Molecule;
    std::unique_ptr<TMolecule> M;
    std::vector<int32_t> nH;
  };
  std::vector<Row> rows;
  rows.push_back({"methane", Build({{u"C"}}, {}), {4}});
  rows.push_back({"ethanol", Build({{u"C"}, {u"C"}, {u"O"}}, {{1, 2, 5}, {2, 3, 5}}), {3, 2, 1}});
  rows.push_back({"acetic acid",
                  Build({{u"C"}, {u"C"}, {u"O"}, {u"O"}}, {{1, 2, 5}, {2, 3, 6}, {2, 4, 5}}),
                  {3, 0, 0, 1}});
  rows.push_back({"Kekule benzene",
                  Build({{u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                        {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}}),
                  {1, 1, 1, 1, 1, 1}});
  rows.push_back({"aromatic benzene",
                  Build({{u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                        {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}}),
                  {1, 1, 1, 1, 1, 1}});
  rows.push_back({"pyridine",
                  Build({{u"N"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                        {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}}),
                  {0, 1, 1, 1, 1, 1}});
  // Indole with its N-H ring in Kekule form and the benzene ring aromatic: the fusion
  // carbons (4, 8) have one aromatic bond beside single ring bonds, and no hydrogen.
  rows.push_back({"indole drawn mixed",
                  Build({{u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"N"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                        {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 5}, {5, 6, 5}, {6, 7, 6},
                         {7, 8, 5}, {8, 9, 4}, {9, 1, 4}, {8, 4, 5}}),
                  {1, 1, 1, 0, 1, 1, 1, 0, 1}});
  // Open paths: the ring's carbons aromatic, the bonds to its B or N single (as Open Babel
  // writes some such rings): the path's ends get the hydrogen of the ring they close.
  rows.push_back({"pyrrole, an open path",
                  Build({{u"N"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                        {{1, 2, 1}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 1, 1}}),
                  {1, 1, 1, 1, 1}});
  rows.push_back({"1,2-azaborine, an open path",
                  Build({{u"B"}, {u"N"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                        {{1, 2, 1}, {2, 3, 1}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 1}}),
                  {1, 1, 1, 1, 1, 1}});
  // An aromatic bond off a chain closes no ring: the end keeps the single bond's count.
  rows.push_back({"an aromatic bond in a chain",
                  Build({{u"C"}, {u"C"}, {u"C"}}, {{1, 2, 1}, {2, 3, 4}}), {3, 2, 3}});
  rows.push_back({"ammonium", Build({{u"N", 1}}, {}), {4}});
  rows.push_back({"hydroxide", Build({{u"O", -1}}, {}), {1}});
  rows.push_back({"hydrogen sulfide", Build({{u"S"}}, {}), {2}});
  rows.push_back({"DMSO", Build({{u"C"}, {u"S"}, {u"O"}, {u"C"}}, {{1, 2, 5}, {2, 3, 6}, {2, 4, 5}}),
                  {3, 0, 0, 3}});
  rows.push_back({"sulfuric acid",
                  Build({{u"S"}, {u"O"}, {u"O"}, {u"O"}, {u"O"}},
                        {{1, 2, 6}, {1, 3, 6}, {1, 4, 5}, {1, 5, 5}}),
                  {0, 0, 0, 1, 1}});
  rows.push_back({"phosphine", Build({{u"P"}}, {}), {3}});
  rows.push_back({"phosphorus pentachloride",
                  Build({{u"P"}, {u"CL"}, {u"CL"}, {u"CL"}, {u"CL"}, {u"CL"}},
                        {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}, {1, 5, 5}, {1, 6, 5}}),
                  {0, 0, 0, 0, 0, 0}});
  rows.push_back({"silane", Build({{u"SI"}}, {}), {4}});
  rows.push_back({"borane", Build({{u"B"}}, {}), {3}});
  for (Row& r : rows) {
    SCOPED_TRACE(r.Molecule);
    ASSERT_EQ(r.M->AtomsCount(), int32_t(r.nH.size()));
    for (int32_t i = 0; i < r.M->AtomsCount(); ++i) {
      SCOPED_TRACE(i + 1);
      TAtom* a = r.M->AtomPtr(i);
      const int32_t charge = a->Charge;
      EXPECT_TRUE(CalcAtomParamsFixedCharge(a, r.M.get()));
      EXPECT_EQ(a->nH, r.nH[i]);
      EXPECT_EQ(a->Charge, charge);
      // With its charge free an ion would be computed as the neutral atom.
      if (charge == 0) {
        EXPECT_EQ(ImplicitHCountOnCopy(a, r.M.get()), r.nH[i]);
      }
      EXPECT_TRUE(AtomNHMatchesCalc(a, r.M.get()));
    }
  }
}

// Aromatic P and As of three connections are counted as the pyrrole-type nitrogen is: two
// aromatic bonds and a single one leave no hydrogen (1-methylphosphole is C5H7P).
TEST_F(AtomParamsTest, AromaticPnictogensOfThreeConnectionsGetNoHydrogen) {
  for (const char16_t* centre : {u"N", u"P", u"AS"}) {
    SCOPED_TRACE(centre[0] == u'N' ? "N" : centre[0] == u'P' ? "P" : "As");
    auto m = Build({{centre}, {u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                   {{1, 2, 5}, {1, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}});
    for (int32_t i = 1; i <= m->AtomsCount(); ++i) CalcAtomParamsFixedCharge(m->AtomPtr(i - 1), m.get());
    EXPECT_EQ(m->GetNH(1), 0);
    EXPECT_EQ(m->GetNH(2), 3);
    for (int32_t i = 3; i <= 6; ++i) EXPECT_EQ(m->GetNH(i), 1) << i;
  }
  // Two connections (arsinine's arsenic, 1H-phosphole drawn without its hydrogen): as before.
  auto arsinine = Build({{u"AS"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                        {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}});
  CalcAtomParamsFixedCharge(arsinine->AtomPtr(0), arsinine.get());
  EXPECT_EQ(arsinine->GetNH(1), 0);
}

// An aromatic anion of C, Si or Sb, or a three-connected cation of O, S, Se or Te, gives its
// five-membered ring the lone pair; a carbocation (tropylium) or an uncharged boron
// (borepin) its empty orbital. Either way its aromatic bonds count as single and it keeps
// the hydrogens that leaves (cyclopentadienide is C5H5-, silolide C4H5Si-, 1-methylsilolide
// C5H7Si-, 1-methylthiophenium C5H7S+, the tropylium carbon CH+, borepin's BH).
TEST_F(AtomParamsTest, AromaticRingIonsTakeNoDoubleBond) {
  struct Case {
    const char16_t* Centre;
    int32_t Charge;
    bool Methyl;
    int32_t NH; // the centre's
    TRingIon Kind;
  } cases[] = {
      {u"C", -1, false, 1, TRingIon::Donor},  {u"C", -1, true, 0, TRingIon::Donor},
      {u"SI", -1, false, 1, TRingIon::Donor}, {u"SI", -1, true, 0, TRingIon::Donor},
      {u"GE", -1, true, 0, TRingIon::Donor},  {u"SB", -1, false, 0, TRingIon::Donor},
      {u"SB", -1, true, 0, TRingIon::Donor},  {u"S", 1, true, 0, TRingIon::Donor},
      {u"SE", 1, true, 0, TRingIon::Donor},   {u"TE", 1, true, 0, TRingIon::Donor},
      {u"O", 1, true, 0, TRingIon::Donor},    {u"C", 1, false, 1, TRingIon::Acceptor},
      {u"C", 1, true, 0, TRingIon::Acceptor}, {u"B", 0, false, 1, TRingIon::Acceptor},
      {u"B", 0, true, 0, TRingIon::Acceptor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.Centre, c.Centre + 2) << c.Charge
                                    << c.Methyl);
    auto m = Build({{c.Centre}, {u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                   {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 1, 4}});
    if (c.Methyl) m->SetBond(1, 6, bcSingle, true);
    m->AtomPtr(0)->Charge = c.Charge;
    const int32_t atoms = c.Methyl ? 6 : 5;
    // As the file reader does: the low valence of germanium first (germolide).
    SetSnPbLowValence(m->AtomPtr(0), m.get());
    for (int32_t i = 1; i <= atoms; ++i) CalcAtomParamsFixedCharge(m->AtomPtr(i - 1), m.get());
    EXPECT_EQ(AromaticRingIon(m->AtomPtr(0)), c.Kind);
    EXPECT_EQ(m->GetNH(1), c.NH);
    for (int32_t i = 2; i <= 5; ++i) EXPECT_EQ(m->GetNH(i), 1) << i;
  }
  // Two-connected chalcogen cations (selenopyrylium), neutral carbon and an atom with a
  // double bond beside its aromatic bonds are not such ions.
  auto pyrylium = Build({{u"SE"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"O"}},
                        {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}});
  pyrylium->AtomPtr(0)->Charge = 1;
  EXPECT_EQ(AromaticRingIon(pyrylium->AtomPtr(0)), TRingIon::None);
  EXPECT_EQ(AromaticRingIon(pyrylium->AtomPtr(1)), TRingIon::None);
  pyrylium->AtomPtr(2)->Charge = 1;
  EXPECT_EQ(AromaticRingIon(pyrylium->AtomPtr(2)), TRingIon::Acceptor);
  pyrylium->SetBond(3, 7, bcDouble, true);
  EXPECT_EQ(AromaticRingIon(pyrylium->AtomPtr(2)), TRingIon::None);
  pyrylium->AtomPtr(2)->Charge = 0;
  pyrylium->AtomPtr(2)->Name = u"B ";
  EXPECT_EQ(AromaticRingIon(pyrylium->AtomPtr(2)), TRingIon::None);
  pyrylium->SetBond(3, 7, bcSingle, true);
  EXPECT_EQ(AromaticRingIon(pyrylium->AtomPtr(2)), TRingIon::Acceptor);
  EXPECT_EQ(AromaticRingIon(nullptr), TRingIon::None);
}

// What an atom without a double bond in its ring gives a Kekule form: the ring ions as
// above, other anions a lone pair, other cations nothing, carbon and silicon one electron,
// the rest (pyrrole N, furan O, thiophene S) a lone pair.
TEST_F(AtomParamsTest, RingAtomLoneElectrons) {
  struct Case {
    const char16_t* Name;
    int32_t Charge, Connections, Electrons;
  } cases[] = {
      {u"C ", -1, 2, 2}, {u"SB", -1, 3, 2}, {u"N ", -1, 2, 2}, {u"S ", 1, 3, 2}, {u"O ", 1, 3, 2},
      {u"SE", 1, 3, 2},  {u"TE", 1, 3, 2},  {u"S ", 1, 2, 0},  {u"C ", 1, 3, 0}, {u"B ", 0, 3, 0},
      {u"N ", 1, 3, 0},  {u"C ", 0, 3, 1},  {u"SI", 0, 3, 1},  {u"N ", 0, 3, 2}, {u"O ", 0, 2, 2},
      {u"S ", 0, 2, 2},  {u"B ", -1, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::string(c.Name, c.Name + 2) << c.Charge << " " << c.Connections);
    EXPECT_EQ(RingAtomLoneElectrons(c.Name, c.Charge, c.Connections), c.Electrons);
  }
}

TEST_F(AtomParamsTest, ChargeFreeCalculationsOfOverbondedAtoms) {
  // Carbon with five single bonds: not acceptable, no hydrogen, charge 4 - 5.
  auto m = Build({{u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                 {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}, {1, 5, 5}, {1, 6, 5}});
  int32_t v = 0;
  EXPECT_FALSE(CalcAtomParams(m->AtomPtr(0), m.get(), &v));
  EXPECT_EQ(m->GetNH(1), 0);
  EXPECT_EQ(m->GetCharge(1), -1);
  EXPECT_EQ(v, 4);

  // Nitrogen with four single bonds: acceptable as a cation.
  auto n = Build({{u"N"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                 {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}, {1, 5, 5}});
  EXPECT_TRUE(CalcAtomParams(n->AtomPtr(0), n.get(), &v));
  EXPECT_EQ(n->GetNH(1), 0);
  EXPECT_EQ(n->GetCharge(1), 1);
  EXPECT_EQ(v, 3);
  // Three single bonds: neutral amine.
  n->DeleteBond(1, 5);
  EXPECT_TRUE(CalcAtomParams(n->AtomPtr(0), n.get(), &v));
  EXPECT_EQ(n->GetNH(1), 0);
  EXPECT_EQ(n->GetCharge(1), 0);
}

TEST_F(AtomParamsTest, ValenceFollowsTheBondSum) {
  // Oxygen: one single bond one hydrogen, one double bond none.
  auto o = Build({{u"O"}, {u"C"}}, {{1, 2, 5}});
  EXPECT_TRUE(CalcAtomParams(o->AtomPtr(0), o.get()));
  EXPECT_EQ(o->GetNH(1), 1);
  o->SetBond(1, 2, 6, true);
  EXPECT_TRUE(CalcAtomParams(o->AtomPtr(0), o.get()));
  EXPECT_EQ(o->GetNH(1), 0);

  // Chlorine with a bond-order sum of 3 uses valence 3.
  auto cl = Build({{u"CL"}, {u"O"}, {u"C"}}, {{1, 2, 6}, {1, 3, 5}});
  int32_t v = 0;
  EXPECT_TRUE(CalcAtomParamsFixedCharge(cl->AtomPtr(0), cl.get(), &v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(cl->GetNH(1), 0);

  // Aromatic carbon with a substituent: 1 + 1 + 1 + 1 = 4, no hydrogen.
  auto ar = Build({{u"C"}, {u"C"}, {u"C"}, {u"C"}}, {{1, 2, 4}, {1, 3, 4}, {1, 4, 5}});
  EXPECT_EQ(AtomBondOrderSum(ar->AtomPtr(0), ar.get(), true), 4);
  EXPECT_TRUE(CalcAtomParamsFixedCharge(ar->AtomPtr(0), ar.get()));
  EXPECT_EQ(ar->GetNH(1), 0);
}

// Odd valences as the MOL format's model and common toolkits count them, the charge given
// (as a file gives it): the next allowed valence of the element for its charge. The centre is
// atom 1; its ligands carry the charges listed.
TEST_F(AtomParamsTest, OddValencesFollowTheFileFormatsModel) {
  struct Row {
    const char* What;
    TStarSpec Star;
    int32_t nH;
  } rows[] = {
      // The oxoanions written charge-separated: ClO4-, ClO3-, BrO4-, IO4-, SO4 2-.
      {"perchlorate", {u"CL", 3, u"O", 4, -1}, 0},
      {"chlorate", {u"CL", 2, u"O", 3, -1}, 0},
      {"perbromate", {u"BR", 3, u"O", 4, -1}, 0},
      {"periodate", {u"I", 3, u"O", 4, -1}, 0},
      {"sulfate", {u"S", 2, u"O", 4, -1}, 0},
      // Neutral atoms with an odd number of bonds: H-S(CH3)3 has one hydrogen.
      {"trimethyl-lambda4-sulfane", {u"S", 0, u"C", 3, 0}, 1},
      {"selenium, three bonds", {u"SE", 0, u"C", 3, 0}, 1},
      {"tellurium, three bonds", {u"TE", 0, u"C", 3, 0}, 1},
      {"pentafluoro-lambda6-sulfane", {u"S", 0, u"F", 5, 0}, 1},
      {"iodine, two bonds", {u"I", 0, u"C", 2, 0}, 1},
      {"iodine, four bonds", {u"I", 0, u"F", 4, 0}, 1},
      {"chlorine, two bonds", {u"CL", 0, u"C", 2, 0}, 1},
      {"bromine, six bonds", {u"BR", 0, u"F", 6, 0}, 1},
      {"thiolate, two bonds", {u"S", -1, u"C", 2, 0}, 1},
      // Counts that agree with the element rules stay.
      {"dimethyl sulfide", {u"S", 0, u"C", 2, 0}, 0},
      {"trimethylsulfonium", {u"S", 1, u"C", 3, 0}, 0},
      {"dimethylsulfonium", {u"S", 1, u"C", 2, 0}, 1},
      {"sulfur hexafluoride", {u"S", 0, u"F", 6, 0}, 0},
      {"chlorine trifluoride", {u"CL", 0, u"F", 3, 0}, 0},
      {"diphenyliodonium", {u"I", 1, u"C", 2, 0}, 0},
      {"iodine heptafluoride", {u"I", 0, u"F", 7, 0}, 0},
      {"chloride", {u"CL", -1, u"C", 0, 0}, 0},
      {"sulfide", {u"S", -2, u"C", 0, 0}, 0},
      {"hypochlorite", {u"CL", 0, u"O", 1, -1}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    TMolecule m;
    AddStar(m, r.Star);
    TAtom* c = m.AtomPtr(0);
    EXPECT_TRUE(CalcAtomParamsFixedCharge(c, &m));
    EXPECT_EQ(c->nH, r.nH);
    EXPECT_EQ(c->Charge, r.Star.Charge);
    EXPECT_TRUE(AtomNHMatchesCalc(c, &m));
  }
}

// Where the bond sum is no count of whole bonds, or the charge is the rules' to choose, or a
// valence is fixed, the element rules count as before.
TEST_F(AtomParamsTest, TheFileModelLeavesOtherAtomsToTheElementRules) {
  // Thiophene's sulfur: two aromatic bonds sum to 3, and it has no hydrogen.
  auto thiophene = Build({{u"S"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                         {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 1, 4}});
  CalcAtomParamsFixedCharge(thiophene->AtomPtr(0), thiophene.get());
  EXPECT_EQ(thiophene->GetNH(1), 0);
  // A doublet radical on a sulfur with two bonds: bonds and radical sum to an odd 3, which
  // the file model would round up with a hydrogen.
  auto radical = Build({{u"S"}, {u"C"}, {u"C"}}, {{1, 2, 5}, {1, 3, 5}});
  radical->AtomPtr(0)->RadicalType = 1;
  CalcAtomParamsFixedCharge(radical->AtomPtr(0), radical.get());
  EXPECT_EQ(radical->GetNH(1), 0);
  // Three bonds with the charge free: a sulfonium cation, no hydrogen.
  auto free = Build({{u"S"}, {u"C"}, {u"C"}, {u"C"}}, {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}});
  EXPECT_TRUE(CalcAtomParams(free->AtomPtr(0), free.get()));
  EXPECT_EQ(free->GetNH(1), 0);
  EXPECT_EQ(free->GetCharge(1), 1);
  // A fixed valence of 2 on three bonds gives none.
  auto fixed = Build({{u"S"}, {u"C"}, {u"C"}, {u"C"}}, {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}});
  fixed->SetAtomUserValence(1, 2);
  CalcAtomParamsFixedCharge(fixed->AtomPtr(0), fixed.get());
  EXPECT_EQ(fixed->GetNH(1), 0);
}

TEST_F(AtomParamsTest, MetalsGetNoHydrogenAndTheirValenceAsCharge) {
  auto zn = Build({{u"ZN"}, {u"CL"}, {u"CL"}}, {{1, 2, 5}, {1, 3, 5}});
  EXPECT_TRUE(CalcAtomParams(zn->AtomPtr(0), zn.get()));
  EXPECT_EQ(zn->GetNH(1), 0);
  EXPECT_EQ(zn->GetCharge(1), 0);
  // A lone zinc: charge 2 - 0.
  auto lone = Build({{u"ZN"}}, {});
  EXPECT_TRUE(CalcAtomParams(lone->AtomPtr(0), lone.get()));
  EXPECT_EQ(lone->GetCharge(1), 2);

  // A computed charge of 9 is stored as 8 and refused.
  lone->SetAtomUserValence(1, 9);
  EXPECT_FALSE(CalcAtomParams(lone->AtomPtr(0), lone.get()));
  EXPECT_EQ(lone->GetCharge(1), 8);
}

TEST_F(AtomParamsTest, RadicalsCountAsBonds) {
  struct Row {
    int32_t RadicalType, nH;
  } rows[] = {{0, 4}, {1, 3}, {2, 2}, {3, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.RadicalType);
    auto m = Build({{u"C"}}, {});
    m->AtomPtr(0)->RadicalType = r.RadicalType;
    EXPECT_TRUE(CalcAtomParams(m->AtomPtr(0), m.get()));
    EXPECT_EQ(m->GetNH(1), r.nH);
    EXPECT_EQ(m->GetCharge(1), 0);
  }
}

TEST_F(AtomParamsTest, TheRadicalMarkerChargeIsKept) {
  const int32_t marker = GlobalMolParams().RadicalCharge;
  ASSERT_EQ(marker, 255);
  struct Row {
    const char16_t* Name;
    int32_t nH;
  } rows[] = {{u"C", 3}, {u"N", 2}, {u"O", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.nH);
    auto m = Build({{r.Name, marker}}, {});
    EXPECT_TRUE(CalcAtomParams(m->AtomPtr(0), m.get()));
    EXPECT_EQ(m->GetNH(1), r.nH);
    EXPECT_EQ(m->GetCharge(1), marker);
    EXPECT_EQ(ImplicitHCountOnCopy(m->AtomPtr(0), m.get()), r.nH);
    EXPECT_TRUE(CalcAtomParamsFixedCharge(m->AtomPtr(0), m.get()));
    EXPECT_EQ(m->GetNH(1), r.nH);
  }
}

// A scope holds the marker it read when made: inside it the rules keep a marked atom's
// charge whatever the parameters say meanwhile; closed, they read the parameters again.
TEST_F(AtomParamsTest, TheRulesScopeHoldsTheMarkerItRead) {
  TGlobalMolParams& params = GlobalMolParams();
  const int32_t marker = params.RadicalCharge;
  ASSERT_EQ(marker, 255);
  struct TRestore {
    TGlobalMolParams& P;
    int32_t Marker;
    ~TRestore() { P.RadicalCharge = Marker; }
  } restore{params, marker};
  auto m = Build({{u"C", marker}}, {});
  TAtom* a = m->AtomPtr(0);
  {
    const TAtomRulesScope outer;
    {
      const TAtomRulesScope inner;
      EXPECT_TRUE(TAtomRulesScope::RadicalMarked(a));
    }
    params.RadicalCharge = 0;
    EXPECT_TRUE(TAtomRulesScope::RadicalMarked(a));
    EXPECT_TRUE(CalcAtomParams(a, m.get()));
    EXPECT_EQ(m->GetCharge(1), marker);
    EXPECT_EQ(m->GetNH(1), 3);
  }
  EXPECT_FALSE(TAtomRulesScope::RadicalMarked(a));
  params.RadicalCharge = marker;
  EXPECT_TRUE(TAtomRulesScope::RadicalMarked(a));
  EXPECT_FALSE(TAtomRulesScope::RadicalMarked(nullptr));
}

TEST_F(AtomParamsTest, CarbonylLigandsOfIronPentacarbonyl) {
  // Fe(CO)5: Fe-C single, C#O triple (chain codes).
  auto m = Build({{u"FE"}}, {});
  for (int32_t k = 0; k < 5; ++k) {
    m->AddAtom(u"C");
    m->AddAtom(u"O");
    const int32_t c = m->AtomsCount() - 1;
    m->SetBond(1, c, 5, true);
    m->SetBond(c, c + 1, 7, true);
  }
  for (int32_t n = 2; n <= m->AtomsCount(); ++n) {
    SCOPED_TRACE(n);
    int32_t v = 0;
    EXPECT_TRUE(CalcAtomParams(m->AtomPtr(n - 1), m.get(), &v));
    EXPECT_EQ(m->GetNH(n), 0);
    EXPECT_EQ(m->GetCharge(n), 0);
    EXPECT_EQ(v, m->GetName(n) == u"C " ? 4 : 2);
  }
  // On a carbon instead of a metal, C#O is no ligand: the oxygen becomes an oxonium.
  auto acylium = Build({{u"C"}, {u"C"}, {u"O"}}, {{1, 2, 5}, {2, 3, 7}});
  EXPECT_TRUE(CalcAtomParams(acylium->AtomPtr(2), acylium.get()));
  EXPECT_EQ(acylium->GetCharge(3), 1);
  EXPECT_EQ(acylium->GetNH(3), 0);
}

TEST_F(AtomParamsTest, CopyBasedFunctionsLeaveTheAtomAlone) {
  auto m = Build({{u"O"}, {u"C"}}, {{1, 2, 5}});
  TAtom* o = m->AtomPtr(0);
  o->nH = 5;
  o->Charge = 2;
  o->Reserved[0] = 77;
  EXPECT_EQ(ImplicitHCountOnCopy(o, m.get()), 1);
  EXPECT_EQ(m->AtomPtr(0), o);
  EXPECT_EQ(o->nH, 5);
  EXPECT_EQ(o->Charge, 2);
  EXPECT_EQ(o->Reserved[0], 77);

  int32_t v = 0;
  EXPECT_FALSE(AtomNHMatchesCalc(o, m.get(), &v));
  o->nH = 0;
  o->Charge = 1; // an oxonium with one bond: two hydrogens
  EXPECT_FALSE(AtomNHMatchesCalc(o, m.get()));
  o->nH = 2;
  EXPECT_TRUE(AtomNHMatchesCalc(o, m.get(), &v));
  EXPECT_EQ(v, 2);
  EXPECT_EQ(m->AtomPtr(0), o);

  // Hydrogens counted as bonds: a water oxygen with its two hydrogens is complete.
  auto w = Build({{u"O"}}, {});
  EXPECT_TRUE(CalcAtomParamsOnCopy(w->AtomPtr(0), w.get(), v));
  EXPECT_EQ(w->GetNH(1), 2);

  EXPECT_EQ(ImplicitHCountOnCopy(nullptr, m.get()), -1);
  EXPECT_FALSE(AtomNHMatchesCalc(nullptr, m.get()));
  EXPECT_FALSE(CalcAtomParamsOnCopy(nullptr, m.get(), v));
  EXPECT_FALSE(CalcAtomParams(nullptr, m.get()));
  // An atom of no molecule is computed alone.
  TAtom lone;
  CreateAtom(lone, u"N", 0);
  EXPECT_EQ(ImplicitHCountOnCopy(&lone, nullptr), 3);
}

TEST_F(AtomParamsTest, NamesThatAreNoElement) {
  auto m = Build({{u"  "}, {u"XX"}, {u"C"}, {u"C"}, {u"C"}},
                 {{1, 3, 5}, {1, 4, 5}, {1, 5, 5}, {2, 3, 5}});
  int32_t v = 0;
  EXPECT_FALSE(CalcAtomParams(m->AtomPtr(0), m.get(), &v)); // blank with three bonds
  EXPECT_EQ(v, 3);
  EXPECT_EQ(m->GetNH(1), 0);
  EXPECT_TRUE(CalcAtomParams(m->AtomPtr(1), m.get(), &v));
  EXPECT_EQ(v, 1);
}

TEST_F(AtomParamsTest, GermaniumTinAndLeadLowValence) {
  // Me3Ge-: three bonds and the charge leave valence 2, no hydrogen (not Me3GeH2-).
  auto ge = Build({{u"GE"}, {u"C"}, {u"C"}, {u"C"}}, {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}});
  ge->AtomPtr(0)->Charge = -1;
  SetSnPbLowValence(ge->AtomPtr(0), ge.get());
  EXPECT_EQ(ge->AtomUserValence(1), 2);
  EXPECT_TRUE(CalcAtomParamsFixedCharge(ge->AtomPtr(0), ge.get()));
  EXPECT_EQ(ge->GetNH(1), 0);
  auto m = Build({{u"SN"}, {u"CL"}, {u"CL"}, {u"PB"}, {u"C"}}, {{1, 2, 5}, {1, 3, 5}, {4, 5, 5}});
  SetSnPbLowValence(m->AtomPtr(0), m.get());
  EXPECT_EQ(m->AtomUserValence(1), 2);
  SetSnPbLowValence(m->AtomPtr(3), m.get());
  EXPECT_EQ(m->AtomUserValence(4), 2);
  SetSnPbLowValence(m->AtomPtr(4), m.get()); // carbon: nothing
  EXPECT_EQ(m->AtomUserValence(5), 0);
  auto sn4 = Build({{u"SN"}, {u"C"}, {u"C"}, {u"C"}}, {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}});
  SetSnPbLowValence(sn4->AtomPtr(0), sn4.get());
  EXPECT_EQ(sn4->AtomUserValence(1), 0);
}

// Charged radicals, charged pnictogens and silicon anions, antimony and germanium, each
// bonded to methyls with the charge kept as a file gives it: the hydrogens RDKit and Open
// Babel both give the same drawing (radical kinds: 1 doublet, 2 singlet, 3 triplet).
TEST_F(AtomParamsTest, ChargedRadicalsAndHeavierPnictogensCountAsCommonToolkits) {
  struct Row {
    const char* What;
    const char16_t* Name;
    int32_t Charge, RadicalType, Methyls, nH;
  } rows[] = {
      {"ethyl cation radical", u"C", 1, 1, 1, 1},
      {"ethyl anion radical", u"C", -1, 1, 1, 1},
      {"dimethylmethyl cation radical", u"C", 1, 1, 2, 0},
      {"aminium radical", u"N", 1, 1, 2, 1},
      {"P- with three methyls (as S)", u"P", -1, 0, 3, 1},
      {"P- with four methyls", u"P", -1, 0, 4, 0},
      {"P2- with two methyls (as Cl)", u"P", -2, 0, 2, 1},
      {"As- with three methyls", u"AS", -1, 0, 3, 1},
      {"Si2- with three methyls (as S)", u"SI", -2, 0, 3, 1},
      {"Si2- with four methyls", u"SI", -2, 0, 4, 0},
      {"Cl2+ singlet with one methyl (as P)", u"CL", 2, 2, 1, 0},
      {"S2+ triplet with two methyls (as Si)", u"S", 2, 3, 2, 0},
      {"methylstibane", u"SB", 0, 0, 1, 2},
      {"dimethylstibane", u"SB", 0, 0, 2, 1},
      {"trimethylstibane", u"SB", 0, 0, 3, 0},
      {"Sb+ with one methyl (as Sn)", u"SB", 1, 0, 1, 1},
      {"Sb+ with three methyls", u"SB", 1, 0, 3, 1},
      {"Sb2+ with two methyls", u"SB", 2, 0, 2, 1},
      {"methylgermane", u"GE", 0, 0, 1, 3},
      {"dimethylgermane", u"GE", 0, 0, 2, 2},
      {"methylgermyl cation", u"GE", 1, 0, 1, 2},
      {"methylstannane keeps tin's low valence", u"SN", 0, 0, 1, 1},
      // Metals to the element table whose rows give them their group's rule.
      {"methylbismuthane", u"BI", 0, 0, 1, 2},
      {"trimethylbismuthane", u"BI", 0, 0, 3, 0},
      {"Bi+ with three methyls (as Pb)", u"BI", 1, 0, 3, 1},
      {"methylpolane", u"PO", 0, 0, 1, 1},
      {"Po with three methyls (valence 4)", u"PO", 0, 0, 3, 1},
      {"methylastatine", u"AT", 0, 0, 1, 0},
      {"At+ with three methyls (valence 4)", u"AT", 1, 0, 3, 1},
      // Bonds past every valence of the element the charge makes the atom: no hydrogens.
      {"P3- with four methyls (as Ar)", u"P", -3, 0, 4, 0},
      {"As3- with five methyls", u"AS", -3, 0, 5, 0},
      {"S3+ with five methyls (as Al)", u"S", 3, 0, 5, 0},
      {"I3+ with six methyls (as Sn)", u"I", 3, 0, 6, 0},
      {"Sb3+ alone (as Sn2+)", u"SB", 3, 0, 0, 0},
      // A radical on a cation with one valence left: no step to round up to.
      {"Cl3+ singlet with one methyl (as Si)", u"CL", 3, 2, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    auto m = std::make_unique<TMolecule>();
    m->AddAtom(r.Name);
    for (int32_t k = 0; k < r.Methyls; ++k) {
      m->AddAtom(u"C");
      m->SetBond(1, k + 2, 5, true);
    }
    TAtom* a = m->AtomPtr(0);
    a->Charge = r.Charge;
    a->RadicalType = uint8_t(r.RadicalType);
    SetSnPbLowValence(a, m.get());
    CalcAtomParamsFixedCharge(a, m.get());
    EXPECT_EQ(m->GetNH(1), r.nH);
    EXPECT_EQ(m->GetCharge(1), r.Charge);
  }
}

TEST_F(AtomParamsTest, StartUpFillsTheFileReadersHooks) {
  // Tin dichloride and a carbon of a delocalised ring, reached only through the slots.
  auto m = Build({{u"SN"}, {u"CL"}, {u"CL"}, {u"C"}, {u"C"}, {u"C"}},
                 {{1, 2, 5}, {1, 3, 5}, {4, 5, 5}, {5, 6, 6}});
  m->DistrCharges()->Insert(new TMolDataDistrCharge({4, 5, 6}, -1, 0));
  ASSERT_NE(SetSnPbLowValenceHook, nullptr);
  SetSnPbLowValenceHook(m->AtomPtr(0), m.get());
  EXPECT_EQ(m->AtomUserValence(1), 2);
  ASSERT_NE(IsDelocAtomWithoutInnerDoubleBondHook, nullptr);
  EXPECT_TRUE(IsDelocAtomWithoutInnerDoubleBondHook(m->AtomPtr(3), m.get()));
  EXPECT_FALSE(IsDelocAtomWithoutInnerDoubleBondHook(m->AtomPtr(4), m.get()));
  ASSERT_NE(AtomNHMatchesCalcHook, nullptr);
  TAtom* cl = m->AtomPtr(1);
  cl->nH = 0;
  int32_t valence = -1;
  EXPECT_TRUE(AtomNHMatchesCalcHook(cl, m.get(), valence));
  EXPECT_EQ(valence, 1);
  cl->nH = 2;
  EXPECT_FALSE(AtomNHMatchesCalcHook(cl, m.get(), valence));
  EXPECT_EQ(cl->nH, 2) << "the atom itself is not changed";
  DoneAtomParams();
  EXPECT_EQ(SetSnPbLowValenceHook, nullptr);
  EXPECT_EQ(AtomNHMatchesCalcHook, nullptr);
  EXPECT_EQ(IsDelocAtomWithoutInnerDoubleBondHook, nullptr);
}

TEST_F(AtomParamsTest, BondOrderSumsWithSpecialBondsAndDelocalisedGroups) {
  auto m = Build({{u"C"}, {u"C"}, {u"C"}, {u"C"}, {u"C"}},
                 {{1, 2, 5}, {2, 3, 6}, {3, 4, 5}, {4, 5, 5}});
  // Query codes: -6 counts 2, -4 like aromatic, others 1; a quadruple bond 4.
  TAtom q;
  CreateAtom(q, u"C", 0);
  q.NB[0] = {1, -6, false};
  q.NB[1] = {2, -4, false};
  q.NB[2] = {3, -4, false};
  q.NB[3] = {4, -1, false};
  EXPECT_EQ(AtomBondOrderSum(&q, nullptr, false), 2 + 1 + 1 + 1 + 1);
  q.NB = {};
  q.NB[0] = {1, 195, false};
  q.NB[1] = {2, 9, false};
  EXPECT_EQ(AtomBondOrderSum(&q, nullptr, false), 4);

  EXPECT_FALSE(IsDelocAtomWithoutInnerDoubleBond(m->AtomPtr(0), m.get()));
  m->DistrCharges()->Insert(new TMolDataDistrCharge({1, 2, 3}, -1, 0));
  EXPECT_TRUE(IsDelocAtomWithoutInnerDoubleBond(m->AtomPtr(0), m.get()));
  EXPECT_EQ(AtomBondOrderSum(m->AtomPtr(0), m.get(), false), 2);
  // Atom 2's double bond to 3 lies inside the group.
  EXPECT_FALSE(IsDelocAtomWithoutInnerDoubleBond(m->AtomPtr(1), m.get()));
  m->AtomPtr(0)->Charge = 1;
  EXPECT_FALSE(IsDelocAtomWithoutInnerDoubleBond(m->AtomPtr(0), m.get()));

  // A special bond with atom 5 alone at one end adds its code.
  auto sb = new TMolDataSpecialBond(5);
  sb->Atoms1()->AddAtomNum(5);
  sb->Atoms2()->AddAtomNum(1);
  sb->Atoms2()->AddAtomNum(2);
  m->SpecialBonds()->Insert(sb);
  EXPECT_EQ(AtomBondOrderSum(m->AtomPtr(4), m.get(), false), 2);
  EXPECT_EQ(AtomBondOrderSum(m->AtomPtr(4), nullptr, false), 1);

  // The ring end of a ferrocene-type bond is a delocalised group too; its other end is not.
  auto f = Build({{u"C"}, {u"C"}, {u"C"}, {u"FE"}}, {{1, 2, 5}, {2, 3, 5}});
  auto fb = new TMolDataSpecialBond(9);
  fb->Atoms1()->AddAtomNum(1);
  fb->Atoms1()->AddAtomNum(2);
  fb->Atoms1()->AddAtomNum(3);
  fb->Atoms2()->AddAtomNum(4);
  fb->SetFerrocene1(true);
  f->SpecialBonds()->Insert(fb);
  EXPECT_TRUE(IsDelocAtomWithoutInnerDoubleBond(f->AtomPtr(1), f.get()));
  EXPECT_FALSE(IsDelocAtomWithoutInnerDoubleBond(f->AtomPtr(3), f.get()));
  fb->SetFerrocene1(false);
  EXPECT_FALSE(IsDelocAtomWithoutInnerDoubleBond(f->AtomPtr(1), f.get()));
}

TEST_F(AtomParamsTest, SingleBondsToMetalOrBoronAndOxidationStates) {
  auto m = Build({{u"C"}, {u"FE"}, {u"B"}, {u"C"}, {u"C"}},
                 {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}, {2, 5, 6}});
  EXPECT_EQ(SingleBondsToMetalOrBoron(m.get(), m->AtomPtr(0)), 2);
  EXPECT_EQ(SingleBondsToMetalOrBoron(m.get(), m->AtomPtr(1)), 1); // the double bond not
  EXPECT_EQ(SingleBondsToMetalOrBoron(m.get(), m->AtomPtr(2)), 1);
  EXPECT_EQ(SingleBondsToMetalOrBoron(m.get(), m->AtomPtr(3)), 0);

  struct Row {
    const char16_t* Symbol;
    int32_t State;
  } rows[] = {{u"FE", 2}, {u"ZN", 2}, {u"CL", 1}, {u"O ", 0}, {u"SN", 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.State);
    EXPECT_EQ(FirstPositiveOxState(ElementTable->SearchName(r.Symbol, false)), r.State);
  }
  EXPECT_EQ(FirstPositiveOxState(nullptr), 0);
}
