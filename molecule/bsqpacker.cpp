/*
 * Moves the groups attached to a residue into the residue atom and back out again. Both directions
 * have the same two steps: MergeResidue dissolves the atom's sub-molecule into the molecule, then
 * CollapseToSubMol gathers a chosen set of atoms into the same atom under another sub-molecule
 * class. Each step renumbers atoms, so the acid atoms and the default attachments are mapped after
 * each one. The old container is held until its remaining data has been copied to the new
 * sub-molecule.
 */
#include "molecule/bsqpacker.h"

#include <vector>

#include "molecule/anhydride.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseqmatch.h"
#include "molecule/biosubmol.h"
#include "molecule/moleculeproxy.h"

namespace {

// Each number through Map (1-based); a number below 1 or beyond the map becomes 0.
void MapThrough(TDynInt32Array& Nums, const TDynInt32Array& Map) {
  // Map[0] is not used. With Map {0, 3, 0, 5} the numbers {1, 2, 3, 7} become {3, 0, 5, 0}; lost
  // entries stay as zeros, so the position of an attachment in its list keeps its meaning.
  for (int32_t& n : Nums) n = n >= 1 && static_cast<size_t>(n) < Map.size() ? Map[n] : 0;
}

// These factories let CollapseToSubMol create the sub-molecule class that each direction needs.
TAtomSubMolecule* NewPacked() { return new TPackedBioSubMolecule; }
TAtomSubMolecule* NewNonTemplate() { return new TNonTemplateBioSubMolecule; }
TAtomSubMolecule* NewUserNonTemplate() { return new TNonTemplateUserBioSubMolecule; }

// Merges the atom's sub-molecule into Mol in the atom's place, keeping the atom; the atom
// loses its bonds and its container, which the caller gets; the acid atoms and attachments
// follow the merge (Merged: sub-molecule atom to molecule atom). Nil when nothing was merged.
std::unique_ptr<TAtomSubMolContainer> MergeResidue(TMolecule* Mol, TAtom* Atom,
                                                   TDynInt32Array& Acid, TDynInt32Array& Attaches,
                                                   TDynInt32Array& Merged) {
  // Merged is filled here and must be complete before the two lists are mapped through it.
  if (!Mol->MergeSubMol(Atom->Num, false, &Merged, true, false)) return nullptr;
  Atom->NB = {};
  MapThrough(Acid, Merged);
  MapThrough(Attaches, Merged);
  return std::move(Atom->SubMolCont);
}

} // namespace

TAbstrBsqPacker::TAbstrBsqPacker(const TMolProxyClass& Class, TMolOrEdMol AMol)
    : M(Class.Create(AMol).release()), OwnMol(true) {}

TAbstrBsqPacker::~TAbstrBsqPacker() {
  if (OwnMol) delete M;
}

void TAbstrBsqPacker::CollapseBioSequence(TAbstractBiosequence Bsq) {
  BioSeq = Bsq;
  // The count and the atom are fetched anew on each pass, because handling one residue can remove
  // or renumber atoms of the molecule.
  for (int32_t i = 0; i < M->GetBioSeqAtomsCount(Bsq); ++i) CollapseBioAtom(M->GetBioSeqAtom(Bsq, i));
  BioSeq = nullptr;
}

void TAbstrBsqPacker::ExpandBioSequence(TAbstractBiosequence Bsq) {
  BioSeq = Bsq;
  for (int32_t i = 0; i < M->GetBioSeqAtomsCount(Bsq); ++i) ExpandBioAtom(M->GetBioSeqAtom(Bsq, i));
  BioSeq = nullptr;
}

void TAbstrBsqPacker::CollapseMol() {
  if (M) M->ForEachBioSequence([this](TAbstractBiosequence Bsq) { CollapseBioSequence(Bsq); });
}

void TAbstrBsqPacker::ExpandMol() {
  if (M) M->ForEachBioSequence([this](TAbstractBiosequence Bsq) { ExpandBioSequence(Bsq); });
}

// ---- TMolBsqPacker ----

TMolBsqPacker::TMolBsqPacker(TMolOrEdMol AMol) : TAbstrBsqPacker(TMoleculeProxy::Class(), AMol) {}

const TMolProxyClass& TMolBsqPacker::ProxyClass() const { return TMoleculeProxy::Class(); }

TMolecule* TMolBsqPacker::Mol() const {
  return M ? static_cast<TMolecule*>(M->MolObject()) : nullptr;
}

