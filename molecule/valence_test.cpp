/*
 * Checks the valence rules on bare symbols and on small molecules built by MakeMol. The symbol
 * tests compare allowed, default and first listed valences with fixed tables and watch which
 * look-ups reach the cache. The molecule tests set bonds, hydrogens, charges and radicals by hand
 * and follow them through the sums to the final verdict. The cache and CasIndexNamingHook are
 * shared by the whole process, so a test that depends on them resets them itself.
 */
#include "molecule/valence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "molecule/elements.h"
#include "molecule/molbuild_testutil.h"

namespace {

class ValenceTest : public testing::Test {
protected:
  // Fills the element table once for the suite; without it the look-ups would find no row and give
  // 0 or false.
  static void SetUpTestSuite() { InitElements(); }
};

std::string NarrowText(std::u16string_view S) { return std::string(S.begin(), S.end()); }

// Reads the entries directly, so taking a snapshot fills nothing.
std::vector<uint8_t> CacheSnapshot() {
  std::vector<uint8_t> r;
  for (int32_t k = 0; k < FirstValenceCacheSize; ++k) r.push_back(FirstValenceCacheEntry(k));
  return r;
}

} // namespace

TEST_F(ValenceTest, AllowedValences) {
  // Si 6 and P 7 pass as the extra valence of their rows. A valence of 8 fails on the range alone,
  // and "ZZ" fails even for 0 because the symbol is unknown. "n " passes since the element look-up
  // ignores case.
  struct Row {
    std::u16string_view Symbol;
    int32_t V;
    bool Allowed;
  } rows[] = {
      {u"N ", 3, true},  {u"N ", 5, true},  {u"N ", 4, false}, {u"SI", 4, true},
      {u"SI", 6, true},  {u"SI", 5, false}, {u"S ", 2, true},  {u"S ", 4, true},
      {u"S ", 6, true},  {u"S ", 3, false}, {u"S ", 8, false}, {u"CL", 8, false},
      {u"C ", 0, true},  {u"C ", -1, false}, {u"B ", 5, true}, {u"B ", 3, true},
      {u"P ", 7, true},  {u"P ", 5, true},  {u"ZZ", 0, false}, {u"", 0, false},
      {u"n ", 3, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(NarrowText(r.Symbol) + " " + std::to_string(r.V));
    EXPECT_EQ(IsAllowedValence(r.Symbol, r.V), r.Allowed);
  }
}

TEST_F(ValenceTest, DefaultValences) {
  struct Row {
    std::u16string_view Symbol;
    int32_t V;
  } rows[] = {{u"SN", 4}, {u"GE", 4}, {u"PB", 4}, {u"HG", 2}, {u"TL", 3}, {u"C ", 4},
              {u"N ", 3}, {u"S ", 2}, {u"Y ", 3}, {u"ZZ", 0}, {u"Cl", 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(NarrowText(r.Symbol));
    EXPECT_EQ(DefaultValence(r.Symbol), r.V);
  }
  // Under CAS index naming yttrium counts as monovalent.
  CasIndexNamingHook = [] { return true; };
  EXPECT_EQ(DefaultValence(u"Y "), 1);
  // Cleared again so that later tests see yttrium's usual valence of 3.
  CasIndexNamingHook = nullptr;
}

TEST_F(ValenceTest, TheFirstValenceCacheHoldsUpperCaseSymbolsOnly) {
  // Other tests in the same process may have filled entries already.
  InitValence();
  for (uint8_t v : CacheSnapshot()) ASSERT_EQ(v, 255);
  const std::vector<uint8_t> before = CacheSnapshot();
  EXPECT_EQ(FirstListedValence(u"Cl"), 1);
  // Asked twice, so that a value wrongly cached by the first call would show in the snapshot
  // below.
  EXPECT_EQ(FirstListedValence(u"Cl"), 1);
  EXPECT_EQ(FirstListedValence(u"c "), 4);
  EXPECT_EQ(FirstListedValence(u"\u00c4 "), 0);
  // The lower-case and non-ASCII symbols have no key, so the right answers above must have left no
  // trace.
  EXPECT_EQ(CacheSnapshot(), before);

  // "CL": key (3 << 5) | 12.
  EXPECT_EQ(FirstListedValence(u"CL"), 1);
  EXPECT_EQ(FirstValenceCacheEntry((3 << 5) | 12), 1);
  EXPECT_EQ(FirstListedValence(u"CL"), 1);
  // Unknown symbols are not cached.
  EXPECT_EQ(FirstListedValence(u"ZZ"), 0);
  // This is key 858, the highest a symbol can have; the next check asks for 865, one past the end
  // of the cache.
  EXPECT_EQ(FirstValenceCacheEntry((26 << 5) | 26), 255);
  EXPECT_EQ(FirstValenceCacheEntry(FirstValenceCacheSize), 255);
}

TEST_F(ValenceTest, HydrogensToTheNextValence) {
  // Sulfur with two single bonds is saturated; with three the next valence is 4.
  auto m = MakeMol({u"S", u"C", u"C", u"C"}, {{1, 2, bcSingle}, {1, 3, bcSingle}});
  EXPECT_EQ(HydrogensToNextValence(m->AtomPtr(0)), 0);
  // The third bond lifts sulfur past 2, so the next listed valence is 4 and one hydrogen is
  // missing.
  m->SetBond(1, 4, bcSingle, true);
  EXPECT_EQ(HydrogensToNextValence(m->AtomPtr(0)), 1);
  // Hydrogens already there do not count.
  m->AtomPtr(0)->nH = 1;
  // The total is now 4, but the hydrogen is taken off again before the search: 4 - 1 = 3, and 4 -
  // 3 = 1 as before.
  EXPECT_EQ(HydrogensToNextValence(m->AtomPtr(0)), 1);
  auto fe = MakeMol({u"FE"}, {});
  // Iron is a metal, whose row gives no hydrogens.
  EXPECT_EQ(HydrogensToNextValence(fe->AtomPtr(0)), 0);
  EXPECT_EQ(HydrogensToNextValence(nullptr), 0);
}

TEST_F(ValenceTest, RingBondsHavePathsAvoidingThem) {
  // The bond from 6 to 1 closes the chain, so this is a six-membered ring despite the variable's
  // name.
  auto hexane = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C"},
                        {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}});
  EXPECT_TRUE(HasPathAvoidingBond(hexane.get(), 1, 2));
  // The atoms of the bond may be given in either order.
  EXPECT_TRUE(HasPathAvoidingBond(hexane.get(), 4, 3));
  auto ethane = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  EXPECT_FALSE(HasPathAvoidingBond(ethane.get(), 1, 2));
  // A chain hanging on the ring: its bond is no ring bond.
  hexane->AddAtom(u"C");
  hexane->SetBond(1, 7, bcSingle, true);
  EXPECT_FALSE(HasPathAvoidingBond(hexane.get(), 1, 7));
  EXPECT_FALSE(HasPathAvoidingBond(hexane.get(), 7, 1));
  // Atom numbers run from 1 to 7 here, so 0 and 8 are out of range and give false.
  EXPECT_FALSE(HasPathAvoidingBond(hexane.get(), 0, 1));
  EXPECT_FALSE(HasPathAvoidingBond(hexane.get(), 1, 8));
  EXPECT_FALSE(HasPathAvoidingBond(nullptr, 1, 2));
}

