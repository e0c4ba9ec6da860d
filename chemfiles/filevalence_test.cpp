#include "chemfiles/filevalence.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/molwrite_testutil.h"
#include "chemfiles/sdfmol.h"
#include "core/zyxstr.h"
#include "molecule/atomparams.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/moleculs.h"

namespace {

class FileValence : public TMolWriteTest {
protected:
  // The first record of Text read as the product reads it.
  static std::unique_ptr<TSDFMolecule> ReadMol(const std::string& Text) {
    ctftest::TTextIn in(ctftest::WithCRLF(Text));
    return TSDFMolecule::Read(in.F, false);
  }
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
  // A V2000 file of an ethane whose CH2 (one hydrogen short of what the rules give, its
  // valence field 2) is bonded by bond type Type, topology Topology: types 5 to 8 and a
  // ring or chain bond of any order name no order, so bonds and hydrogens make no total; the
  // chain single bond has one.
  struct Case {
    int32_t Type, Topology, Field;
  } cases[] = {{5, 0, -1}, {6, 0, -1}, {7, 0, -1}, {8, 0, -1}, {2, 1, -1}, {2, 2, -1}, {1, 2, 2}, {1, 0, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Type) + " " + std::to_string(c.Topology));
    char text[] = "ethane\n\n\n"
                  "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                  "    0.0000    0.0000    0.0000 C   0  0  0  0  0  2  0  0  0  0  0  0\n"
                  "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                  "  1  2  T  0  0  X  0\n"
                  "M  END\n";
    std::string t = text;
    t[t.find("  T  ") + 2] = static_cast<char>('0' + c.Type);
    t[t.find("  X  ") + 2] = static_cast<char>('0' + c.Topology);
    auto m = ReadMol(t);
    ASSERT_TRUE(m);
    TAtom& a = *m->AtomPtr(0);
    EXPECT_EQ(ValenceFieldOf(a, m.get(), u"C"), c.Field);
  }
}

TEST_F(FileValence, AromaticBondsAloneGiveNoField) {
  // Rings with aromatic bonds (type 4), as toolkits write them: an aromatic bond counts 1.5,
  // so the rules refuse the ring O or S with its bonds alone, yet every reader finds no
  // hydrogen on it; only hydrogens the rules do not find (the N-H of indole: bonds 3, and
  // one hydrogen) need the field, which RDKit reads so too.
  struct Case {
    std::string_view File;
    const char16_t* Symbol;
    int32_t Field;
  } cases[] = {
      {interoptest::k_methylfuran_aromatic, u"O", -1}, {interoptest::k_thiophene_aromatic, u"S", -1},
      {interoptest::k_oxazole_aromatic, u"O", -1},     {interoptest::k_oxazole_aromatic, u"N", -1},
      {interoptest::k_benzofuran_aromatic, u"O", -1},  {interoptest::k_indole_aromatic, u"N", 4},
      {interoptest::k_pyridinium_aromatic, u"N", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.File.substr(0, c.File.find('\n'))) + " " + ctftest::Narrow(c.Symbol));
    // The indole N-H is read without its field (readers take field 4 there three ways) and
    // given its hydrogen.
    std::string text(c.File);
    const bool indole = c.Field == 4;
    const std::string withField = " N   0  0  0  0  0  4";
    if (indole) text.replace(text.find(withField), withField.size(), " N   0  0  0  0  0  0");
    auto m = ReadMol(text);
    ASSERT_TRUE(m);
    if (indole)
      for (TAtom* a : *m)
        if (TrimStr(a->Name) == u"N") a->nH = 1;
    int32_t found = 0;
    for (int32_t i = 1; i <= m->AtomsCount(); ++i) {
      TAtom& a = *m->AtomPtr(i - 1);
      if (TrimStr(a.Name) != AsciiUpperCase(c.Symbol)) continue;
      ++found;
      EXPECT_EQ(ValenceFieldOf(a, m.get(), c.Symbol), c.Field);
    }
    EXPECT_EQ(found, 1);
    // No carbon of the rings needs one either.
    for (int32_t i = 1; i <= m->AtomsCount(); ++i)
      if (m->GetName(i) == u"C ") {
        EXPECT_EQ(ValenceFieldOf(*m->AtomPtr(i - 1), m.get(), u"C"), -1) << i;
      }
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
  // A metal's field is its total valence as for every element: a lone iron with field 3 is
  // FeH3, as RDKit and Open Babel read it; the rules keep the hydrogens by the user valence.
  auto fe = std::make_unique<TMolecule>();
  fe->AddAtom(u"FE")->nH = 0;
  EXPECT_EQ(ApplyValenceField(*fe->AtomPtr(0), fe.get(), 3), TFieldVerdict::Applied);
  EXPECT_EQ(fe->AtomPtr(0)->nH, 3);
  EXPECT_EQ(fe->AtomPtr(0)->Valence, 4);
  EXPECT_EQ(ValenceFieldOf(*fe->AtomPtr(0), fe.get(), u"Fe"), 3);
  TAtom copy(*fe->AtomPtr(0));
  EXPECT_TRUE(CalcAtomParamsFixedCharge(&copy, fe.get()));
  EXPECT_EQ(copy.nH, 3);
}

