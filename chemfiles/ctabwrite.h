// The V2000 writer: a molecule becomes a connection table (TCTab::InitMol) with its atom and
// bond lines, charges, radicals, isotopes, valences, aliases, labels, special bonds,
// distributed charges, monomer brackets and enhanced stereo, the last ones in the system's
// own property lines "M  ZZA" to "M  ZZO". A molecule that needs the extended format gets a
// V3000 table. Beside it: the enhanced-stereo lines, the slot through which the S-group
// exporter joins in, and the multiple groups drawn out that both writers write.
//
// Writing never changes the molecule. A V2000 table holds at most 999 atom and bond lines;
// a molecule that needs more is refused with EFail rather than cut short. What the columns
// cannot hold is left out, never cut: a map above 999, a charge beyond 15.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "chemfiles/coll3000.h"
#include "chemfiles/ctab.h"
#include "chemfiles/sgroups.h"
#include "core/dynarrays.h"

class TMolDataMonomer;
class TMolDataMonomers;
class TMolecule;
class TWorkBudget;
struct TAtom;

// ---- Helpers of the writers ----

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

// The data groups a read molecule (Mol, when it is a TSDFMolecule) keeps, to write beside an
// S-group export of it, numbered from FirstNum: their atoms renumbered as Export's, whose atoms
// not drawn out of abbreviations or residues stand first, in Mol's order (checked by element
// and point); the export's own residue descriptions are left to it. EFail naming the group
// (Writer before the text) for one on an atom the export draws out, or when the atoms do not
// line up: the writers say what they cannot keep rather than leave it out in silence.
std::vector<std::unique_ptr<TSDFSGroup>> DataGroupsBesideExport(
    const TMolecule& Mol, const TMolecule& Export, int32_t FirstNum,
    const std::function<void(double X, double Y, double& FX, double& FY)>& ToFile,
    std::u16string_view Writer);

// The molfile text of the molecule behind atom N's label, its R and X atoms removed: the
// "M  ZZJ" lines of V2000 and the expanded labels of V3000. False when the label has none.
bool LabelMolfileText(TMolecule& Mol, int32_t N, std::u16string& Text);

// Whether Bracket of Source (a molecule read) was read as a multiple group counted "n", which
// the model holds as a repeat unit; false for any other molecule.
bool ReadAsMultipleGroup(const TMolecule* Source, const TMolDataMonomer& Bracket);

// The element atom N's label stands for, where the label is that one element with hydrogens
// ("OH", "Me", "NH2", "Cl") on as many bonds as the atom has, uncharged: the atom is written
// as the element, so that other readers read the atom, and its label goes beside it (an alias
// in V2000, the system's own key in V3000). Empty for an atom with no such label.
std::u16string LabelElement(TMolecule& Mol, int32_t N);

// The valence field (ValenceFieldOf) of atom N of Mol written as Element, the element its
// label stands for, with that label's hydrogens: other readers then give it the label's.
int32_t LabelValenceField(TMolecule& Mol, int32_t N, std::u16string_view Element);

// The first atom whose alias names another group than the element of its line with the
// hydrogens that element has there ("OMe" or "OAc" on an O, "CO2H" on a C, "ONa" on an O-):
// programs that read the element and programs that read the alias read two compounds; or
// whose alias names its atom but not its hydrogens ("NH2+" on an NH3+). Its number, with
// Alias its alias; 0 when every alias names its atom as drawn or names nothing
// the label reader knows (an unknown atom, refused as such). The molecule is left as it was.
// The labels are read within Budget, the file's; once it is spent, 0 (the caller refuses for
// the budget).
int32_t AliasNamingMore(TMolecule& Mol, std::u16string& Alias, TWorkBudget& Budget);

// The element a labelled atom N is written as, its label beside it: the element of the line
// the label was read from (AliasElement: "O" under "OMe", which other programs read), else
// LabelElement's. Empty for a label written as no element.
std::u16string LabelledAtomElement(TMolecule& Mol, int32_t N);
// Its valence field: the one the file gave the element (-1 for none), else
// LabelValenceField's.
int32_t LabelledValenceField(TMolecule& Mol, int32_t N, std::u16string_view Element);

// ---- Multiple groups drawn out ----

// A molecule for writing with the copies of its multiple groups drawn out. The molecule keeps
// a multiple group folded onto one unit, with a bracket record whose count says how many
// units it stands for; other programs read the atoms a file holds, so the file holds every
// copy, with a "MUL" group over them all and the unit as its parent atoms. Without such
// brackets Molecule() is Mol itself; Mol is never changed.
class TMultipleGroupsDrawn {
public:
  explicit TMultipleGroupsDrawn(TMolecule& Mol);
  TMultipleGroupsDrawn(const TMultipleGroupsDrawn&) = delete;
  TMultipleGroupsDrawn& operator=(const TMultipleGroupsDrawn&) = delete;
  ~TMultipleGroupsDrawn();
  // Mol, or the copy with the copies drawn (the brackets stay, over their units).
  TMolecule& Molecule() { return FCopy ? *FCopy : *FMol; }
  bool Drawn() const { return FCopy != nullptr; }
  // The atoms of the copies of the molecule's K-th bracket (0-based), in order; nil when it
  // is no multiple group or its unit could not be repeated.
  const TDynInt32Array* CopiesOf(int32_t K) const;
  // Why a multiple group could not be drawn out (its unit crossed by more than two bonds, or
  // too many atoms): written any other way it would stand for another molecule, so the
  // writers refuse it with this text. Empty when every one was drawn.
  const std::u16string& Refusal() const { return FRefusal; }

private:
  TMolecule* FMol;
  std::unique_ptr<TMolecule> FCopy;
  std::vector<TDynInt32Array> FCopies;
  std::vector<bool> FHasCopies;
  std::u16string FRefusal;
};

// The 1-based numbers of the bonds, given by their atom pairs, with exactly one atom in
// Atoms: the crossing bonds of a group.
TDynInt32Array CrossingBondsOf(std::span<const std::pair<int32_t, int32_t>> Bonds,
                               const TDynInt32Array& Atoms);
// For each monomer of M, the index of the smallest other monomer with brackets whose atoms
// hold all of its atoms and more (the repeat units of a copolymer have it as parent); -1 for
// none and for monomers without brackets.
TDynInt32Array BracketParents(const TMolDataMonomers& M);

// For each superatom ("SUP") of Groups with atoms, the number of the smallest other group
// that is no superatom or data group and holds all of them (a phenyl drawn inside a repeat
// unit has the unit as parent); superatoms inside none are left out.
std::vector<std::pair<int32_t, int32_t>> SuperatomParents(const std::vector<const TSDFSGroup*>& Groups);
// For each group of Kept (the groups a read molecule keeps) that names a parent, the pair
// (its number, the number of the group of Written, not itself, of the parent's type that
// holds its atoms): the one over the parent's atoms (a drawn-out multiple group's unit) where
// one is, else the only one, else the only smallest (a unit written with hydrogens or with a
// superatom drawn out beside the atoms it was read with); none where no single group fits.
std::vector<std::pair<int32_t, int32_t>> KeptGroupParents(const std::vector<const TSDFSGroup*>& Written,
                                                          const std::vector<const TSDFSGroup*>& Kept);

// The charge and radical rules of the atom lines: charge field, "M  CHG" and "M  RAD" of
// the line AtomNum.
void WriteChargeAndRadical(TCTab& Table, TAtomLine& Line, int32_t AtomNum, int32_t Charge,
                           int32_t RadicalType);
