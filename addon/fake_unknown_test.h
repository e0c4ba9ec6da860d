// A COM object for tests: counts its references and supports IUnknown and one interface.
#pragma once
#include "platform/com.h"

class TFakeUnknown : public plat::IUnknownIntf {
public:
  explicit TFakeUnknown(plat::TGuid ASupported = plat::IidIUnknown) : Supported(ASupported) {}
  plat::THResult TBX_STDCALL QueryInterface(const plat::TGuid& Iid, void** Obj) override {
    if (Iid == plat::IidIUnknown || Iid == Supported) {
      AddRef();
      *Obj = this;
      return plat::HrOk;
    }
    *Obj = nullptr;
    return plat::HrNoInterface;
  }
  uint32_t TBX_STDCALL AddRef() override { return ++Refs; }
  uint32_t TBX_STDCALL Release() override { return --Refs; }
  plat::TGuid Supported;
  uint32_t Refs = 1;
};
