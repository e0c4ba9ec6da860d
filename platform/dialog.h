// Modal dialogs built from the DIALOG and DIALOGEX templates of this module's resources.
// The native build has no window system: every dialog answers Cancel at once.
#pragma once
#include <cstdint>
#include <span>

#include "platform/resources.h"
#include "platform/wndsys.h"

namespace plat {

// The check state of a button of a dialog (a check box or a radio button), by control ID.
struct TDialogCheck {
  int32_t Id = 0;
  bool Checked = false;
};

// Runs the dialog template Name of this module's resources modally over Owner (disabled
// meanwhile; none for no owner), centred on Owner within its monitor's work area. Before
// the dialog shows, each button of Checks takes its state; when the dialog closes with OK,
// Checks receive the states as the user left them, otherwise they stay as they were.
// The OK button (ID 1) and the Enter key answer id::Ok; the Cancel button (ID 2), Escape
// and the close box answer id::Cancel. A dialog that cannot be shown (no such template, no
// window system) answers id::Cancel without showing anything.
int32_t RunModalDialog(TWndHandle Owner, const TResName& Name, std::span<TDialogCheck> Checks);

} // namespace plat
