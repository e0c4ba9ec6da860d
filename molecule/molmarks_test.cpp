/*
 * Checks atom marks, atom labels, the search-options stack and the bio-sequence look-ups on
 * molecules of a few atoms. Marks are written one at a time or as a whole column, saved to a
 * vector and put back, with bad numbers expected to do nothing or read as 0. The label tests set
 * stored labels against the automatic ones that are worked out from atom numbers and neighbours.
 * The stack tests follow raw pointers through pushes and pops, and the sequence tests mix bio
 * sequences with other special bonds to show that only the former are counted or removed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "molecule/atomsubmol.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"
#include "molecule/molsrch_opt.h"
#include "molecule/submol_testutil.h"

namespace {

TEST(MolMarks, OutOfRangeNumbersAreIgnored) {
  auto m = MakeMol({u"C", u"O"}, {{1, 2, bcSingle}});
  // 12 is the last valid mark and 13 the first bad one. The molecule has atoms 1 and 2, so the
  // atom numbers 0 and 3 below miss it on either side.
  m->SetAtomMark(1, 13, 5);
  m->SetAtomMark(0, 1, 5);
  m->SetAtomMark(3, 1, 5);
  for (int32_t n = 1; n <= 2; ++n)
    for (int32_t k = 1; k <= MaxAtomMarks; ++k) EXPECT_EQ(m->GetAtomMark(n, k), 0);
  m->SetAtomMark(1, 12, 7);
  EXPECT_EQ(m->GetAtomMark(1, 12), 7);
  EXPECT_EQ(m->GetAtomMark(1, 0), 0);
  EXPECT_EQ(m->GetAtomMark(1, 13), 0);
  EXPECT_EQ(m->GetAtomMarkNoCheck(1, 12), 7);
  // An out-of-range mark reads 0 for every atom, so the first atom matches 0.
  EXPECT_EQ(m->SearchMarkedAtom(20, 0), 1);
  EXPECT_EQ(m->SearchMarkedAtom(12, 7), 1);
  EXPECT_EQ(m->SearchMarkedAtom(12, 8), 0);
  m->FillAtomMark(13, 9); // ignored
  // Writes each atom's own number into column 3. Clearing atom 1 afterwards empties all its
  // columns, while atom 2 keeps its 2.
  m->FillAtomMarkByAtomNum(3);
  EXPECT_EQ(m->GetAtomMark(2, 3), 2);
  m->ClearAtomMark(1);
  EXPECT_EQ(m->GetAtomMark(1, 12), 0);
  EXPECT_EQ(m->GetAtomMark(1, 3), 0);
  EXPECT_EQ(m->GetAtomMark(2, 3), 2);
  m->ClearAllAtomMarks();
  EXPECT_EQ(m->GetAtomMark(2, 3), 0);
}

TEST(MolMarks, StoredColumnRestoresEveryAtom) {
  auto m = MakeMol({u"C", u"C", u"N"}, {});
  m->FillAtomMarkByAtomNum(6);
  TDynInt32Array saved;
  m->StoreAtomMarkEx(6, saved);
  ASSERT_EQ(saved, (TDynInt32Array{0, 1, 2, 3}));
  // Overwrites the column first, so that the values read after the restore can only come from the
  // saved vector.
  m->FillAtomMark(6, -4);
  m->ReStoreAtomMarkEx(6, saved);
  for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(m->GetAtomMark(n, 6), n);

  IntVector v{};
  // The filler shows which entries are written: with three atoms, 1 to 3 become 0 and entry 4
  // keeps its 99.
  v.fill(99);
  m->StoreAtomMark(0, v); // a bad mark number stores zeros for the atoms
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[3], 0);
  EXPECT_EQ(v[4], 99);
  // Unlike the fixed vector, this one is reassigned as a whole, so a bad mark number leaves four
  // zeros and nothing of the earlier 1, 2, 3.
  m->StoreAtomMarkEx(13, saved);
  EXPECT_EQ(saved, (TDynInt32Array{0, 0, 0, 0}));
}

// Atoms 1..7 carbon, 8 and 9 hydrogens on atom 7.
std::unique_ptr<TMolecule> SevenWithTwoH() {
  auto m = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"H", u"H"},
                   {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 5, 5}, {5, 6, 5}, {6, 7, 5}, {7, 8, 5},
                    {7, 9, 5}});
  return m;
}

TEST(MolMarks, AutomaticLabelsOfHydrogens) {
  auto m = SevenWithTwoH();
  EXPECT_EQ(m->GetAutoAtomLabel(7, true), u"7");
  // The letters follow the order of the hydrogens among the neighbours of atom 7, where atom 8
  // comes before atom 9.
  EXPECT_EQ(m->GetAutoAtomLabel(8, true), u"7a");
  EXPECT_EQ(m->GetAutoAtomLabel(9, true), u"7b");
  // There is no atom 10, so the label is empty.
  EXPECT_EQ(m->GetAutoAtomLabel(10, true), u"");
  m->SetAtomLabel(7, u"C7");
  EXPECT_EQ(m->GetAutoAtomLabel(9, true), u"C7b");
  // With false the heavy atom's own label is passed over and its number is the base again.
  EXPECT_EQ(m->GetAutoAtomLabel(9, false), u"7b");
  EXPECT_EQ(m->GetDrawLabel(9), u"C7b");
  EXPECT_EQ(m->GetDrawLabel(7), u"C7");
  EXPECT_EQ(m->SearchAtomWithDrawLabel(u"C7a"), 8);

  // A hydrogen without a heavy neighbour keeps its own number.
  auto h2 = MakeMol({u"H", u"H"}, {{1, 2, 5}});
  // Each atom's only neighbour is another hydrogen, so there is no heavy atom to name it after.
  EXPECT_EQ(h2->GetAutoAtomLabel(2, true), u"2");
}

TEST(MolMarks, LabelSearches) {
  auto m = MakeMol({u"C", u"C", u"C", u"C", u"C", u"H"}, {{5, 6, 5}});
  m->SetAtomLabel(2, u"5");
  // Draw labels come before the number: atom 2 is labelled "5".
  EXPECT_EQ(m->FindLabelledAtom(u"5"), 2);
  EXPECT_EQ(m->FindLabelledAtom(u"3"), 3);
  // "9" is a number but beyond the six atoms, and "x" is no number at all; both give 0.
  EXPECT_EQ(m->FindLabelledAtom(u"9"), 0);
  EXPECT_EQ(m->FindLabelledAtom(u"x"), 0);
  EXPECT_EQ(m->SearchAtomWithLabel(u"5"), 2);
  // This search reads stored labels only, so the automatic "3" of atom 3 is not found.
  EXPECT_EQ(m->SearchAtomWithLabel(u"3"), 0);
  // Atom 5's automatic label is "5" too.
  EXPECT_FALSE(m->UniqueAtomLabel(u"5"));
  EXPECT_TRUE(m->UniqueAtomLabel(u"4"));
  EXPECT_TRUE(m->UniqueAtomLabel(u"none"));
  EXPECT_TRUE(m->IsPartiallyLabelled());
  EXPECT_FALSE(m->IsFullLabelled(false));
  // SetNumberStr counts from 0, so n - 1 labels atoms 1 to 5 and leaves the hydrogen, atom 6,
  // without a label.
  for (int32_t n = 1; n <= 5; ++n) m->SetNumberStr(n - 1, u"L");
  m->SetNumberStr(0, u""); // ignored
  EXPECT_EQ(m->GetNumberStr(0), u"L");
  EXPECT_TRUE(m->IsFullLabelled(false)); // the hydrogen need not be labelled
  EXPECT_FALSE(m->IsFullLabelled(true));
  m->ClearAllAtomLabels();
  // With no labels at all the molecule is not partly labelled either; that takes at least one atom
  // of each kind.
  EXPECT_FALSE(m->IsPartiallyLabelled());

  auto other = MakeMol({u"C", u"C"}, {});
  other->SetAtomLabel(1, u"a1");
  // The source has two atoms, so atoms 1 and 2 are overwritten, the second with an empty label,
  // and atom 3 is not touched.
  m->CopyAtomLabelsFrom(other.get());
  EXPECT_EQ(m->GetAtomLabel(1), u"a1");
  EXPECT_EQ(m->GetAtomLabel(3), u"");
}

TEST(MolMarks, SearchOptionsStack) {
  TMolecule m;
  // Popping before any push must work without a stack and give null.
  EXPECT_EQ(m.PopSearchOptions(), nullptr);
  EXPECT_EQ(m.SearchOptions(), nullptr);

  auto o1 = TMolSearchOptions::CreateDefault();
  auto o2 = TMolSearchOptions::CreateDefault();
  m.SetSearchOptions(o1.get());
  m.PushSearchOptions(o2.get());
  EXPECT_EQ(m.SearchOptions(), o2.get());
  // Null is a valid value to push. The stack now holds o1 and o2, which come back in reverse
  // order.
  m.PushSearchOptions(nullptr);
  EXPECT_EQ(m.SearchOptions(), nullptr);
  EXPECT_EQ(m.PopSearchOptions(), o2.get());
  EXPECT_EQ(m.PopSearchOptions(), o1.get());
  // The extra pop leaves the molecule with null options, so it holds no pointer to o1 or o2 when
  // these are destroyed before it.
  EXPECT_EQ(m.PopSearchOptions(), nullptr);
}

TEST(MolMarks, PushedCopyLivesWithTheMolecule) {
  auto o = TMolSearchOptions::CreateDefault();
  // Set on the source so that the copy can be shown to carry its settings.
  o->SetUseStereo(false);
  TMolSearchOptions* copy = nullptr;
  {
    // The copy belongs to this molecule and ends with it, so it is read only inside this block.
    // The source is declared outside and outlives both.
    TMolecule m;
    m.SetSearchOptions(o.get());
    m.PushSearchOptionsCopy();
    copy = m.SearchOptions();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, o.get());
    EXPECT_FALSE(copy->UseStereo());
    EXPECT_EQ(m.PopSearchOptions(), o.get());
    // Still alive after the pop (the sanitizer would see a freed object).
    EXPECT_FALSE(copy->UseStereo());
  }
}

TEST(MolMarks, BioSequenceLookups) {
  auto m = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C"}, {});
  TMolDataSpecialBonds* b = m->SpecialBonds();
  EXPECT_EQ(m->GetBioSequenceIndex(nullptr), -1);
  // Builds special bonds that are not bio sequences. They come first in the list, so a position in
  // the list and a rank among the sequences differ: the two sequences sit at positions 2 and 3 but
  // have ranks 0 and 1.
  auto markush = [](int32_t A1, int32_t A2) {
    auto s = std::make_unique<TMolDataSpecialBond>(5);
    s->Atoms1()->AddAtomNum(A1);
    s->Atoms2()->AddAtomNum(A2);
    return s.release();
  };
  const int32_t seq1[] = {1, 2};
  const int32_t seq2[] = {4, 5};
  b->Insert(markush(1, 2));
  b->Insert(markush(3, 4));
  TMolDataSpecialBond* first = TMolDataSpecialBond::CreateBioSequence(seq1).release();
  b->Insert(first);
  TMolDataSpecialBond* second = TMolDataSpecialBond::CreateBioSequence(seq2).release();
  b->Insert(second);
  EXPECT_EQ(m->GetBioSequenceIndex(second), 1);
  EXPECT_EQ(m->GetBioSequenceIndex(first), 0);
  EXPECT_EQ(m->GetBioSequenceIndex(b->At(0)), -1);
  // Never inserted into the list, so it has no rank.
  TMolDataSpecialBond foreign;
  EXPECT_EQ(m->GetBioSequenceIndex(&foreign), -1);
  EXPECT_EQ(m->GetBioSequenceByIndex(1), second);
  EXPECT_EQ(m->GetBioSequenceByIndex(2), nullptr);
  EXPECT_EQ(m->GetBioSequence(5), second);
  // Atom 3 occurs in a special bond, but not in a bio sequence.
  EXPECT_EQ(m->GetBioSequence(3), nullptr);
}

TEST(MolMarks, TrivialBioSequencesGo) {
  TTestTemplates templates({9});
  auto m = MakeMol({u"C", u"C", u"C"}, {});
  // Atom 1 carries a residue with both default attachments, atom 2 one without.
  SetAtomSubMolCont(m->AtomPtr(0), new TAtomSubMolContainer(templates.Of(9), false));
  // A residue whose attachment numbers are zero, so the test for both default attachments fails
  // and a sequence of just this atom counts as trivial.
  TTestResidue bare(9, {0, 0, 0, 0}, false);
  bare.AddAtom(u"C");
  SetAtomSubMolCont(m->AtomPtr(1), new TAtomSubMolContainer(&bare, false));
  const int32_t one[] = {1}, two[] = {2}, pair[] = {2, 3};
  TMolDataSpecialBonds* b = m->SpecialBonds();
  TMolDataSpecialBond* keep = TMolDataSpecialBond::CreateBioSequence(one).release();
  b->Insert(keep);
  b->Insert(TMolDataSpecialBond::CreateBioSequence(two).release());
  // Stays although atom 2 carries the bare residue, because the residue is looked at only in
  // sequences of a single atom.
  TMolDataSpecialBond* longer = TMolDataSpecialBond::CreateBioSequence(pair).release();
  b->Insert(longer);
  // A sequence without atoms goes as well, so two of the four remain, in their old order.
  b->Insert(TMolDataSpecialBond::CreateBioSequence({}).release());
  m->RemoveTrivialBioSequences();
  ASSERT_EQ(b->Count(), 2);
  EXPECT_EQ(b->At(0), keep);
  EXPECT_EQ(b->At(1), longer);
}

} // namespace
