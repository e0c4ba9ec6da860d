/*
 * Checks the collection of residue templates from loading to use: the built-in resource, the
 * binary format, matching a drawn residue against a template, and the locked first load. Most
 * tests go through a fixture whose accessor returns the one process-wide collection, so a test
 * that alters a shared template must put it back. Others build small collections of their own,
 * store them to memory or a file and load them again. Atom numbers and attachment indices are
 * 1-based throughout, with 0 meaning unassigned, while array slots and atom pointers are 0-based.
 */
#include "molecule/bioseqtemplates.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/memstreams.h"
#include "core/workbudget.h"
#include "core/workbudget_testutil.h"
#include "core/zyxstr.h"
#include "molecule/bioseq_testutil.h"
#include "molecule/mol_data_testutil.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molsrch_opt.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/testsupport/scopedset.h"
#include "resources/molecule_ids.h"

namespace {

using bsqtest::MolOf;

class BioSeqTemplatesTest : public bsqtest::TResidueModules {
protected:
  // Uses EXPECT and not ASSERT because a fatal assertion needs a function returning void; the
  // loader's error text is added to the failure message, converted character by character.
  TBioSeqMolTemplates& Templates() {
    TBioSeqMolTemplates* t = BioSeqTemplates();
    EXPECT_TRUE(t) << std::string(BioSeqTemplatesError().begin(), BioSeqTemplatesError().end());
    return *t;
  }
  static std::array<int32_t, 4> AttachesOf(const TBioAtomSubMoleculeTemplate* T) {
    return {T->FDefAttach[0], T->FDefAttach[1], T->FDefAttach[2], T->FDefAttach[3]};
  }
};

TEST_F(BioSeqTemplatesTest, BuiltInResourceGivesLAndDForms) {
  TDynUInt32Array ids;
  Templates().GetAcidIDs(ids);
  // The 72 IDs are 39 stored templates at indices 0 to 38 plus 33 D forms at 39 to 71. Six stored
  // residues therefore have no D form, glycine among them.
  ASSERT_EQ(ids.size(), 72u);
  EXPECT_EQ(ids[0], 101u);
  EXPECT_EQ(ids[1], 102u);
  EXPECT_EQ(ids[38], 163u);                 // the last stored one, Xle
  EXPECT_EQ(ids[39], DAcidID(101));         // then the D forms in stored order
  EXPECT_EQ(ids[71], DAcidID(18));          // D-selenocysteine closes the list
  TBioAtomSubMoleculeTemplate* dAla = Templates().FindTemplate(51);
  ASSERT_TRUE(dAla);
  // The same attachments as L-alanine, ID 9: atom 1 is the N end, atom 5 the C end, and the last
  // two slots are unassigned.
  EXPECT_EQ(AttachesOf(dAla), (std::array<int32_t, 4>{1, 5, 0, 0}));
  // A lower-case one-letter name finds the D form.
  EXPECT_EQ(Templates().FindTemplateByName(u"a"), dAla);
  ASSERT_TRUE(Templates().FindTemplate(13));
  EXPECT_EQ(Templates().FindTemplate(13)->SubMolecule->AtomsCount(), 4);
  EXPECT_EQ(Templates().FindTemplateByName(u"Gly"), Templates().FindTemplate(13));
  // An ID that no template has gives null from both lookups; neither raises.
  EXPECT_EQ(Templates().FindTemplate(55), nullptr);
  EXPECT_EQ(Templates().GetMolecule(55), nullptr);
  EXPECT_EQ(Templates().GetMolecule(13)->GetAcidID(), 13u);
  EXPECT_EQ(Templates().GetMolecule(13)->SearchOptions(), TemplateSearchOptions());
  EXPECT_FALSE(SearchOptUseSepHWhenSearch(TemplateSearchOptions()));
  EXPECT_TRUE(SearchOptConsiderThinStereoEndOnly(TemplateSearchOptions()));
  EXPECT_EQ(Templates().FindTemplate(14)->GetTemplateLetter(false), u"H");
}

TEST_F(BioSeqTemplatesTest, StoredTemplatesMatchTheTable) {
  // Rows stand in stored order, not in ID order, because the loop below pairs row i with template
  // i: 113 comes before 112, and 18 after 21.
  struct TRow {
    TAcidID ID;
    int32_t Atoms;
    std::array<int32_t, 4> Attach;
    int32_t Tautomers;
  } rows[] = {
      {101, 10, {1, 9, 7, 0}, 0},  {102, 6, {1, 5, 0, 0}, 0},   {103, 12, {1, 11, 0, 0}, 0},
      {104, 11, {1, 10, 8, 0}, 0}, {105, 12, {1, 11, 9, 0}, 0}, {106, 6, {1, 3, 0, 0}, 0},
      {107, 5, {5, 1, 0, 0}, 0},   {108, 11, {1, 2, 0, 0}, 0},  {109, 11, {11, 1, 9, 0}, 0},
      {110, 9, {9, 1, 8, 0}, 0},   {111, 7, {5, 6, 1, 0}, 0},   {113, 13, {1, 12, 10, 8}, 0},
      {112, 6, {1, 5, 4, 0}, 0},   {114, 17, {4, 1, 0, 0}, 1},  {1, 9, {1, 4, 0, 0}, 0},
      {2, 14, {1, 4, 0, 0}, 0},    {3, 9, {1, 4, 9, 0}, 0},     {4, 11, {5, 8, 0, 0}, 1},
      {5, 7, {1, 4, 6, 0}, 0},     {6, 12, {1, 4, 12, 0}, 0},   {7, 8, {1, 4, 0, 0}, 0},
      {8, 7, {1, 4, 0, 0}, 0},     {9, 5, {1, 5, 0, 0}, 0},     {10, 6, {1, 4, 6, 0}, 0},
      {11, 8, {1, 4, 8, 0}, 0},    {12, 11, {1, 4, 0, 0}, 0},   {13, 4, {1, 4, 0, 0}, 0},
      {14, 10, {1, 4, 0, 0}, 1},   {15, 9, {1, 4, 9, 0}, 0},    {16, 8, {1, 4, 0, 0}, 0},
      {17, 6, {1, 4, 6, 0}, 0},    {19, 7, {1, 4, 0, 0}, 0},    {20, 8, {1, 4, 0, 0}, 0},
      {21, 8, {1, 4, 0, 0}, 0},    {18, 6, {1, 4, 6, 0}, 0},    {161, 4, {1, 4, 0, 0}, 0},
      {162, 8, {1, 4, 0, 0}, 0},   {164, 9, {1, 4, 0, 0}, 0},   {163, 8, {1, 4, 0, 0}, 0},
  };
  // At least 39 and not exactly, since the D forms follow the stored templates. It is fatal
  // because the loop reads At(0) to At(38) without further checks.
  ASSERT_GE(Templates().Count(), 39);
  for (int32_t i = 0; i < 39; ++i) {
    const TRow& r = rows[i];
    SCOPED_TRACE(r.ID);
    TBioAtomSubMoleculeTemplate* t = Templates().At(i);
    EXPECT_EQ(t->FACID, r.ID);
    EXPECT_EQ(t->SubMolecule->AtomsCount(), r.Atoms);
    EXPECT_EQ(AttachesOf(t), r.Attach);
    EXPECT_EQ(TColl::GetCount(t->SubMolecule->TautomersOrNil()), r.Tautomers);
    EXPECT_EQ(t->ExtInfo, nullptr);
    TTemplateBioSubMolecule* m = t->SubMolecule.get();
    // The first attachment is the nitrogen and the second the carbon, wherever they stand in the
    // atom list: in 107 the slots are {5, 1}, so N is atom 5 and C atom 1. One-letter element
    // names are padded to two characters.
    EXPECT_EQ(m->AtomPtr(r.Attach[0] - 1)->Name, u"N ");
    EXPECT_EQ(m->AtomPtr(r.Attach[1] - 1)->Name, u"C ");
    for (int32_t k = 2; k < 4; ++k)
      if (r.Attach[k] > 0) {
        std::u16string n = m->AtomPtr(r.Attach[k] - 1)->Name;
        EXPECT_TRUE(n == u"N " || n == u"O " || n == u"S " || n == u"SE") << k;
      }
    // Chain-form codes only: single, double and their wedges.
    for (int32_t a = 0; a < m->AtomsCount(); ++a)
      for (const TNeighbour& e : m->AtomPtr(a)->NB)
        if (e.N > 0) {
          // Only the last decimal digit gives the bond order here, 5 for single and 6 for double;
          // the higher digits carry the wedge, so they are left out of the check.
          EXPECT_TRUE(e.Conn % 10 == 5 || e.Conn % 10 == 6) << e.Conn;
        }
    // The D form carries the L form's attachments.
    if (TAcidID d = DAcidID(r.ID)) {
      // DAcidID gives 0 for a residue without a D form, which skips this check for it.
      EXPECT_EQ(AttachesOf(Templates().FindTemplate(d)), r.Attach);
    }
  }
  // Two shifts by one: Att is a 1-based attachment index into a 0-based array, and the value found
  // there is a 1-based atom number.
  auto nameOf = [&](TAcidID Id, int32_t Att) {
    TBioAtomSubMoleculeTemplate* t = Templates().FindTemplate(Id);
    return t->SubMolecule->AtomPtr(t->FDefAttach[Att - 1] - 1)->Name;
  };
  EXPECT_EQ(nameOf(17, 3), u"S ");
  EXPECT_EQ(nameOf(18, 3), u"SE");
  EXPECT_EQ(nameOf(15, 3), u"N ");
  EXPECT_EQ(nameOf(6, 3), u"O ");
  EXPECT_EQ(nameOf(110, 3), u"O ");
}

TEST_F(BioSeqTemplatesTest, WideIDsAndDamagedAttachments) {
  // 300 does not fit in one byte, which forces the wide form of the stored ID.
  auto t = TBioAtomSubMoleculeTemplate::Create(300, MolOf("N C; 1-2").get());
  t->FDefAttach[0] = 1;
  t->FDefAttach[1] = 2;
  TMemStream s;
  t->Store(s);
  const uint8_t* b = s.RawMemory();
  EXPECT_EQ(b[4], 0x02); // flags: wide ID
  EXPECT_EQ(b[5], 0);    // ID byte
  TBytes tail;
  // Five 32-bit values close the record, 20 bytes in all: the four attachments and then the full
  // ID, which the zero ID byte near the start could not hold.
  tail.I32(1).I32(2).I32(0).I32(0).I32(300);
  ASSERT_GE(s.GetSize(), 20);
  EXPECT_EQ(std::vector<uint8_t>(b + s.GetSize() - 20, b + s.GetSize()), tail.B);
  // Attachment 3 names an atom the molecule lacks.
  std::vector<uint8_t> bytes(b, b + s.GetSize());
  // Counted from the end, the ID takes the last 4 bytes, attachment 4 starts at 8 and attachment 3
  // at 12. Setting its low byte turns 0 into 9, in a molecule of two atoms.
  bytes[bytes.size() - 12] = 9;
  TFixedMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
  TBioAtomSubMoleculeTemplate r;
  r.LoadItem(in);
  // A bad attachment number does not spoil the load: the stream stays valid, the slot becomes 0
  // and the other attachments are kept, so the last assigned index is 2.
  EXPECT_TRUE(in.Valid());
  EXPECT_EQ(r.FACID, 300u);
  EXPECT_EQ(r.FDefAttach[2], 0);
  // The molecule points back at the template that holds it, and takes its acid ID and attachments
  // from there.
  EXPECT_EQ(r.SubMolecule->Template, &r);
  EXPECT_EQ(r.SubMolecule->GetAcidID(), 300u);
  EXPECT_EQ(r.SubMolecule->GetLastDefAttachIndex(), 2);
  EXPECT_THROW(TBioAtomSubMoleculeTemplate::Create(1, nullptr), EFail);
}

TEST_F(BioSeqTemplatesTest, Signatures) {
  // The stream ends right after the letters, with no version behind them, and this counts as a bad
  // signature, not as a bad version.
  TMemStream seven;
  seven.WriteTextExactA("BSQTMPL");
  seven.Seek(0);
  EXPECT_THROW(TBioSeqMolTemplates::Load(seven), ESignatureFail);
  TMemStream v2;
  // The name matches and only the version differs, so the other exception is expected.
  WriteTemplateSignature(v2, "BSQTMPL", 2);
  v2.WriteInt32(0);
  v2.Seek(0);
  EXPECT_THROW(TBioSeqMolTemplates::Load(v2), EVersionFail);
  TMemStream other;
  WriteTemplateSignature(other, "BSQTMPX", 1);
  other.Seek(0);
  // The checking function itself reports a foreign name by a return code; raising is left to Load.
  EXPECT_EQ(CheckTemplateSignature(other, "BSQTMPL", 1), 2);
  // Both derive from EFail.
  EXPECT_THROW(throw EVersionFail(), EFail);
}

TEST_F(BioSeqTemplatesTest, TruncatedCollectionRaises) {
  TBioSeqMolTemplates c(10, 10);
  auto t = TBioAtomSubMoleculeTemplate::Create(9, MolOf("N C C O C; 1-2 2-3 3=4 2-5").get());
  // The collection takes over the template, hence the release.
  c.Insert(t.release());
  TMemStream s;
  c.Store(s);
  // One cut near the start, one in the middle and one a single byte short. Which exception comes
  // depends on where the data ends, so only the common base is asked for.
  for (int64_t cut : {int64_t(10), s.GetSize() / 2, s.GetSize() - 1}) {
    SCOPED_TRACE(cut);
    TFixedMemStream in(s.RawMemory(), cut);
    EXPECT_THROW(TBioSeqMolTemplates::Load(in), EZYXException); // EColl or EFail
  }
  TFixedMemStream whole(s.RawMemory(), s.GetSize());
  auto r = TBioSeqMolTemplates::Load(whole);
  // One template went in and two come out: the D form is made on loading.
  EXPECT_EQ(r->Count(), 2); // alanine and its D form
  EXPECT_EQ(r->At(1)->FACID, DAcidID(9));
}

TEST_F(BioSeqTemplatesTest, FilesRoundTrip) {
  std::u16string dir = bsqtest::TempPath(u"tbx_bsq_files");
  // Nothing creates this directory, so the file cannot be opened. Loading raises, whereas storing
  // to a path that does not exist, further down, returns false.
  EXPECT_THROW(TBioSeqMolTemplates::LoadFromFile(dir + plat::PathDelim + u"none.dat"), EFail);
  TBioSeqMolTemplates c(10, 10);
  c.Insert(TBioAtomSubMoleculeTemplate::Create(13, MolOf("N C O C; 1-2 3=4 2-4").get()).release());
  std::u16string path = bsqtest::TempPath(u"tbx_bsq_templates.dat");
  ASSERT_TRUE(c.StoreToFile(path));
  auto r = TBioSeqMolTemplates::LoadFromFile(path);
  EXPECT_EQ(r->Count(), 1); // glycine has no D form
  EXPECT_EQ(r->At(0)->SubMolecule->AtomsCount(), 4);
  EXPECT_FALSE(c.StoreToFile(dir + plat::PathDelim + u"missing" + plat::PathDelim + u"x.dat"));
  plat::DeleteFileAt(path);
}

TEST_F(BioSeqTemplatesTest, ComparingResiduesWithTemplates) {
  TBioSeqMolTemplates& all = Templates();
  TTemplateBioSubMolecule* gly = all.GetMolecule(13);
  auto same = TNonTemplateBioSubMolecule::MakeCopy(gly);
  EXPECT_EQ(all.GetEqualTemplateMolecule(13, same.get(), 0, nullptr), gly);
  EXPECT_EQ(all.GetEqualTemplateMolecule(9, same.get(), 0, nullptr), nullptr);
  // A free acid: one atom more at the carbonyl.
  auto acid = TNonTemplateBioSubMolecule::MakeCopy(gly);
  // Glycine has four atoms and its carbonyl carbon is number 4, so the new oxygen is number 5,
  // joined by a bond of code 5, a single bond.
  acid->AddAtom(u"O");
  acid->SetBond(4, 5, 5, true);
  EXPECT_EQ(all.GetEqualTemplateMolecule(13, acid.get(), fetoAllowCheckTauts, nullptr), nullptr);
  // Histidine drawn as its other tautomer.
  TTemplateBioSubMolecule* his = all.GetMolecule(14);
  auto* taut = static_cast<TMolecule*>(his->TautomersOrNil()->At(0));
  // The copy is made from the stored tautomer, not from the main form. Without the tautomer option
  // it does not match; with it, the result is still the main template molecule and not the
  // tautomer.
  auto other = TNonTemplateBioSubMolecule::MakeCopy(taut);
  EXPECT_EQ(all.GetEqualTemplateMolecule(14, other.get(), 0, nullptr), nullptr);
  EXPECT_EQ(all.GetEqualTemplateMolecule(14, other.get(), fetoAllowCheckTauts, nullptr), his);
  // Attachment points: the same structure with attachment 1 moved.
  auto moved = TNonTemplateBioSubMolecule::MakeCopy(gly);
  EXPECT_EQ(all.GetEqualTemplateMolecule(13, moved.get(), fetoCompareAttachPoints, nullptr), gly);
  // Attachment 1 goes from atom 1 to atom 2 while atoms and bonds stay the same, so only a
  // comparison that was asked to look at attachments tells the two apart.
  moved->SetDefAttachAtomNum(1, 2);
  EXPECT_EQ(all.GetEqualTemplateMolecule(13, moved.get(), fetoCompareAttachPoints, nullptr),
            nullptr);
  EXPECT_EQ(all.GetEqualTemplateMolecule(13, moved.get(), 0, nullptr), gly);
  // Without an equality nothing matches.
  plat::test::TScopedSet noEquality(MolEqualHook, nullptr);
  EXPECT_EQ(all.GetEqualTemplateMolecule(13, same.get(), 0, nullptr), nullptr);
}

// A residue takes a template's configuration only where it states the same: alanine drawn
// without its wedge is no L- and no D-alanine, drawn with the D wedge it is D-alanine, which
// states another configuration than the L template.
TEST_F(BioSeqTemplatesTest, ATemplateIsTheResiduesOnlyWhereBothStateTheSameConfiguration) {
  TBioSeqMolTemplates& all = Templates();
  constexpr TAcidID kAla = 9, kDAla = 51;
  TTemplateBioSubMolecule* ala = all.GetMolecule(kAla);
  ASSERT_TRUE(ala && all.GetMolecule(kDAla));
  auto drawn = TNonTemplateBioSubMolecule::MakeCopy(ala);
  auto open = TNonTemplateBioSubMolecule::MakeCopy(ala);
  // Each bond is listed at both of its atoms, so the wedge is removed from both entries, leaving
  // the plain bond order.
  for (TAtom* a : *open)
    for (TNeighbour& e : a->NB)
      if (e.N > 0) e.Conn = BondOrderCode(e.Conn);
  auto mirrored = TNonTemplateBioSubMolecule::MakeCopy(ala);
  mirrored->InvertStereoPairs();
  struct TRow {
    const char* Case;
    TMolecule* Residue;
    TAcidID Takes; // 0: neither template
    TStatedStereo AgainstL;
  } rows[] = {
      {"drawn as the template", drawn.get(), kAla, TStatedStereo::Alike},
      {"drawn without a wedge", open.get(), 0, TStatedStereo::OneSided},
      {"drawn with the D wedge", mirrored.get(), kDAla, TStatedStereo::Differ},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Case);
    // Allowing tautomers must not loosen the rule on configuration, so both option values expect
    // the same answers.
    for (TFindEqualTemplateOptions o : {TFindEqualTemplateOptions(0), TFindEqualTemplateOptions(fetoAllowCheckTauts)}) {
      EXPECT_EQ(all.GetEqualTemplateMolecule(kAla, r.Residue, o, nullptr) != nullptr,
                r.Takes == kAla);
      EXPECT_EQ(all.GetEqualTemplateMolecule(kDAla, r.Residue, o, nullptr) != nullptr,
                r.Takes == kDAla);
    }
    TStatedStereo stated = TStatedStereo::Alike;
    // True for all three rows, since they differ only in wedges. The configuration is reported
    // separately through the second argument, and that is what decides between the templates
    // above.
    EXPECT_TRUE(all.FindTemplate(kAla)->EqualsWithoutStereo(r.Residue, stated, TCallBudget()));
    EXPECT_EQ(stated, r.AgainstL);
  }
  // Glycine has no centre: every drawing of it is the template; it is no alanine.
  auto gly = TNonTemplateBioSubMolecule::MakeCopy(all.GetMolecule(13));
  EXPECT_TRUE(all.GetEqualTemplateMolecule(13, gly.get(), 0, nullptr));
  TStatedStereo stated = TStatedStereo::Alike;
  // Here the structures themselves differ, four atoms against five, so the answer is false
  // whatever the configuration.
  EXPECT_FALSE(all.FindTemplate(kAla)->EqualsWithoutStereo(gly.get(), stated, TCallBudget()));
}

