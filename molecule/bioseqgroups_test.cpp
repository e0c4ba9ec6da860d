/*
 * Checks the standard groups as loaded from the resource: their names, attachment points,
 * structure matching and stored bytes. The tests read the shared set through Groups(), which loads
 * it on first use, after the fixture has started the modules once for the suite. The lazy-load
 * test works on its own pointer and lock, so its deliberate failures leave the shared set alone.
 */
#include "molecule/bioseqgroups.h"

#include <gtest/gtest.h>

#include "core/memstreams.h"
#include "core/zyxstr.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/moleculeproxy.h"
#include "platform/files.h"

namespace {

using bsqtest::MolOf;

class BioSeqGroupsTest : public bsqtest::TResidueModules {
protected:
  // Asks for the load error to be raised: EXPECT_TRUE does not stop the test, so a null here would
  // be dereferenced on the next line.
  TBioMolGroupsTemplates& Groups() {
    TBioMolGroupsTemplates* g = BioGroupsTemplates(true);
    EXPECT_TRUE(g);
    return *g;
  }
};

TEST_F(BioSeqGroupsTest, BuiltInGroups) {
  ASSERT_EQ(Groups().Count(), 22);
  // Spaces and case are both ignored, so " fmoc " finds Fmoc at index 10.
  EXPECT_EQ(Groups().Search(u" fmoc "), 10);
  // Bzl is a further short name of group 3, whose first is Bn. Search compares first names only
  // and misses it, while FindGroupsByShortName goes through them all.
  EXPECT_EQ(Groups().Search(u"Bzl"), -1);
  TDynInt32Array found;
  Groups().FindGroupsByShortName(u"Bzl", found);
  EXPECT_EQ(found, TDynInt32Array{3});
  EXPECT_EQ(Groups().Search(u"Cbz"), 9);
  EXPECT_EQ(Groups().GetTemplateGroupInfo(9)->ShortName(), u"Cbz");
  EXPECT_EQ(Groups().GetTemplateGroupInfo(11)->FullNames,
            (TDynStringArray{u"Trityl", u"Triphenylmethyl"}));
  // Valid indexes run from 0 to 21, so 22 is the first one out of range.
  EXPECT_EQ(Groups().GetTemplateGroupInfo(22), nullptr);
  TMolProxyClass const& p = TMoleculeProxy::Class();
  // Trt is not the first short name of any group in the table below, so this holds only because
  // later short names count too.
  EXPECT_TRUE(p.IsStdBsqGroup(u"Trt"));
  EXPECT_TRUE(p.IsStdBsqGroup(u"spdp"));
  EXPECT_FALSE(p.IsStdBsqGroup(u"Xyz"));
}

TEST_F(BioSeqGroupsTest, TableOfGroups) {
  // Allowed has one list of atomic numbers per attachment point, and Attach the atom number of
  // each point, 0 where there is none. SBAP, for example, takes nitrogen (7) at its atom 6 and
  // sulphur (16) at its atom 8. The order inside a list matters, as whole lists are compared: Bn
  // has {8, 7} but Tr has {7, 8}.
  struct TRow {
    const char16_t* Short;
    bool Linker;
    std::vector<TDynUInt8Array> Allowed;
    std::array<int32_t, 4> Attach;
  } rows[] = {
      {u"Boc", false, {{7}}, {1, 0, 0, 0}},        {u"DAN", false, {{7}}, {1, 0, 0, 0}},
      {u"All", false, {{8}}, {1, 0, 0, 0}},        {u"Bn", false, {{8, 7}}, {7, 0, 0, 0}},
      {u"t-Bu", false, {{8, 7}}, {1, 0, 0, 0}},    {u"Tfa", false, {{7}}, {1, 0, 0, 0}},
      {u"Nps", false, {{7}}, {10, 0, 0, 0}},       {u"Bz", false, {{7}}, {7, 0, 0, 0}},
      {u"Bom", false, {{7}}, {9, 0, 0, 0}},        {u"Cbz", false, {{7}}, {1, 0, 0, 0}},
      {u"Fmoc", false, {{7}}, {1, 0, 0, 0}},       {u"Tr", false, {{7, 8}}, {1, 0, 0, 0}},
      {u"Alloc", false, {{7}}, {1, 0, 0, 0}},      {u"DSG", true, {{7}, {7}}, {6, 4, 0, 0}},
      {u"SBAP", true, {{7}, {16}}, {6, 8, 0, 0}},  {u"SPDP", true, {{7}, {16}}, {4, 3, 0, 0}},
      {u"Fm", false, {{16}}, {1, 0, 0, 0}},        {u"Acm", false, {{16}}, {1, 0, 0, 0}},
      {u"Npys", false, {{16}}, {10, 0, 0, 0}},     {u"Tbdms", false, {{8}}, {1, 0, 0, 0}},
      {u"Dmnb", false, {{8}}, {1, 0, 0, 0}},       {u"Poc", false, {{8}}, {1, 0, 0, 0}},
  };
  for (int32_t i = 0; i < 22; ++i) {
    SCOPED_TRACE(i);
    TTemplateBsqGroupInfo* g = Groups().GetTemplateGroupInfo(i);
    // Stops the test on a missing entry, as the lines below dereference g.
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ShortName(), rows[i].Short);
    EXPECT_EQ(g->IsLinker(), rows[i].Linker);
    EXPECT_EQ(g->AttachesToElems, rows[i].Allowed);
    TBioAtomSubMoleculeTemplate* t = Groups().Template(i);
    EXPECT_EQ(t->FACID, 0u);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(t->FDefAttach[k], rows[i].Attach[k]);
    // Every group bonds through a heavy atom of its own.
    EXPECT_GE(t->SubMolecule->AtomsCount(), t->FDefAttach[0]);
  }
  TTemplateBsqGroupInfo* dsg = Groups().GetTemplateGroupInfo(13);
  EXPECT_EQ(dsg->CountAttaches(), 2);
  EXPECT_TRUE(dsg->IsLinker());
  EXPECT_EQ(Groups().Template(13)->SubMolecule->AtomsCount(), 7);
  EXPECT_EQ(Groups().Template(14)->SubMolecule->AtomsCount(), 8);
  EXPECT_EQ(Groups().Template(15)->SubMolecule->AtomsCount(), 5);
  // AtomPtr counts from 0, so index 2 is atom 3, the second attachment point of SPDP. Element
  // names are padded to two characters, hence the space.
  EXPECT_EQ(Groups().Template(15)->SubMolecule->AtomPtr(2)->Name, u"S ");
}

