/*
 * Tables of short texts pin down how markup is rewritten, stripped and mapped back to the source.
 * Both passes are covered, along with input that merely resembles markup and must survive
 * unchanged.
 */
#include "chemcalc/formmarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string NarrowMarkup(std::u16string_view S) { return std::string(S.begin(), S.end()); }

} // namespace

TEST(FormulaMarkup, SuperscriptsBecomeParentheses) {
  struct Case {
    const char16_t* Text;
    const char16_t* Result;
  };
  // Shows that the closing character depends on the group it ends: in _{a^{b}} the inner brace
  // becomes a parenthesis and the outer stays. An opener without "{" is ordinary text.
  const Case cases[] = {
      {u"^{13}C", u"(13)C"},       {u"CH_{3}^{2+}", u"CH_{3}(2+)"},
      {u"C_{6}", u"C_{6}"},        {u"^{a_{b}}", u"(a_{b})"},
      {u"_{a^{b}}", u"_{a(b)}"},   {u"a}b", u"a}b"},
      {u"^13", u"^13"},            {u"^{", u"("},
      {u"", u""},                  {u"%{x}*{y}", u"%{x}*{y}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowMarkup(c.Text));
    EXPECT_EQ(MarkupSuperscriptToParens(c.Text), c.Result);
  }
}

TEST(FormulaMarkup, StripsMarkup) {
  struct Case {
    const char16_t* Text;
    const char16_t* Result;
    bool Found;
  };
  // "$$" shrinks to one sign but does not count as markup found. Codes outside the known set, such
  // as "|x", are kept.
  const Case cases[] = {
      {u"C_{6}H_{12}O_{6}", u"C6H12O6", true},
      {u"C6H12O6", u"C6H12O6", false},
      {u"|rC|0", u"C", true},
      {u"a|x", u"a|x", false},
      {u"ab|", u"ab|", false},
      {u"a$$b", u"a$b", false},
      {u"$$", u"$", false},
      {u"$C", u"C", true},
      {u"$", u"$", false},
      {u"$1", u"$1", false},
      {u"^{a_{b}}", u"ab}", true},
      {u"a}", u"a}", false},
      {u"^x_", u"^x_", false},
      {u"*{x}%{y}", u"xy", true},
      {u"|+|-|b|g", u"", true},
      {u"", u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowMarkup(c.Text));
    std::u16string out;
    EXPECT_EQ(StripFormulaMarkup(c.Text, out), c.Found);
    EXPECT_EQ(out, c.Result);
    EXPECT_EQ(StripFormulaMarkup(c.Text), c.Result);
  }
}

TEST(FormulaMarkup, PositionMapPointsToTheSource) {
  std::u16string out;
  std::vector<int32_t> map;
  EXPECT_TRUE(StripFormulaMarkup(u"C_{6}", out, &map));
  EXPECT_EQ(out, u"C6");
  EXPECT_EQ(map, (std::vector<int32_t>{0, 1, 4}));

  EXPECT_TRUE(StripFormulaMarkup(u"$Ca$$|r^{2+}", out, &map));
  EXPECT_EQ(out, u"Ca$2+");
  // The pair "$$" maps to its first sign, position 4. The skipped "|r" and "^{" explain the jump
  // to 10.
  EXPECT_EQ(map, (std::vector<int32_t>{0, 2, 3, 4, 10, 11}));

  EXPECT_FALSE(StripFormulaMarkup(u"", out, &map));
  EXPECT_EQ(map, (std::vector<int32_t>{0}));
}
