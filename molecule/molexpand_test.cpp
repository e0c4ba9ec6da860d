#include "molecule/molexpand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/workbudget.h"
#include "core/workbudget_testutil.h"
#include "core/zyxstr.h"
#include "molecule/atomparams.h"
#include "molecule/atomsubmol.h"
#include "molecule/elements.h"
#include "molecule/explabels.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/moleculeproxy.h"
#include "molecule/molhooks.h"
#include "molecule/molresearch.h"
#include "platform/testsupport/scopedset.h"

namespace {

// "COOH" is R-C(=O)-OH; "NoR" is a group without an attachment atom.
std::unique_ptr<TMolecule> TestLabels(std::u16string_view Label, TWorkBudget&,
                                      std::optional<TLabelRefusal>*) {
  if (Label == u"COOH") {
    auto m = MakeMol({u"R", u"C", u"O", u"O"}, {{1, 2, bcSingle}, {2, 3, bcDouble}, {2, 4, bcSingle}});
    m->SetNh(4, 1);
    return m;
  }
  if (Label == u"NoR") return MakeMol({u"C", u"O"}, {{1, 2, bcSingle}});
  return nullptr;
}

class MolExpand : public testing::Test {
protected:
  static void SetUpTestSuite() { InitElements(); }
  void SetUp() override {
    LabelMoleculeHook = TestLabels;
    InitMolResearch();
    InitMolExpand();
  }
  void TearDown() override {
    DoneMolExpand();
    DoneMolResearch();
    LabelMoleculeHook = nullptr;
  }
};

int32_t TotalH(const TMolecule& M) {
  int32_t h = 0;
  for (const TAtom* a : M) h += a->nH + (a->Name == u"H " ? 1 : 0);
  return h;
}

int32_t CountName(const TMolecule& M, std::u16string_view Name) {
  return int32_t(std::count_if(M.begin(), M.end(), [&](const TAtom* a) { return a->Name == Name; }));
}

TEST_F(MolExpand, AceticAcidFromACarboxylLabel) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  m->SetNh(1, 3);
  m->SetLongName(2, u"COOH");
  TMolecule* e = m->ExpandedMol(TCallBudget());
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(m->ExpandedMolCreated());
  EXPECT_EQ(e, m->ExpandedMol(TCallBudget()));
  // C2H4O2.
  EXPECT_EQ(e->AtomsCount(), 4);
  EXPECT_EQ(CountName(*e, u"C "), 2);
  EXPECT_EQ(CountName(*e, u"O "), 2);
  EXPECT_EQ(TotalH(*e), 4);
  EXPECT_EQ(e->BondsCount(), 3);
  EXPECT_EQ(e->Info.Cohs, 1);
  // The methyl maps to itself, every atom of the group to the label atom.
  ASSERT_EQ(e->Exp2Org().size(), 5u);
  EXPECT_EQ(e->Exp2Org()[1], 1);
  for (int32_t i = 2; i <= 4; ++i) EXPECT_EQ(e->Exp2Org()[size_t(i)], 2);
  for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(e->GetAtomMark(i, 6), 0);
  EXPECT_TRUE(e->GetLongName(2).empty());
  // The source keeps its label.
  EXPECT_EQ(m->GetLongName(2), u"COOH");
  m->FreeExpanded();
  EXPECT_FALSE(m->ExpandedMolCreated());
}

TEST_F(MolExpand, NothingToExpandGivesNil) {
  struct Row {
    const char* Why;
    std::u16string Label;
    bool SecondNeighbour;
  };
  for (const Row& r : {Row{"no labels", u"", false}, Row{"unknown label", u"Xyz", false},
                       Row{"no R attachment", u"NoR", false},
                       Row{"two neighbours", u"COOH", true}}) {
    SCOPED_TRACE(r.Why);
    auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}});
    if (r.SecondNeighbour) m->SetBond(2, 3, bcSingle, true);
    m->SetLongName(2, r.Label);
    EXPECT_EQ(m->ExpandedMol(TCallBudget()), nullptr);
    EXPECT_FALSE(m->ExpandedMolCreated());
    EXPECT_EQ(m->GetLongName(2), r.Label);
  }
}

