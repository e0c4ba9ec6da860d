/*
 * Drives small iterators through both ways of walking, MoveNext with Current and range-for, over
 * the object itself and over a shared interface pointer. The iterators carry their own position,
 * so a second walk over the same object needs Reset first.
 */
#include "containers/iterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts down from a start value; restarts on Reset.
class TCountdown : public TIterator<int32_t> {
public:
  explicit TCountdown(int32_t AFrom) : FFrom(AFrom), FNext(AFrom) {}
  bool Next(int32_t& AValue) override {
    // Checked before the decrement, so a finished walk keeps answering false until Reset.
    if (FNext <= 0) return false;
    AValue = FNext--;
    return true;
  }
  void Reset() override { FNext = FFrom; }

private:
  int32_t FFrom, FNext;
};

class TWords : public TIterator<std::u16string> {
public:
  explicit TWords(std::vector<std::u16string> AWords) : FWords(std::move(AWords)) {}
  bool Next(std::u16string& AValue) override {
    if (FAt >= FWords.size()) return false;
    AValue = FWords[FAt++];
    return true;
  }

private:
  std::vector<std::u16string> FWords;
  size_t FAt = 0;
};

class TPlain : public TIterator<void*> {
public:
  bool Next(void*&) override { return false; }
};

} // namespace

TEST(Iterator, EnumeratorProtocolAndRangeFor) {
  TCountdown c(3);
  std::vector<int32_t> seen;
  while (c.MoveNext()) seen.push_back(c.Current());
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 2, 1}));
  EXPECT_FALSE(c.MoveNext());
  c.Reset();
  seen.clear();
  for (int32_t v : c.GetEnumerator()) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int32_t>{3, 2, 1}));

  TIteratorRef<int32_t> counted = std::make_shared<TCountdown>(2);
  seen.clear();
  for (int32_t v : counted) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 1}));
  // A null reference is an empty range, because the range treats a missing iterator as done.
  for (int32_t v : TIteratorRef<int32_t>()) seen.push_back(v); // none
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Iterator, EmptyStringWalkLeavesCurrentEmptyAndBaseResetDoesNothing) {
  TWords w({u"a"});
  EXPECT_TRUE(w.MoveNext());
  EXPECT_EQ(w.GetCurrent(), u"a");
  EXPECT_FALSE(w.MoveNext());
  // MoveNext clears a text value before it asks Next, so the failed step does not leave the last
  // word behind.
  EXPECT_EQ(w.Current(), u"");
  TWords none({});
  EXPECT_FALSE(none.MoveNext());
  EXPECT_EQ(none.Current(), u"");

  TPlain p;
  p.Reset();
  EXPECT_FALSE(p.MoveNext());
  EXPECT_EQ(EStopIteration().Message(), u"Stop iteration");
}
