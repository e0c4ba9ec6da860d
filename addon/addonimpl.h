// The add-on object framework: the add-on with its command caches, the command records, the
// declared parameter types of a command and the parameter values of one call.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "addon/addoncst.h"
#include "core/coll.h"
#include "gui/winobj/helpcalls.h"
#include "platform/com.h"
#include "platform/msgbox.h"

enum class TInOutParamTypes : uint8_t { iopt_IN = 0, iopt_OUT = 1 };
enum class TAddOnDataParamType : uint8_t { aopt_String = 0, aopt_Interface = 1 };

using TUnknownPtr = plat::TComPtr<plat::IUnknownIntf>;

class TAddOnParamType : public TBaseObject {
  TBX_CLASS_NAME(TAddOnParamType)
public:
  TAddOnParamType(std::u16string aDataType, int32_t aVersion)
      : FDataType(std::move(aDataType)), FVersion(aVersion) {}
  const std::u16string& DataType() const { return FDataType; }
  int32_t Version() const { return FVersion; }
  // The type text, with ":" and the version when the version is above 0.
  std::u16string GetAsStr() const;

private:
  std::u16string FDataType;
  int32_t FVersion;
};

// The declared types of one direction. Each adder answers false, adding nothing, when the
// type is not allowed in this direction or the name lacks its prefix.
class TAddOnParamTypes : public TCollOf<TAddOnParamType> {
  TBX_COLL_CLASS(TAddOnParamTypes)
public:
  explicit TAddOnParamTypes(TInOutParamTypes aInOut) : TCollOf(10, 10), FInOut(aInOut) {}
  TInOutParamTypes InOut() const { return FInOut; }

  bool AddCustomType(const std::u16string& TypeStr);
  bool AddParamType_MolFile();
  bool AddParamType_MolFileMem();
  bool AddParamType_RxnFile();
  bool AddParamType_RxnFileMem();
  bool AddParamType_PlainText();
  bool AddParamType_RTFText();
  bool AddParamType_UserData();
  bool AddParamType_Variables();
  bool AddParamType_DataName(const std::u16string& DataName);
  bool AddParamType_Variable(const std::u16string& VarName);
  bool AddParamType_RecordID();
  bool AddParamType_DBDataNames();
  bool AddParamType_DBName();
  bool AddParamType_RecordCount();
  bool AddParamType_RecordTables();
  bool AddParamType_Command(const std::u16string& Name);
  bool AddParamType_Interface(const std::u16string& Name, int32_t Version);
  bool AddParamType_CommonInterface(int32_t Version);
  bool AddParamType_RecordInterface(int32_t Version);
  bool AddParamType_DatabaseInterface(int32_t Version);
  bool AddParamType_GraphInterface(int32_t Version);
  bool AddParamType_DBDataInterface(int32_t Version);
  bool AddParamType_DBDataNamesInterface(int32_t Version);
  bool AddParamType_DBTableInterface(int32_t Version);

  // The types joined by ";", for the host.
  std::u16string GetParamTypesStr() const;

private:
  bool Add(std::u16string Text, int32_t Version, bool Allowed);
  TInOutParamTypes FInOut;
};

class TAddOnParam : public TBaseObject {
  TBX_CLASS_NAME(TAddOnParam)
public:
  const std::u16string& AsString() const { return FStrData; }
  void SetAsString(std::u16string Value);
  const TUnknownPtr& AsInterface() const { return FIntf; }
  // Takes a reference of its own.
  void SetAsInterface(plat::IUnknownIntf* Value);
  // The text as a 32-bit number (decimal, or hexadecimal after "$"); 0 when it is none.
  int32_t AsInteger() const;
  TAddOnDataParamType DataType() const { return FDataType; }

  // The stored interface asked for one of the host's interfaces; none on any failure.
  TUnknownPtr AsCommonInterface() const;
  TUnknownPtr AsDatabaseInterface() const;
  TUnknownPtr AsDataNamesInterface() const;
  TUnknownPtr AsDBDataInterface() const;
  TUnknownPtr AsGraphInterface() const;
  TUnknownPtr AsDBRecordInterface() const;
  TUnknownPtr AsIUnknown() const;

private:
  TUnknownPtr QueryAs(const plat::TGuid& Iid) const;
  std::u16string FStrData;
  TUnknownPtr FIntf;
  TAddOnDataParamType FDataType = TAddOnDataParamType::aopt_String;
};

class TAddOnParams : public TCollOf<TAddOnParam> {
  TBX_COLL_CLASS(TAddOnParams)
public:
  explicit TAddOnParams(TInOutParamTypes aInOut) : TCollOf(10, 10), FInOut(aInOut) {}
  TInOutParamTypes InOut() const { return FInOut; }
  void AddParam(std::u16string StrParam);
  void AddParam(plat::IUnknownIntf* Intf);
  // None outside 0 .. Count - 1.
  TAddOnParam* ParamAt(int32_t Index) const;

private:
  TInOutParamTypes FInOut;
};

