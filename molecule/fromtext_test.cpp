#include "molecule/fromtext.h"
#include "molecule/labelaudit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/workbudget_testutil.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/atomparams.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/elements.h"
#include "molecule/labelgrammar_testutil.h"
#include "molecule/labels_testutil.h"
#include "molecule/radicals.h"
#include "molecule/valence.h"
#include "platform/files.h"
#include "platform/testsupport/scopedset.h"
#include "platform/unicode.h"

namespace fromtexttest {

// A new temporary folder Name holding an EXPAND.TXT of Text; answers the file's path.
std::u16string WriteExpandTxt(std::u16string_view Name, const std::string& Text,
                              std::u16string& Dir) {
  Dir = bsqtest::TempPath(std::u16string(Name));
  plat::MakeDir(Dir);
  const std::u16string file = Dir + plat::PathDelim + u"EXPAND.TXT";
  std::ofstream f(plat::Utf16ToUtf8(file), std::ios::binary);
  f << Text;
  return file;
}

} // namespace fromtexttest

namespace {

using fromtexttest::WriteExpandTxt;

// The element counts with implicit hydrogens, without the "R " atom, as "C2H5".
std::string Formula(const TMolecule& M) {
  std::map<std::string, int> counts;
  int h = 0;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtom* a = M.AtomPtr(i - 1);
    if (a->Name == u"R ") continue;
    h += a->nH;
    std::string s = plat::Utf16ToUtf8(a->Name);
    if (s.size() == 2 && s[1] == ' ') s.resize(1);
    else if (s.size() == 2) s[1] = char(s[1] - 'A' + 'a');
    ++counts[s];
  }
  if (h) counts["H"] += h;
  // Hill order: C, H, then alphabetical.
  std::string r;
  auto put = [&](const std::string& e) {
    auto it = counts.find(e);
    if (it == counts.end()) return;
    r += e + (it->second > 1 ? std::to_string(it->second) : "");
    counts.erase(it);
  };
  put("C");
  put("H");
  for (auto& [e, n] : counts) r += e + (n > 1 ? std::to_string(n) : "");
  return r;
}

int BondsOfOrder(const TMolecule& M, int32_t Code) {
  int c = 0;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
      if (e.N > i && e.Conn % 10 == Code) ++c;
  return c;
}

// Bonds between two atoms of the given names.
int BondsBetween(const TMolecule& M, std::u16string_view A, std::u16string_view B) {
  int c = 0;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
      if (e.N > i && ((M.GetName(i) == A && M.GetName(e.N) == B) ||
                      (M.GetName(i) == B && M.GetName(e.N) == A)))
        ++c;
  return c;
}

class FromText : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
  }
  static void TearDownTestSuite() { DoneAtomParams(); }
  void SetUp() override { FreeExpandRules(); }
  void TearDown() override { FreeExpandRules(); }
  // No rules at all: neither a file nor the shipped ones. A test may set these and the
  // switches below; each is as it was again after it.
  plat::test::TScopedSet<TExpandFoldersHook> FFolders{
      ExpandFoldersHook, [] { return std::vector<std::u16string>{u"/nonexistent-tbx-root"}; }};
  plat::test::TScopedSet<TExpandBuiltInHook> FBuiltIn{ExpandBuiltInHook,
                                                      [] { return std::u16string(); }};
  plat::test::TScopedSet<bool> FAudit{LabelAuditOn};
  plat::test::TScopedSet<TReadingOrderHook> FOrder{ReadingOrderHook};
};

// Where several bondings fit, the one without a bond between two oxygen atoms is taken: the
// acids and the nitro group chemists write (PO3H2 ... SO2H); peroxides stay where nothing else
// fits and the text writes the oxygens side by side (OOH, C(O)OOH): copies made by a count
// ("CO3H") never bond to each other.
TEST_F(FromText, PublishedGroupFormulas) {
  struct TCase {
    std::u16string_view Label;
    const char* Formula;
    int Double, Triple;
    int OxygenPairs = 0;
  };
  const TCase cases[] = {
      {u"CH3", "CH3", 0, 0},
      {u"CH2CH3", "C2H5", 0, 0},
      {u"C2H5", "C2H5", 0, 0},
      {u"COOH", "CHO2", 1, 0},
      {u"CF3", "CF3", 0, 0},
      {u"SO3H", "HO3S", 2, 0},
      {u"CN", "CN", 0, 1},
      {u"OCH3", "CH3O", 0, 0},
      {u"CHO", "CHO", 1, 0},
      {u"C6H5", "C6H5", 3, 0},
      {u"C6H11", "C6H11", 0, 0},
      {u"C(O)OCH3", "C2H3O2", 1, 0},
      {u"COCH3", "C2H3O", 1, 0},
      {u"C(CH3)3", "C4H9", 0, 0},
      {u"CH2CH2OH", "C2H5O", 0, 0},
      {u"N(CH3)2", "C2H6N", 0, 0},
      {u"CCl3", "CCl3", 0, 0},
      {u"C3H7", "C3H7", 0, 0},
      {u"CH2C6H4CH3-p", "C8H9", 3, 0},
      {u"C5H5", "C5H5", 2, 0},
      {u"PO3H2", "H2O3P", 1, 0},
      {u"NO2", "NO2", 1, 0},
      {u"CO2H", "CHO2", 1, 0},
      {u"OSO3H", "HO4S", 2, 0},
      {u"AsO3H2", "H2AsO3", 1, 0},
      {u"SO2H", "HO2S", 1, 0},
      {u"OPO3H2", "H2O4P", 1, 0},
      {u"C(O)H", "CHO", 1, 0},
      {u"(CH2)2H", "C2H5", 0, 0},
      {u"OOH", "HO2", 0, 0, 1},
      {u"C(O)OOH", "CHO3", 1, 0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    std::unique_ptr<TFromTextMolecule> m;
    ASSERT_NO_THROW(
        m = TFromTextMolecule::Create(c.Label, true, TLabelSide::Unknown, TCallBudget()));
    EXPECT_EQ(Formula(*m), c.Formula);
    EXPECT_EQ(BondsOfOrder(*m, bcDouble), c.Double);
    EXPECT_EQ(BondsOfOrder(*m, bcTriple), c.Triple);
    EXPECT_EQ(BondsBetween(*m, u"O ", u"O "), c.OxygenPairs);
    // One "R " atom, last, on atom 1.
    const TAtom* r = m->AtomPtr(m->AtomsCount() - 1);
    EXPECT_EQ(r->Name, u"R ");
    EXPECT_EQ(m->GetBond(1, r->Num), bcSingle);
  }
}

// Oxygens and halogens made by a count are never a chain: no trioxide, no peroxide from "O2".
TEST_F(FromText, CopiesMadeByACountNeverChain) {
  // The search's own rule, the last check apart (it refuses these too).
  for (const bool audit : {false, true}) {
    LabelAuditOn = audit;
    for (std::u16string_view label : {u"CO3H", u"O3Me", u"O3", u"O2H"}) {
      SCOPED_TRACE(plat::Utf16ToUtf8(label) + (audit ? " checked" : ""));
      EXPECT_THROW(TFromTextMolecule::Create(label, true, TLabelSide::Right, TCallBudget()), EFail);
    }
  }
  // Read as a whole molecule (no grammar to refuse them), the search's rule alone keeps
  // "ClO2Cl" from a Cl-O-O-Cl and "O2" from an O=O.
  LabelAuditOn = false;
  for (std::u16string_view label : {u"ClO2Cl", u"O2"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label) + " as a molecule");
    EXPECT_THROW(TFromTextMolecule::Create(label, false, TLabelSide::Right, TCallBudget()), EFail);
  }
  LabelAuditOn = true;
  // What nothing else bonds still chains: the azide, a repeated CH2.
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"N3", true, TLabelSide::Unknown, TCallBudget())),
            "N3");
  EXPECT_EQ(
      Formula(*TFromTextMolecule::Create(u"(CH2)3H", true, TLabelSide::Unknown, TCallBudget())),
      "C3H7");
}

TEST_F(FromText, BondsWhereTheTextPutsThem) {
  // COOH: the first oxygen double, the second single with its hydrogen.
  auto cooh = TFromTextMolecule::Create(u"COOH", true, TLabelSide::Unknown, TCallBudget());
  EXPECT_EQ(cooh->GetBond(1, 2), bcDouble);
  EXPECT_EQ(cooh->GetBond(1, 3), bcSingle);
  EXPECT_EQ(cooh->GetNH(3), 1);
  // Ethyl by text: hydrogens 2 and 3.
  auto et = TFromTextMolecule::Create(u"CH2CH3", true, TLabelSide::Unknown, TCallBudget());
  EXPECT_EQ(et->GetNH(1), 2);
  EXPECT_EQ(et->GetNH(2), 3);
  // SO3H: sulfur with two S=O.
  auto so3h = TFromTextMolecule::Create(u"SO3H", true, TLabelSide::Unknown, TCallBudget());
  EXPECT_EQ(so3h->GetName(1), u"S ");
  EXPECT_EQ(BondsOfOrder(*so3h, bcDouble), 2);
  // Nitro in the charge-separated form: N+ with O- single and O double.
  auto no2 = TFromTextMolecule::Create(u"NO2", true, TLabelSide::Unknown, TCallBudget());
  EXPECT_EQ(Formula(*no2), "NO2");
  EXPECT_EQ(no2->GetCharge(1), 1);
  EXPECT_EQ(no2->GetCharge(2) + no2->GetCharge(3), -1);
  EXPECT_EQ(BondsOfOrder(*no2, bcDouble), 1);
  // Phosphonic acid: its hydrogens on two oxygen atoms, none on phosphorus.
  auto po3h2 = TFromTextMolecule::Create(u"PO3H2", true, TLabelSide::Unknown, TCallBudget());
  EXPECT_EQ(po3h2->GetName(1), u"P ");
  EXPECT_EQ(po3h2->GetNH(1), 0);
  int hydroxyls = 0;
  for (int32_t i = 2; i <= po3h2->AtomsCount(); ++i)
    if (po3h2->GetName(i) == u"O " && po3h2->GetNH(i) == 1) ++hydroxyls;
  EXPECT_EQ(hydroxyls, 2);
  // CF3: three fluorines on the carbon, each a copy of its own.
  auto cf3 = TFromTextMolecule::Create(u"CF3", true, TLabelSide::Unknown, TCallBudget());
  for (int32_t f = 2; f <= 4; ++f) EXPECT_EQ(cf3->GetBond(1, f), bcSingle);
}

TEST_F(FromText, RingGroups) {
  // Phenyl: one six-ring of carbons, three double bonds, R on a ring carbon.
  auto ph = TFromTextMolecule::Create(u"C6H5", true, TLabelSide::Unknown, TCallBudget());
  ASSERT_EQ(ph->AtomsCount(), 7);
  for (int32_t i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    int ring = 0;
    for (const TNeighbour& e : ph->AtomPtr(i - 1)->NB)
      if (e.N >= 1 && e.N <= 6) ++ring;
    EXPECT_EQ(ring, 2);
  }
  // Para: the methyl sits on the ring carbon three bonds from the CH2.
  auto tolyl = TFromTextMolecule::Create(u"CH2C6H4CH3-p", true, TLabelSide::Unknown, TCallBudget());
  int32_t methyl = 0, ipso = 0;
  for (int32_t i = 1; i <= tolyl->AtomsCount(); ++i)
    if (tolyl->GetName(i) == u"C " && tolyl->GetNH(i) == 3) methyl = i;
  ipso = 2; // the group atom became the first ring carbon
  ASSERT_NE(methyl, 0);
  // Walk the ring: the carbon bonded to the methyl is 3 ring bonds from ipso.
  int32_t para = 0;
  for (const TNeighbour& e : tolyl->AtomPtr(methyl - 1)->NB)
    if (e.N > 0) para = e.N;
  ASSERT_NE(para, 0);
  std::map<int32_t, int> dist{{ipso, 0}};
  std::vector<int32_t> queue{ipso};
  for (size_t q = 0; q < queue.size(); ++q)
    for (const TNeighbour& e : tolyl->AtomPtr(queue[q] - 1)->NB)
      if (e.N > 0 && !dist.count(e.N) && tolyl->GetNH(e.N) <= 1 && e.N != 1) {
        dist[e.N] = dist[queue[q]] + 1;
        queue.push_back(e.N);
      }
  EXPECT_EQ(dist[para], 3);
  // A leading para-phenylene keeps its ring carbons at valence 4: R and the methyl on
  // opposite carbons.
  auto lead = TFromTextMolecule::Create(u"C6H4CH3-p", true, TLabelSide::Unknown, TCallBudget());
  EXPECT_EQ(Formula(*lead), "C7H7");
  for (int32_t i = 1; i <= lead->AtomsCount(); ++i) EXPECT_LE(AtomValence(*lead->AtomPtr(i - 1)), 4);
}

// The tokens a refused label may cost: a few passes over its text, and for each of the four
// ways a label turned round is split one more per level of brackets it reaches (no deeper
// than a label can be read).
uint64_t LabelWorkBound(std::u16string_view Label, uint64_t Levels = 0) {
  return (8 + 4 * std::min<uint64_t>(Levels, MaxFromTextAtoms)) * (Label.size() + 2);
}

// The passes over a label's text the reader makes at most (PerLabelChar a character each), from
// what the text leaves open rather than from how the stages are arranged: two before it is read
// (as written, and prepared), then for its rules' reading and once more for its plain units one
// for each of the 16 ways it may be split turned round (four splits, a carbon's carbonyl before
// it or not, an N's hydrogens its own or not), and one for each text read: two as written and two
// across a symbol, sixteen turned round and sixteen as carbonyls, each two ways where a sign may
// sit on either copy of its atom, and its leading ends moved on; the rules' reading twice where
// an end group's rule first is applied turned round as well.
constexpr int64_t TextPassesAtMost =
    2 + (32 + 2 * (2 + 2 + 32 + 32) + 1) + (16 + 2 * (2 + 2 + 16 + 16) + 1);
// The ways the rules are applied to a label at most, each comparing the rules where each unit
// starts: as written, across a symbol, turned round (an end group's rule first), as plain units,
// and a signed label's two compared with its sign.
constexpr int64_t RuleWaysAtMost = 4 + 2;

// A file's budget pays for every label read under it, in the Labels stage: what a label costs
// is what its budget spent; a budget that holds it answers it, one step less refuses it as the
// budget's (the budget ended in the Labels stage) and the label is read again next time; a
// budget already spent refuses the next label unread. Nothing here reads a clock.
TEST_F(FromText, AFilesBudgetPaysForEveryLabelReadUnderIt) {
  TWorkBudget plenty;
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"CH2CH2OH", true, TLabelSide::Unknown, plenty)),
            "C2H5O");
  const int64_t cost = LastLabelWork().Spent;
  EXPECT_GT(cost, 0);
  EXPECT_EQ(plenty.Used(), cost);
  EXPECT_FALSE(LastLabelWork().OverBudget);
  EXPECT_EQ(plenty.Stage(), TWorkKind::Reading) << "the Labels stage ends with the label";

  TWorkBudget exact(cost);
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"CH2CH2OH", true, TLabelSide::Unknown, exact)),
            "C2H5O");
  EXPECT_FALSE(exact.Spent());

  TWorkBudget short_(cost - 1);
  EXPECT_THROW(TFromTextMolecule::Create(u"CH2CH2OH", true, TLabelSide::Unknown, short_), EFail);
  EXPECT_TRUE(LastLabelWork().OverBudget);
  EXPECT_EQ(short_.End(), TWorkBudget::TEnd::Work);
  EXPECT_EQ(short_.EndedIn(), TWorkKind::Labels);
  // Past the budget, the next label is refused before it is read.
  EXPECT_THROW(TFromTextMolecule::Create(u"CH2SH", true, TLabelSide::Unknown, short_), EFail);
  EXPECT_TRUE(LastLabelWork().OverBudget);
  EXPECT_EQ(LastLabelWork().Tokens, 0u);
  // Without a budget of the file's, each label has its own.
  EXPECT_EQ(
      Formula(*TFromTextMolecule::Create(u"CH2CH2OH", true, TLabelSide::Unknown, TCallBudget())),
      "C2H5O");
  EXPECT_EQ(LastLabelWork().Spent, cost);
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"CH2SH", true, TLabelSide::Unknown, TCallBudget())),
            "CH3S");
}

TEST_F(FromText, Failures) {
  std::u16string longChain;
  for (int i = 0; i < 50; ++i) longChain += u"CH2";
  std::u16string fifty = longChain.substr(0, 49 * 3) + u"CH3";
  const std::u16string fiftyOne = longChain + u"CH3";
  // Counts past any bound: refused as the reader's own refusal, nothing built from them.
  std::u16string carbonGroups;
  for (int i = 0; i < 49; ++i) carbonGroups += u"C255H510";
  const std::u16string_view bad[] = {u"3CH3", u"cooh", u"Ph", u"", u"Xx", u"C(",
                                     u"(CH3)999999999", fiftyOne, u"N9999999999-",
                                     u"N99999999-", u"N+99999999999H3", u"CH99999999999",
                                     u"C99999999999H3", carbonGroups, u"C256H513", u"CH3)"};
  for (std::u16string_view s : bad) {
    SCOPED_TRACE(plat::Utf16ToUtf8(s));
    EXPECT_THROW(TFromTextMolecule::Create(s, true, TLabelSide::Unknown, TCallBudget()), EFail);
    // Refused before any bonding is searched, the text cut a bounded number of times.
    EXPECT_EQ(LastLabelWork().Steps, 0u);
    EXPECT_FALSE(LastLabelWork().OverBudget);
    EXPECT_LE(LastLabelWork().Tokens, LabelWorkBound(s)) << LastLabelWork().Tokens;
  }
  auto m = TFromTextMolecule::Create(fifty, true, TLabelSide::Unknown, TCallBudget());
  EXPECT_EQ(m->AtomsCount(), 51); // 50 carbons and "R "
}

TEST_F(FromText, ExpandTxtInTheRootFolder) {
  static std::u16string dir;
  const std::u16string file = WriteExpandTxt(
      u"tbx_fromtext_root", "Ph\tC6H5\r\none two three\r\nc@ooh COOH\r\n", dir);
  EXPECT_THROW(TFromTextMolecule::Create(u"Ph", true, TLabelSide::Unknown, TCallBudget()), EFail);
  ExpandFoldersHook = [] { return std::vector<std::u16string>{dir}; };
  ASSERT_NE(ExpandRules(), nullptr);
  auto ph = TFromTextMolecule::Create(u"Ph", true, TLabelSide::Unknown, TCallBudget());
  EXPECT_EQ(Formula(*ph), "C6H5");
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"cooh", true, TLabelSide::Unknown, TCallBudget())),
            "CHO2");
  ASSERT_NE(ExpandRules(), nullptr);
  EXPECT_EQ(ExpandRules()->Count(), 2);
  // Read from two threads at once, rules loading on the first.
  FreeExpandRules();
  std::string results[2];
  auto work = [&](int k) {
    for (int i = 0; i < 20; ++i) {
      try {
        results[k] += Formula(*TFromTextMolecule::Create(i % 2 ? u"Ph" : u"C(O)OCH3", true,
                                                         TLabelSide::Unknown, TCallBudget())) +
                      " ";
      } catch (const EFail&) {
        results[k] += "fail ";
      }
    }
  };
  std::thread t1(work, 0), t2(work, 1);
  t1.join();
  t2.join();
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0].find("fail"), std::string::npos);
  EXPECT_EQ(results[0].substr(0, 14), "C2H3O2 C6H5 C2");
  plat::DeleteFileAt(file);
  plat::RemoveDir(dir);
}

