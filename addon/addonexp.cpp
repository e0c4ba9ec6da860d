/*
 * Answers the host's flat calls by passing them to the global AddOnObject and converting texts,
 * records and parameter arrays between the host's form and the library's. The exports do their
 * work inside Guarded, so a failure comes back as a plain result value. The normal, start and
 * finish executions share ExecuteAddOnCommand, which looks the command up, reads the host's array
 * by the record's types, runs it and turns OutParamsColl into an array that handedOut owns until
 * aoDestroyOutParams. InitAddOnExp must run before an execution can succeed, and DoneAddOnExp
 * drops both stores. These globals are used without a lock.
 */
#include "addon/addonexp.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "addon/swiaddon.h"
#include "addon/varneskobj.h"
#include "core/strbuf.h"
#include "platform/codepage.h"

std::unique_ptr<TAddOnParams> OutParamsColl;

namespace {

// The record may be shorter than the structure: fields are reached by offset only.
template <class T>
void PutField(TAddOnCommandInfoRec* Info, size_t Offset, T Value) {
  // The packed record puts fields at odd offsets, InParamTypes at 21 in the 32-bit layout, so the
  // bytes are copied instead of written through a typed pointer.
  std::memcpy(reinterpret_cast<char*>(Info) + Offset, &Value, sizeof Value);
}
template <class T>
T GetField(const TAddOnCommandInfoRec* Info, size_t Offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(Info) + Offset, sizeof v);
  return v;
}
// The field's declared type sets the width written. A plain 1 or 0 for Batch goes out as one byte;
// deduced as int it would also overwrite three bytes of the next field.
#define REC_PUT(Info, Field, Value)                                                                \
  PutField<decltype(TAddOnCommandInfoRec::Field)>(Info, offsetof(TAddOnCommandInfoRec, Field),     \
                                                  Value)
#define REC_GET(Info, Field)                                                                       \
  GetField<decltype(TAddOnCommandInfoRec::Field)>(Info, offsetof(TAddOnCommandInfoRec, Field))

// Copies a text into the host buffer whose pointer and size fields the record holds.
#define REC_COPY(Info, Buf, Text) StrToAnsiBuf(REC_GET(Info, Buf), Text, REC_GET(Info, Buf##Size))

// An out-parameter array with the texts it points to, kept until the host hands it back.
struct TOutArray {
  // The address of this buffer is what the host holds and the key in handedOut, so the vector must
  // not grow once it is handed out.
  std::vector<void*> Ptrs;
  std::vector<std::unique_ptr<char[]>> Texts;
};
// At namespace scope, not made on first use: the shut-down empties it, and a static made
// after the start-up would be destroyed before the shut-down (platform/modulelife.h).
std::map<void**, std::unique_ptr<TOutArray>> handedOut;

// The higher base is tested first because a finish index also passes the start test: 2003 gives
// index 3 as sfFinish, 1001 gives 1 as sfStart. Anything below 1000, negatives included, passes
// through as sfNormal.
void SplitCmdIndex(int32_t CmdIndex, int32_t& Index, TStartFinish& Variant) {
  if (CmdIndex >= FinishCmdIndexBase) {
    Index = CmdIndex - FinishCmdIndexBase;
    Variant = TStartFinish::sfFinish;
  } else if (CmdIndex >= StartCmdIndexBase) {
    Index = CmdIndex - StartCmdIndexBase;
    Variant = TStartFinish::sfStart;
  } else {
    Index = CmdIndex;
    Variant = TStartFinish::sfNormal;
  }
}

// The host's array carries no length. The record's type count decides how many entries are read,
// so the host must supply at least that many.
void MarshalInParams(const TAddOnCommandInfo* Info, void** InParams, TAddOnParams& Params) {
  if (!InParams || !Info) return;
  for (int32_t i = 0; i < Info->InParamTypesCount(); ++i) {
    if (IsInterfaceParamType(Info->InParamType(i)->DataType()))
      Params.AddParam(static_cast<plat::IUnknownIntf*>(InParams[i]));
    else
      Params.AddParam(plat::AnsiToWide(InParams[i] ? static_cast<const char*>(InParams[i]) : ""));
  }
}

