#include "molecule/labelbonding.h"

#include <gtest/gtest.h>

#include <string>

#include "core/zyxstr.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/labels_testutil.h"
#include "platform/testsupport/scopedset.h"
#include "platform/unicode.h"

namespace {

class LabelBonding : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
  }
  static void TearDownTestSuite() { DoneAtomParams(); }
};

// Atoms as text: name, hydrogens written, the atom written on (host), copies of a count.
std::string AtomsText(const TTextAtoms& Atoms) {
  std::string r;
  for (const TTextAtom& a : Atoms) {
    r += plat::Utf16ToUtf8(a.Name);
    if (a.WrittenH) r += "h" + std::to_string(a.WrittenH);
    if (a.Host >= 0) r += "@" + std::to_string(a.Host);
    if (a.Twins) r += "t";
    r += "|";
  }
  return r;
}

std::string AtomsOf(std::u16string_view Text) {
  TTextAtoms atoms;
  return ReadTextAtoms(Text, atoms) ? AtomsText(atoms) : "refused";
}

// A ring written out in a rule's formula: its atoms and bonds as written, or refused where an
// atom is not saturated as written (the first one with its bond on), a ring bond is left open
// or joins atoms bonded already, or a bracket has no atom to hang on.
TEST_F(LabelBonding, RingsWrittenOut) {
  auto ring = [](std::u16string_view Text) {
    TRingGroup r;
    if (!ReadRingGroup(Text, r)) return std::string("refused");
    std::string s;
    for (const TRingGroup::TRingAtom& a : r.Atoms)
      s += plat::Utf16ToUtf8(TrimStr(ElementTable->Item(a.Elem)->Name)) +
           (a.Charge ? (a.Charge > 0 ? "+" : "-") : "") + (a.H ? "h" + std::to_string(a.H) : "") +
           " ";
    for (const TBondingEdge& e : r.Bonds)
      s += std::to_string(e.From) +
           (e.Code == bcDouble   ? "="
            : e.Code == bcTriple ? "#"
                                 : "-") +
           std::to_string(e.To) + " ";
    return s;
  };
  struct TCase {
    std::u16string_view Text;
    const char* Ring;
  } const cases[] = {
      // Thiophen-2-yl; tetrahydropyran-2-yl; the MIDA boronate's charged B and N.
      {u"C&1=CHCH=CHS&1", "C Ch1 Ch1 Ch1 S 0=1 1-2 2=3 3-4 0-4 "},
      {u"CH&1CH2CH2CH2CH2O&1", "Ch1 Ch2 Ch2 Ch2 Ch2 O 0-1 1-2 2-3 3-4 4-5 0-5 "},
      {u"B~&1&2OC(=O)CH2N+&1(CH3)CH2C(=O)O&2",
       "B- O C O Ch2 N+ Ch3 Ch2 C O O 0-1 1-2 2=3 2-4 4-5 0-5 5-6 5-7 7-8 8=9 8-10 0-10 "},
      {u"C&1=CHCH=CHCH&1", "refused"}, // a CH2 written CH: not saturated
      {u"C&1=CHCH=CHS", "refused"},    // the ring bond left open
      {u"C&1S&1", "refused"},          // a ring bond beside the bond written
      {u"(CH3)C", "refused"},          // a branch before any atom
      {u"C&1=CHCH=CHXx&1", "refused"}, // no element
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text));
    EXPECT_EQ(ring(c.Text), c.Ring);
  }
}

