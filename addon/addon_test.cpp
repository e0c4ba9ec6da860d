#include <gtest/gtest.h>

#include <cstdint>

#include "platform/export.h"
#include "platform/module.h"

#ifndef TBX_ADDON_FILE
#define TBX_ADDON_FILE "tarbenix.dll"
#endif

// Loads the add-on as the host does and calls its memory statistics.
TEST(AddOnLibrary, ExportsTheMemoryStatistics) {
  plat::TModuleHandle lib = plat::OpenModule(u"" TBX_ADDON_FILE);
  ASSERT_NE(lib, nullptr) << "cannot load the add-on";
  using TStatFunc = uint32_t(TBX_STDCALL*)();
  auto allocated =
      reinterpret_cast<TStatFunc>(plat::ModuleSymbol(lib, "GetMemManagerAllocatedSize"));
  auto reserved = reinterpret_cast<TStatFunc>(plat::ModuleSymbol(lib, "GetMemManagerReservedSize"));
  ASSERT_NE(allocated, nullptr);
  ASSERT_NE(reserved, nullptr);
  EXPECT_GT(allocated(), 0u);
  EXPECT_GE(reserved(), allocated());
  EXPECT_EQ(plat::ModuleSymbol(lib, "_GetMemManagerAllocatedSize@0"), nullptr);
  plat::CloseModule(lib);
}

// Other modules of the process read the add-on's recorded stacks through its exported
// procedure variable, which its start-up sets; the executable's own variables it only reads.
TEST(AddOnLibrary, PublishesItsExceptionStacks) {
  plat::TModuleHandle lib = plat::OpenModule(u"" TBX_ADDON_FILE);
  ASSERT_NE(lib, nullptr) << "cannot load the add-on";
  using TGetStacks = uint32_t(TBX_STDCALL*)(char* Buffer, uint32_t Size);
  auto* var = static_cast<TGetStacks*>(plat::ModuleSymbol(lib, "__GetAdditionalExceptionStacks"));
  ASSERT_NE(var, nullptr);
  ASSERT_NE(*var, nullptr);
  char buf[200];
  uint32_t n = (*var)(buf, sizeof buf);
  EXPECT_GE(n, 84u) << "a separator line at least";
  EXPECT_EQ((*var)(nullptr, 10), 0u);
  auto* exeList = static_cast<void**>(plat::ModuleSymbol(lib, "__GetLastExceptionStackList"));
  ASSERT_NE(exeList, nullptr);
  EXPECT_EQ(*exeList, nullptr);
  auto* hook = static_cast<void**>(plat::ModuleSymbol(lib, "__JclHookExcept"));
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(*hook, nullptr);
  plat::CloseModule(lib);
}
