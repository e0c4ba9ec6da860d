/*
 * Checks the exception hook from the repeat filter and the recorded stacks to the report that
 * reaches a bug-report library. The ExceptHook fixture installs the hook for each of its tests,
 * sets the clock and replaces the display routine with one that notes each call in displayed.
 * Helpers that need no installed hook, such as ObjectNameFromPath and CopyToAnsiBuffer, are tested
 * on their own. A fake library in a folder beside the executable keeps what it was given, and the
 * tests read that back through its exported functions.
 */
#include "core/appexcepthook.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "core/clock.h"
#include "core/zyxsys.h"
#include "platform/excdisplay.h"
#include "platform/files.h"
#include "platform/stacktrace.h"

namespace {

// The errors that got past the filters, in order. It outlives the single test, so SetUp empties
// it.
std::vector<std::pair<std::u16string, const void*>> displayed;
void CountingDisplay(const std::exception* E, const void* Addr) {
  displayed.emplace_back(E ? ExceptionMessage(*E) : u"", Addr);
}

// The hook installed as at start-up, with the clock set and a display that counts.
class ExceptHook : public testing::Test {
protected:
  void SetUp() override {
    InitZyxSys();
    InitAppExceptHook();
    // Saved after InitAppExceptHook, which installs the raise notification only while no display
    // routine is set. Putting CountingDisplay in first would leave the stack tests without
    // records.
    oldDisplay = ExceptionDisplayProc;
    ExceptionDisplayProc = &CountingDisplay;
    // The tests advance the clock by 60000 to get past this interval and by 1000 to stay within
    // it.
    SetExceptionSilenceInterval(30000);
    ResetExceptionShown();
    clock.SetTick(100000);
    displayed.clear();
  }
  void TearDown() override {
    // Has to come before DoneAppExceptHook, which clears the display routine only when it finds
    // its own there. With CountingDisplay left in place, the next SetUp would skip installing the
    // raise notification.
    ExceptionDisplayProc = oldDisplay;
    DoneAppExceptHook();
    DoneZyxSys();
  }
  TClockOverride clock;
  TExceptionDisplayProc oldDisplay = nullptr;
};

// Invented addresses: they are compared and passed on, but nothing is read from them.
const void* const AddrA = reinterpret_cast<const void*>(0x1000);
const void* const AddrB = reinterpret_cast<const void*>(0x2000);

// Kept out of line so that the function has a frame of its own, which the stack tests look for by
// name. The number picks the last letter: 4 gives "app error e".
[[gnu::noinline]] void ThrowAppError(int N) {
  if (N >= 0) throw EFail(u"app error " + std::u16string(1, char16_t(u'a' + N % 26)));
}

std::u16string ExeFolder() {
  std::u16string exe = plat::ProcessImageName();
  return exe.substr(0, exe.find_last_of(u"\\/"));
}

} // namespace

TEST(ObjectNameFromPath, TransformAndLengthLimit) {
  std::u16string p200(200, u'x'), p201 = p200 + u"Y", p250;
  // Neighbouring characters differ, so a cut that is off by one place gives another text and
  // fails.
  for (int i = 0; i < 250; ++i) p250 += char16_t(u'A' + i % 26);
  struct {
    std::u16string Path;
    std::u16string Name;
  } cases[] = {
      {u"C:\\Program Files\\ZYX\\Host.EXE", u"Local\\ShowError.c:_program files_zyx_host.exe"},
      // Only the letters A to Z are lowered.
      {u"D:\\\u00c4RGER\\a.exe", u"Local\\ShowError.d:_\u00c4rger_a.exe"},
      {u"/usr/bin/App", u"Local\\ShowError./usr/bin/app"},
      {p200, u"Local\\ShowError." + p200},
      // Characters 1 to 200 of 201: the last one is dropped.
      {p201, u"Local\\ShowError." + p200},
  };
  for (const auto& c : cases) EXPECT_EQ(ObjectNameFromPath(c.Path), c.Name);
  // Of 250 characters, the 200 before the last one (characters 50 to 249).
  std::u16string expected = p250.substr(49, 200);
  for (char16_t& ch : expected) ch = ch >= u'A' && ch <= u'Z' ? ch + 32 : ch;
  EXPECT_EQ(ObjectNameFromPath(p250), u"Local\\ShowError." + expected);
}

