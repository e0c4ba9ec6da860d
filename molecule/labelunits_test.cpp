#include "molecule/labelunits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "molecule/elements.h"
#include "platform/unicode.h"

namespace {

// A reading written back as text; empty for none.
std::u16string Shown(const std::optional<TLabelTokens>& T) { return T ? TokensText(*T) : u""; }

// The label's top-level units in reverse order ("(CH3)2N" gives "N(CH3)2", "HO2C" gives
// "CO2H", "ClO2S" gives "SO2Cl"): a label written from the left read from its attachment
// point. An atom keeps the hydrogens and the count written after it and the O, S or
// halogens written on it ("(CH3)S(O)" gives "S(O)(CH3)"); a hydrogen written before its
// atom ("BocHN", "HOH2C") becomes its own; a bond prefix stays between its units ("C=O"
// gives "O=C"). Empty for a text with fewer than two units, a bond prefix first or last, or
// brackets that do not close.
std::u16string LeftWrittenReversed(std::u16string_view T) {
  std::vector<TLabelUnit> units;
  TLabelTokens t;
  if (!LexLabel(T, t) || !SplitUnits(t, units, swHydrogensOfNext | swWrittenTowards) ||
      (units.size() < 2 && (units.empty() || units[0].Before.empty())))
    return {};
  return Shown(ReversedUnits(units, false, swHydrogensOfNext | swWrittenTowards));
}

TEST(LabelUnits, LeftWrittenReversed) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"(CH3)O", u"O(CH3)"},   {u"HO2C", u"CO2H"},         {u"(CH3)2N", u"N(CH3)2"},
      {u"F3C", u"CF3"},         {u"Cl3C", u"CCl3"},         {u"(C(=O)CH3)HN", u"NH(C(=O)CH3)"},
      {u"C2H5O", u"OC2H5"},     {u"CH3-O", u"O-CH3"},       {u"O~N+", u"N+O~"},
      {u"CH3", u""},            {u"(CH3", u""},             {u"C=O", u"O=C"},
      {u"2CH3", u""},           {u"", u""},
      // An atom keeps what is written on it, hydrogens go to the atom they are written before.
      {u"(CH3)S(O)", u"S(O)(CH3)"},   {u"(CH3)SO2", u"SO2(CH3)"},   {u"HOH2C", u"CH2OH"},
      {u"(CH3)OC(O)", u"C(O)O(CH3)"}, {u"ClO2S", u"SO2Cl"},         {u"CF3O", u"OCF3"},
      {u"OHC", u"CHO"},               {u"(CH3)SO2NH", u"NHSO2(CH3)"}, {u"H2NO2S", u"SO2NH2"},
      // An S with its oxygens is one unit; a group written before an atom with a count stays
      // on it; the O before a last carbon is its carbonyl.
      {u"(CH3)2NSO2", u"SO2N(CH3)2"}, {u"(CH3)2NO2S", u"SO2N(CH3)2"}, {u"F3CSO2", u"SO2CF3"},
      {u"(CH3)2NCO", u"CON(CH3)2"},   {u"F3CO2SO", u"OSO2CF3"},       {u"(CH3)2NOC", u"CON(CH3)2"},
      {u"Cl3COC", u"COCCl3"},         {u"(C2H5)S(O)2", u"S(O)2(C2H5)"}, {u"F3CCO", u"COCF3"},
      // Deuteriums written after an atom ("CD2" spelled out) stay its own, never a group before
      // the next atom; a group of them written before an atom is that atom's.
      {u"(CH3)SC(D)2CO", u"COC(D)2S(CH3)"}, {u"(CH3)OC(D)2C(D)2CO", u"COC(D)2C(D)2O(CH3)"},
      {u"(D)3CS", u"SC(D)3"},
      // The azide's count is one group, no three on the carbon: the O after it is its carbonyl.
      {u"N3CONH", u"NHCON3"},         {u"N3C(O)NH", u"NHC(O)N3"},     {u"F3CONH", u"NHOCF3"},
  };
  for (const auto& [text, reversed] : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(text));
    EXPECT_EQ(LeftWrittenReversed(text), reversed);
  }
  // An "(O)" after brackets on an S or P is the S's or P's; with no atom before them it is the
  // next atom's.
  EXPECT_EQ(LeftWrittenReversed(u"(CH3)S(O)(O)CO"), u"COS(O)(O)(CH3)");
  EXPECT_EQ(LeftWrittenReversed(u"(CH3O)(O)PO"), u"OP(O)(CH3O)");
  // A lone O before a last S after a bare carbon is no sulfinyl's: the carbon's carbonyl.
  EXPECT_EQ(LeftWrittenReversed(u"(CH3)OCOS"), u"SCOO(CH3)");
  EXPECT_EQ(LeftWrittenReversed(u"(CH3)OS"), u"SO(CH3)");
}

