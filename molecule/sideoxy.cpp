/*
 * Moves a side attach point of a residue between a terminal oxygen and the atom that holds it.
 * SeparateOxy deletes the oxygen and marks the attach index as separated; RestoreOxy acts only on
 * a marked index, adds an oxygen and clears the mark. Both keep three records in step: the
 * residue's attach atom, the bond entries of the outer atom, and the acid mark of a packed
 * residue. The queries above them change nothing in the molecule. The abstract class works through
 * a proxy and leaves the molecule-specific steps to its subclass.
 */
#include "molecule/sideoxy.h"

#include "molecule/atomsubmol.h"
#include "molecule/biosubmol.h"
#include "molecule/elements.h"
#include "molecule/moleculeproxy.h"

namespace {
constexpr int32_t kSingleChain = 5;
// The indexes ForceRestoreOxy walks when it is given 0. Indexes 1 and 2 are never side attaches
// here: SeparateOxy and IsLinkToLateralOxy both refuse them.
constexpr int32_t kFirstSideAttach = 3, kLastSideAttach = 4;
} // namespace

// The proxy class comes in as a parameter because a virtual call to GetProxyClass from this
// constructor would not reach the subclass.
TAbstractSideOxyModifier::TAbstractSideOxyModifier(const TMolProxyClass& Class, TMolOrEdMol Mol)
    : M(Class.Create(Mol)) {}

TAbstractSideOxyModifier::~TAbstractSideOxyModifier() = default;

// A null atom gives false, so a neighbour can be tested without a check first.
bool TAbstractSideOxyModifier::UnchargedElement(TAbstractMolProxy& P, TAbstractAtom A,
                                                int32_t Elem) const {
  return A && GetProxyClass().IsElement(A, Elem) && P.GetCharge(A) == 0;
}

// True when either end of the bond is nitrogen: the neighbour itself, or the atom inside it that
// the bond reaches. Either may be null.
bool TAbstractSideOxyModifier::ConnectedToNitrogen(TAbstractAtom BioAtom, TAbstractAtom DirAtom) {
  TAbstractAtom sub = nullptr, neigh = nullptr;
  if (!BioAtom || !DirAtom || !GetBondEnds(BioAtom, DirAtom, sub, neigh)) return false;
  const TMolProxyClass& c = GetProxyClass();
  return (neigh && c.IsElement(neigh, ElementN)) || (sub && c.IsElement(sub, ElementN));
}

// The oxygen looked for lies in the neighbour's submolecule, not in BioAtom's. Link is filled only
// on true; every failure leaves it empty.
bool TAbstractSideOxyModifier::IsLinkToLateralOxy(TAbstractAtom BioAtom, TAbstractAtom DirAtom,
                                                  TLateralOxyLink& Link) {
  Link = {};
  if (!BioAtom || !DirAtom || !ResolveLink(BioAtom, DirAtom, Link.BioAtom, Link.Neigh) ||
      !Link.Neigh || !Link.BioAtom) {
    Link = {};
    return false;
  }
  const TMolProxyClass& c = GetProxyClass();
  TAbstractAtom r = GetAttachedSubAtom(Link.Neigh, Link.BioAtom);
  if (r && c.HasBioSubMol(Link.Neigh) && !c.IsBsqGroup(Link.Neigh) &&
      M->IsBioSequenceAtom(Link.Neigh)) {
    IBioSubMol* bio = c.GetIBioSubMol(Link.Neigh);
    // Without a submolecule interface the index becomes 0, which fails the test for more than 2
    // below.
    Link.AttachIndex = bio ? bio->GetAttachIndexOfAtom(static_cast<TAtom*>(r)) : 0;
    if (c.IsElement(r, ElementO) && c.IsTerminalAtom(r) && Link.AttachIndex > 2) return true;
  }
  Link = {};
  return false;
}

// Only bonds that leave from SubMolAtom count; a lateral link from another atom of the same
// residue is passed over.
bool TAbstractSideOxyModifier::HasConnectionToLateralOxy(TAbstractAtom BioAtom,
                                                         TAbstractAtom SubMolAtom) {
  if (!BioAtom || !SubMolAtom) return false;
  const int32_t n = M->NeighsCount(BioAtom);
  for (int32_t i = 1; i <= n; ++i) {
    if (M->GetBondSubMolAtom(BioAtom, i, TWhichSubMolAtom::smaThisAtom) != SubMolAtom) continue;
    TLateralOxyLink link;
    if (IsLinkToLateralOxy(BioAtom, M->GetNeigh(BioAtom, i), link)) return true;
  }
  return false;
}

