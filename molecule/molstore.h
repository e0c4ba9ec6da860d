// Start-up of the molecule's stored form: it fills the stored-form slot through which the
// coordinate molecules reach TMolecule::Store, Load, StoreAddData and LoadAddData.
#pragma once
#include "molecule/molhooks.h"

// The stored-form operations of the slot over a molecule.
void MolStoredForm(TMolecule& Mol, TBaseStream& S, TMolStoredFormOp Op);
void InitMolStore();
void DoneMolStore();