TEST_F(LabelBonding, TextReadIntoAtoms) {
  struct TCase {
    std::u16string_view Text;
    const char* Atoms;
  } const cases[] = {
      {u"CH3", "C h3|"},
      {u"SO2Cl", "S |O @0t|O @0t|CL@2|"},
      {u"C(O)OH", "C |O @0|O h1|"},
      {u"SO3H", "S |O @0t|O @0t|O @0t|H @3|"},
      {u"(CH3)2N", "C h3t|C h3t|N |"},
      {u"C2H5", "X |"},
      // Nothing to bond: an unknown symbol, a stray number, an unclosed bracket, an empty
      // text, a carbon group past the expanded bound.
      {u"Xx", "refused"},
      {u"C3(", "refused"},
      {u"", "refused"},
      {u"C255H511", "refused"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text));
    EXPECT_EQ(AtomsOf(c.Text), c.Atoms);
  }
  // At most MaxFromTextAtoms atoms, the copies of a count included.
  std::u16string chain;
  for (int i = 1; i < MaxFromTextAtoms; ++i) chain += u"CH2";
  TTextAtoms atoms;
  EXPECT_TRUE(ReadTextAtoms(chain + u"CH3", atoms));
  EXPECT_EQ(atoms.size(), size_t(MaxFromTextAtoms));
  EXPECT_EQ(atoms.back().Seq, MaxFromTextAtoms - 1);
  EXPECT_FALSE(ReadTextAtoms(chain + u"(CH3)2", atoms));
  EXPECT_TRUE(atoms.empty());
}

TEST_F(LabelBonding, TrailingHydrogensFolded) {
  const std::pair<std::u16string_view, const char*> cases[] = {
      {u"SO3H", "S |O @0t|O @0t|O h1@0t|"},
      {u"PO3H2", "P |O @0t|O h1@0t|O h1@0t|"},
      {u"CH3", ""},
      {u"HH", ""},
      {u"C2H5H", ""}, // it would land on a carbon group
  };
  for (const auto& [text, folded] : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(text));
    TTextAtoms atoms;
    ASSERT_TRUE(ReadTextAtoms(text, atoms));
    EXPECT_EQ(AtomsText(WithTrailingHydrogensFolded(atoms)), folded);
  }
}

// Ends written last with a count go one on each of the oxygens with a count before them
// ("PO3Me2", the dimethyl phosphonate): each O then followed by its end, as the text order the
// bonding search reads wants it; other texts keep no such reading.
TEST_F(LabelBonding, TrailingEndsOnOxygens) {
  const std::pair<std::u16string_view, const char*> cases[] = {
      {u"PO3(CH3)2", "P |O @0t|O @0t|C h3t|O @0t|C h3t|"},
      {u"SiO3(C2H5)3", "SI|O @0t|X t|O @0t|X t|O @0t|X t|"},
      {u"PO3(CH3)4", ""}, // more ends than oxygens
      {u"PO3H2", ""},
      {u"C(CH3)3", ""},
  };
  for (const auto& [text, interleaved] : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(text));
    TTextAtoms atoms;
    ASSERT_TRUE(ReadTextAtoms(text, atoms));
    EXPECT_EQ(AtomsText(WithTrailingEndsOnOxygens(atoms)), interleaved);
  }
}

int DoubleBonds(const TMolecule& M) {
  int c = 0;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i)
    for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
      if (e.N > i && e.Conn % 10 == bcDouble) ++c;
  return c;
}

