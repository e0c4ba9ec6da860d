// The root object with free-notification, the exception family, rounding and comparison
// helpers, small memory and text utilities, and the silence filter of the exception display.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/exception.h"
#include "platform/object.h"

class TBaseObject;
class TBaseStream;
class TNotifiableObject;

// A method of an object taking a component and an operation: code plus the object it
// belongs to; two methods are the same when both match.
struct TNotifyMethod {
  using TCode = void (*)(void* Self, TComponent* AComponent, TOperation Operation);
  TCode Code = nullptr;
  void* Data = nullptr;

  bool Assigned() const { return Code != nullptr; }
  void operator()(TComponent* AComponent, TOperation Operation) const {
    Code(Data, AComponent, Operation);
  }
  friend bool operator==(const TNotifyMethod& A, const TNotifyMethod& B) {
    return A.Code == B.Code && A.Data == B.Data;
  }

  // TNotifyMethod::Of<&TMyClass::OnNotify>(obj)
  template <auto Method, class C>
  static TNotifyMethod Of(C* Obj) {
    return TNotifyMethod{
        [](void* self, TComponent* c, TOperation op) { (static_cast<C*>(self)->*Method)(c, op); },
        Obj};
  }
};

// The proxy component through which a TBaseObject takes part in free-notification.
class TNotifiableObject : public TComponent {
  TBX_CLASS_NAME(TNotifiableObject)
public:
  explicit TNotifiableObject(TBaseObject* ATarget) : FTarget(ATarget) {}
  ~TNotifiableObject() override { RemoveFreeNotifications(); }
  TBaseObject* Target() const { return FTarget; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TBaseObject* FTarget; // not owned
};

class TBaseObject : public TObject {
  TBX_CLASS_NAME(TBaseObject)
public:
  TBaseObject() = default;
  // A copy is a new object: it takes part in no notification of the original.
  TBaseObject(const TBaseObject&) : TObject() {}
  TBaseObject& operator=(const TBaseObject&) { return *this; }
  ~TBaseObject() override;

  // The type id under which the object is stored in a stream; 0: no registered type.
  virtual uint16_t GetStreamTypeID() const { return 0; }
  // A component linked to this object's proxy was inserted or removed; the base calls
  // every registered notify method in order.
  virtual void HandleNotification(TComponent* AComponent, TOperation Operation);

  TNotifiableObject* AsNotifiable();
  bool HasNotifiable() const { return FNotifComp != nullptr; }

  void FreeNotification(TComponent* AComponent);
  void FreeNotification(TBaseObject* AObj);
  // Through the stream's notification object.
  void FreeNotification(TBaseStream* AObj);
  void FreeNotification(const TNotifyMethod& Method);
  void RemoveFreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TBaseObject* AObj);
  void RemoveFreeNotification(TBaseStream* AObj);
  void RemoveFreeNotification(const TNotifyMethod& Method);
  const std::vector<TNotifyMethod>& NotifyMethods() const { return FNotifyMethods; }

  static bool IsObjectNotifier(const TBaseObject* Obj, const TComponent* Comp);
  template <class T>
  static bool IsClassNotifier(const TComponent* Comp) {
    auto* n = dynamic_cast<const TNotifiableObject*>(Comp);
    return n && dynamic_cast<const T*>(n->Target()) != nullptr;
  }
  static bool IsTObjectNotifier(const TObject* Obj, const TComponent* Comp);

  // Setter of a reference that clears itself when the referenced object dies; the holder
  // overrides HandleNotification and calls RemoveNotifiableObjectProperty for it.
  template <class T>
  void SetNotifiableObjectProperty(T*& Obj, T* NewValue) {
    if (Obj == NewValue) return;
    if (Obj) static_cast<TBaseObject*>(Obj)->RemoveFreeNotification(this);
    Obj = NewValue;
    if (NewValue) static_cast<TBaseObject*>(NewValue)->FreeNotification(this);
  }
  template <class T>
  static void RemoveNotifiableObjectProperty(T*& Obj, TComponent* AComponent,
                                             TOperation Operation) {
    if (Operation == TOperation::opRemove && Obj &&
        IsObjectNotifier(static_cast<TBaseObject*>(Obj), AComponent))
      Obj = nullptr;
  }

  [[noreturn]] void RaiseFail() const;
  [[noreturn]] void RaiseAbstract(std::u16string_view Method) const;
  [[noreturn]] void RaiseAbstractUnknown() const;

private:
  TNotifiableObject* FNotifComp = nullptr; // owned; created on first use
  std::vector<TNotifyMethod> FNotifyMethods;
};

// Raises EAbstract for no object and the method "UNKNOWN".
[[noreturn]] void RaiseAbstractCall();

