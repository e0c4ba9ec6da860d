/*
 * Checks the marking and canonisation of residues that lost a side-chain oxygen, and the caption,
 * link and fragment helpers. The residues are made by cutting the oxygen from a template residue
 * and reversing its atom order, so that a result in template order can only come from
 * canonisation. A second fixture hangs three different side chains on one serine, and its tests
 * tell the fragment modes apart by which of the chains come back.
 */
#include "molecule/anhydride.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "molecule/atomsubmol.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/bioseqmatch.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculeproxy.h"
#include "platform/testsupport/scopedset.h"

namespace {

constexpr TAcidID kGlu = 3, kLys = 15, kGly = 13, kSer = 10, kSec = 18;

class AnhydrideTest : public bsqtest::TResidueMatching {
protected:
  // A glutamic acid read without its side-chain OH (attachment 3 on the carbon that bore
  // it) in a sequence of its own, bonded there to Partner's attachment atom PartnerSub.
  static TAtom* GluWithoutOH(TMolecule& M, TAtom* Partner, int32_t PartnerSub) {
    return WithoutSideOxygen(M, kGlu, Partner, PartnerSub);
  }
  // Attachment 3 first points at the oxygen; it is moved to the atom bearing it, the oxygen is
  // deleted and the atoms are renumbered. The bond to Partner comes last, because it is entered
  // with the final number of the bearer.
  static TAtom* WithoutSideOxygen(TMolecule& M, TAcidID ID, TAtom* Partner, int32_t PartnerSub) {
    M.CreateBioSequence({ID}, true);
    TAtom* glu = M.AtomPtr(M.AtomsCount() - 1);
    // The residue is edited below, so the atom needs one of its own.
    MakeAtomSubMolUnique(glu);
    auto* res = dynamic_cast<TNonTemplateBioSubMolecule*>(AtomSubMol(glu));
    const int32_t oh = res->GetDefAttachAtomNum(3);
    // The bearer is read from the oxygen's first neighbour slot, which has to happen before the
    // oxygen is deleted.
    int32_t bearer = res->AtomPtr(oh - 1)->NB[0].N;
    res->SetDefAttachAtomNum(3, bearer);
    res->DeleteAtom(oh, false);
    // A reader gives the bearer its implicit hydrogen.
    res->CorrectAllNh();
    // Read in another atom order than the template's.
    const int32_t n = res->AtomsCount();
    // Atom numbers start at 1, so the map has n + 1 entries and entry 0 is unused.
    TDynInt32Array back(n + 1, 0);
    // The order is reversed: with n = 9, atom 1 becomes 9 and atom 7 becomes 3. A reversal is its
    // own inverse, so the map reads the same in both directions.
    for (int32_t i = 1; i <= n; ++i) back[i] = n + 1 - i;
    res->RenumAtomsEx(back);
    bearer = n + 1 - bearer;
    M.SetBond(glu, Partner, bearer, PartnerSub, 5, true);
    return glu;
  }
  // Gives nil when the atom's residue is not a non-template one, which is why the tests assert on
  // it after a call that may exchange the residue.
  static TNonTemplateBioSubMolecule* Res(TAtom* A) {
    return dynamic_cast<TNonTemplateBioSubMolecule*>(AtomSubMol(A));
  }
};

TEST_F(AnhydrideTest, IsopeptideToLysineIsMarkedSeparated) {
  TMolecule m;
  m.CreateBioSequence({kLys}, true);
  TAtom* lys = m.AtomPtr(0);
  const int32_t ne = Std(kLys)->GetDefAttachAtomNum(3);
  ASSERT_EQ(Std(kLys)->AtomPtr(ne - 1)->Name, u"N ");
  TAtom* glu = GluWithoutOH(m, lys, ne);
  // The bond has to be seen as attachment 3, or the detector would have nothing to examine there.
  ASSERT_EQ(m.GetBioAtomAttachIndex(glu->Num, lys->Num), 3);

  TMolAnhydrideDetector det(&m);
  det.DetectAnhydrideTypeModification(glu, 3, false);
  ASSERT_TRUE(Res(glu));
  EXPECT_TRUE(Res(glu)->IsOxySeparatedAttach(3));

  // Canonisation: the same atoms, the residue a copy derived from the template.
  const int32_t atoms = m.AtomsCount();
  const int32_t stdBearer = Std(kGlu)->AtomPtr(Std(kGlu)->GetDefAttachAtomNum(3) - 1)->NB[0].N;
  // The order must differ from the template's beforehand, or the equality after canonisation would
  // prove nothing.
  ASSERT_NE(Res(glu)->GetDefAttachAtomNum(3), stdBearer);
  det.CanonizeAnhydrideTypeModifiedAtoms(glu);
  EXPECT_EQ(m.AtomsCount(), atoms);
  TNonTemplateBioSubMolecule* after = Res(glu);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->GetDefAttachAtomNum(3), stdBearer); // in the template's atom order
  for (int32_t i = 1; i <= after->AtomsCount(); ++i)
    EXPECT_EQ(after->AtomPtr(i - 1)->Name, Std(kGlu)->AtomPtr(i - 1)->Name);
  EXPECT_TRUE(after->IsOxySeparatedAttach(3));
  EXPECT_EQ(after->GetAcidID(), kGlu);
  // One atom fewer than the template: canonisation changes the order but does not bring the oxygen
  // back.
  EXPECT_EQ(after->AtomsCount(), Std(kGlu)->AtomsCount() - 1);
  // The bond must also follow the renumbering, so the link to the lysine now enters at the
  // template's number of the bearer.
  const int32_t entered = SubMolAttachAtom(glu, lys->Num);
  ASSERT_GT(entered, 0);
  EXPECT_EQ(entered, stdBearer);
}

