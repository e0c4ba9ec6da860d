#include "addon/searchchem.h"

#include "addon/filefields_fixtures.h"
#include "molecule/valencelist_testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "addon/search_testdoubles.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/kekulize.h"
#include "chemfiles/all_fixtures.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdread_fixtures.h"
#include "chemfiles/sgexport.h"
#include "chemfiles/toolkit_fixtures.h"
#include "containers/zyxlocks.h"
#include "core/clock.h"
#include "core/memstreams.h"
#include "core/workbudget_testutil.h"
#include "core/zyxstr.h"
#include "molecule/atomparams.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseqgroups.h"
#include "molecule/bioseqmatch.h"
#include "molecule/bioseqtemplates.h"
#include "molecule/biosubmol.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/moleculs.h"
#include "molecule/molstore.h"
#include "molecule/radicals.h"
#include "molecule/residueids.h"
#include "molecule/userbioseq.h"
#include "platform/testsupport/scopedset.h"
#include "platform/unicode.h"

namespace {

std::unique_ptr<TMolecule> Ethanol(const std::u16string& Path) {
  if (Path != u"ethanol.mol") throw EFail(u"no record");
  auto m = std::make_unique<TMolecule>();
  const int32_t hydrogens[] = {3, 2, 1};
  int32_t i = 0;
  for (const char16_t* n : {u"C", u"C", u"O"}) m->AddAtom(n)->nH = uint8_t(hydrogens[i++]);
  m->SetBond(1, 2, bcSingle, true);
  m->SetBond(2, 3, bcSingle, true);
  return m;
}

// Open Babel's porphyrazine, written with the bonds its perception calls aromatic as type 4.
const char kPorphyrazineOpenBabel[] = R"(porphyrazine
 OpenBabel12142616302D

 24 28  0  0  0  0  0  0  0  0999 V2000
   -1.9466   -1.1251    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -2.0971   -1.6871    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.5350   -2.0114    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.9729   -1.6865    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
   -1.2976   -1.1246    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.9733   -0.5625    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
   -0.3243   -0.5621    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0004   -1.1240    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    0.5623   -0.7992    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.1244   -1.1236    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    1.1250   -1.7728    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.6871   -2.0971    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.5368   -2.6590    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.8879   -2.6594    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.5635   -3.2215    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
   -0.0854   -3.2220    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.4098   -3.7840    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.9719   -3.6339    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -0.9723   -2.9850    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
   -1.5346   -2.6604    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
   -0.4102   -2.6601    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    0.5631   -2.0975    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    0.5619   -0.1503    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  5  1  0  0  0  0
  1  2  2  0  0  0  0
  2  3  1  0  0  0  0
  3 20  2  3  0  0  0
  3  4  1  0  0  0  0
  4  5  2  0  0  0  0
  5  6  1  0  0  0  0
  6  7  2  3  0  0  0
  7 24  1  0  0  0  0
  7  8  1  0  0  0  0
  8  9  2  0  0  0  0
  9 10  1  0  0  0  0
  9 23  1  0  0  0  0
 10 11  2  3  0  0  0
 11 22  4  0  0  0  0
 11 12  4  0  0  0  0
 12 13  4  0  0  0  0
 13 14  4  0  0  0  0
 14 15  2  3  0  0  0
 14 22  4  0  0  0  0
 15 16  1  0  0  0  0
 16 21  4  0  0  0  0
 16 17  4  0  0  0  0
 17 18  4  0  0  0  0
 18 19  4  0  0  0  0
 19 20  1  0  0  0  0
 19 21  4  0  0  0  0
 23 24  2  0  0  0  0
M  END
)";

// Writes Text to a file of the test's own: its path. The file of a former call is removed
// first: a file cut to nothing and written again is flushed to the disk as it closes (the
// file system's guard for programs that replace a file so), which a table of many rows pays
// on every row.
[[maybe_unused]] std::u16string TestFile(const std::string& Name, const std::string& Text) {
  const std::string path = testing::TempDir() + Name;
  std::remove(path.c_str());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  std::fputs(Text.c_str(), f);
  std::fclose(f);
  return plat::Utf8ToUtf16(path);
}

// A molecule a test built, as the search holds one: a copy, with a budget of its own.
[[maybe_unused]] TSearchStructure Searched(const TMolecule& M) {
  return TSearchStructure(M.MakeSelfCopy(), std::make_shared<TWorkBudget>());
}

class SearchChemTest : public testing::Test {
protected:
  static void SetUpTestSuite() { Modules = std::make_unique<TChemistryModules>(); }
  static void TearDownTestSuite() { Modules.reset(); }
  static inline std::unique_ptr<TChemistryModules> Modules;
  // A test may set these; each is as it was again after it.
  plat::test::TScopedSet<TInchiReadMolFileProc> FReader{InchiReadMolFileHook};
  plat::test::TScopedSet<TSearchFormulaProc> FFormula{SearchFormulaHook};
  static std::u16string FormulaOf(TMolecule* M, bool Flag, TWorkBudget& Budget) {
    return ::MolFormulaString(M, Flag, Budget);
  }
  // The steps of work bound the tests; the test clock stands still from before the chemistry
  // is made, so that a loaded machine refuses no file here, and the backstop is tested by
  // moving it.
  struct TStillClock : TClockOverride {
    TStillClock() { SetTick(1000); }
  } FStillClock;
  // Hears each file's budget close: what a file cost once its structure is gone.
  TWorkLedger Ledger;
  std::unique_ptr<TSearchChemistry> Chem =
      NewSearchChemistry({WorkSteps::File, WorkSteps::BackstopMs, &Ledger});
};

TEST_F(SearchChemTest, WithoutTheReaderNothingIsRead) {
  InchiReadMolFileHook = nullptr;
  try {
    Chem->ReadStructure(u"ethanol.mol");
    FAIL() << "read without a reader";
  } catch (const EFail& e) {
    EXPECT_EQ(e.Message(), u"The structure reader is not available");
  }
}

TEST_F(SearchChemTest, StructureFormulaAndKey) {
  InchiReadMolFileHook = &Ethanol;
  SearchFormulaHook = [](TMolecule* M, bool Flag, TWorkBudget&) -> std::u16string {
    return Flag ? u"" : u"C2H6O";
  };
  TSearchStructure mol = Chem->ReadStructure(u"ethanol.mol");
  ASSERT_TRUE(mol);
  EXPECT_THROW(Chem->ReadStructure(u"other.mol"), EFail);
  EXPECT_EQ(Chem->MolFormulaString(mol), u"C2H6O");
  EXPECT_EQ(Chem->MolFormulaString(TSearchStructure()), u"");
  TMolecule empty;
  EXPECT_EQ(Chem->MolFormulaString(Searched(empty)), u"");
#ifdef _WIN32
  // No LIBINCHI.DLL here: the search gets the binding's failure.
  try {
    Chem->CreateInchiHandler();
    FAIL() << "the library loaded";
  } catch (const EFail& e) {
    EXPECT_TRUE(e.Message().starts_with(u"TINChI_DLL: fail creating object: " +
                                        GetInchiLibraryPath(u"") + u" is "))
        << plat::Utf16ToUtf8(e.Message());
  }
#else
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  EXPECT_EQ(h->GetStdInchiKey(mol), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(h->GetStdInchiKey(TSearchStructure()), u"");
  // A missing key keeps the binding's reason until the next key.
  TMolecule chain;
  for (int32_t i = 0; i < 1100; ++i) {
    chain.AddAtom(u"C")->nH = 2;
    if (i > 0) chain.SetBond(i, i + 1, bcSingle, true);
  }
  EXPECT_EQ(h->GetStdInchiKey(Searched(chain)), u"");
  EXPECT_EQ(h->LastError(),
            u"InChI does not support structures with 1024 atoms and more (1100 atoms)");
  EXPECT_EQ(h->GetStdInchiKey(mol), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(h->LastError(), u"");
#endif
}

// ---- Through the real reader and library ----

// L-alanine drawn flat: Calpha at the origin, the amino N up right, the carboxyl up left,
// the methyl below on a bond from Calpha with the given stereo (1 wedge: L, 6 hash: D).
std::string Alanine(int Stereo) {
  return "alanine\n\n\n  6  5  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    0.8660    0.5000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "   -0.8660    0.5000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "   -1.7320    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "   -0.8660    1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    0.0000   -1.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "  1  2  1  0  0  0  0\n  1  3  1  0  0  0  0\n  3  4  2  0  0  0  0\n"
         "  3  5  1  0  0  0  0\n  1  6  1  " +
         std::to_string(Stereo) + "  0  0  0\nM  END\n";
}

constexpr const char* SodiumAcetate = R"MOL(sodium acetate

  5  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    4.0000    0.0000    0.0000 Na  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  2  0  0  0  0
  2  4  1  0  0  0  0
M  CHG  2   4  -1   5   1
M  END
)MOL";

// Charge field 4 of the atom line: the doublet-radical marker.
constexpr const char* MethylByMarker = R"MOL(methyl

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  4  0  0  0  0  0  0  0  0  0  0
M  END
)MOL";

constexpr const char* ChloroformD = R"MOL(chloroform-d

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    1.3000    0.0000 D   0  0  0  0  0  0  0  0  0  0  0  0
    1.3000    0.0000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0
   -1.3000    0.0000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0
    0.0000   -1.3000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  1  3  1  0  0  0  0
  1  4  1  0  0  0  0
  1  5  1  0  0  0  0
M  END
)MOL";

// A MOL file of one centre and its ligands on single bonds, no valence field, charges in
// "M  CHG" lines, as common toolkits write them.
std::string StarMolFile(const char* Centre, int Charge, const char* Ligand, int Ligands,
                        int LigandCharge) {
  std::vector<ctftest::TFileAtom> atoms = {{0, 0, Centre}};
  std::vector<ctftest::TFileBond> bonds;
  for (int k = 1; k <= Ligands; ++k) {
    atoms.push_back({k * 1.5, 0, Ligand});
    bonds.push_back({1, k + 1});
  }
  std::string props;
  char line[64];
  std::vector<std::pair<int, int>> charges;
  if (Charge) charges.push_back({1, Charge});
  if (LigandCharge)
    for (int k = 1; k <= Ligands; ++k) charges.push_back({k + 1, LigandCharge});
  for (size_t i = 0; i < charges.size(); i += 8) {
    const size_t n = std::min<size_t>(8, charges.size() - i);
    std::snprintf(line, sizeof line, "M  CHG%3zu", n);
    props += line;
    for (size_t j = i; j < i + n; ++j) {
      std::snprintf(line, sizeof line, "%4d%4d", charges[j].first, charges[j].second);
      props += line;
    }
    props += "\n";
  }
  return ctftest::MolFile2000(atoms, bonds, props, ctftest::V2000Header("star", "  toolkit"));
}

// Published standard InChIKeys and gross formulas (no key for the charge-separated oxoanions,
// which the library keeps apart from their usual forms). Odd valences without a valence field
// get the hydrogens common toolkits give (and the MOL format's model).
TEST_F(SearchChemTest, FilesAreReadKeyedAndFormulated) {
  struct Case {
    const char* What;
    std::string Text;
    std::u16string Key, Formula;
  } cases[] = {
      {"acetic acid", std::string(sdtest::k_acetic_acid), u"QTBSBXVTEAMEQO-UHFFFAOYSA-N",
       u"C2H4O2"},
      {"benzene", std::string(sdtest::k_benzene), u"UHOVQNZJYSORNB-UHFFFAOYSA-N", u"C6H6"},
      {"ethanol", std::string(sdtest::k_ethanol), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N", u"C2H6O"},
      {"L-alanine", Alanine(1), u"QNAYBMKLOCPYGJ-REOHCLBHSA-N", u"C3H7NO2"},
      {"D-alanine", Alanine(6), u"QNAYBMKLOCPYGJ-UWTATZPHSA-N", u"C3H7NO2"},
      {"ammonium", std::string(sdtest::k_ammonium), u"QGZKDVFQNNGYKY-UHFFFAOYSA-O", u"H4N(+)"},
      {"sodium acetate", SodiumAcetate, u"VMHLLURERBWHNL-UHFFFAOYSA-M", u"C2H3NaO2"},
      {"methyl by M  RAD", std::string(sdtest::k_methyl_radical), u"WCYWZMWISLQXQU-UHFFFAOYSA-N",
       u"CH3"},
      {"methyl by the marker", MethylByMarker, u"WCYWZMWISLQXQU-UHFFFAOYSA-N", u"CH3"},
      {"13C-methane", std::string(sdtest::k_methane_13c), u"VNWKTOKETHGBQD-OUBTZVSYSA-N",
       u"(13)CH4"},
      {"chloroform-d", ChloroformD, u"HEDRZPFGACZZDS-MICDWDOJSA-N", u"CDCl3"},
      {"perchlorate, charge-separated", StarMolFile("Cl", 3, "O", 4, -1), u"", u"ClO4(-)"},
      {"chlorate, charge-separated", StarMolFile("Cl", 2, "O", 3, -1), u"", u"ClO3(-)"},
      {"perbromate, charge-separated", StarMolFile("Br", 3, "O", 4, -1), u"", u"BrO4(-)"},
      {"periodate, charge-separated", StarMolFile("I", 3, "O", 4, -1), u"", u"IO4(-)"},
      {"sulfate, charge-separated", StarMolFile("S", 2, "O", 4, -1), u"QAOWNCQODCNURD-UHFFFAOYSA-L",
       u"O4S(2-)"},
      {"trimethyl-lambda4-sulfane", StarMolFile("S", 0, "C", 3, 0), u"ZEAKGEBIMHZIHW-UHFFFAOYSA-N",
       u"C3H10S"},
      {"dimethyl-lambda3-iodane", StarMolFile("I", 0, "C", 2, 0), u"BOYFOPOYRRMBCE-UHFFFAOYSA-N",
       u"C2H7I"},
  };
  const std::string path = testing::TempDir() + "searchchem_test.mol";
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(c.Text.c_str(), f);
    std::fclose(f);
    TSearchStructure mol = Chem->ReadStructure(plat::Utf8ToUtf16(path));
    ASSERT_TRUE(mol);
    EXPECT_EQ(Chem->MolFormulaString(mol), c.Formula);
#ifndef _WIN32
    if (!c.Key.empty()) {
      EXPECT_EQ(h->GetStdInchiKey(mol), c.Key);
    }
#endif
  }
  // A file without a connection table, and one that is not there.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a molfile\n", f);
  std::fclose(f);
  EXPECT_THROW(Chem->ReadStructure(plat::Utf8ToUtf16(path)), EFail);
  std::remove(path.c_str());
  EXPECT_THROW(Chem->ReadStructure(plat::Utf8ToUtf16(path)), EFail);
}

