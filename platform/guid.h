// New GUIDs and the COM initialisation that creating one may need on the calling thread.
#pragma once
#include "platform/com.h"

namespace plat {

// A new version-4 GUID; false (and G untouched) when the platform gives none.
bool CreateGuid(TGuid& G);
// Initialises COM for the calling thread; true when this call did it (and must be undone).
bool InitializeThreadCom();
void UninitializeThreadCom();

} // namespace plat