TEST_F(ExceptHook, SameAddressAMinuteLaterIsNotShownAgain) {
  EFail e1(u"first"), e2(u"second");
  DisplayException(&e1, AddrA);
  clock.AdvanceTick(60000);
  // The silence interval is over and the messages differ, so only the repeated address can hold
  // this error back.
  DisplayException(&e2, AddrA);
  ASSERT_EQ(displayed.size(), 1u);
  EXPECT_EQ(displayed[0].first, u"first");
}

TEST_F(ExceptHook, SameMessageElsewhereIsNotShownAgainOtherMessagesAre) {
  EFail e1(u"same"), e2(u"same"), e3(u"other");
  DisplayException(&e1, AddrA);
  clock.AdvanceTick(60000);
  // Here the address is new and the time long enough, so only the repeated message is left as the
  // reason.
  DisplayException(&e2, AddrB);
  clock.AdvanceTick(60000);
  DisplayException(&e3, reinterpret_cast<const void*>(0x3000));
  // The first and the third error are shown; the second is held back.
  ASSERT_EQ(displayed.size(), 2u);
  EXPECT_EQ(displayed[1].first, u"other");
}

TEST_F(ExceptHook, ASilencedErrorIsNotRemembered) {
  EFail e1(u"one"), e2(u"two");
  DisplayException(&e1, AddrA);
  clock.AdvanceTick(1000); // within the silence interval
  // The previous filter holds this one back, and RepeatExceptionFilter returns before it stores
  // anything.
  DisplayException(&e2, AddrB);
  EXPECT_EQ(displayed.size(), 1u);
  clock.AdvanceTick(60000);
  DisplayException(&e2, AddrB); // neither its address nor its message was remembered
  ASSERT_EQ(displayed.size(), 2u);
  EXPECT_EQ(displayed[1].second, AddrB);
}

TEST_F(ExceptHook, TenStacksKeptAfterTwelveRaisesAndTheRaiserNamed) {
  // Twelve raises against a limit of ten: the two oldest records are pushed out.
  for (int i = 0; i < 12; ++i) try {
      ThrowAppError(i);
    } catch (const EFail&) {
    }
  EXPECT_EQ(StackRecords::Count(), 10u);
  TStrColl texts;
  StackRecords::CollectRecentStacks(texts, false);
  ASSERT_EQ(texts.Count(), 10);
  EXPECT_EQ(StackRecords::Count(), 10u) << "collecting without clearing keeps them";
  const std::u16string& newest = texts.At(0);
  // The 1 skips the separator, which ExeFolder leaves off.
  std::u16string exeName = plat::ProcessImageName().substr(ExeFolder().size() + 1);
  EXPECT_NE(newest.find(exeName), std::u16string::npos) << "module of the raise";
#ifndef _WIN32
  // The first line is the function that raised, not the hook.
  EXPECT_EQ(newest.substr(0, newest.find(u"\r\n")).find(u"ThrowAppError"),
            newest.find(u"ThrowAppError"));
  EXPECT_NE(newest.find(u"ThrowAppError"), std::u16string::npos);
#endif
  // The same raise site ten times: one text remains, after the executable's (empty) one.
  EXPECT_EQ(AddRecentStacks(u""), SeparatorLine() + newest);
  EXPECT_EQ(StackRecords::Count(), 0u) << "a report frees the records";
}

TEST_F(ExceptHook, IgnoredClassesAreNotRecorded) {
  // Listing the base class must also cover the EFail thrown below.
  AddIgnoredExceptionClass(typeid(EZYXException));
  try {
    ThrowAppError(1); // EFail descends from EZYXException
  } catch (const EFail&) {
  }
  EXPECT_EQ(StackRecords::Count(), 0u);
  RemoveIgnoredExceptionClass(typeid(EZYXException));
  try {
    ThrowAppError(1);
  } catch (const EFail&) {
  }
  EXPECT_EQ(StackRecords::Count(), 1u);
}

