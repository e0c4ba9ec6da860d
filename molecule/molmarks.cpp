// Atom marks, atom labels, bio-sequence look-ups, the label list and the search-options stack
// of a molecule.
#include <algorithm>

#include "core/strnum.h"
#include "molecule/atomsubmol.h"
#include "molecule/explabels.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"
#include "molecule/molsrch_opt.h"

namespace {

// Mark numbers start at 1 and mark k lives in Reserved[k - 1]. The checked accessors rely on this
// test to keep that index inside the array.
bool ValidMark(int32_t NMark) { return NMark >= 1 && NMark <= MaxAtomMarks; }

} // namespace

// ---- Marks ----

void TMolecule::SetAtomMark(int32_t NAtom, int32_t NMark, int32_t Mark) {
  // A bad atom number or a bad mark number makes the call do nothing.
  if (TAtom* a = AtomOf(NAtom); a && ValidMark(NMark)) a->Reserved[NMark - 1] = Mark;
}

int32_t TMolecule::GetAtomMark(int32_t NAtom, int32_t NMark) const {
  const TAtom* a = AtomOf(NAtom);
  // A bad atom or mark number reads as 0, which a caller can't tell from a stored 0.
  return a && ValidMark(NMark) ? a->Reserved[NMark - 1] : 0;
}

void TMolecule::ClearAtomMark(int32_t NAtom) {
  if (TAtom* a = AtomOf(NAtom)) a->Reserved.fill(0);
}

void TMolecule::ClearAllAtomMarks() {
  for (TAtom* a : *this) a->Reserved.fill(0);
}

void TMolecule::FillAtomMark(int32_t NMark, int32_t Value) {
  if (!ValidMark(NMark)) return;
  for (TAtom* a : *this) a->Reserved[NMark - 1] = Value;
}

void TMolecule::FillAtomMarkByAtomNum(int32_t NMark) {
  if (!ValidMark(NMark)) return;
  for (int32_t n = 1; n <= AtomsCount(); ++n) AtomOf(n)->Reserved[NMark - 1] = n;
}

// Returns the lowest atom number that matches, or 0 for none. Since a bad mark number reads as 0,
// looking for 0 in such a column finds atom 1.
int32_t TMolecule::SearchMarkedAtom(int32_t NMark, int32_t Mark) const {
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (GetAtomMark(n, NMark) == Mark) return n;
  return 0;
}

void TMolecule::StoreAtomMark(int32_t NMark, IntVector& Vect) const {
  // The fixed vector holds atoms 1..255 only.
  int32_t last = std::min<int32_t>(AtomsCount(), static_cast<int32_t>(Vect.size()) - 1);
  // Entry 0 and the entries past the last atom keep what the caller had in them.
  for (int32_t n = 1; n <= last; ++n) Vect[n] = GetAtomMark(n, NMark);
}

void TMolecule::StoreAtomMarkEx(int32_t NMark, TDynInt32Array& Vect) const {
  // One element more than there are atoms, so that the index is the atom number; element 0 is
  // unused and stays 0. Marks 1, 2, 3 are stored as {0, 1, 2, 3}.
  Vect.assign(static_cast<size_t>(AtomsCount()) + 1, 0);
  for (int32_t n = 1; n <= AtomsCount(); ++n) Vect[n] = GetAtomMark(n, NMark);
}

void TMolecule::ReStoreAtomMark(int32_t NMark, const IntVector& Vect) {
  if (!ValidMark(NMark)) return;
  int32_t last = std::min<int32_t>(AtomsCount(), static_cast<int32_t>(Vect.size()) - 1);
  for (int32_t n = 1; n <= last; ++n) AtomOf(n)->Reserved[NMark - 1] = Vect[n];
}

void TMolecule::ReStoreAtomMarkEx(int32_t NMark, const TDynInt32Array& Vect) {
  if (!ValidMark(NMark)) return;
  // The shorter of the two sets the limit, so a vector saved when the molecule had fewer atoms
  // leaves the marks of the later ones alone. An empty vector gives last = -1 and the loop does
  // not run.
  int32_t last = std::min<int32_t>(AtomsCount(), static_cast<int32_t>(Vect.size()) - 1);
  for (int32_t n = 1; n <= last; ++n) AtomOf(n)->Reserved[NMark - 1] = Vect[n];
}

// ---- Labels ----

void TMolecule::SetNumberStr(int32_t N, std::u16string_view NumStr) {
  // N counts from 0 and atoms from 1. An empty string is ignored, so this call can't clear a
  // label.
  if (!NumStr.empty()) SetAtomLabel(N + 1, NumStr);
}

