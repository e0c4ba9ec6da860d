// Start-up and shut-down of the library's modules, in load order and its reverse. Each
// module starts on the first request only and stops when the last request is undone.
#pragma once
#include <string_view>

// Raises what a failing module raised (the modules before it stay started).
void TarbenixStartup();
void TarbenixShutdown();
// The start-up for the loader: a failure never reaches the host; it is kept as the
// exports' last error and every export answers false. Whether the start-up succeeded.
bool TarbenixStartupGuarded();

// Sees every module's start-up and shut-down as it acts (tests).
using TStartupTraceHook = void (*)(std::string_view Module, bool Starting);
inline TStartupTraceHook StartupTraceHook = nullptr;
