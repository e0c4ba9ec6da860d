/*
 * Turns label texts into molecules through hooks and keeps the outcomes, so that a repeated label
 * need not be worked out again. TExpandedLabels is a collection sorted by label text; GetMol
 * searches it and on a miss creates an item, while right-drawn labels go to a map of their own
 * when their hook is set. Each kept outcome holds the molecule or nil, the reason for a refusal
 * and the work it cost, which is handed to the budget of whoever asks again. Items with a molecule
 * survive a store and load.
 */
#include "molecule/explabels.h"

#include "core/basestream.h"
#include "core/workbudget.h"
#include "core/zyxstr.h"
#include "molecule/mol_data.h"

namespace {

// These bits are part of the stored form: they tell Load which optional parts follow the label, so
// their values must not change.
enum : uint8_t { kItemHasMol = 0x01, kItemHasUtf8 = 0x04 };

} // namespace

// ---- TExpandedLabelItem ----

TExpandedLabelItem::TExpandedLabelItem(std::u16string_view aLabel, std::unique_ptr<TMolecule> aMol)
    : FMol(std::move(aMol)), FLabel(aLabel) {}

TExpandedLabelItem::TExpandedLabelItem(std::u16string_view aLabel, TWorkBudget& Budget)
    : FLabel(aLabel) {
  // The mark taken before the hook runs separates this label's work from what the budget had used
  // already.
  const int64_t before = Budget.Used();
  FMol = CreateMoleculeFromLabel(FLabel, Budget, &Refusal);
  Work.PaidBy(Budget, before);
}

std::unique_ptr<TExpandedLabelItem> TExpandedLabelItem::CreateCopy(const TExpandedLabelItem& Item) {
  std::unique_ptr<TExpandedLabelItem> r(new TExpandedLabelItem());
  r->FLabel = Item.FLabel;
  if (Item.FMol) r->FMol = TMolecule::MakeCopy(Item.FMol.get());
  r->Work = Item.Work;
  r->Refusal = Item.Refusal;
  return r;
}

std::unique_ptr<TMolecule>
TExpandedLabelItem::CreateMoleculeFromLabel(std::u16string_view ALabel, TWorkBudget& Budget,
                                            std::optional<TLabelRefusal>* Why) {
  // Clears a reason left from an earlier call, so without a hook the caller gets nil and no
  // reason.
  if (Why) Why->reset();
  std::unique_ptr<TMolecule> m =
      LabelMoleculeHook ? LabelMoleculeHook(ALabel, Budget, Why) : nullptr;
  if (!m) return nullptr;
  for (TAtom* a : *m) a->HasNoCoord = true;
  m->ClearAllAtomMarks();
  return m;
}

std::unique_ptr<TExpandedLabelItem> TExpandedLabelItem::Load(TBaseStream& S) {
  std::unique_ptr<TExpandedLabelItem> r(new TExpandedLabelItem());
  LoadMolDataSetChunk(S, [&](uint8_t flags) {
    r->FLabel = S.ReadString();
    if (flags & kItemHasMol) {
      // A molecule that cannot be read costs just the molecule: the label is kept here, and
      // TExpandedLabels::GetItem then drops the item.
      try {
        r->FMol = TMolecule::Load(S);
      } catch (const EZYXException&) {
        r->FMol.reset();
      }
      // A stream can also fail without throwing, which would leave a partly read molecule.
      if (!S.Valid()) r->FMol.reset();
    }
    if (flags & kItemHasUtf8) {
      // Stored behind the molecule, so it has to be read last. It replaces the label read above
      // only if it came through whole; otherwise that text stays.
      std::u16string u = S.ReadStringW();
      if (S.Valid()) r->FLabel = u;
    }
  });
  return r;
}

void TExpandedLabelItem::Store(TBaseStream& S) const {
  // The flags must describe exactly what is written below, in the order Load reads it. An ASCII
  // label gets no second, wide copy.
  uint8_t flags = (FMol ? kItemHasMol : 0) | (HasNonAsciiChars(FLabel) ? kItemHasUtf8 : 0);
  S.StartStoreSet(&flags, 1);
  S.WriteString(FLabel);
  if (FMol) FMol->Store(S, true);
  if (flags & kItemHasUtf8) S.WriteStringW(FLabel);
  S.EndStoreSet();
}

