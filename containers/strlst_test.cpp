/*
 * Checks the text list and the pointer vector: quoted text forms, searching, sorting, value counts
 * and the ownership of text cells. Most tests fill a list with SetItems, change it and compare
 * Texts() with literal results; errors are compared by their message. Many steps work on the state
 * that the step before left, so an inserted or reordered line shifts the positions expected after
 * it.
 */
#include "containers/strlst.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "containers/vectors_testutil.h"

namespace {

using Texts = std::vector<std::u16string>;

// Equality here means the same first character, so texts such as b1 and b2 tie and show whether a
// sort keeps their order. The arguments are text cells, and an empty text is a nil cell, so lists
// sorted with this must hold no empty text.
int32_t FirstChar(void* A, void* B) {
  auto* a = static_cast<std::u16string*>(A);
  auto* b = static_cast<std::u16string*>(B);
  return int32_t((*a)[0]) - int32_t((*b)[0]);
}

} // namespace

TEST(StrLst, CommaTextRead) {
  struct Case {
    Texts Items;
    const char16_t *Comma, *Comma1;
  };
  // A double quote is doubled only where it is also the enclosing quote, so x"y gets two in the
  // first form and keeps one in the second.
  const Case cases[] = {
      {{u"ab", u"", u"x\"y"}, u"\"ab\",\"\",\"x\"\"y\"", u"ab, '', 'x\"y'"},
      {{u"abc", u"x y"}, u"\"abc\",\"x y\"", u"abc, 'x y'"},
      {{u"A-z_0.9+"}, u"\"A-z_0.9+\"", u"A-z_0.9+"},
      {{u"it's", u"\u00e9"}, u"\"it's\",\"\u00e9\"", u"'it''s', '\u00e9'"},
      {{}, u"", u""},
  };
  for (const Case& c : cases) {
    TStrLst l;
    l.SetItems(c.Items);
    EXPECT_EQ(l.CommaText(), c.Comma);
    EXPECT_EQ(l.CommaText1(), c.Comma1);
  }
}

TEST(StrLst, CommaTextWrite) {
  struct Case {
    bool Single; // CommaText1
    const char16_t* Text;
    Texts Want;
  };
  // A comma ends a text and nothing is added after the last one, so "a,b," gives two texts and ","
  // one empty text. A quote counts only at the very start of a text, and one without a partner
  // stays as it is.
  const Case cases[] = {
      {false, u"a,,b", {u"a", u"", u"b"}},
      {false, u"a,b,", {u"a", u"b"}},
      {false, u"", {}},
      {false, u",", {u""}},
      {false, u"\"ab\",\"\",\"x\"\"y\"", {u"ab", u"", u"x\"y"}},
      {false, u"\"a,b\",c", {u"a,b", u"c"}},
      {false, u" a , b", {u" a ", u" b"}}, // spaces are kept
      {false, u"'q'", {u"q"}},             // either quote character unquotes
      {false, u"\"x", {u"\"x"}},
      {true, u"abc, 'x y'", {u"abc", u" 'x y'"}}, // the space keeps the quotes
      {true, u"'a,b','it''s'", {u"a,b", u"it's"}},
      {true, u"\"dq\"", {u"dq"}},
      {true, u"'a\"b'", {u"a\"b"}},
  };
  for (const Case& c : cases) {
    TStrLst l;
    l.SetItems({u"old"});
    c.Single ? l.SetCommaText1(c.Text) : l.SetCommaText(c.Text);
    EXPECT_EQ(l.Texts(), c.Want) << std::string(
        c.Text, c.Text + std::char_traits<char16_t>::length(c.Text));
  }
}

