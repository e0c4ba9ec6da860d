/*
 * Holds the options for generating chemical names as two sets, normal and index (CAS), and moves
 * them between the registry, an INI file, a binary stream and a compact string. InitNamePref
 * builds both sets, and SelectPreference chooses the current one. The selected mode is module
 * state that the read, write and default methods consult for the registry key, the INI section,
 * the options that apply and the time limit, so it must be set before they are called. Many style
 * options are coupled to the preferred-name option, which is therefore applied after them.
 */
#include "chemcalc/namepref.h"

#include <array>
#include <vector>

#include "core/basestream.h"
#include "core/strnum.h"
#include "core/zyxreg.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/valence.h"
#include "platform/inifile.h"
#include "platform/unicode.h"
#include "resources/chemcalc_ids.h"

namespace {

// Owns both option sets for the life of the module. Current only points at one of them and has to
// change together with IndexMode, which SelectPreference takes care of.
struct TNamePrefState {
  std::unique_ptr<TPreference> Normal;
  std::unique_ptr<TPreference> Index;
  TPreference* Current = nullptr;
  bool IndexMode = false;
  // Time limits for normal mode at 0 and index mode at 1. They live here and not in TPreference,
  // so copying or storing a preference does not carry them.
  std::array<int32_t, 2> MaxTime = {10, 10};
  uint16_t IULang = nlEnglish;
  std::unique_ptr<TIUErrorInfo> ErrorInfo;
};

TNamePrefState& State() {
  // Made by the start-up (InitNamePref), so DoneNamePref finds it at the shut-down.
  static TNamePrefState s;
  return s;
}

// Without this only the first three languages of the search order are allowed.
constexpr bool AllLanguagesAllowed = false;
// Has to name the same languages as the first AllowedLanguageCount entries of Languages. Otherwise
// ReadIniFile could accept a language that RemoveForbiddenLanguages strips.
constexpr uint16_t AllowedLanguagesMask = nlEnglish | nlGerman | nlFrench;

struct TLanguage {
  uint16_t Bit;
  std::u16string_view Name;
};
// The search order.
constexpr std::array<TLanguage, 16> Languages = {{
    {nlEnglish, u"English"},     {nlFrench, u"French"},       {nlGerman, u"German"},
    {nlItalian, u"Italian"},     {nlSpanish, u"Spanish"},     {nlPortuguese, u"Portuguese"},
    {nlDanish, u"Danish"},       {nlFinnish, u"Finnish"},     {nlDutch, u"Dutch"},
    {nlSwedish, u"Swedish"},     {nlGreek, u"Greek"},         {nlBulgarian, u"Bulgarian"},
    {nlRomanian, u"Romanian"},   {nlSlovenian, u"Slovenian"}, {nlCroatian, u"Croatian"},
    {nlHungarian, u"Hungarian"},
}};
// Covers English, French and German, so reordering the table changes what an INI file may select.
constexpr size_t AllowedLanguageCount = 3;

bool IndexMode() { return State().IndexMode; }
// Returns a reference to the active mode's slot, so an assignment through it changes the shared
// limit and not a field of the preference at hand.
int32_t& ModeMaxTime() { return State().MaxTime[IndexMode() ? 1 : 0]; }

std::u16string ProfilesKey() {
  return std::u16string(IndexMode() ? IndexNameProfilesKey : NameProfilesKey);
}
// The same profile name leads to a different key in each mode, because the parent key depends on
// the mode.
std::u16string ProfileKey(std::u16string_view Profile) {
  return ProfilesKey() + u"\\" + std::u16string(Profile);
}

// The directory and the file name are joined as they are, with no separator added.
std::u16string DefaultIniFile() { return GetThisModuleDir() + std::u16string(NamePrefIniName); }

// An unreadable file gives an empty text, so every lookup falls back to its default and
// SectionExists reports the absence.
plat::TIniText LoadIniText(std::u16string_view FileName) {
  std::string bytes;
  if (!plat::ReadFileBytes(FileName, bytes)) return plat::TIniText();
  return plat::TIniText(plat::DecodeSettingsText(bytes));
}

// ---- INI values ----

class TIniReader {
public:
  // Keeps a reference to the parsed text, which must outlive the reader. The section name is
  // copied.
  TIniReader(const plat::TIniText& Ini, std::u16string_view Section)
      : FIni(Ini), FSection(Section) {}
  std::u16string Str(std::u16string_view Key, std::u16string_view Default) const {
    std::u16string v;
    return FIni.Find(FSection, Key, v) ? v : std::u16string(Default);
  }
  // "YES" in any case is true; anything else present is false.
  bool Yes(std::u16string_view Key, bool Default) const {
    std::u16string v;
    if (!FIni.Find(FSection, Key, v)) return Default;
    return AsciiUpperCase(v) == u"YES";
  }
  // A missing key and a value that is not a number both give the default. Surrounding blanks are
  // trimmed before parsing.
  int32_t Int(std::u16string_view Key, int32_t Default) const {
    std::u16string v;
    int32_t n = 0;
    return FIni.Find(FSection, Key, v) && TryParseInt(TrimStr(v), n) ? n : Default;
  }

private:
  const plat::TIniText& FIni;
  std::u16string FSection;
};

std::u16string_view YesNo(bool V) { return V ? u"YES" : u"NO"; }

// These are the spellings ReadIniFile accepts. dsThinEndOnly goes by the name NarrowEndOnly in the
// file.
std::u16string_view DirectedStereoName(TDirectedStereo D) {
  switch (D) {
  case TDirectedStereo::dsIgnore: return u"Ignore";
  case TDirectedStereo::dsBothEnds: return u"BothEnds";
  default: return u"NarrowEndOnly";
  }
}

// ---- Registry values under a profile ----

class TRegProfile {
public:
  explicit TRegProfile(std::u16string Key) : FKey(std::move(Key)) {}
  bool Bool(std::u16string_view Name, bool Default) const {
    return MakerRegReadBoolDef(FKey, Name, Default);
  }
  int32_t Int(std::u16string_view Name, int32_t Default) const {
    return MakerRegReadIntDef(FKey, Name, Default);
  }
  bool Has(std::u16string_view Name) const {
    int32_t n = 0;
    std::u16string s;
    uint8_t b = 0;
    return MakerRegReadInt(FKey, Name, n) || MakerRegReadString(FKey, Name, s) ||
           MakerRegReadEnum(FKey, Name, b);
  }
  const std::u16string& Key() const { return FKey; }

private:
  std::u16string FKey;
};

} // namespace

