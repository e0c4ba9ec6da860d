/*
 * Builds the parts of an add-on: the declared parameter types of a command, the parameter values
 * of one call, and the add-on object with its command records. A descendant supplies records
 * through GetCommandInfo; GetCommandInfoInternal stamps each with its index and variant and files
 * it in one of three sorted caches, which own it from then on. FindCommandInfoInternal walks the
 * indexes through that same path, so a search also fills the caches. The type lists check
 * direction and prefix before one shared adder inserts anything, and the collections receive
 * released pointers and so take over ownership.
 */
#include "addon/addonimpl.h"

#include "addon/swiaddon.h"
#include "core/strnum.h"
#include "core/zyxwinutils.h"
#include "platform/format.h"

// ---- TAddOnParamType ----

std::u16string TAddOnParamType::GetAsStr() const {
  // Zero and negative versions both mean "no version": "&IGRAPH" with -5 stays "&IGRAPH", while
  // "&IX" with 3 becomes "&IX:3".
  if (FVersion <= 0) return FDataType;
  return FDataType + u":" + Format(u"%d", {FVersion});
}

// ---- TAddOnParamTypes ----

bool TAddOnParamTypes::Add(std::u16string Text, int32_t Version, bool Allowed) {
  // The adders work out the direction and prefix rules and pass the outcome in Allowed, so a
  // refusal leaves the list unchanged.
  if (!Allowed) return false;
  Insert(new TAddOnParamType(std::move(Text), Version));
  return true;
}

namespace {
// Passed as Allowed by the adders whose type may stand in an in list as well as in an out list.
constexpr bool Both = true;
} // namespace

// The text is taken as it stands, with no prefix test; the version -1 keeps the ":" suffix off.
bool TAddOnParamTypes::AddCustomType(const std::u16string& TypeStr) {
  return Add(TypeStr, -1, Both);
}
bool TAddOnParamTypes::AddParamType_MolFile() { return Add(u"MOLFILE", -1, Both); }
bool TAddOnParamTypes::AddParamType_MolFileMem() { return Add(u"MOLFILEMEM", -1, Both); }
bool TAddOnParamTypes::AddParamType_RxnFile() { return Add(u"RXNFILE", -1, Both); }
bool TAddOnParamTypes::AddParamType_RxnFileMem() { return Add(u"RXNFILEMEM", -1, Both); }
bool TAddOnParamTypes::AddParamType_PlainText() { return Add(u"PLAINTEXT", -1, Both); }
bool TAddOnParamTypes::AddParamType_RTFText() { return Add(u"RTFTEXT", -1, Both); }
bool TAddOnParamTypes::AddParamType_UserData() { return Add(u"USERDATA", -1, Both); }
bool TAddOnParamTypes::AddParamType_Variables() { return Add(u"VARIABLES", -1, Both); }
// The "@" is put in front here, so the caller passes the bare name: "MW" is declared as "@MW".
// AddParamType_Variable does the same with "#".
bool TAddOnParamTypes::AddParamType_DataName(const std::u16string& DataName) {
  return Add(u"@" + DataName, -1, Both);
}
bool TAddOnParamTypes::AddParamType_Variable(const std::u16string& VarName) {
  return Add(u"#" + VarName, -1, Both);
}
// Input only: on an out list the comparison is false, and Add refuses the type. The four adders
// that follow keep the same rule.
bool TAddOnParamTypes::AddParamType_RecordID() {
  return Add(u"RECID", -1, FInOut == TInOutParamTypes::iopt_IN);
}
bool TAddOnParamTypes::AddParamType_DBDataNames() {
  return Add(u"DBDATANAMES", -1, FInOut == TInOutParamTypes::iopt_IN);
}
bool TAddOnParamTypes::AddParamType_DBName() {
  return Add(u"DBNAME", -1, FInOut == TInOutParamTypes::iopt_IN);
}
bool TAddOnParamTypes::AddParamType_RecordCount() {
  return Add(u"RECORDCOUNT", -1, FInOut == TInOutParamTypes::iopt_IN);
}
bool TAddOnParamTypes::AddParamType_RecordTables() {
  return Add(u"RECORDTABLES", -1, FInOut == TInOutParamTypes::iopt_IN);
}
// The one adder reserved for out lists. Unlike the data-name adder it expects the prefix to be in
// Name already: "$RUN" is accepted, "RUN" is refused.
bool TAddOnParamTypes::AddParamType_Command(const std::u16string& Name) {
  return Add(Name, -1, FInOut == TInOutParamTypes::iopt_OUT && IsCommandParamType(Name));
}
// Direction and prefix must both hold. The adders below pass fixed names that already begin with
// "&", so for them the direction alone decides.
bool TAddOnParamTypes::AddParamType_Interface(const std::u16string& Name, int32_t Version) {
  return Add(Name, Version, FInOut == TInOutParamTypes::iopt_IN && IsInterfaceParamType(Name));
}
bool TAddOnParamTypes::AddParamType_CommonInterface(int32_t Version) {
  return AddParamType_Interface(u"&ICOMMON", Version);
}
bool TAddOnParamTypes::AddParamType_RecordInterface(int32_t Version) {
  return AddParamType_Interface(u"&IDBRECORD", Version);
}
bool TAddOnParamTypes::AddParamType_DatabaseInterface(int32_t Version) {
  return AddParamType_Interface(u"&IDATABASE", Version);
}
bool TAddOnParamTypes::AddParamType_GraphInterface(int32_t Version) {
  return AddParamType_Interface(u"&IGRAPH", Version);
}
bool TAddOnParamTypes::AddParamType_DBDataInterface(int32_t Version) {
  return AddParamType_Interface(u"&IDBDATA", Version);
}
bool TAddOnParamTypes::AddParamType_DBDataNamesInterface(int32_t Version) {
  return AddParamType_Interface(u"&IDBDATANAMES", Version);
}
bool TAddOnParamTypes::AddParamType_DBTableInterface(int32_t Version) {
  return AddParamType_Interface(u"&IDBRECORDTABLE", Version);
}

