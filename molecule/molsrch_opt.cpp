/*
 * Reads, changes, compares and saves the structure-search options, which live in a
 * TMolSearchOptions object or, where a null object is passed, in the calling thread's parameters.
 * A macro makes a getter and a setter per option that choose between the two places. A table of
 * these pairs, with text names and store bits, then drives copying, comparison, the stored form
 * and the text form. The tautomer action is a number and not a switch, so those paths handle it
 * beside the table. A second, smaller table ties some of the options to registry values.
 */
#include "molecule/molsrch_opt.h"

#include <array>

#include "core/basestream.h"
#include "core/zyxreg.h"
#include "core/zyxstr.h"
#include "molecule/moleculs.h"
#include "molecule/threadobjects.h"
#include "platform/format.h"

// Returns a reference because the option routines below both read a member through it and assign
// to it.
TMolSrchGlobalParams& MolSrchGlobalParams() {
  return ThreadParamObject<TMolSrchGlobalParams>(u"molsrch_opt.MolSrchGlobalParams");
}

// ---- Option routines ----

#define TBX_OPTION_ROUTINES(Type, Name, Current)                                                   \
  Type SearchOpt##Name(const TMolSearchOptions* Options) {                                         \
    return Options ? Options->Name() : Current;                                                    \
  }                                                                                                \
  void SetSearchOpt##Name(TMolSearchOptions* Options, Type Value) {                                \
    if (Options)                                                                                   \
      Options->Set##Name(Value);                                                                   \
    else                                                                                           \
      Current = Value;                                                                             \
  }

// The last argument is pasted in as an expression and evaluated at each call, so the routines
// reach the parameters of the thread that calls them; it must be assignable. The middle one must
// match the accessor names of TMolSearchOptions, since the macro builds Options->Name() and
// Options->SetName() from it.
TBX_OPTION_ROUTINES(bool, UseStereo, GlobalMolParams().UseStereo)
TBX_OPTION_ROUTINES(bool, UseEZStereo, GlobalMolParams().UseEZStereo)
TBX_OPTION_ROUTINES(bool, UseRSStereo, GlobalMolParams().UseRSStereo)
TBX_OPTION_ROUTINES(bool, DirectedStereoWedges, GlobalMolParams().DirectedStereoWedges)
TBX_OPTION_ROUTINES(bool, UseHinderedRotationStereo, GlobalMolParams().UseHinderedRotationStereo)
TBX_OPTION_ROUTINES(bool, SSSearchOnlyMarkush, GlobalMolParams().SSSearchOnlyMarkush)
TBX_OPTION_ROUTINES(bool, StrSearchOnlyMarkush, GlobalMolParams().StrSearchOnlyMarkush)
TBX_OPTION_ROUTINES(bool, SSSearchSeveralFragments, GlobalMolParams().SSSearchSeveralFragments)
TBX_OPTION_ROUTINES(bool, SSSearchFixedBondsInAromatic,
                    GlobalMolParams().SSSearchFixedBondsInAromatic)
TBX_OPTION_ROUTINES(int32_t, DBSearchTautSearchAction,
                    MolSrchGlobalParams().DBSearchTautSearchAction)
TBX_OPTION_ROUTINES(bool, UseSepHWhenSearch, GlobalMolParams().UseSepHWhenSearch)
TBX_OPTION_ROUTINES(bool, UseSepHWhenSSSearch, GlobalMolParams().UseSepHWhenSSSearch)
TBX_OPTION_ROUTINES(bool, SSSearchNotChargedOnCharged,
                    GlobalMolParams().SSSearchNotChargedOnCharged)
TBX_OPTION_ROUTINES(bool, SSSCompsCanIntersect, GlobalMolParams().SSSCompsCanIntersect)
TBX_OPTION_ROUTINES(bool, SSSFindAtLeastOne, GlobalMolParams().SSSFindAtLeastOne)
TBX_OPTION_ROUTINES(bool, SSNoBondTypeOptimization, MolSrchGlobalParams().SSNoBondTypeOptimization)
TBX_OPTION_ROUTINES(bool, TreatNwithoutWedgesAsChiral,
                    MolSrchGlobalParams().TreatNwithoutWedgesAsChiral)
