/*
 * Checks how a residue's sub-molecule is recognised as one of the shared templates and then
 * replaced by it. Most cases build a sequence of one or two residues, put a private non-template
 * copy in place of a template residue, and alter its ID, names, wedges, marks or atom numbers.
 * They then ask FindEqualTemplate or NamedTemplateOf for an answer, or run a replacement and look
 * at what the atom holds. Where residues have neighbours, the tests also check that the bonds
 * still enter the right atoms afterwards.
 */
#include "molecule/bioseqmatch.h"

#include <gtest/gtest.h>

#include "molecule/atomsubmol.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculeproxy.h"
#include "platform/testsupport/scopedset.h"

namespace {

constexpr TAcidID kAlanine = 9, kSerine = 10, kGlutamicAcid = 3, kGlycine = 13, kDAla = 51;

class BioSeqMatchTest : public bsqtest::TResidueMatching {
protected:
  // Atom I of M given a private non-template copy of its residue.
  static TNonTemplateBioSubMolecule* Unique(TMolecule& M, int32_t I) {
    MakeAtomSubMolUnique(M.AtomPtr(I));
    // The cast gives nil when the sub-molecule is not a non-template one, so callers that go on to
    // use the result assert it first.
    return dynamic_cast<TNonTemplateBioSubMolecule*>(AtomSubMol(M.AtomPtr(I)));
  }
  // A one-residue sequence whose residue is a non-template copy of template Structure (its
  // wedges dropped when Open) of the ID, abbreviation and label given.
  static std::unique_ptr<TMolecule> Residue(TAcidID Structure, bool Open, TAcidID ID, const char16_t* Abbr,
                                            const char16_t* LongName) {
    auto m = std::make_unique<TMolecule>();
    // Glycine is only a carrier here: Give puts the copy of Structure in its place at once.
    m->CreateBioSequence({kGlycine}, true);
    TNonTemplateBioSubMolecule* res = Give(*m, 0, Std(Structure));
    // Reducing Conn to its order code keeps single or double and drops the wedge. All neighbour
    // entries of all atoms are visited, so no end of a bond keeps its wedge.
    if (Open)
      for (TAtom* a : *res)
        for (TNeighbour& e : a->NB)
          if (e.N > 0) e.Conn = BondOrderCode(e.Conn);
    res->SetAcidID(ID);
    res->SetAbbreviation(Abbr);
    m->AtomPtr(0)->LongName = LongName;
    return m;
  }
  // Atom I's residue replaced by a non-template copy of template T.
  static TNonTemplateBioSubMolecule* Give(TMolecule& M, int32_t I, TTemplateBioSubMolecule* T) {
    TAtom* a = M.AtomPtr(I);
    // An identity map over the old residue's atoms, with one entry more because atom numbers start
    // at 1. A bond that entered atom j of the old residue enters atom j of the copy.
    TDynInt32Array same(size_t(AtomSubMol(a)->AtomsCount()) + 1);
    for (size_t j = 0; j < same.size(); ++j) same[j] = int32_t(j);
    EXPECT_TRUE(CarryAttachmentsThrough(a, TNonTemplateBioSubMolecule::MakeCopy(T), same));
    return dynamic_cast<TNonTemplateBioSubMolecule*>(AtomSubMol(a));
  }
};

TEST_F(BioSeqMatchTest, PrivateAlanineBecomesTheSharedTemplate) {
  TMolecule m;
  m.CreateBioSequence({kAlanine, kGlycine}, true);
  TNonTemplateBioSubMolecule* own = Unique(m, 0);
  ASSERT_TRUE(own);
  // Number the private copy backwards: the bond to glycine enters its carbonyl carbon.
  const int32_t n = own->AtomsCount();
  TDynInt32Array back(n + 1, 0);
  // With six atoms, 1 becomes 6 and 6 becomes 1; entry 0 belongs to no atom.
  for (int32_t i = 1; i <= n; ++i) back[i] = n + 1 - i;
  ASSERT_TRUE(own->RenumAtomsEx(back));
  TAtom* ala = m.AtomPtr(0);
  // Renumbering must take the bond's entry point along: a template that attaches at atom 3 of 6 is
  // now entered at atom 4.
  ASSERT_EQ(SubMolAttachAtom(ala, 2), n + 1 - Std(kAlanine)->GetDefAttachAtomNum(2));
  EXPECT_TRUE(HasEqualTemplate(TMoleculeProxy::Class(), ala, 0));

  TMoleculeProxy p(&m);
  p.ReplaceBioSubMolWithTableOrUserSubMol(ala, 0);
  // Pointer equality is meant: the atom must hold the shared template itself, not another equal
  // copy.
  EXPECT_EQ(AtomSubMol(ala), Std(kAlanine));
  // The entry point is back at the template's own number, which works only if the replacement
  // translates it through the match map. Keeping the reversed number would leave glycine bonded to
  // another atom.
  EXPECT_EQ(SubMolAttachAtom(ala, 2), Std(kAlanine)->GetDefAttachAtomNum(2));
  EXPECT_EQ(m.GetBioAtomAttachIndex(1, 2), 2);
  // A template residue is left alone.
  EXPECT_EQ(FindEqualTemplate(TMoleculeProxy::Class(), ala, 0), nullptr);
}

TEST_F(BioSeqMatchTest, NamesAndWideSearch) {
  // What a residue says of itself decides which templates are tried. An abbreviation or label
  // picks a candidate, and case matters in a label: "a" leads to the D form. The label X or
  // fetoCompareWithAllAcids widens the search, while the ID NoMatchAcidID stops it even with that
  // option.
  struct TRow {
    const char* Case;
    TAcidID Structure, ID;
    const char16_t* Abbr;
    const char16_t* LongName;
    TFindEqualTemplateOptions Options;
    TAcidID Expected; // 0: none
  } rows[] = {
      {"abbreviation Ala", kAlanine, 0, u"Ala", u"", 0, kAlanine},
      {"long name a", kDAla, 0, u"", u"a", 0, kDAla},
      {"nameless serine", kSerine, 0, u"", u"", 0, 0},
      {"X serine", kSerine, 0, u"", u"X", 0, kSerine},
      {"serine with all acids", kSerine, 0, u"", u"", fetoCompareWithAllAcids, kSerine},
      {"ID 1001", kAlanine, NoMatchAcidID, u"Ala", u"A", fetoCompareWithAllAcids, 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Case);
    std::unique_ptr<TMolecule> m = Residue(r.Structure, false, r.ID, r.Abbr, r.LongName);
    TTemplateBioSubMolecule* t = FindEqualTemplate(TMoleculeProxy::Class(), m->AtomPtr(0), r.Options);
    EXPECT_EQ(t, r.Expected ? Std(r.Expected) : nullptr);
    ReplaceWithTableBioSubMol(m.get(), m->AtomPtr(0), r.Options | 0x80);
    // Search and replacement must agree: the atom ends up with a template exactly in the rows
    // where one is expected.
    EXPECT_EQ(IsTemplateAtom(m->AtomPtr(0)), r.Expected != 0);
  }
}

// The template a residue's names name (its own ID, its abbreviation or its label, as the
// search tries them) and what the two state: a residue drawn without a wedge states fewer
// centres, one drawn as the other form another configuration; an X residue and a template
// residue name none.
TEST_F(BioSeqMatchTest, TheTemplateAResiduesNamesName) {
  struct TRow {
    const char* Case;
    TAcidID Structure, ID;
    const char16_t* Abbr;
    const char16_t* LongName;
    bool Open; // drawn without its wedges
    // Named and Takes can part ways. D alanine labelled Ala names kAlanine, as the structures
    // agree once stereo is left aside, yet takes nothing because the configurations differ.
    // Labelled X it names nothing, yet the structure search takes kDAla.
    TAcidID Named;
    TStatedStereo Stated;
    TAcidID Takes; // 0: none
  } rows[] = {
      {"D drawn, labelled Ala", kDAla, 0, u"", u"Ala", false, kAlanine, TStatedStereo::Differ, 0},
      {"D drawn, abbreviation Ala", kDAla, 0, u"Ala", u"A", false, kAlanine, TStatedStereo::Differ, 0},
      {"L drawn, own ID of D", kAlanine, kDAla, u"", u"", false, kDAla, TStatedStereo::Differ, 0},
      {"D drawn, labelled ala", kDAla, 0, u"", u"ala", false, kDAla, TStatedStereo::Alike, kDAla},
      {"drawn open, labelled Ala", kAlanine, 0, u"", u"Ala", true, kAlanine, TStatedStereo::OneSided, 0},
      {"D drawn, labelled X", kDAla, 0, u"", u"X", false, 0, TStatedStereo::Alike, kDAla},
      {"serine, labelled Ala", kSerine, 0, u"", u"Ala", false, 0, TStatedStereo::Alike, 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Case);
    std::unique_ptr<TMolecule> m = Residue(r.Structure, r.Open, r.ID, r.Abbr, r.LongName);
    const TNamedTemplate named = NamedTemplateOf(TMoleculeProxy::Class(), m->AtomPtr(0));
    EXPECT_EQ(named.ID, r.Named);
    // Stated is checked only beside a named template; the rows with Named 0 hold Alike as a
    // filler.
    if (r.Named) {
      EXPECT_EQ(named.Stated, r.Stated);
    }
    TTemplateBioSubMolecule* t = FindEqualTemplate(TMoleculeProxy::Class(), m->AtomPtr(0), 0);
    EXPECT_EQ(t, r.Takes ? Std(r.Takes) : nullptr);
  }
  TMolecule shared;
  shared.CreateBioSequence({kAlanine}, true);
  EXPECT_EQ(NamedTemplateOf(TMoleculeProxy::Class(), shared.AtomPtr(0)).ID, 0u);
  EXPECT_EQ(NamedTemplateOf(TMoleculeProxy::Class(), nullptr).ID, 0u);
}

TEST_F(BioSeqMatchTest, ResiduesThatNeverTakeATemplate) {
  TMolecule m;
  m.CreateBioSequence({kGlutamicAcid, kGlycine}, true);
  TNonTemplateBioSubMolecule* glu = Unique(m, 0);
  ASSERT_TRUE(glu);
  // The structure is still that of glutamic acid, so the mark on attachment 3 has to hold the
  // replacement off, even when all acids are compared.
  glu->MarkAttachAsOxySeparated(3);
  ReplaceResidueWithTemplate(&m, m.AtomPtr(0), fetoCompareWithAllAcids);
  EXPECT_FALSE(IsTemplateAtom(m.AtomPtr(0)));

  // A packed residue with an atom beyond its acid atoms.
  auto packed = TNonTemplateBioSubMolecule::MakeCopy<TPackedBioSubMolecule>(Std(kGlycine));
  // Every atom is listed as an acid atom first, so that the residue does match glycine before the
  // extra atom is added.
  for (int32_t i = 1; i <= packed->AtomsCount(); ++i) packed->AddAcidAtomNum(i);
  TMolecule one;
  one.CreateBioSequence({kGlycine}, true);
  // An empty map is enough because the sequence has one residue and thus no bonds to carry over.
  EXPECT_TRUE(CarryAttachmentsThrough(one.AtomPtr(0), std::move(packed), {}));
  EXPECT_EQ(FindEqualTemplate(TMoleculeProxy::Class(), one.AtomPtr(0), 0), Std(kGlycine));
  auto* p = dynamic_cast<TPackedBioSubMolecule*>(AtomSubMol(one.AtomPtr(0)));
  p->AddAtom(u"C");
  // The added carbon has the last number and is not listed among the acid atoms. That turns the
  // match found just before into none.
  p->SetBond(1, p->AtomsCount(), 5, true);
  EXPECT_EQ(FindEqualTemplate(TMoleculeProxy::Class(), one.AtomPtr(0), fetoCompareWithAllAcids),
            nullptr);
  // Nil atoms and plain atoms.
  EXPECT_EQ(FindEqualTemplate(TMoleculeProxy::Class(), nullptr, 0), nullptr);
  ReplaceResidueWithTemplate(&m, nullptr, 0);
  TMolecule plain;
  plain.AddAtom(u"C");
  ReplaceResidueWithTemplate(&plain, plain.AtomPtr(0), fetoCompareWithAllAcids);
  EXPECT_FALSE(AtomHasSubMol(plain.AtomPtr(0)));
  // An atom without a residue answers false, although it has no bond outside a backbone either.
  EXPECT_FALSE(AttachesOnlyAtBackbone(plain.AtomPtr(0)));
}

TEST_F(BioSeqMatchTest, UserResidueBecomesAnOwnedCopyWithTheUserNames) {
  TBsqMolUserAcidsTemplates users(10, 10);
  constexpr TAcidID kUser = 5000;
  {
    auto t = std::make_unique<TBioAtomSubMoleculeUserTemplate>();
    // Atoms are numbered in the order listed: nitrogen is 1, the carbonyl carbon 3 and chlorine 6.
    // The default attachments set below are therefore 1 and 3.
    auto base = TBioAtomSubMoleculeTemplate::Create(kUser, bsqtest::MolOf("N C C O C CL; 1-2 2-3 3=4 2-5 5-6").get());
    // Create yields the base class, so its content is copied into the user class. The attachments
    // and names must be set after this call: CopyFrom overwrites all four attachments and does not
    // bring extra information.
    t->CopyFrom(base.get());
    t->FDefAttach[0] = 1;
    t->FDefAttach[1] = 3;
    t->ExtInfo = std::make_unique<TUserBioTemplateInfo>(u"Chloroalanine", u"Cla");
    users.Insert(t.release());
  }
  // The hook takes a plain function, so its lambda cannot capture users and reaches it through
  // this static. It is assigned on each run, so a repeated test does not use the collection of the
  // run before.
  static TBsqMolUserAcidsTemplates* current;
  current = &users;
  plat::test::TScopedSet userAcids(BsqUserAcidsTemplatesHook,
                                   []() -> IUserAcidsTemplates* { return current; });
  TMolecule m;
  m.CreateBioSequence({kGlycine}, true);
  TNonTemplateBioSubMolecule* res = Give(m, 0, users.GetMolecule(kUser));
  // With the ID and the label emptied, only the abbreviation is left to lead to the user template.
  res->SetAcidID(0);
  res->SetAbbreviation(u"Cla");
  m.AtomPtr(0)->LongName = u"";
  ReplaceResidueWithTemplate(&m, m.AtomPtr(0), 0);
  // The hook is put back before the checks, so the names read below cannot come through it.
  userAcids.Restore();
  auto* copy = dynamic_cast<TNonTemplateUserBioSubMolecule*>(AtomSubMol(m.AtomPtr(0)));
  ASSERT_TRUE(copy);
  EXPECT_NE(static_cast<TMolecule*>(copy), users.GetMolecule(kUser));
  EXPECT_EQ(copy->GetAcidID(), kUser);
  EXPECT_EQ(copy->GetFullName(), u"Chloroalanine");
  EXPECT_EQ(copy->GetAbbreviation(), u"Cla");
}

TEST_F(BioSeqMatchTest, BackboneAttachmentsAndSequences) {
  TMolecule m;
  TMolDataSpecialBond* bsq = m.CreateBioSequence({kGlutamicAcid, kGlycine}, true);
  TAtom* glu = m.AtomPtr(0);
  EXPECT_TRUE(AttachesOnlyAtBackbone(glu));
  TAtom* c = m.AddAtom(u"C");
  // Attachment 3 of glutamic acid lies off the backbone, so this single bond turns the answer to
  // false.
  m.SetBond(glu, c, Std(kGlutamicAcid)->GetDefAttachAtomNum(3), 0, 5, true);
  EXPECT_FALSE(AttachesOnlyAtBackbone(glu));

  // Both residues become private copies so that inserting the sequence has something to replace.
  Unique(m, 0);
  Unique(m, 1);
  TMoleculeProxy p(&m);
  auto b = p.CreateBioSeq();
  // The raw pointer serves to fill in atoms 1 and 2 while b still owns the object; release then
  // hands it to InsertBioSeq.
  TMolDataSpecialBond* raw = static_cast<TMolDataSpecialBond*>(b.get());
  raw->Atoms1()->AddAtomNum(1);
  raw->Atoms1()->AddAtomNum(2);
  (void)bsq;
  EXPECT_TRUE(p.InsertBioSeq(b.release()));
  EXPECT_EQ(AtomSubMol(m.AtomPtr(0)), Std(kGlutamicAcid));
  EXPECT_EQ(AtomSubMol(m.AtomPtr(1)), Std(kGlycine));
  // The side-chain carbon must still be bonded through attachment 3 after its residue was
  // replaced.
  EXPECT_EQ(m.GetBioAtomAttachIndex(1, c->Num), 3);
}

} // namespace