// The bondings chemists mean come first: the carboxyl's C=O and C-OH, sulfonyl's two S=O,
// the nitrile's triple bond; the atoms entered are counted.
TEST_F(LabelBonding, BestBondingsOfAReading) {
  struct TCase {
    std::u16string_view Text;
    int Doubles;
  } const cases[] = {{u"COOH", 1}, {u"SO2CH3", 2}, {u"CN", 0}, {u"CH=CH2", 1}, {u"NO2", 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text));
    TTextAtoms atoms;
    ASSERT_TRUE(ReadTextAtoms(c.Text, atoms));
    const uint64_t before = LabelBondingSteps();
    TWorkBudget budget;
    const TBondings b = BestBondings(WithTrailingHydrogensFolded(atoms).empty()
                                         ? atoms
                                         : WithTrailingHydrogensFolded(atoms),
                                     bcSingle, true, budget);
    EXPECT_GT(LabelBondingSteps(), before);
    // Each atom entered is paid, and each choice of valences.
    const int64_t entered = WorkSteps::PerBondingAtom * int64_t(LabelBondingSteps() - before);
    EXPECT_GT(budget.Used(), entered);
    EXPECT_EQ((budget.Used() - entered) % WorkSteps::PerBondingAtom, 0);
    EXPECT_FALSE(b.OverBudget);
    EXPECT_FALSE(b.TooManyTies);
    ASSERT_FALSE(b.Best.empty());
    for (const TBonding& k : b.Best) {
      EXPECT_EQ(k.Score, b.Best.front().Score);
      EXPECT_EQ(k.Score.Bad, 0);
      ASSERT_NE(k.Mol, nullptr);
      EXPECT_EQ(k.Mol->GetName(k.Mol->AtomsCount()), u"R ");
      EXPECT_EQ(DoubleBonds(*k.Mol), c.Doubles);
    }
  }
  // A radical needs an odd count of free valences: "CH4" leaves none for the attachment.
  TTextAtoms methane;
  ASSERT_TRUE(ReadTextAtoms(u"CH4", methane));
  TWorkBudget budget;
  EXPECT_TRUE(BestBondings(methane, bcSingle, true, budget).Best.empty());
  // A halogen bonds once: "ClCl" has no bonding with the attachment.
  TTextAtoms chlorine;
  ASSERT_TRUE(ReadTextAtoms(u"ClCl", chlorine));
  EXPECT_TRUE(BestBondings(chlorine, bcSingle, true, budget).Best.empty());
}

// A halogen, S, P or Se without an O or halogen written on it is never kept above its lowest
// valence, so its higher ones are not tried: seven chlorines do not multiply the search by
// four (their valences 1, 3, 5, 7) each. Written on an S, the oxygens raise it as before.
TEST_F(LabelBonding, ValencesNeverKeptAreNotTried) {
  TTextAtoms atoms;
  ASSERT_TRUE(ReadTextAtoms(u"CCl2CCl2CCl3", atoms));
  const uint64_t before = LabelBondingSteps();
  TWorkBudget budget;
  const TBondings b = BestBondings(atoms, bcSingle, true, budget);
  const uint64_t steps = LabelBondingSteps() - before;
  ASSERT_EQ(b.Best.size(), 1u);
  EXPECT_EQ(b.Best.front().Score.Raised, 0);
  EXPECT_LT(steps, 1000u) << "the chlorines' higher valences were tried";
  TTextAtoms sulfonyl;
  ASSERT_TRUE(ReadTextAtoms(u"SO2Cl", sulfonyl));
  const TBondings s = BestBondings(sulfonyl, bcSingle, true, budget);
  ASSERT_FALSE(s.Best.empty());
  EXPECT_EQ(DoubleBonds(*s.Best.front().Mol), 2);
}

// The search stops where its budget ends, with nothing kept: at once for a budget already
// spent, at the step past it for one that runs out; a budget that holds all of it answers.
TEST_F(LabelBonding, TheSearchStopsWhereItsBudgetEnds) {
  TTextAtoms atoms;
  ASSERT_TRUE(ReadTextAtoms(u"CH2CH2CH2CH2CH3", atoms));
  TWorkBudget enough;
  const uint64_t before = LabelBondingSteps();
  ASSERT_FALSE(BestBondings(atoms, bcSingle, true, enough).Best.empty());
  const int64_t cost = enough.Used();
  EXPECT_GE(LabelBondingSteps() - before, 5u);

  TWorkBudget spent(0);
  spent.Spend(1);
  const uint64_t at = LabelBondingSteps();
  TBondings b = BestBondings(atoms, bcSingle, true, spent);
  EXPECT_TRUE(b.OverBudget);
  EXPECT_TRUE(b.Best.empty());
  EXPECT_LE(LabelBondingSteps() - at, 1u);

  TWorkBudget short_(cost - 1);
  b = BestBondings(atoms, bcSingle, true, short_);
  EXPECT_TRUE(b.OverBudget);
  EXPECT_TRUE(b.Best.empty());
  EXPECT_EQ(short_.Used(), cost) << "stopped at the step past the budget";
  TWorkBudget exact(cost);
  EXPECT_FALSE(BestBondings(atoms, bcSingle, true, exact).Best.empty());
  EXPECT_FALSE(exact.Spent());
}

