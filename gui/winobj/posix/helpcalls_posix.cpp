// No application object to mirror the help file into.
#include "gui/winobj/helpcalls.h"

void MirrorAppHelpFile(const std::u16string&) {}
