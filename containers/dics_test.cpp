#include "containers/dics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TCounted : public TBaseObject {
public:
  TCounted() { ++Alive; }
  ~TCounted() override { --Alive; }
  static inline int Alive = 0;
};

template <class Dic>
std::vector<typename Dic::TKey> Upward(const Dic& D) {
  std::vector<typename Dic::TKey> keys;
  D.UpwardTraversal([&](const typename Dic::TItem& I) { keys.push_back(I.Key); });
  return keys;
}

} // namespace

TEST(Dics, KeyOrdersOfTheInstances) {
  TSimpleStrIntDic s;
  for (const char16_t* k : {u"b", u"B", u"a", u"A", u"ab"}) s.Add(k, 0);
  EXPECT_EQ(Upward(s), (std::vector<std::u16string>{u"A", u"B", u"a", u"ab", u"b"}));
  EXPECT_EQ(SimpleStrKeyCompare(u"a", u"a"), 0);
  EXPECT_EQ(SimpleStrKeyCompare(u"\uFFFF", u"a"), 1);
  EXPECT_EQ(SimpleStrKeyCompare(u"", u"a"), -1);

  TIntIntDic i;
  for (int32_t k : {-5, 3, 0}) i.Add(k, 0);
  EXPECT_EQ(Upward(i), (std::vector<int32_t>{-5, 0, 3}));

  TPtrUIntPtrUIntDic p;
  p.Add(uintptr_t(0xFFFFFFFFu), 0);
  p.Add(1, 0);
  EXPECT_EQ(Upward(p), (std::vector<uintptr_t>{1, uintptr_t(0xFFFFFFFFu)}));
}

TEST(Dics, PointerValuesAreFreedOnlyOnRequest) {
  TCounted::Alive = 0;
  {
    TSimpleStrPtrDic d;
    d.Add(u"a", new TCounted);
    d.Add(u"b", new TCounted);
    d.Add(u"nil", nullptr);
    EXPECT_TRUE(d.FreeAndDeleteIfExists(u"a"));
    EXPECT_FALSE(d.FreeAndDeleteIfExists(u"a"));
    EXPECT_EQ(TCounted::Alive, 1);
    EXPECT_THROW(d.FreeAndDelete(u"a"), EDicError);
    d.FreeAndDelete(u"nil");
    TObject* b = d.Data(u"b");
    d.Delete(u"b"); // not freed
    EXPECT_EQ(TCounted::Alive, 1);
    delete b;
    TIntPtrDic n;
    n.Add(1, new TCounted);
    n.Add(2, new TCounted);
    n.FreeItems();
    EXPECT_EQ(TCounted::Alive, 0);
    n.Clear();
  }
  EXPECT_EQ(TCounted::Alive, 0);
}

TEST(Dics, DebugLines) {
  TSimpleStrIntDic d;
  d.Add(u"b", 2);
  d.Add(u"a", -1);
  testing::internal::CaptureStdout();
  d.DebugWrite();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a -1\nb 2\n");

  TSimpleStrPtrDic p;
  p.Add(u"x", reinterpret_cast<TObject*>(uintptr_t(0xAB12)));
  testing::internal::CaptureStdout();
  p.DebugWrite();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "x 0000AB12\n");
}