// ---- TPreference ----

TPreference::TPreference() { SetDefaultValues(); }

// Unlike SetFrom alone, this also carries over the name of the last profile.
std::unique_ptr<TPreference> TPreference::Copy(const TPreference& P) {
  auto p = std::make_unique<TPreference>();
  p->SetFrom(P);
  p->LastProfile = P.LastProfile;
  return p;
}

// Coupled options go through their setters and the rest are assigned directly. LastProfile is left
// alone, so the target keeps its own profile name.
void TPreference::SetFrom(const TPreference& P) {
  SetUseAdditionalFusedTable(P.FUseAdditionalFusedTable);
  SetUseAdditionalFGTable(P.FUseAdditionalFGTable);
  SetLocantsForward(P.FLocantsForward);
  SetAdvancedQuotation(P.FAdvancedQuotation);
  SetMonoHeteroCycleNewName(P.FMonoHeteroCycleNewName);
  SetSystematicName(P.FSystematicName);
  SetMultiFused(P.FMultiFused);
  SetBridgedFused(P.FBridgedFused);
  SetMultiParent(P.FMultiParent);
  SetPreferredNameOnly(P.FPreferredNameOnly);
  SetSortByOrder(P.FSortByOrder);
  // Last: a preferred name overrides the style options above.
  SetGeneratePreferredName(P.FGeneratePreferredName);
  FVersion = P.FVersion;
  PrefSize = P.PrefSize;
  AromaNamePrefer = P.AromaNamePrefer;
  IgnoreStereo = P.IgnoreStereo;
  DirectedStereo = P.DirectedStereo;
  UseSteroids = P.UseSteroids;
  UseSugars = P.UseSugars;
  UseAminoAcids = P.UseAminoAcids;
  TimeLimited = P.TimeLimited;
  Name2Quorle = P.Name2Quorle;
  PutError2File = P.PutError2File;
  UseTautomers = P.UseTautomers;
  UncheckCustom = P.UncheckCustom;
  IsCAS = P.IsCAS;
  AbsStereo = P.AbsStereo;
  RelStereo = P.RelStereo;
  RacStereo = P.RacStereo;
  CheckChiralFlag = P.CheckChiralFlag;
  LangParam = P.LangParam;
  CapitalizeFirstLetter = P.CapitalizeFirstLetter;
  OutputNamesUnformatted = P.OutputNamesUnformatted;
}

// Switching the preferred name on settles all the coupled style options, which is why none of them
// is listed here. The call also puts the active mode's shared time limit back to 10, and since the
// constructor runs it, the mode has to be right before a preference is created.
void TPreference::SetDefaultValues() {
  SetGeneratePreferredName(true);
  AromaNamePrefer = true;
  IgnoreStereo = false;
  DirectedStereo = TDirectedStereo::dsThinEndOnly;
  UseSteroids = UseSugars = UseAminoAcids = true;
  TimeLimited = false;
  ModeMaxTime() = 10;
  Name2Quorle = false;
  PutError2File = true;
  UseTautomers = false;
  UncheckCustom = true;
  IsCAS = false;
  AbsStereo = true;
  RelStereo = RacStereo = CheckChiralFlag = false;
  LangParam = nlEnglish;
  CapitalizeFirstLetter = false;
  OutputNamesUnformatted = false;
}

