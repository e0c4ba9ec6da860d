// Naming preferences: the options of systematic chemical naming (naming tables and styles,
// stereo, time limits, output language). Two sets are kept, the normal one and the index
// ("CAS") one, read once at start-up from the registry profile of each, or from
// "namepref.ini" beside the module when an administrator fixed them for all users. One set
// is current. Nothing in the system changes or writes them after start-up; the writers
// exist for the tools that do.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chemcalc/stereo.h"
#include "core/zyxsys.h"

class TBaseStream;

// Language bits of LangParam, with the names the INI file uses.
enum : uint16_t {
  nlEnglish = 1,
  nlGerman = 2,
  nlFrench = 4,
  nlItalian = 8,
  nlSpanish = 16,
  nlPortuguese = 32,
  nlDanish = 64,
  nlFinnish = 128,
  nlDutch = 256,
  nlSwedish = 512,
  nlGreek = 1024,
  nlBulgarian = 2048,
  nlRomanian = 4096,
  nlSlovenian = 8192,
  nlCroatian = 16384,
  nlHungarian = 32768,
};

// The settings file beside the module and its sections.
inline constexpr std::u16string_view NamePrefIniName = u"namepref.ini";
// Registry keys of the profiles below the company key.
inline constexpr std::u16string_view NameProfilesKey = u"NAME\\Name\\Profiles";
inline constexpr std::u16string_view IndexNameProfilesKey = u"NAME\\IndexName\\Profiles";
// The stored form: version byte, 16-bit size, then PrefSize bytes.
inline constexpr uint8_t NamePrefVersion = 2;
inline constexpr int32_t NamePrefSize = 33;

class TPreference : public TBaseObject {
  TBX_CLASS_NAME(TPreference)
public:
  // The normal defaults, version 2, size 33, profile "Default".
  TPreference();
  // A new set with every option of P (through the coupled setters) and P's profile name.
  static std::unique_ptr<TPreference> Copy(const TPreference& P);
  // Every option of P through the coupled setters; the profile name is kept.
  void SetFrom(const TPreference& P);
  void SetDefaultValues();
  void SetCASDefault();
  // Clears the multi-part and natural-product options directly (no coupling).
  void SetCannotNameOtherwise();

  // "LastProfile" under the profiles key of the current mode (default "Default").
  void ReadLastProfile();
  bool WriteLastProfile() const;
  // The profile's values from the registry; "Default" gives the defaults of the mode.
  void ReadIni(std::u16string_view Profile);
  bool WriteIni(std::u16string_view Profile) const;
  // From the INI file (empty: "namepref.ini" beside the module) or, when the argument holds
  // a carriage return, from that INI text; whether the section of the mode exists.
  bool ReadIniFile(std::u16string_view FileNameOrIniContent = {});
  // False when the file cannot be written.
  bool WriteIniFile(std::u16string_view FileName = {}) const;
  // The 36-byte stored form; a short block keeps the defaults for what it lacks.
  void Load(TBaseStream& S);
  void Store(TBaseStream& S) const;
  // PrefSize characters of code 0 or 1 (the language bytes as their codes).
  std::u16string MakePrefString() const;

  // Only English, German and French unless every language is allowed; never none.
  void RemoveForbiddenLanguages();
  bool LangChecked(uint16_t Bit) const { return (LangParam & Bit) != 0; }
  bool ManyLangs() const;
  // Makes Bit the module's current output language.
  void SwitchIULang(uint16_t Bit);

