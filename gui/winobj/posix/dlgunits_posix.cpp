// No fonts to measure: one dialog unit across is a pixel, and so is one down.
#include "gui/winobj/dlgunits.h"

TDialogBaseUnits DefaultDialogBaseUnits() { return MakeDialogBaseUnits(4, 8); }
TDialogBaseUnits WindowDialogBaseUnits(plat::TWndHandle) { return DefaultDialogBaseUnits(); }
TDialogBaseUnits FaceDialogBaseUnits(const std::u16string&, int32_t, plat::TWndHandle) {
  return DefaultDialogBaseUnits();
}
