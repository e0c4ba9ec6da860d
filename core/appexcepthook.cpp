/*
 * Records a call stack when an exception is raised and turns a displayed error into a report that
 * carries the recorded stacks. InitAppExceptHook installs the display routine, the raise
 * notification and the repeat filter, and DoneAppExceptHook takes them out again.
 * RepeatExceptionFilter can hold an error back; ShowErrorReport collects the executable's stack
 * and the recorded ones and gives them to the bug-report library, or falls back to the default
 * box. The parts share one THookState, where the records and the ignored classes each have their
 * own lock.
 */
#include "core/appexcepthook.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "core/zyxrootdir.h"
#include "platform/codepage.h"
#include "platform/comstring.h"
#include "platform/excdisplay.h"
#include "platform/files.h"
#include "platform/namedsem.h"
#include "platform/stacktrace.h"
#include "platform/threads.h"

// The procedure through which other modules of the process read this library's stacks,
// and the two variables that an executable's own hook publishes; this library reads them
// from the executable and leaves its own copies unset.
extern "C" {
TBX_EXPORT_DATA TGetAdditionalExceptionStacks __GetAdditionalExceptionStacks = nullptr;
TBX_EXPORT_DATA TGetLastExceptionStackList __GetLastExceptionStackList = nullptr;
TBX_EXPORT_DATA TJclHookExceptProc __JclHookExcept = nullptr;
}

namespace {

// Digits is a minimum: Hex(0x2F, 8) gives 0000002F, while a longer number keeps all its digits.
// The loop runs at least once, so 0 gives "0" and not an empty text.
std::u16string Hex(uintptr_t V, int Digits) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  std::u16string s;
  do {
    s.insert(s.begin(), digits[V & 15]);
    V >>= 4;
  } while (V != 0);
  if (static_cast<int>(s.size()) < Digits) s.insert(0, Digits - s.size(), u'0');
  return s;
}

std::u16string FileNameOf(const std::u16string& Path) {
  size_t p = Path.find_last_of(u"\\/");
  return p == std::u16string::npos ? Path : Path.substr(p + 1);
}

// The folder of a path without its trailing separator; empty when it has none.
std::u16string FolderOf(std::u16string Path) {
  while (!Path.empty() && (Path.back() == u'\\' || Path.back() == u'/')) Path.pop_back();
  size_t p = Path.find_last_of(u"\\/");
  return p == std::u16string::npos ? std::u16string() : Path.substr(0, p);
}

// Folds only a to z; texts that differ in the case of another letter, such as an umlaut, stay
// different.
std::u16string UpperAscii(std::u16string S) {
  for (char16_t& c : S)
    if (c >= u'a' && c <= u'z') c -= 32;
  return S;
}

// Two hexadecimal digits per byte: 8 in a 32-bit build, 16 in a 64-bit one.
constexpr int AddrDigits = sizeof(void*) * 2;

// The hook's state lives from first use to the end of the process: the library's start-up
// and unload run from other modules' static objects, whose order against ours is unknown.
struct THookState {
  std::mutex RecordsLock;
  std::deque<std::unique_ptr<TStackInfo>> Records;
  std::mutex IgnoredLock;
  std::vector<const std::type_info*> IgnoredClasses;
  // The filter that was active at start-up. RepeatExceptionFilter asks it first, and
  // DoneAppExceptHook puts it back.
  TExceptionShowFilter PreviousFilter = nullptr;
  // What the repeat filter remembers of the last error; null and an empty message match nothing.
  const void* LastExceptAddr = nullptr;
  std::u16string LastExceptMsg;
  std::unique_ptr<TBugReportDLL> BugReport;
  // True only when InitAppExceptHook found no display routine and set its own, so that unloading
  // undoes just what was done.
  bool Installed = false;
};

THookState& State() {
  static THookState* state = new THookState;
  return *state;
}

} // namespace

// ---- Recorded stacks ----