// A file that gives no structure raises the reader's words with the file's name.
TEST_F(SearchChemTest, FilesWithoutAStructureSayWhy) {
  const std::string path = testing::TempDir() + "searchchem_nostructure.mol";
  const std::u16string name = plat::Utf8ToUtf16(path);
  const std::string noAtoms = "empty\n\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n";
  struct Case {
    const char* What;
    std::string Bytes;
    std::u16string Message;
  } cases[] = {
      {"empty", "", u"Cannot read chemical structure from empty mol-file " + name},
      {"truncated", std::string(sdtest::k_benzene.substr(0, 150)),
       u"Cannot read chemical structure from mol-file " + name +
           u": record \"benzene\", atom line 2 of the 6 the counts line gives: \"1.21\" is no atom line"},
      {"header lines alone", "lonely\n  -ZYXDRAW-01012412002D\n\n$$$$\n",
       u"Cannot read chemical structure from mol-file " + name +
           u": record \"lonely\", no counts line in the record"},
      {"a multiple group whose count disagrees with its copies",
       std::string(interoptest::k_trichloroethane_mul).replace(
           interoptest::k_trichloroethane_mul.find("M  SMT   1 3"), 12, "M  SMT   1 4"),
       u"Cannot read chemical structure from mol-file " + name +
           u": record \"1,1,1-trichloroethane\", multiple group 1: a count of 4, but 3 atoms drawn "
           u"for 1 parent atoms"},
      {"binary", std::string("MZ\x90\0\3\0\0\0\4\0\0\0\xff\xff\0\0", 16),
       u"File " + name + u" is not textual"},
      {"no atoms", noAtoms, u"Chemical structure of mol-file " + name + u" does not contain atoms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.Bytes.data(), 1, c.Bytes.size(), f);
    std::fclose(f);
    try {
      Chem->ReadStructure(name);
      ADD_FAILURE() << "a structure was read";
    } catch (const EFail& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  std::remove(path.c_str());
}

// An SD file of more than one record is refused in every mode (the refusal comes with the
// structure), naming the count and where the second record begins, counted as the reader
// counts lines (CR, LF, CR LF, CR CR LF); records of blank lines alone are none. A file of one
// record is answered, its reading paid by the bytes of that record up to its "$$$$" line:
// what follows it (blank lines) costs nothing, and records past the budget's bytes are
// refused for being more than one, not for their size.
// A small structure with a large data item (a spectrum of 7.8 MB) is read: its data items are
// priced at what reading them costs, its molfile by its bytes; past the budget (data items of
// 26 MB) it is refused for the work, as before.
TEST_F(SearchChemTest, AStructureWithALargeDataItemIsRead) {
  const std::string ethanol(sdtest::k_ethanol);
  std::string spectrum = "> <SPECTRUM>\n";
  while (spectrum.size() < 7800000)
    spectrum += "0.1234 0.5678 0.9012 0.3456 0.7890 0.1234 0.5678\n";
  spectrum += "\n$$$$\n";
  ASSERT_TRUE(Chem->ReadStructure(TestFile("searchchem_spectrum.sdf", ethanol + spectrum)));
  EXPECT_EQ(Ledger.SpentOn(TWorkKind::Reading),
            WorkSteps::PerByteRead * int64_t(ethanol.size()) +
                WorkSteps::PerDataByteRead * int64_t(spectrum.size()));
  const std::string past(size_t(WorkSteps::File / WorkSteps::PerDataByteRead) + 1000, '1');
  try {
    Chem->ReadStructure(
        TestFile("searchchem_spectrum.sdf", ethanol + "> <X>\n" + past + "\n\n$$$$\n"));
    ADD_FAILURE() << "read";
  } catch (const EFail& e) {
    EXPECT_NE(e.Message().find(u"too large to read within the work allowed"), std::u16string::npos)
        << plat::Utf16ToUtf8(e.Message());
  }
  std::remove((testing::TempDir() + "searchchem_spectrum.sdf").c_str());
}

TEST_F(SearchChemTest, AnSDFileOfMoreThanOneRecordIsRefusedByTheRecordsItHolds) {
  const std::string ethanol(sdtest::k_ethanol), acetic(sdtest::k_acetic_acid);
  const std::string end = "$$$$\n";
  const std::string noName = "\n" + acetic.substr(acetic.find('\n') + 1);
  auto lineEnds = [](std::string Text, const char* Ending) {
    std::string r;
    for (char c : Text) r += c == '\n' ? std::string(Ending) : std::string(1, c);
    return r;
  };
  const std::string three = ethanol + end + acetic + end + ethanol + end;
  struct TCase {
    const char* What;
    std::string Text;
    std::string Refusal; // empty: answered
  } cases[] = {
      {"three records", three,
       "the file holds 3 records, and the search names one structure: record 2 "
       "(\"acetic acid\") begins at line 12"},
      {"three records, CR", lineEnds(three, "\r"),
       "the file holds 3 records, and the search names one structure: record 2 "
       "(\"acetic acid\") begins at line 12"},
      {"three records, CR CR LF", lineEnds(three, "\r\r\n"),
       "the file holds 3 records, and the search names one structure: record 2 "
       "(\"acetic acid\") begins at line 12"},
      {"a data value with a blank line", ethanol + "> <NOTE>\nfirst\n\nsecond\n\n" + end + acetic,
       "the file holds 2 records, and the search names one structure: record 2 "
       "(\"acetic acid\") begins at line 17"},
      {"a second record without a name", ethanol + end + noName,
       "the file holds 2 records, and the search names one structure: record 2 begins at line 12"},
      {"one record and blank ones", end + "\n" + ethanol + end + "\n\n" + end + "\n", ""},
      {"one record without its end", ethanol, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::u16string path = TestFile("searchchem_records.sdf", c.Text);
    try {
      TSearchStructure mol = Chem->ReadStructure(path);
      EXPECT_TRUE(c.Refusal.empty()) << "read";
      EXPECT_EQ(Chem->MolFormulaString(mol), u"C2H6O");
    } catch (const EFail& e) {
      EXPECT_EQ(e.Message(), u"Cannot read chemical structure from mol-file " + path + u": " +
                                 plat::Utf8ToUtf16(c.Refusal));
    }
  }
  // Seven megabytes, past the bytes the budget reads: after one record, blank lines cost
  // nothing; records are refused for being more than one.
  const std::string blankTail(7000000, '\n');
  const std::u16string tail = TestFile("searchchem_records.sdf", ethanol + end + blankTail);
  ASSERT_TRUE(Chem->ReadStructure(tail));
  // The molfile by its bytes, the record's end after it at the price of data items.
  EXPECT_EQ(Ledger.SpentOn(TWorkKind::Reading),
            WorkSteps::PerByteRead * int64_t(ethanol.size()) +
                WorkSteps::PerDataByteRead * int64_t(end.size()));
  std::string many;
  while (many.size() < blankTail.size()) many += ethanol + end;
  const int64_t records = int64_t(many.size() / (ethanol.size() + end.size()));
  try {
    Chem->ReadStructure(TestFile("searchchem_records.sdf", many));
    ADD_FAILURE() << "read";
  } catch (const EFail& e) {
    EXPECT_NE(e.Message().find(u"the file holds " + IntStr(records) + u" records"),
              std::u16string::npos)
        << plat::Utf16ToUtf8(e.Message());
  }
  std::remove((testing::TempDir() + "searchchem_records.sdf").c_str());
}

// A "*" atom stands for any atom or group however many bonds it has, and a V3000 query
// property with a value that is no number asks for one all the same: refused as query
// atoms, naming the file, whatever the mode (the refusal comes with the structure).
TEST_F(SearchChemTest, StarsAndQueryValuesThatAreNoNumbersAreRefused) {
  const std::string path = testing::TempDir() + "searchchem_query.mol";
  const std::u16string name = plat::Utf8ToUtf16(path);
  const std::u16string queryAtoms =
      u"The structure has query features (query atoms): it cannot be named in mol-file " + name;
  auto v2000 = [](const char* Last, int Bonds) {
    std::string t = "ethanol\n  toolkit\n\n  3" + std::string(Bonds == 2 ? "  2" : "  1") +
                    "  0  0  0  0  0  0  0  0999 V2000\n"
                    "    0.0000    0.0000    0.0000 C   0  0\n"
                    "    1.5000    0.0000    0.0000 C   0  0\n"
                    "    3.0000    0.0000    0.0000 " +
                    Last + " 0  0\n  1  2  1  0\n";
    if (Bonds == 2) t += "  2  3  1  0\n";
    return t + "M  END\n";
  };
  auto v3000 = [](const std::string& Keys) {
    return "ethanol\n  toolkit\n\n  0  0  0     0  0            999 V3000\n"
           "M  V30 BEGIN CTAB\nM  V30 COUNTS 3 2 0 0 0\nM  V30 BEGIN ATOM\n"
           "M  V30 1 C 0 0 0 0\nM  V30 2 C 1.5 0 0 0\nM  V30 3 O 3 0 0 0" +
           Keys +
           "\nM  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\n"
           "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
  };
  struct Case {
    const char* What;
    std::string Text;
    bool Refused;
  } cases[] = {
      {"a star with one bond", v2000("*  ", 2), true},
      {"a star with no bond", v2000("*  ", 1), true},
      {"oxygen in its place", v2000("O  ", 2), false},
      {"ring-bond count *", v3000(" RBCNT=*"), true},
      {"substitution count *", v3000(" SUBST=*"), true},
      {"unsaturation *", v3000(" UNSAT=*"), true},
      {"properties off", v3000(" RBCNT=0 SUBST=0"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(c.Text.c_str(), f);
    std::fclose(f);
    try {
      TSearchStructure mol = Chem->ReadStructure(name);
      EXPECT_FALSE(c.Refused) << "read";
      EXPECT_EQ(Chem->MolFormulaString(mol), u"C2H6O");
    } catch (const EFail& e) {
      EXPECT_TRUE(c.Refused) << plat::Utf16ToUtf8(e.Message());
      EXPECT_EQ(e.Message(), queryAtoms);
    }
  }
  std::remove(path.c_str());
}

// The file's one budget reaches every stage, and a file past it is refused naming what ran out:
// its reading (by the file's size), its labels, the groups drawn out, its aromatic rings, or
// the naming of its structure. Each file is given the steps its reading costs and one more, so
// that the next stage to spend ends the budget; a file without rings is never refused for them.
TEST_F(SearchChemTest, EachStagePastTheBudgetIsRefusedByItsName) {
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  // Benzene drawn aromatic (type 4).
  std::string benzene(sdtest::k_benzene);
  for (const char* kekule : {"  1  0  0  0  0\n", "  2  0  0  0  0\n"})
    for (size_t p; (p = benzene.find(kekule)) != std::string::npos;) benzene.replace(p, 3, "  4");
  // Methane with a label "CO2Et" on an atom of no element.
  const std::string labelled =
      ctftest::MolFile2000({{0, 0, "C"}, {1.5, 0, "R"}}, {{1, 2}}, "A    2\nCO2Et\n",
                           ctftest::V2000Header("label", "  toolkit"));
  auto sample = [](const char* Name) {
    std::ifstream f(std::string(TBX_SAMPLES_DIR) + "/" + Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  const std::string readingOnly = "The file is too large to read within the work allowed";
  struct TCase {
    const char* What;
    std::string Text;
    int64_t Extra; // steps beyond the reading's
    std::string Refusal;
  } const cases[] = {
      {"benzene, read", benzene, -1, readingOnly},
      {"benzene", benzene, 1,
       "The aromatic rings are too complex to resolve within the work allowed"},
      {"a label", labelled, 1, "The labels take more work to read than is allowed"},
      {"a superatom", sample("toluene_ph.mol"), 1,
       "The groups and brackets take more work to draw out than is allowed"},
      {"a multiple group", sample("trichloroethane_mul.mol"), 1,
       "The groups and brackets take more work to draw out than is allowed"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_FALSE(c.Text.empty());
    const std::u16string path = TestFile("searchchem_budget.mol", c.Text);
    const int64_t steps = WorkSteps::PerByteRead * int64_t(c.Text.size()) + c.Extra;
    try {
      NewSearchChemistry({steps})->ReadStructure(path);
      ADD_FAILURE() << "read within " << steps << " steps";
    } catch (const EFail& e) {
      EXPECT_EQ(e.Message(), plat::Utf8ToUtf16(c.Refusal) +
                                 u": the structure cannot be named in mol-file " + path);
    }
    EXPECT_TRUE(Chem->ReadStructure(path));
  }
  radicalsStarted.Stop();
  fromTextStarted.Stop();
#ifndef _WIN32
  // A file without rings whose budget cannot pay for its key: the naming's refusal in every
  // mode, not its formula alone.
  const std::u16string ethanol = TestFile("searchchem_budget.mol", std::string(sdtest::k_ethanol));
  ASSERT_TRUE(Chem->ReadStructure(ethanol));
  const int64_t read = Ledger.Used();
  const std::unique_ptr<TSearchChemistry> tight =
      NewSearchChemistry({read + WorkSteps::NamingPrice(3) - 1});
  try {
    (void)tight->ReadStructure(ethanol);
    ADD_FAILURE() << "read";
  } catch (const EFail& e) {
    EXPECT_EQ(e.Message(), InMolfile(u"The structure is too large to name within the work allowed: "
                                     u"it cannot be named",
                                     ethanol));
  }
  // With just enough for the key, both modes answer.
  const std::unique_ptr<TSearchChemistry> paying =
      NewSearchChemistry({read + WorkSteps::NamingPrice(3)});
  const TSearchStructure paid = paying->ReadStructure(ethanol);
  EXPECT_EQ(paying->CreateInchiHandler()->GetStdInchiKey(paid),
            u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  TSearchStructure mol = Chem->ReadStructure(ethanol);
  EXPECT_EQ(Chem->CreateInchiHandler()->GetStdInchiKey(mol), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(mol.Budget().Used(), read + WorkSteps::NamingPrice(3));
  EXPECT_EQ(mol.Budget().SpentOn(TWorkKind::Naming), WorkSteps::NamingPrice(3));

  // The InChI call on an aromatic molecule kekulizes within the budget it is given.
  TInchiHandler handler(u"", true);
  TInchi_DllOptions standard;
  standard.UseDefault = true;
  auto aromatic = std::make_unique<TMolecule>();
  for (int32_t i = 0; i < 6; ++i) aromatic->AddAtom(u"C")->nH = 1;
  for (int32_t i = 1; i <= 6; ++i) aromatic->SetBond(i, i % 6 + 1, bcAromatic, true);
  TWorkBudget tiny(5);
  EXPECT_EQ(handler.GetInchi(aromatic.get(), &standard, tiny), u"");
  EXPECT_EQ(handler.LastError(), u"The aromatic rings are too complex to resolve within the "
                                 u"work allowed: the structure cannot be named");
  EXPECT_TRUE(tiny.Spent());
  TWorkBudget enough;
  EXPECT_EQ(handler.GetInchiKey(aromatic.get(), &standard, enough), u"UHOVQNZJYSORNB-UHFFFAOYSA-N");
  EXPECT_LT(enough.Left(), WorkSteps::File) << "the call spent from it";
#endif
  std::remove((testing::TempDir() + "searchchem_budget.mol").c_str());
}

// A label the reader refused is named as its reading left it, on the side it was drawn: the
// refusal that names why, or the one place its group has to bond; nothing reads it again.
TEST_F(SearchChemTest, ALabelsRefusalIsNamedFromItsReading) {
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  // Ethane with the label on its second carbon's right or on its first's left, or the label
  // between the two carbons.
  const std::vector<ctftest::TFileAtom> right = {{0, 0, "C"}, {1.5, 0, "C"}, {3, 0, "R"}},
                                        left = {{0, 0, "C"}, {1.5, 0, "C"}, {-1.5, 0, "R"}},
                                        between = {{0, 0, "C"}, {1.5, 0, "R"}, {3, 0, "C"}};
  const std::vector<ctftest::TFileBond> chain = {{1, 2}, {2, 3}}, onFirst = {{1, 2}, {1, 3}};
  struct TCase {
    const char* Name;
    const std::vector<ctftest::TFileAtom>& Atoms;
    const std::vector<ctftest::TFileBond>& Bonds;
    int32_t At; // the labelled atom
    const char* Label;
    std::optional<TLabelPolicy> Named;
    int32_t Places;
  } const cases[] = {
      {"Ns drawn right", right, chain, 3, "Ns", TLabelPolicy::TwoMeanings, 0},
      {"Ns drawn left", left, onFirst, 3, "Ns", TLabelPolicy::TwoMeanings, 0},
      {"Hept as a linker", between, chain, 2, "Hept", std::nullopt, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = ctftest::MolFile2000(
        c.Atoms, c.Bonds, "A    " + std::to_string(c.At) + "\n" + c.Label + "\n",
        ctftest::V2000Header("label", "  toolkit"));
    const TSearchStructure mol = Chem->ReadStructure(TestFile("searchchem_refusal.mol", file));
    ASSERT_TRUE(mol);
    const TUnknownAtom atom = Chem->UnknownAtom(mol);
    EXPECT_EQ(atom.Label, plat::Utf8ToUtf16(c.Label));
    EXPECT_EQ(atom.Refusal ? std::optional<TLabelPolicy>(atom.Refusal->Policy) : std::nullopt,
              c.Named);
    EXPECT_EQ(atom.GroupPlaces, c.Places);
    const uint64_t lexed = LabelTokensLexed();
    EXPECT_FALSE(Chem->LabelRefusalReason(atom).empty());
    EXPECT_EQ(LabelTokensLexed(), lexed) << "read again";
  }
}

// Each site of the search pays by the price list, in its own kind: the file read by its bytes;
// a multiple group's copies by the atoms drawn out, before they are (the drawn-out molecule
// made for the search, then the structure expanded from it); each name by its atoms; the
// unknown atom sought by one pass over the atoms for each atom looked at, up to the first
// unknown one. The expected spends are written from the files, not read from the search.
TEST_F(SearchChemTest, EachSiteOfTheSearchPaysItsPrice) {
  for (const int32_t copies : {3, 40}) {
    SCOPED_TRACE(copies);
    const std::string text = ctftest::AlkanediolMul(copies);
    const TSearchStructure read = Chem->ReadStructure(TestFile("searchchem_sites.mol", text));
    ASSERT_TRUE(read);
    const TWorkBudget& b = read.Budget();
    // HO-[CH2]n-OH: its n + 2 atoms, drawn out twice.
    const int64_t atoms = copies + 2;
    EXPECT_EQ(b.SpentOn(TWorkKind::Reading), WorkSteps::PerByteRead * int64_t(text.size()));
    EXPECT_EQ(b.SpentOn(TWorkKind::Copies), 2 * WorkSteps::PerAtomCopied * atoms);
    EXPECT_EQ(b.SpentOn(TWorkKind::Labels), 0);
  }
  // Ethane with a label nothing reads ("Qqq") on its third atom: found there, each of the
  // three atoms looked at after a pass over the three; the label, read with the file, is
  // not paid again.
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  const std::string unknown =
      ctftest::MolFile2000({{0, 0, "C"}, {1.5, 0, "C"}, {3, 0, "R"}}, {{1, 2}, {2, 3}},
                           "A    3\nQqq\n", ctftest::V2000Header("label", "  toolkit"));
  TSearchStructure mol = Chem->ReadStructure(TestFile("searchchem_sites.mol", unknown));
  ASSERT_TRUE(mol);
  const TWorkBudget& b = mol.Budget();
  const int64_t before = b.Used();
  const TUnknownAtom qqq = Chem->UnknownAtom(mol);
  EXPECT_EQ(qqq.Label, u"Qqq");
  EXPECT_EQ(qqq.Line, 3);
  EXPECT_EQ(qqq.Record, u"label");
  EXPECT_FALSE(qqq.V3000);
  EXPECT_EQ(b.Used() - before, 3 * WorkSteps::PerFormulaAtom * 3);
  radicalsStarted.Stop();
  fromTextStarted.Stop();
#ifndef _WIN32
  // Ethanol named: its three atoms, once for the key.
  const std::u16string ethanol = TestFile("searchchem_sites.mol", std::string(sdtest::k_ethanol));
  mol = Chem->ReadStructure(ethanol);
  ASSERT_TRUE(mol);
  EXPECT_EQ(Chem->CreateInchiHandler()->GetStdInchiKey(mol), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(mol.Budget().SpentOn(TWorkKind::Naming), 3 * WorkSteps::PerNamedAtom);
#endif
  std::remove((testing::TempDir() + "searchchem_sites.mol").c_str());
}

// A structure is paid for from its own file's budget, whatever is read after it: files read
// one after the other, then asked in the other order, by a key handler made before them and
// one made after, each budget spends what naming its own atoms costs and nothing of the
// other's; the unknown atom of the first is sought within the first's budget.
TEST_F(SearchChemTest, EachStructurePaysFromItsOwnBudget) {
  const plat::test::TScopedStart fromText(InitFromText, DoneFromText);
  const plat::test::TScopedStart radicals(InitRadicals, DoneRadicals);
  const std::string unknown =
      ctftest::MolFile2000({{0, 0, "C"}, {1.5, 0, "C"}, {3, 0, "R"}}, {{1, 2}, {2, 3}},
                           "A    3\nQqq\n", ctftest::V2000Header("label", "  toolkit"));
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> before = Chem->CreateInchiHandler();
#endif
  const TSearchStructure labelled = Chem->ReadStructure(TestFile("searchchem_own_a.mol", unknown));
  const TSearchStructure ethanol =
      Chem->ReadStructure(TestFile("searchchem_own_b.mol", std::string(sdtest::k_ethanol)));
  const TSearchStructure benzene =
      Chem->ReadStructure(TestFile("searchchem_own_c.mol", std::string(sdtest::k_benzene)));
  ASSERT_TRUE(labelled && ethanol && benzene);
  const TSearchStructure* const all[] = {&labelled, &ethanol, &benzene};
  std::vector<int64_t> used;
  for (const TSearchStructure* s : all) used.push_back(s->Budget().Used());
  // What each budget spent since it was read.
  auto spent = [&] {
    std::vector<int64_t> now;
    for (size_t i = 0; i < std::size(all); ++i) now.push_back(all[i]->Budget().Used() - used[i]);
    return now;
  };
  EXPECT_EQ(Chem->UnknownAtom(labelled).Label, u"Qqq");
  EXPECT_EQ(spent(), (std::vector<int64_t>{3 * WorkSteps::PerFormulaAtom * 3, 0, 0}));
  // The formula, asked of the file read second, by a formula that spends seven steps each time.
  struct TRestore {
    TSearchFormulaProc Was = SearchFormulaHook;
    ~TRestore() { SearchFormulaHook = Was; }
  } restore;
  SearchFormulaHook = [](TMolecule* M, bool Flag, TWorkBudget& Budget) {
    Budget.Spend(7);
    return ::MolFormulaString(M, Flag, Budget);
  };
  EXPECT_EQ(Chem->MolFormulaString(ethanol), u"C2H6O");
  EXPECT_EQ(spent(), (std::vector<int64_t>{3 * WorkSteps::PerFormulaAtom * 3, 7, 0}));
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> after = Chem->CreateInchiHandler();
  EXPECT_EQ(after->GetStdInchiKey(benzene), u"UHOVQNZJYSORNB-UHFFFAOYSA-N");
  EXPECT_EQ(before->GetStdInchiKey(ethanol), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(spent(),
            (std::vector<int64_t>{3 * WorkSteps::PerFormulaAtom * 3, 7 + WorkSteps::NamingPrice(3),
                                  WorkSteps::NamingPrice(6)}));
  EXPECT_EQ(ethanol.Budget().SpentOn(TWorkKind::Naming), WorkSteps::NamingPrice(3));
  EXPECT_EQ(benzene.Budget().SpentOn(TWorkKind::Naming), WorkSteps::NamingPrice(6));
#endif
  for (const char* f : {"searchchem_own_a.mol", "searchchem_own_b.mol", "searchchem_own_c.mol"})
    std::remove((testing::TempDir() + f).c_str());
}

// An unknown atom is named by its own structure's record and line kind, whatever was read after
// it: a V3000 R-group file and a V2000 file with a label nothing reads, read in that order and
// asked in both orders.
TEST_F(SearchChemTest, AnUnknownAtomIsNamedByItsOwnRecord) {
  const plat::test::TScopedStart fromText(InitFromText, DoneFromText);
  const plat::test::TScopedStart radicals(InitRadicals, DoneRadicals);
  const std::string rgroup3000 =
      "phenyl R1\n  toolkit\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 2 1 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\n"
      "M  V30 2 R# 1.5 0 0 0 RGROUPS=(1 1)\nM  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\n"
      "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
  const std::string labelled =
      ctftest::MolFile2000({{0, 0, "C"}, {1.5, 0, "C"}, {3, 0, "R"}}, {{1, 2}, {2, 3}},
                           "A    3\nQqq\n", ctftest::V2000Header("label", "  toolkit"));
  const TSearchStructure first = Chem->ReadStructure(TestFile("searchchem_rec_a.mol", rgroup3000));
  const TSearchStructure second = Chem->ReadStructure(TestFile("searchchem_rec_b.mol", labelled));
  ASSERT_TRUE(first && second);
  auto named = [](const TUnknownAtom& A) {
    return plat::Utf16ToUtf8(A.Record) + " " + (A.V3000 ? "V3000 " : "") + "line " +
           std::to_string(A.Line) + " " + plat::Utf16ToUtf8(A.Label);
  };
  EXPECT_EQ(named(Chem->UnknownAtom(first)), "phenyl R1 V3000 line 2 R1");
  EXPECT_EQ(named(Chem->UnknownAtom(second)), "label line 3 Qqq");
  EXPECT_EQ(named(Chem->UnknownAtom(first)), "phenyl R1 V3000 line 2 R1");
  for (const char* f : {"searchchem_rec_a.mol", "searchchem_rec_b.mol"})
    std::remove((testing::TempDir() + f).c_str());
}

TClockOverride* ReadingClock = nullptr;

// The clock runs only inside the InChI library, whose own search no step counts: a reader that
// takes the whole backstop and more (the test clock moved by it) leaves the file answered, as
// counted work is never refused by time. Time passed in the library counts for the whole file:
// a key asked once the library has used it up is refused saying so, and the next file read has
// a budget of its own, which goes with its structure to every key handler. Nothing here waits: a
// watch moves the test clock as the library is entered.
TEST_F(SearchChemTest, TheBackstopCountsOnlyTheLibrarysTime) {
  TClockOverride clock;
  clock.SetTick(11);
  ReadingClock = &clock;
  InchiReadMolFileHook = [](const std::u16string& Path) {
    std::unique_ptr<TMolecule> m = Ethanol(Path);
    ReadingClock->AdvanceTick(10 * WorkSteps::BackstopMs);
    return m;
  };
  struct TSlowLibrary : TWorkWatch {
    void Entered(TWorkKind Kind) override {
      if (Kind == TWorkKind::Library) ReadingClock->AdvanceTick(WorkSteps::BackstopMs);
    }
  } slow;
  const std::unique_ptr<TSearchChemistry> chem =
      NewSearchChemistry({WorkSteps::File, WorkSteps::BackstopMs, &slow});
  TSearchStructure mol = chem->ReadStructure(u"ethanol.mol");
  ASSERT_TRUE(mol) << "a slow reading is no refusal";
  EXPECT_EQ(mol.Budget().LibraryMs(), 0u);
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = chem->CreateInchiHandler();
  // The library answers within the time it was given; the file's time is used up then.
  EXPECT_EQ(h->GetStdInchiKey(mol), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(mol.Budget().End(), TWorkBudget::TEnd::Time);
  const std::u16string timeUp =
      u"The InChI library ran out of time on the structure: it cannot be named";
  EXPECT_EQ(h->GetStdInchiKey(mol), u"");
  EXPECT_EQ(h->LastError(), timeUp);
  // The next file has a budget of its own, which goes with its structure: the handler made
  // before names it from that budget, as a new one does.
  InchiReadMolFileHook = &Ethanol;
  mol = chem->ReadStructure(u"ethanol.mol");
  EXPECT_EQ(h->GetStdInchiKey(mol), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(mol.Budget().End(), TWorkBudget::TEnd::Time);
  EXPECT_EQ(h->GetStdInchiKey(mol), u"");
  EXPECT_EQ(h->LastError(), timeUp);
  mol = chem->ReadStructure(u"ethanol.mol");
  EXPECT_EQ(chem->CreateInchiHandler()->GetStdInchiKey(mol), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
#endif
  ReadingClock = nullptr;
}

// Porphyrazine as Open Babel writes it aromatic in part (two of its pyrrole rings, their N-H
// left out; the aza bridges and the other rings in Kekule form): each aromatic ring takes
// its N-H, its alpha carbons giving the ring their electron along the bridges. The key is
// Open Babel's of the same drawing in Kekule form.
TEST_F(SearchChemTest, PorphyrazineAromaticInPartIsItsMolecule) {
#ifndef _WIN32
  const std::string path = testing::TempDir() + "searchchem_porphyrazine.mol";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(kPorphyrazineOpenBabel, f);
  std::fclose(f);
  TSearchStructure mol = Chem->ReadStructure(plat::Utf8ToUtf16(path));
  std::remove(path.c_str());
  ASSERT_TRUE(mol);
  EXPECT_EQ(Chem->MolFormulaString(mol), u"C16H10N8");
  EXPECT_EQ(Chem->CreateInchiHandler()->GetStdInchiKey(mol), u"ZIDZLFREAKMVRI-UHFFFAOYSA-N");
#endif
}

// Atom counts by element and the charge of a formula.
struct TFormulaCount {
  std::map<std::string, int64_t> Atoms;
  int64_t Charge = 0;
  bool operator==(const TFormulaCount&) const = default;
};

std::string Show(const TFormulaCount& F) {
  std::string s;
  for (const auto& [e, n] : F.Atoms) s += e + std::to_string(n);
  return F.Charge ? s + "(" + std::to_string(F.Charge) + ")" : s;
}

// Element symbols with counts from I on ("C6H5Br"), until a character that is no part of one.
bool ReadElements(std::string_view T, size_t& I, int64_t Times, TFormulaCount& F) {
  while (I < T.size() && T[I] >= 'A' && T[I] <= 'Z') {
    size_t j = I + 1;
    while (j < T.size() && T[j] >= 'a' && T[j] <= 'z') ++j;
    std::string symbol(T.substr(I, j - I));
    int64_t n = 0;
    size_t k = j;
    while (k < T.size() && std::isdigit(static_cast<unsigned char>(T[k])))
      n = n * 10 + (T[k++] - '0');
    F.Atoms[symbol == "D" || symbol == "T" ? "H" : symbol] += Times * (k == j ? 1 : n);
    I = k;
  }
  return true;
}

// Our formula text: symbols with counts, "(13)" before an isotope, D and T counted as
// hydrogen, the charge at the end ("(2-)"). False for what names no molecule ("?", a
// bracket of a repeat unit).
bool ReadOurFormula(std::u16string_view Text, TFormulaCount& F) {
  const std::string t = plat::Utf16ToUtf8(Text);
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] >= 'A' && t[i] <= 'Z') {
      ReadElements(t, i, 1, F);
      continue;
    }
    if (t[i] != '(') return false;
    const size_t close = t.find(')', i);
    if (close == std::string::npos) return false;
    const std::string inner = t.substr(i + 1, close - i - 1);
    i = close + 1;
    if (!inner.empty() && (inner.back() == '+' || inner.back() == '-')) {
      const int64_t n = inner.size() > 1 ? std::stoll(inner.substr(0, inner.size() - 1)) : 1;
      F.Charge += inner.back() == '+' ? n : -n;
    } else if (inner.empty() || !std::all_of(inner.begin(), inner.end(), ::isdigit)) {
      return false;
    }
  }
  return !F.Atoms.empty();
}

// The molecule a standard InChI describes: its formula layer (components, each with its
// count), its charges ("/q", a count before "*" for repeated components) and the protons
// it adds or takes ("/p").
bool ReadInchiFormula(const std::string& Inchi, TFormulaCount& F) {
  std::vector<std::string> layers;
  for (size_t at = Inchi.find('/'); at != std::string::npos;) {
    const size_t next = Inchi.find('/', at + 1);
    layers.push_back(Inchi.substr(at + 1, next == std::string::npos ? next : next - at - 1));
    at = next;
  }
  if (layers.empty()) return false;
  // A proton alone has no formula layer ("InChI=1S/p+1").
  if (layers[0].starts_with('p')) layers.insert(layers.begin(), std::string());
  for (size_t at = 0; !layers[0].empty() && at <= layers[0].size();) {
    size_t end = layers[0].find('.', at);
    if (end == std::string::npos) end = layers[0].size();
    std::string_view part = std::string_view(layers[0]).substr(at, end - at);
    size_t i = 0;
    int64_t times = 0;
    while (i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])))
      times = times * 10 + (part[i++] - '0');
    ReadElements(part, i, i == 0 ? 1 : times, F);
    if (i != part.size()) return false;
    at = end + 1;
  }
  bool charges = false, protons = false;
  for (size_t l = 1; l < layers.size(); ++l) {
    const std::string& layer = layers[l];
    if (layer.empty()) continue;
    if (layer[0] == 'q' && !charges) {
      charges = true;
      size_t at = 1;
      while (at <= layer.size()) {
        size_t end = layer.find(';', at);
        if (end == std::string::npos) end = layer.size();
        std::string item = layer.substr(at, end - at);
        int64_t times = 1;
        if (const size_t star = item.find('*'); star != std::string::npos) {
          times = std::stoll(item.substr(0, star));
          item = item.substr(star + 1);
        }
        if (!item.empty()) F.Charge += times * std::stoll(item);
        at = end + 1;
      }
    } else if (layer[0] == 'p' && !protons) {
      protons = true;
      const int64_t p = std::stoll(layer.substr(1));
      F.Atoms["H"] += p;
      F.Charge += p;
    } else if (layer[0] == 'i' || layer[0] == 'f') {
      break; // the isotopic and fixed-hydrogen layers follow the main one
    }
  }
  if (F.Atoms["H"] == 0) F.Atoms.erase("H");
  return true;
}

// What the search answers of one file in its two modes, and whether they name one molecule.
struct TBothModes {
  int32_t Files = 0, Answered = 0, Refused = 0, Polymers = 0, PastTheLibrarysLimit = 0;
};

// Both modes answer or both refuse (a polymer answers its repeat formula alone; a
// structure past the InChI library's atom limit its formula alone), and where they answer,
// the formula is the formula of the molecule whose InChI gave the key.
[[maybe_unused]] void ExpectOneMolecule(TSearchChemistry& Chem, TSearchInchiHandler& Keys,
                       const std::u16string& Path, TBothModes& Counts) {
  ++Counts.Files;
  TSearchStructure mol;
  try {
    mol = Chem.ReadStructure(Path);
  } catch (const EFail&) {
    ++Counts.Refused; // refused in every mode
    return;
  }
  ASSERT_TRUE(mol);
  const std::u16string formula = Chem.MolFormulaString(mol);
  const std::u16string key = Keys.GetStdInchiKey(mol);
  const std::u16string why = Keys.LastError();
  const bool byFormula = !formula.empty() && formula.find(u'?') == std::u16string::npos;
  if (key.empty() && why == PolymerHasNoKeyMessage) {
    ++Counts.Polymers;
    EXPECT_TRUE(byFormula) << "a polymer without its repeat formula";
    return;
  }
  if (key.empty() && why.starts_with(u"InChI does not support structures with 1024 atoms")) {
    ++Counts.PastTheLibrarysLimit;
    return;
  }
  ASSERT_EQ(!key.empty(), byFormula)
      << "key " << plat::Utf16ToUtf8(key) << " (" << plat::Utf16ToUtf8(why) << "), formula "
      << plat::Utf16ToUtf8(formula);
  if (key.empty()) {
    ++Counts.Refused;
    return;
  }
  ++Counts.Answered;
  TInchiHandler namer(u"", true);
  TInchi_DllOptions standard;
  standard.UseDefault = true;
  const std::u16string inchi =
      namer.GetInchi(dynamic_cast<const TMolecule*>(mol.Mol()), &standard, TCallBudget());
  ASSERT_EQ(namer.GetINCHIKeyForINCH(inchi, &standard), key);
  TFormulaCount ours, theirs;
  ASSERT_TRUE(ReadOurFormula(formula, ours)) << plat::Utf16ToUtf8(formula);
  ASSERT_TRUE(ReadInchiFormula(plat::Utf16ToUtf8(inchi), theirs)) << plat::Utf16ToUtf8(inchi);
  EXPECT_EQ(Show(ours), Show(theirs))
      << plat::Utf16ToUtf8(formula) << " against " << plat::Utf16ToUtf8(inchi);
}

#include "addon/testdata/macrocycles.inc"

// Macrocycles drawn aromatic by both toolkits: each keyed as the molecule its Kekule twin is
// (the double bonds the file draws keep their E or Z; those only the aromatic bonds give are
// the same in every Kekule form the file allows), or refused by name, never another key.
TEST_F(SearchChemTest, MacrocyclesOfBothToolkitsAreTheirMoleculesOrRefused) {
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  std::vector<std::string> keyed, refused;
  for (const TMacrocycleFile& file : kMacrocycleFiles) {
    SCOPED_TRACE(file.Name);
    const std::string path = testing::TempDir() + file.Name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(file.Text, f);
    std::fclose(f);
    try {
      TSearchStructure mol = Chem->ReadStructure(plat::Utf8ToUtf16(path));
      const std::u16string key = h->GetStdInchiKey(mol);
      if (!key.empty()) {
        EXPECT_EQ(plat::Utf16ToUtf8(key), file.Key) << file.Smiles;
        keyed.push_back(file.Name);
      }
    } catch (const EFail& e) {
      EXPECT_EQ(e.Message(), InMolfile(KekuleFormsDifferText, plat::Utf8ToUtf16(path)));
      refused.push_back(file.Name);
    }
    std::remove(path.c_str());
  }
  // Every drawing of RDKit is keyed. Open Babel's cross the macrocycle's double bonds it draws
  // (no E or Z) beside pyrroles it types aromatic: where the E or Z the coordinates give those
  // bonds enters the name, another Kekule form of the ring gives another name, and the file is
  // refused; where it does not (the metal-free corroles', the porphycenes'), the file is keyed.
  const std::vector<std::string> refusedByTheirForms = {
      "zinc_porphine.obabel.mol", "copper_corrole.obabel.mol", "porphine.obabel.mol",
      "methylporphine.obabel.mol"};
  EXPECT_EQ(refused, refusedByTheirForms);
  EXPECT_EQ(keyed.size() + refused.size(), std::size(kMacrocycleFiles));
#endif
}

// A file the search reads, and what it answers: its key and formula, or its refusal.
struct TSearchedFile {
  const char* What;
  std::string Text;
  std::u16string Key, Formula, Refusal;
  bool Named = false; // its forms are compared by the InChI library's names (none on Windows)
};

// Each file written to Path and read by the search: both modes answer as it says.
void ExpectSearched(TSearchChemistry& Chem, const std::string& Path,
                    const std::vector<TSearchedFile>& Files) {
  const std::u16string name = plat::Utf8ToUtf16(Path);
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem.CreateInchiHandler();
#endif
  for (const TSearchedFile& c : Files) {
    SCOPED_TRACE(c.What);
#ifdef _WIN32
    if (c.Named) continue;
#endif
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(c.Text.c_str(), f);
    std::fclose(f);
    try {
      TSearchStructure mol = Chem.ReadStructure(name);
      EXPECT_TRUE(c.Refusal.empty()) << "read";
      EXPECT_EQ(Chem.MolFormulaString(mol), c.Formula);
#ifndef _WIN32
      EXPECT_EQ(h->GetStdInchiKey(mol), c.Key);
#endif
    } catch (const EFail& e) {
      EXPECT_EQ(e.Message(), c.Refusal);
    }
  }
  std::remove(Path.c_str());
}

#include "addon/testdata/dimethoxyoxadiazolopyrazine.inc"
#include "addon/testdata/diphenylporphyrin.inc"
#include "addon/testdata/ringsleftopen.inc"

// A drawing along a zigzag (its double bonds E where it has any) with the bonds given.
std::string Zigzag(const std::vector<const char*>& Symbols,
                   const std::vector<ctftest::TFileBond>& Bonds, const char* Props = "") {
  std::vector<ctftest::TFileAtom> atoms;
  for (size_t i = 0; i < Symbols.size(); ++i)
    atoms.push_back({1.3 * static_cast<double>(i), i % 2 == 0 ? 0.0 : 0.75, Symbols[i]});
  return ctftest::MolFile2000(atoms, Bonds, Props);
}

// Bonds drawn aromatic outside every ring are read as RDKit and Open Babel both read them
// (keys from Open Babel, of the molecule RDKit reads with the same hydrogens on every atom), or
// refused by name where the two read other compounds; a macrocycle whose Kekule forms the file
// allows give other double-bond layers is refused (5,15-diphenylporphyrin as Open Babel draws
// it, its crossed double bonds typed 4 and read as aromatic, not single); a ring system with no
// hydrogen to place is its molecule. The same answer in both modes.
TEST_F(SearchChemTest, AromaticBondsOffRingsAndMacrocyclesAreTheirMoleculesOrRefusedByName) {
  const std::string path = testing::TempDir() + "searchchem_aromatic.mol";
  const std::u16string name = plat::Utf8ToUtf16(path);
  const std::u16string chain =
      u"The structure has aromatic bonds outside its rings whose atoms cannot all get a double "
      u"bond: the structure cannot be named in mol-file " + name;
  const std::u16string readers =
      u"The structure has aromatic bonds outside its rings at a cation or at a ring atom whose "
      u"ring bonds are not aromatic, which readers take as different compounds: the structure "
      u"cannot be named in mol-file " + name;
  using B = ctftest::TFileBond;
  const std::vector<B> benzene = {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}};
  auto with = [](std::vector<B> Bonds, std::initializer_list<B> More) {
    Bonds.insert(Bonds.end(), More);
    return Bonds;
  };
  const std::vector<TSearchedFile> cases = {
      {"buta-1,3-diene C:C:C:C", Zigzag({"C", "C", "C", "C"}, {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}}),
       u"KAKZBPTYRLMSJV-UHFFFAOYSA-N", u"C4H6", u""},
      {"(E)-hexa-1,3,5-triene", Zigzag({"C", "C", "C", "C", "C", "C"},
                                        {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}}),
       u"AFVDZBIIBXWASR-AATRIKPKSA-N", u"C6H8", u""},
      {"acrolein C:C:C:O", Zigzag({"C", "C", "C", "O"}, {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}}),
       u"HGINCPLSRVDWNT-UHFFFAOYSA-N", u"C3H4O", u""},
      {"styrene, its vinyl aromatic", Zigzag({"C", "C", "C", "C", "C", "C", "C", "C"},
                                              with(benzene, {{1, 7, 4}, {7, 8, 4}})),
       u"PPBRXRYQALVLMV-UHFFFAOYSA-N", u"C8H8", u""},
      {"propene drawn C:C:C", Zigzag({"C", "C", "C"}, {{1, 2, 4}, {2, 3, 4}}), u"", u"", chain},
      {"toluene, the methyl's bond aromatic",
       Zigzag({"C", "C", "C", "C", "C", "C", "C"}, with(benzene, {{1, 7, 4}})), u"", u"", chain},
      {"nitroethene", Zigzag({"C", "C", "N", "O", "O"},
                             {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {3, 5, 1}},
                             "M  CHG  2   3   1   5  -1\n"),
       u"", u"", readers},
      {"5,15-diphenylporphyrin as Open Babel draws it", kDiphenylporphyrinOpenBabel, u"", u"",
       InMolfile(KekuleFormsDifferText, name), true},
      {"5,6-dimethoxy-[1,2,5]oxadiazolo[3,4-b]pyrazine as RDKit writes it",
       kDimethoxyOxadiazolopyrazineRDKit, u"SOELHWFKYPQWOL-UHFFFAOYSA-N", u"C6H6N4O3", u""},
  };
  ExpectSearched(*Chem, path, cases);
}

// Files whose rings leave open what a reader makes of them, written by RDKit and Open Babel:
// each is the compound every reading gives, or refused by name, in both modes. Lactams with
// their C=O typed 4 and their N-H left out are refused: the readers read the lactam, the lactim,
// a ring CH2 or an O radical, and agree on some (lumazine, pterin, uracil, thymine, cytosine,
// isocytosine, lumichrome) but not on others of the same build (alloxazine, 6,7-dimethylpterin,
// 2-pyridone, quinoxaline-2,3-dione); a bond typed 4 from a ring to an atom whose bonds fill its
// valence (phenylboronic acid) is single; a corrole salt drawn aromatic in part is its molecule;
// 5,15-diphenylporphyrin as Open Babel draws it, its Tripos aromatic bonds typed 4, is refused
// where its crossed double bonds could be drawn in Kekule forms the coordinates give an E or Z,
// and keyed as every such form is where none is crossed.
TEST_F(SearchChemTest, RingsTheFileLeavesOpenAreOneMoleculeOrRefusedByName) {
  const std::string path = testing::TempDir() + "searchchem_open_rings.mol";
  const std::u16string name = plat::Utf8ToUtf16(path);
  const std::u16string exocyclic =
      u"The structure has aromatic bonds from its rings to atoms outside them that readers take "
      u"as double bonds or as single ones, which give different compounds: the structure cannot "
      u"be named in mol-file " +
      name;
  const std::vector<TSearchedFile> cases = {
      {"lumazine, its C=O typed 4", kLumazineCarbonylsTyped4, u"", u"", exocyclic},
      {"pterin, its C=O typed 4", kPterinCarbonylTyped4, u"", u"", exocyclic},
      {"uracil, its C=O typed 4", kUracilCarbonylsTyped4, u"", u"", exocyclic},
      {"thymine, its C=O typed 4", kThymineCarbonylsTyped4, u"", u"", exocyclic},
      {"cytosine, its C=O typed 4", kCytosineCarbonylTyped4, u"", u"", exocyclic},
      {"isocytosine, its C=O typed 4", kIsocytosineCarbonylTyped4, u"", u"", exocyclic},
      {"lumichrome, its C=O typed 4", kLumichromeCarbonylsTyped4, u"", u"", exocyclic},
      {"quinoxaline-2,3-dione, its C=O typed 4", kQuinoxalinedioneCarbonylsTyped4, u"", u"",
       exocyclic},
      {"phenylboronic acid, its C-B bond typed 4", kPhenylboronicAcidBondTyped4,
       u"HXITXNWTGFUOAU-UHFFFAOYSA-N", u"C6H7BO2", u""},
      {"gallium(III) corrole salt as RDKit draws it", kGalliumCorroleSaltRDKit,
       u"XJOIRIFRMUQJPQ-SISUBAGDSA-N", u"C19H11GaN4", u"", true},
      {"5,15-diphenylporphyrin, Open Babel's Tripos aromatic bonds typed 4",
       kDiphenylporphyrinTripos, u"", u"", InMolfile(KekuleFormsDifferText, name), true},
      {"the same drawing with no bond crossed", kDiphenylporphyrinTriposUncrossed,
       u"FNNOEKVUXXVPAI-DUVOQLPESA-N", u"C32H22N4", u"", true},
  };
  ExpectSearched(*Chem, path, cases);
}

// The differential stage: tools/kekule_differential.py writes aromatic files of RDKit and
// Open Babel whose ring hydrogens are left out, fused lactams with their C=O typed 4, aryl
// groups on heteroatoms by bonds typed 4 and macrocycles with and without metals, each with the
// key three of four readers (tools/oracles.py) give the molecule drawn in Kekule form or read
// from the file itself ("refused" where no three agree), and every Kekule form RDKit gives the
// molecule, with the same atoms and coordinates; scripts/interop runs this with TBX_KEKULE_DIFFERENTIAL naming their
// folder. Every file is keyed as its molecule or refused, never another; a file answered is
// answered with the key the search gives each of its Kekule forms. The refused share is
// printed with the reasons, and each family's figures.
TEST_F(SearchChemTest, AromaticFilesOfOtherToolkitsAreTheirMoleculesOrRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "the stage runs natively";
#else
  const char* dir = std::getenv("TBX_KEKULE_DIFFERENTIAL");
  if (!dir) GTEST_SKIP() << "TBX_KEKULE_DIFFERENTIAL names no folder";
  std::ifstream list(std::string(dir) + "/expected.tsv");
  ASSERT_TRUE(list.good()) << dir;
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  int32_t rows = 0, equal = 0;
  // Files refused that three readers key alike (needless refusals).
  int32_t needless = 0;
  TBothModes modes;
  std::map<std::string, std::vector<std::string>> refusals; // reason -> files
  // What the search answers of a file: its key, or empty with the refusal.
  auto answer = [&](const std::string& File, std::u16string& Why) {
    Why.clear();
    try {
      TSearchStructure mol =
          Chem->ReadStructure(plat::Utf8ToUtf16(std::string(dir) + "/" + File));
      const std::u16string got = h->GetStdInchiKey(mol);
      if (got.empty()) Why = h->LastError();
      return plat::Utf16ToUtf8(got);
    } catch (const EFail& e) {
      Why = e.Message();
    }
    return std::string();
  };
  struct TFigures {
    int32_t Drawings = 0, Forms = 0, FormsRefused = 0, Answered = 0, Refused = 0, Contradicted = 0;
  };
  std::map<std::string, TFigures> families;
  std::map<std::string, std::string> formKeys; // a form's file -> its key, empty where refused
  std::string line;
  while (std::getline(list, line)) {
    std::vector<std::string> cols;
    for (size_t at = 0;;) {
      const size_t tab = line.find('\t', at);
      cols.push_back(line.substr(at, tab == std::string::npos ? tab : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    ASSERT_GE(cols.size(), 5u) << line;
    const std::string &file = cols[0], &key = cols[1], &smiles = cols[2];
    TFigures& fig = families[cols[3]];
    ++rows;
    ++fig.Drawings;
    {
      SCOPED_TRACE(file);
      ExpectOneMolecule(*Chem, *h, plat::Utf8ToUtf16(std::string(dir) + "/" + file), modes);
    }
    // The key the search gives each Kekule form of the molecule.
    std::set<std::string> formed;
    std::istringstream forms(cols[4]);
    for (std::string form; forms >> form;) {
      auto [at, fresh] = formKeys.try_emplace(form);
      std::u16string why;
      if (fresh) at->second = answer(form, why);
      if (at->second.empty()) {
        ++fig.FormsRefused;
        continue;
      }
      ++fig.Forms;
      formed.insert(at->second);
    }
    std::u16string why;
    const std::string got = answer(file, why);
    if (got.empty()) {
      ++fig.Refused;
      refusals[plat::Utf16ToUtf8(why.substr(0, why.find(u" in mol-file ")))].push_back(file);
      needless += key != "refused";
      continue;
    }
    ++fig.Answered;
    // Files no three readers key alike have no key to give.
    EXPECT_NE(key, "refused") << file << " " << smiles << " keyed " << got;
    EXPECT_EQ(got, key) << file << " " << smiles;
    // Nor has a drawing whose Kekule forms give another key.
    if (std::any_of(formed.begin(), formed.end(), [&](const std::string& k) { return k != got; })) {
      ++fig.Contradicted;
      ADD_FAILURE() << file << " " << smiles << " keyed " << got << ", its Kekule forms " << [&] {
        std::string all;
        for (const std::string& k : formed) all += k + " ";
        return all;
      }();
    }
    equal += got == key ? 1 : 0;
  }
  int32_t refused = 0, compared = 0;
  for (const auto& [reason, files] : refusals) refused += static_cast<int32_t>(files.size());
  std::printf("kekule differential: %d files, %d keyed as their molecule, %d refused (%.1f%%): "
              "%d with a key three readers give, %d without\n",
              rows, equal, refused, rows ? 100.0 * refused / rows : 0.0, needless,
              refused - needless);
  for (const auto& [family, f] : families) {
    std::printf("  %-16s %4d drawings, %5d Kekule forms compared (%d refused), %4d answered, "
                "%4d refused, %d contradicted\n",
                family.c_str(), f.Drawings, f.Forms, f.FormsRefused, f.Answered, f.Refused,
                f.Contradicted);
    compared += f.Forms;
  }
  for (const auto& [reason, files] : refusals) {
    std::printf("  %4zu  %s:\n       ", files.size(), reason.c_str());
    for (const std::string& f : files) std::printf(" %s", f.c_str());
    std::printf("\n");
  }
  EXPECT_GT(rows, 300);
  // A stage whose forms went missing compares nothing.
  EXPECT_GT(compared, 1000);
  // The needless refusals may only fall (154 of 1,932 files); a run by hand states its own.
  const char* ceiling = std::getenv("TBX_KEKULE_NEEDLESS");
  EXPECT_LE(needless, ceiling ? std::atoi(ceiling) : 154);
#endif
}

// ---- One molecule for both modes ----

// A drawing of atoms and bonds ("1-2=3" style lists are hard to read in a table; plain ones):
// the ring's atoms first, a superatom group over the atoms Group, attached by the bond Cross
// (its number in Bonds) at its first atom, labelled Label.
std::string WithSuperatom(const std::vector<const char*>& Symbols,
                          const std::vector<ctftest::TFileBond>& Bonds,
                          const std::vector<int>& Group, int Cross, const char* Label) {
  std::vector<ctftest::TFileAtom> atoms;
  for (size_t i = 0; i < Symbols.size(); ++i)
    atoms.push_back(
        {1.5 * static_cast<double>(i % 7), 1.5 * static_cast<double>(i / 7), Symbols[i]});
  char line[96];
  std::string props = "M  STY  1   1 SUP\n";
  std::snprintf(line, sizeof line, "M  SAL   1%3zu", Group.size());
  props += line;
  for (int a : Group) {
    std::snprintf(line, sizeof line, "%4d", a);
    props += line;
  }
  std::snprintf(line, sizeof line, "\nM  SBL   1  1%4d\nM  SMT   1 %s\nM  SAP   1  1%4d%4d  1\n",
                Cross, Label, Group.front(),
                Bonds[size_t(Cross - 1)].A == Group.front() ? Bonds[size_t(Cross - 1)].B
                                                            : Bonds[size_t(Cross - 1)].A);
  props += line;
  return ctftest::MolFile2000(atoms, Bonds, props, ctftest::V2000Header("group", "  toolkit"));
}

const std::vector<ctftest::TFileBond> KekulePhenyl = {{1, 2, 2}, {2, 3, 1}, {3, 4, 2},
                                                      {4, 5, 1}, {5, 6, 2}, {6, 1, 1}};

std::vector<ctftest::TFileBond> Joined(std::vector<ctftest::TFileBond> A,
                                       const std::vector<ctftest::TFileBond>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Organometallics drawn as a contracted group holding the metal: each is its molecule in
// both modes, the hydrogens of the carbon on the metal counted once. Formulas from RDKit,
// keys from Open Babel's InChI of the same structures.
struct TGroupCase {
  const char* What;
  std::string Text;
  std::u16string Formula, Key;
};

[[maybe_unused]] std::vector<TGroupCase> MetalGroupCases() {
  const std::vector<const char*> ring = {"C", "C", "C", "C", "C", "C"};
  auto plus = [&](std::vector<const char*> More) {
    std::vector<const char*> r = ring;
    r.insert(r.end(), More.begin(), More.end());
    return r;
  };
  return {
      {"PhMgBr",
       WithSuperatom(plus({"Mg", "Br"}), Joined(KekulePhenyl, {{1, 7}, {7, 8}}), {7, 8}, 7, "MgBr"),
       u"C6H5BrMg", u"ANRQGKOBLBYXFM-UHFFFAOYSA-M"},
      {"EtMgBr", WithSuperatom({"C", "C", "Mg", "Br"}, {{1, 2}, {2, 3}, {3, 4}}, {3, 4}, 2, "MgBr"),
       u"C2H5BrMg", u"TWTWFMUQSOFTRN-UHFFFAOYSA-M"},
      {"PhZnMe",
       WithSuperatom(plus({"Zn", "C"}), Joined(KekulePhenyl, {{1, 7}, {7, 8}}), {7, 8}, 7, "ZnMe"),
       u"C7H8Zn", u"REFLQMCLVJULNP-UHFFFAOYSA-N"},
      {"PhHgCl",
       WithSuperatom(plus({"Hg", "Cl"}), Joined(KekulePhenyl, {{1, 7}, {7, 8}}), {7, 8}, 7, "HgCl"),
       u"C6H5ClHg", u"AWGTVRDHKJQFAX-UHFFFAOYSA-M"},
      {"Ph2SbH",
       WithSuperatom(
           plus({"Sb", "C", "C", "C", "C", "C", "C"}),
           Joined(
               KekulePhenyl,
               {{1, 7}, {7, 8}, {8, 9, 2}, {9, 10}, {10, 11, 2}, {11, 12}, {12, 13, 2}, {13, 8}}),
           {7, 8, 9, 10, 11, 12, 13}, 7, "SbPh"),
       u"C12H11Sb", u"WQGPPBHFCXJZLP-UHFFFAOYSA-N"},
      {"PhSnMe3",
       WithSuperatom(plus({"Sn", "C", "C", "C"}),
                     Joined(KekulePhenyl, {{1, 7}, {7, 8}, {7, 9}, {7, 10}}), {7, 8, 9, 10}, 7,
                     "SnMe3"),
       u"C9H14Sn", u"COHOGNZHAUOXPA-UHFFFAOYSA-N"},
      {"diethylzinc",
       WithSuperatom({"C", "C", "Zn", "C", "C"}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}}, {3, 4, 5}, 2,
                     "ZnEt"),
       u"C4H10Zn", u"HQWPLXHWEZZGKY-UHFFFAOYSA-N"},
  };
}


TEST_F(SearchChemTest, ContractedGroupsHoldingMetalsAreTheirMoleculeInBothModes) {
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  for (const TGroupCase& c : MetalGroupCases()) {
    SCOPED_TRACE(c.What);
    const std::u16string path = TestFile("searchchem_group.mol", c.Text);
    TSearchStructure mol = Chem->ReadStructure(path);
    ASSERT_TRUE(mol);
    EXPECT_EQ(Chem->MolFormulaString(mol), c.Formula);
    EXPECT_EQ(h->GetStdInchiKey(mol), c.Key) << plat::Utf16ToUtf8(h->LastError());
  }
#endif
}

TEST(InchiFormulaLayer, ReadsComponentsChargesAndProtons) {
  struct Case {
    const char* Inchi;
    const char* Counted;
  } cases[] = {
      {"InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3", "C2H6O1"},
      {"InChI=1S/2Na.H2O4S/c;;1-5(2,3)4/h;;(H2,1,2,3,4)/q2*+1;/p-2", "H0Na2O4S1"},
      {"InChI=1S/Ca.2ClH/h;2*1H/q+2;;/p-2", "Ca1Cl2H0"},
      {"InChI=1S/H3N/h1H3/p+1", "H4N1(1)"},
      {"InChI=1S/CHCl3/c2-1(3)4/h1H/i1D", "C1Cl3H1"},
      {"InChI=1S/2C6H5.Sb.H/c2*1-2-4-6-5-3-1;;/h2*1-5H;;", "C12H11Sb1"},
      {"InChI=1S/p+1", "H1(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Inchi);
    TFormulaCount f;
    ASSERT_TRUE(ReadInchiFormula(c.Inchi, f));
    if (f.Atoms.count("H") == 0 && std::string(c.Counted).find("H0") != std::string::npos)
      f.Atoms["H"] = 0;
    EXPECT_EQ(Show(f), c.Counted);
  }
  TFormulaCount ours;
  ASSERT_TRUE(ReadOurFormula(u"(13)CH4", ours));
  EXPECT_EQ(Show(ours), "C1H4");
  ours = {};
  ASSERT_TRUE(ReadOurFormula(u"O4S(2-)", ours));
  EXPECT_EQ(Show(ours), "O4S1(-2)");
  ours = {};
  EXPECT_FALSE(ReadOurFormula(u"C2H6\u00B7[C2H4]n+1", ours));
}

#ifndef _WIN32
std::vector<std::string> SampleFiles() {
  std::vector<std::string> r;
  for (const auto& e : std::filesystem::directory_iterator(TBX_SAMPLES_DIR))
    if (e.path().extension() == ".mol" || e.path().extension() == ".sdf")
      r.push_back(e.path().string());
  std::sort(r.begin(), r.end());
  return r;
}
#endif

// Every fixture of the readers' tests, every sample, and drawings made here (groups holding
// metals, atom lists, labels): one molecule in both modes.
TEST_F(SearchChemTest, BothModesNameOneMoleculeOfEveryInput) {
#ifndef _WIN32
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  TBothModes counts;
  for (const TFixtureFile& f : FixtureFiles) {
    SCOPED_TRACE(std::string(f.Name));
    ExpectOneMolecule(*Chem, *h, TestFile("searchchem_every.mol", std::string(f.Text)), counts);
  }
  const std::vector<std::string> samples = SampleFiles();
  for (const std::string& path : samples) {
    SCOPED_TRACE(path);
    ExpectOneMolecule(*Chem, *h, plat::Utf8ToUtf16(path), counts);
  }
  for (const TGroupCase& c : MetalGroupCases()) {
    SCOPED_TRACE(c.What);
    ExpectOneMolecule(*Chem, *h, TestFile("searchchem_every.mol", c.Text), counts);
  }
  // Labels on a phenyl carbon (a carbon to other programs: refused where the label names more)
  // and on an atom of no element, and lists on a carbon of ethane.
  for (const char* symbol : {"C", "R"}) {
    const std::vector<ctftest::TFileAtom> toluene = {
        {0, 0, "C"},   {1.5, 0, "C"},     {2.25, 1.3, "C"}, {1.5, 2.6, "C"},
        {0, 2.6, "C"}, {-0.75, 1.3, "C"}, {-1.5, 0, symbol}};
    const std::vector<ctftest::TFileBond> tolueneBonds = Joined(KekulePhenyl, {{6, 7}});
    for (const char* label :
         {"MgBr", "ZnMe",  "HgCl", "SbPh2", "SnBu3", "CF3",  "OMe",   "NO2",   "COOH", "Qzx", "Het",
          "Ph",   "MgCl2", "Li",   "BPh2",  "SMe",   "SeMe", "AsMe2", "GeMe3", "Sb",   "Al",  "Sn"}) {
      SCOPED_TRACE(std::string(label) + " on " + symbol);
      const std::string text =
          ctftest::MolFile2000(toluene, tolueneBonds, std::string("A    7\n") + label + "\n",
                               ctftest::V2000Header("label", "  toolkit"));
      ExpectOneMolecule(*Chem, *h, TestFile("searchchem_every.mol", text), counts);
    }
  }
  for (const char* list : {"M  ALS   2  1 F C   ", "M  ALS   2  2 F C   N   ",
                           "M  ALS   2  2 T C   O   ", "M  ALS   2  1 F Mg  "})
    for (const char* symbol : {"L", "C"}) {
      SCOPED_TRACE(std::string(list) + ", atom " + symbol);
      const std::string text =
          ctftest::MolFile2000({{0, 0, "C"}, {1.5, 0, symbol}, {3, 0, "C"}}, {{1, 2}, {2, 3}},
                               std::string(list) + "\n", ctftest::V2000Header("list", "  toolkit"));
      ExpectOneMolecule(*Chem, *h, TestFile("searchchem_every.mol", text), counts);
    }
  std::remove((testing::TempDir() + "searchchem_every.mol").c_str());
  std::printf("both modes: %d files, %d answered in both, %d refused in both, %d polymers, %d "
              "past the InChI library's limit\n",
              counts.Files, counts.Answered, counts.Refused, counts.Polymers,
              counts.PastTheLibrarysLimit);
  EXPECT_GE(samples.size(), 20u);
  EXPECT_GE(counts.Answered, 100);
#endif
}

// What the search answers for a file: its key (or the key's refusal) and its formula, or the
// file's refusal, the file's path as "%f".
[[maybe_unused]] std::string SearchAnswer(TSearchChemistry& Chem, const std::u16string& Path) {
  auto named = [&Path](std::u16string Text) {
    for (size_t at; (at = Text.find(Path)) != std::u16string::npos;)
      Text.replace(at, Path.size(), u"%f");
    return plat::Utf16ToUtf8(Text);
  };
  TSearchStructure mol;
  try {
    mol = Chem.ReadStructure(Path);
  } catch (const EFail& e) {
    return "refused: " + named(e.Message());
  }
  std::unique_ptr<TSearchInchiHandler> keys = Chem.CreateInchiHandler();
  const std::u16string key = keys->GetStdInchiKey(mol);
  return (key.empty() ? "no key: " + named(keys->LastError()) : plat::Utf16ToUtf8(key)) + " " +
         plat::Utf16ToUtf8(Chem.MolFormulaString(mol));
}

// The sample files' answers (the keys are Open Babel's too, but where it reads the drawing
// otherwise: the CF3 label, which it leaves out, and the system's radical marker). Each is
// given again alike with the same steps spent: searched a second time (the label memory warm),
// and under ten times the product's deadline, the test clock standing. Counted work bounds the
// search, not the machine's speed or load (the deadline is a backstop no sample comes near, and
// the library is given what is left of it): a run on a loaded machine answers this table as a
// quiet one does.
TEST_F(SearchChemTest, SampleFilesAreAnsweredAlikeOnAnyMachine) {
#ifndef _WIN32
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  const std::map<std::string, std::string> expected = {
      {"acetic_acid.mol", "QTBSBXVTEAMEQO-UHFFFAOYSA-N C2H4O2"},
      {"aminothiazole_aromatic.mol", "RAIPHJJURHTUIC-UHFFFAOYSA-N C3H4N2S"},
      {"ammonium.mol", "QGZKDVFQNNGYKY-UHFFFAOYSA-O H4N(+)"},
      {"benzene.mol", "UHOVQNZJYSORNB-UHFFFAOYSA-N C6H6"},
      {"benzimidazole_aromatic.mol", "HYZJCKYKOHLVJF-UHFFFAOYSA-N C7H6N2"},
      {"benzoic_acid_cooh.mol", "WPYMKLBDIGXBTP-UHFFFAOYSA-N C7H6O2"},
      {"benzoic_acid_cooh_nosap.mol", "WPYMKLBDIGXBTP-UHFFFAOYSA-N C7H6O2"},
      {"chloroform_d.mol", "HEDRZPFGACZZDS-MICDWDOJSA-N CDCl3"},
      {"d_alanine.mol", "QNAYBMKLOCPYGJ-UWTATZPHSA-N C3H7NO2"},
      {"ethanol.mol", "LFQSCWFLJHTTHZ-UHFFFAOYSA-N C2H6O"},
      {"l_alanine.mol", "QNAYBMKLOCPYGJ-REOHCLBHSA-N C3H7NO2"},
      {"methane_13c.mol", "VNWKTOKETHGBQD-OUBTZVSYSA-N (13)CH4"},
      {"methyl_radical.mol", "WCYWZMWISLQXQU-UHFFFAOYSA-N CH3"},
      {"methyl_radical_marker.mol", "WCYWZMWISLQXQU-UHFFFAOYSA-N CH3"},
      {"pyridinium_aromatic.mol", "JUJWROOIHBZHMG-UHFFFAOYSA-O C5H6N(+)"},
      {"sodium_acetate.mol", "VMHLLURERBWHNL-UHFFFAOYSA-M C2H3NaO2"},
      {"tetramethylammonium.mol", "QEMXHQIAXOOASZ-UHFFFAOYSA-N C4H12N(+)"},
      {"toluene_ph.mol", "YXFVVABEGXRONW-UHFFFAOYSA-N C7H8"},
      {"trichloroethane_mul.mol", "UOCLXMDMGBRAIB-UHFFFAOYSA-N C2H3Cl3"},
      {"trichloroethane_mul_nobrackets.mol", "UOCLXMDMGBRAIB-UHFFFAOYSA-N C2H3Cl3"},
      {"trifluorotoluene_cf3.mol", "GETTZEONDQJALK-UHFFFAOYSA-N C7H5F3"},
  };
  int64_t most = 0;
  for (const std::string& path : SampleFiles()) {
    const std::string name = std::filesystem::path(path).filename().string();
    SCOPED_TRACE(name);
    std::string first;
    int64_t steps = -1;
    for (const uint32_t backstop : {WorkSteps::BackstopMs, 10 * WorkSteps::BackstopMs})
      for (int round = 0; round < 2; ++round) {
        TWorkLedger ledger;
        const std::unique_ptr<TSearchChemistry> chem =
            NewSearchChemistry({WorkSteps::File, backstop, &ledger});
        const std::string answer = SearchAnswer(*chem, plat::Utf8ToUtf16(path));
        const int64_t used = ledger.Used();
        if (steps < 0) {
          first = answer, steps = used;
          std::printf("%s\t%s\t%lld steps\n", name.c_str(), answer.c_str(),
                      static_cast<long long>(used));
        }
        EXPECT_EQ(answer, first) << "deadline " << backstop << " ms, round " << round;
        EXPECT_EQ(used, steps) << "deadline " << backstop << " ms, round " << round;
      }
    const auto it = expected.find(name);
    EXPECT_TRUE(it != expected.end() && it->second == first) << "answered " << first;
    EXPECT_LT(steps, WorkSteps::File / 100) << "a sample near its budget";
    most = std::max(most, steps);
  }
  EXPECT_EQ(SampleFiles().size(), expected.size());
  std::printf("samples: at most %lld steps of %lld\n", static_cast<long long>(most),
              static_cast<long long>(WorkSteps::File));
#endif
}

// The records of an SD file by title, each with its "M  END" line.
[[maybe_unused]] std::map<std::string, std::string> RecordsByTitle(const std::string& Path) {
  std::map<std::string, std::string> r;
  std::ifstream in(Path);
  std::string line, record;
  while (std::getline(in, line)) {
    if (line == "$$$$") {
      r[record.substr(0, record.find('\n'))] = record;
      record.clear();
    } else {
      record += line + "\n";
    }
  }
  return r;
}

// The atom of a group's row in the molecule the search names, the group drawn out: the one of
// its element and charge with the most neighbours, a radical one first where the row has a
// radical (the row's other atoms are carbons). 0 when none.
[[maybe_unused]] int32_t RowAtom(const TMolecule& Mol, const std::string& Element,
                                 int32_t Charge, int32_t Radical) {
  std::u16string symbol = plat::Utf8ToUtf16(Element);
  for (char16_t& c : symbol) c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
  int32_t best = 0, bestScore = -1;
  for (int32_t n = 1; n <= Mol.AtomsCount(); ++n) {
    const TAtom* a = Mol.AtomPtr(n - 1);
    std::u16string name = TrimStr(a->Name);
    for (char16_t& c : name) c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    if (name != symbol) continue;
    // A row without a radical may give its atom one (valence 0 beside bonds).
    const int32_t score = (a->Charge == Charge ? 100 : 0) +
                          (Radical != 0 && a->RadicalType != 0 ? 50 : 0) + AtomNeighbourCount(a);
    if (score > bestScore) best = n, bestScore = score;
  }
  return best;
}

// A refusal of a row without the file's path and the record's name, which its twin does not
// share ("Cannot read chemical structure: V3000 atom line 1: VAL=1 gives ...").
[[maybe_unused]] std::string RowRefusal(const std::u16string& Why) {
  std::string why = plat::Utf16ToUtf8(Why.substr(0, Why.find(u" in mol-file ")));
  if (const size_t record = why.find(": record \""); record != std::string::npos) {
    const size_t end = why.find("\", ", record + 11);
    why = why.substr(0, why.find(" from mol-file ")) + ": " +
          (end == std::string::npos ? std::string() : why.substr(end + 3));
  }
  return why;
}

// The kind of a refusal: its numbers and the element it names left out.
[[maybe_unused]] std::string RefusalKind(const std::string& Why) {
  std::string r;
  for (size_t i = 0; i < Why.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(Why[i])) || (Why[i] == '-' && i + 1 < Why.size() &&
                                                              std::isdigit(static_cast<unsigned char>(Why[i + 1])))) {
      if (r.empty() || r.back() != 'N') r += 'N';
      continue;
    }
    if (Why[i] == '(' && i + 2 < Why.size() && std::isupper(static_cast<unsigned char>(Why[i + 1]))) {
      const size_t close = Why.find(')', i);
      if (close != std::string::npos && close - i <= 3) {
        r += "(El)";
        i = close;
        continue;
      }
    }
    r += Why[i];
  }
  return r;
}

// The axes of a row of the hydrogen table's file fields ("Fe_drawn_q+2_r0_s0_v3_V2000"): its
// field, charge, table version and shape with form; "hydride" for a hydride as a toolkit
// writes it; none for the other rows.
[[maybe_unused]] std::vector<std::string> RowAxes(const std::string& Name) {
  if (Name.starts_with("hydride_")) return {"hydride"};
  std::vector<std::string> parts;
  for (size_t at = 0; at <= Name.size();) {
    const size_t next = std::min(Name.find('_', at), Name.size());
    parts.push_back(Name.substr(at, next - at));
    at = next + 1;
  }
  if (parts.size() != 7 || !parts[5].starts_with("v")) return {};
  return {"field " + parts[5].substr(1), "charge " + parts[2].substr(1), parts[6],
          parts[4] + " " + parts[1]};
}

// The hydrogen table: tools/hydrogen_table.py writes every element of the element table with
// every charge from -3 to +3, every radical and none to six bonds (one of them double or
// none), drawn, inside a contracted group and accepting a coordination bond, no hydrogens
// drawn; the file's fields (charges to +-7, each valence field, V2000 and V3000, drawn and in a
// contracted group) and the metal hydrides as the toolkits write them; and the hydrogens at
// least three of four readers give it (Debian's RDKit, Open Babel, the current RDKit release
// and Indigo), or none where no three agree; scripts/interop runs this with TBX_HYDROGEN_TABLE
// naming their folder. Each row with a shared count is counted so (the atom's hydrogens and
// the search's formula) or refused, in both modes alike; never another count. A row without
// one is refused.
TEST_F(SearchChemTest, HydrogensAsCommonToolkitsCountThem) {
#ifdef _WIN32
  GTEST_SKIP() << "the table runs natively";
#else
  const char* dir = std::getenv("TBX_HYDROGEN_TABLE");
  if (!dir) GTEST_SKIP() << "TBX_HYDROGEN_TABLE names no folder";
  std::ifstream list(std::string(dir) + "/expected.tsv");
  ASSERT_TRUE(list.good()) << dir;
  const std::map<std::string, std::string> records = RecordsByTitle(std::string(dir) + "/rows.sdf");
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  struct TElementRows {
    int32_t Rows = 0, Compared = 0, Refused = 0, Wrong = 0;
  };
  // By element, by axis of the file's fields, and the rows where one reader gives another
  // count than the three others (the old RDKit's apart) or no three agree.
  std::map<std::string, TElementRows> byElement, byAxis, byReaders;
  std::map<std::string, std::vector<std::string>> refusals, wrong; // reason -> rows
  std::map<std::string, int32_t> keyless; // element -> rows with the formula right, no key
  std::map<std::string, std::string> drawnOutcomes; // row without its form -> formula or refusal
  int32_t twins = 0;
  TInchiHandler namer(u"", true);
  TInchi_DllOptions standard;
  standard.UseDefault = true;
  int32_t rows = 0, compared = 0, refused = 0, miscounted = 0, unshared = 0;
  // Refused rows three readers count alike: needless refusals of ours by element, and those of
  // the InChI library (an element it does not know) and of a noble gas drawn with a bond (a
  // label, "Ar" an aryl) apart.
  std::map<std::string, int32_t> needless;
  int32_t needlessRows = 0, libraryRows = 0, labelRows = 0;
  const auto refusedWithCount = [&](const std::string& Element, const std::string& Why) {
    if (Why.starts_with("Unknown element"))
      ++libraryRows;
    else if (Why.starts_with("unknown atoms"))
      ++labelRows;
    else
      ++needless[Element], ++needlessRows;
  };
  // TBX_HYDROGEN_TABLE_ROWS names a file that gets each row's outcome, to look at by hand.
  std::unique_ptr<std::ofstream> outcomes;
  if (const char* o = std::getenv("TBX_HYDROGEN_TABLE_ROWS"))
    outcomes = std::make_unique<std::ofstream>(o);
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string name, element, apart;
    int32_t charge = 0, radical = 0, neighbours = 0, atomH = -1, totalH = -1, agreeing = 0;
    ASSERT_TRUE(fields >> name >> element >> charge >> radical >> neighbours >> atomH >> totalH >>
                agreeing >> apart)
        << line;
    const auto record = records.find(name);
    ASSERT_NE(record, records.end()) << name;
    ++rows;
    // No count three readers share: the search must refuse the row.
    const bool noShare = atomH < 0;
    unshared += noShare;
    // The row's element and the axes of a file-field row (its field, charge, version, shape
    // and form) or of a hydride, each counted apart.
    std::vector<TElementRows*> tallies;
    if (!name.starts_with("hydride_")) tallies.push_back(&byElement[element]);
    for (const std::string& axis : RowAxes(name)) tallies.push_back(&byAxis[axis]);
    if (noShare)
      tallies.push_back(&byReaders["no three readers agree"]);
    else if (apart != "-")
      tallies.push_back(&byReaders[apart + " apart"]);
    const auto tally = [&](int32_t TElementRows::*Field) {
      for (TElementRows* t : tallies) ++(t->*Field);
    };
    tally(&TElementRows::Rows);
    const std::u16string path = TestFile("hydrogen_table_row.mol", record->second);
    // A contracted group answers as its drawn twin does (the rows of an element come drawn
    // first): the same refusal or the same formula.
    const size_t form = name.find('_') + 1, formEnd = name.find('_', form);
    const std::string twin = name.substr(0, form) + name.substr(formEnd + 1);
    const bool drawn = name.compare(form, formEnd - form, "drawn") == 0;
    const bool group = name.compare(form, formEnd - form, "group") == 0;
    const auto outcome = [&](const std::string& Outcome) {
      if (drawn) drawnOutcomes[twin] = Outcome;
      if (const auto d = drawnOutcomes.find(twin); group && d != drawnOutcomes.end()) {
        ++twins;
        EXPECT_EQ(Outcome, d->second) << name << " and its drawn twin";
      }
    };
    TSearchStructure read;
    try {
      read = Chem->ReadStructure(path);
    } catch (const EFail& e) {
      ++refused, tally(&TElementRows::Refused);
      const std::string why = RowRefusal(e.Message());
      refusals[RefusalKind(why)].push_back(name);
      outcome(why);
      if (!noShare) refusedWithCount(element, why);
      if (outcomes) *outcomes << name << '\t' << atomH << "\trefused\t" << why << '\n';
      continue;
    }
    auto* mol = const_cast<TMolecule*>(dynamic_cast<const TMolecule*>(read.Mol()));
    ASSERT_TRUE(mol) << name;
    // Both modes: a key where the formula names the molecule, and the key's InChI of the
    // formula's atoms.
    const std::u16string formula = Chem->MolFormulaString(read);
    outcome(plat::Utf16ToUtf8(formula));
    const std::u16string key = h->GetStdInchiKey(read);
    TFormulaCount counted;
    const bool byFormula = ReadOurFormula(formula, counted);
    // An atom no formula names (a noble gas drawn with bonds reads as a label) has no key
    // either: refused in both modes.
    if (!byFormula && key.empty()) {
      ++refused, tally(&TElementRows::Refused);
      refusals["unknown atoms in both modes (a noble gas with a bond reads as a label)"].push_back(
          name);
      if (!noShare) refusedWithCount(element, "unknown atoms");
      if (outcomes) *outcomes << name << '\t' << atomH << "\trefused\tunknown atoms\n";
      continue;
    }
    // Drawn and accepting, the file's order stands; a group drawn out comes last.
    const int32_t atom = group ? RowAtom(*mol, element, charge, radical) : 1;
    const auto hydrogens = counted.Atoms.find("H");
    const int32_t ourAtomH = atom ? mol->GetNH(atom) : -1;
    const int32_t ourTotalH = hydrogens == counted.Atoms.end() ? 0 : hydrogens->second;
    std::string got;
    if (!byFormula)
      got = "a key and no formula: " + plat::Utf16ToUtf8(formula);
    else if (noShare)
      got = "answered where no three readers agree: the atom " + std::to_string(ourAtomH) +
            " H, formula " + plat::Utf16ToUtf8(formula);
    else if (atom == 0 || ourAtomH != atomH || ourTotalH != totalH)
      got = "another count: the atom " + std::to_string(ourAtomH) + " H where three give " +
            std::to_string(atomH) + ", formula " + plat::Utf16ToUtf8(formula);
    else if (key.empty() && h->LastError().starts_with(u"Unknown element"))
      // The InChI library knows no element past roentgenium's neighbours: the formula is
      // right, the key refused.
      ++keyless[element];
    else if (key.empty())
      got = "a formula and no key: " + plat::Utf16ToUtf8(h->LastError());
    if (got.empty() && !key.empty()) {
      const std::u16string inchi = namer.GetInchi(mol, &standard, TCallBudget());
      TFormulaCount theirs;
      if (namer.GetINCHIKeyForINCH(inchi, &standard) != key ||
          !ReadInchiFormula(plat::Utf16ToUtf8(inchi), theirs) || Show(theirs) != Show(counted))
        got = "the key names another molecule: " + plat::Utf16ToUtf8(inchi);
    }
    if (outcomes)
      *outcomes << name << '\t' << atomH << '\t' << (got.empty() ? "counted" : "wrong") << '\t'
                << ourAtomH << '\n';
    if (!got.empty()) {
      ++miscounted, tally(&TElementRows::Wrong);
      wrong[got.substr(0, got.find(':'))].push_back(name + " (" + got + ")");
      continue;
    }
    ++compared, tally(&TElementRows::Compared);
  }
  std::remove((testing::TempDir() + "hydrogen_table_row.mol").c_str());
  std::printf("hydrogen table: %d files, %d with a count three of four readers give, %d without "
              "(to be refused): %d counted as three count them, %d refused, %d counted otherwise "
              "or answered without a shared count; %d contracted groups compared with their "
              "drawn twins\n",
              rows, rows - unshared, unshared, compared, refused, miscounted, twins);
  const auto print = [](const char* What, const std::map<std::string, TElementRows>& By,
                        int32_t Columns) {
    std::printf("  %s (rows, counted alike, refused, otherwise):", What);
    int32_t column = 0;
    for (const auto& [key, c] : By)
      std::printf("%s%s %d %d %d %d", column++ % Columns == 0 ? "\n   " : ";  ", key.c_str(),
                  c.Rows, c.Compared, c.Refused, c.Wrong);
    std::printf("\n");
  };
  print("by element", byElement, 6);
  print("by axis of the file's fields", byAxis, 4);
  print("by the readers' verdict", byReaders, 2);
  for (const auto& [reason, names] : refusals)
    std::printf("  %5zu refused: %s\n", names.size(), reason.c_str());
  for (const auto& [element, n] : keyless)
    std::printf("  %5d counted alike without a key: the InChI library knows no %s\n", n,
                element.c_str());
  for (const auto& [what, names] : wrong) {
    std::printf("  %5zu counted otherwise, %s:\n", names.size(), what.c_str());
    for (size_t i = 0; i < names.size(); ++i) std::printf("        %s\n", names[i].c_str());
  }
  std::printf("  refused with a count three readers give: %d of ours, %d the InChI library's "
              "(elements it does not know), %d bonded noble gases read as labels; ours by "
              "element:",
              needlessRows, libraryRows, labelRows);
  int32_t column = 0;
  for (const auto& [element, n] : needless)
    std::printf("%s%s %d", column++ % 12 == 0 ? "\n   " : ";  ", element.c_str(), n);
  std::printf("\n");
  EXPECT_EQ(miscounted, 0);
  // The whole table gives some 215,000 rows counted alike and refuses some 7,400 of ours that
  // three readers count alike; neither may move the wrong way. A table run by hand with a few
  // elements states its own bounds.
  const char* floor = std::getenv("TBX_HYDROGEN_TABLE_FLOOR");
  EXPECT_GE(compared, floor ? std::atoi(floor) : 215000);
  const char* ceiling = std::getenv("TBX_HYDROGEN_TABLE_NEEDLESS");
  EXPECT_LE(needlessRows, ceiling ? std::atoi(ceiling) : 7400);
#endif
}

// Where tools/hydrogen_table.py draws an atom's neighbours: none of the first three in a line
// with the atom, which Open Babel would read as an sp atom.
constexpr double kRowLigandPoints[][2] = {{1.5, 0},      {-0.75, 1.299}, {-0.75, -1.299},
                                          {0.75, 1.299}, {-1.5, 0},      {0.75, -1.299}};

// A row of the hydrogen table as tools/hydrogen_table.py draws it: the element's atom first,
// with Charge and a radical ("M  RAD" code) and Singles single bonds and Doubles double bonds
// to carbons; with Group, the atom and all its neighbours but the last in a contracted group
// attached by the bond to the last.
[[maybe_unused]] std::string HydrogenTableRow(const std::string& Symbol, int Charge, int Radical,
                                              int Singles, int Doubles, bool Group) {
  std::vector<ctftest::TFileAtom> atoms = {{0, 0, Symbol.c_str()}};
  std::vector<ctftest::TFileBond> bonds;
  const int n = Singles + Doubles;
  for (int k = 0; k < n; ++k) {
    atoms.push_back({kRowLigandPoints[k][0], kRowLigandPoints[k][1], "C"});
    bonds.push_back({1, k + 2, k < Doubles ? 2 : 1});
  }
  char line[96];
  std::string props;
  if (Charge) std::snprintf(line, sizeof line, "M  CHG  1   1%4d\n", Charge), props += line;
  if (Radical) std::snprintf(line, sizeof line, "M  RAD  1   1%4d\n", Radical), props += line;
  if (Group) {
    props += "M  STY  1   1 SUP\n";
    std::snprintf(line, sizeof line, "M  SAL   1%3d", n);
    props += line;
    for (int a = 1; a <= n; ++a) std::snprintf(line, sizeof line, "%4d", a), props += line;
    std::snprintf(line, sizeof line, "\nM  SBL   1  1%4d\nM  SMT   1 %sL\nM  SAP   1  1   1%4d  1\n",
                  n, Symbol.c_str(), n + 1);
    props += line;
  }
  return ctftest::MolFile2000(atoms, bonds, props, ctftest::V2000Header("row", "  toolkit"));
}

// Ions drawn as catalogues and editors draw them: each answered with the key three of the four
// readers of tools/oracles.py give (those keys, checked there), or refused naming the atom
// where they part (MeSn+: MeSnH2+ to the current RDKit, MeSn+ to Indigo's and the older RDKit's
// counts; Ge2+: GeH2 2+ to Indigo and the older RDKit).
TEST_F(SearchChemTest, IonsTheReadersCountAlikeAreAnswered) {
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  const auto header = [](const char* Title) { return ctftest::V2000Header(Title, "  toolkit"); };
  struct Case {
    const char* What;
    std::string Text;
    std::u16string Key; // empty: refused, naming Refused
    const char16_t* Refused = u"";
  };
  const std::vector<Case> cases = {
      {"Sn2+", HydrogenTableRow("Sn", 2, 0, 0, 0, false), u"IUTCEZPPWBHGIX-UHFFFAOYSA-N"},
      {"Pb2+", HydrogenTableRow("Pb", 2, 0, 0, 0, false), u"RVPVRDXYQKGNMQ-UHFFFAOYSA-N"},
      {"Bi3+", HydrogenTableRow("Bi", 3, 0, 0, 0, false), u"JDIBGQFKXXXXPN-UHFFFAOYSA-N"},
      {"Sb3+", HydrogenTableRow("Sb", 3, 0, 0, 0, false), u"FAWGZAFXDJGWBB-UHFFFAOYSA-N"},
      {"Tl+", HydrogenTableRow("Tl", 1, 0, 0, 0, false), u"ZLUSCZLCHQSJRU-UHFFFAOYSA-N"},
      {"Te4+", HydrogenTableRow("Te", 4, 0, 0, 0, false), u"LHBANKJAFPUZQV-UHFFFAOYSA-N"},
      {"Me3Sn+", HydrogenTableRow("Sn", 1, 0, 3, 0, false), u"QKHVIZGJYSQPCU-UHFFFAOYSA-N"},
      {"Me3Pb+", HydrogenTableRow("Pb", 1, 0, 3, 0, false), u"SNBFOEGVGALPSE-UHFFFAOYSA-N"},
      {"Me3Sn+ as a group", HydrogenTableRow("Sn", 1, 0, 3, 0, true),
       u"QKHVIZGJYSQPCU-UHFFFAOYSA-N"},
      {"tin(II) chloride as ions",
       ctftest::MolFile2000({{0, 0, "Sn"}, {2, 0, "Cl"}, {-2, 0, "Cl"}}, {},
                            "M  CHG  3   1   2   2  -1   3  -1\n", header("SnCl2")),
       u"AXZWODMDQAVCJE-UHFFFAOYSA-L"},
      {"lead(II) acetate as ions",
       ctftest::MolFile2000({{0, 0, "Pb"},
                             {2, 0, "C"},
                             {3.5, 0, "C"},
                             {4.25, 1.3, "O"},
                             {4.25, -1.3, "O"},
                             {-2, 0, "C"},
                             {-3.5, 0, "C"},
                             {-4.25, 1.3, "O"},
                             {-4.25, -1.3, "O"}},
                            {{2, 3}, {3, 4, 2}, {3, 5}, {6, 7}, {7, 8, 2}, {7, 9}},
                            "M  CHG  3   1   2   5  -1   9  -1\n", header("Pb(OAc)2")),
       u"GUWSLQUAAYEZAF-UHFFFAOYSA-L"},
      {"MeSn+", HydrogenTableRow("Sn", 1, 0, 1, 0, false), u"", u"Sn+"},
      {"MeB2-", HydrogenTableRow("B", -2, 0, 1, 0, false), u"", u"B2-"},
      {"Ge2+", HydrogenTableRow("Ge", 2, 0, 0, 0, false), u"", u"Ge2+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::u16string path = TestFile("searchchem_ions.mol", c.Text);
    if (c.Key.empty()) {
      try {
        Chem->ReadStructure(path);
        ADD_FAILURE() << "answered";
      } catch (const EFail& e) {
        EXPECT_EQ(
            e.Message(),
            InMolfile(ReplaceFirstOccurrences(ReadersDifferMessage, {{u"%s", c.Refused}}), path));
      }
      continue;
    }
    TSearchStructure mol = Chem->ReadStructure(path);
    EXPECT_EQ(h->GetStdInchiKey(mol), c.Key) << plat::Utf16ToUtf8(h->LastError());
  }
  std::remove((testing::TempDir() + "searchchem_ions.mol").c_str());
#endif
}

// The examples of one valence model for every element: each answered in both modes as RDKit
// and Open Babel both count it (keys from Open Babel's InChI of the same molecule), or
// refused by name in every mode; a contracted group as its drawn twin.
TEST_F(SearchChemTest, HydrogensOfEveryElementRightOrRefusedByName) {
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  struct Case {
    const char* What;
    std::string Text;
    std::u16string Formula, Key; // both empty: refused, naming Refused (else What)
    const char16_t* Refused = nullptr;
  };
  const std::vector<const char*> phenylSMe2 = {"C", "C", "C", "C", "C", "C", "S", "C", "C"};
  const std::vector<ctftest::TFileBond> phenylSMe2Bonds =
      Joined(KekulePhenyl, {{1, 7}, {7, 8}, {7, 9}});
  const std::vector<Case> cases = {
      {"MeBi", HydrogenTableRow("Bi", 0, 0, 1, 0, false), u"CH5Bi", u"SOZYYYBQFJJNEG-UHFFFAOYSA-N"},
      {"Me2Bi", HydrogenTableRow("Bi", 0, 0, 2, 0, false), u"C2H7Bi",
       u"MCCUVTKDQXBNID-UHFFFAOYSA-N"},
      {"MePo", HydrogenTableRow("Po", 0, 0, 1, 0, false), u"CH4Po", u"OTZDWWGUCWFXJF-UHFFFAOYSA-N"},
      {"MeAt", HydrogenTableRow("At", 0, 0, 1, 0, false), u"CH3At", u"BWJBVRGGDDLNAZ-UHFFFAOYSA-N"},
      {"MePb", HydrogenTableRow("Pb", 0, 0, 1, 0, false), u"CH4Pb", u"GMPFVCAACNDAMC-UHFFFAOYSA-N"},
      {"MeBi as a group", HydrogenTableRow("Bi", 0, 0, 2, 0, true), u"C2H7Bi",
       u"MCCUVTKDQXBNID-UHFFFAOYSA-N"},
      {"PhS(Me)2 drawn",
       ctftest::MolFile2000({{0, 0},
                             {1.5, 0},
                             {2.25, 1.3},
                             {1.5, 2.6},
                             {0, 2.6},
                             {-0.75, 1.3},
                             {-1.5, 0, "S"},
                             {-3, 0},
                             {-1.5, -1.5}},
                            phenylSMe2Bonds, "", ctftest::V2000Header("drawn", "  toolkit")),
       u"C8H12S", u"ODOFFNZRNLXAJN-UHFFFAOYSA-N"},
      {"PhS(Me)2 as a group", WithSuperatom(phenylSMe2, phenylSMe2Bonds, {7, 8, 9}, 7, "SMe2"),
       u"C8H12S", u"ODOFFNZRNLXAJN-UHFFFAOYSA-N"},
      // Thallium's one bond: three readers give it none (thallium(I) as the model counts it).
      {"MeTl", HydrogenTableRow("Tl", 0, 0, 1, 0, false), u"CH3Tl", u"ANPDUOJXONVTGB-UHFFFAOYSA-N"},
      {"Me3N->Al",
       ctftest::MolFile2000(
           {{0, 0, "Al"}, {1.5, 0, "N"}, {3, 0, "C"}, {1.5, 1.5, "C"}, {1.5, -1.5, "C"}},
           {{2, 1, 9}, {2, 3}, {2, 4}, {2, 5}}, "", ctftest::V2000Header("alane", "  toolkit")),
       u"", u"", u"Al"},
  };
  std::vector<Case> all = cases;
  for (const char* metal : {"Al", "Ga", "In", "Be", "Mg", "Ca", "Li", "Na", "K"})
    all.push_back({metal, HydrogenTableRow(metal, 0, 0, 0, 0, false), u"", u"",
                   nullptr});
  for (Case& c : all) {
    SCOPED_TRACE(c.What);
    const std::u16string path = TestFile("searchchem_hydrogens.mol", c.Text);
    if (c.Formula.empty()) {
      const std::u16string symbol =
          c.Refused ? std::u16string(c.Refused) : plat::Utf8ToUtf16(c.What);
      try {
        Chem->ReadStructure(path);
        ADD_FAILURE() << "answered";
      } catch (const EFail& e) {
        EXPECT_EQ(e.Message(),
                  InMolfile(ReplaceFirstOccurrences(UndecidedHydrogensMessage, {{u"%s", symbol}}), path));
      }
      continue;
    }
    TSearchStructure mol = Chem->ReadStructure(path);
    ASSERT_TRUE(mol);
    EXPECT_EQ(Chem->MolFormulaString(mol), c.Formula);
    EXPECT_EQ(h->GetStdInchiKey(mol), c.Key) << plat::Utf16ToUtf8(h->LastError());
  }
  // Antimony is a metal to the element table again: a label "OSb" on a phenyl is no stibine
  // oxide (no oxide on a metal), and reads as no group at all.
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  const std::vector<ctftest::TFileAtom> phenylAndLabel = {
      {0, 0, "C"}, {1.5, 0, "C"}, {2.25, 1.3, "C"}, {1.5, 2.6, "C"}, {0, 2.6, "C"}, {-0.75, 1.3, "C"},
      {-1.5, 0, "C"}};
  TSearchStructure oxide = Chem->ReadStructure(TestFile(
      "searchchem_hydrogens.mol",
      ctftest::MolFile2000(phenylAndLabel, Joined(KekulePhenyl, {{6, 7}}), "A    7\nOSb\n",
                           ctftest::V2000Header("label", "  toolkit"))));
  EXPECT_NE(Chem->MolFormulaString(oxide).find(u'?'), std::u16string::npos)
      << plat::Utf16ToUtf8(Chem->MolFormulaString(oxide));
  EXPECT_EQ(h->GetStdInchiKey(oxide), u"");
  radicalsStarted.Stop();
  fromTextStarted.Stop();
  // A noble gas with a bond reads as a label, and "He" as the gas again: unknown in both modes
  // (its formula kept the methyl and lost the charge).
  TSearchStructure helium =
      Chem->ReadStructure(TestFile("searchchem_hydrogens.mol", HydrogenTableRow("He", 1, 0, 1, 0, false)));
  EXPECT_EQ(Chem->MolFormulaString(helium), u"?");
  EXPECT_EQ(h->GetStdInchiKey(helium), u"");
  EXPECT_EQ(Chem->UnknownAtom(helium).Label, u"He");
  std::remove((testing::TempDir() + "searchchem_hydrogens.mol").c_str());
  EXPECT_EQ(UndecidedHydrogensMessage,
            std::u16string_view(u"The structure has an atom (%s) whose hydrogens are not decided: "
                                u"it cannot be named"));
#endif
}

// Charged atoms counted by their electrons, each drawn with methyls as the hydrogen table draws
// it, its charge written as "M  CHG", as the atom line's charge field and as V3000 CHG=. The
// current RDKit release, Open Babel and Indigo read these drawings alike: Me3Si+ as C3H9Si+ (as
// Al), Me2N2+ as C2H7N 2+ (as B), MeO3+ as CH5O 3+ (as B), where Debian's RDKit adds the charge
// to the valence (C3H11Si+, C2H9N 2+, CH7O 3+). Where they count otherwise the file is refused,
// naming the atom: MeSn+ (CH5Sn+ by RDKit and Open Babel, CH3Sn+ by Indigo and Debian's RDKit),
// Me2B2- (C2H7B by RDKit and Open Babel, C2H6B by Indigo, C2H9B by Debian's RDKit). The keys are
// those of the InChI library given the molecule; RDKit's and Indigo's of MeO3+ leave the O's
// hydrogens out (CH3O 3+), Open Babel's is this one.
TEST_F(SearchChemTest, ChargedAtomsAreCountedByTheirElectronsAsTheReadersCountThem) {
#ifndef _WIN32
  struct Class {
    const char* What;
    const char* Symbol;
    int Charge, Methyls;
    std::u16string Key, Formula, Atom; // Atom: refused naming it
  };
  const Class classes[] = {
      {"Me3Si+", "Si", 1, 3, u"VOYMPSZBODLRKS-UHFFFAOYSA-N", u"C3H9Si(+)", u""},
      {"Me2N2+", "N", 2, 2, u"MTLUUZSZHHMBPC-UHFFFAOYSA-N", u"C2H7N(2+)", u""},
      {"MeO3+", "O", 3, 1, u"WUHUTWIKEPJBOX-UHFFFAOYSA-N", u"CH5O(3+)", u""},
      {"MeSn+", "Sn", 1, 1, u"", u"", u"Sn+"},
      {"Me2B2-", "B", -2, 2, u"", u"", u"B2-"},
  };
  const std::string path = testing::TempDir() + "searchchem_charged.mol";
  const std::u16string name = plat::Utf8ToUtf16(path);
  // The case names first, so that the files' pointers to them stay.
  std::vector<std::string> whats;
  for (const Class& c : classes)
    for (const char* how : {"M  CHG", "charge field", "V3000 CHG="})
      whats.push_back(std::string(c.What) + ", " + how);
  std::vector<TSearchedFile> files;
  for (const Class& c : classes) {
    std::vector<ctftest::TFileAtom> atoms = {{0, 0, c.Symbol, 0, 4 - c.Charge}};
    std::vector<ctftest::TFileBond> bonds;
    std::string v3000 =
        "v3000\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS " +
        std::to_string(c.Methyls + 1) + " " + std::to_string(c.Methyls) +
        " 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 " + c.Symbol +
        " 0 0 0 0 CHG=" + std::to_string(c.Charge) + "\n";
    std::string bondLines;
    for (int k = 0; k < c.Methyls; ++k) {
      atoms.push_back({kRowLigandPoints[k][0], kRowLigandPoints[k][1], "C"});
      bonds.push_back({1, k + 2, 1});
      v3000 += "M  V30 " + std::to_string(k + 2) + " C " + std::to_string(kRowLigandPoints[k][0]) +
               " " + std::to_string(kRowLigandPoints[k][1]) + " 0 0\n";
      bondLines += "M  V30 " + std::to_string(k + 1) + " 1 1 " + std::to_string(k + 2) + "\n";
    }
    v3000 += "M  V30 END ATOM\nM  V30 BEGIN BOND\n" + bondLines +
             "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
    const std::u16string refusal =
        c.Atom.empty()
            ? u""
            : InMolfile(ReplaceFirstOccurrences(ReadersDifferMessage, {{u"%s", c.Atom}}), name);
    for (const std::string& text : {HydrogenTableRow(c.Symbol, c.Charge, 0, c.Methyls, 0, false),
                                    ctftest::MolFile2000(atoms, bonds), v3000})
      files.push_back({whats[files.size()].c_str(), text, c.Key, c.Formula, refusal});
  }
  ExpectSearched(*Chem, path, files);
#endif
}

// An element the InChI library in hand does not know is refused in every mode with the
// library's words, not keyed in one mode and answered by its formula in the others. The
// library of the native build (1.03) names elements up to rutherfordium.
TEST_F(SearchChemTest, ElementsTheLibraryDoesNotKnowAreRefusedInEveryMode) {
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  for (const char* known : {"Lr", "Rf"}) {
    SCOPED_TRACE(known);
    TSearchStructure mol = Chem->ReadStructure(TestFile(
        "searchchem_elements.mol", ctftest::MolFile2000({{0, 0, known}}, {}, "",
                                                        ctftest::V2000Header("lone", "  toolkit"))));
    EXPECT_EQ(Chem->MolFormulaString(mol), plat::Utf8ToUtf16(known));
    EXPECT_NE(h->GetStdInchiKey(mol), u"") << plat::Utf16ToUtf8(h->LastError());
  }
  for (const char* unknown : {"Db", "Rg"}) {
    SCOPED_TRACE(unknown);
    const std::u16string path = TestFile(
        "searchchem_elements.mol", ctftest::MolFile2000({{0, 0, "C"}, {1.5, 0, unknown}}, {{1, 2}},
                                                        "", ctftest::V2000Header("bonded", "  toolkit")));
    try {
      Chem->ReadStructure(path);
      ADD_FAILURE() << "answered";
    } catch (const EFail& e) {
      EXPECT_EQ(e.Message(), InMolfile(u"Unknown element(s): " + plat::Utf8ToUtf16(unknown), path));
    }
  }
  std::remove((testing::TempDir() + "searchchem_elements.mol").c_str());
#endif
}

// The element counts of a formula ("H6Cl2N2Pt", "C2H4O2", "H4N(+)"): charges and other
// bracketed parts left out.
[[maybe_unused]] std::map<std::string, int64_t> ElementCounts(const std::string& Formula) {
  TFormulaCount f;
  for (size_t i = 0; i < Formula.size();) {
    const char c = Formula[i];
    if (c >= 'A' && c <= 'Z') {
      ReadElements(Formula, i, 1, f);
    } else if (c == '(' || c == '[') {
      const size_t close = Formula.find(c == '(' ? ')' : ']', i);
      i = close == std::string::npos ? Formula.size() : close + 1;
    } else {
      ++i;
    }
  }
  return f.Atoms;
}

// The differential stage of special bonds: tools/special_bond_differential.py writes metal
// complexes on coordination bonds, Lewis adducts whose acceptor carries hydrogens and
// hydrogen-bonded pairs, V2000 and V3000, with the key three of four readers (tools/oracles.py)
// give RDKit's species and RDKit's formula; scripts/interop runs this with
// TBX_SPECIAL_BOND_DIFFERENTIAL naming their folder. Each file is keyed and formulated as the
// readers read it, or, where they disagree (no key given), refused.
TEST_F(SearchChemTest, SpecialBondFilesOfOtherToolkitsAreTheirSpeciesOrRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "the stage runs natively";
#else
  const char* dir = std::getenv("TBX_SPECIAL_BOND_DIFFERENTIAL");
  if (!dir) GTEST_SKIP() << "TBX_SPECIAL_BOND_DIFFERENTIAL names no folder";
  std::ifstream list(std::string(dir) + "/expected.tsv");
  ASSERT_TRUE(list.good()) << dir;
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  int32_t rows = 0, answered = 0, refused = 0;
  std::string line;
  while (std::getline(list, line)) {
    const size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    ASSERT_NE(c, std::string::npos) << line;
    const std::string file = line.substr(0, a), key = line.substr(a + 1, b - a - 1),
                      formula = line.substr(b + 1, c - b - 1);
    SCOPED_TRACE(file + " " + line.substr(c + 1));
    ++rows;
    try {
      TSearchStructure mol =
          Chem->ReadStructure(plat::Utf8ToUtf16(std::string(dir) + "/" + file));
      EXPECT_FALSE(key.empty()) << "read where the readers disagree";
      EXPECT_EQ(plat::Utf16ToUtf8(h->GetStdInchiKey(mol)), key);
      EXPECT_EQ(ElementCounts(plat::Utf16ToUtf8(Chem->MolFormulaString(mol))),
                ElementCounts(formula));
      ++answered;
    } catch (const EFail& e) {
      EXPECT_TRUE(key.empty()) << plat::Utf16ToUtf8(e.Message());
      ++refused;
    }
  }
  // A refusal where the readers key the file alike fails above: none is needless.
  std::printf("special bond differential: %d files, %d answered as the readers, %d refused: 0 "
              "with a key three readers give, %d without\n",
              rows, answered, refused, refused);
  EXPECT_GT(rows, 600);
#endif
}

// ---- Files of other programs ----

// Our writer's record of M (V2000, or V3000 forced), read back.
std::unique_ptr<TSDFMolecule> WrittenAndRead(TSDFMolecule& M, bool V3000) {
  ctftest::TTextOut out;
  M.Write(out.F, true, V3000 ? TSDFMolWriteOptionsSet(sExportTo3000Always) : 0);
  ctftest::TTextIn in(out.Text());
  return TSDFMolecule::Read(in.F);
}

// Charged atoms and radicals as common toolkits write them, the valence field on each: the
// published formulas (in the system's order: C and H first), and the keys the InChI library gives
// for the same structures with their hydrogens stated and no valence field. Written by our writer
// and read back, each molecule is the same, with the same formula and key.
TEST_F(SearchChemTest, ValenceFieldsOfCommonToolkits) {
  using namespace toolkittest;
  struct Case {
    const char* What;
    std::string_view V2000, V3000;
    std::u16string Formula, Key;
  } cases[] = {
      {"nitrobenzene", k_nitrobenzene_v2000, k_nitrobenzene_v3000, u"C6H5NO2",
       u"LQNUZADURLCDLV-UHFFFAOYSA-N"},
      {"nitromethane", k_nitromethane_v2000, k_nitromethane_v3000, u"CH3NO2",
       u"LYGJENNIWJXYER-UHFFFAOYSA-N"},
      {"glycine zwitterion", k_glycine_zwitterion_v2000, k_glycine_zwitterion_v3000, u"C2H5NO2",
       u"DHMQDGOQFOQNFH-UHFFFAOYSA-N"},
      {"tetramethylammonium", k_tetramethylammonium_v2000, k_tetramethylammonium_v3000,
       u"C4H12N(+)", u"QEMXHQIAXOOASZ-UHFFFAOYSA-N"},
      {"ammonium chloride", k_ammonium_chloride_v2000, k_ammonium_chloride_v3000, u"H4ClN",
       u"NLXLAEXVIDQMFP-UHFFFAOYSA-N"},
      {"hydroxide", k_hydroxide_v2000, k_hydroxide_v3000, u"HO(-)", u"XLYOFNOQVPJJNP-UHFFFAOYSA-M"},
      {"pyridinium", k_pyridinium_v2000, k_pyridinium_v3000, u"C5H6N(+)",
       u"JUJWROOIHBZHMG-UHFFFAOYSA-O"},
      {"pyridine N-oxide", k_pyridine_n_oxide_v2000, k_pyridine_n_oxide_v3000, u"C5H5NO",
       u"ILVXOBCQQYKLDS-UHFFFAOYSA-N"},
      {"methyl azide", k_methyl_azide_v2000, k_methyl_azide_v3000, u"CH3N3",
       u"PBTHJVDBCFJQGG-UHFFFAOYSA-N"},
      {"ozone", k_ozone_v2000, k_ozone_v3000, u"O3", u"CBENFWSGALASAD-UHFFFAOYSA-N"},
      {"benzenediazonium", k_benzenediazonium_v2000, k_benzenediazonium_v3000, u"C6H5N2(+)",
       u"CIZVQWNPBGYCGK-UHFFFAOYSA-N"},
      {"sodium borohydride", k_sodium_borohydride_v2000, k_sodium_borohydride_v3000, u"H4BNa",
       u"YOQDYZUWIQVZSF-UHFFFAOYSA-N"},
      {"iron(2+) bis(cyclopentadienide)", k_iron_cyclopentadienide_v2000,
       k_iron_cyclopentadienide_v3000, u"C10H10Fe", u"KTWOOEGAPBSYNW-UHFFFAOYSA-N"},
      {"methyl radical", k_methyl_radical_v2000, k_methyl_radical_v3000, u"CH3",
       u"WCYWZMWISLQXQU-UHFFFAOYSA-N"},
      {"triplet methylene", k_triplet_methylene_v2000, k_triplet_methylene_v3000, u"CH2",
       u"HZVOZRGWRWCICA-UHFFFAOYSA-N"},
  };
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
#endif
  auto check = [&](TSDFMolecule& M, const Case& C) {
    EXPECT_EQ(Chem->MolFormulaString(Searched(M)), C.Formula);
#ifndef _WIN32
    EXPECT_EQ(h->GetStdInchiKey(Searched(M)), C.Key);
#endif
  };
  for (const Case& c : cases)
    for (std::string_view text : {c.V2000, c.V3000}) {
      SCOPED_TRACE(std::string(c.What) + (text == c.V2000 ? ", V2000" : ", V3000"));
      ctftest::TTextIn in(text);
      std::unique_ptr<TSDFMolecule> m = TSDFMolecule::Read(in.F);
      check(*m, c);
      for (bool v3000 : {false, true}) {
        SCOPED_TRACE(v3000 ? "written as V3000" : "written as V2000");
        std::unique_ptr<TSDFMolecule> back = WrittenAndRead(*m, v3000);
        EXPECT_TRUE(back->ExactEqual(m.get(), false));
        check(*back, c);
      }
    }
}

// A multiple group of more copies than the oligomer lists count is searched as drawn:
// HO-(CH2)n-OH (keys of the published structures).
TEST_F(SearchChemTest, MultipleGroupsOfManyCopiesAreSearchedAsDrawn) {
  struct Case {
    int32_t Copies;
    std::u16string Formula, Key;
  } cases[] = {
      {51, u"C51H104O2", u"RLDNXMGYISYGOX-UHFFFAOYSA-N"},
      {200, u"C200H402O2", u"PWJCFGYWRABCRP-UHFFFAOYSA-N"},
  };
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Copies);
    ctftest::TTextIn in(ctftest::WithCRLF(ctftest::AlkanediolMul(c.Copies)));
    std::unique_ptr<TSDFMolecule> m = TSDFMolecule::Read(in.F);
    EXPECT_EQ(Chem->MolFormulaString(Searched(*m)), c.Formula);
#ifndef _WIN32
    EXPECT_EQ(h->GetStdInchiKey(Searched(*m)), c.Key);
#endif
  }
}

// A drawing that holds a repeat unit is a polymer, not one molecule: no key (the search
// names the file in the exact-structure mode), and the formula of its repeat unit. A
// multiple group with a numeric count is one molecule, keyed as drawn out.
TEST_F(SearchChemTest, APolymerHasNoKeyButItsRepeatFormula) {
  struct Case {
    const char* What;
    std::string Text;
    bool Polymer;
    std::u16string Formula;
  } cases[] = {
      {"SRU n between stars", std::string(interoptest::k_polyethylene_ht_sru), true, u"[C2H4]n"},
      {"SRU n+1 between end groups", std::string(interoptest::k_polyethylene_n_plus_1), true,
       u"C2H6\u00B7[C2H4]n+1"},
      // A label that counts nothing (0, +2) is a repeat unit's name in both modes: no key, and
      // the unit's formula kept, not multiplied away or by it.
      {"SRU labelled 0",
       [] {
         std::string t(interoptest::k_polyethylene_n_plus_1);
         t.replace(t.find("M  SMT   1 n+1"), 14, "M  SMT   1 0");
         return t;
       }(),
       true, u"C2H6\u00B7[C2H4]0"},
      {"SRU labelled +2",
       [] {
         std::string t(interoptest::k_polyethylene_n_plus_1);
         t.replace(t.find("M  SMT   1 n+1"), 14, "M  SMT   1 +2");
         return t;
       }(),
       true, u"C2H6\u00B7[C2H4]+2"},
      {"SRU of a phenyl label", std::string(interoptest::k_polystyrene_ph_sru), true, u""},
      {"copolymer", std::string(interoptest::k_ethylene_propylene_cop), true, u""},
      {"SRU without brackets", std::string(interoptest::k_pva_sru_no_brackets), true, u""},
      {"multiple group counted n",
       [] {
         std::string t(interoptest::k_trichloroethane_mul);
         t.replace(t.find("M  SMT   1 3"), 12, "M  SMT   1 n");
         return t;
       }(),
       true, u""},
      {"multiple group counted 3", std::string(interoptest::k_trichloroethane_mul), false,
       u"C2H3Cl3"},
      {"ethanol", std::string(sdtest::k_ethanol), false, u"C2H6O"},
  };
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ctftest::TTextIn in(c.Text);
    std::unique_ptr<TSDFMolecule> m = TSDFMolecule::Read(in.F);
    const std::u16string formula = Chem->MolFormulaString(Searched(*m));
    EXPECT_FALSE(formula.empty());
    if (!c.Formula.empty()) {
      EXPECT_EQ(formula, c.Formula);
    }
#ifndef _WIN32
    const std::u16string key = h->GetStdInchiKey(Searched(*m));
    EXPECT_EQ(key.empty(), c.Polymer) << plat::Utf16ToUtf8(key);
    EXPECT_EQ(h->LastError(), c.Polymer ? PolymerHasNoKeyMessage : u"");
#endif
    // Read as the search reads a file: the stars that end a chain are no query atoms, so the
    // polymer rule, not the query one, decides it, and the formula mode still answers.
    const std::string path = testing::TempDir() + "searchchem_polymer.mol";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(c.Text.c_str(), f);
    std::fclose(f);
    try {
      TSearchStructure read = Chem->ReadStructure(plat::Utf8ToUtf16(path));
      EXPECT_EQ(Chem->MolFormulaString(read), formula);
    } catch (const EFail& e) {
      ADD_FAILURE() << plat::Utf16ToUtf8(e.Message());
    }
    std::remove(path.c_str());
  }
}

// A counted bracket whose copies cannot be drawn out names no molecule: refused in every mode
// (the file is read by ReadStructure, which both modes use); one that draws out is read.
TEST_F(SearchChemTest, ACountedBracketThatCannotBeDrawnOutIsRefused) {
  InchiReadMolFileHook = [](const std::u16string& Path) {
    // C1 with the unit C2-C3 bracketed "3": both unit atoms bonded to C1 (a ring closing on
    // one atom), or to C1, C4 and C5 (three crossing bonds), or to C1 and C4 (a chain).
    auto m = std::make_unique<TMolecule>();
    for (int i = 0; i < 5; ++i) m->AddAtom(u"C");
    m->SetBond(2, 3, bcSingle, true);
    m->SetBond(1, 2, bcSingle, true);
    if (Path == u"one atom.mol") {
      m->SetBond(1, 3, bcSingle, true);
    } else if (Path == u"three.mol") {
      m->SetBond(3, 4, bcSingle, true);
      m->SetBond(3, 5, bcSingle, true);
    } else {
      m->SetBond(3, 4, bcSingle, true);
    }
    for (int32_t n = 1; n <= m->AtomsCount(); ++n)
      CalcAtomParamsFixedCharge(m->AtomPtr(n - 1), m.get());
    auto bracket = std::make_unique<TMolDataMonomer>(std::initializer_list<uint16_t>{2, 3});
    bracket->AddBracket(0, 0, 0, 10);
    bracket->AddBracket(20, 10, 20, 0);
    bracket->BottomLabel = u"3";
    m->Monomers()->Insert(bracket.release());
    return std::unique_ptr<TMolecule>(std::move(m));
  };
  for (const char16_t* path : {u"one atom.mol", u"three.mol"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(path));
    try {
      Chem->ReadStructure(path);
      ADD_FAILURE() << "read";
    } catch (const EFail& e) {
      EXPECT_EQ(e.Message(), InMolfile(UndrawableBracketMessage, path));
    }
  }
  EXPECT_TRUE(Chem->ReadStructure(u"chain.mol"));
}

// Molecules holding either count on such atoms (the one older reads gave and the model's)
// keep it through our writer's files, V2000 and V3000, and through the stored form.
TEST_F(SearchChemTest, HydrogensOfOddValencesKeptByOurFiles) {
  struct Case {
    const char* What;
    TStarSpec Star;
    int32_t nH;
  } cases[] = {
      {"S, three bonds, no H", {u"S", 0, u"C", 3, 0}, 0},
      {"S, three bonds, one H", {u"S", 0, u"C", 3, 0}, 1},
      {"I, two bonds, no H", {u"I", 0, u"C", 2, 0}, 0},
      {"I, two bonds, one H", {u"I", 0, u"C", 2, 0}, 1},
      {"Cl+3, four O-, two H", {u"CL", 3, u"O", 4, -1}, 2},
      {"Cl+3, four O-, no H", {u"CL", 3, u"O", 4, -1}, 0},
      {"S+2, four O-, two H", {u"S", 2, u"O", 4, -1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TSDFMolecule m;
    AddStar(m, c.Star);
    for (int32_t i = 1; i <= m.AtomsCount(); ++i) {
      TAtom* a = m.AtomPtr(i - 1);
      a->nH = uint8_t(i == 1 ? c.nH : a->Name == u"C " ? 3 : 0);
      a->X = (i - 1) * 100;
    }
    for (bool v3000 : {false, true}) {
      SCOPED_TRACE(v3000 ? "V3000" : "V2000");
      std::unique_ptr<TSDFMolecule> back = WrittenAndRead(m, v3000);
      ASSERT_NE(back, nullptr);
      ASSERT_EQ(back->AtomsCount(), m.AtomsCount());
      for (int32_t i = 1; i <= m.AtomsCount(); ++i) {
        EXPECT_EQ(back->GetNH(i), m.GetNH(i)) << "atom " << i;
        EXPECT_EQ(back->GetCharge(i), m.GetCharge(i)) << "atom " << i;
      }
    }
    TMemStream s;
    m.Store(s, true);
    const std::vector<uint8_t> bytes(s.RawMemory(), s.RawMemory() + s.GetSize());
    TFixedMemStream in(bytes);
    std::unique_ptr<TMolecule> loaded = TMolecule::Load(in);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetNH(1), c.nH);
  }
}

} // namespace

namespace {

// A V3000 table of the atom and bond lines given.
std::string V3000Molfile(const char* Name, const std::string& Atoms, const std::string& Bonds,
                         const std::string& More = "") {
  auto count = [](const std::string& Lines) {
    return std::to_string(std::count(Lines.begin(), Lines.end(), '\n'));
  };
  return std::string(Name) +
         "\n  toolkit\n\n  0  0  0     0  0            999 V3000\n"
         "M  V30 BEGIN CTAB\nM  V30 COUNTS " +
         count(Atoms) + " " + count(Bonds) + " 0 0 0\nM  V30 BEGIN ATOM\n" + Atoms +
         "M  V30 END ATOM\nM  V30 BEGIN BOND\n" + Bonds + "M  V30 END BOND\n" + More +
         "M  V30 END CTAB\nM  END\n";
}

// Cisplatin with its ammines on coordination bonds (type 9, from the nitrogen).
std::string CisplatinV2000() {
  return ctftest::MolFile2000(
      {{0, 0, "Pt"}, {1.5, 0, "N"}, {0, 1.5, "N"}, {-1.5, 0, "Cl"}, {0, -1.5, "Cl"}},
      {{2, 1, 9}, {3, 1, 9}, {1, 4, 1}, {1, 5, 1}}, "",
      ctftest::V2000Header("cisplatin", "  toolkit"));
}
std::string CisplatinV3000() {
  return V3000Molfile("cisplatin",
                      "M  V30 1 Pt 0 0 0 0\nM  V30 2 N 1.5 0 0 0\nM  V30 3 N 0 1.5 0 0\n"
                      "M  V30 4 Cl -1.5 0 0 0\nM  V30 5 Cl 0 -1.5 0 0\n",
                      "M  V30 1 9 2 1\nM  V30 2 9 3 1\nM  V30 3 1 1 4\nM  V30 4 1 1 5\n");
}
// Two waters joined by a hydrogen bond (type 10), their hydrogens implicit or drawn.
std::string WaterDimerV2000() {
  return ctftest::MolFile2000({{0, 0, "O"}, {2.8, 0, "O"}}, {{1, 2, 10}}, "",
                              ctftest::V2000Header("water dimer", "  toolkit"));
}
std::string WaterDimerDrawnV2000() {
  return ctftest::MolFile2000({{0, 0, "O"},
                               {0.96, 0, "H"},
                               {-0.3, 0.9, "H"},
                               {2.9, 0, "O"},
                               {3.2, 0.9, "H"},
                               {3.2, -0.9, "H"}},
                              {{1, 2}, {1, 3}, {4, 5}, {4, 6}, {2, 4, 10}}, "",
                              ctftest::V2000Header("water dimer", "  toolkit"));
}
std::string WaterDimerV3000() {
  return V3000Molfile("water dimer", "M  V30 1 O 0 0 0 0\nM  V30 2 O 2.8 0 0 0\n",
                      "M  V30 1 10 1 2\n");
}
// Propane, its middle atom given as a link atom (one to three copies) or an atom list.
std::string PropaneV2000(const std::string& Props, int AtomLists = 0,
                         const std::string& ListLines = "") {
  std::string t =
      ctftest::MolFile2000({{0, 0, "C"}, {1.3, 0.75, "C"}, {2.6, 0, "C"}}, {{1, 2}, {2, 3}}, Props,
                           ctftest::V2000Header("propane", "  toolkit"));
  if (AtomLists) {
    const size_t counts = t.find(" V2000");
    t[counts - 33 + 8] = char('0' + AtomLists);
    t.insert(t.find("M  "), ListLines);
  }
  return t;
}

// Propan-1-ol and glycylglycine drawn out as multiple groups whose copies run head to tail
// from the hydroxyl to the molecule's end.
constexpr const char* PropanolMul = R"MOL(propan-1-ol
  toolkit

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
M  STY  1   1 MUL
M  SAL   1  3   2   3   4
M  SPA   1  1   2
M  SBL   1  1   1
M  SMT   1 3
M  SDI   1  4    0.6500   -0.5000    0.6500    1.2500
M  SDI   1  4    4.5000    1.2500    4.5000   -0.5000
M  END
)MOL";
constexpr const char* GlycylglycineMul = R"MOL(glycylglycine
  toolkit

  9  8  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    2.5981    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    5.1962    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.1962   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    6.4952    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.7942    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  2  0  0  0  0
  2  4  1  0  0  0  0
  4  5  1  0  0  0  0
  5  6  1  0  0  0  0
  6  7  2  0  0  0  0
  6  8  1  0  0  0  0
  8  9  1  0  0  0  0
M  STY  1   1 MUL
M  SAL   1  8   2   3   4   5   6   7   8   9
M  SPA   1  4   2   3   4   5
M  SBL   1  1   1
M  SMT   1 2
M  SDI   1  4    0.6500   -2.0000    0.6500    2.7500
M  SDI   1  4    8.5000    2.7500    8.5000   -2.0000
M  END
)MOL";

} // namespace

// Coordination and hydrogen bonds join no atoms for the key: cisplatin with type-9 bonds is
// keyed as N.N.Cl[Pt]Cl (its published key), a water dimer with a type-10 bond as two
// waters; the formulas are RDKit's (H6Cl2N2Pt, H4O2). A coordination bond to an atom with
// hydrogens, whose count readers take differently, is refused; link atoms and atom lists on
// an atom of any symbol are queries. Multiple groups whose copies run head to tail to the
// molecule's end are read as drawn, as RDKit and Open Babel read them. Both modes read the
// file through ReadStructure.
TEST_F(SearchChemTest, SpecialBondsQueriesAndCopiesToTheEndAsTheToolkitsReadThem) {
  const std::string path = testing::TempDir() + "searchchem_special.mol";
  const std::u16string name = plat::Utf8ToUtf16(path);
  const std::u16string query =
      u"The structure has query features (query atoms): it cannot be named in mol-file " + name;
  const std::u16string acceptor = InMolfile(AcceptorHydrogensMessage, name);
  const std::u16string kCisplatin = u"LXZZYRPGZAFOLE-UHFFFAOYSA-L",
                       kWaters = u"JEGUKCSWCFPDGT-UHFFFAOYSA-N";
  const std::vector<TSearchedFile> cases = {
      {"cisplatin, V2000 type 9", CisplatinV2000(), kCisplatin, u"H6Cl2N2Pt", u""},
      {"cisplatin, V3000 type 9", CisplatinV3000(), kCisplatin, u"H6Cl2N2Pt", u""},
      {"water dimer, V2000 type 10", WaterDimerV2000(), kWaters, u"H4O2", u""},
      {"water dimer drawn, V2000 type 10", WaterDimerDrawnV2000(), kWaters, u"H4O2", u""},
      {"water dimer, V3000 type 10", WaterDimerV3000(), kWaters, u"H4O2", u""},
      {"ammonia-borane, a coordination bond to BH3",
       V3000Molfile("ammonia-borane", "M  V30 1 N 0 0 0 0\nM  V30 2 B 1.5 0 0 0\n",
                    "M  V30 1 9 1 2\n"),
       u"", u"", acceptor},
      {"propane", PropaneV2000(""), u"ATUOYWHBWRKTHZ-UHFFFAOYSA-N", u"C3H8", u""},
      {"a link atom", PropaneV2000("M  LIN  1   2   3   1   3\n"), u"", u"", query},
      {"an atom list on a carbon", PropaneV2000("M  ALS   2  2 F C   N   \n"), u"", u"", query},
      {"an atom-list line", PropaneV2000("", 1, "  2 F    2   6   7\n"), u"", u"", query},
      {"propan-1-ol, copies to the end", PropanolMul, u"BDERNNFJNOPAEC-UHFFFAOYSA-N", u"C3H8O",
       u""},
      {"glycylglycine, copies to the end", GlycylglycineMul, u"YMAWOPBAYDPSLA-UHFFFAOYSA-N",
       u"C4H8N2O3", u""},
      {"copies that branch (propan-2-ol drawn)",
       [] {
         std::string t(PropanolMul);
         t.replace(t.find("  3  4  1  0"), 12, "  2  4  1  0");
         return t;
       }(),
       u"", u"",
       u"Cannot read chemical structure from mol-file " + name +
           u": record \"propan-1-ol\", multiple group 1: its copies are not drawn as the "
           u"count draws them out again (alone, each on one outer atom as the unit, or a "
           u"chain between two outer atoms)"},
      {"a V3000 link atom",
       V3000Molfile("propane",
                    "M  V30 1 C 0 0 0 0\nM  V30 2 C 1.3 0.75 0 0\nM  V30 3 C 2.6 0 0 0\n",
                    "M  V30 1 1 1 2\nM  V30 2 1 2 3\n", "M  V30 LINKNODE 1 3 2 2 1 2 3\n"),
       u"", u"", query},
  };
  ExpectSearched(*Chem, path, cases);
}

// The examples of the valence field, the file's numbers and aliases (addon/filefields_fixtures.h):
// each metal hydride as RDKit and Open Babel write it, lead with one bond, rare isotopes and
// aliases naming their atom are answered in both modes as the toolkits read them (RDKit's
// formula, Open Babel's key); charges, masses and radical codes outside the format, a metal
// whose hydrogens are open, V3000 query keywords and an alias naming another atom are refused
// in both modes.
TEST_F(SearchChemTest, FileFieldsAreReadAsTheFormatMeansThem) {
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  int32_t answered = 0, refused = 0;
  for (const fieldtest::TFieldCase& c : fieldtest::FieldCases()) {
    SCOPED_TRACE(c.What);
    const std::u16string path = TestFile("searchchem_fields.mol", c.Text);
    TSearchStructure mol;
    std::u16string why;
    try {
      mol = Chem->ReadStructure(path);
    } catch (const EFail& e) {
      why = e.Message();
    }
    if (!c.Refused.empty()) {
      ++refused;
      EXPECT_FALSE(mol) << "answered " << plat::Utf16ToUtf8(Chem->MolFormulaString(mol));
      EXPECT_NE(plat::Utf16ToUtf8(why).find(c.Refused), std::string::npos) << plat::Utf16ToUtf8(why);
      EXPECT_NE(why.find(path), std::u16string::npos) << "the file named";
      continue;
    }
    ++answered;
    ASSERT_TRUE(mol) << plat::Utf16ToUtf8(why);
    const std::u16string formula = Chem->MolFormulaString(mol);
    const std::u16string key = h->GetStdInchiKey(mol);
    TFormulaCount ours, theirs;
    ASSERT_TRUE(ReadOurFormula(formula, ours)) << plat::Utf16ToUtf8(formula);
    // RDKit's Hill formula, its charge ("+6", "-") left aside.
    const std::string rdkit(c.RDKitFormula);
    size_t at = 0;
    ReadElements(rdkit.substr(0, rdkit.find_first_of("+-")), at, 1, theirs);
    ours.Charge = 0;
    EXPECT_EQ(Show(ours), Show(theirs));
    EXPECT_EQ(plat::Utf16ToUtf8(key), std::string(c.Key)) << plat::Utf16ToUtf8(h->LastError());
  }
  std::printf("file fields: %d answered, %d refused\n", answered, refused);
  // The search's own question of an element (a noble gas drawn with a bond is a label) is the
  // valence model's too: with the element table's valence lists emptied, argon with a bond
  // still names no molecule, and iron with its field is FeH2.
  {
    const TValenceListsEmptied emptied;
    TSearchStructure argon =
        Chem->ReadStructure(TestFile("searchchem_fields.mol", HydrogenTableRow("Ar", 0, 0, 1, 0, false)));
    EXPECT_EQ(Chem->MolFormulaString(argon), u"?");
    const auto* feh2 = std::find_if(std::begin(fieldtest::kFieldExamples), std::end(fieldtest::kFieldExamples),
                                    [](const fieldtest::TFieldExample& E) { return E.What == "FeH2 (RDKit)"; });
    ASSERT_NE(feh2, std::end(fieldtest::kFieldExamples));
    TSearchStructure iron = Chem->ReadStructure(TestFile("searchchem_fields.mol", std::string(feh2->Text)));
    EXPECT_EQ(Chem->MolFormulaString(iron), u"H2Fe");
  }
  std::remove((testing::TempDir() + "searchchem_fields.mol").c_str());
#endif
}

// ---- Residues drawn as superatoms ----

// The search with the residue modules started as the add-on starts them: the templates, the
// residue classes, their matching and their export.
class SearchResidueTest : public SearchChemTest {
protected:
  static void SetUpTestSuite() {
    SearchChemTest::SetUpTestSuite();
    InitMolStore();
    InitBioSubMol();
    InitBioSeqTemplates();
    InitBioSeqGroups();
    InitUserBioSeq();
    InitBioSeqMatch();
    InitSGExport();
  }
  static void TearDownTestSuite() {
    DoneSGExport();
    DoneBioSeqMatch();
    DoneUserBioSeq();
    DoneBioSeqGroups();
    DoneBioSeqTemplates();
    DoneBioSubMol();
    DoneMolStore();
    SearchChemTest::TearDownTestSuite();
  }

  // What the search answers of Text: its formula and key, or its refusal. One key handler
  // serves the test's structures (a handler binds the InChI library as it is made).
  std::u16string SearchAnswer(TSearchChemistry& Chem, const std::string& Path,
                              const std::string& Text) {
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    if (!f) return u"no file";
    std::fputs(Text.c_str(), f);
    std::fclose(f);
    std::u16string answer;
    try {
      TSearchStructure mol = Chem.ReadStructure(plat::Utf8ToUtf16(Path));
      answer = Chem.MolFormulaString(mol);
#ifndef _WIN32
      if (!FKeys) FKeys = Chem.CreateInchiHandler();
      answer += u" " + FKeys->GetStdInchiKey(mol);
#endif
    } catch (const EFail& e) {
      answer = u"refused: " + e.Message();
    }
    std::remove(Path.c_str());
    return answer;
  }

private:
  std::unique_ptr<TSearchInchiHandler> FKeys;
};

namespace {

// A drawing whose residues are superatom groups of class AA: atoms, bonds (V2000 stereo 1 up,
// 6 down, seen from the first atom) and each residue's atoms, label and attachment points
// (inner atom, outer atom or 0, label).
struct TResidueDrawing {
  struct TPoint {
    int Inner, Outer;
    const char* Label;
  };
  struct TResidue {
    std::vector<int> Atoms;
    std::string Label;
    std::vector<TPoint> Points;
    // The group's class; empty: none (a protecting group).
    std::string Class = "AA";
  };
  struct TAtomAt {
    double X, Y;
    std::string Symbol;
  };
  std::string Name = "residues";
  std::vector<TAtomAt> Atoms;
  std::vector<ctftest::TFileBond> Bonds;
  std::vector<TResidue> Residues;

  std::vector<int> Crossing(const TResidue& R) const {
    std::vector<int> r;
    auto in = [&R](int A) { return std::find(R.Atoms.begin(), R.Atoms.end(), A) != R.Atoms.end(); };
    for (size_t b = 0; b < Bonds.size(); ++b)
      if (in(Bonds[b].A) != in(Bonds[b].B)) r.push_back(int(b) + 1);
    return r;
  }
  // WithGroups false: the same atoms and bonds alone.
  std::string V2000(bool WithGroups) const {
    std::string p;
    char buf[160];
    auto list = [&](const char* Key, int Group, const std::vector<int>& Items) {
      for (size_t k = 0; k < Items.size(); k += 15) {
        std::snprintf(buf, sizeof buf, "M  %s %3d%3d", Key, Group, int(std::min<size_t>(15, Items.size() - k)));
        p += buf;
        for (size_t i = k; i < std::min(Items.size(), k + 15); ++i) {
          std::snprintf(buf, sizeof buf, "%4d", Items[i]);
          p += buf;
        }
        p += "\n";
      }
    };
    for (size_t g = 0; WithGroups && g < Residues.size(); ++g) {
      const TResidue& r = Residues[g];
      const int n = int(g) + 1;
      std::snprintf(buf, sizeof buf, "M  STY  1 %3d SUP\n", n);
      p += buf;
      list("SAL", n, r.Atoms);
      list("SBL", n, Crossing(r));
      std::snprintf(buf, sizeof buf, "M  SMT %3d %s\n", n, r.Label.c_str());
      p += buf;
      if (!r.Class.empty()) {
        std::snprintf(buf, sizeof buf, "M  SCL %3d %s\n", n, r.Class.c_str());
        p += buf;
      }
      std::snprintf(buf, sizeof buf, "M  SAP %3d%3d", n, int(r.Points.size()));
      p += buf;
      for (const TPoint& pt : r.Points) {
        std::snprintf(buf, sizeof buf, "%4d%4d%3s", pt.Inner, pt.Outer, pt.Label);
        p += buf;
      }
      p += "\n";
    }
    std::vector<ctftest::TFileAtom> atoms;
    for (const TAtomAt& a : Atoms) atoms.push_back({a.X, a.Y, a.Symbol.c_str()});
    return ctftest::MolFile2000(atoms, Bonds, p, ctftest::V2000Header(Name, "  toolkit"));
  }
  std::string V3000(bool WithGroups) const {
    std::string atoms, bonds, groups;
    char buf[160];
    for (size_t i = 0; i < Atoms.size(); ++i) {
      std::snprintf(buf, sizeof buf, "M  V30 %d %s %.4f %.4f 0 0\n", int(i) + 1, Atoms[i].Symbol.c_str(), Atoms[i].X,
                    Atoms[i].Y);
      atoms += buf;
    }
    for (size_t b = 0; b < Bonds.size(); ++b) {
      const ctftest::TFileBond& l = Bonds[b];
      std::snprintf(buf, sizeof buf, "M  V30 %d %d %d %d%s\n", int(b) + 1, l.Order, l.A, l.B,
                    l.Stereo == 1 ? " CFG=1" : l.Stereo == 6 ? " CFG=3" : "");
      bonds += buf;
    }
    auto list = [](const std::vector<int>& Items) {
      std::string s = "(" + std::to_string(Items.size());
      for (int i : Items) s += " " + std::to_string(i);
      return s + ")";
    };
    for (size_t g = 0; WithGroups && g < Residues.size(); ++g) {
      const TResidue& r = Residues[g];
      std::string line = "M  V30 " + std::to_string(g + 1) + " SUP 0 ATOMS=" + list(r.Atoms);
      if (const std::vector<int> x = Crossing(r); !x.empty()) line += " XBONDS=" + list(x);
      for (const TPoint& pt : r.Points)
        line += " SAP=(3 " + std::to_string(pt.Inner) + " " + std::to_string(pt.Outer) + " " + pt.Label + ")";
      groups += line + (r.Class.empty() ? "" : " CLASS=" + r.Class) + " LABEL=" + r.Label + "\n";
    }
    const size_t n = WithGroups ? Residues.size() : 0;
    return Name + "\n  toolkit\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS " +
           std::to_string(Atoms.size()) + " " + std::to_string(Bonds.size()) + " " + std::to_string(n) +
           " 0 0\nM  V30 BEGIN ATOM\n" + atoms + "M  V30 END ATOM\nM  V30 BEGIN BOND\n" + bonds +
           "M  V30 END BOND\n" + (n ? "M  V30 BEGIN SGROUP\n" + groups + "M  V30 END SGROUP\n" : "") +
           "M  V30 END CTAB\nM  END\n";
  }
};

// Glycylalanine, each residue a superatom (the alanine's hydroxyl outside it); AlaStereo on
// the alanine's bond to its methyl (0: no wedge), its label AlaLabel.
TResidueDrawing Glycylalanine(int AlaStereo, const char* AlaLabel) {
  TResidueDrawing d;
  d.Name = "Gly-Ala";
  d.Atoms = {{0, 0, "N"},         {1.299, 0.75, "C"}, {2.5981, 0, "C"},      {2.5981, -1.5, "O"},
             {3.8971, 0.75, "N"}, {5.1962, 0, "C"},   {5.1962, -1.5, "C"},   {6.4952, 0.75, "C"},
             {6.4952, 2.25, "O"}, {7.7942, 0, "O"}};
  d.Bonds = {{1, 2}, {2, 3}, {3, 4, 2}, {3, 5}, {5, 6}, {6, 7, 1, AlaStereo}, {6, 8}, {8, 9, 2}, {8, 10}};
  d.Residues = {{{1, 2, 3, 4}, "Gly", {{1, 0, "Al"}, {3, 5, "Br"}}},
                {{5, 6, 7, 8, 9}, AlaLabel, {{5, 3, "Al"}, {8, 10, "Br"}}}};
  return d;
}


// The wedges a written table holds (V2000 bond stereo 1 or 6, V3000 CFG 1 or 3).
int WrittenWedges(const std::string& Text) {
  int n = 0;
  std::istringstream lines(Text);
  for (std::string l; std::getline(lines, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.find("CFG=1") != std::string::npos || l.find("CFG=3") != std::string::npos) ++n;
    // A bond line: seven fields of three digits.
    else if (l.size() == 21 && l.find_first_not_of(" 0123456789") == std::string::npos &&
             (l.substr(9, 3) == "  1" || l.substr(9, 3) == "  6"))
      ++n;
  }
  return n;
}

// The molecule of Text written by our writer (V2000, or V3000 forced).
std::string WrittenText(const std::string& Text, bool V3000) {
  ctftest::TTextIn in(Text);
  std::unique_ptr<TSDFMolecule> m = TSDFMolecule::Read(in.F);
  ctftest::TTextOut out;
  m->Write(out.F, false, V3000 ? TSDFMolWriteOptionsSet(sExportTo3000Always) : 0);
  return out.Text();
}

} // namespace

// Glycylalanine drawn as two residues, in both versions: without a wedge it is keyed without
// stereo, as both toolkits read it; with the wedge of L-alanine as Gly-L-Ala; with the D wedge
// and the label of D-alanine ("ala") as Gly-D-Ala (the published keys, Open Babel's too); with
// the D wedge under the label of L-alanine it is refused, naming the residue. Written back in
// either version it answers the same, and a file without a wedge is written without one.
TEST_F(SearchResidueTest, GlycylalanineDrawnAsResiduesIsKeyedAsDrawn) {
  const std::string path = testing::TempDir() + "searchchem_glyala.mol";
  struct TCase {
    const char* What;
    int Stereo;
    const char* Label;
    std::u16string Answer;
  } cases[] = {
      {"no wedge", 0, "Ala", u"C5H10N2O3 VPZXBVLAVMBEQI-UHFFFAOYSA-N"},
      {"the L wedge", 6, "Ala", u"C5H10N2O3 VPZXBVLAVMBEQI-VKHMYHEASA-N"},
      {"the D wedge, labelled ala", 1, "ala", u"C5H10N2O3 VPZXBVLAVMBEQI-GSVOUGTGSA-N"},
      {"the D wedge, labelled Ala", 1, "Ala",
       u"refused: Cannot read chemical structure from mol-file " + plat::Utf8ToUtf16(path) +
           u": record \"Gly-Ala\", S-group 2 (residue \"Ala\"): its atoms are drawn in another "
           u"configuration than Alanine, which its name names"},
  };
  for (const TCase& c : cases)
    for (bool v3000 : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (v3000 ? ", V3000" : ", V2000"));
      const TResidueDrawing d = Glycylalanine(c.Stereo, c.Label);
      const std::string text = v3000 ? d.V3000(true) : d.V2000(true);
      std::u16string want = c.Answer;
#ifdef _WIN32
      if (want.find(u' ') != std::u16string::npos && !want.starts_with(u"refused")) want.resize(want.find(u' '));
#endif
      EXPECT_EQ(SearchAnswer(*Chem, path, text), want);
      if (want.starts_with(u"refused")) continue;
      for (bool written3000 : {false, true}) {
        SCOPED_TRACE(written3000 ? "written as V3000" : "written as V2000");
        const std::string written = WrittenText(text, written3000);
        EXPECT_EQ(SearchAnswer(*Chem, path, written), want);
        EXPECT_EQ(WrittenWedges(written) > 0, c.Stereo != 0) << written;
      }
    }
}

namespace {

// Template T drawn as one residue of a free amino acid: its atoms at their drawing's points,
// a hydroxyl on its carbonyl carbon outside the residue, labelled Label; Stereo: the
// template's wedges (1), none (0) or each turned over (-1, the mirror image).
TResidueDrawing TemplateDrawn(const TBioAtomSubMoleculeTemplate& T, const std::string& Label, int Stereo) {
  const TMolecule& m = *T.SubMolecule;
  TResidueDrawing d;
  d.Name = Label;
  double sum = 0, cx = 0, cy = 0;
  int32_t bonds = 0;
  for (int32_t i = 1; i <= m.AtomsCount(); ++i) {
    const TAtom* a = m.AtomPtr(i - 1);
    cx += a->X, cy += a->Y;
    for (const TNeighbour& e : a->NB)
      if (e.N > i) {
        const TAtom* b = m.AtomPtr(e.N - 1);
        sum += std::hypot(double(a->X) - b->X, double(a->Y) - b->Y), ++bonds;
      }
  }
  // Bonds of 1.5 file units, Y pointing up.
  const double k = bonds ? 1.5 * bonds / sum : 1;
  for (int32_t i = 1; i <= m.AtomsCount(); ++i) {
    const TAtom* a = m.AtomPtr(i - 1);
    d.Atoms.push_back({a->X * k, -a->Y * k, ctftest::Narrow(CapitalizeFirst(TrimStr(a->Name)))});
  }
  for (int32_t i = 1; i <= m.AtomsCount(); ++i) {
    for (const TNeighbour& e : m.AtomPtr(i - 1)->NB) {
      if (e.N <= i) continue;
      const int kind = Stereo == 0 ? 0 : BondStereoKind(e.Conn);
      int down = 6, up = 1;
      if (Stereo < 0) std::swap(down, up);
      const int order = IsAromaticBond(e.Conn) ? 4 : BondMultiplicity(e.Conn);
      switch (kind) {
        case 1: d.Bonds.push_back({i, e.N, order, down}); break;
        case 2: d.Bonds.push_back({i, e.N, order, up}); break;
        case 3: d.Bonds.push_back({e.N, i, order, down}); break;
        case 4: d.Bonds.push_back({e.N, i, order, up}); break;
        default: d.Bonds.push_back({i, e.N, order, 0}); break;
      }
    }
  }
  TResidueDrawing::TResidue r{{}, Label, {}};
  for (int32_t i = 1; i <= m.AtomsCount(); ++i) r.Atoms.push_back(i);
  // The hydroxyl one bond beyond the carbonyl carbon, away from the residue's middle.
  const int32_t c = T.GetDefAttachAtomNum(2);
  const TAtom* carbon = m.AtomPtr(c - 1);
  cx /= m.AtomsCount(), cy /= m.AtomsCount();
  const double dx = carbon->X - cx, dy = carbon->Y - cy, len = std::max(1.0, std::hypot(dx, dy));
  d.Atoms.push_back({(carbon->X + dx / len / k * 1.5) * k, -(carbon->Y + dy / len / k * 1.5) * k, "O"});
  const int oh = int(d.Atoms.size());
  d.Bonds.push_back({c, oh});
  static const char* const labels[] = {"Al", "Br", "Cx", "Dx"};
  for (int32_t j = 1; j <= 4; ++j)
    if (const int32_t a = T.GetDefAttachAtomNum(j); a > 0) r.Points.push_back({a, j == 2 ? oh : 0, labels[j - 1]});
  d.Residues.push_back(r);
  return d;
}

// The template carries a wedge.
bool HasWedge(const TBioAtomSubMoleculeTemplate& T) {
  for (const TAtom* a : *T.SubMolecule)
    for (const TNeighbour& e : a->NB)
      if (e.N > 0 && BondStereoKind(e.Conn) >= 1 && BondStereoKind(e.Conn) <= 4) return true;
  return false;
}

} // namespace

// Every shipped residue template drawn as the residue of a free amino acid, in both versions:
// without a wedge, with its own and (where it has a D form) with the mirrored one. Each
// residue file answers as the same atoms drawn without the group (the same key and formula),
// and so do its V2000 and V3000 writes, which hold a wedge exactly where the drawing does. A
// drawing that states the template's configuration takes the template; one that states none
// stays as drawn; the mirror takes the D template under the D label and is refused, naming
// its group, under the L one.
TEST_F(SearchResidueTest, EveryResidueTemplateIsKeyedAndWrittenAsDrawn) {
  TBioSeqMolTemplates* all = BioSeqTemplates();
  ASSERT_NE(all, nullptr);
  const std::string path = testing::TempDir() + "searchchem_residue.mol";
  int32_t templates = 0, drawings = 0, written = 0, refused = 0;
  for (int32_t t = 0; t < all->Count(); ++t) {
    const TBioAtomSubMoleculeTemplate& tmpl = *all->At(t);
    if (IsDAcidID(tmpl.FACID)) continue;
    ++templates;
    const std::string label = ctftest::Narrow(AcidNameByView(tmpl.FACID, 2, false));
    const TAcidID d = HasWedge(tmpl) ? DAcidID(tmpl.FACID) : 0;
    struct TDrawn {
      int Stereo;
      std::string Label;
      TAcidID Takes; // the template the residue takes; 0: none, it stays as drawn
      bool Refused;
    };
    std::vector<TDrawn> drawn = {{0, label, HasWedge(tmpl) ? 0 : tmpl.FACID, false},
                                 {1, label, tmpl.FACID, false}};
    if (d) {
      drawn.push_back({-1, ctftest::Narrow(AcidNameByView(d, 2, false)), d, false});
      drawn.push_back({-1, label, 0, true});
    }
    for (const TDrawn& c : drawn)
      for (bool v3000 : {false, true}) {
        SCOPED_TRACE(label + " drawn " + (c.Stereo == 0 ? "without a wedge" : c.Stereo > 0 ? "as the template" : "mirrored") +
                     " as " + c.Label + (v3000 ? ", V3000" : ", V2000"));
        ++drawings;
        const TResidueDrawing r = TemplateDrawn(tmpl, c.Label, c.Stereo);
        const std::string text = v3000 ? r.V3000(true) : r.V2000(true);
        const std::u16string plain = SearchAnswer(*Chem, path, v3000 ? r.V3000(false) : r.V2000(false));
        ASSERT_FALSE(plain.starts_with(u"refused")) << plat::Utf16ToUtf8(plain);
        const std::u16string answer = SearchAnswer(*Chem, path, text);
        if (c.Refused) {
          ++refused;
          EXPECT_NE(answer.find(u"S-group 1 (residue \"" + plat::Utf8ToUtf16(c.Label) +
                                u"\"): its atoms are drawn in another configuration than " +
                                AcidNameByView(tmpl.FACID, 3, false)),
                    std::u16string::npos)
              << plat::Utf16ToUtf8(answer);
          continue;
        }
        EXPECT_EQ(answer, plain);
        ctftest::TTextIn in(text);
        std::unique_ptr<TSDFMolecule> m = TSDFMolecule::Read(in.F);
        const TAtomSubMolecule* res = nullptr;
        for (int32_t i = 1; i <= m->AtomsCount() && !res; ++i) res = AtomSubMol(m->AtomPtr(i - 1));
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->IsTemplateBioSubMol() ? res->GetAcidID() : 0u, c.Takes);
        // A residue kept as drawn is named as its label names it.
        EXPECT_EQ(res->GetAcidID(), c.Takes ? c.Takes : tmpl.FACID);
        for (bool written3000 : {false, true}) {
          SCOPED_TRACE(written3000 ? "written as V3000" : "written as V2000");
          ++written;
          const std::string out = WrittenText(text, written3000);
          EXPECT_EQ(SearchAnswer(*Chem, path, out), plain);
          EXPECT_EQ(WrittenWedges(out) > 0, c.Stereo != 0 && HasWedge(tmpl)) << out;
        }
      }
  }
  // The shipped table: every template, each configuration in both versions.
  EXPECT_GE(templates, 39);
  std::printf("residue table: %d templates, %d drawings (configurations x versions), %d refused by "
              "name, %d written files, each key and written file matched\n",
              templates, drawings, refused, written);
}

namespace {

// Boc-Gly-Ala, each part a superatom: the Boc cap (no class) with its atoms listed in the order
// Order gives (a permutation of its seven atoms: 0 a methyl, 1 the quaternary carbon, 2 and 3
// methyls, 4 the ester oxygen, 5 the carbonyl carbon, 6 its oxygen), bonded to glycine's N at
// its atom At (5: the carbonyl carbon, its attachment point; 0: a methyl), then the glycine and
// alanine residues and the alanine's hydroxyl.
TResidueDrawing BocGlyAla(const std::vector<int>& Order, int At) {
  struct TLogical {
    double X, Y;
    const char* Symbol;
  };
  const TLogical boc[7] = {{-5.1962, 0, "C"},     {-3.8971, 0.75, "C"}, {-3.8971, 2.25, "C"},
                           {-3.8971, -0.75, "C"}, {-2.5981, 0, "O"},    {-1.299, 0.75, "C"},
                           {-1.299, 2.25, "O"}};
  TResidueDrawing d = Glycylalanine(0, "Ala");
  d.Name = "Boc-Gly-Ala";
  // The file's atom of each logical Boc atom; the residues' atoms follow the cap's seven.
  int fileOf[7];
  for (int k = 0; k < 7; ++k) fileOf[Order[size_t(k)]] = k + 1;
  std::vector<TResidueDrawing::TAtomAt> atoms;
  for (int k = 0; k < 7; ++k) {
    const TLogical& l = boc[Order[size_t(k)]];
    atoms.push_back({l.X, l.Y, l.Symbol});
  }
  atoms.insert(atoms.end(), d.Atoms.begin(), d.Atoms.end());
  d.Atoms = atoms;
  for (ctftest::TFileBond& b : d.Bonds) b.A += 7, b.B += 7;
  for (TResidueDrawing::TResidue& r : d.Residues) {
    for (int& a : r.Atoms) a += 7;
    for (TResidueDrawing::TPoint& p : r.Points) {
      p.Inner += 7;
      if (p.Outer) p.Outer += 7;
    }
  }
  const int glyN = 8;
  d.Bonds.push_back({fileOf[0], fileOf[1]});
  d.Bonds.push_back({fileOf[1], fileOf[2]});
  d.Bonds.push_back({fileOf[1], fileOf[3]});
  d.Bonds.push_back({fileOf[1], fileOf[4]});
  d.Bonds.push_back({fileOf[4], fileOf[5]});
  d.Bonds.push_back({fileOf[5], fileOf[6], 2});
  d.Bonds.push_back({fileOf[At], glyN});
  d.Residues[0].Points[0].Outer = fileOf[At];
  TResidueDrawing::TResidue cap{{}, "Boc", {{fileOf[At], glyN, "1"}}, ""};
  for (int k = 1; k <= 7; ++k) cap.Atoms.push_back(k);
  d.Residues.insert(d.Residues.begin(), cap);
  return d;
}

} // namespace

// No answer depends on the order in which a file lists a group's atoms: Boc-Gly-Ala with the
// Boc cap as a superatom, its seven atoms in many orders (as written, methyls first as RDKit
// and Indigo list them, reversed, every rotation, and shuffles of a fixed seed), V2000 and
// V3000, answers as the same atoms drawn without the groups; so does the cap bonded at a
// methyl, which no Boc template point is (kept as drawn, the chain's N on the methyl).
TEST_F(SearchResidueTest, AGroupsAtomsInAnyOrderAnswerAlike) {
  const std::string path = testing::TempDir() + "searchchem_boc_orders.mol";
  std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 6, 5}, {5, 6, 4, 1, 0, 2, 3}};
  for (int r = 1; r < 7; ++r) {
    std::vector<int> o(7);
    for (int k = 0; k < 7; ++k) o[size_t(k)] = (k + r) % 7;
    orders.push_back(o);
  }
  uint32_t seed = 138;
  for (int n = 0; n < 16; ++n) {
    std::vector<int> o = {0, 1, 2, 3, 4, 5, 6};
    for (int k = 6; k > 0; --k) {
      seed = seed * 1103515245u + 12345u;
      std::swap(o[size_t(k)], o[size_t((seed >> 16) % uint32_t(k + 1))]);
    }
    orders.push_back(o);
  }
  int files = 0;
  for (int at : {5, 0}) {
    const TResidueDrawing plain = BocGlyAla(orders[0], at);
    const std::u16string want = SearchAnswer(*Chem, path, plain.V2000(false));
#ifndef _WIN32
    // The published keys: Boc-Gly-Ala, and the chain's N on a methyl of the cap.
    EXPECT_EQ(want, at == 5 ? u"C10H18N2O5 FRIISBOVHKVDFX-UHFFFAOYSA-N"
                            : u"C10H18N2O5 AVLVBJNZPLSACZ-UHFFFAOYSA-N");
#endif
    for (const std::vector<int>& o : orders)
      for (bool v3000 : {false, true}) {
        SCOPED_TRACE(testing::PrintToString(o) + (at == 5 ? " at the carbonyl" : " at a methyl") +
                     (v3000 ? ", V3000" : ", V2000"));
        const TResidueDrawing d = BocGlyAla(o, at);
        const std::string text = v3000 ? d.V3000(true) : d.V2000(true);
        ++files;
        EXPECT_EQ(SearchAnswer(*Chem, path, text), want) << text;
        for (bool written3000 : {false, true})
          EXPECT_EQ(SearchAnswer(*Chem, path, WrittenText(text, written3000)), want)
              << (written3000 ? "written as V3000" : "written as V2000");
      }
  }
  EXPECT_EQ(files, 2 * 26 * 2);
}

