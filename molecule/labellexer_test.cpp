#include "molecule/labellexer.h"

#include <gtest/gtest.h>

#include <string>

#include "molecule/elements.h"
#include "platform/unicode.h"

namespace {

std::string Described(const TLabelTokens& t) {
  std::string r;
  for (const TLabelToken& k : t) {
    static const char* names[] = {"El", "Cn",   "(", ")", "[r",   "r]",   "=",
                                  "-",  "sign", "#", "?", "ring", "mark", "pos"};
    r += names[k.Kind];
    if (k.Kind == TLabelToken::Element)
      r += ":" + (k.Mass ? std::to_string(k.Mass) : "") + plat::Utf16ToUtf8(k.Symbol) + "h" +
           std::to_string(k.H) + "n" + std::to_string(k.Count) + "c" + std::to_string(k.Charge);
    if (k.Kind == TLabelToken::Ring) r += ":" + plat::Utf16ToUtf8(k.Inner);
    if (k.Kind == TLabelToken::Carbons && k.RingPosition) r += ":" + std::to_string(k.RingPosition);
    if (k.Kind == TLabelToken::Carbons && k.RingPlaces)
      r += ":" + plat::Utf16ToUtf8(RingPlacesText(k.RingPlaces));
    if (k.Kind == TLabelToken::Close) r += std::to_string(k.Count);
    r += " ";
  }
  return r;
}

std::string LexedKinds(std::u16string_view Text) {
  TLabelTokens t;
  return LexLabel(Text, t) ? Described(t) : "refused";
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
      // A mass number marked before its atom is that atom's; a number before an atom alone
      // is cut as a number (the policy marks it); "≡" is a triple bond as chemists draw it.
      {u"\uE00213CH3", "El:13Ch3n0c0 "},
      {u"O\uE00218F", "El:Oh0n0c0 El:18Fh0n0c0 "},
      {u"13CH3", "# El:Ch3n0c0 "},
      {u"\uE00213", "? # "},
      {u"C\u2261CH", "El:Ch0n0c0 = El:Ch1n0c0 "},
      // A ring written out, and a C6H4 with the position of its second neighbour.
      {u"(<C&1=CHCH=CHS&1>)", "( ring:C&1=CHCH=CHS&1 )0 "},
      {u"C6H4\uE0032Cl", "Cn:2 El:Clh0n0c0 "},
      // A C6H3's and a C6H2's places; a place repeated or off the ring places nothing.
      {u"C6H3\uE00326Cl2", "Cn:26 El:Clh0n2c0 "},
      {u"C6H2\uE003246Me3", "Cn:246 El:Meh0n3c0 "},
      {u"C6H2Cl2", "Cn El:Clh0n2c0 "},
      {u"C6H3\uE00322Cl2", "refused"},
      {u"C6H3\uE00317Cl2", "refused"},
      {u"<CH2", "? El:Ch2n0c0 "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text));
    EXPECT_EQ(LexedKinds(c.Text), c.Tokens);
  }
}

// Tokens appended read as the lexer reads the two texts written together (a count or hydrogens
// after an atom run on, a carbon pair is a group where it is one), and only a junction that must
// be read again is cut: a count, hydrogens or a carbon group joined in place costs no cut.
TEST(LabelLexer, AppendedAsTheTextWrittenTogether) {
  struct TCase {
    std::u16string_view A, B;
    bool Cut; // the junction is cut again
  } const cases[] = {
      {u"N", u"H2", false},    {u"N+", u"H", false},    {u"CH3", u"2", false},
      {u"CH", u"3", false},    {u"CH", u"0", false},    {u"O", u"2", false},
      {u"O2", u"3", false},    {u"(CH3)", u"2", false}, {u"C2", u"H5", false},
      {u"C10", u"H7", false},  {u"C6H4", u"H", false},  {u"NH3", u"+", false},
      {u"N", u"Hg", false},    {u"H", u"H2", false},    {u"NH", u"H", false},
      {u"Bo", u"c", false},    {u"O2", u"H", false},    {u"C2", u"H", false},
      {u"C6", u"H5", true},    {u"C", u"l", true},      {u"C", u"6", true},
      {u"N", u"+", true},      {u"O", u"0", false},     {u")25", u"6", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.A) + " " + plat::Utf16ToUtf8(c.B));
    TLabelTokens a, b;
    ASSERT_TRUE(LexLabel(c.A, a) && LexLabel(c.B, b));
    const uint64_t before = LabelTokensLexed();
    const bool appended = AppendTokens(a, b);
    EXPECT_EQ(LabelTokensLexed() > before, c.Cut);
    EXPECT_EQ(appended ? Described(a) : "refused", LexedKinds(std::u16string(c.A) + std::u16string(c.B)));
    if (appended) {
      EXPECT_EQ(TokensText(a), TokensText(LexedLabel(std::u16string(c.A) + std::u16string(c.B))));
    }
  }
}