// Brackets deeper than a label can hold atoms are refused at once, whatever their kind.
TEST_F(FromText, DeepNestingIsRefused) {
  auto nested = [](int Levels, std::u16string_view Open, std::u16string_view Close) {
    std::u16string s;
    for (int i = 0; i < Levels; ++i) s += Open[size_t(i) % Open.size()];
    s += u"CH3";
    for (int i = Levels - 1; i >= 0; --i) s += Close[size_t(i) % Close.size()];
    return s;
  };
  auto fifty = TFromTextMolecule::Create(nested(50, u"([{", u")]}"), true, TLabelSide::Unknown,
                                         TCallBudget());
  EXPECT_EQ(Formula(*fifty), "CH3");
  for (const int levels : {51, 20000}) {
    SCOPED_TRACE(levels);
    // Refused before any bonding is searched, the text cut a bounded number of times.
    auto refusedAtOnce = [levels](const std::u16string& Label, bool IsRadical) {
      SCOPED_TRACE(Label.size());
      EXPECT_THROW(TFromTextMolecule::Create(Label, IsRadical, TLabelSide::Unknown, TCallBudget()),
                   EFail);
      EXPECT_EQ(LastLabelWork().Steps, 0u);
      EXPECT_FALSE(LastLabelWork().OverBudget);
      EXPECT_LE(LastLabelWork().Tokens, LabelWorkBound(Label, levels)) << LastLabelWork().Tokens;
    };
    refusedAtOnce(nested(levels, u"([{", u")]}"), true);
    refusedAtOnce(nested(levels, u"(", u")"), false);
    // Never closed.
    refusedAtOnce(std::u16string(size_t(levels), u'('), true);
  }
}

// The rules the product ships, found as the library finds them (the builds write them
// beside the binaries' folder).
class ShippedExpandRules : public FromText {
protected:
  void SetUp() override {
    ExpandFoldersHook = nullptr;
    ExpandBuiltInHook = ShippedExpandRulesText;
    FreeExpandRules();
  }
};

// The abbreviations of drawing programs give their groups (published formulas, the
// attachment atom's hydrogens where they tell isomers apart), never an element.
TEST_F(ShippedExpandRules, AbbreviationsGiveTheirGroups) {
  struct TCase {
    std::u16string_view Label;
    const char* Formula;
    int FirstH; // hydrogens of the attachment atom
  };
  const TCase cases[] = {
      {u"Me", "CH3", 3},
      {u"Et", "C2H5", 2},
      {u"Pr", "C3H7", 2},
      {u"nPr", "C3H7", 2},
      {u"iPr", "C3H7", 1},
      {u"Bu", "C4H9", 2},
      {u"nBu", "C4H9", 2},
      {u"tBu", "C4H9", 0},
      {u"sBu", "C4H9", 1},
      {u"iBu", "C4H9", 2},
      {u"Am", "C5H11", 2},
      {u"Ph", "C6H5", 0},
      {u"Bn", "C7H7", 2},
      {u"Tol", "C7H7", 0},
      {u"Cy", "C6H11", 1},
      {u"Ac", "C2H3O", 0},
      {u"OAc", "C2H3O2", 0},
      {u"NHAc", "C2H4NO", 1},
      {u"OMe", "CH3O", 0},
      {u"OEt", "C2H5O", 0},
      {u"SMe", "CH3S", 0},
      {u"CO2Me", "C2H3O2", 0},
      {u"CO2Et", "C3H5O2", 0},
      {u"COMe", "C2H3O", 0},
      {u"COEt", "C3H5O", 0},
      {u"Boc", "C5H9O2", 0},
      {u"Cbz", "C8H7O2", 0},
      {u"Piv", "C5H9O", 0},
      {u"Bz", "C7H5O", 0},
      {u"Ts", "C7H7O2S", 0},
      {u"Ms", "CH3O2S", 0},
      {u"Tf", "CF3O2S", 0},
      {u"TMS", "C3H9Si", 0},
      {u"TBS", "C6H15Si", 0},
      {u"TBDMS", "C6H15Si", 0},
      {u"TES", "C6H15Si", 0},
      {u"TIPS", "C9H21Si", 0},
      {u"NMe2", "C2H6N", 0},
      {u"NEt2", "C4H10N", 0},
      // Composed: a prefix or a count on a group.
      {u"CMe3", "C4H9", 0},
      {u"OTs", "C7H7O3S", 0},
      {u"NHBoc", "C5H10NO2", 1},
      {u"CH2OMe", "C2H5O", 2},
      {u"SiMe2tBu", "C6H15Si", 0},
      {u"NTf2", "C2F6NO4S2", 0},
      // Protecting groups.
      {u"BOC", "C5H9O2", 0},
      {u"Alloc", "C4H5O2", 0},
      {u"Troc", "C3H2Cl3O2", 0},
      {u"Teoc", "C6H13O2Si", 0},
      {u"pNs", "C6H4NO4S", 0},
      {u"TBDPS", "C16H19Si", 0},
      {u"TBDPSO", "C16H19OSi", 0},
      {u"TBDMSO", "C6H15OSi", 0},
      {u"TBSO", "C6H15OSi", 0},
      {u"TIPSO", "C9H21OSi", 0},
      {u"TMSO", "C3H9OSi", 0},
      {u"MOM", "C2H5O", 2},
      {u"MEM", "C4H9O2", 2},
      {u"SEM", "C6H15OSi", 2},
      {u"BOM", "C8H9O", 2},
      {u"PMB", "C8H9O", 2},
      {u"PNB", "C7H6NO2", 2},
      {u"Dmb", "C9H11O2", 2},
      {u"Trt", "C19H15", 0},
      {u"Tr", "C19H15", 0},
      {u"Mes", "C9H11", 0},
      {u"Tfa", "C2F3O", 0},
      {u"NHTfa", "C2HF3NO", 1},
      {u"OTfa", "C2F3O2", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    std::unique_ptr<TFromTextMolecule> m;
    ASSERT_NO_THROW(
        m = TFromTextMolecule::Create(c.Label, true, TLabelSide::Unknown, TCallBudget()));
    EXPECT_EQ(Formula(*m), c.Formula);
    EXPECT_EQ(m->GetNH(1), c.FirstH);
  }
  // Acetyl through the rule: the attachment carbon doubly bonded to its oxygen.
  auto ac = TFromTextMolecule::Create(u"Ac", true, TLabelSide::Unknown, TCallBudget());
  EXPECT_EQ(ac->GetName(1), u"C ");
  EXPECT_EQ(BondsOfOrder(*ac, bcDouble), 1);
}

// Labels that name a kind of group are refused as an unread label is, even where the text
// spells an element (argon); a rule of the user's own still reads them.
TEST_F(ShippedExpandRules, GenericLabelsAreRefusedUnlessARuleReadsThem) {
  for (std::u16string_view label : {u"Ar", u"Het", u"X", u"R'", u"Q", u"Np", u" Ar "}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    EXPECT_TRUE(IsGenericLabel(label));
    EXPECT_THROW(TFromTextMolecule::Create(label, true, TLabelSide::Unknown, TCallBudget()), EFail);
  }
  for (std::u16string_view label : {u"Ph", u"OAr", u"Arg", u"CH3"})
    EXPECT_FALSE(IsGenericLabel(label));

  // The user's own rules, in a folder searched first, take the place of the shipped ones.
  static std::u16string dir;
  const std::u16string file =
      WriteExpandTxt(u"tbx_fromtext_user", "Ar (C6H5)\r\nPh (CH3)\r\n", dir);
  static std::vector<std::u16string> folders;
  folders = ExpandRuleFolders();
  folders.insert(folders.begin(), dir);
  ExpandFoldersHook = [] { return folders; };
  FreeExpandRules();
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"Ar", true, TLabelSide::Unknown, TCallBudget())),
            "C6H5");
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"Ph", true, TLabelSide::Unknown, TCallBudget())),
            "CH3");
  EXPECT_THROW(TFromTextMolecule::Create(u"Me", true, TLabelSide::Unknown, TCallBudget()),
               EFail); // not in the user's rules
  plat::DeleteFileAt(file);
  plat::RemoveDir(dir);
  FreeExpandRules();
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"Ph", true, TLabelSide::Unknown, TCallBudget())),
            "C6H5");
  EXPECT_THROW(TFromTextMolecule::Create(u"Ar", true, TLabelSide::Unknown, TCallBudget()), EFail);
}

// Labels drawn on the left side of a ring, written from their far end, are read from the
// atom that carries the attachment; an abbreviation never starts inside an element symbol,
// and where it also fits across one the reading that keeps the usual valences wins
// (published formulas of the groups).
TEST_F(ShippedExpandRules, LabelsReadFromTheirAttachmentAtom) {
  struct TCase {
    std::u16string_view Label;
    const char* Formula;
    std::u16string_view First; // the attachment atom
  };
  const TCase cases[] = {
      {u"MeO", "CH3O", u"O "},        {u"EtO", "C2H5O", u"O "},       {u"AcO", "C2H3O2", u"O "},
      {u"PrO", "C3H7O", u"O "},       {u"BnO", "C7H7O", u"O "},       {u"TBSO", "C6H15OSi", u"O "},
      {u"TfO", "CF3O3S", u"O "},      {u"TsO", "C7H7O3S", u"O "},     {u"MsO", "CH3O3S", u"O "},
      {u"BocHN", "C5H10NO2", u"N "},  {u"AcHN", "C2H4NO", u"N "},     {u"Me2N", "C2H6N", u"N "},
      {u"MeO2C", "C2H3O2", u"C "},    {u"EtO2C", "C3H5O2", u"C "},    {u"HO2C", "CHO2", u"C "},
      {u"O2N", "NO2", u"N "},         {u"NC", "CN", u"C "},           {u"F3C", "CF3", u"C "},
      {u"Cl3C", "CCl3", u"C "},       {u"CH3O", "CH3O", u"O "},       {u"HOCH2", "CH3O", u"C "},
      // Element symbols beside abbreviations.
      {u"SnBu3", "C12H27Sn", u"SN"},  {u"SnPr3", "C9H21Sn", u"SN"},   {u"SiPr3", "C9H21Si", u"SI"},
      {u"SnBu2Cl", "C8H18ClSn", u"SN"}, {u"NiPr2", "C6H14N", u"N "},  {u"PtBu2", "C8H18P", u"P "},
      {u"SitBu3", "C12H27Si", u"SI"}, {u"PPh2", "C12H10P", u"P "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    std::unique_ptr<TFromTextMolecule> m;
    ASSERT_NO_THROW(
        m = TFromTextMolecule::Create(c.Label, true, TLabelSide::Unknown, TCallBudget()));
    EXPECT_EQ(Formula(*m), c.Formula);
    // The "R " atom sits on the attachment atom, atom 1.
    EXPECT_EQ(m->GetName(1), c.First);
    EXPECT_EQ(m->GetBond(1, m->AtomsCount()), bcSingle);
  }
}

// A label a rule rewrote is never read as bare element symbols; the rules apply where the
// label's atoms and groups start.
TEST_F(ShippedExpandRules, RewrittenLabelsAreNotReadAsElements) {
  // Read only as bare elements (praseodymium or actinium with halogens, yttrium, tritium):
  // refused.
  for (std::u16string_view label : {u"PrCl3", u"AcBr3", u"Y", u"Nps", u"OTBPS"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    EXPECT_THROW(TFromTextMolecule::Create(label, true, TLabelSide::Unknown, TCallBudget()), EFail);
  }
  const auto rules = ExpandRules();
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->ChangeStrAtStarts(u"SnBu3"), u"Sn(C4H9)3");
  EXPECT_EQ(rules->ChangeStr(u"SnBu3"), u"S(C4H9)3");
  EXPECT_EQ(rules->ChangeStrAtStarts(u"CH2CO2Me"), u"CH2(C(=O)OCH3)");
}

// Every rule's text after every element symbol that ends with the rule's first letter (Sn
// with nBu, Si with iPr, P with Ph, O with OMe, Co with oNs) reads as that element carrying
// the group: as many groups as the element's first valence above 1 leaves room for beside the
// attachment; an element of valence 1 carries the group alone. Drawn to the right of its atom,
// where the element is the attachment: drawn left, a metal before its S ("CooNs") is refused.
TEST_F(ShippedExpandRules, EveryRuleAfterAnElementSymbolItEndsLike) {
  const auto rules = ExpandRules();
  ASSERT_NE(rules, nullptr);
  int checked = 0;
  for (int32_t e = 0; e < ElementTable->Count(); ++e) {
    const TElement* el = ElementTable->Item(e);
    const std::u16string sym = TrimStr(el->Name);
    if (el->Numb <= 1 || sym.empty()) continue; // hydrogen and its isotopes, no groups
    int32_t valence = 0;
    for (const std::optional<int32_t>& v : ParseIntList(el->Val)) {
      if (v && *v >= 2) {
        valence = *v;
        break;
      }
    }
    if (valence == 0) continue;
    // Where the element with methyls in place of the groups is refused (the reader takes no
    // iodane, IMe2), the rule's group is refused too.
    const std::u16string count = valence > 2 ? plat::Utf8ToUtf16(std::to_string(valence - 1)) : u"";
    bool methylsRead = true;
    try {
      TFromTextMolecule::Create(sym + u"(CH3)" + count, true, TLabelSide::Right, TCallBudget());
    } catch (const EFail&) {
      methylsRead = false;
    }
    // A symbol that is a rule's text too ("Ac": acetyl or actinium before "catB") is read
    // both ways.
    if (std::any_of(rules->FItems.begin(), rules->FItems.end(),
                    [&](const TSubStrItem& R) { return R.FOrgStr == sym; }))
      continue;
    for (const TSubStrItem& r : rules->FItems) {
      // A salt's rule and an abbreviation of several meanings name no one group.
      if (r.FOrgStr.empty() || r.FOrgStr.front() != sym.back() || r.Kind != TRuleKind::Formula)
        continue;
      const int32_t groups = valence - 1;
      const std::u16string label = sym + r.FOrgStr + count;
      SCOPED_TRACE(plat::Utf16ToUtf8(label));
      ++checked;
      std::unique_ptr<TFromTextMolecule> m, group;
      if (!methylsRead) {
        EXPECT_THROW(TFromTextMolecule::Create(label, true, TLabelSide::Right, TCallBudget()),
                     EFail);
        continue;
      }
      // A compound rule with a count ("NNHAc2") may also be read as its own units, which
      // give another group: refused.
      if (r.Compound && groups > 1) {
        try {
          m = TFromTextMolecule::Create(label, true, TLabelSide::Right, TCallBudget());
        } catch (const EFail&) {
          continue;
        }
      }
      if (!m) {
        ASSERT_NO_THROW(
            m = TFromTextMolecule::Create(label, true, TLabelSide::Right, TCallBudget()));
      }
      ASSERT_NO_THROW(
          group = TFromTextMolecule::Create(r.FOrgStr, true, TLabelSide::Unknown, TCallBudget()));
      EXPECT_EQ(m->GetName(1), PadAtomName(sym));
      // The element and its groups, each the group as read alone.
      int32_t groupAtoms = group->AtomsCount() - 1;
      EXPECT_EQ(m->AtomsCount() - 2, groups * groupAtoms);
      int32_t bonded = 0;
      for (const TNeighbour& n : m->AtomPtr(0)->NB)
        if (n.N > 0) ++bonded;
      EXPECT_EQ(bonded, groups + 1);
    }
  }
  EXPECT_GT(checked, 40);
}

TEST(FromTextGroups, CodeTable) {
  struct TCase {
    int32_t N, M, Code;
  };
  const TCase cases[] = {{6, 4, -5}, {6, 3, -6}, {2, 5, -1}, {3, 6, -2}, {5, 5, -8},
                         {6, 11, -3}, {6, 5, -4}, {4, 3, -4}, {3, 3, -8}, {2, 1, 0},
                         {6, 1, 0},  {3, 2, 0},  {2, 3, 0},  {1, 3, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.N) + "," + std::to_string(c.M));
    EXPECT_EQ(CarbonGroupCode(c.N, c.M), c.Code);
  }
}

} // namespace

namespace fromtexttest {

// The molecule's bonds as sorted text, each end its element with its mass number, charge and
// hydrogens ("C=O", "C-NH2", "N(+)-O(-)", "13CH3-O", "C-R" for the attachment), and an atom
// bonded to none alone ("I(-)", the ion of a salt): two readings give the same text exactly
// when they give the same small molecule.
std::string CanonicalBonds(const TMolecule& M) {
  auto atom = [&](int32_t I) {
    const TAtom* a = M.AtomPtr(I - 1);
    std::string s = (a->Isotope ? std::to_string(a->Isotope) : std::string()) +
                    plat::Utf16ToUtf8(TrimStr(a->Name));
    if (a->Charge > 0) s += "(+)";
    if (a->Charge < 0) s += "(-)";
    if (a->nH > 0) s += "H" + (a->nH > 1 ? std::to_string(a->nH) : std::string());
    return s;
  };
  std::vector<std::string> bonds;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const auto& nb = M.AtomPtr(i - 1)->NB;
    if (std::none_of(nb.begin(), nb.end(), [](const TNeighbour& E) { return E.N > 0; }))
      bonds.push_back(atom(i));
    for (const TNeighbour& e : nb)
      if (e.N > i) {
        std::string x = atom(i), y = atom(e.N);
        if (y < x) std::swap(x, y);
        const int order = e.Conn % 10 - (bcSingle - 1);
        bonds.push_back(x + (order == 3 ? "#" : order == 2 ? "=" : "-") + y);
      }
  }
  std::sort(bonds.begin(), bonds.end());
  std::string r;
  for (const std::string& b : bonds) r += (r.empty() ? "" : " ") + b;
  return r;
}

} // namespace fromtexttest

