/*
 * Starts the hook at the system's box and reads the default answer from a table, rows by button
 * kind, columns by default button.
 */
#include "platform/msgbox.h"

TMessageBoxFunc MessageBoxHook = &plat::SystemMessageBox;

namespace plat {

int32_t DefaultButtonOf(uint32_t Flags) {
  static const int32_t buttons[6][3] = {
      {id::Ok, id::Ok, id::Ok},           {id::Ok, id::Cancel, id::Cancel},
      {id::Abort, id::Retry, id::Ignore}, {id::Yes, id::No, id::Cancel},
      {id::Yes, id::No, id::No},          {id::Retry, id::Cancel, id::Cancel},
  };
  uint32_t kind = Flags & 0xF;
  if (kind > 5) kind = 0;
  // YesNo with DefButton2 is 0x104: row 4, column 1, No.
  uint32_t def = (Flags >> 8) & 0xF;
  if (def > 2) def = 0;
  return buttons[kind][def];
}

} // namespace plat