void** MarshalOutParams(const TAddOnParams& Params) {
  auto arr = std::make_unique<TOutArray>();
  for (int32_t i = 0; i < Params.Count(); ++i) {
    TAddOnParam* p = Params.ParamAt(i);
    if (p->DataType() == TAddOnDataParamType::aopt_Interface) {
      // The bare pointer is stored without a reference for the host. The collection's own
      // reference lasts only until the next execution empties it.
      arr->Ptrs.push_back(p->AsInterface().Get());
    } else {
      std::string ansi = plat::WideToAnsi(p->AsString());
      auto text = std::make_unique<char[]>(ansi.size() + 1);
      std::memcpy(text.get(), ansi.c_str(), ansi.size() + 1);
      arr->Ptrs.push_back(text.get());
      // Moving the owner leaves the characters where they are, so the pointer already in Ptrs
      // stays valid even when Texts grows.
      arr->Texts.push_back(std::move(text));
    }
  }
  // Taken only after the last push, since growth may move the buffer; moving arr into the map does
  // not. An empty vector may give null here, which is why the caller asks for a Count above 0.
  void** key = arr->Ptrs.data();
  handedOut[key] = std::move(arr);
  return key;
}

// The message of a failed start-up; empty when the library started.
std::u16string& StartupError() {
  // Only the exports and a failed start-up read it; the shut-down never reaches it.
  static std::u16string e;
  return e;
}

// No exception may reach the host: its message becomes the add-on's last error. After a
// failed start-up every export answers Failed.
template <class R, class F>
R Guarded(R Failed, F&& Body) {
  if (!StartupError().empty()) return Failed;
  try {
    return Body();
  } catch (const std::exception& e) {
    if (AddOnObject) AddOnObject->SetLastError(ExceptionMessage(e));
  } catch (...) {
    if (AddOnObject) AddOnObject->SetLastError(u"Unknown error");
  }
  return Failed;
}

} // namespace

void SetStartupFailure(std::u16string_view Message) {
  // An empty string means that the library started, so a failure without a message needs some text
  // to count as one.
  StartupError() = Message.empty() ? std::u16string(u"Unknown error") : std::u16string(Message);
}

void ClearStartupFailure() { StartupError().clear(); }

void InitAddOnExp() {
  if (!OutParamsColl) OutParamsColl = std::make_unique<TAddOnParams>(TInOutParamTypes::iopt_OUT);
}

void DoneAddOnExp() {
  OutParamsColl.reset();
  // Arrays the host still holds become invalid here.
  handedOut.clear();
}

bool ExecuteAddOnCommand(int32_t CmdID, plat::TWndHandle ParentWnd, TStartFinish StartFinish,
                         void** InParams, void*** OutParams) {
  if (!AddOnObject || !OutParamsColl) return false;
  TAddOnCommandInfo* info = nullptr;
  // An unknown command leaves before the host's variable and the last error are touched. Past this
  // point info may still be null, which gives the command no in-parameters.
  if (!AddOnObject->FindCommandInfoInternal(CmdID, StartFinish, info)) return false;
  TAddOnParams in(TInOutParamTypes::iopt_IN);
  // Cleared before the command runs, so a failure or an exception leaves the host with null and
  // not a stale array.
  if (OutParams) *OutParams = nullptr;
  MarshalInParams(info, InParams, in);
  // Empties the results of the previous execution. Texts handed out earlier are separate copies in
  // handedOut and stay readable.
  OutParamsColl->FreeAll();
  AddOnObject->SetLastError({});
  bool ok = AddOnObject->ProcessCommand(CmdID, ParentWnd, StartFinish, in, *OutParamsColl);
  if (ok && OutParamsColl->Count() > 0 && OutParams) *OutParams = MarshalOutParams(*OutParamsColl);
  return ok;
}

TBX_EXPORT void TBX_STDCALL aoGetNameAndDescription(char* Name, int32_t NameSize, char* Description,
                                                    int32_t DescriptionSize) {
  Guarded(0, [&] {
    if (AddOnObject) {
      StrToAnsiBuf(Name, AddOnObject->AddOnName(), NameSize);
      StrToAnsiBuf(Description, AddOnObject->AddOnDescription(), DescriptionSize);
    }
    return 0;
  });
}

TBX_EXPORT void TBX_STDCALL aoGetLastError(char* Buffer, int32_t Size) {
  // Answered outside Guarded, which returns at once after a failed start-up and would hide the
  // very message the host asks for.
  if (!StartupError().empty()) {
    StrToAnsiBuf(Buffer, StartupError(), Size);
    return;
  }
  Guarded(0, [&] {
    if (AddOnObject) StrToAnsiBuf(Buffer, AddOnObject->GetLastError(), Size);
    return 0;
  });
}

