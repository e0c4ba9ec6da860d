// The S-group converters the SD-file reader uses: the converter bound to a TSDFMolecule,
// its residue collector (superatom groups contracted into abbreviated atoms, residue
// classes, known groups), and the contraction of multiple groups ("MUL") whose copies are
// drawn out in the file back onto their repeating unit. InitSDFSGConvert fills the reader's
// slots (ProcessSGroups2000Hook, ProcessSGroups3000Hook, ContractSGroupsHook).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chemfiles/sdfmol.h"
#include "chemfiles/sgconvert.h"

class TMoleculeProxy;
class TMolDataMonomer;

class TCTSDFBioSeq : public TCTBioSeq {
  TBX_CLASS_NAME(TCTSDFBioSeq)
public:
  TCTSDFBioSeq(TAbstractMolProxy* AMol, TSDFMolecule* AOwner) : TCTBioSeq(AMol), Owner(AOwner) {}

  // The built-in group templates first, then the user's.
  bool ConvertToKnownGroup(TAbstractAtom Atom) override;
  void MakeGroupSubMol(TAbstractAtom Atom, const TSDFSGroup& Group) override;
  void MakeNonTemplateSubMol(TAbstractAtom Atom, const TSDFSGroup& Group) override;
  void MakeUserSubMol(TAbstractAtom Atom, const TSDFSGroup& Group) override;
  // A "SUP" group over more than one atom (or one hydrogen) becomes one "R " atom at the
  // group's point carrying the atoms; a group whose extraction fails stays as drawn.
  void DoSetSGroup(const TSDFSGroup& Group, const TMolFile& MF, int32_t Num) override;

private:
  TSDFMolecule* Owner; // not owned
  // The atoms each superatom group claimed (mark 4), read from the atoms once at the first
  // group: a group's atoms are found without a search of the molecule. Each atom is claimed
  // by one group, which alone deletes it.
  std::vector<std::vector<TAtom*>> FClaimed;
  bool FClaimedRead = false;
};

class TSDFMolSGroupsConverter : public TCTSGroupsConverter {
  TBX_CLASS_NAME(TSDFMolSGroupsConverter)
public:
  explicit TSDFMolSGroupsConverter(TSDFMolecule& M);
  TSDFMolecule& GetMolecule() { return *Mol; }

  // Through the molecule's map of its file numbers (TSDFMolecule::FileAtoms).
  TAbstractAtom GetAtomByNumber(int32_t N) override;
  std::unique_ptr<TCTBioSeq> CreateBioSeqCollector() override;
  std::unique_ptr<TAbstrBsqPacker> CreatePacker() override;
  std::unique_ptr<TAnhydrideDetector> CreateAnhydrideDetector() override;
  void SetBioSequenceCaptions(TAbstractBiosequence Bsq) override;
  std::u16string ConvertMFTemplateToSubMol(TAbstractAtom Atom, int32_t ALNum,
                                           const TSDF3000Template& Template) override;
  // A real polymer with atoms becomes a bracket record; one drawn without brackets gets
  // brackets placed around its atoms.
  void DoSetPolymer(const TSDFSGroup& Poly) override;

private:
  // A left and a right bracket around the atoms of Mon, half a mean bond beyond them.
  void PlaceBrackets(TMolDataMonomer& Mon);
  // The hydrogen atoms whose only neighbour is an atom of Atoms (the unit of Poly) join it;
  // why the unit cannot be read (nothing joins): a hydrogen listed in it whose only
  // neighbour lies outside, or one bonded both inside and outside.
  std::u16string UnitHydrogens(const TSDFSGroup& Poly, TDynInt32Array& Atoms) const;
  TSDFMolecule* Mol; // not owned
};

// A copy of the atom's sub-molecule made as an instance of Class replaces it, with the
// attachment entries kept; then its default attachments come from Group's points.
void ReplaceSubMolClass(TAtom* Atom, const TSDFSGroup& Group, TAtomSubMolClass Class);