// Exactly two neighbours are required, so a carbon with a chain atom and a double-bonded terminal
// oxygen passes, while one that also carries a second oxygen has three and fails.
bool TAbstractSideOxyModifier::IsCarboxyWithoutOH(TMolOrEdMol Mol, TAbstractAtom Carbon) {
  if (!Mol || !Carbon) return false;
  std::unique_ptr<TAbstractMolProxy> p = GetProxyClass().Create(Mol);
  if (!UnchargedElement(*p, Carbon, ElementC) || p->NeighsCount(Carbon) != 2) return false;
  for (int32_t i = 1; i <= 2; ++i) {
    TAbstractAtom o = p->GetNeigh(Carbon, i);
    if (UnchargedElement(*p, o, ElementO) && p->IsTerminalAtom(o) && p->GetConnRank(Carbon, o) == 2)
      return true;
  }
  return false;
}

// Answers true for a separated attach whose atom has no bond to nitrogen or to a lateral oxygen.
// An attach atom with no outer bond at all also gives true, unless a packed residue reports a link
// to a non-acid atom.
bool TAbstractSideOxyModifier::NeedRestoreOxy(TAbstractAtom BioAtom, int32_t AttachIndex) {
  if (!BioAtom || !M->HasNonTemplateBioSubMol(BioAtom)) return false;
  INonTemplateBioSubMol* res = M->GetINonTemplateBioSubMol(BioAtom);
  if (!res || !res->IsOxySeparatedAttach(AttachIndex)) return false;
  TAtom* a = res->GetDefAttachAtom(AttachIndex);
  if (!a) return false;
  const int32_t n = M->NeighsCount(BioAtom);
  for (int32_t i = 1; i <= n; ++i) {
    if (M->GetBondSubMolAtom(BioAtom, i, TWhichSubMolAtom::smaThisAtom) != a) continue;
    TAbstractAtom neigh = M->GetNeigh(BioAtom, i);
    TLateralOxyLink link;
    if (ConnectedToNitrogen(BioAtom, neigh) || IsLinkToLateralOxy(BioAtom, neigh, link))
      return false;
  }
  if (M->HasPackedBioSubMol(BioAtom)) {
    IPackedBioSubMol* p = M->GetIPackedBioSubMol(BioAtom);
    if (p && p->ConnectedWithNotAcidAtom(a)) return false;
  }
  return true;
}

// Skips the NeedRestoreOxy test. Index 0 stands for 3 and 4; RestoreOxy ignores whichever of them
// is not marked as separated.
void TAbstractSideOxyModifier::ForceRestoreOxy(TAbstractAtom Atom, int32_t AttachIndex) {
  if (AttachIndex != 0) return RestoreOxy(Atom, AttachIndex);
  for (int32_t i = kFirstSideAttach; i <= kLastSideAttach; ++i) RestoreOxy(Atom, i);
}

void TAbstractSideOxyModifier::ForceSeparateOxy(TAbstractAtom Atom,
                                                const TDynBioAttachIndexArray& AttachIndexes) {
  for (int32_t i : AttachIndexes) SeparateOxy(Atom, i);
}

void TAbstractSideOxyModifier::RestoreOxy(TAbstractAtom Atom, int32_t AttachIndex) {
  if (!Atom || !M->HasNonTemplateBioSubMol(Atom)) return;
  INonTemplateBioSubMol* res = M->GetINonTemplateBioSubMol(Atom);
  if (!res || !res->IsOxySeparatedAttach(AttachIndex)) return;
  TAtom* c = res->GetDefAttachAtom(AttachIndex);
  if (!c) return;
  // The oxygen is added before any record changes, so a failure here leaves the residue as it was.
  TAbstractAtom o = AddSideOxygen(Atom, c);
  if (!o) return;
  res->SetDefAttachAtom(AttachIndex, static_cast<TAtom*>(o));
  ReplaceAttachEntries(Atom, c, o);
  if (M->HasPackedBioSubMol(Atom))
    if (IPackedBioSubMol* p = M->GetIPackedBioSubMol(Atom)) p->MarkAtomAsAcid(static_cast<TAtom*>(o));
  res->ResetOxySeparatedMark(AttachIndex);
  // Runs after the mark is cleared, so with 3 and 4 both separated, restoring 3 keeps the residue
  // and only restoring 4 can replace it.
  if (!res->HasOxySeparatedAttaches() && FAutoReplaceToEqualTemplate)
    M->ReplaceBioSubMolWithTableOrUserSubMol(Atom, 0);
}

