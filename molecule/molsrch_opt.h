// Structure-search options: the switches of exact-structure and substructure comparison,
// with a stored form, a text form ("UseStereo:ON;...") and registry values. A nil options
// object means the current settings of the calling thread, which live in the thread's
// molecule parameters and search parameters.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/zyxsys.h"

class TBaseStream;

// Values of DBSearchTautSearchAction.
enum : int32_t {
  TautSearchGiven = 1000,
  TautSearchStable = 1001,
  TautSearchAll = 1002,
  TautSearchSelect = 1003,
};

// The calling thread's search parameters ("molsrch_opt.MolSrchGlobalParams").
class TMolSrchGlobalParams : public TBaseObject {
  TBX_CLASS_NAME(TMolSrchGlobalParams)
public:
  int32_t DBSearchTautSearchAction = TautSearchGiven;
  bool SSNoBondTypeOptimization = false;
  bool TreatNwithoutWedgesAsChiral = false;
  bool CheckStereoForAllAtoms = false;
};
TMolSrchGlobalParams& MolSrchGlobalParams();

#define TBX_MOL_SEARCH_OPTION(Type, Name)                                                          \
  Type Name() const { return F##Name; }                                                            \
  void Set##Name(Type Value) { F##Name = Value; }

class TMolSearchOptions : public TBaseObject {
  TBX_CLASS_NAME(TMolSearchOptions)
public:
  // Create: every option from the current settings of the calling thread.
  TMolSearchOptions() { SetFromCurrent(); }
  static std::unique_ptr<TMolSearchOptions> Create() {
    return std::make_unique<TMolSearchOptions>();
  }
  static std::unique_ptr<TMolSearchOptions> CreateDefault();
  // The default with UseEZStereo on.
  static std::unique_ptr<TMolSearchOptions> CreateForServerUse();
  // The current settings for no Options.
  static std::unique_ptr<TMolSearchOptions> CreateCopy(const TMolSearchOptions* Options);
  // The default, then the registry values.
  static std::unique_ptr<TMolSearchOptions> CreateFromRegistry();
  // Raises EFail when the stream cannot deliver the stored form.
  static std::unique_ptr<TMolSearchOptions> Load(TBaseStream& S);
  void Store(TBaseStream& S) const;

  void ResetToDefault();
  void SetFromCurrent();
  void SetToCurrent() const;
  // Sets every option of Options (the current settings for none).
  void CopyTo(TMolSearchOptions* Options) const;
  // Every option equals Options' (the current settings for none).
  bool EqualTo(const TMolSearchOptions* Options) const;
  bool StereoOptionsTurnOn() const;
  void SwitchAllStereoOptions(bool SwitchOn);

  std::u16string GetAsStr() const;
  // Options the text does not name keep their values; ErrMsg (when given) receives the
  // reason of a failure.
  bool FillFromStr(std::u16string_view S, std::u16string* ErrMsg = nullptr);

  void ReadINI();
  void WriteINI() const;

  TBX_MOL_SEARCH_OPTION(bool, UseStereo)
  TBX_MOL_SEARCH_OPTION(bool, UseEZStereo)
  TBX_MOL_SEARCH_OPTION(bool, UseRSStereo)
  TBX_MOL_SEARCH_OPTION(bool, DirectedStereoWedges)
  TBX_MOL_SEARCH_OPTION(bool, UseHinderedRotationStereo)
  TBX_MOL_SEARCH_OPTION(bool, SSSearchOnlyMarkush)
  TBX_MOL_SEARCH_OPTION(bool, StrSearchOnlyMarkush)
  TBX_MOL_SEARCH_OPTION(bool, SSSearchSeveralFragments)
  TBX_MOL_SEARCH_OPTION(bool, UseSepHWhenSearch)
  TBX_MOL_SEARCH_OPTION(bool, UseSepHWhenSSSearch)
  TBX_MOL_SEARCH_OPTION(bool, SSSCompsCanIntersect)
  TBX_MOL_SEARCH_OPTION(bool, SSSFindAtLeastOne)
  TBX_MOL_SEARCH_OPTION(bool, SSSearchFixedBondsInAromatic)
  TBX_MOL_SEARCH_OPTION(int32_t, DBSearchTautSearchAction)
  TBX_MOL_SEARCH_OPTION(bool, SSSearchNotChargedOnCharged)
  TBX_MOL_SEARCH_OPTION(bool, SSNoBondTypeOptimization)
  TBX_MOL_SEARCH_OPTION(bool, TreatNwithoutWedgesAsChiral)
  TBX_MOL_SEARCH_OPTION(bool, CheckStereoForAllAtoms)
  TBX_MOL_SEARCH_OPTION(bool, ConsiderThinStereoEndOnly)
  bool SearchStructuresInReactions() const { return !FDoNotSearchStructuresInReactions; }
  void SetSearchStructuresInReactions(bool Value) { FDoNotSearchStructuresInReactions = !Value; }

private:
  explicit TMolSearchOptions(int) {} // fields left to the caller

  bool FUseStereo = true;
  bool FUseEZStereo = false;
  bool FUseRSStereo = true;
  bool FDirectedStereoWedges = true;
  bool FUseHinderedRotationStereo = false;
  bool FSSSearchOnlyMarkush = false;
  bool FStrSearchOnlyMarkush = false;
  bool FSSSearchSeveralFragments = true;
  bool FUseSepHWhenSearch = false;
  bool FUseSepHWhenSSSearch = false;
  bool FSSSCompsCanIntersect = true;
  bool FSSSFindAtLeastOne = false;
  bool FSSSearchFixedBondsInAromatic = true;
  int32_t FDBSearchTautSearchAction = TautSearchGiven;
  bool FSSSearchNotChargedOnCharged = true;
  bool FSSNoBondTypeOptimization = false;
  bool FTreatNwithoutWedgesAsChiral = false;
  bool FCheckStereoForAllAtoms = false;
  bool FDoNotSearchStructuresInReactions = false;
  bool FConsiderThinStereoEndOnly = false;
};

#undef TBX_MOL_SEARCH_OPTION

// Option routines: a nil Options means the current settings of the calling thread.
bool SearchOptUseStereo(const TMolSearchOptions* Options);
void SetSearchOptUseStereo(TMolSearchOptions* Options, bool Value);
bool SearchOptUseEZStereo(const TMolSearchOptions* Options);
void SetSearchOptUseEZStereo(TMolSearchOptions* Options, bool Value);
bool SearchOptUseRSStereo(const TMolSearchOptions* Options);
void SetSearchOptUseRSStereo(TMolSearchOptions* Options, bool Value);
bool SearchOptDirectedStereoWedges(const TMolSearchOptions* Options);
void SetSearchOptDirectedStereoWedges(TMolSearchOptions* Options, bool Value);
bool SearchOptUseHinderedRotationStereo(const TMolSearchOptions* Options);
void SetSearchOptUseHinderedRotationStereo(TMolSearchOptions* Options, bool Value);
bool SearchOptSSSearchOnlyMarkush(const TMolSearchOptions* Options);
void SetSearchOptSSSearchOnlyMarkush(TMolSearchOptions* Options, bool Value);
bool SearchOptStrSearchOnlyMarkush(const TMolSearchOptions* Options);
void SetSearchOptStrSearchOnlyMarkush(TMolSearchOptions* Options, bool Value);
bool SearchOptSSSearchSeveralFragments(const TMolSearchOptions* Options);
void SetSearchOptSSSearchSeveralFragments(TMolSearchOptions* Options, bool Value);
bool SearchOptSSSearchFixedBondsInAromatic(const TMolSearchOptions* Options);
void SetSearchOptSSSearchFixedBondsInAromatic(TMolSearchOptions* Options, bool Value);
int32_t SearchOptDBSearchTautSearchAction(const TMolSearchOptions* Options);
void SetSearchOptDBSearchTautSearchAction(TMolSearchOptions* Options, int32_t Value);
bool SearchOptUseSepHWhenSearch(const TMolSearchOptions* Options);
void SetSearchOptUseSepHWhenSearch(TMolSearchOptions* Options, bool Value);
bool SearchOptUseSepHWhenSSSearch(const TMolSearchOptions* Options);
void SetSearchOptUseSepHWhenSSSearch(TMolSearchOptions* Options, bool Value);
bool SearchOptSSSearchNotChargedOnCharged(const TMolSearchOptions* Options);
void SetSearchOptSSSearchNotChargedOnCharged(TMolSearchOptions* Options, bool Value);
bool SearchOptSSSCompsCanIntersect(const TMolSearchOptions* Options);
void SetSearchOptSSSCompsCanIntersect(TMolSearchOptions* Options, bool Value);
bool SearchOptSSSFindAtLeastOne(const TMolSearchOptions* Options);
void SetSearchOptSSSFindAtLeastOne(TMolSearchOptions* Options, bool Value);
bool SearchOptSSNoBondTypeOptimization(const TMolSearchOptions* Options);
void SetSearchOptSSNoBondTypeOptimization(TMolSearchOptions* Options, bool Value);
bool SearchOptTreatNwithoutWedgesAsChiral(const TMolSearchOptions* Options);
void SetSearchOptTreatNwithoutWedgesAsChiral(TMolSearchOptions* Options, bool Value);
bool SearchOptCheckStereoForAllAtoms(const TMolSearchOptions* Options);
void SetSearchOptCheckStereoForAllAtoms(TMolSearchOptions* Options, bool Value);
// True for no Options; setting it without Options does nothing.
bool SearchOptSearchStructuresInReactions(const TMolSearchOptions* Options);
void SetSearchOptSearchStructuresInReactions(TMolSearchOptions* Options, bool Value);
bool SearchOptConsiderThinStereoEndOnly(const TMolSearchOptions* Options);
void SetSearchOptConsiderThinStereoEndOnly(TMolSearchOptions* Options, bool Value);
