#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "chemcalc/clean_testutil.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/masscalc.h"
#include "chemcalc/stereo_fixtures.h"
#include "chemcalc/stereogeom.h"
#include "chemfiles/sdfmol.h"
#include "containers/zyxlocks.h"

namespace {

using namespace libinchi;

class InchiStruct : public cleantest::CleanTest {
protected:
  // A record of Count atoms named Names[i] (others "H"), no bonds, no hydrogens.
  void Atoms(int32_t Count, const char* Name0) {
    FAtoms.assign(size_t(Count), inchi_Atom{});
    for (int32_t i = 0; i < Count; ++i) std::strcpy(FAtoms[i].elname, i == 0 ? Name0 : "H");
    Out.atom = FAtoms.data();
    Out.num_atoms = AT_NUM(Count);
  }
  std::vector<inchi_Atom> FAtoms;
  inchi_OutputStruct Out{};
  TMassCalculator Calc;
};

#if !defined(_WIN32) && UINTPTR_MAX > 0xFFFFFFFFu
TEST(InchiStructRecord, OutputRecordHasThe64BitLinuxSize) {
  EXPECT_EQ(sizeof(inchi_OutputStruct), 72u);
  EXPECT_EQ(offsetof(inchi_OutputStruct, szMessage), 24u);
}
#endif

TEST_F(InchiStruct, ThirteenNeighboursKeepTwelveBonds) {
  Atoms(14, "C");
  for (int32_t k = 0; k < 13; ++k) {
    FAtoms[0].neighbor[k] = AT_NUM(k + 1);
    FAtoms[0].bond_type[k] = INCHI_BOND_TYPE_SINGLE;
  }
  FAtoms[0].num_bonds = 13;
  std::u16string message;
  auto m = InchiOutputToMolecule(Out, Calc, message);
  ASSERT_TRUE(m);
  EXPECT_EQ(message, u"Too Many Neighbours");
  EXPECT_EQ(AtomNeighbourCount(m->AtomPtr(0)), 12);
  EXPECT_EQ(m->GetBond(1, 14), 0);
  // A message of the library's own is kept.
  message = u"earlier";
  InchiOutputToMolecule(Out, Calc, message);
  EXPECT_EQ(message, u"earlier");
}

TEST_F(InchiStruct, IsotopesRadicalsChargesAndIsotopicHydrogens) {
  struct TCase {
    AT_NUM Mass;
    int32_t Isotope;
  };
  for (const TCase& c : {TCase{10001, 13}, TCase{13, 13}, TCase{9999, 11}, TCase{0, 0}}) {
    SCOPED_TRACE(c.Mass);
    Atoms(1, "C");
    FAtoms[0].isotopic_mass = c.Mass;
    std::u16string message;
    auto m = InchiOutputToMolecule(Out, Calc, message);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->AtomIsotope(1), c.Isotope);
  }
  Atoms(1, "N");
  FAtoms[0].radical = INCHI_RADICAL_DOUBLET;
  FAtoms[0].charge = -1;
  FAtoms[0].num_iso_H[0] = 0;
  FAtoms[0].num_iso_H[2] = 2; // two deuteriums
  std::u16string message;
  auto m = InchiOutputToMolecule(Out, Calc, message);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->AtomRadicalType(1), 1);
  EXPECT_EQ(m->GetCharge(1), -1);
  ASSERT_EQ(m->AtomsCount(), 3);
  EXPECT_EQ(m->GetName(2), u"D ");
  EXPECT_EQ(m->GetName(3), u"D ");
  EXPECT_TRUE(m->NeighAtoms(1, 3));
  // No atoms: none.
  Out.num_atoms = 0;
  EXPECT_FALSE(InchiOutputToMolecule(Out, Calc, message));
}

#ifndef _WIN32

class InchiStructLibrary : public InchiStruct {
protected:
  void SetUp() override {
    InchiStruct::SetUp();
    if (!GlobalLock()) InitZyxLocks();
    Handler = std::make_unique<TInchiHandler>(u"", true);
    Std.UseDefault = true;
  }
  std::u16string InchiOf(const TMolecule* M) { return Handler->GetInchi(M, &Std); }
  std::unique_ptr<TInchiHandler> Handler;
  TInchi_DllOptions Std;
};

TEST_F(InchiStructLibrary, InchiToStructureToInchiIsTheIdentity) {
  for (std::string_view fixture :
       {stereotest::k_l_alanine, stereotest::k_e_but_2_ene, stereotest::k_cholesterol}) {
    SCOPED_TRACE(std::string(fixture.substr(0, fixture.find('\n'))));
    auto drawn = ReadMol(fixture);
    const std::u16string inchi = InchiOf(drawn.get());
    ASSERT_FALSE(inchi.empty());
    auto rebuilt = Handler->DLL->StructForInchi(inchi);
    ASSERT_TRUE(rebuilt) << std::string(inchi.begin(), inchi.end());
    EXPECT_EQ(InchiOf(rebuilt.get()), inchi);
  }
  // The rebuilt alanine's centre reads S.
  auto drawn = ReadMol(stereotest::k_l_alanine);
  auto rebuilt = Handler->DLL->StructForInchi(InchiOf(drawn.get()));
  ASSERT_TRUE(rebuilt);
  int32_t centres = 0;
  for (int32_t i = 1; i <= rebuilt->AtomsCount(); ++i)
    if (char16_t c = CIPLetter(rebuilt.get(), i)) {
      EXPECT_EQ(c, u'S');
      ++centres;
    }
  EXPECT_EQ(centres, 1);
}

TEST_F(InchiStructLibrary, ControlCharactersAreRemoved) {
  auto m = Handler->DLL->StructForInchi(u" InChI=1S/CH4/h1H4/\n\ti1+1\r\n");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->AtomsCount(), 1);
  EXPECT_EQ(m->AtomIsotope(1), 13);
  EXPECT_EQ(m->GetNH(1), 4);
}

TEST_F(InchiStructLibrary, BadInchiGivesNilAndTheLibraryMessage) {
  // This library leaves the message empty and says why in its log.
  EXPECT_FALSE(Handler->DLL->StructForInchi(u"InChI=1S/C2H6/c1-2/h1-2H3/zz"));
  EXPECT_NE(Handler->DLL->LastLog.find(u"Syntax error"), std::u16string::npos);
  EXPECT_FALSE(Handler->GetStructureByInchi(u"InChI=1S/garbage"));
  EXPECT_NE(Handler->DLL->LastLog.find(u"Syntax error"), std::u16string::npos);
  EXPECT_EQ(Handler->DLL->LastINChI, u"InChI=1S/garbage");
}

TEST_F(InchiStructLibrary, StructureThroughTheTemporaryFile) {
  auto drawn = ReadMol(stereotest::k_l_alanine);
  const std::u16string inchi = InchiOf(drawn.get());
  auto m = Handler->GetStructureByInchi(inchi);
  ASSERT_TRUE(m);
  EXPECT_EQ(InchiOf(m.get()), inchi);
  // A writer that fails: nil.
  InchiWriteMolFileHook = [](TSDFMolecule&, const std::u16string&) { return false; };
  EXPECT_FALSE(Handler->GetStructureByInchi(inchi));
  InchiWriteMolFileHook = &InchiWriteMolFile;
}

#endif

} // namespace
