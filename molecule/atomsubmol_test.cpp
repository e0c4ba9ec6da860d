/*
 * Tests the sub-molecule container, its atom-level functions, its stored forms, and the attribute
 * and comparison methods of TMolecule. Most cases build an owner atom with a few neighbours, hang
 * a container on it and check that each neighbour keeps its sub-molecule atom through packing,
 * renumbering, copying or a round trip through a stream. Shared templates are checked for
 * surviving their containers unchanged. The stored forms are also compared byte by byte and read
 * back from damaged or cut-off data.
 */
#include "molecule/atomsubmol.h"

#include <gtest/gtest.h>

#include "core/memstreams.h"
#include "core/streamtest.h"
#include "molecule/atomextinfo.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/submol_testutil.h"

namespace {

// A residue template as the residue classes will declare one: shared, never freed through
// a container.
class TTestTemplate : public TAtomSubMolecule {
  TBX_COLL_CLASS(TTestTemplate)
public:
  // Only these two answers differ from the base class; kind, acid ID and default attachments
  // remain those of a plain sub-molecule.
  bool IsBioSubMol() const override { return true; }
  bool IsTemplateBioSubMol() const override { return true; }
};

// An atom with neighbours 5 and 7 in slots 2 and 4, standing for a three-atom molecule
// whose atoms 1 and 3 take the bonds.
std::unique_ptr<TAtom> AtomWithSubMol() {
  auto a = NewAtomRecord(1, u"R");
  a->NB[1] = TNeighbour{5, bcSingle, false};
  a->NB[3] = TNeighbour{7, bcDouble, false};
  // A plain TMolecule, so the container makes a copy and this one is freed when the function
  // returns.
  auto sub = TMolecule::CreateSimple(3);
  auto* c = new TAtomSubMolContainer(sub.get(), false);
  // The same indexes as in the atom's own table above, since the two tables are matched slot by
  // slot.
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

  // Not freed here: the container takes it over and deletes it at the end of the test.
  auto* own = new TAtomSubMolecule();
  TAtomSubMolContainer taken(own, true);
  EXPECT_EQ(taken.Mol, own);
  EXPECT_EQ(own->Owner, &taken);

  TAtomSubMolContainer empty(nullptr, false);
  EXPECT_EQ(empty.Mol, nullptr);
  // Copying an empty container passes nil on to the constructor, which has to give another empty
  // container.
  EXPECT_EQ(TAtomSubMolContainer::Copy(empty)->Mol, nullptr);
}

TEST(AtomSubMolContainer, TemplateIsSharedAndOutlivesItsContainers) {
  // Lives on the stack, so a container that deleted it would break the test at once.
  TTestTemplate tmpl;
  tmpl.Insert(NewAtomRecord(1, u"N").release());
  {
    // Ownership is offered, yet a template has to stay shared and without an Owner.
    auto c1 = std::make_unique<TAtomSubMolContainer>(&tmpl, true);
    EXPECT_EQ(c1->Mol, &tmpl);
    EXPECT_EQ(tmpl.Owner, nullptr);
    EXPECT_TRUE(c1->IsTemplateSubMol());
    EXPECT_TRUE(c1->IsBioSubMol());
    c1->NB[0].N = 1;
    auto c2 = c1->MakeSelfCopy();
    EXPECT_EQ(c2->Mol, &tmpl);
    EXPECT_EQ(c2->NB[0].N, 1);
    // One container ends while the other still uses the template, which must not go with it.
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
    // Applied to the entries, this map would turn attachment 1 into 0; for a template the call has
    // to do nothing.
    tmpl.RenumAddData({0, 0});
    EXPECT_EQ(b->SubMolCont->NB[0].N, 1);
  }
  // All containers and atoms of the block are gone by now, and the template still has its atom.
  EXPECT_EQ(tmpl.AtomsCount(), 1);
  // Atom names are padded to two characters, hence the blank.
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

  // Value 0 detaches the bond while the neighbour entry stays, which is just what
  // HasUnattachedSubMolEntry looks for.
  EXPECT_TRUE(SetSubMolAttachAtom(a.get(), 7, 0));
  EXPECT_TRUE(HasUnattachedSubMolEntry(a.get()));
  EXPECT_EQ(AttachedSubMolAtom(a.get(), 7), nullptr);
  // Neighbour 9 is not in the atom's table, so there is no slot to write to.
  EXPECT_FALSE(SetSubMolAttachAtom(a.get(), 9, 1));

  // Renumbering the sub-molecule renumbers the attachments.
  EXPECT_TRUE(SetSubMolAttachAtom(a.get(), 7, 3));
  // Position is the old number and value the new one: attachment 1 of neighbour 5 becomes 3, and 3
  // of neighbour 7 becomes 1.
  AtomSubMol(a.get())->RenumAddData({0, 3, 2, 1});
  EXPECT_EQ(SubMolAttachAtom(a.get(), 5), 3);
  EXPECT_EQ(SubMolAttachAtom(a.get(), 7), 1);

  // A deep copy owns a copy of its own.
  auto b = CopyAtomRecord(a.get());
  EXPECT_NE(AtomSubMol(b.get()), AtomSubMol(a.get()));
  EXPECT_EQ(AtomSubMol(b.get())->Owner, b->SubMolCont.get());
  EXPECT_EQ(SubMolAttachAtom(b.get(), 5), 3);

  // An atom without a container: the functions answer 0 or false although neighbour 2 exists.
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
  // A monomer is add data of the base molecule, so HasAddData turns true while the sub-molecule
  // still has nothing of its own to store.
  m.Monomers()->Insert(new TMolDataMonomer({1}));
  EXPECT_TRUE(m.HasAddData());

  // Its own data: an empty chunk, read back and skipped.
  TMemStream s;
  m.StoreSubMolData(s);
  // A marker behind the chunk: reading 77 afterwards shows that loading consumed exactly the
  // chunk.
  s.WriteInteger(77);
  s.Seek(0);
  m.LoadSubMolData(s);
  EXPECT_EQ(s.ReadInteger(), 77);

  auto c = m.MakeSelfCopy();
  EXPECT_NE(dynamic_cast<TAtomSubMolecule*>(c.get()), nullptr);
}

// ---- Template sharing, stored forms and attributes ----

namespace {

constexpr TAcidID kAla = 9;

// An owner atom with neighbours 5 and 7 in slots 1 and 2 on the template's default
// attachments 1 and 3.
std::unique_ptr<TAtom> TemplateAtom(TTestTemplates& T) {
  auto a = NewAtomRecord(1, u"R");
  a->NB[0] = TNeighbour{5, bcSingle, false};
  a->NB[1] = TNeighbour{7, bcSingle, false};
  // The container only points at the template, so T has to outlive the atom or at least its
  // container.
  auto* c = new TAtomSubMolContainer(T.Of(kAla), false);
  c->NB[0].N = 1;
  c->NB[1].N = 3;
  SetAtomSubMolCont(a.get(), c);
  return a;
}

} // namespace

TEST(AtomSubMolContainer, CopySharesTheTemplateAndMakeUniqueLeavesIt) {
  TTestTemplates templates({kAla});
  TTestResidue* t = templates.Of(kAla);
  auto a = TemplateAtom(templates);
  auto copy = CopyAtomRecord(a.get());
  ASSERT_TRUE(copy->SubMolCont);
  EXPECT_EQ(copy->SubMolCont->Mol, t);
  EXPECT_EQ(copy->SubMolCont->NB, a->SubMolCont->NB);
  copy.reset(); // the template survives the copy's end
  EXPECT_EQ(t->AtomsCount(), 3);

  // MakeUnique exchanges Mol inside the same container, so this reference stays good across the
  // call.
  TAtomSubMolContainer& c = *a->SubMolCont;
  MakeAtomSubMolUnique(a.get());
  TAtomSubMolecule* own = c.Mol;
  ASSERT_NE(own, t);
  EXPECT_FALSE(c.IsTemplateSubMol());
  // A plain TAtomSubMolecule copy would answer false here, so this shows that the copy was made by
  // the hook for residues.
  EXPECT_TRUE(c.IsBioSubMol());
  EXPECT_EQ(own->GetAcidID(), kAla);
  EXPECT_EQ(own->Owner, &c);
  EXPECT_EQ(own->AtomsCount(), 3);
  c.MakeUnique(); // nothing more to do
  EXPECT_EQ(c.Mol, own);
  // Changes the private copy; the template must still count three atoms.
  own->AddAtom(u"O");
  EXPECT_EQ(t->AtomsCount(), 3);
  EXPECT_EQ(t->Owner, nullptr);
}

TEST(AtomSubMolContainer, CompactFormOfTwoBondsOnDefaultAttachments) {
  TTestTemplates templates({kAla});
  auto a = TemplateAtom(templates);
  TMemStream s;
  a->SubMolCont->StoreTemplateBioSubMol(s, a.get());
  // 0x12 is the count 2 plus 0x10 for default attachments. The attachment atoms are therefore left
  // out, and only the neighbour numbers 5 and 7 follow the acid ID.
  EXPECT_EQ(streamtest::Content(s), (streamtest::Bytes{0x12, kAla, 5, 7}));

  // Read back into an owner whose slots hold the neighbours the other way round.
  auto b = NewAtomRecord(1, u"R");
  b->NB[2] = TNeighbour{7, bcSingle, false};
  b->NB[5] = TNeighbour{5, bcSingle, false};
  s.Seek(0);
  auto c = TAtomSubMolContainer::LoadTemplateBioSubMol(s, b.get());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Mol, templates.Of(kAla));
  // The second stored entry means default atom 3 for neighbour 7, which this owner holds in slot
  // 3; the first goes to neighbour 5 in slot 6.
  EXPECT_EQ(c->NB[2].N, 3);
  EXPECT_EQ(c->NB[5].N, 1);
  EXPECT_EQ(s.GetPos(), 4);
}

