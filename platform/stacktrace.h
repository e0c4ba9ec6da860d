// Stacks of the running threads, the modules that hold code addresses, and the raise
// notifications that let the system see every C++ exception where it is thrown.
//
// The native build walks the stack with libunwind and names procedures from the modules'
// symbol tables; the Windows build walks with the system's CaptureStackBackTrace and gives
// module and offset (procedure names only where the module exports them).
#pragma once
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace plat {

// Return addresses of the calling thread, innermost first; the frames of this call and
// the Skip frames above it are left out.
std::vector<uintptr_t> CaptureStack(int Skip = 0);

struct TFrameInfo {
  std::u16string ModulePath; // empty when no module holds the address
  uintptr_t ModuleOffset = 0;
  std::u16string ProcName; // empty when unknown
  uintptr_t ProcOffset = 0;
};
TFrameInfo DescribeAddress(uintptr_t Address);

// Whether the process is a console program (every program of the native stand-in is).
bool ProcessIsConsole();

// Called on the raising thread whenever a C++ exception is thrown in this module, before
// the run time starts to unwind; Address lies in the code that threw.
using TRaiseNotifyProc = void (*)(const std::type_info* Type, void* Obj, const void* Address);
void AddRaiseNotification(TRaiseNotifyProc Proc);
void RemoveRaiseNotification(TRaiseNotifyProc Proc);
// Whether a thrown object of type Thrown would be caught by a handler for Target (Target or
// one of its public bases).
bool ThrownTypeIs(const std::type_info* Thrown, void* Obj, const std::type_info& Target);

} // namespace plat
