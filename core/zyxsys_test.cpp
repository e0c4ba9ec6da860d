/*
 * Pins down what callers of the zyxsys helpers can observe: message texts per error code, rounding
 * at the edges of the 32-bit range, comparison signs, and what happens when linked objects die in
 * either order. Small local classes supply the class names, the reference holder and the listener.
 * Tests that reach shared state go through substitutes: the message box hook and the display
 * procedure are swapped, a fixture controls the clock and puts the silence interval back, and the
 * registry test restores the stored value at its end.
 */
#include "core/zyxsys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/clock.h"
#include "platform/excdisplay.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/testsupport/scopedset.h"

namespace {
class TSysColl : public TBaseObject {
  TBX_CLASS_NAME(TColl) // the name the messages begin with
};
class TSysMemStream : public TBaseObject {
  TBX_CLASS_NAME(TMemStream)
};
} // namespace

// The codes are plain numbers, so a renumbered constant fails here. -9 has no case in MessageFor
// and takes the default branch, the one text showing both error and data.
TEST(Exceptions, CollectionMessagesByCode) {
  TSysColl coll;
  struct Case {
    int32_t Error, Data;
    const char16_t* Want;
  } cases[] = {
      {-1, 7, u"TColl: index out of range (7)"},
      {-2, 1024, u"TColl: collection overflow (1024)"},
      {-3, 0, u"TColl: cannot load from stream"},
      {-4, 70000, u"TColl: is too big to store in old format (count=70000)"},
      {-9, 7, u"TColl: unknown error (error=-9, data=7)"},
  };
  for (const auto& c : cases) EXPECT_EQ(EColl(&coll, c.Error, c.Data).Message(), c.Want);
  EXPECT_EQ(EColl(nullptr, -1, 3).Message(), u"Unknown class: index out of range (3)");
}

