/*
 * Checks oligomer handling from the label text up to the expanded molecules. Small molecules are
 * built by hand, brackets go into their monomer lists, and the results are judged by counts of
 * atoms, bonds and neighbouring names rather than by a full structure match. The refusal tests
 * expect a problem line together with a nil result, while the expansion tests start from a nil
 * list that AddNonOligomerMols has to create. Atom numbers in brackets and bonds start at 1.
 */
#include "molecule/oligomers.h"

#include <gtest/gtest.h>

#include <vector>

#include "molecule/molbuild_testutil.h"

namespace {

std::unique_ptr<TMolDataMonomer> Bracket(std::initializer_list<uint16_t> Atoms,
                                         std::u16string_view Bottom, std::u16string_view Top = u"") {
  auto b = std::make_unique<TMolDataMonomer>(Atoms);
  b->BottomLabel = Bottom;
  b->TopLabel = Top;
  return b;
}

// Cl-[CH2-O]-Cl with the bracket around CH2-O.
std::unique_ptr<TMolecule> ChainWithUnit(std::u16string_view Bottom, std::u16string_view Top) {
  auto m = MakeMol({u"CL", u"C", u"O", u"CL"}, {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, bcSingle}});
  // AtomPtr counts from 0, so index 1 is atom 2, the carbon inside the bracket.
  m->AtomPtr(1)->nH = 2;
  // release() gives up ownership; otherwise the temporary would free the bracket while the
  // molecule's list still points to it.
  m->Monomers()->Insert(Bracket({2, 3}, Bottom, Top).release());
  return m;
}

// The list hands back untyped pointers, so the cast returns to TObject first and only then steps
// down to TMolecule.
TMolecule* MolAt(TColl* L, int32_t I) { return static_cast<TMolecule*>(static_cast<TObject*>(L->At(I))); }

// Bonds between two atoms of the given names.
int32_t BondsBetween(TMolecule* M, std::u16string_view A, std::u16string_view B) {
  // j starts above i, so a bond is met once and a link between two equal names counts 1, not 2.
  // Names are compared as stored, padded to two characters, hence "C " and "O " from the callers.
  int32_t n = 0;
  for (int32_t i = 1; i <= M->AtomsCount(); ++i)
    for (int32_t j = i + 1; j <= M->AtomsCount(); ++j)
      if (M->GetBond(i, j) != 0 &&
          ((M->GetName(i) == A && M->GetName(j) == B) || (M->GetName(i) == B && M->GetName(j) == A)))
        ++n;
  return n;
}

// Counts keep the order of first mention and drop repeats: "5,2-5" gives 5, then 2, 3, 4. A range
// partly outside 2..50 keeps its valid part and sets both bits, so "1-3" gives 2, 3 and the result
// 3. A label without numbers sets neither bit.
TEST(Oligomers, RepeatCountsFromLabels) {
  struct TCase {
    std::u16string_view Label;
    std::vector<int32_t> Counts;
    int32_t Result;
  } cases[] = {
      {u"2-5,7", {2, 3, 4, 5, 7}, rcFound},
      {u"3,3", {3}, rcFound},
      {u"1,51", {}, rcOutOfRange},
      {u"1-3", {2, 3}, rcFound | rcOutOfRange},
      {u"2..4,,6", {2, 3, 4, 6}, rcFound},
      {u"5,2-5", {5, 2, 3, 4}, rcFound},
      {u"n", {}, 0},
      {u"", {}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Label.begin(), c.Label.end()));
    TDynInt32Array d;
    EXPECT_EQ(TOligomer::GetRepeatCountsFromString(c.Label, d), c.Result);
    EXPECT_EQ(d, c.Counts);
  }
  // The pattern codes are case-sensitive: "HH" is not taken as "hh" and falls back to head to
  // tail.
  EXPECT_EQ(TOligomer::GetRepeatPatternFromString(u"hh"), rp_HeadToHead);
  EXPECT_EQ(TOligomer::GetRepeatPatternFromString(u"eu"), rp_Random);
  EXPECT_EQ(TOligomer::GetRepeatPatternFromString(u"HH"), rp_HeadToTail);
  EXPECT_EQ(TOligomer::GetRepeatPatternFromString(u"ht"), rp_HeadToTail);
}

TEST(Oligomers, ProblemLines) {
  // 15 is 1 + 2 + 4 + 8, so all four lines appear; the text also pins their order and that no line
  // break follows the last one.
  EXPECT_EQ(TOligomersExpander::ProblemText(15),
            u" - oligomer should have only two or none crossing bonds\r\n"
            u" - nesting of oligomer and non-oligomer is not allowed\r\n"
            u" - oligomers should not contain equal sets of atoms\r\n"
            u" - repeat counts outside the range 2..50");
  EXPECT_EQ(TOligomersExpander::ProblemText(0), u"");
}

// The brackets pile up on one molecule, so the order matters: "n" has no count, "1" counts only
// with IncludeOutsideRange, and "2" finally is a valid count.
TEST(Oligomers, HasOligomers) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  EXPECT_FALSE(HasOligomers(m.get(), true));
  m->Monomers()->Insert(Bracket({1, 2}, u"n").release());
  EXPECT_FALSE(HasOligomers(m.get(), true));
  m->Monomers()->Insert(Bracket({1, 2}, u"1").release());
  EXPECT_FALSE(HasOligomers(m.get(), false));
  EXPECT_TRUE(HasOligomers(m.get(), true));
  // One bond crosses this bracket, which would make it invalid for expansion, yet HasOligomers
  // still reports it.
  m->Monomers()->Insert(Bracket({1}, u"2").release());
  EXPECT_TRUE(HasOligomers(m.get(), false));
}

