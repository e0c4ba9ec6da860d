#include "molecule/valencemodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/strnum.h"
#include "core/workbudget_testutil.h"
#include "core/zyxstr.h"
#include "molecule/atomparams.h"
#include "molecule/fromtext.h"
#include "molecule/labelgrammar_testutil.h"
#include "molecule/labelrules.h"
#include "molecule/labelunits.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molhydro.h"
#include "molecule/valence.h"
#include "molecule/valencelist_testutil.h"
#include "platform/unicode.h"

namespace {

class ValenceModelTest : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
  void SetUp() override { InitAtomParams(); }
  void TearDown() override { DoneAtomParams(); }
};

std::string Symbol(const TElement& E) { return std::string(E.Name.begin(), E.Name.end()); }

constexpr int32_t kDonorKind = 13, kAcceptorKind = 12;

} // namespace

// Every element of the element table has its row; deuterium and tritium take hydrogen's. The
// valence electrons and periods agree with the element's cell of the periodic table: its
// column gives the electrons of a main-group element (1 and 2, or 13 to 18 less ten), its row
// the period.
TEST_F(ValenceModelTest, EveryElementHasARowThatAgreesWithItsCell) {
  ASSERT_NE(ElementTable, nullptr);
  int32_t mainGroup = 0;
  for (const TElement* e : *ElementTable) {
    SCOPED_TRACE(Symbol(*e));
    const TValenceRow* row = ValenceRowOf(e);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Numb, e->Numb);
    if (e->Numb == 1 || e->Y > 7) continue; // D and T sit in pseudo-cells; f-block rows 9, 10
    EXPECT_EQ(row->Period, e->Y);
    if (e->X <= 2 || e->X >= 13) {
      ++mainGroup;
      EXPECT_EQ(row->Electrons, e->X <= 2 ? e->X : e->Numb == 2 ? 2 : e->X - 10);
    }
  }
  EXPECT_EQ(mainGroup, 1 + 5 * 8 + 2); // He; periods 2 to 6; Fr and Ra
  EXPECT_EQ(ValenceRowOf(ElementTable->SearchName(u"D", true)), ValenceRowOfNumber(1));
  EXPECT_EQ(ValenceRowOf(nullptr), nullptr);
  EXPECT_EQ(ValenceRowOfNumber(0), nullptr);
  EXPECT_EQ(ValenceRowOfNumber(112), nullptr);
}

// A row's valences are the element table's list wherever the rules give hydrogens; metals
// (the element table's, antimony, bismuth, polonium and astatine apart) and noble gases
// take none.
TEST_F(ValenceModelTest, RuledRowsListTheTablesValencesAndMetalsTakeNone) {
  int32_t ruled = 0;
  for (const TElement* e : *ElementTable) {
    SCOPED_TRACE(Symbol(*e));
    const TValenceRow* row = ValenceRowOf(e);
    const std::u16string name(TrimStr(e->Name));
    const bool heavyMetalWithRule = name == u"Sb" || name == u"Bi" || name == u"Po" || name == u"At";
    EXPECT_EQ(IsMetalElement(e) && !heavyMetalWithRule, TakesNoHydrogens(row));
    // Every row, metals and noble gases too, lists the element table's valences.
    std::u16string listed;
    for (int32_t i = 0; i < ValenceCount(*row); ++i)
      listed += (i ? u"," : u"") + IntStr(row->Valences[size_t(i)]);
    EXPECT_EQ(listed, e->Val);
    if (!TakesNoHydrogens(row)) ++ruled;
  }
  EXPECT_EQ(ruled, 18 + 4 + 2); // the Part's 18 non-metals, Sb, Bi, Po, At; D and T
}