TBX_EXPORT int32_t TBX_STDCALL aoGetCommandsCount() {
  return Guarded(0, [] { return AddOnObject ? AddOnObject->CommandsCount() : 0; });
}

TBX_EXPORT bool TBX_STDCALL aoGetCommandInfo(int32_t CmdIndex, TAddOnCommandInfoRec* Info) {
  return Guarded(false, [&] {
    // The fixed fields need a record of their length.
    if (!Info || !AddOnObject || GetField<int32_t>(Info, 0) < RecMinSize) return false;
    int32_t index = 0;
    TStartFinish variant = TStartFinish::sfNormal;
    SplitCmdIndex(CmdIndex, index, variant);
    TAddOnCommandInfo* rec = nullptr;
    if (!AddOnObject->GetCommandInfoInternal(index, variant, rec)) return false;
    // A variant can be valid without a record of its own. Only the two type lists are emptied, and
    // the other fields stay as the host set them.
    if (!rec) {
      REC_COPY(Info, InParamTypes, u"");
      REC_COPY(Info, OutParamTypes, u"");
      return true;
    }
    const int32_t size = REC_GET(Info, Size);
    REC_PUT(Info, Batch, rec->FBatch ? 1 : 0);
    REC_PUT(Info, Update, rec->FUpdate ? 1 : 0);
    REC_PUT(Info, CmdID, rec->FCmdID);
    REC_PUT(Info, BmpID, rec->FBmpId);
    // The buffer sizes are the host's input and are not changed. A 28-character name needs a size
    // of 29; with 28 it is cut to 27 characters and the terminator.
    REC_COPY(Info, CmdName, rec->FCmdName);
    REC_COPY(Info, InParamTypes, rec->FInParamTypes.GetParamTypesStr());
    REC_COPY(Info, OutParamTypes, rec->FOutParamTypes.GetParamTypesStr());
    REC_COPY(Info, Description, rec->FCmdDescription);
    // Each later field is written only if the record reaches its end. In the 32-bit layout a size
    // of 57 gets everything up to Obligatory but not AlwaysEnabled, which needs 58.
    if (size >= RecHelpTopicSize) REC_PUT(Info, HelpTopic, rec->FHelpTopic);
    if (size >= RecHelpFileSize) REC_COPY(Info, HelpFileName, rec->FHelpFileName);
    if (size >= RecObligatorySize)
      REC_PUT(Info, Obligatory, static_cast<uint8_t>(rec->FObligatory));
    if (size >= RecAlwaysEnabledSize) REC_PUT(Info, AlwaysEnabled, rec->FAlwaysEnabled ? 1 : 0);
    return true;
  });
}

TBX_EXPORT bool TBX_STDCALL aoExecuteCommand(int32_t CmdID, plat::TWndHandle ParentWnd,
                                             void** InParams, void*** OutParams) {
  return Guarded(false, [&] {
    return ExecuteAddOnCommand(CmdID, ParentWnd, TStartFinish::sfNormal, InParams, OutParams);
  });
}

TBX_EXPORT bool TBX_STDCALL aoStartBatchCommand(int32_t CmdID, plat::TWndHandle ParentWnd,
                                                void** InParams, void*** OutParams) {
  return Guarded(false, [&] {
    // CmdID is the plain command ID here. The variant travels separately, without the 1000 or 2000
    // that record requests add to an index.
    return ExecuteAddOnCommand(CmdID, ParentWnd, TStartFinish::sfStart, InParams, OutParams);
  });
}

TBX_EXPORT bool TBX_STDCALL aoFinishBatchCommand(int32_t CmdID, plat::TWndHandle ParentWnd,
                                                 void** InParams, void*** OutParams) {
  return Guarded(false, [&] {
    return ExecuteAddOnCommand(CmdID, ParentWnd, TStartFinish::sfFinish, InParams, OutParams);
  });
}

// The pointer is only looked up as a key and not read through. Erasing the entry frees the array
// and its texts but releases no interface.
TBX_EXPORT void TBX_STDCALL aoDestroyOutParams(int32_t, bool, void** OutParams) {
  Guarded(0, [&] {
    // Only arrays handed out here; any other pointer is left alone.
    if (OutParams) handedOut.erase(OutParams);
    return 0;
  });
}
