// The meeting points of the molecule's comparisons with the substructure matcher: the
// common search options of two compared molecules, the matcher's entry point and the
// R-group test the atom comparisons share.
#pragma once
#include <cstdint>

#include "core/dynarrays.h"

class TMolecule;
struct TAtom;

// Pushes M1's search options (M2's when M1 has none) onto both molecules' option stacks;
// nothing when either is nil. The caller pops both (PopSearchOptions).
void PushCommonSearchOptions(TMolecule* M1, TMolecule* M2);

// Finds Query inside Target: TargetToQuery and QueryToTarget (sized by the caller to at
// least each molecule's AtomsCount + 1, cleared) receive the 1-based map. Every query
// component must be found (one is enough with the query's SSSFindAtLeastOne); components
// are searched independently and may share target atoms. This is the per-component search of the legacy matcher (MContainIntEx) until the
// prepared-query matcher takes its place.
bool FindSubstructureMatch(TMolecule* Target, TMolecule* Query, TDynInt32Array& TargetToQuery,
                           TDynInt32Array& QueryToTarget);

// Both atoms are R-group atoms with the same trimmed label (LongName, else the name).
bool SameRGroupAtoms(const TAtom* A1, const TAtom* A2);
