#include "tools/molrewrite.h"

#include <gtest/gtest.h>

#include <set>

#include "addon/startup.h"
#include "chemfiles/sdfmol.h"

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
    EXPECT_EQ(r.Error, "");
    // Only the chain beyond 999 atoms has no V2000 form, and says so.
    EXPECT_EQ(r.V2000Error.empty(), f.Name != "chain_1100");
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

} // namespace
