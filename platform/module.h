// Loading libraries at run time.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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
// The system's reason for the last loading error of this thread, in plain words: one line
// that names the library by its file name (the system's inserts and its own mention of the
// path filled or replaced with it), without a full stop at its end, so that it can stand
// inside a sentence ("Bad EXE format for LIBINCHI.DLL", "LIBINCHI.DLL: invalid ELF header").
std::u16string LastModuleError();
// Where the last failed load of this thread failed because a library the one asked for needs
// was not found while its own file was there (on Windows the system's "module not found" for
// a file that exists): Missing, and Name the file name of the first library of its imports
// that the system's search does not find (empty when each of them is there and one they need
// is missing). Natively never set: there the system's reason names the library it missed.
struct TDependencyFault {
  bool Missing = false;
  std::u16string Name;
};
TDependencyFault LastDependencyFault();

// The file names of the libraries a Windows library imports (its import table, of a 32- or
// 64-bit image), in the table's order, read from the bytes of its file; none where the bytes
// are no such image. Reads within Image only; the work grows with its size (at most one
// entry for every 20 bytes, a name at most 260 characters long).
std::vector<std::string> PeImportNames(std::string_view Image);

// The same of any system text about the library at Path: the path and the inserts %1 .. %99
// (with their !format! when given) name the file by its name, other inserts go, the
// message escapes (%% %n %r %t %0 %. %! and "% ") are taken as the system takes them, line
// breaks and runs of blanks become one blank, no blank stands before a punctuation mark,
// and the full stop at the end goes (with what an insert that went left before it).
std::u16string PlainModuleError(std::u16string_view SystemText, std::u16string_view Path);

#if defined(__i386__)
namespace either {
// What passes through a 32-bit word unchanged: 32-bit integers and pointers.
template <class T>
constexpr bool IsWordType() {
  if constexpr (std::is_pointer_v<T>)
    return true;
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return sizeof(T) == 4;
  else
    return false;
}
template <class T>
inline constexpr bool IsWord = IsWordType<T>();
template <class T>
uint32_t Word(T V) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<uintptr_t>(V);
  else
    return static_cast<uint32_t>(V);
}
} // namespace either

// The registers a target has are all the callee's to use (naming one the target lacks is an
// error).
#if defined(__MMX__)
#define TBX_EITHER_MMX , "mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7"
#else
#define TBX_EITHER_MMX
#endif
#if defined(__SSE__)
#define TBX_EITHER_SSE , "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"
#else
#define TBX_EITHER_SSE
#endif
// Calls Fn, an entry of a loaded library, whatever its calling convention: a stdcall entry
// pops its arguments, a cdecl one leaves them to the caller, and either way the stack stands
// as before the call (kept in a register both conventions preserve). Arguments and answer
// are 32-bit integers or pointers (the answer is the entry's EAX), so none is cut short and
// no answer comes back on the floating-point stack. The call is declared to the compiler as
// one: the callee may use the x87 stack (which must be empty at the call), the MMX and
// vector registers, the flags and any memory, so nothing of the caller's stays there across
// it. Only 32-bit x86 has the two conventions.
// Always inline, so that the call's clobbers meet the caller's own registers at every level
// of optimisation.
template <class R = uint32_t, class... A>
[[gnu::always_inline]] inline R CallEitherConvention(void* Fn, A... Args) {
  static_assert((either::IsWord<A> && ...), "arguments must be 32-bit integers or pointers");
  static_assert(std::is_void_v<R> || either::IsWord<R>,
                "the answer must be a 32-bit integer or a pointer");
  const uint32_t words[sizeof...(A) + 1] = {either::Word(Args)..., 0};
  const uint32_t* first = words;
  uint32_t n = sizeof...(A);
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
                   : "esi", "edi", "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)",
                     "st(5)", "st(6)", "st(7)" TBX_EITHER_MMX TBX_EITHER_SSE);
  if constexpr (std::is_pointer_v<R>)
    return reinterpret_cast<R>(static_cast<uintptr_t>(result));
  else if constexpr (!std::is_void_v<R>)
    return static_cast<R>(result);
}
#undef TBX_EITHER_MMX
#undef TBX_EITHER_SSE
#endif

} // namespace plat
