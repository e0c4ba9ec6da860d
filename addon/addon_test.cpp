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
