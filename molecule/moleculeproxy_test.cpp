/*
 * Checks the proxy against small molecules built in memory, reading results both through the proxy
 * and straight from the atom records beneath it. The two count differently: the proxy's GetAtom
 * takes an index from 0, while atom numbers, as in SetBond or a neighbour entry, start at 1, so
 * GetAtom(0) is atom number 1. A proxy is given the bare pointer of a molecule that the test
 * itself holds in a smart pointer. Several tests write fields of the record by hand to set up
 * states such as gaps in the neighbour table or a wrong number.
 */
#include "molecule/moleculeproxy.h"

#include <gtest/gtest.h>

#include "molecule/atomsubmol.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/mol_dataspecialbond.h"

class MoleculeProxyTest : public testing::Test {
protected:
  // Runs once before the suite's first test rather than before each one, so the tests share what
  // it sets up.
  static void SetUpTestSuite() { InitElements(); }
};

TEST_F(MoleculeProxyTest, ConnRankFromChainCodesOnly) {
  // Chain orders 5, 6, 7 and 9 rank 1, 2, 3 and 0, while the ring and aromatic codes 1 to 4 and 8
  // give -1. Codes 15 and 196 rank like their last digits 5 and 6. The negative codes both expect
  // 1, whatever their digit.
  struct Row {
    int32_t Code, Rank;
  } rows[] = {{5, 1}, {6, 2}, {7, 3}, {9, 0}, {1, -1}, {2, -1}, {3, -1},
              {4, -1}, {8, -1}, {-4, 1}, {-6, 1}, {15, 1}, {196, 2}, {0, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Code);
    auto m = MakeMol({u"C", u"C"}, {});
    // Code 0 stands for a pair with no bond, so nothing is written and the expected rank is -1.
    if (r.Code != 0) m->SetBond(1, 2, r.Code, true);
    TMoleculeProxy p(m.get());
    EXPECT_EQ(p.GetConnRank(p.GetAtom(0), p.GetAtom(1)), r.Rank);
  }
  auto m = MakeMol({u"C"}, {});
  TMoleculeProxy p(m.get());
  EXPECT_EQ(p.GetConnRank(p.GetAtom(0), nullptr), -1);
  // A proxy over no molecule must answer -1 even for a valid atom taken from another proxy.
  TMoleculeProxy none(nullptr);
  EXPECT_EQ(none.GetConnRank(p.GetAtom(0), p.GetAtom(0)), -1);
}

TEST_F(MoleculeProxyTest, IntegerPositionsRoundHalvesToEven) {
  auto m = MakeMol({u"C", u"C"}, {});
  TMoleculeProxy p(m.get());
  TAbstractAtom a = p.GetAtom(0);
  // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. A value too large for 32 bits
  // stops at INT32_MAX instead of wrapping.
  struct Row {
    float Val;
    int32_t Stored;
  } rows[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {2.6f, 3}, {-0.4f, 0}, {1e20f, INT32_MAX}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Val);
    p.SetPositionX(a, r.Val);
    p.SetPositionY(a, r.Val);
    EXPECT_EQ(m->AtomPtr(0)->X, r.Stored);
    EXPECT_EQ(m->AtomPtr(0)->Y, r.Stored);
  }
  TAtom* b = m->AtomPtr(1);
  // With the flag set, the setters write the real fields unrounded and leave the integer X at 0.
  b->HasRealCoord = true;
  p.SetPositionX(b, 2.5f);
  p.SetPositionY(b, -1.25f);
  EXPECT_EQ(b->Xr, 2.5f);
  EXPECT_EQ(b->X, 0);
  EXPECT_EQ(p.GetPosition(b), (TRPoint{2.5f, -1.25f}));
  EXPECT_EQ(p.GetPositionX(nullptr), 0);
  p.SetPositionX(nullptr, 1); // nothing
}

TEST_F(MoleculeProxyTest, NeighboursSkipGapsInTheTable) {
  auto m = MakeMol({u"C", u"O"}, {});
  // The only neighbour sits in the fifth slot. GetNeigh counts filled entries from 1, so it is
  // neighbour 1, and positions 0 and 2 give null.
  m->AtomPtr(0)->NB[4] = {2, bcDouble, false};
  m->AtomPtr(1)->NB[0] = {1, bcDouble, false};
  TMoleculeProxy p(m.get());
  EXPECT_EQ(p.NeighsCount(p.GetAtom(0)), 1);
  EXPECT_EQ(p.GetNeigh(p.GetAtom(0), 1), p.GetAtom(1));
  EXPECT_EQ(p.GetNeigh(p.GetAtom(0), 2), nullptr);
  EXPECT_EQ(p.GetNeigh(p.GetAtom(0), 0), nullptr);
  EXPECT_EQ(p.GetConnRank(p.GetAtom(0), p.GetAtom(1)), 2);
}

