// The label-to-molecule list of a molecule: each distinct atom label (an abbreviation in an
// atom's LongName) with the molecule it stands for, kept sorted by label (ordinal,
// case-sensitive) and stored with the molecule's add data.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/coll.h"
#include "core/workbudget.h"
#include "molecule/labelpolicy.h"
#include "molecule/moleculs.h"

// The molecule a label stands for (the radical base, then the condensed-formula reader);
// filled by those modules. Empty: no molecule for any label. Its reading is paid from Budget,
// the caller's (the file's on the search). Refused by a policy that names why, the refusal in
// Why (where given), as the reader gave it.
using TLabelMoleculeHook = std::unique_ptr<TMolecule> (*)(std::u16string_view Label,
                                                          TWorkBudget& Budget,
                                                          std::optional<TLabelRefusal>* Why);
inline TLabelMoleculeHook LabelMoleculeHook = nullptr;

// Where a label is drawn beside the atom it is bonded to. Drawn to the right it is written
// from that atom on; elsewhere (or where the drawing does not say) it may be written towards
// it.
enum class TLabelSide { Unknown, Right };
// The molecule of a label drawn to the right of its atom; filled with LabelMoleculeHook.
using TRightLabelMoleculeHook = std::unique_ptr<TMolecule> (*)(std::u16string_view Label,
                                                               TWorkBudget& Budget,
                                                               std::optional<TLabelRefusal>* Why);
inline TRightLabelMoleculeHook RightLabelMoleculeHook = nullptr;

class TExpandedLabelItem : public TBaseObject {
  TBX_CLASS_NAME(TExpandedLabelItem)
public:
  // Takes aMol (nil: the label has none).
  TExpandedLabelItem(std::u16string_view aLabel, std::unique_ptr<TMolecule> aMol);
  // The molecule made from the label at once, paid from Budget.
  TExpandedLabelItem(std::u16string_view aLabel, TWorkBudget& Budget);
  // The label and a copy of the molecule, with what its reading cost.
  static std::unique_ptr<TExpandedLabelItem> CreateCopy(const TExpandedLabelItem& Item);
  // The molecule for the label, with HasNoCoord set and the marks cleared; nil when none. Paid
  // from Budget; the reader's refusal in Why (where given).
  static std::unique_ptr<TMolecule>
  CreateMoleculeFromLabel(std::u16string_view ALabel, TWorkBudget& Budget,
                          std::optional<TLabelRefusal>* Why = nullptr);
  // A set chunk with flag bit 0 (a molecule follows) and bit 2 (a UTF-8 copy of the label
  // follows). A molecule that fails to load leaves FMol nil; the failure does not escape.
  static std::unique_ptr<TExpandedLabelItem> Load(TBaseStream& S);
  void Store(TBaseStream& S) const;
  // Same object, or equal labels and molecules that are the same or SimpleExactEqual.
  bool IsEqualTo(const TExpandedLabelItem* LI) const;

  const std::u16string& TheLabel() const { return FLabel; }
  // A different text rebuilds the molecule from it, paid from Budget.
  void SetTheLabel(std::u16string_view Value, TWorkBudget& Budget);

  std::unique_ptr<TMolecule> FMol;
  std::u16string FLabel;
  // What reading the label cost, and the budget that paid (none for a label loaded or given).
  TKeptWork Work;
  // Refused by a policy that names why, as its reading gave it (none for a label loaded).
  std::optional<TLabelRefusal> Refusal;

private:
  TExpandedLabelItem() = default;
};

class TExpandedLabels : public TCollOf<TExpandedLabelItem, TSortedColl> {
  TBX_COLL_CLASS(TExpandedLabels)
public:
  explicit TExpandedLabels(int32_t aLimit = 10, int32_t aDelta = 10)
      : TCollOf<TExpandedLabelItem, TSortedColl>(aLimit, aDelta) {}
  // A new list with copies of Labels' items (empty for nil).
  static std::unique_ptr<TExpandedLabels> CreateCopy(const TExpandedLabels* Labels);
  // Frees the items, then appends copies of Labels' (nothing for nil).
  void CopyFrom(const TExpandedLabels* Labels);
  // A set chunk without flags around the sorted collection; items without a molecule are
  // dropped.
  static std::unique_ptr<TExpandedLabels> Load(TBaseStream& S);
  void Store(TBaseStream& S);

  // A new label gets an item owning aMol (nil: the label has none): True. A known label
  // answers False and leaves the list and aMol alone.
  bool AddItem(std::u16string_view Value, std::unique_ptr<TMolecule>& aMol);
  // The label's molecule; an unknown label is inserted with the molecule built for it
  // (possibly nil), so that failed labels are not built again. Nil for an empty label. A label
  // read now is paid from Budget; one read before under another budget charges Budget, in the
  // Labels stage, what its reading cost. Nil, the label not kept, where Budget ends.
  TMolecule* GetMol(std::u16string_view Value, TWorkBudget& Budget);
  // The molecule of the label drawn to the right of its atom (RightLabelMoleculeHook), kept
  // beside the list and not stored with it, paid as GetMol's; GetMol's when there is no such
  // hook.
  TMolecule* GetRightDrawnMol(std::u16string_view Value, TWorkBudget& Budget);
  TExpandedLabelItem* FindItem(std::u16string_view Label) const;
  // A label as its reading left it, read on its side (DrawnRight as GetRightDrawnMol): its
  // molecule (nil: none) and its refusal; nothing where it was not read. Reads nothing.
  struct TKeptLabel {
    const TMolecule* Mol = nullptr;
    const std::optional<TLabelRefusal>* Refusal = nullptr;
  };
  std::optional<TKeptLabel> KeptLabel(std::u16string_view Value, bool DrawnRight) const;

  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
  bool IsEqualItem(void* Item1, void* Item2) const override;
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;

private:
  struct TRightDrawn {
    std::unique_ptr<TMolecule> Mol;
    TKeptWork Work;
    std::optional<TLabelRefusal> Refusal;
  };
  std::map<std::u16string, TRightDrawn, std::less<>> FRightDrawn;
};

// A copy of M's label list as the molecule holds it (nil when M has none).
std::unique_ptr<TBaseObject> CopyExpandedLabelsOf(const TMolecule* M);
