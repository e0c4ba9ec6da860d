// The in-process stand-in of the property library: only the stereo-mark entries (no
// property list, no calculations). It reads the molfile text (or file) it is given and
// marks every atom whose drawing decides a CIP letter: "R", "S", "r" or "s".
#pragma once
#include "chemcalc/propsdll.h"

// Test switch: off, a binding without the company library fails to load (no marks).
inline bool PropsStandInEnabled = true;

// The stand-in's entries.
const TPropsEntries* PropsStandInEntries();