TStackInfo::TStackInfo(std::u16string AExceptionClass, std::u16string AStack)
    : fExceptionClass(std::move(AExceptionClass)), fStackStr(std::move(AStack)), fHasStackStr(true),
      fDTStamp(Clock::Now()), fThreadID(plat::CurrentThreadId()) {}

std::unique_ptr<TStackInfo> TStackInfo::Capture(std::u16string AExceptionClass,
                                                const void* AExceptAddr) {
  std::vector<uintptr_t> stack = plat::CaptureStack();
  auto raise = std::find(stack.begin(), stack.end(), reinterpret_cast<uintptr_t>(AExceptAddr));
  // The raise address itself stays as the first frame. When it is not found, the whole capture is
  // kept, including the frames of the hook.
  if (raise != stack.end()) stack.erase(stack.begin(), raise);
  return std::make_unique<TStackInfo>(std::move(AExceptionClass), std::move(stack), Clock::Now(),
                                      plat::CurrentThreadId());
}

TStackInfo::TStackInfo(std::u16string AExceptionClass, std::vector<uintptr_t> AStack,
                       TClock::time_point AAt, uint32_t AThreadID)
    : fExceptionClass(std::move(AExceptionClass)), fStack(std::move(AStack)), fDTStamp(AAt),
      fThreadID(AThreadID) {}

// A captured record holds only addresses until its text is asked for, which keeps the work at each
// raise small. The flag is needed because an empty stack has an empty text. This writes to the
// record without a lock of its own; CollectRecentStacks calls it with RecordsLock held.
const std::u16string& TStackInfo::StackStr() {
  if (!fHasStackStr) {
    fStackStr = StackListToText(fStack);
    fHasStackStr = true;
  }
  return fStackStr;
}

// In a 32-bit build a frame reads like "[0040A1C0] host.exe+0000A1C0 Run + $1C". A question mark
// replaces an unknown module, and the procedure part is left out when there is no name.
std::u16string StackListToText(const std::vector<uintptr_t>& Stack) {
  std::u16string out;
  for (uintptr_t a : Stack) {
    plat::TFrameInfo f = plat::DescribeAddress(a);
    if (!out.empty()) out += u"\r\n";
    // Appended piece by piece: g++ 12 takes a text joined to a literal first for an overlap.
    out += u"[";
    out += Hex(a, AddrDigits);
    out += u"] ";
    out += f.ModulePath.empty() ? u"?" : FileNameOf(f.ModulePath);
    out += u"+";
    out += Hex(f.ModuleOffset, 8);
    if (!f.ProcName.empty()) out += u" " + f.ProcName + u" + $" + Hex(f.ProcOffset, 1);
  }
  return out;
}

namespace StackRecords {

void Add(std::unique_ptr<TStackInfo> Info) {
  THookState& st = State();
  std::unique_ptr<TStackInfo> dropped; // freed outside the lock
  std::lock_guard<std::mutex> g(st.RecordsLock);
  st.Records.push_back(std::move(Info));
  // The eleventh record pushes out the oldest, so the limit holds again before the lock is
  // released.
  if (st.Records.size() > MaxRecords) {
    dropped = std::move(st.Records.front());
    st.Records.pop_front();
  }
}

size_t Count() {
  THookState& st = State();
  std::lock_guard<std::mutex> g(st.RecordsLock);
  return st.Records.size();
}

void Clear() {
  THookState& st = State();
  // Declared before the guard on purpose: locals are destroyed in reverse order, so the lock is
  // released first and the old records are freed after it.
  std::deque<std::unique_ptr<TStackInfo>> old;
  std::lock_guard<std::mutex> g(st.RecordsLock);
  old.swap(st.Records);
}

void CollectRecentStacks(TStrColl& Coll, bool AClear) {
  THookState& st = State();
  std::deque<std::unique_ptr<TStackInfo>> old;
  std::lock_guard<std::mutex> g(st.RecordsLock);
  // A record exactly 360 hours old still counts. Older ones are skipped here but stay stored
  // unless AClear is set.
  auto oldest = Clock::Now() - std::chrono::hours(24 * 15);
  for (auto it = st.Records.rbegin(); it != st.Records.rend(); ++it)
    if ((*it)->DTStamp() >= oldest) Coll.PushStr((*it)->StackStr());
  if (AClear) old.swap(st.Records);
}
} // namespace StackRecords