// Starts from the general defaults and then changes what index names need. The order matters,
// because SetDefaultValues would overwrite the changes and clear IsCAS.
void TPreference::SetCASDefault() {
  SetDefaultValues();
  SetUseAdditionalFusedTable(false);
  SetUseAdditionalFGTable(false);
  SetLocantsForward(true);
  SetMonoHeteroCycleNewName(false);
  SetSystematicName(false);
  IsCAS = true;
}

void TPreference::SetModeDefaults() {
  if (IndexMode())
    SetCASDefault();
  else
    SetDefaultValues();
}

// Writes the fields directly and not through the setters, so Uncouple does not run and
// FGeneratePreferredName stays as it was.
void TPreference::SetCannotNameOtherwise() {
  FMultiFused = FBridgedFused = FMultiParent = false;
  UseSteroids = UseSugars = UseAminoAcids = false;
}

// Generates the setters for options that a preferred name requires to be true. Each one stores the
// value and passes it to Uncouple, so true means the option agrees with the preferred-name style.
#define TBX_COUPLED_SETTER(Name, Field)                                                       \
  void TPreference::Set##Name(bool V) {                                                        \
    Field = V;                                                                                 \
    Uncouple(V);                                                                               \
  }
TBX_COUPLED_SETTER(AdvancedQuotation, FAdvancedQuotation)
TBX_COUPLED_SETTER(BridgedFused, FBridgedFused)
TBX_COUPLED_SETTER(MonoHeteroCycleNewName, FMonoHeteroCycleNewName)
TBX_COUPLED_SETTER(MultiFused, FMultiFused)
TBX_COUPLED_SETTER(MultiParent, FMultiParent)
TBX_COUPLED_SETTER(PreferredNameOnly, FPreferredNameOnly)
TBX_COUPLED_SETTER(SortByOrder, FSortByOrder)
TBX_COUPLED_SETTER(SystematicName, FSystematicName)
TBX_COUPLED_SETTER(UseAdditionalFGTable, FUseAdditionalFGTable)
TBX_COUPLED_SETTER(UseAdditionalFusedTable, FUseAdditionalFusedTable)
#undef TBX_COUPLED_SETTER

void TPreference::SetLocantsForward(bool V) {
  FLocantsForward = V;
  // Negated because a preferred name needs this option off, the reverse of the other coupled
  // options.
  Uncouple(!V);
}

// Switching on forces each coupled option to its preferred value, overwriting what was set before.
// Switching off changes only the flag and does not bring the earlier choices back. Callers that
// load single options therefore call this after them.
void TPreference::SetGeneratePreferredName(bool V) {
  FGeneratePreferredName = V;
  if (!V) return;
  FSystematicName = FAdvancedQuotation = FMonoHeteroCycleNewName = true;
  FUseAdditionalFusedTable = FUseAdditionalFGTable = FPreferredNameOnly = true;
  FMultiFused = FBridgedFused = FMultiParent = FSortByOrder = true;
  FLocantsForward = false;
}

// ---- Registry ----

void TPreference::ReadLastProfile() {
  // With nothing stored the name is Default, which ReadIni answers with built-in values.
  LastProfile = MakerRegReadStringDef(ProfilesKey(), u"LastProfile", u"Default");
}

bool TPreference::WriteLastProfile() const {
  return MakerRegWriteString(ProfilesKey(), u"LastProfile", LastProfile);
}

