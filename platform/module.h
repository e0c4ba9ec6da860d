// Loading libraries at run time.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace plat {

using TModuleHandle = void*;

// Loads a library by path or name; none when it cannot be loaded.
TModuleHandle OpenModule(const std::u16string& Path);
// Loads a library by its full path only, with the system's critical-error dialogs off;
// its own dependencies are looked for in its folder first.
TModuleHandle OpenModuleAtPath(const std::u16string& FullPath);
// Loads a library by its bare file name from the system's safe places only: on Windows the
// application's folder and the system folder, never the current folder; natively the
// loader's library path. A name with a folder in it is refused. The critical-error dialogs
// are off.
TModuleHandle OpenModuleSafeSearch(const std::u16string& FileName);
// The process's executable (not to be closed).
TModuleHandle MainModule();
void* ModuleSymbol(TModuleHandle Module, const char* Name);
// An entry found by its export ordinal; none natively, where libraries have no ordinals.
void* ModuleOrdinal(TModuleHandle Module, uint16_t Ordinal);
void CloseModule(TModuleHandle Module);
// Whether the library at Path is loaded in this process now; loads nothing.
bool ModuleLoaded(const std::u16string& Path);

// Runs Fn(Ctx) and answers false when it ends by a C++ exception or, on Windows, by a
// processor fault (access violation, illegal instruction, division by zero and their kin)
// raised inside it, as a loaded library may do. Guards may nest.
bool GuardedCall(void (*Fn)(void*), void* Ctx);
template <class F>
bool Guarded(F&& Body) {
  return GuardedCall([](void* C) { (*static_cast<std::remove_reference_t<F>*>(C))(); },
                     const_cast<void*>(static_cast<const void*>(&Body)));
}
// The text of the last loading error of this thread.
std::u16string LastModuleError();

#if defined(__i386__)
// Calls Fn, an entry of a loaded library, with word-sized arguments whatever its calling
// convention: a stdcall entry pops its arguments, a cdecl one leaves them to the caller, and
// either way the stack stands as before the call (kept in a register both conventions
// preserve). The answer is the entry's EAX. Only 32-bit x86 has the two conventions.
inline uint32_t CallEitherConvention(void* Fn, std::initializer_list<uint32_t> Args) {
  const uint32_t* first = Args.begin();
  uint32_t n = static_cast<uint32_t>(Args.size());
  uint32_t result;
  __asm__ volatile("movl %%esp, %%edi\n\t"
                   // The arguments' room, then the stack aligned to 16 bytes at the call.
                   "leal (,%%ecx,4), %%esi\n\t"
                   "subl %%esi, %%esp\n\t"
                   "andl $-16, %%esp\n\t"
                   "addl %%esi, %%esp\n\t"
                   "1:\n\t"
                   "testl %%ecx, %%ecx\n\t"
                   "jz 2f\n\t"
                   "pushl -4(%%edx,%%ecx,4)\n\t"
                   "decl %%ecx\n\t"
                   "jmp 1b\n\t"
                   "2:\n\t"
                   "call *%%eax\n\t"
                   "movl %%edi, %%esp"
                   : "=a"(result), "+c"(n), "+d"(first)
                   : "0"(Fn)
                   : "esi", "edi", "memory", "cc");
  return result;
}
#endif

} // namespace plat