// The separator is written before an entry once there is text, so none trails at the end. MOLFILE,
// &IDBRECORD version 2 and X give "MOLFILE;&IDBRECORD:2;X"; an empty list gives an empty string.
std::u16string TAddOnParamTypes::GetParamTypesStr() const {
  std::u16string r;
  for (TAddOnParamType* t : *this) {
    if (!r.empty()) r += u';';
    r += t->GetAsStr();
  }
  return r;
}

// ---- TAddOnParam ----

void TAddOnParam::SetAsString(std::u16string Value) {
  // An interface stored earlier stays in FIntf; FDataType tells which of the two values was set
  // last.
  FStrData = std::move(Value);
  FDataType = TAddOnDataParamType::aopt_String;
}

void TAddOnParam::SetAsInterface(plat::IUnknownIntf* Value) {
  // Attach takes over a reference without adding one, so the parameter's own must be counted
  // first; otherwise its later release would use up the caller's. Counting before the assignment
  // also keeps the object alive when the same pointer is set again. A null value is stored too,
  // and the type still becomes aopt_Interface.
  if (Value) Value->AddRef();
  FIntf = TUnknownPtr::Attach(Value);
  FDataType = TAddOnDataParamType::aopt_Interface;
}

int32_t TAddOnParam::AsInteger() const {
  int32_t v = 0;
  return TryParseIntHex(FStrData, v) ? v : 0;
}

TUnknownPtr TAddOnParam::QueryAs(const plat::TGuid& Iid) const {
  // An exception from the query becomes an empty pointer, so callers test the result and need no
  // handler.
  try {
    // The result is typed as IUnknown whichever Iid was asked for; a caller that wants the
    // specific interface has to convert the pointer itself.
    return FIntf.Query<plat::IUnknownIntf>(Iid);
  } catch (...) {
    return {};
  }
}

TUnknownPtr TAddOnParam::AsCommonInterface() const { return QueryAs(IID_IZYXCommonAddOn); }
TUnknownPtr TAddOnParam::AsDatabaseInterface() const { return QueryAs(IID_IZYXDatabase); }
TUnknownPtr TAddOnParam::AsDataNamesInterface() const { return QueryAs(IID_IDBDataNames); }
TUnknownPtr TAddOnParam::AsDBDataInterface() const { return QueryAs(IID_IDBData); }
// The identifier asked for is IID_ISWAddonTool, which the method's name does not show.
TUnknownPtr TAddOnParam::AsGraphInterface() const { return QueryAs(IID_ISWAddonTool); }
TUnknownPtr TAddOnParam::AsDBRecordInterface() const { return QueryAs(IID_IZYXDBRecord); }
TUnknownPtr TAddOnParam::AsIUnknown() const { return QueryAs(plat::IidIUnknown); }

