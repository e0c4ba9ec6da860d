#include "molecule/labelrules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/zyxwinutils.h"
#include "molecule/elements.h"
#include "molecule/labelgrammar_testutil.h"
#include "molecule/labels_testutil.h"
#include "platform/unicode.h"

namespace {

// The rules the product ships, found as the library finds them (the builds write them
// beside the binaries' folder).
class LabelRules : public ShippedLabelRulesTest {};

// A few rules of the shipped kind, read as a file is: names ("Me", "Bu", "nBu", "iPr") and a
// compound rule ("OMe": O around "Me").
TSubStrings SmallRules() {
  TSubStrings r;
  r.ReadText(u"Me (CH3)\r\nEt (C2H5)\r\nBu (C4H9)\r\nnBu (CH2CH2CH2CH3)\n"
             u"iPr (CH(CH3)2)\nOMe (OCH3)\n\none two three\n");
  return r;
}

std::string Shown(std::u16string_view T) {
  std::u16string r;
  for (char16_t c : T) r += c == RuleStartMark ? u'<' : c == RuleEndMark ? u'>' : c;
  return plat::Utf16ToUtf8(r);
}

TEST(LabelRuleItems, ApplyMasksReplacedText) {
  TSubStrItem rule{u"Me", u"Me", u"CH3"};
  EXPECT_EQ(rule.ChangeStr(u"MeOMe"), u"CH3OCH3");
  // The replacement is not matched again.
  TSubStrItem loop{u"C", u"C", u"CC"};
  EXPECT_EQ(loop.ChangeStr(u"CC"), u"CCCC");
  // Never 255 characters or more.
  TSubStrItem grow{u"A", u"A", u"AAAAAAAAAA"};
  std::u16string many(40, u'A');
  EXPECT_LT(grow.ChangeStr(many).size(), 255u);
  EXPECT_GT(grow.ChangeStr(many).size(), 240u);
}

// A rule whose text is followed by something no atom, group or rule starts with gives way to
// a later rule, or to the element symbol it starts with: "OMes" is O with mesityl, never "OMe"
// and an "s"; where the tail starts another rule ("sBu") the first rule stands.
TEST(LabelRuleItems, ARuleLeavesATailThatReads) {
  InitElements();
  TSubStrings r;
  r.ReadText(u"Mes (Ar)\nOMe (OCH3)\nMe (CH3)\nsBu (CH(CH3)C2H5)\nCO2Me (C(=O)OCH3)\n");
  EXPECT_EQ(r.ChangeStrAtStarts(u"OMes"), u"O(Ar)");
  EXPECT_EQ(r.ChangeStrAtStarts(u"SMes"), u"S(Ar)");
  EXPECT_EQ(r.ChangeStrAtStarts(u"CO2Mes"), u"CO2(Ar)");
  EXPECT_EQ(r.ChangeStrAtStarts(u"OMe"), u"(OCH3)");
  // A compound rule that is an end leaves nothing for an atom after it to bond to: there it
  // gives way to its parts, as before a count or after hydrogens written before its atom.
  EXPECT_EQ(r.ChangeStrAtStarts(u"OMeCl"), u"O(CH3)Cl");
  EXPECT_EQ(r.ChangeStrAtStarts(u"AcOMe2C"), u"AcO(CH3)2C");
  EXPECT_EQ(r.ChangeStrAtStarts(u"HOMe"), u"HO(CH3)");
  EXPECT_EQ(r.ChangeStrAtStarts(u"(OMe)2"), u"((OCH3))2");
  EXPECT_EQ(r.ChangeStrAtStarts(u"OMesBu"), u"(OCH3)(CH(CH3)C2H5)");
  // Nothing reads the tail of any rule: none is applied, the text left for the reader to
  // refuse.
  EXPECT_EQ(r.ChangeStrAtStarts(u"OMex"), u"OMex");
}

// Lines of two words are rules in file order; the compound rules are marked.
TEST(LabelRuleItems, ReadAsAFileIsRead) {
  InitElements();
  const TSubStrings r = SmallRules();
  ASSERT_EQ(r.Count(), 6);
  EXPECT_EQ(r.FItems[0].FOrgStr, u"Me");
  EXPECT_EQ(r.FItems[5].FNewStr, u"(OCH3)");
  for (const TSubStrItem& i : r.FItems) {
    SCOPED_TRACE(plat::Utf16ToUtf8(i.FOrgStr));
    EXPECT_EQ(i.Compound, i.FOrgStr == u"OMe");
  }
  // Their texts, the species left out.
  TSubStrings s;
  s.ReadText(u"Me (CH3)\nTFA .(CF3C(=O)OH)\nEt (C2H5)\n");
  EXPECT_EQ(s.RuleTexts(), (std::vector<std::u16string>{u"Me", u"Et"}));
}

// The rules apply where the label's atoms and groups start: never inside an element symbol,
// never at an O written on an S; marked, plain (no compound rule) and read across a
// two-letter symbol as the reader asks.
TEST(LabelRuleItems, AtUnitStarts) {
  InitElements();
  const TSubStrings r = SmallRules();
  struct TCase {
    std::u16string_view Text;
    bool Across, Plain;
    const char* Marked;
  } const cases[] = {
      {u"SnBu3", false, false, "Sn<(C4H9)>3"},
      {u"SnBu3", true, false, "S<(CH2CH2CH2CH3)>3"},
      {u"NiPr2", false, false, "NiPr2"},
      {u"NiPr2", true, false, "N<(CH(CH3)2)>2"},
      {u"SOMe", false, false, "SO<(CH3)>"},
      {u"EtOMe", false, false, "<(C2H5)><(OCH3)>"},
      {u"EtOMe", false, true, "<(C2H5)>O<(CH3)>"},
      {u"CH2OMe", false, false, "CH2<(OCH3)>"},
      {u"Me2N", false, false, "<(CH3)>2N"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text) + (c.Across ? " across" : "") +
                 (c.Plain ? " plain" : ""));
    EXPECT_EQ(Shown(TokensText(*r.ChangeStrAtStartsMarked(TLabelCut(c.Text), true, c.Across, c.Plain))), c.Marked);
  }
  EXPECT_EQ(r.ChangeStrAtStarts(u"SnBu3"), u"Sn(C4H9)3");
  // Everywhere, inside symbols too.
  EXPECT_EQ(r.ChangeStr(u"NiPr2"), u"N(CH(CH3)2)2");
  // However many rules a long label holds, the result stays below 255 characters.
  std::u16string many;
  for (int i = 0; i < 120; ++i) many += u"Me";
  EXPECT_LT(r.ChangeStrAtStarts(many).size(), 255u);
  EXPECT_LT(TokensText(*r.ChangeStrAtStartsMarked(TLabelCut(many), true)).size(), 255u + 2 * 120);
}

