#include "core/zyxrootdir.h"
#include "core/zyxwinutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/testsupport/scopedset.h"
#include "platform/testsupport/scratchdir.h"

namespace fs = std::filesystem;

namespace {

struct RootDirFixture : testing::Test {
  fs::path Base;
  void SetUp() override {
    Base = plat::TestScratchDir("tbxrootdir");
    fs::remove_all(Base);
    fs::create_directories(Base / "Inst" / "bin" / "deeper");
  }
  void TearDown() override { fs::remove_all(Base); }
  plat::test::TScopedSet<std::u16string> FWalkStart{RootWalkStart};
  static std::u16string Dir(const fs::path& P) {
    return P.u16string() + std::u16string(1, plat::PathDelim);
  }
};

} // namespace

TEST_F(RootDirFixture, WalksUpToTheMarkedFolder) {
  EXPECT_EQ(GetRootDir(Dir(Base / "Inst" / "bin")), u""); // nothing marked yet
  fs::create_directory(Base / "Inst" / "setup");
  EXPECT_EQ(GetRootDir(Dir(Base / "Inst" / "bin")), Dir(Base / "Inst"));
  EXPECT_EQ(GetRootDir(Dir(Base / "Inst" / "bin" / "deeper")), Dir(Base / "Inst"));
  // Blanks around the start and no trailing separator.
  EXPECT_EQ(GetRootDir(u"  " + (Base / "Inst" / "bin").u16string() + u" "), Dir(Base / "Inst"));
  // A marked start folder is its own root.
  std::ofstream(Base / "Inst" / "bin" / "zyxroot.id") << "";
  EXPECT_EQ(GetRootDir(Dir(Base / "Inst" / "bin")), Dir(Base / "Inst" / "bin"));
}

TEST_F(RootDirFixture, MarkersMustBeOfTheirKind) {
  std::ofstream(Base / "Inst" / "setup") << "a file, not a folder";
  EXPECT_FALSE(IsRootFolder(Dir(Base / "Inst")));
  fs::create_directory(Base / "Inst" / "bin" / "zyxroot.id");
  EXPECT_FALSE(IsRootFolder(Dir(Base / "Inst" / "bin"))); // a folder, not a file
  EXPECT_FALSE(IsRootFolder(Dir(Base / "Missing")));
  EXPECT_FALSE(IsRootFolder(u""));
}

TEST_F(RootDirFixture, HasParameterReadsTheCommonSection) {
  // A marked folder of the test's own is the installation root: a marker beside the test
  // programs would make their folder the root of every program running meanwhile.
  const fs::path dir = Base / "Inst";
  std::ofstream(dir / "zyxroot.id") << "";
  RootWalkStart = Dir(dir / "bin");
  EXPECT_FALSE(TZYXParamsIni::HasParameter(u"STDMENU")); // no file yet
  std::ofstream(dir / "params.ini") << "[Common]\nOne=1\nYes=Yes\nTrue=true\nTwo=2\nZero=0\nOff=Off\n"
                                       "Word=maybe\n[Other]\nElse=1\n";
  EXPECT_EQ(TZYXParamsIni().FileName(), Dir(dir) + u"params.ini");
  struct Case {
    const char16_t* Name;
    bool Has;
  } cases[] = {{u"One", true},      {u"yes", true},   {u"TRUE", true},
               {u"Two", true},      {u"Zero", false}, {u"Off", false},
               {u"Missing", false}, {u"Word", false}, {u"Else", false}};
  for (const auto& c : cases) EXPECT_EQ(TZYXParamsIni::HasParameter(c.Name), c.Has);
}