namespace {
// Asks ThrownTypeIs instead of comparing types, so that descendants match too: with EZYXException
// listed, a thrown EFail is ignored.
bool IsIgnoredClass(const std::type_info* Type, void* Obj) {
  THookState& st = State();
  std::lock_guard<std::mutex> g(st.IgnoredLock);
  for (const std::type_info* t : st.IgnoredClasses)
    if (plat::ThrownTypeIs(Type, Obj, *t)) return true;
  return false;
}
} // namespace

void AddIgnoredExceptionClass(const std::type_info& Class) {
  THookState& st = State();
  std::lock_guard<std::mutex> g(st.IgnoredLock);
  // Compares the type_info objects and not their addresses, since one class can have several such
  // objects in a process made of several modules.
  for (const std::type_info* t : st.IgnoredClasses)
    if (*t == Class) return;
  st.IgnoredClasses.push_back(&Class);
}

void RemoveIgnoredExceptionClass(const std::type_info& Class) {
  THookState& st = State();
  std::lock_guard<std::mutex> g(st.IgnoredLock);
  std::erase_if(st.IgnoredClasses, [&](const std::type_info* t) { return *t == Class; });
}

// Runs at the raise, before it is known whether a handler exists, so exceptions that are caught
// later are recorded as well. Type and Obj serve only the ignore check; the class name in the
// record stays empty.
void RecordExceptionStack(const std::type_info* Type, void* Obj, const void* ExceptAddr) {
  if (IsIgnoredClass(Type, Obj)) return;
  StackRecords::Add(TStackInfo::Capture(std::u16string(), ExceptAddr));
}

// ---- Repeat filter ----

bool RepeatExceptionFilter(const std::exception* ExceptObject, const void* ExceptAddr) {
  THookState& st = State();
  // The earlier filter has to come first: an error it holds back is not remembered here and can
  // still be shown later.
  if (st.PreviousFilter && !st.PreviousFilter(ExceptObject, ExceptAddr)) return false;
  bool repeat = st.LastExceptAddr != nullptr && st.LastExceptAddr == ExceptAddr;
  st.LastExceptAddr = ExceptAddr;
  // The same address is enough, whatever the message says. The remembered message is left as it
  // was in this case.
  if (repeat) return false;
  if (ExceptObject) {
    std::u16string msg = ExceptionMessage(*ExceptObject);
    // Catches the same message from a different address. An empty message never counts as a
    // repeat.
    repeat = !st.LastExceptMsg.empty() && st.LastExceptMsg == msg;
    st.LastExceptMsg = std::move(msg);
    if (repeat) return false;
  }
  return true;
}

void ResetRepeatExceptionFilter() {
  State().LastExceptAddr = nullptr;
  State().LastExceptMsg.clear();
}

// ---- Stack texts ----

const std::u16string& SeparatorLine() {
  // Never deleted, so the reference stays good while static objects are being destroyed at exit.
  static const std::u16string* line =
      new std::u16string(u"\r\n" + std::u16string(80, u'-') + u"\r\n");
  return *line;
}

void DropContainedStacks(TStrColl& Coll) {
  // Going backwards, a removal shifts only texts that were already checked. The first text is
  // never tested and so always stays, and of two equal texts the earlier one is kept. A short text
  // that occurs only in a later one stays too.
  for (int32_t i = Coll.Count() - 1; i > 0; --i) {
    std::u16string text = UpperAscii(Coll.At(i));
    if (text.empty()) continue; // an empty text occurs nowhere
    for (int32_t j = 0; j < i; ++j)
      if (UpperAscii(Coll.At(j)).find(text) != std::u16string::npos) {
        Coll.AtFree(i);
        break;
      }
  }
}

