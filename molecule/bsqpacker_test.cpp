/*
 * Runs the packer over small sequences and checks both the packed state and the way back. The
 * round-trip tests copy the molecule before collapsing and compare it with the expanded one by
 * isomorphism, while pointer equality with Std shows that a residue uses the shared template
 * again. The residue atoms are held as pointers throughout, which works because packing reuses the
 * residue atom. The last test covers molecules that collapsing must leave as they are.
 */
#include "molecule/bsqpacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "molecule/anhydride.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/bioseqmatch.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculeproxy.h"

namespace {

constexpr TAcidID kAlaID = 9, kSerID = 10, kGlyID = 13;

class BsqPackerTest : public bsqtest::TResidueMatching {
protected:
  // Nums are 1-based. Sorting makes the comparison independent of the atom order, which packing
  // may change.
  static std::vector<std::u16string> Names(TMolecule* M, const TDynInt32Array& Nums) {
    std::vector<std::u16string> r;
    for (int32_t n : Nums) r.push_back(M->AtomPtr(n - 1)->Name);
    std::sort(r.begin(), r.end());
    return r;
  }
  static TDynInt32Array AllAtoms(TMolecule* M) {
    TDynInt32Array r;
    for (int32_t i = 1; i <= M->AtomsCount(); ++i) r.push_back(i);
    return r;
  }
};

TEST_F(BsqPackerTest, MethylOnSerineIsPackedAndUnpacked) {
  TMolecule m;
  m.CreateBioSequence({kAlaID, kSerID, kGlyID}, true);
  TAtom* ser = m.AtomPtr(1);
  // Attachment 3 is the side-chain oxygen, as the next check confirms; 1 and 2 lead to the
  // previous and the next residue.
  const int32_t og = Std(kSerID)->GetDefAttachAtomNum(3);
  ASSERT_EQ(Std(kSerID)->AtomPtr(og - 1)->Name, u"O ");
  TAtom* methyl = m.AddAtom(u"C");
  // The bond enters the residue at atom og; the 0 stands at the end of the ordinary atom, which
  // has no inner atom to enter.
  m.SetBond(ser, methyl, og, 0, 5, true);
  m.CorrectAllNh();
  // Copied after the hydrogen correction, because the hydrogen counts are compared at the end.
  auto original = TMolecule::MakeCopy(&m);

  TMolBsqPacker packer(static_cast<TMolOrEdMol>(&m));
  packer.CollapseMol();
  // Three residues and the methyl made four atoms; the methyl now sits inside the serine.
  ASSERT_EQ(m.AtomsCount(), 3);
  auto* packed = dynamic_cast<TPackedBioSubMolecule*>(AtomSubMol(ser));
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->GetAcidID(), kSerID);
  EXPECT_EQ(packed->AtomsCount(), Std(kSerID)->AtomsCount() + 1);
  // The acid list must name exactly the template's atoms, without the added carbon.
  EXPECT_EQ(Names(packed, packed->GetAcidAtomsNums()), Names(Std(kSerID), AllAtoms(Std(kSerID))));
  EXPECT_TRUE(packed->HasNotAcidAtoms());
  // The bonds to the neighbours have to enter the same atoms that the renumbered attachments name.
  EXPECT_EQ(SubMolAttachAtom(ser, m.AtomPtr(0)->Num), packed->GetDefAttachAtomNum(1));
  EXPECT_EQ(SubMolAttachAtom(ser, m.AtomPtr(2)->Num), packed->GetDefAttachAtomNum(2));
  EXPECT_EQ(AtomSubMol(m.AtomPtr(0)), Std(kAlaID));
  EXPECT_EQ(AtomSubMol(m.AtomPtr(2)), Std(kGlyID));

  packer.ExpandMol();
  ASSERT_EQ(m.AtomsCount(), 4);
  // Pointer equality: the residue has taken the template itself, not merely an equal copy.
  EXPECT_EQ(AtomSubMol(ser), Std(kSerID));
  EXPECT_TRUE(bsqtest::Isomorphic(original.get(), &m));
  EXPECT_EQ(SubMolAttachAtom(ser, m.AtomPtr(3)->Num), og);
  EXPECT_EQ(m.AtomPtr(3)->Name, u"C ");
  // The same hydrogens: with the shared residues, the same gross formula.
  EXPECT_EQ(m.AtomPtr(3)->nH, original->AtomPtr(3)->nH);
  // One bond goes to the oxygen, which leaves three hydrogens on the carbon.
  EXPECT_EQ(m.AtomPtr(3)->nH, 3);
}

