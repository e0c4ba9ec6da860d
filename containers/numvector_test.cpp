/*
 * Checks the number vectors in their dense and sparse forms. The main test runs a table of
 * operations on the same data in all four combinations of forms and takes the run with two dense
 * vectors as the reference for the other three. That shows only that the forms agree, so the later
 * tests pin down results worked out by hand: storage counts, error texts, wrapping, insertion
 * points and printed output. Most vectors come from one helper, which creates an empty vector of
 * the wanted form and then sets its items.
 */
#include "containers/numvector.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "containers/vectors_testutil.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Starting from count 0 leaves the size to SetItems. Items equal to Default are passed like the
// others but are not stored in the sparse form: {5, 5, 0, 5} with default 0 stores three items.
template <class V>
std::unique_ptr<V> Make(std::vector<typename V::TItem> Items, typename V::TItem Default,
                        bool Sparse) {
  auto v = Sparse ? std::make_unique<V>(0, Default, SparseForm) : std::make_unique<V>(0, Default);
  v->SetItems(Items);
  return v;
}

// One operation of the equivalence table: changes V and/or reports a result as text.
struct NamedOp {
  const char* Name;
  // Run has to write to Out whatever result it wants compared. Changes to V need no output,
  // because the test compares V's items, count and default value itself.
  std::function<void(TInt32Vector& V, TInt32Vector& W, std::ostream& Out)> Run;
};