TEST_F(BioSeqGroupsTest, EqualGroupIsACopyOfTheTemplate) {
  // Atoms 1 to 6 form the ring, closed by 6-1, and atom 7 is the carbon outside it, bonded to atom
  // 4. That carbon is the attachment point expected below.
  auto benzyl = MolOf("C C C C C C C; 1=2 2-3 3=4 4-5 5=6 6-1 4-7");
  std::unique_ptr<TGroupBioSubMolecule> g = Groups().GetEqualGroup(benzyl.get(), u"Bn");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetFullName(), u"Benzyl");
  EXPECT_EQ(g->GetAbbreviation(), u"Bn");
  EXPECT_TRUE(g->GetGrInfo()->IsProtectingGroup());
  // The first argument is the attachment point, counted from 1, and the second the element to be
  // bonded.
  EXPECT_TRUE(g->GetGrInfo()->IsAllowedAttachElement(1, 8));
  EXPECT_TRUE(g->GetGrInfo()->IsAllowedAttachElement(1, 7));
  EXPECT_FALSE(g->GetGrInfo()->IsAllowedAttachElement(1, 16));
  EXPECT_EQ(g->GetDefAttachAtomNum(1), 7);
  // Boc also has seven heavy atoms, so the atom count alone cannot tell them apart; the name is
  // found but the structure differs, which gives null.
  EXPECT_EQ(Groups().GetEqualGroup(benzyl.get(), u"Boc"), nullptr);
  EXPECT_EQ(Groups().GetEqualGroup(nullptr, u"Bn"), nullptr);
}