// Loads a named profile from the registry key of the active mode. Missing values take the defaults
// given here, and the name Default never touches the registry.
void TPreference::ReadIni(std::u16string_view Profile) {
  if (Profile == u"Default") {
    SetModeDefaults();
    return;
  }
  const TRegProfile r(ProfileKey(Profile));
  // Index mode takes its style options from the fixed CAS defaults and not from the profile.
  // WriteIni leaves them out for the same reason.
  if (IndexMode()) {
    SetCASDefault();
  } else {
    SetUseAdditionalFusedTable(r.Bool(u"UseAdditionalFusedTable", true));
    SetUseAdditionalFGTable(r.Bool(u"UseAdditionalFGTable", true));
    SetLocantsForward(r.Bool(u"LocantsForward", false));
    SetAdvancedQuotation(r.Bool(u"AdvancedQuotation", true));
    AromaNamePrefer = r.Bool(u"AromaNamePrefer", true);
    SetMonoHeteroCycleNewName(r.Bool(u"MonoHeteroCycleNewName", true));
    SetSystematicName(r.Bool(u"SystematicName", true));
    SetMultiFused(r.Bool(u"MultiFused", true));
    SetBridgedFused(r.Bool(u"BridgedFused", true));
    SetMultiParent(r.Bool(u"MultiParent", true));
    UseSteroids = r.Bool(u"UseSteroids", true);
    UseSugars = r.Bool(u"UseSugars", true);
    UseAminoAcids = r.Bool(u"UseAminoAcids", true);
    SetSortByOrder(r.Bool(u"SortByOrder", true));
  }
  IgnoreStereo = r.Bool(u"IgnoreStereo", false);
  bool directed = false;
  if (MakerRegReadBool(r.Key(), u"DirectedStereo", directed))
    DirectedStereo = directed ? TDirectedStereo::dsBothEnds : TDirectedStereo::dsIgnore;
  // Read after the yes/no value so that it wins when both exist, because only the number can
  // express all three choices. When neither exists, the field keeps its current value.
  uint8_t directed2 = 0;
  // A value outside the enumeration is no setting.
  if (MakerRegReadEnum(r.Key(), u"DirectedStereo2", directed2) &&
      directed2 <= uint8_t(TDirectedStereo::dsThinEndOnly))
    DirectedStereo = static_cast<TDirectedStereo>(directed2);
  TimeLimited = r.Bool(u"TimeLimited", false);
  // The current limit is the default, so a profile without MaxTime leaves it unchanged.
  ModeMaxTime() = r.Int(u"MaxTime", ModeMaxTime());
  Name2Quorle = r.Bool(u"Name2Quorle", false);
  UseTautomers = r.Bool(u"UseTautomers", false);
  UncheckCustom = r.Bool(u"UncheckCustom", true);
  IsCAS = r.Bool(u"IsCAS", false);
  AbsStereo = r.Bool(u"AbsStereo", true);
  RelStereo = r.Bool(u"RelStereo", false);
  RacStereo = r.Bool(u"RacStereo", false);
  CheckChiralFlag = r.Bool(u"CheckChiralFlag", false);
  SetPreferredNameOnly(r.Bool(u"PreferredNameOnly", false));
  OutputNamesUnformatted = r.Bool(u"OutputNamesUnformatted", false);
  // Needs IsCAS from above and must follow the coupled setters. In a profile without stored
  // values, PreferredNameOnly is first set to false and then turned back on here by the default of
  // true.
  SetGeneratePreferredName(!IsCAS && r.Bool(u"GeneratePreferredName", true));
  LangParam = static_cast<uint16_t>(r.Int(u"LanguageNew", nlEnglish));
  CapitalizeFirstLetter = r.Bool(u"CapitalizeFirstLetter", false);
}

// Writes the profile for the active mode and returns true only if each write succeeded.
bool TPreference::WriteIni(std::u16string_view Profile) const {
  const std::u16string key = ProfileKey(Profile);
  bool ok = true;
  // The write stands before the && so that it still runs after an earlier failure. One bad value
  // does not keep the rest from being saved.
  auto b = [&](std::u16string_view Name, bool V) { ok = MakerRegWriteBool(key, Name, V) && ok; };
  if (!IndexMode()) {
    b(u"UseAdditionalFusedTable", FUseAdditionalFusedTable);
    b(u"UseAdditionalFGTable", FUseAdditionalFGTable);
    b(u"LocantsForward", FLocantsForward);
    b(u"AdvancedQuotation", FAdvancedQuotation);
    b(u"AromaNamePrefer", AromaNamePrefer);
    b(u"MonoHeteroCycleNewName", FMonoHeteroCycleNewName);
    b(u"SystematicName", FSystematicName);
    b(u"MultiFused", FMultiFused);
    b(u"BridgedFused", FBridgedFused);
    b(u"MultiParent", FMultiParent);
    b(u"UseSteroids", UseSteroids);
    b(u"UseSugars", UseSugars);
    b(u"UseAminoAcids", UseAminoAcids);
    b(u"SortByOrder", FSortByOrder);
  }
  b(u"IgnoreStereo", IgnoreStereo);
  // Stored as a number because a yes/no value cannot hold three states. ReadIni checks the range
  // when reading it back.
  const uint8_t directed = static_cast<uint8_t>(DirectedStereo);
  ok = MakerRegWriteEnum(key, u"DirectedStereo2", directed) && ok;
  b(u"TimeLimited", TimeLimited);
  // Comes from the module state of the active mode, since the preference has no such field.
  ok = MakerRegWriteInt(key, u"MaxTime", NamePrefMaxTime(IndexMode())) && ok;
  b(u"Name2Quorle", Name2Quorle);
  b(u"UseTautomers", UseTautomers);
  b(u"UncheckCustom", UncheckCustom);
  b(u"IsCAS", IsCAS);
  b(u"AbsStereo", AbsStereo);
  b(u"RelStereo", RelStereo);
  b(u"RacStereo", RacStereo);
  b(u"CheckChiralFlag", CheckChiralFlag);
  b(u"PreferredNameOnly", FPreferredNameOnly);
  b(u"OutputNamesUnformatted", OutputNamesUnformatted);
  // A CAS preference is stored with the preferred name off, whatever the field holds.
  b(u"GeneratePreferredName", !IsCAS && FGeneratePreferredName);
  ok = MakerRegWriteInt(key, u"LanguageNew", LangParam) && ok;
  b(u"CapitalizeFirstLetter", CapitalizeFirstLetter);
  return ok;
}

// ---- INI file ----