bool TExpandedLabelItem::IsEqualTo(const TExpandedLabelItem* LI) const {
  if (LI == this) return true;
  if (!LI || LI->FLabel != FLabel) return false;
  // Covers two items that both have no molecule. Work and Refusal play no part in equality.
  if (FMol.get() == LI->FMol.get()) return true;
  return FMol && FMol->SimpleExactEqual(LI->FMol.get());
}

// The label is the sort key of TExpandedLabels, and nothing here moves the item, so relabelling
// one inside a list would leave it out of order.
void TExpandedLabelItem::SetTheLabel(std::u16string_view Value, TWorkBudget& Budget) {
  if (Value == FLabel) return;
  FLabel = Value;
  FMol.reset();
  Work = {};
  const int64_t before = Budget.Used();
  FMol = CreateMoleculeFromLabel(FLabel, Budget);
  Work.PaidBy(Budget, before);
}

// ---- TExpandedLabels ----

std::unique_ptr<TExpandedLabels> TExpandedLabels::CreateCopy(const TExpandedLabels* Labels) {
  auto r = std::make_unique<TExpandedLabels>();
  r->CopyFrom(Labels);
  return r;
}

void TExpandedLabels::CopyFrom(const TExpandedLabels* Labels) {
  FreeAll();
  FRightDrawn.clear();
  if (!Labels || Labels == this) return;
  for (TExpandedLabelItem* item : *Labels)
    if (item) InsertOrFree(ToItem(TExpandedLabelItem::CreateCopy(*item).release()));
  // Entries without a molecule are copied too, so the copy remembers refusals and their cost.
  for (const auto& [label, kept] : Labels->FRightDrawn)
    FRightDrawn.emplace(label, TRightDrawn{kept.Mol ? TMolecule::MakeCopy(kept.Mol.get()) : nullptr,
                                           kept.Work, kept.Refusal});
}

std::unique_ptr<TExpandedLabels> TExpandedLabels::Load(TBaseStream& S) {
  auto r = std::make_unique<TExpandedLabels>(0, 10);
  S.StartLoadSet();
  ReadInLoadedChunk(S, [&] { r->LoadSortedColl(S, true); });
  // Pack has to come before Sort: GetItem returns nil for a label without its molecule, and KeyOf
  // cannot take nil.
  r->Pack();
  // Damaged input may come unsorted; lookups need the order.
  r->Sort();
  return r;
}

// The right-drawn outcomes are not written; a loaded list starts without them.
void TExpandedLabels::Store(TBaseStream& S) {
  S.StartStoreSet(nullptr, 0);
  TSortedColl::Store(S);
  S.EndStoreSet();
}

bool TExpandedLabels::AddItem(std::u16string_view Value, std::unique_ptr<TMolecule>& aMol) {
  // On false aMol is left untouched and still belongs to the caller.
  if (FindItem(Value)) return false;
  Insert(new TExpandedLabelItem(Value, std::move(aMol)));
  return true;
}

namespace {

// Kept work handed to Budget, paid in the Labels stage: false where Budget has ended.
bool HandLabelTo(TKeptWork& Work, TWorkBudget& Budget) {
  const TWorkBudget::TStage labels(Budget, TWorkKind::Labels);
  return Work.HandTo(Budget);
}

} // namespace