// What the other readers of valences ask of a row: the default valence, the valence a check
// allows beyond the list and the neighbours the hydrogen edits leave a metal; and the one octet
// formula of the model's valences.
TEST_F(ValenceModelTest, RowsCarryDefaultsExtrasAndMetalNeighbourLimits) {
  struct Case {
    int32_t Numb, Default, Extra, MetalNeighbours;
  } cases[] = {{6, 4, 0, 8},   {7, 3, 0, 8},  {16, 2, 0, 8}, {50, 4, 0, 8},  {82, 4, 0, 8},
               {32, 4, 0, 8},  {80, 2, 0, 8}, {81, 3, 0, 8}, {26, 2, 0, 8},  {14, 4, 6, 8},
               {15, 3, 7, 8},  {2, 0, 0, 4},  {3, 1, 0, 4},  {10, 0, 0, 6},  {12, 2, 0, 6},
               {56, 2, 0, 10}, {70, 2, 0, 10}, {88, 2, 0, 10}, {103, 3, 0, 8}, {54, 0, 0, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Numb);
    const TValenceRow& r = *ValenceRowOfNumber(c.Numb);
    EXPECT_EQ(r.Default, c.Default);
    EXPECT_EQ(r.Extra, c.Extra);
    EXPECT_EQ(r.MetalNeighbours, c.MetalNeighbours);
  }
  EXPECT_EQ(NextListedValence(*ValenceRowOfNumber(16), 2), 4);
  EXPECT_EQ(NextListedValence(*ValenceRowOfNumber(16), 6), 0);
  EXPECT_EQ(HighestValence(*ValenceRowOfNumber(54)), 8);
  EXPECT_EQ(LowestValence(*ValenceRowOfNumber(36)), 0);
  EXPECT_TRUE(ValenceListed(*ValenceRowOfNumber(25), 7));
  EXPECT_EQ(ValenceRowOfSymbol(u"Sb"), ValenceRowOfNumber(51));
  struct Octet {
    int32_t E;
    bool Second;
    std::vector<int32_t> Valences;
  } octets[] = {{1, false, {1}}, {4, false, {4}},       {5, false, {3, 5}}, {5, true, {3}},
                {6, false, {2, 4, 6}}, {7, false, {1, 3, 5, 7}}, {8, false, {0}}, {0, false, {}}};
  for (const Octet& o : octets) {
    SCOPED_TRACE(o.E);
    std::array<int32_t, MaxListedValences> out{};
    const int32_t n = OctetValences(o.E, o.Second, out);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + n), o.Valences);
  }
}

// The element table's metals are a column of the rows. By their classes in the periodic table:
// every element is a metal but the 18 whose hydrogens follow rules of their own; the noble
// gases, antimony, bismuth, polonium and astatine count as metals, tin and lead do not.
TEST_F(ValenceModelTest, MetalColumnKeepsTheClassesOfTheElements) {
  const auto range = [](int32_t From, int32_t To) {
    std::vector<int32_t> r;
    for (int32_t n = From; n <= To; ++n) r.push_back(n);
    return r;
  };
  std::vector<int32_t> dBlock = range(21, 30);
  for (const auto& part : {range(39, 48), range(72, 80), range(104, 111)})
    dBlock.insert(dBlock.end(), part.begin(), part.end());
  const struct Class {
    const char* What;
    std::vector<int32_t> Numbers;
    bool Metal;
  } classes[] = {
      {"non-metals", {1, 6, 7, 8, 9, 15, 16, 17, 34, 35, 53}, false},
      {"metalloids of their own rules", {5, 14, 32, 33, 52}, false},
      {"tin and lead, of the tetrels' rule", {50, 82}, false},
      {"antimony and the heavy p-block, of their group's rule", {51, 83, 84, 85}, true},
      {"noble gases", {2, 10, 18, 36, 54, 86}, true},
      {"alkali metals", {3, 11, 19, 37, 55, 87}, true},
      {"alkaline-earth metals", {4, 12, 20, 38, 56, 88}, true},
      {"metals of group 13", {13, 31, 49, 81}, true},
      {"d-block", dBlock, true},
      {"lanthanides", range(57, 71), true},
      {"actinides", range(89, 103), true},
  };
  std::vector<int32_t> seen;
  for (const Class& c : classes) {
    SCOPED_TRACE(c.What);
    for (const int32_t n : c.Numbers) {
      SCOPED_TRACE(n);
      seen.push_back(n);
      EXPECT_EQ(IsMetalElement(ElementTable->GetElemByNum(n)), c.Metal);
      EXPECT_EQ(ValenceRowOfNumber(n)->Metal, c.Metal);
    }
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, range(1, 111)) << "each element in one class";
  EXPECT_FALSE(IsMetalElement(ElementTable->SearchName(u"D", true)));
  EXPECT_FALSE(IsMetalElement(ElementTable->SearchName(u"T", true)));
}

