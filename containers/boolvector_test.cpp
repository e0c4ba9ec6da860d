/*
 * Checks the Boolean vector in its byte and packed forms, mostly by running the same steps on both
 * and expecting equal items. Make builds a vector in the wanted form and BoolBytes exposes its raw
 * bytes, for the tests that pin down the layout. Many cases use counts that are not a multiple of
 * eight, where leftover bits of the last packed byte could leak into a result.
 */
#include "containers/boolvector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "containers/numvector.h"
#include "containers/vectors_testutil.h"

namespace {

using Bools = std::vector<bool>;

// Starts empty and appends, so Default does not show in the items; it matters later, when the
// vector grows, is reset or serves as a shorter operand.
std::unique_ptr<TBoolVector> Make(Bools Items, bool Packed, bool Default = false) {
  auto v = Packed ? std::make_unique<TBoolVector>(0, Default, SparseForm)
                  : std::make_unique<TBoolVector>(0, Default);
  for (bool b : Items) v->Insert(b);
  return v;
}

std::vector<uint8_t> BoolBytes(const TBoolVector& V) {
  auto* p = static_cast<const uint8_t*>(V.Memory());
  // Count gives items in both forms, so the packed byte count has to be worked out from it.
  return std::vector<uint8_t>(p, p + (V.Sparse() ? (V.Count() + 7) / 8 : V.Count()));
}

} // namespace

