/*
 * Checks the naming options by setting up a preference set, pushing it through one storage form
 * and comparing what comes back. The forms are the binary block, the 0/1 string, INI text or file,
 * and registry profiles; start-up and shut-down are run as a whole. Much of the expected outcome
 * follows from the coupling between the style options and the preferred name, so most tests
 * compare a snapshot of the coupled options against the normal or index defaults. The index mode,
 * time limits and output language live in the module, not in a set, and registry values outlive a
 * test, so these have to be put back.
 */
#include "chemcalc/namepref.h"

#include <gtest/gtest.h>

#include "core/streamtest.h"
#include "core/zyxreg.h"
#include "core/zyxwinutils.h"
#include "molecule/elements.h"
#include "molecule/valence.h"
#include "platform/files.h"
#include "platform/inifile.h"

namespace {

using streamtest::Bytes;

// The module's state is shared: each test leaves it as it found it.
class NamePrefTest : public testing::Test {
protected:
  // Some tests end in index mode or leave time limits such as 25 or 33 seconds behind. Without the
  // reset, a later test would load the index defaults or read the wrong limit. Registry values and
  // the output language are not restored here, so a test that changes them must do it itself.
  void TearDown() override {
    DoneNamePref();
    SelectPreference(false);
    SetNamePrefMaxTime(false, 10);
    SetNamePrefMaxTime(true, 10);
    for (const auto& f : Files) plat::DeleteFileAt(f);
  }
  // The name is recorded for deletion before the file exists, so the file is removed even when an
  // assertion ends the test early.
  std::u16string TempIni() {
    std::u16string f = UniqueTempFileName(u"NPT", u"ini");
    Files.push_back(f);
    return f;
  }
  std::vector<std::u16string> Files;
};

// Builds INI text from a one-line form in which '|' ends a line. The closing line break also
// guarantees a carriage return, which is what makes ReadIniFile take the argument as content and
// not as a file name.
std::u16string Ini(std::u16string_view Lines) {
  std::u16string s;
  for (char16_t c : Lines) {
    if (c == u'|') s += u"\r\n";
    else s += c;
  }
  return s + u"\r\n";
}

// A snapshot of the coupled options plus IsCAS. It is filled by position in StyleOf and in the two
// constants below, so a change of field order must be made in all three places. BridgedFused and
// MultiParent are not part of it and need their own checks.
struct TStyle {
  bool UseAdditionalFusedTable, UseAdditionalFGTable, LocantsForward, AdvancedQuotation,
      MonoHeteroCycleNewName, SystematicName, MultiFused, PreferredNameOnly, SortByOrder,
      GeneratePreferredName, IsCAS;
};

TStyle StyleOf(const TPreference& P) {
  return {P.UseAdditionalFusedTable(), P.UseAdditionalFGTable(), P.LocantsForward(),
          P.AdvancedQuotation(),       P.MonoHeteroCycleNewName(), P.SystematicName(),
          P.MultiFused(),              P.PreferredNameOnly(),      P.SortByOrder(),
          P.GeneratePreferredName(),   P.IsCAS};
}

// Compares field by field, so that a failure names the option that differs.
void ExpectStyle(const TPreference& P, const TStyle& W) {
  TStyle s = StyleOf(P);
  EXPECT_EQ(s.UseAdditionalFusedTable, W.UseAdditionalFusedTable);
  EXPECT_EQ(s.UseAdditionalFGTable, W.UseAdditionalFGTable);
  EXPECT_EQ(s.LocantsForward, W.LocantsForward);
  EXPECT_EQ(s.AdvancedQuotation, W.AdvancedQuotation);
  EXPECT_EQ(s.MonoHeteroCycleNewName, W.MonoHeteroCycleNewName);
  EXPECT_EQ(s.SystematicName, W.SystematicName);
  EXPECT_EQ(s.MultiFused, W.MultiFused);
  EXPECT_EQ(s.PreferredNameOnly, W.PreferredNameOnly);
  EXPECT_EQ(s.SortByOrder, W.SortByOrder);
  EXPECT_EQ(s.GeneratePreferredName, W.GeneratePreferredName);
  EXPECT_EQ(s.IsCAS, W.IsCAS);
}

// In the normal set LocantsForward is the one style option that is off, because setting it would
// clear the preferred name.
const TStyle NormalStyle = {true, true, false, true, true, true, true, true, true, true, false};
// The index set has LocantsForward on and the preferred name off, which agrees with the coupling.
const TStyle CasStyle = {false, false, true, true, false, false, true, true, true, false, true};

TEST_F(NamePrefTest, DefaultsOfBothSets) {
  TPreference p;
  ExpectStyle(p, NormalStyle);
  EXPECT_EQ(p.FVersion, 2);
  EXPECT_EQ(p.PrefSize, 33);
  EXPECT_EQ(p.LastProfile, u"Default");
  EXPECT_EQ(p.DirectedStereo, TDirectedStereo::dsThinEndOnly);
  EXPECT_TRUE(p.AromaNamePrefer && p.PutError2File && p.UncheckCustom && p.AbsStereo);
  EXPECT_TRUE(p.UseSteroids && p.UseSugars && p.UseAminoAcids);
  EXPECT_FALSE(p.IgnoreStereo || p.TimeLimited || p.Name2Quorle || p.UseTautomers);
  EXPECT_FALSE(p.RelStereo || p.RacStereo || p.CheckChiralFlag || p.CapitalizeFirstLetter);
  EXPECT_EQ(p.LangParam, 1);
  p.SetCASDefault();
  ExpectStyle(p, CasStyle);
  EXPECT_TRUE(p.BridgedFused() && p.MultiParent());
}

TEST_F(NamePrefTest, CoupledSetters) {
  using TSetter = void (TPreference::*)(bool);
  // These ten share one rule: passing false drops the preferred name, passing true leaves it
  // alone. LocantsForward works the other way round and is tested after the loop.
  const TSetter clearing[] = {
      &TPreference::SetUseAdditionalFusedTable, &TPreference::SetUseAdditionalFGTable,
      &TPreference::SetAdvancedQuotation,       &TPreference::SetMonoHeteroCycleNewName,
      &TPreference::SetSystematicName,          &TPreference::SetMultiFused,
      &TPreference::SetBridgedFused,            &TPreference::SetMultiParent,
      &TPreference::SetPreferredNameOnly,       &TPreference::SetSortByOrder};
  int i = 0;
  for (TSetter s : clearing) {
    SCOPED_TRACE(i++);
    TPreference p;
    (p.*s)(true);
    EXPECT_TRUE(p.GeneratePreferredName());
    (p.*s)(false);
    EXPECT_FALSE(p.GeneratePreferredName());
    // Turning the preferred name back on also restores the style option just cleared, so the whole
    // normal style is expected again.
    p.SetGeneratePreferredName(true);
    ExpectStyle(p, NormalStyle);
  }
  TPreference p;
  p.SetLocantsForward(true);
  EXPECT_FALSE(p.GeneratePreferredName());
  p.SetCannotNameOtherwise();
  EXPECT_FALSE(p.MultiFused() || p.BridgedFused() || p.MultiParent() || p.UseSugars);
}

// Three header bytes, the version and the size 33 with its low byte first, then 33 option bytes.
// Options 0 to 26 come first, followed by the six named below at 27 to 32, so the language word is
// split between bytes 27 and 29.
Bytes DefaultStoredForm() {
  return {2, 33, 0,
          // options
          1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 1,
          // language low, capitalize, language high, unformatted, preferred, thin end
          1, 0, 0, 0, 1, 1};
}

TEST_F(NamePrefTest, StoredFormIs36Bytes) {
  TPreference p;
  TMemStream s;
  p.Store(s);
  EXPECT_EQ(streamtest::Content(s), DefaultStoredForm());

  TPreference q;
  q.SetLocantsForward(true);
  q.DirectedStereo = TDirectedStereo::dsBothEnds;
  // The value is 0x8002, which puts 2 in byte 27 and 0x80 in byte 29, so both halves of the split
  // word are exercised.
  q.LangParam = nlGerman | nlHungarian;
  q.Name2Quorle = true;
  q.OutputNamesUnformatted = true;
  TMemStream s2;
  q.Store(s2);
  Bytes b = streamtest::Content(s2);
  ASSERT_EQ(b.size(), 36u);
  // The 3 skips the header; the second number is the option's position in the block.
  EXPECT_EQ(b[3 + 2], 1);  // locants forward
  // The direction takes two bytes, 11 and 32: 1 and 0 mean both ends, 0 and 1 thin end only, 0 and
  // 0 ignore.
  EXPECT_EQ(b[3 + 11], 1); // both ends
  EXPECT_EQ(b[3 + 27], 2);
  EXPECT_EQ(b[3 + 29], 0x80);
  EXPECT_EQ(b[3 + 31], 0); // no preferred name any more
  EXPECT_EQ(b[3 + 32], 0);
  s2.Seek(0);
  TPreference r;
  r.Load(s2);
  ExpectStyle(r, StyleOf(q));
  EXPECT_EQ(r.DirectedStereo, TDirectedStereo::dsBothEnds);
  EXPECT_EQ(r.LangParam, nlGerman | nlHungarian);
  EXPECT_TRUE(r.Name2Quorle && r.OutputNamesUnformatted);
}

TEST_F(NamePrefTest, ShortBlockKeepsDefaults) {
  // The size field says 3, so just the first three options are present: fused table off,
  // functional group table on, locants forward on.
  auto s = streamtest::StreamOf({2, 3, 0, 0, 1, 1});
  TPreference p;
  p.AromaNamePrefer = false;
  p.Load(*s);
  EXPECT_FALSE(p.UseAdditionalFusedTable());
  EXPECT_TRUE(p.UseAdditionalFGTable());
  EXPECT_TRUE(p.LocantsForward());
  // Byte 31 is not in the block; the preferred name is lost through the coupling with the options
  // that were read.
  EXPECT_FALSE(p.GeneratePreferredName());
  EXPECT_TRUE(p.AromaNamePrefer); // the default, not what it was
  EXPECT_EQ(p.DirectedStereo, TDirectedStereo::dsThinEndOnly);
  EXPECT_EQ(p.LangParam, 1);
  // Three header bytes and three option bytes are consumed, so the stream stands right behind the
  // block.
  EXPECT_EQ(s->GetPos(), 6);

  // The direction byte without the thin-end byte.
  Bytes twelve = {2, 12, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0};
  // Byte 11 is present and 0 while byte 32 is absent. The result is ignore, not the thin-end
  // default, which survives just when byte 11 is missing too.
  auto s2 = streamtest::StreamOf(twelve);
  p.Load(*s2);
  EXPECT_EQ(p.DirectedStereo, TDirectedStereo::dsIgnore);

  // In index mode the defaults are the index set's.
  SelectPreference(true);
  // With size 0 there are no options to apply, so the result shows the starting defaults alone.
  // They follow the module's mode, not the IsCAS the set had before.
  auto s3 = streamtest::StreamOf({2, 0, 0});
  p.Load(*s3);
  ExpectStyle(p, CasStyle);
}

TEST_F(NamePrefTest, IndexSetIgnoresThePreferredByte) {
  TPreference p;
  p.SetCASDefault();
  TMemStream s;
  p.Store(s);
  Bytes b = streamtest::Content(s);
  // Forces the preferred-name byte on in an index block. Were it obeyed, the coupling would also
  // switch SystematicName on, which the last check would show.
  b[3 + 31] = 1;
  auto in = streamtest::StreamOf(b);
  TPreference r;
  r.Load(*in);
  EXPECT_TRUE(r.IsCAS);
  EXPECT_FALSE(r.GeneratePreferredName());
  EXPECT_FALSE(r.SystematicName());
}

TEST_F(NamePrefTest, TruncatedStreamLeavesDefaults) {
  // The header promises 33 bytes but two follow. Both are 0 and would clear options if applied, so
  // the untouched style shows that an incomplete block is dropped whole.
  auto s = streamtest::StreamOf({2, 33, 0, 0, 0});
  TPreference p;
  p.Load(*s);
  ExpectStyle(p, NormalStyle);
}

TEST_F(NamePrefTest, PrefStringPositions) {
  TPreference p;
  p.Name2Quorle = true;
  // Low byte 2 goes to position 27 and high byte 1 to position 29, as character codes and not as
  // digits.
  p.LangParam = 0x0102;
  p.DirectedStereo = TDirectedStereo::dsBothEnds;
  p.CapitalizeFirstLetter = true;
  std::u16string s = p.MakePrefString();
  ASSERT_EQ(s.size(), 33u);
  EXPECT_EQ(s[16], 0);
  EXPECT_EQ(s[11], 1);
  EXPECT_EQ(s[27], 2);
  EXPECT_EQ(s[28], 1);
  EXPECT_EQ(s[29], 1);
  EXPECT_EQ(s[31], 1);
  EXPECT_EQ(s[32], 0);
  EXPECT_EQ(s[2], 0);
  EXPECT_EQ(s[22], 1);
  // The index defaults also reset the direction from both ends to thin end only, hence the 1 at
  // position 32.
  p.SetCASDefault();
  s = p.MakePrefString();
  EXPECT_EQ(s[2], 1);
  EXPECT_EQ(s[21], 1);
  EXPECT_EQ(s[31], 0);
  EXPECT_EQ(s[32], 1);
}

TEST_F(NamePrefTest, IniTextOptions) {
  struct TCase {
    const char16_t* Text;
    void (*Check)(const TPreference&);
  } cases[] = {
      {u"[name]|SterCfg=RelStereo",
       [](const TPreference& p) {
         EXPECT_TRUE(p.RelStereo);
         EXPECT_FALSE(p.AbsStereo || p.IgnoreStereo);
       }},
      {u"[name]|SterCfg=whatever", [](const TPreference& p) { EXPECT_TRUE(p.AbsStereo); }},
      {u"[name]|Language=Hungarian", [](const TPreference& p) { EXPECT_EQ(p.LangParam, 1); }},
      {u"[name]|Language=french", [](const TPreference& p) { EXPECT_EQ(p.LangParam, 4); }},
      {u"[name]|LocantsForward=YES",
       [](const TPreference& p) {
         // The text asks for locants forward but does not turn the preferred name off. The
         // preferred name ends up on and takes LocantsForward back; the next case shows that an
         // explicit NO lets it stand.
         EXPECT_FALSE(p.LocantsForward());
         EXPECT_TRUE(p.GeneratePreferredName());
       }},
      {u"[name]|LocantsForward=yes|GeneratePreferredName=NO",
       [](const TPreference& p) {
         EXPECT_TRUE(p.LocantsForward());
         EXPECT_FALSE(p.GeneratePreferredName());
       }},
      {u"[name]|RefuseMultiFused=NO|GeneratePreferredName=no",
       [](const TPreference& p) { EXPECT_FALSE(p.MultiFused()); }},
      {u"[name]|DirectedStereo=bothends",
       [](const TPreference& p) { EXPECT_EQ(p.DirectedStereo, TDirectedStereo::dsBothEnds); }},
      {u"[name]|DirectedStereo=NO",
       [](const TPreference& p) { EXPECT_EQ(p.DirectedStereo, TDirectedStereo::dsIgnore); }},
      {u"[name]|DirectedStereo=sideways",
       [](const TPreference& p) { EXPECT_EQ(p.DirectedStereo, TDirectedStereo::dsBothEnds); }},
      {u"[name]|MaxTime=25|TimeLimited=Yes",
       [](const TPreference& p) {
         EXPECT_TRUE(p.TimeLimited);
         // The limit is stored in the module for the current mode, not in the set.
         EXPECT_EQ(NamePrefMaxTime(false), 25);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::u16string(c.Text).size());
    TPreference p;
    // Starts away from the thin-end default, so that the NO case has to change the value and the
    // unknown word can be seen to end at both ends.
    p.DirectedStereo = TDirectedStereo::dsBothEnds;
    EXPECT_TRUE(p.ReadIniFile(Ini(c.Text)));
    c.Check(p);
  }
  TPreference p;
  // The section for normal mode is absent, so the call reports false and the foreign section's
  // value is not taken.
  EXPECT_FALSE(p.ReadIniFile(Ini(u"[other]|SystematicName=NO")));
  ExpectStyle(p, NormalStyle);
}

TEST_F(NamePrefTest, IndexModeTakesThePreferredNameOnlyAtTheEnd) {
  SelectPreference(true);
  TPreference p;
  p.SetCASDefault();
  EXPECT_TRUE(p.ReadIniFile(Ini(u"[index name]|SystematicName=YES")));
  // SystematicName=YES in the text leaves no trace: the expected style keeps the index set's
  // false.
  TStyle want = CasStyle;
  want.PreferredNameOnly = false; // the file's default, in both modes
  ExpectStyle(p, want);
  EXPECT_TRUE(p.ReadIniFile(Ini(u"[index name]|GeneratePreferredName=YES")));
  EXPECT_TRUE(p.GeneratePreferredName());
  EXPECT_TRUE(p.SystematicName());
  // In index mode the "[name]" section does not count. The failed read still discards the
  // preferred name set by the previous one.
  EXPECT_FALSE(p.ReadIniFile(Ini(u"[name]|GeneratePreferredName=YES")));
  EXPECT_FALSE(p.GeneratePreferredName());
}

TEST_F(NamePrefTest, RegistryProfiles) {
  const std::u16string key = u"NAME\\Name\\Profiles\\Mine";
  // The store may keep values of an earlier run.
  MakerRegDeleteValue(key, u"DirectedStereo2");
  MakerRegWriteBool(key, u"SystematicName", false);
  // Stored off together with SystematicName, since a preferred name that is on implies the style
  // options.
  MakerRegWriteBool(key, u"GeneratePreferredName", false);
  // Read as both ends as long as DirectedStereo2 does not exist, which is why that value is
  // deleted first.
  MakerRegWriteBool(key, u"DirectedStereo", true);
  MakerRegWriteInt(key, u"LanguageNew", 4);
  MakerRegWriteInt(key, u"MaxTime", 33);
  TPreference p;
  p.ReadIni(u"Mine");
  EXPECT_FALSE(p.SystematicName());
  EXPECT_FALSE(p.GeneratePreferredName());
  EXPECT_EQ(p.DirectedStereo, TDirectedStereo::dsBothEnds);
  EXPECT_EQ(p.LangParam, 4);
  EXPECT_EQ(NamePrefMaxTime(false), 33);
  const uint8_t ignore = 0;
  // Once present, DirectedStereo2 wins over DirectedStereo, which is still true in the registry.
  MakerRegWriteEnum(key, u"DirectedStereo2", ignore);
  p.ReadIni(u"Mine");
  EXPECT_EQ(p.DirectedStereo, TDirectedStereo::dsIgnore);
  // "Default" never looks at the registry.
  MakerRegWriteBool(u"NAME\\Name\\Profiles\\Default", u"SystematicName", false);
  p.ReadIni(u"Default");
  ExpectStyle(p, NormalStyle);

  // Written and read back.
  TPreference w;
  // This also clears the preferred name, so the profile is written with both off and can be read
  // back unchanged.
  w.SetMultiFused(false);
  w.UseTautomers = true;
  w.LangParam = 2;
  w.DirectedStereo = TDirectedStereo::dsIgnore;
  EXPECT_TRUE(w.WriteIni(u"Back"));
  TPreference r;
  r.ReadIni(u"Back");
  ExpectStyle(r, StyleOf(w));
  EXPECT_TRUE(r.UseTautomers);
  EXPECT_EQ(r.LangParam, 2);
  EXPECT_EQ(r.DirectedStereo, TDirectedStereo::dsIgnore);
  w.LastProfile = u"Back";
  EXPECT_TRUE(w.WriteLastProfile());
  r.ReadLastProfile();
  EXPECT_EQ(r.LastProfile, u"Back");
  MakerRegWriteString(u"NAME\\Name\\Profiles", u"LastProfile", u"Default");
}

TEST_F(NamePrefTest, IniFileWrittenAndReadBack) {
  const std::u16string f = TempIni();
  TPreference w;
  w.SetLocantsForward(true);
  w.RacStereo = true;
  // The stereo flags are plain fields without coupling, and SterCfg stores a single word for them,
  // so the default AbsStereo has to be cleared by hand.
  w.AbsStereo = false;
  w.LangParam = nlFrench;
  w.DirectedStereo = TDirectedStereo::dsIgnore;
  EXPECT_TRUE(w.WriteIniFile(f));
  // The language is written in capitals, which the reader accepts because it ignores case.
  EXPECT_EQ(plat::ProfileReadString(f, u"name", u"Language", u""), u"FRENCH");
  EXPECT_EQ(plat::ProfileReadString(f, u"name", u"SterCfg", u""), u"RacStereo");
  EXPECT_EQ(plat::ProfileReadString(f, u"name", u"GeneratePreferredName", u""), u"NO");
  TPreference r;
  EXPECT_TRUE(r.ReadIniFile(f));
  ExpectStyle(r, StyleOf(w));
  EXPECT_TRUE(r.RacStereo);
  EXPECT_EQ(r.LangParam, nlFrench);
  EXPECT_EQ(r.DirectedStereo, TDirectedStereo::dsIgnore);
}

TEST_F(NamePrefTest, StartUpTakesTheAdminFileOverTheRegistry) {
  MakerRegWriteString(u"NAME\\Name\\Profiles", u"LastProfile", u"Mine2");
  MakerRegWriteBool(u"NAME\\Name\\Profiles\\Mine2", u"CapitalizeFirstLetter", true);
  // English plus Hungarian, 1 + 0x8000. Start-up strips the forbidden bit and leaves 1.
  MakerRegWriteInt(u"NAME\\Name\\Profiles\\Mine2", u"LanguageNew", 0x8001);
  const std::u16string f = TempIni();
  plat::ProfileWriteString(f, u"name", u"Language", u"German");
  plat::ProfileWriteString(f, u"admin", u"UseTheseOptionsForAllusers", u"no");
  InitNamePref(f);
  ASSERT_NE(CurrentPreference(), nullptr);
  EXPECT_EQ(CurrentPreference(), NormalPreference());
  EXPECT_TRUE(NormalPreference()->CapitalizeFirstLetter);
  EXPECT_EQ(NormalPreference()->LastProfile, u"Mine2");
  // It also shows that the file's German was ignored while its admin entry says no.
  EXPECT_EQ(NormalPreference()->LangParam, 1); // Hungarian removed
  EXPECT_TRUE(IndexPreference()->IsCAS);
  EXPECT_FALSE(NormalPreference()->IsCAS);
  EXPECT_FALSE(CasIndexNaming());
  ASSERT_NE(IUErrorInfo(), nullptr);
  EXPECT_TRUE(IUErrorInfo()->Empty());
  DoneNamePref();

  plat::ProfileWriteString(f, u"admin", u"UseTheseOptionsForAllusers", u"Yes");
  InitNamePref(f);
  // The registry profile still has this option on; with the admin entry set to yes it is not
  // consulted.
  EXPECT_FALSE(NormalPreference()->CapitalizeFirstLetter);
  EXPECT_EQ(NormalPreference()->LangParam, nlGerman);
  // The valence rules follow the naming mode: yttrium is monovalent in index names.
  InitElements();
  const int32_t yttrium = DefaultValence(u"Y ");
  // Makes sure the normal valence differs from 1, as otherwise the switch to index mode would
  // prove nothing.
  EXPECT_NE(yttrium, 1);
  SelectPreference(true);
  EXPECT_EQ(CurrentPreference(), IndexPreference());
  EXPECT_TRUE(CasIndexNaming());
  EXPECT_EQ(DefaultValence(u"Y "), 1);
  SelectPreference(false);
  EXPECT_FALSE(CasIndexNaming());
  EXPECT_EQ(DefaultValence(u"Y "), yttrium);
  DoneNamePref();
  EXPECT_EQ(CasIndexNamingHook, nullptr);
  MakerRegWriteString(u"NAME\\Name\\Profiles", u"LastProfile", u"Default");
}

TEST_F(NamePrefTest, ErrorInfoKeepsTheImportNote) {
  TIUErrorInfo e;
  EXPECT_TRUE(e.Empty());
  e.SetMessage(u"first");
  e.SetMessage(u"second");
  EXPECT_EQ(e.Message, u"second");
  const std::u16string note = u"The structure is imported without naming. Copy to editor or "
                              u"reimport with automatic name generation!";
  // The note itself replaces an ordinary message; it is later messages that cannot replace it.
  e.SetMessage(note);
  e.SetMessage(u"third");
  EXPECT_EQ(e.Message, note);
  e.SetEmpty();
  EXPECT_TRUE(e.Empty());
  e.SetMessage(u"third");
  EXPECT_EQ(e.Message, u"third");
}

TEST_F(NamePrefTest, Languages) {
  TPreference p;
  p.LangParam = nlFrench | nlItalian;
  EXPECT_TRUE(p.ManyLangs());
  EXPECT_TRUE(p.LangChecked(nlItalian));
  // Of 4 + 8 the Italian bit goes and 4 remains. Dutch alone would leave 0, so below it falls back
  // to English.
  p.RemoveForbiddenLanguages();
  EXPECT_EQ(p.LangParam, nlFrench);
  EXPECT_FALSE(p.ManyLangs());
  p.LangParam = nlDutch;
  p.RemoveForbiddenLanguages();
  EXPECT_EQ(p.LangParam, nlEnglish);
  p.SwitchIULang(nlGerman);
  EXPECT_EQ(CurrentIULang(), nlGerman);
  // The output language is module state that the tear-down does not reset.
  p.SwitchIULang(nlEnglish);
  EXPECT_EQ(LanguageName(nlHungarian), u"Hungarian");
}

} // namespace
