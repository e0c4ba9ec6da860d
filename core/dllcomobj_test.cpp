#include "core/dllcomobj.h"

#include <gtest/gtest.h>

#include "core/testcom/tbxtestcom.h"
#include "core/zyxwinutils.h"

using plat::TComPtr;

namespace {

const std::u16string ServerFile = u"" TBX_TESTCOM_FILE;

int32_t ValueOf(const TComPtr<plat::IUnknownIntf>& Obj) {
  auto v = Obj.Query<ITbxTestValue>(IidTbxTestValue);
  return v ? v->Value() : -1;
}

struct DllComFixture : testing::Test {
  void SetUp() override { DoneDllComObj(); }
  void TearDown() override { DoneDllComObj(); }
};

// A class this library serves itself.
struct TOwnFactory final : plat::IClassFactoryIntf {
  int Created = 0;
  plat::THResult TBX_STDCALL QueryInterface(const plat::TGuid&, void** Obj) override {
    *Obj = nullptr;
    return plat::HrNoInterface;
  }
  uint32_t TBX_STDCALL AddRef() override { return 2; }
  uint32_t TBX_STDCALL Release() override { return 1; }
  plat::THResult TBX_STDCALL CreateInstance(plat::IUnknownIntf*, const plat::TGuid&,
                                            void** Obj) override {
    ++Created;
    *Obj = static_cast<plat::IUnknownIntf*>(this);
    return plat::HrOk;
  }
  plat::THResult TBX_STDCALL LockServer(int32_t) override { return plat::HrOk; }
};

} // namespace

TEST_F(DllComFixture, CreatesFromALibraryNamedAfterTheDllPrefix) {
  TComPtr<plat::IUnknownIntf> a, b;
  // A bare name is looked for in this module's folder; the prefix in any case.
  ASSERT_TRUE(CreateDllComObject(u"DLL:" + ServerFile, ClsidTbxTestValue, a));
  ASSERT_TRUE(a);
  EXPECT_EQ(ValueOf(a), 42);
  ASSERT_TRUE(CreateDllComObject(u"dll:" + GetThisModuleDir() + ServerFile, ClsidTbxTestValue, b));
  EXPECT_EQ(ValueOf(b), 42);
  EXPECT_EQ(LoadedComLibraries().Count(), 2);

  // The library stays while it holds objects, and goes when it may.
  LoadedComLibraries().TryFreeLibraries();
  EXPECT_EQ(LoadedComLibraries().Count(), 2);
  a.Reset();
  b.Reset();
  LoadedComLibraries().TryFreeLibraries();
  EXPECT_EQ(LoadedComLibraries().Count(), 0);
}

TEST_F(DllComFixture, FailuresAreHandledWithoutAnObject) {
  TComPtr<plat::IUnknownIntf> obj;
  // Handled, but nothing to create: no such library, or no such class in it.
  EXPECT_TRUE(CreateDllComObject(u"DLL:tbx-no-such-server.dll", ClsidTbxTestValue, obj));
  EXPECT_FALSE(obj);
  plat::TGuid other = ClsidTbxTestValue;
  other.D4[7] ^= 1;
  EXPECT_TRUE(CreateDllComObject(u"Dll:" + ServerFile, other, obj));
  EXPECT_FALSE(obj);
  EXPECT_EQ(LoadedComLibraries().Count(), 0); // released at once

  // Not a "DLL:" location: the caller goes on as usual.
  for (const char16_t* loc :
       {u"", u"DLL", u"DLX:" TBX_TESTCOM_FILE, u"server.example.com", u" DLL:" TBX_TESTCOM_FILE})
    EXPECT_FALSE(CreateDllComObject(loc, ClsidTbxTestValue, obj));
  EXPECT_EQ(LoadedComLibraries().Count(), 0);
}

TEST_F(DllComFixture, OwnFactoriesComeFirst) {
  TOwnFactory own;
  RegisterComClassFactory(ClsidTbxTestValue, &own);
  TComPtr<plat::IUnknownIntf> obj;
  EXPECT_TRUE(CreateDllComObject(u"DLL:tbx-no-such-server.dll", ClsidTbxTestValue, obj));
  EXPECT_EQ(obj.Get(), static_cast<plat::IUnknownIntf*>(&own));
  EXPECT_EQ(own.Created, 1);
  EXPECT_EQ(LoadedComLibraries().Count(), 0);
  UnregisterComClassFactory(ClsidTbxTestValue);
}
