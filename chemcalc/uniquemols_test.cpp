/*
 * Checks the canonical keys from the bottom up: atom texts, equivalence classes, whole keys, then
 * the lists that use them to reject duplicates. Small molecules are built in memory, and the
 * expected keys are short enough to work out by hand. The list tests hand over released pointers
 * because InsertUniqueMol takes the molecule. The InChI tests branch on whether the library was
 * loaded, since the list then keys in a different way.
 */
#include "chemcalc/uniquemols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "chemcalc/chemcalc_testutil.h"
#include "chemcalc/inchi_dll.h"
#include "core/workbudget_testutil.h"
#include "molecule/molbuild_testutil.h"
#include "platform/unicode.h"

namespace {

std::string NarrowUnique(const std::u16string& S) { return plat::Utf16ToUtf8(S); }

// Numbers the molecule exactly as given and without a time limit, skipping the hydrogen and
// N-oxide steps of the list's own key.
std::u16string Key(TMolecule* M) {
  TCanonNumArrayList n;
  if (!CanonicalNumberings(M, n, 0) || n.empty()) return {};
  return CanonicalKeyText(M, n.front());
}

std::unique_ptr<TMolecule> Ethane() { return MakeMol({{u"C", 3}, {u"C", 3}}, {{1, 2, bcSingle}}); }

std::unique_ptr<TMolecule> BenzeneMol() {
  return MakeMol({{u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
                 {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}});
}

// 2-pyridone and its tautomer 2-hydroxypyridine.
std::unique_ptr<TMolecule> Pyridone() {
  return MakeMol(
      {{u"N", 1}, {u"C"}, {u"O"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
      {{1, 2, 1}, {2, 3, bcDouble}, {2, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 7, 2}, {7, 1, 1}});
}
std::unique_ptr<TMolecule> Hydroxypyridine() {
  return MakeMol(
      {{u"N"}, {u"C"}, {u"O", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
      {{1, 2, 2}, {2, 3, bcSingle}, {2, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 7, 2}, {7, 1, 1}});
}

class UniqueMolsTest : public TElementTableTest {};

TEST_F(UniqueMolsTest, KeysOfSmallMolecules) {
  auto ethane = Ethane();
  // The element name is stored two characters wide, hence the space before the hydrogen count.
  EXPECT_EQ(AtomInvariantText(ethane.get(), 1), u"C 3_0");
  EXPECT_EQ(AtomInvariantText(ethane.get(), 0), u"");
  EXPECT_EQ(AtomInvariantText(ethane.get(), 3), u"");
  // Two atom texts, then the bond matrix by rows: 01 for the first atom and 10 for the second.
  EXPECT_EQ(Key(ethane.get()), u"C 3_0C 3_0" u"0110");

  auto methane = MakeMol({{u"C", 4}}, {});
  TCanonNumArrayList n;
  ASSERT_TRUE(CanonicalNumberings(methane.get(), n, 0));
  ASSERT_EQ(n.size(), 1u);
  // A single atom is its own class, so the numbering comes without a search and the matrix is one
  // 0.
  EXPECT_EQ(CanonicalKeyText(methane.get(), n[0]), u"C 4_0" u"0");

  // Charge and label are part of the invariant.
  auto ion = MakeMol({{u"N", 4}}, {});
  ion->SetCharge(1, 1);
  ion->SetLongName(1, u"Q");
  EXPECT_EQ(AtomInvariantText(ion.get(), 1), u"N 4_1Q");

  TMolecule empty;
  // The list still holds the methane numbering here, so the emptiness check also shows that a
  // failed call clears it.
  EXPECT_FALSE(CanonicalNumberings(&empty, n, 0));
  EXPECT_TRUE(n.empty());
  TCanonNumArray classes, order;
  int32_t count = 0;
  EXPECT_FALSE(CalcAtomEquivalenceClasses(nullptr, classes, order, count));
}

TEST_F(UniqueMolsTest, EquivalenceClassesOfPropane) {
  // The two methyls are equivalent, the CH2 apart.
  auto propane = MakeMol({{u"C", 3}, {u"C", 2}, {u"C", 3}}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  TCanonNumArray classes, order;
  int32_t count = 0;
  ASSERT_TRUE(CalcAtomEquivalenceClasses(propane.get(), classes, order, count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(classes[1], classes[3]);
  EXPECT_NE(classes[1], classes[2]);
  // Order has one entry per atom, without the unused entry 0 that the classes carry.
  EXPECT_EQ(order.size(), 3u);
}

TEST_F(UniqueMolsTest, KeyDoesNotDependOnAtomOrder) {
  // 2-butanol: C1H3-C2H(OH)-C3H2-C4H3 under every storage order of its five atoms.
  const std::array<TMolAtom, 5> atoms = {{{u"C", 3}, {u"C", 1}, {u"O", 1}, {u"C", 2}, {u"C", 3}}};
  const std::array<std::pair<int, int>, 4> bonds = {{{0, 1}, {1, 2}, {1, 3}, {3, 4}}};
  std::array<int, 5> perm;
  // The sequence must start sorted for next_permutation to visit all 5! = 120 orders.
  std::iota(perm.begin(), perm.end(), 0);
  std::u16string first;
  int variants = 0;
  do {
    auto m = std::make_unique<TMolecule>();
    std::array<int, 5> pos{};
    for (int i = 0; i < 5; ++i) {
      m->AddAtom(atoms[perm[i]].Name)->nH = static_cast<uint8_t>(atoms[perm[i]].nH);
      // Maps an original atom to its new 1-based number so the bonds can follow it. If perm starts
      // 2, 0, then atom 2 becomes number 1 and atom 0 becomes number 2.
      pos[perm[i]] = i + 1;
    }
    for (auto [a, b] : bonds) m->SetBond(pos[a], pos[b], bcSingle, true);
    std::u16string k = Key(m.get());
    ASSERT_FALSE(k.empty());
    // The first order supplies the reference that the other orders must reproduce.
    if (first.empty()) first = k;
    EXPECT_EQ(k, first) << variants;
    ++variants;
  } while (std::next_permutation(perm.begin(), perm.end()));
  EXPECT_EQ(variants, 120);

  // Symmetric molecules too: benzene drawn from two starting atoms.
  auto b1 = BenzeneMol();
  // Same ring with single and double bonds exchanged.
  auto b2 = MakeMol({{u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
                    {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 1, 2}});
  EXPECT_EQ(Key(b1.get()), Key(b2.get()));
}

TEST_F(UniqueMolsTest, ListKeepsEachMoleculeOnce) {
  TUniqueMoleculesList list(10);
  // The constructor takes seconds and the budget counts milliseconds.
  EXPECT_EQ(list.TimeLeft, 10000);
  EXPECT_TRUE(list.InsertUniqueMol(Ethane().release(), umInsert));
  // The duplicate is freed by the list (the sanitizers see a leak otherwise).
  EXPECT_FALSE(list.InsertUniqueMol(Ethane().release(), umInsert));
  EXPECT_TRUE(list.InsertUniqueMol(BenzeneMol().release(), umInsert));
  EXPECT_FALSE(list.InsertUniqueMol(BenzeneMol().release(), umInsert));
  EXPECT_EQ(list.Count(), 2);
  // A rejected molecule adds neither an entry nor a CRC.
  EXPECT_EQ(list.CRCCount(), 2);
  // Ordered by formula text.
  EXPECT_LE(list.FromItem(list.At(0))->Brutto, list.FromItem(list.At(1))->Brutto);

  // Structural comparison after a seen CRC.
  list.UseEqualComparison = true;
  // The seen CRC no longer decides by itself; the stored ethane is found by its Brutto and
  // compared atom by structure, with the same verdict.
  EXPECT_FALSE(list.InsertUniqueMol(Ethane().release(), umInsert));
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(UniqueMolsTest, SpentBudgetAcceptsEverything) {
  TUniqueMoleculesList list(0);
  EXPECT_EQ(list.TimeLeft, 0);
  list.TimeLeft = -1; // what the first insertion costing a millisecond leaves
  int32_t index = 0;
  auto e = Ethane();
  // IsUnique does not take the molecule, so e keeps ownership.
  EXPECT_TRUE(list.IsUnique(e.get(), index));
  EXPECT_TRUE(list.InsertUniqueMol(Ethane().release(), umInsert));
  // The same molecule is accepted twice because a negative budget skips the key and the
  // comparison.
  EXPECT_TRUE(list.InsertUniqueMol(Ethane().release(), umInsert));
  EXPECT_EQ(list.Count(), 2);
  // No key was calculated, so no CRC was recorded.
  EXPECT_EQ(list.CRCCount(), 0);
  // Time is charged only while the budget is not negative, so the value stays put.
  EXPECT_EQ(list.TimeLeft, -1);
}

TEST_F(UniqueMolsTest, KeyWorkOnTheMoleculeOrACopy) {
  // Ethane with one explicit hydrogen: the copy is keyed like plain ethane and M keeps it.
  auto m = MakeMol({{u"C", 2}, {u"C", 3}, {u"H"}}, {{1, 2, bcSingle}, {1, 3, bcSingle}});
  TUniqueMoleculesList list(10);
  auto plain = Ethane();
  EXPECT_EQ(list.CalculateFastMolEqualKey(m.get(), true, 0),
            list.CalculateFastMolEqualKey(plain.get(), true, 0));
  // The hydrogen was removed from the copy only.
  EXPECT_EQ(m->AtomsCount(), 3);
  // Starts nonzero so that the reset to 0 on failure can be seen.
  uint32_t crc = 1;
  EXPECT_FALSE(list.CalculateFastMolCRC(nullptr, crc, true, 0));
  EXPECT_EQ(crc, 0u);
  EXPECT_TRUE(list.CalculateFastMolCRC(m.get(), crc, false, 0));
  // Without the copy, the explicit hydrogen is removed from m itself: three atoms become two.
  EXPECT_EQ(m->AtomsCount(), 2);
}

TEST(CanonSortedStrColl, DescendingWithDuplicates) {
  TCanonSortedStrColl c;
  // Needed for the second "b" to be kept.
  c.SetDuplicates(true);
  for (auto s : {u"b", u"a", u"c", u"b"}) c.Insert(s);
  ASSERT_EQ(c.Count(), 4);
  EXPECT_EQ(c.At(0), u"c");
  EXPECT_EQ(c.At(3), u"a");
}

TEST_F(UniqueMolsTest, InchiListKeepsTautomersApart) {
  TUniqueMoleculesByINCHIList list(10);
  auto pyridone = Pyridone();
  auto hydroxy = Hydroxypyridine();
  // The handler is null when the library could not be had, and the list must then give the same
  // key as its base class.
  if (!list.Handler) {
    // Without the library: the canonical key.
    TUniqueMoleculesList plain(10);
    EXPECT_EQ(list.CalculateFastMolEqualKey(pyridone.get(), true, 0),
              plain.CalculateFastMolEqualKey(pyridone.get(), true, 0));
  } else {
    TInchi_DllOptions std;
    // Default options give both tautomers one InChIKey, which shows that the difference below
    // comes from the list's own options.
    std.UseDefault = true;
    EXPECT_EQ(NarrowUnique(list.Handler->GetInchiKey(pyridone.get(), &std, TCallBudget())),
              "UBQKCCHYAOITMY-UHFFFAOYSA-N");
    EXPECT_EQ(NarrowUnique(list.Handler->GetInchiKey(hydroxy.get(), &std, TCallBudget())),
              "UBQKCCHYAOITMY-UHFFFAOYSA-N");
    std::u16string k1 = list.CalculateFastMolEqualKey(pyridone.get(), true, 0);
    std::u16string k2 = list.CalculateFastMolEqualKey(hydroxy.get(), true, 0);
    // A standard InChI would begin with "InChI=1S/"; the missing S marks one made with
    // non-standard options.
    EXPECT_EQ(k1.rfind(u"InChI=1/", 0), 0u) << NarrowUnique(k1);
    EXPECT_NE(k1, k2);
  }
  EXPECT_TRUE(list.InsertUniqueMol(Pyridone().release(), umInsert));
  EXPECT_TRUE(list.InsertUniqueMol(Hydroxypyridine().release(), umInsert));
  // Holds with either kind of key: the second pyridone repeats a CRC, while the hydroxy form had
  // its own.
  EXPECT_FALSE(list.InsertUniqueMol(Pyridone().release(), umInsert));
  EXPECT_EQ(list.Count(), 2);
}

#ifndef _WIN32
TEST_F(UniqueMolsTest, InchiListUsesTheLibraryNatively) {
  TUniqueMoleculesByINCHIList list(10);
  EXPECT_NE(list.Handler, nullptr);
}
#else
TEST_F(UniqueMolsTest, InchiListWithoutTheLibraryFallsBack) {
  TUniqueMoleculesByINCHIList list(10);
  EXPECT_EQ(list.Handler, nullptr);
}
#endif

} // namespace