// AStack goes in first because DropContainedStacks never removes the first text. When it is empty,
// the result therefore begins with a separator. Collecting with true empties the records, so a
// stack goes into one report only.
std::u16string AddRecentStacks(const std::u16string& AStack) {
  TStrColl coll;
  coll.PushStr(AStack);
  StackRecords::CollectRecentStacks(coll, true);
  DropContainedStacks(coll);
  return coll.GetTextStr(SeparatorLine());
}

uint32_t CopyToAnsiBuffer(const std::u16string& Text, char* Buffer, uint32_t Size) {
  if (!Buffer || Size == 0) return 0;
  std::string a = plat::WideToAnsi(Text);
  // One byte is kept for the NUL: of five bytes, a buffer of 4 takes three.
  size_t n = std::min<size_t>(a.size(), Size - 1);
  std::copy_n(a.data(), n, Buffer);
  Buffer[n] = '\0';
  return static_cast<uint32_t>(n);
}

std::u16string ReadExeStackList(uint32_t ThreadID, TGetLastExceptionStackList Proc) {
  if (!Proc) return {};
  std::string buf;
  uint32_t size = 10240;
  for (;;) {
    buf.assign(size, '\0');
    uint32_t n = Proc(ThreadID, buf.data(), size);
    // The buffer holds at most Size - 1 bytes, whatever the answer says.
    uint32_t held = std::min(n, size - 1);
    // A text of exactly size - 1 bytes cannot be told from one that was cut, so it also leads to
    // another try with a larger buffer.
    bool full = n >= size - 1;
    uint32_t next = size == 10240 ? 102400 : size * 10;
    // The sizes run 10240, 102400, 1024000, 10240000. The next would be 102400000, above the
    // limit, so the fourth answer is returned even when it is full.
    if (!full || next > MaxExeStackListBuffer)
      return plat::AnsiToWide(std::string_view(buf.data(), held));
    size = next;
  }
}

std::u16string ReadExeStackList(uint32_t ThreadID) {
  auto* var = static_cast<TGetLastExceptionStackList*>(
      plat::ModuleSymbol(plat::MainModule(), "__GetLastExceptionStackList"));
  // The symbol is the address of a variable, not the procedure itself. Finding our own variable
  // means that this code is part of the executable and there is no other publisher to ask.
  if (!var || var == &__GetLastExceptionStackList) return {};
  return ReadExeStackList(ThreadID, *var);
}

TCRExceptInfoWithStack::TCRExceptInfoWithStack(const std::exception* AE, const void* AExAddr)
    : TCRExceptionInfo(AE, AExAddr) {
  // Asks for the current thread's stack, so the object has to be made on the thread that raised
  // the error.
  fStack = AddRecentStacks(ReadExeStackList(plat::CurrentThreadId()));
}

// ---- The bug-report library ----

namespace {
// Gives InitAppExceptHook an address inside this module's code, from which it works out the
// module's base.
void ThisModuleMarker() {}
} // namespace

TBugReportDLL::TBugReportDLL() {
  std::u16string dir = FolderOf(plat::ThisModuleFileName());
  std::vector<std::u16string> folders;
  if (!dir.empty()) {
    folders.push_back(dir);
    std::u16string parent = FolderOf(dir);
    if (!parent.empty()) folders.push_back(parent);
  }
  // In place of the system's search path, which would load whatever library of that name
  // comes first: the installation's root folder.
  std::u16string root = FolderOf(GetRootDir() + u"x");
  if (!root.empty() && std::find(folders.begin(), folders.end(), root) == folders.end())
    folders.push_back(root);
  Bind(folders);
}

TBugReportDLL::TBugReportDLL(const std::vector<std::u16string>& Folders) { Bind(Folders); }

