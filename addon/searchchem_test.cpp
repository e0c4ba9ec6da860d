#include "addon/searchchem.h"

#include <gtest/gtest.h>

#include "addon/search_testdoubles.h"
#include "chemcalc/inchi_dll.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdread_fixtures.h"
#include "chemfiles/toolkit_fixtures.h"
#include "containers/zyxlocks.h"
#include "core/memstreams.h"
#include "molecule/elements.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/moleculs.h"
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

class SearchChemTest : public testing::Test {
protected:
  static void SetUpTestSuite() { StartChemistryModules(); }
  void TearDown() override {
    InchiReadMolFileHook = &InchiReadMolFile;
    SearchFormulaHook = &::MolFormulaString;
  }
  std::unique_ptr<TSearchChemistry> Chem = NewSearchChemistry();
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
  SearchFormulaHook = [](TMolecule* M, bool Flag) -> std::u16string {
    return Flag ? u"" : u"C2H6O";
  };
  std::unique_ptr<TBaseObject> mol = Chem->ReadStructure(u"ethanol.mol");
  ASSERT_NE(mol, nullptr);
  EXPECT_THROW(Chem->ReadStructure(u"other.mol"), EFail);
  EXPECT_EQ(Chem->MolFormulaString(mol.get()), u"C2H6O");
  EXPECT_EQ(Chem->MolFormulaString(nullptr), u"");
  TMolecule empty;
  EXPECT_EQ(Chem->MolFormulaString(&empty), u"");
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
  EXPECT_EQ(h->GetStdInchiKey(mol.get()), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  EXPECT_EQ(h->GetStdInchiKey(nullptr), u"");
  // A missing key keeps the binding's reason until the next key.
  TMolecule chain;
  for (int32_t i = 0; i < 1100; ++i) {
    chain.AddAtom(u"C")->nH = 2;
    if (i > 0) chain.SetBond(i, i + 1, bcSingle, true);
  }
  EXPECT_EQ(h->GetStdInchiKey(&chain), u"");
  EXPECT_EQ(h->LastError(), u"InChI does not support structures with 1024 atoms and more");
  EXPECT_EQ(h->GetStdInchiKey(mol.get()), u"LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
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
    std::unique_ptr<TBaseObject> mol = Chem->ReadStructure(plat::Utf8ToUtf16(path));
    ASSERT_NE(mol, nullptr);
    EXPECT_EQ(Chem->MolFormulaString(mol.get()), c.Formula);
#ifndef _WIN32
    if (!c.Key.empty()) {
      EXPECT_EQ(h->GetStdInchiKey(mol.get()), c.Key);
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
    EXPECT_EQ(Chem->MolFormulaString(&M), C.Formula);
#ifndef _WIN32
    EXPECT_EQ(h->GetStdInchiKey(&M), C.Key);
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
    EXPECT_EQ(Chem->MolFormulaString(m.get()), c.Formula);
#ifndef _WIN32
    EXPECT_EQ(h->GetStdInchiKey(m.get()), c.Key);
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
      {"multiple group counted 3", std::string(interoptest::k_trichloroethane_mul), false, u"C2H3Cl3"},
      {"ethanol", std::string(sdtest::k_ethanol), false, u"C2H6O"},
  };
#ifndef _WIN32
  std::unique_ptr<TSearchInchiHandler> h = Chem->CreateInchiHandler();
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    ctftest::TTextIn in(c.Text);
    std::unique_ptr<TSDFMolecule> m = TSDFMolecule::Read(in.F);
    const std::u16string formula = Chem->MolFormulaString(m.get());
    EXPECT_FALSE(formula.empty());
    if (!c.Formula.empty()) {
      EXPECT_EQ(formula, c.Formula);
    }
#ifndef _WIN32
    const std::u16string key = h->GetStdInchiKey(m.get());
    EXPECT_EQ(key.empty(), c.Polymer) << plat::Utf16ToUtf8(key);
    EXPECT_EQ(h->LastError(), c.Polymer ? PolymerHasNoKeyMessage : u"");
#endif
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
  EXPECT_NE(Chem->ReadStructure(u"chain.mol"), nullptr);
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
