/*
 * Marks side-chain attachments whose link cost the residue an oxygen, rewrites such a residue in
 * its template's form, and collects the atoms that hang on a residue outside its sequence.
 * Detection comes first, because canonisation works from the separated marks on the residue and
 * returns at once when there are none. Both go through the single owned modifier and its proxy,
 * and the last step, swapping in the canonical residue, is left to the derived class. The free
 * functions keep no state between calls.
 */
#include "molecule/anhydride.h"

#include "molecule/atomsubmol.h"
#include "molecule/bioseqmatch.h"
#include "molecule/bioseqtemplates.h"
#include "molecule/biosubmol.h"
#include "molecule/moleculeproxy.h"

namespace {
constexpr int32_t kOxygenNumber = 8;
constexpr int32_t kMaxAttach = 4;
// Callers pass these as plain numbers in Mode, so the values are part of the interface of
// CollectFragmentFrom.
constexpr uint8_t kAnyFragment = 0, kOnlyStartAtom = 1, kOnlyThisSequence = 2;
} // namespace

TAnhydrideDetector::TAnhydrideDetector(std::unique_ptr<TAbstractSideOxyModifier> OxyMod)
    : FOxyMod(std::move(OxyMod)) {
  // The methods below compare with the templates themselves, at a chosen moment between restoring
  // and removing an oxygen.
  FOxyMod->FAutoReplaceToEqualTemplate = false;
}

TAnhydrideDetector::~TAnhydrideDetector() = default;

void TAnhydrideDetector::DetectAnhydrideTypeModification(TAbstractAtom BioAtom, int32_t AttachInd,
                                                         bool OnlyCarboxy) {
  TAbstractMolProxy* m = M();
  if (!BioAtom || !m->HasNonTemplateBioSubMol(BioAtom)) return;
  INonTemplateBioSubMol* res = m->GetINonTemplateBioSubMol(BioAtom);
  TAtom* c = res ? res->GetDefAttachAtom(AttachInd) : nullptr;
  if (!c || !m->HasBondToSubMolAtom(BioAtom, c) || res->IsOxySeparatedAttach(AttachInd)) return;
  TAbstractSideOxyModifier& oxy = *FOxyMod;
  // The mark goes on before NeedRestoreOxy is asked, so that call sees the attachment as
  // separated, and comes off again when the answer is yes. The branch returns either way, so a
  // carboxyl carbon never gets the template trial below.
  if (oxy.IsCarboxyWithoutOH(res->GetMolObject(), c)) {
    res->MarkAttachAsOxySeparated(AttachInd);
    // Not linked to a nitrogen nor to a side-chain oxygen: the oxygen is simply missing.
    if (oxy.NeedRestoreOxy(BioAtom, AttachInd)) res->ResetOxySeparatedMark(AttachInd);
    return;
  }
  if (OnlyCarboxy || m->IsElement(c, kOxygenNumber) || !oxy.HasConnectionToLateralOxy(BioAtom, c))
    return;
  // A trial on the residue itself: the oxygen is put back, the result compared with the templates,
  // and the oxygen taken off again whatever the answer. The answer has to be stored before that
  // removal, which ends the state it describes.
  res->MarkAttachAsOxySeparated(AttachInd);
  oxy.ForceRestoreOxy(BioAtom, AttachInd);
  const bool hasTemplate = HasEqualTemplate(m->ProxyClass(), BioAtom, 0);
  oxy.ForceSeparateOxy(BioAtom, {AttachInd});
  // The residue is fetched anew because res was obtained before the oxygen was put back and
  // removed.
  if (!hasTemplate)
    if (INonTemplateBioSubMol* r = m->GetINonTemplateBioSubMol(BioAtom))
      r->ResetOxySeparatedMark(AttachInd);
}

