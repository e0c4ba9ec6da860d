// Stereo comparison of matched atoms: the agreement of tetrahedral centres, axial centres,
// double bonds and hindered amide-type bonds under an atom map, and the potential stereo
// centres of a molecule. Configurations are read from the 2D drawing and the wedges.
//
// Maps are indexed by 1-based atom number; an entry above 0 is the partner's number. An
// entry outside either molecule's atom range reads as unmatched. The options are those of
// M2 (the query side); nil options mean the thread's current settings.
#pragma once
#include <cstdint>

#include "core/dynarrays.h"

class TMolecule;
class TMolSearchOptions;
class TWorkBudget;

// The average 2D length of the bonds; -1 without bonds.
double MeanBondLength(const TMolecule* M);

// The atom is a potential stereo centre: a copy of the molecule with the atom's
// configuration inverted differs from the plain copy under the anchored equality. Options
// nil: the current settings. The copies and the equality are paid from Budget as
// TMolecule::Equal's; false once it has ended.
bool IsPotentialChiralAtom(TMolecule* M, int32_t NAtom, TMolSearchOptions* Options,
                           TWorkBudget& Budget);
// Flags[i] for every atom i with a wedge-styled bond; other entries stay as they are. The
// equalities are paid from Budget; past it, the atoms left are no centres.
void FillPotentialChiralAtoms(TMolecule* M, TDynBooleanArray& Flags, TWorkBudget& Budget);
// The molecule's potential centres, filled once (FChiralAtoms), and the look-up (computed
// on the spot while they are not filled); each paid from Budget.
void FillChiralAtoms(TMolecule* M, TWorkBudget& Budget);
bool IsChiralAtom(TMolecule* M, int32_t N, TWorkBudget& Budget);

// Isomorphism (the map in mark 6, Used1/Used2 the mapped atoms): the tetrahedral and the
// double-bond configuration at the pair agree. A1 is the atom of M1 and A2 its partner in
// M2. Each check is paid from Budget as TMolecule::Equal says; false once it has ended.
bool CenterStereoMatches(TMolecule* M1, TMolecule* M2, const TDynBooleanArray& Used1, bool Strict,
                         int32_t A1, int32_t A2, const TDynBooleanArray& Used2,
                         TWorkBudget& Budget);
bool BondStereoMatches(TMolecule* M1, TMolecule* M2, const TDynBooleanArray& Used1, int32_t A1,
                       int32_t A2, const TDynBooleanArray& Used2, TWorkBudget& Budget);

// The same over explicit maps Map12 (M1 -> M2) and Map21. True means compatible. The
// potential centres it tells apart are paid from Budget.
bool CompareCenterStereo(TMolecule* M1, TMolecule* M2, const TDynInt32Array& Map12, bool Strict,
                         int32_t A1, int32_t A2, const TDynInt32Array& Map21, TWorkBudget& Budget);
bool CompareBondStereo(TMolecule* M1, TMolecule* M2, const TDynInt32Array& Map12, int32_t A1,
                       int32_t A2, const TDynInt32Array& Map21);

// What two molecules state of their tetrahedral and axial centres under the map of an
// equality (mark 6 of each atom: its partner in the other; mark 6 as it was is kept). A
// centre is stated where a wedge meets an atom that is a stereo centre. Alike: every matched
// pair states a configuration on both sides (the same) or on neither; OneSided: some pair
// states one on one side only, none differ; Differ: some pair states two configurations.
// Each matched pair is paid from Budget as a stereo check of a pair, and
// the centres it looks at as IsChiralAtom and CompareCenterStereo pay; past the budget, Differ
// (the budget says it ended).
enum class TStatedStereo { Alike, OneSided, Differ };
TStatedStereo CompareStatedStereo(TMolecule* M1, TMolecule* M2, TWorkBudget& Budget);

// The stereo check of a tentative pair inside the substructure search: query atom QAtom of
// the prepared query Q (atoms numbered in search order) onto target atom TAtom of T.
// QueryToTarget holds the targets of the query atoms placed before QAtom (0: none; only
// atoms numbered below QAtom are read). The centres it tells apart are paid from Budget; past
// it, false.
bool StereoFitsAtPair(TMolecule* Q, TMolecule* T, int32_t QAtom, int32_t TAtom,
                      const TDynInt32Array& QueryToTarget, TWorkBudget& Budget);
