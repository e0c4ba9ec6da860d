/*
 * Checks the user residue file by writing real files to a temporary folder and loading them back.
 * The fixture points PrivateDirHook at that folder and rebuilds the process-wide state before each
 * test. FileBytes builds a file image in memory, WriteFile puts it on disk, and the tests then
 * read it either directly through LoadBoth or through the shared UserAcidsTemplates. Residues once
 * loaded there stay for the rest of the test, so a file must be written before the first
 * successful call.
 */
#include "molecule/userbioseq.h"

#include <gtest/gtest.h>

#include "core/bufstreams.h"
#include "core/memstreams.h"
#include "core/zyxwinutils.h"
#include "core/zyxstr.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/moleculeproxy.h"
#include "platform/files.h"

namespace {

using bsqtest::MolOf;

constexpr TAcidID kUserID = 70000;

// A function-local static, because the hook is a plain function pointer and its lambda can capture
// nothing from the fixture.
std::u16string& TestDir() {
  static std::u16string d;
  return d;
}

class UserBioSeq : public bsqtest::TResidueModules {
protected:
  void SetUp() override {
    TestDir() = bsqtest::TempPath(u"tbx_userbioseq");
    plat::DeleteFileAt(TestDir() + plat::PathDelim + u"userbioseq.dat");
    plat::RemoveDir(TestDir());
    ForceDirs(TestDir());
    PrivateDirHook = [] { return TestDir(); };
    // A fresh singleton for every test.
    DoneUserBioSeq();
    InitUserBioSeq();
  }
  void TearDown() override {
    // The file name is built through the hook, so the hook may be cleared only after the file is
    // deleted.
    plat::DeleteFileAt(UserBioSeqFileName());
    plat::RemoveDir(TestDir());
    PrivateDirHook = nullptr;
  }

  // The user file written by the template classes' own writers.
  static std::string FileBytes(bool WithAcids, bool WithGroups, uint8_t Version = 1) {
    // Both parts are written whatever the arguments say; these set only the presence flag of each
    // chunk. A part marked absent therefore still has bytes that the loader must pass over.
    TMemStream s;
    WriteTemplateSignature(s, UserBioSeqFileSignature, Version);
    s.StartStore(0);
    s.StartStore(WithAcids ? 1 : 0);
    TBsqMolUserAcidsTemplates acids(10, 10);
    auto t = std::make_unique<TBioAtomSubMoleculeUserTemplate>();
    auto base = TBioAtomSubMoleculeTemplate::Create(kUserID, MolOf("N C C O; 1-2 2-3 3=4").get());
    t->CopyFrom(base.get());
    t->FDefAttach[0] = 1;
    // The array counts from 0 and GetDefAttachAtomNum from 1, so this entry is read back as
    // attachment 2, atom 3.
    t->FDefAttach[1] = 3;
    t->ExtInfo = std::make_unique<TUserBioTemplateInfo>(u"My residue", u"Myr");
    acids.Insert(t.release());
    acids.Store(s);
    s.EndStore();
    s.StartStore(WithGroups ? 1 : 0);
    TBioMolGroupsTemplates groups;
    auto g = std::make_unique<TBioGroupSubMoleculeTemplate>();
    auto gbase = TBioAtomSubMoleculeTemplate::Create(0, MolOf("C O; 1=2").get());
    g->CopyFrom(gbase.get());
    g->FDefAttach[0] = 1;
    auto info = std::make_unique<TTemplateBsqGroupInfo>();
    info->ShortNames = {u"Fo"};
    info->AttachesToElems = {{7}};
    g->ExtInfo = std::move(info);
    groups.TemplatesColl()->Insert(static_cast<TObject*>(g.release()));
    groups.Store(s);
    s.EndStore();
    s.EndStore();
    return std::string(reinterpret_cast<const char*>(s.RawMemory()), static_cast<size_t>(s.GetSize()));
  }
  static void WriteFile(const std::string& Bytes) {
    TBufStream f(UserBioSeqFileName(), 1, 4096);
    // A fatal assertion ends only this helper, not the calling test.
    ASSERT_TRUE(f.Valid());
    f.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    f.Flush();
  }
  struct TLoaded {
    std::unique_ptr<TBioSeqMolTemplates> Acids;
    std::unique_ptr<TBioMolGroupsTemplates> Groups;
  };
  // Both variables start null, so both parts are wanted.
  static TLoaded LoadBoth(bool RaiseE) {
    TLoaded r;
    LoadUserBioSeqFile(&r.Acids, LoadTemplatesOfClass<TBsqMolUserAcidsTemplates>, &r.Groups, RaiseE,
                       LoadGroupsOfClass<TBioMolGroupsTemplates>);
    return r;
  }
};

TEST_F(UserBioSeq, NoFileMeansNoUserResidues) {
  EXPECT_EQ(UserBioSeqFileName(), TestDir() + plat::PathDelim + u"userbioseq.dat");
  EXPECT_EQ(UserAcidsTemplates(), nullptr);
  EXPECT_EQ(TMoleculeProxy::Class().GetBsqUserAcidsTemplates(), nullptr);
  // A missing file is no error even with RaiseE on.
  TLoaded r = LoadBoth(true);
  EXPECT_EQ(r.Acids, nullptr);
  EXPECT_EQ(r.Groups, nullptr);
}

TEST_F(UserBioSeq, ResiduesAndGroupsFromTheFile) {
  WriteFile(FileBytes(true, true));
  TBsqMolUserAcidsTemplates* u = UserAcidsTemplates();
  ASSERT_TRUE(u);
  // The second call must return the same object, not a reloaded one.
  EXPECT_EQ(UserAcidsTemplates(), u);
  EXPECT_EQ(u->Count(), 1); // user IDs have no D form
  EXPECT_EQ(u->FindIDByAbbrev(u"Myr"), kUserID);
  EXPECT_EQ(u->FindIDByAbbrev(u"myr"), 0u);
  EXPECT_EQ(u->FindIDByAbbrev(u"Myr "), 0u);
  EXPECT_EQ(TMoleculeProxy::Class().GetBsqUserAcidsTemplates(), u);
  TTemplateBioSubMolecule* m = u->GetMolecule(kUserID);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetDefAttachAtomNum(2), 3);
  EXPECT_EQ(ResidueTemplateHook(kUserID), m);
  // A private copy of a user residue keeps its names.
  TMolecule host;
  TAtom* a = host.AddAtom(u"R");
  SetAtomSubMolCont(a, new TAtomSubMolContainer(m, false));
  MakeAtomSubMolUnique(a);
  auto* copy = dynamic_cast<TNonTemplateUserBioSubMolecule*>(AtomSubMol(a));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetFullName(), u"My residue");
  EXPECT_EQ(copy->GetAbbreviation(), u"Myr");

  TLoaded r = LoadBoth(true);
  ASSERT_TRUE(r.Acids);
  ASSERT_TRUE(r.Groups);
  // Found although the file holds "Fo": the group search ignores case, unlike FindIDByAbbrev
  // above.
  EXPECT_EQ(r.Groups->Search(u"fo"), 0);
}

