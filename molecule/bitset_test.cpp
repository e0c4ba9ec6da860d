/*
 * Exercises a set of small integers that has a fixed capacity and keeps its members in 32-bit
 * parts. Make fills a set through Insert and Members reads it back through Bits, so expectations
 * can be written as plain element lists; the raw parts are inspected where bits above the capacity
 * matter. The tests go from single sets to operations on two sets of different capacity, then to
 * the text and the stored form. Each test builds its own sets, so they can run in any order.
 */
#include "molecule/bitset.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/memstreams.h"

namespace {

TBitset Make(int32_t Capacity, std::initializer_list<int32_t> Elements) {
  TBitset b(Capacity);
  for (int32_t e : Elements) b.Insert(e);
  return b;
}

// Scans upwards from 0, so the result is sorted and expected lists must be written in ascending
// order.
std::vector<int32_t> Members(const TBitset& B) {
  std::vector<int32_t> m;
  for (int32_t i = 0; i < B.Capacity(); ++i)
    if (B.Bits(i)) m.push_back(i);
  return m;
}

std::vector<uint8_t> BitsetBytes(TMemStream& S) {
  return std::vector<uint8_t>(S.RawMemory(), S.RawMemory() + S.GetSize());
}

} // namespace

TEST(Bitset, PartsComeInGroupsOfFourAndMembershipStopsAtTheCapacity) {
  struct Case {
    int32_t Capacity, Parts;
  };
  // 129 elements need five parts of 32 bits, which the grouping by four rounds up to eight; a
  // negative capacity counts as an empty one.
  for (Case c : {Case{0, 0}, Case{1, 4}, Case{128, 4}, Case{129, 8}, Case{-5, 0}}) {
    TBitset b(c.Capacity);
    EXPECT_EQ(b.PartsNumber(), c.Parts) << c.Capacity;
  }
  TBitset b(40);
  // With capacity 40 the last element is 39, so 40 and -1 are ignored and Count gives 1.
  b.Insert(39);
  b.Insert(40);
  b.Insert(-1);
  EXPECT_TRUE(b.Bits(39));
  EXPECT_FALSE(b.Bits(40));
  EXPECT_FALSE(b.Bits(-1));
  EXPECT_EQ(b.Count(), 1);
  b.SetBits(39, false);
  EXPECT_TRUE(b.IsEmpty());

  // Capacity 40 is one full part plus 8 bits: only the low byte of part 1 may be set, and the
  // spare parts of the group stay zero.
  b.Inverse();
  EXPECT_EQ(b.Count(), 40);
  EXPECT_EQ(b.Parts()[1], 0xFFu);
  EXPECT_EQ(b.Parts()[2], 0u);
  EXPECT_EQ(b.Parts()[3], 0u);
  b.Clear();
  EXPECT_TRUE(b.IsEmpty());
}

TEST(Bitset, CopyAndAppendStopAtTheSmallerCapacity) {
  TBitset small = Make(40, {1, 39});
  TBitset big = Make(70, {2, 65});
  // Copy replaces the content: 2 goes, and so does 65, which the smaller source could not hold.
  big.Copy(&small);
  EXPECT_EQ(Members(big), (std::vector<int32_t>{1, 39}));

  TBitset huge(1000);
  huge.Inverse();
  TBitset tiny(32);
  // A capacity of 32 still has four parts, so copying whole parts would put bits into part 1,
  // beyond the capacity.
  tiny.Copy(&huge);
  EXPECT_EQ(tiny.Count(), 32);
  EXPECT_EQ(tiny.Parts()[1], 0u);

  TBitset a = Make(10, {0});
  TBitset wide = Make(100, {3, 9, 10, 50});
  // Append forms the union within its own capacity. Element 10 is dropped although it lies in the
  // same 32-bit part as 9, so the last part needs masking.
  EXPECT_EQ(&a.Append(&wide), &a);
  EXPECT_EQ(Members(a), (std::vector<int32_t>{0, 3, 9}));
  a.Copy(nullptr).Append(nullptr);
  EXPECT_EQ(Members(a), (std::vector<int32_t>{0, 3, 9}));

  auto c = TBitset::CreateCopy(&wide);
  EXPECT_EQ(c->Capacity(), 100);
  EXPECT_EQ(Members(*c), (std::vector<int32_t>{3, 9, 10, 50}));
  // A null source gives an empty set, not a null pointer.
  EXPECT_EQ(TBitset::CreateCopy(nullptr)->Capacity(), 0);
}

