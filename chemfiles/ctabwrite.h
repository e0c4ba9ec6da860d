// The V2000 writer: a molecule becomes a connection table (TCTab::InitMol) with its atom and
// bond lines, charges, radicals, isotopes, valences, aliases, labels, special bonds,
// distributed charges, monomer brackets and enhanced stereo, the last ones in the system's
// own property lines "M  ZZA" to "M  ZZO". A molecule that needs the extended format gets a
// V3000 table. Beside it: the enhanced-stereo lines and the slot through which the S-group
// exporter joins in.
//
// Writing never changes the molecule. A V2000 table holds at most 999 atom and bond lines;
// a molecule that needs more is refused with EFail rather than cut short.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chemfiles/coll3000.h"
#include "chemfiles/ctab.h"
#include "chemfiles/sgroups.h"

class TMolecule;
struct TAtom;

// ---- Helpers of the writers ----

// The valence rules with the charge free give the atom another nH or charge (the atom is
// left as it was).
bool AtomNHOrChargeDiffers(TAtom& Atom, TMolecule* Mol);
// The valence the valence field of Atom (of a known element) states, -1 for no field. The
// field is written where the rules would not give the atom's hydrogens back: a user valence,
// tin and lead hydrides, divalent germanium, tin and lead, hydrogens the rules count
// otherwise. It states, as other programs read it, the total valence of an atom of no metal
// (bond orders and implicit hydrogens, whatever its charge or radical) and a metal's user
// valence; one above MaxFileValence is left out. The atom is left as it was.
int32_t ValenceFieldOf(TAtom& Atom, TMolecule* Mol);
// The centre of the first group whose atoms are the same as Atoms (any order); false (Center
// 0) when none matches or there are no groups.
bool FindCenterByAtoms(const TSDFMarkushEtcColl* Groups, std::span<const int32_t> Atoms,
                       int32_t& Center);

// ---- Enhanced stereo ----

// For each group a text line "M  ZZO" (number, label), then its atoms as integer values.
void AddEnhStereoToPropsBlock(TCTab& Table, std::unique_ptr<TEnhStereoColl> Coll);

class TCTab3000;
class TAtomLine3000;

// ---- What the S-group exporter supplies ----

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
  // The groups handed to a V3000 table written from Molecule(), numbered after its own
  // groups, with their crossing bonds over its bond lines. Nothing by default.
  virtual void OutToCTab3000(TCTab3000& Table) {}
  // Fills the V3000 line of atom AtomNum of Molecule() when it is a template atom.
  virtual bool AddTemplateInfo(int32_t AtomNum, TAtomLine3000& Line) { return false; }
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
