#include "molecule/atomsubmol.h"

#include "core/basestream.h"

// ---- TAtomSubMolecule ----

std::unique_ptr<TMolecule> TAtomSubMolecule::MakeSelfCopy() const {
  return MakeCopy<TAtomSubMolecule>(this);
}

void TAtomSubMolecule::RenumAddData(const TDynInt32Array& Old2New) {
  // A template is shared by many atoms: never renumbered through one of them.
  if (IsTemplateBioSubMol()) return;
  TMolecule::RenumAddData(Old2New);
  if (!Owner) return;
  for (TNeighbour& e : Owner->NB)
    if (e.N > 0 && static_cast<size_t>(e.N) < Old2New.size()) e.N = Old2New[e.N];
}

void TAtomSubMolecule::StoreSubMolData(TBaseStream& S) {
  S.StartStore(0);
  S.EndStore();
}

void TAtomSubMolecule::LoadSubMolData(TBaseStream& S) {
  uint8_t flags;
  S.StartLoad(flags);
  S.EndLoad();
}

// ---- TAtomSubMolContainer ----

TAtomSubMolContainer::TAtomSubMolContainer(TMolecule* M, bool OwnMolecule) {
  auto* sub = dynamic_cast<TAtomSubMolecule*>(M);
  if (sub && sub->IsTemplateBioSubMol()) {
    Mol = sub;
    return;
  }
  if (sub && OwnMolecule) {
    Mol = sub;
  } else if (sub && sub->IsBioSubMol()) {
    std::unique_ptr<TMolecule> c = sub->MakeSelfCopy();
    Mol = dynamic_cast<TAtomSubMolecule*>(c.get());
    if (Mol) c.release();
  } else if (M) {
    Mol = TMolecule::MakeCopy<TAtomSubMolecule>(M).release();
  }
  if (Mol) Mol->Owner = this;
}

TAtomSubMolContainer::~TAtomSubMolContainer() {
  if (Mol && !Mol->IsTemplateBioSubMol()) delete Mol;
}

std::unique_ptr<TAtomSubMolContainer> TAtomSubMolContainer::Copy(const TAtomSubMolContainer& M) {
  auto c = std::make_unique<TAtomSubMolContainer>(M.Mol, false);
  c->NB = M.NB;
  return c;
}

// ---- Atom-level operations ----

bool IsBioAtom(const TAtom* Atom) {
  const TAtomSubMolecule* m = AtomSubMol(Atom);
  return m && m->IsBioSubMol();
}

bool IsTemplateAtom(const TAtom* Atom) {
  const TAtomSubMolecule* m = AtomSubMol(Atom);
  return m && m->IsTemplateBioSubMol();
}

namespace {

// The slot index (0-based) of the atom's entry for a neighbour; -1 when none.
int32_t EntryIndexOf(const TAtom* Atom, int32_t NeighbourNum) {
  if (!Atom || NeighbourNum <= 0) return -1;
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (Atom->NB[i].N == NeighbourNum) return i;
  return -1;
}

} // namespace

int32_t SubMolAttachAtom(const TAtom* Atom, int32_t NeighbourNum) {
  if (!AtomHasSubMol(Atom)) return 0;
  int32_t i = EntryIndexOf(Atom, NeighbourNum);
  return i < 0 ? 0 : Atom->SubMolCont->NB[i].N;
}

TAtom* AttachedSubMolAtom(const TAtom* Atom, int32_t NeighbourNum) {
  int32_t n = SubMolAttachAtom(Atom, NeighbourNum);
  return n > 0 ? AtomSubMol(Atom)->AtomPtr(n - 1) : nullptr;
}

bool SetSubMolAttachAtom(TAtom* Atom, int32_t NeighbourNum, int32_t Value) {
  if (!AtomHasSubMol(Atom)) return false;
  int32_t i = EntryIndexOf(Atom, NeighbourNum);
  if (i < 0) return false;
  Atom->SubMolCont->NB[i].N = Value;
  return true;
}

bool HasUnattachedSubMolEntry(const TAtom* Atom) {
  if (!AtomHasSubMol(Atom)) return false;
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (Atom->NB[i].N > 0 && Atom->SubMolCont->NB[i].N < 1) return true;
  return false;
}