TEST_F(AnhydrideTest, SideChainLinksWithLossOfOxygen) {
  struct TRow {
    const char* Case;
    TAcidID Residue;
    TAcidID Partner; // 0: a plain carbon atom
    bool Separated;
  } rows[] = {
      {"Glu carboxyl to Lys amine", kGlu, kLys, true},
      {"Glu carboxyl to Ser hydroxyl", kGlu, kSer, true},
      {"Glu carboxyl to carbon", kGlu, 0, false},
      {"Ser carbon to Ser hydroxyl", kSer, kSer, true},
      {"Ser carbon to carbon", kSer, 0, false},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Case);
    TMolecule m;
    TAtom* partner = nullptr;
    int32_t sub = 0;
    if (r.Partner) {
      m.CreateBioSequence({r.Partner}, true);
      partner = m.AtomPtr(0);
      sub = Std(r.Partner)->GetDefAttachAtomNum(3);
    } else {
      partner = m.AddAtom(u"C");
    }
    // For a plain carbon partner sub is still 0, as there is no residue atom to enter.
    TAtom* bio = WithoutSideOxygen(m, r.Residue, partner, sub);
    const int32_t atoms = Res(bio)->AtomsCount();
    TMolAnhydrideDetector det(&m);
    det.DetectAnhydrideTypeModification(bio, 3, false);
    ASSERT_TRUE(Res(bio));
    EXPECT_EQ(Res(bio)->IsOxySeparatedAttach(3), r.Separated);
    // In the serine to serine row the detector puts an oxygen back for its comparison; the equal
    // count shows that it was taken off again.
    EXPECT_EQ(Res(bio)->AtomsCount(), atoms);
    // With OnlyCarboxy the serine carbon is not looked at.
    Res(bio)->ResetOxySeparatedMark(3);
    // The mark had to be cleared first, because the detector returns early on a marked attachment
    // and the first result would show through.
    det.DetectAnhydrideTypeModification(bio, 3, true);
    EXPECT_EQ(Res(bio)->IsOxySeparatedAttach(3), r.Separated && r.Residue == kGlu);
  }
}

TEST_F(AnhydrideTest, TemporaryAtomGoesAlsoWhenTheComparisonRaises) {
  TMolecule m;
  m.CreateBioSequence({kLys}, true);
  TAtom* glu = GluWithoutOH(m, m.AtomPtr(0), Std(kLys)->GetDefAttachAtomNum(3));
  // The mark is set by hand, since canonisation returns before making the temporary atom when
  // nothing is separated.
  Res(glu)->MarkAttachAsOxySeparated(3);
  const int32_t atoms = m.AtomsCount();
  // The hook makes the comparison raise while the temporary atom exists, so the equal atom count
  // below shows that unwinding removed it.
  plat::test::TScopedSet raising(MolEqualHook, [](TMolecule*, TMolecule*, TWorkBudget&) -> bool {
    throw EFail(std::u16string(u"compare"));
  });
  TMolAnhydrideDetector det(&m);
  EXPECT_THROW(det.CanonizeAnhydrideTypeModifiedAtoms(glu), EFail);
  raising.Restore();
  EXPECT_EQ(m.AtomsCount(), atoms);
  EXPECT_TRUE(Res(glu)->IsOxySeparatedAttach(3));
}