void TAnhydrideDetector::CanonizeAnhydrideTypeModifiedAtoms(TAbstractAtom BioAtom) {
  TAbstractMolProxy* m = M();
  if (!BioAtom || !m->HasNonTemplateBioSubMol(BioAtom)) return;
  INonTemplateBioSubMol* res = m->GetINonTemplateBioSubMol(BioAtom);
  if (!res || !res->HasOxySeparatedAttaches()) return;
  TDynBioAttachIndexArray sep;
  GetOxySeparatedAttaches(res, sep);
  // The work is done on a copy, so BioAtom stays unchanged until the final replacement and keeps
  // its marks when no template fits.
  TAbstractAtom temp = m->InsertAtomCopy(BioAtom);
  if (!temp) return;
  // The destructor removes the copy on the early return too, and when a call below raises an
  // exception.
  struct TRemove {
    TAbstractMolProxy* M;
    TAbstractAtom A;
    ~TRemove() { M->DeleteAtomWithBonds(A); }
  } remove{m, temp};
  FOxyMod->ForceRestoreOxy(temp, 0);
  m->ReplaceBioSubMolWithTableOrUserSubMol(temp, fetoCompareWithAllAcids | fetoCompareAttachPoints);
  if (!m->HasTemplateBioSubMol(temp)) return;
  // The indexes were read from BioAtom, so the template form loses its oxygens at the same
  // attachments; a residue marked at 3 gives {3}.
  FOxyMod->ForceSeparateOxy(temp, sep);
  ReplaceByCanonical(BioAtom, m->GetAtomSubMolObj(temp));
}

TMolAnhydrideDetector::TMolAnhydrideDetector(TMolOrEdMol Mol)
    : TAnhydrideDetector(std::make_unique<TMolSideOxyModifier>(Mol)) {}

void TMolAnhydrideDetector::ReplaceByCanonical(TAbstractAtom BioAtom, TMolOrEdMol SubMolObj) {
  auto* canon = dynamic_cast<TNonTemplateBioSubMolecule*>(static_cast<TMolecule*>(SubMolObj));
  TAtomSubMolecule* own = AtomSubMol(ProxyAtom(BioAtom));
  if (!canon || !own) return;
  // SubMolObj belongs to the temporary atom, which is deleted after this call, so the replacement
  // needs a copy of its own.
  std::unique_ptr<TMolecule> copy = canon->MakeSelfCopy();
  TDynInt32Array map;
  // The comparison also fills map, by which the attachments are then carried to the new residue;
  // without a match BioAtom keeps the old one.
  if (!TBioAtomSubMoleculeTemplate::IsEqualAcids(copy.get(), own, 0, &map)) return;
  CarryAttachmentsThrough(
      ProxyAtom(BioAtom),
      std::unique_ptr<TAtomSubMolecule>(static_cast<TAtomSubMolecule*>(copy.release())), map);
}

void GetOxySeparatedAttaches(INonTemplateBioSubMol* Residue, TDynBioAttachIndexArray& Indexes) {
  Indexes.clear();
  if (!Residue) return;
  for (int32_t i = 1; i <= kMaxAttach; ++i)
    if (Residue->IsOxySeparatedAttach(i)) Indexes.push_back(i);
}

void GetBioAtomCaption(const TMolProxyClass& ProxyClass, TAbstractAtom Atom, uint8_t View,
                       std::u16string& Caption) {
  Caption.clear();
  IBioSubMol* bio = Atom ? ProxyClass.GetIBioSubMol(Atom) : nullptr;
  if (!bio) return;
  if (View == 0) Caption = bio->GetLetter();
  else if (View == 1) Caption = bio->GetAbbreviation();
  // An ID that has a standard letter keeps the empty caption even when GetLetter gives nothing.
  if (View == 0 && Caption.empty() && !HasStdOneLetterCode(bio->GetAcidID()))
    Caption = IsDAcidID(bio->GetAcidID()) ? u"x" : u"X";
}

int32_t CountDefAttaches(IBioSubMol* Residue) {
  if (!Residue) return 0;
  int32_t n = 0;
  for (int32_t i = 1; i <= kMaxAttach; ++i)
    if (Residue->GetDefAttachAtom(i)) ++n;
  return n;
}

