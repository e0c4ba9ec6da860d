// An atom that stands for a whole sub-molecule: the container an atom owns (the
// sub-molecule, and for each of the atom's neighbour entries the sub-molecule atom that bond
// attaches to) and the sub-molecule base class. Residue classes derive from the base and
// answer its residue queries; the base answers "not a residue".
#pragma once
#include <cstdint>
#include <memory>

#include "molecule/moleculs.h"

class TBaseStream;

class TAtomSubMolecule : public TMolecule {
  TBX_COLL_CLASS(TAtomSubMolecule)
public:
  TAtomSubMolecule() = default;

  std::unique_ptr<TMolecule> MakeSelfCopy() const override;
  // Nothing for a template; otherwise the molecule's renumbering, then the owner's
  // attachment entries follow the map.
  void RenumAddData(const TDynInt32Array& Old2New) override;
  bool HasAddData() override { return TMolecule::HasAddData() || HasSubMolDataToStore(); }

  // The sub-molecule's own stored data: here an empty chunk.
  virtual void StoreSubMolData(TBaseStream& S);
  // Reads and skips one chunk.
  virtual void LoadSubMolData(TBaseStream& S);
  virtual bool HasSubMolDataToStore() const { return false; }

  // ---- Residue queries: the base is no residue ----
  // Stored kind: 0 plain, 1 non-template residue, 2 packed, 3 group, 4 user residue.
  virtual int32_t SubMolKind() const { return 0; }
  virtual bool IsBioSubMol() const { return false; }
  // A residue template shared by every atom that uses it; never freed through a container.
  virtual bool IsTemplateBioSubMol() const { return false; }
  virtual bool IsGroupBioSubMol() const { return false; }
  virtual bool IsPackedBioSubMol() const { return false; }
  virtual TAcidID GetAcidID() const { return 0; }
  // Default attachment atom K (1..4) as a sub-molecule atom number; 0 when unset.
  virtual int32_t GetDefAttachAtomNum(int32_t K) const {
    (void)K;
    return 0;
  }
  // The attachment index (1..4) of a sub-molecule atom; 0 when none.
  virtual int32_t GetAttachIndex(int32_t SubAtom) const {
    (void)SubAtom;
    return 0;
  }

  TAtomSubMolContainer* Owner = nullptr; // not set for templates
};

class TAtomSubMolContainer : public TBaseObject {
  TBX_CLASS_NAME(TAtomSubMolContainer)
public:
  // A template is shared; with OwnMolecule a TAtomSubMolecule is taken over; otherwise a
  // copy is made (its own class for a residue, else a TAtomSubMolecule) and M stays the
  // caller's. Nil M gives an empty container.
  TAtomSubMolContainer(TMolecule* M, bool OwnMolecule);
  TAtomSubMolContainer(const TAtomSubMolContainer&) = delete;
  TAtomSubMolContainer& operator=(const TAtomSubMolContainer&) = delete;
  // Frees Mol unless it is a template.
  ~TAtomSubMolContainer() override;
  // The sub-molecule copied (a template shared) and the attachment entries.
  static std::unique_ptr<TAtomSubMolContainer> Copy(const TAtomSubMolContainer& M);
  std::unique_ptr<TAtomSubMolContainer> MakeSelfCopy() const { return Copy(*this); }

  // A template is replaced by a private non-template copy (the template stays as it is);
  // anything else is left alone.
  void MakeUnique();

  // The full stored form: a chunk (flags 1, 3 for a template, plus kind x 4) holding the
  // sub-molecule with add data and the attachment entries by slot and by the owner's
  // neighbour numbers, so that they follow the owner's neighbours into any slot order.
  void Store(TBaseStream& S, const TAtom* OwnAtom) const;
  // Reads what Store wrote for OwnAtom (whose neighbour table is read already); attachments
  // whose neighbour is not found are dropped.
  static std::unique_ptr<TAtomSubMolContainer> Load(TBaseStream& S, const TAtom* OwnAtom);
  // The compact form of a template residue: flags, acid ID and the attachments.
  void StoreTemplateBioSubMol(TBaseStream& S, const TAtom* OwnAtom) const;
  // Nil (with the bytes read) when the template set has no template of the acid.
  static std::unique_ptr<TAtomSubMolContainer> LoadTemplateBioSubMol(TBaseStream& S,
                                                                     const TAtom* OwnAtom);
  // The shared template of an acid; nil while the template set is unavailable.
  static TAtomSubMolecule* TemplateOfAcid(TAcidID AcidID);

  bool IsBioSubMol() const { return Mol && Mol->IsBioSubMol(); }
  bool IsBsqGroupSubMol() const { return Mol && Mol->IsGroupBioSubMol(); }
  bool IsPackedBioSubMol() const { return Mol && Mol->IsPackedBioSubMol(); }
  bool IsTemplateSubMol() const { return Mol && Mol->IsTemplateBioSubMol(); }

  TAtomSubMolecule* Mol = nullptr;
  // Parallel to the owner atom's neighbour table: entry i's N is the sub-molecule atom the
  // bond of the owner's entry i attaches to (0 none); Conn and Aroma carry nothing.
  TNeighbours NB{};
};

// ---- Seams filled by the residue classes ----

// New empty sub-molecules by stored kind (1 non-template residue, 2 packed, 3 group, 4 user
// residue). An empty entry loads as a plain TAtomSubMolecule.
using TSubMolFactory = TAtomSubMolecule* (*)();
inline TSubMolFactory SubMolKindClasses[5] = {};
// A private non-template residue copied from a template. Empty: a plain TAtomSubMolecule
// copy, so that a unique container never edits the shared template.
using TNonTemplateCopyHook = TAtomSubMolecule* (*)(const TAtomSubMolecule* Template);
inline TNonTemplateCopyHook NonTemplateCopyHook = nullptr;

// ---- Atom-level operations (nothing, 0, nil or False for an atom without sub-molecule) ----

bool IsBioAtom(const TAtom* Atom);
bool IsTemplateAtom(const TAtom* Atom);
// The attachment atom of the entry for NeighbourNum; 0 when none.
int32_t SubMolAttachAtom(const TAtom* Atom, int32_t NeighbourNum);
// The sub-molecule's atom record of that attachment; nil when it is 0.
TAtom* AttachedSubMolAtom(const TAtom* Atom, int32_t NeighbourNum);
// False when the atom has no entry for the neighbour.
bool SetSubMolAttachAtom(TAtom* Atom, int32_t NeighbourNum, int32_t Value);
// Some used neighbour entry has an attachment atom below 1.
bool HasUnattachedSubMolEntry(const TAtom* Atom);
// The atom's container takes a private copy of a shared template (MakeUnique); nothing for
// an atom without one. Fits the proxies' slot for making a sub-molecule unique.
void MakeAtomSubMolUnique(TAtom* Atom);
// Start-up: the molecule proxies make shared sub-molecules unique through MakeUnique.
void InitAtomSubMol();
void DoneAtomSubMol();
// A group or residue matched with a template takes it: the atom gets a new container owning
// NewMol, each attachment entry carried through Map (the old sub-molecule's atoms by number to
// NewMol's atoms they were matched with, as MatchTemplate gives it). Each entry of a bonded
// neighbour must reach an attachment point of NewMol (GetAttachIndex 1 and up): where one
// reaches none, or names no atom, nothing changes and the answer is false, the group staying
// as drawn (a bond at another atom would enter the template where it has none). The old
// container is freed.
bool CarryAttachmentsThrough(TAtom* Atom, std::unique_ptr<TAtomSubMolecule> NewMol,
                             const TDynInt32Array& Map);