namespace {

// The end of Cys-Gly-Cys's table and its templates: the Cys template drawn L (its alpha
// hydrogen hashed, inside the residue) with a leaving hydrogen on its S for a side-chain
// attachment, and glycine.
constexpr std::string_view kCysGlyTemplates = R"MOL(M  V30 END CTAB
M  V30 BEGIN TEMPLATE
M  V30 TEMPLATE 1 AA/Cys/C
M  V30 BEGIN CTAB
M  V30 COUNTS 10 9 4 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0 0 0 0
M  V30 2 C 1.3 0.75 0 0
M  V30 3 C 1.3 2.25 0 0
M  V30 4 S 2.6 3 0 0
M  V30 5 C 2.6 0 0 0
M  V30 6 O 2.6 -1.5 0 0
M  V30 7 O 3.9 0.75 0 0
M  V30 8 H -1.3 0.75 0 0
M  V30 9 H 0.3 1.6 0 0
M  V30 10 H 3.9 2.25 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 1 3 4
M  V30 4 1 2 5
M  V30 5 2 5 6
M  V30 6 1 5 7
M  V30 7 1 1 8
M  V30 8 1 2 9 CFG=3
M  V30 9 1 4 10
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(7 1 2 3 4 5 6 9) SAP=(3 1 8 Al) SAP=(3 5 7 Br) SAP=(3 4 10 Cx) -
M  V30 CLASS=AA LABEL=Cys
M  V30 2 SUP 2 ATOMS=(1 7) CLASS=LGRP LABEL=OH
M  V30 3 SUP 3 ATOMS=(1 8) CLASS=LGRP LABEL=H
M  V30 4 SUP 4 ATOMS=(1 10) CLASS=LGRP LABEL=H
M  V30 END SGROUP
M  V30 END CTAB
M  V30 TEMPLATE 2 AA/Gly/G
M  V30 BEGIN CTAB
M  V30 COUNTS 6 5 3 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0 0 0 0
M  V30 2 C 1.3 0.75 0 0
M  V30 3 C 2.6 0 0 0
M  V30 4 O 2.6 -1.5 0 0
M  V30 5 O 3.9 0.75 0 0
M  V30 6 H -1.3 0.75 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 3 5
M  V30 5 1 1 6
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(4 1 2 3 4) SAP=(3 1 6 Al) SAP=(3 3 5 Br) CLASS=AA LABEL=Gly
M  V30 2 SUP 2 ATOMS=(1 5) CLASS=LGRP LABEL=OH
M  V30 3 SUP 3 ATOMS=(1 6) CLASS=LGRP LABEL=H
M  V30 END SGROUP
M  V30 END CTAB
M  V30 END TEMPLATE
M  END
)MOL";

