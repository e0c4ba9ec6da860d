/*
 * Checks while compiling that the portable detach and attach codes match Windows.
 */
#include <windows.h>

#include "platform/modulelife.h"

static_assert(plat::DllProcessDetach == DLL_PROCESS_DETACH);
static_assert(plat::DllProcessAttach == DLL_PROCESS_ATTACH);
