#include "molecule/atomsubmol.h"

#include <gtest/gtest.h>

#include "core/memstreams.h"
#include "molecule/mol_datamonomer.h"

namespace {

// A residue template as the residue classes will declare one: shared, never freed through
// a container.
class TTestTemplate : public TAtomSubMolecule {
  TBX_COLL_CLASS(TTestTemplate)
public:
  bool IsBioSubMol() const override { return true; }
  bool IsTemplateBioSubMol() const override { return true; }
};

// An atom with neighbours 5 and 7 in slots 2 and 4, standing for a three-atom molecule
// whose atoms 1 and 3 take the bonds.
std::unique_ptr<TAtom> AtomWithSubMol() {
  auto a = NewAtomRecord(1, u"R");
  a->NB[1] = TNeighbour{5, bcSingle, false};
  a->NB[3] = TNeighbour{7, bcDouble, false};
  auto sub = TMolecule::CreateSimple(3);
  auto* c = new TAtomSubMolContainer(sub.get(), false);
  c->NB[1].N = 1;
  c->NB[3].N = 3;
  SetAtomSubMolCont(a.get(), c);
  return a;
}

} // namespace

TEST(AtomSubMolContainer, CopiesOwnsOrSharesTheMolecule) {
  auto plain = TMolecule::CreateSimple(2);
  TAtomSubMolContainer copied(plain.get(), true); // not a sub-molecule: copied all the same
  ASSERT_NE(copied.Mol, nullptr);
  EXPECT_NE(static_cast<TMolecule*>(copied.Mol), plain.get());
  EXPECT_EQ(copied.Mol->AtomsCount(), 2);
  EXPECT_EQ(copied.Mol->Owner, &copied);
  EXPECT_FALSE(copied.IsBioSubMol());
  EXPECT_FALSE(copied.IsTemplateSubMol());

  auto* own = new TAtomSubMolecule();
  TAtomSubMolContainer taken(own, true);
  EXPECT_EQ(taken.Mol, own);
  EXPECT_EQ(own->Owner, &taken);

  TAtomSubMolContainer empty(nullptr, false);
  EXPECT_EQ(empty.Mol, nullptr);
  EXPECT_EQ(TAtomSubMolContainer::Copy(empty)->Mol, nullptr);
}

TEST(AtomSubMolContainer, TemplateIsSharedAndOutlivesItsContainers) {
  TTestTemplate tmpl;
  tmpl.Insert(NewAtomRecord(1, u"N").release());
  {
    auto c1 = std::make_unique<TAtomSubMolContainer>(&tmpl, true);
    EXPECT_EQ(c1->Mol, &tmpl);
    EXPECT_EQ(tmpl.Owner, nullptr);
    EXPECT_TRUE(c1->IsTemplateSubMol());
    EXPECT_TRUE(c1->IsBioSubMol());
    c1->NB[0].N = 1;
    auto c2 = c1->MakeSelfCopy();
    EXPECT_EQ(c2->Mol, &tmpl);
    EXPECT_EQ(c2->NB[0].N, 1);
    c1.reset();
    EXPECT_EQ(c2->Mol->AtomsCount(), 1);

    // An atom copy shares it too; renumbering through it changes nothing.
    auto a = NewAtomRecord(1, u"R");
    a->NB[0] = TNeighbour{2, bcSingle, false};
    SetAtomSubMolCont(a.get(), c2.release());
    a->SubMolCont->NB[0].N = 1;
    auto b = CopyAtomRecord(a.get());
    EXPECT_EQ(AtomSubMol(b.get()), &tmpl);
    EXPECT_TRUE(IsTemplateAtom(b.get()));
    EXPECT_TRUE(IsBioAtom(b.get()));
    tmpl.RenumAddData({0, 0});
    EXPECT_EQ(b->SubMolCont->NB[0].N, 1);
  }
  EXPECT_EQ(tmpl.AtomsCount(), 1);
  EXPECT_EQ(tmpl.GetName(1), u"N ");
}