TEST_F(AnhydrideTest, CarboxylBondedToCarbonStaysUnmarked) {
  TMolecule m;
  TAtom* c = m.AddAtom(u"C");
  TAtom* glu = GluWithoutOH(m, c, 0);
  TMolAnhydrideDetector det(&m);
  det.DetectAnhydrideTypeModification(glu, 3, false);
  EXPECT_FALSE(Res(glu)->IsOxySeparatedAttach(3));
  const int32_t atoms = m.AtomsCount();
  det.CanonizeAnhydrideTypeModifiedAtoms(glu); // nothing separated: nothing to do
  EXPECT_EQ(m.AtomsCount(), atoms);
  // Neither a nil atom nor a plain carbon has a residue; both calls must simply return.
  det.DetectAnhydrideTypeModification(nullptr, 3, false);
  det.DetectAnhydrideTypeModification(c, 3, false);
}

TEST_F(AnhydrideTest, CaptionsAndLinks) {
  TMolecule m;
  m.CreateBioSequence({101, 131, kSec, kGly}, true);
  struct TRow {
    int32_t Atom;
    uint8_t View;
    const char16_t* Caption;
  } rows[] = {{0, 0, u"X"}, {1, 0, u"x"}, {2, 0, u"U"}, {3, 0, u"G"}, {3, 1, u"Gly"}, {3, 2, u""}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Atom * 10 + r.View);
    // The old text shows that the caption is cleared even when nothing is written to it.
    std::u16string cap = u"junk";
    GetBioAtomCaption(TMoleculeProxy::Class(), m.AtomPtr(r.Atom), r.View, cap);
    EXPECT_EQ(cap, r.Caption);
  }
  std::u16string cap = u"junk";
  GetBioAtomCaption(TMoleculeProxy::Class(), nullptr, 0, cap);
  EXPECT_EQ(cap, u"");

  // A terminal residue: glycine has attachments 1 and 2; a private copy with only 1 not.
  TMolecule t;
  t.CreateBioSequence({kGly}, true);
  TMoleculeProxy p(&t);
  TAtom* gly = t.AtomPtr(0);
  EXPECT_EQ(CountDefAttaches(p.GetIBioSubMol(gly)), 2);
  EXPECT_TRUE(HasSeveralLinks(&p, gly));
  MakeAtomSubMolUnique(gly);
  // With attachment 2 gone one is left, and the atom has no neighbours, so neither condition for
  // several links holds.
  Res(gly)->SetDefAttachAtomNum(2, 0);
  EXPECT_FALSE(HasSeveralLinks(&p, gly));
  EXPECT_FALSE(HasSeveralLinks(&p, nullptr));
  EXPECT_FALSE(HasSeveralLinks(nullptr, gly));
  EXPECT_EQ(CountDefAttaches(nullptr), 0);
  // The 7 must disappear, and the marks set as 4 then 2 must come out ascending.
  TDynBioAttachIndexArray sep{7};
  Res(gly)->MarkAttachAsOxySeparated(4);
  Res(gly)->MarkAttachAsOxySeparated(2);
  GetOxySeparatedAttaches(Res(gly), sep);
  EXPECT_EQ(sep, (TDynBioAttachIndexArray{2, 4}));
}

