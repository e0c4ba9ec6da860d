// The add-on library itself: its modules start when the host loads it and stop when the
// host unloads it. A failed start-up leaves the host running; the exports then answer false.
#include "addon/startup.h"

namespace {
struct ModuleLife {
  ModuleLife() { TarbenixStartupGuarded(); }
  ~ModuleLife() { TarbenixShutdown(); }
  ModuleLife(const ModuleLife&) = delete;
  ModuleLife& operator=(const ModuleLife&) = delete;
} moduleLife;
} // namespace
