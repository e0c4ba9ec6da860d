// The face through which code that serves more than one kind of molecule object (the
// hydrogen calculator, residue code, file readers) reads and edits atoms, bonds, marks,
// sub-molecules and bio-sequences. Atoms, sequences and the molecule are opaque pointers
// owned by the molecule; a proxy wraps one molecule without owning it.
//
// Operations that need no molecule ("class-level") live on the proxy kind's one class
// descriptor (TMolProxyClass); a proxy forwards them to ProxyClass(), and the descriptor's
// Create is the virtual constructor.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/coll.h"
#include "core/rgeom.h"
#include "core/zyxsys.h"
#include "molecule/elements.h"
#include "molecule/residueids.h"

class TPtrUI2PtrUIRBMap;
class TAbstractMolProxy;
// Interfaces of the residue sub-molecules and template collections (residue modules).
class IBioSubMol;
class IBsqGroupSubMol;
class INonTemplateBioSubMol;
class IPackedBioSubMol;
class IAcidsTemplates;
class IUserAcidsTemplates;

using TAbstractAtom = void*;
using TAbstractBiosequence = void*;
using TMolOrEdMol = void*;
// A sequence made by CreateBioSeq and not yet inserted: the holder frees it.
using TOwnedBiosequence = std::unique_ptr<void, void (*)(void*)>;

enum class TWhichSubMolAtom : uint8_t { smaThisAtom, smaNeib };

enum : uint8_t {
  fetoCompareWithAllAcids = 0x01,
  fetoAllowCheckTauts = 0x02,
  fetoCompareAttachPoints = 0x04,
};
using TFindEqualTemplateOptions = uint8_t;

enum : uint8_t { tmolDontMakeRingBonds = 0x01 };
using TExpandSubMolOptions = uint8_t;

// False stops a walk; DeadEnd keeps it from going on past the atom.
using TAbstractAtomVisitProc = std::function<bool(TAbstractAtom Atom, bool& DeadEnd)>;
using TBioSequenceProc = std::function<void(TAbstractBiosequence Bsq)>;
using TBioAtomProc = std::function<void(TAbstractAtom Atom)>;

// A class of sub-molecule objects: whether Obj (a sub-molecule object, nil allowed) is an
// instance of it. A nil class stands for one that is not available.
using TSubMolClass = bool (*)(TMolOrEdMol Obj);

// Whether a group residue's group information marks a linker. Filled by the residue
// modules; while empty no group is a linker.
inline bool (*BsqGroupIsLinkerHook)(IBsqGroupSubMol* Group) = nullptr;

// Interface kinds of a residue sub-molecule.
enum class TSubMolInterface : uint8_t { Bio, Group, NonTemplate, Packed };

// The class-level operations of one proxy kind.
class TMolProxyClass {
public:
  virtual ~TMolProxyClass() = default;

  // The virtual constructor: a proxy of this kind over Mol (not owned).
  virtual std::unique_ptr<TAbstractMolProxy> Create(TMolOrEdMol Mol) const = 0;

  // Residue classes; nil while they are not available.
  virtual TSubMolClass GetBioSubMolClass() const = 0;
  virtual TSubMolClass GetGroupBioSubMolClass() const = 0;
  virtual TSubMolClass GetTemplateBioSubMolClass() const = 0;
  virtual TSubMolClass GetPackedBioSubMolClass() const = 0;

  // A new proxy of this kind over the atom's sub-molecule; nil when it has none.
  virtual std::unique_ptr<TAbstractMolProxy> GetAtomSubMol(TAbstractAtom Atom) const = 0;
  virtual bool HasAtomSubMol(TAbstractAtom Atom) const = 0;
  // The atom's long name (the text shown for an abbreviation or residue).
  virtual std::u16string GetAtomSubName(TAbstractAtom Atom) const = 0;
  virtual void SetAtomSubName(TAbstractAtom Atom, std::u16string_view SubName) const = 0;
  virtual int32_t NeighsCount(TAbstractAtom A) const = 0;
  // The element of the atom's name; nil when unknown.
  virtual PElement GetElem(TAbstractAtom A) const = 0;
  // Abbr is a standard protecting group or linker; False while the templates are missing.
  virtual bool IsStdBsqGroup(std::u16string_view Abbr) const = 0;
  // The residue template collections; nil while not available.
  virtual IAcidsTemplates* GetBsqAcidsTemplates() const = 0;
  virtual IUserAcidsTemplates* GetBsqUserAcidsTemplates() const = 0;
  // The atom's sub-molecule object; nil when none.
  virtual TMolOrEdMol GetAtomSubMolObj(TAbstractAtom A) const = 0;
  virtual int32_t GetMaxNeighsCount() const = 0;
  // The interface of that kind on a sub-molecule object; nil when it offers none. The base
  // knows no interface.
  virtual void* SubMolInterface(TMolOrEdMol Obj, TSubMolInterface Kind) const { return nullptr; }

