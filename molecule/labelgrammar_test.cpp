#include "molecule/labelgrammar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/labellexer.h"
#include "molecule/moleculs.h"

namespace fromtexttest {
std::string CanonicalBonds(const TMolecule& M); // beside the label reader's tests
}

namespace {

std::string Bonds(const TFromTextMolecule* M) {
  return M ? fromtexttest::CanonicalBonds(*M) : std::string();
}

class LabelGrammar : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
  }
};

// Groups as chemists write them, from either end; nullptr: the grammar does not read it.
TEST_F(LabelGrammar, ReadsTheWrittenForms) {
  struct TCase {
    std::u16string_view Text;
    bool FarEnd;
    const char* Bonds;
  } cases[] = {
      {u"COOH", false, "C-OH C-R C=O"},
      {u"CO2CH3", false, "C-O C-R C=O CH3-O"},
      {u"CH3OC(O)", true, "C-O C-R C=O CH3-O"},
      {u"C(O)CH3", false, "C-CH3 C-R C=O"},
      {u"CHO", false, "CH-R CH=O"},
      {u"CH2OH", false, "CH2-OH CH2-R"},
      {u"SO3H", false, "O=S O=S OH-S R-S"},
      {u"SO2Cl", false, "CL-S O=S O=S R-S"},
      {u"ClO2S", true, "CL-S O=S O=S R-S"},
      {u"(HO)2(O)PO", true, "O-P O-R O=P OH-P OH-P"},
      {u"H2NOCHN", true, "CH-O CH=N N-R NH2-O"}, // as spelled: no ureido
      {u"CF3", false, "C-F C-F C-F C-R"},
      {u"F3C", true, "C-F C-F C-F C-R"},
      {u"CN", false, "C#N C-R"},
      {u"CH=CH2", false, "CH-R CH=CH2"},
      {u"(CH2)2OH", false, "CH2-CH2 CH2-OH CH2-R"},
      {u"CH(CH3)2", false, "CH-CH3 CH-CH3 CH-R"},
      {u"CH3C(S)", true, "C-CH3 C-R C=S"},
      {u"NO2", false, "N(+)-O(-) N(+)-R N(+)=O"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
    const auto m = GrammarGroup(c.Text, 0, c.FarEnd);
    if (!c.Bonds) {
      EXPECT_EQ(m, nullptr) << Bonds(m.get());
      continue;
    }
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Bonds(m.get()), c.Bonds);
  }
}

} // namespace