// Every numeric operation that has a sparse path, over one table of data.
std::vector<NamedOp> AllOps() {
  using V = TInt32Vector;
  using O = std::ostream;
  // A new row needs no expected value, but it must leave V in the form it came in. The data
  // contains the smallest int32, so Abs and DivScalar(-1) meet the one value whose negation does
  // not fit, and both forms must wrap it alike.
  std::vector<NamedOp> ops = {
      {"nothing", [](V&, V&, O&) {}},
      {"AddScalar", [](V& v, V&, O&) { v.AddScalar(3); }},
      {"AddScalarRange", [](V& v, V&, O&) { v.AddScalar(9, 2, 5); }},
      {"SubScalar", [](V& v, V&, O&) { v.SubScalar(4); }},
      {"MulScalar", [](V& v, V&, O&) { v.MulScalar(-3); }},
      {"DivScalar", [](V& v, V&, O&) { v.DivScalar(2); }},
      {"DivScalarMinus1", [](V& v, V&, O&) { v.DivScalar(-1); }},
      {"Abs", [](V& v, V&, O&) { v.Abs(); }},
      {"Sqr", [](V& v, V&, O&) { v.Sqr(); }},
      {"ArithmeticProgression", [](V& v, V&, O&) { v.ArithmeticProgression(4, -3); }},
      {"AddVector", [](V& v, V& w, O&) { v.AddVector(w); }},
      {"SubVector", [](V& v, V& w, O&) { v.SubVector(w); }},
      {"MulVector", [](V& v, V& w, O&) { v.MulVector(w); }},
      {"AddScaled", [](V& v, V& w, O&) { v.AddScaled(3, w); }},
      {"AddVectorRange", [](V& v, V& w, O&) { v.AddVectorRange(1, w, 2, 6); }},
      {"SubVectorRange", [](V& v, V& w, O&) { v.SubVectorRange(0, w, 3, 5); }},
      {"ItemOps",
       [](V& v, V&, O& o) {
         // The calls run left to right and build on each other. With default 0, MulItem turns item
         // 5 from 7 into 21 and XorItem then makes it 0, so a stored item has to become a default
         // one; OrItem does the reverse, turning item 2 from 0 into 6.
         o << v.IncItem(4, 2) << ' ' << v.DecItem(1, 5) << ' ' << v.MulItem(5, 3) << ' '
           << v.DivItem(9, 2) << ' ' << v.OrItem(2, 6) << ' ' << v.XorItem(5, 21) << ' '
           << v.AndItem(12, 0xF0) << ' ' << v.NotItem(3);
       }},
      {"Shrink", [](V& v, V&, O&) { v.SetCount(5); }},
      {"ShrinkGrow",
       [](V& v, V&, O&) {
         // The items cut off by the first call must come back as the default, not as their old
         // values.
         v.SetCount(4);
         v.SetCount(20);
       }},
      {"AtInsertDefault", [](V& v, V&, O&) { v.AtInsert(1, v.DefaultValue()); }},
      {"AtInsertValue", [](V& v, V&, O&) { v.AtInsert(3, 9); }},
      {"AtInsertEnd", [](V& v, V&, O& o) { o << v.Insert(5); }},
      {"AtDelete", [](V& v, V&, O&) { v.AtDelete(4); }},
      {"AtDeleteStored", [](V& v, V&, O&) { v.AtDelete(1); }},
      {"DeleteRange", [](V& v, V&, O&) { v.DeleteRange(2, 3); }},
      {"Move", [](V& v, V&, O&) { v.Move(1, 6); }},
      {"PopLast", [](V& v, V&, O& o) { o << v.Pop() << ' ' << v.Last(); }},
      {"FillRange", [](V& v, V&, O&) { v.FillValue(2, 6, 5); }},
      {"FillAll", [](V& v, V&, O&) { v.FillValue(-8); }},
      {"FillDefault", [](V& v, V&, O&) { v.FillValue(v.DefaultValue()); }},
      {"SetToDefault", [](V& v, V&, O&) { v.SetToDefault(); }},
      {"MoveRangeUp", [](V& v, V&, O&) { v.MoveRange(0, 3, 4); }},
      {"MoveRangeDown", [](V& v, V&, O&) { v.MoveRange(5, 1, 3); }},
      {"ExchangeRange", [](V& v, V&, O&) { v.ExchangeRange(0, 6, 3); }},
      {"CopyRange", [](V& v, V& w, O&) { v.CopyRange(2, w, 0, 4); }},
      {"CopyRangeGrows", [](V& v, V& w, O&) { v.CopyRange(10, w, 0, 5); }},
      {"Searches",
       [](V& v, V&, O& o) {
         // The start positions run past both ends, from -1 to Count + 1. 99 is absent from the
         // data, while 0 and 5 each serve once as the default, which the sparse form has to find
         // without storing it.
         for (int32_t x : {0, 5, 7, -3, 99, kMin})
           for (int32_t i = -1; i <= v.Count() + 1; ++i)
             o << v.IndexFrom(i, x) << ',' << v.LastIndexFrom(i, x) << ' ';
         o << v.NumberOfValues(0) << ' ' << v.NumberOfValues(5) << ' ' << v.IndexOf(0) << ' '
           << v.LastIndexOf(5);
       }},
      {"DeleteValues", [](V& v, V&, O&) { v.DeleteValues(5); }},
      {"DeleteValueRange", [](V& v, V&, O&) { v.DeleteValues(-3, 5); }},
      {"Deletes",
       [](V& v, V&, O& o) {
         // Each deletion shifts the positions the next one sees. The results are 1, 10, 2 and 7,
         // then -1 for the absent value.
         o << v.Delete(5) << ' ' << v.DeleteLast(0) << ' ' << v.DeleteFrom(2, 0) << ' '
           << v.DeleteLastFrom(8, 5) << ' ' << v.Delete(12345);
       }},
      {"Extremes",
       [](V& v, V&, O& o) {
         int32_t a, b;
         // Each call sets a or b before the same chain prints it, since << evaluates its left side
         // first.
         o << v.Min() << ' ' << v.Max() << ' ' << v.MinIndexFromTo(2, 8, a) << '=' << a << ' '
           << v.MaxIndexFromTo(3, 9, b) << '=' << b << ' ' << v.MinIndex(a) << '=' << a << ' '
           << v.MaxIndex(b) << '=' << b;
         // The maximum comes first in the argument list: items 1 to 3 are 5, 0, 0, so a becomes 5
         // and b becomes 0.
         v.MaxMinFromTo(1, 3, a, b);
         o << ' ' << a << ' ' << b;
         uint32_t hi, lo;
         v.MaxMinAbsDiffFromTo(0, v.Count() - 1, hi, lo);
         o << ' ' << hi << ' ' << lo;
       }},
      {"Sums",
       [](V& v, V& w, O& o) {
         o << v.SumFromTo(1, 9) << ' ' << v.Sum() << ' ' << v.AbsSumFromTo(0, v.Count() - 1)
           << ' ' << double(v.MiddleFromTo(2, 5)) << ' ' << v.SqrSum() << ' ' << v.DotProduct(w)
           << ' ' << v.ScrEuclidianMetric(w) << ' ' << v.RectangularMetric(w);
       }},
      {"Sort", [](V& v, V&, O&) { v.Sort(); }},
      {"SortDesc", [](V& v, V&, O&) { v.SortDesc(); }},
      {"SortedSearches",
       [](V& v, V&, O& o) {
         // The data has repeated values, and a binary search may stop at any of the equal items.
         // The sparse search must therefore probe in the same order as the dense one to report the
         // same position.
         v.Sort();
         int32_t i;
         for (int32_t x : {kMin, -3, 0, 1, 5, 7, kMax}) {
           o << v.SearchInSorted(x) << ' ' << v.Search(x, i);
           o << '@' << i << ' ';
         }
         v.SortDesc();
         for (int32_t x : {kMin, 0, 4, 5, kMax}) {
           o << v.SearchDescInSorted(x) << ' ' << v.SearchDesc(x, i);
           o << '@' << i << ' ';
         }
       }},
      {"Invert", [](V& v, V&, O&) { v.Invert(); }},
      {"Exchange", [](V& v, V&, O&) { v.Exchange(0, 4); }},
      {"Concatenate", [](V& v, V& w, O&) { v.ConcatenateWith(w); }},
      {"Assign", [](V& v, V& w, O&) { v.Assign(w); }},
      {"Equal", [](V& v, V& w, O& o) { o << v.EqualTo(w); }},
      {"FormRoundTrip",
       [](V& v, V&, O&) {
         // Two switches bring the vector back to its starting form, which the test checks after
         // each row.
         v.SetSparse(!v.Sparse());
         v.SetSparse(!v.Sparse());
       }},
  };
  return ops;
}

