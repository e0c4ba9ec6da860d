// The in-process stand-in of the property library: only the stereo-mark entries (no
// property list, no calculations). It reads the molfile text (or file) it is given and
// marks every atom whose drawing decides a CIP letter: "R", "S", "r" or "s".
#pragma once
#include "chemcalc/propsdll.h"

// The stand-in's entries; every build has them, and tests hand them to a binding.
const TPropsEntries* PropsStandInEntries();

// The entries a binding takes when the company library does not load; nil, the product's
// case, leaves it without a binding: no stereo marks, and enhanced stereo holds only the
// groups the molecule names itself. The native build, for which no company library exists,
// sets the stand-in here at start-up (InitPropsDll); the Windows builds never do.
inline const TPropsEntries* PropsLibraryStandIn = nullptr;
