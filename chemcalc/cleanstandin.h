// The in-process stand-in of the clean-up library: the same four entries over the same
// blocks, laying molecules out with the coordgen 2D layout where the build has it (the
// native build); the Windows builds have none and rely on the company library.
#pragma once
#include "chemcalc/cleandll.h"

// Test switch: off, a TCleanDLL without the company library takes the library-absent
// path ("Unable to load library ...", no layout) even where the stand-in exists.
inline bool CleanStandInEnabled = true;

// The stand-in's entries; nil where the build has no layout engine.
const TCleanEntries* CleanStandInEntries();

// coordgen's own bond length, scaled to StdBondLen when the parameters give one.
inline constexpr float CoordgenBondLength = 50;