// What a residue and its template state is paid from the budget given: the comparison of the two
// (what the molecule's equality spends, measured apart) and a stereo check of each pair matched
// (four times the atoms of both), the centres of both known beforehand so that none is sought
// on the way. One step short it is no template, the budget ended.
TEST_F(BioSeqTemplatesTest, WhatAResidueAndItsTemplateStateIsPaidPerPair) {
  TBioSeqMolTemplates& all = Templates();
  constexpr TAcidID kAla = 9;
  TTemplateBioSubMolecule* ala = all.GetMolecule(kAla);
  ASSERT_TRUE(ala);
  auto drawn = TNonTemplateBioSubMolecule::MakeCopy(ala);
  auto open = TNonTemplateBioSubMolecule::MakeCopy(ala);
  for (TAtom* a : *open)
    for (TNeighbour& e : a->NB)
      if (e.N > 0) e.Conn = BondOrderCode(e.Conn);
  FillChiralAtoms(ala, TCallBudget());
  // The comparison as the templates make it, what it spent kept.
  static int64_t compared = 0;
  plat::test::TScopedSet measured(MolEqualHook, [](TMolecule* A, TMolecule* B, TWorkBudget& W) {
    // The budget may already have been charged, so only the difference over this call is kept.
    const int64_t before = W.Used();
    const bool r = A->Equal(B, false, W);
    compared = W.Used() - before;
    return r;
  });
  const struct {
    const char* Case;
    TMolecule* Residue;
    TStatedStereo Stated;
  } rows[] = {{"drawn as the template", drawn.get(), TStatedStereo::Alike},
              {"drawn without a wedge", open.get(), TStatedStereo::OneSided}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    FillChiralAtoms(r.Residue, TCallBudget());
    const int64_t atoms = ala->AtomsCount();
    ASSERT_EQ(r.Residue->AtomsCount(), atoms);
    // One check for each matched pair of atoms, each priced by the atoms of both molecules. For
    // alanine with 5 atoms that is 5 pairs at 4 * (5 + 5) = 40 steps, 200 in all.
    const int64_t stereo = atoms * WorkSteps::PerStereoCheckAtom * (atoms + atoms);
    TStatedStereo stated = TStatedStereo::Differ;
    TWorkBudget enough;
    // Cleared for each row, so that a value above zero proves the hook ran in this row and not
    // just in the one before.
    compared = 0;
    EXPECT_TRUE(all.FindTemplate(kAla)->EqualsWithoutStereo(r.Residue, stated, enough));
    EXPECT_EQ(stated, r.Stated);
    EXPECT_GT(compared, 0);
    const int64_t price = compared + stereo;
    EXPECT_EQ(enough.Used(), price);
    // The same comparison that succeeded above must now fail for want of a single step, which
    // shows that a spent budget is answered with false and not with a guess.
    TWorkBudget tight(price - 1);
    EXPECT_FALSE(all.FindTemplate(kAla)->EqualsWithoutStereo(r.Residue, stated, tight));
    EXPECT_TRUE(tight.Spent());
  }
  // The shared template as it was: its centres sought where asked.
  ala->FChiralAtoms.clear();
}