TEST(StrLst, CaseInsensitiveComparisons) {
  TStrLst a, ab, abc, ABC;
  a.SetItems({u"A"});
  ab.SetItems({u"a", u"b"});
  abc.SetItems({u"Abc"});
  ABC.SetItems({u"aBC"});
  EXPECT_FALSE(a.EqualTo(ab));
  EXPECT_TRUE(abc.EqualTo(ABC));
  EXPECT_TRUE(TStrLst().EqualTo(TStrLst()));
  TPointerVector p;
  EXPECT_EQ(VectorErrorOf([&] { a.EqualTo(p); }), u"Class TStrLst: Incompatible classes.");
  EXPECT_EQ(VectorErrorOf([&] { a.Assign(p); }), u"Class TStrLst: Assign error.");

  TStrLst l;
  l.SetItems({u"b", u"\u00c9t\u00e9", u"A", u"c", u"a", u"B"});
  EXPECT_EQ(l.IndexOf(u"\u00e9T\u00c9"), 1);
  EXPECT_EQ(l.IndexOf(u"zz"), -1);
  EXPECT_EQ(l.IndexFrom(-5, u"B"), 0); // a negative start starts at 0
  EXPECT_EQ(l.IndexFrom(1, u"B"), 5);
  EXPECT_EQ(l.LastIndexOf(u"a"), 4);
  EXPECT_EQ(l.LastIndexFrom(3, u"a"), 2);
  EXPECT_EQ(l.LastIndexFrom(99, u"b"), 5);
  EXPECT_EQ(l.NumberOfValues(u"A"), 2);
  l.Sort();
  Texts folded;
  // A and a compare equal, so their order after Sort is not relied on; both are lowered before the
  // check.
  for (auto& t : l.Texts()) folded.push_back(t == u"A" || t == u"a" ? u"a" : t == u"B" ? u"b" : t);
  EXPECT_EQ(folded, (Texts{u"a", u"a", u"b", u"b", u"c", u"\u00c9t\u00e9"}));
  int32_t i;
  EXPECT_TRUE(l.Search(u"C", i));
  EXPECT_EQ(i, 4);
  // Sorted, the two b texts are at 2 and 3 and c is at 4, so bb would go in at 4. That is also the
  // index of the hit above; only the result tells them apart.
  EXPECT_FALSE(l.Search(u"bb", i));
  EXPECT_EQ(i, 4);
  EXPECT_EQ(l.SearchInSorted(u"\u00c9T\u00c9"), 5);
  EXPECT_EQ(TStrLst().SearchInSorted(u"a"), -1);
  EXPECT_EQ(l.Delete(u"C"), 4);
  EXPECT_EQ(l.Count(), 5);
}

