// The life of a library inside the life of its statics: the run time makes every static of
// the module before the library starts and destroys none before it stops, whatever order the
// compiler and the linker gave them, so a start-up may use any of them and a shut-down may
// free what the start-up made. A static that the shut-down touches must exist from the
// start-up on (at namespace scope, or made by the start-up): one made on first use later is
// destroyed before the stop natively, and so is the main thread's thread_local variable (at
// exit, before any stop). scripts/check-statics holds each function static and thread_local
// with a destructor of the native library to a comment just above it that says why the
// shut-down may meet it, or that it never does.
//
// TBX_MODULE_LIFE(Start, Stop), once, in the library's entry source:
//   void Start(bool StaticsMade): the library starts; StaticsMade is false where the build
//     broke the order (natively: the entry is not the module's last initialiser), and the
//     library must then start nothing and say why.
//   void Stop(): the library stops, before any of its statics is destroyed.
// Windows: the DLL's entry point; the C run time runs the module's constructors before the
// attach and its destructors (those of statics made later too) after the detach.
// Natively: initialisers run in link order, so the entry's source is linked after every
// library of the module, and its stop, registered last, runs first, at the process's exit
// or at the library's unload.
#pragma once

#if defined(_WIN32)

namespace plat {
// The reasons of a DLL's entry point (checked against the system's in module_win32.cpp).
inline constexpr unsigned long DllProcessDetach = 0;
inline constexpr unsigned long DllProcessAttach = 1;
} // namespace plat

#define TBX_MODULE_LIFE(Start, Stop)                                                         \
  extern "C" int __stdcall DllMain(void*, unsigned long Reason, void*) {                      \
    if (Reason == plat::DllProcessAttach) Start(true);                                        \
    else if (Reason == plat::DllProcessDetach) Stop();                                        \
    return 1;                                                                                 \
  }

#else

#include <cstdlib>

namespace plat {
// Whether Initializer is the last of the initialisers of the module it is linked into.
bool IsLastModuleInitializer(void (*Initializer)());
} // namespace plat

#define TBX_MODULE_LIFE(Start, Stop)                                                         \
  namespace {                                                                                 \
  void TbxModuleStop() { Stop(); }                                                            \
  __attribute__((constructor)) void TbxModuleStart() {                                        \
    Start(plat::IsLastModuleInitializer(&TbxModuleStart));                                    \
    std::atexit(&TbxModuleStop);                                                              \
  }                                                                                           \
  }

#endif
