// The test programs' settings against the user's own: every test program runs on a key of its
// own (tools/testmain.cpp), so a test that writes or deletes a setting never meets the user's.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/registry.h"

namespace registrywin32 {

constexpr wchar_t UserKey[] = L"Software\\Tarbenix registry test";
constexpr char16_t Key[] = u"Software\\Tarbenix registry test";

plat::TRegValue Dword(uint32_t V) {
  plat::TRegValue r;
  r.Type = plat::reg::Dword;
  for (int i = 0; i < 4; ++i) r.Data.push_back(uint8_t(V >> (8 * i)));
  return r;
}

// A double word of the user's own key, read past the framework; -1 when there is none.
int64_t UsersValue(const wchar_t* SubKey, const wchar_t* Name) {
  DWORD v = 0, size = sizeof v;
  if (RegGetValueW(HKEY_CURRENT_USER, SubKey, Name, RRF_RT_REG_DWORD, nullptr, &v, &size) !=
      ERROR_SUCCESS)
    return -1;
  return v;
}

// The user's own key this test writes past the framework, removed however the test ends.
struct TUsersKeyRemoved {
  ~TUsersKeyRemoved() { RegDeleteTreeW(HKEY_CURRENT_USER, UserKey); }
};

TEST(TemporaryStore, TheUsersOwnSettingsAreNeitherReadNorChanged) {
  const std::u16string own = plat::RegTemporaryStoreKey();
  ASSERT_FALSE(own.empty()) << "the test program runs on the user's settings";
  ASSERT_EQ(own.rfind(u"Software\\Tarbenix test settings\\", 0), 0u);
  const TUsersKeyRemoved removed;
  // The user's "Type" and "Ask", set outside the framework.
  const DWORD type = 2, ask = 0;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, UserKey, L"Type", REG_DWORD, &type, sizeof type),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, UserKey, L"Ask", REG_DWORD, &ask, sizeof ask),
            ERROR_SUCCESS);

  // The framework sees none of them, and what it writes and deletes stays in its own key.
  EXPECT_FALSE(plat::RegReadValue(plat::TRegRoot::CurrentUser, Key, u"Type"));
  ASSERT_TRUE(plat::RegWriteValue(plat::TRegRoot::CurrentUser, Key, u"Type", Dword(1)));
  EXPECT_TRUE(plat::RegRemoveValue(plat::TRegRoot::CurrentUser, Key, u"Type"));
  ASSERT_TRUE(plat::RegWriteValue(plat::TRegRoot::CurrentUser, Key, u"Ask", Dword(1)));
  EXPECT_TRUE(plat::KeyDeleteTree(plat::KeyCurrentUser, Key));
  ASSERT_TRUE(plat::RegWriteValue(plat::TRegRoot::CurrentUser, Key, u"Ask", Dword(1)));
  const std::wstring ownKey =
      std::wstring(own.begin(), own.end()) + L"\\" + std::wstring(UserKey);
  EXPECT_EQ(UsersValue(ownKey.c_str(), L"Ask"), 1);

  EXPECT_EQ(UsersValue(UserKey, L"Type"), 2);
  EXPECT_EQ(UsersValue(UserKey, L"Ask"), 0);
}

TEST(TemporaryStore, IsVolatileAndSoAreTheKeysBelowIt) {
  const std::u16string own = plat::RegTemporaryStoreKey();
  ASSERT_FALSE(own.empty());
  const std::wstring ownKey(own.begin(), own.end());
  // A lasting key cannot be made below a volatile one: the system would keep it.
  HKEY h = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (ownKey + L"\\Lasting").c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_CHILD_MUST_BE_VOLATILE);
  if (h) RegCloseKey(h);
  // The framework's own writes make their keys, nested ones too, as volatile as the store.
  const std::u16string nested = std::u16string(Key) + u"\\Deeper\\Still";
  ASSERT_TRUE(plat::RegWriteValue(plat::TRegRoot::CurrentUser, nested, u"Ask", Dword(1)));
  const std::wstring nestedKey = ownKey + L"\\" + std::wstring(nested.begin(), nested.end());
  EXPECT_EQ(UsersValue(nestedKey.c_str(), L"Ask"), 1);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (nestedKey + L"\\Lasting").c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_CHILD_MUST_BE_VOLATILE);
  if (h) RegCloseKey(h);
  EXPECT_TRUE(plat::KeyDeleteTree(plat::KeyCurrentUser, Key));
}

} // namespace registrywin32
