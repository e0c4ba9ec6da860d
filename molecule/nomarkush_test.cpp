/*
 * Exercises the Markush helpers on small hand-built molecules, then the enumeration through the
 * molecule's own lists and through the generator directly. The first group of tests needs only a
 * bond with one group atom and three shadow atoms. The second runs in a fixture that loads the
 * element tables once and clears the global hooks for each test, so expected counts follow from
 * hydrogens and group order alone. There the input is usually a benzene ring with groups appended
 * as atoms 7, 8 and so on.
 */
#include "molecule/nomarkush.h"

#include <gtest/gtest.h>

#include "molecule/mol_dataspecialbond.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molbuild_testutil.h"

namespace {

// A Markush bond from the group atom 1 to the shadow atoms 2, 3 and 4.
std::unique_ptr<TMolDataSpecialBond> Markush(std::u16string Label) {
  auto b = std::make_unique<TMolDataSpecialBond>(bcSingle);
  b->Atoms1()->AddAtomNum(1);
  for (int32_t a : {2, 3, 4}) b->Atoms2()->AddAtomNum(a);
  // Only the shadow end carries the label, so a query from group atom 1 finds it, while a query
  // from atom 3 looks at the other, unlabelled end.
  b->Label2 = std::move(Label);
  return b;
}

// The kept labels cover each accepted form; "[C" is dropped because both brackets are required.
TEST(NoMarkush, QueryLabels) {
  struct Row {
    const char16_t* Label;
    bool Kept;
  };
  for (const Row& r : {Row{u"A", true}, Row{u"Q", true}, Row{u"H0", true}, Row{u"[C,N]", true},
                       Row{u"R1", false}, Row{u"[C", false}}) {
    // The UTF-16 label is narrowed character by character for the trace, which works because these
    // labels are plain ASCII.
    SCOPED_TRACE(testing::Message() << std::string(r.Label, r.Label + std::char_traits<char16_t>::length(r.Label)));
    auto b = Markush(r.Label);
    EXPECT_EQ(MarkushQueryLabel(b.get(), 1), r.Kept ? std::u16string(r.Label) : u"");
    // With a negative atom number the choice falls to end 2, since end 1 has one atom and is no
    // Markush end.
    EXPECT_EQ(MarkushQueryLabel(b.get(), -1), r.Kept ? std::u16string(r.Label) : u"");
    // The Markush end holding the atom gives nothing.
    EXPECT_EQ(MarkushQueryLabel(b.get(), 3), u"");
  }
  EXPECT_EQ(MarkushQueryLabel(nullptr, 1), u"");
}

TEST(NoMarkush, AttachAtomsAndEnds) {
  TMolDataSpecialBonds bonds;
  bonds.TColl::Insert(Markush(u"").release());
  EXPECT_EQ(MarkushBondOfAttachAtom(1, &bonds), bonds.At(0));
  EXPECT_EQ(MarkushBondOfAttachAtom(2, &bonds), nullptr);
  EXPECT_EQ(MarkushBondOfAttachAtom(1, nullptr), nullptr);

  auto m = MakeMol({u"C", u"C", u"C", u"C"}, {});
  // Entry 0 is unused; atom 1 has value 0 and atoms 2 to 4 have value 1. For L = 1 the shadow end
  // matches and counts once. For L = 0 the result is 0, because the one-atom end does not count
  // even though its atom matches.
  TDynInt32Array v{0, 0, 1, 1, 1};
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), &v, 1, m.get(), false), 1);
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), &v, 0, m.get(), false), 0);
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), nullptr, 0, m.get(), false), 1);
  // AtomPtr is zero-based, so this marks atom 3, a member of the shadow end. One atom with a
  // monomer index is enough to exclude the whole end unless monomers are allowed.
  m->AtomPtr(2)->MonomerIndex = u"1";
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), &v, 1, m.get(), false), 0);
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), &v, 1, m.get(), true), 1);

  EXPECT_TRUE(ReplaceSingleBondEnd(1, 9, bonds.At(0)));
  EXPECT_EQ(bonds.At(0)->Atoms1()->GetAt(0), 9);
  // Atom 2 is only one of three atoms in its end, so there is no single-atom end to replace.
  EXPECT_FALSE(ReplaceSingleBondEnd(2, 9, bonds.At(0)));
}