TEST(Oligomers, BracketWithOneCrossingBondIsRefused) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  m->Monomers()->Insert(Bracket({2}, u"3").release());
  std::u16string err;
  EXPECT_TRUE(TOligomersExpander::MolHasProblemOligomers(m.get(), err));
  EXPECT_EQ(err, u" - oligomer should have only two or none crossing bonds");
  EXPECT_EQ(TOligomersExpander::CollectOligomers(m.get(), nullptr), nullptr);
  std::unique_ptr<TColl> mols;
  TOligomersExpander::AddNonOligomerMols(m.get(), mols);
  EXPECT_EQ(mols, nullptr);
}

// The atoms are listed as 1, 2 and as 2, 1 to show that their order is ignored. The nil result
// means neither bracket survives as the winner.
TEST(Oligomers, EqualAtomSetsRemoveBoth) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  m->Monomers()->Insert(Bracket({1, 2}, u"3").release());
  m->Monomers()->Insert(Bracket({2, 1}, u"2").release());
  std::u16string err;
  EXPECT_EQ(TOligomersExpander::CollectOligomers(m.get(), &err), nullptr);
  EXPECT_EQ(err, u" - oligomers should not contain equal sets of atoms");
}

TEST(Oligomers, NestingWithAPlainBracket) {
  auto m = ChainWithUnit(u"3", u"");
  // Bond 3-4 alone crosses this outer bracket, but it is no oligomer, so only the nesting line is
  // expected and no crossing-bond line.
  m->Monomers()->Insert(Bracket({1, 2, 3}, u"n").release());
  std::u16string err;
  EXPECT_EQ(TOligomersExpander::CollectOligomers(m.get(), &err), nullptr);
  EXPECT_EQ(err, u" - nesting of oligomer and non-oligomer is not allowed");
}

// No bond crosses the bracket, so count 3 yields three separate C-C pieces in one molecule: 3 * 2
// = 6 atoms and 3 bonds.
TEST(Oligomers, UncrossedBracketAddsDisconnectedUnits) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  m->Monomers()->Insert(Bracket({1, 2}, u"3").release());
  std::unique_ptr<TColl> mols;
  TOligomersExpander::AddNonOligomerMols(m.get(), mols);
  ASSERT_NE(mols, nullptr);
  ASSERT_EQ(mols->Count(), 1);
  TMolecule* e = MolAt(mols.get(), 0);
  EXPECT_EQ(e->AtomsCount(), 6);
  EXPECT_EQ(e->BondsCount(), 3);
  EXPECT_EQ(e->DetectCoherencesExt(false, false, nullptr), 3);
  EXPECT_EQ(TColl::GetCount(e->MonomersOrNil()), 0);
  // The caller's molecule is left alone.
  EXPECT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(m->MonomersOrNil()->Count(), 1);
}

TEST(Oligomers, CrossedBracketPatterns) {
  // Count 4 gives 2 chlorines + 4 * 2 unit atoms = 10 atoms. The random case gives 8 molecules
  // because each of the 3 added units can stand either way, 2^3. A value of -1 skips that check,
  // as the two counts give molecules of 6 and 8 atoms.
  struct TCase {
    const char* Name;
    std::u16string_view Bottom, Top;
    int32_t Mols, Atoms, CC, OO;
  } cases[] = {
      // Cl-(CH2-O)4-Cl: no C-C or O-O bonds head to tail.
      {"head to tail", u"4", u"", 1, 10, 0, 0},
      // The added units 1 and 3 are turned: O-O, C-C, O-O links.
      {"head to head", u"4", u"hh", 1, 10, 1, 2},
      {"two counts", u"2,3", u"", 2, -1, 0, 0},
      {"random", u"4", u"eu", 8, 10, -1, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = ChainWithUnit(c.Bottom, c.Top);
    std::unique_ptr<TColl> mols;
    TOligomersExpander::AddNonOligomerMols(m.get(), mols);
    ASSERT_NE(mols, nullptr);
    ASSERT_EQ(mols->Count(), c.Mols);
    for (int32_t i = 0; i < mols->Count(); ++i) {
      TMolecule* e = MolAt(mols.get(), i);
      if (c.Atoms > 0) {
        EXPECT_EQ(e->AtomsCount(), c.Atoms);
      }
      EXPECT_EQ(e->BondsCount(), e->AtomsCount() - 1); // still one chain
      EXPECT_EQ(BondsBetween(e, u"CL", u"C ") + BondsBetween(e, u"CL", u"O "), 2);
      if (c.CC >= 0) {
        EXPECT_EQ(BondsBetween(e, u"C ", u"C "), c.CC);
      }
      if (c.OO >= 0) {
        EXPECT_EQ(BondsBetween(e, u"O ", u"O "), c.OO);
      }
    }
  }
}

TEST(Oligomers, RandomVariantsStopAtTheCap) {
  // 2^19 variants asked for by the longest chain; the list stops at the cap.
  auto m = MakeMol({u"CL", u"C", u"CL"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  // Counts 2 to 13 alone ask for 2 + 4 + ... + 4096 = 8190 variants, and count 14 adds 8192 more,
  // so the cap of 10000 is passed well before 20.
  m->Monomers()->Insert(Bracket({2}, u"2-20", u"eu").release());
  std::unique_ptr<TColl> mols;
  TOligomersExpander::AddNonOligomerMols(m.get(), mols);
  ASSERT_NE(mols, nullptr);
  EXPECT_EQ(mols->Count(), MaxOligomerVariantMols);
}

} // namespace
