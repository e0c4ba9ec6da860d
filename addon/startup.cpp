#include "addon/startup.h"

#include "core/zyxsys.h"

void TarbenixStartup() { InitZyxSys(); }

void TarbenixShutdown() { DoneZyxSys(); }
