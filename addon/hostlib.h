// The add-on library as the host sees it: loaded at run time, its functions found by name,
// texts in ANSI buffers and the command record by its byte layout.
#pragma once
#include <cstdint>
#include <string>

#include "addon/addonexp.h"
#include "platform/module.h"

// Binds one add-on module to typed function pointers for as long as the object lives. The
// constructor opens the module and looks up each export, and the destructor closes it, so no
// pointer taken from here may be called afterwards. Callers check Ready() first, since a failed
// load or a missing export leaves null pointers that nothing here guards.
class TAddOnLibrary {
public:
  using TGetNameAndDescription = void(TBX_STDCALL*)(char*, int32_t, char*, int32_t);
  using TGetLastError = void(TBX_STDCALL*)(char*, int32_t);
  using TGetCommandsCount = int32_t(TBX_STDCALL*)();
  using TGetCommandInfo = bool(TBX_STDCALL*)(int32_t, TAddOnCommandInfoRec*);
  using TExecute = bool(TBX_STDCALL*)(int32_t, plat::TWndHandle, void**, void***);
  using TDestroyOutParams = void(TBX_STDCALL*)(int32_t, bool, void**);

  explicit TAddOnLibrary(const std::u16string& Path) : FModule(plat::OpenModule(Path)) {
    // FAllFound is still true on this path, which is why Ready() tests the handle as well.
    if (!FModule) return;
    Find(GetNameAndDescription, "aoGetNameAndDescription");
    Find(GetLastError, "aoGetLastError");
    Find(GetCommandsCount, "aoGetCommandsCount");
    Find(GetCommandInfo, "aoGetCommandInfo");
    Find(ExecuteCommand, "aoExecuteCommand");
    Find(StartBatchCommand, "aoStartBatchCommand");
    Find(FinishBatchCommand, "aoFinishBatchCommand");
    Find(DestroyOutParams, "aoDestroyOutParams");
  }
  ~TAddOnLibrary() {
    if (FModule) plat::CloseModule(FModule);
  }
  // A copy would close the same handle a second time.
  TAddOnLibrary(const TAddOnLibrary&) = delete;
  TAddOnLibrary& operator=(const TAddOnLibrary&) = delete;

  // Loaded, with every function found.
  bool Ready() const { return FModule && FAllFound; }

  std::string LastErrorText() const {
    // Zeroed, so the result is empty if the library writes nothing.
    char buf[1024] = {};
    GetLastError(buf, sizeof buf);
    return buf;
  }

  TGetNameAndDescription GetNameAndDescription = nullptr;
  TGetLastError GetLastError = nullptr;
  TGetCommandsCount GetCommandsCount = nullptr;
  TGetCommandInfo GetCommandInfo = nullptr;
  TExecute ExecuteCommand = nullptr;
  TExecute StartBatchCommand = nullptr;
  TExecute FinishBatchCommand = nullptr;
  TDestroyOutParams DestroyOutParams = nullptr;

private:
  template <class F>
  void Find(F& Fn, const char* Name) {
    // The cast checks nothing: F must match the export's parameters and calling convention.
    Fn = reinterpret_cast<F>(plat::ModuleSymbol(FModule, Name));
    // One missing name is enough to clear the flag, and later finds never set it again.
    if (!Fn) FAllFound = false;
  }
  plat::TModuleHandle FModule;
  bool FAllFound = true;
};
