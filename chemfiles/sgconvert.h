// S-groups of a read molfile turned into molecule structures: superatom groups into one
// abbreviated atom carrying the group's atoms as a sub-molecule, polymer brackets into
// bracket records, residue groups into residue atoms chained into bio sequences, V3000
// template atoms into residue atoms. The algorithm reaches the molecule through the
// molecule proxy; what depends on the molecule class is virtual (sdfsgconvert gives it).
//
// While converting every atom carries its molfile number (FileNumberOf, set by the reader),
// and mark 4 the number of the superatom group that claimed the atom. Atoms are found by
// their file numbers through maps built once (the molecule's, a sub-molecule's), never by a
// search of the atoms. Numbers that name no atom line or bond line are skipped; missing
// atoms or attachment points of groups make a step do nothing. A template atom that takes no
// template, and a residue drawn in another configuration than its name names, set Refusal.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "chemfiles/molfile.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sgroups.h"
#include "core/coll.h"
#include "core/rgeom.h"
#include "molecule/molproxy.h"

class TAbstrBsqPacker;
class TAnhydrideDetector;
class TNonTemplateBioSubMolecule;
class TSDF3000Template;
class TSDF3000Templates;

// The mark of the superatom group that claimed an atom.
inline constexpr int32_t kSGMarkSuperatom = 4;
// Named S-group properties of residues.
inline constexpr std::u16string_view kSGPropAbbr = u"ABR";
inline constexpr std::u16string_view kSGPropFullName = u"FNA";
inline constexpr std::u16string_view kSGPropDescrView = u"BDV";

// ---- S-group geometry of a molfile (V3000 lines when it has a V3000 table) ----

// A "SUP" of class "LGRP" (any case) over exactly one atom whose symbol and the group's
// subscript both trim to "H".
bool IsLGRP(const TMolFile& MF, const TSDFSGroup& G);
// The place of the atom that stands for G, in file coordinates; false when G names no atom
// line (P untouched).
bool GetCoordsForSGroupAtom(const TMolFile& MF, const TSDFSGroup& G, TRPoint& P);
// The atoms of G at the ends of its crossing bonds (bond vectors first, the bond list only
// when those gave none).
TDynInt32Array SGroupCrossingAtoms(const TMolFile& MF, const TSDFSGroup& G);

// For each group, whether it is a superatom that another group cuts through: a group that
// holds some of its atoms but not all, or a data group on any of them (but the description
// of a modified residue the export writes beside its residue). Such a superatom stays drawn
// (the other group names atoms that a contraction would hide, and a writer draws out again),
// its label kept beside its atoms.
std::vector<bool> SuperatomsCutThrough(const std::vector<const TSDFSGroup*>& Groups);

// The atoms of a molecule by their file numbers, read once from the atoms: the map of a
// template's or a group's own molecule.
class TFileNumberMap {
public:
  explicit TFileNumberMap(TAbstractMolProxy& Mol);
  // The atom of file number N; nil when none.
  TAbstractAtom At(int32_t N) const;

private:
  std::unordered_map<int32_t, TAbstractAtom> FAtoms;
};

// The class and the label a residue R is read with, which the writers give back: a class
// other than AA is kept, and so is the label as its abbreviation where the class is another
// (a nucleotide "C" is no cysteine) or the label names no residue (a cap "Ac").
void KeepResidueClassAndLabel(TNonTemplateBioSubMolecule& R, std::u16string_view Class,
                              std::u16string_view Label);

// ---- The residue collector ----

// Residue atoms found while converting, in the order they will form sequences; the atoms
// belong to the molecule.
class TCTBioSeq : public TNotOwnerColl {
  TBX_CLASS_NAME(TCTBioSeq)
public:
  explicit TCTBioSeq(TAbstractMolProxy* AMol) : Mol(AMol) {}

  // Replaces the atom's sub-molecule by an equal known group; true when done.
  virtual bool ConvertToKnownGroup(TAbstractAtom Atom) { return false; }
  virtual void MakeGroupSubMol(TAbstractAtom Atom, const TSDFSGroup& Group) {}
  virtual void MakeNonTemplateSubMol(TAbstractAtom Atom, const TSDFSGroup& Group) = 0;
  virtual void MakeUserSubMol(TAbstractAtom Atom, const TSDFSGroup& Group) = 0;
  // Turns superatom group number Num into an abbreviated atom.
  virtual void DoSetSGroup(const TSDFSGroup& Group, const TMolFile& MF, int32_t Num) = 0;