TEST(LabelLexer, WritesTokensBackAsRead) {
  for (std::u16string_view t :
       {u"CH3", u"SO2Cl", u"C2H5", u"(CH3)2N", u"N+H3", u"C6", u"HO2\uE00213C", u"C6H4\uE0033OMe",
        u"(<B&1OCH2CH2O&1>)", u"C6H3\uE00324Cl2", u"(MeO)3C6H2\uE003345"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(t));
    TLabelTokens k;
    ASSERT_TRUE(LexLabel(t, k));
    EXPECT_EQ(TokensText(k), t);
  }
  TLabelTokens k;
  ASSERT_TRUE(LexLabel(u"(C(CH3)3)2", k));
  EXPECT_EQ(MatchingClose(k, 0), k.size() - 1);
  EXPECT_EQ(CarbonGroupCode(2, 5), -1);
  EXPECT_EQ(CarbonGroupCode(4, 2), 0);
}

// The marks around a label, cut only where asked for: a stereo descriptor or a ring position
// before it, a ring position after it; anything else is no mark.
TEST(LabelLexer, MarksAroundALabel) {
  struct TCase {
    std::u16string_view Text;
    const char* Lead; // the mark's kind and text, "" none
    const char* Trail;
  } const cases[] = {
      {u"(S)-CH(OH)Me", "mark (S)-", ""},
      {u"(R,S)-CH(NH2)CO2H", "mark (R,S)-", ""},
      {u"(2R,3S)-CH(OH)CH(OH)Me", "mark (2R,3S)-", ""},
      {u"(E)-CH=CHPh", "mark (E)-", ""},
      {u"(\u00B1)-CH(OH)Me", "mark (\u00B1)-", ""},
      {u"(S)CH(OH)Me", "mark (S)", ""},
      {u"rac-CH(Me)Ph", "mark rac-", ""},
      {u"cis-CH=CHMe", "mark cis-", ""},
      {u"trans-CH=CHMe", "mark trans-", ""},
      {u"D-CH(NH2)CO2H", "mark D-", ""},
      {u"L-CH(NH2)CO2H", "mark L-", ""},
      {u"4-MeOC6H4", "pos 4- 4", ""},
      {u"p-MeOC6H4", "pos p- 4", ""},
      {u"o-ClC6H4", "pos o- 2", ""},
      {u"2,4-Cl2C6H3", "pos 2,4- 0", ""},
      {u"C6H4OMe-p", "", "pos -p 4"},
      {u"C6H4Cl-3", "", "pos -3 3"},
      // A bracketed S written on its atom, a sign, a separator: no mark.
      {u"C(S)NH2", "", ""},
      {u"(S)", "", ""},
      {u"CO2-", "", ""},
      {u"S-CH2", "", ""},
      {u"-O2C", "", ""},
      {u"13CH3", "", ""},
  };
  auto text = [](bool Found, const TLabelToken& T) {
    if (!Found) return std::string();
    return std::string(T.Kind == TLabelToken::Mark ? "mark " : "pos ") +
           plat::Utf16ToUtf8(T.Symbol) +
           (T.Kind == TLabelToken::Position ? " " + std::to_string(T.Count) : "");
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text));
    TLabelToken lead, trail;
    EXPECT_EQ(text(LeadingLabelMark(c.Text, lead), lead), c.Lead);
    EXPECT_EQ(text(TrailingRingPosition(c.Text, trail), trail), c.Trail);
  }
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
