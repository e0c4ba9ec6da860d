#include "tools/molrewrite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

#include "addon/searchchem.h"
#include "addon/startup.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/sdfmol.h"
#include "platform/unicode.h"

namespace {

class MolRewrite : public testing::Test {
protected:
  static void SetUpTestSuite() { TarbenixStartup(); }
  static void TearDownTestSuite() { TarbenixShutdown(); }
};

int Count(const std::string& Text, const std::string& Part) {
  int n = 0;
  for (size_t p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + 1)) ++n;
  return n;
}

TEST_F(MolRewrite, EveryFixtureIsWrittenAndReadAgain) {
  std::set<std::string> names;
  for (const TRewriteFixture& f : RewriteFixtures()) {
    SCOPED_TRACE(f.Name);
    EXPECT_TRUE(names.insert(f.Name).second) << "names are file names";
    const TRewritten r = Rewrite(f);
    // Files that disagree with themselves are refused, with the reader's reason.
    EXPECT_EQ(r.Error.empty(), !f.Refused) << r.Error;
    if (f.Refused) continue;
    // Only the chain beyond 999 atoms, the multiple group drawn out to 1,002 and a data value
    // beyond 200 characters have no V2000 form, and say so.
    EXPECT_EQ(r.V2000Error.empty(), f.Name != "chain_1100" && f.Name != "alkanediol_mul1000_v3000" &&
                                        f.Name != "ethanol_long_note_v3000")
        << r.V2000Error;
    EXPECT_EQ(r.V2000.empty(), !r.V2000Error.empty());
  }
}

TEST_F(MolRewrite, AMultipleGroupGoesWithItsCopies) {
  for (const TRewriteFixture& f : RewriteFixtures()) {
    if (f.Name != "trichloroethane_mul") continue;
    const TRewritten r = Rewrite(f);
    EXPECT_EQ(Count(r.Auto, " Cl  0  0"), 3) << r.Auto;
    EXPECT_NE(r.Auto.find("M  STY  1   1 MUL\r\n"), std::string::npos);
    EXPECT_NE(r.Auto.find("M  SAL   1  3   3   4   5\r\n"), std::string::npos);
    EXPECT_NE(r.Auto.find("M  SPA   1  1   3\r\n"), std::string::npos);
    EXPECT_NE(r.V3000.find("1 MUL 0 MULT=3 CONNECT=HT ATOMS=(3 3 4 5) PATOMS=(1 3) XBONDS=(3 2 3 4)"), std::string::npos) << r.V3000;
    return;
  }
  FAIL() << "no trichloroethane";
}

// What the search answers for a file (formula and key, as the add-on derives them from the
// file it is given), or why it reads no structure.
std::u16string SearchAnswer(TSearchChemistry& Chem, TSearchInchiHandler& Inchi,
                            const std::string& Text) {
  const std::string path = testing::TempDir() + "molrewrite_search.mol";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return u"no file";
  std::fwrite(Text.data(), 1, Text.size(), f);
  std::fclose(f);
  std::u16string answer;
  try {
    std::unique_ptr<TBaseObject> mol = Chem.ReadStructure(plat::Utf8ToUtf16(path));
    answer = Chem.MolFormulaString(mol.get()) + u" " + Inchi.GetStdInchiKey(mol.get());
  } catch (const EFail&) {
    answer = u"refused";
  }
  std::remove(path.c_str());
  return answer;
}

// Our own search gives the same formula and key on the original and on every rewrite.
TEST_F(MolRewrite, TheSearchAnswersTheSameOnEveryRewrite) {
  std::unique_ptr<TSearchChemistry> chem = NewSearchChemistry();
  std::unique_ptr<TSearchInchiHandler> inchi = chem->CreateInchiHandler();
  for (const TRewriteFixture& f : RewriteFixtures()) {
    if (f.Text.empty()) continue; // built in code: no original file
    // The original's cysteine is a residue template whose stereo centre the search of the
    // file read does not see (its key has no stereo layer); the rewrites draw it out, with
    // its centre. Left as it is here.
    if (f.Name == "cys_cysteamine_templates_v3000") continue;
    SCOPED_TRACE(f.Name);
    const TRewritten r = Rewrite(f);
    const std::u16string want = SearchAnswer(*chem, *inchi, f.Text);
    // Query drawings are refused by the search, the original and every rewrite alike.
    const bool query = f.Name == "query_bonds" || f.Name == "atom_list_query" ||
                       f.Name == "atom_list_query_v3000";
    EXPECT_EQ(want == u"refused", query || f.Refused);
    for (const std::string* text : {&r.Auto, &r.V3000, &r.V2000, &r.Again}) {
      if (!text->empty()) {
        EXPECT_EQ(SearchAnswer(*chem, *inchi, *text), want);
      }
    }
  }
}

