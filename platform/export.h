// Functions the library exports to its host: undecorated names, stdcall on 32-bit Windows.
#pragma once

#if defined(_WIN32)
#define TBX_STDCALL __stdcall
#define TBX_EXPORT extern "C" __declspec(dllexport)
#else
#define TBX_STDCALL
#define TBX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Variables the library exports (procedure variables that other modules read or set).
#if defined(_WIN32)
#define TBX_EXPORT_DATA __declspec(dllexport)
#else
#define TBX_EXPORT_DATA __attribute__((visibility("default")))
#endif
