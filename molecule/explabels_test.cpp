/*
 * Tests the label list and its items at three levels: look-ups that build molecules, the stored
 * bytes, and the list as part of a molecule. Look-ups that must build something run against a stub
 * put into LabelMoleculeHook, and gLookups tells a remembered answer from a new reading. Storage
 * is checked against bytes assembled by hand, then by loading them back, whole and cut short.
 */
#include "molecule/explabels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/memstreams.h"
#include "core/workbudget_testutil.h"
#include "molecule/mol_data_testutil.h"
#include "molecule/molbuild_testutil.h"
#include "platform/codepage.h"
#include "platform/testsupport/scopedset.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds "Me" as one carbon with a mark set; counts the look-ups.
int gLookups = 0;
std::unique_ptr<TMolecule> TestLabelMolecule(std::u16string_view Label, TWorkBudget&,
                                             std::optional<TLabelRefusal>*) {
  // Counted before the label is tested, so a label without a molecule counts as a look-up too.
  ++gLookups;
  if (Label != u"Me") return nullptr;
  auto m = MakeMol({u"C"}, {});
  // A nonzero mark, so that the test can see it cleared on the way into the list.
  m->SetAtomMark(1, 3, 7);
  return m;
}

struct TLabelHook {
  TLabelHook() { gLookups = 0; }
  plat::test::TScopedSet<TLabelMoleculeHook> Hook{LabelMoleculeHook, TestLabelMolecule};
};

std::unique_ptr<TMolecule> Ethane() { return MakeMol({u"C", u"C"}, {{1, 2, bcSingle}}); }

// The expected bytes take the molecule's part from its own Store, so ItemStoredForm pins down only
// what the item writes around it.
Bytes MolForm(TMolecule& M) {
  TMemStream s;
  M.Store(s, true);
  return Bytes(s.RawMemory(), s.RawMemory() + s.GetSize());
}

TEST(ExpandedLabels, MoleculesFromLabelsAreRememberedEvenWhenMissing) {
  TLabelHook hook;
  TExpandedLabels l;
  EXPECT_EQ(l.GetMol(u"", TCallBudget()), nullptr);
  EXPECT_EQ(l.GetMol(u"Xyz", TCallBudget()), nullptr);
  EXPECT_EQ(l.GetMol(u"Xyz", TCallBudget()), nullptr);
  // One call for three look-ups: the empty label never reaches the hook, and the second "Xyz" is
  // answered by the item kept with a nil molecule.
  EXPECT_EQ(gLookups, 1);
  TMolecule* me = l.GetMol(u"Me", TCallBudget());
  ASSERT_NE(me, nullptr);
  EXPECT_TRUE(me->AtomPtr(0)->HasNoCoord);
  EXPECT_EQ(me->GetAtomMark(1, 3), 0);
  EXPECT_EQ(l.GetMol(u"Me", TCallBudget()), me);
  EXPECT_EQ(gLookups, 2);

  TExpandedLabelItem item(u"Xyz", TCallBudget());
  EXPECT_EQ(item.FMol, nullptr);
  item.SetTheLabel(u"Me", TCallBudget());
  EXPECT_NE(item.FMol, nullptr);
  EXPECT_EQ(item.TheLabel(), u"Me");
}

TEST(ExpandedLabels, SortedOrdinallyAndCaseSensitive) {
  TExpandedLabels l;
  for (const char16_t* s : {u"Ph", u"PH", u"Et", u"ph"}) {
    std::unique_ptr<TMolecule> m = Ethane();
    EXPECT_TRUE(l.AddItem(s, m));
    // The list now owns the molecule; a refused duplicate, below, stays with the caller.
    EXPECT_EQ(m, nullptr);
  }
  std::unique_ptr<TMolecule> again = Ethane();
  EXPECT_FALSE(l.AddItem(u"PH", again));
  EXPECT_NE(again, nullptr);
  std::vector<std::u16string> labels;
  for (TExpandedLabelItem* i : l) labels.push_back(i->FLabel);
  // Order by code unit: E (45 hex) before P (50) before p (70), and H (48) before h (68), so "PH"
  // precedes "Ph".
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Et", u"PH", u"Ph", u"ph"}));
  EXPECT_NE(l.FindItem(u"PH"), l.FindItem(u"Ph"));
  EXPECT_EQ(l.FindItem(u"pH"), nullptr);
}

