// The side-oxygen modifier: a side chain bonded to a nitrogen or to another residue's
// side-chain oxygen is formed with loss of an oxygen, so that oxygen leaves the residue and
// the attachment moves to the atom that bore it (and back). The separation is remembered
// per attachment in the residue. Works through a molecule proxy; the kind-specific steps
// are virtual, TMolSideOxyModifier gives them for TMolecule.
#pragma once
#include <cstdint>
#include <memory>

#include "core/zyxsys.h"
#include "molecule/molproxy.h"
#include "molecule/residueids.h"

class TMolecule;

// The link IsLinkToLateralOxy found; all zero when it failed.
struct TLateralOxyLink {
  TAbstractAtom Neigh = nullptr;   // the neighbouring residue atom
  TAbstractAtom BioAtom = nullptr; // the residue atom examined
  int32_t AttachIndex = 0;         // the neighbour's attachment the bond enters
};

class TAbstractSideOxyModifier : public TBaseObject {
  TBX_CLASS_NAME(TAbstractSideOxyModifier)
public:
  ~TAbstractSideOxyModifier() override;

  // Bonds of BioAtom that entered OldSubAtom of its residue enter NewSubAtom instead.
  virtual void ReplaceAttachEntries(TAbstractAtom BioAtom, TAbstractAtom OldSubAtom,
                                    TAbstractAtom NewSubAtom) = 0;
  // For the bond from BioAtom towards DirAtom: the neighbour and the atom of its residue
  // the bond enters (nil when it has none).
  virtual bool GetBondEnds(TAbstractAtom BioAtom, TAbstractAtom DirAtom,
                           TAbstractAtom& NeighSubAtom, TAbstractAtom& Neigh) = 0;
  // The two residue atoms that the bond from BioAtom towards DirAtom joins.
  virtual bool ResolveLink(TAbstractAtom BioAtom, TAbstractAtom DirAtom,
                           TAbstractAtom& LinkBioAtom, TAbstractAtom& LinkNeigh) = 0;
  // A new oxygen bonded to SubAtom inside BioAtom's residue; nil when it has none.
  virtual TAbstractAtom AddSideOxygen(TAbstractAtom BioAtom, TAbstractAtom SubAtom) = 0;
  virtual const TMolProxyClass& GetProxyClass() const = 0;
  // The atom of Neigh's residue that the bond from Neigh to BioAtom enters; nil when none.
  virtual TAbstractAtom GetAttachedSubAtom(TAbstractAtom Neigh, TAbstractAtom BioAtom) = 0;

  bool ConnectedToNitrogen(TAbstractAtom BioAtom, TAbstractAtom DirAtom);
  // The bond enters a terminal side-chain oxygen (attachment above 2) of a sequence residue.
  bool IsLinkToLateralOxy(TAbstractAtom BioAtom, TAbstractAtom DirAtom, TLateralOxyLink& Link);
  // Some bond entering SubMolAtom of BioAtom's residue is such a link.
  bool HasConnectionToLateralOxy(TAbstractAtom BioAtom, TAbstractAtom SubMolAtom);
  // Carbon is an uncharged carbon with two neighbours, one a terminal uncharged oxygen
  // double-bonded to it.
  bool IsCarboxyWithoutOH(TMolOrEdMol Mol, TAbstractAtom Carbon);
  // The separated attachment is no longer bonded to a nitrogen or a side-chain oxygen (and,
  // packed, not to an atom outside the acid).
  bool NeedRestoreOxy(TAbstractAtom BioAtom, int32_t AttachIndex);
  // RestoreOxy; index 0 restores 3, then 4.
  void ForceRestoreOxy(TAbstractAtom Atom, int32_t AttachIndex);
  void ForceSeparateOxy(TAbstractAtom Atom, const TDynBioAttachIndexArray& AttachIndexes);
  // Adds the oxygen back to a separated attachment; the last restored may give the template.
  void RestoreOxy(TAbstractAtom Atom, int32_t AttachIndex);
  // Removes the terminal oxygen of side-chain attachment AttachIndex (above 2).
  void SeparateOxy(TAbstractAtom Atom, int32_t AttachIndex);

  TAbstractMolProxy* Proxy() const { return M.get(); }

  std::unique_ptr<TAbstractMolProxy> M; // over the molecule being edited; owned
  // After the last restored oxygen, replace the residue by its equal template.
  bool FAutoReplaceToEqualTemplate = true;

protected:
  // M := a new proxy of Class over Mol.
  TAbstractSideOxyModifier(const TMolProxyClass& Class, TMolOrEdMol Mol);

private:
  bool UnchargedElement(TAbstractMolProxy& P, TAbstractAtom A, int32_t Elem) const;
};

class TMolSideOxyModifier : public TAbstractSideOxyModifier {
  TBX_CLASS_NAME(TMolSideOxyModifier)
public:
  explicit TMolSideOxyModifier(TMolOrEdMol Mol);

  void ReplaceAttachEntries(TAbstractAtom BioAtom, TAbstractAtom OldSubAtom,
                            TAbstractAtom NewSubAtom) override;
  bool GetBondEnds(TAbstractAtom BioAtom, TAbstractAtom DirAtom, TAbstractAtom& NeighSubAtom,
                   TAbstractAtom& Neigh) override;
  bool ResolveLink(TAbstractAtom BioAtom, TAbstractAtom DirAtom, TAbstractAtom& LinkBioAtom,
                   TAbstractAtom& LinkNeigh) override;
  TAbstractAtom AddSideOxygen(TAbstractAtom BioAtom, TAbstractAtom SubAtom) override;
  const TMolProxyClass& GetProxyClass() const override;
  TAbstractAtom GetAttachedSubAtom(TAbstractAtom Neigh, TAbstractAtom BioAtom) override;
};