std::string Text(const std::vector<int32_t>& V) {
  std::ostringstream o;
  for (int32_t x : V) o << x << ' ';
  return o.str();
}

} // namespace

TEST(NumberVector, DenseAndSparseFormsAgreeOnEveryOperation) {
  const std::vector<int32_t> data = {0, 5, 0, 0, -3, 7, 0, 0, 0, 5, kMin, 0, kMax};
  const std::vector<int32_t> operand = {1, -2, 0, 3, 0, 0, 4, 0, -1, 2, 1, 0}; // one shorter
  // Both defaults occur in the data. With 0 the sparse form stores 6 of the 13 items, with 5 it
  // stores 11.
  for (int32_t def : {0, 5}) {
    for (const NamedOp& op : AllOps()) {
      std::string want, wantItems;
      // Bit 0 of form makes v sparse and bit 1 makes w sparse. Form 0 has to come first, as it
      // supplies the text that the others are compared with.
      for (int form = 0; form < 4; ++form) {
        auto v = Make<TInt32Vector>(data, def, form & 1);
        // The operand's default differs from both defaults of v, so a sparse path cannot skip
        // positions stored in neither vector. With default 0, position 0 holds 0 in v and 1 in w,
        // both unstored, yet AddVector must give 1.
        auto w = Make<TInt32Vector>(operand, 1, form & 2);
        std::ostringstream out;
        op.Run(*v, *w, out);
        // Holds even for Assign and CopyRange from an operand in the other form: the target keeps
        // its own.
        EXPECT_EQ(v->Sparse(), bool(form & 1));
        std::string items = Text(v->Values()) + "/" + std::to_string(v->Count()) + "/" +
                            std::to_string(v->DefaultValue());
        if (form == 0) {
          want = out.str();
          wantItems = items;
        } else {
          EXPECT_EQ(out.str(), want) << op.Name << " default " << def << " form " << form;
          EXPECT_EQ(items, wantItems) << op.Name << " default " << def << " form " << form;
        }
      }
    }
  }
}