// The rows that carry a value of their own keep it, as the valence checks, the calculator and
// the hydrogen edits read it: the default valence (Ge, Sn, Pb 4; Hg 2; Tl 3), the valence
// allowed beyond the list (Si 6, P 7), the neighbours the rules accept on a metal or noble gas
// (He and Li 6, the rest 12) and those the hydrogen edits leave it (He, Li 4; Ne, Na, Mg 6;
// Ba to Yb and Ra to No 10; else 8, Cs, Lu, Fr and Lr at the edges of the 10s).
TEST_F(ValenceModelTest, SpecialRowsKeepTheirValences) {
  struct Case {
    std::u16string_view Symbol;
    int32_t Default, Extra;
  } valences[] = {{u"GE", 4, 0}, {u"SN", 4, 0}, {u"PB", 4, 0}, {u"HG", 2, 0}, {u"TL", 3, 0},
                  {u"SI", 4, 6}, {u"P ", 3, 7}, {u"C ", 4, 0}, {u"AS", 3, 0}, {u"GA", 3, 0}};
  for (const Case& c : valences) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Symbol));
    EXPECT_EQ(DefaultValence(c.Symbol), c.Default);
    for (int32_t v = 1; v <= 7; ++v) {
      const TValenceRow& row = *ValenceRowOfSymbol(c.Symbol);
      EXPECT_EQ(IsAllowedValence(c.Symbol, v), ValenceListed(row, v) || v == c.Extra) << v;
    }
  }
  struct Metal {
    std::u16string_view Symbol;
    int32_t Accepted, LeftByEdits;
  } metals[] = {{u"HE", 6, 4},  {u"LI", 6, 4},  {u"BE", 12, 8}, {u"NE", 12, 6}, {u"NA", 12, 6},
                {u"MG", 12, 6}, {u"AL", 12, 8}, {u"FE", 12, 8}, {u"HG", 12, 8}, {u"XE", 12, 8},
                {u"CS", 12, 8}, {u"BA", 12, 10}, {u"LA", 12, 10}, {u"YB", 12, 10},
                {u"LU", 12, 8}, {u"FR", 12, 8}, {u"RA", 12, 10}, {u"NO", 12, 10}, {u"LR", 12, 8}};
  for (const Metal& c : metals) {
    SCOPED_TRACE(plat::Utf16ToUtf8(c.Symbol));
    for (const int32_t bonds : {c.Accepted, c.Accepted + 1, c.LeftByEdits, c.LeftByEdits + 1}) {
      if (bonds > 12) continue; // an atom holds 12 neighbours
      SCOPED_TRACE(bonds);
      auto m = MakeMol({c.Symbol}, {});
      for (int32_t k = 0; k < bonds; ++k) m->SetBond(1, m->AddAtom(u"C ")->Num, bcSingle, true);
      EXPECT_EQ(CalcAtomParamsFixedCharge(m->AtomPtr(0), m.get()), bonds <= c.Accepted);
      EXPECT_EQ(m->CorrectAtomNh(1), bonds <= c.LeftByEdits);
      EXPECT_EQ(m->GetNH(1), 0);
    }
  }
}

TEST_F(ValenceModelTest, ShiftedModelValences) {
  struct Case {
    int32_t Numb, Charge, Used;
    bool Radical;
    int32_t Valence;
    bool Over;
  } cases[] = {
      {17, 1, 3, false, 4, false},  // Cl+ as S: 2, 4, 6
      {17, 3, 3, true, 4, false},   // Cl3+ as Si: one valence, no step to round up to
      {16, 0, 3, true, -1, false},  // S with a radical and one bond: no rounding up to 4
      {16, 0, 2, true, 2, false},   // ... but where it leaves no hydrogen, the model holds
      {16, 3, 5, false, 5, true},   // S3+ as Al with five bonds: over
      {15, -3, 4, false, 4, true},  // P3- as Ar
      {15, 0, 3, false, -1, false}, // an uncharged pnictogen keeps its own rule
      {51, 1, 1, false, 2, false},  // Sb+ as Sn: 2 and 4
      {51, 3, 0, false, 0, false},  // Sb3+ keeps its pair: 0 and 2
      {83, 2, 2, false, 3, false},  // Bi2+: 1 and 3
      {14, 0, 2, false, -1, false}, // silicon: anions only
      {14, -1, 3, false, 3, false}, // Si- as P
      {16, -3, 0, false, -1, false},// nine electrons: outside the model
      {6, 0, 2, false, -1, false},  // carbon counts its charge itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Numb) + " charge " + std::to_string(c.Charge) + " used " +
                 std::to_string(c.Used));
    const TModelValence m = ShiftedModelValence(*ValenceRowOfNumber(c.Numb), c.Charge, c.Used, c.Radical);
    EXPECT_EQ(m.Valence, c.Valence);
    EXPECT_EQ(m.Over, c.Over);
  }
}

