#include "molecule/labellexer.h"

#include <gtest/gtest.h>

#include <string>

#include "molecule/elements.h"
#include "platform/unicode.h"

namespace {

std::string LexedKinds(std::u16string_view Text) {
  TLabelTokens t;
  if (!LexLabel(Text, t)) return "refused";
  std::string r;
  for (const TLabelToken& k : t) {
    static const char* names[] = {"El", "Cn", "(", ")", "[r", "r]", "=", "-", "sign", "#", "?"};
    r += names[k.Kind];
    if (k.Kind == TLabelToken::Element)
      r += ":" + plat::Utf16ToUtf8(k.Symbol) + "h" + std::to_string(k.H) + "n" +
           std::to_string(k.Count) + "c" + std::to_string(k.Charge);
    if (k.Kind == TLabelToken::Close) r += std::to_string(k.Count);
    r += " ";
  }
  return r;
}

TEST(LabelLexer, CutsEachTextOnce) {
  struct TCase {
    std::u16string_view Text;
    const char* Tokens;
  } const cases[] = {
      {u"CH3", "El:Ch3n0c0 "},
      {u"SO2Cl", "El:Sh0n0c0 El:Oh0n2c0 El:Clh0n0c0 "},
      {u"C2H5", "Cn "},
      {u"C2", "El:Ch0n2c0 "},
      {u"N+H3", "El:Nh3n0c1 "},
      {u"(CH3)2N", "( El:Ch3n0c0 )2 El:Nh0n0c0 "},
      {u"=CH2", "= El:Ch2n0c0 "},
      {u"-O2C", "- El:Oh0n2c0 El:Ch0n0c0 "},
      {u"CO2-", "El:Ch0n0c0 El:Oh0n2c0 - "},
      {u"O0", "refused"},
      {u"C256", "refused"},
      {u"N9999999999", "refused"},
      {u"cooh", "? ? ? ? "},
      // "Hg" after a symbol is mercury, never the symbol's hydrogen and a stray "g".
      {u"ClHg", "El:Clh0n0c0 El:Hgh0n0c0 "},
      {u"ClH", "El:Clh1n0c0 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text));
    EXPECT_EQ(LexedKinds(c.Text), c.Tokens);
  }
}

TEST(LabelLexer, WritesTokensBackAsRead) {
  for (std::u16string_view t : {u"CH3", u"SO2Cl", u"C2H5", u"(CH3)2N", u"N+H3", u"C6"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(t));
    TLabelTokens k;
    ASSERT_TRUE(LexLabel(t, k));
    EXPECT_EQ(TokensText(k.data(), k.data() + k.size()), t);
  }
  TLabelTokens k;
  ASSERT_TRUE(LexLabel(u"(C(CH3)3)2", k));
  EXPECT_EQ(MatchingClose(k, 0), k.size() - 1);
  EXPECT_EQ(CarbonGroupCode(2, 5), -1);
  EXPECT_EQ(CarbonGroupCode(4, 2), 0);
}

TEST(LabelLexer, CountsItsWork) {
  const uint64_t before = LabelTokensLexed();
  TLabelTokens k;
  ASSERT_TRUE(LexLabel(u"SO2Me", k));
  EXPECT_EQ(LabelTokensLexed() - before, k.size());
}

// One place turns an atom of a label into the valences it may take: a carbon group's bonds,
// else the element's listed valences, lowest first.
TEST(LabelLexer, ValencesOfAnAtom) {
  InitElements();
  EXPECT_EQ(LabelValences(CarbonGroupCode(2, 5)), std::vector<int32_t>{1}); // ethyl
  EXPECT_EQ(LabelValences(CarbonGroupCode(3, 6)), std::vector<int32_t>{2}); // C3H6
  EXPECT_EQ(LabelValences(ElementTable->GetNameInd(u"C", true)), std::vector<int32_t>{4});
  EXPECT_EQ(LabelValences(ElementTable->GetNameInd(u"N", true)), (std::vector<int32_t>{3, 5}));
  EXPECT_EQ(LabelValences(ElementTable->GetNameInd(u"S", true)), (std::vector<int32_t>{2, 4, 6}));
}

} // namespace