// HO-(CH2)1000-OH drawn out as a multiple group: each copy counted once, the key of the
// same chain drawn without a group.
TEST_F(MolRewrite, AMultipleGroupOfAThousandCopiesIsSearchedAsDrawn) {
  std::unique_ptr<TSearchChemistry> chem = NewSearchChemistry();
  std::unique_ptr<TSearchInchiHandler> inchi = chem->CreateInchiHandler();
  std::string grouped;
  for (const TRewriteFixture& f : RewriteFixtures())
    if (f.Name == "alkanediol_mul1000_v3000") grouped = f.Text;
  ASSERT_FALSE(grouped.empty());
  std::string plain = grouped.substr(0, grouped.find("M  V30 BEGIN SGROUP"));
  plain += "M  V30 END CTAB\nM  END\n";
  plain.replace(plain.find("COUNTS 1002 1001 1 0 0"), 22, "COUNTS 1002 1001 0 0 0");
  const std::u16string key = SearchAnswer(*chem, *inchi, plain);
  EXPECT_EQ(key.substr(0, 13), u"C1000H2002O2 ");
  EXPECT_EQ(SearchAnswer(*chem, *inchi, grouped), key);
  const TRewritten r = Rewrite({"alkanediol_mul1000_v3000", grouped, {}});
  EXPECT_NE(r.V3000.find("MUL 0 MULT=1000"), std::string::npos);
  EXPECT_EQ(r.V3000.find(" SRU "), std::string::npos);
}

// HO-(CH2)n-OH drawn out to the largest count a file holds folds onto its unit and is counted
// once (the bound counts the folded molecule); a count beyond is refused, never multiplied.
TEST_F(MolRewrite, MultipleGroupsAtTheBoundFoldOrAreRefused) {
  std::unique_ptr<TSearchChemistry> chem = NewSearchChemistry();
  std::string why;
  std::unique_ptr<TSDFMolecule> most = ReadMolText(interoptest::AlkanediolMulV3000(32767), &why);
  ASSERT_NE(most, nullptr) << why;
  EXPECT_EQ(most->AtomsCount(), 3);
  EXPECT_EQ(chem->MolFormulaString(most.get()), u"C32767H65536O2");
  EXPECT_EQ(ReadMolText(interoptest::AlkanediolMulV3000(40000), &why), nullptr);
  EXPECT_EQ(why, "TSDFMolecule: fail creating object: record \"alkanediol\", multiple group 1: a count "
                 "of 40000 copies (1 to 32767 are read)");
}

// HO-(CH2)999-OH drawn out as a multiple group: every rewrite draws the copies where the file
// drew them, 1,001 distinct points (never all on their unit's point).
TEST_F(MolRewrite, CopiesOfAMultipleGroupKeepTheirPoints) {
  const TRewritten r = Rewrite({"alkanediol_mul999_v3000", interoptest::AlkanediolMulV3000(999), {}});
  ASSERT_EQ(r.Error, "");
  for (const std::string* text : {&r.Auto, &r.V3000, &r.Again}) {
    std::set<std::pair<std::string, std::string>> points;
    int atoms = 0;
    for (size_t p = text->find("M  V30 "); p != std::string::npos; p = text->find("M  V30 ", p + 1)) {
      const size_t end = text->find('\n', p);
      std::istringstream line(text->substr(p + 7, end - p - 7));
      std::string num, symbol, x, y;
      line >> num >> symbol >> x >> y;
      // Atom lines only: a bond line's second word is a number.
      if (symbol != "C" && symbol != "O") continue;
      points.insert({x, y});
      ++atoms;
    }
    EXPECT_EQ(atoms, 1001);
    EXPECT_EQ(points.size(), 1001u);
  }
}

} // namespace