TEST(AtomSubMolContainer, AttachmentEntriesFollowTheNeighbourEntries) {
  auto a = AtomWithSubMol();
  EXPECT_EQ(SubMolAttachAtom(a.get(), 5), 1);
  EXPECT_EQ(SubMolAttachAtom(a.get(), 7), 3);
  EXPECT_EQ(SubMolAttachAtom(a.get(), 6), 0);
  EXPECT_EQ(AttachedSubMolAtom(a.get(), 7), AtomSubMol(a.get())->AtomPtr(2));
  EXPECT_FALSE(HasUnattachedSubMolEntry(a.get()));

  // Packing moves the attachment entries with their neighbour entries.
  EXPECT_EQ(PackAtomNeighbours(*a), 2);
  EXPECT_EQ(a->NB[0].N, 5);
  EXPECT_EQ(a->NB[1].N, 7);
  EXPECT_EQ(a->SubMolCont->NB[0].N, 1);
  EXPECT_EQ(a->SubMolCont->NB[1].N, 3);
  for (int32_t i = 2; i < MaxNeighbours; ++i) EXPECT_EQ(a->SubMolCont->NB[i].N, 0);
  EXPECT_EQ(SubMolAttachAtom(a.get(), 7), 3);

  EXPECT_TRUE(SetSubMolAttachAtom(a.get(), 7, 0));
  EXPECT_TRUE(HasUnattachedSubMolEntry(a.get()));
  EXPECT_EQ(AttachedSubMolAtom(a.get(), 7), nullptr);
  EXPECT_FALSE(SetSubMolAttachAtom(a.get(), 9, 1));

  // Renumbering the sub-molecule renumbers the attachments.
  EXPECT_TRUE(SetSubMolAttachAtom(a.get(), 7, 3));
  AtomSubMol(a.get())->RenumAddData({0, 3, 2, 1});
  EXPECT_EQ(SubMolAttachAtom(a.get(), 5), 3);
  EXPECT_EQ(SubMolAttachAtom(a.get(), 7), 1);

  // A deep copy owns a copy of its own.
  auto b = CopyAtomRecord(a.get());
  EXPECT_NE(AtomSubMol(b.get()), AtomSubMol(a.get()));
  EXPECT_EQ(AtomSubMol(b.get())->Owner, b->SubMolCont.get());
  EXPECT_EQ(SubMolAttachAtom(b.get(), 5), 3);

  TAtom none;
  none.NB[0] = TNeighbour{2, bcSingle, false};
  EXPECT_EQ(SubMolAttachAtom(&none, 2), 0);
  EXPECT_FALSE(SetSubMolAttachAtom(&none, 2, 1));
  EXPECT_FALSE(HasUnattachedSubMolEntry(&none));
  EXPECT_FALSE(IsBioAtom(&none));
  EXPECT_EQ(AtomSubMol(nullptr), nullptr);
}

TEST(AtomSubMolecule, AnswersNotAResidue) {
  TAtomSubMolecule m;
  EXPECT_EQ(m.SubMolKind(), 0);
  EXPECT_FALSE(m.IsBioSubMol());
  EXPECT_FALSE(m.IsTemplateBioSubMol());
  EXPECT_FALSE(m.IsGroupBioSubMol());
  EXPECT_FALSE(m.IsPackedBioSubMol());
  EXPECT_EQ(m.GetAcidID(), 0u);
  for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(m.GetDefAttachAtomNum(k), 0);
  EXPECT_EQ(m.GetAttachIndex(1), 0);
  EXPECT_FALSE(m.HasSubMolDataToStore());
  EXPECT_FALSE(m.HasAddData());
  m.Monomers()->Insert(new TMolDataMonomer({1}));
  EXPECT_TRUE(m.HasAddData());

  // Its own data: an empty chunk, read back and skipped.
  TMemStream s;
  m.StoreSubMolData(s);
  s.WriteInteger(77);
  s.Seek(0);
  m.LoadSubMolData(s);
  EXPECT_EQ(s.ReadInteger(), 77);

  auto c = m.MakeSelfCopy();
  EXPECT_NE(dynamic_cast<TAtomSubMolecule*>(c.get()), nullptr);
}