// Cys-Gly-Cys as three template atoms on one line (V3000), of kCysGlyTemplates; SideChain: the
// two Cys bonded S to S (a disulfide ring); Real: the glycine off the plane (a molecule of real
// coordinates, into which the templates are drawn out at their atoms).
std::string CysGlyCysTemplates(bool SideChain, bool Real = false) {
  std::string main = SideChain ? "M  V30 COUNTS 3 3 0 0 0\n" : "M  V30 COUNTS 3 2 0 0 0\n";
  main += "M  V30 BEGIN ATOM\n";
  main += SideChain ? "M  V30 1 Cys 0 0 0 0 CLASS=AA SEQID=1 ATTCHORD=(4 2 Br 3 Cx)\n"
                    : "M  V30 1 Cys 0 0 0 0 CLASS=AA SEQID=1 ATTCHORD=(2 2 Br)\n";
  main += Real ? "M  V30 2 Gly 1.5 0 0.5 0 CLASS=AA SEQID=2 ATTCHORD=(4 1 Al 3 Br)\n"
               : "M  V30 2 Gly 1.5 0 0 0 CLASS=AA SEQID=2 ATTCHORD=(4 1 Al 3 Br)\n";
  main += SideChain ? "M  V30 3 Cys 3 0 0 0 CLASS=AA SEQID=3 ATTCHORD=(4 2 Al 1 Cx)\n"
                    : "M  V30 3 Cys 3 0 0 0 CLASS=AA SEQID=3 ATTCHORD=(2 2 Al)\n";
  main += "M  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 1 1 2\nM  V30 2 1 2 3\n";
  if (SideChain) main += "M  V30 3 1 1 3\n";
  main += "M  V30 END BOND\n";
  return "Cys-Gly-Cys\n  -ISIS-  01012412002D\n\n  0  0  0     0  0  0  0  0  0999 V3000\n"
         "M  V30 BEGIN CTAB\n" +
         main + std::string(kCysGlyTemplates);
}

