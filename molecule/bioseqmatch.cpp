/*
 * Finds the built-in or user template whose structure equals a residue's and puts it in the
 * residue's place. FindEqualTemplate tries IDs from the residue's own ID and names out to the wide
 * lists, and the first match wins; ReplaceResidueWithTemplate passes that template and the atom
 * map on to CarryAttachmentsThrough, which moves the bonds over. NamedTemplateOf tries just the
 * IDs the residue itself gives and leaves stereo aside, so it can report a residue drawn
 * differently from its name. InitBioSeqMatch installs the replacement functions in the hooks.
 */
#include "molecule/bioseqmatch.h"

#include <memory>

#include "core/workbudget.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseqtemplates.h"
#include "molecule/biosubmol.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculeproxy.h"

namespace {

// Bits outside this mask are dropped before a replacement starts its search.
constexpr TFindEqualTemplateOptions KnownOptions =
    fetoCompareWithAllAcids | fetoAllowCheckTauts | fetoCompareAttachPoints;

// One search: the collections, the residue molecule and the first template found.
struct TTemplateSearch {
  // The search owns none of these pointers. User and Map may be nil; without User, user IDs find
  // nothing.
  IAcidsTemplates* Std;
  IUserAcidsTemplates* User;
  TMolecule* Mol;
  TFindEqualTemplateOptions Options;
  TDynInt32Array* Map;
  TTemplateBioSubMolecule* Found = nullptr;

  // Once something is found, later calls return true without searching, so Found keeps the first
  // match. ID 0 stands for "no ID".
  bool Try(TAcidID ID) {
    if (Found || ID == 0) return Found != nullptr;
    IAcidsTemplates* from = IsUserAcidID(ID) ? static_cast<IAcidsTemplates*>(User) : Std;
    if (from) Found = from->GetEqualTemplateMolecule(ID, Mol, Options, Map);
    return Found != nullptr;
  }
  bool TryAll(const TDynUInt32Array& IDs) {
    for (TAcidID id : IDs)
      if (Try(id)) return true;
    return false;
  }
  // The built-in names come first; a user abbreviation is looked up only when they do not know the
  // text.
  bool TryName(std::u16string_view Text) {
    if (Text.empty()) return false;
    TAcidID id = AcidIDOfName(Text, 0);
    if (id == 0 && User) id = User->FindIDByAbbrev(Text);
    return Try(id);
  }
  bool TryUserIDs() {
    if (!User) return false;
    TDynUInt32Array ids;
    User->GetAcidIDs(ids);
    return TryAll(ids);
  }
};

} // namespace

TTemplateBioSubMolecule* FindEqualTemplate(const TMolProxyClass& ProxyClass, TAbstractAtom Atom,
                                           TFindEqualTemplateOptions Options, TDynInt32Array* Map) {
  if (!Atom || !ProxyClass.HasAtomSubMol(Atom) || ProxyClass.HasTemplateBioSubMol(Atom))
    return nullptr;
  IAcidsTemplates* std = ProxyClass.GetBsqAcidsTemplates();
  if (!std) return nullptr;
  if (ProxyClass.HasPackedBioSubMol(Atom)) {
    IPackedBioSubMol* p = ProxyClass.GetIPackedBioSubMol(Atom);
    if (!p || p->HasNotAcidAtoms()) return nullptr;
  }
  IBioSubMol* bio = ProxyClass.GetIBioSubMol(Atom);
  if (ProxyClass.HasNonTemplateBioSubMol(Atom)) {
    INonTemplateBioSubMol* nt = ProxyClass.GetINonTemplateBioSubMol(Atom);
    if (nt && (nt->HasOxySeparatedAttaches() || nt->GetAcidID() == NoMatchAcidID)) return nullptr;
  }
  // A residue without the bio interface still takes part through its plain sub-molecule, but then
  // only its label and the wide search can find a template.
  TMolecule* mol = bio ? bio->GetMolObject()
                       : static_cast<TMolecule*>(ProxyClass.GetAtomSubMolObj(Atom));
  if (!mol) return nullptr;

  TTemplateSearch s{std, ProxyClass.GetBsqUserAcidsTemplates(), mol, Options, Map};
  const std::u16string name = ProxyClass.GetAtomSubName(Atom);
  const bool isX = IsAnyAcidLetter(name);
  if (bio && s.Try(bio->GetAcidID())) return s.Found;
  if (bio && s.TryName(bio->GetAbbreviation())) return s.Found;
  if (!isX && s.TryName(name)) return s.Found;
  // An X label names no residue, so it is not looked up. Standard acids come last here, so a
  // non-standard or user template wins if it matches as well.
  if (isX) {
    if (s.TryAll(NonStdAcidIDs()) || s.TryUserIDs()) return s.Found;
    s.TryAll(StdAcidIDs());
  } else if (Options & fetoCompareWithAllAcids) {
    if (!s.TryAll(TableAcidIDs())) s.TryUserIDs();
  }
  return s.Found;
}

