// The test server: one class whose objects answer 42; it may unload when no object and
// no lock is left.
#include <atomic>

#include "core/testcom/tbxtestcom.h"

namespace {

std::atomic<int32_t> liveCount{0}; // objects and server locks

// Starts with no references, so its creator must call AddRef before any Release. It counts in
// liveCount from construction until its last Release.
class TValue final : public ITbxTestValue {
public:
  TValue() { ++liveCount; }
  plat::THResult TBX_STDCALL QueryInterface(const plat::TGuid& Iid, void** Obj) override {
    if (!Obj) return plat::HrPointer;
    if (Iid == plat::IidIUnknown || Iid == IidTbxTestValue) {
      *Obj = static_cast<ITbxTestValue*>(this);
      AddRef();
      return plat::HrOk;
    }
    *Obj = nullptr;
    return plat::HrNoInterface;
  }
  uint32_t TBX_STDCALL AddRef() override { return ++FRefs; }
  uint32_t TBX_STDCALL Release() override {
    uint32_t n = --FRefs;
    if (n == 0) {
      delete this;
      // The count drops only after the delete, so DllCanUnloadNow cannot answer yes while the
      // object is still being destroyed.
      --liveCount;
    }
    return n;
  }
  int32_t TBX_STDCALL Value() override { return 42; }

private:
  ~TValue() = default;
  std::atomic<uint32_t> FRefs{0};
};

// One static object serves every caller, so its reference counts are fixed numbers and
// QueryInterface adds none.
class TFactory final : public plat::IClassFactoryIntf {
public:
  plat::THResult TBX_STDCALL QueryInterface(const plat::TGuid& Iid, void** Obj) override {
    if (!Obj) return plat::HrPointer;
    if (Iid == plat::IidIUnknown || Iid == plat::IidIClassFactory) {
      *Obj = static_cast<plat::IClassFactoryIntf*>(this);
      return plat::HrOk;
    }
    *Obj = nullptr;
    return plat::HrNoInterface;
  }
  uint32_t TBX_STDCALL AddRef() override { return 2; } // lives as long as the library
  uint32_t TBX_STDCALL Release() override { return 1; }
  plat::THResult TBX_STDCALL CreateInstance(plat::IUnknownIntf* Outer, const plat::TGuid& Iid,
                                            void** Obj) override {
    if (!Obj) return plat::HrPointer;
    *Obj = nullptr;
    if (Outer) return plat::HrNoAggregation;
    TValue* v = new TValue;
    // This reference keeps v alive through QueryInterface. On success the count goes 1, 2, 1 and
    // the caller owns the one left; for an unknown Iid it goes 1, 0, so Release deletes v and Obj
    // stays null.
    v->AddRef();
    plat::THResult hr = v->QueryInterface(Iid, Obj);
    v->Release();
    return hr;
  }
  plat::THResult TBX_STDCALL LockServer(int32_t Lock) override {
    // Locks share the count with objects, so each nonzero call needs a later call with 0 to match
    // it.
    liveCount += Lock ? 1 : -1;
    return plat::HrOk;
  }
};

TFactory factory;

} // namespace

TBX_EXPORT plat::THResult TBX_STDCALL DllGetClassObject(const plat::TGuid& ClassID,
                                                        const plat::TGuid& Iid, void** Obj) {
  if (!Obj) return plat::HrPointer;
  *Obj = nullptr;
  if (!(ClassID == ClsidTbxTestValue)) return plat::HrClassNotAvailable;
  // Iid names an interface of the factory here; the value's own interface is asked of
  // CreateInstance.
  return factory.QueryInterface(Iid, Obj);
}

TBX_EXPORT plat::THResult TBX_STDCALL DllCanUnloadNow() {
  return liveCount == 0 ? plat::HrOk : plat::HrFalse;
}