// ---- TAddOnParams ----

void TAddOnParams::AddParam(std::u16string StrParam) {
  // Held by the unique_ptr while it is filled, so an exception in the setter frees it; release
  // then hands it to the list.
  auto p = std::make_unique<TAddOnParam>();
  p->SetAsString(std::move(StrParam));
  Insert(p.release());
}

void TAddOnParams::AddParam(plat::IUnknownIntf* Intf) {
  auto p = std::make_unique<TAddOnParam>();
  p->SetAsInterface(Intf);
  Insert(p.release());
}

TAddOnParam* TAddOnParams::ParamAt(int32_t Index) const {
  return ValidIndex(Index) ? FromItem(Slot(Index)) : nullptr;
}

// ---- TAddOnCommandInfo ----

TAddOnCommandInfo::TAddOnCommandInfo(int32_t aCmdID, std::u16string aCmdName,
                                     std::u16string aCmdDescription, uint16_t aHelpTopic,
                                     int32_t aBmpID, bool aBatch, bool aUpdate)
    : FCmdID(aCmdID), FBatch(aBatch), FUpdate(aUpdate), FBmpId(aBmpID),
      FCmdName(std::move(aCmdName)), FCmdDescription(std::move(aCmdDescription)),
      FHelpTopic(aHelpTopic) {}

TAddOnParamType* TAddOnCommandInfo::InParamType(int32_t Index) const {
  return FInParamTypes.ValidIndex(Index)
             ? TAddOnParamTypes::FromItem(FInParamTypes.ItemList()[Index])
             : nullptr;
}

// ---- TAddOnCommandInfoColl ----

void* TAddOnCommandInfoColl::IndexKey(int32_t CmdIndex) {
  // The index itself travels as the pointer value; nothing lies behind it, so a key must not be
  // dereferenced. Index 0 is an ordinary key although it converts to a null pointer.
  return reinterpret_cast<void*>(static_cast<intptr_t>(CmdIndex));
}

void* TAddOnCommandInfoColl::KeyOf(void* Item) const {
  return Item ? IndexKey(FromItem(Item)->FCmdIndex) : nullptr;
}

// Turns the keys back into signed numbers. Comparing them, instead of subtracting, avoids overflow
// at the ends of the range.
int32_t TAddOnCommandInfoColl::Compare(void* Key1, void* Key2) const {
  auto a = static_cast<int32_t>(reinterpret_cast<intptr_t>(Key1));
  auto b = static_cast<int32_t>(reinterpret_cast<intptr_t>(Key2));
  return a < b ? -1 : a > b ? 1 : 0;
}

// Index is a position in the sorted cache, not a command index: if command 1 is the sole record
// held, it is found at position 0.
TAddOnCommandInfo* TAddOnCommandInfoColl::InfoAt(int32_t Index) const {
  return ValidIndex(Index) ? FromItem(Slot(Index)) : nullptr;
}

// ---- TAddOnObject ----

TAddOnObject::TAddOnObject(std::u16string AnAddOnName, std::u16string AnAddOnDescription,
                           int32_t aCommandsCount)
    : FAddOnName(std::move(AnAddOnName)), FAddOnDescription(std::move(AnAddOnDescription)),
      FCommandsCount(aCommandsCount), fstart_ci(std::make_unique<TAddOnCommandInfoColl>()),
      fnormal_ci(std::make_unique<TAddOnCommandInfoColl>()),
      ffinish_ci(std::make_unique<TAddOnCommandInfoColl>()) {
  // Only the base's own operation: a descendant is not built yet.
  SetAppHelpFile(TAddOnObject::GetHelpFileName());
}

TAddOnObject::~TAddOnObject() {
  // Explicit resets fix the order as start, normal, finish; left to the language, the members
  // would go in reverse order of declaration.
  fstart_ci.reset();
  fnormal_ci.reset();
  ffinish_ci.reset();
}