TEST(AtomSubMolContainer, CompactFormsByTable) {
  TTestTemplates templates({kAla});
  // The rows cover the choices of the compact writer. Swapped defaults are written out in full;
  // 0x05 is the count 1 plus 4 for wide numbers, with 300 = 0x012C stored low byte first; four
  // bonds do not fit the two count bits, so the flags are 0 and a count byte follows.
  struct TRow {
    const char* Name;
    std::vector<std::pair<int32_t, int32_t>> Entries; // (neighbour, attachment) by slot
    streamtest::Bytes Expected;
  } rows[] = {
      {"one bond", {{5, 2}}, {0x01, kAla, 2, 5}},
      {"swapped defaults", {{5, 3}, {7, 1}}, {0x02, kAla, 3, 5, 1, 7}},
      {"wide neighbour", {{300, 1}}, {0x05, kAla, 1, 0x2C, 0x01}},
      {"four bonds", {{2, 1}, {3, 1}, {4, 2}, {6, 3}}, {0x00, kAla, 4, 1, 2, 1, 3, 2, 4, 3, 6}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    auto a = NewAtomRecord(1, u"R");
    auto* c = new TAtomSubMolContainer(templates.Of(kAla), false);
    for (size_t i = 0; i < r.Entries.size(); ++i) {
      a->NB[i].N = r.Entries[i].first;
      c->NB[i].N = r.Entries[i].second;
    }
    SetAtomSubMolCont(a.get(), c);
    TMemStream s;
    c->StoreTemplateBioSubMol(s, a.get());
    EXPECT_EQ(streamtest::Content(s), r.Expected);
    s.Seek(0);
    // Read back with the same owner, so each entry has to return to the slot it came from.
    auto back = TAtomSubMolContainer::LoadTemplateBioSubMol(s, a.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NB, c->NB);
  }
}

TEST(AtomSubMolContainer, DamagedCompactForms) {
  TTestTemplates templates({kAla});
  auto a = NewAtomRecord(1, u"R");
  // Neighbours 2 to 13 fill all twelve slots.
  for (int32_t i = 0; i < MaxNeighbours; ++i) a->NB[i].N = i + 2;
  {
    SCOPED_TRACE("more than twelve entries are read and dropped");
    streamtest::Bytes b{0x00, kAla, 14};
    // Fourteen entries on atom 1 for neighbours 2 to 15; the last two have no slot.
    for (int32_t k = 1; k <= 14; ++k) b.insert(b.end(), {1, static_cast<uint8_t>(k + 1)});
    // A marker: it is read correctly only if the dropped entries were consumed as well.
    b.push_back(0xEE);
    auto s = streamtest::StreamOf(b);
    auto c = TAtomSubMolContainer::LoadTemplateBioSubMol(*s, a.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(s->ReadByte(), 0xEE);
    for (int32_t i = 0; i < MaxNeighbours; ++i) EXPECT_EQ(c->NB[i].N, 1);
  }
  {
    SCOPED_TRACE("default attachments beyond 4 do not exist");
    // Flags 0x10 hold no count, so the byte 6 gives it, and six neighbour numbers follow without
    // attachment atoms.
    streamtest::Bytes b{0x10, kAla, 6, 2, 3, 4, 5, 6, 7};
    auto s = streamtest::StreamOf(b);
    auto c = TAtomSubMolContainer::LoadTemplateBioSubMol(*s, a.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->NB[0].N, 1);
    // Default 2 of this template is atom 3. Entries 3 to 6 yield no atom and leave their slots at
    // 0.
    EXPECT_EQ(c->NB[1].N, 3);
    for (int32_t i = 2; i < MaxNeighbours; ++i) EXPECT_EQ(c->NB[i].N, 0);
    // Three leading bytes plus six neighbour numbers, so the entries without an atom were read
    // too.
    EXPECT_EQ(s->GetPos(), 9);
  }
  {
    SCOPED_TRACE("an unknown acid: bytes consumed, no container");
    // Two entries of two bytes each follow an acid the template set does not hold. Nil is the
    // answer, but the stream has to stay valid and stand on the marker.
    streamtest::Bytes b{0x02, 77, 1, 2, 3, 3, 0xEE};
    auto s = streamtest::StreamOf(b);
    EXPECT_FALSE(TAtomSubMolContainer::LoadTemplateBioSubMol(*s, a.get()));
    EXPECT_EQ(s->ReadByte(), 0xEE);
    EXPECT_TRUE(s->Valid());
  }
  {
    SCOPED_TRACE("truncations");
    streamtest::Bytes b{0x12, kAla, 2, 3};
    // Each cut leaves out at least one byte of a complete four-byte record, down to an empty
    // stream.
    for (size_t n = 0; n < b.size(); ++n) {
      auto s = streamtest::StreamOf(streamtest::Bytes(b.begin(), b.begin() + n));
      EXPECT_FALSE(TAtomSubMolContainer::LoadTemplateBioSubMol(*s, a.get()));
      EXPECT_FALSE(s->Valid());
    }
  }
}

TEST(AtomSubMolContainer, FullFormFollowsTheNeighbours) {
  TTestTemplates templates({kAla});
  auto a = AtomWithSubMol(); // neighbours 5 and 7 in slots 2 and 4 on atoms 1 and 3
  TMemStream s;
  a->SubMolCont->Store(s, a.get());
  // The owner's slots sorted otherwise before reading: the bonds keep their atoms.
  auto b = NewAtomRecord(1, u"R");
  // Neighbour 7 was stored from slot 4 and 5 from slot 2; here they sit in slots 1 and 2, so
  // placing by the stored slot would go wrong.
  b->NB[0] = TNeighbour{7, bcDouble, false};
  b->NB[1] = TNeighbour{5, bcSingle, false};
  s.Seek(0);
  auto c = TAtomSubMolContainer::Load(s, b.get());
  ASSERT_TRUE(c);
  EXPECT_EQ(s.GetPos(), s.GetSize());
  EXPECT_EQ(c->NB[0].N, 3);
  EXPECT_EQ(c->NB[1].N, 1);
  EXPECT_EQ(c->Mol->AtomsCount(), 3);
  EXPECT_EQ(c->Mol->Owner, c.get());

  // A template is stored whole and comes back shared.
  auto t = TemplateAtom(templates);
  TMemStream ts;
  t->SubMolCont->Store(ts, t.get());
  ts.Seek(0);
  auto tc = TAtomSubMolContainer::Load(ts, t.get());
  ASSERT_TRUE(tc);
  // The molecule is in the stream as well, but the acid ID behind it leads back to the shared
  // object.
  EXPECT_EQ(tc->Mol, templates.Of(kAla));
  EXPECT_EQ(tc->NB, t->SubMolCont->NB);
}

TEST(AtomSubMolContainer, FullFormOfAMissingTemplateKeepsItsCopy) {
  auto templates = std::make_unique<TTestTemplates>(std::initializer_list<TAcidID>{kAla});
  auto a = TemplateAtom(*templates);
  TMemStream s;
  a->SubMolCont->Store(s, a.get());
  // The container has to go before the templates do, since its destructor still asks Mol whether
  // it is a template. The atom keeps its neighbours, which Load needs below.
  SetAtomSubMolCont(a.get(), nullptr);
  templates.reset();
  s.Seek(0);
  auto c = TAtomSubMolContainer::Load(s, a.get());
  ASSERT_TRUE(c);
  EXPECT_TRUE(s.Valid());
  // The acid ID is read even though no template answers to it, so the chunk is used up completely.
  EXPECT_EQ(s.GetPos(), s.GetSize());
  // The molecule stored with the template steps in, now as a private one with an Owner.
  ASSERT_NE(c->Mol, nullptr);
  EXPECT_EQ(c->Mol->AtomsCount(), 3);
  EXPECT_EQ(c->Mol->Owner, c.get());
  EXPECT_EQ(c->NB[0].N, 1);
  EXPECT_EQ(c->NB[1].N, 3);
}

TEST(AtomSubMolContainer, FullFormKindsAndDamage) {
  TTestTemplates templates({kAla});
  // A private residue loads through the class table as its kind.
  auto a = TemplateAtom(templates);
  a->SubMolCont->MakeUnique();
  TMemStream s;
  a->SubMolCont->Store(s, a.get());
  // The chunk's flags byte: 1 for entries by neighbour and kind 1 shifted into bits 2 to 5, with
  // no template flag because the residue is private.
  EXPECT_EQ(streamtest::Content(s)[4], 0x01 | (1 << 2));
  s.Seek(0);
  auto c = TAtomSubMolContainer::Load(s, a.get());
  ASSERT_TRUE(c);
  auto* r = dynamic_cast<TTestResidue*>(c->Mol);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetAcidID(), kAla);
  EXPECT_EQ(r->GetDefAttachAtomNum(2), 3);

  // Without the class table the same bytes load as a plain sub-molecule.
  SubMolKindClasses[1] = nullptr;
  s.Seek(0);
  auto plain = TAtomSubMolContainer::Load(s, a.get());
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->IsBioSubMol());
  EXPECT_EQ(plain->NB, a->SubMolCont->NB);

  // Slot indexes outside 1..12 are ignored; without flag 1 entries go by slot.
  TMolecule sub;
  sub.AddAtom(u"C");
  TMemStream d;
  d.StartStore(0);
  sub.Store(d, true);
  d.WriteWord(3);
  // Three (slot, atom) pairs: (0, 1), (13, 1) and (2, 1). Only the last names an existing slot, so
  // atom 1 ends up in slot 2 and nowhere else.
  for (uint16_t v : {0, 1, 13, 1, 2, 1}) d.WriteWord(v);
  d.EndStore();
  d.Seek(0);
  auto bySlot = TAtomSubMolContainer::Load(d, a.get());
  ASSERT_TRUE(bySlot);
  for (int32_t i = 0; i < MaxNeighbours; ++i) EXPECT_EQ(bySlot->NB[i].N, i == 1 ? 1 : 0);

  const streamtest::Bytes all = streamtest::Content(s);
  // Every length short of the full data has to fail, either by an exception from the molecule
  // reader or by a nil container; n in the message tells which cut got through.
  for (size_t n = 0; n < all.size(); ++n) {
    auto t = streamtest::StreamOf(streamtest::Bytes(all.begin(), all.begin() + n));
    std::unique_ptr<TAtomSubMolContainer> r2;
    try {
      r2 = TAtomSubMolContainer::Load(*t, a.get());
    } catch (const EZYXException&) {
      continue;
    }
    EXPECT_FALSE(r2) << n;
  }
}