class TZYXAbstractCriticalSection : public TBaseObject {
  TBX_CLASS_NAME(TZYXAbstractCriticalSection)
public:
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

// ---- The exception family ----

// The class name that messages begin with: the object's, or "Unknown class" for none.
std::u16string ClassNameOrUnknown(const TObject* Obj);

class EZYXException : public Exception {
  TBX_CLASS_NAME(EZYXException)
public:
  using Exception::Exception;
  // Msg with the first occurrence of each (old, new) pair replaced in one pass.
  static EZYXException
  CreateFill(std::u16string_view Msg,
             const std::vector<std::pair<std::u16string, std::u16string>>& Pairs);
};

class EFail : public EZYXException {
  TBX_CLASS_NAME(EFail)
public:
  explicit EFail(const TObject* Obj);
  explicit EFail(std::u16string Msg) : EZYXException(std::move(Msg)) {}
};

class EColl : public EZYXException {
  TBX_CLASS_NAME(EColl)
public:
  EColl(const TObject* Obj, int32_t Error, int32_t Data);
  static std::u16string MessageFor(const TObject* Obj, int32_t Error, int32_t Data);
};

class EBaseStream : public EZYXException {
  TBX_CLASS_NAME(EBaseStream)
public:
  EBaseStream(const TObject* Obj, int32_t ErrStatus, int32_t Data);
  static std::u16string MessageFor(const TObject* Obj, int32_t ErrStatus, int32_t Data);
};

class EAbstract : public EZYXException {
  TBX_CLASS_NAME(EAbstract)
public:
  EAbstract(const TObject* Obj, std::u16string_view Method);
};

class ETrueRound : public EInvalidOp {
  TBX_CLASS_NAME(ETrueRound)
public:
  using EInvalidOp::EInvalidOp;
};

// ---- Rounding and comparison ----

// Rounds halves away from zero into -2147483647..2147483647; raises ETrueRound outside.
int32_t TrueRound(double X);
int CompareDoubleEps(double A, double B);
int CompareSingleEps(float A, float B);
int CompareUnsigned32(uint32_t A, uint32_t B);
int ComparePointers(const void* P, const void* Q);
int32_t CompareIntDiff(int32_t A, int32_t B);
int CompareAssigned(const void* A, const void* B, bool Flag);
int CompareLow7Bits(uint8_t A, uint8_t B, bool Flag);
int ComparePStrKeys(const std::u16string* P, const std::u16string* Q);
uint32_t RoundUpPowerOfTwo(uint32_t N);

// ---- Memory and text utilities ----

// A heap cell holding a copy of the text; none for the empty text.
std::u16string* NewStrPtr(std::u16string_view Text);
void DisposeStrPtr(std::u16string* P);

template <class T>
void FreeAndNilObj(T*& Obj) {
  T* o = Obj;
  delete o; // the variable still refers to the object while it is destroyed
  Obj = nullptr;
}

void FillZero(void* P, size_t Count);
void ReverseBytes(void* P, size_t Count);
void ExchangeInt32(int32_t& A, int32_t& B);
inline void IncBy(int32_t& X, int32_t N) {
  X = static_cast<int32_t>(static_cast<uint32_t>(X) + static_cast<uint32_t>(N));
}
inline void* PtrAdd(void* P, ptrdiff_t N) { return static_cast<uint8_t*>(P) + N; }
inline const void* PtrAdd(const void* P, ptrdiff_t N) { return static_cast<const uint8_t*>(P) + N; }
inline ptrdiff_t PtrDiff(const void* P, const void* Q) {
  return static_cast<const uint8_t*>(P) - static_cast<const uint8_t*>(Q);
}
inline uint16_t PtrOfs(const void* P) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(P));
}

// Backslash escapes: \n, \r, \t, any other character itself; a final lone backslash is dropped.
std::u16string UnescapeText(std::u16string_view Text);
// The text of string resource Id of this module.
std::u16string LoadStrById(uint32_t Id);

template <class T>
bool SafeIsClass(const TObject* Obj) {
  return dynamic_cast<const T*>(Obj) != nullptr;
}

void ShowErrorBox(std::u16string_view Text);
// Asks whether to go on; "No" raises EAbort (a library must not end its host).
void WarnNotImplemented();

// ---- Silence filter of the exception display ----

// 30000 ms, or "ExceptionSilenceInterval" (seconds) of "Common Settings" of the current user.
uint32_t ReadExceptionSilenceInterval();
uint32_t ExceptionSilenceInterval();
void SetExceptionSilenceInterval(uint32_t Ms);
bool CanShowExceptionNow(const std::exception* ExceptObject, const void* ExceptAddr);
void MarkExceptionShown();
void ResetExceptionShown();

// Start-up and shut-down of this module.
void InitZyxSys();
void DoneZyxSys();

// The company key of the current user's settings.
inline constexpr std::u16string_view CompanyRegKey = u"Software\\Zyxcorp (ZYX)";