TEST(NumberVector, ReferenceResults) {
  // A few results of the table above worked out by hand.
  auto v = Make<TInt32Vector>({0, 5, 0, 0, -3, 7}, 0, true);
  EXPECT_EQ(v->Sum(), 9);
  EXPECT_EQ(v->SqrSum(), 25u + 9u + 49u);
  EXPECT_EQ(v->Min(), -3);
  int32_t m;
  EXPECT_EQ(v->MaxIndexFromTo(0, 5, m), 5);
  EXPECT_EQ(m, 7);
  EXPECT_EQ(v->MinIndexFromTo(2, 3, m), 2); // the first of equal extremes
  uint32_t hi, lo;
  // The neighbouring differences are 5, 5, 0, 3 and 10.
  v->MaxMinAbsDiffFromTo(0, 5, hi, lo);
  EXPECT_EQ(hi, 10u);
  EXPECT_EQ(lo, 0u);
  // A single item has no neighbouring pair, so both results are 0.
  v->MaxMinAbsDiffFromTo(3, 3, hi, lo);
  EXPECT_EQ(hi + lo, 0u);
  // (0 + 5 + 0 + 0) / 4. The reversed range below is empty and gives 0 instead of dividing by
  // zero.
  EXPECT_DOUBLE_EQ(double(v->MiddleFromTo(0, 3)), 1.25);
  EXPECT_DOUBLE_EQ(double(v->MiddleFromTo(3, 2)), 0);

  auto big = Make<TInt32Vector>({kMin, kMax}, 0, false);
  // The distance between the int32 limits fits only in an unsigned result.
  big->MaxMinAbsDiffFromTo(0, 1, hi, lo);
  EXPECT_EQ(hi, 0xFFFFFFFFu);
  EXPECT_EQ(big->AbsSumFromTo(0, 1), 0x80000000u + 0x7FFFFFFFu);
  big->Abs();
  EXPECT_EQ(big->GetAt(0), kMin); // wraps
}