// A bracket with a whole repeat count over Atoms (the record of a multiple group).
void AddRepeatBracket(TMolecule& M, std::initializer_list<uint16_t> Atoms, std::u16string Label) {
  auto b = std::make_unique<TMolDataMonomer>(Atoms);
  b->BottomLabel = std::move(Label);
  b->AddBracket(0, 0, 0, 10);
  b->AddBracket(20, 10, 20, 0);
  M.Monomers()->Insert(b.release());
}

// The neighbours of atom N by name, sorted.
std::vector<std::u16string> NeighbourNames(TMolecule& M, int32_t N) {
  std::vector<std::u16string> r;
  for (const TNeighbour& e : M.AtomPtr(N - 1)->NB)
    if (e.N > 0) r.push_back(M.GetName(e.N));
  std::sort(r.begin(), r.end());
  return r;
}

TEST_F(MolExpand, MultipleGroupBracketsRepeatTheirAtoms) {
  // 1,1,1-trichloroethane folded onto one chlorine: CH3-C(-Cl)3 as CH3-C-[Cl]3.
  auto m = MakeMol({u"C", u"C", u"CL"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  m->SetNh(1, 3);
  m->SetNh(2, 0);
  AddRepeatBracket(*m, {3}, u"3");
  TMolecule* e = m->ExpandedMol(TCallBudget());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->AtomsCount(), 5);
  EXPECT_EQ(NeighbourNames(*e, 2), (std::vector<std::u16string>{u"C ", u"CL", u"CL", u"CL"}));
  EXPECT_EQ(e->MonomersOrNil() ? e->MonomersOrNil()->Count() : 0, 0) << "the bracket is spent";
  // The copies stand for the repeated atom.
  EXPECT_EQ(e->Exp2Org()[4], 3);
  EXPECT_EQ(e->Exp2Org()[5], 3);
  EXPECT_EQ(m->AtomsCount(), 3) << "the source keeps its bracket";

  // Crossed by two bonds: the copies form a chain, O-CH2-CH2-CH2-N.
  auto chain = MakeMol({u"O", u"C", u"N"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  AddRepeatBracket(*chain, {2}, u"3");
  TMolecule* c = chain->ExpandedMol(TCallBudget());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->AtomsCount(), 5);
  EXPECT_EQ(NeighbourNames(*c, 1), std::vector<std::u16string>{u"C "});
  EXPECT_EQ(NeighbourNames(*c, 3), std::vector<std::u16string>{u"C "});
  int32_t chainCarbons = 0;
  for (int32_t i = 1; i <= c->AtomsCount(); ++i)
    chainCarbons += c->GetName(i) == u"C " && NeighbourNames(*c, i).size() == 2;
  EXPECT_EQ(chainCarbons, 3);

  // A unit of two atoms, C and N, between O and S: head to tail the copies repeat C-N;
  // head to head every second copy is turned round, so that N meets N and C meets C.
  for (const char16_t* top : {u"", u"hh"}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(top)));
    auto two = MakeMol({u"O", u"C", u"N", u"S"}, {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, bcSingle}});
    AddRepeatBracket(*two, {2, 3}, u"3");
    two->MonomersOrNil()->At(0)->TopLabel = top;
    TMolecule* e = two->ExpandedMol(TCallBudget());
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->AtomsCount(), 8);
    int32_t sameNames = 0;
    for (int32_t i = 1; i <= e->AtomsCount(); ++i)
      for (const TNeighbour& b : e->AtomPtr(i - 1)->NB)
        sameNames += b.N > i && e->GetName(b.N) == e->GetName(i);
    EXPECT_EQ(sameNames, top[0] ? 2 : 0) << "N-N and C-C bonds";
    EXPECT_EQ(NeighbourNames(*e, 1), std::vector<std::u16string>{u"C "});
    EXPECT_EQ(NeighbourNames(*e, 4).size(), 1u);
  }

  // Not multiple groups: a polymer label, a bracket record without brackets.
  auto polymer = MakeMol({u"C", u"CL"}, {{1, 2, bcSingle}});
  AddRepeatBracket(*polymer, {2}, u"n");
  EXPECT_EQ(polymer->ExpandedMol(TCallBudget()), nullptr);
  auto bare = MakeMol({u"C", u"CL"}, {{1, 2, bcSingle}});
  auto record = std::make_unique<TMolDataMonomer>(std::initializer_list<uint16_t>{2});
  record->BottomLabel = u"3";
  bare->Monomers()->Insert(record.release());
  EXPECT_EQ(bare->ExpandedMol(TCallBudget()), nullptr);
}

