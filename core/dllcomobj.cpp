/*
 * Creates COM objects from server libraries and keeps those libraries loaded while their objects
 * may be in use. CreateDllComObject checks the prefix, tries the own factories, and only then
 * loads a library and asks it for a class factory. The list of loaded libraries and the map of own
 * factories are shared state, which DoneDllComObj empties.
 */
#include "core/dllcomobj.h"

#include <map>
#include <memory>

#include "core/zyxwinutils.h"

namespace {

std::unique_ptr<TCanFreeLibraryColl> loadedLibs;
std::map<plat::TGuid, plat::TComPtr<plat::IClassFactoryIntf>> ownFactories;

bool CanUnloadNow(plat::TModuleHandle Lib) {
  auto fn = reinterpret_cast<plat::TDllCanUnloadNow>(plat::ModuleSymbol(Lib, "DllCanUnloadNow"));
  // Without the export the answer is false, so the library stays until the list is freed.
  return fn && fn() == plat::HrOk;
}

bool HasFolder(std::u16string_view Path) { return Path.find_first_of(u"\\/:") != Path.npos; }

bool CreateFrom(plat::IClassFactoryIntf* Factory, plat::TComPtr<plat::IUnknownIntf>& Obj) {
  if (Factory->CreateInstance(nullptr, plat::IidIUnknown, Obj.Receive()) != plat::HrOk) Obj.Reset();
  return static_cast<bool>(Obj);
}

} // namespace

void TCanFreeLibraryColl::FreeItem(void* Item) { plat::ComFreeLibrary(Item); }

void TCanFreeLibraryColl::TryFreeLibraries() {
  // Counts down because AtFree takes item i out, which would shift the items after it.
  for (int32_t i = Count(); i-- > 0;)
    if (CanUnloadNow(At(i))) AtFree(i);
}

TCanFreeLibraryColl& LoadedComLibraries() {
  if (!loadedLibs) loadedLibs = std::make_unique<TCanFreeLibraryColl>();
  return *loadedLibs;
}

void DoneDllComObj() {
  loadedLibs.reset();
  ownFactories.clear();
}

void RegisterComClassFactory(const plat::TGuid& ClassID, plat::IClassFactoryIntf* Factory) {
  if (!Factory) return UnregisterComClassFactory(ClassID);
  // Taken before the assignment drops the old entry, so registering the same factory again cannot
  // release it in between.
  Factory->AddRef();
  ownFactories[ClassID] = plat::TComPtr<plat::IClassFactoryIntf>::Attach(Factory);
}

void UnregisterComClassFactory(const plat::TGuid& ClassID) { ownFactories.erase(ClassID); }

bool CreateDllComObject(std::u16string_view Location, const plat::TGuid& ClassID,
                        plat::TComPtr<plat::IUnknownIntf>& Obj) {
  if (Location.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    char16_t c = Location[i];
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    if (c != u"DLL:"[i]) return false;
  }
  Obj.Reset();
  std::u16string path(Location.substr(4));

  if (auto own = ownFactories.find(ClassID); own != ownFactories.end()) {
    // The result is not looked at: when the own factory fails, Obj stays empty and the library is
    // not tried.
    CreateFrom(own->second.Get(), Obj);
    return true;
  }
  if (!HasFolder(path)) path = GetThisModuleDir() + path;

  plat::TModuleHandle lib = plat::ComLoadLibrary(path);
  if (!lib) return true;
  auto getClassObject =
      reinterpret_cast<plat::TDllGetClassObject>(plat::ModuleSymbol(lib, "DllGetClassObject"));
  plat::TComPtr<plat::IClassFactoryIntf> factory;
  if (getClassObject &&
      getClassObject(ClassID, plat::IidIClassFactory, factory.Receive()) == plat::HrOk && factory)
    CreateFrom(factory.Get(), Obj);
  factory.Reset(); // before the library may go
  // Two objects from one library make two entries, each matching one load.
  if (Obj)
    LoadedComLibraries().InsertLib(lib);
  else
    plat::ComFreeLibrary(lib);
  return true;
}