TEST_F(ExceptHook, RecentStacksNewestFirstWithContainedTextsDropped) {
  const char16_t* stacks[] = {u"old-1",   u"old-2",   u"c-frame\r\nx", u"d-frame",
                              u"e-frame", u"f-frame", u"g-frame",      u"h-frame",
                              u"i-frame", u"j-frame", u"D-FRAME",      u"k-frame"};
  const auto now = Clock::TInstant{} + std::chrono::hours(24 * 365 * 50);
  // Set before the records are made, because the constructor that takes a text stamps them with
  // the current time.
  clock.SetNow(now);
  for (auto s : stacks) StackRecords::Add(std::make_unique<TStackInfo>(u"", s));
  // A record older than 15 days is left out.
  StackRecords::Add(std::make_unique<TStackInfo>(u"", std::vector<uintptr_t>{1},
                                                 now - std::chrono::hours(24 * 16), 1));
  // Thirteen records went in, so the limit has already pushed out the first three: old-1, old-2
  // and c-frame. The aged record is still among the ten and is left out only when the texts are
  // collected.
  EXPECT_EQ(StackRecords::Count(), 10u);
  std::u16string report = AddRecentStacks(u"exe stack\r\nC-FRAME\r\nX");
  const std::u16string& sep = SeparatorLine();
  // D-FRAME (newest but one) stays; d-frame, found in it ignoring case, and c-frame, found
  // in the executable's text, go; old-1, old-2 and the aged record are gone.
  EXPECT_EQ(report, u"exe stack\r\nC-FRAME\r\nX" + sep + u"k-frame" + sep + u"D-FRAME" + sep +
                        u"j-frame" + sep + u"i-frame" + sep + u"h-frame" + sep + u"g-frame" + sep +
                        u"f-frame" + sep + u"e-frame");
  EXPECT_EQ(sep, u"\r\n" + std::u16string(80, u'-') + u"\r\n");
}

TEST(DropContainedStacks, EmptyTextsAreNeverContained) {
  TStrColl c;
  c.Append({u"abc", u"", u"B", u"xbcx", u"ABC"});
  // From the end: ABC is found in abc and goes, xbcx is in no earlier text and stays, B is found
  // in abc and goes, and the empty text is skipped. The first text is never tested.
  DropContainedStacks(c);
  EXPECT_EQ(c.GetAsArray(), (TDynStringArray{u"abc", u"", u"xbcx"}));
}

namespace {
// The buffer size of each call to the fake procedures below, in order.
std::vector<uint32_t> sizes;

// Fills every buffer, so that ReadExeStackList goes through all its sizes, and answers with more
// than the buffer can hold.
uint32_t TBX_STDCALL AlwaysFull(uint32_t, char* Buffer, uint32_t Size) {
  sizes.push_back(Size);
  std::memset(Buffer, 'x', Size - 1);
  Buffer[Size - 1] = 0;
  return Size + 5; // claims more than fits
}

// Builds the number from one character, so it suits thread numbers from 0 to 9.
uint32_t TBX_STDCALL ShortText(uint32_t ThreadID, char* Buffer, uint32_t Size) {
  sizes.push_back(Size);
  return CopyToAnsiBuffer(u"thread " + std::u16string(1, char16_t(u'0' + ThreadID)), Buffer, Size);
}
} // namespace

TEST(ReadExeStackList, BufferGrowsTenfoldUpTo10MB) {
  sizes.clear();
  std::u16string text = ReadExeStackList(7, &AlwaysFull);
  EXPECT_EQ(sizes, (std::vector<uint32_t>{10240, 102400, 1024000, 10240000}));
  // The last answer claimed 10240005 bytes; the result must stop at the 10239999 that the buffer
  // really holds.
  EXPECT_EQ(text.size(), 10240000u - 1);

  sizes.clear();
  EXPECT_EQ(ReadExeStackList(3, &ShortText), u"thread 3");
  // The eight bytes of the text fit into the first buffer, so there is no second call.
  EXPECT_EQ(sizes.size(), 1u);
  EXPECT_EQ(ReadExeStackList(3, nullptr), u"");
}

TEST(CopyToAnsiBuffer, CutsToTheBufferAndEndsWithNul) {
  char buf[4] = {'?', '?', '?', '?'};
  // Five characters meet a buffer of four bytes: three are copied and the fourth byte takes the
  // NUL.
  EXPECT_EQ(CopyToAnsiBuffer(u"caf\u00e9s", buf, 4), 3u);
  EXPECT_STREQ(buf, "caf");
  EXPECT_EQ(CopyToAnsiBuffer(u"\u00e9", buf, 4), 1u);
  // Expects a system code page such as Windows-1252, where this letter is the single byte 0xE9.
  EXPECT_EQ(static_cast<uint8_t>(buf[0]), 0xE9) << "system code page";
  EXPECT_EQ(CopyToAnsiBuffer(u"x", buf, 0), 0u);
  EXPECT_EQ(CopyToAnsiBuffer(u"x", nullptr, 4), 0u);
}