namespace {

using fromtexttest::CanonicalBonds;

// The label drawn on Side reads as Bonds, or is refused where Bonds is nullptr.
void ExpectLabelRead(std::u16string_view Label, TLabelSide Side, const char* Bonds) {
  if (!Bonds) {
    EXPECT_THROW(TFromTextMolecule::Create(Label, true, Side, TCallBudget()), EFail);
    return;
  }
  std::unique_ptr<TFromTextMolecule> m;
  ASSERT_NO_THROW(m = TFromTextMolecule::Create(Label, true, Side, TCallBudget()));
  EXPECT_EQ(CanonicalBonds(*m), Bonds);
}

// The bonding chemists mean where several fit the valences: thiocarbonyl and sulfonyl on
// their atom rather than a chain through S, cumulated N=C=O rather than a cyanate read
// backwards, no O-O and no halogen bonded twice, a sign on the group's last (or first) atom;
// drawn to the right a label is read as written, elsewhere both ways, and where both
// give different molecules it is refused; drawn to the right a label whose first atom cannot
// bond is read as written towards its atom.
TEST_F(ShippedExpandRules, TheBondingChemistsMean) {
  struct TCase {
    std::u16string_view Label;
    TLabelSide Side;
    const char* Bonds; // nullptr: refused
  };
  const TLabelSide right = TLabelSide::Right, any = TLabelSide::Unknown;
  const TCase cases[] = {
      {u"CSNH2", right, "C-NH2 C-R C=S"},
      {u"C(S)NH2", right, "C-NH2 C-R C=S"},
      {u"N(Me)SO2Me", right, "CH3-N CH3-S N-R N-S O=S O=S"},
      {u"NMeMs", right, "CH3-N CH3-S N-R N-S O=S O=S"},
      {u"NCO", right, "C=N C=O N-R"},
      {u"NCS", right, "C=N C=S N-R"},
      {u"SCN", right, "C#N C-S R-S"},
      {u"OCN", right, "C#N C-O O-R"},
      {u"N3", right, "N#N N-R N=N"}, // the key of the azide
      // An azide written towards its atom before a carbon is no three groups on it as in
      // "F3CO": the O or halogens after that carbon are its own; "N3CO" also reads as written
      // from its first N (R-N=N-N=C=O), so it is refused.
      {u"N3CONHNHNHN=CH", any, "C-N C-NH C=O CH-R CH=N N#N N-NH N=N NH-NH NH-NH"},
      {u"N3C(O)NHNHNHN=CH", any, "C-N C-NH C=O CH-R CH=N N#N N-NH N=N NH-NH NH-NH"},
      {u"N3CONH", any, "C-N C-NH C=O N#N N=N NH-R"},
      {u"N3CONH", right, "C-N C-NH C=O N#N N=N NH-R"},
      {u"N3C(O)", right, "C-N C-R C=O N#N N=N"},
      {u"N3CSNH", any, "C-N C-NH C=S N#N N=N NH-R"},
      {u"N3C(O)O", right, "C-N C-O C=O N#N N=N O-R"},
      {u"N3CF2", any, "C-F C-F C-N C-R N#N N=N"},
      {u"N3CO", any, nullptr},
      {u"F3CO", any, "C-F C-F C-F C-O O-R"},
      {u"MeSO2", any, "CH3-S O=S O=S R-S"},
      {u"MeS(O)", any, "CH3-S O=S R-S"},
      {u"MeSO2NH", any, "CH3-S NH-R NH-S O=S O=S"},
      {u"MeOC(O)", any, "C-O C-R C=O CH3-O"},
      {u"ClO2S", any, "CL-S O=S O=S R-S"},
      {u"CF3O", any, "C-F C-F C-F C-O O-R"},
      {u"HOH2C", any, "CH2-OH CH2-R"},
      {u"OHC", any, "CH-R CH=O"},
      {u"(MeO)2P(O)", any, "CH3-O CH3-O O-P O-P O=P P-R"},
      {u"CO2-", right, "C-O(-) C-R C=O"},
      {u"-O2C", any, "C-O(-) C-R C=O"},
      {u"SO3-", right, "O(-)-S O=S O=S R-S"},
      {u"NH3+", right, "N(+)H3-R"},
      {u"NMe3+", right, "CH3-N(+) CH3-N(+) CH3-N(+) N(+)-R"},
      // A charge moves an atom's bonds as it moves its electrons: the trifluoroborate's B-
      // has four, a carbocation's C+ three (never five: "+CCCHN" is no C+ with C#N).
      {u"BF3-", right, "B(-)-F B(-)-F B(-)-F B(-)-R"},
      {u"CH2+", right, "C(+)H2-R"},
      {u"+CCCHN", any, "C#C(+) C-CH CH=N N-R"},
      // An ion takes the valences of the electrons it has left, as an atom drawn with its
      // charge does: the pentaorganostannate's Sn- five bonds (as Sb), the stibonium's and a
      // stibenium's Sb+ four or two (as Sn). An ion written with fewer bonds than any of those
      // and no hydrogens is refused as C+ and N+ are: Ge+ bonds three, Sn- three or five.
      {u"SnMe4-", any, "CH3-SN(-) CH3-SN(-) CH3-SN(-) CH3-SN(-) R-SN(-)"},
      {u"Sb+Me3", any, "CH3-SB(+) CH3-SB(+) CH3-SB(+) R-SB(+)"},
      {u"Sb+Me", any, "CH3-SB(+) R-SB(+)"},
      {u"Ge+", any, nullptr},
      {u"Sn-", any, nullptr},
      {u"C+", any, nullptr},
      // Written from the left: read so where the drawing does not say otherwise.
      {u"MeO", any, "CH3-O O-R"},
      {u"MeO", right, "CH3-O O-R"},
      {u"OMe", any, "CH3-O O-R"},
      // Both ways bond into different molecules: a thiocyanate written from its atom or an
      // isothiocyanate written towards it.
      {u"SCN", any, nullptr},
      {u"NCO", any, nullptr},
      {u"NHNO", any, nullptr},
      {u"NHNO", right, "N-NH N=O NH-R"},
      // Where one way bonds only with raised valences, the other is taken.
      {u"CH2NH2", any, "CH2-NH2 CH2-R"},
      {u"CONH2", any, "C-NH2 C-R C=O"},
      {u"CN", any, "C#N C-R"},
      // A carbon with hydrogens entered by a double bond is no reading of "CH2CN" either way.
      {u"CH2CN", any, "C#N C-CH2 CH2-R"},
      {u"NCCH2", any, "C#N C-CH2 CH2-R"},
      // An O or S written last on the left is the attachment before it hangs on its atom.
      {u"MeSO2O", any, "CH3-S O-R O-S O=S O=S"},
      {u"F3CO", any, "C-F C-F C-F C-O O-R"},
      // Never an Se's own O, as never an S's: "MeSeO" is methylseleninyl, and "DCCSeSeO" reads
      // as "HCCSeSeO" does.
      {u"MeSeO", any, "CH3-SE O=SE R-SE"},
      {u"DCCSeSeO", any, "C#C C-D C-SE O=SE R-SE SE-SE"},
      // End atoms written first may be on the atom after them ("HHCCCCCCN"); a metal takes
      // no multiple bond to a carbon ("ClCFe" is no Fe#CCl).
      {u"ClCFe", right, nullptr},
      {u"HHCCCCCCN", right, nullptr},
      // Boron takes three bonds, and a triple bond has a C or an N at one end: "SOP" is no
      // S#P with the O on S (drawn anywhere the other end reads R-P=S=O), and no reading of
      // "F2FCBMeCC" has a B with five bonds.
      {u"SOP", right, nullptr},
      {u"F2FCBMeCC", any, nullptr},
      // A neutral N above three has three neighbours at most, hydrogens counted (the nitro's
      // N): "NHOOMe" is a peroxide, not an NH(=O) with its charges added.
      {u"CH2NHOOMe", any, "CH2-NH CH2-R CH3-O NH-O O-O"},
      {u"MeOOMeN", any, "CH3-N CH3-O N-O N-R O-O"},
      // A metal's O or S ends what is written on it ("SO2CHMeONp" is no Np bonded to the O
      // and the CH, "NMeONp" no N#Np on it).
      {u"NMeONp", any, nullptr},
      {u"SO2CHMeONp", any, nullptr},
      {u"CONHCHMeSNp", any, nullptr},
      // A D written before its atom is that atom's, as an H is ("DOCH2CO": no CH2D).
      {u"DOCH2CO", any, "C-CH2 C-R C=O CH2-O D-O"},
      // Turned round, the H between an N or C and an N is either's: both readings must agree
      // ("HOCH2MeNHN" is HOCH2N(Me)NH- and HOCH2N(NHMe)-; "Me2CHN" is Me2CH-N or Me2C-NH).
      {u"HOCH2MeNHN", any, nullptr},
      {u"TfaCH2C(O)Me2CHN", any, nullptr},
      {u"Me2CHCH2SN=NHN", any, "CH-CH2 CH-CH3 CH-CH3 CH2-S N-NH N-S N=N NH-R"},
      // A multiple bond joins atoms written side by side or one written on the other:
      // "OCNCONH" read as written is no C(=NH) with the NH from its end.
      {u"OCNCONH", right, nullptr},
      {u"OCNOSO2", right, nullptr},
      {u"OCNCONH", any, "C-N C-NH C=N C=O C=O NH-R"},
      // Turned round, a sign written after the label stays on the unit written last.
      {u"CD2CD2SSO3-", any, "C-C C-D C-D C-D C-D C-R C-S O(-)-S O=S O=S S-S"},
      // A sign goes on the last atom of the last unit outside brackets, or before the label on
      // the first: the S of a sulfonium written on an N.
      {u"CH=NSMe2+", any, "CH-R CH3-S(+) CH3-S(+) CH=N N-S(+)"},
      {u"+Me2SN=CH", any, "CH-R CH3-S(+) CH3-S(+) CH=N N-S(+)"},
      // Written before an atom with its group, the sign is that atom's turned round: where the
      // atom's own O follows it there, the sign would land on the O, an oxonium the text never
      // wrote ("+Me2SO" is no -S-O(+)Me2), and the label is refused.
      {u"+Me2SO", any, nullptr},
      {u"+Me2SO", right, nullptr},
      {u"+Bu3POC(O)O", right, nullptr},
      // Turned round, "CH3CO2" before a bare carbon is the acetoxy; "F3CO2C" (the carbon with
      // its groups) the ester.
      {u"CH3CO2C(O)", any, "C-CH3 C-O C-O C-R C=O C=O"},
      {u"F3CO2C", any, "C-F C-F C-F C-O C-O C-R C=O"},
      // The H between an Si and an N is either's ("Me2SiHN").
      {u"HO2CMe2SiHN", any, nullptr},
      // No C=S to an S with an O on it ("NCSO2" read as written is no N=C=SO2), and no
      // O beside an N's multiple bond to an N ("N=NOO" is the peroxide, no azoxy).
      {u"NCSO2", right, nullptr},
      {u"NCS(O)", right, nullptr},
      // Where both ends read, they agree or the label is refused: "NHCHMeCCH" drawn anywhere
      // is the propargylamine as written and an unsaturated imine turned round.
      {u"NHCHMeCCH", any, nullptr},
      {u"NHCHMeCCH", right, "C#CH C-CH CH-CH3 CH-NH NH-R"},
      {u"TfOON=NC(O)N(Me)", any, "C-F C-F C-F C-N C-N C-S C=O CH3-N N-O N-R N=N O-O O-S O=S O=S"},
      // Turned round, an O or S whose H is the N's after it links the two: the cyanate's O.
      {u"NCOHN", any, "C#N C-O NH-O NH-R"},
      {u"NCSHN", any, "C#N C-S NH-R NH-S"},
      // A group in brackets after an atom bonds to it or the atom it is written on, never
      // back along the chain ("(MeO)2" turned round after "PO2", "Ph2" after "P(O)").
      {u"(MeO)2PO2NHCO", right, "C-NH C-R C=O CH3-O CH3-O NH-O O-P O-P O-P O=P"},
      {u"Ph2P(O)CH2NHOC(O)NHNHCO", right,
       "C-CH C-CH C-NH C-NH C-O C-P C-P C-R C=CH C=CH C=O C=O CH-CH CH-CH CH-CH CH-CH CH2-NH "
       "CH2-P CH=CH CH=CH CH=CH CH=CH NH-NH NH-O O=P"},
      // Turned round, no O hangs on an N without room for its double bond: "MeNO" after a
      // chain is ON(Me)-, no N(OMe).
      {u"AcOCH(OH)MeNO", any, "C-CH3 C-O C=O CH-N CH-O CH-OH CH3-N N-O O-R"},
      {u"PhCO2N=NMeNO", any,
       "C-C C-CH C-O C=CH C=O CH-CH CH-CH CH3-N CH=CH CH=CH N-N N-O N-O N=N O-R"},
      // Turned round, the "OOC" of an ester with an O after it is the C's carbonyl too: a
      // carbonate as well as the peroxy ester read first, refused.
      {u"EtOOCOCH2", any, nullptr},
      // A reading that departs more from the text wins only where those that depart least give
      // its group too: turned round, "OSHN" is NHS(O)- as written towards its atom, N(SH)O-
      // with the S's own H; "OOCO" drawn right is the peroxide's C(O)OO, OC(O)O- with the last
      // O the attachment.
      {u"MeN=CHC(=NH)OSHN", any, nullptr},
      {u"C6H5OC(O)OOCO", right, nullptr},
      // An end group's rule written first is that end turned round: "COMeO" drawn right is the
      // methyl ester, towards its atom also acetoxy, and refused; "COMeNH" is read one way only.
      {u"COMeO", right, "C-O C-R C=O CH3-O"},
      {u"COMeO", any, nullptr},
      {u"COMeNH", any, "C-CH3 C-NH C=O NH-R"},
      // A lone deuterium or tritium is that atom on the attachment.
      {u"D", any, "D-R"},
      {u"T", right, "R-T"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) + (c.Side == right ? " right" : " anywhere"));
    ExpectLabelRead(c.Label, c.Side, c.Bonds);
  }
}

// The formula of a saturated heterocycle ("C4H8NO" morpholinyl, "C4H8NS" thiomorpholinyl,
// "C5H10N" piperidinyl, "C4H9N2" piperazinyl) names a ring the reader cannot build: read as a
// chain its N and O would bond as a nitroso group. It is refused, as a heteroaryl formula is;
// so is a nitroso or N=N group on a carbon with hydrogens the text does not write with its "="
// ("CH2NO", "C2H4NO": the formulas of an amide or an oxime as well). Nitroso and nitro groups
// written as such, and azides, are read.
TEST_F(ShippedExpandRules, RingFormulasAreRefused) {
  for (const std::u16string_view label :
       {u"C4H8NO", u"C4H8NS", u"COC4H8NO", u"CH2C4H8NO", u"C5H10NO", u"C4H8NSe", u"CH2NO",
        u"C2H4NO", u"C5H10N", u"C4H9N2", u"C4H8N", u"C4H8NH", u"NNC6H5", u"C4H8NCO", u"C5H10NCS",
        u"C4H8NOMeCHS", u"C4H8NSeMeCHCH2"})
    for (const TLabelSide side : {TLabelSide::Right, TLabelSide::Unknown}) {
      SCOPED_TRACE(plat::Utf16ToUtf8(label) + (side == TLabelSide::Right ? " right" : " left"));
      ExpectLabelRead(label, side, nullptr);
    }
  const TLabelSide right = TLabelSide::Right, left = TLabelSide::Unknown;
  const struct {
    std::u16string_view Label;
    TLabelSide Side;
    const char* Bonds;
  } read[] = {
      {u"CH2N=O", right, "CH2-N CH2-R N=O"},                               // *CN=O
      {u"C6H4NO-p", right, "C-CH C-CH C-N C-R C=CH C=CH CH-CH CH=CH N=O"}, // *c1ccc(N=O)cc1
      {u"C(CH3)2NO", right, "C-CH3 C-CH3 C-N C-R N=O"},                    // *C(C)(C)N=O
      {u"NHNO", right, "N-NH N=O NH-R"},                                   // *NN=O
      {u"CH2NO2", right, "CH2-N(+) CH2-R N(+)-O(-) N(+)=O"},               // *C[N+](=O)[O-]
      {u"C2H4N3", right, "CH2-CH2 CH2-N CH2-R N#N N=N"}, // the charge-free azide, *CCN=N#N
      {u"C2H4NO2", right, "CH2-CH2 CH2-N(+) CH2-R N(+)-O(-) N(+)=O"}, // *CC[N+](=O)[O-]
      {u"C2H5O", left, "CH2-CH3 CH2-O O-R"},                          // *OCC
      {u"C6H11O", left, "CH-CH2 CH-CH2 CH-O CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH2 O-R"}, // *OC1CCCCC1
  };
  for (const auto& c : read) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    ExpectLabelRead(c.Label, c.Side, c.Bonds);
  }
}

// A sign written before a label drawn on the left is at its far end, on the atom it is written
// at: "-OCH2SCH2(CF2)2OSiMe2ON(Et)" on a cyclopropyl is the alkoxide bonded by its N
// (*N(CC)O[Si](C)(C)OC(F)(F)C(F)(F)CSC[O-], the drawing's key HMHBBVRRTHASOV-UHFFFAOYSA-N),
// never read from its O with the charge moved onto the N (HKQHSAWRVYMLLW-UHFFFAOYSA-N). Drawn
// to the right its first atom would be the attachment and carry the sign: refused.
TEST_F(ShippedExpandRules, SignWrittenBeforeALabelStaysOnItsAtom) {
  const std::u16string_view label = u"-OCH2SCH2(CF2)2OSiMe2ON(Et)";
  ExpectLabelRead(label, TLabelSide::Unknown,
                  "C-C C-CH2 C-F C-F C-F C-F C-O CH2-CH3 CH2-N CH2-O(-) CH2-S CH2-S CH3-SI "
                  "CH3-SI N-O N-R O-SI O-SI");
  ExpectLabelRead(label, TLabelSide::Right, nullptr);
  // Its parts: the methyls written after Si stay on it when the label is turned round (the O
  // after them cannot carry them), as end groups with a count written last do.
  ExpectLabelRead(u"MeOSiMe2O", TLabelSide::Unknown, "CH3-O CH3-SI CH3-SI O-R O-SI O-SI");
  ExpectLabelRead(u"HOCH2CMe2", TLabelSide::Unknown, "C-CH2 C-CH3 C-CH3 C-R CH2-OH");
  ExpectLabelRead(u"-O2C", TLabelSide::Unknown, "C-O(-) C-R C=O");
}

// The abbreviations the product ships are built into it: where no EXPAND.TXT is found they
// are read all the same, never as praseodymium or actinium; a file found takes precedence.
TEST_F(ShippedExpandRules, BuiltInWhereNoFileIsFound) {
  ExpandFoldersHook = [] { return std::vector<std::u16string>{u"/nonexistent-tbx-root"}; };
  FreeExpandRules();
  ASSERT_NE(ExpandRules(), nullptr);
  EXPECT_EQ(ExpandRules()->Count(), 326);
  EXPECT_EQ(
      CanonicalBonds(*TFromTextMolecule::Create(u"OPr", true, TLabelSide::Unknown, TCallBudget())),
      "CH2-CH2 CH2-CH3 CH2-O O-R");
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"NHAc", true, TLabelSide::Unknown, TCallBudget())),
            "C2H4NO");
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"AcO", true, TLabelSide::Unknown, TCallBudget())),
            "C2H3O2");

  static std::u16string dir;
  const std::u16string file = WriteExpandTxt(u"tbx_fromtext_found", "Pr (CH3)\r\n", dir);
  ExpandFoldersHook = [] { return std::vector<std::u16string>{dir}; };
  FreeExpandRules();
  EXPECT_EQ(ExpandRules()->Count(), 1);
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"OPr", true, TLabelSide::Unknown, TCallBudget())),
            "CH3O");
  EXPECT_THROW(TFromTextMolecule::Create(u"Boc", true, TLabelSide::Unknown, TCallBudget()), EFail);
  plat::DeleteFileAt(file);
  plat::RemoveDir(dir);
  FreeExpandRules();
}

