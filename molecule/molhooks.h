// Routines of later modules that the molecule's own queries and edits call: perception
// (components, ring bonds, rings), the hydrogen correction and the
// residue templates. Each is a slot the owning module fills at start-up; while a slot is
// empty its caller takes the neutral answer written beside it.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/dynarrays.h"
#include "molecule/residueids.h"

class TMolecule;
class TAtomSubMolecule;
class TWorkBudget;

// Recomputes the implicit hydrogens of atom N. Empty: the atom keeps its count.
using TMolAtomHook = void (*)(TMolecule* Mol, int32_t N);
inline TMolAtomHook CorrectAtomNhHook = nullptr;

// A pass over the whole molecule. Empty: nothing changes.
using TMolHook = void (*)(TMolecule* Mol);
// Recomputes every atom's implicit hydrogens.
inline TMolHook CorrectAllNhHook = nullptr;
// The perception pass (components, rings, aromaticity, ring systems); an empty slot leaves
// the molecule not researched.
inline TMolHook ResearchHook = nullptr;
// Recomputes the aromatic flags of rings and bonds. Empty: the flags stay.
inline TMolHook SetAromaRingsHook = nullptr;

// Rewrites bond codes into their ring and chain forms. Empty: codes stay.
using TMakeRingBondsHook = void (*)(TMolecule* Mol, bool Bond4ToSingle, bool RingBond2Chain);
inline TMakeRingBondsHook MakeRingBondsHook = nullptr;

// Components into the atoms' Coh fields and Info.Cohs. Empty: both stay.
using TDetectCoherencesHook = void (*)(TMolecule* Mol, bool UseDelocalizedBonds);
inline TDetectCoherencesHook DetectCoherencesHook = nullptr;
// Components into Cohs only (AtomsCount + 1 entries, component numbers from 1); their
// number. Empty: 0 components.
using TDetectCoherencesExtHook = int32_t (*)(TMolecule* Mol, bool UseDelocalizedBonds,
                                             bool UniteInPolymers, TDynInt32Array& Cohs);
inline TDetectCoherencesExtHook DetectCoherencesExtHook = nullptr;

// The shared template molecule of a residue (not owned by the caller). Empty: none, and a
// residue atom is made without a sub-molecule.
using TResidueTemplateHook = TAtomSubMolecule* (*)(TAcidID AcidID);
inline TResidueTemplateHook ResidueTemplateHook = nullptr;

// The molecule that the label of atom N expands to, owned by the molecule's expanded-label
// list, read within Budget (TMolecule::GetAtomLabelMol). Empty: nil (labels are read as
// formula text).
using TAtomLabelMolHook = TMolecule* (*)(TMolecule* Mol, int32_t N, TWorkBudget& Budget);
inline TAtomLabelMolHook AtomLabelMolHook = nullptr;

// Whether an atom label is a Markush mass sub-name ("[+15.99]", "[-CH3]"); the mass
// calculation fills it at start-up. Empty: no label is one.
using TMarkushMassSubNameHook = bool (*)(std::u16string_view Label);
inline TMarkushMassSubNameHook MarkushMassSubNameHook = nullptr;

// ---- The molecule's stored form ----
// The stored-form module fills this one slot; the coordinate molecules reach the stored
// molecule and its add-data block only through it.
class TBaseStream;
enum class TMolStoredFormOp : uint8_t {
  msfLoad,             // the stored form into an empty molecule, with a following add-data block
  msfStore,            // the stored form without the add-data block
  msfStoreWithAddData, // the stored form with the add-data block when there is add data
  msfStoreAddData,     // the add-data block alone; nothing without add data
  msfLoadAddData,      // an add-data block when the stream holds one at its position
};
// Damage sets the stream's error status (raising when the stream is set to). Empty: every
// caller raises EFail before it reads or writes anything.
using TMolStoredFormHook = void (*)(TMolecule& Mol, TBaseStream& S, TMolStoredFormOp Op);
inline TMolStoredFormHook MolStoredFormHook = nullptr;

// ---- Valence rules of the file readers ----
struct TAtom;

// Valence rules the file readers apply to atoms they build; the valence calculator fills
// them at its start-up (InitAtomParams).
// A tin or lead atom with a bond-order sum plus charge of at most 2 gets the stored valence
// 3. Empty: the atom is unchanged.
using TAtomMolHook = void (*)(TAtom* Atom, TMolecule* Mol);
inline TAtomMolHook SetSnPbLowValenceHook = nullptr;
// The rules on a copy of the atom with its charge kept give its own nH; Valence the valence
// chosen. Empty: the readers run CalcAtomParamsFixedCharge on a copy themselves.
using TAtomNHMatchesCalcHook = bool (*)(TAtom* Atom, TMolecule* Mol, int32_t& Valence);
inline TAtomNHMatchesCalcHook AtomNHMatchesCalcHook = nullptr;
// An uncharged atom in a ferrocene end or a distributed-charge list, none of whose double
// bonds lies inside that group. Empty: false (no hydrogen is taken from it).
using TAtomMolTestHook = bool (*)(TAtom* Atom, TMolecule* Mol);
inline TAtomMolTestHook IsDelocAtomWithoutInnerDoubleBondHook = nullptr;