// -12, -25, -30 and 1 have no row in the table and end in the unknown-error text. -19, -27 and -29
// are the rows that also print the data. The spelling of the texts is compared literally, so it
// has to change together with the resources.
TEST(Exceptions, StreamMessagesByCode) {
  TSysMemStream s;
  struct Case {
    int32_t Status, Data;
    const char16_t* Want;
  } cases[] = {
      {-1, 0, u"TMemStream: Access error"},
      {-2, 0, u"TMemStream: Cannot initialize stream"},
      {-3, 0, u"TMemStream: Read beyond End of stream"},
      {-4, 0, u"TMemStream: Cannot expand stream"},
      {-5, 0, u"TMemStream: Put of unregistered object Type"},
      {-6, 0, u"TMemStream: Get of unregistered object Type"},
      {-7, 0, u"TMemStream: Length of string into stream more that argument function"},
      {-8, 0, u"TMemStream: Call EndLoad without previous StartLoad"},
      {-9, 0, u"TMemStream: Call EndStore without previous StartStore"},
      {-10, 0, u"TMemStream: Call GetStream for not existent Stream"},
      {-11, 0, u"TMemStream: Read 4-byte Number Greater byte or word"},
      {-12, 5, u"TMemStream: unknow error (error=-12, data=5)"},
      {-18, 0, u"TMemStream: Cannot load collection"},
      {-19, 70000, u"TMemStream: Collection is too big to store in old format (count=70000)"},
      {-24, 0, u"TMemStream: Call EndStore with other Flag type than StartStore"},
      {-25, 1, u"TMemStream: unknow error (error=-25, data=1)"},
      {-26, 0, u"TMemStream: Call AreDataAvailable without previuos StartLoad"},
      {-27, 99, u"TMemStream: Cannot read string. String length (99) exceeds actual stream length"},
      {-28, 0, u"TMemStream: Unsupported operation with data more then 2Gb"},
      {-29, 3, u"TMemStream: Unsupported size of TFileSize 3"},
      {-30, 0, u"TMemStream: unknow error (error=-30, data=0)"},
      {1, 2, u"TMemStream: unknow error (error=1, data=2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(EBaseStream(&s, c.Status, c.Data).Message(), c.Want);
}

TEST(Exceptions, FailAbstractAndFill) {
  TSysColl coll;
  EXPECT_EQ(EFail(&coll).Message(), u"TColl: fail creating object");
  // EFail takes either an object or a finished text; the cast states that the object form is
  // meant.
  EXPECT_EQ(EFail(static_cast<const TObject*>(nullptr)).Message(),
            u"Unknown class: fail creating object");
  EXPECT_EQ(EFail(u"plain").Message(), u"plain");
  EXPECT_EQ(EAbstract(&coll, u"Load").Message(), u"TColl: call abstract method Load");
  try {
    coll.RaiseAbstractUnknown();
    FAIL();
  } catch (const EAbstract& e) {
    EXPECT_EQ(e.Message(), u"TColl: call abstract method UNKNOWN");
    EXPECT_EQ(std::u16string(e.ClassName()), u"EAbstract");
  }
  EXPECT_THROW(coll.RaiseFail(), EFail);
  EXPECT_THROW(RaiseAbstractCall(), EZYXException);
  // Each pair replaces a single occurrence, so the second %1, in brackets, stays as it is.
  EXPECT_EQ(EZYXException::CreateFill(u"%1 of %2 (%1)", {{u"%1", u"3"}, {u"%2", u"9"}}).Message(),
            u"3 of 9 (%1)");
  // The family roots in the platform's exception, and rounding errors are invalid operations.
  EXPECT_TRUE((std::is_base_of_v<Exception, EZYXException>));
  EXPECT_TRUE((std::is_base_of_v<EInvalidOp, ETrueRound>));
}

// 0.49999999999999994 is the largest double below 0.5; adding 0.5 in double precision would give
// 1.0, so it catches a plain add-and-truncate. 2147483647.49 and -2147483647.4 lie outside the two
// fast branches and test the extended-precision path. The subtraction yields exactly 495.5, a half
// that goes up to 496.
TEST(TrueRound, Table) {
  struct Case {
    double X;
    int32_t Want;
  } cases[] = {
      {2.5, 3},   {-2.5, -3},  {0.49999999999999994, 0},    {-0.49999999999999994, 0},    {0.5, 1},
      {-0.5, -1}, {1.4999, 1}, {2147483647.49, 2147483647}, {-2147483647.4, -2147483647}, {0, 0},
      {2147483646.5, 2147483647}, {-2147483646.5, -2147483647}, {1e-300, 0}, {-0.0, 0},
      {4503599627370495.5 - 4503599627370000.0, 496}, {123456.50000000001, 123457},
  };
  for (const auto& c : cases) EXPECT_EQ(TrueRound(c.X), c.Want) << c.X;
}

TEST(TrueRound, OutOfRangeRaises) {
  // Returns the text of the ETrueRound raised, so overflow and underflow can be told apart; a call
  // that returns normally shows up as "no exception".
  auto message = [](double x) -> std::u16string {
    try {
      TrueRound(x);
    } catch (const ETrueRound& e) {
      return e.Message();
    }
    return u"no exception";
  };
  EXPECT_EQ(message(2147483647.5), u"TrueRound overflow");
  EXPECT_EQ(message(std::numeric_limits<double>::infinity()), u"TrueRound overflow");
  EXPECT_EQ(message(-2147483647.5), u"TrueRound underflow");
  // -2147483648 would fit an int32_t but lies outside the symmetric range, so it raises as well.
  EXPECT_EQ(message(-2147483648.0), u"TrueRound underflow");
  // NaN raises EInvalidOp itself, which the handler in the lambda above would not catch.
  EXPECT_THROW(TrueRound(std::nan("")), EInvalidOp);
}

TEST(Compare, Functions) {
  // The gap of 5e-15 is within the tolerance of 1e-14, so the values count as equal.
  EXPECT_EQ(CompareDoubleEps(1.0, 1.0 + 5e-15), 0);
  // A greater first argument gives -1; sorting with this function therefore puts large values
  // first.
  EXPECT_EQ(CompareDoubleEps(2.0, 1.0), -1);
  EXPECT_EQ(CompareDoubleEps(1.0, 2.0), 1);
  EXPECT_EQ(CompareSingleEps(0.0f, 5e-8f), 0);
  EXPECT_EQ(CompareSingleEps(0.0f, 2e-7f), 1);
  EXPECT_EQ(CompareUnsigned32(0xFFFFFFFFu, 1), 1);
  EXPECT_EQ(CompareIntDiff(5, 7), -2);
  EXPECT_EQ(CompareIntDiff(INT32_MIN, 1), INT32_MAX); // 32-bit wrap
  int x = 0;
  EXPECT_EQ(CompareAssigned(nullptr, &x, false), -1);
  EXPECT_EQ(CompareAssigned(nullptr, &x, true), 1);
  // The top bit is masked off: 0x81 counts as 1 and, in the next line, 0x80 as 0.
  EXPECT_EQ(CompareLow7Bits(0x81, 0x00, false), 1);
  EXPECT_EQ(CompareLow7Bits(0x80, 0x00, false), 0);
  std::u16string a = u"a", b = u"b";
  EXPECT_LT(ComparePStrKeys(&a, &b), 0);
  EXPECT_GT(ComparePStrKeys(nullptr, &a), 0); // missing keys last
  EXPECT_EQ(ComparePStrKeys(nullptr, nullptr), 0);
}

// 2147483647 is the largest input that still needs the last doubling, to 2147483648; the input
// 2147483648 must stop there and not shift out to 0.
TEST(Utilities, RoundUpPowerOfTwo) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, 1}, {1, 1}, {5, 8}, {8, 8}, {2147483647u, 2147483648u}, {2147483648u, 2147483648u}};
  for (auto [n, want] : cases) EXPECT_EQ(RoundUpPowerOfTwo(n), want) << n;
}