  // ---- Built on the operations above ----
  // Numb of the element; 0 for none.
  int32_t GetElemNumber(TAbstractAtom A) const;
  bool IsElement(TAbstractAtom A, int32_t ElemNumb) const { return GetElemNumber(A) == ElemNumb; }
  // Exactly one neighbour.
  bool IsTerminalAtom(TAbstractAtom A) const { return NeighsCount(A) == 1; }
  bool HasBioSubMol(TAbstractAtom Atom) const { return IsSubMolOf(Atom, GetBioSubMolClass()); }
  bool HasTemplateBioSubMol(TAbstractAtom Atom) const {
    return IsSubMolOf(Atom, GetTemplateBioSubMolClass());
  }
  bool HasPackedBioSubMol(TAbstractAtom Atom) const {
    return IsSubMolOf(Atom, GetPackedBioSubMolClass());
  }
  bool IsBsqGroup(TAbstractAtom Atom) const { return IsSubMolOf(Atom, GetGroupBioSubMolClass()); }
  bool HasNonTemplateBioSubMol(TAbstractAtom Atom) const {
    return HasBioSubMol(Atom) && !HasTemplateBioSubMol(Atom);
  }
  IBioSubMol* GetIBioSubMol(TAbstractAtom A) const;
  IBsqGroupSubMol* GetIGroupBioSubMol(TAbstractAtom A) const;
  INonTemplateBioSubMol* GetINonTemplateBioSubMol(TAbstractAtom A) const;
  IPackedBioSubMol* GetIPackedBioSubMol(TAbstractAtom A) const;

  // The instance operations over Mol through a temporary proxy of this kind, freed also
  // when the call raises.
  TDynMRealArray BisectorsSortedArray(TMolOrEdMol Mol, TAbstractAtom Atom, float BondLen,
                                      TDynRPointArray& BisecPts, int32_t ResCount) const;
  float BisectorOfMaxAngle(TMolOrEdMol Mol, TAbstractAtom Atom, float BondLen, float& NewX,
                           float& NewY) const;
  void CalcNewAtomCoords(TMolOrEdMol Mol, TAbstractAtom Atom, float& NewX, float& NewY,
                         float BondLen, bool AnAdditionalDifSidesFlag, bool APiAngleFlag) const;

private:
  bool IsSubMolOf(TAbstractAtom Atom, TSubMolClass Class) const;
  void* InterfaceOf(TAbstractAtom A, TSubMolInterface Kind) const;
};

class TAbstractMolProxy : public TBaseObject {
  TBX_CLASS_NAME(TAbstractMolProxy)
public:
  TAbstractMolProxy() = default;

  // The descriptor of this proxy's kind.
  virtual const TMolProxyClass& ProxyClass() const = 0;

