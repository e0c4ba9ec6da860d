// The S-group export of bio sequences and abbreviations: a molfile knows no residue atoms
// and no atoms that hold a sub-molecule, so the writer hands over the molecule and gets back
// a working copy in which every residue atom is replaced by the atoms of its residue, each
// residue written as a superatom group ("SUP", class "AA" or "LINKER") with its atoms,
// crossing bonds, attachment points and named properties, and modified residues described
// by a data group ("KWLT:modification"); an abbreviation atom likewise becomes its atoms
// and a superatom group with its label and a numbered attachment point per bond.
//
// The export never changes the caller's molecule: it works on its own copy.
// Marks of the working copy while expanding: mark 1 the group an atom came from, mark 2 the
// attachment number (1-4) of a residue's attachment atom, or for an abbreviation's atoms
// whether they hold its bonds or stand at its place.
#pragma once
#include <bitset>
#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include <memory>
#include <string>

#include "chemfiles/ctabwrite.h"
#include "chemfiles/sgroups.h"
#include "molecule/molproxy.h"

class TAbstrBsqPacker;
class TAtomLine3000;
class TCTab3000;
class TSDF3000Template;

inline constexpr int32_t kExpMarkGroup = 1;
inline constexpr int32_t kExpMarkAttach = 2;

// Acid IDs described by their caption alone.
bool IsStandardResidueID(int32_t AcidID);

class TCTSGExporter : public TBaseObject, public ISGroupExport {
  TBX_CLASS_NAME(TCTSGExporter)
public:
  // Over a copy of Mol.
  TCTSGExporter(const TMolecule& Mol, float AXScale, float AYScale, bool AUseTemplates);
  ~TCTSGExporter() override;

  virtual std::unique_ptr<TAbstrBsqPacker> CreatePacker() = 0;
  // Expands the working copy and builds the groups.
  virtual void ExpandBioAtomsAndMakeSGroups();

  int32_t CountSGroups() const { return SGroups ? SGroups->Count() : 0; }
  // SGBondList of every "SUP" group: the 1-based numbers of the bond pairs with exactly
  // one atom in the group.
  void AddCrossingBondPairs(const std::vector<std::pair<int32_t, int32_t>>& Bonds);
  // The atom has a template residue whose acid is written as a template.
  bool IsAcidToBeTemplated(TAbstractAtom BioAtom);
  // The template class, symbol and attachment orders of a template atom's line.
  void AddTemplateInfoToAtomLine(TAbstractAtom BioAtom, TAtomLine3000& AtomLine);
  // The residue's text when it needs a description (false otherwise).
  bool DescribeResidue(TAbstractAtom Atom, std::u16string& Text);

  // ISGroupExport.
  TMolecule& Molecule() override { return *Work; }
  int32_t GroupCount() const override { return CountSGroups(); }
  void AddCrossingBonds(TCTab& Table) override;
  void OutToCTab2000(TCTab& Table) override;
  // Every group handed to the V3000 table as a new S-group record.
  void OutToCTab3000(TCTab3000& CTab) override;
  bool AddTemplateInfo(int32_t AtomNum, TAtomLine3000& AtomLine) override;

  float XScale, YScale;
  bool UseTemplates;
  std::unique_ptr<TSDFSGroups> SGroups;
  std::bitset<256> AcidsToBeTemplated;
  std::vector<std::unique_ptr<TSDF3000Template>> Templates;

protected:
  std::unique_ptr<TMolecule> Work;
  std::unique_ptr<TAbstractMolProxy> P;

private:
  // A residue that occurs twice is written once as a template.
  void CollectTemplates();
  // The bio sequences unpacked and their residues expanded, each with its group.
  void ExpandBioSequences();
  // Every other atom with a sub-molecule (abbreviations, residues outside sequences).
  void ExpandAbbreviations();
  // Atom N (an abbreviation) replaced by its atoms, a "SUP" group with its label.
  void MakeAbbreviationSGroup(int32_t N);
  // The atom at the abbreviation's place first; a point ("1", "2" ..) per bond leaving it.
  void AddAbbreviationPoints(TSDFSGroup& G);
  void MakeResidueSGroup(TAbstractAtom Atom);
  void AddResidueNames(TAbstractAtom Atom, TSDFSGroup& G);
  void AddAttachPoints(TSDFSGroup& G);
  TSDFSGroup* NewGroup(std::u16string_view Type);

  // Groups of modified residues and their descriptions, for the data groups.
  std::map<int32_t, std::u16string> FDescribedGroups;
  std::set<int32_t> FAbbreviationGroups;
};

class TSDFSGExporter : public TCTSGExporter {
  TBX_CLASS_NAME(TSDFSGExporter)
public:
  using TCTSGExporter::TCTSGExporter;
  std::unique_ptr<TAbstrBsqPacker> CreatePacker() override;
  // The inherited expansion, then the ring bonds of the working copy.
  void ExpandBioAtomsAndMakeSGroups() override;
};

// The export the writers use: nil for a molecule without bio sequences and without atoms
// that hold sub-molecules. The V3000 table asks for templates.
std::unique_ptr<ISGroupExport> MakeSGroupExport(TMolecule& Mol, double XScale, double YScale);
std::unique_ptr<ISGroupExport> MakeSGroupExportWithTemplates(TMolecule& Mol, double XScale,
                                                             double YScale);

void InitSGExport();
void DoneSGExport();