// Text has a line that begins with Head and ends with Tail (a line end of CR LF too).
bool HasLine(const std::string& Text, const std::string& Head, const std::string& Tail) {
  std::istringstream lines(Text);
  for (std::string l; std::getline(lines, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.starts_with(Head) && l.ends_with(Tail)) return true;
  }
  return false;
}

// The distinct points of a written V2000 table's atom lines.
size_t WrittenPoints(const std::string& Text) {
  std::set<std::string> points;
  std::istringstream lines(Text);
  std::string l;
  for (int i = 0; i < 3 && std::getline(lines, l); ++i) {
  }
  int atoms = 0;
  if (std::getline(lines, l) && l.size() >= 3) atoms = std::atoi(l.substr(0, 3).c_str());
  for (int i = 0; i < atoms && std::getline(lines, l); ++i) points.insert(l.substr(0, 20));
  return points.size();
}

} // namespace

// A V3000 file of template residues keeps the configuration its template draws, in the key
// and in every write: Cys-Gly-Cys of the L template, open and closed by a disulfide (RDKit
// reads the closed L,L peptide, both centres R, as N[C@H]1CSSC[C@@H](C(=O)O)NC(=O)CNC1=O). A
// leaving group left on the molecule used to keep the template's real coordinates, so that
// the molecule was read by real coordinates, every residue's atoms at one point: no stereo.
TEST_F(SearchResidueTest, TemplateResiduesKeepTheirConfigurationInTheKeyAndEveryWrite) {
  const std::string path = testing::TempDir() + "searchchem_cgc.mol";
  for (bool ring : {false, true})
    for (bool real : {false, true}) {
      SCOPED_TRACE(std::string(ring ? "closed by a disulfide" : "open") +
                   (real ? ", real coordinates" : ""));
      std::u16string want = ring ? u"C8H13N3O4S2 CKFHIRPUFUCCQP-WHFBIAKZSA-N"
                                 : u"C8H15N3O4S2 URDUGPGPLNXXES-WHFBIAKZSA-N";
#ifdef _WIN32
      want.resize(want.find(u' '));
#endif
      const std::string text = CysGlyCysTemplates(ring, real);
      EXPECT_EQ(SearchAnswer(*Chem, path, text), want);
      for (bool written3000 : {false, true}) {
        SCOPED_TRACE(written3000 ? "written as V3000" : "written as V2000");
        const std::string out = WrittenText(text, written3000);
        EXPECT_EQ(SearchAnswer(*Chem, path, out), want) << out;
        // V3000 writes the repeated Cys once, as a template.
        EXPECT_EQ(WrittenWedges(out), written3000 ? 1 : 2) << out;
        EXPECT_EQ(SearchAnswer(*Chem, path, WrittenText(out, !written3000)), want);
      }
    }
  // A template line without a one-letter label ("AA/Cys/"): the atoms are named by the label
  // they are drawn with, take the template and are written back as Cys (they were nameless,
  // none of the templates, and written as X).
  std::string text = CysGlyCysTemplates(false);
  const size_t at = text.find("TEMPLATE 1 AA/Cys/C\n");
  ASSERT_NE(at, std::string::npos);
  text.erase(at + 18, 1);
  std::u16string want = u"C8H15N3O4S2 URDUGPGPLNXXES-WHFBIAKZSA-N";
#ifdef _WIN32
  want.resize(want.find(u' '));
#endif
  EXPECT_EQ(SearchAnswer(*Chem, path, text), want);
  const std::string out = WrittenText(text, false);
  EXPECT_EQ(SearchAnswer(*Chem, path, out), want) << out;
  EXPECT_TRUE(HasLine(out, "M  SMT   1", " Cys")) << out;
  EXPECT_FALSE(HasLine(out, "M  SMT", " X")) << out;
}

