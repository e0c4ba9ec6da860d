/*
 * Tests the alias parser alone, on texts it must take and texts it must turn down, and then
 * through the MOL reader, where the parsed alias is weighed against the atom it stands on. The
 * last test shows the effect on a file: the atom either stays an atom or becomes a label.
 */
#include "chemfiles/atomalias.h"

#include <gtest/gtest.h>

#include <string>

#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdfmol.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"
#include "platform/unicode.h"

namespace {

class AtomAliasTest : public testing::Test {
protected:
  // The parser looks symbols up in the element table, so the table has to be filled before the
  // first case runs.
  static void SetUpTestSuite() { InitElements(); }
};

} // namespace

// One atom as chemists write it: mass, symbol, hydrogens, charge.
TEST_F(AtomAliasTest, OneAtomAsChemistsWriteIt) {
  struct Case {
    const char16_t* Text;
    const char16_t* Element;
    int32_t Mass, Hydrogens, Charge;
  } cases[] = {
      {u"O-", u"O", 0, -1, -1},      {u"O(-)", u"O", 0, -1, -1},  {u"NH3+", u"N", 0, 3, 1},
      {u"Na+", u"Na", 0, -1, 1},     {u"13CH3", u"C", 13, 3, 0},   {u"D", u"H", 2, -1, 0},
      {u"T", u"H", 3, -1, 0},        {u"OH", u"O", 0, 1, 0},       {u"Fe(2+)", u"Fe", 0, -1, 2},
      {u"Ca++", u"Ca", 0, -1, 2},    {u"S2-", u"S", 0, -1, -2},    {u"N(+2)", u"N", 0, -1, 2},
      {u" Hg ", u"Hg", 0, -1, 0},    {u"18F", u"F", 18, -1, 0},    {u"NH4+", u"N", 0, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ctftest::Narrow(c.Text));
    const std::optional<TAtomAlias> a = ParseAtomAlias(c.Text);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(TrimStr(a->Element->Name), c.Element);
    EXPECT_EQ(a->Mass, c.Mass);
    EXPECT_EQ(a->Hydrogens, c.Hydrogens);
    EXPECT_EQ(a->Charge, c.Charge);
  }
}

// Anything naming more than one atom, or no atom, is none.
TEST_F(AtomAliasTest, TextsNamingMoreAreNone) {
  // The cases fail at different steps: "cl" and "13" have no capital to start a symbol, "Xx" is no
  // element, "D13" has digits without a sign, and "O(-" keeps its open parenthesis and so has no
  // sign where one is due.
  for (const char16_t* text :
       {u"OMe", u"CO2H", u"CO", u"Et", u"CD3", u"O--2", u"O2+-", u"(+)", u"", u"+", u"Xx", u"cl",
        u"13", u"D13", u"13D", u"O(-", u"NH3+O", u"C1000", u"O0+", u"NH3(+)(+)"}) {
    SCOPED_TRACE(ctftest::Narrow(text));
    EXPECT_FALSE(ParseAtomAlias(text).has_value());
  }
}

// A file's alias that names exactly its atom leaves the atom as it is, its alias beside it;
// one naming another charge or mass stays a label (the search refuses it).
TEST_F(AtomAliasTest, AnAliasNamingItsAtomLeavesItAsItIs) {
  // Props sets what the atom really is and Alias what it claims to be: "O-" fits an oxygen with
  // charge -1, but not the same oxygen without the CHG line.
  struct Case {
    const char* Symbol;
    const char* Props;
    const char16_t* Alias;
    bool Itself;
  } cases[] = {
      {"O", "M  CHG  1   1  -1\n", u"O-", true},      {"O", "M  CHG  1   1  -1\n", u"O(-)", true},
      {"N", "M  CHG  1   1   1\n", u"NH3+", true},    {"Na", "M  CHG  1   1   1\n", u"Na+", true},
      {"C", "M  ISO  1   1  13\n", u"13CH3", true},   {"O", "", u"O-", false},
      {"C", "", u"13CH3", false},                     {"N", "M  CHG  1   1   1\n", u"N-", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ctftest::Narrow(c.Alias));
    // The carbon bonded to atom 1 takes one of its valences, which leaves the three hydrogens that
    // "NH3+" and "13CH3" name.
    const std::string text = ctftest::MolFile2000(
        {{0, 0, c.Symbol}, {1.5, 0, "C"}}, {{1, 2, 1}},
        std::string(c.Props) + "A    1\n" + plat::Utf16ToUtf8(c.Alias) + "\n");
    ctftest::TTextIn in(ctftest::WithCRLF(text));
    auto m = TSDFMolecule::Read(in.F, false);
    ASSERT_TRUE(m);
    // A label is recognised by the atom name R. The alias attribute is checked along with it,
    // since it should hold the text only where the atom was kept.
    EXPECT_EQ(TrimStr(m->GetName(1)) != u"R", c.Itself);
    EXPECT_EQ(m->GetAtomExtAttrValue(1, AtomAliasAttr) == c.Alias, c.Itself);
  }
}
