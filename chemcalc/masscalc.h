// Masses of elements, isotopes and formula texts in the three mass types, mass sub-names of
// Markush labels, the texts of mass range queries and the m/z of ions.
#pragma once

// Start-up of the chemical calculations: builds the isotope table while the library loads
// (after the element table). Shut-down frees it.
void InitMassCalc();
void DoneMassCalc();