TEST(NumberVector, SparseForm) {
  TInt32Vector v(1000, 0, SparseForm);
  v.PutAt(500, 3);
  EXPECT_EQ(v.Count(), 1000);
  EXPECT_EQ(v.NonDefaultCount(), 1);
  EXPECT_EQ(v.GetAt(500), 3);
  EXPECT_EQ(v.GetAt(499), 0);
  // Writing the default value removes the stored item instead of keeping a 0.
  v.PutAt(500, 0);
  EXPECT_EQ(v.NonDefaultCount(), 0);
  // The sparse form has no block holding all items in order, so asking for its memory is an error.
  EXPECT_EQ(VectorErrorOf([&] { v.Memory(); }), u"Class TInt32Vector: Property is not applicable.");

  auto s = Make<TInt32Vector>({5, 5, 0, 5}, 0, true);
  EXPECT_EQ(s->NonDefaultCount(), 3);
  auto s2 = Make<TInt32Vector>({5, 5, 0, 5}, 0, true);
  s2->SetSparse(false);
  EXPECT_EQ(s2->Values(), (std::vector<int32_t>{5, 5, 0, 5}));
  EXPECT_EQ(s2->NonDefaultCount(), 4);
  // Position 3 falls outside the new count, so its stored 5 must go; growing again then shows 0
  // there.
  s->SetCount(3);
  EXPECT_EQ(s->NonDefaultCount(), 2);
  s->SetCount(4);
  EXPECT_EQ(s->Values(), (std::vector<int32_t>{5, 5, 0, 0}));

  auto ins = Make<TInt32Vector>({5, 5, 0, 5}, 0, true);
  // The inserted 0 is not stored, but the stored positions 1 and 3 still have to move up to 2 and
  // 4.
  ins->AtInsert(1, 0);
  EXPECT_EQ(ins->Values(), (std::vector<int32_t>{5, 0, 5, 0, 5})); // positions 0, 2 and 4

  // A default item is found as a gap in the stored positions: 0, 1 and 2 are taken, so the first
  // gap is 3. The next vector has no gap below its count, which gives -1.
  auto d = Make<TInt32Vector>({1, 1, 1, 0, 0}, 0, true);
  EXPECT_EQ(d->IndexOf(0), 3);
  auto full = Make<TInt32Vector>({1, 1, 1}, 0, true);
  EXPECT_EQ(full->IndexOf(0), -1);

  auto sevens = Make<TInt32Vector>({0, 7, 0, 0, 0, 0}, 7, true); // the 7s are the default
  EXPECT_EQ(sevens->NonDefaultCount(), 5);
  // Deletes an item that is not stored: position 1 disappears and the stored positions after it
  // move down.
  sevens->DeleteValues(7);
  EXPECT_EQ(sevens->Values(), (std::vector<int32_t>{0, 0, 0, 0, 0}));

  TInt32Vector dense(1000, 0);
  EXPECT_FALSE(dense.Valid());
  TInt32Vector sparse(1000, 0, SparseForm);
  for (int i = 0; i < 10; ++i) sparse.PutAt(i * 100, i + 1);
  EXPECT_TRUE(sparse.Valid());
  // Ten items and ten positions take 40 bytes each. With the fixed parts the total is 131, far
  // below the 4000 bytes that 1000 dense items need.
  EXPECT_EQ(sparse.SizeInBytes(), 40 + 19 + 13 + 40 + 19);
  EXPECT_EQ(sparse.Filling(), 1);
  // Dense items all count as stored, even when they equal the default.
  EXPECT_EQ(dense.Filling(), 100);
  EXPECT_EQ(TInt32Vector().Filling(), 0);
  EXPECT_EQ(TInt32Vector(0, 0, SparseForm).Filling(), 0);
}

TEST(NumberVector, Errors) {
  TInt32Vector empty;
  EXPECT_EQ(VectorErrorOf([&] { empty.Min(); }), u"Class TInt32Vector: Wrong vector size (0).");
  EXPECT_EQ(VectorErrorOf([&] { empty.Max(); }), u"Class TInt32Vector: Wrong vector size (0).");
  EXPECT_EQ(VectorErrorOf([&] { empty.Last(); }), u"Class TInt32Vector: Wrong vector size (0).");
  EXPECT_EQ(VectorErrorOf([&] { empty.Pop(); }), u"Class TInt32Vector: Wrong vector size (0).");
  TUInt16Vector three(3, 1);
  EXPECT_EQ(VectorErrorOf([&] { three.IncItem(3, 1); }),
            u"Class TUInt16Vector: Range check error (3).");
  EXPECT_EQ(VectorErrorOf([&] { three.NotItem(-1); }),
            u"Class TUInt16Vector: Range check error (-1).");

  // A zero divisor changes nothing.
  TUInt8Vector b(2, 4);
  // The divisor must be checked before the first write, since b has to keep both its 4s.
  TUInt8Vector zero(2, 0);
  for (auto f : std::vector<std::function<void()>>{
           [&] { b.DivScalar(0); }, [&] { b.DivItem(1, 0); }, [&] { b.DivVector(zero); }})
    EXPECT_EQ(VectorErrorOf(f), u"Class TUInt8Vector: Division by zero.");
  EXPECT_EQ(b.Values(), (std::vector<uint8_t>{4, 4}));

  TUInt8Vector other(1, 0);
  TInt32Vector i32(1, 0);
  EXPECT_EQ(VectorErrorOf([&] { i32.Assign(other); }), u"Class TInt32Vector: Assign error.");
  EXPECT_EQ(VectorErrorOf([&] { i32.CopyRange(0, other, 0, 0); }),
            u"Class TInt32Vector: Assign error.");
  // Comparing with another item type is an error, not a plain false.
  EXPECT_EQ(VectorErrorOf([&] { i32.EqualTo(other); }),
            u"Class TInt32Vector: Incompatible classes.");
}

