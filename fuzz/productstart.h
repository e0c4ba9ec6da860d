// The fuzz targets over the file readers start the library as the host's load of the product
// does, so that what they read meets the valence rules, perception and the V3000 reader in
// their slots; settings and lock files stay in a store and folder of the process's own.
#pragma once
#include <cstdlib>

#include "addon/startup.h"
#include "platform/filelock.h"
#include "platform/registry.h"

inline void StartAsProduct() {
  // Never on the user's settings.
  if (!plat::RegUseTemporaryStore()) std::abort();
  plat::UsePrivateRuntimeFolder();
  TarbenixStartup();
}