// The expansion is kept for later callers, and each budget that asks for it pays its atoms
// drawn out once (PerAtomCopied an atom of the expansion); the budget that made it, and paid,
// gets it again for nothing.
TEST_F(MolExpand, AKeptExpansionIsChargedToEachBudgetThatAsks) {
  // CH3-C-[Cl]3: five atoms once drawn out.
  auto m = MakeMol({u"C", u"C", u"CL"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  m->SetNh(1, 3);
  m->SetNh(2, 0);
  AddRepeatBracket(*m, {3}, u"3");
  const int64_t price = WorkSteps::PerAtomCopied * 5;
  TWorkBudget maker;
  TMolecule* e = m->ExpandedMol(maker);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->AtomsCount(), 5);
  EXPECT_EQ(maker.SpentOn(TWorkKind::Copies), price);
  EXPECT_EQ(m->ExpandedMol(maker), e);
  EXPECT_EQ(maker.Used(), price) << "the maker again: it has paid";
  TWorkBudget other;
  EXPECT_EQ(m->ExpandedMol(other), e);
  EXPECT_EQ(other.SpentOn(TWorkKind::Copies), price);
  EXPECT_EQ(other.Used(), price);
  EXPECT_EQ(m->ExpandedMol(other), e);
  EXPECT_EQ(other.Used(), price) << "paid once";
}

TEST_F(MolExpand, MultipleGroupsOfAnyCountTheAtomListsHold) {
  // HO-[unit]-OH: beyond the oligomer lists' 50 copies, up to the largest count the files
  // hold (32767; a multiple group of 1,000 once became a polymer bracket; the 32767 copies
  // a file may draw come back whole); a count beyond, or copies past the atoms a list can
  // number (a damaged count on a large unit), are left as drawn.
  struct Case {
    const char16_t* Count;
    int32_t UnitAtoms, Atoms; // of the expanded molecule; 0: none (no multiple group)
  } cases[] = {{u"51", 1, 53},     {u"999", 1, 1001},   {u"1000", 1, 1002},
               {u"32767", 1, 32769}, {u"32768", 1, 0},  {u"999", 70, 72},    {u"1000", 70, 72}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.Count)) + " of " + std::to_string(c.UnitAtoms));
    auto m = std::make_unique<TMolecule>();
    auto b = std::make_unique<TMolDataMonomer>();
    m->AddAtom(u"O");
    for (int32_t i = 2; i <= c.UnitAtoms + 2; ++i) {
      m->AddAtom(i == c.UnitAtoms + 2 ? u"O" : u"C");
      m->SetBond(i - 1, i, bcSingle, true);
      if (i <= c.UnitAtoms + 1) b->AddAtomNum(i);
    }
    b->BottomLabel = c.Count;
    b->AddBracket(0, 0, 0, 10);
    b->AddBracket(20, 10, 20, 0);
    m->Monomers()->Insert(b.release());
    TMolecule* e = m->ExpandedMol(TCallBudget());
    EXPECT_EQ(e ? e->AtomsCount() : 0, c.Atoms);
  }
}

