// The dashboard search's chemistry from the system's own libraries: the structure of a MOL
// file through the MOL reader, its standard InChIKey through the InChI library (one
// single-threaded handler at the library's default location per search) and its gross
// formula. Installed with SetSearchChemistry at start-up once the reader and the formula
// have filled their hooks.
#pragma once
#include <memory>
#include <string>

#include "addon/searchservices.h"

class TMolecule;

// The gross-formula text of a molecule (monomer brackets with the flag). Empty: no formula.
using TSearchFormulaProc = std::u16string (*)(TMolecule* Mol, bool Flag);
inline TSearchFormulaProc SearchFormulaHook = nullptr;

// Reads structures through InchiReadMolFileHook (chemcalc/inchi_dll.h); EFail "The
// structure reader is not available" while it is empty.
std::unique_ptr<TSearchChemistry> NewSearchChemistry();