TEST(NoMarkush, MoleculeLimit) {
  struct Row {
    int32_t Atoms, Limit;
  };
  // 2,000,000 atoms in all, 10,000 molecules at most; 312.5 rounds to the even 312.
  for (const Row& r : {Row{300, 6667}, Row{150, 10000}, Row{10, 10000}, Row{400, 5000},
                       Row{6400, 312}, Row{0, 0}}) {
    SCOPED_TRACE(r.Atoms);
    EXPECT_EQ(NoMarkushMolLimit(r.Atoms), r.Limit);
  }
  // For 300 atoms the limit is 2,000,000 / 300 = 6666.67, rounded to 6667. The 7000 attempts
  // therefore run into the limit before the loop ends by itself.
  auto self = TMolecule::CreateSimple(300);
  TCollOf<TMolecule> list(10, 10);
  int32_t accepted = 0;
  for (int32_t i = 0; i < 7000; ++i) {
    auto m = std::make_unique<TMolecule>();
    if (!AcceptNoMarkushMol(self.get(), m.get(), &list)) break;
    // Ownership passes to the list only after acceptance; a refused molecule stays with the
    // unique_ptr and is freed on leaving the loop.
    m.release();
    ++accepted;
  }
  EXPECT_EQ(accepted, 6667);
  EXPECT_EQ(list.Count(), 6667);
  TMolecule empty;
  auto m = std::make_unique<TMolecule>();
  // A molecule without atoms has limit 0, so nothing can be accepted for it.
  EXPECT_FALSE(AcceptNoMarkushMol(&empty, m.get(), &list));
}

TEST(NoMarkush, HydrogenGroupsAreNotEnumerated) {
  auto mol = MakeMol({u"C", u"C", u"C", u"C"}, {});
  auto b = Markush(u"");
  ASSERT_TRUE(b->IsMarkush());
  EXPECT_FALSE(IsHPlusMarkush(mol.get(), b.get()));
  // The hydrogen is recognised by the long name of atom 1, the one-atom end; the same bond with
  // "CL" there stays an ordinary group.
  for (auto label : {u"H", u"+H"}) {
    mol->SetLongName(1, label);
    EXPECT_TRUE(IsHPlusMarkush(mol.get(), b.get()));
  }
  mol->SetLongName(1, u"CL");
  EXPECT_FALSE(IsHPlusMarkush(mol.get(), b.get()));
  EXPECT_FALSE(IsHPlusMarkush(mol.get(), nullptr));
}

} // namespace

namespace {

// The generator alone: no unique-molecule filter and no symmetry classes, so the lists hold
// every combination the hydrogens and the group order allow.
class NoMarkushGenerator : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
  }
  static void TearDownTestSuite() { DoneAtomParams(); }
  void SetUp() override {
    // The hooks are one global shared by the whole process, so they are saved here and put back in
    // TearDown to keep other tests unaffected.
    Saved = NoMarkushHooks;
    NoMarkushHooks = {};
  }
  void TearDown() override { NoMarkushHooks = Saved; }
  TNoMarkushHooks Saved;
};

// Each carbon has a ring double bond (2), a ring single bond (1) and one hydrogen, valence 4 in
// all. That single hydrogen leaves room for one group per carbon.
std::unique_ptr<TMolecule> BenzeneRing() {
  auto m = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C"},
                   {{1, 2, bcRingDouble}, {2, 3, bcRingSingle}, {3, 4, bcRingDouble},
                    {4, 5, bcRingSingle}, {5, 6, bcRingDouble}, {6, 1, bcRingSingle}});
  for (int32_t a = 1; a <= 6; ++a) m->SetNh(a, 1);
  return m;
}

void AddGroup(TMolecule* M, std::u16string_view Name, std::initializer_list<int32_t> Positions) {
  // The group atom goes in first, because its number is then read back as AtomsCount(); on the
  // benzene ring the first group becomes atom 7.
  M->AddAtom(Name)->nH = 0;
  auto b = std::make_unique<TMolDataSpecialBond>(bcSingle);
  b->Atoms1()->AddAtomNum(M->AtomsCount());
  for (int32_t p : Positions) b->Atoms2()->AddAtomNum(p);
  M->SpecialBonds()->Insert(b.release());
}

