/*
 * Tests the INI code against real files and, for decoding and parsing, against text in memory. The
 * fixture supplies a folder and a file path and removes them afterwards; its tests write raw bytes
 * there, then read or change them through the INI class and the profile functions. The integer
 * test keeps its own scratch file, rewritten for each case.
 */
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testsupport/scratchdir.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

struct IniFixture : testing::Test {
  fs::path Dir;
  std::u16string File;
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("tbxini" + std::to_string(reinterpret_cast<uintptr_t>(this) & 0xFFFFFF));
    fs::create_directories(Dir);
    File = (Dir / "test.ini").u16string();
  }
  void TearDown() override {
    // With an error code passed in, a failed clean-up is reported there instead of thrown.
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  // Binary mode keeps the CR LF pairs as given, and the temporary stream closes at the end of the
  // statement, so the bytes are out before a test reads them.
  void Write(const std::string& Bytes) { std::ofstream(fs::path(File), std::ios::binary) << Bytes; }
};

} // namespace

TEST_F(IniFixture, ReadsLikeTheProfileService) {
  Write("; comment\r\n[Common]\r\nSTDMENU = 1 \r\nQuoted=\"  a b \"\r\nEmpty=\r\n"
        "Word=abc\r\nNeg=-12x\r\n[other]\r\nSTDMENU=0\r\n[Common]\r\nLate=1\r\n");
  TIniFile ini(File);
  EXPECT_EQ(ini.ReadString(u"common", u"stdmenu", u"?"), u"1");
  EXPECT_EQ(ini.ReadString(u"Common", u"Quoted", u"?"), u"  a b ");
  // A key that is present but empty yields its empty text, not the default.
  EXPECT_EQ(ini.ReadString(u"Common", u"Empty", u"?"), u"");
  EXPECT_EQ(ini.ReadString(u"Common", u"Missing", u"?"), u"?");
  EXPECT_EQ(ini.ReadString(u"Nowhere", u"STDMENU", u"?"), u"?");
  EXPECT_EQ(ini.ReadString(u"Other", u"STDMENU", u"?"), u"0");

  // Neg gives -12 because reading stops at the x, Word has no digits and gives 0, and an empty
  // value counts as missing and gives 7.
  struct Case {
    const char16_t* Key;
    int32_t Profile; // the private-profile integer, default 7
  } cases[] = {{u"STDMENU", 1}, {u"Empty", 7}, {u"Missing", 7}, {u"Word", 0}, {u"Neg", -12}};
  for (const auto& c : cases)
    EXPECT_EQ(ProfileReadInt(File, u"Common", c.Key, 7), c.Profile) << (char*)c.Key;

  EXPECT_EQ(ini.ReadInteger(u"Common", u"Word", 5), 5); // the class is stricter
  EXPECT_TRUE(ini.ReadBool(u"Common", u"STDMENU", false));
  EXPECT_FALSE(ini.ReadBool(u"Other", u"STDMENU", true));
  EXPECT_TRUE(ini.SectionExists(u"OTHER"));
  EXPECT_FALSE(ini.SectionExists(u"Nowhere"));
}

TEST_F(IniFixture, WritesKeepTheRestOfTheFile) {
  Write("[A]\r\n; keep me\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  TIniFile ini(File);
  EXPECT_TRUE(ini.WriteString(u"A", u"z", u"3"));
  EXPECT_TRUE(ini.WriteInteger(u"A", u"x", 10));
  EXPECT_TRUE(ini.WriteString(u"C", u"w", u"new"));
  EXPECT_EQ(ini.ReadSection(u"A"), (std::vector<std::u16string>{u"x", u"z"}));
  EXPECT_EQ(ini.ReadInteger(u"A", u"x", 0), 10);
  EXPECT_EQ(ini.ReadString(u"C", u"w", u""), u"new");
  EXPECT_TRUE(ini.DeleteKey(u"A", u"z"));
  EXPECT_FALSE(ini.ValueExists(u"A", u"z"));
  EXPECT_TRUE(ini.EraseSection(u"B"));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::u16string>{u"A", u"C"}));
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(File, bytes));
  EXPECT_NE(bytes.find("; keep me"), std::string::npos);
}

TEST(IniText, IntegersOfTheIniClass) {
  // Decimal, "$" and "0x" hexadecimal (as a 32-bit pattern), anything else the default.
  struct Case {
    const char16_t* Text;
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold, so the default 99 comes
    // back.
    int32_t Value;
  } cases[] = {{u"12", 12},        {u"-3", -3},  {u"$10", 16}, {u"0x1F", 31},
               {u"$FFFFFFFF", -1}, {u"1.5", 99}, {u"", 99},    {u"4294967296", 99}};
  for (const auto& c : cases) {
    std::u16string text = u"[s]\r\nk=" + std::u16string(c.Text) + u"\r\n";
    fs::path p = plat::TestScratchDir("tbxini_int.ini");
    {
      // The inner block closes the stream before the file is read back.
      std::ofstream f(p, std::ios::binary);
      for (char16_t ch : text) f << char(ch);
    }
    EXPECT_EQ(TIniFile(p.u16string()).ReadInteger(u"s", u"k", 99), c.Value);
    fs::remove(p);
  }
}

TEST(IniText, SettingsFilesAreUtf8OrMarkedUtf16) {
  EXPECT_EQ(DecodeSettingsText("\xEF\xBB\xBFk=\xC3\xA9"), u"k=\u00E9");
  EXPECT_EQ(DecodeSettingsText("k=\xC3\xA9"), u"k=\u00E9");
  // The explicit length is needed because the text holds zero bytes: 2 bytes of mark and 2 for
  // each of 3 characters make 8.
  EXPECT_EQ(DecodeSettingsText(std::string("\xFF\xFEk\0=\0\xE9\0", 8)), u"k=\u00E9");
  std::u16string v;
  EXPECT_TRUE(TIniText(u"[S]\nk=\u00E9\n").Find(u"s", u"K", v));
  EXPECT_EQ(v, u"\u00E9");
}