TEST(BoolVector, PackedForm) {
  TBoolVector t(10, true, SparseForm);
  // The fill covers whole bytes, so the six bits past item 9 are set too, yet NumTrue must still
  // say 10.
  EXPECT_EQ(BoolBytes(t), (std::vector<uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(t.NumTrue(), 10);
  EXPECT_EQ(t.Count(), 10);

  // Item I is bit I mod 8 of byte I div 8.
  auto p = Make({true, false, false, true, false, false, false, false, false, true}, true);
  // 0x09 holds items 0 and 3, and 0x02 holds item 9 as bit 1 of the second byte.
  EXPECT_EQ(BoolBytes(*p), (std::vector<uint8_t>{0x09, 0x02}));
  p->SetSparse(false);
  EXPECT_EQ(BoolBytes(*p), (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 0, 0, 0, 1}));
  p->SetSparse(true);
  EXPECT_EQ(BoolBytes(*p), (std::vector<uint8_t>{0x09, 0x02}));
  EXPECT_EQ(p->Count(), 10);

  TBoolVector three(3, false, SparseForm);
  three.NotVector();
  EXPECT_EQ(three.NumTrue(), 3); // the bits past the count do not count
  // NotVector left 0xFF in the byte, so growing must turn items 3 to 7 back to the default.
  three.SetCount(10);
  EXPECT_EQ(three.NumTrue(), 3);
  EXPECT_EQ(three.Values(),
            (Bools{true, true, true, false, false, false, false, false, false, false}));

  auto ins = Make({true, false, true, true, false, false, true, true, false}, true);
  // Inserting at 0 pushes old item 7 over into the second byte; the next insert is at the count,
  // 10, and appends.
  ins->AtInsert(0, false);
  ins->AtInsert(10, true);
  EXPECT_EQ(ins->Values(),
            (Bools{false, true, false, true, true, false, false, true, true, false, true}));
  ins->AtDelete(1);
  ins->AtDelete(0);
  EXPECT_EQ(ins->Values(), (Bools{false, true, true, false, false, true, true, false, true}));
  EXPECT_EQ(ins->IndexOf(true), 1);
}

// Runs each operation on the four pairings of forms and takes the byte/byte result as the
// reference for the other three.
TEST(BoolVector, FormsAgree) {
  const Bools data = {true, false, true, true, false, false, true, true, false, true, false};
  // Eight items against eleven: when both are packed, one whole byte is combined at once and items
  // 8 to 10 use the operand's default.
  const Bools other = {false, false, true, false, true, true, false, true}; // shorter
  struct Op {
    const char* Name;
    std::function<void(TBoolVector&, const TBoolVector&)> Run;
  };
  const Op ops[] = {
      {"And", [](TBoolVector& v, const TBoolVector& t) { v.AndVector(t); }},
      {"Or", [](TBoolVector& v, const TBoolVector& t) { v.OrVector(t); }},
      {"Xor", [](TBoolVector& v, const TBoolVector& t) { v.XorVector(t); }},
      {"Not", [](TBoolVector& v, const TBoolVector&) { v.NotVector(); }},
      {"Items",
       [](TBoolVector& v, const TBoolVector&) {
         v.AndItem(0, false);
         v.OrItem(1, true);
         v.XorItem(2, true);
         v.NotItem(3);
       }},
      {"Fill", [](TBoolVector& v, const TBoolVector&) { v.FillValue(true); }},
      {"Default", [](TBoolVector& v, const TBoolVector&) { v.SetToDefault(); }},
      {"Sort", [](TBoolVector& v, const TBoolVector&) { v.Sort(); }},
      {"Invert", [](TBoolVector& v, const TBoolVector&) { v.Invert(); }},
      {"Assign", [](TBoolVector& v, const TBoolVector& t) { v.Assign(t); }},
      {"ShrinkGrow",
       [](TBoolVector& v, const TBoolVector&) {
         // Items 2, 3, 6 and 7 are true before the shrink, so their old bits must not reappear on
         // growing.
         v.SetCount(2);
         v.SetCount(12);
       }},
  };
  for (bool def : {false, true}) {
    for (const Op& op : ops) {
      Bools want;
      for (int form = 0; form < 4; ++form) {
        // Bit 0 of form packs v and bit 1 packs t.
        auto v = Make(data, form & 1, def);
        // The operand gets the opposite default, so mixing up the two defaults would change the
        // result.
        auto t = Make(other, form & 2, !def);
        op.Run(*v, *t);
        if (form == 0)
          want = v->Values();
        else
          EXPECT_EQ(v->Values(), want) << op.Name << " form " << form << " default " << def;
        EXPECT_EQ(v->NumTrue(), std::count(want.begin(), want.end(), true)) << op.Name;
      }
    }
  }
  // The exclusive or of a packed and a byte-form vector, item by item.
  auto x = Make({true, true, false, false}, true);
  x->XorVector(*Make({true, false, true, false}, false));
  EXPECT_EQ(x->Values(), (Bools{false, true, true, false}));
  // A shorter operand counts its missing items as its default.
  auto a = Make({true, true, true}, false);
  // The two missing items read as true and leave a as it was; the next operand defaults to false
  // and clears them.
  a->AndVector(*Make({true}, false, true));
  EXPECT_EQ(a->Values(), (Bools{true, true, true}));
  a->AndVector(*Make({true}, true, false));
  EXPECT_EQ(a->Values(), (Bools{true, false, false}));
}

TEST(BoolVector, NotVectorInvertsEveryItem) {
  for (bool packed : {false, true}) {
    auto v = Make({false, true, true, false, true, false, false, false, true}, packed);
    v->NotVector();
    EXPECT_EQ(v->Values(), (Bools{true, false, false, true, false, true, true, true, false}));
    // Packed, nine items leave seven unused bits that are inverted as well; without masking, the
    // count would be 12.
    EXPECT_EQ(v->NumTrue(), 5);
    v->NotVector();
    EXPECT_EQ(v->NumTrue(), 4);
  }
}

TEST(BoolVector, EqualityAndDomination) {
  // Both take two zero bytes, so only the count tells them apart.
  EXPECT_FALSE(TBoolVector(9, false, SparseForm).EqualTo(TBoolVector(10, false, SparseForm)));
  EXPECT_TRUE(Make({true, false, true}, true)->EqualTo(*Make({true, false, true}, false)));
  auto p = Make({true, false, true}, true);
  auto q = Make({false, true, false}, true);
  p->NotVector(); // also sets the five bits past p's items, which are not compared
  // Items 0 and 2 make 0x05, which inverts to 0xFA; its low three bits match q.
  EXPECT_EQ(BoolBytes(*p)[0], 0xFA);
  EXPECT_TRUE(p->EqualTo(*q));
  EXPECT_FALSE(Make({true}, false)->EqualTo(*Make({false}, false)));
  TInt32Vector n;
  EXPECT_EQ(VectorErrorOf([&] { p->EqualTo(n); }), u"Class TBoolVector: Incompatible classes.");
  EXPECT_EQ(VectorErrorOf([&] { p->Assign(n); }), u"Class TBoolVector: Assign error.");

  struct Case {
    Bools A, B;
    bool Want;
  };
  // A must be true wherever B is. Items past A's end are allowed when false, as in the third case,
  // but not when true, as in the second.
  const Case cases[] = {
      {{true, false}, {true}, true},
      {{true}, {true, true}, false},
      {{true}, {true, false}, true},
      {{false, true}, {true, false}, false},
      {{}, {}, true},
  };
  for (const Case& c : cases)
    for (int form = 0; form < 4; ++form)
      EXPECT_EQ(Make(c.A, form & 1)->Dominates(*Make(c.B, form & 2)), c.Want);
}

TEST(BoolVector, FillRandomGivesExactlyTheCount) {
  for (bool packed : {false, true}) {
    for (int32_t n : {0, 1, 7, 10, 33, 200}) {
      // n / 2 and n / 2 + 1 lie on either side of the point where FillRandom changes to placing
      // the false items. For small n some values fall outside 0..n and are skipped.
      for (int32_t k : {0, 1, n / 3, n / 2, n / 2 + 1, n - 1, n}) {
        if (k < 0 || k > n) continue;
        // The places are random, so one pass could miss a bad split; only the number of true items
        // is checked.
        for (int round = 0; round < 20; ++round) {
          TBoolVector v = TBoolVector(0, false);
          if (packed) v.SetSparse(true);
          v.SetCount(n);
          v.FillRandom(k);
          ASSERT_EQ(v.NumTrue(), k) << n << " " << k << (packed ? " packed" : "");
        }
      }
    }
  }
}

TEST(BoolVector, PopDebugAndErrors) {
  TBoolVector e;
  EXPECT_FALSE(e.Pop());
  EXPECT_EQ(e.Count(), 0);
  auto v = Make({true, false, true}, true);
  EXPECT_TRUE(v->Pop());
  // This false is a stored item and not the answer for an empty vector, as the remaining count of
  // 1 shows.
  EXPECT_FALSE(v->Pop());
  EXPECT_EQ(v->Count(), 1);
  std::ostringstream o;
  Make({true, false}, false)->DebugWrite(o);
  Make({true, false}, true)->DebugWrite01(o);
  e.DebugWrite(o);
  EXPECT_EQ(o.str(), "TRUE FALSE \n1 0 \n\n");
  // Bit 1 exists in the byte still in use, so the check has to go by items and not by bytes.
  EXPECT_EQ(VectorErrorOf([&] { v->GetAt(1); }), u"Class TBoolVector: Range check error (1).");

  uint8_t mem[3] = {1, 0, 1};
  TBoolVector on(3, mem, false, OnMemory);
  EXPECT_EQ(on.Values(), (Bools{true, false, true}));
  // The vector works directly on mem, so the inversion shows up there; growing is refused because
  // the memory belongs to the caller.
  on.NotVector();
  EXPECT_EQ(mem[0], 0);
  EXPECT_EQ(VectorErrorOf([&] { on.Insert(true); }), u"Class TBoolVector: Data array is external.");
}