// A chain whose hydrogens written leave each atom one valence and one way to bond pays, for its
// one choice of valences, each atom it looks at (PerBondingAtom), each atom entered (once each,
// as the search counts them), its one complete bonding looked at atom
// by atom, and the atoms of the molecule built (PerLabelAtomBuilt).
TEST_F(LabelBonding, AChainOfOneBondingPaysEachAtomAtEachStage) {
  const struct {
    std::u16string_view Text;
    int64_t Atoms;
  } rows[] = {{u"CH3", 1}, {u"CH2OH", 2}, {u"CH2CH2CH2CH2CH3", 5}};
  for (const auto& r : rows) {
    SCOPED_TRACE(plat::Utf16ToUtf8(r.Text));
    TTextAtoms atoms;
    ASSERT_TRUE(ReadTextAtoms(r.Text, atoms));
    ASSERT_EQ(int64_t(atoms.size()), r.Atoms);
    const uint64_t before = LabelBondingSteps();
    TWorkBudget budget;
    const TBondings b = BestBondings(atoms, bcSingle, true, budget);
    ASSERT_EQ(b.Best.size(), 1u);
    const int64_t entered = r.Atoms;
    EXPECT_EQ(int64_t(LabelBondingSteps() - before), entered);
    const auto atom = WorkSteps::PerBondingAtom;
    EXPECT_EQ(budget.Used(), atom * r.Atoms + atom * entered + atom * r.Atoms +
                                 WorkSteps::PerLabelAtomBuilt * r.Atoms);
  }
}

} // namespace

namespace {

// A text read as written from its first atom by the bonding search alone: its best bondings'
// groups, or "none".
std::string SearchedBonds(std::u16string_view Text) {
  TTextAtoms atoms;
  if (!ReadTextAtoms(Text, atoms)) return "unread";
  TWorkBudget budget;
  std::string groups;
  for (const TBonding& k : BestBondings(atoms, bcSingle, true, budget).Best)
    groups += (groups.empty() ? "" : " | ") + fromtexttest::CanonicalBonds(*k.Mol);
  return groups.empty() ? "none" : groups;
}

} // namespace

// The bonding weights that keep a text's atoms where it writes them, each text read as written
// from its first atom (its best bondings' groups, or "none"): a neutral N above three takes no
// multiple bond to a carbon without one to an N ("CH=NOO" is the oxime's N before a peroxide,
// no N-oxide; the diazo's "CHN2" keeps its C=N), and an O written once on a metal ends what is
// written on it ("PuOC" is no Pu=O with the C on the Pu; "OsO3CH3" is the oxide).
TEST_F(LabelBonding, AtomsStayWhereTheTextWritesThem) {
  struct TCase {
    std::u16string_view Text;
    const char* Bonds;
  } const cases[] = {
      {u"CH=NOOCH3", "CH-R CH3-O CH=N N-O O-O"},
      {u"CHN2", "CH-R CH=N N#N"},
      {u"N3", "N#N N-R N=N"},
      {u"NO2", "N(+)-O(-) N(+)-R N(+)=O"},
      {u"S(O)(O)C(O)CH3", "C-CH3 C-S C=O O=S O=S R-S"},
      {u"PuOC(=NH)", "none"},
      {u"PuOCH3", "none"},
      {u"OsO3CH3", "CH3-OS O=OS O=OS O=OS OS-R"},
      // A group in brackets after a one-atom one keeps its atom when both sit in brackets.
      {u"O(C(CH3)(OCH3)CH3)", "C-CH3 C-CH3 C-O C-O CH3-O O-R"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Text));
    EXPECT_EQ(SearchedBonds(c.Text), c.Bonds);
  }
}

class LabelBondingRows : public ShippedLabelRulesTest {};