TEST_F(MoleculeProxyTest, AtomIndexFindsAnAtomWithAStaleNumber) {
  auto m = MakeMol({u"C", u"N", u"O"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  TMoleculeProxy p(m.get());
  TAbstractAtom o = p.GetAtom(2);
  EXPECT_EQ(p.AtomIndex(o), 2);
  // Trusting this number would give index 0; the expected 2 shows that the atom itself is looked
  // for.
  ProxyAtom(o)->Num = 1; // stale
  EXPECT_EQ(p.AtomIndex(o), 2);
  ProxyAtom(o)->Num = 3;
  TAtom foreign;
  // The number matches a real atom of the molecule, but the record is not in it, so the answer is
  // -1.
  foreign.Num = 1;
  EXPECT_EQ(p.AtomIndex(&foreign), -1);
  EXPECT_EQ(p.AtomIndex(nullptr), -1);

  // Filled by hand so that the deletion can be seen to clear it.
  m->Brutto = u"C2H7NO";
  p.DeleteAtomWithBonds(p.GetAtom(0));
  EXPECT_EQ(p.AtomsCount(), 2);
  EXPECT_EQ(p.GetAtom(1), o); // later atoms move down
  EXPECT_EQ(p.AtomIndex(o), 1);
  EXPECT_TRUE(m->Brutto.empty());
  // Only the bond between the former atoms 1 and 2 went; the one between 2 and 3 survives the
  // move.
  EXPECT_EQ(p.BondsCount(), 1);
  p.DeleteBond(p.GetAtom(0), p.GetAtom(1));
  EXPECT_EQ(p.BondsCount(), 0);
}

TEST_F(MoleculeProxyTest, MarksReadAndWrittenOnTheRecord) {
  auto m = MakeMol({u"C", u"N", u"O"}, {});
  TMoleculeProxy p(m.get());
  p.SetAtomMark(p.GetAtom(1), 12, 7);
  // Marks are numbered from 1, so mark 12 lives in Reserved[11].
  EXPECT_EQ(m->AtomPtr(1)->Reserved[11], 7);
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(1), 12), 7);
  EXPECT_EQ(p.SearchMarkedAtom(12, 7), p.GetAtom(1));
  EXPECT_EQ(p.SearchMarkedAtom(12, 8), nullptr);

  TNotOwnerColl some;
  some.Insert(p.GetAtom(0));
  some.Insert(p.GetAtom(2));
  // Only the atoms in the collection are marked; a null collection, as further down, marks the
  // whole molecule.
  p.SetAtomsMark(1, 5, &some);
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(0), 1), 5);
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(1), 1), 0);
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(2), 1), 5);
  EXPECT_EQ(p.SearchMarkedAtom(1, 5), p.GetAtom(0));
  p.SetAtomsMark(1, -1, nullptr);
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(1), 1), -1);
}

TEST_F(MoleculeProxyTest, MarkNumbersOutsideTheRangeAreACallerError) {
  auto m = MakeMol({u"C"}, {});
  TMoleculeProxy p(m.get());
  TAbstractAtom a = p.GetAtom(0);
  // The valid marks are 1 to 12, so these are the values just outside and a negative one.
  for (int32_t k : {0, 13, -1}) {
    SCOPED_TRACE(k);
    EXPECT_DEBUG_DEATH(p.SetAtomMark(a, k, 9), "mark number");
    // Where debug checks are off, the macro simply runs its statement, and the inner comparison
    // then requires a 0.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(p.GetAtomMark(a, k), 0), "mark number");
  }
  for (int32_t v : m->AtomPtr(0)->Reserved) EXPECT_EQ(v, 0);
}

