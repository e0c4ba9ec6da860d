// COM objects from in-process server libraries named by path ("DLL:" locations), without
// the server being registered.
#pragma once
#include <string_view>

#include "core/coll.h"
#include "platform/com.h"

// The libraries that produced objects, as items; freeing the list, or removing a library
// from it, releases the library.
class TCanFreeLibraryColl : public TColl {
  TBX_COLL_CLASS(TCanFreeLibraryColl)
public:
  TCanFreeLibraryColl() = default;
  ~TCanFreeLibraryColl() override { FreeAll(); }

  void InsertLib(plat::TModuleHandle Lib) { Insert(Lib); }
  // Releases every library whose DllCanUnloadNow exists and answers S_OK.
  void TryFreeLibraries();
  void FreeItem(void* Item) override;
};

// The list of loaded server libraries, created on first use.
TCanFreeLibraryColl& LoadedComLibraries();
// Releases every loaded server library (module unload).
void DoneDllComObj();

// True when Location is of the form "DLL:" and a path (the prefix in any letter case): the
// object of ClassID is then created from that library, or from this library's own
// factories, into Obj, which stays empty when that fails. A path without a folder is
// looked for in this module's folder. False for any other location: nothing is loaded.
bool CreateDllComObject(std::u16string_view Location, const plat::TGuid& ClassID,
                        plat::TComPtr<plat::IUnknownIntf>& Obj);

// The COM classes this library serves itself; CreateDllComObject asks them first.
void RegisterComClassFactory(const plat::TGuid& ClassID, plat::IClassFactoryIntf* Factory);
void UnregisterComClassFactory(const plat::TGuid& ClassID);