// The field of every element, metals and noble gases included, is its total valence: its
// hydrogens are the field less its bond orders, whatever its charge; a field below the bonds
// states no atom.
TEST_F(FileValence, EveryElementsFieldIsItsTotalValence) {
  struct Case {
    const char16_t* Name;
    int32_t Methyls, Charge, Field, NH;
    bool Ok;
  } cases[] = {
      {u"NA", 0, 0, 1, 1, true},
      {u"AL", 0, -1, 4, 4, true},
      {u"AL", 1, 0, 3, 2, true},
      {u"FE", 0, 0, 2, 2, true},
      {u"CU", 0, 0, 1, 1, true},
      {u"PT", 2, 0, 4, 2, true},
      {u"XE", 0, 0, 2, 2, true},
      {u"SB", 0, 0, 5, 5, true},
      {u"MG", 1, 0, 2, 1, true},
      {u"NA", 0, 0, 0, 0, true},
      {u"U ", 0, 0, 14, 14, true},
      {u"FE", 2, 0, 1, 0, false},
      {u"C ", 2, 0, 1, 0, false},
      // Held by a valence of the rules past the file's highest: the charge counts against it.
      {u"B ", 2, 7, 8, 6, true},
      {u"BR", 2, -7, 10, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ctftest::Narrow(c.Name) + " field " + std::to_string(c.Field));
    auto m = std::make_unique<TMolecule>();
    AddStar(*m, {c.Name, c.Charge, u"C ", c.Methyls, 0});
    TAtom* a = m->AtomPtr(0);
    EXPECT_EQ(ApplyValenceField(*a, m.get(), c.Field) == TFieldVerdict::Applied, c.Ok);
    if (!c.Ok) continue;
    EXPECT_EQ(a->nH, c.NH);
    // The rules keep them, the writer states them.
    TAtom copy(*a);
    CalcAtomParamsFixedCharge(&copy, m.get());
    EXPECT_EQ(copy.nH, c.NH);
    EXPECT_EQ(ValenceFieldOf(*a, m.get(), c.Name), c.Field);
  }
}

TEST_F(FileValence, HydrogensTheRulesWouldChangeGoToZZILines) {
  auto m = Pair(bcSingle, 2);
  EXPECT_TRUE(AtomNHOrChargeDiffers(*m->AtomPtr(0), m.get()));
  EXPECT_FALSE(AtomNHOrChargeDiffers(*m->AtomPtr(1), m.get()));
  EXPECT_EQ(m->AtomPtr(0)->nH, 2);
}

} // namespace

