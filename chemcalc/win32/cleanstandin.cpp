#include "chemcalc/cleanstandin.h"

// No layout engine in the Windows builds: only the company library lays out.
const TCleanEntries* CleanStandInEntries() { return nullptr; }