TEST_F(BioSeqTemplatesTest, RegularizeDefAttaches) {
  // From is the 1-based slot where closing the gaps begins; earlier slots stay as they are. {3, 0,
  // 5, 7} from 2 keeps the 3 and moves 5 and 7 down by one. {0, 2, 0, 3} from 3 moves only the 3,
  // and the gap in slot 1 remains.
  struct TCase {
    std::array<int32_t, 4> In;
    int32_t From;
    std::array<int32_t, 4> Out;
  } cases[] = {
      {{0, 0, 0, 4}, 1, {4, 0, 0, 0}},
      {{3, 0, 5, 7}, 2, {3, 5, 7, 0}},
      {{0, 2, 0, 3}, 3, {0, 2, 3, 0}},
      {{1, 2, 3, 4}, 1, {1, 2, 3, 4}},
  };
  for (const TCase& c : cases) {
    TBioAtomSubMoleculeTemplate t;
    for (int32_t i = 0; i < 4; ++i) t.FDefAttach[i] = c.In[i];
    t.RegularizeDefAttaches(c.From);
    EXPECT_EQ(AttachesOf(&t), c.Out);
  }
  TBioAtomSubMoleculeTemplate t;
  t.FDefAttach[2] = 5;
  // The last index is a position and not a count: a lone value in slot 3 gives 3 here and 1 below.
  EXPECT_EQ(t.GetLastDefAttachIndex(), 3);
  EXPECT_EQ(t.CountAssignedDefAttaches(), 1);
  // An index beyond the four slots reads as unassigned.
  EXPECT_EQ(t.GetDefAttachAtomNum(5), 0);
}

