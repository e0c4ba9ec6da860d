// COM in-process servers: the layout of IUnknown and IClassFactory (so code outside the
// platform layer can use them without the system headers), a reference holder, and the
// loading and release of server libraries. In the native build the same entry points are
// loaded from shared objects.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "platform/export.h"
#include "platform/module.h"

namespace plat {

struct TGuid {
  uint32_t D1 = 0;
  uint16_t D2 = 0, D3 = 0;
  uint8_t D4[8] = {};
  friend bool operator==(const TGuid&, const TGuid&) = default;
  friend bool operator<(const TGuid& A, const TGuid& B) {
    const uint8_t *a = reinterpret_cast<const uint8_t*>(&A),
                  *b = reinterpret_cast<const uint8_t*>(&B);
    for (size_t i = 0; i < sizeof(TGuid); ++i)
      if (a[i] != b[i]) return a[i] < b[i];
    return false;
  }
};
static_assert(sizeof(TGuid) == 16);

using THResult = int32_t;
inline constexpr THResult HrOk = 0;
inline constexpr THResult HrFalse = 1;
inline constexpr THResult HrNoInterface = static_cast<THResult>(0x80004002u);
inline constexpr THResult HrPointer = static_cast<THResult>(0x80004003u);
inline constexpr THResult HrOutOfMemory = static_cast<THResult>(0x8007000Eu);
inline constexpr THResult HrNoAggregation = static_cast<THResult>(0x80040110u);
inline constexpr THResult HrClassNotAvailable = static_cast<THResult>(0x80040111u);

inline constexpr TGuid IidIUnknown = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TGuid IidIClassFactory = {0x00000001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknownIntf {
  virtual THResult TBX_STDCALL QueryInterface(const TGuid& Iid, void** Obj) = 0;
  virtual uint32_t TBX_STDCALL AddRef() = 0;
  virtual uint32_t TBX_STDCALL Release() = 0;

protected:
  ~IUnknownIntf() = default; // released, never deleted through the interface
};

struct IClassFactoryIntf : IUnknownIntf {
  virtual THResult TBX_STDCALL CreateInstance(IUnknownIntf* Outer, const TGuid& Iid,
                                              void** Obj) = 0;
  virtual THResult TBX_STDCALL LockServer(int32_t Lock) = 0;

protected:
  ~IClassFactoryIntf() = default;
};

// The exported functions of an in-process server.
using TDllGetClassObject = THResult(TBX_STDCALL*)(const TGuid& ClassID, const TGuid& Iid,
                                                  void** Obj);
using TDllCanUnloadNow = THResult(TBX_STDCALL*)();

// Holds one reference of an interface.
template <class T>
class TComPtr {
public:
  TComPtr() = default;
  TComPtr(const TComPtr& O) : FPtr(O.FPtr) {
    if (FPtr) FPtr->AddRef();
  }
  TComPtr(TComPtr&& O) noexcept : FPtr(std::exchange(O.FPtr, nullptr)) {}
  TComPtr& operator=(TComPtr O) noexcept {
    std::swap(FPtr, O.FPtr);
    return *this;
  }
  ~TComPtr() { Reset(); }

  // Takes over a reference the caller already holds.
  static TComPtr Attach(T* P) {
    TComPtr r;
    r.FPtr = P;
    return r;
  }
  void Reset() {
    if (FPtr) std::exchange(FPtr, nullptr)->Release();
  }
  // Releases what is held and hands out the slot for a function that fills it.
  void** Receive() {
    Reset();
    return reinterpret_cast<void**>(&FPtr);
  }
  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

  template <class U>
  TComPtr<U> Query(const TGuid& Iid) const {
    TComPtr<U> r;
    if (FPtr && FPtr->QueryInterface(Iid, r.Receive()) != HrOk) r.Reset();
    return r;
  }

private:
  T* FPtr = nullptr;
};

// COM on the calling thread. Flags -1 take ComInitFlags; with those also -1 the thread is
// initialised by CoInitialize, else by CoInitializeEx with the flags. The answer is the
// system's: HrOk, HrFalse when COM was already initialised on the thread in the same mode,
// a failure otherwise; each success is balanced by one ComUninitialize. The native
// stand-in counts the calls per thread.
THResult ComInitialize(int32_t Flags);
void ComUninitialize();
// The program's choice of COM initialisation flags; -1 unless it set them.
extern int32_t ComInitFlags;
constexpr bool ComSucceeded(THResult R) { return R >= 0; }

// Loads a server library without showing the system's error box for a missing file.
TModuleHandle ComLoadLibrary(const std::u16string& Path);
void ComFreeLibrary(TModuleHandle Module);

} // namespace plat