// The units as split: kind, text and what is written on each atom.
std::string UnitsOf(std::u16string_view Text, uint32_t Ways) {
  std::vector<TLabelUnit> units;
  TLabelTokens t;
  if (!LexLabel(Text, t) || !SplitUnits(t, units, Ways)) return "refused";
  std::string r;
  for (const TLabelUnit& u : units) {
    static const char* kinds[] = {"atom", "group", "rule", "sep", "bond"};
    r += std::string(kinds[u.Kind]) + ":" + plat::Utf16ToUtf8(TokensText(u.Toks));
    if (u.Pendants) r += "/" + std::to_string(u.Pendants);
    if (!u.Before.empty()) r += "<" + plat::Utf16ToUtf8(TokensText(u.Before[0].Toks));
    r += " ";
  }
  return r;
}

TEST(LabelUnits, SplitAsChemistsWrite) {
  InitElements(); // the valences that decide whose a bracket is
  struct TCase {
    std::u16string_view Text;
    uint32_t Ways;
    const char* Units;
  } const cases[] = {
      // O, S and halogens written after an atom without hydrogens hang on it.
      {u"SO2Cl", 0, "atom:SO2/1 atom:Cl "},
      {u"C(O)OCH3", 0, "atom:C(O)/1 atom:O atom:CH3 "},
      {u"CF3", 0, "atom:CF3/2 "},
      {u"CH2OH", 0, "atom:CH2 atom:OH "},
      // A group written with a count before an atom is that atom's.
      {u"(CH3)2N", 0, "atom:N<(CH3)2 "},
      {u"F3C", 0, "atom:C<F3 "},
      // The azide's count spells one group: its carbon has room for the O written after it.
      {u"N3CO", 0, "atom:CO/1<N3 "},
      {u"F3CO", 0, "atom:C<F3 atom:O "},
      // A hydrogen written before its atom is its own.
      {u"HN", 0, "atom:NH "},
      // Written towards its atom: the oxygens before an S are its own; the O before a last
      // carbon its carbonyl; hydrogens after an O the next atom's where asked.
      {u"ClO2S", swWrittenTowards, "atom:Cl atom:SO2/1 "},
      {u"(CH3)2NOC", 0, "atom:NO/1<(CH3)2 atom:C "},
      {u"(CH3)2NOC", swWrittenTowards, "atom:N<(CH3)2 atom:CO/1 "},
      // Asked, also the O before a carbon further on, after the first unit or another O
      // ("ClOC", "HOOC" before more of the chain); never one a carbon before it has.
      {u"ClOCOO", swWrittenTowards, "atom:Cl atom:O atom:CO/1 atom:O "},
      {u"ClOCOO", swWrittenTowards | swCarbonylBefore, "atom:Cl atom:CO/1 atom:O atom:O "},
      {u"HOOCOO", swWrittenTowards | swCarbonylBefore, "atom:OH atom:CO/1 atom:O atom:O "},
      {u"COCOO", swWrittenTowards | swCarbonylBefore, "atom:CO/1 atom:CO/1 atom:O "},
      // An O after the carbon and an atom after that O: the O after it is its carbonyl, as in
      // any ester written from its alkoxy.
      {u"CH3OCOCH2", swWrittenTowards | swCarbonylBefore, "atom:CH3 atom:O atom:CO/1 atom:CH2 "},
      // A carbon keeps one O of two written after it ("CH3CO2", the acetoxy), not before a bare
      // carbon ("F3CO2C"); a formyl's carbon with its H written before it keeps its O ("HCOO").
      {u"CH3CO2", swWrittenTowards, "atom:CH3 atom:CO/1 atom:O "},
      {u"F3CO2C", swWrittenTowards, "atom:C<F3 atom:C<O2 "},
      {u"HCOO", swWrittenTowards, "atom:CHO/1 atom:O "},
      {u"HCO2", swWrittenTowards, "atom:CHO/1 atom:O "},
      {u"ClOC(S)O", swWrittenTowards | swCarbonylBefore, "atom:Cl atom:O atom:C(S)/1 atom:O "},
      {u"OHC", swHydrogensOfNext, "atom:O atom:CH "},
      {u"OHC", 0, "atom:OH atom:C "},
      // The formyl written from its far end: the next atom's own hydrogens go on before the
      // atom after it ("OHCHN": "OHC" then "HN").
      {u"OHCHN", swHydrogensOfNext, "atom:O atom:CH atom:NH "},
      // Hydrogens after a halogen are the next atom's; halogens with a count after an atom
      // that has its groups are written before the next; a branch stays on its atom.
      {u"FH2C", 0, "atom:F atom:CH2 "},
      {u"(CH3)3SiF2C", swWrittenTowards, "atom:Si<(CH3)3 atom:C<F2 "},
      {u"(CH3)C(O)N((CH3))", swWrittenTowards, "group:(CH3) atom:C(O)/1 atom:N((CH3)) "},
      {u"ClHg", 0, "atom:Cl atom:Hg "},
      {u"Cl3CO", swLastOwn, "atom:C<Cl3 atom:O "},
      {u"CH3-O", 0, "atom:CH3 sep:- atom:O "},
      // A bond prefix between two units is one of its own.
      {u"(C6H5)N=N", 0, "group:(C6H5) atom:N bond:= atom:N "},
      {u"H2C=CH", 0, "atom:CH2 bond:= atom:CH "},
      // Texts that do not split.
      {u"=CH2", 0, "refused"},
      {u"CH2=", 0, "refused"},
      {u"(CH3", 0, "refused"},
      {u"2CH3", 0, "refused"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text) + " ways " + std::to_string(c.Ways));
    EXPECT_EQ(UnitsOf(c.Text, c.Ways), c.Units);
  }
}

