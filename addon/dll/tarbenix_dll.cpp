// The add-on library's entry: its modules start when the host loads it and stop when the
// host unloads it, inside the life of the library's statics (platform/modulelife.h). A failed
// start-up leaves the host running; the exports then answer false. Nothing else here: a
// static of this source would be initialised after the start-up.
#include "addon/addonexp.h"
#include "addon/startup.h"
#include "platform/modulelife.h"

namespace {
void Start(bool StaticsMade) {
  if (StaticsMade)
    TarbenixStartupGuarded();
  else
    SetStartupFailure(u"The library's start-up was built to run before its statics were made "
                      u"(its entry is not linked last)");
}
} // namespace

TBX_MODULE_LIFE(Start, TarbenixShutdown)