// The copies of a multiple group go into a list sized once for them all: drawing out N copies
// is work in N (the list grown one copy at a time was work in N squared), in a chain and side
// by side alike.
TEST_F(MolExpand, MultipleGroupCopiesGoIntoAListSizedOnce) {
  struct Case {
    const char* What;
    bool Chain;
    int32_t Count;
  } cases[] = {
      {"chain of 32767", true, 32767}, {"chain of 2", true, 2}, {"apart, 32767", false, 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // O-[C]-O with its bonds out, or one C-C unit bonded to nothing.
    auto m = c.Chain ? MakeMol({u"O", u"C", u"O"}, {{1, 2, bcSingle}, {2, 3, bcSingle}})
                     : MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
    TMolDataMonomer b;
    const int32_t unit = c.Chain ? 1 : 2;
    for (int32_t a = 1; a <= unit; ++a) b.AddAtomNum(c.Chain ? 2 : a);
    const int32_t before = m->AtomsCount(), limit = m->Limit();
    ASSERT_TRUE(RepeatMultipleGroupUnit(*m, b, c.Count));
    EXPECT_EQ(m->AtomsCount(), before + unit * (c.Count - 1));
    EXPECT_EQ(m->Limit(), std::max(limit, m->AtomsCount()));
    // Every copy is bonded: the chain runs from one O to the other.
    int32_t bonds = 0;
    for (int32_t a = 1; a <= m->AtomsCount(); ++a) bonds += m->GetNeighs(a, false);
    EXPECT_EQ(bonds / 2, c.Chain ? m->AtomsCount() - 1 : c.Count);
  }
}

TEST_F(MolExpand, GetAtomLabelMolAndMassSubNames) {
  auto m = MakeMol({u"C"}, {});
  EXPECT_EQ(m->GetAtomLabelMol(1, TCallBudget()), nullptr);
  EXPECT_EQ(m->GetAtomLabelMol(2, TCallBudget()), nullptr);
  m->SetLongName(1, u"COOH");
  EXPECT_NE(m->GetAtomLabelMol(1, TCallBudget()), nullptr);
  EXPECT_EQ(AtomLabelMolHook(m.get(), 1, TCallBudget()), m->GetAtomLabelMol(1, TCallBudget()));
  {
    plat::test::TScopedSet massSubName(MarkushMassSubNameHook,
                                       [](std::u16string_view L) { return L == u"COOH"; });
    EXPECT_EQ(m->GetAtomLabelMol(1, TCallBudget()), nullptr);
  }
  EXPECT_TRUE(m->HasExpandableLabels());
  EXPECT_TRUE(m->HasPlainLabelAtoms());
}

TEST_F(MolExpand, AddAndMergeFragments) {
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  auto f = MakeMol({u"N", u"O", u"S"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  f->AtomPtr(1)->Num = 0; // the oxygen stays behind
  TDynInt32Array map;
  EXPECT_TRUE(m->AddFragment(f.get(), &map));
  EXPECT_EQ(map, (TDynInt32Array{0, 3, 0, 4}));
  EXPECT_EQ(m->AtomsCount(), 4);
  EXPECT_EQ(m->GetBond(3, 4), 0);
  EXPECT_FALSE(m->AddFragment(nullptr, nullptr));

  auto g = MakeMol({u"C", u"O"}, {{1, 2, bcSingle}});
  EXPECT_FALSE(m->MergeFragment(g.get(), TDynInt32Array{0, 1}));
  EXPECT_FALSE(m->MergeFragment(g.get(), TDynInt32Array{0, 1, 0, 0}));
  EXPECT_EQ(m->AtomsCount(), 4);
  EXPECT_TRUE(m->MergeFragment(g.get(), TDynInt32Array{0, 2, 0}));
  EXPECT_EQ(m->AtomsCount(), 5);
  EXPECT_EQ(m->GetName(5), u"O ");
  EXPECT_EQ(m->GetBond(2, 5), bcSingle);
}

TEST_F(MolExpand, MergeFragmentLowersADoubleBondThatDoesNotFit) {
  // Neopentane's centre cannot take a double bond to an oxygen: it becomes a single bond.
  auto m = MakeMol({u"C", u"C", u"C", u"C", u"C"},
                   {{1, 2, bcSingle}, {1, 3, bcSingle}, {1, 4, bcSingle}, {1, 5, bcSingle}});
  auto g = MakeMol({u"C", u"O"}, {{1, 2, bcDouble}});
  EXPECT_TRUE(m->MergeFragment(g.get(), TDynInt32Array{0, 1, 0}));
  EXPECT_EQ(m->GetBond(1, 6), bcSingle);
  // Where the double bond fits, it stays.
  auto e = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  EXPECT_TRUE(e->MergeFragment(g.get(), TDynInt32Array{0, 1, 0}));
  EXPECT_EQ(e->GetBond(1, 3), bcDouble);
}

TEST_F(MolExpand, RemoveEmptyAtoms) {
  // C1 - (empty 2) - C3, and C3 - (empty 4) at the end.
  auto make = [] {
    auto m = MakeMol({u"C", u"", u"C", u""}, {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, bcSingle}});
    return m;
  };
  auto m = make();
  EXPECT_TRUE(m->HasEmptyAtoms());
  EXPECT_TRUE(m->RemoveEmptyAtoms(false));
  ASSERT_EQ(m->AtomsCount(), 3);
  EXPECT_EQ(m->GetBond(1, 2), bcSingle);
  EXPECT_EQ(m->GetName(3), u"  ");
  auto t = make();
  EXPECT_TRUE(t->RemoveEmptyAtoms(true));
  ASSERT_EQ(t->AtomsCount(), 2);
  EXPECT_EQ(t->GetBond(1, 2), bcSingle);
  EXPECT_FALSE(t->RemoveEmptyAtoms(true));
}

TEST_F(MolExpand, CollapseThenMergeRestoresTheMolecule) {
  // Ethanol CH3-CH2-OH with a spare atom 4 that takes the methyl as its sub-molecule.
  auto m = MakeMol({u"C", u"C", u"O", u"C"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  m->CollapseToSubMol(TDynInt32Array{1}, 4, nullptr, nullptr);
  ASSERT_EQ(m->AtomsCount(), 3);
  ASSERT_TRUE(AtomHasSubMol(m->AtomPtr(2)));
  EXPECT_EQ(m->GetBond(1, 3), bcSingle);
  TDynInt32Array merged;
  ASSERT_TRUE(m->MergeSubMol(3, true, &merged, false, false));
  ASSERT_EQ(m->AtomsCount(), 3);
  EXPECT_EQ(merged, (TDynInt32Array{0, 4}));
  // CH2 (1) bonded to O (2) and to the methyl carbon (3) again.
  EXPECT_EQ(m->GetName(1), u"C ");
  EXPECT_EQ(m->GetName(2), u"O ");
  EXPECT_EQ(m->GetName(3), u"C ");
  EXPECT_EQ(m->GetBond(1, 2), bcSingle);
  EXPECT_EQ(m->GetBond(1, 3), bcSingle);
  EXPECT_EQ(m->BondsCount(), 2);
  EXPECT_FALSE(AtomHasSubMol(m->AtomPtr(2)));
  EXPECT_FALSE(m->MergeSubMol(1, true, nullptr, false, false));
}

// A sub-molecule held in drawing coordinates only (a shared template's) merged into a
// molecule of real coordinates: its atoms get real ones, its drawing at the atom's point at
// the scale of the molecule's bonds, so that a reader of real coordinates finds them apart.
TEST_F(MolExpand, AMergedDrawingTakesRealCoordinatesWhereTheMoleculeHasThem) {
  // Propanol C-C-O in real coordinates (bonds of 1.5); atom 4 holds a drawn ethyl C-C of
  // 100 drawing units, bonded to the O.
  auto m = MakeMol({u"C", u"C", u"O", u"R"}, {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, bcSingle}});
  const float real[][2] = {{0, 0}, {1.5f, 0}, {1.5f, 1.5f}, {3, 1.5f}};
  for (int32_t i = 0; i < 4; ++i) {
    TAtom* a = m->AtomPtr(i);
    a->HasRealCoord = true;
    a->Xr = real[i][0], a->Yr = real[i][1];
  }
  auto ethyl = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  ethyl->AtomPtr(0)->X = 0, ethyl->AtomPtr(1)->X = 100;
  auto sub = TMolecule::MakeCopy<TAtomSubMolecule>(ethyl.get());
  TAtomSubMolecule* s = sub.get();
  SetAtomSubMolCont(m->AtomPtr(3), new TAtomSubMolContainer(sub.release(), true));
  SetSubMolAttachAtom(m->AtomPtr(3), 3, 1);
  ASSERT_EQ(AtomSubMol(m->AtomPtr(3)), s);
  TDynInt32Array merged;
  ASSERT_TRUE(m->MergeSubMol(4, false, &merged, false, false));
  ASSERT_EQ(m->AtomsCount(), 6);
  ASSERT_EQ(merged.size(), 3u);
  const TAtom* c1 = m->AtomPtr(merged[1] - 1);
  const TAtom* c2 = m->AtomPtr(merged[2] - 1);
  EXPECT_TRUE(c1->HasRealCoord && c2->HasRealCoord);
  EXPECT_NEAR(std::hypot(c1->Xr - c2->Xr, c1->Yr - c2->Yr), 1.5, 1e-4);
  // Centred on the atom that stood for them.
  EXPECT_NEAR((c1->Xr + c2->Xr) / 2, 3, 1e-4);
  EXPECT_NEAR((c1->Yr + c2->Yr) / 2, 1.5, 1e-4);
  EXPECT_EQ(m->GetBond(3, merged[1]), bcSingle);
}

// Dimethyl(phenyl)-lambda4-sulfane, PhSH(Me)2 (C8H12S), with "SMe2" contracted to a group:
// drawn out again, its S takes the hydrogen its valence 4 brings once the bond to the phenyl
// is made, as the S of the drawing does; a count of its own (three hydrogens set by hand) it
// keeps, less the bond.
TEST_F(MolExpand, AGroupsAttachmentAtomTakesItsHydrogensAfterItsBond) {
  InitAtomParams();
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "hydrogens of its own" : "hydrogens of the rules");
    auto m = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C", u"S", u"C", u"C", u"R"},
                     {{1, 2, bcDouble}, {2, 3, bcSingle}, {3, 4, bcDouble}, {4, 5, bcSingle},
                      {5, 6, bcDouble}, {6, 1, bcSingle}, {1, 7, bcSingle}, {7, 8, bcSingle},
                      {7, 9, bcSingle}});
    m->CorrectAllNh();
    ASSERT_EQ(m->GetNH(7), 1);
    const int32_t drawn = TotalH(*m);
    EXPECT_EQ(drawn, 12);
    m->CollapseToSubMol(TDynInt32Array{7, 8, 9}, 10, nullptr, nullptr);
    ASSERT_EQ(m->AtomsCount(), 7);
    TAtomSubMolecule* group = AtomSubMol(m->AtomPtr(6));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetNH(1), 0) << "inside the group the S has two bonds";
    if (own) group->SetNh(1, 3);
    m->SetLongName(7, u"SMe2");
    std::unique_ptr<TMolecule> out = m->CreateExpandedMol(true, true, true, TCallBudget());
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->AtomsCount(), 9);
    EXPECT_EQ(TotalH(*out), own ? drawn + 1 : drawn);
    const auto s = std::find_if(out->begin(), out->end(), [](const TAtom* a) { return a->Name == u"S "; });
    ASSERT_NE(s, out->end());
    EXPECT_EQ((*s)->nH, own ? 2 : 1);
  }
  DoneAtomParams();
}

