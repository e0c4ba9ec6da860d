/*
 * Pins down how formula texts become ordered, merged item lists and what can then be done with
 * those lists: comparing names, binding to the isotope table, arithmetic and writing back. Most
 * checks go through one text rendering of the list, so a single expected string covers names,
 * counts and order together. Binding needs the fixture's global isotope table. The arithmetic test
 * runs its calls on one object, so each expectation there depends on the calls before it.
 */
#include "chemcalc/formtrans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemcalc/chemcalc_testutil.h"
#include "chemcalc/isotb.h"

namespace {

using FormulaTranslatorTest = TElementTableTest;

std::string NarrowTrans(std::u16string_view S) { return NarrowFormula(S); }

// "name count" of every item in order, the dot of mass items shown as "*".
std::string Items(const TFormulaTranslator& T) {
  // Items are walked in stored order and not sorted here, so an expected string also fails when
  // the collection's order is wrong.
  std::string r;
  for (const TTranslateItem* it : T) {
    if (!r.empty()) r += ' ';
    r += NarrowTrans(it->FName) + ':' + std::to_string(it->FAtomCount);
  }
  return r;
}

// A string and not a character, so that it concatenates with literals; u"C2" + MassItemDot would
// only offset a pointer by 183.
const std::u16string Dot(1, MassItemDot);

} // namespace