// Composed labels (molecule/testdata, the group RDKit gives, or "-": only a refusal is right)
// that each weight alone keeps from another group, read whole under the shipped rules (their
// group or refused, where another reading is as good): the
// N's multiple bonds, an O alone in brackets hanging on its atom, a group in brackets after
// one written on an atom bonding there, no N=S to a sulfonyl (the sulfinylamine "NSO" keeps its), no triple bond on an N beside
// two neighbours, oxygens with a count on their atom, a metal's one O ending it, and, turned
// round, a lone O or S after an N a link.
TEST_F(LabelBondingRows, ComposedRowsEachWeightDecides) {
  constexpr TLabelSide Right = TLabelSide::Right, Left = TLabelSide::Unknown;
  struct TCase {
    std::u16string_view Label;
    TLabelSide Side;
    const char* Bonds;
  } const cases[] = {
      {u"CH=NOOC(O)NHC(O)CH2CHD2", Right,
       "C-CH2 C-NH C-NH C-O C=O C=O CH-CH2 CH-D CH-D CH-R CH=N N-O O-O"},
      {u"CH3CHOHMeNC(O)", Right, "refused"},
      {u"CH3S(O)(O)C(O)CH2", Left, "C-CH2 C-S C=O CH2-R CH3-S O=S O=S"},
      {u"(MeO)2P(O)NHCO", Right, "C-NH C-R C=O CH3-O CH3-O NH-P O-P O-P O=P"},
      {u"OCNSO2NHNH", Right, "refused"},
      {u"C4H8NSMeN", Right, "refused"},
      {u"PhCH=CHMeNOCH2CH2", Left,
       "C-CH C-CH C=CH CH-CH CH-CH CH-N CH2-CH2 CH2-O CH2-R CH3-N CH=CH CH=CH CH=CH N-O"},
      {u"MesSC(O)OMeNS", Left,
       "C-C C-CH C-CH C-CH3 C-CH3 C-CH3 C-O C-S C-S C=C C=CH C=CH C=O CH3-N N-O N-S R-S"},
      {u"MeSCH2NHC(=NH)NHO2CHN", Right, "C-NH C-NH C-NH C-O C=NH C=O CH2-NH CH2-S CH3-S NH-O NH-R"},
      {u"PuOC(=NH)", Right, "refused"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) + (c.Side == Right ? " right" : " left"));
    EXPECT_EQ(ReadLabelBonds(c.Label, c.Side), c.Bonds);
  }
}

