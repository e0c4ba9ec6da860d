/*
 * Checks the preferences loader against a real settings file in a temporary folder and the real
 * registry mirror. The fixture points the global file name at that folder and empties the mirror
 * values its tests depend on, then puts the global state back afterwards. Tests write their
 * settings first and load second, because loading does nothing once ViewPref exists.
 */
#include "gui/controls/viewpref.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/zyxreg.h"
#include "core/zyxwinutils.h"
#include "molecule/userbioseq.h"
#include "platform/files.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

// The mirror's name is the settings file's name without its extension, followed by the section, so
// the temporary file, also called DIREDID32.INI, leads to the same mirror.
const std::u16string Mirror = u"DIREDID32\\QUORLE";
const std::u16string GlobalMirror = u"DIREDID32\\GLOBAL";

// A private "DIREDID32.INI" and a clean registry mirror for each test.
class ViewPrefTest : public testing::Test {
protected:
  void SetUp() override {
    // The process number in the name keeps test processes running side by side out of each other's
    // folder.
    dir = fs::temp_directory_path() / ("tbxviewpref" + std::to_string(plat::ProcessId()));
    fs::create_directories(dir);
    ini = dir / "DIREDID32.INI";
    fs::remove(ini);
    ViewPrefIniFile = ini.u16string();
    // The mirror is asked before the INI file, so a value left by an earlier run would hide what a
    // test writes to the file.
    for (auto key : {u"BORDER", u"RULLER", u"HLCOLOR", u"GRIDSIZE", u"UNITS"})
      MakerRegDeleteValue(Mirror, key);
    MakerRegDeleteValue(GlobalMirror, u"PrivateDir");
    // LoadViewPref returns at once if preferences exist, so they must go before each test.
    ViewPref.reset();
  }
  void TearDown() override {
    DoneViewPref();
    ViewPrefIniFile = u"DIREDID32.INI";
    fs::remove_all(dir);
  }
  // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
  // statement, so the file is complete before a test loads it.
  void WriteIni(const std::string& Text) { std::ofstream(ini, std::ios::binary) << Text; }
  fs::path dir, ini;
};

} // namespace

TEST_F(ViewPrefTest, NothingStoredGivesTheDefaultsAndCreatesThePrivateFolder) {
  const std::u16string expectedDir = GetMakerDataDir(u"QUORLE", nullptr, fiUserAppData, false);
  // Noted before the load, which creates the folder, so that the end of the test removes it only
  // if it was not there before.
  const bool existed = DirExists(expectedDir);
  LoadViewPref();
  ASSERT_TRUE(ViewPref);
  const TViewPref& vp = *ViewPref;
  EXPECT_EQ(vp.Border, 3);
  EXPECT_TRUE(vp.Ruller);
  EXPECT_FALSE(vp.RullerMarks);
  EXPECT_TRUE(vp.Palette);
  EXPECT_EQ(vp.Units, 2);
  EXPECT_FALSE(vp.ShowGrid);
  EXPECT_FALSE(vp.SnapGrid);
  EXPECT_EQ(vp.GridMode, 3);
  EXPECT_EQ(vp.GridSize, (TRPoint{2.0f, 2.0f}));
  EXPECT_TRUE(vp.KeepToolActive);
  EXPECT_TRUE(vp.InfoCursor);
  EXPECT_EQ(vp.HilightColor, 8355711u);
  EXPECT_FALSE(vp.RSSLine);
  EXPECT_FALSE(vp.UseAntialiasing);
  EXPECT_FALSE(vp.UseDefDir);
  EXPECT_EQ(vp.PrivateDir, expectedDir);
  EXPECT_TRUE(DirExists(vp.PrivateDir));
  EXPECT_EQ(vp.DefaultDir, GetPersonalDir());
  if (!existed) plat::RemoveDir(expectedDir);
}

// Covers a bad word on either side, a missing second word, an empty text and blanks around the
// numbers.
TEST_F(ViewPrefTest, GridSizeKeepsTheCoordinateThatConverts) {
  struct Row {
    const char16_t* text;
    TRPoint want;
  } rows[] = {
      {u"5,x", {5.0f, 2.0f}},   {u"x,4", {2.0f, 4.0f}},     {u"1.5,3", {1.5f, 3.0f}},
      {u"", {2.0f, 2.0f}},      {u"7", {7.0f, 2.0f}},       {u" 2.5 , 0.5", {2.5f, 0.5f}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.text, r.text + std::char_traits<char16_t>::length(r.text)));
    EXPECT_EQ(ParseGridSize(r.text), r.want);
  }
}