// Gly-Ser-Gly with a side chain on the serine oxygen that leads (through a CH2) back to the
// first glycine's nitrogen, a methyl on the serine oxygen, and a second sequence bonded
// through an ethyl on the serine too.
class SideFragmentsTest : public AnhydrideTest {
protected:
  // The chain atoms come first, so AtomPtr(0) to AtomPtr(2) are the first sequence, with the
  // serine at 1, and AtomPtr(3) is the second sequence.
  void SetUp() override {
    AnhydrideTest::SetUp();
    bsq = m.CreateBioSequence({kGly, kSer, kGly}, true);
    other = m.CreateBioSequence({kGly}, true);
    ser = m.AtomPtr(1);
    const int32_t og = Std(kSer)->GetDefAttachAtomNum(3);
    methyl = m.AddAtom(u"C");
    m.SetBond(ser, methyl, og, 0, 5, true);
    bridge = m.AddAtom(u"C");
    m.SetBond(ser, bridge, og, 0, 5, true);
    // The bridge ends on the glycine that follows the serine, so its fragment touches another atom
    // of the same sequence.
    m.SetBond(bridge, m.AtomPtr(2), 0, Std(kGly)->GetDefAttachAtomNum(1), 5, true);
    e1 = m.AddAtom(u"C");
    e2 = m.AddAtom(u"C");
    m.SetBond(ser, e1, og, 0, 5, true);
    m.SetBond(e1->Num, e2->Num, 5, true);
    m.SetBond(e2, m.AtomPtr(3), 0, Std(kGly)->GetDefAttachAtomNum(1), 5, true);
  }
  // Sorted by number so that the comparisons don't depend on the order of the walk; nil gives an
  // empty list.
  static std::vector<TAtom*> Atoms(TNotOwnerColl* C) {
    std::vector<TAtom*> r;
    if (C)
      for (int32_t i = 0; i < C->Count(); ++i) r.push_back(static_cast<TAtom*>(C->At(i)));
    std::sort(r.begin(), r.end(), [](TAtom* a, TAtom* b) { return a->Num < b->Num; });
    return r;
  }

  TMolecule m;
  TMolDataSpecialBond* bsq = nullptr;
  TMolDataSpecialBond* other = nullptr;
  TAtom *ser = nullptr, *methyl = nullptr, *bridge = nullptr, *e1 = nullptr, *e2 = nullptr;
};

TEST_F(SideFragmentsTest, FlagDecidesAboutBridgesWithinTheSequence) {
  TMoleculeProxy p(&m);
  // The bridge is refused because it reaches a glycine of bsq, and the ethyl because it reaches
  // the other sequence. With the flag only the ethyl is still refused.
  auto strict = CollectSideFragments(&p, bsq, ser, false, nullptr);
  EXPECT_EQ(Atoms(strict.get()), (std::vector<TAtom*>{methyl}));
  auto loose = CollectBioAtomGroups(&p, bsq, ser, nullptr, true);
  EXPECT_EQ(Atoms(loose.get()), (std::vector<TAtom*>{methyl, bridge}));
  TNotOwnerColl exclude;
  exclude.Insert(methyl);
  auto rest = CollectBioAtomGroups(&p, bsq, ser, &exclude, true);
  EXPECT_EQ(Atoms(rest.get()), (std::vector<TAtom*>{bridge}));
  exclude.Insert(bridge);
  // With methyl and bridge excluded only the ethyl is left, and its refusal makes the result nil
  // and not empty.
  EXPECT_EQ(CollectBioAtomGroups(&p, bsq, ser, &exclude, true), nullptr);
  EXPECT_EQ(CollectSideFragments(&p, bsq, m.AtomPtr(0), true, nullptr), nullptr);
  EXPECT_EQ(CollectSideFragments(&p, bsq, nullptr, true, nullptr), nullptr);
}

TEST_F(SideFragmentsTest, FragmentModesAndSequencesOfAtoms) {
  TMoleculeProxy p(&m);
  EXPECT_EQ(BioSequenceOfAtom(&p, m.AtomPtr(3), bsq), other);
  EXPECT_EQ(BioSequenceOfAtom(&p, ser, nullptr), bsq);
  EXPECT_EQ(BioSequenceOfAtom(&p, methyl, bsq), nullptr);
  EXPECT_EQ(CollectFragmentFrom(&p, bsq, ser, e1, 2, nullptr), nullptr);
  TNotOwnerColl touched;
  touched.Insert(methyl); // emptied first
  // The walk also meets the serine, but its sequence is the one passed in, so only the other one
  // is reported.
  auto any = CollectFragmentFrom(&p, bsq, ser, e1, 0, &touched);
  EXPECT_EQ(Atoms(any.get()), (std::vector<TAtom*>{e1, e2}));
  ASSERT_EQ(touched.Count(), 1);
  EXPECT_EQ(touched.At(0), other);
  EXPECT_EQ(CollectFragmentFrom(&p, bsq, ser, nullptr, 0, nullptr), nullptr);
}

} // namespace
