#include "platform/module.h"

#include <gtest/gtest.h>

namespace {

TEST(Module, SafeSearchRefusesNamesWithAFolder) {
#ifdef _WIN32
  for (const char16_t* n : {u"", u".\\kernel32.dll", u"sub/kernel32.dll", u"C:kernel32.dll"})
#else
  for (const char16_t* n : {u"", u"./libc.so.6", u"/lib/libc.so.6"})
#endif
  {
    SCOPED_TRACE(testing::Message() << std::u16string(n).size());
    EXPECT_EQ(plat::OpenModuleSafeSearch(n), nullptr);
  }
}

TEST(Module, SafeSearchFindsASystemLibrary) {
#ifdef _WIN32
  const char16_t* name = u"kernel32.dll";
  const char* symbol = "GetTickCount";
#else
  const char16_t* name = u"libc.so.6";
  const char* symbol = "strlen";
#endif
  plat::TModuleHandle h = plat::OpenModuleSafeSearch(name);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(plat::ModuleSymbol(h, symbol), nullptr);
  EXPECT_EQ(plat::ModuleSymbol(h, "NoSuchEntryPoint"), nullptr);
  plat::CloseModule(h);
}

} // namespace

TEST(Module, GuardedCallTurnsExceptionsIntoFailure) {
  int ran = 0;
  EXPECT_TRUE(plat::Guarded([&] { ++ran; }));
  EXPECT_FALSE(plat::Guarded([&] { throw 42; }));
  // Nested: the inner failure does not end the outer guard.
  EXPECT_TRUE(plat::Guarded([&] { EXPECT_FALSE(plat::Guarded([] { throw 1; })); ++ran; }));
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(plat::ModuleOrdinal(nullptr, 1), nullptr);
}

#ifdef _WIN32
TEST(Module, GuardedCallCatchesAProcessorFault) {
  volatile int* nowhere = nullptr;
  EXPECT_FALSE(plat::Guarded([&] { *nowhere = 1; }));
  // The guard stays usable after a fault.
  EXPECT_FALSE(plat::Guarded([&] { *nowhere = 2; }));
  EXPECT_TRUE(plat::Guarded([] {}));
}
#endif

#if defined(__i386__)
namespace moduleconv {

int __attribute__((cdecl)) WeighedC(int A, int B, int C) { return A + 10 * B + 100 * C; }
int __attribute__((stdcall)) WeighedStd(int A, int B, int C) { return A + 10 * B + 100 * C; }

// Both conventions through one call, many times over: a stack left four words off by either
// would not survive the loop, nor keep the locals around it.
TEST(Module, EitherConventionKeepsTheStack) {
  volatile uint32_t before = 0xC0FFEE, after = 0xBADF00D;
  for (uint32_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(plat::CallEitherConvention(reinterpret_cast<void*>(&WeighedC), {1, i, 3}),
              301 + 10 * i);
    ASSERT_EQ(plat::CallEitherConvention(reinterpret_cast<void*>(&WeighedStd), {4, 5, i}),
              54 + 100 * i);
  }
  EXPECT_EQ(before, 0xC0FFEEu);
  EXPECT_EQ(after, 0xBADF00Du);
}

} // namespace moduleconv
#endif