TEST(Utilities, UnescapeText) {
  EXPECT_EQ(UnescapeText(u"a\\tb\\\\"), u"a\tb\\");
  // \q is no known escape and yields q; the lone backslash at the end disappears.
  EXPECT_EQ(UnescapeText(u"x\\n\\r\\q\\"), u"x\n\rq");
  EXPECT_EQ(UnescapeText(u""), u"");
}

TEST(Utilities, BytesAndStrPtrs) {
  uint8_t b[5] = {1, 2, 3, 4, 5};
  ReverseBytes(b, 5);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[4], 1);
  ReverseBytes(b, 1);
  EXPECT_EQ(b[0], 5);
  // The bytes are now 5, 4, 3, 2, 1. Clearing two must leave the 3 at index 2 untouched.
  FillZero(b, 2);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(NewStrPtr(u""), nullptr);
  std::u16string* p = NewStrPtr(u"text");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, u"text");
  DisposeStrPtr(p);
  DisposeStrPtr(nullptr);
  int32_t x = 1, y = 2;
  ExchangeInt32(x, y);
  EXPECT_EQ(x, 2);
  // 2 + 2147483647 is 2147483649, which wraps to -2147483647, that is INT32_MIN + 1.
  IncBy(x, INT32_MAX);
  EXPECT_EQ(x, INT32_MIN + 1);
  EXPECT_EQ(PtrOfs(reinterpret_cast<void*>(uintptr_t(0x12345678))), 0x5678);
}

// ---- Free-notification ----

namespace {
// Shows the pattern for a reference that clears itself: the setter makes the link, and the
// override clears the field when the notice comes.
class THolder : public TBaseObject {
  TBX_CLASS_NAME(THolder)
public:
  TBaseObject* Ref = nullptr;
  void SetRef(TBaseObject* v) { SetNotifiableObjectProperty(Ref, v); }
  void HandleNotification(TComponent* c, TOperation op) override {
    RemoveNotifiableObjectProperty(Ref, c, op);
    // Passing the notice on keeps the registered notify methods working; without it an override
    // would silence them.
    TBaseObject::HandleNotification(c, op);
  }
};

// Not a TBaseObject on purpose: a notify method can belong to any class. Last starts as opInsert,
// so finding opRemove proves that the call set it.
class TWatcher {
public:
  int Calls = 0;
  TOperation Last = TOperation::opInsert;
  void OnNotify(TComponent*, TOperation op) {
    ++Calls;
    Last = op;
  }
};
} // namespace

TEST(FreeNotification, HolderReferenceClearsWhenTheObjectDies) {
  THolder holder;
  // On the heap, so that it can die before the holder.
  auto* target = new TSysColl;
  holder.SetRef(target);
  EXPECT_EQ(holder.Ref, target);
  EXPECT_TRUE(TBaseObject::IsObjectNotifier(target, target->AsNotifiable()));
  // IsClassNotifier casts the proxy's target, so it is asked while that object is still alive.
  EXPECT_TRUE(TBaseObject::IsClassNotifier<TSysColl>(target->AsNotifiable()));
  EXPECT_FALSE(TBaseObject::IsClassNotifier<THolder>(target->AsNotifiable()));
  // Deleting the target destroys its proxy, which notifies the holder's proxy; that calls
  // THolder::HandleNotification, where IsObjectNotifier recognises the dying proxy and Ref becomes
  // null.
  delete target;
  EXPECT_EQ(holder.Ref, nullptr);
}

TEST(FreeNotification, ReplacedReferenceNoLongerListens) {
  THolder holder;
  auto* first = new TSysColl;
  TSysColl second;
  holder.SetRef(first);
  // SetRef drops the link to the first object before it stores the second, so a single link is
  // active at a time.
  holder.SetRef(&second);
  delete first; // no longer linked: the reference stays on the second object
  EXPECT_EQ(holder.Ref, &second);
  holder.SetRef(nullptr);
  EXPECT_EQ(holder.Ref, nullptr);
}