TEST_F(ValenceTest, BondOrderSumsOverTheNeighbourEntries) {
  auto m = MakeMol({u"C", u"C", u"C", u"C"}, {{1, 2, 4}, {1, 3, 4}, {1, 4, bcSingle}});
  m->AtomPtr(0)->nH = 3; // hydrogens are not counted
  // Two aromatic bonds and one single bond count 1 each, plus 1 for the aromatic atom.
  EXPECT_EQ(AtomBondOrderTotal(m.get(), 1), 4);
  EXPECT_EQ(AtomBondOrderTotal(m.get(), 4), 1);
  EXPECT_EQ(AtomBondOrderTotal(m.get(), 5), 0);
  EXPECT_EQ(AtomBondOrderTotal(nullptr, 1), 0);
  // The same atom without the aromatic extra: 1 + 1 + 1.
  EXPECT_EQ(BondOrderSum12(m->AtomPtr(0)), 3);
  // An aromatic bond drawn as a wedge is aromatic all the same.
  auto wedged = MakeMol({u"C", u"C", u"C"}, {{1, 2, MakeBondCode(1, bcAromatic)}, {1, 3, bcSingle}});
  // 1 for the wedged aromatic bond, 1 for the single bond and 1 extra; without the wedge being
  // seen as aromatic it would be 2.
  EXPECT_EQ(AtomBondOrderTotal(wedged.get(), 1), 3);
}

