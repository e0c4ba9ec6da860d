#include "platform/registry.h"

#include <gtest/gtest.h>

TEST(Registry, WriteReadRemoveWithoutCase) {
  using namespace plat;
  const std::u16string key = u"Software\\Zyxcorp (ZYX)\\Tarbenix Tests\\Registry";
  TRegValue v{reg::Dword, {5, 0, 0, 0}};
  ASSERT_TRUE(RegWriteValue(TRegRoot::CurrentUser, key, u"Value", v));
  auto back = RegReadValue(TRegRoot::CurrentUser,
                           u"software\\zyxcorp (zyx)\\tarbenix tests\\registry", u"VALUE");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Type, reg::Dword);
  EXPECT_EQ(back->Data, v.Data);
  EXPECT_TRUE(RegRemoveValue(TRegRoot::CurrentUser, key, u"Value"));
  EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, key, u"Value"));
  EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, key + u"\\Missing", u"Value"));
}