// The interop stage: tools/expand_rules_check.py writes each shipped rule's name, its formula
// and the group RDKit gives the structure the name means (TBX_EXPAND_RULES_CHECK names the
// folder). Drawn to the right of its atom, each name and each formula reads as that group,
// none refused: a rule whose formula spells another structure fails here.
// The group a shipped rule's name reads as, drawn on each side of its atom; "-" (the
// abbreviation names several groups): refused, naming them.
// A group no bond of which ends at the attachment "R": a species of its own.
bool IsSpeciesGroup(const std::string& Group) {
  std::istringstream in(Group);
  for (std::string b; in >> b;)
    if (b.starts_with("R-") || b.ends_with("-R")) return false;
  return Group != "-";
}

void ExpectRuleRead(const std::string& Name, const std::string& Group) {
  for (const TLabelSide side : {TLabelSide::Right, TLabelSide::Unknown}) {
    SCOPED_TRACE(Name + (side == TLabelSide::Right ? " drawn right" : " drawn left"));
    if (IsSpeciesGroup(Group)) {
      // Alone it has no place to bond; after an amine and a dot, the salt's other species.
      ExpectLabelRead(plat::Utf8ToUtf16(Name), side, nullptr);
      std::vector<std::string> bonds{"NH2-R"};
      std::istringstream in(Group);
      for (std::string b; in >> b;) bonds.push_back(b);
      std::sort(bonds.begin(), bonds.end());
      std::string salt;
      for (const std::string& b : bonds) salt += (salt.empty() ? "" : " ") + b;
      ExpectLabelRead(u"NH2\u00B7" + plat::Utf8ToUtf16(Name), side, salt.c_str());
      continue;
    }
    if (Group != "-") {
      ExpectLabelRead(plat::Utf8ToUtf16(Name), side, Group.c_str());
      continue;
    }
    ExpectLabelRead(plat::Utf8ToUtf16(Name), side, nullptr);
    const std::optional<TLabelRefusal> why = LabelRefusalOf(plat::Utf8ToUtf16(Name));
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->Policy, TLabelPolicy::TwoMeanings);
    EXPECT_EQ(why->Mark, plat::Utf8ToUtf16(Name));
    EXPECT_GE(why->Detail.size(), 2u);
  }
}

TEST_F(ShippedExpandRules, ShippedRulesReadAsTheirRDKitGroups) {
  const char* dir = std::getenv("TBX_EXPAND_RULES_CHECK");
  if (!dir) GTEST_SKIP() << "TBX_EXPAND_RULES_CHECK names no folder";
  std::ifstream list(std::string(dir) + "/expected.tsv");
  ASSERT_TRUE(list.good()) << dir;
  size_t rows = 0;
  for (std::string line; std::getline(list, line);) {
    const size_t a = line.find('\t'), b = line.find('\t', a + 1);
    ASSERT_NE(b, std::string::npos) << line;
    const std::string name = line.substr(0, a), formula = line.substr(a + 1, b - a - 1);
    const std::string group = line.substr(b + 1);
    ++rows;
    ExpectRuleRead(name, group);
    if (group != "-" && !IsSpeciesGroup(group)) {
      SCOPED_TRACE(name + ": " + formula);
      // A rule's benzene ring is placed by its structure (para in each); written as a label the
      // formula states that with its position, and one of two rings is refused unplaced.
      size_t rings = 0;
      for (size_t at = formula.find("C6H4"); at != std::string::npos;
           at = formula.find("C6H4", at + 1))
        ++rings;
      if (rings == 0)
        ExpectLabelRead(plat::Utf8ToUtf16(formula), TLabelSide::Right, group.c_str());
      else if (rings == 1)
        ExpectLabelRead(plat::Utf8ToUtf16(formula + "-p"), TLabelSide::Right, group.c_str());
      else
        ExpectLabelRead(plat::Utf8ToUtf16(formula), TLabelSide::Right, nullptr);
    }
  }
  std::printf("shipped rules: %zu rules\n", rows);
  EXPECT_GT(rows, 0u);
}

// The same without RDKit: each shipped rule's name on either side of its atom, against the
// groups tools/expand_rules_check.py wrote from RDKit (the interop stage checks that the table
// is the one the shipped rules give).
const char ShippedRulesTable[] =
#include "molecule/testdata/expand_rules.inc"
    ;

TEST_F(ShippedExpandRules, EachShippedRuleReadsOnEitherSide) {
  InitRadicals();
  size_t rows = 0;
  const std::string table = ShippedRulesTable;
  for (size_t p = 0; p < table.size();) {
    size_t e = table.find('\n', p);
    if (e == std::string::npos) e = table.size();
    const std::string line = table.substr(p, e - p);
    p = e + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    ++rows;
    ExpectRuleRead(line.substr(0, tab), line.substr(tab + 1));
  }
  EXPECT_EQ(rows, size_t(ExpandRules()->Count())) << "a shipped rule the table does not hold";
  DoneRadicals();
}

// A group's bonds with its attachment moved onto Link ("C-R" becomes "C-O"), and Link bonded
// to the attachment: the bonds of Link carrying the group.
std::string BondsOnLink(const std::string& Group, const std::string& Link) {
  std::vector<std::string> bonds{Link + "-R"};
  std::istringstream in(Group);
  for (std::string b; in >> b;) {
    // The bond's sign is the first outside a charge's brackets ("B(-)-O").
    size_t at = 1;
    for (int depth = 0; at < b.size(); ++at) {
      depth += b[at] == '(' ? 1 : b[at] == ')' ? -1 : 0;
      if (depth == 0 && (b[at] == '-' || b[at] == '=' || b[at] == '#')) break;
    }
    if (at == b.size()) { // an ion bonded to none ("K(+)")
      bonds.push_back(b);
      continue;
    }
    std::string x = b.substr(0, at), y = b.substr(at + 1);
    if (x == "R") x = Link;
    if (y == "R") y = Link;
    if (y < x) std::swap(x, y);
    bonds.push_back(x + b[at] + y);
  }
  std::sort(bonds.begin(), bonds.end());
  std::string r;
  for (const std::string& b : bonds) r += (r.empty() ? "" : " ") + b;
  return r;
}

// Every shipped rule of one group between its atom and an O, NH or CH2: written after the
// link drawn right ("ODMTr", "NHpNs"), and, where its text is no compound of another rule's,
// before it drawn elsewhere ("DMTrO"). A rule led by a position ("2-Py") joins the count of the
// link before it ("CH22-Py") and is written so only with a separator, as its own rows show. A
// species of its own ("TFA") is no group beside a link: refused.
TEST_F(ShippedExpandRules, EveryRuleReadsBesideALink) {
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  const auto rules = ExpandRules();
  ASSERT_NE(rules, nullptr);
  // Cyanamide written "CyanoNH" reads from either end as another group: refused.
  const std::set<std::string> refused = {"CyanoNH"};
  size_t rows = 0;
  std::istringstream table{std::string(ShippedRulesTable)};
  for (std::string line; std::getline(table, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string name = line.substr(0, tab), group = line.substr(tab + 1);
    if (group == "-" || IsAsciiDigit(name.front())) continue;
    const std::u16string text = plat::Utf8ToUtf16(name);
    const auto rule = std::find_if(rules->FItems.begin(), rules->FItems.end(),
                                   [&](const TSubStrItem& R) { return R.FOrgStr == text; });
    ASSERT_NE(rule, rules->FItems.end()) << name;
    for (const std::string link : {"O", "NH", "CH2"}) {
      SCOPED_TRACE(link + " " + name);
      if (rule->Kind == TRuleKind::Species) {
        ExpectLabelRead(plat::Utf8ToUtf16(link + name), TLabelSide::Right, nullptr);
        ExpectLabelRead(plat::Utf8ToUtf16(name + link), TLabelSide::Unknown, nullptr);
        continue;
      }
      const std::string bonds = BondsOnLink(group, link);
      ExpectLabelRead(plat::Utf8ToUtf16(link + name), TLabelSide::Right, bonds.c_str());
      // A salt's counter-ion ends its text: nothing is written after it.
      if (!rule->Compound && rule->Kind != TRuleKind::Salt)
        ExpectLabelRead(plat::Utf8ToUtf16(name + link), TLabelSide::Unknown,
                        refused.contains(name + link) ? nullptr : bonds.c_str());
      ++rows;
    }
  }
  std::printf("shipped rules beside a link: %zu rows\n", rows);
  EXPECT_GT(rows, 600u);
}

// Labels as chemists write them with marks, mass numbers, positions and ions, each drawn on
// both sides (or, written towards their atom, on its left): read as the group they write, or
// refused, the refusal named where the text says why (a stereo descriptor is no sulfur, a
// number between two elements may be a count or a mass number, a position needs its ring, an
// abbreviation of several meanings names them).
TEST_F(ShippedExpandRules, MarksMassNumbersPositionsAndIonsReadOrRefusedByName) {
  InitRadicals();
  struct TCase {
    std::u16string_view Label;
    bool RightToo;                                    // written from its atom: drawn on both sides
    const char* Bonds;                                // nullptr: refused
    std::optional<TLabelPolicy> Named = std::nullopt; // the refusal named
  };
  const std::optional<TLabelPolicy> stereo = TLabelPolicy::StereoDescriptor,
                                    position = TLabelPolicy::RingPositions,
                                    count = TLabelPolicy::CountOrMassNumber,
                                    meanings = TLabelPolicy::TwoMeanings;
  const char* ortho = "C-CH C-CH C-O C-R C=C CH-CH CH3-O CH=CH CH=CH";
  const char* trimethylammonium = "CH3-N(+) CH3-N(+) CH3-N(+) I(-) N(+)-R";
  const char* dimethoxytrityloxy =
      "C-C C-C C-C C-CH C-CH C-CH C-CH C-CH C-O C-O C-O C=CH C=CH C=CH C=CH C=CH CH-CH CH-CH "
      "CH-CH CH-CH CH3-O CH3-O CH=CH CH=CH CH=CH CH=CH O-R";
  const TCase cases[] = {
      {u"13CH3", true, "13CH3-R"},
      {u"18OH", true, "18OH-R"},
      {u"15NH2", true, "15NH2-R"},
      {u"18F", true, "18F-R"},
      {u"13CO2H", true, "13C-OH 13C-R 13C=O"},
      {u"13CN", true, "13C#N 13C-R"},
      {u"CH(13CH3)2", true, "13CH3-CH 13CH3-CH CH-R"},
      {u"3CH3", true, nullptr}, // no carbon of mass 3
      {u"C15N", true, nullptr, count},
      {u"O13CH3", true, nullptr, count},
      {u"(S)-CH(OH)Me", true, nullptr, stereo},
      {u"(S)-CH(NH2)CO2H", true, nullptr, stereo},
      {u"(S)-CH(Me)Ph", true, nullptr, stereo},
      {u"(R,S)-CH(OH)Me", true, nullptr, stereo},
      {u"(E)-CH=CHMe", true, nullptr, stereo},
      {u"(Z)-CH=CHMe", true, nullptr, stereo},
      {u"rac-CH(Me)Ph", true, nullptr, stereo},
      {u"cis-CH=CHMe", true, nullptr, stereo},
      {u"trans-CH=CHMe", true, nullptr, stereo},
      {u"D-CH(NH2)CO2H", true, nullptr, stereo},
      {u"L-CH(NH2)CO2H", true, nullptr, stereo},
      {u"C6H4OMe-o", true, ortho},
      {u"o-MeOC6H4", false, ortho},
      {u"C6H4OMe-m", true, "C-CH C-CH C-O C-R C=CH C=CH CH-CH CH3-O CH=CH"},
      {u"4-CH2OH", true, nullptr, position},
      // Several places for the copies of one group, counted from the attachment (their keys in
      // the add-on's tables).
      {u"2,4-Cl2C6H3", false, "C-CH C-CH C-CH C-CL C-CL C-R C=C C=CH CH=CH"},
      {u"C6H3Cl2-2,6", true, "C-C C-CH C-CL C-CL C-R C=C C=CH CH-CH CH=CH"},
      {u"3,5-(CF3)2C6H3", false,
       "C-C C-C C-CH C-CH C-CH C-F C-F C-F C-F C-F C-F C-R C=CH C=CH C=CH"},
      {u"2,4,6-Me3C6H2", false, "C-C C-CH C-CH C-CH3 C-CH3 C-CH3 C-R C=C C=CH C=CH"},
      {u"3,4,5-(MeO)3C6H2", false, "C-C C-CH C-CH C-O C-O C-O C-R C=C C=CH C=CH CH3-O CH3-O CH3-O"},
      {u"CH2C6H3Cl2-2,4", true, "C-CH C-CH C-CH C-CH2 C-CL C-CL C=C C=CH CH2-R CH=CH"},
      {u"2,4-Cl2C6H3CH2", false, "C-CH C-CH C-CH C-CH2 C-CL C-CL C=C C=CH CH2-R CH=CH"},
      {u"2,4-ClC6H4", false, nullptr, position},    // two places for one group
      {u"2,2-Cl2C6H3", false, nullptr, position},   // one place twice
      {u"2,4-Cl2C6H2", false, nullptr, position},   // two places on a ring of three groups
      {u"2,4-ClFC6H3", false, nullptr, position},   // which group goes where
      {u"2,4-Cl2C6H3-6", false, nullptr, position}, // places at both ends
      {u"C6H2Me3", true, nullptr, TLabelPolicy::BenzenePlaces},
      {u"C6H4Cl-5", true, nullptr, position},
      {u"o-C6H4Cl-p", true, nullptr, position}, // a position at each end of one ring
      {u"Ns", true, nullptr, meanings},
      {u"NHNs", true, nullptr, meanings},
      {u"Py", true, nullptr, meanings},
      // The position written before the abbreviation, inside a two-letter symbol ("Hp", "Ho").
      {u"NHpNs", true,
       "C-CH C-CH C-N(+) C-S C=CH C=CH CH-CH CH=CH N(+)-O(-) N(+)=O NH-R NH-S O=S O=S"},
      {u"NHoNs", true,
       "C-CH C-CH C-N(+) C-S C=C CH-CH CH=CH CH=CH N(+)-O(-) N(+)=O NH-R NH-S O=S O=S"},
      {u"OoNs", true,
       "C-CH C-CH C-N(+) C-S C=C CH-CH CH=CH CH=CH N(+)-O(-) N(+)=O O-R O-S O=S O=S"},
      // A group in brackets after a one-atom one, both inside a rule's brackets.
      {u"ODMTr", true, dimethoxytrityloxy},
      {u"DMTrO", false, dimethoxytrityloxy},
      {u"NHDMTr", true,
       "C-C C-C C-C C-CH C-CH C-CH C-CH C-CH C-NH C-O C-O C=CH C=CH C=CH C=CH C=CH CH-CH CH-CH "
       "CH-CH CH-CH CH3-O CH3-O CH=CH CH=CH CH=CH CH=CH NH-R"},
      {u"NMe3+ I-", true, trimethylammonium},
      {u"I- Me3N+", false, trimethylammonium},
      {u"N2+", true, "N#N(+) N(+)-R"},
      {u"N2+ BF4-", true, "B(-)-F B(-)-F B(-)-F B(-)-F N#N(+) N(+)-R"},
      {u"CH2BF3K", true, "B(-)-CH2 B(-)-F B(-)-F B(-)-F CH2-R K(+)"},
      // A salt's rule after a rule's text ending inside the label's token ("Me" of "Me2").
      {u"CMe2BF3K", true, "B(-)-C B(-)-F B(-)-F B(-)-F C-CH3 C-CH3 C-R K(+)"},
      {u"NH2\u00B7HCl", true, "CLH NH2-R"}, // the hydrochloride as written
      // An acid written from its far end, as chemists write it alone.
      {u"NH2\u00B7TsOH", true, "C-CH C-CH C-CH3 C-S C=CH C=CH CH-CH CH=CH NH2-R O=S O=S OH-S"},
      {u"NH2\u00B7MsOH", true, "CH3-S NH2-R O=S O=S OH-S"},
      // A species a rule names, only as a part of its own: trifluoroacetic acid after a dot,
      // no group inside one ("NHTFA" states no trifluoroacetyl), nothing alone.
      {u"NH2\u00B7TFA", true, "C-C C-F C-F C-F C-OH C=O NH2-R"},
      {u"NH2 2TFA", true, "C-C C-C C-F C-F C-F C-F C-F C-F C-OH C-OH C=O C=O NH2-R"},
      {u"NHTFA", true, nullptr},
      {u"TFA", true, nullptr},
      // A species in brackets read as written, never from an atom inside them (thionyl
      // chloride, not ClOSCl); one starting at a chain of two ends is no one compound.
      {u"NH2\u00B7ClS(=O)Cl", true, "CL-S CL-S NH2-R O=S"},
      {u"NH2\u00B7CH3S(=O)CH3", true, "CH3-S CH3-S NH2-R O=S"},
      {u"NH2\u00B7C4H8O", true, nullptr},
      {u"NH2\u00B7C2H4O", true, nullptr},
      // A count before a species after the first: so many of it.
      {u"NH2\u00B72HCl", true, "CLH CLH NH2-R"},
      {u"NH2\u00B73H2O", true, "NH2-R OH2 OH2 OH2"},
      {u"NH2\u00B712HCl", true, nullptr}, // past the copies a salt writes
      {u"Na+ Cl-", true, nullptr},        // no part bonds to the atom
      {u"NMe3+ NMe3+", true, nullptr},    // two parts do
      {u"C\u2261CTIPS", true,
       "C#C C-R C-SI CH-CH3 CH-CH3 CH-CH3 CH-CH3 CH-CH3 CH-CH3 CH-SI CH-SI CH-SI"},
  };
  for (const TCase& c : cases)
    for (const TLabelSide side : {TLabelSide::Right, TLabelSide::Unknown}) {
      if (side == TLabelSide::Right && !c.RightToo) continue;
      SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) + (side == TLabelSide::Right ? " right" : " left"));
      ExpectLabelRead(c.Label, side, c.Bonds);
      // The reader's own refusal, named as it refused; asked again, the same from that reading
      // without a second one.
      const std::optional<TLabelRefusal> read = LabelRefusalOf(c.Label, side);
      EXPECT_EQ(read ? std::optional<TLabelPolicy>(read->Policy) : std::nullopt, c.Named);
      const uint64_t lexed = LabelTokensLexed();
      const std::optional<TLabelRefusal> why = LabelRefusalOf(c.Label, side);
      EXPECT_EQ(why ? std::optional<TLabelPolicy>(why->Policy) : std::nullopt, c.Named);
      EXPECT_EQ(LabelTokensLexed(), lexed) << "read again";
    }
  // Under rules loaded afresh, read again and named as before.
  FreeExpandRules();
  const std::optional<TLabelRefusal> unread = LabelRefusalOf(u"C6H3Cl2");
  ASSERT_TRUE(unread.has_value());
  EXPECT_EQ(unread->Policy, TLabelPolicy::BenzenePlaces);
  EXPECT_EQ(unread->Mark, u"C6H3");
  DoneRadicals();
}