// The atoms of a row of the hydrogen table (tools/hydrogen_table.py): an atom of Name with
// Charge and RadicalType, Singles single and Doubles double bonds to carbons, every atom's
// hydrogens counted as a file reader counts them.
std::unique_ptr<TMolecule> HydrogenTableRow(std::u16string_view Name, int32_t Charge,
                                            int32_t RadicalType, int32_t Singles, int32_t Doubles) {
  auto m = std::make_unique<TMolecule>();
  m->AddAtom(Name);
  for (int32_t k = 0; k < Singles + Doubles; ++k) {
    m->AddAtom(u"C");
    m->SetBond(1, k + 2, k < Doubles ? bcDouble : bcSingle, true);
  }
  m->AtomPtr(0)->Charge = Charge;
  m->AtomPtr(0)->RadicalType = uint8_t(RadicalType);
  for (TAtom* a : *m) {
    SetSnPbLowValence(a, m.get());
    CalcAtomParamsFixedCharge(a, m.get());
  }
  return m;
}

// Every atom's name, charge, radical and hydrogens, in order.
std::vector<std::u16string> AtomStates(const TMolecule& M) {
  std::vector<std::u16string> r;
  for (const TAtom* a : M)
    r.push_back(a->Name + u' ' + std::u16string(1, char16_t(u'a' + a->Charge + 8)) +
                std::u16string(1, char16_t(u'0' + a->RadicalType)) + u" H" +
                std::u16string(1, char16_t(u'0' + a->nH)));
  std::sort(r.begin(), r.end());
  return r;
}