TMolecule* TExpandedLabels::GetRightDrawnMol(std::u16string_view Value, TWorkBudget& Budget) {
  if (Value.empty()) return nullptr;
  // Without a hook of their own, right-drawn labels share the entries of GetMol; KeptLabel makes
  // the same choice.
  if (!RightLabelMoleculeHook) return GetMol(Value, Budget);
  if (auto it = FRightDrawn.find(Value); it != FRightDrawn.end())
    return HandLabelTo(it->second.Work, Budget) ? it->second.Mol.get() : nullptr;
  const int64_t before = Budget.Used();
  std::optional<TLabelRefusal> why;
  std::unique_ptr<TMolecule> m = RightLabelMoleculeHook(Value, Budget, &why);
  if (m) {
    for (TAtom* a : *m) a->HasNoCoord = true;
    m->ClearAllAtomMarks();
  }
  // A label the file's budget ran out on is no answer about the label: not kept.
  if (!m && Budget.Spent()) return nullptr;
  TRightDrawn kept{std::move(m), {}, std::move(why)};
  kept.Work.PaidBy(Budget, before);
  // The map owns the molecule. A refused label is kept as nil with its reason, so asking again
  // does not run the hook.
  return FRightDrawn.emplace(std::u16string(Value), std::move(kept)).first->second.Mol.get();
}

TMolecule* TExpandedLabels::GetMol(std::u16string_view Value, TWorkBudget& Budget) {
  if (Value.empty()) return nullptr;
  if (TExpandedLabelItem* item = FindItem(Value))
    return HandLabelTo(item->Work, Budget) ? item->FMol.get() : nullptr;
  std::unique_ptr<TExpandedLabelItem> item(new TExpandedLabelItem(Value, Budget));
  // A label the file's budget ran out on is no answer about the label: not kept.
  if (!item->FMol && Budget.Spent()) return nullptr;
  TExpandedLabelItem* kept = item.release();
  Insert(kept);
  return kept->FMol.get();
}

// Neither runs a hook nor charges a budget. No value means the label has no kept outcome, while a
// value with a nil molecule means it was tried and gave none. Both pointers lead into this list
// and must not outlive the entry.
std::optional<TExpandedLabels::TKeptLabel> TExpandedLabels::KeptLabel(std::u16string_view Value,
                                                                      bool DrawnRight) const {
  if (DrawnRight && RightLabelMoleculeHook) {
    const auto it = FRightDrawn.find(Value);
    if (it == FRightDrawn.end()) return std::nullopt;
    return TKeptLabel{it->second.Mol.get(), &it->second.Refusal};
  }
  const TExpandedLabelItem* item = FindItem(Value);
  if (!item) return std::nullopt;
  return TKeptLabel{item->FMol.get(), &item->Refusal};
}

TExpandedLabelItem* TExpandedLabels::FindItem(std::u16string_view Label) const {
  // Search compares through untyped pointers, so the key must be a std::u16string like the one
  // KeyOf points to, not a view.
  std::u16string key(Label);
  int32_t i = 0;
  return Search(&key, i) ? FromItem(Slot(i)) : nullptr;
}

void* TExpandedLabels::GetItem(TBaseStream& S) {
  std::unique_ptr<TExpandedLabelItem> item = TExpandedLabelItem::Load(S);
  // A label whose molecule did not come back is of no use to the list.
  if (!item->FMol) return nullptr;
  return ToItem(item.release());
}

void TExpandedLabels::PutItem(TBaseStream& S, void* Item) { FromItem(Item)->Store(S); }

bool TExpandedLabels::IsEqualItem(void* Item1, void* Item2) const {
  return Item1 && FromItem(Item1)->IsEqualTo(FromItem(Item2));
}

void* TExpandedLabels::KeyOf(void* Item) const { return &FromItem(Item)->FLabel; }

int32_t TExpandedLabels::Compare(void* Key1, void* Key2) const {
  const auto& a = *static_cast<const std::u16string*>(Key1);
  const auto& b = *static_cast<const std::u16string*>(Key2);
  // Compares code units, so case counts: "CO" and "Co" are separate labels, and "CO" sorts first
  // because 'O' (0x4F) is below 'o' (0x6F).
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Nil stands for a molecule without a label list; otherwise the caller owns a deep copy.
std::unique_ptr<TBaseObject> CopyExpandedLabelsOf(const TMolecule* M) {
  if (!M || !M->ExpandedLabels()) return nullptr;
  return TExpandedLabels::CreateCopy(M->ExpandedLabels());
}