// One budget for the whole label, whatever the number of readings: a label whose bondings
// cannot all be weighed within WorkSteps::Label steps is refused once they are spent, never
// handed on to another reading, and its refusal is the budget's: its file's budget ends in the
// Labels stage, steps left or not.
TEST_F(FromText, ALabelPastItsStepsIsRefused) {
  const std::u16string label(49, u'N'); // 49 atoms of two valences each, no hydrogens
  TWorkBudget file(10 * WorkSteps::Label);
  EXPECT_THROW(TFromTextMolecule::Create(label, true, TLabelSide::Unknown, file), EFail);
  EXPECT_TRUE(LastLabelWork().OverBudget);
  EXPECT_GT(LastLabelWork().Spent, WorkSteps::Label);
  EXPECT_LT(LastLabelWork().Spent, WorkSteps::Label + 1000) << "stopped soon past its steps";
  EXPECT_EQ(file.Used(), LastLabelWork().Spent);
  EXPECT_EQ(file.End(), TWorkBudget::TEnd::Work);
  EXPECT_EQ(file.EndedIn(), TWorkKind::Labels);
  EXPECT_GT(file.Left(), 0);
}

} // namespace

namespace {

// The side the drawing puts a label on: to the right of the one atom it is bonded to it is
// read as written ("NCO" there is the isocyanate); to the left, above, below, or at a steep
// angle it may be written towards that atom too, and "NCO" is then refused (a cyanate written
// towards it). "MeO" bonds by its O alone and reads as methoxy on every side.
TEST_F(ShippedExpandRules, TheDrawingSaysWhichWayALabelIsWritten) {
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  struct TCase {
    int32_t X, Y; // the label atom; its neighbour is at (0, 0)
    bool Right;   // drawn to the right of it
  };
  const TCase cases[] = {{-100, 0, false}, {100, 0, true},   {100, -60, true},
                         {60, -100, false}, {0, 100, false}, {-100, 60, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + "," + std::to_string(c.Y));
    for (const std::u16string_view text : {u"NCO", u"MeO"}) {
      TMolecule m;
      for (const auto& [x, y] : {std::pair(0, 0), std::pair(c.X, c.Y)}) {
        std::unique_ptr<TAtom> a = NewAtomRecord(m.AtomsCount() + 1, u"C ");
        a->X = x, a->Y = y;
        m.AddAtom(*a);
      }
      m.SetBond(1, 2, bcSingle, true);
      m.SetLongName(2, std::u16string(text));
      TMolecule* label = m.GetAtomLabelMol(2, TCallBudget());
      if (text == u"MeO") {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(CanonicalBonds(*label), "CH3-O O-R");
      } else {
        EXPECT_EQ(label != nullptr, c.Right);
        if (label) {
          EXPECT_EQ(CanonicalBonds(*label), "C=N C=O N-R");
        }
      }
    }
  }
}

} // namespace

namespace {

// Labels built from units whose structure is known, written both ways and drawn on each side
// of their atom: each reads as its group or is refused, never as another group, and the
// order in which the reader weighs its readings changes no answer. The groups' bonds come
// from RDKit (Kekule forms, hydrogens counted on their atoms).
struct TUnit {
  const char* Name;
  const char* Right; // written from the attachment
  const char* Left;  // written towards it
};
struct TGroupUnit {
  const char* Name;
  const char* Right;
  const char* Left;
  const char* Bonds;
};

// linkers: name, as written from the attachment, as written towards it
const TUnit Linkers[] = {
    {"ether", "O", "O"},
    {"thioether", "S", "S"},
    {"amine", "NH", "HN"},
    {"sulfonyl", "SO2", "SO2"},
    {"sulfinyl", "S(O)", "S(O)"},
    {"carbonyl", "CO", "CO"},
    {"carbonyl, bracketed", "C(O)", "C(O)"},
    {"ester", "CO2", "O2C"},
    {"acyloxy", "OC(O)", "C(O)O"},
    {"amide", "CONH", "NHCO"},
    {"anilide", "NHCO", "CONH"},
    {"sulfonamide", "SO2NH", "NHSO2"},
    {"sulfonanilide", "NHSO2", "SO2NH"},
    {"methylene", "CH2", "CH2"},
    {"methoxymethyl", "CH2O", "OCH2"},
    {"sulfonate", "OSO2", "SO2O"},
    {"sulfonyloxy", "SO2O", "OSO2"},
};
const TUnit Terminals[] = {
    {"Me", "Me", "Me"},
    {"Et", "Et", "Et"},
    {"ethyl written out", "CH2CH3", "CH3CH2"},
    {"iPr", "iPr", "iPr"},
    {"tBu", "tBu", "tBu"},
    {"nBu", "nBu", "nBu"},
    {"Ph", "Ph", "Ph"},
    {"Bn", "Bn", "Bn"},
    {"CF3", "CF3", "F3C"},
    {"CCl3", "CCl3", "Cl3C"},
    {"CH2Cl", "CH2Cl", "ClCH2"},
    {"NMe2", "NMe2", "Me2N"},
    {"NEt2", "NEt2", "Et2N"},
};
// The group of each linker with each terminal (RDKit), nullptr where not built.
const char* const Joined[std::size(Linkers)][std::size(Terminals)] = {
    {"CH3-O O-R", "CH2-CH3 CH2-O O-R", "CH2-CH3 CH2-O O-R", "CH-CH3 CH-CH3 CH-O O-R", "C-CH3 C-CH3 C-CH3 C-O O-R", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-O O-R", "C-CH C-O C=CH CH-CH CH-CH CH=CH CH=CH O-R", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-O CH=CH CH=CH O-R", "C-F C-F C-F C-O O-R", "C-CL C-CL C-CL C-O O-R", "CH2-CL CH2-O O-R", nullptr, nullptr},
    {"CH3-S R-S", "CH2-CH3 CH2-S R-S", "CH2-CH3 CH2-S R-S", "CH-CH3 CH-CH3 CH-S R-S", "C-CH3 C-CH3 C-CH3 C-S R-S", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-S R-S", "C-CH C-S C=CH CH-CH CH-CH CH=CH CH=CH R-S", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-S CH=CH CH=CH R-S", "C-F C-F C-F C-S R-S", "C-CL C-CL C-CL C-S R-S", "CH2-CL CH2-S R-S", nullptr, nullptr},
    {"CH3-NH NH-R", "CH2-CH3 CH2-NH NH-R", "CH2-CH3 CH2-NH NH-R", "CH-CH3 CH-CH3 CH-NH NH-R", "C-CH3 C-CH3 C-CH3 C-NH NH-R", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-NH NH-R", "C-CH C-NH C=CH CH-CH CH-CH CH=CH CH=CH NH-R", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-NH CH=CH CH=CH NH-R", "C-F C-F C-F C-NH NH-R", "C-CL C-CL C-CL C-NH NH-R", "CH2-CL CH2-NH NH-R", nullptr, nullptr},
    {"CH3-S O=S O=S R-S", "CH2-CH3 CH2-S O=S O=S R-S", "CH2-CH3 CH2-S O=S O=S R-S", "CH-CH3 CH-CH3 CH-S O=S O=S R-S", "C-CH3 C-CH3 C-CH3 C-S O=S O=S R-S", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-S O=S O=S R-S", "C-CH C-S C=CH CH-CH CH-CH CH=CH CH=CH O=S O=S R-S", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-S CH=CH CH=CH O=S O=S R-S", "C-F C-F C-F C-S O=S O=S R-S", "C-CL C-CL C-CL C-S O=S O=S R-S", "CH2-CL CH2-S O=S O=S R-S", "CH3-N CH3-N N-S O=S O=S R-S", "CH2-CH3 CH2-CH3 CH2-N CH2-N N-S O=S O=S R-S"},
    {"CH3-S O=S R-S", "CH2-CH3 CH2-S O=S R-S", "CH2-CH3 CH2-S O=S R-S", "CH-CH3 CH-CH3 CH-S O=S R-S", "C-CH3 C-CH3 C-CH3 C-S O=S R-S", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-S O=S R-S", "C-CH C-S C=CH CH-CH CH-CH CH=CH CH=CH O=S R-S", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-S CH=CH CH=CH O=S R-S", "C-F C-F C-F C-S O=S R-S", "C-CL C-CL C-CL C-S O=S R-S", "CH2-CL CH2-S O=S R-S", "CH3-N CH3-N N-S O=S R-S", "CH2-CH3 CH2-CH3 CH2-N CH2-N N-S O=S R-S"},
    {"C-CH3 C-R C=O", "C-CH2 C-R C=O CH2-CH3", "C-CH2 C-R C=O CH2-CH3", "C-CH C-R C=O CH-CH3 CH-CH3", "C-C C-CH3 C-CH3 C-CH3 C-R C=O", "C-CH2 C-R C=O CH2-CH2 CH2-CH2 CH2-CH3", "C-C C-CH C-R C=CH C=O CH-CH CH-CH CH=CH CH=CH", "C-CH C-CH2 C-CH2 C-R C=CH C=O CH-CH CH-CH CH=CH CH=CH", "C-C C-F C-F C-F C-R C=O", "C-C C-CL C-CL C-CL C-R C=O", "C-CH2 C-R C=O CH2-CL", "C-N C-R C=O CH3-N CH3-N", "C-N C-R C=O CH2-CH3 CH2-CH3 CH2-N CH2-N"},
    {"C-CH3 C-R C=O", "C-CH2 C-R C=O CH2-CH3", "C-CH2 C-R C=O CH2-CH3", "C-CH C-R C=O CH-CH3 CH-CH3", "C-C C-CH3 C-CH3 C-CH3 C-R C=O", "C-CH2 C-R C=O CH2-CH2 CH2-CH2 CH2-CH3", "C-C C-CH C-R C=CH C=O CH-CH CH-CH CH=CH CH=CH", "C-CH C-CH2 C-CH2 C-R C=CH C=O CH-CH CH-CH CH=CH CH=CH", "C-C C-F C-F C-F C-R C=O", "C-C C-CL C-CL C-CL C-R C=O", "C-CH2 C-R C=O CH2-CL", "C-N C-R C=O CH3-N CH3-N", "C-N C-R C=O CH2-CH3 CH2-CH3 CH2-N CH2-N"},
    {"C-O C-R C=O CH3-O", "C-O C-R C=O CH2-CH3 CH2-O", "C-O C-R C=O CH2-CH3 CH2-O", "C-O C-R C=O CH-CH3 CH-CH3 CH-O", "C-CH3 C-CH3 C-CH3 C-O C-O C-R C=O", "C-O C-R C=O CH2-CH2 CH2-CH2 CH2-CH3 CH2-O", "C-CH C-O C-O C-R C=CH C=O CH-CH CH-CH CH=CH CH=CH", "C-CH C-CH2 C-O C-R C=CH C=O CH-CH CH-CH CH2-O CH=CH CH=CH", "C-F C-F C-F C-O C-O C-R C=O", "C-CL C-CL C-CL C-O C-O C-R C=O", "C-O C-R C=O CH2-CL CH2-O", nullptr, nullptr},
    {"C-CH3 C-O C=O O-R", "C-CH2 C-O C=O CH2-CH3 O-R", "C-CH2 C-O C=O CH2-CH3 O-R", "C-CH C-O C=O CH-CH3 CH-CH3 O-R", "C-C C-CH3 C-CH3 C-CH3 C-O C=O O-R", "C-CH2 C-O C=O CH2-CH2 CH2-CH2 CH2-CH3 O-R", "C-C C-CH C-O C=CH C=O CH-CH CH-CH CH=CH CH=CH O-R", "C-CH C-CH2 C-CH2 C-O C=CH C=O CH-CH CH-CH CH=CH CH=CH O-R", "C-C C-F C-F C-F C-O C=O O-R", "C-C C-CL C-CL C-CL C-O C=O O-R", "C-CH2 C-O C=O CH2-CL O-R", "C-N C-O C=O CH3-N CH3-N O-R", "C-N C-O C=O CH2-CH3 CH2-CH3 CH2-N CH2-N O-R"},
    {"C-NH C-R C=O CH3-NH", "C-NH C-R C=O CH2-CH3 CH2-NH", "C-NH C-R C=O CH2-CH3 CH2-NH", "C-NH C-R C=O CH-CH3 CH-CH3 CH-NH", "C-CH3 C-CH3 C-CH3 C-NH C-NH C-R C=O", "C-NH C-R C=O CH2-CH2 CH2-CH2 CH2-CH3 CH2-NH", "C-CH C-NH C-NH C-R C=CH C=O CH-CH CH-CH CH=CH CH=CH", "C-CH C-CH2 C-NH C-R C=CH C=O CH-CH CH-CH CH2-NH CH=CH CH=CH", "C-F C-F C-F C-NH C-NH C-R C=O", "C-CL C-CL C-CL C-NH C-NH C-R C=O", "C-NH C-R C=O CH2-CL CH2-NH", nullptr, nullptr},
    {"C-CH3 C-NH C=O NH-R", "C-CH2 C-NH C=O CH2-CH3 NH-R", "C-CH2 C-NH C=O CH2-CH3 NH-R", "C-CH C-NH C=O CH-CH3 CH-CH3 NH-R", "C-C C-CH3 C-CH3 C-CH3 C-NH C=O NH-R", "C-CH2 C-NH C=O CH2-CH2 CH2-CH2 CH2-CH3 NH-R", "C-C C-CH C-NH C=CH C=O CH-CH CH-CH CH=CH CH=CH NH-R", "C-CH C-CH2 C-CH2 C-NH C=CH C=O CH-CH CH-CH CH=CH CH=CH NH-R", "C-C C-F C-F C-F C-NH C=O NH-R", "C-C C-CL C-CL C-CL C-NH C=O NH-R", "C-CH2 C-NH C=O CH2-CL NH-R", "C-N C-NH C=O CH3-N CH3-N NH-R", "C-N C-NH C=O CH2-CH3 CH2-CH3 CH2-N CH2-N NH-R"},
    {"CH3-NH NH-S O=S O=S R-S", "CH2-CH3 CH2-NH NH-S O=S O=S R-S", "CH2-CH3 CH2-NH NH-S O=S O=S R-S", "CH-CH3 CH-CH3 CH-NH NH-S O=S O=S R-S", "C-CH3 C-CH3 C-CH3 C-NH NH-S O=S O=S R-S", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-NH NH-S O=S O=S R-S", "C-CH C-NH C=CH CH-CH CH-CH CH=CH CH=CH NH-S O=S O=S R-S", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-NH CH=CH CH=CH NH-S O=S O=S R-S", "C-F C-F C-F C-NH NH-S O=S O=S R-S", "C-CL C-CL C-CL C-NH NH-S O=S O=S R-S", "CH2-CL CH2-NH NH-S O=S O=S R-S", nullptr, nullptr},
    {"CH3-S NH-R NH-S O=S O=S", "CH2-CH3 CH2-S NH-R NH-S O=S O=S", "CH2-CH3 CH2-S NH-R NH-S O=S O=S", "CH-CH3 CH-CH3 CH-S NH-R NH-S O=S O=S", "C-CH3 C-CH3 C-CH3 C-S NH-R NH-S O=S O=S", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-S NH-R NH-S O=S O=S", "C-CH C-S C=CH CH-CH CH-CH CH=CH CH=CH NH-R NH-S O=S O=S", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-S CH=CH CH=CH NH-R NH-S O=S O=S", "C-F C-F C-F C-S NH-R NH-S O=S O=S", "C-CL C-CL C-CL C-S NH-R NH-S O=S O=S", "CH2-CL CH2-S NH-R NH-S O=S O=S", "CH3-N CH3-N N-S NH-R NH-S O=S O=S", "CH2-CH3 CH2-CH3 CH2-N CH2-N N-S NH-R NH-S O=S O=S"},
    {nullptr, nullptr, nullptr, "CH-CH2 CH-CH3 CH-CH3 CH2-R", "C-CH2 C-CH3 C-CH3 C-CH3 CH2-R", nullptr, "C-CH C-CH2 C=CH CH-CH CH-CH CH2-R CH=CH CH=CH", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-CH2 CH2-R CH=CH CH=CH", "C-CH2 C-F C-F C-F CH2-R", "C-CH2 C-CL C-CL C-CL CH2-R", nullptr, "CH2-N CH2-R CH3-N CH3-N", "CH2-CH3 CH2-CH3 CH2-N CH2-N CH2-N CH2-R"},
    {"CH2-O CH2-R CH3-O", "CH2-CH3 CH2-O CH2-O CH2-R", "CH2-CH3 CH2-O CH2-O CH2-R", "CH-CH3 CH-CH3 CH-O CH2-O CH2-R", "C-CH3 C-CH3 C-CH3 C-O CH2-O CH2-R", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-O CH2-O CH2-R", "C-CH C-O C=CH CH-CH CH-CH CH2-O CH2-R CH=CH CH=CH", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-O CH2-O CH2-R CH=CH CH=CH", "C-F C-F C-F C-O CH2-O CH2-R", "C-CL C-CL C-CL C-O CH2-O CH2-R", "CH2-CL CH2-O CH2-O CH2-R", nullptr, nullptr},
    {"CH3-S O-R O-S O=S O=S", "CH2-CH3 CH2-S O-R O-S O=S O=S", "CH2-CH3 CH2-S O-R O-S O=S O=S", "CH-CH3 CH-CH3 CH-S O-R O-S O=S O=S", "C-CH3 C-CH3 C-CH3 C-S O-R O-S O=S O=S", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-S O-R O-S O=S O=S", "C-CH C-S C=CH CH-CH CH-CH CH=CH CH=CH O-R O-S O=S O=S", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-S CH=CH CH=CH O-R O-S O=S O=S", "C-F C-F C-F C-S O-R O-S O=S O=S", "C-CL C-CL C-CL C-S O-R O-S O=S O=S", "CH2-CL CH2-S O-R O-S O=S O=S", "CH3-N CH3-N N-S O-R O-S O=S O=S", "CH2-CH3 CH2-CH3 CH2-N CH2-N N-S O-R O-S O=S O=S"},
    {"CH3-O O-S O=S O=S R-S", "CH2-CH3 CH2-O O-S O=S O=S R-S", "CH2-CH3 CH2-O O-S O=S O=S R-S", "CH-CH3 CH-CH3 CH-O O-S O=S O=S R-S", "C-CH3 C-CH3 C-CH3 C-O O-S O=S O=S R-S", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-O O-S O=S O=S R-S", "C-CH C-O C=CH CH-CH CH-CH CH=CH CH=CH O-S O=S O=S R-S", "C-CH C-CH2 C=CH CH-CH CH-CH CH2-O CH=CH CH=CH O-S O=S O=S R-S", "C-F C-F C-F C-O O-S O=S O=S R-S", "C-CL C-CL C-CL C-O O-S O=S O=S R-S", "CH2-CL CH2-O O-S O=S O=S R-S", nullptr, nullptr},
};
// Whole groups: name, written from the attachment, written towards it, the group (RDKit).
const TGroupUnit Groups[] = {
    {"nitro", "NO2", "O2N", "N(+)-O(-) N(+)-R N(+)=O"},
    {"nitrile", "CN", "NC", "C#N C-R"},
    {"carboxyl", "COOH", "HOOC", "C-OH C-R C=O"},
    {"carboxyl, CO2H", "CO2H", "HO2C", "C-OH C-R C=O"},
    {"formyl", "CHO", "OHC", "CH-R CH=O"},
    {"hydroxyl", "OH", "HO", "OH-R"},
    {"amino", "NH2", "H2N", "NH2-R"},
    {"sulfanyl", "SH", "HS", "R-SH"},
    {"sulfo", "SO3H", "HO3S", "O=S O=S OH-S R-S"},
    {"carbamoyl", "CONH2", "H2NOC", "C-NH2 C-R C=O"},
    {"sulfamoyl", "SO2NH2", "H2NO2S", "NH2-S O=S O=S R-S"},
    {"chlorosulfonyl", "SO2Cl", "ClO2S", "CL-S O=S O=S R-S"},
    {"fluorosulfonyl", "SO2F", "FO2S", "F-S O=S O=S R-S"},
    {"chlorocarbonyl", "COCl", "ClOC", "C-CL C-R C=O"},
    {"phosphono", "PO3H2", "H2O3P", "O=P OH-P OH-P P-R"},
    {"hydroxymethyl", "CH2OH", "HOH2C", "CH2-OH CH2-R"},
    {"aminomethyl", "CH2NH2", "H2NCH2", "CH2-NH2 CH2-R"},
    {"trifluoromethoxy", "OCF3", "F3CO", "C-F C-F C-F C-O O-R"},
    {"trifluoromethylthio", "SCF3", "F3CS", "C-F C-F C-F C-S R-S"},
    {"triflyl", "SO2CF3", "F3CSO2", "C-F C-F C-F C-S O=S O=S R-S"},
    {"triflate", "OSO2CF3", "F3CO2SO", "C-F C-F C-F C-S O-R O-S O=S O=S"},
    {"triflate, Tf", "OTf", "TfO", "C-F C-F C-F C-S O-R O-S O=S O=S"},
    {"acetoxy", "OAc", "AcO", "C-CH3 C-O C=O O-R"},
    {"acetamido", "NHAc", "AcHN", "C-CH3 C-NH C=O NH-R"},
    {"Boc", "Boc", "Boc", "C-CH3 C-CH3 C-CH3 C-O C-O C-R C=O"},
    {"Boc-amino", "NHBoc", "BocHN", "C-CH3 C-CH3 C-CH3 C-NH C-O C-O C=O NH-R"},
    {"cyanomethyl", "CH2CN", "NCCH2", "C#N C-CH2 CH2-R"},
    {"2-cyanoethyl", "CH2CH2CN", "NCCH2CH2", "C#N C-CH2 CH2-CH2 CH2-R"},
    {"2-chloroethyl", "CH2CH2Cl", "ClCH2CH2", "CH2-CH2 CH2-CL CH2-R"},
    {"bromomethyl", "CH2Br", "BrCH2", "BR-CH2 CH2-R"},
    {"ethynyl", "CCH", "HCC", "C#CH C-R"},
    {"dimethylcarbamoyl", "CONMe2", "Me2NCO", "C-N C-R C=O CH3-N CH3-N"},
    {"diethylcarbamoyl", "CONEt2", "Et2NCO", "C-N C-R C=O CH2-CH3 CH2-CH3 CH2-N CH2-N"},
    {"dimethylcarbamoyl, OC", "CONMe2", "Me2NOC", "C-N C-R C=O CH3-N CH3-N"},
    {"diethylcarbamoyl, OC", "CONEt2", "Et2NOC", "C-N C-R C=O CH2-CH3 CH2-CH3 CH2-N CH2-N"},
    {"dimethylsulfamoyl", "SO2NMe2", "Me2NSO2", "CH3-N CH3-N N-S O=S O=S R-S"},
    {"dimethylsulfamoyl, O2S", "SO2NMe2", "Me2NO2S", "CH3-N CH3-N N-S O=S O=S R-S"},
    {"trifluoroacetyl", "COCF3", "F3CCO", "C-C C-F C-F C-F C-R C=O"},
    {"trichloroacetyl", "COCCl3", "Cl3COC", "C-C C-CL C-CL C-CL C-R C=O"},
    {"ethylsulfonyl", "S(O)2Et", "EtS(O)2", "CH2-CH3 CH2-S O=S O=S R-S"},
    {"methylcarbamoyl", "CONHMe", "MeNHCO", "C-NH C-R C=O CH3-NH"},
    {"methylsulfinyl", "SOMe", "MeSO", "CH3-S O=S R-S"},
    {"phenylseleninyl", "Se(O)Ph", "PhSeO", "C-CH C-SE C=CH CH-CH CH-CH CH=CH CH=CH O=SE R-SE"},
    {"diethoxyphosphoryl", "P(O)(OEt)2", "(EtO)2P(O)", "CH2-CH3 CH2-CH3 CH2-O CH2-O O-P O-P O=P P-R"},
    {"dimethoxyphosphoryl", "P(O)(OMe)2", "(MeO)2P(O)", "CH3-O CH3-O O-P O-P O=P P-R"},
    {"tributylstannyl", "SnBu3", "Bu3Sn", "CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH3 CH2-CH3 CH2-CH3 CH2-SN CH2-SN CH2-SN R-SN"},
    {"tripropylsilyl", "SiPr3", "Pr3Si", "CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH3 CH2-CH3 CH2-CH3 CH2-SI CH2-SI CH2-SI R-SI"},
    {"sec-butoxy", "OsBu", "sBuO", "CH-CH2 CH-CH3 CH-O CH2-CH3 O-R"},
    {"n-butylthio", "SnBu", "nBuS", "CH2-CH2 CH2-CH2 CH2-CH3 CH2-S R-S"},
    {"mesyl", "Ms", "Ms", "CH3-S O=S O=S R-S"},
    {"tosyloxy", "OTs", "TsO", "C-CH C-CH C-CH3 C-S C=CH C=CH CH-CH CH=CH O-R O-S O=S O=S"},
    {"trimethylsilyl", "TMS", "TMS", "CH3-SI CH3-SI CH3-SI R-SI"},
    {"phenyl", "C6H5", "C6H5", "C-CH C-R C=CH CH-CH CH-CH CH=CH CH=CH"},
    {"cyclohexyl", "C6H11", "C6H11", "CH-CH2 CH-CH2 CH-R CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH2"},
    {"pentyl", "C5H11", "C5H11", "CH2-CH2 CH2-CH2 CH2-CH2 CH2-CH3 CH2-R"},
    {"isopropyl written out", "CH(CH3)2", "(CH3)2CH", "CH-CH3 CH-CH3 CH-R"},
    {"tert-butyl written out", "C(CH3)3", "(CH3)3C", "C-CH3 C-CH3 C-CH3 C-R"},
    {"chlorosulfonyl, ClSO2", "SO2Cl", "ClSO2", "CL-S O=S O=S R-S"},
    {"carbamoyl, NH2CO", "CONH2", "NH2CO", "C-NH2 C-R C=O"},
    {"azide", "N3", "N3", "N#N N-R N=N"}, // the charge-free azide the key is made from
};

// Rows the reader answers that the grammar reads as another group (described).
std::vector<std::string> GrammarOracleDisagrees;
// Labels of the composed table the reader answers as their group (RDKit) that the grammar
// misreads: a phosphate written towards its atom after an ester ("(MeO)(O)PO"), an S written
// last after a CF2 ("CF2OS"), a perfluoro link's count before a compound rule ("(CF2)2MeN"),
// before an S ("(CF2)2S").
constexpr std::string_view GrammarMisreads[] = {
    "FSO3OCH2CH2O(CF2)2MeN",         "EtOSO3(CF2)2SCH2CH=N",
    "CD3CD2OC(O)OOC(O)O(MeO)(O)PO",  "Me2NCH2C(=NH)NHC(O)O(MeO)(O)PO",
    "MeO2CNHCF2CF2OS",               "C6D5CH2CH2O(MeO)(O)PO",
    "CF3CO2(MeO)(O)PO",              "EtOSO3NHCONHOC(O)O(MeO)(O)PO",
    "TolSO3(MeO)(O)PO",
};

struct TGeneratedRow {
  std::string What, Label;
  TLabelSide Side;
  std::string Bonds;
  bool MustRead; // written as chemists write it on that side
};

std::vector<TGeneratedRow> GeneratedRows() {
  std::vector<TGeneratedRow> rows;
  auto add = [&](const std::string& What, const std::string& Right, const std::string& Left,
                 const std::string& Bonds) {
    rows.push_back({What + ", right", Right, TLabelSide::Right, Bonds, true});
    rows.push_back({What + ", right-written drawn left", Right, TLabelSide::Unknown, Bonds, false});
    rows.push_back({What + ", left", Left, TLabelSide::Unknown, Bonds, true});
    rows.push_back({What + ", left-written drawn right", Left, TLabelSide::Right, Bonds, false});
  };
  for (size_t l = 0; l < std::size(Linkers); ++l)
    for (size_t t = 0; t < std::size(Terminals); ++t)
      if (const char* bonds = Joined[l][t])
        add(std::string(Linkers[l].Name) + " " + Terminals[t].Name,
            std::string(Linkers[l].Right) + Terminals[t].Right,
            std::string(Terminals[t].Left) + Linkers[l].Left, bonds);
  for (const TGroupUnit& g : Groups) add(g.Name, g.Right, g.Left, g.Bonds);
  return rows;
}

// Rows of the generated table refused today per side: 5 of 518 drawn right (none of them
// written as drawn there), 2 of 518 drawn elsewhere (both written towards their atom). The
// share may fall, never rise.
constexpr size_t RefusedGeneratedRightAtMost = 5, RefusedGeneratedLeftAtMost = 2;

int64_t GeneratedMostSpent = 0;
std::string GeneratedCostliest;
// Each row's answer: its bonds, or "refused".
std::vector<std::string> ReadRows(const std::vector<TGeneratedRow>& Rows) {
  std::vector<std::string> r;
  for (const TGeneratedRow& row : Rows) {
    try {
      const auto m =
          TFromTextMolecule::Create(plat::Utf8ToUtf16(row.Label), true, row.Side, TCallBudget());
      r.push_back(CanonicalBonds(*m));
      if (!GrammarReadsTheAnswer(plat::Utf8ToUtf16(row.Label), row.Side, *m))
        GrammarOracleDisagrees.push_back(row.Label);
    } catch (const EFail&) {
      r.push_back("refused");
    }
    if (LastLabelWork().Spent > GeneratedMostSpent)
      GeneratedMostSpent = LastLabelWork().Spent, GeneratedCostliest = row.Label;
  }
  return r;
}

TEST_F(ShippedExpandRules, GeneratedLabelsReadAsTheirGroupsOrAreRefused) {
  const std::vector<TGeneratedRow> rows = GeneratedRows();
  ASSERT_GT(rows.size(), 400u);
  GrammarOracleDisagrees.clear();
  const std::vector<std::string> answers = ReadRows(rows);
  // Where the grammar reads a row the reader answers, it reads the same group.
  for (const std::string& label : GrammarOracleDisagrees) ADD_FAILURE() << label << ": the grammar reads another group";
  int read = 0, mustRead = 0;
  // Per side (drawn right, elsewhere): rows, refused, read as another group; and of the rows
  // written as chemists write them on that side, how many and how many refused.
  std::map<std::string, std::array<size_t, 5>> figures;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].What + ": " + rows[i].Label);
    std::array<size_t, 5>& f = figures[rows[i].Side == TLabelSide::Right ? "right" : "left"];
    ++f[0];
    f[3] += rows[i].MustRead;
    if (answers[i] != "refused") {
      EXPECT_EQ(answers[i], rows[i].Bonds);
      f[2] += answers[i] != rows[i].Bonds;
      ++read;
    } else {
      ++f[1];
      f[4] += rows[i].MustRead;
    }
    // "F3CHN": the H is read as the carbon's, and CHF3 bonds no way.
    const bool hOfCarbon = rows[i].Label == "F3CHN" || rows[i].Label == "Cl3CHN";
    if (rows[i].MustRead && !hOfCarbon) {
      ++mustRead;
      EXPECT_NE(answers[i], "refused");
    }
  }
  EXPECT_GE(read, mustRead);
  for (const auto& [side, f] : figures)
    std::printf("generated labels drawn %s: %zu rows, %zu read as their group, %zu refused (%.1f%%), "
                "%zu another group; as drawn %zu of %zu refused\n",
                side.c_str(), f[0], f[0] - f[1] - f[2], f[1], 100.0 * double(f[1]) / double(f[0]),
                f[2], f[4], f[3]);
  EXPECT_LE(figures["right"][1], RefusedGeneratedRightAtMost);
  EXPECT_LE(figures["left"][1], RefusedGeneratedLeftAtMost);
  std::printf("generated labels: the costliest %lld steps (%s)\n",
              static_cast<long long>(GeneratedMostSpent), GeneratedCostliest.c_str());