// An ion's valences are those of the electrons it has left, as the element of its period with
// as many: the label reader and the atom's parameters ask this one rule.
TEST_F(ValenceModelTest, IonModelValencesFollowTheElectronsLeft) {
  struct Case {
    int32_t Numb, Charge;
    std::vector<int32_t> Valences;
  } cases[] = {
      {7, 1, {4}},        // N+ as C (ammonium)
      {7, -1, {2}},       // N- as O (amide)
      {8, -1, {1}},       // O- as F
      {8, 1, {3}},        // O+ as N (oxonium)
      {5, -1, {4}},       // B- as C (borate)
      {6, 1, {3}},        // C+ as B
      {6, -1, {3}},       // C- as N, the second period's octet
      {16, 1, {3, 5}},    // S+ as P (sulfonium)
      {15, 1, {4}},       // P+ as Si (phosphonium)
      {17, 1, {2, 4, 6}}, // Cl+ as S
      {50, 1, {1, 3}},    // Sn+ keeps its s pair out: 1 and 3
      {50, -1, {3, 5}},   // Sn- as Sb (the pentaorganostannate's 5)
      {51, 1, {2, 4}},    // Sb+ as Sn (stibonium's 4)
      {32, 1, {3}},       // Ge+ as Ga: the fourth period bonds its s pair
      {11, 1, {0}},       // Na+: none left
      {12, 2, {0}},       // Mg2+: none left
      {1, 1, {0}},        // H+: the first shell empty
      {1, -1, {0}},       // H-: the first shell closed
      {26, 2, {}},        // Fe2+: its electrons do not count here
      {16, -3, {}},       // nine electrons: outside the model
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Numb) + " charge " + std::to_string(c.Charge));
    std::array<int32_t, MaxListedValences> out{};
    const int32_t n = IonModelValences(*ValenceRowOfNumber(c.Numb), c.Charge, out);
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + n), c.Valences);
  }
}

