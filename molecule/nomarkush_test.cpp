#include "molecule/nomarkush.h"

#include <gtest/gtest.h>

#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbuild_testutil.h"

namespace {

// A Markush bond from the group atom 1 to the shadow atoms 2, 3 and 4.
std::unique_ptr<TMolDataSpecialBond> Markush(std::u16string Label) {
  auto b = std::make_unique<TMolDataSpecialBond>(bcSingle);
  b->Atoms1()->AddAtomNum(1);
  for (int32_t a : {2, 3, 4}) b->Atoms2()->AddAtomNum(a);
  b->Label2 = std::move(Label);
  return b;
}

TEST(NoMarkush, QueryLabels) {
  struct Row {
    const char16_t* Label;
    bool Kept;
  };
  for (const Row& r : {Row{u"A", true}, Row{u"Q", true}, Row{u"H0", true}, Row{u"[C,N]", true},
                       Row{u"R1", false}, Row{u"[C", false}}) {
    SCOPED_TRACE(testing::Message() << std::string(r.Label, r.Label + std::char_traits<char16_t>::length(r.Label)));
    auto b = Markush(r.Label);
    EXPECT_EQ(MarkushQueryLabel(b.get(), 1), r.Kept ? std::u16string(r.Label) : u"");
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
  TDynInt32Array v{0, 0, 1, 1, 1};
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), &v, 1, m.get(), false), 1);
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), &v, 0, m.get(), false), 0);
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), nullptr, 0, m.get(), false), 1);
  m->AtomPtr(2)->MonomerIndex = u"1";
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), &v, 1, m.get(), false), 0);
  EXPECT_EQ(MarkushPartEnds(bonds.At(0), &v, 1, m.get(), true), 1);

  EXPECT_TRUE(ReplaceSingleBondEnd(1, 9, bonds.At(0)));
  EXPECT_EQ(bonds.At(0)->Atoms1()->GetAt(0), 9);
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
  auto self = TMolecule::CreateSimple(300);
  TCollOf<TMolecule> list(10, 10);
  int32_t accepted = 0;
  for (int32_t i = 0; i < 7000; ++i) {
    auto m = std::make_unique<TMolecule>();
    if (!AcceptNoMarkushMol(self.get(), m.get(), &list)) break;
    m.release();
    ++accepted;
  }
  EXPECT_EQ(accepted, 6667);
  EXPECT_EQ(list.Count(), 6667);
  TMolecule empty;
  auto m = std::make_unique<TMolecule>();
  EXPECT_FALSE(AcceptNoMarkushMol(&empty, m.get(), &list));
}

TEST(NoMarkush, HydrogenGroupsAreNotEnumerated) {
  auto mol = MakeMol({u"C", u"C", u"C", u"C"}, {});
  auto b = Markush(u"");
  ASSERT_TRUE(b->IsMarkush());
  EXPECT_FALSE(IsHPlusMarkush(mol.get(), b.get()));
  for (auto label : {u"H", u"+H"}) {
    mol->SetLongName(1, label);
    EXPECT_TRUE(IsHPlusMarkush(mol.get(), b.get()));
  }
  mol->SetLongName(1, u"CL");
  EXPECT_FALSE(IsHPlusMarkush(mol.get(), b.get()));
  EXPECT_FALSE(IsHPlusMarkush(mol.get(), nullptr));
}

} // namespace
