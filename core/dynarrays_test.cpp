/*
 * Exercises the array helpers on small literal arrays, mostly at their edges: empty input, indexes
 * just outside, unequal lengths and arrays passed as their own source. Several tests carry one
 * array through a chain of calls, so a step's expected value depends on the steps before it. The
 * last test covers the scratch array on both sides of its inner capacity.
 */
#include "core/dynarrays.h"

#include <gtest/gtest.h>

#include "core/zyxsys.h"

using A32 = TDynInt32Array;

TEST(DynArrays, SameItemsCountsRepetitions) {
  EXPECT_TRUE(IntArraysSameItems(A32{1, 1, 2}, A32{2, 1, 1}));
  // Equal lengths, and 1 occurs in both, but the 2 has no partner.
  EXPECT_FALSE(IntArraysSameItems(A32{1, 2}, A32{1, 1}));
  EXPECT_TRUE(IntArraysSameItems(A32{1, 1}, A32{1, 1}));
  EXPECT_FALSE(IntArraysSameItems(A32{1}, A32{1, 1}));
  EXPECT_TRUE(IntArraysSameItems(A32{}, A32{}));
}

TEST(DynArrays, RemoveDuplicatesDeleteAndConcat) {
  A32 a{3, 1, 3, 2, 1};
  IntArrayRemoveDuplicates(a);
  EXPECT_EQ(a, (A32{3, 1, 2}));
  IntArrayDelete(a, -1);
  // With three items, 3 is the first index past the end.
  IntArrayDelete(a, 3);
  EXPECT_EQ(a, (A32{3, 1, 2}));
  IntArrayDelete(a, 0);
  EXPECT_EQ(a, (A32{1, 2}));
  EXPECT_EQ(IntArrayConcat(A32{}, A32{4, 5}), (A32{4, 5}));
  EXPECT_EQ(IntArrayConcat(A32{1}, A32{4, 5}), (A32{1, 4, 5}));
  // The result is the index of the new item, not the new length.
  EXPECT_EQ(IntArrayAppend(a, 9), 2);
  IntArrayAppendArray(a, a); // appending an array to itself doubles it
  EXPECT_EQ(a, (A32{1, 2, 9, 1, 2, 9}));
  EXPECT_EQ(IntArrayIndexOf(9, a), 2);
  EXPECT_FALSE(IntArrayContains(7, a));
}

TEST(DynArrays, SortDescendingAndCompanion) {
  // The smallest int is written as a difference because 2147483648 does not fit an int. Both
  // extremes are included since a comparison by subtraction would overflow on them.
  A32 a{-2147483647 - 1, 2147483647, 0};
  SortIntArrayDesc(a);
  EXPECT_EQ(a, (A32{2147483647, 0, -2147483647 - 1}));

  // Each tag is ten times its key, so a swap missed in the companion would show.
  A32 keys{5, 3, 9, 1, 7}, tags{50, 30, 90, 10, 70};
  IntArrayQuickSort(
      keys, [](int32_t x, int32_t y) { return x < y ? -1 : (x > y ? 1 : 0); }, tags);
  EXPECT_EQ(keys, (A32{1, 3, 5, 7, 9}));
  EXPECT_EQ(tags, (A32{10, 30, 50, 70, 90}));
  // One tag for five keys is refused before any item moves.
  A32 shortTags{1};
  EXPECT_THROW(IntArrayQuickSort(
                   keys, [](int32_t, int32_t) { return 0; }, shortTags),
               EZYXException);
}

TEST(DynArrays, AssignAndCopyKeepTheLongerTail) {
  TDynBooleanArray src{true, true}, dest(5, false);
  // Marks the tail, to show that copying two items leaves index 4 alone.
  dest[4] = true;
  BoolArrayCopyTo(src, dest);
  EXPECT_EQ(dest, (TDynBooleanArray{true, true, false, false, true}));
  BoolArrayCopyTo(dest, dest);
  EXPECT_EQ(dest.size(), 5u);

  A32 d{7, 7, 7};
  IntArrayAssign(A32{}, d);
  EXPECT_EQ(d, (A32{7, 7, 7}));
  IntArrayAssign(A32{1, 2}, d);
  EXPECT_EQ(d, (A32{1, 2, 7}));
  IntArrayAssign(A32{4, 5, 6, 8}, d);
  EXPECT_EQ(d, (A32{4, 5, 6, 8}));
  // The source is {5, 6, 8} and the target has room for it, so it is copied in place; the last 8
  // is the tail that remains.
  IntArrayAssign(std::span<const int32_t>(d).subspan(1), d); // a part of itself
  EXPECT_EQ(d, (A32{5, 6, 8, 8}));
}

