// Anhydride-type side-chain links: a side-chain carboxyl carbon bonded to a nitrogen or to
// another residue's side-chain oxygen has lost an oxygen; the detector marks such
// attachments as oxygen-separated and gives the residue a canonical form derived from its
// template. Also small residue-atom utilities of the file readers: captions, the test for
// several links and the side fragments hanging on a residue atom outside its sequence.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/coll.h"
#include "molecule/sideoxy.h"

class IBioSubMol;
class INonTemplateBioSubMol;

class TAnhydrideDetector : public TBaseObject {
  TBX_CLASS_NAME(TAnhydrideDetector)
public:
  ~TAnhydrideDetector() override;

  // Gives BioAtom the canonical residue SubMolObj when it is structurally the same.
  virtual void ReplaceByCanonical(TAbstractAtom BioAtom, TMolOrEdMol SubMolObj) = 0;

  // Marks side-chain attachment AttachInd (3 or 4) of a non-template residue as separated
  // when it is a carboxyl carbon without OH linked to a nitrogen or a side-chain oxygen, or
  // (unless OnlyCarboxy) an atom that is linked to a side-chain oxygen and with its oxygen
  // back equals a template.
  void DetectAnhydrideTypeModification(TAbstractAtom BioAtom, int32_t AttachInd, bool OnlyCarboxy);
  // Replaces a residue with separated attachments by the separated form of its template
  // when that is structurally the same. A temporary atom is used and always removed.
  void CanonizeAnhydrideTypeModifiedAtoms(TAbstractAtom BioAtom);

  TAbstractSideOxyModifier* OxyMod() const { return FOxyMod.get(); }
  TAbstractMolProxy* M() const { return FOxyMod->Proxy(); }

protected:
  // Takes OxyMod over and switches its automatic template replacement off.
  explicit TAnhydrideDetector(std::unique_ptr<TAbstractSideOxyModifier> OxyMod);

private:
  std::unique_ptr<TAbstractSideOxyModifier> FOxyMod;
};

class TMolAnhydrideDetector : public TAnhydrideDetector {
  TBX_CLASS_NAME(TMolAnhydrideDetector)
public:
  explicit TMolAnhydrideDetector(TMolOrEdMol Mol);
  void ReplaceByCanonical(TAbstractAtom BioAtom, TMolOrEdMol SubMolObj) override;
};

// The attachment indexes 1 to 4 that Residue marks as separated, ascending (empty for nil).
void GetOxySeparatedAttaches(INonTemplateBioSubMol* Residue, TDynBioAttachIndexArray& Indexes);
// View 0: the one-letter code ("X", or "x" for a D form, when the ID has none and no letter);
// view 1: the abbreviation; otherwise, or without a residue, the empty text.
void GetBioAtomCaption(const TMolProxyClass& ProxyClass, TAbstractAtom Atom, uint8_t View,
                       std::u16string& Caption);
// How many of the attachments 1 to 4 have an atom; 0 for nil.
int32_t CountDefAttaches(IBioSubMol* Residue);
// More than one neighbour, or a residue with more than one attachment atom.
bool HasSeveralLinks(TAbstractMolProxy* Proxy, TAbstractAtom Atom);
// Bsq when it holds Atom, else the first sequence that does; nil when none.
TAbstractBiosequence BioSequenceOfAtom(TAbstractMolProxy* Proxy, TAbstractAtom Atom,
                                       TAbstractBiosequence Bsq);
// The atoms outside every sequence reached from FirstAtom without passing sequence atoms.
// Mode 1: nil when the fragment touches a sequence atom other than StartAtom; mode 2: nil
// when it touches another sequence than Bsq; mode 0: never nil, and Coll (emptied first,
// when given) receives each other sequence touched. The caller frees the result.
std::unique_ptr<TNotOwnerColl> CollectFragmentFrom(TAbstractMolProxy* Proxy,
                                                   TAbstractBiosequence Bsq,
                                                   TAbstractAtom StartAtom,
                                                   TAbstractAtom FirstAtom, uint8_t Mode,
                                                   TColl* Coll);
// The union of the fragments on BioAtom's neighbours (last to first) outside Bsq and
// Exclude: with Flag a fragment may touch Bsq's other atoms, without it none. Nil when none.
std::unique_ptr<TNotOwnerColl> CollectSideFragments(TAbstractMolProxy* Proxy,
                                                    TAbstractBiosequence Bsq,
                                                    TAbstractAtom BioAtom, bool Flag,
                                                    TColl* Exclude);
// The groups hanging on a residue atom: CollectSideFragments with Coll as the excluded
// neighbours.
std::unique_ptr<TNotOwnerColl> CollectBioAtomGroups(TAbstractMolProxy* Proxy,
                                                    TAbstractBiosequence Bsq, TAbstractAtom Atom,
                                                    TColl* Coll, bool Flag);
