// Expanded molecules (labels, sub-molecules and bio sequences replaced by the atoms they
// stand for) and the fragment operations they rest on; the operations are TMolecule members
// (moleculs.h). This header holds the module's start-up, which fills the molecule's
// label-molecule slot and the proxies' sub-molecule merge slot.
#pragma once

void InitMolExpand();
void DoneMolExpand();