TEST(DynArrays, BooleanHelpers) {
  TDynBooleanArray a;
  BoolArrayInitWith(3, true, a);
  BoolArrayClear(a);
  EXPECT_EQ(a, (TDynBooleanArray{false, false, false}));
  // The fourth item of B has no counterpart in a, which must not grow.
  BoolArrayOrWith(a, TDynBooleanArray{false, true, false, true});
  EXPECT_EQ(a, (TDynBooleanArray{false, true, false}));
  BoolArrayOrWith(a, TDynBooleanArray{true}); // a shorter B reaches only its own items
  EXPECT_EQ(a, (TDynBooleanArray{true, true, false}));
  TDynBooleanArray empty;
  BoolArrayFill(empty, true);
  EXPECT_TRUE(empty.empty());
}

TEST(DynArrays, SequencesMatricesAndTexts) {
  A32 s(4);
  IntArrayFillSequence(s, 10, -3);
  EXPECT_EQ(s, (A32{10, 7, 4, 1}));

  TDynIntegerMatrix m;
  IntMatrixInit(2, 3, m);
  m[1][2] = 5;
  // Growing from 2 by 3 to 3 by 4 keeps the 5 and fills the added cells with zero.
  IntMatrixSetSize(m, 3, 4);
  EXPECT_EQ(m[1][2], 5);
  EXPECT_EQ(m[2], (A32{0, 0, 0, 0}));
  TDynBooleanMatrix b, c;
  BoolMatrixInit(2, 2, b);
  b[0][1] = true;
  BoolMatrixCopy(b, c);
  EXPECT_EQ(c, b);

  auto texts = MakeStrArray({u"Alpha", u"beta"});
  StrArrayAppend(texts, u"\u00e9t\u00e9");
  EXPECT_EQ(IndexOfText(u"BETA", texts), 1);
  EXPECT_EQ(IndexOfText(u"\u00c9T\u00c9", texts), -1); // only a..z fold
  EXPECT_TRUE(SingleArraysEqual(std::vector<float>{1.0f, 2.0f}, std::vector<float>{1.0f, 2.0f}));
  // The difference of about 0.001 is far above the limit of 1e-7.
  EXPECT_FALSE(SingleArraysEqual(std::vector<float>{1.0f}, std::vector<float>{1.001f}));
  // A braced list has no closing zero, unlike a string literal, so the set holds just these two
  // characters.
  const char set[] = {'a', 'b'};
  EXPECT_TRUE(CharInArray('b', set));
  EXPECT_FALSE(CharInArray('c', set));
}

// A scratch array holds its values in itself up to its capacity and on the heap beyond;
// either way every value starts as the fill, and the values written stay.
TEST(DynArrays, ScratchArraysOfAnySize) {
  // The inner capacity is 8: sizes 8 and 9 are the last to fit inside and the first to go to the
  // heap.
  for (size_t size : {size_t{0}, size_t{1}, size_t{8}, size_t{9}, size_t{1000}}) {
    SCOPED_TRACE(size);
    TScratchArray<int32_t, 8> a(size, -1);
    ASSERT_EQ(a.size(), size);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](int32_t v) { return v == -1; }));
    // True when the values' address lies within the bytes of the object itself, which tells inner
    // storage from heap storage.
    const bool inside =
        reinterpret_cast<const char*>(a.data()) >= reinterpret_cast<const char*>(&a) &&
        reinterpret_cast<const char*>(a.data()) < reinterpret_cast<const char*>(&a + 1);
    EXPECT_EQ(inside, size <= 8);
    for (size_t i = 0; i < size; ++i) a[i] = static_cast<int32_t>(i);
    // Going through a const reference selects the read-only conversion to a span.
    const std::span<const int32_t> view = std::as_const(a);
    for (size_t i = 0; i < size; ++i) EXPECT_EQ(view[i], static_cast<int32_t>(i));
  }
}