void TBugReportDLL::Bind(const std::vector<std::u16string>& Folders) {
  for (std::u16string dir : Folders) {
    while (!dir.empty() && (dir.back() == u'\\' || dir.back() == u'/')) dir.pop_back();
    if (dir.empty()) continue;
    std::u16string path = dir + plat::PathDelim + LibraryName;
    fHandle = plat::OpenModuleAtPath(path);
    if (!fHandle) continue;
    fPath = path;
    fShowExceptionProc = reinterpret_cast<TShowExceptionInformation>(
        plat::ModuleSymbol(fHandle, "ShowExceptionInformation"));
    fCreateExceptInfoFile = reinterpret_cast<TCreateExceptInfoFile>(
        plat::ModuleSymbol(fHandle, "CreateExceptInfoFile"));
    fSendBugReport = reinterpret_cast<TSendBugReport>(plat::ModuleSymbol(fHandle, "SendBugReport"));
    fGetExceptionFormHandle = reinterpret_cast<TGetExceptionFormHandle>(
        plat::ModuleSymbol(fHandle, "GetExceptionFormHandle"));
    // The first library that loads ends the search, even if it lacks some of the functions. Their
    // pointers are then null, which Valid and the calling methods test.
    return;
  }
}

TBugReportDLL::~TBugReportDLL() { plat::CloseModule(fHandle); }

void TBugReportDLL::ShowException(const TCRExceptionInfo* AInfo) {
  if (!Valid() || !AInfo) return;
  TCRExceptionInfoRecHolder rec(AInfo);
  fShowExceptionProc(rec.Rec());
}

std::u16string TBugReportDLL::CreateExceptionFile(const TCRExceptionInfo* AInfo) {
  if (!Valid() || !fCreateExceptInfoFile) return {};
  TCRExceptionInfoRecHolder rec(AInfo);
  char16_t* name = nullptr;
  fCreateExceptInfoFile(&name, rec.Rec());
  // The library hands over a COM string. It is copied here and then freed, and a name that stayed
  // null gives an empty result.
  std::u16string result = name ? std::u16string(name) : std::u16string();
  plat::FreeComWideString(name);
  return result;
}

void TBugReportDLL::SendBugReport() {
  if (fSendBugReport) fSendBugReport();
}

uint32_t TBugReportDLL::GetExceptionFormHandle() {
  return fGetExceptionFormHandle ? fGetExceptionFormHandle() : 0;
}

TBugReportDLL* BugReportDLL() { return State().BugReport.get(); }

std::unique_ptr<TBugReportDLL> SetBugReportDLL(std::unique_ptr<TBugReportDLL> ADLL) {
  // After the swap ADLL owns the previous library, so the caller decides how long that one stays
  // loaded.
  std::swap(State().BugReport, ADLL);
  return ADLL;
}

bool ShowInBugReport(const TCRExceptionInfo* AInfo) {
  TBugReportDLL* dll = BugReportDLL();
  if (!dll || !dll->Valid()) return false;
  dll->ShowException(AInfo);
  return true;
}

// ---- The error report ----

std::u16string ObjectNameFromPath(const std::u16string& Path) {
  // For 250 characters the cut begins at index 49 and takes 200, up to the last but one. A path of
  // exactly 200 is used whole.
  std::u16string p = Path.size() > 200 ? Path.substr(Path.size() - 201, 200) : Path;
  for (char16_t& c : p) {
    // In a Windows object name a backslash may only end the "Local\" prefix, so those of the path
    // must go. Lower case makes different spellings of one path meet in the same semaphore.
    if (c == u'\\')
      c = u'_';
    else if (c >= u'A' && c <= u'Z')
      c += 32;
  }
  return u"Local\\ShowError." + p;
}