  // The atom joins the collector as a residue; false for a leaving-group hydrogen, a linker
  // or a group without class and sequence number.
  bool InsertAsBsqAtom(TAbstractAtom Atom, const TSDFSGroup& Group, const TMolFile& MF);
  // A named abbreviation becomes a group residue; true when done.
  bool MakeGroupResidue(TAbstractAtom Atom, const TSDFSGroup& Group);
  void ConvertToBioSeqLinker(TAbstractAtom Atom, const TSDFSGroup& Group);
  // No atom, or one atom that is not hydrogen.
  static bool IsTrivialSubMol(TAbstractMolProxy& SubMol);
  // Default attachment atom k of the residue = the sub-molecule atom whose file number is the
  // inner atom of the group's point k.
  static void SetDefAttachAtomsFromSGroup(TAbstractMolProxy& SubMol, const TSDFSGroup& Group);
  void ConvertConnectedBsqGroups();
  // Chain order; every atom is placed at most once, rings keep their order.
  void SortSequence();
  // Moves the linked head of the collector into a new sequence of the molecule.
  void MakeBioSequence();

  TAbstractAtom Atom(int32_t I) { return At(I); }

  TAbstractMolProxy* Mol; // not owned
  bool FDescriptionView = false;

private:
  // Residue and not a group residue.
  bool IsPlainResidue(TAbstractAtom A);
  // A reaches B through A's attachment AttA and B reaches A through attachment AttB.
  bool Linked(TAbstractAtom A, TAbstractAtom B, int32_t AttA, int32_t AttB);
  // A neighbour of R (last to first) linked R(AttR)-N(AttN), unplaced and collected.
  TAbstractAtom LinkedNeighbour(TAbstractAtom R, int32_t AttR, int32_t AttN,
                                const std::vector<bool>& Placed, int32_t PlacedFrom);
};

// ---- The converter ----

class TCTSGroupsConverter : public TBaseObject {
  TBX_CLASS_NAME(TCTSGroupsConverter)
public:
  explicit TCTSGroupsConverter(std::unique_ptr<TAbstractMolProxy> AMol);
  ~TCTSGroupsConverter() override;

  // The atom whose molfile number is N now; nil when none.
  virtual TAbstractAtom GetAtomByNumber(int32_t N) = 0;
  virtual std::unique_ptr<TCTBioSeq> CreateBioSeqCollector() = 0;
  virtual std::unique_ptr<TAbstrBsqPacker> CreatePacker() = 0;
  virtual std::unique_ptr<TAnhydrideDetector> CreateAnhydrideDetector() = 0;
  virtual void SetBioSequenceCaptions(TAbstractBiosequence Bsq) = 0;
  // Template atom Atom (of atom line ALNum) takes its template as its residue; why it cannot
  // (nothing changed where the bonds and points disagree), empty when done.
  virtual std::u16string ConvertMFTemplateToSubMol(TAbstractAtom Atom, int32_t ALNum,
                                                   const TSDF3000Template& Template) = 0;
  virtual void DoSetPolymer(const TSDFSGroup& Poly) = 0;

  // Converts the S-groups of a V2000 molfile.
  void ProcessSGroups2000(const TMolFile& MF, const TSDFSGroups& SGroups);
  // Converts the template atoms and the S-groups of the V3000 table of MF. Every template atom
  // (IsTemplateAtomLine) takes the template TTemplateChooser gives it; one that takes none is
  // refused (Refusal).
  void ProcessSGroups3000(const TMolFile& MF);

  void DoMarkSGroup(const TSDFSGroup& SGroup, int32_t GrNum);

  // Attachment slots 1..4 (index 0 unused) of a template's first group with points.
  using TDefAttaches = std::array<TAbstractAtom, 5>;
  static TDefAttaches GetDefAttaches(TAbstractMolProxy& SubMol, const TMolFile& SubMolMF);
  static void ExtractNonSGAtoms(TAbstractMolProxy& SubMol, const TMolFile& SubMolMF,
                                TAbstractAtom OwnerAtom, TAbstractMolProxy& OwnerMol);

  TAbstractMolProxy& Proxy() { return *MolP; }

  // Why the groups cannot be read (a residue drawn in another configuration than the template
  // its name names, naming its group or atom); empty when they can.
  std::u16string Refusal;

protected:
  std::unique_ptr<TAbstractMolProxy> MolP;

private:
  // A residue kept as drawn takes the ID of the template its names name where it draws that
  // template's structure with fewer centres stated; one whose atoms draw another
  // configuration than that template sets Refusal (programs that read the name read one
  // compound, those that read the atoms another). Groups: as the conversion numbers them
  // (mark 4 of a residue made of one).
  void NameResiduesByTheirTemplates(const std::vector<const TSDFSGroup*>& Groups);
  // Steps 3 to 8: brackets, then superatoms not cut through, each in collection order.
  template <class Groups>
  void ProcessGroups(const TMolFile& MF, const Groups& SGroups, TCTBioSeq& Seq);
};
