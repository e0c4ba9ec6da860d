/*
 * Lets objects that are not components take part in component free-notification, and supplies
 * exception texts, rounding, comparison and text helpers and the silence filter of the exception
 * display. An object gets a proxy component on first need; when a proxy it is linked to dies, the
 * notice passes through Notification to HandleNotification and on to the registered methods. The
 * exception constructors build their messages from string resources and the class name of the
 * object concerned. The silence filter shares one interval and one last-shown tick, and works only
 * after InitZyxSys has installed it.
 */
#include "core/zyxsys.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/basestream.h"
#include "core/clock.h"
#include "core/coll.h"
#include "core/zyxreg.h"
#include "core/zyxstr.h"
#include "platform/excdisplay.h"
#include "platform/export.h"
#include "platform/format.h"
#include "platform/memstats.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "resources/resid.h"

// ---- Free-notification ----

void TNotifiableObject::Notification(TComponent* AComponent, TOperation Operation) {
  if (FTarget) FTarget->HandleNotification(AComponent, Operation);
  TComponent::Notification(AComponent, Operation);
}

// The derived parts are already gone here, so the self-notice reaches
// TBaseObject::HandleNotification and not a derived override. Registered methods must not count on
// the derived state of the dying object.
TBaseObject::~TBaseObject() {
  // The proxy goes first, while the notify methods still exist: its self-link tells them
  // that this object dies.
  delete FNotifComp;
  // Cleared only after the delete: while the proxy dies, holders compare it with this field
  // through IsObjectNotifier, and a null here would leave their references set.
  FNotifComp = nullptr;
}

void TBaseObject::HandleNotification(TComponent* AComponent, TOperation Operation) {
  // A method may register or remove methods while it runs: walk by index.
  for (size_t i = 0; i < FNotifyMethods.size(); ++i) {
    // The copy matters: a method that registers another can make the vector reallocate, and a
    // reference into it would dangle.
    TNotifyMethod m = FNotifyMethods[i];
    if (m.Assigned()) m(AComponent, Operation);
  }
}

// An object that never takes part in notification never pays for a proxy. Once created, the proxy
// stays the same until the destructor.
TNotifiableObject* TBaseObject::AsNotifiable() {
  if (!FNotifComp) FNotifComp = new TNotifiableObject(this);
  return FNotifComp;
}

void TBaseObject::FreeNotification(TComponent* AComponent) {
  if (AComponent) AsNotifiable()->FreeNotification(AComponent);
}

// Links the two proxies, creating either if needed, so that AObj's HandleNotification runs when
// this object dies.
void TBaseObject::FreeNotification(TBaseObject* AObj) {
  if (AObj) AsNotifiable()->FreeNotification(AObj->AsNotifiable());
}

// Keeps each method once. A slot emptied by RemoveFreeNotification is filled before the vector
// grows, so the calling order is slot order, which can differ from the order of registration.
void TBaseObject::FreeNotification(const TNotifyMethod& Method) {
  if (!Method.Assigned()) return;
  if (std::find(FNotifyMethods.begin(), FNotifyMethods.end(), Method) == FNotifyMethods.end()) {
    auto empty = std::find_if(FNotifyMethods.begin(), FNotifyMethods.end(),
                              [](const TNotifyMethod& m) { return !m.Assigned(); });
    if (empty != FNotifyMethods.end())
      *empty = Method;
    else
      FNotifyMethods.push_back(Method);
  }
  // The proxy is linked to itself, so its own end comes back through Notification to the
  // registered methods. Without this link they would not hear of this object's death.
  TNotifiableObject* self = AsNotifiable();
  self->FreeNotification(self);
}

void TBaseObject::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent && FNotifComp) FNotifComp->RemoveFreeNotification(AComponent);
}

void TBaseObject::RemoveFreeNotification(TBaseObject* AObj) {
  // With either proxy absent there can be no link, so none is created just to be unlinked.
  if (AObj && FNotifComp && AObj->FNotifComp) FNotifComp->RemoveFreeNotification(AObj->FNotifComp);
}

void TBaseObject::RemoveFreeNotification(const TNotifyMethod& Method) {
  if (!Method.Assigned()) return;
  auto it = std::find(FNotifyMethods.begin(), FNotifyMethods.end(), Method);
  // The slot is emptied, not erased: erasing would shift later methods down, and a
  // HandleNotification walk in progress would skip one.
  if (it != FNotifyMethods.end()) *it = TNotifyMethod{};
}