#include "addon/testdata/editor_biopolymers.inc"

// Peptides and nucleic acids as Indigo writes them: each answered with its published key and
// formula (both modes read them), also where a residue's one-letter name spells an element
// (an RNA's C and U) and where each residue has a template of its own.
TEST_F(SearchResidueTest, BiopolymersAsIndigoWritesThemAreTheirMolecules) {
  const std::string path = testing::TempDir() + "searchchem_editor.mol";
  for (const TEditorBiopolymer& b : kEditorBiopolymers) {
    SCOPED_TRACE(std::string(b.Name) + ": " + b.About);
    std::u16string want = plat::Utf8ToUtf16(std::string(b.Formula) + " " + b.Key);
#ifdef _WIN32
    want.resize(want.find(u' '));
#endif
    EXPECT_EQ(SearchAnswer(*Chem, path, b.Text), want);
  }
}

namespace {

// Text with its first From replaced by To; empty where Text has no From.
std::string Edited(std::string Text, std::string_view From, std::string_view To) {
  const size_t at = Text.find(From);
  if (at == std::string::npos) return {};
  return Text.replace(at, From.size(), To);
}

// The block of template 2 (glycine) of kCysGlyTemplates, from its TEMPLATE line to the END CTAB
// that closes it.
std::string GlycineTemplate() {
  const std::string_view t = kCysGlyTemplates;
  const size_t from = t.find("M  V30 TEMPLATE 2 AA/Gly/G\n");
  const size_t to =
      t.find("M  V30 END CTAB\n", from) + std::string_view("M  V30 END CTAB\n").size();
  return std::string(t.substr(from, to - from));
}

} // namespace

