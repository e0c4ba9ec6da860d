// Template matching of residues: a residue atom whose structure equals a built-in or user
// template takes that template, so that it is shared, named and numbered like any other
// residue of its kind. The search works over any proxy kind; the replacement is the
// TMolecule one, installed behind the molecule proxy's residue slots at start-up.
#pragma once
#include <cstdint>

#include "molecule/molproxy.h"
#include "molecule/stereocmp.h"

class TMolecule;
class TMolDataSpecialBond;
class TTemplateBioSubMolecule;
struct TAtom;

// The molecule of the first standard or user template equal to the atom's residue: own ID,
// abbreviation, long name, then (for an X residue or with fetoCompareWithAllAcids) the
// wide search. Nil for a nil atom, a template residue, a packed residue with non-acid
// atoms, a residue with a separated side oxygen or ID 1001, or without templates. Map (when
// given) receives the match of the residue's atoms with the template's (MatchTemplate).
TTemplateBioSubMolecule* FindEqualTemplate(const TMolProxyClass& ProxyClass, TAbstractAtom Atom,
                                           TFindEqualTemplateOptions Options,
                                           TDynInt32Array* Map = nullptr);
// The template a non-template residue names (its own ID, abbreviation or label, tried as
// FindEqualTemplate tries them, the first whose structure it has when stereo is left aside),
// and what the two state of their centres: Differ, the residue names one configuration and
// draws another; OneSided, it draws fewer. ID 0 when none (no residue, a template residue, an
// X residue, names of no such template).
struct TNamedTemplate {
  TAcidID ID = 0;
  TStatedStereo Stated = TStatedStereo::Alike;
};
TNamedTemplate NamedTemplateOf(const TMolProxyClass& ProxyClass, TAbstractAtom Atom);
bool HasEqualTemplate(const TMolProxyClass& ProxyClass, TAbstractAtom Atom,
                      TFindEqualTemplateOptions Options);
// Replaces Atom's residue by the equal template (a user template by an owned copy); the
// atom's bonds enter the template atoms matched with the atoms they entered
// (CarryAttachmentsThrough: a residue bonded at an atom that is none of the template's
// attachment points stays as drawn). Nothing when none matches. Tautomers are allowed when
// only the backbone is bonded.
void ReplaceResidueWithTemplate(TMolecule* Mol, TAtom* Atom, TFindEqualTemplateOptions Options);
// Atom carries a residue and no bond enters it at an attachment above 2.
bool AttachesOnlyAtBackbone(const TAtom* Atom);
// ReplaceResidueWithTemplate without options for every atom of a bio-sequence.
void ReplaceSequenceResidues(TMolecule* Mol, TMolDataSpecialBond* Bsq);
// ReplaceResidueWithTemplate with Flags in the bit form of TFindEqualTemplateOptions (1 all
// acids, 2 tautomers, 4 attachment points; other bits ignored).
void ReplaceWithTableBioSubMol(TMolecule* Mol, TAtom* Atom, uint32_t Flags);

// Start-up: the molecule proxies replace residues through this module.
void InitBioSeqMatch();
void DoneBioSeqMatch();