  // The readings weighed in other orders: the same answers.
  for (const TReadingOrderHook order :
       {TReadingOrderHook([](std::vector<std::u16string>& T) { std::reverse(T.begin(), T.end()); }),
        TReadingOrderHook([](std::vector<std::u16string>& T) {
          if (T.size() > 1) std::rotate(T.begin(), T.begin() + 1, T.end());
        })}) {
    ReadingOrderHook = order;
    EXPECT_EQ(ReadRows(rows), answers);
  }
  ReadingOrderHook = nullptr;
}

} // namespace

namespace {

// A label is read once while the rules are loaded: its answer, or the reader's own refusal,
// is given again (the answer as a copy of its own), and pays what its reading cost, so that a
// file's budget is the same whatever was read before. A refusal because the file's budget ended
// is not the text's: the label is read again next time.
TEST_F(ShippedExpandRules, ALabelIsReadOnce) {
  TWorkBudget first;
  auto read = TFromTextMolecule::Create(u"SO2Me", true, TLabelSide::Unknown, first);
  EXPECT_FALSE(LastLabelWork().Remembered);
  read->SetBond(1, 2, bcSingle, true); // the caller's copy is its own
  TWorkBudget second;
  EXPECT_EQ(CanonicalBonds(*TFromTextMolecule::Create(u"SO2Me", true, TLabelSide::Unknown, second)),
            "CH3-S O=S O=S R-S");
  EXPECT_TRUE(LastLabelWork().Remembered);
  EXPECT_EQ(LastLabelWork().Steps, 0u);
  EXPECT_EQ(second.Used(), first.Used()) << "a remembered label pays what its reading cost";

  EXPECT_THROW(TFromTextMolecule::Create(u"Xx", true, TLabelSide::Unknown, TCallBudget()), EFail);
  EXPECT_FALSE(LastLabelWork().Remembered);
  EXPECT_THROW(TFromTextMolecule::Create(u"Xx", true, TLabelSide::Unknown, TCallBudget()), EFail);
  EXPECT_TRUE(LastLabelWork().Remembered);

  TWorkBudget cut(1);
  EXPECT_THROW(TFromTextMolecule::Create(u"SO2Et", true, TLabelSide::Unknown, cut), EFail);
  EXPECT_TRUE(LastLabelWork().OverBudget);
  EXPECT_FALSE(LastLabelWork().Remembered);
  EXPECT_EQ(Formula(*TFromTextMolecule::Create(u"SO2Et", true, TLabelSide::Unknown, TCallBudget())),
            "C2H5O2S");
  EXPECT_FALSE(LastLabelWork().Remembered) << "a refusal for the file's budget was remembered";
  EXPECT_FALSE(LastLabelWork().OverBudget);
  // Remembered, a label the file's budget cannot pay for is refused as the budget's, as it is
  // when read afresh.
  TWorkBudget little(1);
  EXPECT_THROW(TFromTextMolecule::Create(u"SO2Et", true, TLabelSide::Unknown, little), EFail);
  EXPECT_TRUE(LastLabelWork().Remembered);
  EXPECT_TRUE(LastLabelWork().OverBudget);
  EXPECT_EQ(little.EndedIn(), TWorkKind::Labels);
}

} // namespace

namespace {

// Texts of label characters in any order: each reads or is refused, by the reader's own
// refusal and nothing else.
TEST_F(ShippedExpandRules, AnyTextReadsOrIsRefused) {
  static constexpr char16_t Alphabet[] = u"CHNOSPFClBrIMeEtPhBuiPrtOAcTs()[]{}=%*-+~0123456789'\" ";
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  int read = 0;
  for (int i = 0; i < 600; ++i) {
    std::u16string label;
    for (uint32_t n = 1 + next() % 14; n > 0; --n)
      label += Alphabet[next() % (std::size(Alphabet) - 1)];
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    for (TLabelSide side : {TLabelSide::Unknown, TLabelSide::Right}) {
      try {
        const auto m = TFromTextMolecule::Create(label, true, side, TCallBudget());
        EXPECT_EQ(m->GetName(m->AtomsCount()), u"R ");
        ++read;
      } catch (const EFail&) {
      }
    }
  }
  EXPECT_GT(read, 0);
}

} // namespace

