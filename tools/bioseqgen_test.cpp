// The built-in residue and group templates against published chemistry: each residue
// completed to its free amino acid gives the published formula and standard InChIKey, each
// D copy the key of the D form, and each group fragment its formula and ring count.
#include <gtest/gtest.h>

#include <string>

#include "chemcalc/dbbrutto.h"
#include "chemcalc/inchi_dll.h"
#include "chemcalc/masscalc.h"
#include "core/workbudget_testutil.h"
#include "molecule/bioseqgroups.h"
#include "molecule/rings.h"
#include "tools/bioseqgen.h"

namespace {

// Cuts each UTF-16 unit to one char, so only ASCII text comes through unchanged. The formulas,
// keys and group names compared below are all ASCII.
std::string Narrow(std::u16string_view S) { return std::string(S.begin(), S.end()); }

// The fixture keeps no state of its own. The tests read the library's shared templates, so the
// helpers build on copies and leave the templates as later tests expect them.
class BuiltInTemplates : public testing::Test {
public:
  // Runs once, before the first test of the suite. StartBioSeqGen covers only what the generator
  // needs, so the groups, mass and formula modules are started after it.
  static void SetUpTestSuite() {
    StartBioSeqGen();
    InitBioSeqGroups();
    InitMassCalc();
    InitBruttoFormula();
  }

protected:
  // The residue as a free amino acid: OH back on attachment 2, hydrogens computed.
  static std::unique_ptr<TMolecule> Completed(const TBioAtomSubMoleculeTemplate& T) {
    auto m = TMolecule::MakeCopy(T.SubMolecule.get());
    TAtom* o = m->AddAtom(u"O");
    // FDefAttach holds atom numbers counted from 1 in an array counted from 0, so [1] is
    // attachment 2. Bond code 5 is the chain form of ring code 1, as MakeChainBonds makes it (1 +
    // 4).
    m->SetBond(T.FDefAttach[1], o->Num, 5, true);
    // Must follow the new bond, which changes how many hydrogens the attachment atom can carry and
    // gives the added O its own.
    m->CorrectAllNh();
    return m;
  }
  // The fragment with an R at each attachment atom.
  static std::unique_ptr<TMolecule> WithR(const TBioAtomSubMoleculeTemplate& T) {
    auto m = TMolecule::MakeCopy(T.SubMolecule.get());
    // An entry of 0 marks an unused attachment point; ReadAttachments lets it through, and there
    // is no atom 0 to put an R on.
    for (int32_t a : T.FDefAttach)
      if (a > 0) m->AddRAtom(a, 5, false);
    m->CorrectAllNh();
    return m;
  }
  static std::string Formula(TMolecule* M) { return Narrow(MolFormulaString(M, false)); }
  TBioSeqMolTemplates& Residues() {
    TBioSeqMolTemplates* t = BioSeqTemplates();
    EXPECT_TRUE(t);
    return *t;
  }
};

// One row per residue. The D form has no row of its own: its ID comes from DAcidID.
struct TResidueFact {
  TAcidID ID;
  const char* Formula;
  // The first block of an InChIKey encodes the skeleton, the second the stereochemistry, so LKey
  // and DKey of a row agree up to the first hyphen.
  const char* LKey;
  const char* DKey; // empty for residues without a D form
};

// Rows are looked up by ID, so their order does not matter. Formulas alone do not tell isomers
// apart: 7 and 16 are both C6H13NO2 and differ only in their keys.
const TResidueFact kResidues[] = {
    {101, "C6H11NO4", "OYIFNHCXNCRBQI-BYPYZUCNSA-N", "OYIFNHCXNCRBQI-SCSAIBSYSA-N"},
    {102, "C4H9NO2", "QWCKQJZIFLGMSD-VKHMYHEASA-N", "QWCKQJZIFLGMSD-GSVOUGTGSA-N"},
    {103, "C10H21NO2", "JINGUCXQUOKWKH-VIFPVBQESA-N", "JINGUCXQUOKWKH-SECBINFHSA-N"},
    {104, "C7H13NO4", "JUQLUIFNNFIIKC-YFKPBYRVSA-N", "JUQLUIFNNFIIKC-RXMQYKEDSA-N"},
    {105, "C8H15NO4", "YOFPFYYTUIARDI-LURJTMIESA-N", "YOFPFYYTUIARDI-ZCFIWIBFSA-N"},
    {106, "C4H7NO2", "IADUEWIQBXOCDZ-VKHMYHEASA-N", "IADUEWIQBXOCDZ-GSVOUGTGSA-N"},
    {107, "C3H7NO2", "UCMIRNVEIXFBKS-UHFFFAOYSA-N", ""},
    {108, "C9H17NO2", "ORQXBVXKBGUSBA-QMMMGPOBSA-N", "ORQXBVXKBGUSBA-MRVPVSSYSA-N"},
    {109, "C6H13N3O3", "RHGKLRLOHDJJDR-BYPYZUCNSA-N", "RHGKLRLOHDJJDR-SCSAIBSYSA-N"},
    {110, "C3H7NO5S", "XVOYSCVBGLVSOL-REOHCLBHSA-N", "XVOYSCVBGLVSOL-UWTATZPHSA-N"},
    {111, "C4H10N2O2", "OGNSCSPNOLGXSM-VKHMYHEASA-N", "OGNSCSPNOLGXSM-GSVOUGTGSA-N"},
    {113, "C8H16N2O4", "YQZHANAPVDIEHA-WDSKDSINSA-N", "YQZHANAPVDIEHA-PHDIDXHHSA-N"},
    {112, "C3H8N2O2", "PECYZEOJVXMISF-REOHCLBHSA-N", "PECYZEOJVXMISF-UWTATZPHSA-N"},
    {114, "C12H21N3O3", "ZFOMKMMPBOQKMC-KXUCPTDWSA-N", "ZFOMKMMPBOQKMC-AEJSXWLSSA-N"},
    {1, "C5H10N2O3", "ZDXPYRJPNDTMRX-VKHMYHEASA-N", "ZDXPYRJPNDTMRX-GSVOUGTGSA-N"},
    {2, "C11H12N2O2", "QIVBCDIJIAJPQS-VIFPVBQESA-N", "QIVBCDIJIAJPQS-SECBINFHSA-N"},
    {3, "C5H9NO4", "WHUUTDBJXJRKMK-VKHMYHEASA-N", "WHUUTDBJXJRKMK-GSVOUGTGSA-N"},
    {4, "C6H14N4O2", "ODKSFYDXXFIFQN-BYPYZUCNSA-N", "ODKSFYDXXFIFQN-SCSAIBSYSA-N"},
    {5, "C4H9NO3", "AYFVYJQAPQTCCC-GBXIJSLDSA-N", "AYFVYJQAPQTCCC-STHAYSLISA-N"},
    {6, "C9H11NO3", "OUYCCCASQSFEME-QMMMGPOBSA-N", "OUYCCCASQSFEME-MRVPVSSYSA-N"},
    {7, "C6H13NO2", "AGPKZVBTJJNPAG-WHFBIAKZSA-N", "AGPKZVBTJJNPAG-RFZPGFLSSA-N"},
    {8, "C5H9NO2", "ONIBWKKTOPOVIA-BYPYZUCNSA-N", "ONIBWKKTOPOVIA-SCSAIBSYSA-N"},
    {9, "C3H7NO2", "QNAYBMKLOCPYGJ-REOHCLBHSA-N", "QNAYBMKLOCPYGJ-UWTATZPHSA-N"},
    {10, "C3H7NO3", "MTCFGRXMJLQNBG-REOHCLBHSA-N", "MTCFGRXMJLQNBG-UWTATZPHSA-N"},
    {11, "C4H7NO4", "CKLJMWTZIZZHCS-REOHCLBHSA-N", "CKLJMWTZIZZHCS-UWTATZPHSA-N"},
    {12, "C9H11NO2", "COLNVLDHVKWLRT-QMMMGPOBSA-N", "COLNVLDHVKWLRT-MRVPVSSYSA-N"},
    {13, "C2H5NO2", "DHMQDGOQFOQNFH-UHFFFAOYSA-N", ""},
    {14, "C6H9N3O2", "HNDVDQJCIGZPNO-YFKPBYRVSA-N", "HNDVDQJCIGZPNO-RXMQYKEDSA-N"},
    {15, "C6H14N2O2", "KDXKERNSBIXSRK-YFKPBYRVSA-N", "KDXKERNSBIXSRK-RXMQYKEDSA-N"},
    {16, "C6H13NO2", "ROHFNLRQFUQHCH-YFKPBYRVSA-N", "ROHFNLRQFUQHCH-RXMQYKEDSA-N"},
    {17, "C3H7NO2S", "XUJNEKJLAYXESH-REOHCLBHSA-N", "XUJNEKJLAYXESH-UWTATZPHSA-N"},
    {19, "C5H11NO2", "KZSNJWFQEVHDMF-BYPYZUCNSA-N", "KZSNJWFQEVHDMF-SCSAIBSYSA-N"},
    {20, "C4H8N2O3", "DCXYFEDJOCDNAF-REOHCLBHSA-N", "DCXYFEDJOCDNAF-UWTATZPHSA-N"},
    {21, "C5H11NO2S", "FFEARJCKVFRZRR-BYPYZUCNSA-N", "FFEARJCKVFRZRR-SCSAIBSYSA-N"},
    {18, "C3H7NO2Se", "ZKZBPNGNEQAJSX-REOHCLBHSA-N", "ZKZBPNGNEQAJSX-UWTATZPHSA-N"},
};

TEST_F(BuiltInTemplates, ResiduesGiveTheirFreeAminoAcids) {
  for (const TResidueFact& f : kResidues) {
    SCOPED_TRACE(f.ID);
    TBioAtomSubMoleculeTemplate* t = Residues().FindTemplate(f.ID);
    // Ends the whole test, not just this round, because the next line dereferences t.
    ASSERT_TRUE(t);
    EXPECT_EQ(Formula(Completed(*t).get()), f.Formula);
  }
}

TEST_F(BuiltInTemplates, ResiduesGiveThePublishedInChIKeys) {
  std::unique_ptr<TInchiHandler> inchi;
  try {
    inchi = std::make_unique<TInchiHandler>(u"", true);
  } catch (const EFail&) {
    // Leaves the test function, so the code below can rely on inchi being set. The formula test
    // needs no library and still runs.
    GTEST_SKIP() << "no InChI library";
  }
  // The variable shares its name with the namespace, but std:: would still find the namespace,
  // since lookup before :: ignores variables.
  TInchi_DllOptions std;
  std.UseDefault = true;
  for (const TResidueFact& f : kResidues) {
    SCOPED_TRACE(f.ID);
    TBioAtomSubMoleculeTemplate* t = Residues().FindTemplate(f.ID);
    ASSERT_TRUE(t);
    EXPECT_EQ(Narrow(inchi->GetInchiKey(Completed(*t).get(), &std, TCallBudget())), f.LKey)
        << Narrow(inchi->LastError());
    TAcidID d = DAcidID(f.ID);
    // Checks both directions: a residue with a DKey must have a D form, and one without must not.
    // For 107 and 13 DKey is empty, so DAcidID has to answer 0.
    EXPECT_EQ(d == 0, f.DKey[0] == 0);
    if (d == 0) continue;
    TBioAtomSubMoleculeTemplate* dt = Residues().FindTemplate(d);
    ASSERT_TRUE(dt);
    EXPECT_EQ(Narrow(inchi->GetInchiKey(Completed(*dt).get(), &std, TCallBudget())), f.DKey);
  }
}

TEST_F(BuiltInTemplates, AmbiguityCodesHoldTheirFirstAlternative) {
  struct {
    TAcidID ID, Same;
  } rows[] = {{161, 13}, {162, 20}, {164, 1}, {163, 16}};
  // Each code must complete to the formula of its partner: 162 to that of 20, C4H8N2O3 in the
  // table above.
  for (auto r : rows) {
    SCOPED_TRACE(r.ID);
    EXPECT_EQ(Formula(Completed(*Residues().FindTemplate(r.ID)).get()),
              Formula(Completed(*Residues().FindTemplate(r.Same)).get()));
    EXPECT_EQ(DAcidID(r.ID), 0u);
  }
}

TEST_F(BuiltInTemplates, GroupFragments) {
  TBioMolGroupsTemplates* g = BioGroupsTemplates(true);
  ASSERT_TRUE(g);
  struct {
    const char16_t* Name;
    const char* Formula;
    int32_t Rings;
  } rows[] = {{u"Boc", "C5H9O2", 0}, {u"Fmoc", "C15H11O2", 3}, {u"Trt", "C19H15", 3},
              {u"Tbdms", "C6H15Si", 0}, {u"Bn", "C7H7", 1}, {u"DSG", "C5H6O2", 0},
              {u"SPDP", "C3H4OS", 0}, {u"SBAP", "C5H7NO2", 0}};
  for (auto r : rows) {
    SCOPED_TRACE(Narrow(r.Name));
    TDynInt32Array found;
    g->FindGroupsByShortName(r.Name, found);
    // The name must match exactly one template, which also makes found[0] valid below.
    ASSERT_EQ(found.size(), 1u);
    std::unique_ptr<TMolecule> m = WithR(*g->Template(found[0]));
    // The R atoms stand outside the formula (its text marks them "?").
    std::string f = Formula(m.get());
    // Keeps the text before the first "?", or all of it if there is none. Each R takes up a
    // valence that a hydrogen would otherwise fill: Bn gives C7H7, where the bare fragment would
    // be C7H8.
    EXPECT_EQ(f.substr(0, f.find('?')), r.Formula) << f;
    // The copy is fresh from WithR, so the ring search has to run before its rings are counted.
    m->Research();
    EXPECT_EQ(TColl::GetCount(m->Rings), r.Rings);
  }
}

} // namespace
