#include "tools/molrewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "addon/searchchem.h"
#include "addon/startup.h"
#include "chemfiles/ctabwrite.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/sdfmol.h"
#include "core/clock.h"
#include "platform/unicode.h"

namespace {

// The test clock stands still: a file searched is bounded by its counted work, never by the
// machine's load.
class MolRewrite : public testing::Test {
protected:
  static void SetUpTestSuite() { TarbenixStartup(); }
  static void TearDownTestSuite() { TarbenixShutdown(); }
  void SetUp() override { FStillClock.SetTick(1000); }
  TClockOverride FStillClock;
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
    // Only the chain beyond 999 atoms, the multiple group drawn out to 1,002, a data value
    // beyond 200 characters, an atom map of 1,234, R-group definitions, highlights and a link
    // node repeated from twice have no V2000 form, and say so.
    EXPECT_EQ(r.V2000Error.empty(),
              f.Name != "chain_1100" && f.Name != "alkanediol_mul1000_v3000" &&
                  f.Name != "ethanol_long_note_v3000" && f.Name != "ethanol_maps_v3000" &&
                  f.Name != "rgroup_query_v3000" && f.Name != "ethanol_nested_block_v3000" &&
                  f.Name != "propanol_hilite_v3000" && f.Name != "glycol_link_node_v3000")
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
    TSearchStructure mol = Chem.ReadStructure(plat::Utf8ToUtf16(path));
    answer = Chem.MolFormulaString(mol) + u" " + Inchi.GetStdInchiKey(mol);
  } catch (const EFail&) {
    answer = u"refused";
  }
  std::remove(path.c_str());
  return answer;
}