// Written towards its atom, an end atom with its hydrogens after a carbon with hydrogens is a
// branch on it; so are end groups with a count the atom after them cannot carry (an O, S or
// halogen next, or nothing), never links. Which are ends the elements' valences say.
TEST(LabelUnits, EndsStayOnTheirAtom) {
  InitElements();
  const std::pair<std::u16string_view, const char*> cases[] = {
      {u"CH3CHOH", "atom:CH3 atom:CH(OH) "},
      {u"CH3CHNH2", "atom:CH3 atom:CH(NH2) "},
      {u"OSi(CH3)2O", "atom:O atom:Si(CH3)2 atom:O "},
      {u"C(CH3)2", "atom:C(CH3)2 "},
      {u"C(OCH3)2", "atom:C(OCH3)2 "},
      {u"CH2(CH2)2", "atom:CH2 group:(CH2)2 "},
      {u"C(CF2)2", "atom:C group:(CF2)2 "},
      {u"N(CH3)2CH2", "atom:N atom:CH2<(CH3)2 "}, // a carbon after them may carry them
  };
  for (const auto& [text, units] : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(text));
    EXPECT_EQ(UnitsOf(text, swWrittenTowards), units);
  }
  EXPECT_TRUE(IsTerminalGroup(LexedLabel(u"(C(CH3)3)")));
  EXPECT_TRUE(IsTerminalGroup(LexedLabel(u"C(=O)CH3")));
  EXPECT_FALSE(IsTerminalGroup(LexedLabel(u"CH2CH2")));
  EXPECT_FALSE(IsTerminalGroup(LexedLabel(u"Xx")));
  // Counts multiplied through nested brackets: past the atoms any group holds, no end group
  // (and no overflow on the way).
  EXPECT_FALSE(IsTerminalGroup(LexedLabel(u"((((((((((CH3)255)255)255)255)255)255)255)255)255)")));
  EXPECT_FALSE(IsTerminalGroup(LexedLabel(u"((((((((F255)255)255)255)255)255)255)255)")));
}