TEST(Bitset, IntersectSubtractAndTheirTestsWorkOnTheCommonParts) {
  // Capacity 200 has eight parts and 100 has four, so the common parts cover elements 0 to 127.
  TBitset a = Make(200, {1, 5, 64, 150});
  TBitset b = Make(100, {5, 64, 99});
  EXPECT_TRUE(a.IsIntersect(&b));
  EXPECT_FALSE(a.IsIntersect(nullptr));
  EXPECT_FALSE(a.Includes(&b));
  EXPECT_TRUE(a.Includes(nullptr));

  TBitset i = a;
  i.Intersect(&b);
  // Parts beyond the other's four are left alone: 150 stays.
  EXPECT_EQ(Members(i), (std::vector<int32_t>{5, 64, 150}));
  TBitset s = a;
  s.Subtract(&b);
  EXPECT_EQ(Members(s), (std::vector<int32_t>{1, 150}));
  s.Subtract(nullptr);
  EXPECT_EQ(Members(s), (std::vector<int32_t>{1, 150}));
  EXPECT_FALSE(s.IsIntersect(&b));
  // For Intersect null acts as an empty set and clears everything, while Subtract above left the
  // set alone.
  s.Intersect(nullptr);
  EXPECT_TRUE(s.IsEmpty());

  // Inclusion looks only below the smaller capacity.
  TBitset big = Make(300, {5, 250});
  TBitset c = Make(100, {5});
  // 250 lies outside the capacity of c, so only 5 is compared.
  EXPECT_TRUE(c.Includes(&big));
  EXPECT_FALSE(big.Includes(&b));
  EXPECT_TRUE(b.Includes(&c));

  TBitset empty(0);
  // A set without parts has to pass through each operation unchanged, even when the operand has
  // members.
  for (auto op : {0, 1, 2, 3}) {
    if (op == 0) empty.Clear();
    if (op == 1) empty.Inverse();
    if (op == 2) empty.Intersect(&a);
    if (op == 3) empty.Subtract(&a);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Count(), 0);
  }
}

TEST(Bitset, ToStringMarksEveryFifthElement) {
  // The first flag puts the index of the first element before each group of five; the second shows
  // absent elements as dots instead of zeros.
  EXPECT_EQ(Make(10, {0, 3}).ToString(true, false), u"(0) 10010 (5) 00000");
  EXPECT_EQ(Make(7, {0, 6}).ToString(true, true), u"(0) 1.... (5) .1");
  EXPECT_EQ(Make(7, {0, 6}).ToString(false, false), u"1000001");
  EXPECT_EQ(Make(0, {}).ToString(true, false), u"(0) ");
}

TEST(Bitset, StoredFormAndDamagedPartCounts) {
  TBitset b = Make(40, {0, 33});
  TMemStream s;
  b.Store(s);
  // The part count 4 as a little-endian 16-bit number, then four little-endian parts. Element 33
  // is bit 1 of the second part, hence 0x02 at byte 6.
  std::vector<uint8_t> expected = {0x04, 0x00, 0x01, 0, 0, 0, 0x02, 0, 0,
                                   0,    0,    0,    0, 0, 0, 0,    0, 0};
  EXPECT_EQ(BitsetBytes(s), expected);
  s.Seek(0);
  auto back = TBitset::Load(s);
  // The capacity is not stored, so it comes back as 4 parts of 32 bits, 128 instead of 40.
  EXPECT_EQ(back->Capacity(), 128);
  EXPECT_EQ(Members(*back), (std::vector<int32_t>{0, 33}));

  // A part count the stream cannot hold is refused before anything is read.
  std::vector<uint8_t> damaged = {0xFF, 0xFF, 1, 2, 3, 4};
  TFixedMemStream d(damaged.data(), static_cast<int64_t>(damaged.size()));
  EXPECT_THROW(TBitset::Load(d), EFail);
  EXPECT_NE(d.Status(), 0);

  // A count that is not a whole group still gives a set whose parts come in fours.
  std::vector<uint8_t> odd = {0x01, 0x00, 0x81, 0, 0, 0};
  TFixedMemStream o(odd.data(), static_cast<int64_t>(odd.size()));
  auto one = TBitset::Load(o);
  EXPECT_EQ(one->Capacity(), 32);
  EXPECT_EQ(one->PartsNumber(), 4);
  EXPECT_EQ(Members(*one), (std::vector<int32_t>{0, 7}));
  TBitset other(128);
  // The stored 0x81 is bits 0 and 7. Intersecting with a full set of four parts must leave both in
  // place.
  other.Inverse();
  one->Intersect(&other);
  EXPECT_EQ(Members(*one), (std::vector<int32_t>{0, 7}));
}