// What connection-table readers give an atom, as the hydrogen table finds it (four readers, a
// count three share): an ion as the element its electrons make it; no count where they
// differ: charges past a row's, bonds past the valences (but for alkali and alkaline-earth
// metals), ions and radicals raised by hydrogens, a noble gas given any.
TEST_F(ValenceModelTest, ReaderModelHydrogens) {
  using V = TReaderVerdict;
  struct Case {
    const char* What;
    int32_t Numb, Charge, Bonds, Radical;
    V Verdict;
    int32_t Hydrogens;
  } cases[] = {
      {"N+ with three bonds, as C", 7, 1, 3, 0, V::Counted, 1},
      {"O+ with two bonds, as N", 8, 1, 2, 0, V::Counted, 1},
      {"B- with three bonds, as C", 5, -1, 3, 0, V::Counted, 1},
      {"N2+ with two bonds, as B", 7, 2, 2, 0, V::Counted, 1},
      {"O3+ with one bond, as B", 8, 3, 1, 0, V::Counted, 2},
      {"Si+ with three bonds, as Al", 14, 1, 3, 0, V::Counted, 0},
      {"C- with two bonds, as N", 6, -1, 2, 0, V::Counted, 1},
      {"S with three bonds: valence 4", 16, 0, 3, 0, V::Counted, 1},
      {"P+ with three bonds, as Si", 15, 1, 3, 0, V::Counted, 1},
      {"a doublet C with two bonds", 6, 0, 2, 1, V::Counted, 1},
      {"Sn+ past the charges readers count alike", 50, 1, 1, 0, V::Differ, 0},
      {"B2- past them", 5, -2, 2, 0, V::Differ, 0},
      {"N3+ past them", 7, 3, 1, 0, V::Differ, 0},
      {"C with five bonds", 6, 0, 5, 0, V::Differ, 0},
      {"Cl with two bonds", 17, 0, 2, 0, V::Differ, 0},
      {"S+ raised to 5 by a hydrogen", 16, 1, 4, 0, V::Differ, 0},
      {"a doublet S raised to 4", 16, 0, 2, 1, V::Differ, 0},
      {"H- with no electrons a period holds", 1, -2, 0, 0, V::Differ, 0},
      {"Be with three bonds", 4, 0, 3, 0, V::Differ, 0},
      {"Mg with three bonds: none", 12, 0, 3, 0, V::Counted, 0},
      {"C3+ with two bonds, as Li", 6, 3, 2, 0, V::Counted, 0},
      {"Na+ with two bonds", 11, 1, 2, 0, V::Counted, 0},
      {"Ga3+ with four bonds", 31, 3, 4, 0, V::Counted, 0},
      {"Sb6+ with one bond", 51, 6, 1, 0, V::Counted, 0},
      {"Al3+ with three bonds", 13, 3, 3, 0, V::Differ, 0},
      {"He+ given a hydrogen", 2, 1, 0, 0, V::Differ, 0},
      {"XeF2's Xe", 54, 0, 2, 0, V::Counted, 0},
      {"Xe with one bond", 54, 0, 1, 0, V::Differ, 0},
      {"Fe: left to the file", 26, 0, 2, 0, V::Unmodelled, 0},
      {"Me3Sn+: its three bonds as In's", 50, 1, 3, 0, V::Counted, 0},
      {"Me3Pb+", 82, 1, 3, 0, V::Counted, 0},
      {"a lone Sn2+ keeps its s pair", 50, 2, 0, 0, V::Counted, 0},
      {"a lone Bi3+", 83, 3, 0, 0, V::Counted, 0},
      {"a lone Tl+", 81, 1, 0, 0, V::Counted, 0},
      {"a lone As3+", 33, 3, 0, 0, V::Counted, 0},
      {"a lone Ge2+: GeH2 to some", 32, 2, 0, 0, V::Differ, 0},
      {"Sn2+ with one bond", 50, 2, 1, 0, V::Differ, 0},
      // Left with an alkaline-earth metal's two electrons, bonded twice or more: none.
      {"Sn2+ with two bonds", 50, 2, 2, 0, V::Counted, 0},
      {"K- with two bonds", 19, -1, 2, 0, V::Counted, 0},
      {"Na- with three bonds", 11, -1, 3, 0, V::Counted, 0},
      {"a doublet Ge2+ with one bond", 32, 2, 1, 1, V::Counted, 0},
      {"K- with one bond", 19, -1, 1, 0, V::Differ, 0},
      {"Li- with two bonds: the second period apart", 3, -1, 2, 0, V::Differ, 0},
      // Bonds past an alkali or alkaline-earth anion's electrons, past Tl's three for Pb+.
      {"K2- with four bonds", 19, -2, 4, 0, V::Counted, 0},
      {"Ca3- with six bonds", 20, -3, 6, 0, V::Counted, 0},
      {"K2- with three bonds: its three, as Ga", 19, -2, 3, 0, V::Counted, 0},
      {"a lone Ca2-", 20, -2, 0, 0, V::Counted, 0},
      {"Na2- with two bonds: the third period apart", 11, -2, 2, 0, V::Differ, 0},
      {"Pb+ with four bonds", 82, 1, 4, 0, V::Counted, 0},
      {"Sn+ with four bonds: the fifth period apart", 50, 1, 4, 0, V::Differ, 0},
      {"Ba+ with two bonds", 56, 1, 2, 0, V::Counted, 0},
      {"Ge3+ with two bonds", 32, 3, 2, 0, V::Counted, 0},
      {"H+ with a bond", 1, 1, 1, 0, V::Counted, 0},
      {"H2+ with two bonds", 1, 2, 2, 0, V::Counted, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TReaderHydrogens r =
        ReaderModelHydrogens(*ValenceRowOfNumber(c.Numb), c.Charge, c.Bonds, c.Radical);
    EXPECT_EQ(r.Verdict, c.Verdict);
    EXPECT_EQ(r.Hydrogens, c.Hydrogens);
  }
}

// Each reader's rule apart, voted: the counts in the comments are the readers' own (the older and
// the current RDKit release, Open Babel, Indigo; "-" a refusal).
TEST_F(ValenceModelTest, VotedReaderHydrogens) {
  using V = TReaderVerdict;
  struct Case {
    const char* What;
    int32_t Numb, Charge, Bonds, Radical, Accepted;
    V Verdict;
    int32_t Hydrogens;
  } cases[] = {
      {"Xe2- with two bonds: 0 0 0", 54, -2, 2, 0, 0, V::Counted, 0},
      {"B3- with two bonds: 4 0 0 0", 5, -3, 2, 0, 0, V::Counted, 0},
      {"Li3- with three bonds, accepting a dative bond: 1 0 0 0", 3, -3, 3, 0, 1, V::Counted, 0},
      {"Be3- with five bonds: 0 - 0 0", 4, -3, 5, 0, 0, V::Counted, 0},
      {"H3- with two bonds: - 0 0 0", 1, -3, 2, 0, 0, V::Counted, 0},
      {"a singlet O3-: - 0 0 0", 8, -3, 0, 2, 0, V::Counted, 0},
      {"Te- with three bonds: 0 0 0", 52, -1, 3, 0, 0, V::Counted, 0},
      {"Tl2- with two double bonds: 1 0 1 1", 81, -2, 4, 0, 0, V::Counted, 1},
      {"a lone Xe-: 1 1 0 0", 54, -1, 0, 0, 0, V::Differ, 0},
      {"P2- with four bonds: 1 - 1 0", 15, -2, 4, 0, 0, V::Differ, 0},
      {"a charge past those modelled", 6, 8, 0, 0, 0, V::Differ, 0},
      {"two coordination bonds accepted", 13, 0, 3, 0, 2, V::Differ, 0},
      {"Fe: left to the file", 26, 0, 2, 0, 0, V::Unmodelled, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TReaderHydrogens r =
        VotedReaderHydrogens(*ValenceRowOfNumber(c.Numb), c.Charge, c.Bonds, c.Radical, c.Accepted);
    EXPECT_EQ(r.Verdict, c.Verdict);
    EXPECT_EQ(r.Hydrogens, c.Hydrogens);
  }
}

// Whether three of the four readers give a field's hydrogens (Open Babel and Indigo follow a
// V2000 field at or above the bonds, each RDKit release up to its highest valence of the ion).
TEST_F(ValenceModelTest, StatedValencesThreeReadersFollow) {
  struct Case {
    const char* What;
    int32_t Numb, Charge, Field, Bonds;
    bool V3000;
    int32_t Model;
    bool Agreed;
  } cases[] = {
      {"C with field 4", 6, 0, 4, 1, false, 3, true},
      {"H2- with 4: the current release takes it as Li", 1, -2, 4, 0, false, -1, true},
      {"H2- with 4 in V3000: the older release refuses", 1, -2, 4, 0, true, -1, false},
      {"Cl2- with 3, as K", 17, -2, 3, 0, false, -1, true},
      {"P4- with 2: the older release's 7 less 4", 15, -4, 2, 0, false, -1, true},
      {"P4- with 4: neither release", 15, -4, 4, 0, false, -1, false},
      {"F with 1 below two bonds: neither release", 9, 0, 1, 2, false, -1, false},
      {"Fe with 1 below two bonds: both take any", 26, 0, 1, 2, false, 0, true},
      {"Fe with 1 below two bonds in V3000", 26, 0, 1, 2, true, 0, true},
      {"ethane's C with valence 0 in V3000: Open Babel gives 3", 6, 0, 0, 1, true, 3, false},
      {"ethane's C with valence 0 in V2000", 6, 0, 0, 1, false, 3, true},
      {"Li- with 1 in V3000: one release and Open Babel", 3, -1, 1, 0, true, 1, true},
      {"C with 9 in V3000: neither release", 6, 0, 9, 0, true, -1, false},
      // Below the bonds in V3000: one release and Indigo give none, and Open Babel, which takes
      // no VAL, counts the ion as the element its electrons make it.
      {"H7- with 1 below two bonds in V3000: as O, none", 1, -7, 1, 2, true, -1, true},
      {"Al4- with 1 below two bonds in V3000: as Cl, one", 13, -4, 1, 2, true, -1, false},
      {"Cl- with 1 below two bonds in V3000: neither release", 17, -1, 1, 2, true, -1, false},
      {"B2- with 1 below two bonds in V3000: both releases and Indigo", 5, -2, 1, 2, true, 1, true},
      // A valence stated below the bonds in V2000: one release, Open Babel and Indigo.
      {"H+ with 1 below two bonds: the current release takes any", 1, 1, 1, 2, false, -1, true},
      // Valence 0 beside two bonds in V2000: Indigo gives none too (Li: the current release;
      // Cl: neither).
      {"Li with valence 0 beside two bonds", 3, 0, 0, 2, false, -1, true},
      {"Cl with valence 0 beside two bonds", 17, 0, 0, 2, false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(StatedValenceAgreed(*ValenceRowOfNumber(c.Numb), c.Charge, c.Field, c.Bonds, c.V3000,
                                  c.Model),
              c.Agreed);
  }
}

TEST_F(ValenceModelTest, OpenMetalValences) {
  struct Case {
    int32_t Numb, Charge, RadicalType, Bonds;
    bool Open;
  } cases[] = {
      {12, 0, 0, 1, true},  // MeMg: MeMgH
      {12, 0, 0, 2, false}, // Me2Mg
      {11, 0, 0, 0, true},  // a lone Na: NaH
      {11, 1, 0, 0, false}, // Na+
      {13, -1, 0, 0, true}, // Al-: AlH4-
      {13, 0, 0, 3, false}, // Me3Al
      {13, 0, 1, 2, false}, // Me2Al with its radical
      {88, 0, 0, 1, true},  // MeRa
      {81, 0, 0, 1, true},  // MeTl
      {31, 2, 0, 0, true},  // Ga2+: one electron left
      {13, -2, 0, 3, false},// Al2- as P with three bonds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Numb) + " charge " + std::to_string(c.Charge));
    EXPECT_EQ(MetalValenceOpen(*ValenceRowOfNumber(c.Numb), c.Charge, c.RadicalType, c.Bonds), c.Open);
  }
}

TEST_F(ValenceModelTest, CoordinationBondsAcceptedAtOneEndOrEither) {
  EXPECT_TRUE(AcceptsCoordination(MakeBondCode(kAcceptorKind, bcSpecial)));
  EXPECT_FALSE(AcceptsCoordination(MakeBondCode(kDonorKind, bcSpecial)));
  for (int32_t symmetric : {14, 16, 17})
    EXPECT_TRUE(AcceptsCoordination(MakeBondCode(symmetric, bcRingSpecial)));
  EXPECT_FALSE(AcceptsCoordination(MakeBondCode(15, bcSpecial))) << "a hydrogen bond";
  EXPECT_FALSE(AcceptsCoordination(bcSingle));
  EXPECT_FALSE(AcceptsCoordination(-1));
}

// The question of the search: a metal whose valence is left open (alone, or with coordination
// bonds only), or an atom with hydrogens that accepts a coordination bond, is not decided.
TEST_F(ValenceModelTest, AtomHydrogensDecidedOrNot) {
  struct Case {
    const char* What;
    std::vector<const char16_t*> Atoms; // the first is asked
    std::vector<std::array<int32_t, 3>> Bonds;
    int32_t Charge;
    bool Decided, ByCoordination;
    int32_t Count;
  } cases[] = {
      {"a lone Na", {u"NA"}, {}, 0, false, false, 0},
      {"Na+", {u"NA"}, {}, 1, true, false, 0},
      {"MeMg", {u"MG", u"C"}, {{1, 2, bcSingle}}, 0, false, false, 0},
      // Counted by the readers' model as it is: none for every reader, not an open metal.
      {"a lone K3-", {u"K"}, {}, -3, true, false, 0},
      {"Me2Ca2-", {u"CA", u"C", u"C"}, {{1, 2, bcSingle}, {1, 3, bcSingle}}, -2, true, false, 0},
      // An anion counts the bond it accepts: Ba- with two methyls and an N's bond uses its
      // three electrons (it was taken as open, as the cation would be).
      {"Me2Ba- accepting",
       {u"BA", u"C", u"C", u"N"},
       {{1, 2, bcSingle}, {1, 3, bcSingle}, {4, 1, MakeBondCode(kDonorKind, bcSpecial)}},
       -1,
       true,
       false,
       0},
      {"Me2Mg", {u"MG", u"C", u"C"}, {{1, 2, bcSingle}, {1, 3, bcSingle}}, 0, true, false, 0},
      {"Me3N->Al",
       {u"AL", u"N"},
       {{2, 1, MakeBondCode(kDonorKind, bcSpecial)}},
       0,
       false,
       false,
       0},
      {"H3N->BH3", {u"B", u"N"}, {{2, 1, MakeBondCode(kDonorKind, bcSpecial)}}, 0, false, true, 3},
      {"H3N->BH3, the donor asked",
       {u"N", u"B"},
       {{1, 2, MakeBondCode(kDonorKind, bcSpecial)}},
       0,
       true,
       false,
       3},
      {"MeBiH2", {u"BI", u"C"}, {{1, 2, bcSingle}}, 0, true, false, 2},
      {"MeFe", {u"FE", u"C"}, {{1, 2, bcSingle}}, 0, true, false, 0},
      // Readers count it otherwise: a carbon of five bonds, N3+.
      {"CMe5",
       {u"C", u"C", u"C", u"C", u"C", u"C"},
       {{1, 2, bcSingle}, {1, 3, bcSingle}, {1, 4, bcSingle}, {1, 5, bcSingle}, {1, 6, bcSingle}},
       0,
       false,
       false,
       0},
      {"MeN3+", {u"N", u"C"}, {{1, 2, bcSingle}}, 3, false, false, 1},
      {"Me2N2+, as B", {u"N", u"C", u"C"}, {{1, 2, bcSingle}, {1, 3, bcSingle}}, 2, true, false, 1},
      // Forms readers read charge-separated: nitromethane's N, perchlorate's Cl3+.
      {"MeNO2 drawn N(=O)=O",
       {u"N", u"O", u"O", u"C"},
       {{1, 2, bcDouble}, {1, 3, bcDouble}, {1, 4, bcSingle}},
       0,
       true,
       false,
       0},
      {"ClO4- as Cl3+ with four O-",
       {u"CL", u"O", u"O", u"O", u"O"},
       {{1, 2, bcSingle}, {1, 3, bcSingle}, {1, 4, bcSingle}, {1, 5, bcSingle}},
       3,
       true,
       false,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TMolecule m;
    for (const char16_t* a : c.Atoms) m.AddAtom(a);
    for (const auto& b : c.Bonds) m.SetBond(b[0], b[1], b[2], true);
    m.AtomPtr(0)->Charge = c.Charge;
    for (int32_t n = 1; n <= m.AtomsCount(); ++n) CalcAtomParamsFixedCharge(m.AtomPtr(n - 1), &m);
    const TAtomHydrogens h = AtomHydrogens(*m.AtomPtr(0), m);
    EXPECT_EQ(h.Decided, c.Decided);
    EXPECT_EQ(h.ByCoordination, c.ByCoordination);
    EXPECT_EQ(h.Count, c.Count);
  }
}

// The hydrogen edits and the valence checks read the same rows: bismuth takes hydrogens to
// its valence 3, a metal of the table none.
TEST_F(ValenceModelTest, HydrogenEditsAndValenceChecksReadTheRows) {
  TMolecule m;
  m.AddAtom(u"BI");
  m.AddAtom(u"C");
  m.AddAtom(u"MG");
  m.SetBond(1, 2, bcSingle, true);
  m.SetBond(3, 2, bcSingle, true);
  m.AtomPtr(0)->nH = 0;
  EXPECT_EQ(HydrogensToNextValence(m.AtomPtr(0)), 2);
  EXPECT_EQ(HydrogensToNextValence(m.AtomPtr(2)), 0);
  EXPECT_TRUE(m.CorrectAtomNh(1));
  EXPECT_EQ(m.GetNH(1), 2);
  m.AtomPtr(2)->nH = 1;
  m.CorrectAtomNh(3);
  EXPECT_EQ(m.GetNH(3), 0);
}

// Every reader of valences asks the rows, none the element table's lists: with the lists
// emptied, the valence checks, the hydrogen edits, the calculator, the label readers (lowest
// valence, the metal convention, the bonding search and the grammar) answer as before. A
// reader that parsed the lists itself would answer otherwise, and this test would fail.
TEST_F(ValenceModelTest, NoReaderParsesTheTablesValenceLists) {
  InitFromText();
  const auto answers = [] {
    std::vector<std::string> r;
    const auto put = [&r](const std::string& What, int64_t V) { r.push_back(What + " " + std::to_string(V)); };
    for (const TElement* e : *ElementTable) {
      const std::string s = Symbol(*e);
      const std::u16string name = e->Name;
      put(s + " first", FirstListedValence(name));
      put(s + " default", DefaultValence(name));
      for (int32_t v = 0; v <= 8; ++v) put(s + " allows " + std::to_string(v), IsAllowedValence(name, v));
      put(s + " lowest label valence", LowestLabelValence(TrimStr(name), false));
      put(s + " listed", int64_t(ElementValences(e).size()));
      // The element with none to three methyls, its hydrogens as the calculator and the
      // hydrogen edits give them.
      for (int32_t bonds = 0; bonds <= 3; ++bonds) {
        TMolecule m;
        AddStar(m, {name, 0, u"C ", bonds, 0});
        TAtom copy(*m.AtomPtr(0));
        put(s + " calculator " + std::to_string(bonds), CalcAtomParams(&copy, &m) * 100 + copy.nH);
        put(s + " next valence " + std::to_string(bonds), HydrogensToNextValence(m.AtomPtr(0)));
        put(s + " corrected " + std::to_string(bonds), m.CorrectAtomNh(1) * 100 + m.GetNH(1));
      }
    }
    for (const char16_t* text : {u"SnBu3", u"TlMe2", u"AuCl2", u"FeCl2"})
      put(plat::Utf16ToUtf8(text) + " metal with its groups", MetalWithItsGroups(text));
    FreeExpandRules();
    for (const char16_t* label : {u"SO3H", u"PO3H2", u"SF5", u"IF2", u"ClO3", u"N(CH3)2", u"SiMe3",
                                  u"B(OH)2", u"AsO3H2", u"SeO2H", u"XeF", u"CH2SnH3", u"TeO3H"}) {
      std::string got;
      try {
        auto m = TFromTextMolecule::Create(label, true, TLabelSide::Unknown, TCallBudget());
        for (int32_t i = 1; i <= m->AtomsCount(); ++i)
          got += plat::Utf16ToUtf8(TrimStr(m->GetName(i))) + std::to_string(m->GetNH(i));
      } catch (const EFail&) {
        got = "refused";
      }
      r.push_back(plat::Utf16ToUtf8(label) + " read " + got);
    }
    FreeExpandRules();
    return r;
  };
  const std::vector<std::string> withLists = answers();
  {
    const TValenceListsEmptied emptied;
    ASSERT_TRUE(ElementTable->SearchName(u"N ", false)->Val.empty());
    const std::vector<std::string> without = answers();
    ASSERT_EQ(without.size(), withLists.size());
    for (size_t i = 0; i < without.size(); ++i) EXPECT_EQ(without[i], withLists[i]);
  }
  EXPECT_EQ(ElementTable->SearchName(u"N ", false)->Val, u"3,5");
  DoneFromText();
}
