// Bio-sequence packers: groups of ordinary atoms hanging on a residue (a modification drawn
// on the amino acid) are moved into the residue atom, which then carries a packed residue
// that knows which of its atoms are the acid's own (collapse), and moved back out as
// ordinary atoms, leaving a plain residue (expand). The S-group reader collapses all
// sequences after reading, the writers expand them first. Works through the proxy;
// TMolBsqPacker edits a TMolecule.
#pragma once
#include <memory>

#include "core/zyxsys.h"
#include "molecule/molproxy.h"

class TMolecule;

class TAbstrBsqPacker : public TBaseObject {
  TBX_CLASS_NAME(TAbstrBsqPacker)
public:
  ~TAbstrBsqPacker() override;

  // The proxy kind the packer builds over a molecule.
  virtual const TMolProxyClass& ProxyClass() const = 0;
  virtual void ExpandBioAtom(TAbstractAtom Atom) = 0;
  virtual void CollapseBioAtom(TAbstractAtom Atom) = 0;

  // Every atom of the sequence by position, with BioSeq set meanwhile.
  void CollapseBioSequence(TAbstractBiosequence Bsq);
  void ExpandBioSequence(TAbstractBiosequence Bsq);
  // Every sequence of the molecule; nothing without sequences.
  void CollapseMol();
  void ExpandMol();

  TAbstractMolProxy* M = nullptr;
  bool OwnMol = false; // the packer made M and frees it
  TAbstractBiosequence BioSeq = nullptr;

protected:
  // Over AMol, not owned.
  explicit TAbstrBsqPacker(TAbstractMolProxy* AMol) : M(AMol) {}
  // A proxy of Class over AMol, owned.
  TAbstrBsqPacker(const TMolProxyClass& Class, TMolOrEdMol AMol);
};

class TMolBsqPacker : public TAbstrBsqPacker {
  TBX_CLASS_NAME(TMolBsqPacker)
public:
  explicit TMolBsqPacker(TAbstractMolProxy* AMol) : TAbstrBsqPacker(AMol) {}
  explicit TMolBsqPacker(TMolOrEdMol AMol);

  const TMolProxyClass& ProxyClass() const override;
  // A packed residue becomes a plain (or user) residue again; its groups stay in the
  // molecule as ordinary atoms bonded to it; a residue equal to a template takes it.
  void ExpandBioAtom(TAbstractAtom Atom) override;
  // The groups hanging on a residue (not linkers, not reaching another sequence) go into
  // a packed residue. Nothing for an atom with a bond that enters no residue atom.
  void CollapseBioAtom(TAbstractAtom Atom) override;

private:
  TMolecule* Mol() const;
};