TEST_F(FormulaTranslatorTest, ParsesFormulaTexts) {
  struct Case {
    std::u16string Text;
    bool Ok;
    const char* Items;
  };
  // Charges such as (+) or (2-) parse but leave no item, and a count of 0 reads as 1. Where
  // parsing fails, the items read before the failure are still expected. 2147483647 is the largest
  // 32-bit count, so one more C fails and leaves that count as it was.
  const Case cases[] = {
      {u"C6H12O6", true, "C:6 H:12 O:6"},
      {u"C6H5(+)", true, "C:6 H:5"},
      {u"CH3(2-)Cl", true, "C:1 H:3 Cl:1"},
      {u"H2O", true, "H:2 O:1"},
      {u"OH2", true, "H:2 O:1"},
      {u"C0H", true, "C:1 H:1"},
      {u"CH3CH3", true, "C:2 H:6"},
      {u"(13)C", true, "(13)C:1"},
      {u"(13C)", true, "(13)C:1"},
      {u"(13C)2", true, "(13)C:2"},
      {u"(013)C", true, "(13)C:1"},
      {u"(13)C2H6", true, "(13)C:2 H:6"},
      {u"C(13)C", true, "C:1 (13)C:1"},
      {u"(13)C(14)C", true, "(14)C:1 (13)C:1"},
      {u"(13)CH3(+)", true, "(13)C:1 H:3"},
      {u"(13)C(+)", true, "(13)C:1"},
      {u"[+18.01]C2", true, "C:2 *[+18.01]:1"},
      {u"C2" + Dot + u"[+18.01]", true, "C:2 *[+18.01]:1"},
      {u"C6H6" + Dot + u"[+15.99]" + Dot + u"[-2.5]", true, "C:6 H:6 *[+15.99]:1 *[-2.5]:1"},
      {u"", true, ""},
      {u"[18.01]", false, ""},
      {u"C2[+18.01]", false, "C:2"},
      {u"C2" + Dot + u"+18.01]", false, "C:2"},
      {u"[+0]", false, ""},
      {u"[+1.2.3]", false, ""},
      {u"[+18.01", false, ""},
      {u"c6h6", false, ""},
      {u"C6h6", false, "C:6"},
      {u"(13", false, ""},
      {u"()C", false, ""},
      {u"(13)", false, ""},
      {u"(13C2)", false, ""},
      {u"C(", false, "C:1"},
      {u"C99999999999", false, ""},
      {u"C2147483647", true, "C:2147483647"},
      {u"C2147483647C", false, "C:2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowTrans(c.Text));
    TFormulaTranslator t(c.Text);
    EXPECT_EQ(t.FIsOk, c.Ok);
    EXPECT_EQ(Items(t), c.Items);
  }
  TFormulaTranslator iso(u"(13C)2");
  // The cast yields null for a plain element item, and the ASSERT below then ends the test before
  // the pointer is used.
  auto* item = dynamic_cast<TUserDefTranslateItem*>(iso.Item(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->FOriginalName, u"C");
  EXPECT_EQ(item->FRoundMass, 13);
}

TEST_F(FormulaTranslatorTest, FormulaOrderOfNames) {
  struct Case {
    std::u16string A, B;
    int32_t Order;
  };
  // Carbon comes first with its isotopes right behind it, heavier ones earlier, then hydrogen,
  // then elements such as Cl. Letter case is ignored. Mass items follow the elements and compare
  // by sign alone. An order of 0 matters beyond sorting, because InsertItem merges items whose
  // names compare equal.
  const Case cases[] = {
      {u"C", u"H", -1},         {u"H", u"Cl", -1},      {u"cl", u"CL", 0},
      {u"C", u"(13)C", -1},     {u"(14)C", u"(13)C", -1}, {u"(13)C", u"H", -1},
      {u"Xx", u"C", 1},         {u"Q", u"Xx", 0},
      {Dot + u"[+1]", Dot + u"[+18]", 0}, {Dot + u"[+1]", Dot + u"[-1]", -1},
      {Dot + u"[-1]", Dot + u"[-7]", 0},  {u"C", Dot + u"[+1]", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowTrans(c.A) + " " + NarrowTrans(c.B));
    EXPECT_EQ(TFormulaTranslator::CompareNames(c.A, c.B), c.Order);
    // Swapping the names must flip the sign; a sorted collection cannot search reliably with a
    // one-sided order.
    EXPECT_EQ(TFormulaTranslator::CompareNames(c.B, c.A), -c.Order);
  }
}

TEST_F(FormulaTranslatorTest, MassItemsMergeBySign) {
  TFormulaTranslator t(u"C" + Dot + u"[+15.99]" + Dot + u"[+18.01]" + Dot + u"[-1.5]" + Dot +
                       u"[-2]");
  ASSERT_TRUE(t.FIsOk);
  // Within one parsed text the masses of equal sign are summed and the count stays 1: 15.99 +
  // 18.01 = 34 and -1.5 - 2 = -3.5.
  EXPECT_EQ(Items(t), "C:1 *[+34]:1 *[-3.5]:1");
  auto* plus = static_cast<TUserDefTranslateItem*>(t.Item(1));
  EXPECT_DOUBLE_EQ(plus->FExactMass, 34.0);
  EXPECT_EQ(plus->FRoundMass, 34);
  EXPECT_DOUBLE_EQ(TFormulaTranslator::GetMassValue(u"[+15.99]"), 15.99);
  EXPECT_DOUBLE_EQ(TFormulaTranslator::GetMassValue(Dot + u"[-2]"), -2.0);
  // Anything besides a single mass item gives 0, be it an element in front or a second mass item.
  EXPECT_EQ(TFormulaTranslator::GetMassValue(u"C[+15.99]"), 0);
  EXPECT_EQ(TFormulaTranslator::GetMassValue(u"C"), 0);
  EXPECT_EQ(TFormulaTranslator::GetMassValue(u"[+15.99]" + Dot + u"[-1]"), 0);
}

TEST_F(FormulaTranslatorTest, BindsItemsToTheIsotopeTable) {
  TIsotopeTable* table = GlobalIsotopeTable();
  ASSERT_NE(table, nullptr);
  TFormulaTranslator t(u"(13)CH3" + Dot + u"[+15.99](23)C");
  ASSERT_TRUE(t.FIsOk);
  t.UpdateElements(table);
  ASSERT_TRUE(t.FIsOk);
  // The indexes below follow formula order, not text order: (23)C, (13)C, H, then the mass item.
  ASSERT_EQ(t.Count(), 4);
  // (23)C is no isotope of the table (carbon's heaviest known is 22): its mass number stands
  // for its mass.
  auto* c23 = static_cast<TUserDefTranslateItem*>(t.Item(0));
  EXPECT_EQ(c23->FName, u"(23)C");
  EXPECT_EQ(c23->FExactMass, 23);
  auto* c13 = static_cast<TUserDefTranslateItem*>(t.Item(1));
  EXPECT_NEAR(c13->FExactMass, 13.00335484, 1e-8);
  EXPECT_EQ(c13->FIsotopeElement->FAtomNum, 6);
  // A bound isotope gets an element holding just that isotope at abundance 100, whereas plain H
  // below points at the table's own element and must not free it.
  EXPECT_EQ(c13->FIsotopeElement->FIsotops->Count(), 1);
  EXPECT_EQ(c13->FIsotopeElement->FIsotops->GetMaxAbund(), 100);
  EXPECT_EQ(t.Item(2)->FIsotopeElement, table->SearchElement(u"H"));
  EXPECT_FALSE(t.Item(2)->FShouldFreeElement);
  EXPECT_DOUBLE_EQ(t.Item(3)->FIsotopeElement->FIsotops->GetMaxAbundMass(), 15.99);

  TFormulaTranslator unknown(u"CXx");
  // An unknown symbol is no parse error; it shows only when binding finds no element for it.
  ASSERT_TRUE(unknown.FIsOk);
  unknown.UpdateElements(table);
  EXPECT_FALSE(unknown.FIsOk);
  TFormulaTranslator noTable(u"C");
  noTable.UpdateElements(nullptr);
  EXPECT_FALSE(noTable.FIsOk);
}

TEST_F(FormulaTranslatorTest, ArithmeticOnFormulas) {
  TFormulaTranslator t(u"C2H6O");
  EXPECT_TRUE(t.Add(u"H2O" + Dot + u"[+1]"));
  EXPECT_EQ(Items(t), "C:2 H:8 O:2 *[+1]:1");
  // Counts of mass items add, their masses do not.
  EXPECT_TRUE(t.Add(Dot + u"[+5]"));
  EXPECT_EQ(Items(t), "C:2 H:8 O:2 *[+1]:2");
  // The written mass is the item's mass times its count, 1 × 2 = 2; the +5 added above survives
  // only as one more count.
  EXPECT_EQ(NarrowTrans(t.GetBrFormula(false)), "C2H8O2*[+2]");
  EXPECT_FALSE(t.Add(u"c"));

  EXPECT_FALSE(t.Subtract(Dot + u"[+5]")); // another mass item under the same key
  EXPECT_TRUE(t.Subtract(u"H2O"));
  EXPECT_EQ(Items(t), "C:2 H:6 O:1 *[+1]:2");
  // A subtraction that asks for more than is there, or for an absent element, is refused and
  // leaves the counts alone; one that reaches exactly zero removes the item, as O shows below.
  EXPECT_FALSE(t.Subtract(u"O2"));
  EXPECT_FALSE(t.Subtract(u"N"));
  EXPECT_TRUE(t.Subtract(u"O"));
  EXPECT_EQ(Items(t), "C:2 H:6 *[+1]:2");

  EXPECT_FALSE(t.Multiply(0));
  EXPECT_EQ(Items(t), "C:2 H:6 *[+1]:2");
  EXPECT_TRUE(t.Multiply(3));
  EXPECT_EQ(Items(t), "C:6 H:18 *[+1]:6");
  // 6 × 1000000000 already exceeds 2147483647, so no count may change, not even partly.
  EXPECT_FALSE(t.Multiply(1000000000));
  EXPECT_EQ(Items(t), "C:6 H:18 *[+1]:6");

  TFormulaTranslator small(u"CH3");
  EXPECT_TRUE(t.Contains(&small));
  EXPECT_FALSE(small.Contains(&t));
  EXPECT_FALSE(t.Contains(nullptr));
  TFormulaTranslator empty(u"");
  // An empty formula counts as not contained, the same answer as for null.
  EXPECT_FALSE(t.Contains(&empty));
}

TEST_F(FormulaTranslatorTest, ComparesAndWritesFormulas) {
  TFormulaTranslator a(u"C2H6"), b(u"C2H4"), c(u"CH4"), d(u"C2H6O"), n(u"C2N");
  EXPECT_GT(a.CompareWith(&b), 0);
  EXPECT_LT(b.CompareWith(&a), 0);
  EXPECT_EQ(a.CompareWith(&a), 0);
  // The first differing item decides: two carbons beat one, whatever the hydrogens.
  EXPECT_GT(a.CompareWith(&c), 0);
  EXPECT_LT(a.CompareWith(&d), 0);
  EXPECT_GT(a.CompareWith(&n), 0); // H comes before N
  EXPECT_GT(a.CompareWith(nullptr), 0);

  TFormulaTranslator w(u"CH3(13)C" + Dot + u"[-1.25]");
  EXPECT_EQ(NarrowTrans(w.GetBrFormula(false)), "C(13)CH3*[-1.25]");
  // The flag writes out counts of 1 for elements and isotopes, but a mass item never shows a
  // count.
  EXPECT_EQ(NarrowTrans(w.GetBrFormula(true)), "C1(13)C1H3*[-1.25]");
  EXPECT_TRUE(w.Multiply(2));
  // Doubling shows inside the brackets: -1.25 × 2 = -2.5.
  EXPECT_EQ(NarrowTrans(w.GetBrFormula(false)), "C2(13)C2H6*[-2.5]");
}