TEST(StrLst, StableSortKeepsTheOrderOfEqualItems) {
  TStrLst l;
  l.SetItems({u"b1", u"ab", u"c", u"b2", u"aa", u"a3", u"b3"});
  l.ConservativeSortBy(FirstChar);
  EXPECT_EQ(l.Texts(), (Texts{u"ab", u"aa", u"a3", u"b1", u"b2", u"b3", u"c"}));
  // Negating the order reverses the groups but not the ties: b1 still precedes b2, which reversing
  // the sorted list would break.
  l.ConservativeSortBy([](void* A, void* B) { return -FirstChar(A, B); });
  EXPECT_EQ(l.Texts(), (Texts{u"c", u"b1", u"b2", u"b3", u"ab", u"aa", u"a3"}));

  TStrLst q;
  q.SetItems({u"d", u"b", u"a", u"c"});
  TInt32Vector pay;
  // Each number is the rank of the text beside it (d is 4, a is 1), so a companion exchanged in
  // step ends as 1 to 4.
  pay.SetItems(std::vector<int32_t>{4, 2, 1, 3});
  q.SortByWith(FirstChar, &pay);
  EXPECT_EQ(q.Texts(), (Texts{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(pay.Values(), (std::vector<int32_t>{1, 2, 3, 4}));
  TStrLst one;
  one.SetItems({u"x"});
  one.ConservativeSortBy(FirstChar);
  one.SortBy(FirstChar);
  EXPECT_EQ(one.Texts(), Texts{u"x"});
}

TEST(PointerVector, Spectrum) {
  int objects[2];
  void* p1 = &objects[0];
  void* p2 = &objects[1];
  TPointerVector v;
  for (void* p : {p2, p1, p2, p2}) v.Insert(p);
  TPointerVector values;
  values.Insert(p1); // emptied first
  TInt32Vector counts(3, 9);
  v.GetSpectrum(values, &counts);
  ASSERT_EQ(values.Count(), 2);
  EXPECT_EQ(values[0], p1);
  EXPECT_EQ(values[1], p2);
  EXPECT_EQ(counts.Values(), (std::vector<int32_t>{1, 3}));
  TPointerVector().GetSpectrum(values, nullptr);
  EXPECT_EQ(values.Count(), 0);

  TStrLst texts, groups;
  texts.SetItems({u"b", u"A", u"B", u"a", u"c", u"b"});
  texts.GetSpectrum(groups, &counts);
  ASSERT_EQ(groups.Count(), 3);
  // Either spelling may stand for a group, so the first two are compared ignoring case.
  EXPECT_EQ(groups.CompareStrings(groups[0], u"a"), 0);
  EXPECT_EQ(groups.CompareStrings(groups[1], u"b"), 0);
  EXPECT_EQ(groups[2], u"c");
  EXPECT_EQ(counts.Values(), (std::vector<int32_t>{2, 3, 1}));
}

TEST(PointerVector, ItemsSearchesAndErrors) {
  int o[3];
  TPointerVector v;
  v.Insert(&o[0]);
  v.Insert(&o[1]);
  v.AtInsert(0, &o[1]);
  EXPECT_EQ(v.IndexOf(&o[1]), 0);
  EXPECT_EQ(v.IndexFrom(1, &o[1]), 2);
  EXPECT_EQ(v.IndexFrom(-3, &o[1]), 0);
  EXPECT_EQ(v.LastIndexFrom(99, &o[0]), 1);
  EXPECT_EQ(v.LastIndexOf(&o[2]), -1);
  EXPECT_EQ(v.NumberOfValues(&o[1]), 2);
  // The items go from o[1], o[0], o[1] to o[0], o[1], o[1], so DeleteLast finds its item at 2.
  v.Move(0, 2);
  EXPECT_EQ(v[0], &o[0]);
  EXPECT_EQ(v.DeleteLast(&o[1]), 2);
  EXPECT_EQ(v.Pop(), &o[1]);
  EXPECT_EQ(v.Last(), &o[0]);
  v.Pop();
  EXPECT_EQ(VectorErrorOf([&] { v.Pop(); }), u"Class TPointerVector: Wrong vector size (0).");
  EXPECT_EQ(VectorErrorOf([&] { TStrLst().Last(); }), u"Class TStrLst: Wrong vector size (0).");

  v.Insert(&o[2]);
  v.Insert(&o[0]);
  v.Sort();
  EXPECT_EQ(v.SearchInSorted(&o[2]), 1);
  EXPECT_EQ(v.SearchInSorted(&o[1]), -1);
  TInt32Vector n;
  EXPECT_EQ(VectorErrorOf([&] { v.Assign(n); }), u"Class TPointerVector: Assign error.");
  TPointerVector w;
  w.Assign(v);
  EXPECT_TRUE(w.EqualTo(v));
  w.SetToDefault();
  EXPECT_EQ(w.Count(), 2);
  EXPECT_EQ(w[1], nullptr);
  EXPECT_EQ(w.ElemSize(), sizeof(void*)); // real pointers on every build
}

TEST(PointerVector, FreeItemsFreesTheObjects) {
  static int alive = 0;
  struct Counted : TObject {
    Counted() { ++alive; }
    ~Counted() override { --alive; }
  };
  TPointerVector v;
  // FreeItems casts each stored pointer back to TObject*, so it must go in as exactly that type;
  // the virtual destructor then reaches Counted.
  for (int i = 0; i < 3; ++i) v.Insert(static_cast<TObject*>(new Counted));
  EXPECT_EQ(alive, 3);
  v.FreeItems();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(v.Count(), 3);
}

TEST(StrLst, OwnsItsCells) {
  // Under the address sanitizer these would report a double free or a leak.
  TStrLst a, b;
  a.SetItems({u"one", u"two", u"three", u""});
  b.SetItems({u"x"});
  b.CopyRange(1, a, 0, 2);
  EXPECT_EQ(b.Texts(), (Texts{u"x", u"one", u"two", u"three"}));
  b.MoveRange(2, 0, 2);
  EXPECT_EQ(b.Texts(), (Texts{u"two", u"three", u"", u""}));
  // The ranges overlap at 1: "three" must go on to 2 before "two" takes its place, and its cell
  // must not be freed as overwritten.
  b.MoveRange(0, 1, 2);
  EXPECT_EQ(b.Texts(), (Texts{u"", u"two", u"three", u""}));
  b.AddStrings(a);
  EXPECT_EQ(b.Count(), 8);
  b.Assign(a);
  EXPECT_EQ(b.Texts(), a.Texts());
  b.ExchangeRange(0, 2, 2);
  EXPECT_EQ(b.Texts(), (Texts{u"three", u"", u"one", u"two"}));
  b.PutAt(0, u"");
  b.PutUntyped(1, a.Memory()); // a copy of a's first text
  EXPECT_EQ(b.GetAt(1), u"one");
  // The source cell is the one being replaced, so its text must be copied before the cell is
  // freed.
  b.PutUntyped(2, static_cast<void**>(b.Memory()) + 2); // its own cell
  EXPECT_EQ(b.GetAt(2), u"one");
  b.Move(3, 0);
  EXPECT_EQ(b.Texts(), (Texts{u"two", u"", u"one", u"one"}));
  b.DeleteRange(0, 2);
  b.AtDelete(0);
  EXPECT_EQ(b.Pop(), u"one");
  b.SetItems({u"p", u"q"});
  b.SetCount(1);
  b.SetToDefault();
  EXPECT_EQ(b.Texts(), Texts{u""});

  std::ostringstream o;
  a.DebugWrite(o);
  TStrLst().DebugWrite(o);
  // The last text of a is empty, so a separator stands just before the line end; the empty list
  // adds nothing, not even a line end.
  EXPECT_EQ(o.str(), "one, two, three, \n");
}