// Each weight of the table with a label whose reading it alone decides among the label tables
// (read whole under the shipped rules, or by the bonding search alone where a stage before it
// refuses the label already: the group's bonds, or "refused" or "none"): with every weight in
// force the label reads so; with the weight switched off it reads otherwise, and nothing read
// then is remembered. A weight that decides nothing fails here, and so does one without a case
// or whose own case in the table is none of these.
namespace weightcases {

enum class TReadBy { Right, Left, Search };
struct TWeightCase {
  TBondingWeight Weight;
  std::u16string_view Label;
  TReadBy By;
  const char* Reading;
};
using W = TBondingWeight;
using B = TReadBy;
const TWeightCase WeightCases[] = {
    {W::CountedOxygensBonded, u"O2H", B::Search, "none"},  // no peroxide from "O2"
    {W::CountedOxygensBonded, u"CO3H", B::Search, "none"}, // no peracid from "O3"
    {W::MethyleneEntered, u"NCH2", B::Right, "refused"},   // no N=CH2
    {W::MethyleneEntered, u"CH2NHNMeNHCH2OCHO", B::Left,
     "CH-O CH2-NH CH2-NH CH2-O CH2-R CH3-N CH=O N-NH N-NH"},
    {W::MetalMultiple, u"ClCFe", B::Right, "refused"}, // no Fe#C
    {W::MultipleApart, u"OCNCONH", B::Right, "refused"},
    {W::MultipleApart, u"OCNCONH", B::Left, "C-N C-NH C=N C=O C=O NH-R"},
    {W::DoubleToOxidisedS, u"NSO2", B::Right, "refused"},   // no N=SO2
    {W::CarbonylTakesMore, u"NC(O)", B::Right, "refused"},  // no N=C=O
    {W::ImineWithoutPrefix, u"NCMe2", B::Right, "refused"}, // N=CMe2 has its prefix
    {W::CumulatedCarbons, u"CH=CCO", B::Right, "refused"},  // no CH=C=C=O
    {W::BracketBack, u"C6H4SOOTf-p", B::Right,              // the Tf on the O before it alone
     "C-CH C-CH C-F C-F C-F C-R C-S C-S C=CH C=CH CH-CH CH=CH O-S O-S O=S O=S O=S"},
    {W::HalogenTwice, u"Cl3CO", B::Right, "C-CL C-CL C-CL C-O O-R"},
    {W::HalogenTwice, u"ClO3", B::Left, "refused"}, // no perchloryl from three oxygens
    {W::OxygenChain, u"OOOH", B::Right, "refused"},
    {W::CountedEndsApart, u"Ph2PSCH2NHCH2CH2", B::Right, "refused"}, // the phenyls on one P
    {W::OxygenAfterBracket, u"S(O)OSO2NH2", B::Right, "NH2-S O-S O-S O=S O=S O=S R-S"},
    {W::NitrogenAboveThree, u"CH=NOOCH3", B::Left, "CH-R CH3-O CH=N N-O O-O"}, // no N-oxide
    {W::NitrogensAboveThreeBonded, u"OCN3", B::Right, "refused"},              // no O-C#N=N#N
    {W::NitrogensAboveThreeBonded, u"CH=NNHNHNHOCN3", B::Search, "none"},
    {W::CountedOxygensAway, u"MeSCH2NHC(=NH)NHO2CHN", B::Right,
     "C-NH C-NH C-NH C-O C=NH C=O CH2-NH CH2-S CH3-S NH-O NH-R"},
    {W::BranchAway, u"(MeO)2P(O)NHCO", B::Right, "C-NH C-R C=O CH3-O CH3-O NH-P O-P O-P O=P"},
    {W::BracketedChalcogenBonds, u"CH3OC(O)(O)", B::Right, "refused"}, // no O-O
    {W::MetalOxideGoesOn, u"PuOCH3", B::Right, "refused"},  // no Pu=O with the CH3 on the Pu
    {W::CopiesSharedOut, u"NNH(Ac)2", B::Right, "refused"}, // no AcN-NHAc
};

std::string ReadBy(const TWeightCase& C) {
  return C.By == B::Search ? SearchedBonds(C.Label)
                           : ReadLabelBonds(C.Label, C.By == B::Right ? TLabelSide::Right
                                                                      : TLabelSide::Unknown);
}

TEST_F(LabelBondingRows, EachWeightDecidesItsOwnCase) {
  for (const TBondingWeightRow& row : BondingWeights) {
    SCOPED_TRACE(std::string(row.Name));
    EXPECT_EQ(&row - BondingWeights, ptrdiff_t(row.Weight)) << "the table's order";
    size_t cases = 0;
    bool own = false;
    for (const TWeightCase& c : WeightCases) {
      if (c.Weight != row.Weight) continue;
      ++cases;
      own = own || c.Label == row.Case;
      SCOPED_TRACE(plat::Utf16ToUtf8(c.Label) +
                   (c.By == B::Search ? " searched" : c.By == B::Right ? " right" : " left"));
      EXPECT_EQ(ReadBy(c), c.Reading);
      {
        const plat::test::TScopedSet off(BondingWeightsOff(),
                                         TBondingWeightSet().set(size_t(row.Weight)));
        EXPECT_TRUE(BondingWeightsOff().any());
        EXPECT_NE(ReadBy(c), c.Reading) << "the weight switched off";
        if (c.By != B::Search) {
          EXPECT_FALSE(LastLabelWork().Remembered);
        }
      }
      EXPECT_TRUE(BondingWeightsOff().none());
      EXPECT_EQ(ReadBy(c), c.Reading) << "in force again";
    }
    EXPECT_GT(cases, 0u) << "a weight without a case";
    EXPECT_TRUE(own) << "the table's own case is none of its cases";
  }
}

} // namespace weightcases
