/*
 * Exercises the registry calls below one key of the current user: values are written, read back,
 * enumerated and removed through the same interface that made them. The fixture deletes the test
 * tree before and after each of its tests, and KeyHolder closes the handles a test opens. One test
 * goes through the one-call functions that take a root and a path, the others through open key
 * handles. The last test needs no registry and checks the expansion of environment variables in a
 * text.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace plat;

namespace {

// The fixture deletes this whole tree, so the path must not name a key that holds anything else.
const std::u16string TestKey = u"Software\\Zyxcorp (ZYX)\\Tarbenix Tests\\Registry";

// Deleting first matters too: values left by an aborted run would shift the indexes the
// enumeration tests expect.
struct RegistryFixture : testing::Test {
  void SetUp() override { KeyDeleteTree(KeyCurrentUser, TestKey); }
  void TearDown() override { KeyDeleteTree(KeyCurrentUser, TestKey); }
};

// Closes the key even when a failed ASSERT leaves the test early, and before TearDown deletes the
// tree. KeyClose also gets InvalidRegKey when an open failed.
struct KeyHolder {
  TRegKey Key = InvalidRegKey;
  ~KeyHolder() { KeyClose(Key); }
};

} // namespace

TEST_F(RegistryFixture, WriteReadRemoveWithoutCase) {
  // The number 5, lowest byte first.
  TRegValue v{reg::Dword, {5, 0, 0, 0}};
  ASSERT_TRUE(RegWriteValue(TRegRoot::CurrentUser, TestKey, u"Value", v));
  auto back = RegReadValue(TRegRoot::CurrentUser,
                           u"software\\zyxcorp (zyx)\\tarbenix tests\\registry", u"VALUE");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Type, reg::Dword);
  EXPECT_EQ(back->Data, v.Data);
  EXPECT_TRUE(RegRemoveValue(TRegRoot::CurrentUser, TestKey, u"Value"));
  EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, TestKey, u"Value"));
  // A missing key gives no value, just as a missing value does.
  EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, TestKey + u"\\Missing", u"Value"));
}

TEST_F(RegistryFixture, EveryValueTypeKeepsItsBytes) {
  KeyHolder k;
  ASSERT_TRUE(KeyCreate(KeyCurrentUser, TestKey + u"\\Types", k.Key));
  // Covers the awkward contents: zero bytes inside the data, a variable reference that must come
  // back unexpanded, and an empty value, whose data pointer may be null.
  const std::vector<TRegValue> values = {
      {reg::Sz, {'a', 0, 0, 0}},        {reg::ExpandSz, {'%', 0, 'x', 0, '%', 0, 0, 0}},
      {reg::Dword, {1, 2, 3, 4}},       {reg::DwordBigEndian, {0, 0, 1, 2}},
      {reg::Binary, {0, 255, 0, 7, 9}}, {reg::Binary, {}}};
  for (size_t i = 0; i < values.size(); ++i) {
    std::u16string name = u"v" + std::u16string(1, char16_t(u'0' + i));
    ASSERT_TRUE(
        KeySetValue(k.Key, name, values[i].Type, values[i].Data.data(), values[i].Data.size()));
  }
  for (size_t i = 0; i < values.size(); ++i) {
    std::u16string name = u"v" + std::u16string(1, char16_t(u'0' + i));
    TRegValue back;
    ASSERT_TRUE(KeyQueryValue(k.Key, name, back)) << i;
    EXPECT_EQ(back.Type, values[i].Type) << i;
    EXPECT_EQ(back.Data, values[i].Data) << i;
    // Starting at 99 shows that the call really stores 0 for the empty value.
    uint32_t type = 0, size = 99;
    ASSERT_TRUE(KeyQueryInfo(k.Key, name, type, size));
    EXPECT_EQ(size, values[i].Data.size());
  }
}

TEST_F(RegistryFixture, SubKeysOpenEnumerateAndDelete) {
  KeyHolder a, b, ro, missing;
  // Creates Outer on the way to Inner.
  ASSERT_TRUE(KeyCreate(KeyCurrentUser, TestKey + u"\\Outer\\Inner", a.Key));
  EXPECT_TRUE(KeyOpen(KeyCurrentUser, TestKey + u"\\OUTER", TRegAccess::Read, b.Key));
  EXPECT_FALSE(KeyOpen(KeyCurrentUser, TestKey + u"\\Other", TRegAccess::Read, missing.Key));
  // A failed open must leave the handle invalid, since KeyHolder closes whatever is there.
  EXPECT_EQ(missing.Key, InvalidRegKey);
  std::u16string name;
  ASSERT_TRUE(KeyEnumSubKey(b.Key, 0, name));
  EXPECT_EQ(name, u"Inner"); // as created
  EXPECT_FALSE(KeyEnumSubKey(b.Key, 1, name));

  // A key opened for reading refuses changes.
  ASSERT_TRUE(KeyOpen(KeyCurrentUser, TestKey + u"\\Outer\\Inner", TRegAccess::Read, ro.Key));
  uint8_t one = 1;
  // The same write succeeds through a.Key next, so the refusal comes from how ro was opened.
  EXPECT_FALSE(KeySetValue(ro.Key, u"x", reg::Binary, &one, 1));
  EXPECT_TRUE(KeySetValue(a.Key, u"x", reg::Binary, &one, 1));
  EXPECT_TRUE(KeyDeleteValue(a.Key, u"X"));
  EXPECT_FALSE(KeyDeleteValue(a.Key, u"x"));

  // Must succeed although a, b and ro still hold keys of this tree open.
  EXPECT_TRUE(KeyDeleteTree(KeyCurrentUser, TestKey + u"\\Outer"));
  KeyHolder gone;
  EXPECT_FALSE(KeyOpen(KeyCurrentUser, TestKey + u"\\Outer\\Inner", TRegAccess::Read, gone.Key));
  EXPECT_TRUE(KeyDeleteTree(KeyCurrentUser, TestKey + u"\\Outer")); // nothing left: fine
}

TEST_F(RegistryFixture, ValuesEnumerateInOrderAndRefuseWhatDoesNotFit) {
  KeyHolder k;
  ASSERT_TRUE(KeyCreate(KeyCurrentUser, TestKey, k.Key));
  std::vector<uint8_t> small{1, 2}, big(100, 7);
  ASSERT_TRUE(KeySetValue(k.Key, u"First", reg::Binary, small.data(), small.size()));
  ASSERT_TRUE(KeySetValue(k.Key, u"Second", reg::Binary, big.data(), big.size()));
  std::u16string name;
  TRegValue v;
  // The two limits are the name's length and the data's size in bytes.
  ASSERT_EQ(KeyEnumValue(k.Key, 0, 2048, 50, name, v), TRegEnum::Ok);
  EXPECT_EQ(name, u"First");
  EXPECT_EQ(v.Data, small);
  EXPECT_EQ(KeyEnumValue(k.Key, 1, 2048, 50, name, v), TRegEnum::TooBig);
  // The limit is inclusive: 100 bytes fit in 100.
  EXPECT_EQ(KeyEnumValue(k.Key, 1, 2048, 100, name, v), TRegEnum::Ok);
  EXPECT_EQ(KeyEnumValue(k.Key, 0, 5, 100, name, v), TRegEnum::TooBig); // "First" needs 6
  EXPECT_EQ(KeyEnumValue(k.Key, 2, 2048, 100, name, v), TRegEnum::NoMore);
}

TEST(ExpandEnvVars, ReplacesKnownNamesAndReportsTheSizeNeeded) {
#ifdef _WIN32
  _putenv_s("TBX_EXPAND_TEST", "abc");
#else
  setenv("TBX_EXPAND_TEST", "abc", 1);
#endif
  char16_t buf[64];
  // A known name, an unknown one that stays as written, and a lone percent sign.
  std::u16string_view text = u"x%TBX_EXPAND_TEST%y %TBX_NO_SUCH_VARIABLE% 100%";
  uint32_t need = ExpandEnvVars(text, buf, 64);
  EXPECT_EQ(std::u16string(buf), u"xabcy %TBX_NO_SUCH_VARIABLE% 100%");
  // The size counts the terminator: 33 characters need 34.
  EXPECT_EQ(need, std::u16string_view(u"xabcy %TBX_NO_SUCH_VARIABLE% 100%").size() + 1);
  char16_t tiny[4] = {u'-', 0, 0, 0};
  EXPECT_EQ(ExpandEnvVars(text, tiny, 4), need); // too small: only the size
}