TEST_F(BioSeqTemplatesTest, SequencesShareTheTemplates) {
  TMolecule m;
  // Each residue becomes one atom, in the order of the list, so atom 0 carries ID 9, atom 1 ID 13
  // and atom 2 ID 51.
  TMolDataSpecialBond* bsq = m.CreateBioSequence({9, 13, 51}, false);
  ASSERT_TRUE(bsq);
  EXPECT_EQ(AtomSubMol(m.AtomPtr(0)), Templates().GetMolecule(9));
  EXPECT_EQ(AtomSubMol(m.AtomPtr(2)), Templates().GetMolecule(51));
  TMemStream s;
  m.StoreWithAddData(s);
  s.Seek(0);
  auto r = TMolecule::Load(s);
  ASSERT_TRUE(s.Valid());
  // After a store and a load the atom refers to the shared template again, by address, and not to
  // a copy read from the stream.
  EXPECT_EQ(AtomSubMol(r->AtomPtr(1)), Templates().GetMolecule(13));
  // A private copy leaves the shared template alone.
  MakeAtomSubMolUnique(r->AtomPtr(0));
  auto* copy = dynamic_cast<TNonTemplateBioSubMolecule*>(AtomSubMol(r->AtomPtr(0)));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetAcidID(), 9u);
  EXPECT_EQ(copy->GetDefAttachAtomNum(2), 5);
  EXPECT_EQ(Templates().GetMolecule(9)->AtomsCount(), 5);
}