// A sub-molecule whose atoms 1 and 2 are attachment points.
class TTwoPointSubMol : public TAtomSubMolecule {
public:
  // Atom 3 of the molecules built below thus exists but is no place for a bond.
  int32_t GetAttachIndex(int32_t SubAtom) const override {
    return SubAtom == 1 || SubAtom == 2 ? SubAtom : 0;
  }
};

TEST(AtomSubMolContainer, AttachmentsAreCarriedThroughTheMatchOrNothingChanges) {
  auto fresh = [] {
    auto m = std::make_unique<TTwoPointSubMol>();
    for (const char16_t* s : {u"N", u"O", u"C"}) m->AddAtom(s);
    return m;
  };
  // Old atom 1 was matched with new atom 2, old 3 with new 1: both points.
  auto a = AtomWithSubMol();
  auto taken = fresh();
  // Kept because the pointer is moved away in the call; it shows that the very object was taken
  // over, not a copy.
  TAtomSubMolecule* f = taken.get();
  EXPECT_TRUE(CarryAttachmentsThrough(a.get(), std::move(taken), {0, 2, 3, 1}));
  EXPECT_EQ(AtomSubMol(a.get()), f);
  EXPECT_EQ(f->Owner, a->SubMolCont.get());
  // The map sends attachment 1 to 2 for neighbour 5, and 3 to 1 for neighbour 7.
  EXPECT_EQ(SubMolAttachAtom(a.get(), 5), 2);
  EXPECT_EQ(SubMolAttachAtom(a.get(), 7), 1);
  // Old atom 3 matched with new atom 3, no attachment point: the atom keeps what it had; so
  // where the map names no atom for an entry.
  for (const TDynInt32Array& map : {TDynInt32Array{0, 2, 1, 3}, TDynInt32Array{0, 2}}) {
    auto b = AtomWithSubMol();
    const TAtomSubMolecule* before = AtomSubMol(b.get());
    // In both maps the entry of neighbour 5 passes first, from 1 to 2, and that of neighbour 7
    // fails. The old attachments must survive even though part of the new container was already
    // filled.
    EXPECT_FALSE(CarryAttachmentsThrough(b.get(), fresh(), map));
    EXPECT_EQ(AtomSubMol(b.get()), before);
    EXPECT_EQ(SubMolAttachAtom(b.get(), 5), 1);
    EXPECT_EQ(SubMolAttachAtom(b.get(), 7), 3);
  }
}