bool TPreference::ReadIniFile(std::u16string_view FileNameOrIniContent) {
  // A carriage return marks the argument as INI content; without one it is taken as a file name,
  // and an empty name means the default file. Content with bare line feeds would therefore be
  // looked up as a file.
  plat::TIniText ini;
  if (FileNameOrIniContent.find(u'\r') != std::u16string_view::npos)
    ini = plat::TIniText(FileNameOrIniContent);
  else
    ini = LoadIniText(FileNameOrIniContent.empty() ? DefaultIniFile()
                                                   : std::u16string(FileNameOrIniContent));
  const bool index = IndexMode();
  const std::u16string_view section = index ? u"index name" : u"name";
  const TIniReader r(ini, section);

  // The index section does not supply these options, so in index mode they keep the values they
  // had before the call.
  if (!index) {
    SetSystematicName(r.Yes(u"SystematicName", true));
    SetAdvancedQuotation(r.Yes(u"AdvancedEnclosingMarks", true));
    SetLocantsForward(r.Yes(u"LocantsForward", false));
    SetMonoHeteroCycleNewName(r.Yes(u"HantzschWidmanNew", true));
    SetUseAdditionalFusedTable(r.Yes(u"UseAdditionalFusedTable", true));
    SetUseAdditionalFGTable(r.Yes(u"UseAdditionalFGTable", true));
  }
  // One key chooses among five exclusive flags. A missing or unknown word ends as AbsStereo, so
  // exactly one of them is true afterwards.
  const std::u16string ster = AsciiUpperCase(r.Str(u"SterCfg", u"AbsStereo"));
  IgnoreStereo = ster == u"IGNORESTEREO";
  RelStereo = ster == u"RELSTEREO";
  RacStereo = ster == u"RACSTEREO";
  CheckChiralFlag = ster == u"CHECKCHIRALFLAG";
  AbsStereo = !IgnoreStereo && !RelStereo && !RacStereo && !CheckChiralFlag;

  // A missing key selects the narrow end, but an unknown word matches no branch and leaves the
  // field unchanged. YES and NO are accepted as other spellings of BothEnds and Ignore.
  const std::u16string directed = AsciiUpperCase(r.Str(u"DirectedStereo", u"NarrowEndOnly"));
  if (directed == u"NO" || directed == u"IGNORE")
    DirectedStereo = TDirectedStereo::dsIgnore;
  else if (directed == u"YES" || directed == u"BOTHENDS")
    DirectedStereo = TDirectedStereo::dsBothEnds;
  else if (directed == u"NARROWENDONLY")
    DirectedStereo = TDirectedStereo::dsThinEndOnly;

  UseTautomers = r.Yes(u"UseTautomers", false);
  if (!index) {
    // Stored as read: the keys' names say the opposite of what they hold.
    SetMultiFused(r.Yes(u"RefuseMultiFused", true));
    SetBridgedFused(r.Yes(u"RefuseBridgedFused", true));
    SetMultiParent(r.Yes(u"RefuseMultiParent", true));
    UseSteroids = r.Yes(u"UseSteroids", true);
    UseSugars = r.Yes(u"UseSugars", true);
    UseAminoAcids = r.Yes(u"UseAminoAcids", true);
    UncheckCustom = r.Yes(u"IgnoreCustom", true);
  }
  TimeLimited = r.Yes(u"TimeLimited", false);
  ModeMaxTime() = r.Int(u"MaxTime", ModeMaxTime());
  Name2Quorle = r.Yes(u"Name2Quorle", false);
  SetSortByOrder(r.Yes(u"SortByOrder", true));
  SetPreferredNameOnly(r.Yes(u"PreferredNameOnly", false));
  OutputNamesUnformatted = r.Yes(u"OutputNamesUnformatted", false);
  SetGeneratePreferredName(index ? false : r.Yes(u"GeneratePreferredName", true));
  CapitalizeFirstLetter = r.Yes(u"CapitalizeFirstLetter", false);
  if (!index) {
    const std::u16string lang = r.Str(u"Language", u"");
    // Set before the search, so a missing, unknown or not allowed language ends as English.
    // Italian is in the table, but the loop stops after the first three entries.
    LangParam = nlEnglish;
    const size_t allowed = AllLanguagesAllowed ? Languages.size() : AllowedLanguageCount;
    for (size_t i = 0; i < allowed; ++i)
      if (plat::SameTextAscii(lang, Languages[i].Name)) {
        LangParam = Languages[i].Bit;
        break;
      }
  }
  SetGeneratePreferredName(r.Yes(u"GeneratePreferredName", !index));
  // False tells the caller that the section was not there. The fields have been given their
  // defaults by then all the same.
  return ini.SectionExists(section);
}