TEST(ExpandedLabels, ItemStoredForm) {
  // The expected "?" stands for an alpha that code page 1252 cannot write; another code page could
  // give another byte.
  if (plat::SystemCodePage() != 1252) GTEST_SKIP() << "needs a Western European code page";
  TExpandedLabelItem item(u"\u03B1Ph", Ethane());
  TMemStream s;
  item.Store(s);
  TBytes payload;
  // Flags 5 are bit 0 (molecule) and bit 2 (UTF-8 label).
  payload.U8(1).U8(0x05).Str("?Ph").Raw(MolForm(*item.FMol).data(), MolForm(*item.FMol).size());
  // Four bytes: two for the alpha, one each for P and h.
  payload.I32(4).Raw("\xCE\xB1Ph", 4);
  TBytes expected;
  // The chunk's length counts its own four bytes.
  expected.I32(static_cast<int32_t>(4 + payload.B.size())).Add(payload);
  EXPECT_EQ(Bytes(s.RawMemory(), s.RawMemory() + s.GetSize()), expected.B);
  s.Seek(0);
  auto back = TExpandedLabelItem::Load(s);
  EXPECT_EQ(back->FLabel, u"\u03B1Ph");
  EXPECT_TRUE(back->IsEqualTo(&item));
  EXPECT_EQ(s.GetPos(), s.GetSize());

  // An ASCII label without a molecule: flags 0, only the 8-bit label.
  TExpandedLabelItem bare(u"Et", nullptr);
  TMemStream b;
  bare.Store(b);
  TBytes e2;
  e2.I32(4 + 1 + 1 + 4).U8(1).U8(0).Str("Et");
  EXPECT_EQ(Bytes(b.RawMemory(), b.RawMemory() + b.GetSize()), e2.B);
}

TEST(ExpandedLabels, ListRoundTripDropsItemsWithoutMolecules) {
  TExpandedLabels l;
  for (const char16_t* s : {u"Ph", u"PH", u"\u00C9t\u03B2"}) {
    std::unique_ptr<TMolecule> m = Ethane();
    l.AddItem(s, m);
  }
  l.GetMol(u"Unknown", TCallBudget()); // remembered without a molecule
  // Store writes all four items, as the count in the header below shows; the one without a
  // molecule is dropped on Load.
  ASSERT_EQ(l.Count(), 4);
  TMemStream s;
  l.Store(s);
  const Bytes all(s.RawMemory(), s.RawMemory() + s.GetSize());
  // A set chunk without flags, then the old collection header (4 items, limit and delta 10).
  EXPECT_EQ(Bytes(all.begin() + 4, all.begin() + 11), (Bytes{0, 4, 0, 10, 0, 10, 0}));
  EXPECT_EQ(all.back(), 0); // no duplicates
  s.Seek(0);
  auto back = TExpandedLabels::Load(s);
  EXPECT_EQ(s.GetPos(), s.GetSize());
  std::vector<std::u16string> labels;
  for (TExpandedLabelItem* i : *back) labels.push_back(i->FLabel);
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"PH", u"Ph", u"\u00C9t\u03B2"}));
  EXPECT_NE(back->FindItem(u"\u00C9t\u03B2"), nullptr);

  auto copy = TExpandedLabels::CreateCopy(back.get());
  EXPECT_TRUE(copy->IsEqualTo(back.get()));
  EXPECT_NE(copy->FindItem(u"Ph")->FMol, back->FindItem(u"Ph")->FMol);
  // Changing the copy's molecule must make the lists differ, which shows that the copy is deep and
  // that marks are compared.
  copy->FindItem(u"Ph")->FMol->SetAtomMark(1, 1, 1);
  EXPECT_FALSE(copy->IsEqualTo(back.get()));
  copy->CopyFrom(nullptr);
  EXPECT_EQ(copy->Count(), 0);

  // Each shorter prefix, from no bytes to all but the last, must either throw or leave the stream
  // invalid; a cut list must not load as if whole.
  for (size_t n = 0; n < all.size(); ++n) {
    SCOPED_TRACE(n);
    const Bytes part(all.begin(), all.begin() + n);
    TFixedMemStream in(part);
    try {
      auto cut = TExpandedLabels::Load(in);
      EXPECT_FALSE(in.Valid());
    } catch (const EZYXException&) {
    }
  }
}

TEST(ExpandedLabels, MoleculeCopiesCarryTheList) {
  auto m = Ethane();
  std::unique_ptr<TMolecule> lm = Ethane();
  m->GetExpandedLabelsCreate()->AddItem(u"Et", lm);
  m->SetLongName(1, u"Et");
  EXPECT_TRUE(m->AtomHasLabelMol(1));
  EXPECT_FALSE(m->AtomHasLabelMol(2));
  EXPECT_TRUE(m->HasAddData());
  auto c = TMolecule::MakeCopy(m.get());
  ASSERT_NE(c->ExpandedLabels(), nullptr);
  EXPECT_NE(c->ExpandedLabels(), m->ExpandedLabels());
  EXPECT_TRUE(c->SimpleExactEqual(m.get()));
  // Without its list the copy is no longer equal, so the comparison covers the labels too.
  c->SetExpandedLabels(nullptr);
  EXPECT_FALSE(c->SimpleExactEqual(m.get()));
}

} // namespace
