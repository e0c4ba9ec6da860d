// The perception pass of a molecule (components, rings, aromaticity, ring systems), the
// rewriting of bond codes into ring and chain forms and the atom predicates; the operations
// themselves are TMolecule members (moleculs.h). This header holds the module's start-up,
// which fills the molecule's perception slots (molhooks.h).
#pragma once

void InitMolResearch();
void DoneMolResearch();
