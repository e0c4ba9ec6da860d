#include "platform/testsupport/browserstandin.h"

#include <utility>

namespace plat::test {

namespace {

constexpr THResult NotImplemented = static_cast<THResult>(0x80004001u);

// The parameters are given as bare types because the method reads none of them; out parameters
// stay untouched, so a caller must look at the result before using them.
#define TBX_STANDIN_NOT_IMPL(Name, ...)                                                            \
  THResult TBX_STDCALL Name(__VA_ARGS__) override { return NotImplemented; }

// One browser window: it notes what is done with it and shows nothing.
class TBrowserWindow final : public IWebBrowserAppIntf {
public:
  TBrowserWindow(TBrowserStandInLog& ALog,
                 const std::function<void(const std::u16string&)>& OnNavigate)
      : FLog(ALog), FOnNavigate(OnNavigate) {}
  THResult TBX_STDCALL QueryInterface(const TGuid& Iid, void** Obj) override {
    if (Iid == IidIUnknown || Iid == IidWebBrowserApp) {
      *Obj = this;
      AddRef();
      return HrOk;
    }
    *Obj = nullptr;
    return HrNoInterface;
  }
  uint32_t TBX_STDCALL AddRef() override { return ++FRefs; }
  uint32_t TBX_STDCALL Release() override {
    if (--FRefs) return FRefs;
    // The count goes into the log before the delete, because FLog is a member and cannot be read
    // afterwards.
    ++FLog.Released;
    delete this;
    return 0;
  }
  TBX_STANDIN_NOT_IMPL(GetTypeInfoCount, uint32_t*)
  TBX_STANDIN_NOT_IMPL(GetTypeInfo, uint32_t, uint32_t, void**)
  TBX_STANDIN_NOT_IMPL(GetIDsOfNames, const TGuid&, char16_t**, uint32_t, uint32_t, int32_t*)
  TBX_STANDIN_NOT_IMPL(Invoke, int32_t, const TGuid&, uint32_t, uint16_t, void*, TVariantRec*,
                       void*, uint32_t*)
  TBX_STANDIN_NOT_IMPL(GoBack)
  TBX_STANDIN_NOT_IMPL(GoForward)
  TBX_STANDIN_NOT_IMPL(GoHome)
  TBX_STANDIN_NOT_IMPL(GoSearch)
  THResult TBX_STDCALL Navigate(char16_t* Url, TVariantRec* Flags, TVariantRec*, TVariantRec*,
                                TVariantRec*) override {
    FLog.Navigated.push_back(Url ? Url : u"");
    // One entry is added per navigation even without usable flags, so Flags[i] belongs to
    // Navigated[i]; -1 marks flags that are missing or not of type VtI4.
    FLog.Flags.push_back(Flags && Flags->VType == VtI4 ? Flags->VInt : -1);
    // Called last, so the callback already finds this navigation and its flags in the log.
    if (FOnNavigate) FOnNavigate(FLog.Navigated.back());
    return HrOk;
  }
  TBX_STANDIN_NOT_IMPL(Refresh)
  TBX_STANDIN_NOT_IMPL(Refresh2, TVariantRec*)
  TBX_STANDIN_NOT_IMPL(Stop)
  TBX_STANDIN_NOT_IMPL(get_Application, void**)
  TBX_STANDIN_NOT_IMPL(get_Parent, void**)
  TBX_STANDIN_NOT_IMPL(get_Container, void**)
  TBX_STANDIN_NOT_IMPL(get_Document, void**)
  TBX_STANDIN_NOT_IMPL(get_TopLevelContainer, int16_t*)
  TBX_STANDIN_NOT_IMPL(get_Type, char16_t**)
  TBX_STANDIN_NOT_IMPL(get_Left, int32_t*)
  TBX_STANDIN_NOT_IMPL(put_Left, int32_t)
  TBX_STANDIN_NOT_IMPL(get_Top, int32_t*)
  TBX_STANDIN_NOT_IMPL(put_Top, int32_t)
  TBX_STANDIN_NOT_IMPL(get_Width, int32_t*)
  TBX_STANDIN_NOT_IMPL(put_Width, int32_t)
  TBX_STANDIN_NOT_IMPL(get_Height, int32_t*)
  TBX_STANDIN_NOT_IMPL(put_Height, int32_t)
  TBX_STANDIN_NOT_IMPL(get_LocationName, char16_t**)
  TBX_STANDIN_NOT_IMPL(get_LocationURL, char16_t**)
  TBX_STANDIN_NOT_IMPL(get_Busy, int16_t*)
  TBX_STANDIN_NOT_IMPL(Quit)
  TBX_STANDIN_NOT_IMPL(ClientToWindow, int32_t*, int32_t*)
  TBX_STANDIN_NOT_IMPL(PutProperty, char16_t*, TVariantRec)
  TBX_STANDIN_NOT_IMPL(GetProperty, char16_t*, TVariantRec*)
  TBX_STANDIN_NOT_IMPL(get_Name, char16_t**)
  TBX_STANDIN_NOT_IMPL(get_HWND, intptr_t*)
  TBX_STANDIN_NOT_IMPL(get_FullName, char16_t**)
  TBX_STANDIN_NOT_IMPL(get_Path, char16_t**)
  TBX_STANDIN_NOT_IMPL(get_Visible, int16_t*)
  THResult TBX_STDCALL put_Visible(int16_t Value) override {
    FLog.Visible.push_back(Value);
    return HrOk;
  }

private:
  TBrowserStandInLog& FLog;
  std::function<void(const std::u16string&)> FOnNavigate;
  // Starts at zero: whoever creates the window must take the first reference.
  uint32_t FRefs = 0;
};

#undef TBX_STANDIN_NOT_IMPL

} // namespace

struct TBrowserStandIn::TFactory final : IClassFactoryIntf {
  explicit TFactory(std::function<void(const std::u16string&)> OnNavigate)
      : FOnNavigate(std::move(OnNavigate)) {}
  THResult TBX_STDCALL QueryInterface(const TGuid& Iid, void** Obj) override {
    if (Iid == IidIUnknown || Iid == IidIClassFactory) {
      *Obj = this;
      // No reference is counted here, since the factory's lifetime does not depend on its count.
      return HrOk;
    }
    *Obj = nullptr;
    return HrNoInterface;
  }
  // Owned by the stand-in, which outlives its registration.
  uint32_t TBX_STDCALL AddRef() override { return 2; }
  // A constant above zero: releases by COM or by clients never delete the factory.
  uint32_t TBX_STDCALL Release() override { return 1; }
  THResult TBX_STDCALL CreateInstance(IUnknownIntf* Outer, const TGuid& Iid,
                                      void** Obj) override {
    *Obj = nullptr;
    // Refused before anything is counted, so Created covers only windows that were really made.
    if (Outer) return HrNoAggregation;
    ++Log.Created;
    auto* window = new TBrowserWindow(Log, FOnNavigate);
    // This reference keeps the window alive during the query. On success the count goes 1, 2, 1
    // and the caller holds the last one; for an unknown interface it goes 1, 0, which deletes the
    // window and adds to both Created and Released.
    window->AddRef();
    const THResult hr = window->QueryInterface(Iid, Obj);
    window->Release();
    return hr;
  }
  THResult TBX_STDCALL LockServer(int32_t) override { return HrOk; }
  std::function<void(const std::u16string&)> FOnNavigate;
  TBrowserStandInLog Log;
};

TBrowserStandIn::TBrowserStandIn(std::function<void(const std::u16string&)> OnNavigate)
    : FFactory(new TFactory(std::move(OnNavigate))) {
  // A zero cookie marks a failed registration, and the destructor then has nothing to revoke.
  if (!ComRegisterClassObject(ClsidBrowserApp, FFactory, FCookie)) FCookie = 0;
}

const TBrowserStandInLog& TBrowserStandIn::Log() const { return FFactory->Log; }

TBrowserStandIn::~TBrowserStandIn() {
  // Revoking comes first, while the factory still exists, because COM holds a pointer to it until
  // then.
  if (FCookie) ComRevokeClassObject(FCookie);
  delete FFactory;
}

} // namespace plat::test