TEST_F(NoMarkushGenerator, CombinationsOfGroups) {
  struct Row {
    const char* What;
    std::vector<std::u16string_view> Groups;
    int32_t Molecules;
  };
  // Two like groups: each unordered pair of carbons once (6 choose 2); unlike groups: each
  // ordered pair (6 x 5); six chlorines: hexachlorobenzene alone, after 6^6 - 1 skipped
  // combinations.
  for (const Row& r : {Row{"one Cl", {u"Cl"}, 6}, Row{"two Cl", {u"Cl", u"Cl"}, 15},
                       Row{"Cl and Br", {u"Cl", u"Br"}, 30},
                       Row{"six Cl", {u"Cl", u"Cl", u"Cl", u"Cl", u"Cl", u"Cl"}, 1}}) {
    SCOPED_TRACE(r.What);
    auto m = BenzeneRing();
    for (auto g : r.Groups) AddGroup(m.get(), g, {1, 2, 3, 4, 5, 6});
    TColl* list = m->NoMarkushMols();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Count(), r.Molecules);
    for (int32_t i = 0; i < list->Count(); ++i) {
      auto* c = static_cast<TMolecule*>(static_cast<TObject*>(list->At(i)));
      // Valence 4 on every ring carbon shows that a carbon gave up its hydrogen when it took a
      // group, and that the others kept theirs.
      for (int32_t a = 1; a <= 6; ++a) EXPECT_EQ(c->GetValence(a), 4);
      EXPECT_FALSE(c->HasMarkushBonds());
    }
  }
}

TEST_F(NoMarkushGenerator, NothingToEnumerate) {
  // No special bonds at all; a hydrogen as the group.
  auto plain = BenzeneRing();
  EXPECT_EQ(plain->CreateNoMarkushMols(false)->Count(), 0);
  EXPECT_EQ(plain->NoMarkushMols()->Count(), 0);
  EXPECT_EQ(plain->NoMarkushForQuery()->Count(), 0);
  for (auto label : {u"H", u"+H"}) {
    auto m = BenzeneRing();
    AddGroup(m.get(), u"R", {1, 2, 3});
    // Atom 7 is the group atom just added, so its long name turns the group into a hydrogen
    // whatever AddGroup called it.
    m->SetLongName(7, label);
    EXPECT_EQ(m->NoMarkushMols()->Count(), 0);
    TNoMarkushMolsGenerator gen(m.get(), false, false);
    EXPECT_EQ(gen.EnumeratedBonds(), 0);
    std::unique_ptr<TMolecule> c;
    EXPECT_FALSE(gen.GenerateNextMolecule(c));
    EXPECT_EQ(c, nullptr);
  }
}

TEST_F(NoMarkushGenerator, OligomerExpansionsJoinTheList) {
  // An ethane unit repeated three times without crossing bonds: three disconnected units.
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  auto bracket = std::make_unique<TMolDataMonomer>(std::initializer_list<uint16_t>{1, 2});
  // A count of 3 adds two copies to the unit already drawn: 2 + 2 * 2 = 6 atoms, in a single
  // molecule because there is a single count.
  bracket->BottomLabel = u"3";
  m->Monomers()->Insert(bracket.release());
  TColl* list = m->NoMarkushMols();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(static_cast<TMolecule*>(static_cast<TObject*>(list->At(0)))->AtomsCount(), 6);
  // Oligomers are not expanded for the query list.
  EXPECT_EQ(m->NoMarkushForQuery()->Count(), 0);
}

// The chlorine is atom 7 and the bromine atom 8; their position lists meet at atom 3 only, which
// is enough to intersect.
TEST_F(NoMarkushGenerator, TerminalAttachAtomsAndShadows) {
  auto m = BenzeneRing();
  AddGroup(m.get(), u"Cl", {1, 2, 3});
  AddGroup(m.get(), u"Br", {3, 4});
  EXPECT_TRUE(TNoMarkushMolsGenerator::IsTerminalAttachAtom(7, m.get()));
  EXPECT_FALSE(TNoMarkushMolsGenerator::IsTerminalAttachAtom(1, m.get()));
  TMolDataSpecialBonds* b = m->SpecialBonds();
  EXPECT_TRUE(TNoMarkushMolsGenerator::MarkushShadowsIntersects(b->At(0), b->At(1)));
  EXPECT_FALSE(TNoMarkushMolsGenerator::MarkushShadowsIntersects(b->At(0), nullptr));
  const TDynBooleanArray marks =
      TNoMarkushMolsGenerator::GetMarkushAtomsMarks({b->At(0), b->At(1)}, m.get());
  // Nine entries stand for the unused index 0 and eight atoms. Positions 1 to 4 are marked once
  // each, and group atoms 7 and 8 are not marked.
  EXPECT_EQ(marks, (TDynBooleanArray{false, true, true, true, true, false, false, false, false}));
  // Bonded, the group atom is no longer terminal.
  m->SetBond(7, 1, bcSingle, true);
  EXPECT_FALSE(TNoMarkushMolsGenerator::IsTerminalAttachAtom(7, m.get()));
}

} // namespace