// Template atoms as each edit of Cys-Gly-Cys gives them: read as their templates where the
// record gives one (templates of one name and one chemistry are one, their points together),
// else refused naming the record, the atom line, its label and what is wrong.
TEST_F(SearchResidueTest, TemplateAtomsAreTheirTemplatesOrRefusedByName) {
  const std::string path = testing::TempDir() + "searchchem_templateatoms.mol";
  const std::string open = CysGlyCysTemplates(false);
  const std::string gly = GlycineTemplate();
  std::u16string peptide = u"C8H15N3O4S2 URDUGPGPLNXXES-WHFBIAKZSA-N";
#ifdef _WIN32
  peptide.resize(peptide.find(u' '));
#endif
  const std::string glyAl = Edited(Edited(gly, "SAP=(3 3 5 Br) ", ""), "TEMPLATE 2", "TEMPLATE 3");
  const std::string glyBr = Edited(gly, "SAP=(3 1 6 Al) ", "");
  const struct {
    const char* Case;
    std::string Text;
    // Empty: answered as the peptide; else a part of the refusal.
    std::u16string Refusal;
  } rows[] = {
      {"as drawn", open, u""},
      {"a copy of a template, byte for byte",
       Edited(open, "M  V30 END TEMPLATE",
              Edited(gly, "TEMPLATE 2", "TEMPLATE 3") + "M  V30 END TEMPLATE"),
       u""},
      {"glycine's points in two templates of its one chemistry", Edited(open, gly, glyAl + glyBr),
       u""},
      {"a point at atom 999", Edited(open, "ATTCHORD=(2 2 Br)", "ATTCHORD=(2 999 Br)"),
       u"record \"Cys-Gly-Cys\", V3000 atom line 1 (\"Cys\", class AA): its ATTCHORD names atom "
       u"999, which is no atom of the table"},
      {"a bond its ATTCHORD does not name", Edited(open, "SEQID=3 ATTCHORD=(2 2 Al)", "SEQID=3"),
       u"V3000 atom line 3 (\"Cys\", class AA): its bond to atom 2 enters the template at no "
       u"point: its ATTCHORD does not name that atom"},
      {"a class no template has", Edited(open, "Gly 1.5 0 0 0 CLASS=AA", "Gly 1.5 0 0 0 CLASS=RNA"),
       u"V3000 atom line 2 (\"Gly\", class RNA): no template of class RNA and label Gly in the "
       u"record"},
      {"a label no template has", Edited(open, "Gly 1.5 0 0 0 CLASS=AA", "Sar 1.5 0 0 0 CLASS=AA"),
       u"V3000 atom line 2 (\"Sar\", class AA): no template of class AA and label Sar in the "
       u"record"},
      {"a template without points", Edited(open, "SAP=(3 1 6 Al) SAP=(3 3 5 Br) ", ""),
       u"V3000 atom line 2 (\"Gly\", class AA): its ATTCHORD names point Al, Br, which template 2 "
       u"(AA/Gly, V3000 line 48) does not have"},
      {"a template drawing a template",
       Edited(open, "M  V30 2 C 1.3 0.75 0 0\nM  V30 3 C 2.6 0 0 0",
              "M  V30 2 Gly 1.3 0.75 0 0\nM  V30 3 C 2.6 0 0 0"),
       u"template 2 (AA/Gly, V3000 line 48): its atom line 2 (\"Gly\") stands for a template, "
       u"where a template is drawn in atoms"},
      {"two templates of one name and two chemistries",
       Edited(open, "TEMPLATE 2 AA/Gly/G", "TEMPLATE 2 AA/Cys/C"),
       u"V3000 atom line 1 (\"Cys\", class AA): its points (Br) fit template 1 (AA/Cys, V3000 line "
       u"14) and template 2 (AA/Cys, V3000 line 48), which differ in their atoms, bonds, charges "
       u"or configuration"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    ASSERT_FALSE(r.Text.empty());
    const std::u16string answer = SearchAnswer(*Chem, path, r.Text);
    if (r.Refusal.empty()) {
      EXPECT_EQ(answer, peptide);
      continue;
    }
    EXPECT_TRUE(answer.starts_with(u"refused: Cannot read chemical structure from mol-file " +
                                   plat::Utf8ToUtf16(path)))
        << plat::Utf16ToUtf8(answer);
    EXPECT_NE(answer.find(r.Refusal), std::u16string::npos) << plat::Utf16ToUtf8(answer);
  }
}

// A molecule that is one superatom keeps its coordinates in every write (its V2000 form had
// every atom at 0,0,0, its wedge kept but meaningless): L-alanine as one residue of class AA,
// L-lactic acid under one plain abbreviation, each answering as its atoms drawn without the
// group (the published keys) in V2000 and V3000, written both ways and read back.
TEST_F(SearchResidueTest, OneSuperatomKeepsItsCoordinatesInEveryWrite) {
  const std::string path = testing::TempDir() + "searchchem_onesuperatom.mol";
  struct TCase {
    const char* Hetero;
    const char* Label;
    const char* Class;
    std::u16string Answer;
  } cases[] = {{"N", "Ala", "AA", u"C3H7NO2 QNAYBMKLOCPYGJ-REOHCLBHSA-N"},
               {"O", "Lac", "", u"C3H6O3 JVTAAEKCZFNVCJ-REOHCLBHSA-N"}};
  for (const TCase& c : cases)
    for (bool v3000 : {false, true}) {
      SCOPED_TRACE(std::string(c.Label) + (v3000 ? ", V3000" : ", V2000"));
      TResidueDrawing d;
      d.Name = c.Label;
      d.Atoms = {{0, 0, "C"},        {-1.299, 0.75, c.Hetero}, {1.299, 0.75, "C"},
                 {1.299, 2.25, "O"}, {2.5981, 0, "O"},         {0, -1.5, "C"}};
      d.Bonds = {{1, 2}, {1, 3}, {3, 4, 2}, {3, 5}, {1, 6, 1, 6}};
      d.Residues = {{{1, 2, 3, 4, 5, 6}, c.Label, {}, c.Class}};
      std::u16string want = c.Answer;
#ifdef _WIN32
      want.resize(want.find(u' '));
#endif
      const std::string text = v3000 ? d.V3000(true) : d.V2000(true);
      EXPECT_EQ(SearchAnswer(*Chem, path, d.V2000(false)), want);
      EXPECT_EQ(SearchAnswer(*Chem, path, text), want);
      for (bool written3000 : {false, true}) {
        SCOPED_TRACE(written3000 ? "written as V3000" : "written as V2000");
        const std::string out = WrittenText(text, written3000);
        EXPECT_EQ(SearchAnswer(*Chem, path, out), want) << out;
        if (!written3000) {
          EXPECT_EQ(WrittenPoints(out), 6u) << out;
        }
      }
    }
}

// Residue classes and labels are written as read: a cap of class CHEM ("Ac") on glycine, a
// modified residue of class MODAA, a nucleoside of class DNA ("dT", "T"), each written back in both
// versions with its class and label (not as residue X of class AA), and no empty
// "KWLT:modification" data group made up over the glycine; a plain one-atom superatom ("OH")
// beside residues keeps attachment points on its own atom.
TEST_F(SearchResidueTest, ResidueClassesAndLabelsAreWrittenAsRead) {
  const std::string path = testing::TempDir() + "searchchem_classes.mol";
  // Ac-Gly-OH: the cap (atoms 1-3), glycine (4-7), its hydroxyl (8) as the superatom "OH".
  TResidueDrawing acGly;
  acGly.Name = "Ac-Gly";
  acGly.Atoms = {{-2.598, 0, "C"},   {-1.299, 0.75, "C"}, {-1.299, 2.25, "O"}, {0, 0, "N"},
                 {1.299, 0.75, "C"}, {2.598, 0, "C"},     {2.598, -1.5, "O"},  {3.897, 0.75, "O"}};
  acGly.Bonds = {{1, 2}, {2, 3, 2}, {2, 4}, {4, 5}, {5, 6}, {6, 7, 2}, {6, 8}};
  for (const char* cls : {"CHEM", "MODAA"})
    for (bool v3000 : {false, true}) {
      SCOPED_TRACE(std::string(cls) + (v3000 ? ", V3000" : ", V2000"));
      acGly.Residues = {{{1, 2, 3}, "Ac", {{2, 4, "Br"}}, cls},
                        {{4, 5, 6, 7}, "Gly", {{4, 2, "Al"}, {6, 8, "Br"}}},
                        {{8}, "OH", {{8, 6, "1"}}, ""}};
      const std::string text = v3000 ? acGly.V3000(true) : acGly.V2000(true);
      const std::u16string want = SearchAnswer(*Chem, path, acGly.V2000(false));
      EXPECT_EQ(SearchAnswer(*Chem, path, text), want);
      for (bool written3000 : {false, true}) {
        SCOPED_TRACE(written3000 ? "written as V3000" : "written as V2000");
        const std::string out = WrittenText(text, written3000);
        EXPECT_EQ(SearchAnswer(*Chem, path, out), want);
        if (written3000) {
          EXPECT_NE(out.find("CLASS=" + std::string(cls) + " LABEL=Ac "), std::string::npos) << out;
          EXPECT_EQ(out.find(" DAT "), std::string::npos) << out;
        } else {
          EXPECT_TRUE(HasLine(out, "M  SCL", " " + std::string(cls))) << out;
          EXPECT_TRUE(HasLine(out, "M  SMT", " Ac")) << out;
          EXPECT_EQ(out.find(" DAT"), std::string::npos) << out;
        }
        EXPECT_EQ(out.find("LABEL=X"), std::string::npos) << out;
        // The one-atom superatom's point names its own atom, as it is written.
        if (!written3000) {
          EXPECT_TRUE(HasLine(out, "M  SAL   3  1", "")) << out;
          const std::string sal = out.substr(out.find("M  SAL   3  1") + 13, 4);
          EXPECT_TRUE(HasLine(out, "M  SAP   3  1" + sal, "  1")) << out;
        }
      }
    }
  // Thymidine as one residue of class DNA.
  TResidueDrawing dt;
  dt.Name = "dT";
  dt.Atoms = {{0, 0, "C"},          {1.299, 0.75, "C"},   {2.598, 0, "C"},      {2.598, -1.5, "N"},
              {1.299, -2.25, "C"},  {0, -1.5, "N"},       {-1.299, 0.75, "C"},  {3.897, 0.75, "O"},
              {1.299, -3.75, "O"},  {-1.299, -2.25, "C"}, {-1.299, -3.75, "C"}, {-2.598, -4.5, "C"},
              {-3.897, -3.75, "C"}, {-3.464, -2.25, "O"}, {-2.598, -6, "O"},    {-5.196, -4.5, "C"},
              {-6.495, -3.75, "O"}};
  dt.Bonds = {{1, 2, 2}, {2, 3},    {3, 4},    {4, 5},   {5, 6},   {6, 1},
              {1, 7},    {3, 8, 2}, {5, 9, 2}, {6, 10},  {10, 11}, {11, 12},
              {12, 13},  {13, 14},  {14, 10},  {12, 15}, {13, 16}, {16, 17}};
  // "T" names threonine among amino acids; of class DNA it is thymidine's label all the same.
  for (const char* label : {"dT", "T"})
    for (bool v3000 : {false, true}) {
      SCOPED_TRACE(std::string(label) + (v3000 ? ", V3000" : ", V2000"));
      dt.Residues = {
          {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}, label, {}, "DNA"}};
      const std::string text = v3000 ? dt.V3000(true) : dt.V2000(true);
      const std::u16string want = SearchAnswer(*Chem, path, dt.V2000(false));
      EXPECT_EQ(SearchAnswer(*Chem, path, text), want);
      for (bool written3000 : {false, true}) {
        const std::string out = WrittenText(text, written3000);
        EXPECT_EQ(SearchAnswer(*Chem, path, out), want);
        if (written3000) {
          EXPECT_NE(out.find("CLASS=DNA LABEL=" + std::string(label) + " "), std::string::npos)
              << out;
        } else {
          EXPECT_TRUE(HasLine(out, "M  SCL", " DNA")) << out;
          EXPECT_TRUE(HasLine(out, "M  SMT", " " + std::string(label))) << out;
        }
      }
    }
}