// Turned round deep, bracketed groups are turned round too; nesting deeper than a label can
// be read is left as written, never recursed into.
TEST(LabelUnits, ReversedDeep) {
  std::vector<TLabelUnit> units;
  ASSERT_TRUE(SplitUnits(LexedLabel(u"(CH3OCH2)N"), units));
  EXPECT_EQ(Shown(ReversedUnits(units, false)), u"N(CH3OCH2)");
  EXPECT_EQ(Shown(ReversedUnits(units, true)), u"N(CH2OCH3)");
  std::u16string deep;
  for (int i = 0; i < 2 * MaxLabelNesting; ++i) deep += u"(";
  deep += u"CH3";
  for (int i = 0; i < 2 * MaxLabelNesting; ++i) deep += u")";
  std::vector<TLabelUnit> deepUnits;
  ASSERT_TRUE(SplitUnits(LexedLabel(deep + u"O"), deepUnits));
  EXPECT_EQ(Shown(ReversedUnits(deepUnits, true)), u"O" + deep);
}

TEST(LabelUnits, SignsTakenOffAndPut) {
  struct TCase {
    std::u16string_view Label;
    const char* Rest;
    char16_t Sign;
  } const cases[] = {
      {u"CO2-", "CO2", u'~'}, {u"NMe3+", "NMe3", u'+'}, {u"-O2C", "O2C", u'~'},
      {u"CH3", "CH3", 0},     {u"-", "-", 0},          {u"C--", "C--", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    TLabelTokens label = LexedLabel(c.Label);
    EXPECT_EQ(TakeSign(label), c.Sign);
    EXPECT_EQ(plat::Utf16ToUtf8(TokensText(label)), c.Rest);
  }
  const std::pair<std::u16string_view, std::u16string_view> charged[] = {
      {u"COO", u"COO~"},          {u"NH3", u"N~H3"},  {u"N(CH3)3", u"N~(CH3)3"},
      {u"CO2", u"COO~"},          {u"O~", u""},       {u"(CH3)", u""},
  };
  for (const auto& [text, withCharge] : charged) {
    SCOPED_TRACE(plat::Utf16ToUtf8(text));
    EXPECT_EQ(Shown(WithCharge(LexedLabel(text), u'~')), withCharge);
  }
  EXPECT_EQ(Shown(WithCharge(LexedLabel(u"N(CH3)3"), u'+')), u"N+(CH3)3");
  EXPECT_EQ(TokensText(WithoutMarks(LexedLabel(std::u16string(u"O") + RuleStartMark + u"(CH3)" +
                                               RuleEndMark + u"2"))),
            u"O(CH3)2");
}

TEST(LabelUnits, HalogensAndChalcogens) {
  const std::pair<std::u16string_view, bool> halogens[] = {
      {u"F", true},  {u"Cl", true}, {u"Br", true}, {u"I", true},   {u"CL", true}, {u"C", false},
      {u"O", false}, {u"S", false}, {u"N", false}, {u"Cl2", false}, {u"", false}};
  for (const auto& [symbol, halogen] : halogens) {
    SCOPED_TRACE(plat::Utf16ToUtf8(symbol));
    EXPECT_EQ(IsLabelHalogen(symbol), halogen);
  }
  EXPECT_TRUE(IsLabelChalcogen(u"O"));
  EXPECT_TRUE(IsLabelChalcogen(u"S"));
  EXPECT_FALSE(IsLabelChalcogen(u"Se"));
}

} // namespace
