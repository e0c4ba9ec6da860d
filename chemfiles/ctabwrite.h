// The V2000 writer: a molecule becomes a connection table (TCTab::InitMol) with its atom and
// bond lines, charges, radicals, isotopes, valences, aliases, labels, special bonds,
// distributed charges, monomer brackets and enhanced stereo, the last ones in the system's
// own property lines "M  ZZA" to "M  ZZO". Beside it: the writing scale, the enhanced-stereo
// groups and the slots through which the V3000 writer and the S-group exporter join in.
//
// Writing never changes the molecule. A V2000 table holds at most 999 atom and bond lines;
// a molecule that needs more is refused with EFail rather than cut short.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chemfiles/ctab.h"
#include "chemfiles/sgroups.h"

class TMolecule;
struct TAtom;

// ---- Writing scale and helpers of the writers ----

// The mean length of the bonds (each once, from the lower-numbered atom) from X, Y or, with
// UseReal, from Xr, Yr; 0 without bonds.
double MeanBondLength(const TMolecule& M, bool UseReal);
// The scale and offsets that put the molecule's coordinates into the 10.4 columns: real
// coordinates when every atom has them (scale 1, shrunk to fit), else the integer ones at
// 1.33 per mean bond length, shrunk to fit as well. False for an empty molecule.
bool ComputeWritingScale(const TMolecule& Mol, double& Scale, int32_t& XMin, bool& RealCoords,
                         int32_t& YMin);
// The valence rules with the charge free give the atom another nH or charge (the atom is
// left as it was).
bool AtomNHOrChargeDiffers(TAtom& Atom, TMolecule* Mol);
// The centre of the first group whose atoms are the same as Atoms (any order); false (Center
// 0) when none matches or there are no groups.
bool FindCenterByAtoms(const TSDFMarkushEtcColl* Groups, std::span<const int32_t> Atoms,
                       int32_t& Center);

// ---- Enhanced stereo ----

// One enhanced-stereo group as the writers take it: its number, its label ("abs", "or2",
// "&1" ...) and its atoms.
struct TEnhStereoGroup {
  int32_t Num = 0;
  std::u16string AttrName;
  std::vector<int32_t> AtomNums;
};
using TEnhStereoGroups = std::vector<TEnhStereoGroup>;

// Whether the property library calls the atom a stereo centre (such an atom without a group
// label joins "abs"). Filled with the property library; empty: no atom is.
using TIsChiralAtomHook = bool (*)(TMolecule& Mol, int32_t N);
inline TIsChiralAtomHook IsChiralAtomHook = nullptr;

// The groups of the molecule's "Stereo" labels, numbered in order of first use, sorted by
// number; none when the molecule has no enhanced stereo.
TEnhStereoGroups CollectMolEnhStereo(TMolecule& Mol);
// For each group a text line "M  ZZO" (number, label), then its atoms as integer values.
void AddEnhStereoToPropsBlock(TCTab& Table, const TEnhStereoGroups& Groups);
// The groups of "M  ZZO" lines: a label line names its group's label, any other line adds
// its atoms to the group of its first value.
TEnhStereoGroups ReadEnhStereoProps(std::span<const TMolProperty* const> Lines);

// ---- What the V3000 writer and the S-group exporter supply ----

// Builds the V3000 table of Mol for Table, whose counts line then says " V3000". Filled by
// the V3000 writer; empty: a table that must be V3000 cannot be written (EFail).
using TCTab3000InitMolHook = std::unique_ptr<TBaseObject> (*)(TCTab& Table, TMolecule& Mol,
                                                              TSDFMolWriteOptionsSet Options);
inline TCTab3000InitMolHook CTab3000InitMolHook = nullptr;

// The S-group export of one write: a working copy of the molecule with its bio atoms
// expanded, whose atoms are the ones written, and the groups made from it.
class ISGroupExport {
public:
  virtual ~ISGroupExport() = default;
  virtual TMolecule& Molecule() = 0;
  virtual int32_t GroupCount() const = 0;
  // The crossing bonds of the groups, over the table's bond lines.
  virtual void AddCrossingBonds(TCTab& Table) = 0;
  // The groups as V2000 S-group lines.
  virtual void OutToCTab2000(TCTab& Table) = 0;
};
// Makes the export over a copy of Mol (never Mol itself) with those coordinate scales.
// Filled by the S-group export; empty: no S-groups, the molecule's own atoms are written.
using TSGroupExportHook = std::unique_ptr<ISGroupExport> (*)(TMolecule& Mol, double XScale,
                                                             double YScale);
inline TSGroupExportHook SGroupExportHook = nullptr;

// The molfile text of the molecule behind atom N's label, its R and X atoms removed: the
// "M  ZZJ" lines of V2000 and the expanded labels of V3000. False when the label has none.
bool LabelMolfileText(TMolecule& Mol, int32_t N, std::u16string& Text);

// The charge and radical rules of the atom lines: charge field, "M  CHG" and "M  RAD" of
// the line AtomNum.
void WriteChargeAndRadical(TCTab& Table, TAtomLine& Line, int32_t AtomNum, int32_t Charge,
                           int32_t RadicalType);