void TMolBsqPacker::CollapseBioAtom(TAbstractAtom A) {
  TMolecule* mol = Mol();
  TAtom* atom = ProxyAtom(A);
  // The order matters: a null atom is sorted out first, and the sub-molecule is asked for its kind
  // only once the atom is known to be a residue.
  if (!mol || !atom || !IsBioAtom(atom) || AtomSubMol(atom)->IsGroupBioSubMol() ||
      HasUnattachedSubMolEntry(atom))
    return;
  // BioSeq is set only during a walk over a sequence; a direct call finds the sequence from the
  // atom.
  TAbstractBiosequence bsq = BioSeq ? BioSeq : mol->GetBioSequence(atom->Num);
  // Groups bridging to another residue of this sequence come along; those reaching
  // another sequence stay outside.
  std::unique_ptr<TNotOwnerColl> groups = CollectBioAtomGroups(M, bsq, atom, nullptr, true);
  if (!groups) return;
  // Linkers are listed first because the traversal below deletes from groups, which would upset a
  // loop over it.
  std::vector<TAbstractAtom> linkers;
  for (int32_t i = 0; i < groups->Count(); ++i)
    if (M->IsBsqLinker(groups->At(i))) linkers.push_back(groups->At(i));
  for (TAbstractAtom linker : linkers)
    M->TraverseFrom(linker, [&](TAbstractAtom X, bool& DeadEnd) {
      // Whatever is reached through a linker stays outside too, up to the next residue. The linker
      // itself must go to the else branch even if it counts as a sequence atom.
      if (X != linker && M->IsBioSequenceAtom(X)) DeadEnd = true;
      else groups->Delete(X);
      return true;
    });
  if (groups->Count() == 0) return;

  // The sub-molecule can be the template shared by other residues, so the atom needs its own
  // before the reference point is changed; s is read only afterwards.
  atom->SubMolCont->MakeUnique();
  TAtomSubMolecule* s = atom->SubMolCont->Mol;
  TDynInt32Array acid;
  if (auto* p = dynamic_cast<TPackedBioSubMolecule*>(s)) {
    // A residue that is packed already keeps its known acid atoms, so groups added later are not
    // mistaken for parts of the acid.
    p->SetReferencePoint(M->GetPosition(atom));
    acid = p->GetAcidAtomsNums();
  } else {
    // In a residue that is not packed, each atom belongs to the acid.
    for (int32_t i = 1; i <= s->AtomsCount(); ++i) acid.push_back(i);
  }
  TDynInt32Array attaches = AsBioSubMol(s)->GetDefAttaches();

  TDynInt32Array merged;
  std::unique_ptr<TAtomSubMolContainer> old = MergeResidue(mol, atom, acid, attaches, merged);
  if (!old) return;

  TDynInt32Array atoms;
  // The group atoms are held as pointers and their numbers read only after the merge, so they
  // share one numbering with the values of merged.
  for (int32_t i = 0; i < groups->Count(); ++i) atoms.push_back(ProxyAtom(groups->At(i))->Num);
  for (size_t i = 1; i < merged.size(); ++i)
    if (merged[i] > 0) atoms.push_back(merged[i]);
  TDynInt32Array old2new;
  mol->CollapseToSubMol(atoms, atom->Num, NewPacked, &old2new);
  // Second renumbering: if acid atom 2 was merged as atom 14 and atom 14 became number 3 of the
  // packed residue, the list now holds 3.
  MapThrough(acid, old2new);
  MapThrough(attaches, old2new);

  auto* packed = dynamic_cast<TPackedBioSubMolecule*>(AtomSubMol(atom));
  if (!packed) return;
  // The group atoms keep the molecule's coordinates: they are placed for this position.
  packed->RefPoint = M->GetPosition(atom);
  for (int32_t n : acid) packed->AddAcidAtomNum(n);
  packed->SetDefAttaches(attaches);
  packed->CopyFromWithoutAttaches(old->Mol);
}

void TMolBsqPacker::ExpandBioAtom(TAbstractAtom A) {
  TMolecule* mol = Mol();
  TAtom* atom = ProxyAtom(A);
  auto* packed = dynamic_cast<TPackedBioSubMolecule*>(AtomSubMol(atom));
  if (!mol || !packed) return;
  packed->SetReferencePoint(M->GetPosition(atom));
  TDynInt32Array acid = packed->GetAcidAtomsNums();
  TDynInt32Array attaches = packed->GetDefAttaches();
  // Without acid atoms there would be no residue to keep.
  if (acid.empty()) return;
  const bool user = IsUserAcidID(packed->GetAcidID());

  TDynInt32Array merged;
  std::unique_ptr<TAtomSubMolContainer> old = MergeResidue(mol, atom, acid, attaches, merged);
  if (!old) return;

  TDynInt32Array old2new;
  // Only the acid atoms go back into the residue atom, so the group atoms are left behind in the
  // molecule.
  mol->CollapseToSubMol(acid, atom->Num, user ? NewUserNonTemplate : NewNonTemplate, &old2new);
  MapThrough(attaches, old2new);
  auto* residue = dynamic_cast<TNonTemplateBioSubMolecule*>(AtomSubMol(atom));
  if (!residue) return;
  residue->SetDefAttaches(attaches);
  residue->CopyFromWithoutAttaches(old->Mol);
  // A user residue keeps its own sub-molecule and is not matched against the templates.
  if (!user) ReplaceWithTableBioSubMol(mol, atom, 0);
}
