#include "addon/searchfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "addon/searchchem.h"
#include "chemcalc/inchi_dll.h"
#include "chemfiles/chemstart_testutil.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdfmol.h"
#include "molecule/fromtext.h"
#include "molecule/radicals.h"
#include "platform/unicode.h"

namespace {

using ctftest::TFileAtom;
using ctftest::TFileBond;

class SearchFile : public testing::Test {
protected:
  static void SetUpTestSuite() {
    Modules = std::make_unique<TChemistryModules>();
    // The label reader, as the library starts it.
    InitFromText();
    InitRadicals();
  }
  static void TearDownTestSuite() {
    DoneRadicals();
    DoneFromText();
    Modules.reset();
  }
  static inline std::unique_ptr<TChemistryModules> Modules;
  static std::unique_ptr<TSDFMolecule> Read(const std::string& Text) {
    ctftest::TTextIn in(Text);
    return TSDFMolecule::Read(in.F);
  }
  // What FileDrawingRefusal says of M, its labels read within a file's budget.
  static std::u16string Refusal(TMolecule& M) {
    TWorkBudget budget;
    return FileDrawingRefusal(M, budget);
  }
  // What the search answers for the text as a file: its formula, or its refusal.
  static std::u16string SearchAnswer(const std::string& Text) {
    const std::string path = testing::TempDir() + "searchfile_test.mol";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    std::fputs(Text.c_str(), f);
    std::fclose(f);
    std::unique_ptr<TSearchChemistry> chem = NewSearchChemistry(TSearchLimits{});
    std::u16string answer;
    try {
      TSearchStructure mol = chem->ReadStructure(plat::Utf8ToUtf16(path));
      answer = chem->MolFormulaString(mol);
    } catch (const EFail& e) {
      answer = e.Message();
    }
    std::remove(path.c_str());
    return answer;
  }
};

// An alias whose group is another than its element with the hydrogens it gets there is
// refused, naming the atom and the alias; one that names its atom, or no group the label
// reader knows (the unknown atoms' refusal), is not refused here.
TEST_F(SearchFile, AnAliasThatNamesMoreThanItsAtomIsRefused) {
  const std::u16string tail =
      u"which names another group than its element: programs that read the element and programs that read "
      u"the alias read two compounds, so the structure cannot be named";
  struct TCase {
    const char* Element;
    const char* Props;
    std::u16string Why;
  } cases[] = {
      {"O", "A    7\nOMe\n", u"Atom 7 (O) carries the alias \"OMe\", " + tail},
      {"C", "A    7\nCO2H\n", u"Atom 7 (C) carries the alias \"CO2H\", " + tail},
      {"N", "A    7\nNHAc\n", u"Atom 7 (N) carries the alias \"NHAc\", " + tail},
      {"O", "M  CHG  1   7  -1\nA    7\nONa\n", u"Atom 7 (O) carries the alias \"ONa\", " + tail},
      {"C", "A    7\nEt\n", u"Atom 7 (C) carries the alias \"Et\", " + tail},
      {"O", "A    7\nOH\n", u""},
      {"C", "A    7\nCH3\n", u""},
      {"N", "A    7\nNH2\n", u""},
      {"Cl", "A    7\nCl\n", u""},
      {"C", "A    7\nQzx\n", u""},
      {"R", "A    7\nOMe\n", u""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Props);
    auto m = Read(ctftest::PhenylWith(c.Element, c.Props));
    EXPECT_EQ(Refusal(*m), c.Why);
  }
}

// A mass number no isotope of the element has is refused, naming the atom and the mass.
TEST_F(SearchFile, AMassNoIsotopeHasIsRefused) {
  for (const auto& [mass, why] :
       {std::pair{183, std::u16string(u"Atom 1 (C) has the mass number 183, which no isotope of the element has: "
                                      u"the structure cannot be named")},
        std::pair{226, std::u16string(u"Atom 1 (C) has the mass number 226, which no isotope of the element has: "
                                      u"the structure cannot be named")},
        std::pair{13, std::u16string()}, std::pair{14, std::u16string()}}) {
    SCOPED_TRACE(mass);
    char iso[32];
    std::snprintf(iso, sizeof iso, "M  ISO  1   1 %3d\n", mass);
    auto m = Read(ctftest::MolFile2000({{0, 0, "C"}, {1.3f, 0, "C"}}, {{1, 2, 1}}, iso));
    EXPECT_EQ(Refusal(*m), why);
  }
}

// A ring under a haptic bond whose atom gave the delocalised group a hydrogen (a ring drawn
// neutral with a CH2) is refused naming it; a carbanion ring gives none and is keyed.
TEST_F(SearchFile, AHapticRingWhoseHydrogensTheReadingsCountApartIsRefused) {
  for (bool charged : {false, true}) {
    SCOPED_TRACE(charged ? "carbanion" : "neutral");
    std::string s = "cyclopentadienyl iron\n  -INTEROP-01012412002D\n\n  0  0  0     0  0  0  0  0  0999 V3000\n"
                    "M  V30 BEGIN CTAB\nM  V30 COUNTS 7 6 0 0 0\nM  V30 BEGIN ATOM\n"
                    "M  V30 1 C 0.85 0 0 0\nM  V30 2 C 0.26 0.81 0 0\nM  V30 3 C -0.69 0.5 0 0\n"
                    "M  V30 4 C -0.69 -0.5 0 0\n";
    s += std::string("M  V30 5 C 0.26 -0.81 0 0") + (charged ? " CHG=-1\n" : "\n");
    s += std::string("M  V30 6 Fe 0 -2 0 0") + (charged ? " CHG=1\n" : "\n");
    s += "M  V30 7 * 0 0 0 0\nM  V30 END ATOM\nM  V30 BEGIN BOND\nM  V30 1 2 1 2\nM  V30 2 1 2 3\n"
         "M  V30 3 2 3 4\nM  V30 4 1 4 5\nM  V30 5 1 5 1\nM  V30 6 9 7 6 ENDPTS=(5 1 2 3 4 5) ATTACH=ALL\n"
         "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
    auto m = Read(s);
    EXPECT_EQ(Refusal(*m),
              charged ? u""
                      : u"Atom 5 (C) lies under a haptic bond that leaves open how many hydrogens it carries: "
                        u"programs that take the bond away and programs that read it as a delocalised bond read "
                        u"two compounds, so the structure cannot be named");
  }
}

// The search's formula of 2-methoxybutane with OMe as a superatom drawn first and a repeat
// unit "k" on a butane carbon, the unit listed before or after the superatom; and of
// polypropylene drawn with its hydrogens, which the unit's list leaves out.
TEST_F(SearchFile, TheSearchAnswersTheAtomsTheFileNames) {
  const std::vector<TFileAtom> atoms = {{1.299f, 2.0f, "O"}, {2.5f, 2.7f, "C"},  {0, 0, "C"},
                                        {1.299f, 0.75f, "C"}, {2.598f, 0, "C"}, {3.897f, 0.75f, "C"}};
  const std::vector<TFileBond> bonds = {{3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {4, 1, 1}, {1, 2, 1}};
  for (int sup : {1, 2}) {
    SCOPED_TRACE(sup == 1 ? "superatom listed first" : "repeat unit listed first");
    const std::string s = std::to_string(sup), u = std::to_string(3 - sup);
    const std::string lines = std::string("M  STY  2   1 ") + (sup == 1 ? "SUP   2 SRU" : "SRU   2 SUP") + "\n" +
                              "M  SAL   " + s + "  2   1   2\nM  SBL   " + s + "  1   4\nM  SMT   " + s + " OMe\n" +
                              "M  SAL   " + u + "  1   5\nM  SBL   " + u + "  2   2   3\nM  SMT   " + u + " k\n";
    EXPECT_EQ(SearchAnswer(ctftest::MolFile2000(atoms, bonds, lines)), u"C4H10O\u00B7[CH2]k");
  }
  const std::vector<TFileAtom> propylene = {
      {-1.3f, 0, "*"},   {0, 0, "C"},        {1.3f, 0.75f, "C"}, {2.6f, 0, "*"},     {1.3f, 2.25f, "C"},
      {-0.5f, 0.9f, "H"}, {0.5f, 0.9f, "H"}, {1.3f, -0.2f, "H"}, {0.8f, 3.1f, "H"}, {1.3f, 3.2f, "H"},
      {1.8f, 3.1f, "H"}};
  const std::vector<TFileBond> propyleneBonds = {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {3, 5, 1}, {2, 6, 1},
                                                 {2, 7, 1}, {3, 8, 1}, {5, 9, 1}, {5, 10, 1}, {5, 11, 1}};
  EXPECT_EQ(SearchAnswer(ctftest::MolFile2000(propylene, propyleneBonds,
                                              "M  STY  1   1 SRU\nM  SAL   1  3   2   3   5\n"
                                              "M  SBL   1  2   1   3\nM  SMT   1 n\nM  SCN  1   1 HT \n")),
            u"[C3H6]n");
}

} // namespace
