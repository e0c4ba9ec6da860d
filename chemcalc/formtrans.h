// The mass calculator's reading of a molecular formula: element items ("C6"), isotope items
// ("(13)C", also "(13C)") and mass items ("·[+15.99]"), kept in formula order and bound to
// the isotope table so that masses can be summed. No markup, multipliers or "?".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/coll.h"

class TIsotopeElement;
class TIsotopeTable;

// The middle dot that opens a mass item.
inline constexpr char16_t MassItemDot = u'\u00B7';

class TTranslateItem : public TBaseObject {
  TBX_CLASS_NAME(TTranslateItem)
public:
  TTranslateItem(std::u16string_view AName, int32_t AnAtomCount);
  ~TTranslateItem() override;
  TTranslateItem(const TTranslateItem&) = delete;
  TTranslateItem& operator=(const TTranslateItem&) = delete;

  // A copy of name and count; a binding the source owns is not carried over.
  virtual std::unique_ptr<TTranslateItem> Copy() const;
  // Frees an element owned before.
  void SetIsotopeElement(TIsotopeElement* AnElement, bool ShouldFree);

  std::u16string FName; // symbol, "(13)C" or "·[+15.99]"
  int32_t FAtomCount = 0;
  TIsotopeElement* FIsotopeElement = nullptr;
  bool FShouldFreeElement = false;
};

// An isotope item (FOriginalName the symbol) or a mass item (no FOriginalName).
class TUserDefTranslateItem : public TTranslateItem {
  TBX_CLASS_NAME(TUserDefTranslateItem)
public:
  using TTranslateItem::TTranslateItem;
  std::unique_ptr<TTranslateItem> Copy() const override;
  bool HasOriginalName() const { return !FOriginalName.empty(); }

  std::u16string FOriginalName;
  int32_t FRoundMass = 0;  // mass number, or the rounded mass of a mass item
  double FExactMass = 0;   // mass of a mass item; of the isotope once bound
};

// True for a mass item.
bool IsMassTranslateItem(const TTranslateItem* Item);

class TFormulaTranslator : public TCollOf<TTranslateItem, TSortedColl> {
  TBX_COLL_CLASS(TFormulaTranslator)
public:
  // Parses Formula; FIsOk tells whether it parsed (items read before a failure stay).
  explicit TFormulaTranslator(std::u16string_view Formula = {});

  void* KeyOf(void* Item) const override;
  // Formula order of two names (Key1, Key2 are std::u16string*).
  int32_t Compare(void* Key1, void* Key2) const override;
  static int32_t CompareNames(std::u16string_view A, std::u16string_view B);

  // Inserts, or merges into the item of an equal name; takes ownership of Item. False (and
  // Item freed) when a merged count would leave 32 bits.
  bool InsertItem(TTranslateItem* Item);
  // Binds every item to an element; FIsOk := every item could be bound (false for no table).
  void UpdateElements(TIsotopeTable* IsotopeTable);

  bool Add(std::u16string_view Formula);
  bool Subtract(std::u16string_view Formula);
  // False for Factor < 1 or a count that would leave 32 bits; nothing changes then.
  bool Multiply(int32_t Factor);
  bool Contains(const TFormulaTranslator* ATranslator) const;
  int32_t CompareWith(const TFormulaTranslator* ATranslator) const;
  std::u16string GetBrFormula(bool WriteQntOfSingleAtoms) const;
  // The mass of a text that is exactly one mass item, else 0.
  static double GetMassValue(std::u16string_view MassElement);

  TTranslateItem* Item(int32_t Index) const { return FromItem(ItemList()[Index]); }
  // The item whose name is equal in formula order; none when absent.
  TTranslateItem* FindEqual(std::u16string_view Name) const;

  bool FIsOk = false;

private:
  bool Parse(std::u16string_view Formula);
};