TEST_F(BsqPackerTest, BridgeWithinTheSequenceGoesWithTheFirstResidue) {
  TMolecule m;
  m.CreateBioSequence({kGlyID, kSerID, kGlyID, kGlyID}, true);
  // The second sequence is atom 5; with the bridge and the nitrogen below the molecule has seven
  // atoms.
  TMolDataSpecialBond* other = m.CreateBioSequence({kGlyID}, true);
  TAtom* ser = m.AtomPtr(1);
  TAtom* last = m.AtomPtr(3);
  TAtom* bridge = m.AddAtom(u"C");
  // The carbon joins serine to the fourth residue of the same sequence. Serine comes first in the
  // walk and takes it.
  m.SetBond(ser, bridge, Std(kSerID)->GetDefAttachAtomNum(3), 0, 5, true);
  m.SetBond(bridge, last, 0, Std(kGlyID)->GetDefAttachAtomNum(2), 5, true);
  // A chain to the other sequence stays outside.
  TAtom* toOther = m.AddAtom(u"N");
  m.SetBond(ser, toOther, Std(kSerID)->GetDefAttachAtomNum(2), 0, 5, true);
  m.SetBond(toOther, m.AtomPtr(4), 0, Std(kGlyID)->GetDefAttachAtomNum(2), 5, true);
  auto original = TMolecule::MakeCopy(&m);

  TMolBsqPacker packer(static_cast<TMolOrEdMol>(&m));
  packer.CollapseMol();
  // Only the bridge has gone in, so seven atoms become six and the nitrogen moves from index 6 to
  // 5.
  ASSERT_EQ(m.AtomsCount(), 6);
  auto* packed = dynamic_cast<TPackedBioSubMolecule*>(AtomSubMol(ser));
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->AtomsCount(), Std(kSerID)->AtomsCount() + 1);
  // With the bridge inside serine, the two residues are bonded directly.
  EXPECT_NE(m.GetBond(ser->Num, last->Num), 0);
  EXPECT_EQ(m.AtomPtr(5)->Name, u"N ");
  EXPECT_TRUE(other->IsBioSequence());

  packer.ExpandMol();
  ASSERT_EQ(m.AtomsCount(), 7);
  EXPECT_EQ(AtomSubMol(ser), Std(kSerID));
  EXPECT_TRUE(bsqtest::Isomorphic(original.get(), &m));
}

TEST_F(BsqPackerTest, NothingToPack) {
  // No sequences at all.
  auto plain = bsqtest::MolOf("C C O; 1-2 2-3");
  // The temporary packer frees only the proxy it made; the molecule stays with plain.
  TMolBsqPacker(static_cast<TMolOrEdMol>(plain.get())).CollapseMol();
  EXPECT_EQ(plain->AtomsCount(), 3);

  // A bond that enters no residue atom.
  TMolecule m;
  m.CreateBioSequence({kSerID, kGlyID}, true);
  TAtom* c = m.AddAtom(u"C");
  // Both inner atom numbers are 0, so the residue end names no atom and the collapse must skip
  // this residue.
  m.SetBond(m.AtomPtr(0), c, 0, 0, 5, true);
  TMoleculeProxy proxy(&m);
  // This constructor does not take ownership, so the proxy has to outlive the packer.
  TMolBsqPacker onProxy(&proxy);
  onProxy.CollapseMol();
  EXPECT_EQ(m.AtomsCount(), 3);
  EXPECT_EQ(AtomSubMol(m.AtomPtr(0)), Std(kSerID));
  // Null and an ordinary atom must both be passed over without effect.
  onProxy.CollapseBioAtom(nullptr);
  onProxy.ExpandBioAtom(nullptr);
  onProxy.ExpandBioAtom(c);

  // Only a linker between two residues of one sequence.
  TMolecule l;
  l.CreateBioSequence({kGlyID, kGlyID}, true);
  TAtom* g1 = l.AtomPtr(0);
  TAtom* g2 = l.AtomPtr(1);
  // Without the direct bond, the linker is the only connection between the two residues.
  l.DeleteBond(1, 2);
  TAtom residue;
  residue.Name = u"R ";
  TAtom* link = l.AddAtom(residue);
  auto group = TNonTemplateBioSubMolecule::MakeCopy<TGroupBioSubMolecule>(bsqtest::MolOf("C C; 1-2").get());
  // Each of the two carbons serves as one attachment, so the linker has a separate entry for
  // either side.
  group->SetDefAttachAtomNum(1, 1);
  group->SetDefAttachAtomNum(2, 2);
  TBsqGroupInfo info;
  info.GrType = TBsqStdGroupType::bsgtLinker;
  group->SetGrInfo(&info);
  SetAtomSubMolCont(link, new TAtomSubMolContainer(group.release(), true));
  // The linker stands in for the chain bond: from attachment 2 of the first residue to attachment
  // 1 of the second.
  l.SetBond(g1, link, Std(kGlyID)->GetDefAttachAtomNum(2), 1, 5, true);
  l.SetBond(link, g2, 2, Std(kGlyID)->GetDefAttachAtomNum(1), 5, true);
  TMoleculeProxy lp(&l);
  ASSERT_TRUE(lp.IsBsqLinker(link));
  auto groups = CollectBioAtomGroups(&lp, l.GetBioSequence(1), g1, nullptr, true);
  // Makes sure that the collapse gets as far as removing the linker instead of returning early for
  // want of groups.
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->At(0), link); // collected, then left out as a linker
  TMolBsqPacker(static_cast<TMolOrEdMol>(&l)).CollapseMol();
  EXPECT_EQ(l.AtomsCount(), 3);
  EXPECT_EQ(AtomSubMol(g1), Std(kGlyID));
  EXPECT_EQ(AtomSubMol(g2), Std(kGlyID));
}

} // namespace