  // ---- Coupled options: clearing one (setting LocantsForward) clears the preferred name;
  // setting the preferred name sets the style options. ----
  bool AdvancedQuotation() const { return FAdvancedQuotation; }
  bool BridgedFused() const { return FBridgedFused; }
  bool LocantsForward() const { return FLocantsForward; }
  bool MonoHeteroCycleNewName() const { return FMonoHeteroCycleNewName; }
  bool MultiFused() const { return FMultiFused; }
  bool MultiParent() const { return FMultiParent; }
  bool PreferredNameOnly() const { return FPreferredNameOnly; }
  bool SortByOrder() const { return FSortByOrder; }
  bool SystematicName() const { return FSystematicName; }
  bool UseAdditionalFGTable() const { return FUseAdditionalFGTable; }
  bool UseAdditionalFusedTable() const { return FUseAdditionalFusedTable; }
  bool GeneratePreferredName() const { return FGeneratePreferredName; }
  void SetAdvancedQuotation(bool V);
  void SetBridgedFused(bool V);
  void SetLocantsForward(bool V);
  void SetMonoHeteroCycleNewName(bool V);
  void SetMultiFused(bool V);
  void SetMultiParent(bool V);
  void SetPreferredNameOnly(bool V);
  void SetSortByOrder(bool V);
  void SetSystematicName(bool V);
  void SetUseAdditionalFGTable(bool V);
  void SetUseAdditionalFusedTable(bool V);
  void SetGeneratePreferredName(bool V);

  uint8_t FVersion = NamePrefVersion;
  int32_t PrefSize = NamePrefSize;
  bool AromaNamePrefer = true;
  bool IgnoreStereo = false;
  TDirectedStereo DirectedStereo = TDirectedStereo::dsThinEndOnly;
  bool UseSteroids = true;
  bool UseSugars = true;
  bool UseAminoAcids = true;
  bool TimeLimited = false;
  bool Name2Quorle = false;
  bool PutError2File = true;
  bool UseTautomers = false;
  bool UncheckCustom = true;
  bool IsCAS = false;
  std::u16string LastProfile = u"Default";
  bool AbsStereo = true;
  bool RelStereo = false;
  bool RacStereo = false;
  bool CheckChiralFlag = false;
  uint16_t LangParam = nlEnglish;
  bool CapitalizeFirstLetter = false;
  bool OutputNamesUnformatted = false;

private:
  void Uncouple(bool Value) {
    if (!Value) FGeneratePreferredName = false;
  }
  void SetModeDefaults();

  bool FAdvancedQuotation = true;
  bool FBridgedFused = true;
  bool FLocantsForward = false;
  bool FMonoHeteroCycleNewName = true;
  bool FMultiFused = true;
  bool FMultiParent = true;
  bool FPreferredNameOnly = true;
  bool FSortByOrder = true;
  bool FSystematicName = true;
  bool FUseAdditionalFGTable = true;
  bool FUseAdditionalFusedTable = true;
  bool FGeneratePreferredName = true;
};

// The last naming error shown to the user.
class TIUErrorInfo : public TBaseObject {
  TBX_CLASS_NAME(TIUErrorInfo)
public:
  bool Empty() const { return Message.empty(); }
  void SetEmpty();
  // Replaces the message, unless it is the "imported without naming" note, which stays
  // until SetEmpty.
  void SetMessage(std::u16string_view Text);

  std::u16string Message;
  int32_t Header = 0;
};

// ---- Module state ----

// Makes the normal (false) or the index (true) set current, with its IsCAS set to match,
// and switches the module's index mode (which set is read or used, and the CAS index
// naming mode) with it.
void SelectPreference(bool IndexMode);
// The current set; nil before start-up.
TPreference* CurrentPreference();
TPreference* NormalPreference();
TPreference* IndexPreference();
// The index mode, which is also the CAS index naming mode the valence rules ask about.
bool NamePrefIndexMode();
inline bool CasIndexNaming() { return NamePrefIndexMode(); }
// The time limit in seconds of a mode (10 at start).
int32_t NamePrefMaxTime(bool IndexMode);
void SetNamePrefMaxTime(bool IndexMode, int32_t Seconds);
// The output language set by SwitchIULang (English at start).
uint16_t CurrentIULang();
// The error information; nil before start-up.
TIUErrorInfo* IUErrorInfo();
// The INI file's English name of a language bit; empty for another value.
std::u16string_view LanguageName(uint16_t Bit);

// Start-up: both sets read from IniFileName (empty: "namepref.ini" beside the module) when
// its "admin" section says so, else from their registry profiles; the normal set current.
// Fills the valence rules' CasIndexNamingHook; shut-down empties it.
void InitNamePref(std::u16string_view IniFileName = {});
void DoneNamePref();
