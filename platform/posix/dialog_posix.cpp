// No window system: no dialog shows, and every one answers Cancel.
#include "platform/dialog.h"
#include "platform/msgbox.h"

namespace plat {

int32_t RunModalDialog(TWndHandle, const TResName&, std::span<TDialogCheck>) { return id::Cancel; }

} // namespace plat