std::u16string TAddOnObject::GetHelpFileName() const {
  std::u16string name = GetThisModuleFileName();
  size_t slash = name.find_last_of(u"\\/");
  if (slash != std::u16string::npos) name.erase(0, slash + 1);
  // The last dot counts, so "a.b.dll" gives "a.b.chm"; a name without a dot gets ".chm" appended.
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos) return name + u".chm";
  return name.substr(0, dot + 1) + u"chm";
}

// Abstract at run time only: the class can be instantiated, but asking it for a record raises
// EAbstract unless a descendant overrides this.
std::unique_ptr<TAddOnCommandInfo> TAddOnObject::GetCommandInfo(int32_t, TStartFinish) {
  RaiseAbstract(u"GetCommandInfo");
}

bool TAddOnObject::ProcessCommand(int32_t, plat::TWndHandle, TStartFinish StartFinish,
                                  TAddOnParams&, TAddOnParams&) {
  // Without an override the start stage succeeds, so it does not block a command, while the normal
  // and finish stages answer false.
  return StartFinish == TStartFinish::sfStart;
}

bool TAddOnObject::GetNextControlType(int32_t, std::u16string& ControlName, uint8_t& TypeInLib) {
  ControlName.clear();
  TypeInLib = 0;
  return false;
}

void TAddOnObject::EventNotify(int32_t, const plat::TGuid&, plat::IUnknownIntf*) {}

bool TAddOnObject::HandleControlMessage(const plat::TGuid&, plat::TWndHandle, uint32_t, int32_t,
                                        int32_t, int32_t&, plat::IUnknownIntf*) {
  return false;
}

int32_t TAddOnObject::AddonNotify(int32_t, plat::IUnknownIntf*) { return -1; }

TAddOnCommandInfoColl& TAddOnObject::Cache(TStartFinish StartFinish) {
  switch (StartFinish) {
  case TStartFinish::sfStart:
    return *fstart_ci;
  case TStartFinish::sfFinish:
    return *ffinish_ci;
  case TStartFinish::sfNormal:
    break;
  }
  // Placed after the switch so that sfNormal and a value outside the enumeration both end at a
  // valid cache.
  return *fnormal_ci;
}

bool TAddOnObject::GetCommandInfoInternal(int32_t CmdIndex, TStartFinish StartFinish,
                                          TAddOnCommandInfo*& AnAddOnCommand) {
  // Cleared first because true can come back without a record; callers must test the pointer as
  // well as the answer.
  AnAddOnCommand = nullptr;
  TAddOnCommandInfoColl& cache = Cache(StartFinish);
  int32_t at = 0;
  if (cache.Search(TAddOnCommandInfoColl::IndexKey(CmdIndex), at)) {
    AnAddOnCommand = cache.InfoAt(at);
    return true;
  }
  std::unique_ptr<TAddOnCommandInfo> info = GetCommandInfo(CmdIndex, StartFinish);
  // Absence is not cached, so the next request calls GetCommandInfo again. A missing start or
  // finish record is acceptable and gives true with a null pointer; a missing normal record is a
  // failure.
  if (!info) return StartFinish != TStartFinish::sfNormal;
  // Must be set before Insert, since KeyOf reads it to sort the record. Left at its default, the
  // record would be filed under index 0.
  info->FCmdIndex = CmdIndex;
  info->FStartFinish = StartFinish;
  AnAddOnCommand = info.get();
  cache.Insert(info.release());
  return true;
}

bool TAddOnObject::FindCommandInfoInternal(int32_t CmdID, TStartFinish StartFinish,
                                           TAddOnCommandInfo*& AnAddOnCommand) {
  AnAddOnCommand = nullptr;
  for (int32_t i = 0; i < FCommandsCount; ++i) {
    TAddOnCommandInfo* info = nullptr;
    // The null test is needed because the start and finish variants answer true without a record.
    // Indexes rise, so with IDs 10, 11, 11 a search for 11 stops at index 1.
    if (GetCommandInfoInternal(i, StartFinish, info) && info && info->FCmdID == CmdID) {
      AnAddOnCommand = info;
      return true;
    }
  }
  return StartFinish != TStartFinish::sfNormal;
}