class TAddOnCommandInfo : public TBaseObject {
  TBX_CLASS_NAME(TAddOnCommandInfo)
public:
  TAddOnCommandInfo(int32_t aCmdID, std::u16string aCmdName, std::u16string aCmdDescription,
                    uint16_t aHelpTopic, int32_t aBmpID, bool aBatch, bool aUpdate);

  int32_t FCmdID;
  int32_t FCmdIndex = 0; // where the record was asked for: the key of the caches
  bool FBatch;
  bool FUpdate;
  int32_t FBmpId;
  std::u16string FCmdName;
  std::u16string FCmdDescription;
  TStartFinish FStartFinish = TStartFinish::sfNormal;
  TAddOnParamTypes FInParamTypes{TInOutParamTypes::iopt_IN};
  TAddOnParamTypes FOutParamTypes{TInOutParamTypes::iopt_OUT};
  uint16_t FHelpTopic;
  std::u16string FHelpFileName;
  TObligatoryCommandFlag FObligatory = TObligatoryCommandFlag::ocf_AddonInvalid;
  bool FAlwaysEnabled = false;

  int32_t InParamTypesCount() const { return FInParamTypes.Count(); }
  int32_t OutParamTypesCount() const { return FOutParamTypes.Count(); }
  // The in-parameter type at a position; none outside the list.
  TAddOnParamType* InParamType(int32_t Index) const;
};

// Command records of one variant, ordered by the index they were asked for.
class TAddOnCommandInfoColl : public TCollOf<TAddOnCommandInfo, TSortedColl> {
  TBX_COLL_CLASS(TAddOnCommandInfoColl)
public:
  TAddOnCommandInfoColl() : TCollOf(10, 10) {}
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  static void* IndexKey(int32_t CmdIndex);
  // None outside 0 .. Count - 1.
  TAddOnCommandInfo* InfoAt(int32_t Index) const;
};

class TAddOnObject : public TBaseObject {
  TBX_CLASS_NAME(TAddOnObject)
public:
  TAddOnObject(std::u16string AnAddOnName, std::u16string AnAddOnDescription,
               int32_t aCommandsCount);
  ~TAddOnObject() override;

  const std::u16string& LastError() const { return FLastError; }
  void SetLastError(std::u16string Value) { FLastError = std::move(Value); }
  const std::u16string& AddOnName() const { return FAddOnName; }
  const std::u16string& AddOnDescription() const { return FAddOnDescription; }
  int32_t CommandsCount() const { return FCommandsCount; }

  virtual std::u16string GetLastError() const { return FLastError; }
  // This module's file name without its folder, with the extension "chm".
  virtual std::u16string GetHelpFileName() const;
  // A new record for the index and variant, which the caller owns; none when there is none.
  virtual std::unique_ptr<TAddOnCommandInfo> GetCommandInfo(int32_t CmdIndex,
                                                            TStartFinish StartFinish);
  virtual bool ProcessCommand(int32_t CmdID, plat::TWndHandle ParentWnd, TStartFinish StartFinish,
                              TAddOnParams& InParams, TAddOnParams& OutParams);
  virtual bool GetNextControlType(int32_t Iterator, std::u16string& ControlName,
                                  uint8_t& TypeInLib);
  virtual void EventNotify(int32_t EventID, const plat::TGuid& ID,
                           plat::IUnknownIntf* AddOnInterface);
  virtual bool HandleControlMessage(const plat::TGuid& ID, plat::TWndHandle Wnd, uint32_t Msg,
                                    int32_t WParam, int32_t LParam, int32_t& Res,
                                    plat::IUnknownIntf* AddOnInterface);
  virtual int32_t AddonNotify(int32_t EventID, plat::IUnknownIntf* AddOnInterface);

  // The record of an index and variant, built on first demand and kept in the variant's
  // cache; the batch variants answer true also without a record of their own.
  bool GetCommandInfoInternal(int32_t CmdIndex, TStartFinish StartFinish,
                              TAddOnCommandInfo*& AnAddOnCommand);
  // The record of the lowest index that carries the command ID.
  bool FindCommandInfoInternal(int32_t CmdID, TStartFinish StartFinish,
                               TAddOnCommandInfo*& AnAddOnCommand);

  TAddOnCommandInfoColl& Cache(TStartFinish StartFinish);

private:
  std::u16string FLastError;
  std::u16string FAddOnName;
  std::u16string FAddOnDescription;
  int32_t FCommandsCount;
  std::unique_ptr<TAddOnCommandInfoColl> fstart_ci, fnormal_ci, ffinish_ci;
};