// The test of Comp is needed: an object without a proxy has a null FNotifComp, which would
// otherwise match a null component.
bool TBaseObject::IsObjectNotifier(const TBaseObject* Obj, const TComponent* Comp) {
  return Obj && Comp && Obj->FNotifComp == Comp;
}

// A TBaseObject is recognised by its proxy, a component by its own identity; other objects never
// match.
bool TBaseObject::IsTObjectNotifier(const TObject* Obj, const TComponent* Comp) {
  if (auto* b = dynamic_cast<const TBaseObject*>(Obj)) return IsObjectNotifier(b, Comp);
  if (dynamic_cast<const TComponent*>(Obj)) return Obj == Comp;
  return false;
}

void TBaseObject::RaiseFail() const { throw EFail(this); }
void TBaseObject::RaiseAbstract(std::u16string_view Method) const { throw EAbstract(this, Method); }
void TBaseObject::RaiseAbstractUnknown() const { throw EAbstract(this, u"UNKNOWN"); }
void RaiseAbstractCall() { throw EAbstract(nullptr, u"UNKNOWN"); }

// ---- Exceptions ----

std::u16string ClassNameOrUnknown(const TObject* Obj) {
  if (Obj) return Obj->ClassName();
  std::u16string s = LoadStrById(IDS_UNKNOWN_CLASS);
  // The literal keeps messages readable even when the resource yields no text.
  return s.empty() ? u"Unknown class" : s;
}

EZYXException
EZYXException::CreateFill(std::u16string_view Msg,
                          const std::vector<std::pair<std::u16string, std::u16string>>& Pairs) {
  return EZYXException(ReplaceFirstOccurrences(Msg, Pairs));
}

EFail::EFail(const TObject* Obj)
    : EZYXException(Format(LoadStrById(IDS_EFAIL_CREATING), {ClassNameOrUnknown(Obj)})) {}

EAbstract::EAbstract(const TObject* Obj, std::u16string_view Method)
    : EZYXException(Format(LoadStrById(IDS_EABSTRACT_CALL), {ClassNameOrUnknown(Obj), Method})) {}

EColl::EColl(const TObject* Obj, int32_t Error, int32_t Data)
    : EZYXException(MessageFor(Obj, Error, Data)) {}

std::u16string EColl::MessageFor(const TObject* Obj, int32_t Error, int32_t Data) {
  std::u16string name = ClassNameOrUnknown(Obj);
  switch (Error) {
  case EcIndex:
    return Format(LoadStrById(IDS_ECOLL_INDEX), {name, Data});
  case EcOverflow:
    return Format(LoadStrById(IDS_ECOLL_OVERFLOW), {name, Data});
  case EcCannotLoad:
    return Format(LoadStrById(IDS_ECOLL_CANNOT_LOAD), {name});
  case EcTooBig:
    return Format(LoadStrById(IDS_ECOLL_TOO_BIG), {name, Data});
  default:
    return Format(LoadStrById(IDS_ECOLL_UNKNOWN), {name, Error, Data});
  }
}

EBaseStream::EBaseStream(const TObject* Obj, int32_t ErrStatus, int32_t Data)
    : EZYXException(MessageFor(Obj, ErrStatus, Data)) {}

std::u16string EBaseStream::MessageFor(const TObject* Obj, int32_t ErrStatus, int32_t Data) {
  // WithData marks the texts that take Data as a second argument. A status without a row falls
  // through to the unknown-error text, which reports both status and data.
  static const struct {
    int32_t Code;
    uint32_t Id;
    bool WithData;
  } table[] = {
      {EsAccess, IDS_EBS_ACCESS, false},
      {EsInit, IDS_EBS_INIT, false},
      {EsReadBeyondEnd, IDS_EBS_READ_BEYOND, false},
      {EsCannotExpand, IDS_EBS_EXPAND, false},
      {EsPutUnregistered, IDS_EBS_PUT_UNREG, false},
      {EsGetUnregistered, IDS_EBS_GET_UNREG, false},
      {EsStringTooLong, IDS_EBS_STR_LENGTH, false},
      {EsEndLoadUnopened, IDS_EBS_ENDLOAD, false},
      {EsEndStoreUnopened, IDS_EBS_ENDSTORE, false},
      {EsNoInnerStream, IDS_EBS_GETSTREAM, false},
      {EsJavaCharTooBig, IDS_EBS_READ4, false},
      {EsCannotLoadColl, IDS_EBS_LOAD_COLL, false},
      {EsCollTooBig, IDS_EBS_COLL_TOO_BIG, true},
      {EsWrongChunkKind, IDS_EBS_ENDSTORE_FLAG, false},
      {EsNoChunkToRead, IDS_EBS_AREDATA, false},
      {EsStringBeyondEnd, IDS_EBS_STR_EXCEEDS, true},
      {EsOver2GB, IDS_EBS_2GB, false},
      {EsBadFileSize, IDS_EBS_FILESIZE, true},
  };
  std::u16string name = ClassNameOrUnknown(Obj);
  for (const auto& e : table) {
    if (e.Code != ErrStatus) continue;
    if (e.WithData) return Format(LoadStrById(e.Id), {name, Data});
    return Format(LoadStrById(e.Id), {name});
  }
  return Format(LoadStrById(IDS_EBS_UNKNOWN), {name, ErrStatus, Data});
}