TBX_OPTION_ROUTINES(bool, CheckStereoForAllAtoms, MolSrchGlobalParams().CheckStereoForAllAtoms)
TBX_OPTION_ROUTINES(bool, ConsiderThinStereoEndOnly, GlobalMolParams().ConsiderThinStereoEndOnly)

#undef TBX_OPTION_ROUTINES

// The reactions switch has no per-thread source: searching in reactions is always on there.
bool SearchOptSearchStructuresInReactions(const TMolSearchOptions* Options) {
  return Options ? Options->SearchStructuresInReactions() : true;
}

// As a result CopyTo(nullptr) drops this one option: if an object with searching in reactions off
// is copied to the thread, EqualTo(nullptr) is still false afterwards.
void SetSearchOptSearchStructuresInReactions(TMolSearchOptions* Options, bool Value) {
  if (Options) Options->SetSearchStructuresInReactions(Value);
}

// ---- The Boolean options, in the order of the text form ----

namespace {

// Each row has a bit in exactly one of the two words and 0 in the other; Load looks at StoreBit to
// tell which word to test. Get and Set accept a null object.
struct TBoolOption {
  const char16_t* TextName;
  bool (*Get)(const TMolSearchOptions*);
  void (*Set)(TMolSearchOptions*, bool);
  uint16_t StoreBit;  // in the flags word
  uint32_t StoreBit2; // in the second flags word
};

// The stored and text forms hold the negated switch. Data without a second flags word therefore
// loads with searching in reactions on.
bool GetDoNotSearchInReactions(const TMolSearchOptions* O) {
  return !SearchOptSearchStructuresInReactions(O);
}
void SetDoNotSearchInReactions(TMolSearchOptions* O, bool V) {
  SetSearchOptSearchStructuresInReactions(O, !V);
}

// Text is separate from Name because the two can differ: ConsiderThinEndOnly is the text name of
// ConsiderThinStereoEndOnly.
#define TBX_OPT(Text, Name, Bit, Bit2)                                                             \
  { Text, SearchOpt##Name, SetSearchOpt##Name, Bit, Bit2 }
// Row order fixes the text form, while the bits fix the stored form and do not follow row order
// (0x0400 stands before 0x0200). Changing a bit changes the meaning of data already stored. In the
// first word 0x1000 and 0x8000 are taken by the constants below. The array size must match the
// number of rows: a missing row would leave null function pointers that the loops call.
const std::array<TBoolOption, 19> BoolOptions = {{
    TBX_OPT(u"UseStereo", UseStereo, 0x0001, 0),
    TBX_OPT(u"UseEZStereo", UseEZStereo, 0x0002, 0),
    TBX_OPT(u"UseRSStereo", UseRSStereo, 0x0004, 0),
    TBX_OPT(u"DirectedStereoWedges", DirectedStereoWedges, 0x0008, 0),
    TBX_OPT(u"UseHinderedRotationStereo", UseHinderedRotationStereo, 0x0010, 0),
    TBX_OPT(u"SSSearchOnlyMarkush", SSSearchOnlyMarkush, 0x0020, 0),
    TBX_OPT(u"StrSearchOnlyMarkush", StrSearchOnlyMarkush, 0x0040, 0),
    TBX_OPT(u"SSSearchSeveralFragments", SSSearchSeveralFragments, 0x0080, 0),
    TBX_OPT(u"UseSepHWhenSearch", UseSepHWhenSearch, 0x0100, 0),
    TBX_OPT(u"UseSepHWhenSSSearch", UseSepHWhenSSSearch, 0x0400, 0),
    TBX_OPT(u"SSSCompsCanIntersect", SSSCompsCanIntersect, 0x0200, 0),
    TBX_OPT(u"SSSearchFixedBondsInAromatic", SSSearchFixedBondsInAromatic, 0x0800, 0),
    // The tautomer action stands here in the text form.
    TBX_OPT(u"SSSearchNotChargedOnCharged", SSSearchNotChargedOnCharged, 0x2000, 0),
    TBX_OPT(u"SSNoBondTypeOptimization", SSNoBondTypeOptimization, 0x4000, 0),
    TBX_OPT(u"TreatNwithoutWedgesAsChiral", TreatNwithoutWedgesAsChiral, 0, 0x01),
    TBX_OPT(u"CheckStereoForAllAtoms", CheckStereoForAllAtoms, 0, 0x02),
    TBX_OPT(u"SSSFindAtLeastOne", SSSFindAtLeastOne, 0, 0x04),
    {u"DoNotSearchStructuresInReactions", GetDoNotSearchInReactions, SetDoNotSearchInReactions, 0,
     0x08},
    TBX_OPT(u"ConsiderThinEndOnly", ConsiderThinStereoEndOnly, 0, 0x10),
}};
#undef TBX_OPT

// The text form puts the tautomer action before this entry.
constexpr size_t TautActionTextPos = 12;
constexpr std::u16string_view TautActionName = u"DBSearchTautSearchAction";

// Written always; the reader ignores it.
constexpr uint16_t StoreAlwaysBit = 0x1000;
// Tells the reader that a second flags word follows the tautomer action.
constexpr uint16_t StoreSecondWordBit = 0x8000;

// The order must follow the TautSearch values, because the index is the action minus
// TautSearchGiven.
constexpr std::array<std::u16string_view, 4> TautActionNames = {u"Given", u"Stable", u"All",
                                                                u"Select"};

// An action of 1002 gives index 2, "All". The range check keeps a foreign number, such as one read
// from a stream, from indexing past the names; it yields an empty text.
std::u16string TautActionText(int32_t Action) {
  if (Action < TautSearchGiven || Action > TautSearchSelect) return {};
  return std::u16string(TautActionNames[Action - TautSearchGiven]);
}

// ---- Registry values below the maker's key of the current user ----

constexpr std::u16string_view SearchKey = u"Common Settings\\Databases\\Search";
constexpr std::u16string_view MarkushKey = u"Common Settings\\Databases\\Search\\Markush";
constexpr std::u16string_view StereoKey = u"Common Settings\\Databases\\Search\\Stereo";

// ValueName is the name in the registry and may differ from the text form: UseDirectedStereo
// stands for DirectedStereoWedges.
struct TRegOption {
  std::u16string_view SubKey;
  std::u16string_view ValueName;
  bool (*Get)(const TMolSearchOptions*); // none: the tautomer action
  void (*Set)(TMolSearchOptions*, bool);
};

// Options without a row here, such as UseSepHWhenSearch, are neither read from nor written to the
// registry.
const std::array<TRegOption, 10> RegOptions = {{
    {MarkushKey, u"SSSearchOnlyMarkush", SearchOptSSSearchOnlyMarkush,
     SetSearchOptSSSearchOnlyMarkush},
    {MarkushKey, u"StrSearchOnlyMarkush", SearchOptStrSearchOnlyMarkush,
     SetSearchOptStrSearchOnlyMarkush},
    {SearchKey, u"SSSearchFixedBondsInAromatic", SearchOptSSSearchFixedBondsInAromatic,
     SetSearchOptSSSearchFixedBondsInAromatic},
    {StereoKey, u"UseDirectedStereo", SearchOptDirectedStereoWedges,
     SetSearchOptDirectedStereoWedges},
    {StereoKey, u"UseEZStereo", SearchOptUseEZStereo, SetSearchOptUseEZStereo},
    {StereoKey, u"UseHinderedStereo", SearchOptUseHinderedRotationStereo,
     SetSearchOptUseHinderedRotationStereo},
    {StereoKey, u"UseRSStereo", SearchOptUseRSStereo, SetSearchOptUseRSStereo},
    {StereoKey, u"UseStereo", SearchOptUseStereo, SetSearchOptUseStereo},
    {SearchKey, u"DBSearchTautSearchAction", nullptr, nullptr},
    {StereoKey, u"SSSearchNotChargedOnCharged", SearchOptSSSearchNotChargedOnCharged,
     SetSearchOptSSSearchNotChargedOnCharged},
}};

} // namespace

// ---- TMolSearchOptions ----

std::unique_ptr<TMolSearchOptions> TMolSearchOptions::CreateDefault() {
  // The constructor taking an int keeps the initial values written in the class, whereas the one
  // without arguments would read the thread's settings. It is private, so make_unique cannot call
  // it.
  std::unique_ptr<TMolSearchOptions> o(new TMolSearchOptions(0));
  o->ResetToDefault();
  return o;
}

std::unique_ptr<TMolSearchOptions> TMolSearchOptions::CreateForServerUse() {
  auto o = CreateDefault();
  o->FUseEZStereo = true;
  return o;
}

std::unique_ptr<TMolSearchOptions> TMolSearchOptions::CreateCopy(const TMolSearchOptions* Options) {
  if (!Options) return Create();
  return std::unique_ptr<TMolSearchOptions>(new TMolSearchOptions(*Options));
}

std::unique_ptr<TMolSearchOptions> TMolSearchOptions::CreateFromRegistry() {
  auto o = CreateDefault();
  // ReadINI falls back on the values already in the object, so the defaults must be in place
  // first.
  o->ReadINI();
  return o;
}

void TMolSearchOptions::ResetToDefault() {
  // Assigning a whole fresh object resets all fields, including ones added later, and keeps the
  // class definition as the one place for defaults.
  TMolSearchOptions d(0);
  *this = d;
}

// The public constructor calls this, so a plainly created object starts as a snapshot of the
// thread's settings and does not follow later changes to them.
void TMolSearchOptions::SetFromCurrent() {
  for (const TBoolOption& o : BoolOptions) o.Set(this, o.Get(nullptr));
  FDBSearchTautSearchAction = SearchOptDBSearchTautSearchAction(nullptr);
  // The thread has no such switch and counts as searching in reactions, so the negated field ends
  // up false.
  FDoNotSearchStructuresInReactions = false;
}

void TMolSearchOptions::SetToCurrent() const { CopyTo(nullptr); }

void TMolSearchOptions::CopyTo(TMolSearchOptions* Options) const {
  // A row's Get and Set take their objects separately, so the same loop serves copying to another
  // object and to the thread.
  for (const TBoolOption& o : BoolOptions) o.Set(Options, o.Get(this));
  SetSearchOptDBSearchTautSearchAction(Options, FDBSearchTautSearchAction);
}

bool TMolSearchOptions::EqualTo(const TMolSearchOptions* Options) const {
  for (const TBoolOption& o : BoolOptions)
    if (o.Get(this) != o.Get(Options)) return false;
  return FDBSearchTautSearchAction == SearchOptDBSearchTautSearchAction(Options);
}

// UseStereo is the master switch, and one of the three kinds must be on as well. The defaults give
// true through UseRSStereo; DirectedStereoWedges alone does not count.
bool TMolSearchOptions::StereoOptionsTurnOn() const {
  return FUseStereo && (FUseEZStereo || FUseRSStereo || FUseHinderedRotationStereo);
}

// Touches five fields, among them DirectedStereoWedges; other stereo-related options such as
// CheckStereoForAllAtoms keep their values.
void TMolSearchOptions::SwitchAllStereoOptions(bool SwitchOn) {
  FUseStereo = FUseEZStereo = FUseRSStereo = FDirectedStereoWedges = FUseHinderedRotationStereo =
      SwitchOn;
}

void TMolSearchOptions::Store(TBaseStream& S) const {
  // With default options the word becomes 0x3A8D: the constant 0x1000 plus 0x0001, 0x0004, 0x0008,
  // 0x0080, 0x0200, 0x0800 and 0x2000. No second word is written then.
  uint16_t word = StoreAlwaysBit;
  uint32_t second = 0;
  for (const TBoolOption& o : BoolOptions) {
    if (!o.Get(this)) continue;
    word |= o.StoreBit;
    second |= o.StoreBit2;
  }
  // Has to be settled before StartStoreW, because the first word goes out ahead of the rest.
  if (second != 0) word |= StoreSecondWordBit;
  S.StartStoreW(word);
  S.WriteInt32(FDBSearchTautSearchAction);
  if (second != 0) S.WriteUInt32(second);
  S.EndStore();
}

std::unique_ptr<TMolSearchOptions> TMolSearchOptions::Load(TBaseStream& S) {
  std::unique_ptr<TMolSearchOptions> p(new TMolSearchOptions(0));
  uint16_t word = 0;
  S.StartLoadW(word);
  p->FDBSearchTautSearchAction = S.ReadInt32();
  // The action comes before the second word, as in Store. When the second word is absent, 0 stands
  // in and its options load as off.
  uint32_t second = (word & StoreSecondWordBit) ? S.ReadUInt32() : 0;
  S.EndLoad();
  // The reads are not checked one by one; a failure shows here, before any flag is taken from the
  // words and before the object is handed out.
  if (!S.Valid()) throw EFail(p.get());
  for (const TBoolOption& o : BoolOptions)
    o.Set(p.get(), o.StoreBit ? (word & o.StoreBit) != 0 : (second & o.StoreBit2) != 0);
  return p;
}

std::u16string TMolSearchOptions::GetAsStr() const {
  std::u16string s;
  for (size_t i = 0; i < BoolOptions.size(); ++i) {
    // Position 12 is the row of SSSearchNotChargedOnCharged. A row added or removed ahead of it
    // would shift the place of the action unless the constant moves too.
    if (i == TautActionTextPos)
      s += std::u16string(TautActionName) + u":" + TautActionText(FDBSearchTautSearchAction) + u";";
    s += std::u16string(BoolOptions[i].TextName) + (BoolOptions[i].Get(this) ? u":ON;" : u":OFF;");
  }
  // Each item ends with a semicolon, so the last one is cut off. The text cannot be empty here
  // because the table has rows.
  s.pop_back();
  return s;
}

// Items take effect as they are read, so after a false return the ones before the faulty item have
// already been changed. Names and values match regardless of ASCII case. If an option is named
// twice, the later item wins.
bool TMolSearchOptions::FillFromStr(std::u16string_view S, std::u16string* ErrMsg) {
  if (ErrMsg) ErrMsg->clear();
  const TCharSet delims(u";");
  int32_t n = WordCount(S, delims);
  for (int32_t w = 1; w <= n; ++w) {
    std::u16string item = TrimStr(ExtractWord(w, S, delims));
    // Lets a trailing semicolon or a doubled one pass.
    if (item.empty()) continue;
    size_t colon = item.find(u':');
    if (colon == std::u16string::npos) return false;
    std::u16string name = AsciiUpperCase(TrimStr(std::u16string_view(item).substr(0, colon)));
    std::u16string value = AsciiUpperCase(std::u16string_view(item).substr(colon + 1));
    bool on = value == u"ON";
    // A value other than ON or OFF is valid only for the tautomer action, whose four names are
    // tried here; "Stable" gives 1000 + 1 = 1001.
    if (!on && value != u"OFF") {
      if (name == AsciiUpperCase(TautActionName)) {
        bool found = false;
        for (size_t a = 0; a < TautActionNames.size() && !found; ++a) {
          if (value != AsciiUpperCase(TautActionNames[a])) continue;
          FDBSearchTautSearchAction = TautSearchGiven + static_cast<int32_t>(a);
          found = true;
        }
        if (found) continue;
      }
      // Without ErrMsg the item is skipped and its option keeps its value; with ErrMsg the reading
      // stops.
      if (!ErrMsg) continue;
      *ErrMsg = Format(u"Incorrect ON/OFF value in search parameter: %s", {item});
      return false;
    }
    const TBoolOption* option = nullptr;
    for (const TBoolOption& o : BoolOptions)
      if (AsciiUpperCase(o.TextName) == name) option = &o;
    // The tautomer action has no row in the table, so giving it ON or OFF ends here as an unknown
    // name.
    if (!option) {
      if (ErrMsg) *ErrMsg = Format(u"Unknown or incorrect name of search parameter: %s", {name});
      return false;
    }
    option->Set(this, on);
  }
  return true;
}

void TMolSearchOptions::ReadINI() {
  for (const TRegOption& r : RegOptions) {
    // A row without functions is the tautomer action. The option's present value is passed as the
    // default for the read.
    if (r.Set)
      r.Set(this, MakerRegReadBoolDef(r.SubKey, r.ValueName, r.Get(this)));
    else
      FDBSearchTautSearchAction =
          MakerRegReadIntDef(r.SubKey, r.ValueName, FDBSearchTautSearchAction);
  }
}

// Writes the same rows that ReadINI reads, with the tautomer action as its number and not as its
// text name.
void TMolSearchOptions::WriteINI() const {
  for (const TRegOption& r : RegOptions) {
    if (r.Get)
      MakerRegWriteBool(r.SubKey, r.ValueName, r.Get(this));
    else
      MakerRegWriteInt(r.SubKey, r.ValueName, FDBSearchTautSearchAction);
  }
}