// A group drawn with its atoms in another order than its template's: the map names, for each
// drawn atom, the copy's atom it was matched with, so that a bond to the drawn carbonyl carbon
// of Boc goes to the template's attachment point (the copy numbers its atoms as the template).
TEST_F(BioSeqGroupsTest, EqualGroupMapsTheDrawnAtomsToTheCopys) {
  // Boc listed methyls first: 1-3 methyls, 4 the quaternary carbon, 5 the ester O, 6 the
  // carbonyl carbon, 7 its O.
  auto boc = MolOf("C C C C O C O; 1-4 2-4 3-4 4-5 5-6 6=7");
  TDynInt32Array map;
  std::unique_ptr<TGroupBioSubMolecule> g = Groups().GetEqualGroup(boc.get(), u"Boc", &map);
  ASSERT_TRUE(g);
  // Seven atoms give eight entries, because the map is indexed by atom numbers from 1 and entry 0
  // is unused.
  ASSERT_EQ(map.size(), 8u);
  EXPECT_EQ(map[6], g->GetDefAttachAtomNum(1));
  for (int32_t i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    // An entry of 0 would make the AtomPtr index below -1, so the test stops here first.
    ASSERT_GE(map[size_t(i)], 1);
    EXPECT_EQ(g->AtomPtr(map[size_t(i)] - 1)->Name, boc->AtomPtr(i - 1)->Name);
  }
  // A methyl is no attachment point.
  EXPECT_EQ(g->GetAttachIndex(map[1]), 0);
}

TEST_F(BioSeqGroupsTest, StoredFormAndFiles) {
  TMemStream s;
  Groups().Store(s);
  const uint8_t* b = s.RawMemory();
  // Two headers are nested: seven signature bytes and a version byte for the group set, then the
  // same for the collection inside it, at offsets 8 and 15.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 7), "BSQGRPS");
  EXPECT_EQ(b[7], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 8), 7), "BSQTMPL");
  EXPECT_EQ(b[15], 1);
  // Three 16-bit numbers, low byte first: 22, the number of groups, then 30 and 10. The first item
  // follows at offset 22.
  EXPECT_EQ((std::vector<uint8_t>(b + 16, b + 22)), (std::vector<uint8_t>{22, 0, 30, 0, 10, 0}));
  EXPECT_EQ(b[22 + 4], 0x01); // the first item: extra information, ID byte 0
  EXPECT_EQ(b[22 + 5], 0);

  std::u16string path = bsqtest::TempPath(u"tbx_bsq_groups.dat");
  ASSERT_TRUE(Groups().SaveToFile(path));
  auto r = TBioMolGroupsTemplates::LoadFromFile(path);
  EXPECT_EQ(r->Count(), 22);
  EXPECT_EQ(r->Search(u"Z"), -1);
  plat::DeleteFileAt(path);

  TMemStream v4;
  WriteTemplateSignature(v4, "BSQGRPS", 4);
  // Writing left the position at the end; without going back, the load would find no signature and
  // fail for another reason than the version.
  v4.Seek(0);
  EXPECT_THROW(TBioMolGroupsTemplates::Load(v4), EVersionFail);
  // Both headers are intact here and only the last three bytes are missing, so the failure has to
  // come from reading the items.
  TFixedMemStream cut(s.RawMemory(), s.GetSize() - 3);
  EXPECT_THROW(TBioMolGroupsTemplates::Load(cut), EZYXException);
}

TEST_F(BioSeqGroupsTest, LazyLoadFailureAndRetry) {
  std::atomic<TBioMolGroupsTemplates*> var{nullptr};
  TZYXCriticalSection cs;
  // The return type is spelled out because a body that only throws would be deduced as void, and
  // nothing is captured so that the lambda converts to the function pointer GetGroupsLocked takes.
  auto bad = []() -> std::unique_ptr<TBioMolGroupsTemplates> { throw ESignatureFail(); };
  GetGroupsLocked(bad, var, &cs, false);
  EXPECT_EQ(var.load(), nullptr);
  EXPECT_THROW(GetGroupsLocked(bad, var, &cs, true), ESignatureFail);
  // The two failures left var null, so this call runs its maker and stores the empty set.
  GetGroupsLocked([] { return std::make_unique<TBioMolGroupsTemplates>(); }, var, &cs, true);
  ASSERT_NE(var.load(), nullptr);
  EXPECT_EQ(var.load()->Count(), 0);
  // GetGroupsLocked releases the new object into the raw pointer, so whoever owns the variable has
  // to delete it.
  delete var.load();
}

} // namespace