// Writes to the section of the active mode; an empty name means the default INI file.
bool TPreference::WriteIniFile(std::u16string_view FileName) const {
  const std::u16string file = FileName.empty() ? DefaultIniFile() : std::u16string(FileName);
  const bool index = IndexMode();
  const std::u16string_view section = index ? u"index name" : u"name";
  // Every value goes through the private-profile service, which keeps the rest of the file.
  bool ok = true;
  // As in WriteIni, each write is attempted even after a failure, and the result remembers any
  // failure.
  auto put = [&](std::u16string_view Key, std::u16string_view Value) {
    ok = plat::ProfileWriteString(file, section, Key, Value) && ok;
  };
  if (!index) {
    put(u"SystematicName", YesNo(FSystematicName));
    put(u"AdvancedEnclosingMarks", YesNo(FAdvancedQuotation));
    put(u"LocantsForward", YesNo(FLocantsForward));
    put(u"HantzschWidmanNew", YesNo(FMonoHeteroCycleNewName));
    put(u"UseAdditionalFusedTable", YesNo(FUseAdditionalFusedTable));
    put(u"UseAdditionalFGTable", YesNo(FUseAdditionalFGTable));
  }
  // The first flag set in this order decides the word. With none set, the key is not written and
  // the file keeps its earlier value.
  if (IgnoreStereo)
    put(u"SterCfg", u"IgnoreStereo");
  else if (AbsStereo)
    put(u"SterCfg", u"AbsStereo");
  else if (RelStereo)
    put(u"SterCfg", u"RelStereo");
  else if (RacStereo)
    put(u"SterCfg", u"RacStereo");
  else if (CheckChiralFlag)
    put(u"SterCfg", u"CheckChiralFlag");
  put(u"DirectedStereo", DirectedStereoName(DirectedStereo));
  put(u"UseTautomers", YesNo(UseTautomers));
  if (!index) {
    put(u"RefuseMultiFused", YesNo(FMultiFused));
    put(u"RefuseBridgedFused", YesNo(FBridgedFused));
    put(u"RefuseMultiParent", YesNo(FMultiParent));
    put(u"UseSteroids", YesNo(UseSteroids));
    put(u"UseSugars", YesNo(UseSugars));
    put(u"UseAminoAcids", YesNo(UseAminoAcids));
    put(u"IgnoreCustom", YesNo(UncheckCustom));
  }
  put(u"TimeLimited", YesNo(TimeLimited));
  put(u"MaxTime", IntStr(NamePrefMaxTime(index)));
  put(u"Name2Quorle", YesNo(Name2Quorle));
  if (!index) put(u"SortByOrder", YesNo(FSortByOrder));
  put(u"PreferredNameOnly", YesNo(FPreferredNameOnly));
  put(u"OutputNamesUnformatted", YesNo(OutputNamesUnformatted));
  put(u"GeneratePreferredName", YesNo(!index && FGeneratePreferredName));
  put(u"CapitalizeFirstLetter", YesNo(CapitalizeFirstLetter));
  put(u"GeneratePreferredName", YesNo(!IsCAS && FGeneratePreferredName));
  // The file holds one language, so a mask with several is cut to the first in search order:
  // French with German is written as FRENCH.
  if (!index)
    for (const TLanguage& l : Languages)
      if (LangParam & l.Bit) {
        put(u"Language", AsciiUpperCase(l.Name));
        break;
      }
  return ok;
}

// ---- Stored form ----

void TPreference::Store(TBaseStream& S) const {
  S.WriteByte(FVersion);
  S.WriteWord(static_cast<uint16_t>(NamePrefSize));
  for (bool b : {FUseAdditionalFusedTable, FUseAdditionalFGTable, FLocantsForward,
                 FAdvancedQuotation, AromaNamePrefer, FMonoHeteroCycleNewName, FSystematicName,
                 IgnoreStereo, FMultiFused, FBridgedFused, FMultiParent,
                 DirectedStereo == TDirectedStereo::dsBothEnds, UseSteroids, UseSugars,
                 UseAminoAcids, TimeLimited, Name2Quorle, FSortByOrder, PutError2File,
                 UseTautomers, UncheckCustom, IsCAS, AbsStereo, RelStereo, RacStereo,
                 CheckChiralFlag, FPreferredNameOnly})
    S.WriteBoolean(b);
  // The language mask is split around the capitalization flag, low byte first: 0x0102 is written
  // as 02, the flag, then 01.
  S.WriteByte(static_cast<uint8_t>(LangParam & 0xFF));
  S.WriteBoolean(CapitalizeFirstLetter);
  S.WriteByte(static_cast<uint8_t>(LangParam >> 8));
  S.WriteBoolean(OutputNamesUnformatted);
  S.WriteBoolean(!IsCAS && FGeneratePreferredName);
  // Second half of the three-way stereo choice. The earlier flag marks only dsBothEnds, so
  // dsThinEndOnly is 0 there and 1 here, and dsIgnore is 0 in both.
  S.WriteBoolean(DirectedStereo == TDirectedStereo::dsThinEndOnly);
}

