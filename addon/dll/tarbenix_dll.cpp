// The add-on library itself: its modules start when the host loads it and stop when the
// host unloads it.
#include "addon/startup.h"

namespace {
struct ModuleLife {
  ModuleLife() { TarbenixStartup(); }
  ~ModuleLife() { TarbenixShutdown(); }
  ModuleLife(const ModuleLife&) = delete;
  ModuleLife& operator=(const ModuleLife&) = delete;
} moduleLife;
} // namespace