// The grammar (the tests' second reader) keeps a metal with its groups whole.
TEST(LabelRuleItems, MetalsWithTheirGroups) {
  InitElements();
  const TSubStrings r = SmallRules();
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"SnBu3", true},  // tin's largest valence, 4: the attachment and three butyls
      {u"SnBu2Cl", true}, {u"SnBu", false}, {u"SnBu2", false},
      {u"OsBu", false},  {u"CH3", false},   {u"", false},
  };
  for (const auto& [label, metal] : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    EXPECT_EQ(MetalWithItsGroups(TokensText(*r.ChangeStrAtStartsMarked(TLabelCut(label), true))), metal);
  }
}

TEST(LabelRuleItems, GenericLabels) {
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"Ar", true},  {u" R' ", true}, {u"Het", true}, {u"X", true},  {u"Np", true},
      {u"Hal", true}, {u"Ph", false},  {u"Me", false}, {u"Ac", false}, {u"R1", false},
      {u"Cl", false}, {u"", false}};
  for (const auto& [label, generic] : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    EXPECT_EQ(IsGenericLabel(label), generic);
  }
}

// The turned-round pass of its own is asked only where a compound rule starts the text.
TEST_F(LabelRules, ACompoundRuleStartsTheText) {
  const auto rules = ExpandRules();
  ASSERT_NE(rules, nullptr);
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"COMeO", true}, {u"OMeN", true},    {u"CO2EtN", true}, // COMe, OMe, CO2Et
      {u"MeO", false},  {u"CH2OMe", false}, {u"Me", false},    {u"", false}};
  for (const auto& [text, starts] : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(text));
    EXPECT_EQ(rules->CompoundRuleStarts(text), starts);
  }
}

