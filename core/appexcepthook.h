// The exception hook: it records the stack of every exception where it is raised, filters
// out repeated errors, lets the error dialogs of one executable appear one at a time, and
// hands an error report with the recorded stacks to the company's bug-report library when
// that library is present, else to the platform's default error box.
#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/appexceptinfo.h"
#include "core/clock.h"
#include "core/strcoll.h"
#include "platform/export.h"
#include "platform/module.h"

// One recorded stack.
class TStackInfo : public TObject {
  TBX_CLASS_NAME(TStackInfo)
public:
  using TClock = std::chrono::system_clock;

  TStackInfo(std::u16string AExceptionClass, std::u16string AStack);
  TStackInfo(std::u16string AExceptionClass, std::vector<uintptr_t> AStack, TClock::time_point AAt,
             uint32_t AThreadID);

  // The calling thread's stack from the raise address on (the frames of the hook itself
  // are left out when the address is found on the stack).
  static std::unique_ptr<TStackInfo> Capture(std::u16string AExceptionClass,
                                             const void* AExceptAddr);

  // The stack as text lines, made on first demand and kept.
  const std::u16string& StackStr();
  const std::u16string& ExceptionClass() const { return fExceptionClass; }
  const std::vector<uintptr_t>& Stack() const { return fStack; }
  TClock::time_point DTStamp() const { return fDTStamp; }
  uint32_t ThreadID() const { return fThreadID; }

private:
  std::u16string fExceptionClass;
  std::u16string fStackStr;
  bool fHasStackStr = false;
  std::vector<uintptr_t> fStack;
  TClock::time_point fDTStamp;
  uint32_t fThreadID = 0;
};

// Per frame: the virtual address, the module's name and the offset in it, the procedure
// and the offset in it.
std::u16string StackListToText(const std::vector<uintptr_t>& Stack);

// The recorded stacks, oldest first; at most 10 are kept. Thread-safe.
namespace StackRecords {
inline constexpr size_t MaxRecords = 10;
void Add(std::unique_ptr<TStackInfo> Info);
size_t Count();
void Clear();
// The texts of the records from the newest to the oldest, leaving out records more than
// 15 days old; with AClear every record is freed afterwards.
void CollectRecentStacks(TStrColl& Coll, bool AClear);
} // namespace StackRecords

// Exceptions whose raises are not recorded (the class and its descendants).
void AddIgnoredExceptionClass(const std::type_info& Class);
void RemoveIgnoredExceptionClass(const std::type_info& Class);
// The raise notification: records the stack unless the class is ignored.
void RecordExceptionStack(const std::type_info* Type, void* Obj, const void* ExceptAddr);

// The display filter chained in front of the previous one (the silence filter).
bool RepeatExceptionFilter(const std::exception* ExceptObject, const void* ExceptAddr);
// Forgets the last address and message.
void ResetRepeatExceptionFilter();

// CR LF, 80 hyphens, CR LF.
const std::u16string& SeparatorLine();
// Removes, from the last text to the second, every text found (ignoring case) inside an
// earlier one.
void DropContainedStacks(TStrColl& Coll);
// The report's stack text: AStack, then the recent stacks (records freed), duplicates
// dropped, joined by SeparatorLine.
std::u16string AddRecentStacks(const std::u16string& AStack);

// The executable's published stack of a thread's last exception.
using TGetLastExceptionStackList = uint32_t(TBX_STDCALL*)(uint32_t ThreadID, char* Buffer,
                                                          uint32_t Size);
using TGetAdditionalExceptionStacks = uint32_t(TBX_STDCALL*)(char* Buffer, uint32_t Size);
using TJclHookExceptProc = void(TBX_STDCALL*)(void* Module);
// Exported: set at start-up to this library's publisher of its recorded stacks.
extern "C" TBX_EXPORT_DATA TGetAdditionalExceptionStacks __GetAdditionalExceptionStacks;
// Exported and left unset: the executable's own variables of these names are read.
extern "C" TBX_EXPORT_DATA TGetLastExceptionStackList __GetLastExceptionStackList;
extern "C" TBX_EXPORT_DATA TJclHookExceptProc __JclHookExcept;