TEST(FreeNotification, HolderDyingFirstLeavesTargetSound) {
  TSysColl target;
  auto* holder = new THolder;
  holder->SetRef(&target);
  // Taken now because the holder cannot be asked for its proxy after the delete.
  TComponent* holderProxy = holder->AsNotifiable();
  EXPECT_TRUE(target.AsNotifiable()->IsLinkedTo(holderProxy));
  delete holder;
  EXPECT_FALSE(target.AsNotifiable()->IsLinkedTo(holderProxy));
}

TEST(FreeNotification, NotifyMethodsAreKeptOnceAndSlotsReused) {
  auto* obj = new TSysColl;
  TWatcher w1, w2;
  auto m1 = TNotifyMethod::Of<&TWatcher::OnNotify>(&w1);
  auto m2 = TNotifyMethod::Of<&TWatcher::OnNotify>(&w2);
  obj->FreeNotification(m1);
  // Code and object both match the first registration, so no second slot appears.
  obj->FreeNotification(m1);
  ASSERT_EQ(obj->NotifyMethods().size(), 1u);
  obj->RemoveFreeNotification(m1);
  EXPECT_FALSE(obj->NotifyMethods()[0].Assigned());
  // Takes over the slot emptied by the removal of m1, so the size stays 1.
  obj->FreeNotification(m2);
  ASSERT_EQ(obj->NotifyMethods().size(), 1u);
  EXPECT_TRUE(obj->NotifyMethods()[0] == m2);
  obj->FreeNotification(TNotifyMethod{}); // unassigned: ignored
  EXPECT_EQ(obj->NotifyMethods().size(), 1u);
  // The self-link made by FreeNotification brings the notice back to the object. The removed w1
  // must hear nothing and w2 exactly once.
  delete obj; // the registered method hears of the object's end
  EXPECT_EQ(w1.Calls, 0);
  EXPECT_EQ(w2.Calls, 1);
  EXPECT_EQ(w2.Last, TOperation::opRemove);
}

TEST(FreeNotification, CopiesTakeNoPartInTheOriginalsLinks) {
  THolder holder;
  TSysColl target;
  holder.SetRef(&target);
  {
    // A copied proxy pointer would make the copy's destructor delete the target's proxy at the end
    // of this block, and holder.Ref would be cleared while the target still lives.
    TSysColl copy(target);
    EXPECT_FALSE(copy.HasNotifiable());
  }
  EXPECT_EQ(holder.Ref, &target);
}

// ---- Boxes through the hook ----

namespace {
struct BoxLog {
  static inline std::u16string Text, Caption;
  static inline uint32_t Flags = 0;
  static inline int32_t Answer = 0;
  static int32_t Box(plat::TWndHandle, const char16_t* t, const char16_t* c, uint32_t f) {
    // Copies the texts, since the pointers lead into strings local to the function that shows the
    // box.
    Text = t;
    Caption = c;
    Flags = f;
    return Answer;
  }
};
// While the hook points to BoxLog::Box, no dialog opens to wait for a click.
struct HookGuard {
  plat::test::TScopedSet<TMessageBoxFunc> Boxes{MessageBoxHook, &BoxLog::Box};
};
} // namespace

TEST(Boxes, ErrorBoxAndNotImplementedGoThroughTheHook) {
  HookGuard g;
  ShowErrorBox(u"Disk full");
  EXPECT_EQ(BoxLog::Text, u"Disk full");
  EXPECT_EQ(BoxLog::Caption, u"Error");
  EXPECT_EQ(BoxLog::Flags, plat::mb::Ok | plat::mb::IconStop);

  BoxLog::Answer = plat::id::Yes;
  EXPECT_NO_THROW(WarnNotImplemented());
  EXPECT_EQ(BoxLog::Text, u"Function wasn't implemented yet. Continue?");
  EXPECT_EQ(BoxLog::Flags, plat::mb::YesNo | plat::mb::IconStop);
  BoxLog::Answer = plat::id::No;
  EXPECT_THROW(WarnNotImplemented(), EAbort); // the host process lives on
}

// ---- Silence filter ----

namespace {
struct SilenceFixture : testing::Test {
  TClockOverride clock;
  // Initialised before SetUp runs, so it holds the interval from before InitZyxSys overwrites it.
  uint32_t SavedInterval = ExceptionSilenceInterval();
  void SetUp() override {
    clock.SetTick(0);
    InitZyxSys();
    // Must follow InitZyxSys, which loads the current user's own setting; the tests need a fixed
    // 30 seconds.
    SetExceptionSilenceInterval(30000);
    ResetExceptionShown();
  }
  void TearDown() override {
    DoneZyxSys();
    SetExceptionSilenceInterval(SavedInterval);
  }
};

int shownCount = 0;
void CountDisplay(const std::exception*, const void*) { ++shownCount; }
} // namespace