namespace {

// A field on an atom between aromatic bonds: below the bonds only where it is below them all
// counted single; above, the hydrogens as the rules count aromatic bonds (a pyrrolide N- with
// field 2, as RDKit writes it, takes none).
TEST_F(FileValence, AromaticBondsCountSingleAgainstTheField) {
  for (const auto& [field, verdict] :
       {std::pair{2, TFieldVerdict::Applied}, std::pair{3, TFieldVerdict::Applied},
        std::pair{1, TFieldVerdict::BelowBonds}}) {
    SCOPED_TRACE(field);
    auto m = MakeMol({{u"N "}, {u"C ", 1}, {u"C ", 1}, {u"C ", 1}, {u"C ", 1}},
                     {{1, 2, bcAromatic}, {2, 3, bcAromatic}, {3, 4, bcAromatic}, {4, 5, bcAromatic},
                      {5, 1, bcAromatic}});
    m->AtomPtr(0)->Charge = -1;
    EXPECT_EQ(ApplyValenceField(*m->AtomPtr(0), m.get(), field), verdict);
    if (verdict == TFieldVerdict::Applied) {
      EXPECT_EQ(m->GetNH(1), 0);
    }
  }
}

// Valence 0 beside bonds is no implicit hydrogens, as writers mean it (2-phenylpropan-2-yl,
// tert-butoxyl): the electrons the charge leaves short of the readers' valence are a radical's
// (one a doublet, two a triplet), none where the charge fills it (a carbocation); a lone atom
// keeps valence 0.
TEST_F(FileValence, ValenceZeroBesideBondsIsNoImplicitHydrogens) {
  struct Case {
    const char16_t* Name;
    int32_t Charge, Methyls, RadicalType;
  } cases[] = {{u"C ", 0, 3, 1}, {u"C ", 1, 3, 0}, {u"O ", 0, 1, 1}, {u"C ", 0, 2, 3},
               {u"B ", 0, 2, 1}, {u"N ", 1, 4, 0}, {u"C ", 0, 0, 0}, {u"FE", 0, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ctftest::Narrow(c.Name) + " charge " + std::to_string(c.Charge) + " methyls " +
                 std::to_string(c.Methyls));
    auto m = std::make_unique<TMolecule>();
    AddStar(*m, {c.Name, c.Charge, u"C ", c.Methyls, 0});
    TAtom* a = m->AtomPtr(0);
    EXPECT_EQ(ApplyValenceField(*a, m.get(), 0), TFieldVerdict::Applied);
    EXPECT_EQ(a->nH, 0);
    EXPECT_EQ(a->RadicalType, c.RadicalType);
    TAtom copy(*a);
    CalcAtomParamsFixedCharge(&copy, m.get());
    EXPECT_EQ(copy.nH, 0) << "the rules keep none";
  }
}

// A field beside aromatic bonds past the element's lowest valence and none of its valences (a
// furan O with 3, a pyrrole N with 4: RDKit's pyrrole, Indigo's pyrrolyl and Open Babel's
// another; a pyrazole N with 6) is counted three ways by readers: refused; one at the
// element's valences stands.
TEST_F(FileValence, AFieldOutsideTheElementsValencesOnAnAromaticAtomIsRefused) {
  const std::vector<TBondSpec> ring = {{1, 2, bcAromatic},
                                       {2, 3, bcAromatic},
                                       {3, 4, bcAromatic},
                                       {4, 5, bcAromatic},
                                       {5, 1, bcAromatic}};
  for (const auto& [name, field, verdict] : {std::tuple{u"O ", 3, TFieldVerdict::AromaticUnlisted},
                                             std::tuple{u"O ", 2, TFieldVerdict::Applied},
                                             std::tuple{u"N ", 6, TFieldVerdict::AromaticUnlisted},
                                             std::tuple{u"N ", 4, TFieldVerdict::AromaticUnlisted},
                                             std::tuple{u"N ", 3, TFieldVerdict::Applied}}) {
    SCOPED_TRACE(ctftest::Narrow(name) + " " + std::to_string(field));
    auto m = MakeMol({{name}, {u"C ", 1}, {u"C ", 1}, {u"C ", 1}, {u"C ", 1}}, ring);
    EXPECT_EQ(ApplyValenceField(*m->AtomPtr(0), m.get(), field), verdict);
  }
}

} // namespace