void TPreference::Load(TBaseStream& S) {
  S.ReadByte(); // the version: every version so far has the same layout
  // The size comes from the stream, so a record shorter or longer than the current layout can
  // still be read.
  const uint16_t size = S.ReadWord();
  // Defaults go in first, because values beyond the end of a short block are never applied and
  // must hold something sensible.
  SetModeDefaults();
  // The block is read whole, so the stream ends up behind the record even if it has more bytes
  // than are used here.
  std::vector<uint8_t> block(size);
  if (size > 0) S.Read(block.data(), size);
  // After a failed read the preference stays at the mode's defaults and nothing from the partial
  // block is applied.
  if (!S.Valid()) return;
  size_t pos = 0;
  // Hands the next byte to Apply, or does nothing once the block is used up. The position advances
  // either way.
  auto take = [&](auto&& Apply) {
    if (pos < block.size()) Apply(block[pos]);
    ++pos;
  };
  auto flag = [&](bool& Field) { take([&](uint8_t b) { Field = b != 0; }); };
  // Takes a setter and not a field, so that loading a coupled option also runs Uncouple.
  auto coupled = [&](void (TPreference::*Set)(bool)) {
    take([&](uint8_t b) { (this->*Set)(b != 0); });
  };
  coupled(&TPreference::SetUseAdditionalFusedTable);
  coupled(&TPreference::SetUseAdditionalFGTable);
  coupled(&TPreference::SetLocantsForward);
  coupled(&TPreference::SetAdvancedQuotation);
  flag(AromaNamePrefer);
  coupled(&TPreference::SetMonoHeteroCycleNewName);
  coupled(&TPreference::SetSystematicName);
  flag(IgnoreStereo);
  coupled(&TPreference::SetMultiFused);
  coupled(&TPreference::SetBridgedFused);
  coupled(&TPreference::SetMultiParent);
  // The byte cannot tell dsIgnore from dsThinEndOnly. The last byte of the layout settles that,
  // and a block that ends before it leaves dsIgnore.
  take([&](uint8_t b) {
    DirectedStereo = b == 1 ? TDirectedStereo::dsBothEnds : TDirectedStereo::dsIgnore;
  });
  flag(UseSteroids);
  flag(UseSugars);
  flag(UseAminoAcids);
  flag(TimeLimited);
  flag(Name2Quorle);
  coupled(&TPreference::SetSortByOrder);
  flag(PutError2File);
  flag(UseTautomers);
  flag(UncheckCustom);
  flag(IsCAS);
  flag(AbsStereo);
  flag(RelStereo);
  flag(RacStereo);
  flag(CheckChiralFlag);
  coupled(&TPreference::SetPreferredNameOnly);
  take([&](uint8_t b) { LangParam = static_cast<uint16_t>((LangParam & 0xFF00) | b); });
  flag(CapitalizeFirstLetter);
  take([&](uint8_t b) { LangParam = static_cast<uint16_t>((LangParam & 0x00FF) | (b << 8)); });
  flag(OutputNamesUnformatted);
  // Relies on IsCAS having been read earlier in the block. Coming after the coupled options, a set
  // byte overrides them all.
  take([&](uint8_t b) {
    if (!IsCAS) SetGeneratePreferredName(b != 0);
  });
  take([&](uint8_t b) {
    if (b == 1) DirectedStereo = TDirectedStereo::dsThinEndOnly;
  });
  PrefSize = NamePrefSize;
}

// Puts the values in the order Store uses, without the version and size: 27 flags and six more
// units, 33 in all. The units are the codes 0 and 1, not digits, so the string contains null
// characters and must be handled by its length.
std::u16string TPreference::MakePrefString() const {
  const bool bits[] = {FUseAdditionalFusedTable, FUseAdditionalFGTable, FLocantsForward,
                       FAdvancedQuotation, AromaNamePrefer, FMonoHeteroCycleNewName,
                       FSystematicName, IgnoreStereo, FMultiFused, FBridgedFused, FMultiParent,
                       DirectedStereo == TDirectedStereo::dsBothEnds, UseSteroids, UseSugars,
                       UseAminoAcids, TimeLimited, false, FSortByOrder, PutError2File,
                       UseTautomers, UncheckCustom, IsCAS, AbsStereo, RelStereo, RacStereo,
                       CheckChiralFlag, FPreferredNameOnly};
  std::u16string s;
  for (bool b : bits) s += static_cast<char16_t>(b ? 1 : 0);
  s += static_cast<char16_t>(LangParam & 0xFF);
  s += static_cast<char16_t>(CapitalizeFirstLetter ? 1 : 0);
  s += static_cast<char16_t>(LangParam >> 8);
  s += static_cast<char16_t>(OutputNamesUnformatted ? 1 : 0);
  s += static_cast<char16_t>(FGeneratePreferredName ? 1 : 0);
  s += static_cast<char16_t>(DirectedStereo == TDirectedStereo::dsThinEndOnly ? 1 : 0);
  return s;
}

// ---- Languages ----