TEST(NumberVector, InstanceArithmetic) {
  TUInt8Vector b(1, 250);
  // 260 does not fit in 8 bits and wraps to 4.
  b.AddScalar(10);
  EXPECT_EQ(b.GetAt(0), 4);
  b.SetItems(std::vector<uint8_t>{200, 200});
  EXPECT_EQ(b.Sum(), 400u); // sums do not wrap at 8 bits
  TUInt8Vector sq(1, 200);
  EXPECT_EQ(sq.SqrSum(), 40000u);
  TUInt16Vector w(1, 300);
  EXPECT_EQ(w.SqrSum(), 90000u);
  w.Abs(); // unsigned items keep their value
  EXPECT_EQ(w.GetAt(0), 300);

  // DivVector has no row in the table, whose operand contains zeros, so both forms are covered
  // here.
  for (bool sparse : {false, true}) {
    auto a = Make<TInt32Vector>({8, 9}, 0, sparse);
    auto d = Make<TInt32Vector>({2, 3}, 0, sparse);
    a->DivVector(*d);
    EXPECT_EQ(a->Values(), (std::vector<int32_t>{4, 3}));
  }
  // 0xFFF9 is 65529, and half of it is 32764. Read as signed it would be -7 and give 0xFFFD.
  auto u = Make<TUInt16Vector>({0xFFF9}, 0, false);
  u->DivScalar(2); // unsigned division
  EXPECT_EQ(u->GetAt(0), 0x7FFC);
  auto s = Make<TInt32Vector>({-7}, 0, false);
  s->DivScalar(2); // truncates toward zero
  EXPECT_EQ(s->GetAt(0), -3);
}

TEST(NumberVector, SearchInRangeGivesTheInsertionPoint) {
  auto v = Make<TInt32Vector>({1, 3, 3, 5}, 0, false);
  struct Case {
    int32_t Value;
    bool Found;
    int32_t Index;
  };
  for (const Case& c :
       {Case{3, true, 1}, Case{4, false, 3}, Case{9, false, 4}, Case{0, false, 0}}) {
    // -1 is never a valid insertion point, so an Index left unset would show up.
    int32_t i = -1;
    EXPECT_EQ(v->Search(c.Value, i), c.Found) << c.Value;
    EXPECT_EQ(i, c.Index) << c.Value;
  }
  EXPECT_EQ(v->SearchInSorted(4), -1);
  // The 5 sits at position 3, just outside the searched range.
  EXPECT_EQ(v->SearchInSortedRange(5, 0, 2), -1);
  auto d = Make<TInt32Vector>({5, 3, 3, 1}, 0, false);
  int32_t i;
  EXPECT_TRUE(d->SearchDesc(3, i));
  EXPECT_EQ(i, 1);
  // The first item not greater than 2 is the 1 at position 3.
  EXPECT_FALSE(d->SearchDesc(2, i));
  EXPECT_EQ(i, 3);
}

TEST(NumberVector, DebugWrite) {
  std::ostringstream o;
  TInt32Vector(5, 7).DebugWrite(o);
  EXPECT_EQ(o.str(), "7, 7, 7, 7, 7\n");
  std::ostringstream e;
  TInt32Vector().DebugWrite(e);
  EXPECT_EQ(e.str(), "");
  std::ostringstream n;
  Make<TInt32Vector>({-1, 2}, 0, true)->DebugWrite(n);
  // A uint8 item must be printed as a number; streamed directly it would come out as a character.
  Make<TUInt8Vector>({255}, 0, false)->DebugWrite(n);
  EXPECT_EQ(n.str(), "-1, 2\n255\n");
}