// ---- Rounding and comparison ----

int32_t TrueRound(double X) {
  // Well inside the range, floor and the fraction are exact doubles and give the same
  // answer as the sum below, without the extended-precision library calls.
  if (X >= 0 && X < 2147483647.0) {
    // The upper bound leaves room for the added 1: 2147483646.5 has floor 2147483646 and fraction
    // 0.5, giving 2147483647.
    const double f = std::floor(X);
    return static_cast<int32_t>(f) + (X - f >= 0.5 ? 1 : 0);
  }
  // Works on the magnitude so that halves move away from zero: -2.5 gives floor 2, fraction 0.5,
  // then -3.
  if (X < 0 && X > -2147483647.0) {
    const double f = std::floor(-X);
    return -(static_cast<int32_t>(f) + (-X - f >= 0.5 ? 1 : 0));
  }
  // NaN fails both range tests and arrives here. It must leave before the casts below, which have
  // no defined result for it.
  if (std::isnan(X)) throw EInvalidOp(u"Invalid floating point operation");
  // The sum is formed in extended precision, so 0.49999999999999994 rounds to 0.
  long double x = X;
  // Only values at or beyond the limit remain: 2147483647.49 truncates to 2147483647 and passes,
  // 2147483647.5 becomes 2147483648 and raises.
  if (X >= 0) {
    long double r = std::trunc(x + 0.5L);
    if (r > 2147483647.0L) throw ETrueRound(u"TrueRound overflow");
    return static_cast<int32_t>(r);
  }
  long double r = std::trunc(x - 0.5L);
  if (r <= -2147483648.0L) throw ETrueRound(u"TrueRound underflow");
  return static_cast<int32_t>(r);
}

// The sign is the reverse of the usual one: -1 when A is the greater by more than eps, 1 when it
// is the smaller. NaN fails both tests and so compares equal to everything.
int CompareDoubleEps(double A, double B) {
  const long double eps = 1e-14L;
  if (static_cast<long double>(A) - eps > B) return -1;
  if (static_cast<long double>(A) + eps < B) return 1;
  return 0;
}

int CompareSingleEps(float A, float B) {
  const long double eps = 1e-7L;
  if (static_cast<long double>(A) - eps > B) return -1;
  if (static_cast<long double>(A) + eps < B) return 1;
  return 0;
}

int CompareUnsigned32(uint32_t A, uint32_t B) { return A < B ? -1 : (A > B ? 1 : 0); }

// Compared as integers because the language leaves the order of unrelated pointers unspecified.
int ComparePointers(const void* P, const void* Q) {
  auto a = reinterpret_cast<uintptr_t>(P), b = reinterpret_cast<uintptr_t>(Q);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Subtracts as unsigned because signed overflow is undefined. The sign gives the order only while
// the true difference fits 32 bits: INT32_MIN against 1 yields INT32_MAX.
int32_t CompareIntDiff(int32_t A, int32_t B) {
  return static_cast<int32_t>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B));
}

// Null sorts before non-null, or after it when Flag is set; two nulls or two non-nulls give 0.
int CompareAssigned(const void* A, const void* B, bool Flag) {
  int r = (A != nullptr) - (B != nullptr);
  return Flag ? -r : r;
}

int CompareLow7Bits(uint8_t A, uint8_t B, bool Flag) {
  int r = (A & 0x7F) - (B & 0x7F);
  return Flag ? -r : r;
}

// Null keys sort last. After a result of 0, a null P means that both are null, so neither pointer
// is dereferenced.
int ComparePStrKeys(const std::u16string* P, const std::u16string* Q) {
  int r = CompareAssigned(P, Q, true);
  if (r != 0 || !P) return r;
  return P->compare(*Q);
}

// Doubles from 1, so 0 gives 1 and 5 gives 8. The stop at the top bit keeps p from shifting to 0
// and looping forever; any N above 0x80000000 gives 0x80000000.
uint32_t RoundUpPowerOfTwo(uint32_t N) {
  uint32_t p = 1;
  while (p < N && p != 0x80000000u) p <<= 1;
  return p;
}