class TAbstractMolContracter : public TBaseObject {
  TBX_CLASS_NAME(TAbstractMolContracter)
public:
  TAbstractMolContracter(const TSDFSGroups& SGroups, bool Is3000)
      : FSGroups(&SGroups), FIs3000(Is3000) {}
  virtual void BeginGroup(const TSDFSGroup& Group) {}
  // Before a group's copies go: Unit its unit atom at each place of a copy.
  virtual void FoldGroup(const TSDFSGroup& Group, const TDynInt32Array& Unit, int32_t Count) {}
  // The bonds of N1 to atoms outside the group move to N2.
  virtual void MoveOuterBonds(int32_t N1, int32_t N2) = 0;
  virtual void DeleteCopyAtom(int32_t N1) = 0;
  // After the last DeleteCopyAtom: the molecule renumbered once for them all.
  virtual void EndDeletions() {}
  // The molecule keeps a bracket record of the repeat unit Unit, through which its copies
  // come back when it is expanded.
  virtual bool HasRecord(const TDynInt32Array& Unit) const = 0;
  // A group whose copies run head to tail to the molecule's end stays drawn: its record of
  // Count copies of Unit goes, so that nothing draws them out again.
  virtual void KeepDrawn(const TDynInt32Array& Unit, int32_t Count) {}
  // Folds every "MUL" group with a numeric count whose count, parent atoms and drawn copies
  // agree: each copy as many atoms as the unit, of its elements, bonded among themselves as
  // the unit is; a group without parent atoms takes its first copy as the unit. Copies are
  // deleted from the highest number down. A group without a record keeps its atoms (nothing
  // counts them twice); so does one whose atoms another bracket shares (a repeat unit around
  // it, or on a copy), which a fold would take from that bracket: its record goes (KeepDrawn)
  // and KeptDrawn marks it. Answers why the file is refused (nothing changed), naming the group:
  // where they disagree, a count beyond MaxMultipleGroupCount, a file beyond
  // MaxDrawnOutAtoms or a folded molecule beyond MaxFoldedAtoms; empty when folded.
  std::u16string Contract();
  // The groups Contract left drawn, to mark KeptDrawn.
  const std::vector<const TSDFSGroup*>& LeftDrawn() const { return FLeftDrawn; }

protected:
  const TSDFSGroup* FCurSG = nullptr;
  const TSDFSGroups* FSGroups; // not owned
  bool FIs3000;
  virtual int32_t AtomLimit() const = 0;
  // Atom N belongs to FCurSG (a look-up, not a search of its list: copies run to thousands).
  bool InCurrentGroup(int32_t N) const {
    return N >= 0 && size_t(N) < FInGroup.size() && FInGroup[size_t(N)];
  }
  // For each atom line, the atom of the molecule that stands for it now (AtomsOfLines); empty
  // where the lists name the molecule's atoms as they are.
  virtual TDynInt32Array LineAtoms() const { return {}; }
  // The number the file gives atom N, for the refusals; N where it gives none.
  virtual int32_t FileNumberOfAtom(int32_t N) const { return N; }
  // The element of atom N, compared between a copy and its unit.
  virtual std::u16string AtomKind(int32_t N) const = 0;
  // The atoms bonded to N.
  virtual TDynInt32Array NeighboursOf(int32_t N) const = 0;
  // The code of the bond N1-N2 as seen from N1; 0 for none.
  virtual int32_t BondCode(int32_t N1, int32_t N2) const = 0;

private:
  std::vector<char> FInGroup;
  std::vector<const TSDFSGroup*> FLeftDrawn;
  // A copy of Group whose atom and parent lists name the molecule's atoms through Lines (a
  // copy as it is where Lines is empty); why not, naming a file number that names no atom.
  static std::u16string OnMoleculeAtoms(const TSDFSGroup& Group, const TDynInt32Array& Lines,
                                        std::unique_ptr<TSDFSGroup>& Mapped);
  // The place of each atom in the list of the group being checked (0: none), all 0 between
  // checks: sized once, so that many groups cost their atoms, not groups times atoms.
  TDynInt32Array FPlace;
  // Why the copies of Group disagree with its count and parent atoms (empty: they agree);
  // Unit then holds the unit atom at each place of a copy.
  // AsDrawn: the copies run head to tail to the molecule's end (CheckDrawnOut).
  std::u16string CheckCopies(const TSDFSGroup& Group, int32_t Count, TDynInt32Array& Unit,
                             bool& AsDrawn);
  // Why the drawing is not what the fold draws out again (empty: it is): the copies of the
  // unit alone, each bonded to one outer atom as the unit is, or a chain head to tail
  // between two outer atoms (RepeatMultipleGroupUnit). K atoms a copy; FPlace set. AsDrawn
  // for a chain from one outer atom to the molecule's end, which no fold draws out again:
  // read as drawn.
  std::u16string CheckDrawnOut(const TSDFSGroup& Group, int32_t Count, const TDynInt32Array& Unit,
                               size_t K, bool& AsDrawn) const;
};

class TMolContracter : public TAbstractMolContracter {
  TBX_CLASS_NAME(TMolContracter)
public:
  TMolContracter(TMolecule& Mol, const TSDFSGroups& SGroups, bool Is3000)
      : TAbstractMolContracter(SGroups, Is3000), FMol(&Mol) {}
  // The groups name atom lines, which stand for the atoms that carry their marks; the points
  // of the copies are kept in Mol's FoldedCopies.
  TMolContracter(TSDFMolecule& Mol, const TSDFSGroups& SGroups, bool Is3000)
      : TAbstractMolContracter(SGroups, Is3000), FMol(&Mol), FKeep(&Mol.FoldedCopies), FRead(&Mol) {}
  void FoldGroup(const TSDFSGroup& Group, const TDynInt32Array& Unit, int32_t Count) override;
  void MoveOuterBonds(int32_t N1, int32_t N2) override;
  // Unbonds N1 and marks it for deletion; EndDeletions renumbers.
  void DeleteCopyAtom(int32_t N1) override;
  void EndDeletions() override;
  // A monomer with brackets holds every atom of the repeat unit.
  bool HasRecord(const TDynInt32Array& Unit) const override;
  void KeepDrawn(const TDynInt32Array& Unit, int32_t Count) override;

protected:
  int32_t AtomLimit() const override { return FMol->AtomsCount(); }
  TDynInt32Array LineAtoms() const override;
  int32_t FileNumberOfAtom(int32_t N) const override;
  std::u16string AtomKind(int32_t N) const override;
  TDynInt32Array NeighboursOf(int32_t N) const override;
  int32_t BondCode(int32_t N1, int32_t N2) const override { return FMol->GetBond(N1, N2); }

private:
  TMolecule* FMol; // not owned
  std::vector<TSDFMolecule::TFoldedCopies>* FKeep = nullptr; // not owned
  // The molecule read whose groups name atom lines; nil where they name the atoms.
  const TSDFMolecule* FRead = nullptr;
};

void InitSDFSGConvert();
void DoneSDFSGConvert();