namespace {

// Each unit alone and labels composed at random from units of known structure
// (molecule/testdata/composed_labels.py, with a fixed seed; the script reads any number with a
// new seed through TBX_COMPOSED_LABELS): each written from its atom and towards it, drawn to
// the right and elsewhere, reads as the group RDKit gives for the composed structure or is
// refused, never as another group. A text written from the end the drawing does not read it
// from ("NCO", a cyanate written towards its atom, drawn to its right) may also read as the one
// group it spells from the drawn side's end, given in a last column where the units spell
// exactly one.
const char ComposedLabelsTable[] =
#include "molecule/testdata/composed_labels.inc"
    ;

// Rows of the committed table (each unit alone, then 750 composed labels, 4,132 rows) refused
// today (604, 14.6%: 321 drawn right, 283 elsewhere): the share may fall, never rise. Of the
// rows written as they are drawn (from their atom drawn right, towards it drawn left) with a
// group to read, 56 of 984 are refused drawn right (5.7%) and 83 of 985 drawn left (8.4%). 105
// of the refused rows write a C6H4 or C6H3 whose places no position states, which the table's
// structures take as para or 3,5 and the reader no longer guesses (it was 499: 29 and 56).
// When 574 were refused (the grammar a stage of the reader), by class of units: the first units 68
// of 1,512 rows refused; amidines and guanidines 17 of 456, O or S before a metal's symbol 68
// of 124, deuterated 38 of 280, perfluoro counts 27 of 322, turned-round sulfonates 27 of 336,
// texts written towards their atom 15 of 160, mesityl and trifluoroacetyl 2 of 72, oniums 0 of
// 52, other groups 1 of 92, several classes 165 of 580; heteroaryl and saturated ring formulas
// (52 and 94 rows) are refused by design. A text written towards its atom whose first atom
// bonds on, drawn to the right ("NCCH2", "OCN", "SCNCH2S"), is read as written, never turned
// round.
constexpr size_t RefusedComposedRowsAtMost = 585;
constexpr size_t RefusedAsDrawnRightAtMost = 50, RefusedAsDrawnLeftAtMost = 76;
// The tokens the reader cuts for one row per token of its text, every stage together, the rules
// engine's cuts too: the label is cut once and its readings handed on as tokens; what is cut
// again is a rule's text ending inside a token ("NMe3+": "Me" of "Me3", then the "3"), 5/3 a
// token at most, 1.02 a row on average (42.5 and 7.4 while readings were handed on as text).
// It may fall, never rise.
constexpr double TokensCutPerTokenAtMost = 1.67;

// The group of a row whose text means several groups or none (a heteroaryl formula that names
// no ring position, an element symbol after O that names no group): no answer is its group.
const std::string OnlyRefusedGroup = "-";

// The rows of a table read (label, side, written "from" or "towards" its atom or "both",
// group and, where there is one, the group read from the drawn side's end), and each row read
// as another group, described. As drawn: the rows whose text is written as chemists draw it
// on their side (from its atom drawn right, towards it drawn left) with a group to read.
struct TComposedRows {
  size_t Rows = 0, Refused = 0, DrawnSide = 0;
  // The most steps one row cost, and its label.
  int64_t MostSpent = 0;
  std::string Costliest;
  // The most tokens the reader cut for one row per token of its text, and its label.
  double MostCutPerToken = 0;
  std::string MostCut;
  std::map<std::string, size_t> RefusedBySide, AsDrawn, RefusedAsDrawn;
  std::vector<std::string> Wrong;
};

// The tokens the last label read cut (every stage together) per token of its text as written.
double TokensCutPerToken(std::u16string_view Label) {
  const uint64_t cut = LastLabelWork().Tokens;
  TLabelTokens t;
  const size_t own = LexLabel(Label, t) && !t.empty() ? t.size() : std::max<size_t>(Label.size(), 1);
  return double(cut) / double(own);
}

TComposedRows ReadComposedRows(const std::string& Table) {
  TComposedRows r;
  for (size_t p = 0; p < Table.size();) {
    size_t e = Table.find('\n', p);
    if (e == std::string::npos) e = Table.size();
    const std::string line = Table.substr(p, e - p);
    p = e + 1;
    std::vector<std::string> fields;
    for (size_t b = 0; b <= line.size();) {
      const size_t t = std::min(line.find('\t', b), line.size());
      fields.push_back(line.substr(b, t - b));
      b = t + 1;
    }
    if (fields.size() < 4 || fields.size() > 5) continue;
    const std::string &label = fields[0], &side = fields[1], &written = fields[2],
                      &group = fields[3];
    const std::string drawnSideGroup = fields.size() == 5 ? fields[4] : "";
    ++r.Rows;
    const bool asDrawn = group != OnlyRefusedGroup &&
                         (written == "both" || (side == "right") == (written == "from"));
    if (asDrawn) ++r.AsDrawn[side];
    std::string answer;
    auto cost = [&] {
      if (LastLabelWork().Spent > r.MostSpent)
        r.MostSpent = LastLabelWork().Spent, r.Costliest = label;
      // Listed for whoever hands the readings on as tokens.
      const double cut = TokensCutPerToken(plat::Utf8ToUtf16(label));
      if (std::getenv("TBX_COMPOSED_CUT"))
        std::printf("cut\t%.2f\t%s\t%s\n", cut, label.c_str(), side.c_str());
      if (cut > r.MostCutPerToken) r.MostCutPerToken = cut, r.MostCut = label + " " + side;
    };
    try {
      const auto m = TFromTextMolecule::Create(
          plat::Utf8ToUtf16(label), true, side == "right" ? TLabelSide::Right : TLabelSide::Unknown,
          TCallBudget());
      answer = CanonicalBonds(*m);
      cost();
      // Listed for whoever checks that a change of the reader answers every row as before.
      if (std::getenv("TBX_COMPOSED_ANSWERS"))
        std::printf("answer\t%s\t%s\t%s\n", label.c_str(), side.c_str(), answer.c_str());
      if (!GrammarReadsTheAnswer(plat::Utf8ToUtf16(label),
                                 side == "right" ? TLabelSide::Right : TLabelSide::Unknown, *m) &&
          std::find(std::begin(GrammarMisreads), std::end(GrammarMisreads), label) ==
              std::end(GrammarMisreads))
        GrammarOracleDisagrees.push_back(label + " " + side);
    } catch (const EFail&) {
      cost();
      // Listed for whoever looks for the texts a reader change refuses.
      if (std::getenv("TBX_COMPOSED_REFUSED"))
        std::printf("refused\t%s\t%s\n", label.c_str(), side.c_str());
      ++r.Refused;
      ++r.RefusedBySide[side];
      if (asDrawn) ++r.RefusedAsDrawn[side];
      continue;
    }
    if (answer == group) continue;
    if (!drawnSideGroup.empty() && answer == drawnSideGroup) {
      ++r.DrawnSide;
      continue;
    }
    r.Wrong.push_back(label + " drawn " + side + ": read " + answer +
                      (group == OnlyRefusedGroup ? ", only a refusal is right"
                                                 : ", the group is " + group) +
                      (drawnSideGroup.empty() ? "" : ", from the drawn side's end ") +
                      drawnSideGroup);
  }
  return r;
}

TEST_F(ShippedExpandRules, ComposedLabelsReadAsTheirGroupsOrAreRefused) {
  std::string table = ComposedLabelsTable;
  if (const char* file = std::getenv("TBX_COMPOSED_LABELS")) {
    std::ifstream f(file, std::ios::binary);
    ASSERT_TRUE(f) << file;
    table.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  GrammarOracleDisagrees.clear();
  TComposedRows r = ReadComposedRows(table);
  // Where the grammar reads a row the reader answers, it reads the same group.
  for (const std::string& row : GrammarOracleDisagrees) ADD_FAILURE() << row << ": the grammar reads another group";
  for (size_t k = 0; k < r.Wrong.size() && k < 400; ++k) ADD_FAILURE() << r.Wrong[k];
  EXPECT_GT(r.Rows, 0u);
  EXPECT_EQ(r.Wrong.size(), 0u);
  if (!std::getenv("TBX_COMPOSED_LABELS")) {
    EXPECT_LE(r.Refused, RefusedComposedRowsAtMost);
    EXPECT_LE(r.RefusedAsDrawn["right"], RefusedAsDrawnRightAtMost);
    EXPECT_LE(r.RefusedAsDrawn["left"], RefusedAsDrawnLeftAtMost);
    EXPECT_LE(r.MostCutPerToken, TokensCutPerTokenAtMost) << r.MostCut;
  }
  std::printf("composed labels: %zu rows, %zu read as their group (%zu of them as the group read "
              "from the drawn side's end), %zu refused (%.1f%%: %zu drawn right, %zu elsewhere), "
              "%zu another group; the costliest row %lld steps (%s); as drawn: right %zu of %zu "
              "refused, left %zu of %zu refused; at most %.1f tokens cut per token (%s)\n",
              r.Rows, r.Rows - r.Refused - r.Wrong.size(), r.DrawnSide, r.Refused,
              r.Rows ? 100.0 * double(r.Refused) / double(r.Rows) : 0.0, r.RefusedBySide["right"],
              r.RefusedBySide["left"], r.Wrong.size(), static_cast<long long>(r.MostSpent),
              r.Costliest.c_str(), r.RefusedAsDrawn["right"], r.AsDrawn["right"],
              r.RefusedAsDrawn["left"], r.AsDrawn["left"], r.MostCutPerToken, r.MostCut.c_str());
}

// The cyanate written towards its atom ("NCO") drawn to the right is read from its N: the
// isocyanate, right only where the table gives it as the group read from the drawn side's
// end; the group composed alone, or any other, is another group. Drawn elsewhere the two ends
// differ and it is refused.
TEST_F(ShippedExpandRules, ComposedRowsReadFromTheDrawnSidesEnd) {
  const std::string cyanate = "C#N C-O O-R", isocyanate = "C=N C=O N-R", ester = "C-O C-R C=O";
  struct TCase {
    std::string Row;
    size_t DrawnSide, Refused, Wrong;
  } const cases[] = {
      {"NCO\tright\ttowards\t" + cyanate + "\t" + isocyanate + "\n", 1, 0, 0},
      {"NCO\tright\ttowards\t" + cyanate + "\n", 0, 0, 1},
      {"NCO\tright\ttowards\t" + cyanate + "\t" + ester + "\n", 0, 0, 1},
      {"NCO\tleft\ttowards\t" + cyanate + "\t" + isocyanate + "\n", 0, 1, 0},
      {"OCN\tright\tfrom\t" + cyanate + "\t" + isocyanate + "\n", 0, 0, 0},
      // A thienyl formula names no ring position: refused, and any group it is read as is
      // another group.
      {"C4H3S\tright\tfrom\t-\n", 0, 1, 0},
      {"OMe\tright\tfrom\t-\n", 0, 0, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row);
    const TComposedRows r = ReadComposedRows(c.Row);
    EXPECT_EQ(r.Rows, 1u);
    EXPECT_EQ(r.DrawnSide, c.DrawnSide);
    EXPECT_EQ(r.Refused, c.Refused);
    EXPECT_EQ(r.Wrong.size(), c.Wrong);
  }
}

} // namespace

namespace {

// Labels a new user writes: from their far end, drawn on their left or below, with units the
// rules do not hold, rule texts followed by counts, oxides written with counts. Each reads
// as its group (RDKit) or is refused, never as another group; nullptr: no group, refused.
TEST_F(ShippedExpandRules, NewUsersLabelsReadAsTheirGroupsOrAreRefused) {
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  struct TCase {
    std::u16string_view Label;
    TLabelSide Side;
    const char* Bonds;
  };
  const TCase cases[] = {
      {u"MeC(S)", TLabelSide::Unknown, "C-CH3 C-R C=S"},
      {u"H2NC(S)", TLabelSide::Unknown, "C-NH2 C-R C=S"},
      {u"PhC(S)", TLabelSide::Unknown, "C-C C-CH C-R C=CH C=S CH-CH CH-CH CH=CH CH=CH"},
      {u"MeOC(S)", TLabelSide::Unknown, "C-O C-R C=S CH3-O"},
      {u"MeSC(S)", TLabelSide::Unknown, "C-R C-S C=S CH3-S"},
      {u"PhNHC(S)", TLabelSide::Unknown, "C-CH C-NH C-NH C-R C=CH C=S CH-CH CH-CH CH=CH CH=CH"},
      {u"H2NC(S)NH", TLabelSide::Unknown, "C-NH C-NH2 C=S NH-R"},
      {u"HOEt2C", TLabelSide::Unknown, "C-CH2 C-CH2 C-OH C-R CH2-CH3 CH2-CH3"},
      {u"EtOEt2Si", TLabelSide::Unknown, "CH2-CH3 CH2-CH3 CH2-CH3 CH2-O CH2-SI CH2-SI O-SI R-SI"},
      {u"tBuOMe2Si", TLabelSide::Unknown, "C-CH3 C-CH3 C-CH3 C-O CH3-SI CH3-SI O-SI R-SI"},
      {u"MeSMe2C", TLabelSide::Unknown, "C-CH3 C-CH3 C-R C-S CH3-S"},
      {u"AcOMe2C", TLabelSide::Unknown, "C-CH3 C-CH3 C-CH3 C-O C-O C-R C=O"},
      {u"H2NMe2C", TLabelSide::Unknown, "C-CH3 C-CH3 C-NH2 C-R"},
      {u"ClO3", TLabelSide::Unknown, "CL-R CL=O CL=O CL=O"},
      {u"IO2", TLabelSide::Unknown, "I-R I=O I=O"},
      {u"IO3", TLabelSide::Unknown, "I-R I=O I=O I=O"},
      {u"BrO2", TLabelSide::Unknown, "BR-R BR=O BR=O"},
      {u"O3SMe", TLabelSide::Right, "CH3-S O-R O-S O=S O=S"},
      {u"O2SMe", TLabelSide::Right, "CH3-S O=S O=S R-S"},
      {u"O3Me", TLabelSide::Right, nullptr},
      {u"-O3S", TLabelSide::Right, "O(-)-S O=S O=S R-S"},
      {u"OSN", TLabelSide::Unknown, "N-R N=S O=S"},
      {u"H2NOCHN", TLabelSide::Unknown, "C-NH C-NH2 C=O NH-R"},
      {u"(HO)2(O)PO", TLabelSide::Unknown, "O-P O-R O=P OH-P OH-P"},
      {u"PhN=N", TLabelSide::Unknown, "C-CH C-N C=CH CH-CH CH-CH CH=CH CH=CH N-R N=N"},
      {u"MeO2CCH=CH", TLabelSide::Unknown, "C-CH C-O C=O CH-R CH3-O CH=CH"},
      {u"MeC(O)N(Me)", TLabelSide::Unknown, "C-CH3 C-N C=O CH3-N N-R"},
      {u"BnO", TLabelSide::Right, "C-CH C-CH2 C=CH CH-CH CH-CH CH2-O CH=CH CH=CH O-R"},
      {u"tBuO2C", TLabelSide::Right, "C-CH3 C-CH3 C-CH3 C-O C-O C-R C=O"},
      {u"Me3SiO", TLabelSide::Right, "CH3-SI CH3-SI CH3-SI O-R O-SI"},
      {u"PivO", TLabelSide::Right, "C-C C-CH3 C-CH3 C-CH3 C-O C=O O-R"},
      {u"FH2C", TLabelSide::Unknown, "CH2-F CH2-R"},
      {u"PhCH(OH)", TLabelSide::Unknown, "C-CH C-CH C=CH CH-CH CH-CH CH-OH CH-R CH=CH CH=CH"},
      {u"Me3CN=N", TLabelSide::Unknown, "C-CH3 C-CH3 C-CH3 C-N N-R N=N"},
      {u"ClHg", TLabelSide::Unknown, "CL-HG HG-R"},
      {u"Me3SiF2C", TLabelSide::Unknown, "C-F C-F C-R C-SI CH3-SI CH3-SI CH3-SI"},
      // Written from the far end but drawn on the right: read from the left end they would
      // make cumulated bonds no chemist writes without prefixes (N=C=C=O, C=C=S, N=C(=O)) or
      // a silicon double bond. Written with prefixes, cumulated bonds are read as written.
      {u"NCCO", TLabelSide::Right, "C#N C-C C-R C=O"},
      {u"NCC(O)", TLabelSide::Right, "C#N C-C C-R C=O"},
      {u"NCC(S)", TLabelSide::Right, "C#N C-C C-R C=S"},
      {u"OCNMe2CS", TLabelSide::Right, "C-CH3 C-CH3 C-N C-S C=N C=O R-S"},
      {u"SCNMe2SiS", TLabelSide::Right, "C=N C=S CH3-SI CH3-SI N-SI R-S S-SI"},
      {u"CH=C=CH2", TLabelSide::Right, "C=CH C=CH2 CH-R"},
      {u"NCMeNC(O)", TLabelSide::Right, "C#N C-N C-N C-R C=O CH3-N"},
      {u"NCOMeNC(O)", TLabelSide::Right, "C#N C-N C-O C-R C=O CH3-N N-O"},
      {u"NCMeCHS", TLabelSide::Right, "C#N C-CH CH-CH3 CH-S R-S"},
      // Written from the far end, an O between a carbon and the unit before it may be its
      // carbonyl ("ClOC", "HOOC") as well as the O after it: where the two spell different
      // groups (a peroxide or not, an ester turned round) the label is refused, on either side.
      {u"ClOCOOCH2CH2", TLabelSide::Right, nullptr},
      {u"ClOCOOCH2CH2", TLabelSide::Unknown, nullptr},
      {u"HOOCOOSO2", TLabelSide::Right, nullptr},
      {u"HOOCOOSO2", TLabelSide::Unknown, nullptr},
      // An ester written from its alkoxy: the O after the carbon is its carbonyl.
      {u"MeOCOCH2", TLabelSide::Unknown, "C-CH2 C-O C=O CH2-R CH3-O"}, // *CC(=O)OC
      // The plain units of a rule's text that read two ways refuse it too ("COMe" read across
      // the count of "Me2C", its plain units ClC(O)OCMe2- or ClOC(O)CMe2-).
      {u"ClOCOMe2C", TLabelSide::Unknown, nullptr},
      {u"PhOCOCH2", TLabelSide::Unknown, // *CC(=O)Oc1ccccc1
       "C-CH C-CH2 C-O C-O C=CH C=O CH-CH CH-CH CH2-R CH=CH CH=CH"},
      // Where they agree, or the carbon has nothing after it to take, the group is read.
      {u"HOOCCH2", TLabelSide::Unknown, "C-CH2 C-OH C=O CH2-R"},
      {u"ClOCCH2", TLabelSide::Unknown, "C-CH2 C-CL C=O CH2-R"},
      {u"MeOOCCH2", TLabelSide::Unknown, "C-CH2 C-O C=O CH2-R CH3-O"},
      {u"CH2OCOOMe", TLabelSide::Right, "C-O C-O C=O CH2-O CH2-R CH3-O"},
      {u"MeNHCOCONHCO", TLabelSide::Unknown, "C-C C-NH C-NH C-NH C-R C=O C=O C=O CH3-NH"},
  };
  int read = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label));
    std::unique_ptr<TFromTextMolecule> m;
    try {
      m = TFromTextMolecule::Create(c.Label, true, c.Side, TCallBudget());
    } catch (const EFail&) {
      continue;
    }
    ++read;
    EXPECT_NE(c.Bonds, nullptr) << CanonicalBonds(*m);
    if (c.Bonds) {
      EXPECT_EQ(CanonicalBonds(*m), c.Bonds);
    }
  }
  std::printf("new users' labels: %d of %zu read as their group, the others refused\n", read,
              std::size(cases));
}

// Counts chemists write on deuterium, tritium and perfluoro chains, and a "+" written before
// an onium or after one that ends in a group: each reads as its one group on either side
// (trideuteriomethyl CD3, pentadeuterioethyl C2D5 however written, pentafluoroethyl C2F5,
// perfluorohexyl C6F13, ammonio H3N+, trimethylammonio C3H9N+ with the charge on its N), every D, T
// and F on a carbon, the carbons in one chain. C6F5 stays the pentafluorophenyl ring.
TEST_F(ShippedExpandRules, CountedIsotopesPerfluoroChainsAndOniumsRead) {
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  struct TCase {
    std::u16string_view Label;
    const char* Formula;
    const char* Bonds;
  };
  const TCase cases[] = {
      {u"CD3", "CD3", "C-D C-D C-D C-R"},
      {u"D3C", "CD3", "C-D C-D C-D C-R"},
      {u"OCD3", "CD3O", "C-D C-D C-D C-O O-R"},
      {u"CD2CD3", "C2D5", "C-C C-D C-D C-D C-D C-D C-R"},
      {u"C2D5", "C2D5", "C-C C-D C-D C-D C-D C-D C-R"},
      {u"OC2D5", "C2D5O", "C-C C-D C-D C-D C-D C-D C-O O-R"},
      {u"C3D7", "C3D7", "C-C C-C C-D C-D C-D C-D C-D C-D C-D C-R"},
      {u"C2T5", "C2T5", "C-C C-R C-T C-T C-T C-T C-T"},
      {u"CT3", "CT3", "C-R C-T C-T C-T"},
      {u"+H3N", "H3N", "N(+)H3-R"},
      {u"+Me3N", "C3H9N", "CH3-N(+) CH3-N(+) CH3-N(+) N(+)-R"},
      {u"CH2NMe3+", "C4H11N", "CH2-N(+) CH2-R CH3-N(+) CH3-N(+) CH3-N(+)"},
      {u"CH2N(CH3)3+", "C4H11N", "CH2-N(+) CH2-R CH3-N(+) CH3-N(+) CH3-N(+)"},
      {u"CH2CH2NMe3+", "C5H13N", "CH2-CH2 CH2-N(+) CH2-R CH3-N(+) CH3-N(+) CH3-N(+)"},
      {u"ND3+", "D3N", "D-N(+) D-N(+) D-N(+) N(+)-R"}, // the sign on the N, not a D
      {u"C2F5", "C2F5", "C-C C-F C-F C-F C-F C-F C-R"},
      {u"F5C2", "C2F5", "C-C C-F C-F C-F C-F C-F C-R"},
      {u"C3F7", "C3F7", "C-C C-C C-F C-F C-F C-F C-F C-F C-F C-R"},
      {u"(CF2)2CF3", "C3F7", "C-C C-C C-F C-F C-F C-F C-F C-F C-F C-R"},
      {u"(CF2)5CF3", "C6F13",
       "C-C C-C C-C C-C C-C C-F C-F C-F C-F C-F C-F C-F C-F C-F C-F C-F C-F C-F C-R"},
      {u"C2Cl5", "C2Cl5", "C-C C-CL C-CL C-CL C-CL C-CL C-R"},
      {u"C6F5", "C6F5", "C-C C-C C-C C-F C-F C-F C-F C-F C-R C=C C=C C=C"},
  };
  for (const TCase& c : cases)
    for (const TLabelSide side : {TLabelSide::Unknown, TLabelSide::Right}) {
      SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) + (side == TLabelSide::Right ? " right" : " left"));
      std::unique_ptr<TFromTextMolecule> m;
      try {
        m = TFromTextMolecule::Create(c.Label, true, side, TCallBudget());
      } catch (const EFail&) {
        ADD_FAILURE() << "refused";
        continue;
      }
      EXPECT_EQ(Formula(*m), c.Formula);
      EXPECT_EQ(CanonicalBonds(*m), c.Bonds);
    }
}

