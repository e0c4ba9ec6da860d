// The molecule proxy over TMolecule: atoms are TAtom records, bio-sequences the molecule's
// special bonds of the sequence kind, sub-molecules live in each atom's container.
//
// A few operations reach code of later modules through the slots below; while a slot is
// empty the operation gives the neutral answer written beside it.
#pragma once
#include <cstdint>
#include <memory>

#include "core/dynarrays.h"
#include "molecule/moleculs.h"
#include "molecule/molproxy.h"

class TMolDataSpecialBond;

// Replaces the residue of atom A by the equal standard or user template. Empty: nothing.
inline void (*ReplaceResidueWithTemplateHook)(TMolecule* Mol, TAtom* A,
                                              TFindEqualTemplateOptions Options) = nullptr;
// Replaces every residue of a newly attached sequence by its equal template. Empty: nothing.
inline void (*ReplaceSequenceResiduesHook)(TMolecule* Mol, TMolDataSpecialBond* Bsq) = nullptr;
// Abbr is the short name of a standard protecting group or linker. Empty: False.
inline bool (*IsStdBsqGroupHook)(std::u16string_view Abbr) = nullptr;
// The residue template collections. Empty: nil.
inline IAcidsTemplates* (*BsqAcidsTemplatesHook)() = nullptr;
inline IUserAcidsTemplates* (*BsqUserAcidsTemplatesHook)() = nullptr;
// The interface of a kind on a residue sub-molecule. Empty: nil.
inline void* (*SubMolInterfaceHook)(TAtomSubMolecule* SubMol, TSubMolInterface Kind) = nullptr;
// The molecule's merge of atom N's sub-molecule (not renumbered, the atom not kept); the
// merged atoms' new numbers in MergedAtoms[1..]. Empty: nothing merged, False.
inline bool (*MergeSubMolHook)(TMolecule* Mol, int32_t N, TDynInt32Array& MergedAtoms,
                               bool DontMakeRingBonds) = nullptr;
// Gives the atom's container a private copy of a shared sub-molecule. Empty: nothing.
inline void (*MakeUniqueSubMolHook)(TAtom* Atom) = nullptr;

class TMoleculeProxy : public TAbstractMolProxy {
  TBX_CLASS_NAME(TMoleculeProxy)
public:
  explicit TMoleculeProxy(TMolecule* AMol) : Mol(AMol) {}

  // The descriptor of this kind (also what Class() answers).
  const TMolProxyClass& ProxyClass() const override;
  static const TMolProxyClass& Class();

  int32_t GetBioAtomAttachIndex(TAbstractAtom BioAtom, TAbstractAtom Neib) override;
  int32_t AtomsCount() override;
  int32_t BondsCount() override;
  TAbstractAtom GetAtom(int32_t Index) override;
  int32_t AtomIndex(TAbstractAtom Atom) override;
  int32_t GetAtomMark(TAbstractAtom Atom, int32_t MarkNum) override;
  void SetAtomMark(TAbstractAtom Atom, int32_t MarkNum, int32_t Mark) override;
  void SetAtomsMark(int32_t MarkNum, int32_t Mark, TColl* Atoms) override;
  TAbstractAtom SearchMarkedAtom(int32_t MarkNum, int32_t Mark) override;
  void DeleteAtomWithBonds(TAbstractAtom Atom) override;
  void DeleteBond(TAbstractAtom Atom1, TAbstractAtom Atom2) override;
  void CorrectAllNh() override;
  void TraverseFrom(TAbstractAtom Atom, const TAbstractAtomVisitProc& VisitProc) override;
  void InsertAtomToBioSeq(TAbstractBiosequence Bsq, TAbstractAtom Atom) override;
  TOwnedBiosequence CreateBioSeq() override;
  bool InsertBioSeq(TAbstractBiosequence Bsq) override;
  TAbstractAtom InsertAtomCopy(TAbstractAtom A) override;
  // FromMol must be a TMoleculeProxy (EFail otherwise).
  void InsertBondCopy(TAbstractMolProxy* FromMol, TAbstractAtom FromA1, TAbstractAtom FromA2,
                      TAbstractAtom A1, TAbstractAtom A2, TAbstractAtom SMA1,
                      TAbstractAtom SMA2) override;
  void ForEachBioSequence(const TBioSequenceProc& Action) override;
  TAbstractAtom GetNeigh(TAbstractAtom A, int32_t N) override;
  TAbstractAtom GetBondSubMolAtom(TAbstractAtom A, int32_t N, TWhichSubMolAtom WhichSMA) override;
  // From the bond code's order digit: 5 gives 1, 6 gives 2, 7 gives 3, 9 gives 0, all
  // others (ring forms, aromatic, no bond) -1.
  int32_t GetConnRank(TAbstractAtom A1, TAbstractAtom A2) override;
  int32_t GetCharge(TAbstractAtom A) override;
  int32_t RadicalType(TAbstractAtom A) override;
  int32_t GetBioSequencesCount() override;
  TAbstractBiosequence GetBioSequence(int32_t BsqInd) override;
  int32_t GetBioSeqAtomsCount(TAbstractBiosequence Bsq) override;
  TAbstractAtom GetBioSeqAtom(TAbstractBiosequence Bsq, int32_t AtomIndex) override;
  void DeleteAtomFromBioSequence(TAbstractBiosequence Bsq, int32_t AtomIndex) override;
  // Only a sequence the molecule holds is removed and freed.
  void DeleteBioSequence(TAbstractBiosequence Bsq) override;
  bool IsBioSequenceAtom(TAbstractAtom A) override;
  void SetBsqAbbreviationView(TAbstractBiosequence Bsq, TBsqAbbreviationView AbbrView) override;
  void ReplaceBioSubMolWithTableOrUserSubMol(TAbstractAtom A,
                                             TFindEqualTemplateOptions Options) override;
  bool GetBioSeqDescriptionView(TAbstractBiosequence Bsq) override;
  void SetBioSeqDescriptionViewFlag(TAbstractBiosequence Bsq, bool Val) override;
  bool BioSeqContainAtom(TAbstractBiosequence Bsq, TAbstractAtom A) override;
  std::unique_ptr<TNotOwnerColl> ExpandSubMol(TAbstractAtom A,
                                              TExpandSubMolOptions Options) override;
  void RenumAtoms() override;
  // Xr/Yr with real coordinates, else the integer X/Y.
  float GetPositionX(TAbstractAtom A) override;
  float GetPositionY(TAbstractAtom A) override;
  // Xr/Yr with real coordinates, else X/Y rounded to the nearest integer, halves to even.
  void SetPositionX(TAbstractAtom A, float Val) override;
  void SetPositionY(TAbstractAtom A, float Val) override;
  void MakeUniqueSubMol(TAbstractAtom A) override;
  bool HasBondToSubMolAtom(TAbstractAtom A, TAbstractAtom SMA) override;
  TMolOrEdMol MolObject() override { return Mol; }

  TMolecule* Mol; // not owned
};

// The element of the atom's name, looked up without regard to case; nil for a nil atom or
// an unknown name.
PElement AtomElement(const TAtom* Atom);

// The record behind an abstract atom of a TMoleculeProxy.
inline TAtom* ProxyAtom(TAbstractAtom A) { return static_cast<TAtom*>(A); }