// Every standard group and every residue template drawn as a superatom group in five atom
// orders (the template's, reversed, RDKit's and Indigo's canonical orders, a shuffle), alone
// and inside a peptide, a group bonded at each atom that carries a hydrogen, V2000 and V3000
// (tools/group_orders.py writes them, TBX_GROUP_ORDERS names the folder): each file answers as
// the same atoms drawn without the groups, as three of the four readers of tools/oracles.py key
// them (where they do not agree, it is refused), and so do its V2000 and V3000 writes.
TEST_F(SearchResidueTest, GroupsInEveryOrderAreTheirAtomsOrRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "the stage runs natively";
#else
  const char* dir = std::getenv("TBX_GROUP_ORDERS");
  if (!dir) GTEST_SKIP() << "TBX_GROUP_ORDERS names no folder";
  std::ifstream list(std::string(dir) + "/expected.tsv");
  ASSERT_TRUE(list.good()) << dir;
  const std::string path = testing::TempDir() + "searchchem_group_orders.mol";
  int32_t rows = 0, keyed = 0, refused = 0, written = 0;
  std::string line;
  while (std::getline(list, line)) {
    const size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    ASSERT_NE(c, std::string::npos) << line;
    const std::string file = line.substr(0, a), key = line.substr(a + 1, b - a - 1),
                      formula = line.substr(b + 1, c - b - 1);
    SCOPED_TRACE(file + ": " + line.substr(c + 1));
    ++rows;
    std::ifstream in(std::string(dir) + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::u16string answer = SearchAnswer(*Chem, path, text.str());
    if (answer.starts_with(u"refused: ")) {
      EXPECT_TRUE(key.empty()) << plat::Utf16ToUtf8(answer);
      EXPECT_NE(answer.find(plat::Utf8ToUtf16(path)), std::u16string::npos)
          << plat::Utf16ToUtf8(answer);
      ++refused;
      continue;
    }
    const std::string got = plat::Utf16ToUtf8(answer);
    const size_t space = got.find(' ');
    EXPECT_FALSE(key.empty()) << "answered where the readers disagree: " << got;
    EXPECT_EQ(got.substr(space + 1), key);
    EXPECT_EQ(ElementCounts(got.substr(0, space)), ElementCounts(formula));
    keyed += got.substr(space + 1) == key;
    for (bool written3000 : {false, true}) {
      SCOPED_TRACE(written3000 ? "written as V3000" : "written as V2000");
      std::string out;
      try {
        out = WrittenText(text.str(), written3000);
      } catch (const EFail& e) {
        ADD_FAILURE() << "not written: " << plat::Utf16ToUtf8(e.Message());
        continue;
      }
      const std::u16string back = SearchAnswer(*Chem, path, out);
      EXPECT_EQ(back, answer) << out;
      written += back == answer;
    }
  }
  std::printf(
      "group orders: %d files, %d keyed as the readers key them, %d refused by name, %d written "
      "files read back alike\n",
      rows, keyed, refused, written);
  EXPECT_GE(rows, 3000);
#endif
}

// Biopolymers as today's editors write them (tools/biopolymers.py: Indigo's V3000 files of
// template atoms, one template for each residue, also with the templates reordered and
// renumbered, and its V2000 files of residue groups): each keyed as three of the four readers
// key the molecule drawn in atoms, or refused by name, never another molecule; each write of
// an answered file read back alike. Refusals may not grow past today's.
TEST_F(SearchResidueTest, EditorBiopolymersAreTheirMoleculesOrRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "the stage runs natively";
#else
  const char* dir = std::getenv("TBX_BIOPOLYMERS");
  if (!dir) GTEST_SKIP() << "TBX_BIOPOLYMERS names no folder";
  std::ifstream list(std::string(dir) + "/expected.tsv");
  ASSERT_TRUE(list.good()) << dir;
  const std::string path = testing::TempDir() + "searchchem_biopolymers.mol";
  int32_t rows = 0, keyed = 0, refused = 0, wrong = 0, written = 0;
  std::string line;
  while (std::getline(list, line)) {
    const size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    ASSERT_NE(c, std::string::npos) << line;
    const std::string file = line.substr(0, a), key = line.substr(a + 1, b - a - 1),
                      formula = line.substr(b + 1, c - b - 1);
    SCOPED_TRACE(file + ": " + line.substr(c + 1));
    ++rows;
    std::ifstream in(std::string(dir) + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::u16string answer = SearchAnswer(*Chem, path, text.str());
    if (answer.starts_with(u"refused: ")) {
      EXPECT_NE(answer.find(plat::Utf8ToUtf16(path)), std::u16string::npos)
          << plat::Utf16ToUtf8(answer);
      std::printf("biopolymers: %s refused: %s\n", file.c_str(), plat::Utf16ToUtf8(answer).c_str());
      ++refused;
      continue;
    }
    const std::string got = plat::Utf16ToUtf8(answer);
    const size_t space = got.find(' ');
    const bool right = !key.empty() && got.substr(space + 1) == key &&
                       ElementCounts(got.substr(0, space)) == ElementCounts(formula);
    EXPECT_TRUE(right) << "answered " << got << " for " << (key.empty() ? "no key" : key);
    if (!right) {
      ++wrong;
      continue;
    }
    ++keyed;
    for (bool written3000 : {false, true}) {
      SCOPED_TRACE(written3000 ? "written as V3000" : "written as V2000");
      std::string out;
      try {
        out = WrittenText(text.str(), written3000);
      } catch (const EFail& e) {
        ADD_FAILURE() << "not written: " << plat::Utf16ToUtf8(e.Message());
        continue;
      }
      const std::u16string back = SearchAnswer(*Chem, path, out);
      EXPECT_EQ(back, answer) << out;
      written += back == answer;
    }
  }
  std::printf("biopolymers: %d files, %d keyed as the readers key them, %d refused by name, %d "
              "another molecule, %d written files read back alike\n",
              rows, keyed, refused, wrong, written);
  EXPECT_GE(rows, 300);
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(refused, 0) << "refusals grew";
#endif
}

// A residue whose atoms are its template's but which is bonded at an atom that is none of the
// template's attachment points (alanine bonded at its methyl) stays as drawn: as the shared
// template, a V3000 write of it as a template atom named no point for that bond and lost it
// (C7H15N2O3 for C7H14N2O3).
TEST_F(SearchResidueTest, AResidueBondedAtNoAttachmentPointStaysAsDrawn) {
  const std::string path = testing::TempDir() + "searchchem_nopoint.mol";
  TResidueDrawing d;
  d.Name = "Ala-Ala";
  d.Atoms = {{0, 0, "N"},        {1.299, 0.75, "C"}, {1.299, 2.25, "C"}, {2.598, 0, "C"},
             {2.598, -1.5, "O"}, {0, 3, "C"},        {3.897, 0.75, "N"}, {5.196, 0, "C"},
             {5.196, -1.5, "C"}, {6.495, 0.75, "C"}, {6.495, 2.25, "O"}, {7.794, 0, "O"}};
  // Both residues L, as their templates draw them (a residue drawn without a wedge keeps none
  // and takes no template anyway).
  d.Bonds = {{1, 2}, {2, 3, 1, 1}, {2, 4},  {4, 5, 2},   {3, 6},  {4, 7},
             {7, 8}, {8, 9, 1, 6}, {8, 10}, {10, 11, 2}, {10, 12}};
  d.Residues = {{{1, 2, 3, 4, 5}, "Ala", {{1, 0, "Al"}, {4, 7, "Br"}, {3, 6, "Cx"}}},
                {{7, 8, 9, 10, 11}, "Ala", {{7, 4, "Al"}, {10, 12, "Br"}}}};
  std::u16string want = u"C7H14N2O3 CXIYNQMIFYYQJC-WHFBIAKZSA-N";
#ifdef _WIN32
  want.resize(want.find(u' '));
#endif
  EXPECT_EQ(SearchAnswer(*Chem, path, d.V2000(false)), want);
  for (bool v3000 : {false, true}) {
    SCOPED_TRACE(v3000 ? "V3000" : "V2000");
    const std::string text = v3000 ? d.V3000(true) : d.V2000(true);
    EXPECT_EQ(SearchAnswer(*Chem, path, text), want);
    for (bool written3000 : {false, true}) {
      SCOPED_TRACE(written3000 ? "written as V3000" : "written as V2000");
      const std::string out = WrittenText(text, written3000);
      EXPECT_EQ(SearchAnswer(*Chem, path, out), want) << out;
    }
  }
}

// Template atoms of two classes (cysteine of class AA, drawn L, and cysteamine of class CHEM,
// both named Cys): keyed L (ONESXUQRIVVWAR-BYPYZUCNSA-N, as RDKit keys N[C@@H](CS)C(=O)NCCS),
// in the search and in every write, and the cysteamine written back as "Cys" of class CHEM.
// A residue made from a file's template kept the template's real coordinates, so that the
// molecule drawn out was read by real coordinates, the shared template's atoms at one point.
TEST_F(SearchResidueTest, TemplateAtomsOfAnotherClassKeepTheirConfigurationClassAndLabel) {
  const std::string path = testing::TempDir() + "searchchem_cyscysteamine.mol";
  const std::string text(interoptest::k_cys_cysteamine_templates_v3000);
  std::u16string want = u"C5H12N2OS2 ONESXUQRIVVWAR-BYPYZUCNSA-N";
#ifdef _WIN32
  want.resize(want.find(u' '));
#endif
  EXPECT_EQ(SearchAnswer(*Chem, path, text), want);
  for (bool written3000 : {false, true}) {
    SCOPED_TRACE(written3000 ? "written as V3000" : "written as V2000");
    const std::string out = WrittenText(text, written3000);
    EXPECT_EQ(SearchAnswer(*Chem, path, out), want) << out;
    if (written3000) {
      EXPECT_NE(out.find("CLASS=CHEM LABEL=Cys "), std::string::npos) << out;
    } else {
      EXPECT_TRUE(HasLine(out, "M  SCL", " CHEM")) << out;
      EXPECT_TRUE(HasLine(out, "M  SMT", " Cys")) << out;
    }
  }
}