TNamedTemplate NamedTemplateOf(const TMolProxyClass& ProxyClass, TAbstractAtom Atom) {
  if (!Atom || !ProxyClass.HasNonTemplateBioSubMol(Atom)) return {};
  IBioSubMol* bio = ProxyClass.GetIBioSubMol(Atom);
  // FindTemplate is called on the concrete class, so a collection of another kind yields no named
  // template.
  auto* std = dynamic_cast<TBioSeqMolTemplates*>(ProxyClass.GetBsqAcidsTemplates());
  TMolecule* mol = bio ? bio->GetMolObject() : nullptr;
  if (!std || !mol) return {};
  IUserAcidsTemplates* userNames = ProxyClass.GetBsqUserAcidsTemplates();
  auto* user = dynamic_cast<TBioSeqMolTemplates*>(userNames);
  const std::u16string name = ProxyClass.GetAtomSubName(Atom);
  if (IsAnyAcidLetter(name)) return {};
  // Looks names up in the same order as TTemplateSearch::TryName, so both functions agree on the
  // ID a name stands for.
  auto named = [&](std::u16string_view Text) -> TAcidID {
    if (Text.empty()) return 0;
    const TAcidID id = AcidIDOfName(Text, 0);
    return id || !userNames ? id : userNames->FindIDByAbbrev(Text);
  };
  // Read with the file, whose reading its size pays for: no budget of the file reaches the
  // reader, so the comparisons with the templates are paid off it.
  TOffFileBudget budget;
  for (TAcidID id : {bio->GetAcidID(), named(bio->GetAbbreviation()), named(name)}) {
    if (id == 0) continue;
    TBioSeqMolTemplates* from = IsUserAcidID(id) ? user : std;
    const TBioAtomSubMoleculeTemplate* t = from ? from->FindTemplate(id) : nullptr;
    TStatedStereo stated = TStatedStereo::Alike;
    // The first candidate of equal structure ends the search even when its stereo differs; that
    // difference is the result the caller wants.
    if (t && t->EqualsWithoutStereo(mol, stated, budget)) return {id, stated};
  }
  return {};
}

bool HasEqualTemplate(const TMolProxyClass& ProxyClass, TAbstractAtom Atom,
                      TFindEqualTemplateOptions Options) {
  return FindEqualTemplate(ProxyClass, Atom, Options) != nullptr;
}

bool AttachesOnlyAtBackbone(const TAtom* Atom) {
  const TAtomSubMolecule* sub = AtomSubMol(Atom);
  if (!sub || !sub->IsBioSubMol()) return false;
  // Slot i of the atom and slot i of its SubMolCont describe the same bond: the first holds the
  // outer neighbour, the second the residue atom the bond enters. A bond entering at attachment 3
  // gives false.
  for (int32_t i = 0; i < MaxNeighbours; ++i) {
    if (Atom->NB[i].N <= 0) continue;
    int32_t a = Atom->SubMolCont->NB[i].N;
    if (a > 0 && sub->GetAttachIndex(a) > 2) return false;
  }
  return true;
}

void ReplaceResidueWithTemplate(TMolecule* Mol, TAtom* Atom, TFindEqualTemplateOptions Options) {
  if (!Mol || !Atom) return;
  // A residue whose centres carry enhanced-stereo labels (a racemic residue) keeps them: no
  // shared template holds one.
  if (const TAtomSubMolecule* own = AtomSubMol(Atom); own && own->HasEnhStereo()) return;
  Options &= KnownOptions;
  // Added after the masking and independent of the caller's options, so ReplaceSequenceResidues
  // gets it too although it passes 0.
  if (IsBioAtom(Atom) && AttachesOnlyAtBackbone(Atom)) Options |= fetoAllowCheckTauts;
  TDynInt32Array map;
  TTemplateBioSubMolecule* t = FindEqualTemplate(TMoleculeProxy::Class(), Atom, Options, &map);
  if (!t) return;
  // User residues are not shared: the atom owns a copy carrying the user's names. The
  // container of a shared template never frees it.
  std::unique_ptr<TAtomSubMolecule> taken =
      IsUserAcidID(t->GetAcidID())
          ? TNonTemplateBioSubMolecule::MakeCopy<TNonTemplateUserBioSubMolecule>(t)
          : std::unique_ptr<TAtomSubMolecule>(t);
  // Ownership goes along with the call, and map tells which template atom takes over the bonds of
  // each residue atom.
  CarryAttachmentsThrough(Atom, std::move(taken), map);
}

void ReplaceSequenceResidues(TMolecule* Mol, TMolDataSpecialBond* Bsq) {
  if (!Mol || !Bsq || !Bsq->IsBioSequence()) return;
  // The list holds atom numbers from 1, AtomPtr counts from 0. Numbers outside the molecule are
  // skipped.
  for (int32_t n : Bsq->Atoms1()->AsDynArray())
    if (n >= 1 && n <= Mol->AtomsCount()) ReplaceResidueWithTemplate(Mol, Mol->AtomPtr(n - 1), 0);
}

void ReplaceWithTableBioSubMol(TMolecule* Mol, TAtom* Atom, uint32_t Flags) {
  // Flags 9, for example, becomes 1: the unknown bit 8 is dropped before the cast.
  ReplaceResidueWithTemplate(Mol, Atom, static_cast<TFindEqualTemplateOptions>(Flags & KnownOptions));
}

void InitBioSeqMatch() {
  ReplaceResidueWithTemplateHook = ReplaceResidueWithTemplate;
  ReplaceSequenceResiduesHook = ReplaceSequenceResidues;
}

// Clears both hooks, so no call through them reaches this module afterwards.
void DoneBioSeqMatch() {
  ReplaceResidueWithTemplateHook = nullptr;
  ReplaceSequenceResiduesHook = nullptr;
}