// RULLER=256 has the low byte 0 and reads as false; UNITS=261 is 256 + 5 and reads as 5. HLCOLOR
// and PrivateDir are in the file too, yet keep their defaults, as they are read from the registry
// only.
TEST_F(ViewPrefTest, IniValuesCountExceptTheColourAndThePrivateFolder) {
  WriteIni("[QUORLE]\r\nBORDER=7\r\nRULLER=256\r\nUNITS=261\r\nGRIDSIZE=5,x\r\n"
           "HLCOLOR=$FF0000\r\n[GLOBAL]\r\nPrivateDir=/from/ini\r\n");
  LoadViewPref();
  ASSERT_TRUE(ViewPref);
  EXPECT_EQ(ViewPref->Border, 7);
  // Only the low byte goes into a Boolean or byte field.
  EXPECT_FALSE(ViewPref->Ruller);
  EXPECT_EQ(ViewPref->Units, 5);
  EXPECT_EQ(ViewPref->GridSize, (TRPoint{5.0f, 2.0f}));
  EXPECT_EQ(ViewPref->HilightColor, 0x7F7F7Fu);
  EXPECT_EQ(ViewPref->PrivateDir, GetMakerDataDir(u"QUORLE", nullptr, fiUserAppData, false));
}

// BORDER is 7 in the file and 9 in the mirror, and 9 must win.
TEST_F(ViewPrefTest, TheRegistryMirrorComesFirst) {
  WriteIni("[QUORLE]\r\nBORDER=7\r\n");
  ASSERT_TRUE(MakerRegWriteInt(Mirror, u"BORDER", 9));
  ASSERT_TRUE(MakerRegWriteString(Mirror, u"HLCOLOR", u"$FF0000"));
  const std::u16string priv = dir.u16string() + u"/private";
  ASSERT_TRUE(MakerRegWriteString(GlobalMirror, u"PrivateDir", priv));
  InitViewPref();
  ASSERT_TRUE(ViewPref);
  EXPECT_EQ(ViewPref->Border, 9);
  EXPECT_EQ(ViewPref->HilightColor, 0xFF0000u);
  EXPECT_EQ(ViewPref->PrivateDir, priv);
  // The molecule model's user files go there.
  EXPECT_EQ(BioSeqPrivateDir(), priv);
  // TearDown calls this a second time, which must do no harm.
  DoneViewPref();
  EXPECT_FALSE(ViewPref);
  EXPECT_EQ(PrivateDirHook, nullptr);
}

// Calls the reader directly, so each row sees the value just written without loading all
// preferences again.
TEST_F(ViewPrefTest, AColourThatIsNoNumberKeepsTheDefault) {
  struct Row {
    const char16_t* text;
    uint32_t want;
  } rows[] = {{u"$FF0000", 0xFF0000}, {u"255", 255}, {u"red", 0x7F7F7F}, {u"", 0x7F7F7F}};
  for (const Row& r : rows) {
    ASSERT_TRUE(MakerRegWriteString(Mirror, u"HLCOLOR", r.text));
    EXPECT_EQ(ReadViewPrefColor(u"HLCOLOR", 0x7F7F7F), r.want);
  }
}

// Needs no fixture, as it reads only the string table. A changed entry would make the loader look
// for stored settings under another key.
TEST(ViewPrefKeys, KeyNamesComeFromTheStringTable) {
  struct Row {
    uint32_t id;
    const char16_t* text;
  } rows[] = {{12700, u"BORDER"},       {12701, u"RULLER"},   {12702, u"PALETTE"},
              {12703, u"UNITS"},        {12704, u"SHOWGRID"}, {12705, u"SNAPGRID"},
              {12706, u"GRIDMODE"},     {12707, u"GRIDSIZE"}, {12708, u"KEEPTOOLACTIVE"},
              {12709, u"RBUTTONACT"},   {12710, u"INFOCURSOR"}, {12711, u"HLCOLOR"},
              {12712, u"RSS"},          {12713, u"ANTIALIASING"}, {12714, u"USEDEFDIR"},
              {12750, u"GLOBAL"},       {12751, u"PrivateDir"}, {12752, u"DefaultDir"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(LoadResText(r.id), r.text);
  }
}