// ---- Memory and text utilities ----

std::u16string* NewStrPtr(std::u16string_view Text) {
  return Text.empty() ? nullptr : new std::u16string(Text);
}

// Accepts the null that NewStrPtr returns for an empty text.
void DisposeStrPtr(std::u16string* P) { delete P; }

void FillZero(void* P, size_t Count) {
  if (Count) std::memset(P, 0, Count);
}

void ReverseBytes(void* P, size_t Count) {
  if (Count < 2) return;
  auto* b = static_cast<uint8_t*>(P);
  std::reverse(b, b + Count);
}

void ExchangeInt32(int32_t& A, int32_t& B) { std::swap(A, B); }

std::u16string UnescapeText(std::u16string_view Text) {
  std::u16string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    char16_t c = Text[i];
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (++i >= Text.size()) break; // a final lone backslash is dropped
    switch (Text[i]) {
    case u'n':
      out += u'\n';
      break;
    case u'r':
      out += u'\r';
      break;
    case u't':
      out += u'\t';
      break;
    default:
      out += Text[i];
    }
  }
  return out;
}

std::u16string LoadStrById(uint32_t Id) { return plat::LoadResString(Id); }

void ShowErrorBox(std::u16string_view Text) {
  // A string_view need not end in a zero, which c_str() guarantees.
  std::u16string t(Text);
  MessageBoxHook(nullptr, t.c_str(), u"Error", plat::mb::Ok | plat::mb::IconStop);
}

void WarnNotImplemented() {
  std::u16string msg = LoadStrById(IDS_NOT_IMPLEMENTED);
  std::u16string text = msg + u" Continue?";
  // Only "No" raises; the exception carries the message without the question.
  if (MessageBoxHook(nullptr, text.c_str(), u"Error", plat::mb::YesNo | plat::mb::IconStop) ==
      plat::id::No)
    throw EAbort(msg);
}

// ---- Silence filter ----

namespace {
uint32_t silenceInterval = 30000;
uint32_t lastShownTick = 0;
} // namespace

uint32_t ReadExceptionSilenceInterval() {
  std::vector<uint8_t> v;
  if (!RegReadPlainBinary(KeyCurrentUser, MakerRegKey(u"Common Settings"),
                          u"ExceptionSilenceInterval", v) ||
      v.size() != 4)
    return 30000;
  // The bytes are read lowest first: 5, 0, 0, 0 means 5 seconds and returns 5000. Values up to
  // 4294967 are multiplied, larger ones saturate.
  uint32_t seconds = v[0] | v[1] << 8 | v[2] << 16 | uint32_t(v[3]) << 24;
  // A huge setting must not wrap round to a short interval.
  return seconds > 0xFFFFFFFFu / 1000 ? 0xFFFFFFFFu : seconds * 1000;
}

uint32_t ExceptionSilenceInterval() { return silenceInterval; }
void SetExceptionSilenceInterval(uint32_t Ms) { silenceInterval = Ms; }

// The unsigned difference stays right when the tick wraps past zero. The arguments are ignored, so
// different exceptions share one interval, and asking does not restart it.
bool CanShowExceptionNow(const std::exception*, const void*) {
  return static_cast<uint32_t>(Clock::Tick() - lastShownTick) >= silenceInterval;
}

void MarkExceptionShown() { lastShownTick = Clock::Tick(); }
void ResetExceptionShown() { lastShownTick = 0; }

// Overwrites any interval set earlier, so SetExceptionSilenceInterval has to come after this call.
void InitZyxSys() {
  silenceInterval = ReadExceptionSilenceInterval();
  ExceptionShowFilter = &CanShowExceptionNow;
  ExceptionShownProc = &MarkExceptionShown;
}

// Removes only its own hooks; a filter that another module has installed since then stays.
void DoneZyxSys() {
  if (ExceptionShowFilter == &CanShowExceptionNow) ExceptionShowFilter = nullptr;
  if (ExceptionShownProc == &MarkExceptionShown) ExceptionShownProc = nullptr;
}

// ---- Exported memory statistics (wrap at 32 bits) ----

TBX_EXPORT uint32_t TBX_STDCALL GetMemManagerAllocatedSize() {
  return static_cast<uint32_t>(plat::AllocatorStats().Allocated);
}

TBX_EXPORT uint32_t TBX_STDCALL GetMemManagerReservedSize() {
  return static_cast<uint32_t>(plat::AllocatorStats().Reserved);
}