TEST_F(ValenceTest, ValenceWithCharge) {
  // Ammonium: 4 hydrogens, charge +1 -> 3, the default valence of nitrogen.
  auto m = MakeMol({u"N", u"B", u"C", u"R"}, {});
  TAtom* n = m->AtomPtr(0);
  n->nH = 4;
  n->Charge = 1;
  EXPECT_EQ(AtomValenceWithoutCharge(n), 4);
  EXPECT_EQ(ChargeAdjustedValence(n, true), 3);
  EXPECT_TRUE(IsAtomValenceAllowed(m.get(), 1));
  // Borate: 4 hydrogens, charge -1 -> 3.
  TAtom* b = m->AtomPtr(1);
  b->nH = 4;
  b->Charge = -1;
  EXPECT_EQ(ChargeAdjustedValence(b, true), 3);
  // Reaches 3 the other way: 4 - 1 is boron's default valence, so the charge is subtracted.
  EXPECT_EQ(AdjustValenceForCharge(b, 1, true), 3);
  // 4 - 2 = 2 is not the default, so the charge is added instead.
  EXPECT_EQ(AdjustValenceForCharge(b, 2, true), 6);
  // A charged carbon with five bonds is never allowed.
  for (int32_t k = 0; k < 5; ++k) {
    m->AddAtom(u"H");
    m->SetBond(3, m->AtomsCount(), bcSingle, true);
  }
  m->AtomPtr(2)->Charge = 1;
  // By the charge rule alone this carbon would pass, as 5 - 1 = 4; the separate limit of four bond
  // orders refuses it.
  EXPECT_FALSE(IsAtomValenceAllowed(m.get(), 3));
  // R atoms are always allowed.
  for (int32_t k = 5; k <= m->AtomsCount(); ++k) m->SetBond(4, k, bcDouble, true);
  EXPECT_TRUE(IsAtomValenceAllowed(m.get(), 4));
  EXPECT_FALSE(IsAtomValenceAllowed(m.get(), 0));
  // Radicals: type 3 counts 2.
  TAtom* c = m->AtomPtr(2);
  const int32_t base = AtomValenceWithoutCharge(c);
  c->RadicalType = 3;
  EXPECT_EQ(AtomValenceWithoutCharge(c), base + 2);
}

// Hydride, deuteride and tritide are checked alike: the isotopes of hydrogen are the non-metal
// hydrogen is (one valence, the charge counted against it), never refused as a metal's would be.
TEST_F(ValenceTest, HydrogenIsotopesAreCheckedAsHydrogen) {
  for (const char16_t* s : {u"H", u"D", u"T"}) {
    SCOPED_TRACE(std::string(s, s + 1));
    auto m = MakeMol({s}, {});
    m->AtomPtr(0)->Charge = -1;
    // With no bonds v is 0, and 0 - (-1) = 1 is the default valence. Taken for a metal, the atom
    // would get 0 + (-1) = -1, which is refused.
    EXPECT_EQ(ChargeAdjustedValence(m->AtomPtr(0), true), 1);
    EXPECT_TRUE(IsAtomValenceAllowed(m.get(), 1));
  }
}

TEST_F(ValenceTest, HalogenSymbolsCompareExactly) {
  for (std::u16string_view s : {u"F ", u"CL", u"BR", u"I "}) EXPECT_TRUE(IsHalogenSymbol(s));
  // "I" fails for want of its trailing blank and "Cl" for its lower-case letter; astatine is not
  // among the four symbols.
  for (std::u16string_view s : {u"Cl", u"I", u"AT", u"C "}) EXPECT_FALSE(IsHalogenSymbol(s));
}

TEST_F(ValenceTest, IntegerLists) {
  const auto items = ParseIntList(u"+2, 3,x,-1,");
  // The trailing comma opens a fifth, empty item. The size is asserted because the lines below
  // index the list.
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0], 2);
  EXPECT_EQ(items[1], 3);
  EXPECT_FALSE(items[2]);
  EXPECT_EQ(items[3], -1);
  EXPECT_FALSE(items[4]);
  EXPECT_TRUE(ParseIntList(u"").empty());
}