// The buffer sizes tried: 10240, 102400, then ten times larger, never above this.
inline constexpr uint32_t MaxExeStackListBuffer = 10 * 1024 * 1024;
// What Proc answers for the thread; empty without Proc.
std::u16string ReadExeStackList(uint32_t ThreadID, TGetLastExceptionStackList Proc);
// The same from the executable's __GetLastExceptionStackList.
std::u16string ReadExeStackList(uint32_t ThreadID);
// Copies Text as ANSI (at most Size - 1 bytes and a NUL); the bytes copied.
uint32_t CopyToAnsiBuffer(const std::u16string& Text, char* Buffer, uint32_t Size);

class TCRExceptInfoWithStack : public TCRExceptionInfo {
  TBX_CLASS_NAME(TCRExceptInfoWithStack)
public:
  // The stack text is the executable's stack of this thread, then the recent stacks.
  TCRExceptInfoWithStack(const std::exception* AE, const void* AExAddr);
};

// The company's bug-report library "bugreport.dll", looked for by full path only.
class TBugReportDLL : public TObject {
  TBX_CLASS_NAME(TBugReportDLL)
public:
  static constexpr const char16_t* LibraryName = u"bugreport.dll";
  // Looks in this module's folder, then in its parent, then in the installation's root
  // folder; never through the system's search path.
  TBugReportDLL();
  // Looks in the given folders in order (a trailing separator is optional).
  explicit TBugReportDLL(const std::vector<std::u16string>& Folders);
  ~TBugReportDLL() override;
  TBugReportDLL(const TBugReportDLL&) = delete;
  TBugReportDLL& operator=(const TBugReportDLL&) = delete;

  // ShowExceptionInformation was found.
  bool Valid() const { return fShowExceptionProc != nullptr; }
  const std::u16string& LibraryPath() const { return fPath; }
  void ShowException(const TCRExceptionInfo* AInfo);
  std::u16string CreateExceptionFile(const TCRExceptionInfo* AInfo);
  bool HasSendBugReport() const { return fSendBugReport != nullptr; }
  void SendBugReport();
  uint32_t GetExceptionFormHandle();

private:
  using TShowExceptionInformation = void(TBX_STDCALL*)(TCRExceptionInfoRecA* AInfo);
  using TCreateExceptInfoFile = void(TBX_STDCALL*)(char16_t** FileName,
                                                   TCRExceptionInfoRecA* AInfo);
  using TSendBugReport = void(TBX_STDCALL*)();
  using TGetExceptionFormHandle = uint32_t(TBX_STDCALL*)();
  void Bind(const std::vector<std::u16string>& Folders);

  plat::TModuleHandle fHandle = nullptr;
  TShowExceptionInformation fShowExceptionProc = nullptr;
  TCreateExceptInfoFile fCreateExceptInfoFile = nullptr;
  TSendBugReport fSendBugReport = nullptr;
  TGetExceptionFormHandle fGetExceptionFormHandle = nullptr;
  std::u16string fPath;
};

// The library bound at start-up (none before and after).
TBugReportDLL* BugReportDLL();
// Replaces the bound library; the old one is given back.
std::unique_ptr<TBugReportDLL> SetBugReportDLL(std::unique_ptr<TBugReportDLL> ADLL);
// Shows the description through the bound library; false when there is none or it is
// not valid.
bool ShowInBugReport(const TCRExceptionInfo* AInfo);

// The semaphore name of an executable path: "Local\ShowError." and the path (when longer
// than 200 characters, the 200 that precede its last one) with "\" as "_" and A to Z in
// lower case.
std::u16string ObjectNameFromPath(const std::u16string& Path);
// The display routine: one error dialog at a time per executable.
void ShowErrorReport(const std::exception* AE, const void* AExAddr);

// Start-up and unload of the hook.
void InitAppExceptHook();
void DoneAppExceptHook();