void TMolecule::ClearAllAtomLabels() {
  for (TAtom* a : *this) a->AtomLabel.clear();
}

int32_t TMolecule::SearchAtomWithLabel(std::u16string_view S) const {
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (AtomOf(n)->AtomLabel == S) return n;
  return 0;
}

std::u16string TMolecule::GetDrawLabel(int32_t AtomNum) const {
  const TAtom* a = AtomOf(AtomNum);
  if (!a) return {};
  // A stored label wins; without one the automatic label is shown, with hydrogens named after
  // their heavy atom's label.
  return a->AtomLabel.empty() ? GetAutoAtomLabel(AtomNum, true) : a->AtomLabel;
}

int32_t TMolecule::SearchAtomWithDrawLabel(std::u16string_view S) const {
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (GetDrawLabel(n) == S) return n;
  return 0;
}

// Compares the labels as drawn, so a stored "5" on atom 2 clashes with the automatic "5" of an
// unlabelled atom 5. A label that no atom shows also counts as unique.
bool TMolecule::UniqueAtomLabel(std::u16string_view S) const {
  int32_t found = 0;
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (GetDrawLabel(n) == S && ++found > 1) return false;
  return true;
}

int32_t TMolecule::FindLabelledAtom(std::u16string_view aLabel) const {
  // Labels go before numbers. The number is tried only when no atom shows the text: with atom 3
  // labelled "C3", the text "3" matches no label and is then read as atom number 3.
  if (int32_t n = SearchAtomWithDrawLabel(aLabel)) return n;
  int32_t v = 0;
  if (TryParseInt(aLabel, v) && v >= 1 && v <= AtomsCount()) return v;
  return 0;
}

// Atom names are padded to two characters, hence "H " with a blank. A molecule without atoms
// counts as fully labelled.
bool TMolecule::IsFullLabelled(bool CheckExplicitProtons) const {
  for (const TAtom* a : *this)
    if ((CheckExplicitProtons || a->Name != u"H ") && a->AtomLabel.empty()) return false;
  return true;
}

bool TMolecule::IsPartiallyLabelled() const {
  bool labelled = false, unlabelled = false;
  // The conditional selects which flag to set. Both must be set in the end, so an empty or evenly
  // labelled molecule gives false.
  for (const TAtom* a : *this) (a->AtomLabel.empty() ? unlabelled : labelled) = true;
  return labelled && unlabelled;
}

std::u16string TMolecule::GetAutoAtomLabel(int32_t AtomNum, bool UseLabelForProtons) const {
  const TAtom* a = AtomOf(AtomNum);
  if (!a) return {};
  std::u16string own = IntStr(AtomNum);
  if (a->Name != u"H ") return own;
  const TAtom* heavy = nullptr;
  // Takes the first neighbour that is not "H ". Deuterium, stored as "D ", therefore counts as
  // heavy here and also gets its own number as a label.
  for (const TNeighbour& e : a->NB) {
    const TAtom* n = e.N > 0 ? AtomOf(e.N) : nullptr;
    if (n && n->Name != u"H ") {
      heavy = n;
      break;
    }
  }
  if (!heavy) return own;
  // Counts the hydrogens of the heavy atom in the order of its neighbour list, and 96 + p turns
  // the position into a letter: 1 gives 97, "a", and 2 gives "b". For the second hydrogen on atom
  // 7 the result is "7b". Reordering the neighbours changes these labels.
  int32_t p = 0;
  for (const TNeighbour& e : heavy->NB) {
    const TAtom* n = e.N > 0 ? AtomOf(e.N) : nullptr;
    if (!n || n->Name != u"H ") continue;
    ++p;
    if (e.N == AtomNum) {
      std::u16string base = UseLabelForProtons && !heavy->AtomLabel.empty()
                                ? heavy->AtomLabel
                                : IntStr(heavy->Num);
      return base + static_cast<char16_t>(96 + p);
    }
  }
  // Reached when the heavy atom's list does not name this hydrogen in return.
  return own;
}

void TMolecule::CopyAtomLabelsFrom(const TMolecule* M) {
  if (!M) return;
  // Atoms are paired by number, up to the smaller count; further atoms keep their labels. Empty
  // labels are copied too and erase the old ones.
  int32_t n = std::min(AtomsCount(), M->AtomsCount());
  for (int32_t i = 1; i <= n; ++i) AtomOf(i)->AtomLabel = M->AtomOf(i)->AtomLabel;
}

// ---- Bio sequences and the label list ----

TMolDataSpecialBond* TMolecule::GetBioSequence(int32_t AtomNum) const {
  if (!FSpecialBonds) return nullptr;
  for (TMolDataSpecialBond* b : *FSpecialBonds)
    if (b && b->IsBioSequence() && b->Atoms1()->HasAtom(AtomNum)) return b;
  return nullptr;
}