TEST_F(MoleculeProxyTest, AtomFacesOfTheRecord) {
  auto m = MakeMol({u"Cl", u"Xx", u"C"}, {});
  m->AtomPtr(0)->Charge = -1;
  m->AtomPtr(2)->RadicalType = 2;
  TMoleculeProxy p(m.get());
  EXPECT_EQ(p.GetElemNumber(p.GetAtom(0)), 17);
  EXPECT_TRUE(p.IsElement(p.GetAtom(0), 17));
  // The name Xx matches no element, so the look-up gives null.
  EXPECT_EQ(p.GetElem(p.GetAtom(1)), nullptr);
  EXPECT_EQ(p.GetElemNumber(nullptr), 0);
  EXPECT_EQ(p.GetCharge(p.GetAtom(0)), -1);
  EXPECT_EQ(p.RadicalType(p.GetAtom(2)), 2);
  p.SetAtomSubName(p.GetAtom(2), u"Ph");
  // The sub name is kept in the record's long name, read here by atom number.
  EXPECT_EQ(m->GetLongName(3), u"Ph");
  EXPECT_EQ(p.GetAtomSubName(p.GetAtom(2)), u"Ph");
  EXPECT_EQ(p.GetMaxNeighsCount(), 12);
}

TEST_F(MoleculeProxyTest, TraversalWalksTheComponentAndHonoursDeadEnds) {
  // 1-2-3-4 and an isolated 5.
  auto m = MakeMol({u"C", u"C", u"C", u"C", u"C"},
                   {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, bcSingle}});
  TMoleculeProxy p(m.get());
  std::vector<int32_t> seen;
  p.TraverseFrom(p.GetAtom(1), [&](TAbstractAtom A, bool& DeadEnd) {
    seen.push_back(ProxyAtom(A)->Num);
    // Atom 3 is still reported, but the walk does not go on through it, so atom 4 is missing from
    // the result.
    DeadEnd = ProxyAtom(A)->Num == 3;
    return true;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 1, 3}));
  seen.clear();
  p.TraverseFrom(p.GetAtom(0), [&](TAbstractAtom A, bool&) {
    seen.push_back(ProxyAtom(A)->Num);
    // Returning false ends the walk: the second atom makes the size 2, so atom 3 is not reached.
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
}

TEST_F(MoleculeProxyTest, CopiedAtomsAndBondsKeepTheirSubMoleculeAttachments) {
  auto from = MakeMol({u"C", u"O"}, {{1, 2, bcDouble}});
  auto sub = MakeMol({u"N", u"C", u"C"}, {});
  SetAtomSubMolCont(from->AtomPtr(0), new TAtomSubMolContainer(sub.get(), false));
  SetSubMolAttachAtom(from->AtomPtr(0), 2, 3);
  TMoleculeProxy src(from.get());

  auto to = MakeMol({u"N"}, {});
  to->Brutto = u"N";
  TMoleculeProxy p(to.get());
  TAbstractAtom c = p.InsertAtomCopy(src.GetAtom(0));
  TAbstractAtom o = p.InsertAtomCopy(src.GetAtom(1));
  EXPECT_TRUE(to->Brutto.empty());
  ASSERT_EQ(p.AtomsCount(), 3);
  EXPECT_EQ(ProxyAtom(c)->Num, 2);
  EXPECT_EQ(p.NeighsCount(c), 0);
  ASSERT_TRUE(p.HasAtomSubMol(c));
  // A copied atom arrives without neighbours, and its attachment table must be empty to match;
  // InsertBondCopy fills both later.
  EXPECT_EQ(ProxyAtom(c)->SubMolCont->NB, TNeighbours{});
  EXPECT_EQ(ProxyAtom(c)->Name, u"C ");

  auto copy = p.GetAtomSubMol(c);
  // The attachment atom comes from the copy's sub-molecule, not from the source's.
  TAbstractAtom sma = copy->GetAtom(1);
  // The sub-molecule atom is given for the c side only. Seen from c it is smaThisAtom, seen from o
  // it is smaNeib.
  p.InsertBondCopy(&src, src.GetAtom(0), src.GetAtom(1), c, o, sma, nullptr);
  EXPECT_EQ(to->GetBond(2, 3), bcDouble);
  EXPECT_EQ(p.GetBondSubMolAtom(c, 1, TWhichSubMolAtom::smaThisAtom), sma);
  EXPECT_EQ(p.GetBondSubMolAtom(o, 1, TWhichSubMolAtom::smaNeib), sma);
  EXPECT_EQ(p.GetBondSubMolAtom(o, 1, TWhichSubMolAtom::smaThisAtom), nullptr);
  EXPECT_EQ(p.GetBondSubMolAtom(c, 2, TWhichSubMolAtom::smaThisAtom), nullptr);
  EXPECT_EQ(p.GetBondSubMolAtom(c, 0, TWhichSubMolAtom::smaThisAtom), nullptr);
  EXPECT_TRUE(p.HasBondToSubMolAtom(c, sma));
  EXPECT_FALSE(p.HasBondToSubMolAtom(c, copy->GetAtom(0)));
  EXPECT_FALSE(p.HasBondToSubMolAtom(o, sma));
  EXPECT_FALSE(p.HasBondToSubMolAtom(nullptr, sma));
}

TEST_F(MoleculeProxyTest, SequenceOperations) {
  auto m = MakeMol({u"C", u"C", u"C"}, {});
  TMoleculeProxy p(m.get());
  p.DeleteBioSequence(nullptr); // no special bonds: nothing
  // Deleting nothing must not create the collection as a side effect.
  EXPECT_EQ(m->SpecialBondsOrNil(), nullptr);
  EXPECT_EQ(p.GetBioSequencesCount(), 0);
  EXPECT_EQ(p.GetBioSequence(0), nullptr);

  TOwnedBiosequence made = p.CreateBioSeq();
  TAbstractBiosequence b = made.get();
  p.InsertAtomToBioSeq(b, p.GetAtom(0));
  p.InsertAtomToBioSeq(b, p.GetAtom(2));
  // The molecule takes over the sequence here; b keeps pointing to it for the checks below.
  p.InsertBioSeq(made.release());
  EXPECT_EQ(p.GetBioSequencesCount(), 1);
  EXPECT_EQ(p.GetBioSequence(0), b);
  EXPECT_EQ(p.GetBioSequence(1), nullptr);
  EXPECT_EQ(p.GetBioSeqAtomsCount(b), 2);
  EXPECT_EQ(p.GetBioSeqAtom(b, 1), p.GetAtom(2));
  EXPECT_EQ(p.GetBioSeqAtom(b, 2), nullptr);
  EXPECT_EQ(p.GetBioSeqAtom(b, -1), nullptr);
  EXPECT_TRUE(p.BioSeqContainAtom(b, p.GetAtom(2)));
  EXPECT_FALSE(p.BioSeqContainAtom(b, p.GetAtom(1)));
  EXPECT_TRUE(p.IsBioSequenceAtom(p.GetAtom(0)));
  EXPECT_FALSE(p.IsBioSequenceAtom(p.GetAtom(1)));

  p.SetBsqAbbreviationView(b, TBsqAbbreviationView::bav3Letter);
  EXPECT_EQ(static_cast<TMolDataSpecialBond*>(b)->BsqAbbrevView(), TBsqAbbreviationView::bav3Letter);
  p.SetBioSeqDescriptionViewFlag(b, true);
  EXPECT_TRUE(p.GetBioSeqDescriptionView(b));
  EXPECT_FALSE(p.GetBioSeqDescriptionView(nullptr));
  EXPECT_EQ(p.GetBioSeqAtomsCount(nullptr), 0);

  p.DeleteAtomFromBioSequence(b, 0);
  // Positions count from 0 and close up, so the former second atom is now first.
  EXPECT_EQ(p.GetBioSeqAtom(b, 0), p.GetAtom(2));
  EXPECT_EQ(p.AtomsCount(), 3); // the atom stays
  p.DeleteBioSequence(b);
  EXPECT_EQ(p.GetBioSequencesCount(), 0);
}

TEST_F(MoleculeProxyTest, LaterModulesAnswerNotAvailable) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  TMoleculeProxy p(m.get());
  // These calls must give neutral answers, and the last check shows that the molecule keeps its
  // two atoms.
  EXPECT_EQ(p.ExpandSubMol(p.GetAtom(0), 0)->Count(), 0);
  EXPECT_FALSE(p.IsStdBsqGroup(u"Boc"));
  EXPECT_EQ(p.GetBsqAcidsTemplates(), nullptr);
  EXPECT_EQ(p.GetBsqUserAcidsTemplates(), nullptr);
  p.MakeUniqueSubMol(p.GetAtom(0));
  p.ReplaceBioSubMolWithTableOrUserSubMol(p.GetAtom(0), fetoCompareWithAllAcids);
  p.CorrectAllNh();
  EXPECT_EQ(p.GetBioAtomAttachIndex(p.GetAtom(0), p.GetAtom(1)), 0);
  EXPECT_EQ(p.AtomsCount(), 2);
}