  // The attachment index of BioAtom's residue through which it is bonded to Neib; 0 when
  // BioAtom has no residue or is not bonded to Neib.
  virtual int32_t GetBioAtomAttachIndex(TAbstractAtom BioAtom, TAbstractAtom Neib) = 0;
  virtual int32_t AtomsCount() = 0;
  virtual int32_t BondsCount() = 0;
  // 0-based; nil outside the range.
  virtual TAbstractAtom GetAtom(int32_t Index) = 0;
  // 0-based; -1 for nil or an atom of another molecule.
  virtual int32_t AtomIndex(TAbstractAtom Atom) = 0;
  // Marks are 1..12: outside, reads answer 0 and writes do nothing (a caller error).
  virtual int32_t GetAtomMark(TAbstractAtom Atom, int32_t MarkNum) = 0;
  virtual void SetAtomMark(TAbstractAtom Atom, int32_t MarkNum, int32_t Mark) = 0;
  // On every atom of Atoms (atoms of this molecule), or of the molecule when Atoms is nil.
  virtual void SetAtomsMark(int32_t MarkNum, int32_t Mark, TColl* Atoms) = 0;
  // The first atom in index order with that mark; nil when none.
  virtual TAbstractAtom SearchMarkedAtom(int32_t MarkNum, int32_t Mark) = 0;
  // Removes the atom and its bonds; later atoms move down one index; drops the formula.
  virtual void DeleteAtomWithBonds(TAbstractAtom Atom) = 0;
  virtual void DeleteBond(TAbstractAtom Atom1, TAbstractAtom Atom2) = 0;
  virtual void CorrectAllNh() = 0;
  // Breadth first over the atom's component, starting with Atom.
  virtual void TraverseFrom(TAbstractAtom Atom, const TAbstractAtomVisitProc& VisitProc) = 0;
  virtual void InsertAtomToBioSeq(TAbstractBiosequence Bsq, TAbstractAtom Atom) = 0;
  // A new, empty sequence not attached to the molecule.
  virtual TOwnedBiosequence CreateBioSeq() = 0;
  // The molecule takes Bsq over; True.
  virtual bool InsertBioSeq(TAbstractBiosequence Bsq) = 0;
  // A copy of A (which may be of another molecule) without bonds or attachment entries;
  // drops the formula; the new atom.
  virtual TAbstractAtom InsertAtomCopy(TAbstractAtom A) = 0;
  // The bond FromA1-FromA2 of FromMol copied to A1-A2; the bond enters sub-molecule atom
  // SMA1 of A1 and SMA2 of A2 (nil: none).
  virtual void InsertBondCopy(TAbstractMolProxy* FromMol, TAbstractAtom FromA1,
                              TAbstractAtom FromA2, TAbstractAtom A1, TAbstractAtom A2,
                              TAbstractAtom SMA1, TAbstractAtom SMA2) = 0;
  virtual void ForEachBioSequence(const TBioSequenceProc& Action) = 0;
  // The N-th neighbour (1-based); nil outside 1..NeighsCount.
  virtual TAbstractAtom GetNeigh(TAbstractAtom A, int32_t N) = 0;
  // The sub-molecule atom the bond to A's N-th neighbour enters, in A's own sub-molecule
  // or the neighbour's; nil when there is none.
  virtual TAbstractAtom GetBondSubMolAtom(TAbstractAtom A, int32_t N, TWhichSubMolAtom WhichSMA) = 0;
  // The order rank of the bond; -1 when there is none.
  virtual int32_t GetConnRank(TAbstractAtom A1, TAbstractAtom A2) = 0;
  virtual int32_t GetCharge(TAbstractAtom A) = 0;
  // 0 none, 1..3.
  virtual int32_t RadicalType(TAbstractAtom A) = 0;
  virtual int32_t GetBioSequencesCount() = 0;
  // 0-based; nil when none.
  virtual TAbstractBiosequence GetBioSequence(int32_t BsqInd) = 0;
  // The sequence operations do nothing or answer 0, False or nil for a nil sequence.
  virtual int32_t GetBioSeqAtomsCount(TAbstractBiosequence Bsq) = 0;
  virtual TAbstractAtom GetBioSeqAtom(TAbstractBiosequence Bsq, int32_t AtomIndex) = 0;
  // The atom stays in the molecule.
  virtual void DeleteAtomFromBioSequence(TAbstractBiosequence Bsq, int32_t AtomIndex) = 0;
  // Removes the sequence and frees it.
  virtual void DeleteBioSequence(TAbstractBiosequence Bsq) = 0;
  virtual bool IsBioSequenceAtom(TAbstractAtom A) = 0;
  virtual void SetBsqAbbreviationView(TAbstractBiosequence Bsq, TBsqAbbreviationView AbbrView) = 0;
  // Replaces A's residue by the equal standard or user template where one matches.
  virtual void ReplaceBioSubMolWithTableOrUserSubMol(TAbstractAtom A,
                                                     TFindEqualTemplateOptions Options) = 0;
  virtual bool GetBioSeqDescriptionView(TAbstractBiosequence Bsq) = 0;
  virtual void SetBioSeqDescriptionViewFlag(TAbstractBiosequence Bsq, bool Val) = 0;
  virtual bool BioSeqContainAtom(TAbstractBiosequence Bsq, TAbstractAtom A) = 0;
  // Merges A's sub-molecule in A's place; the atoms that came in (not owned by the
  // collection; empty when nothing was merged).
  virtual std::unique_ptr<TNotOwnerColl> ExpandSubMol(TAbstractAtom A,
                                                      TExpandSubMolOptions Options) = 0;
  // Compacts after deletions and renumbers.
  virtual void RenumAtoms() = 0;
  TRPoint GetPosition(TAbstractAtom A) { return {GetPositionX(A), GetPositionY(A)}; }
  // 0 for nil.
  virtual float GetPositionX(TAbstractAtom A) = 0;
  virtual float GetPositionY(TAbstractAtom A) = 0;
  // Nothing for nil.
  virtual void SetPositionX(TAbstractAtom A, float Val) = 0;
  virtual void SetPositionY(TAbstractAtom A, float Val) = 0;
  // A private copy of a shared sub-molecule; nothing when it has none.
  virtual void MakeUniqueSubMol(TAbstractAtom A) = 0;
  // Some bond of A enters atom SMA of A's own sub-molecule.
  virtual bool HasBondToSubMolAtom(TAbstractAtom A, TAbstractAtom SMA) = 0;
  virtual TMolOrEdMol MolObject() = 0;