// A deuterated link before a carbonyl, written towards its atom: "CD2" stays one carbon with its
// deuteriums whichever way the label is read, so every O and S stays where it is written (RDKit
// on the SMILES given); never an ester or thioacyl read with its heteroatom moved, never an
// N-O bond. Drawn on the right these texts cannot bond by their first atom and are turned too.
TEST_F(ShippedExpandRules, DeuteratedLinksKeepTheirPlaceWhenTurnedRound) {
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  const TLabelSide left = TLabelSide::Unknown, right = TLabelSide::Right;
  struct TCase {
    std::u16string_view Label;
    TLabelSide Side;
    const char* Bonds;
  };
  const TCase cases[] = {
      // *C(=O)C([2H])([2H])SC
      {u"MeSCD2CO", left, "C-C C-D C-D C-R C-S C=O CH3-S"},
      {u"MeSCD2CO", right, "C-C C-D C-D C-R C-S C=O CH3-S"},
      // *CC(=O)C([2H])([2H])OC
      {u"MeOCD2COCH2", left, "C-C C-CH2 C-D C-D C-O C=O CH2-R CH3-O"},
      {u"MeOCD2COCH2", right, "C-C C-CH2 C-D C-D C-O C=O CH2-R CH3-O"},
      // *C(=O)C([2H])([2H])C([2H])([2H])OS(=O)(=O)c1ccccc1
      {u"PhSO3CD2CD2CO", left,
       "C-C C-C C-CH C-D C-D C-D C-D C-O C-R C-S C=CH C=O CH-CH CH-CH CH=CH CH=CH O-S O=S O=S"},
      // *CC(=O)C([2H])([2H])SCCCC
      {u"PrCH2SCD2COCH2", left,
       "C-C C-CH2 C-D C-D C-S C=O CH2-CH2 CH2-CH2 CH2-CH3 CH2-R CH2-S"},
      // *NC(=O)C([2H])([2H])C([2H])([2H])SC([2H])([2H])[2H]
      {u"D3CSCD2CD2CONH", left, "C-C C-C C-D C-D C-D C-D C-D C-D C-D C-NH C-S C-S C=O NH-R"},
      // *NCNC(=O)C([2H])([2H])OS(=O)(=O)c1ccc(C)cc1
      {u"TsOCD2CONHCH2NH", left,
       "C-C C-CH C-CH C-CH3 C-D C-D C-NH C-O C-S C=CH C=CH C=O CH-CH CH2-NH CH2-NH CH=CH NH-R "
       "O-S O=S O=S"},
      // *OCCNC(=O)C([2H])([2H])C([2H])([2H])OC
      {u"MeOCD2CD2CONHCH2CH2O", left,
       "C-C C-C C-D C-D C-D C-D C-NH C-O C=O CH2-CH2 CH2-NH CH2-O CH3-O O-R"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) + (c.Side == right ? " right" : " left"));
    std::unique_ptr<TFromTextMolecule> m;
    try {
      m = TFromTextMolecule::Create(c.Label, true, c.Side, TCallBudget());
    } catch (const EFail&) {
      ADD_FAILURE() << "refused";
      continue;
    }
    EXPECT_EQ(CanonicalBonds(*m), c.Bonds);
  }
}

// An element symbol that names a group, with the O or S of its ether drawn towards the atom
// ("NpO" 4-nitrophenoxy where no rule names Np, "TbO", "PuS"): drawn on the left it is refused,
// never the element's oxide or sulfide read from the symbol's end. Drawn on the right the text
// spells the element at the attachment, and that reading may stand (*[Np]=O).
TEST_F(ShippedExpandRules, SymbolWithItsEtherOxygenDrawnTowardsTheAtomIsNoElementOxide) {
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  const std::u16string_view labels[] = {u"NpO", u"NpS", u"TbO", u"PuO", u"PuS", u"CmO"};
  for (std::u16string_view label : labels) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    EXPECT_THROW(TFromTextMolecule::Create(label, true, TLabelSide::Unknown, TCallBudget()), EFail);
  }
  EXPECT_EQ(
      CanonicalBonds(*TFromTextMolecule::Create(u"NpO", true, TLabelSide::Right, TCallBudget())),
      "NP-R NP=O");
  // A rule names the group: read as its ether drawn on the left (*OCCC).
  EXPECT_EQ(
      CanonicalBonds(*TFromTextMolecule::Create(u"PrO", true, TLabelSide::Unknown, TCallBudget())),
      "CH2-CH2 CH2-CH3 CH2-O O-R");
}

// Plain texts a chemist writes from the far end of the group, drawn on the left (or on the
// right where their first atom cannot bond): each reads as its group (RDKit on the SMILES
// given), never refused. A formyl written from its far end ("OHC") followed by an atom with
// hydrogens of its own reads as the formamido, or is refused where the text may also be a
// hydroxy ("OHCOO": a formylperoxy or a hydroxycarbonyloxy), drawn on either side.
TEST_F(ShippedExpandRules, PlainTextsWrittenFromTheFarEndReadAsTheirGroups) {
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  const TLabelSide left = TLabelSide::Unknown, right = TLabelSide::Right;
  struct TCase {
    std::u16string_view Label;
    TLabelSide Side;
    const char* Bonds; // nullptr: refused
  };
  const TCase cases[] = {
      {u"PhN=N", left, "C-CH C-N C=CH CH-CH CH-CH CH=CH CH=CH N-R N=N"},  // *N=Nc1ccccc1
      {u"Me3CN=N", left, "C-CH3 C-CH3 C-CH3 C-N N-R N=N"},                 // *N=NC(C)(C)C
      {u"MeO2CCH=CH", left, "C-CH C-O C=O CH-R CH3-O CH=CH"},              // *C=CC(=O)OC
      {u"H2C=CH", left, "CH-R CH=CH2"},                                    // *C=C
      {u"MeC(O)N(Me)", left, "C-CH3 C-N C=O CH3-N N-R"},                   // *N(C)C(C)=O
      {u"FH2C", left, "CH2-F CH2-R"},                                      // *CF
      {u"F2HC", left, "CH-F CH-F CH-R"},                                   // *C(F)F
      {u"PhCH(OH)", left, "C-CH C-CH C=CH CH-CH CH-CH CH-OH CH-R CH=CH CH=CH"}, // *C(O)c1ccccc1
      {u"HOCH2CH(OH)", left, "CH-CH2 CH-OH CH-R CH2-OH"},                  // *C(O)CO
      {u"ClHg", left, "CL-HG HG-R"},                                       // *[Hg]Cl
      {u"Me3SiF2C", left, "C-F C-F C-R C-SI CH3-SI CH3-SI CH3-SI"},        // *C(F)(F)[Si](C)(C)C
      {u"BnO", right, "C-CH C-CH2 C=CH CH-CH CH-CH CH2-O CH=CH CH=CH O-R"}, // *OCc1ccccc1
      {u"tBuO2C", right, "C-CH3 C-CH3 C-CH3 C-O C-O C-R C=O"},             // *C(=O)OC(C)(C)C
      {u"Me3SiO", right, "CH3-SI CH3-SI CH3-SI O-R O-SI"},                 // *O[Si](C)(C)C
      {u"PivO", right, "C-C C-CH3 C-CH3 C-CH3 C-O C=O O-R"},               // *OC(=O)C(C)(C)C
      {u"OHCHN", left, "CH-NH CH=O NH-R"},                                 // *NC=O
      {u"OHCHN", right, "CH-NH CH=O NH-R"},
      {u"OHCHNNHNH", left, "CH-NH CH=O NH-NH NH-NH NH-R"},                 // *NNNC=O
      {u"OHCHNNHNH", right, "CH-NH CH=O NH-NH NH-NH NH-R"},
      {u"OHCOO", left, nullptr},
      {u"OHCOO", right, nullptr},
      // The NH of a sulfonamide written after the sulfonyl's oxygens ("SO2HN").
      {u"MeSO2HN", left, "CH3-S NH-R NH-S O=S O=S"},                        // *NS(C)(=O)=O
      {u"H2NSO2HNCH2CH2", left, "CH2-CH2 CH2-NH CH2-R NH-S NH2-S O=S O=S"}, // *CCNS(N)(=O)=O
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) + (c.Side == right ? " right" : " left"));
    ExpectLabelRead(c.Label, c.Side, c.Bonds);
  }
}

} // namespace
namespace {

// A rule that would leave a text nothing reads ("OMe" before the "s" of "OMes") gives way to
// the reading that uses the whole label: mesityl ethers, thioethers and esters, and the
// trifluoroacetyl rule, read as their groups on either side (RDKit on the SMILES given).
TEST_F(ShippedExpandRules, RulesThatLeaveNoUnreadTail) {
  struct TCase {
    std::u16string_view Label;
    const char* Bonds;
  };
  const char* const mesitylOxy = "C-C C-CH C-CH C-CH3 C-CH3 C-CH3 C-O C=C C=CH C=CH O-R";
  const char* const mesitylThio = "C-C C-CH C-CH C-CH3 C-CH3 C-CH3 C-S C=C C=CH C=CH R-S";
  const TCase cases[] = {
      {u"OMes", mesitylOxy},   // *Oc1c(C)cc(C)cc1C
      {u"MesO", mesitylOxy},
      {u"SMes", mesitylThio},  // *Sc1c(C)cc(C)cc1C
      {u"MesS", mesitylThio},
      {u"CO2Mes", "C-C C-CH C-CH C-CH3 C-CH3 C-CH3 C-O C-O C-R C=C C=CH C=CH C=O"}, // *C(=O)Oc1c(C)cc(C)cc1C
      {u"Tfa", "C-C C-F C-F C-F C-R C=O"},              // *C(=O)C(F)(F)F
      {u"NHTfa", "C-C C-F C-F C-F C-NH C=O NH-R"},      // *NC(=O)C(F)(F)F
      {u"TfaHN", "C-C C-F C-F C-F C-NH C=O NH-R"},
      {u"OTfa", "C-C C-F C-F C-F C-O C=O O-R"},         // *OC(=O)C(F)(F)F
      {u"TfaO", "C-C C-F C-F C-F C-O C=O O-R"},
      // Cut into rules two ways (Mes and Bu, or Me and sBu): refused.
      {u"NMesBu", nullptr},
  };
  for (const TCase& c : cases)
    for (const TLabelSide side : {TLabelSide::Unknown, TLabelSide::Right}) {
      SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) + (side == TLabelSide::Right ? " right" : " left"));
      ExpectLabelRead(c.Label, side, c.Bonds);
    }
  const auto rules = ExpandRules();
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->ChangeStrAtStarts(u"OMes"), u"O(C6(CH3)H(CH3)H(CH3))");
  EXPECT_EQ(rules->ChangeStrAtStarts(u"OMe"), u"(OCH3)");
  EXPECT_EQ(rules->ChangeStrAtStarts(u"OMesBu"), u"(OCH3)(CH(CH3)C2H5)");
}

} // namespace

namespace {

// A branch written with its bond inside brackets ("C(=NH)NH2") is entered by that bond: the
// amidino, guanidino, amidoxime and isopropenyl groups on either side (RDKit on the SMILES
// given). The oxime ether "CH=NOMe" is no nitrone: an O written after an N bonds on.
TEST_F(ShippedExpandRules, BondsWrittenInsideBrackets) {
  struct TCase {
    std::u16string_view Label;
    const char* Bonds; // nullptr: refused
  };
  const TCase cases[] = {
      {u"C(=NH)NH2", "C-NH2 C-R C=NH"},                                                // *C(=N)N
      {u"C(NH2)=NH", "C-NH2 C-R C=NH"},                                                // *C(N)=N
      {u"NHC(=NH)NH2", "C-NH C-NH2 C=NH NH-R"},                                        // *NC(=N)N
      {u"N=C(NH2)2", "C-NH2 C-NH2 C=N N-R"},                                           // *N=C(N)N
      {u"C(=O)NH2", "C-NH2 C-R C=O"},                                                  // *C(=O)N
      {u"C(=NOH)NH2", "C-NH2 C-R C=N N-OH"},                                           // *C(=NO)N
      {u"C(=CH2)CH3", "C-CH3 C-R C=CH2"},                                              // *C(=C)C
      {u"CH=NOMe", "CH-R CH3-O CH=N N-O"}, // *C=NOC, never the nitrone
  };
  for (const TCase& c : cases)
    for (const TLabelSide side : {TLabelSide::Unknown, TLabelSide::Right}) {
      SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) + (side == TLabelSide::Right ? " right" : " left"));
      ExpectLabelRead(c.Label, side, c.Bonds);
    }
}

} // namespace

namespace {

// What the reader's own passes over a label's text cost, each PerLabelChar a character: at
// least the text as written and prepared (a ring formula is refused there, unread), at most
// TextPassesAtMost; a text that reads is passed over once more at least. Refused before any
// bonding (a ring formula), a label bonds nothing; a label not drawn as a group or a group
// turned round that bonds no way (methane's carbon has no valence left for its attachment)
// enters atoms, each paid apart. No rules are loaded here; all is paid in the Labels stage.
TEST_F(FromText, TheReadersPassesOverALabelPayEachCharacter) {
  const struct {
    std::u16string_view Label;
    bool Group;
    bool Read; // a reading is given to the bonding search
  } rows[] = {
      {u"C4H8NO", false, false}, {u"C4H8NO", true, false}, {u"OH", false, true},
      {u"CH2OH", false, true},   {u"CH4", true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(plat::Utf16ToUtf8(r.Label) + (r.Group ? " as a group" : ""));
    TWorkBudget budget;
    EXPECT_THROW(TFromTextMolecule::Create(r.Label, r.Group, TLabelSide::Unknown, budget), EFail);
    const int64_t pass = WorkSteps::PerLabelChar * int64_t(r.Label.size());
    EXPECT_GE(budget.Used(), (r.Read ? 3 : 2) * pass);
    EXPECT_LE(budget.Used(), TextPassesAtMost * pass);
    EXPECT_EQ(budget.SpentOn(TWorkKind::Labels), budget.Used());
    EXPECT_EQ(LastLabelWork().Readings > 0, r.Read);
    if (!r.Read) {
      EXPECT_EQ(LastLabelWork().Steps, 0u) << "refused before any bonding";
    }
    EXPECT_FALSE(LastLabelWork().OverBudget);
  }
}

} // namespace

namespace {

// With the shipped rules loaded, each way of applying them to a label (as written, across an
// element symbol, turned round, its plain units, and a signed label's two compared with its sign)
// compares every rule where each of its units starts (PerRuleLooked, none applying there, each
// unit one character at least): a fragment not drawn as a group
// (OH, NH2, CH3, NH3+) has them applied at least once, at most RuleWaysAtMost times, its text
// passed over at least three times (as written, prepared, read) and at most TextPassesAtMost, and
// bonds no way.
TEST_F(ShippedExpandRules, EachWayOfApplyingTheRulesPaysEveryRuleAtEachCharacter) {
  const std::shared_ptr<const TSubStrings> rules = ExpandRules();
  ASSERT_TRUE(rules);
  const int64_t looked = WorkSteps::PerRuleLooked * (rules->Count() + 1);
  for (const std::u16string_view label : {u"OH", u"NH2", u"CH3", u"NH3+"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    TWorkBudget budget;
    EXPECT_THROW(TFromTextMolecule::Create(label, false, TLabelSide::Unknown, budget), EFail);
    const int64_t size = int64_t(label.size());
    const int64_t unsigned_ = label.ends_with(u"+") ? size - 1 : size;
    EXPECT_GE(budget.Used(), 3 * WorkSteps::PerLabelChar * size + looked * unsigned_);
    EXPECT_LE(budget.Used(), TextPassesAtMost * WorkSteps::PerLabelChar * size +
                                 RuleWaysAtMost * looked * size);
  }
}

} // namespace

namespace {

// A group that reads is checked for rules that cut it two ways: every rule is compared where
// each character of its text starts (PerRuleLooked a rule and a character). An atom's label is
// not checked, so one rule more that the label never holds costs the group that much more than
// the atom at least, and no more than the rules' other ways a group is read may add.
std::u16string ShippedRulesAndOneMore() { return ShippedExpandRulesText() + u"\r\nZqx (CH3)\r\n"; }

TEST_F(ShippedExpandRules, TheCheckOfTwoCutsPaysEveryRuleAtEachCharacter) {
  // The rules from their text alone (no EXPAND.TXT beside the build), the shipped ones first.
  ExpandFoldersHook = [] { return std::vector<std::u16string>{}; };
  FreeExpandRules();
  const int32_t shipped = ExpandRules()->Count();
  const auto used = [](std::u16string_view Label, bool Group) {
    TWorkBudget budget;
    try {
      TFromTextMolecule::Create(Label, Group, TLabelSide::Right, budget);
    } catch (const EFail&) {
    }
    return budget.Used();
  };
  for (const std::u16string_view label : {u"CH2CH2OH", u"CH2OCH3", u"C(O)OCH2CH3"}) {
    SCOPED_TRACE(plat::Utf16ToUtf8(label));
    ASSERT_NO_THROW(TFromTextMolecule::Create(label, true, TLabelSide::Right, TCallBudget()))
        << "it reads";
    const int64_t group = used(label, true), atom = used(label, false);
    ExpandBuiltInHook = ShippedRulesAndOneMore;
    FreeExpandRules();
    const int64_t group1 = used(label, true), atom1 = used(label, false);
    EXPECT_EQ(ExpandRules()->Count(), shipped + 1);
    ExpandBuiltInHook = ShippedExpandRulesText;
    FreeExpandRules();
    const int64_t more = (group1 - group) - (atom1 - atom), size = int64_t(label.size());
    EXPECT_GE(more, WorkSteps::PerRuleLooked * size);
    EXPECT_LE(more, (RuleWaysAtMost + 1) * WorkSteps::PerRuleLooked * size);
  }
}

} // namespace
