/*
 * Checks special bonds through their queries, stored bytes, text form, copies and collection
 * operations. Bonds come from a small builder or from CreateBioSequence, and expected chunks are
 * assembled by hand, so a change of field order or flag bits shows up. Round trips and truncated
 * input then exercise loading.
 */
#include "molecule/mol_dataspecialbond.h"

#include <gtest/gtest.h>

#include "molecule/mol_data_testutil.h"

namespace {

using Atoms = std::vector<uint16_t>;

// BondConn is 1 rather than the default 0, so the stored and text forms show a value that was
// really set.
std::unique_ptr<TMolDataSpecialBond> Markush(Atoms End1, Atoms End2) {
  auto b = std::make_unique<TMolDataSpecialBond>(1);
  b->Atoms1()->SetItems(End1);
  b->Atoms2()->SetItems(End2);
  return b;
}

TEST(MolDataSpecialBond, MarkushAndMultiCentreEnds) {
  auto b = Markush({3, 4, 5}, {9});
  EXPECT_TRUE(b->IsMarkush());
  EXPECT_EQ(b->MarkushShadowAtoms(), b->Atoms1());
  EXPECT_EQ(b->MarkushGroupAttachAtomList(), b->Atoms2());
  EXPECT_EQ(b->MarkushGroupAttachAtom(), 9);

  b->SetFerrocene1(true);
  EXPECT_FALSE(b->Markush1());
  EXPECT_FALSE(b->IsMarkush());
  // End 1 now carries the flag and holds three atoms, so neither branch of the lookup fits.
  EXPECT_EQ(b->MarkushGroupAttachAtomList(), nullptr);
  EXPECT_EQ(b->MarkushGroupAttachAtom(), 0);
  EXPECT_TRUE(b->IsFerrocene());

  // Taken before the label and coordinate are set, to prove at the end that IsEqualTo sees those
  // differences.
  auto before = TMolDataSpecialBond::Copy(*b);
  b->Label1 = u"R";
  b->X1 = 2;
  auto copy = TMolDataSpecialBond::Copy(*b);
  b->SwapAtoms();
  EXPECT_EQ(b->Atoms1()->Values(), (Atoms{9}));
  EXPECT_EQ(b->Label2, u"R");
  EXPECT_EQ(b->X2, 2);
  EXPECT_TRUE(b->Ferrocene2());
  EXPECT_FALSE(b->Ferrocene1());
  b->SwapAtoms();
  EXPECT_TRUE(b->IsEqualTo(copy.get()));
  EXPECT_FALSE(b->IsEqualTo(before.get()));
}

TEST(MolDataSpecialBond, HPlusLabels) {
  EXPECT_EQ(TMolDataSpecialBond::CleanMarkushLabel(u"+ h"), u"+H");
  EXPECT_EQ(TMolDataSpecialBond::CleanMarkushLabel(u"r-1_x"), u"R-1X");
  auto b = Markush({3, 4}, {9});
  b->Label2 = u"+ h";
  EXPECT_TRUE(b->HPlusMarkush());
  b->SetFerrocene1(true);
  EXPECT_FALSE(b->HPlusMarkush());
  // End 2 is still unflagged, which makes Label1 the one that counts.
  b->Label1 = u"H";
  EXPECT_TRUE(b->HPlusMarkush());
}

TEST(MolDataSpecialBond, BioSequenceRecord) {
  auto b = TMolDataSpecialBond::CreateBioSequence(std::vector<int32_t>{4, 5, 6});
  ASSERT_TRUE(b->IsBioSequence());
  ASSERT_NE(b->BsqGridCalc(), nullptr);
  EXPECT_EQ(b->BsqGridCalc()->LineLength(), 50);
  EXPECT_EQ(b->BsqGridCalc()->GetLinesCount(), 1);
  EXPECT_TRUE(b->IsFirstAtom(4));
  EXPECT_TRUE(b->IsLastAtom(6));
  EXPECT_FALSE(b->IsFirstAtom(0));
  EXPECT_EQ(b->AtomPosition(5), 1);
  EXPECT_EQ(b->AtomPosition(0), -1);
  EXPECT_EQ(b->AtomsCount(), 3);
  EXPECT_TRUE(b->BsqContainAtoms({6, 4}));
  EXPECT_FALSE(b->IsMarkush());

  // 0x0C is bo3Letter and boDescription with both line bits clear.
  b->BsqOptions = 0x0C;
  b->SetBsqLinesNumeration(TBioSequenceLinesNumeration::bslnMixed);
  EXPECT_EQ(b->BsqOptions, 0x0C);
  b->SetBsqLinesNumeration(TBioSequenceLinesNumeration::bslnRight);
  EXPECT_EQ(b->BsqOptions, 0x0E);
  EXPECT_EQ(b->BsqAbbrevView(), TBsqAbbreviationView::bav3Letter);
  b->SetBsqAbbrevView(TBsqAbbreviationView::bav1Letter);
  b->SetBsqDescriptionView(false);
  EXPECT_EQ(b->BsqOptions, 0x02);
  EXPECT_EQ(b->BsqLinesNumeration(), TBioSequenceLinesNumeration::bslnRight);

  // The second list is empty, so the payload goes from end 1 and its zero coordinates straight to
  // BondConn, type and options.
  TBytes p;
  p.Add(TBytes::AtomList(*b->Atoms1())).F32(0).F32(0).F32(0).I32(0).U8(4).U8(0x02);
  const auto bytes = StoredBytes(*b);
  // 0x61 is 0x01 for the atoms of end 1, 0x20 for the type and 0x40 for the options.
  EXPECT_EQ(bytes, TBytes::Chunk(0x61, p).B);
  auto back = RoundTrip(*b);
  EXPECT_TRUE(back->IsEqualTo(b.get()));
  EXPECT_NE(back->BsqGridCalc(), nullptr);
  ExpectTruncationsRefused<TMolDataSpecialBond>(bytes);
  EXPECT_EQ(b->asString(), u"[4 5 6],,BC=0,BT=4,BO=2");
}

TEST(MolDataSpecialBond, StoredFormOfEveryField) {
  auto b = Markush({5, 6}, {12});
  b->DrawStyleID = 3;
  b->Label1 = u"R";
  b->Label2 = u"x";
  b->X1 = 1, b->Y1 = 2, b->Z1 = 3, b->X2 = -1, b->Y2 = -2, b->Z2 = 0.5f;
  b->SetFerrocene2(true);
  TBytes p;
  p.Add(TBytes::AtomList(*b->Atoms1())).F32(1).F32(2).F32(3);
  p.Add(TBytes::AtomList(*b->Atoms2())).F32(-1).F32(-2).F32(0.5f);
  p.I32(1).I32(3).Str("R").Str("x").U8(2);
  // 0x3F sets every flag except the sequence one, 0x40.
  EXPECT_EQ(StoredBytes(*b), TBytes::Chunk(0x3F, p).B);
  EXPECT_TRUE(RoundTrip(*b)->IsEqualTo(b.get()));

  // an end without atoms stores no coordinates
  auto lone = Markush({}, {12});
  lone->X1 = 7;
  TBytes q;
  q.Add(TBytes::AtomList(*lone->Atoms2())).F32(0).F32(0).F32(0).I32(1);
  EXPECT_EQ(StoredBytes(*lone), TBytes::Chunk(0x02, q).B);
}

TEST(MolDataSpecialBond, TextForms) {
  auto b = Markush({5, 6, 7, 8, 9, 10}, {12});
  b->Label1 = u"R";
  EXPECT_EQ(b->asString(), u"[5 6 7 8 9 10],[12],BC=1,L1=R");
  b->X2 = 10.5f;
  b->DrawStyleID = 2;
  b->SetFerrocene2(true);
  const std::u16string text = b->asString();
  EXPECT_EQ(text, u"[5 6 7 8 9 10],[12],BC=1,DS=2,L1=R,X2=10.5,BT=2");
  EXPECT_TRUE(TMolDataSpecialBond::CreateFromString(text)->IsEqualTo(b.get()));
  // Q is an unknown key and must do no harm, while BT=4 has to bring the calculator into being.
  auto seq = TMolDataSpecialBond::CreateFromString(u"[1 2],[],bc=0,BT=4,BO=1,Q=5,L2=");
  EXPECT_TRUE(seq->IsBioSequence());
  EXPECT_NE(seq->BsqGridCalc(), nullptr);
  EXPECT_EQ(seq->BsqLinesNumeration(), TBioSequenceLinesNumeration::bslnLeft);
}

TEST(MolDataSpecialBond, EqualityCopiesAndRenumbering) {
  auto a = Markush({3, 4}, {9});
  auto b = TMolDataSpecialBond::Copy(*a);
  // Close enough to 0 to count as equal under the coordinate tolerance.
  b->Y2 = 1e-8f;
  EXPECT_TRUE(a->IsEqualTo(b.get()));
  b->BsqOptions = 1;
  EXPECT_FALSE(a->IsEqualTo(b.get()));
  EXPECT_FALSE(a->IsEqualTo(nullptr));
  EXPECT_FALSE(a->CopyFrom(nullptr));

  TMolDataSpecialBonds bonds;
  // release() hands the bond over to the collection, which frees its items.
  bonds.Insert(Markush({1, 2}, {3}).release());
  bonds.Insert(Markush({1, 2}, {4}).release());
  bonds.Insert(TMolDataSpecialBond::CreateBioSequence(std::vector<int32_t>{2, 3}).release());
  auto copy = TMolDataSpecialBonds::Copy(&bonds);
  EXPECT_TRUE(copy->IsEqualTo(&bonds));
  // Each sequence needs a calculator built for itself, so a copied collection must not share them.
  EXPECT_NE(copy->At(2)->BsqGridCalc(), bonds.At(2)->BsqGridCalc());
  auto back = RoundTrip(bonds);
  EXPECT_TRUE(back->IsEqualTo(&bonds));
  ExpectTruncationsRefused<TMolDataSpecialBonds>(StoredBytes(bonds));

  bonds.ShiftBonds(1, 2, 3);
  bonds.ScaleBonds(2, 2, 2, 0, 0, -3);
  // X1 is (0 + 1 + 0) * 2 = 2 and Z2 is (0 + 3 - 3) * 2 = 0, which shows that the offset acts
  // before the scale.
  EXPECT_EQ(bonds.At(0)->X1, 2);
  EXPECT_EQ(bonds.At(0)->Z2, 0);

  // atom 3 goes (the first bond loses its second end), 4 -> 3
  bonds.RenumAtoms({0, 1, 2, 0, 3});
  // The table is indexed by the old atom number, and 0 means the atom is gone.
  ASSERT_EQ(bonds.Count(), 2);
  EXPECT_EQ(bonds.At(0)->Atoms2()->Values(), (Atoms{3}));
  EXPECT_EQ(bonds.At(1)->Atoms1()->Values(), (Atoms{2})); // a sequence keeps going
}

} // namespace
