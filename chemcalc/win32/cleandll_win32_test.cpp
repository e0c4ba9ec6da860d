// The bindings against test libraries standing for the company files (built beside the
// tests, one folder each).
#include <gtest/gtest.h>

#include "chemcalc/clean_testutil.h"
#include "chemcalc/cleandll.h"
#include "chemcalc/propsdll.h"
#include "core/zyxwinutils.h"
#include "platform/module.h"

namespace {

// Builds the path beside the running test module, so the working directory does not matter:
// "tesmor_ok" gives the folder "fake_tesmor_ok".
std::u16string FakeFolder(std::u16string_view Variant) {
  return GetThisModuleDir() + u"fake_" + std::u16string(Variant);
}

// The test library's call counter, read through a second reference to the same module.
int FakeCalls(const std::u16string& Path) {
  plat::TModuleHandle h = plat::OpenModuleAtPath(Path);
  // A failure gives -1, which cannot be mistaken for a real number of calls.
  if (!h) return -1;
  auto calls = reinterpret_cast<int (*)()>(plat::ModuleSymbol(h, "FakeCalls"));
  // The counter must be read before CloseModule, as the function pointer leads into the module.
  const int n = calls ? calls() : -1;
  plat::CloseModule(h);
  return n;
}

using CleanLibrary = cleantest::CleanTest;

TEST_F(CleanLibrary, EntriesAreFoundByOrdinal) {
  TCleanDLL dll(FakeFolder(u"tesmor_ok"));
  ASSERT_TRUE(dll.Loaded());
  ASSERT_NE(dll.Lib, nullptr);
  auto m = MakeMol({u"C ", u"O "}, {{1, 2, bcSingle}});
  // A marker coordinate: if it is still 9 afterwards, the layout was not overwritten.
  m->AtomPtr(1)->X = 9;
  // The test library answers no result: the layout stays.
  EXPECT_FALSE(dll.CleanMolecule(m.get(), false, nullptr));
  EXPECT_FALSE(dll.OptimizeMoleculeExCalled);
  EXPECT_EQ(m->GetX(2), 9);
  // Must run while dll is in scope, so that the module and its counter stay loaded. The single
  // CleanMolecule call gives 1.
  EXPECT_EQ(FakeCalls(CleanDllPath(FakeFolder(u"tesmor_ok"))), 1);
}

TEST_F(CleanLibrary, WithoutOrdinal2OrWithoutAFileNothingIsLoaded) {
  // Both causes must end alike: nothing loaded, the same error text, and a cleaning call that just
  // returns false.
  for (auto variant : {u"tesmor_no2", u"none_here"}) {
    SCOPED_TRACE(variant[0] == u't' ? "no ordinal 2" : "no file");
    TCleanDLL dll(FakeFolder(variant));
    EXPECT_FALSE(dll.Loaded());
    EXPECT_EQ(dll.Lib, nullptr);
    EXPECT_EQ(dll.LastError(), u"Unable to load library Tesmor.dll");
    auto m = MakeMol({u"C ", u"O "}, {{1, 2, bcSingle}});
    EXPECT_FALSE(dll.CleanMolecule(m.get(), true, nullptr));
  }
}

TEST_F(CleanLibrary, AFaultInsideTheLibraryIsCaught) {
  TCleanDLL dll(FakeFolder(u"tesmor_fault"));
  ASSERT_TRUE(dll.Loaded());
  auto m = MakeMol({u"C ", u"O "}, {{1, 2, bcSingle}});
  m->AtomPtr(1)->X = 9;
  EXPECT_FALSE(dll.CleanMolecule(m.get(), false, nullptr));
  EXPECT_EQ(dll.LastError(), u"Fatal error in Tesmor.dll");
  // The marker survives, so a fault leaves the coordinates as they were.
  EXPECT_EQ(m->GetX(2), 9);
}

TEST(PropsLibrary, ListFromTheLibraryByOrdinal) {
  TMolvanePropsDLL dll(FakeFolder(u"quorvel"));
  ASSERT_NE(dll.Lib, nullptr);
  EXPECT_EQ(dll.GetPropertiesCount(), 2);
  EXPECT_EQ(dll.GetPropFullNames(1, false), u"");
  EXPECT_EQ(dll.GetPropName(1, true), u"Average Mass");
  EXPECT_FALSE(dll.SupportStereoMarks());
}

} // namespace