bool HasSeveralLinks(TAbstractMolProxy* Proxy, TAbstractAtom Atom) {
  if (!Proxy || !Atom) return false;
  if (Proxy->NeighsCount(Atom) > 1) return true;
  return Proxy->HasBioSubMol(Atom) && CountDefAttaches(Proxy->GetIBioSubMol(Atom)) > 1;
}

TAbstractBiosequence BioSequenceOfAtom(TAbstractMolProxy* Proxy, TAbstractAtom Atom,
                                       TAbstractBiosequence Bsq) {
  if (!Proxy || !Atom) return nullptr;
  if (Bsq && Proxy->BioSeqContainAtom(Bsq, Atom)) return Bsq;
  TAbstractBiosequence found = nullptr;
  // The first hit is kept: once found is set, later sequences are not searched. Bsq was tested
  // above and is left out.
  Proxy->ForEachBioSequence([&](TAbstractBiosequence S) {
    if (!found && S != Bsq && Proxy->BioSeqContainAtom(S, Atom)) found = S;
  });
  return found;
}

std::unique_ptr<TNotOwnerColl> CollectFragmentFrom(TAbstractMolProxy* Proxy,
                                                   TAbstractBiosequence Bsq,
                                                   TAbstractAtom StartAtom,
                                                   TAbstractAtom FirstAtom, uint8_t Mode,
                                                   TColl* Coll) {
  if (!Proxy || !StartAtom || !FirstAtom) return nullptr;
  auto result = std::make_unique<TNotOwnerColl>(10, 10);
  if (Coll) Coll->DeleteAll();
  bool stopped = false;
  Proxy->TraverseFrom(FirstAtom, [&](TAbstractAtom A, bool& DeadEnd) {
    TAbstractBiosequence s = BioSequenceOfAtom(Proxy, A, Bsq);
    if (!s) {
      result->Insert(A);
      return true;
    }
    // Sequence atoms bound the walk: they are neither collected nor passed. StartAtom is exempt
    // from the test below because a fragment hanging on it meets it again.
    DeadEnd = true;
    if (A != StartAtom &&
        (Mode == kOnlyStartAtom || (Mode == kOnlyThisSequence && s != Bsq))) {
      stopped = true;
      return false;
    }
    if (Mode == kAnyFragment && Coll && s != Bsq) Coll->InsertIfUnique(s);
    return true;
  });
  // A refused fragment gives nil, whereas mode 0 can give an empty collection, when FirstAtom
  // itself lies in a sequence.
  if (stopped) return nullptr;
  return result;
}

std::unique_ptr<TNotOwnerColl> CollectSideFragments(TAbstractMolProxy* Proxy,
                                                    TAbstractBiosequence Bsq,
                                                    TAbstractAtom BioAtom, bool Flag,
                                                    TColl* Exclude) {
  if (!Proxy || !BioAtom) return nullptr;
  const uint8_t mode = Flag ? kOnlyThisSequence : kOnlyStartAtom;
  std::unique_ptr<TNotOwnerColl> result;
  for (int32_t i = Proxy->NeighsCount(BioAtom); i >= 1; --i) {
    TAbstractAtom n = Proxy->GetNeigh(BioAtom, i);
    if (!n || (Exclude && Exclude->HasItem(n)) || (Bsq && Proxy->BioSeqContainAtom(Bsq, n)))
      continue;
    std::unique_ptr<TNotOwnerColl> f = CollectFragmentFrom(Proxy, Bsq, BioAtom, n, mode, nullptr);
    if (!f) continue;
    if (!result) result = std::make_unique<TNotOwnerColl>(10, 10);
    // Two neighbours can belong to one fragment, such as a ring closed on BioAtom, so later
    // fragments add only atoms not yet present.
    if (result->Count() == 0) result->AssignPointers(f.get());
    else result->AssignUniquePointers(f.get());
  }
  return result;
}

std::unique_ptr<TNotOwnerColl> CollectBioAtomGroups(TAbstractMolProxy* Proxy,
                                                    TAbstractBiosequence Bsq, TAbstractAtom Atom,
                                                    TColl* Coll, bool Flag) {
  return CollectSideFragments(Proxy, Bsq, Atom, Flag, Coll);
}