TEST(MolExtAttrs, EnhancedStereoAndCopies) {
  auto m = MakeMol({u"C", u"C", u"C"}, {});
  EXPECT_FALSE(m->HasEnhStereo());
  EXPECT_EQ(m->GetAtomExtAttrs(1), nullptr);
  m->SetEnhStereo(2, u"abs");
  // The value is stored, but "abs" does not count as a group label, while "&1" below does.
  EXPECT_FALSE(m->HasEnhStereo());
  EXPECT_EQ(m->GetAtomExtAttrValue(2, u"Stereo"), u"abs");
  m->SetEnhStereo(3, u"&1");
  EXPECT_TRUE(m->HasEnhStereo());
  m->SetAtomExtAttrValue(1, u"Note", u"x");

  auto other = MakeMol({u"C", u"C", u"C"}, {});
  other->SetAtomExtAttrValue(1, u"Other", u"y");
  // Merging brings in the records for all of m's atoms, including atom 1, where this molecule
  // already has a record.
  other->CopyExtAttrs(m->ExtAttrs(), true);
  EXPECT_EQ(other->GetAtomExtAttrValue(3, u"Stereo"), u"&1");
  EXPECT_EQ(other->GetAtomExtAttrValue(1, u"Note"), u"x");
  // Without Merge a nil source clears everything.
  other->CopyExtAttrs(nullptr, false);
  EXPECT_EQ(other->ExtAttrs(), nullptr);

  // The record comes from atom 3 and has to be filed under atom 2.
  other->ReplaceAtomExtAttrs(2, m->GetAtomExtAttrs(3));
  EXPECT_EQ(other->GetAtomExtAttrValue(2, u"Stereo"), u"&1");
  // The empty value leaves nothing worth keeping, so packing removes the record and then the
  // collection itself.
  other->SetAtomExtAttrValue(2, u"Stereo", u"");
  other->PackExtAttrs();
  EXPECT_EQ(other->ExtAttrs(), nullptr);
}