  // ---- Class-level operations of this proxy's kind ----
  std::unique_ptr<TAbstractMolProxy> GetAtomSubMol(TAbstractAtom Atom) const {
    return ProxyClass().GetAtomSubMol(Atom);
  }
  bool HasAtomSubMol(TAbstractAtom Atom) const { return ProxyClass().HasAtomSubMol(Atom); }
  std::u16string GetAtomSubName(TAbstractAtom Atom) const {
    return ProxyClass().GetAtomSubName(Atom);
  }
  void SetAtomSubName(TAbstractAtom Atom, std::u16string_view SubName) const {
    ProxyClass().SetAtomSubName(Atom, SubName);
  }
  int32_t NeighsCount(TAbstractAtom A) const { return ProxyClass().NeighsCount(A); }
  PElement GetElem(TAbstractAtom A) const { return ProxyClass().GetElem(A); }
  bool IsStdBsqGroup(std::u16string_view Abbr) const { return ProxyClass().IsStdBsqGroup(Abbr); }
  IAcidsTemplates* GetBsqAcidsTemplates() const { return ProxyClass().GetBsqAcidsTemplates(); }
  IUserAcidsTemplates* GetBsqUserAcidsTemplates() const {
    return ProxyClass().GetBsqUserAcidsTemplates();
  }
  TMolOrEdMol GetAtomSubMolObj(TAbstractAtom A) const { return ProxyClass().GetAtomSubMolObj(A); }
  int32_t GetMaxNeighsCount() const { return ProxyClass().GetMaxNeighsCount(); }
  int32_t GetElemNumber(TAbstractAtom A) const { return ProxyClass().GetElemNumber(A); }
  bool IsElement(TAbstractAtom A, int32_t ElemNumb) const {
    return ProxyClass().IsElement(A, ElemNumb);
  }
  bool IsTerminalAtom(TAbstractAtom A) const { return ProxyClass().IsTerminalAtom(A); }
  bool HasBioSubMol(TAbstractAtom Atom) const { return ProxyClass().HasBioSubMol(Atom); }
  bool HasTemplateBioSubMol(TAbstractAtom Atom) const {
    return ProxyClass().HasTemplateBioSubMol(Atom);
  }
  bool HasPackedBioSubMol(TAbstractAtom Atom) const {
    return ProxyClass().HasPackedBioSubMol(Atom);
  }
  bool IsBsqGroup(TAbstractAtom Atom) const { return ProxyClass().IsBsqGroup(Atom); }
  bool HasNonTemplateBioSubMol(TAbstractAtom Atom) const {
    return ProxyClass().HasNonTemplateBioSubMol(Atom);
  }
  IBioSubMol* GetIBioSubMol(TAbstractAtom A) const { return ProxyClass().GetIBioSubMol(A); }
  IBsqGroupSubMol* GetIGroupBioSubMol(TAbstractAtom A) const {
    return ProxyClass().GetIGroupBioSubMol(A);
  }
  INonTemplateBioSubMol* GetINonTemplateBioSubMol(TAbstractAtom A) const {
    return ProxyClass().GetINonTemplateBioSubMol(A);
  }
  IPackedBioSubMol* GetIPackedBioSubMol(TAbstractAtom A) const {
    return ProxyClass().GetIPackedBioSubMol(A);
  }

  // ---- Built on the operations above ----
  // A group residue whose group information says linker; False while the group
  // interface is not available.
  bool IsBsqLinker(TAbstractAtom Atom) const;
  // Every atom of every sequence, sequences in ForEachBioSequence order, atoms by position.
  void ForEachBioAtom(const TBioAtomProc& Action);
  // A new non-owning collection (limit 10, delta 10) of the sequences in order.
  std::unique_ptr<TNotOwnerColl> GetBioSequences();
  // A new map from every atom to its mark MarkNum, filled from the last atom to the first.
  std::unique_ptr<TPtrUI2PtrUIRBMap> StoreAtomsMark(int32_t MarkNum);
  // Mark MarkNum back on every atom, from the last to the first, that Marks holds; others
  // keep theirs.
  void RestoreAtomsMark(int32_t MarkNum, const TPtrUI2PtrUIRBMap& Marks);
  // Free directions around the atom, largest gap first (at most ResCount when above 0),
  // with their points at BondLen; one angle 0 towards +X when the atom is full.
  TDynMRealArray BisectorsSortedArray(TAbstractAtom Atom, float BondLen,
                                      TDynRPointArray& BisecPts, int32_t ResCount);
  // The first free direction: its angle, and its point in NewX, NewY.
  float BisectorOfMaxAngle(TAbstractAtom Atom, float BondLen, float& NewX, float& NewY);
  // Where a new neighbour of Atom goes at BondLen.
  void CalcNewAtomCoords(TAbstractAtom Atom, float& NewX, float& NewY, float BondLen,
                         bool AnAdditionalDifSidesFlag, bool APiAngleFlag);
};