TEST(CRExceptionInfoRecA, RecordLayout) {
#if defined(_WIN32) && !defined(_WIN64)
  // Twelve fields of four bytes each, without padding. The bug-report library reads the record by
  // these offsets, so a moved field would break the exchange.
  EXPECT_EQ(sizeof(TCRExceptionInfoRecA), 48u);
  struct {
    size_t Offset, Expected;
  } fields[] = {
      {offsetof(TCRExceptionInfoRecA, eiCB), 0},
      {offsetof(TCRExceptionInfoRecA, eiHWND), 4},
      {offsetof(TCRExceptionInfoRecA, eiExClass), 8},
      {offsetof(TCRExceptionInfoRecA, eiExClassLen), 12},
      {offsetof(TCRExceptionInfoRecA, eiExMsg), 16},
      {offsetof(TCRExceptionInfoRecA, eiExMsgLen), 20},
      {offsetof(TCRExceptionInfoRecA, eiExAddress), 24},
      {offsetof(TCRExceptionInfoRecA, eiFormattedMsg), 28},
      {offsetof(TCRExceptionInfoRecA, eiFormattedMsgLen), 32},
      {offsetof(TCRExceptionInfoRecA, eiStack), 36},
      {offsetof(TCRExceptionInfoRecA, eiStackLen), 40},
      {offsetof(TCRExceptionInfoRecA, eiInConsole), 44},
  };
  for (const auto& f : fields) EXPECT_EQ(f.Offset, f.Expected);
#else
  GTEST_SKIP() << "the record is 48 bytes in the 32-bit product only";
#endif
}

TEST(CRExceptionInfo, RecordRoundTripAndDisposal) {
  EFail e(u"caf\u00e9 failed");
  TCRExceptionInfo info(&e, AddrA);
  EXPECT_EQ(info.ExeptionClass(), u"EFail");
  EXPECT_EQ(info.ExceptionMsg(), u"caf\u00e9 failed");
  EXPECT_EQ(info.FormattedMsg(), u"caf\u00e9 failed");
  TCRExceptionInfoRecA rec;
  info.CreateCRExceptionInfo(rec);
  EXPECT_EQ(rec.eiCB, sizeof rec);
  EXPECT_EQ(rec.eiHWND, 0u);
  EXPECT_STREQ(rec.eiExClass, "EFail");
  EXPECT_EQ(rec.eiExClassLen, 5u);
  EXPECT_STREQ(rec.eiExMsg, "caf\xe9 failed");
  // Four letters, a space and six letters make 11; the closing NUL is not counted.
  EXPECT_EQ(rec.eiExMsgLen, 11u);
  EXPECT_EQ(rec.eiExAddress, AddrA);
  // True is passed as -1, not as 1.
  EXPECT_EQ(rec.eiInConsole, info.InConsole() ? -1 : 0);
  auto back = TCRExceptionInfo::ConvertFrom(rec);
  EXPECT_EQ(back->ExceptionMsg(), info.ExceptionMsg());
  EXPECT_EQ(back->ExceptionAddr(), AddrA);
  // Disposal must reset the fields as well as free the texts, so that the record reads as empty
  // and can still be converted afterwards.
  TCRExceptionInfo::DisposeCRExceptionInfo(rec);
  EXPECT_EQ(rec.eiExMsg, nullptr);
  EXPECT_EQ(rec.eiCB, 0u);
  EXPECT_TRUE(TCRExceptionInfo::IsEmptyRec(rec));
  EXPECT_EQ(TCRExceptionInfo::ConvertFrom(rec)->ExeptionClass(), u"");

  // An exception from outside the program's own classes must still yield its message, and a null
  // exception gives empty texts.
  std::runtime_error plain("plain");
  TCRExceptionInfo other(&plain, nullptr);
  EXPECT_EQ(other.ExceptionMsg(), u"plain");
  TCRExceptionInfo none(nullptr, nullptr);
  EXPECT_EQ(none.ExeptionClass(), u"");
  EXPECT_EQ(none.ExceptionMsg(), u"");
}

