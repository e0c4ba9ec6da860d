/*
 * Takes the side-chain oxygen off a glutamic acid residue and puts it back through
 * TMolSideOxyModifier, checking each time where the outside bond lands. SetUp builds a two-residue
 * sequence and bonds a carbon to the oxygen of attachment 3, and the tests follow that residue
 * through Res(). Restoring is tried with and without the return to the shared template. The
 * carboxyl rows and the nitrogen case build small molecules of their own.
 */
#include "molecule/sideoxy.h"

#include <gtest/gtest.h>

#include "molecule/atomsubmol.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/bioseqmatch.h"
#include "molecule/moleculeproxy.h"

namespace {

constexpr TAcidID kGluRes = 3, kGlyRes = 13;

class SideOxyTest : public bsqtest::TResidueMatching {
protected:
  void SetUp() override {
    TResidueMatching::SetUp();
    m.CreateBioSequence({kGluRes, kGlyRes}, true);
    glu = m.AtomPtr(0);
    oh = Std()->GetDefAttachAtomNum(3);
    c = m.AddAtom(u"C");
    m.SetBond(glu, c, oh, 0, 5, true);
  }
  static TTemplateBioSubMolecule* Std() { return TResidueMatching::Std(kGluRes); }
  // Nil while the residue still uses the shared template; separation gives it a residue of its
  // own, which the cast then finds.
  TNonTemplateBioSubMolecule* Res() const {
    return dynamic_cast<TNonTemplateBioSubMolecule*>(AtomSubMol(glu));
  }

  TMolecule m;
  TAtom* glu = nullptr;
  TAtom* c = nullptr;
  int32_t oh = 0; // the glutamic acid's side-chain hydroxyl oxygen
};

TEST_F(SideOxyTest, GlutamicAcidSeparatedAndRestored) {
  ASSERT_GT(oh, 0);
  const TAtom* o = Std()->AtomPtr(oh - 1);
  ASSERT_EQ(o->Name, u"O ");
  ASSERT_EQ(AtomNeighbourCount(o), 1);
  const int32_t bearer = o->NB[0].N;

  TMolSideOxyModifier mod(&m);
  mod.SeparateOxy(glu, 3);
  TNonTemplateBioSubMolecule* res = Res();
  ASSERT_TRUE(res);
  EXPECT_EQ(res->AtomsCount(), Std()->AtomsCount() - 1);
  EXPECT_TRUE(res->IsOxySeparatedAttach(3));
  EXPECT_EQ(res->GetDefAttachAtomNum(3), bearer);
  EXPECT_EQ(SubMolAttachAtom(glu, c->Num), bearer);
  EXPECT_EQ(Std()->AtomsCount(), 9); // the template is left alone

  // 1, 2 and a second separation change nothing.
  for (int32_t i : {1, 2, 3}) {
    SCOPED_TRACE(i);
    mod.SeparateOxy(glu, i);
    EXPECT_EQ(Res(), res);
    EXPECT_EQ(res->AtomsCount(), 8);
    EXPECT_EQ(res->IsOxySeparatedAttach(i), i == 3);
  }

  mod.RestoreOxy(glu, 3);
  EXPECT_EQ(AtomSubMol(glu), Std());
  EXPECT_EQ(SubMolAttachAtom(glu, c->Num), oh);
}

TEST_F(SideOxyTest, ForceRestoreWithoutReplacement) {
  TMolSideOxyModifier mod(&m);
  mod.FAutoReplaceToEqualTemplate = false;
  mod.ForceSeparateOxy(glu, {3});
  // Index 0 restores attachments 3 and 4, so a mark set by hand on attachment 1 has to survive the
  // call.
  Res()->MarkAttachAsOxySeparated(1);
  mod.ForceRestoreOxy(glu, 0);
  ASSERT_TRUE(Res());
  EXPECT_FALSE(Res()->IsOxySeparatedAttach(3));
  EXPECT_TRUE(Res()->IsOxySeparatedAttach(1));
  EXPECT_EQ(Res()->AtomsCount(), 9);
  const TAtom* o = Res()->GetDefAttachAtom(3);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->Name, u"O ");
  // The number is taken from the attachment, since the oxygen added back need not be numbered oh
  // in the residue's own copy.
  EXPECT_EQ(SubMolAttachAtom(glu, c->Num), o->Num);
  // Nil atoms and plain atoms.
  mod.ForceRestoreOxy(nullptr, 0);
  mod.SeparateOxy(c, 3);
  EXPECT_FALSE(mod.NeedRestoreOxy(c, 3));
  EXPECT_FALSE(mod.NeedRestoreOxy(nullptr, 3));
}

TEST_F(SideOxyTest, CarboxyWithoutOH) {
  // Each later row breaks one condition of the first: a third neighbour, a charge, a single bond
  // in place of the double one, nitrogen in place of carbon.
  struct TRow {
    const char* Text;
    int32_t Charge;
    bool Expected;
  } rows[] = {
      {"C O C; 1=2 1-3", 0, true},
      {"C O C O; 1=2 1-3 1-4", 0, false},
      {"C O C; 1=2 1-3", 1, false},
      {"C O C; 1-2 1-3", 0, false},
      {"N O C; 1=2 1-3", 0, false},
  };
  TMolSideOxyModifier mod(&m);
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Text);
    auto mol = bsqtest::MolOf(r.Text);
    mol->AtomPtr(0)->Charge = r.Charge;
    EXPECT_EQ(mod.IsCarboxyWithoutOH(mol.get(), mol->AtomPtr(0)), r.Expected);
  }
  EXPECT_FALSE(mod.IsCarboxyWithoutOH(nullptr, nullptr));
}

TEST_F(SideOxyTest, RestoreNeededOnceTheNitrogenIsGone) {
  TMolecule n;
  n.CreateBioSequence({kGluRes}, true);
  TAtom* e = n.AtomPtr(0);
  TAtom* nh = n.AddAtom(u"N");
  n.SetBond(e, nh, Std()->GetDefAttachAtomNum(3), 0, 5, true);
  TMolSideOxyModifier mod(&n);
  mod.SeparateOxy(e, 3);
  EXPECT_FALSE(mod.NeedRestoreOxy(e, 3));
  EXPECT_TRUE(mod.ConnectedToNitrogen(e, nh));
  // Attachment 3 stays separated here, so losing the nitrogen alone turns the answer; 4 was not
  // separated and stays false.
  n.DeleteBond(e->Num, nh->Num);
  EXPECT_TRUE(mod.NeedRestoreOxy(e, 3));
  EXPECT_FALSE(mod.NeedRestoreOxy(e, 4));
}

} // namespace