// At tick 100000 the last shown tick is 0, so the first exception is displayed and marked. At
// 110000 only 10000 ms have passed, so the second is held back. At 131000 it is 31000 ms; had the
// suppressed one restarted the interval, only 21000 would count and the third would be lost too.
TEST_F(SilenceFixture, SecondExceptionWithinTheIntervalIsSuppressed) {
  plat::test::TScopedSet display(ExceptionDisplayProc, &CountDisplay);
  shownCount = 0;
  EZYXException e(u"boom");
  clock.SetTick(100000);
  DisplayException(&e, nullptr);
  EXPECT_EQ(shownCount, 1);
  clock.AdvanceTick(10000); // 10 s later
  DisplayException(&e, nullptr);
  EXPECT_EQ(shownCount, 1);
  clock.AdvanceTick(21000); // 31 s after the shown one
  DisplayException(&e, nullptr);
  EXPECT_EQ(shownCount, 2);
}

// The mark lies 5001 ticks before the wrap to 0, so tick 20000 is 5001 + 20000 = 25001 ms later. A
// signed or wider subtraction would go wrong here.
TEST_F(SilenceFixture, TickWrapAroundStillMeasuresTheInterval) {
  clock.SetTick(0xFFFFFFFFu - 5000);
  MarkExceptionShown();
  clock.SetTick(20000); // 25001 ms later, across the wrap
  EXPECT_FALSE(CanShowExceptionNow(nullptr, nullptr));
  clock.SetTick(25000); // 30001 ms later
  EXPECT_TRUE(CanShowExceptionNow(nullptr, nullptr));
}

// The mark must be set even when the display fails, so that a failing display is also held to the
// interval.
TEST_F(SilenceFixture, ShownProcRunsEvenWhenTheDisplayRaises) {
  plat::test::TScopedSet display(ExceptionDisplayProc, [](const std::exception*, const void*) {
    throw EZYXException(u"display");
  });
  clock.SetTick(500000);
  EZYXException e(u"boom");
  EXPECT_THROW(DisplayException(&e, nullptr), EZYXException);
  EXPECT_FALSE(CanShowExceptionNow(nullptr, nullptr)); // marked as shown
}

TEST(SilenceInterval, ReadFromTheCompanyKeyInSeconds) {
  const std::u16string key = u"Software\\Zyxcorp (ZYX)\\Common Settings";
  // The test writes to the current user's real settings, so the value found is kept for the end.
  auto saved = plat::RegReadValue(plat::TRegRoot::CurrentUser, key, u"ExceptionSilenceInterval");
  plat::RegRemoveValue(plat::TRegRoot::CurrentUser, key, u"ExceptionSilenceInterval");
  EXPECT_EQ(ReadExceptionSilenceInterval(), 30000u);
  // The four bytes of a Dword are read lowest first, giving 5 seconds or 5000 ms.
  plat::RegWriteValue(plat::TRegRoot::CurrentUser, key, u"ExceptionSilenceInterval",
                      {plat::reg::Dword, {5, 0, 0, 0}});
  EXPECT_EQ(ReadExceptionSilenceInterval(), 5000u);
  plat::RegWriteValue(plat::TRegRoot::CurrentUser, key, u"ExceptionSilenceInterval",
                      {plat::reg::Binary, {5, 0}}); // another size keeps the default
  EXPECT_EQ(ReadExceptionSilenceInterval(), 30000u);
  // 4294967295 seconds exceeds the limit of 4294967 that still fits after multiplying by 1000.
  plat::RegWriteValue(plat::TRegRoot::CurrentUser, key, u"ExceptionSilenceInterval",
                      {plat::reg::Dword, {0xFF, 0xFF, 0xFF, 0xFF}});
  EXPECT_EQ(ReadExceptionSilenceInterval(), 0xFFFFFFFFu); // saturates, never wraps short
  // EXPECT failures do not leave the test, so this restoring also runs after a failed check.
  // Without an earlier value, the one written here is removed.
  if (saved)
    plat::RegWriteValue(plat::TRegRoot::CurrentUser, key, u"ExceptionSilenceInterval", *saved);
  else
    plat::RegRemoveValue(plat::TRegRoot::CurrentUser, key, u"ExceptionSilenceInterval");
}