TMolDataSpecialBond* TMolecule::GetBioSequenceByIndex(int32_t Ind) const {
  if (!FSpecialBonds || Ind < 0) return nullptr;
  // The && keeps Ind from being lowered for bonds that are not bio sequences, so Ind is a rank
  // among the sequences and not a position in the list. With Ind = 1 the first sequence lowers it
  // to 0 and the second one matches.
  for (TMolDataSpecialBond* b : *FSpecialBonds)
    if (b && b->IsBioSequence() && Ind-- == 0) return b;
  return nullptr;
}

// The reverse of GetBioSequenceByIndex, comparing pointers. The result is -1 for null, for a bond
// outside this list and for one that is not a bio sequence.
int32_t TMolecule::GetBioSequenceIndex(const TMolDataSpecialBond* Bsq) const {
  if (!FSpecialBonds || !Bsq) return -1;
  int32_t rank = 0;
  for (TMolDataSpecialBond* b : *FSpecialBonds) {
    if (b == Bsq) return b->IsBioSequence() ? rank : -1;
    if (b && b->IsBioSequence()) ++rank;
  }
  return -1;
}

void TMolecule::RemoveTrivialBioSequences() {
  if (!FSpecialBonds) return;
  // Returning true deletes the bond. Other kinds of bond and sequences of two or more atoms stay,
  // and empty sequences go. A single atom stays only if its sub-molecule is a bio residue with
  // both default attachment atoms, 1 and 2, set.
  FSpecialBonds->DeleteEachThat([this](TMolDataSpecialBond* b) {
    if (!b || !b->IsBioSequence()) return false;
    const TMolDataAtomsList* l = b->Atoms1();
    if (!l || l->Count() == 0) return true;
    if (l->Count() > 1) return false;
    const TAtomSubMolecule* s = AtomSubMol(AtomOf(l->Values()[0]));
    bool residue = s && s->IsBioSubMol() && s->GetDefAttachAtomNum(1) > 0 &&
                   s->GetDefAttachAtomNum(2) > 0;
    return !residue;
  });
}

TExpandedLabels* TMolecule::ExpandedLabels() const {
  // The cast gives null for an empty slot, which callers take as a molecule without labels.
  return dynamic_cast<TExpandedLabels*>(FExpandedLabels.get());
}

TExpandedLabels* TMolecule::GetExpandedLabelsCreate() {
  if (!ExpandedLabels()) FExpandedLabels = std::make_unique<TExpandedLabels>();
  return ExpandedLabels();
}

void TMolecule::SetExpandedLabels(std::unique_ptr<TExpandedLabels> Value) {
  FExpandedLabels = std::move(Value);
}

bool TMolecule::AtomHasLabelMol(int32_t N) const {
  const TAtom* a = AtomOf(N);
  const TExpandedLabels* l = ExpandedLabels();
  if (!a || !l) return false;
  // The key is the atom's LongName, not its AtomLabel, and an item without a molecule does not
  // count.
  const TExpandedLabelItem* item = l->FindItem(a->LongName);
  return item && item->FMol;
}

// ---- Search options stack ----

void TMolecule::PushSearchOptions(TMolSearchOptions* Opt) {
  if (!FSearchOptionsStack) FSearchOptionsStack = std::make_unique<TNotOwnerColl>(10, 10);
  // The current options are saved even when null, so that each push has its own entry to pop. The
  // pointer goes in as TObject*, the type PopSearchOptions casts it back to before its
  // dynamic_cast.
  FSearchOptionsStack->Push(static_cast<TObject*>(FSearchOptions));
  SetSearchOptions(Opt);
}

TMolSearchOptions* TMolecule::PopSearchOptions() {
  TMolSearchOptions* top = nullptr;
  if (FSearchOptionsStack && FSearchOptionsStack->Count() > 0)
    top = dynamic_cast<TMolSearchOptions*>(static_cast<TObject*>(FSearchOptionsStack->Pop()));
  // With nothing left on the stack this sets the options to null instead of keeping the current
  // ones.
  SetSearchOptions(top);
  return FSearchOptions;
}

void TMolecule::PushSearchOptionsCopy() {
  // The copy must be made first, because the push below replaces FSearchOptions with null. That
  // push also saves the old options for the matching pop.
  std::unique_ptr<TMolSearchOptions> copy = TMolSearchOptions::CreateCopy(FSearchOptions);
  PushSearchOptions(nullptr);
  // release() gives up the copy here, so from now on the molecule has to keep it alive.
  DoSetSearchOptions(copy.release(), true);
}
