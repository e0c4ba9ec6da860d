/*
 * Exercises the residue sub-molecules on small molecules built from text. Attachments, marks and
 * names are set through the class and read back directly. The stored-form tests write a molecule
 * to a memory stream, seek back to its start and load it again, and the container test then
 * reaches the loaded residue through the proxy's interface getters. The cases share a fixture but
 * no molecule, so each one builds the state it checks.
 */
#include "molecule/biosubmol.h"

#include <gtest/gtest.h>

#include "core/memstreams.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/moleculeproxy.h"

namespace {

using bsqtest::MolOf;

class BioSubMol : public bsqtest::TResidueModules {};

// Entry 0 is only a filler, since attachments count from 1; that leaves 0 free to mean "no
// attachment" when an atom is looked up, as for atom 2. Atom numbers are 1-based and atom indices
// 0-based, so attachment 2 on atom 4 has index 3.
TEST_F(BioSubMol, AttachmentEntries) {
  auto m = MolOf<TNonTemplateBioSubMolecule>("N C C C; 1-2 2-3 3-4");
  m->SetDefAttachAtomNum(0, 0);
  m->SetDefAttachAtomNum(1, 1);
  m->SetDefAttachAtomNum(2, 4);
  EXPECT_EQ(m->GetLastDefAttachIndex(), 2);
  EXPECT_EQ(m->GetDefAttachAtomNum(2), 4);
  EXPECT_EQ(m->GetDefAttachAtomNum(3), -1);
  EXPECT_EQ(m->GetDefAttachAtomNum(-1), -1);
  EXPECT_EQ(m->GetAttachIndex(4), 2);
  EXPECT_EQ(m->GetAttachIndex(2), 0);
  EXPECT_EQ(m->GetDefAttachAtomIndex(2), 3);
  EXPECT_EQ(m->GetDefAttachAtom(1), m->AtomPtr(0));
  EXPECT_EQ(m->GetDefAttachAtom(3), nullptr);
  EXPECT_EQ(m->GetDefAttaches(), (TDynInt32Array{1, 4, -1, -1}));
  // Kept as atoms: a renumbering moves the numbers with them.
  m->SetDefAttachAtomNum(2, 99);
  // The molecule has four atoms, so 99 names none and the entry reads as -1, the same answer as
  // for an attachment that was never set.
  EXPECT_EQ(m->GetDefAttachAtomNum(2), -1);
}

TEST_F(BioSubMol, OxySeparatedMarks) {
  TNonTemplateBioSubMolecule m;
  EXPECT_FALSE(m.HasOxySeparatedAttaches());
  m.MarkAttachAsOxySeparated(3);
  EXPECT_TRUE(m.IsOxySeparatedAttach(3));
  EXPECT_FALSE(m.IsOxySeparatedAttach(2));
  // Attachment n takes bit n - 1, so attachment 3 gives 1 << 2 = 4.
  EXPECT_EQ(m.Data().OxySepAttaches, 4);
  m.MarkAttachAsOxySeparated(33); // shift taken modulo 32: bit 0
  EXPECT_EQ(m.Data().OxySepAttaches, 5);
  m.ResetOxySeparatedMark(3);
  m.ResetOxySeparatedMark(1);
  EXPECT_FALSE(m.HasOxySeparatedAttaches());
  m.MarkAttachAsOxySeparated(9); // bit 8 falls out of the byte
  EXPECT_FALSE(m.HasOxySeparatedAttaches());
}

TEST_F(BioSubMol, NamesComeFromTheIDWhenEmpty) {
  TNonTemplateBioSubMolecule m;
  m.SetAcidID(51);
  EXPECT_EQ(m.GetFullName(), u"D-Alanine");
  EXPECT_EQ(m.GetAbbreviation(), u"ala");
  EXPECT_EQ(m.GetLetter(), u"a");
  m.SetFullName(u"My alanine");
  EXPECT_EQ(m.GetFullName(), u"My alanine");
  TBioSubMolecule plain;
  EXPECT_EQ(plain.GetAcidID(), 0u);
  EXPECT_EQ(plain.GetDefAttachAtomNum(1), -1);
}

TEST_F(BioSubMol, ReferencePointMovesOnlyAtomsOutsideTheAcid) {
  auto m = MolOf<TPackedBioSubMolecule>("N C C; 1-2 2-3");
  for (int32_t i = 0; i < 3; ++i) m->AtomPtr(i)->X = 10 * (i + 1), m->AtomPtr(i)->Y = 5;
  m->AddAcidAtomNum(1);
  m->AddAcidAtomNum(2);
  m->RefPoint = {1, 1};
  // The point equals RefPoint, so the shift is zero. The next call shifts by (4 - 1, -1 - 1) = (3,
  // -2), taking atom 3 from (30, 5) to (33, 3), while atoms 1 and 2 stay because they are in the
  // acid list.
  m->SetReferencePoint({1, 1});
  EXPECT_EQ(m->AtomPtr(2)->X, 30);
  m->SetReferencePoint({4, -1});
  EXPECT_EQ(m->AtomPtr(0)->X, 10);
  EXPECT_EQ(m->AtomPtr(1)->Y, 5);
  EXPECT_EQ(m->AtomPtr(2)->X, 33);
  EXPECT_EQ(m->AtomPtr(2)->Y, 3);
  EXPECT_EQ(m->RefPoint, (TRPoint{4, -1}));
  EXPECT_TRUE(m->HasNotAcidAtoms());
  // Atom 2 is bonded to atom 3, which is outside the acid list; atom 1 has only atom 2 as a
  // neighbour.
  EXPECT_TRUE(m->ConnectedWithNotAcidAtom(m->AtomPtr(1)));
  EXPECT_FALSE(m->ConnectedWithNotAcidAtom(m->AtomPtr(0)));
  EXPECT_FALSE(m->ConnectedWithNotAcidAtom(nullptr));
  m->MarkAtomAsNotAcid(m->AtomPtr(1));
  EXPECT_EQ(m->GetAcidAtomsNums(), TDynInt32Array{1});
  EXPECT_EQ(m->GetAcidAtomNum(5), -1);
}

TEST_F(BioSubMol, PackedResidueKeepsEverythingThroughItsStoredForm) {
  auto m = MolOf<TPackedBioSubMolecule>("N C C O; 1-2 2-3 3=4");
  m->AddAcidAtomNum(2);
  m->AddAcidAtomNum(3);
  // Both fractions are exact in binary, so the loaded point can be compared for equality.
  m->RefPoint = {2.5f, -1.25f};
  m->SetAcidID(9);
  m->SetAbbreviation(u"Xyz");
  m->SetDefAttachAtomNum(1, 1);
  m->SetDefAttachAtomNum(2, 3);
  m->MarkAttachAsOxySeparated(2);
  TMemStream s;
  m->StoreWithAddData(s);
  s.Seek(0);
  auto r = TMolecule::Load<TPackedBioSubMolecule>(s);
  ASSERT_TRUE(s.Valid());
  EXPECT_EQ(r->GetAcidAtomsNums(), (TDynInt32Array{2, 3}));
  EXPECT_EQ(r->RefPoint, (TRPoint{2.5f, -1.25f}));
  EXPECT_EQ(r->GetAcidID(), 9u);
  EXPECT_EQ(r->GetAbbreviation(), u"Xyz");
  // No full name was set, so this one comes from ID 9, while the abbreviation that was set wins
  // over the ID's.
  EXPECT_EQ(r->GetFullName(), u"Alanine");
  EXPECT_EQ(r->GetDefAttachAtomNum(1), 1);
  EXPECT_EQ(r->GetDefAttachAtomNum(2), 3);
  EXPECT_TRUE(r->IsOxySeparatedAttach(2));
}

TEST_F(BioSubMol, GroupResidueThroughAnAtomContainer) {
  auto g = MolOf<TGroupBioSubMolecule>("C O O; 1-2 1=3");
  g->SetDefAttachAtomNum(1, 1);
  g->SetAbbreviation(u"Grp");
  g->GetGrInfo()->GrType = TBsqStdGroupType::bsgtLinker;
  g->GetGrInfo()->AttachesToElems = {{7}, {16}};
  TMolecule host;
  TAtom* a = host.AddAtom(u"R");
  host.AddAtom(u"N");
  host.SetBond(1, 2, 5, true);
  // release() gives up the test's ownership, so g is empty from here on and the residue is reached
  // only through the atom.
  SetAtomSubMolCont(a, new TAtomSubMolContainer(g.release(), true));
  TMemStream s;
  host.StoreWithAddData(s);
  s.Seek(0);
  auto r = TMolecule::Load(s);
  ASSERT_TRUE(s.Valid());
  TAtom* ra = r->AtomPtr(0);
  auto* rg = dynamic_cast<TGroupBioSubMolecule*>(AtomSubMol(ra));
  ASSERT_TRUE(rg);
  EXPECT_EQ(rg->GetAbbreviation(), u"Grp");
  EXPECT_EQ(rg->GetGrInfo()->CountAttaches(), 2);
  TMoleculeProxy proxy(r.get());
  EXPECT_TRUE(proxy.IsBsqLinker(ra));
  EXPECT_NE(TMoleculeProxy::Class().GetIGroupBioSubMol(ra), nullptr);
  EXPECT_NE(TMoleculeProxy::Class().GetINonTemplateBioSubMol(ra), nullptr);
  // The group class shares the non-template base with the packed one but does not implement the
  // packed interface.
  EXPECT_EQ(TMoleculeProxy::Class().GetIPackedBioSubMol(ra), nullptr);
  IBioSubMol* bio = TMoleculeProxy::Class().GetIBioSubMol(ra);
  ASSERT_TRUE(bio);
  EXPECT_EQ(bio->GetMolObject(), rg);
}

TEST_F(BioSubMol, CopiesKeepTheirClassAndData) {
  auto g = MolOf<TGroupBioSubMolecule>("C O; 1-2");
  g->SetFullName(u"Some group");
  g->GetGrInfo()->AttachesToElems = {{8}};
  g->SetDefAttachAtomNum(1, 2);
  std::unique_ptr<TMolecule> c = g->MakeSelfCopy();
  auto* cg = dynamic_cast<TGroupBioSubMolecule*>(c.get());
  ASSERT_TRUE(cg);
  EXPECT_EQ(cg->GetFullName(), u"Some group");
  EXPECT_EQ(cg->GetDefAttachAtomNum(1), 2);
  EXPECT_EQ(cg->GetGrInfo()->GetAllowedElemsAsArray(1), TDynUInt8Array{8});
  EXPECT_NE(cg->GetGrInfo(), g->GetGrInfo());
  cg->SetGrInfo(cg->GetGrInfo()); // its own object: kept
  // SetGrInfo keeps a copy of its argument, so being handed the object it already holds must not
  // lose the single entry.
  EXPECT_EQ(cg->GetGrInfo()->CountAttaches(), 1);
}

} // namespace