TEST_F(UserBioSeq, PartsReadOnlyWhenPresentAndWanted) {
  WriteFile(FileBytes(false, true));
  TLoaded r = LoadBoth(false);
  EXPECT_EQ(r.Acids, nullptr);
  ASSERT_TRUE(r.Groups);
  EXPECT_EQ(r.Groups->Count(), 1);
  // The residue bytes are in the file, but their flag is clear.
  EXPECT_EQ(UserAcidsTemplates(), nullptr);
  // Residues already there and no groups asked for: nothing is read.
  WriteFile(FileBytes(true, true));
  // An empty collection is still a non-null variable, so the residues are not wanted and the
  // loader returns before it opens the file.
  auto kept = std::make_unique<TBioSeqMolTemplates>(10, 10);
  TBioSeqMolTemplates* before = kept.get();
  LoadUserBioSeqFile(&kept, LoadTemplatesOfClass<TBsqMolUserAcidsTemplates>, nullptr, true, nullptr);
  EXPECT_EQ(kept.get(), before);
  EXPECT_EQ(kept->Count(), 0);
}

TEST_F(UserBioSeq, BadFilesGiveNil) {
  // Version 2 does not match the expected 1, so the signature check throws; only RaiseE lets that
  // reach the caller.
  WriteFile(FileBytes(true, true, 2));
  EXPECT_EQ(UserAcidsTemplates(), nullptr);
  EXPECT_EQ(LoadBoth(false).Acids, nullptr);
  EXPECT_THROW(LoadBoth(true), EVersionFail);

  std::string whole = FileBytes(true, true);
  // The first cut falls inside the 21 characters of the signature; the last one takes just two
  // bytes off the end, and even that must cost the residues.
  for (size_t cut : {size_t(10), size_t(25), whole.size() / 2, whole.size() - 2}) {
    SCOPED_TRACE(cut);
    WriteFile(whole.substr(0, cut));
    // A failed load leaves the shared pointer null, so each pass reads the newly cut file without
    // a new InitUserBioSeq.
    EXPECT_EQ(UserAcidsTemplates(), nullptr);
    TLoaded r;
    EXPECT_NO_THROW(r = LoadBoth(false));
    EXPECT_EQ(r.Acids, nullptr);
  }
  WriteFile(whole);
  EXPECT_NE(UserAcidsTemplates(), nullptr); // tried again, now readable
}

} // namespace
