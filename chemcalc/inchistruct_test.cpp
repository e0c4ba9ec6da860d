/*
 * Checks the conversion of an InChI into a molecule at two levels. The first set of tests fills
 * the library's output record by hand and gives it straight to InchiOutputToMolecule, so single
 * fields can be tried without the library. The second, built except on Windows, calls the real
 * library through a TInchiHandler and turns the structure back into an InChI, which must equal the
 * text it came from. Some of these tests stop at the in-memory molecule from StructForInchi,
 * others go on through the temporary MOL file with GetStructureByInchi. The drawings and InChI
 * tables stand just before the tests that use them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "chemcalc/clean_testutil.h"
#include "chemcalc/cleanstandin.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/masscalc.h"
#include "chemcalc/stereo_fixtures.h"
#include "chemcalc/stereogeom.h"
#include "chemfiles/sdfmol.h"
#include "containers/zyxlocks.h"
#include "platform/testsupport/scopedset.h"
#include "core/workbudget_testutil.h"

namespace {

using namespace libinchi;

// Holds a library output record made by hand. Out only points into FAtoms and FStereo, so these
// vectors must stay alive and unresized until InchiOutputToMolecule has read them. A test calls
// Atoms or Carbons first, then changes single fields, then converts.
class InchiStruct : public cleantest::CleanTest {
protected:
  // A record of Count atoms named Names[i] (others "H"), no bonds, no hydrogens.
  void Atoms(int32_t Count, const char* Name0) {
    // Assigning fresh records wipes what an earlier case in the same test set, such as a charge or
    // an isotope. The zero left in num_iso_H[0] is a real count of no hydrogens, unlike the -1 in
    // Carbons.
    FAtoms.assign(size_t(Count), inchi_Atom{});
    for (int32_t i = 0; i < Count; ++i) std::strcpy(FAtoms[i].elname, i == 0 ? Name0 : "H");
    // The pointer is taken after assign, which may have moved the vector's storage.
    Out.atom = FAtoms.data();
    Out.num_atoms = AT_NUM(Count);
  }
  // Carbons joined by Bonds (0-based atoms and the library's bond type), their hydrogens
  // left to the molecule.
  void Carbons(int32_t Count, std::initializer_list<std::array<int32_t, 3>> Bonds) {
    FAtoms.assign(size_t(Count), inchi_Atom{});
    for (inchi_Atom& a : FAtoms) {
      std::strcpy(a.elname, "C");
      // With -1 InchiOutputToMolecule calls CorrectAtomNh and lets the molecule work out the
      // hydrogens. With 0 it would store bare carbons, and the ends of a double bond would have no
      // hydrogens to fill their valence.
      a.num_iso_H[0] = -1;
    }
    for (const auto& [a, b, type] : Bonds) {
      // Each bond is entered once, at its second atom; the converter's SetBond needs no entry from
      // the other side. For example {1, 2, double} makes atom 1 a neighbour in record 2, which
      // becomes the bond 3=2 in the molecule, whose atoms count from 1.
      inchi_Atom& r = FAtoms[size_t(b)];
      r.neighbor[r.num_bonds] = AT_NUM(a);
      // num_bonds is the free slot for both arrays, so it may only go up after the second write.
      r.bond_type[r.num_bonds++] = S_CHAR(type);
    }
    Out.atom = FAtoms.data();
    Out.num_atoms = AT_NUM(Count);
  }
  // Backs Out.atom; filling it again means setting the pointer again.
  std::vector<inchi_Atom> FAtoms;
  // Backs Out.stereo0D. Atoms and Carbons leave it and the element count alone, so a test that
  // reuses the fixture sets num_stereo0D itself.
  std::vector<inchi_Stereo0D> FStereo;
  inchi_OutputStruct Out{};
  TMassCalculator Calc;
};

#if !defined(_WIN32) && UINTPTR_MAX > 0xFFFFFFFFu
// The library fills this record through a pointer, so our declaration must have the library's
// layout. szMessage lies at 24 after two 8-byte pointers, two 16-bit counts and 4 bytes of
// padding. The total depends on the size of unsigned long, hence the platform condition around the
// test.
TEST(InchiStructRecord, OutputRecordHasThe64BitLinuxSize) {
  EXPECT_EQ(sizeof(inchi_OutputStruct), 72u);
  EXPECT_EQ(offsetof(inchi_OutputStruct, szMessage), 24u);
}
#endif

// The converter takes bonds in record order and stops at the neighbour limit. Slot k names 0-based
// atom k + 1, which is molecule atom k + 2, so slots 0 to 11 bond atoms 2 to 13 and slot 12, atom
// 14, is the one dropped. The bonds stand only in the carbon's record, so no other record can add
// the lost one again.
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
  // Atom 14 itself stays in the molecule; only its bond is missing.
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
  // Masses above 9899 are shifts from the nominal mass, the others are absolute. For carbon, 10001
  // gives 12 + 10001 - 10000 = 13 and 9999 gives 12 - 1 = 11, while 13 is stored as it is and 0
  // means no isotope was given.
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
  // Slot 0 counts plain hydrogens, slots 1 to 3 count H, D and T as atoms of their own. The
  // converter appends them after the record's atoms, so the two deuteriums become atoms 2 and 3
  // behind the nitrogen.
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

// Parities 1 and 2 must be drawn as Z and E. The other three cases must end as an "either" bond by
// two routes: Apply0DStereo marks it for the unknown and undefined parities 3 and 4, and
// MarkUndefinedDoubleBonds does so where no element names the bond.
TEST_F(InchiStruct, DoubleBondParities) {
  // But-2-ene, its double bond C2=C3 as the library gives it.
  const S_CHAR kDoubleBondElement = 1; // the library's 0D type
  // Not a parity: it tells the loop to pass no stereo element at all.
  const int32_t kNoElement = -1;
  struct TCase {
    int32_t Parity;
    int32_t Mark; // E or Z as drawn, 0 for an "either" bond
  };
  const TCase cases[] = {{1, StereoMarkZ}, {2, StereoMarkE}, {3, 0}, {4, 0}, {kNoElement, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Parity);
    Carbons(4, {{0, 1, INCHI_BOND_TYPE_SINGLE}, {1, 2, INCHI_BOND_TYPE_DOUBLE},
                {2, 3, INCHI_BOND_TYPE_SINGLE}});
    // The neighbours are ligand, end, end, ligand along the chain, so the element speaks of the
    // bond between 0-based atoms 1 and 2, the molecule's 2=3. A double bond has no central atom.
    FStereo.assign(1, inchi_Stereo0D{{0, 1, 2, 3}, NoAtom, kDoubleBondElement, S_CHAR(c.Parity)});
    Out.stereo0D = FStereo.data();
    // The element is still in FStereo in the last case; the zero count is what hides it from the
    // converter.
    Out.num_stereo0D = c.Parity == kNoElement ? 0 : 1;
    std::u16string message;
    auto m = InchiOutputToMolecule(Out, Calc, message);
    ASSERT_TRUE(m);
    if (c.Mark) {
      // A bond whose geometry is given keeps a plain double code: the drawing alone carries E or
      // Z.
      EXPECT_EQ(m->GetBond(2, 3), bcDouble);
      // Without a layout engine every atom stays at one point: nothing to read E or Z from.
      if (!CleanStandInEntries()) continue;
      DetectDoubleBondEZ(m.get(), 2, 3);
      // DetectDoubleBondEZ leaves its answer in mark 4 of the bond's atoms, so it has to run
      // before this read.
      EXPECT_EQ(m->GetAtomMark(2, 4), c.Mark);
    } else {
      EXPECT_EQ(m->GetBond(2, 3), MakeBondCode(EitherStereoDigit, bcDouble));
    }
  }
  // Neither end of propene's double bond has two different ligands: it stays plain.
  Carbons(3, {{0, 1, INCHI_BOND_TYPE_DOUBLE}, {1, 2, INCHI_BOND_TYPE_SINGLE}});
  // Out.stereo0D still points at the but-2-ene element, whose atom numbers mean nothing in
  // propene; the zero count keeps it out.
  Out.num_stereo0D = 0;
  std::u16string message;
  auto m = InchiOutputToMolecule(Out, Calc, message);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetBond(1, 2), bcDouble);
}

#ifndef _WIN32

// Runs against the real library. Handler owns the binding and Std holds the options for writing
// InChIs and keys, so both directions in a test go through the same binding.
class InchiStructLibrary : public InchiStruct {
protected:
  void SetUp() override {
    InchiStruct::SetUp();
    // The locks are shared by the whole process, so they are made only when an earlier test has
    // not done so. They must exist before the handler is used, as GetStructureByInchi calls the
    // library under a named lock.
    if (!GlobalLock()) InitZyxLocks();
    Handler = std::make_unique<TInchiHandler>(u"", true);
    Std.UseDefault = true;
  }
  std::u16string InchiOf(const TMolecule* M) { return Handler->GetInchi(M, &Std, TCallBudget()); }
  // The published key proves the InChI is the published one; the structure made from it
  // gives it back. Nil when no structure was made.
  std::unique_ptr<TSDFMolecule> RoundTrip(const std::u16string& Inchi, const char16_t* Key) {
    // EXPECT lets the round trip go on after a wrong key, so one run shows both a bad table entry
    // and a bad structure.
    EXPECT_EQ(Handler->GetINCHIKeyForINCH(Inchi, &Std), Key);
    auto rebuilt = Handler->DLL->StructForInchi(Inchi);
    if (!rebuilt) {
      // ASSERT_TRUE cannot be used here: it returns without a value, and this function returns a
      // pointer.
      ADD_FAILURE() << "no structure";
      return nullptr;
    }
    const std::u16string back = InchiOf(rebuilt.get());
    // InChI text is ASCII, so narrowing it character by character gives a readable failure
    // message.
    EXPECT_EQ(back, Inchi) << std::string(back.begin(), back.end());
    return rebuilt;
  }
  std::unique_ptr<TInchiHandler> Handler;
  TInchi_DllOptions Std;
};

// The InChI texts are compared, not the molecules, because the rebuilt one has the library's atom
// order and a new layout. Equal InChIs still mean the same atoms, bonds and stereo.
TEST_F(InchiStructLibrary, InchiToStructureToInchiIsTheIdentity) {
  for (std::string_view fixture :
       {stereotest::k_l_alanine, stereotest::k_e_but_2_ene, stereotest::k_cholesterol}) {
    // The first line of a MOL file is its title, which names the failing fixture.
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
  // Without the count the loop would also pass on a molecule that had lost its centre.
  EXPECT_EQ(centres, 1);
}

// Molecules with several interacting stereo elements, by their published standard InChI
// and InChIKey: the key proves the InChI text is the published one.
struct TStereoInchi {
  const char* Name;
  const char16_t* Inchi;
  const char16_t* Key;
};
// The /b layer gives double bonds and /t the tetrahedral centres. Some entries have only one kind,
// as retinal with four double bonds or cholesterol with eight centres, and abscisic acid has both.
// Several elements in one molecule matter because Apply0DStereo draws them one after another and a
// later step must not spoil an earlier one.
const TStereoInchi kSeveralStereoElements[] = {
    {"all-trans-retinal",
     u"InChI=1S/C20H28O/c1-16(8-6-9-17(2)13-15-21)11-12-19-18(3)10-7-14-20(19,4)5/h6,8-9,11-13,"
     u"15H,7,10,14H2,1-5H3/b9-6+,12-11+,16-8+,17-13+",
     u"NCYCYZXNIZJOKI-OVSJKPMPSA-N"},
    {"sorbic acid, (2E,4E)",
     u"InChI=1S/C6H8O2/c1-2-3-4-5-6(7)8/h2-5H,1H3,(H,7,8)/b3-2+,5-4+",
     u"WSWCOQWTEOXDQX-MQQKCMAXSA-N"},
    {"abscisic acid, (S,2Z,4E)",
     u"InChI=1S/C15H20O4/c1-10(7-13(17)18)5-6-15(19)11(2)8-12(16)9-14(15,3)4/h5-8,19H,9H2,"
     u"1-4H3,(H,17,18)/b6-5+,10-7-/t15-/m1/s1",
     u"JLIDBLDQVAYHNE-YKALOCIXSA-N"},
    {"aldehydo-D-glucose",
     u"InChI=1S/C6H12O6/c7-1-3(9)5(11)6(12)4(10)2-8/h1,3-6,8-12H,2H2/t3-,4+,5+,6+/m0/s1",
     u"GZCGUPFRVQAUEE-SLPGGIOYSA-N"},
    {"beta-D-glucopyranose",
     u"InChI=1S/C6H12O6/c7-1-2-3(8)4(9)5(10)6(11)12-2/h2-11H,1H2/t2-,3-,4+,5-,6-/m1/s1",
     u"WQZGKKKJIJFFOK-VFUOTHLCSA-N"},
    {"cholesterol",
     u"InChI=1S/C27H46O/c1-18(2)7-6-8-19(3)23-11-12-24-22-10-9-20-17-21(28)13-15-26(20,4)"
     u"25(22)14-16-27(23,24)5/h9,18-19,21-25,28H,6-8,10-17H2,1-5H3/t19-,21+,22+,23-,24+,25+,"
     u"26+,27-/m1/s1",
     u"HVYWMOMLDIMFJA-DPAQBDIFSA-N"},
    {"testosterone",
     u"InChI=1S/C19H28O2/c1-18-9-7-13(20)11-12(18)3-4-14-15-5-6-17(21)19(15,2)10-8-16(14)18/"
     u"h11,14-17,21H,3-10H2,1-2H3/t14-,15-,16-,17-,18-,19-/m0/s1",
     u"MUMGGOZAMZWBJJ-DYKIIFRCSA-N"},
    {"L-threonine",
     u"InChI=1S/C4H9NO3/c1-2(6)3(5)4(7)8/h2-3,6H,5H2,1H3,(H,7,8)/t2-,3+/m1/s1",
     u"AYFVYJQAPQTCCC-GBXIJSLDSA-N"},
    {"L-isoleucine",
     u"InChI=1S/C6H13NO2/c1-3-4(2)5(7)6(8)9/h4-5H,3,7H2,1-2H3,(H,8,9)/t4-,5-/m0/s1",
     u"AGPKZVBTJJNPAG-WHFBIAKZSA-N"},
    {"(-)-ephedrine",
     u"InChI=1S/C10H15NO/c1-8(11-2)10(12)9-6-4-3-5-7-9/h3-8,10-12H,1-2H3/t8-,10-/m0/s1",
     u"KWGRBVOPPLSCSI-WPRPVWTQSA-N"},
    {"L-(+)-tartaric acid",
     u"InChI=1S/C4H6O6/c5-1(3(7)8)2(6)4(9)10/h1-2,5-6H,(H,7,8)(H,9,10)/t1-,2-/m1/s1",
     u"FEWJPZIEWOKRBE-JCYAYHJZSA-N"},
    {"beta-carotene",
     u"InChI=1S/C40H56/c1-31(19-13-21-33(3)25-27-37-35(5)23-15-29-39(37,7)8)17-11-12-18-32(2)"
     u"20-14-22-34(4)26-28-38-36(6)24-16-30-40(38,9)10/h11-14,17-22,25-28H,15-16,23-24,29-30H2,"
     u"1-10H3/b12-11+,19-13+,20-14+,27-25+,28-26+,31-17+,32-18+,33-21+,34-22+",
     u"OENHQHLEOONYIE-JLTXGRSLSA-N"},
    {"(-)-menthol",
     u"InChI=1S/C10H20O/c1-7(2)9-5-4-8(3)6-10(9)11/h7-11H,4-6H2,1-3H3/t8-,9+,10-/m1/s1",
     u"NOOLISFMXDJSKH-KXUCPTDWSA-N"},
};

// (2E,4Z)-hexa-2,4-diene drawn as a zigzag with C6 turned back to C3's side.
constexpr std::string_view k_e_z_hexa_2_4_diene = R"MOL(e_z_hexa_2_4_diene
  -ISIS-  01012412002D

  6  5  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0
    0.8660    0.5000    0.0000 C   0  0
    1.7321    0.0000    0.0000 C   0  0
    2.5981    0.5000    0.0000 C   0  0
    3.4641    0.0000    0.0000 C   0  0
    3.4641   -1.0000    0.0000 C   0  0
  1  2  1  0
  2  3  2  0
  3  4  1  0
  4  5  2  0
  5  6  1  0
M  END
)MOL";

TEST_F(InchiStructLibrary, SeveralStereoElementsSurviveTheRoundTrip) {
  {
    SCOPED_TRACE("(2E,4Z)-hexa-2,4-diene");
    auto drawn = ReadMol(k_e_z_hexa_2_4_diene);
    const std::u16string inchi = InchiOf(drawn.get());
    // The literal proves the drawing really is the E,Z isomer; a misdrawn one could survive the
    // round trip just as well. InChI numbers the atoms anew: 5-3- is the drawing's bond 4=5 and
    // 6-4+ its 2=3.
    ASSERT_EQ(inchi, u"InChI=1S/C6H10/c1-3-5-6-4-2/h3-6H,1-2H3/b5-3-,6-4+");
    auto rebuilt = Handler->DLL->StructForInchi(inchi);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(InchiOf(rebuilt.get()), inchi);
  }

  for (const TStereoInchi& c : kSeveralStereoElements) {
    SCOPED_TRACE(c.Name);
    RoundTrip(c.Inchi, c.Key);
  }
}

// Bonds of a molecule drawn as "either" (stereo digit 7).
int32_t EitherBonds(const TMolecule& M) {
  int32_t count = 0;
  for (auto [a, b] : cleantest::Bonds(M)) count += BondStereoKind(M.GetBond(a, b)) == 7;
  return count;
}

// Drawings with undefined double bonds (crossed, V2000 stereo 3) beside defined ones.
constexpr std::string_view k_e_hexa_2_4_diene_4_either = R"MOL(e_hexa_2_4_diene_4_either
     RDKit          2D

  6  5  0  0  0  0  0  0  0  0999 V2000
    2.1648   -0.2518    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2992    0.2490    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.4328   -0.2504    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.4328    0.2504    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2992   -0.2490    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.1648    0.2518    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  3  4  1  0
  4  5  2  3
  5  6  1  0
M  END
)MOL";

// The crossed bond 4=5 stands between an E bond 2=3 and a Z bond 6=7, and each of its ends is a
// ligand of one of them. Leaving the middle undefined must not change what the outer two show.
constexpr std::string_view k_e_z_octa_2_4_6_triene_4_either = R"MOL(e_z_octa_2_4_6_triene_4_either
     RDKit          2D

  8  7  0  0  0  0  0  0  0  0999 V2000
   -2.7061   -0.3147    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.8397   -0.8139    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.9741   -0.3133    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.1077   -0.8125    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7579   -0.3119    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7573    0.6881    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.6229    1.1889    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.4893    0.6895    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0
  2  3  2  0
  3  4  1  0
  4  5  2  3
  5  6  1  0
  6  7  2  0
  7  8  1  0
M  END
)MOL";

// Joins a crossed double bond to a wedged centre, so one molecule has a defined centre next to an
// undefined bond.
constexpr std::string_view k_r_pent_3_en_2_ol_3_either = R"MOL(r_pent_3_en_2_ol_3_either
     RDKit          2D

  6  5  0  0  0  0  0  0  0  0999 V2000
    1.5885   -0.4134    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7215    0.0848    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.7195    1.0848    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -0.1435   -0.4170    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.0105    0.0814    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.8755   -0.4204    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  2  1  1  6
  2  3  1  0
  2  4  1  0
  4  5  2  3
  5  6  1  0
M  END
)MOL";

// Only atom 2 has a wedge. Atom 5 has four different ligands too but plain bonds, so its
// configuration is undefined.
constexpr std::string_view k_r_pentane_2_4_diol = R"MOL(r_pentane_2_4_diol
     RDKit          2D

  7  6  0  0  0  0  0  0  0  0999 V2000
   -1.7333   -0.5679    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.8661   -0.0697    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.8641    0.9303    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0011   -0.5713    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.8659   -0.0731    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.7309   -0.5749    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.8679    0.9269    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  2  1  1  1
  2  3  1  0
  2  4  1  0
  4  5  1  0
  5  6  1  0
  5  7  1  0
M  END
)MOL";

// An element the InChI leaves open must come back open, never as the new layout happens to fall,
// while the defined one beside it is kept. For the diol that means no wedge at the "5?" centre and
// no "either" bond, hence its count of 0.
TEST_F(InchiStructLibrary, UndefinedStereoStaysUndefined) {
  struct TCase {
    const char* Name;
    std::string_view Drawing;
    const char16_t* Inchi; // the standard InChI of the drawing
    const char16_t* Key;
    int32_t Either; // "either" double bonds of the structure made from the InChI
  };
  const TCase cases[] = {
      {"(2E)-hexa-2,4-diene, C4 undefined", k_e_hexa_2_4_diene_4_either,
       u"InChI=1S/C6H10/c1-3-5-6-4-2/h3-6H,1-2H3/b5-3+,6-4?", u"APPOKADJQUIAHP-UHMKDZKBSA-N", 1},
      {"(2E,6Z)-octa-2,4,6-triene, C4 undefined", k_e_z_octa_2_4_6_triene_4_either,
       u"InChI=1S/C8H12/c1-3-5-7-8-6-4-2/h3-8H,1-2H3/b5-3-,6-4+,8-7?",
       u"CGMDPTNRMYIZTM-RTQQRQAJSA-N", 1},
      // The standard InChI leaves out a /b layer of undefined bonds only.
      {"(2R)-pent-3-en-2-ol, C3 undefined", k_r_pent_3_en_2_ol_3_either,
       u"InChI=1S/C5H10O/c1-3-4-5(2)6/h3-6H,1-2H3/t5-/m1/s1", u"GJYMQFMQRRNLCY-RXMQYKEDSA-N", 1},
      {"(2R)-pentane-2,4-diol, C4 undefined", k_r_pentane_2_4_diol,
       u"InChI=1S/C5H12O2/c1-4(6)3-5(2)7/h4-7H,3H2,1-2H3/t4-,5?/m1/s1",
       u"GTCCGKPBSJZVRZ-CNZKWPKMSA-N", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::u16string inchi = c.Inchi;
    auto drawn = ReadMol(c.Drawing);
    // Ties the drawing to the table first, so a later mismatch can only come from the way back.
    ASSERT_EQ(InchiOf(drawn.get()), inchi);
    ASSERT_EQ(Handler->GetINCHIKeyForINCH(inchi, &Std), c.Key);
    auto rebuilt = Handler->DLL->StructForInchi(inchi);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(EitherBonds(*rebuilt), c.Either);
    const std::u16string back = InchiOf(rebuilt.get());
    EXPECT_EQ(back, inchi) << std::string(back.begin(), back.end());
    // The MOL file says the same.
    auto read = Handler->GetStructureByInchi(inchi);
    ASSERT_TRUE(read);
    EXPECT_EQ(EitherBonds(*read), c.Either);
    EXPECT_EQ(InchiOf(read.get()), inchi);
  }
}

// But-2-ene and cyclodecene could be E or Z, so their bond must be crossed. Propene has a CH2 end
// with two equal ligands and cyclohexene's ring is too small for both forms, so theirs must stay
// plain; crossing them would claim a choice that does not exist.
TEST_F(InchiStructLibrary, DoubleBondsWithoutGeometryComeBackEither) {
  struct TCase {
    const char* Name;
    const char16_t* Inchi;
    const char16_t* Key;
    int32_t Either;
  };
  const TCase cases[] = {
      {"but-2-ene", u"InChI=1S/C4H8/c1-3-4-2/h3-4H,1-2H3", u"IAQRGUVFOMOMEM-UHFFFAOYSA-N", 1},
      {"cyclodecene", u"InChI=1S/C10H18/c1-2-4-6-8-10-9-7-5-3-1/h1-2H,3-10H2",
       u"UCIYGNATMHQYCT-UHFFFAOYSA-N", 1},
      {"propene", u"InChI=1S/C3H6/c1-3-2/h3H,1H2,2H3", u"QQONPFPTGQHPMA-UHFFFAOYSA-N", 0},
      {"cyclohexene", u"InChI=1S/C6H10/c1-2-4-6-5-3-1/h1-2H,3-6H2", u"HGCIXCUEYOPUTN-UHFFFAOYSA-N",
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(Handler->GetINCHIKeyForINCH(c.Inchi, &Std), c.Key);
    auto m = Handler->GetStructureByInchi(c.Inchi);
    ASSERT_TRUE(m);
    EXPECT_EQ(EitherBonds(*m), c.Either);
    // The "either" bond reaches the library as such: no /b layer comes back.
    EXPECT_EQ(InchiOf(m.get()), c.Inchi);
  }
  // The loop went through the MOL file only; this checks that the molecule in memory already
  // carries the mark.
  auto butene = Handler->DLL->StructForInchi(u"InChI=1S/C4H8/c1-3-4-2/h3-4H,1-2H3");
  ASSERT_TRUE(butene);
  EXPECT_EQ(InchiOf(butene.get()), u"InChI=1S/C4H8/c1-3-4-2/h3-4H,1-2H3");
}

// Published standard InChIs of cumulenes and of ring double bonds in medium and large
// rings, with the E or Z every ring double bond has (0: no ring double bond).
struct TDoubleBondInchi {
  const char* Name;
  const char16_t* Inchi;
  const char16_t* Key;
  int32_t RingMark;
};
// In the cumulenes /b names the ends of the chain, which are not bonded: in hexa-2,3,4-triene 4-3
// spans the chain 3=5=6=4. The rings run from nine to sixteen atoms, where moving one end of the
// double bond can leave a drawing in which E or Z cannot be read.
const TDoubleBondInchi kDoubleBondInchis[] = {
    {"(E)-hexa-2,3,4-triene", u"InChI=1S/C6H8/c1-3-5-6-4-2/h3-4H,1-2H3/b4-3+",
     u"UCAJIFZNHMIWOD-ONEGZZNKSA-N", 0},
    {"(Z)-hexa-2,3,4-triene", u"InChI=1S/C6H8/c1-3-5-6-4-2/h3-4H,1-2H3/b4-3-",
     u"UCAJIFZNHMIWOD-ARJAWSKDSA-N", 0},
    {"hexa-2,3,4-triene", u"InChI=1S/C6H8/c1-3-5-6-4-2/h3-4H,1-2H3", u"UCAJIFZNHMIWOD-UHFFFAOYSA-N",
     0},
    {"(E)-hexa-2,3,4-trienoic acid", u"InChI=1S/C6H6O2/c1-2-3-4-5-6(7)8/h2,5H,1H3,(H,7,8)/b5-2+",
     u"FLNVHUMGNGXZSR-GORDUTHDSA-N", 0},
    {"(Z)-hexa-2,3,4-trienoic acid", u"InChI=1S/C6H6O2/c1-2-3-4-5-6(7)8/h2,5H,1H3,(H,7,8)/b5-2-",
     u"FLNVHUMGNGXZSR-DJWKRKHSSA-N", 0},
    {"(Z)-cyclononene", u"InChI=1S/C9H16/c1-2-4-6-8-9-7-5-3-1/h1-2H,3-9H2/b2-1-",
     u"BESIOWGPXPAVOS-UPHRSURJSA-N", StereoMarkZ},
    {"(E)-cyclononene", u"InChI=1S/C9H16/c1-2-4-6-8-9-7-5-3-1/h1-2H,3-9H2/b2-1+",
     u"BESIOWGPXPAVOS-OWOJBTEDSA-N", StereoMarkE},
    {"(Z)-cyclodecene", u"InChI=1S/C10H18/c1-2-4-6-8-10-9-7-5-3-1/h1-2H,3-10H2/b2-1-",
     u"UCIYGNATMHQYCT-UPHRSURJSA-N", StereoMarkZ},
    {"(E)-cyclodecene", u"InChI=1S/C10H18/c1-2-4-6-8-10-9-7-5-3-1/h1-2H,3-10H2/b2-1+",
     u"UCIYGNATMHQYCT-OWOJBTEDSA-N", StereoMarkE},
    {"(Z)-cycloundecene", u"InChI=1S/C11H20/c1-2-4-6-8-10-11-9-7-5-3-1/h1-2H,3-11H2/b2-1-",
     u"GMUVJAZTJOCSND-UPHRSURJSA-N", StereoMarkZ},
    {"(E)-cycloundecene", u"InChI=1S/C11H20/c1-2-4-6-8-10-11-9-7-5-3-1/h1-2H,3-11H2/b2-1+",
     u"GMUVJAZTJOCSND-OWOJBTEDSA-N", StereoMarkE},
    {"(Z)-cyclododecene", u"InChI=1S/C12H22/c1-2-4-6-8-10-12-11-9-7-5-3-1/h1-2H,3-12H2/b2-1-",
     u"HYPABJGVBDSCIT-UPHRSURJSA-N", StereoMarkZ},
    {"(Z)-cyclopentadecene",
     u"InChI=1S/C15H28/c1-2-4-6-8-10-12-14-15-13-11-9-7-5-3-1/h1-2H,3-15H2/b2-1-",
     u"BKUVLGADJFPJRI-UPHRSURJSA-N", StereoMarkZ},
    {"(Z)-cyclohexadecene",
     u"InChI=1S/C16H30/c1-2-4-6-8-10-12-14-16-15-13-11-9-7-5-3-1/h1-2H,3-16H2/b2-1-",
     u"ILAJTKAKMVQGNJ-UPHRSURJSA-N", StereoMarkZ},
    {"(1Z,5Z)-cyclodeca-1,5-diene",
     u"InChI=1S/C10H16/c1-2-4-6-8-10-9-7-5-3-1/h1-2,7,9H,3-6,8,10H2/b2-1-,9-7-",
     u"RDAFFINKUCJOJK-NQOXHWNZSA-N", StereoMarkZ},
};

// Every ring double bond of M reads Mark from the drawing.
void ExpectRingDoubleBondsRead(TMolecule& M, int32_t Mark) {
  int32_t seen = 0;
  for (auto [a, b] : cleantest::Bonds(M)) {
    // Relies on ring double bonds having their own code, which InchiOutputToMolecule sets with
    // MakeRingBonds; a double bond coded as a chain bond would be passed over here.
    if (BondOrderCode(M.GetBond(a, b)) != bcRingDouble) continue;
    SCOPED_TRACE(testing::Message() << a << "=" << b);
    EXPECT_EQ(stereotest::DrawnEZ(&M, a, b), Mark);
    ++seen;
  }
  // Guards both ways: a mark of 0 demands that no ring double bond was found, any other mark that
  // at least one was really checked.
  EXPECT_EQ(seen > 0, Mark != 0);
}

// The InChI comparison alone does not show that the drawing can be read by our own E/Z detection,
// so the ring bonds are also read from the coordinates, once in memory and once after the MOL
// file.
TEST_F(InchiStructLibrary, DoubleBondsAreDrawnAsTheInchiSays) {
  for (const TDoubleBondInchi& c : kDoubleBondInchis) {
    SCOPED_TRACE(c.Name);
    const std::u16string inchi = c.Inchi;
    auto rebuilt = RoundTrip(inchi, c.Key);
    ASSERT_TRUE(rebuilt);
    ExpectRingDoubleBondsRead(*rebuilt, c.RingMark);
    // Only the cumulene the InChI leaves undefined is crossed.
    EXPECT_EQ(EitherBonds(*rebuilt), inchi.find(u"/b") == std::u16string::npos ? 1 : 0);
    // The MOL file says the same.
    auto read = Handler->GetStructureByInchi(inchi);
    ASSERT_TRUE(read);
    const std::u16string fromFile = InchiOf(read.get());
    EXPECT_EQ(fromFile, inchi) << std::string(fromFile.begin(), fromFile.end());
    ExpectRingDoubleBondsRead(*read, c.RingMark);
  }
}

// A cumulene of three double bonds in a ring of ten, eleven or thirteen atoms (published
// standard InChIs of the Z isomers): its far end cannot be mirrored alone, so the drawing
// may not show Z. It comes back Z, or drawn "either" with the library object saying so;
// never E.
TEST_F(InchiStructLibrary, RingCumulenesComeBackAsTheInchiSaysOrEither) {
  const struct {
    const char* Name;
    const char16_t* Z;
    // The same InChI without its /b layer: what a chain drawn "either" gives back.
    const char16_t* Plain;
  } cases[] = {
      {"(Z)-cyclodeca-1,2,3-triene",
       u"InChI=1S/C10H14/c1-2-4-6-8-10-9-7-5-3-1/h1,7H,2,4,6,8-10H2/b7-1-",
       u"InChI=1S/C10H14/c1-2-4-6-8-10-9-7-5-3-1/h1,7H,2,4,6,8-10H2"},
      {"(Z)-cycloundeca-1,2,3-triene",
       u"InChI=1S/C11H16/c1-2-4-6-8-10-11-9-7-5-3-1/h1,7H,2,4,6,8-11H2/b7-1-",
       u"InChI=1S/C11H16/c1-2-4-6-8-10-11-9-7-5-3-1/h1,7H,2,4,6,8-11H2"},
      {"(Z)-cyclotrideca-1,2,3-triene",
       u"InChI=1S/C13H20/c1-2-4-6-8-10-12-13-11-9-7-5-3-1/h1,7H,2,4,6,8-13H2/b7-1-",
       u"InChI=1S/C13H20/c1-2-4-6-8-10-12-13-11-9-7-5-3-1/h1,7H,2,4,6,8-13H2"},
  };
  // Only the start of the message is searched for, since the library's own text may stand before
  // it, joined by "; ".
  const std::u16string drawnEither = u"The ends of a cumulated double-bond chain cannot be drawn";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto rebuilt = Handler->DLL->StructForInchi(c.Z);
    ASSERT_TRUE(rebuilt);
    // Read before InchiOf uses the same handler again, so it is surely the message of this
    // StructForInchi call.
    const bool told = Handler->DLL->LastMessage.find(drawnEither) != std::u16string::npos;
    const std::u16string back = InchiOf(rebuilt.get());
    // Either outcome is accepted, but the message must agree with it: silent when Z came back,
    // present when the geometry was given up. An E result equals neither text and fails.
    if (back == c.Z) {
      EXPECT_FALSE(told);
    } else {
      EXPECT_EQ(back, c.Plain) << std::string(back.begin(), back.end());
      EXPECT_EQ(EitherBonds(*rebuilt), 1);
      EXPECT_TRUE(told);
    }
  }
}

// Cyclic butatrienes of twelve to sixteen atoms: a ring that size can show either geometry
// of the chain's ends, so both come back as the InChI gives them, without "either".
TEST_F(InchiStructLibrary, LargeRingCumulenesComeBackAsTheInchiSays) {
  // Starts at 12, the smallest ring RedrawCumuleneRing will draw anew.
  for (int32_t size = 12; size <= 16; ++size) {
    // c1-2-4-6-...-(size or size-1)-...-5-3-1: the even numbers up, the odd ones down.
    std::string chain = "1-2";
    for (int32_t k = 4; k <= size; k += 2) chain += "-" + std::to_string(k);
    // Starts at the largest odd number, next to the largest even one. Size 12 gives
    // 1-2-4-6-8-10-12-11-9-7-5-3-1, size 13 gives ...-10-12-13-11-9-...
    for (int32_t k = size % 2 ? size : size - 1; k >= 3; k -= 2) chain += "-" + std::to_string(k);
    chain += "-1";
    // A plain ring has 2n hydrogens and three double bonds take away six: C12H18 for twelve atoms.
    const std::string formula = "C" + std::to_string(size) + "H" + std::to_string(2 * size - 6);
    // Atoms 1 and 7 are the ends of the chain 1=3=5=7 and carry one hydrogen each; 3 and 5 carry
    // none and so are missing from /h. For size 12 that is 2 + 8 * 2 = 18 hydrogens, as in the
    // formula.
    const std::string base = "InChI=1S/" + formula + "/c" + chain + "/h1,7H,2,4,6,8-" +
                             std::to_string(size) + "H2/b7-1";
    for (const char* geometry : {"-", "+"}) {
      const std::string text = base + geometry;
      SCOPED_TRACE(text);
      const std::u16string inchi(text.begin(), text.end());
      auto rebuilt = Handler->DLL->StructForInchi(inchi);
      ASSERT_TRUE(rebuilt);
      // The message would mean the chain was given up as "either", which must not happen at these
      // sizes.
      EXPECT_EQ(Handler->DLL->LastMessage.find(u"cumulated"), std::u16string::npos);
      const std::u16string back = InchiOf(rebuilt.get());
      EXPECT_EQ(back, inchi) << std::string(back.begin(), back.end());
      EXPECT_EQ(EitherBonds(*rebuilt), 0);
    }
  }
}

// The library's warning must reach the caller by both routes, and a later failure of ours must add
// to it, not replace it.
TEST_F(InchiStructLibrary, ReconstructionWarningsStayReadable) {
  // Methylammonium written with a charge instead of a proton: the library rebuilds it and
  // reports the mismatch.
  const std::u16string inchi = u"InChI=1S/CH5N/c1-2/h2H2,1H3/q+1";
  const std::u16string warning = u"Charge(s): Do not match";
  auto m = Handler->DLL->StructForInchi(inchi);
  ASSERT_TRUE(m);
  EXPECT_NE(Handler->DLL->LastMessage.find(warning), std::u16string::npos);
  ASSERT_TRUE(Handler->GetStructureByInchi(inchi));
  EXPECT_NE(Handler->LastError().find(warning), std::u16string::npos);
  // A failure of ours after the library's call keeps the library's words after its own.
  plat::test::TScopedSet failing(
      InchiWriteMolFileHook,
      [](TSDFMolecule&, const std::u16string&) -> bool { throw EFail(u"disk full"); });
  // The library's part succeeds here; the exception comes from the writer. GetStructforINCHI
  // catches it, puts our text before the message already stored and answers false, so no file is
  // read.
  EXPECT_FALSE(Handler->GetStructureByInchi(inchi));
  failing.Restore();
  const std::u16string last = Handler->LastError();
  // Searching backwards from position 0 can match only there, so this tests that the text begins
  // with our words.
  EXPECT_EQ(last.rfind(u"Exception in libinchi.dll; ", 0), 0u);
  EXPECT_NE(last.find(warning), std::u16string::npos);
}

TEST_F(InchiStructLibrary, ControlCharactersAreRemoved) {
  // Characters 1 to 31 are dropped wherever they stand, which joins the broken layer into /i1+1,
  // and the leading space is trimmed off. The layer raises the mass of carbon by one, giving the
  // 13 below.
  auto m = Handler->DLL->StructForInchi(u" InChI=1S/CH4/h1H4/\n\ti1+1\r\n");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->AtomsCount(), 1);
  EXPECT_EQ(m->AtomIsotope(1), 13);
  EXPECT_EQ(m->GetNH(1), 4);
}

TEST_F(InchiStructLibrary, BadInchiGivesNilAndTheLibraryMessage) {
  // This library leaves the message empty and says why in its log.
  EXPECT_FALSE(Handler->DLL->StructForInchi(u"InChI=1S/C2H6/c1-2/h1-2H3/zz"));
  // StructForInchi copies the log before it tries to build a molecule, so the reason can be read
  // although nothing is returned.
  EXPECT_NE(Handler->DLL->LastLog.find(u"Syntax error"), std::u16string::npos);
  EXPECT_FALSE(Handler->GetStructureByInchi(u"InChI=1S/garbage"));
  EXPECT_NE(Handler->DLL->LastLog.find(u"Syntax error"), std::u16string::npos);
  // LastINChI is set only once the library's call has come back, so this shows that the second
  // text did reach the library.
  EXPECT_EQ(Handler->DLL->LastINChI, u"InChI=1S/garbage");
}

TEST_F(InchiStructLibrary, StructureThroughTheTemporaryFile) {
  auto drawn = ReadMol(stereotest::k_l_alanine);
  const std::u16string inchi = InchiOf(drawn.get());
  auto m = Handler->GetStructureByInchi(inchi);
  ASSERT_TRUE(m);
  EXPECT_EQ(InchiOf(m.get()), inchi);
  // A writer that fails: nil.
  plat::test::TScopedSet failing(InchiWriteMolFileHook,
                                 [](TSDFMolecule&, const std::u16string&) { return false; });
  // A false from the writer makes the handler skip reading the file, which exists already because
  // its name was claimed by creating it, and go straight to deleting it.
  EXPECT_FALSE(Handler->GetStructureByInchi(inchi));
}

#endif

} // namespace