TEST_F(BioSeqTemplatesTest, ConcurrentFirstCallsLoadOnce) {
  std::atomic<TBioSeqMolTemplates*> var{nullptr};
  TZYXCriticalSection cs;
  std::u16string error;
  static std::atomic<int32_t> loads;
  // The counter is static and outlives the test, so a repeated run in one process has to start it
  // again from zero.
  loads = 0;
  auto make = []() -> std::unique_ptr<TBioSeqMolTemplates> {
    ++loads;
    // Keeps the first load going long enough for the other threads to arrive while the variable is
    // still null.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::make_unique<TBioSeqMolTemplates>(10, 10);
  };
  std::vector<std::thread> threads;
  for (int32_t i = 0; i < 8; ++i)
    threads.emplace_back([&] { GetTemplatesLocked(make, var, &cs, error); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(loads, 1);
  ASSERT_TRUE(var.load());
  // The local variable does not own the collection, so the test frees it.
  delete var.load();

  // The process-wide templates: every thread sees the same object.
  std::vector<TBioSeqMolTemplates*> seen(6);
  threads.clear();
  // The index is captured by value because the loop goes on changing it; each thread writes only
  // its own element, so the vector needs no lock.
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = BioSeqTemplates(); });
  for (auto& t : threads) t.join();
  for (TBioSeqMolTemplates* p : seen) {
    EXPECT_EQ(p, BioSeqTemplates());
  }
}

TEST_F(BioSeqTemplatesTest, FailedLoadLeavesNilAndTriesAgain) {
  std::atomic<TBioSeqMolTemplates*> var{nullptr};
  TZYXCriticalSection cs;
  std::u16string error;
  // The exception does not reach the caller. It turns into a null variable and a message, and
  // because nothing is remembered as failed, the next call loads anew and empties the message.
  GetTemplatesLocked([]() -> std::unique_ptr<TBioSeqMolTemplates> { throw ESignatureFail(); },
                     var, &cs, error);
  EXPECT_EQ(var.load(), nullptr);
  EXPECT_EQ(error, u"Unable to read BioSequence configuration");
  EXPECT_EQ(plat::LoadResString(IDS_BIOSEQ_CANNOT_READ), u"Unable to read BioSequence configuration");
  GetTemplatesLocked([] { return std::make_unique<TBioSeqMolTemplates>(10, 10); }, var, &cs, error);
  EXPECT_NE(var.load(), nullptr);
  EXPECT_EQ(error, u"");
  delete var.load();
  GetTemplatesLocked([] { return std::make_unique<TBioSeqMolTemplates>(10, 10); }, var, nullptr, error);
}

} // namespace
