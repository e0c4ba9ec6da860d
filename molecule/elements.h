// The element table: symbol, atomic number, valences, oxidation states, place in the
// periodic table, name, standard atomic weight and formula rank of every element, read once
// at start-up from the module's data resource and read-only afterwards.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/coll.h"
#include "resources/resid.h"

struct TElement {
  std::u16string Name; // two characters; one-letter symbols end in a blank ("C ")
  int32_t Numb = 0;    // deuterium and tritium carry 1
  std::u16string Val;  // "3,5"
  std::u16string ElectronCfg;
  std::u16string OxStates;
  double Mass = 0;
  uint8_t X = 0; // column, 1..18
  uint8_t Y = 0; // period 1..7; 9 the lanthanide row, 10 the actinide row
  std::u16string FullName;
  uint8_t AlphaNum = 0; // rank in formula order
  std::u16string MassStr;
  uint8_t DefOxState = 0;
};
using PElement = TElement*;

// Data resource type of the library's tables and the name of the element table in it.
inline constexpr uint16_t ElementTableResType = RT_TBX_DATA;
inline constexpr uint32_t ElementTableResName = IDR_ELEMENT_TABLE;

class TElementCollection : public TCollOf<TElement> {
  TBX_COLL_CLASS(TElementCollection)
public:
  explicit TElementCollection(int32_t aLimit = 10, int32_t aDelta = 10);

  // The collection's stream constructor, with the symbol indexes built.
  static std::unique_ptr<TElementCollection> Load(TBaseStream& S);

  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;

  // Collection index of the symbol; -1 when none. One or two characters, no trimming.
  // Symbols are ASCII: a character above 0x7F names no element (never its low byte, "œ" is
  // no S). Asked several times for every atom read: inline, and the indexes built test no
  // lock.
  int32_t GetNameInd(std::u16string_view Name, bool CaseSensitive) const {
    if (Name.empty() || Name.size() > 2) return -1;
    for (const char16_t c : Name)
      if (c > 0x7F) return -1;
    if (!FIndexesBuilt.load(std::memory_order_acquire)) BuildNameIndexes();
    const char16_t c1 = Name.size() == 2 ? Name[1] : u' ';
    const TIndex& index = CaseSensitive ? *CaseSensName2Ind : *Name2Ind;
    return index[static_cast<uint8_t>(Name[0] & 0xFF)][static_cast<uint8_t>(c1 & 0xFF)];
  }
  PElement SearchName(std::u16string_view Name, bool CaseSensitive) const {
    const int32_t i = GetNameInd(Name, CaseSensitive);
    return i >= 0 && i < Count() ? Item(i) : nullptr;
  }
  // The first row's two-character symbol, upper-cased unless CaseSensitive; empty when none.
  std::u16string GetNameByNum(int32_t Numb, bool CaseSensitive) const;
  PElement GetElemByNum(int32_t Numb) const;
  int32_t GetIndByNum(int32_t Numb) const;
  PElement SearchXY(uint8_t X, uint8_t Y) const;
  PElement Item(int32_t Index) const { return FromItem(ItemList()[Index]); }

  // Fills both symbol indexes from the rows; done once, also when several threads ask.
  void BuildNameIndexes() const;

private:
  using TIndex = std::array<std::array<int32_t, 256>, 256>;
  mutable std::unique_ptr<TIndex> Name2Ind;
  mutable std::unique_ptr<TIndex> CaseSensName2Ind;
  mutable std::once_flag FName2IndInit;
  mutable std::atomic<bool> FIndexesBuilt{false};
};

// The one table, set by start-up; none before it and after shut-down.
extern TElementCollection* ElementTable;

// Creates ElementTable from the module's resource; false when it could not be read.
bool LoadElementTable();
void FreeElementTable();
// Start-up of the module: a table that cannot be read is a hard error (EFail).
void InitElements();
void DoneElements();

// The element a symbol names, taken as GetNameInd takes it ("C", "C ", "Cl"; no trimming):
// nil for none, for a row of number 0 and before start-up.
const TElement* ElementOfSymbol(std::u16string_view Symbol, bool CaseSensitive);
// Its atomic number; 0 for none.
int32_t ElementNumberOfSymbol(std::u16string_view Symbol, bool CaseSensitive);
int32_t ElementIndexOfSymbol(std::u16string_view Symbol, bool CaseSensitive);
bool IsKnownElementSymbol(std::u16string_view Symbol, bool CaseSensitive);
bool IsElementInitial(char16_t C);
// The Metal column of the element's valence row (valencemodel.h): every element but the 18
// whose hydrogens follow rules of their own; False for nil.
bool IsMetalElement(const TElement* Element);
// The group-14 elements whose hydrides and divalent forms the valence rules treat apart.
inline constexpr int32_t ElementGe = 32, ElementSn = 50, ElementPb = 82;
// Elements rules name by their atomic numbers.
inline constexpr int32_t ElementH = 1, ElementC = 6, ElementN = 7, ElementO = 8, ElementF = 9,
                         ElementAl = 13, ElementSi = 14, ElementP = 15, ElementAs = 33,
                         ElementSb = 51, ElementTe = 52, ElementTl = 81, ElementBi = 83;
// "R" (blanks and control characters around it allowed), or "R" and a digit at the start.
bool IsRGroupLabel(std::u16string_view Text);
bool IsXLabel(std::u16string_view Text);
// An element the element table counts no metal (IsMetalElement), but the tetrels Ge, Sn and Pb:
// H (D and T with it), B, C, N, O, F, Si, P, S, Cl, As, Se, Br, Te or I; blanks around and
// letter case do not matter ("CL", "Cl", "C ").
bool IsNonMetalSymbol(std::u16string_view Symbol);
// O, S, Se or Te; with Extended also N, F, Cl, Br or I (symbols as above).
bool IsHeteroAtomSymbol(std::u16string_view Symbol, bool Extended);
