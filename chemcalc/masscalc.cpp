#include "chemcalc/masscalc.h"

#include "chemcalc/isotb.h"

void InitMassCalc() { GlobalIsotopeTable(); }

void DoneMassCalc() { FreeIsotopeData(); }