void TAbstractSideOxyModifier::SeparateOxy(TAbstractAtom Atom, int32_t AttachIndex) {
  if (!Atom || AttachIndex <= 2 || !M->HasBioSubMol(Atom)) return;
  if (M->HasNonTemplateBioSubMol(Atom)) {
    INonTemplateBioSubMol* res = M->GetINonTemplateBioSubMol(Atom);
    if (!res || res->IsOxySeparatedAttach(AttachIndex)) return;
  }
  IBioSubMol* bio = M->GetIBioSubMol(Atom);
  TAtom* o = bio ? bio->GetDefAttachAtom(AttachIndex) : nullptr;
  if (!o || !M->IsElement(o, ElementO) || !M->IsTerminalAtom(o)) return;
  // Making the submolecule unique can change what the atom holds, so the interface and the oxygen
  // are fetched again before use.
  if (M->HasTemplateBioSubMol(Atom)) {
    M->MakeUniqueSubMol(Atom);
    bio = M->GetIBioSubMol(Atom);
    o = bio ? bio->GetDefAttachAtom(AttachIndex) : nullptr;
  }
  INonTemplateBioSubMol* res = M->GetINonTemplateBioSubMol(Atom);
  std::unique_ptr<TAbstractMolProxy> sub = M->GetAtomSubMol(Atom);
  if (!res || !o || !sub) return;
  // Must be read while the oxygen still has its bond; this neighbour takes over the attach point.
  TAbstractAtom c = sub->GetNeigh(o, 1);
  if (!c) return;
  // All records move to the neighbour before the oxygen is deleted, since ReplaceAttachEntries
  // reads its number and MarkAtomAsNotAcid takes its pointer. The hydrogen counts are corrected
  // last, once the bond is gone.
  res->SetDefAttachAtom(AttachIndex, static_cast<TAtom*>(c));
  ReplaceAttachEntries(Atom, o, c);
  if (M->HasPackedBioSubMol(Atom))
    if (IPackedBioSubMol* p = M->GetIPackedBioSubMol(Atom)) p->MarkAtomAsNotAcid(o);
  res->MarkAttachAsOxySeparated(AttachIndex);
  sub->DeleteAtomWithBonds(o);
  sub->CorrectAllNh();
}

// ---- TMolSideOxyModifier ----

TMolSideOxyModifier::TMolSideOxyModifier(TMolOrEdMol Mol)
    : TAbstractSideOxyModifier(TMoleculeProxy::Class(), Mol) {}

const TMolProxyClass& TMolSideOxyModifier::GetProxyClass() const { return TMoleculeProxy::Class(); }

// Entries are matched by atom number within the submolecule, and every match changes: with old
// atom 9 and new atom 8, entries 9, 2, 9 become 8, 2, 8.
void TMolSideOxyModifier::ReplaceAttachEntries(TAbstractAtom BioAtom, TAbstractAtom OldSubAtom,
                                               TAbstractAtom NewSubAtom) {
  TAtom* bio = ProxyAtom(BioAtom);
  if (!bio || !bio->SubMolCont || !OldSubAtom || !NewSubAtom) return;
  const int32_t from = ProxyAtom(OldSubAtom)->Num, to = ProxyAtom(NewSubAtom)->Num;
  for (TNeighbour& e : bio->SubMolCont->NB)
    if (e.N == from) e.N = to;
}

bool TMolSideOxyModifier::GetBondEnds(TAbstractAtom BioAtom, TAbstractAtom DirAtom,
                                      TAbstractAtom& NeighSubAtom, TAbstractAtom& Neigh) {
  Neigh = DirAtom;
  NeighSubAtom = GetAttachedSubAtom(DirAtom, BioAtom);
  return true;
}

bool TMolSideOxyModifier::ResolveLink(TAbstractAtom BioAtom, TAbstractAtom DirAtom,
                                      TAbstractAtom& LinkBioAtom, TAbstractAtom& LinkNeigh) {
  LinkBioAtom = BioAtom;
  LinkNeigh = DirAtom;
  return true;
}

TAbstractAtom TMolSideOxyModifier::AddSideOxygen(TAbstractAtom BioAtom, TAbstractAtom SubAtom) {
  TAtomSubMolecule* sub = AtomSubMol(ProxyAtom(BioAtom));
  if (!sub || !SubAtom) return nullptr;
  TAtom* o = sub->AddAtom(u"O ");
  // A starting value only: CorrectAllNh recounts the hydrogens once the bond is set.
  o->nH = 2;
  sub->SetBond(ProxyAtom(SubAtom)->Num, o->Num, kSingleChain, true);
  sub->CorrectAllNh();
  // Emptied so that a value from before the oxygen was added does not remain.
  sub->Brutto.clear();
  return o;
}

// Argument order matters: the submolecule searched is Neigh's, and BioAtom only supplies the outer
// number that picks the bond.
TAbstractAtom TMolSideOxyModifier::GetAttachedSubAtom(TAbstractAtom Neigh, TAbstractAtom BioAtom) {
  if (!Neigh || !BioAtom) return nullptr;
  return AttachedSubMolAtom(ProxyAtom(Neigh), ProxyAtom(BioAtom)->Num);
}
