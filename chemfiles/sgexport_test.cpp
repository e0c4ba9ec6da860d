/*
 * Builds small molecules in memory and runs them through the S-group export. Some tests check the
 * molfile text and what reading it back gives, others the expanded working copy and its groups
 * before anything is written. The latter cast the returned interface to TCTSGExporter to reach the
 * group list. That the caller's molecule stays as it was is shown by comparing its stored bytes
 * before and after.
 */
#include "chemfiles/sgexport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sgconvert_testutil.h"
#include "core/basestream.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/residueids.h"
#include "platform/unicode.h"

namespace {

using ctftest::ContentOf;
using ctftest::TTextOut;

// Alanine is C3H7NO2 and glycine C2H5NO2; two peptide bonds take away two waters. So C is 3 + 3 +
// 2 = 8, H is 7 + 7 + 5 - 4 = 15, N is 3 and O is 6 - 2 = 4. The keys are element names padded to
// two characters.
const std::map<std::u16string, int> kAlaAlaGly = {{u"C ", 8}, {u"H ", 15}, {u"N ", 3}, {u"O ", 4}};

class SGExport : public sgtest::TSGroupModules {
protected:
  // Ala-Ala-Gly with its C-terminal OH, residues laid out along x.
  static std::unique_ptr<TSDFMolecule> Tripeptide() {
    auto m = std::make_unique<TSDFMolecule>();
    const TAcidID ala = AcidIDFromName(u"Ala", 2), gly = AcidIDFromName(u"Gly", 2);
    EXPECT_NE(ala, 0u);
    m->CreateBioSequence({ala, ala, gly}, false);
    // Atom numbers count from 1 but AtomPtr takes an index from 0, hence i - 1. The residues end
    // up at x = 300, 600, 900.
    for (int32_t i = 1; i <= m->AtomsCount(); ++i) {
      TAtom* a = m->AtomPtr(i - 1);
      a->HasNoCoord = false;
      a->X = 300 * i;
      a->Y = 100;
    }
    return m;
  }
  // The molecule as one string of bytes, so that a single comparison covers whatever Store writes.
  static std::string Stored(TMolecule& M) {
    TMemStream s;
    M.Store(s, true);
    return ContentOf(s);
  }
  static std::string Written(TSDFMolecule& M, TSDFMolWriteOptionsSet Options) {
    TTextOut out;
    M.Write(out.F, false, Options);
    return out.Text();
  }
  // Residues of the first sequence in chain order, told apart by their atoms and not by a stored
  // name, so a residue that lost atoms on the way shows up as "?". An atom without a sub-molecule
  // counts 0 heavy atoms and gives "?" as well.
  static std::vector<std::string> Labels(TMolecule& M) {
    std::vector<std::string> r;
    TMolDataSpecialBond* b = M.GetBioSequenceByIndex(0);
    for (int32_t i = 0; b && i < b->Atoms1()->Count(); ++i) {
      TAtomSubMolecule* sub = AtomSubMol(M.AtomPtr(b->Atoms1()->GetAt(i) - 1));
      // The residue's heavy atoms tell glycine (4) from alanine (5).
      int32_t heavy = 0;
      for (int32_t k = 0; sub && k < sub->AtomsCount(); ++k) heavy += sub->AtomPtr(k)->Name != u"H ";
      r.push_back(heavy == 5 ? "Ala" : heavy == 4 ? "Gly" : "?");
    }
    return r;
  }
};

TEST(SGExportIDs, StandardResiduesNeedNoName) {
  // The values sit at the edges of the ranges: 21 and 43 pass while 22 and 42 between them fail,
  // and 55, 60, 64 and 113 lie just beside IDs that pass. A limit moved by one fails here.
  for (int32_t id : {1, 17, 19, 21, 43, 54, 56, 59, 61, 63, 114, 144}) EXPECT_TRUE(IsStandardResidueID(id)) << id;
  for (int32_t id : {0, 18, 22, 42, 55, 60, 64, 113, 1024}) EXPECT_FALSE(IsStandardResidueID(id)) << id;
}

TEST_F(SGExport, TripeptideRoundTripKeepsResiduesAndLeavesTheMoleculeAlone) {
  struct TCase {
    const char* Name;
    TSDFMolWriteOptionsSet Options;
  };
  // Both formats get the same checks because the groups leave the exporter by different methods,
  // OutToCTab2000 and OutToCTab3000.
  for (TCase c : {TCase{"V2000", 0}, TCase{"V3000", sExportTo3000Always}}) {
    SCOPED_TRACE(c.Name);
    auto m = Tripeptide();
    ASSERT_EQ(m->CountBioSequences(), 1);
    const std::string before = Stored(*m);
    const std::string text = Written(*m, c.Options);
    EXPECT_EQ(Stored(*m), before) << "the written molecule is unchanged";
    EXPECT_NE(text.find("SUP"), std::string::npos) << text;
    // A residue's place is no bracket of an "M  SDI" line, which other programs refuse.
    EXPECT_EQ(text.find("M  SDI"), std::string::npos) << text;
    auto back = Read(text);
    ASSERT_EQ(back->CountBioSequences(), 1) << text;
    // The labels count only heavy atoms inside residues; the formula after them also catches a
    // lost hydrogen or a lost end OH.
    EXPECT_EQ(Labels(*back), (std::vector<std::string>{"Ala", "Ala", "Gly"})) << text;
    // Ala-Ala-Gly, C8H15N3O4.
    EXPECT_EQ(sgtest::Formula(*back), kAlaAlaGly);
  }
}

TEST_F(SGExport, GroupsOfTheExpandedCopy) {
  auto m = Tripeptide();
  std::unique_ptr<ISGroupExport> e = MakeSGroupExport(*m, 1, -1);
  ASSERT_NE(e, nullptr);
  auto& x = static_cast<TCTSGExporter&>(*e);
  // One group per residue; the end OH belongs to no residue and adds none.
  ASSERT_EQ(x.CountSGroups(), 3);
  EXPECT_FALSE(x.Molecule().HasBioSequences());
  EXPECT_EQ(sgtest::Formula(x.Molecule()), kAlaAlaGly);
  TSDFSGroup* first = x.SGroups->Find(1);
  EXPECT_EQ(first->SGType, u"SUP");
  EXPECT_EQ(first->SGClass, u"AA");
  // The chain end (Gly, the last group) has no atom at its right attachment but the end O;
  // the first residue's left attachment has none.
  ASSERT_TRUE(first->AttachPoints);
  // Starts false, so a group with no "Al" point at all fails too, not only one whose outer atom is
  // set.
  bool leftWithoutOuter = false;
  for (const TSDF3000AttachOrder& o : *first->AttachPoints)
    if (o.Order == u"Al") leftWithoutOuter = o.Atom2 == 0;
  EXPECT_TRUE(leftWithoutOuter);
  // Mark 1 and 2 are left clear.
  for (int32_t i = 1; i <= x.Molecule().AtomsCount(); ++i) {
    EXPECT_EQ(x.Molecule().GetAtomMark(i, kExpMarkGroup), 0);
    EXPECT_EQ(x.Molecule().GetAtomMark(i, kExpMarkAttach), 0);
  }
  // The unnamed molecule lives until the whole statement is done, so the reference stays valid
  // during the call.
  EXPECT_EQ(MakeSGroupExport(*std::make_unique<TMolecule>(), 1, -1), nullptr);
}

TEST_F(SGExport, DescriptionViewGoesOnTheFirstGroupOnly) {
  auto m = Tripeptide();
  m->GetBioSequenceByIndex(0)->SetBsqDescriptionView(true);
  std::unique_ptr<ISGroupExport> e = MakeSGroupExport(*m, 1, -1);
  auto& x = static_cast<TCTSGExporter&>(*e);
  int32_t withBDV = 0;
  // Adds 1 for each group that carries the property, so the sum is the number of such groups.
  for (TSDFSGroup* g : *x.SGroups) withBDV += g->HasZYXProperty(u"BDV");
  EXPECT_EQ(withBDV, 1);
  EXPECT_TRUE(x.SGroups->Find(1)->HasZYXProperty(u"BDV"));
}

// A residue carrying a methyl on its carbonyl has nothing to say of it (no group, no
// non-standard residue): no empty "KWLT:modification" data group is made up over it, nor over
// one ending in its hydroxyl.
TEST_F(SGExport, ResidueCarryingAMethylIsDescribedOnlyWithSomethingToSay) {
  for (const char16_t* endAtom : {u"O", u"C"}) {
    SCOPED_TRACE(std::string(1, static_cast<char>(endAtom[0])));
    auto m = std::make_unique<TSDFMolecule>();
    const TAcidID ala = AcidIDFromName(u"Ala", 2), gly = AcidIDFromName(u"Gly", 2);
    m->CreateBioSequence({ala, gly}, true);
    TAtom* end = m->AddAtom(endAtom);
    TAtom* last = m->AtomPtr(1);
    // Bonds the added atom to the inner atom that the residue names for its attachment 2.
    m->SetBond(last, end, AtomSubMol(last)->GetDefAttachAtomNum(2), 0, 1, true);
    std::unique_ptr<ISGroupExport> e = MakeSGroupExport(*m, 1, -1);
    auto& x = static_cast<TCTSGExporter&>(*e);
    for (TSDFSGroup* g : *x.SGroups)
      EXPECT_NE(g->SGType, u"DAT") << plat::Utf16ToUtf8(g->SGFieldDescription);
  }
}

TEST_F(SGExport, RepeatedResiduesBecomeOneTemplateInV3000) {
  auto m = Tripeptide();
  const std::string text = Written(*m, sExportTo3000Always);
  // Searches again from p + 1 after each hit, until find gives npos.
  auto count = [&](std::string_view What) {
    int n = 0;
    for (size_t p = text.find(What); p != std::string::npos; p = text.find(What, p + 1)) ++n;
    return n;
  };
  // Alanine occurs twice and becomes a template, glycine occurs once and does not.
  EXPECT_EQ(count("M  V30 TEMPLATE "), 1) << text;
  EXPECT_NE(text.find("TEMPLATE 1 AA/Ala/A"), std::string::npos) << text;
  // Atom lines of the main table with the template class: the two alanines.
  const std::string main = text.substr(0, text.find("BEGIN TEMPLATE"));
  int templateAtoms = 0, supGroups = 0;
  for (size_t p = main.find("CLASS=AA"); p != std::string::npos; p = main.find("CLASS=AA", p + 1)) {
    // On the first line rfind gives npos, and npos + 1 wraps to 0, the start of the text.
    const size_t lineStart = main.rfind('\n', p) + 1;
    // "CLASS=AA" stands on template atom lines and on group lines alike. A " SUP " between the
    // start of the line and the hit marks a group line; here that is glycine's.
    if (main.compare(lineStart, 12, "M  V30 1 SUP") == 0 || main.find(" SUP ", lineStart) < p) ++supGroups;
    else ++templateAtoms;
  }
  EXPECT_EQ(templateAtoms, 2) << text;
  EXPECT_EQ(supGroups, 1) << text;
}

TEST_F(SGExport, AbbreviationsBecomeTheirAtomsAndASuperatomGroup) {
  // Two phenyls joined by an abbreviated ethylene bridge, its atoms drawn where they were:
  // the bridge atom at the abbreviation's place comes first, one point per bond leaving it.
  auto m = std::make_unique<TSDFMolecule>();
  auto ring = [&](int32_t X0) {
    const int32_t first = m->AtomsCount() + 1;
    for (int32_t i = 0; i < 6; ++i) {
      TAtom* a = m->AddAtom(u"C");
      a->X = X0 + 100 * i, a->Y = 0;
    }
    // The remainder closes the ring: for i = 5 the partner is first + 0. Even i gives a double
    // bond, so three alternate with three single ones.
    for (int32_t i = 0; i < 6; ++i) m->SetBond(first + i, first + (i + 1) % 6, i % 2 ? bcRingSingle : bcRingDouble, true);
    return first;
  };
  // The rings take atoms 1-6 and 7-12, so left is 1, right is 7 and the bridge atoms added next
  // are 13 and 14.
  const int32_t left = ring(0), right = ring(2000);
  TAtom* c1 = m->AddAtom(u"C");
  c1->X = 1000;
  TAtom* c2 = m->AddAtom(u"C");
  c2->X = 1100;
  m->SetBond(13, 14, bcSingle, true);
  m->SetBond(left, 13, bcSingle, true);
  m->SetBond(14, right, bcSingle, true);
  m->CorrectAllNh();
  TAtom* owner = m->AddAtom(u"R");
  m->CollapseToSubMol({13, 14}, owner->Num, nullptr, nullptr);
  // Fetched again because the collapse takes atoms 13 and 14 out of the molecule and leaves the
  // owner as its last atom.
  owner = m->AtomPtr(m->AtomsCount() - 1);
  owner->LongName = u"C2H4";
  // The place of c2, which is why atom 14 comes before 13 in the lines checked below.
  owner->X = 1100;
  ASSERT_TRUE(AtomHasSubMol(owner));
  const std::string before = Stored(*m);

  auto e = MakeSGroupExport(*m, 1, -1);
  ASSERT_TRUE(e);
  EXPECT_EQ(Stored(*m), before);
  TMolecule& w = e->Molecule();
  EXPECT_EQ(w.AtomsCount(), 14);
  TTextOut out;
  {
    TCTab t;
    e->AddCrossingBonds(t);
    e->OutToCTab2000(t);
    t.Write(out.F, true);
  }
  const std::string lines = out.Text();
  EXPECT_NE(lines.find("M  STY  1   1 SUP"), std::string::npos) << lines;
  EXPECT_NE(lines.find("M  SAL   1  2  14  13"), std::string::npos) << lines;
  EXPECT_NE(lines.find("M  SMT   1 C2H4"), std::string::npos) << lines;
  // Group 1 has 2 points: inner atom 14 bonded to outer atom 7 as point "1", then 13 bonded to 1
  // as point "2".
  EXPECT_NE(lines.find("M  SAP   1  2  14   7  1  13   1  2"), std::string::npos) << lines;
  for (int32_t i = 1; i <= w.AtomsCount(); ++i) EXPECT_FALSE(AtomHasSubMol(w.AtomPtr(i - 1)));
  // Each bridge carbon is a CH2 again, so the hydrogen counts survive collapsing and expanding.
  EXPECT_EQ(w.GetNH(13), 2);
  EXPECT_EQ(w.GetNH(14), 2);
}

} // namespace