TEST(MolSimpleExactEqual, FieldsAndAddData) {
  auto m = MakeMol({u"C", u"O"}, {{1, 2, bcDouble}});
  EXPECT_TRUE(m->SimpleExactEqual(m.get()));
  EXPECT_FALSE(m->SimpleExactEqual(nullptr));
  auto c = TMolecule::MakeCopy(m.get());
  EXPECT_TRUE(m->SimpleExactEqual(c.get()));
  // A mark alone has to make the molecules differ, and taking it back has to make them equal
  // again.
  c->SetAtomMark(2, 4, 1);
  EXPECT_FALSE(m->SimpleExactEqual(c.get()));
  c->SetAtomMark(2, 4, 0);
  c->AtomPtr(0)->AlwaysInvisible = true; // not compared
  EXPECT_TRUE(m->SimpleExactEqual(c.get()));
  c->Monomers()->Insert(new TMolDataMonomer({1}));
  EXPECT_FALSE(m->SimpleExactEqual(c.get()));
  auto d = TMolecule::MakeCopy(m.get());
  d->AddAtom(u"N");
  EXPECT_FALSE(m->SimpleExactEqual(d.get()));
  auto e = TMolecule::MakeCopy(m.get());
  // m is not a sub-molecule, so the container copies it and m stays usable.
  SetAtomSubMolCont(e->AtomPtr(0), new TAtomSubMolContainer(m.get(), false));
  // Even a molecule's own copy is unequal once an atom holds a sub-molecule.
  EXPECT_FALSE(e->SimpleExactEqual(e->MakeSelfCopy().get()));
}