// The rows of the hydrogen table, every element with every charge from -3 to +3, radical and
// one to six bonds (one of them double or none), drawn and with the atom and all its
// neighbours but the last contracted to a group, as a reader of the file contracts it: drawn
// out again, the group gives its drawn twin, atom by atom.
TEST_F(MolExpand, ContractedGroupsAreTheirDrawnTwinsOverTheHydrogenTable) {
  InitAtomParams();
  int32_t rows = 0;
  for (const TElement* e : *ElementTable)
    for (int32_t charge = -3; charge <= 3; ++charge)
      for (int32_t radical = 0; radical <= 3; ++radical)
        for (int32_t doubles = 0; doubles <= 1; ++doubles)
          for (int32_t singles = 1 - doubles; singles + doubles <= 6; ++singles) {
            const std::u16string name = AsciiUpperCase(e->Name);
            SCOPED_TRACE(std::string(name.begin(), name.end()) + " charge " + std::to_string(charge) +
                         " radical " + std::to_string(radical) + " bonds " +
                         std::to_string(singles) + "+" + std::to_string(doubles));
            std::unique_ptr<TMolecule> drawn = HydrogenTableRow(name, charge, radical, singles, doubles);
            std::unique_ptr<TMolecule> group = HydrogenTableRow(name, charge, radical, singles, doubles);
            const int32_t n = group->AtomsCount();
            TDynInt32Array inner;
            for (int32_t a = 1; a < n; ++a) inner.push_back(a);
            const int32_t owner = group->AddAtom(u"R")->Num;
            group->CollapseToSubMol(inner, owner, nullptr, nullptr);
            ASSERT_EQ(group->AtomsCount(), 2);
            group->SetLongName(2, u"G");
            std::unique_ptr<TMolecule> out =
                group->CreateExpandedMol(true, true, true, TCallBudget());
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(AtomStates(*out), AtomStates(*drawn));
            ++rows;
          }
  EXPECT_EQ(rows, 113 * 7 * 4 * 12);
  DoneAtomParams();
}

TEST_F(MolExpand, ProxyExpandsASubMoleculeThroughTheSlot) {
  auto m = MakeMol({u"C", u"C", u"O", u"C"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  m->CollapseToSubMol(TDynInt32Array{1}, 4, nullptr, nullptr);
  TMoleculeProxy proxy(m.get());
  auto atoms = proxy.ExpandSubMol(m->AtomPtr(2), 0);
  ASSERT_EQ(atoms->Count(), 1);
  EXPECT_EQ(static_cast<TAtom*>(atoms->At(0))->Num, 4);
  // Not renumbered: the owner is only marked for removal, its bond moved to the new atom.
  EXPECT_EQ(m->AtomPtr(2)->Num, 0);
  EXPECT_EQ(m->GetBond(1, 4), bcSingle);
}

} // namespace