// Our own search gives the same formula and key on the original and on every rewrite.
TEST_F(MolRewrite, TheSearchAnswersTheSameOnEveryRewrite) {
  std::unique_ptr<TSearchChemistry> chem = NewSearchChemistry(TSearchLimits{});
  std::unique_ptr<TSearchInchiHandler> inchi = chem->CreateInchiHandler();
  for (const TRewriteFixture& f : RewriteFixtures()) {
    if (f.Text.empty()) continue; // built in code: no original file
    SCOPED_TRACE(f.Name);
    const TRewritten r = Rewrite(f);
    const std::u16string want = SearchAnswer(*chem, *inchi, f.Text);
    // Query drawings are refused by the search, the original and every rewrite alike.
    const bool query = f.Name == "query_bonds" || f.Name == "atom_list_query" ||
                       f.Name == "atom_list_query_v3000" || f.Name == "glycol_link_node" ||
                       f.Name == "glycol_link_node_v3000";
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
  std::unique_ptr<TSearchChemistry> chem = NewSearchChemistry(TSearchLimits{});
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
  std::unique_ptr<TSearchChemistry> chem = NewSearchChemistry(TSearchLimits{});
  std::string why;
  std::unique_ptr<TSDFMolecule> most = ReadMolText(interoptest::AlkanediolMulV3000(32767), &why);
  ASSERT_NE(most, nullptr) << why;
  EXPECT_EQ(most->AtomsCount(), 3);
  EXPECT_EQ(chem->MolFormulaString(TSearchStructure(std::move(most), std::make_shared<TWorkBudget>())),
            u"C32767H65536O2");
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

// Phenol's ring with its last atom (7) and the lines after the bonds given: the fixtures of
// the table below.
std::string PhenylWith(const std::string& Atom7, const std::string& Lines) {
  return "phenyl\n  -INTEROP-01012412002D\n\n  7  7  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    1.2120    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    1.2120   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    0.0000   -1.4000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "   -1.2120   -0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "   -1.2120    0.7000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    2.4240    1.4000    0.0000 " + Atom7 + "   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "  1  2  2  0  0  0  0\n  2  3  1  0  0  0  0\n  3  4  2  0  0  0  0\n"
         "  4  5  1  0  0  0  0\n  5  6  2  0  0  0  0\n  6  1  1  0  0  0  0\n"
         "  2  7  1  0  0  0  0\n" + Lines + "M  END\n";
}

// *-[CH2-CH2]-[O-CH2]-*: a copolymer of two repeat units, the units numbered 1 and 2 before
// their parent 3 (copolymer subtype Sub).
std::string CopolymerChildrenFirst(const std::string& Sub) {
  return "copolymer\n  -INTEROP-01012412002D\n\n  6  5  0  0  0  0  0  0  0  0999 V2000\n"
         "   -1.2990    0.0000    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    2.5980    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    3.8970    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "    5.1960    0.0000    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0\n"
         "  1  2  1  0  0  0  0\n  2  3  1  0  0  0  0\n  3  4  1  0  0  0  0\n"
         "  4  5  1  0  0  0  0\n  5  6  1  0  0  0  0\n"
         "M  STY  3   1 SRU   2 SRU   3 COP\nM  SST  1   3 " + Sub + "\n"
         "M  SLB  3   1   1   2   2   3   3\nM  SCN  3   1 HT    2 HT    3 HT \n"
         "M  SAL   1  2   2   3\nM  SBL   1  2   1   3\nM  SMT   1 n\n"
         "M  SAL   2  2   4   5\nM  SBL   2  2   3   5\nM  SMT   2 n\n"
         "M  SAL   3  4   2   3   4   5\nM  SBL   3  2   1   5\n"
         "M  SPL  2   1   3   2   3\nM  END\n";
}

// HO-[CH2-CH2]n-OH as a multiple group counted "n" (its unit drawn once), with a data group
// on its first carbon naming it as parent.
const std::string kEthanediolMulN =
    "ethanediol\n  -INTEROP-01012412002D\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n"
    "   -1.2990    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.5980    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0  0  0  0\n  2  3  1  0  0  0  0\n  3  4  1  0  0  0  0\n"
    "M  STY  2   1 DAT   2 MUL\nM  SLB  2   1   1   2   2\n"
    "M  SAL   1  1   2\nM  SDT   1 NOTE                          T\n"
    "M  SDD   1     0.0000    0.0000    DA    ALL  1       5\nM  SED   1 unit\n"
    "M  SAL   2  2   2   3\nM  SBL   2  2   1   3\nM  SPA   2  2   2   3\nM  SMT   2 n\n"
    "M  SPL  1   1   2\nM  END\n";

// What other programs read in our files is what the file held: an alias stays on the atom
// it labels, a one-atom superatom keeps its group, a parent line follows the type lines it
// names, a multiple group counted "n" stays one, a block copolymer stays one, a data group
// keeps its parent and an atom its value.
TEST_F(MolRewrite, WhatOtherProgramsReadIsKeptInEveryForm) {
  struct Case {
    const char* Name;
    std::string Text;
    // Lines each V2000 write holds (from their start), and those of the V3000 write.
    std::vector<std::string> V2000, V3000;
  } cases[] = {
      {"phenol_alias_oh", PhenylWith("O", "A    7\nOH\n"), {" O   0  0  0", "A    7", "OH"},
       {"M  V30 7 O ", "ZYXLAB=OH"}},
      {"toluene_alias_me", PhenylWith("C", "A    7\nMe\n"), {"A    7", "Me"}, {"M  V30 7 C ", "ZYXLAB=Me"}},
      {"phenol_one_atom_superatom", PhenylWith("O", "M  STY  1   1 SUP\nM  SAL   1  1   7\nM  SMT   1 OH\n"),
       {" O   0  0  0", "M  STY  1   1 SUP", "M  SAL   1  1   7", "M  SMT   1 OH"},
       {"M  V30 7 O ", "M  V30 1 SUP 0 LABEL=OH ATOMS=(1 7)"}},
      {"phenyl_r1_alias", PhenylWith("R#", "M  RGP  1   7   1\nA    7\nR1\n"), {"M  RGP  1   7   1", "A    7", "R1"}, {}},
      {"phenol_atom_value", PhenylWith("O", "V    7 hydroxy\n"), {"V    7 hydroxy"}, {}},
      {"copolymer_alt_children_first", CopolymerChildrenFirst("ALT"),
       {"M  STY  3   1 SRU   2 SRU   3 COP", "M  SST  1   3 ALT", "M  SPL  2   1   3   2   3"},
       {"M  V30 1 SRU 0 ", "M  V30 3 COP 0 SUBTYPE=ALT", "PARENT=3"}},
      {"copolymer_blk", CopolymerChildrenFirst("BLK"), {"M  SST  1   3 BLO"}, {"M  V30 3 COP 0 SUBTYPE=BLO"}},
      {"ethanediol_mul_n", kEthanediolMulN, {"M  STY  2   1 MUL   2 DAT", "M  SMT   1 n", "M  SPL  1   2   1"},
       {"M  V30 1 MUL 0 MULT=n", "M  V30 2 DAT 0 ", "PARENT=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRewritten r = Rewrite({c.Name, c.Text, {}});
    ASSERT_EQ(r.Error, "");
    const TWrittenAgain again = RewriteAgain(r);
    for (const std::string* text : {&r.Auto, &r.V2000, &r.Again, &again.V2000}) {
      for (const std::string& part : c.V2000) EXPECT_NE(text->find(part), std::string::npos) << part << "\n" << *text;
      // The parent line follows every type line.
      if (const size_t spl = text->find("M  SPL"); spl != std::string::npos) {
        EXPECT_EQ(text->find("M  STY", spl), std::string::npos) << *text;
      }
    }
    for (const std::string* text : {&r.V3000, &again.V3000})
      for (const std::string& part : c.V3000) EXPECT_NE(text->find(part), std::string::npos) << part << "\n" << *text;
  }
}

// A label of one element with its hydrogens (the labels of the product's table) is written
// as that element, which other readers read, any other label as a pseudo-atom.
TEST_F(MolRewrite, ALabelOfOneElementIsWrittenAsTheElement) {
  const struct {
    const char16_t* Label;
    const char16_t* Element;
  } cases[] = {{u"OH", u"O"}, {u"Me", u"C"}, {u"NH2", u"N"}, {u"SH", u"S"},
               {u"Cl", u"Cl"}, {u"Ph", u""}, {u"COOH", u""}, {u"OMe", u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    auto m = std::make_unique<TSDFMolecule>();
    TAtom* methyl = m->AddAtom(u"C");
    methyl->nH = 3;
    TAtom* label = m->AddAtom(u"R");
    label->LongName = c.Label;
    label->X = 100;
    m->SetBond(1, 2, bcSingle, true);
    EXPECT_EQ(LabelElement(*m, 2), c.Element);
    EXPECT_EQ(LabelElement(*m, 1), u"");
  }
}

} // namespace

// The template table lists every shipped group (22) and residue template (39 and 33 D forms),
// one JSON line each; the Boc cap first, its attachment on its carbonyl carbon (atom 1, bonded
// to O twice) for a nitrogen, and L-alanine with its one wedge.
TEST_F(MolRewrite, TheTemplateTableListsEveryShippedTemplate) {
  const std::string table = TemplateTableText();
  std::vector<std::string> lines;
  std::istringstream in(table);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 22u + 72u);
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& L) { return L.starts_with("{\"kind\": \"group\""); }),
      22);
  EXPECT_TRUE(
      lines[0].starts_with("{\"kind\": \"group\", \"label\": \"Boc\", \"atoms\": [[\"C\", "))
      << lines[0];
  EXPECT_NE(lines[0].find("\"bonds\": [[1, 2, 2, 0], [1, 3, 1, 0], "), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("\"attach\": [1, 0, 0, 0], \"allowed\": [[7]]}"), std::string::npos)
      << lines[0];
  const auto ala = std::find_if(lines.begin(), lines.end(), [](const std::string& L) {
    return L.starts_with("{\"kind\": \"residue\", \"label\": \"Ala\"");
  });
  ASSERT_NE(ala, lines.end());
  EXPECT_NE(ala->find("\"attach\": [1, 5, 0, 0]}"), std::string::npos) << *ala;
  EXPECT_TRUE(ala->find(", 1]") != std::string::npos || ala->find(", 6]") != std::string::npos)
      << *ala;
}