TEST_F(ExceptHook, FakeBugReportLibraryReceivesTheReport) {
  std::u16string dir = ExeFolder() + u"/fakebugreport";
  // The library lies in the subfolder, so a search of the executable's folder alone must find
  // nothing.
  EXPECT_FALSE(TBugReportDLL({ExeFolder()}).Valid()) << "never found by bare name";
  // The first folder has no library, which also checks that the search goes on to the next one.
  // The library bound by SetUp is kept in old and put back at the end.
  auto old = SetBugReportDLL(std::make_unique<TBugReportDLL>(std::vector{ExeFolder(), dir}));
  ASSERT_TRUE(BugReportDLL()->Valid()) << "not found in " << std::string(dir.begin(), dir.end());
  // Opening the same path again gives the copy that is already loaded, so the counters read here
  // are those that the hook's calls change.
  plat::TModuleHandle fake = plat::OpenModuleAtPath(BugReportDLL()->LibraryPath());
  ASSERT_NE(fake, nullptr);
  auto sym = [&](const char* N) { return plat::ModuleSymbol(fake, N); };
  auto text = reinterpret_cast<const char* (*)(int)>(sym("FakeText"));
  auto textLen = reinterpret_cast<uint32_t (*)(int)>(sym("FakeTextLen"));
  auto shows = reinterpret_cast<int (*)()>(sym("FakeShows"));
  auto sends = reinterpret_cast<int (*)()>(sym("FakeSends"));
  ASSERT_TRUE(text && textLen && shows && sends);
  // Taken as a starting value, so the check below does not depend on earlier calls.
  int shown = shows();

  try {
    ThrowAppError(4);
  } catch (const EFail& e) {
    // Called directly, since the fixture has replaced the display routine. AddrB is not where the
    // exception was raised, so finding it in the record shows that the given address is passed on.
    ShowErrorReport(&e, AddrB);
  }
  EXPECT_EQ(shows(), shown + 1);
  EXPECT_EQ(reinterpret_cast<uint32_t (*)()>(sym("FakeRecordCB"))(), sizeof(TCRExceptionInfoRecA));
  EXPECT_EQ(reinterpret_cast<uint32_t (*)()>(sym("FakeRecordSize"))(),
            sizeof(TCRExceptionInfoRecA));
  EXPECT_EQ(reinterpret_cast<const void* (*)()>(sym("FakeAddress"))(), AddrB);
  // The fake numbers its texts: 0 is the class, 1 the message, 2 the formatted message and 3 the
  // stack.
  EXPECT_STREQ(text(0), "EFail");
  EXPECT_STREQ(text(1), "app error e");
  EXPECT_EQ(textLen(1), 11u);
  EXPECT_STREQ(text(2), "app error e");
  std::string stack = text(3);
  EXPECT_EQ(textLen(3), stack.size());
  EXPECT_EQ(stack.rfind(std::string("\r\n") + std::string(80, '-') + "\r\n", 0), 0u)
      << "the executable publishes no stack: the report begins with a separator";
#ifndef _WIN32
  EXPECT_NE(stack.find("ThrowAppError"), std::string::npos);
#endif
  // Without an exception description the call must still reach the library and bring back the file
  // name.
  EXPECT_EQ(BugReportDLL()->CreateExceptionFile(nullptr), u"report-1.txt");
  ASSERT_TRUE(BugReportDLL()->HasSendBugReport());
  BugReportDLL()->SendBugReport();
  EXPECT_EQ(sends(), 1);
  EXPECT_EQ(BugReportDLL()->GetExceptionFormHandle(), 0x1234u);
  // Gives back only the handle opened by this test; the bound object still holds its own.
  plat::CloseModule(fake);
  // The fake comes back as the result and is destroyed at once, because nothing takes it.
  SetBugReportDLL(std::move(old));
}

TEST_F(ExceptHook, StacksPublishedToOtherModules) {
  char buf[64];
  // The pointer is set only because SetUp installed the hook; without that it would be null here.
  EXPECT_EQ(__GetAdditionalExceptionStacks(nullptr, 10), 0u);
  EXPECT_EQ(__GetAdditionalExceptionStacks(buf, 0), 0u);
  StackRecords::Add(std::make_unique<TStackInfo>(u"", u"published"));
  uint32_t n = __GetAdditionalExceptionStacks(buf, sizeof buf);
  // The buffer of 64 holds 63 characters and the NUL. CR LF takes two, which leaves 61 of the 80
  // hyphens.
  EXPECT_EQ(std::string(buf, n), std::string("\r\n") + std::string(61, '-'));
  char big[256];
  n = __GetAdditionalExceptionStacks(big, sizeof big);
  EXPECT_EQ(std::string(big, n), std::string("\r\n") + std::string(80, '-') + "\r\n" + "published");
  EXPECT_EQ(StackRecords::Count(), 1u) << "publishing keeps the records";
}