TEST_F(LabelRules, AreFoundWithoutAnInstallation) {
  ASSERT_NE(ExpandRules(), nullptr)
      << "no EXPAND.TXT above " << plat::Utf16ToUtf8(GetThisModuleDir());
  EXPECT_EQ(ExpandRules()->Count(), 326);
}

// Rules a reader holds outlive a reload; the next call loads them afresh, and no rules at all
// is nil until some are there.
TEST_F(LabelRules, HeldRulesOutliveAReload) {
  const std::shared_ptr<const TSubStrings> held = ExpandRules();
  ASSERT_NE(held, nullptr);
  FreeExpandRules();
  EXPECT_EQ(held->Count(), 326);
  const std::shared_ptr<const TSubStrings> again = ExpandRules();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again.get(), held.get());
  EXPECT_EQ(LoadedRules()->Rules.Count(), 326);
  ExpandFoldersHook = [] { return std::vector<std::u16string>{u"/nonexistent-tbx-root"}; };
  ExpandBuiltInHook = [] { return std::u16string(); };
  FreeExpandRules();
  EXPECT_EQ(ExpandRules(), nullptr);
  EXPECT_EQ(LoadedRules(), nullptr);
}

// No rule finds its text in the formula of another, nor in the text of a later one (which
// it would then rewrite first); every formula is one bracketed group (a salt's before its
// ions), so a rule's text can neither start inside it nor run across its end. An abbreviation
// of several meanings names shipped rules of one group each.
TEST_F(LabelRules, NoRuleRewritesAnothersResult) {
  const auto rules = ExpandRules();
  ASSERT_NE(rules, nullptr);
  const std::vector<TSubStrItem>& r = rules->FItems;
  auto balanced = [](std::u16string_view T) {
    int depth = 0;
    for (char16_t c : T) {
      depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
      if (depth < 0) return false;
    }
    return depth == 0;
  };
  for (size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(plat::Utf16ToUtf8(r[i].FOrgStr));
    EXPECT_TRUE(balanced(r[i].FOrgStr)) << "B(pin), never a bracket left open";
    if (r[i].Kind == TRuleKind::Meanings) {
      for (size_t p = 0; p <= r[i].FNewStr.size();) {
        const size_t e = std::min(r[i].FNewStr.find(u'|', p), r[i].FNewStr.size());
        const std::u16string meaning = r[i].FNewStr.substr(p, e - p);
        EXPECT_TRUE(std::any_of(r.begin(), r.end(), [&](const TSubStrItem& J) {
          return J.FOrgStr == meaning && J.Kind == TRuleKind::Formula;
        })) << plat::Utf16ToUtf8(meaning);
        p = e + 1;
      }
      continue;
    }
    // A species' formula after its leading ".", a salt's before its ions.
    const std::u16string f = r[i].Kind == TRuleKind::Species
                                 ? r[i].FNewStr.substr(1)
                                 : r[i].FNewStr.substr(0, r[i].FNewStr.find(u'.'));
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f.front(), u'(');
    int depth = 0;
    for (size_t k = 0; k < f.size(); ++k) {
      depth += f[k] == u'(' ? 1 : f[k] == u')' ? -1 : 0;
      EXPECT_EQ(depth == 0, k + 1 == f.size()) << "the group closes before its end";
    }
    // A species' text is never looked for inside a label: only the others are.
    for (size_t j = 0; j < r.size(); ++j) {
      if (r[j].Kind == TRuleKind::Species) continue;
      EXPECT_EQ(r[i].FNewStr.find(r[j].FOrgStr), std::u16string::npos)
          << plat::Utf16ToUtf8(r[j].FOrgStr);
      if (j > i && r[i].Kind != TRuleKind::Species) {
        EXPECT_EQ(r[j].FOrgStr.find(r[i].FOrgStr), std::u16string::npos)
            << plat::Utf16ToUtf8(r[j].FOrgStr);
      }
    }
  }
}

} // namespace