void TPreference::RemoveForbiddenLanguages() {
  // Bits outside the mask are dropped: German with Italian leaves German, while Italian alone
  // leaves nothing and becomes English below.
  if (!AllLanguagesAllowed) LangParam &= AllowedLanguagesMask;
  if (LangParam == 0) LangParam = nlEnglish;
}

// Counts only bits listed in Languages, so unknown bits in the mask do not matter.
bool TPreference::ManyLangs() const {
  int32_t n = 0;
  for (const TLanguage& l : Languages)
    if (LangParam & l.Bit) ++n;
  return n > 1;
}

void TPreference::SwitchIULang(uint16_t Bit) { State().IULang = Bit; }

// Compares the whole value, so a mask with several languages finds no name and gives an empty
// view.
std::u16string_view LanguageName(uint16_t Bit) {
  for (const TLanguage& l : Languages)
    if (l.Bit == Bit) return l.Name;
  return {};
}

// ---- Error information ----

void TIUErrorInfo::SetEmpty() {
  Message.clear();
  Header = 0;
}

// Once the message says that the structure was imported without a name, later texts do not replace
// it. SetEmpty has to be called before another message can be stored.
void TIUErrorInfo::SetMessage(std::u16string_view Text) {
  if (!Message.empty() && Message == LoadStrById(IDS_NAMEPREF_IMPORTED_WITHOUT_NAME)) return;
  Message = Text;
}

// ---- Module state ----

void SelectPreference(bool IndexMode) {
  TNamePrefState& s = State();
  s.IndexMode = IndexMode;
  s.Current = IndexMode ? s.Index.get() : s.Normal.get();
  // Makes the flag follow the mode, whatever value the profile or INI file had loaded.
  if (s.Current) s.Current->IsCAS = IndexMode;
}

// The module keeps ownership of what these return, and the pointers are valid only until
// DoneNamePref or another InitNamePref.
TPreference* CurrentPreference() { return State().Current; }
TPreference* NormalPreference() { return State().Normal.get(); }
TPreference* IndexPreference() { return State().Index.get(); }
bool NamePrefIndexMode() { return State().IndexMode; }
// Takes the mode as an argument, so either limit can be read without switching the selected mode.
int32_t NamePrefMaxTime(bool IndexMode) { return State().MaxTime[IndexMode ? 1 : 0]; }
void SetNamePrefMaxTime(bool IndexMode, int32_t Seconds) {
  State().MaxTime[IndexMode ? 1 : 0] = Seconds;
}
uint16_t CurrentIULang() { return State().IULang; }
TIUErrorInfo* IUErrorInfo() { return State().ErrorInfo.get(); }

namespace {
// Chooses the source of the options. If the admin section says YES, the INI file serves all users
// and the registry is not read; otherwise the user's last profile is loaded. The active mode must
// already match P.
void LoadPreference(TPreference& P, const std::u16string& IniFile) {
  const plat::TIniText ini = LoadIniText(IniFile);
  const TIniReader admin(ini, u"admin");
  if (AsciiUpperCase(admin.Str(u"UseTheseOptionsForAllusers", u"NO")) == u"YES") {
    P.ReadIniFile(IniFile);
    return;
  }
  P.ReadLastProfile();
  P.ReadIni(P.LastProfile);
}
} // namespace

void InitNamePref(std::u16string_view IniFileName) {
  TNamePrefState& s = State();
  const std::u16string ini = IniFileName.empty() ? DefaultIniFile() : std::u16string(IniFileName);
  s.MaxTime = {10, 10};
  // The mode is set before each set is created, because the constructor and the loaders write the
  // time limit and choose keys and sections by it. Created in the wrong mode, a set would load the
  // other mode's options.
  s.IndexMode = false;
  s.Normal = std::make_unique<TPreference>();
  LoadPreference(*s.Normal, ini);
  s.Normal->RemoveForbiddenLanguages();
  s.IndexMode = true;
  s.Index = std::make_unique<TPreference>();
  // ReadIniFile skips several options in index mode, so they need their CAS values before loading.
  s.Index->SetCASDefault();
  LoadPreference(*s.Index, ini);
  // Loading left the module in index mode, so this returns it to normal mode and sets Current for
  // the first time.
  SelectPreference(false);
  // The valence rules ask the naming mode.
  CasIndexNamingHook = &NamePrefIndexMode;
  try {
    s.ErrorInfo = std::make_unique<TIUErrorInfo>();
  } catch (...) {
    // Error information is optional: if it cannot be created, start-up goes on and IUErrorInfo
    // returns null.
    s.ErrorInfo.reset();
  }
}

void DoneNamePref() {
  TNamePrefState& s = State();
  // Clears the hook only if it still points here, so a function installed by other code in the
  // meantime stays.
  if (CasIndexNamingHook == &NamePrefIndexMode) CasIndexNamingHook = nullptr;
  // Dropped before the sets are destroyed, so it never points at a freed one.
  s.Current = nullptr;
  s.Normal.reset();
  s.Index.reset();
  s.ErrorInfo.reset();
  s.IndexMode = false;
}