void ShowErrorReport(const std::exception* AE, const void* AExAddr) {
  std::unique_ptr<TCRExceptInfoWithStack> info;
  try {
    info = std::make_unique<TCRExceptInfoWithStack>(AE, AExAddr);
  } catch (...) {
    // The error itself is still shown, in the default box.
  }
  // A count of 1 under a name made from the executable's path lets one dialog through at a time,
  // also across several running instances.
  plat::TNamedSemaphore sem(ObjectNameFromPath(plat::ProcessImageName()), 1, 1);
  bool waited = sem.Wait();
  // Releases on every way out, exceptions included, but only after a successful wait, since any
  // other release would give back a count that was never taken.
  struct TRelease {
    plat::TNamedSemaphore& Sem;
    bool Waited;
    ~TRelease() {
      if (Waited) Sem.Release();
    }
  } release{sem, waited};
  bool shown = false;
  if (waited && info) {
    try {
      shown = ShowInBugReport(info.get());
    } catch (...) {
      shown = false;
    }
  }
  // Reached when the wait failed, the info could not be built, or the library is absent or threw.
  // After a successful wait the semaphore is still held, so this box takes its turn too.
  if (!shown) ShowDefaultErrorBox(AE, AExAddr);
}

// ---- Start-up and unload ----

namespace {
uint32_t TBX_STDCALL GetAdditionalExceptionStacks(char* Buffer, uint32_t Size) {
  if (!Buffer || Size == 0) return 0;
  // Other modules call this through a plain function pointer, so no C++ exception may leave it.
  // Collecting with false keeps the records for this library's own report.
  try {
    TStrColl coll;
    StackRecords::CollectRecentStacks(coll, false);
    DropContainedStacks(coll);
    // The records carry no class names: that part of the text stays empty.
    std::u16string text = SeparatorLine() + coll.GetTextStr(SeparatorLine());
    return CopyToAnsiBuffer(text, Buffer, Size);
  } catch (...) {
    Buffer[0] = '\0';
    return 0;
  }
}
} // namespace

void InitAppExceptHook() {
  THookState& st = State();
  // When another display routine is already set, neither the raise notification nor the publisher
  // is installed, and raises are not recorded by this call.
  if (!ExceptionDisplayProc) {
    ExceptionDisplayProc = &ShowErrorReport;
    st.Installed = true;
    // Announce this module to the executable's own hook.
    auto* announce =
        static_cast<TJclHookExceptProc*>(plat::ModuleSymbol(plat::MainModule(), "__JclHookExcept"));
    if (announce && announce != &__JclHookExcept && *announce) {
      // An address minus its offset in the module gives the module's base: 0x10005001 with offset
      // 0x5001 gives 0x10000000. The 1 is added on both sides and cancels out.
      plat::TFrameInfo self =
          plat::DescribeAddress(reinterpret_cast<uintptr_t>(&ThisModuleMarker) + 1);
      (*announce)(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&ThisModuleMarker) + 1 -
                                          self.ModuleOffset));
    }
    __GetAdditionalExceptionStacks = &GetAdditionalExceptionStacks;
    plat::AddRaiseNotification(&RecordExceptionStack);
  }
  if (!st.BugReport) st.BugReport = std::make_unique<TBugReportDLL>();
  StackRecords::Clear();
  // Call this once per DoneAppExceptHook: a second run in between would save RepeatExceptionFilter
  // as its own predecessor, and it would call itself without end.
  st.PreviousFilter = ExceptionShowFilter;
  ExceptionShowFilter = &RepeatExceptionFilter;
}

void DoneAppExceptHook() {
  THookState& st = State();
  // A filter that was put in front later is left in place. If it still calls
  // RepeatExceptionFilter, that one works without a predecessor.
  if (ExceptionShowFilter == &RepeatExceptionFilter) ExceptionShowFilter = st.PreviousFilter;
  st.PreviousFilter = nullptr;
  if (st.Installed) {
    // Removed before the records are cleared below, so that later raises do not fill them again.
    plat::RemoveRaiseNotification(&RecordExceptionStack);
    __GetAdditionalExceptionStacks = nullptr;
    if (ExceptionDisplayProc == &ShowErrorReport) ExceptionDisplayProc = nullptr;
    st.Installed = false;
  }
  StackRecords::Clear();
  ResetRepeatExceptionFilter();
  st.BugReport.reset();
}
