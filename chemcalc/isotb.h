// The isotopes of every element: the raw per-element records read from the module's data
// resource, and the searchable table (element by symbol, isotopes by mass) that the mass
// calculations use. Both are built once per process and read-only afterwards.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/coll.h"
#include "resources/chemcalc_ids.h"
#include "resources/resid.h"

class TBaseStream;

// The resource: type 12004, name 115; one block per row of the element table, in its order.
inline constexpr uint16_t IsotopeTableResType = RT_TBX_DATA;
inline constexpr uint32_t IsotopeTableResName = IDR_ISOTOPE_TABLE;
inline constexpr int32_t IsotopeBlockCount = 113;

// One isotope record as stored.
struct TElementMassData {
  uint16_t Isotope = 0;      // mass number
  std::u16string Abundance;  // percent as decimal text; empty without natural abundance data
  std::u16string Mass;       // exact mass as decimal text
  std::u16string HalfLife;   // empty for a stable isotope: "5730 y", "1.5 * 10^{6} y"
  bool Brackets = false;     // carried, not interpreted
  double HalfLifeSec = 0;    // 0 when empty or unreadable
};
using TOneElementMassesData = std::vector<TElementMassData>;
// Block i belongs to the element table's row i (0-based here).
using TAtomsMassData = std::array<TOneElementMassesData, IsotopeBlockCount>;

// Reads the 113 blocks; none for a failed stream or one that fails before the last block.
std::unique_ptr<TAtomsMassData> ReadAtomsMassData(TBaseStream* S);
// The raw records of the module's resource, read on first call; none when the resource is
// missing or damaged.
const TAtomsMassData* AtomsMassData();

// "12.32 y" in seconds: units y (365 days), d, h, min, s, ms; 0 for an unreadable value or
// any other unit (also "m").
double HalfLifeToSeconds(std::u16string_view Text);
// A decimal number, or the "1.5 * 10^{6}" form.
bool StrToFloatPow10(std::u16string_view Text, double& Value);

class TIsotopeItem : public TBaseObject {
  TBX_CLASS_NAME(TIsotopeItem)
public:
  TIsotopeItem(double anAbundance, double aMass);
  // Stream form: abundance and mass as doubles; the mass number is recomputed.
  explicit TIsotopeItem(TBaseStream& S);
  void Store(TBaseStream& S) const;

  int32_t MassNum = 0; // the mass rounded half away from zero
  double Abundance = 0; // percent
  double Mass = 0;
};

// Isotopes in ascending mass.
class TIsotopeList : public TCollOf<TIsotopeItem, TSortedColl> {
  TBX_COLL_CLASS(TIsotopeList)
public:
  explicit TIsotopeList(int32_t aLimit = 5, int32_t aDelta = 5);

  int32_t Compare(void* Key1, void* Key2) const override;
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;

  void AddItem(double anAbundance, double aMass);
  TIsotopeItem* Item(int32_t Index) const { return FromItem(ItemList()[Index]); }
  // Mass of the most abundant isotope (the lightest on ties); 0 for an empty list.
  double GetMaxAbundMass() const;
  double GetMaxAbund() const;
  // The first isotope with that mass number; Pos -1 when none.
  bool SearchByNum(int32_t aMassNum, int32_t& Pos) const;
};

class TIsotopeElement : public TBaseObject {
  TBX_CLASS_NAME(TIsotopeElement)
public:
  // Takes ownership of anIsotops (an empty list when none).
  TIsotopeElement(int32_t anAtomNum, std::u16string_view anElem,
                  std::unique_ptr<TIsotopeList> anIsotops);
  // Stream form: 16-bit atomic number, short-string symbol, the sorted isotope list.
  explicit TIsotopeElement(TBaseStream& S);
  void Store(TBaseStream& S) const;

  int32_t FAtomNum = 0; // 1 for D and T
  std::u16string FElem; // trimmed, spelt as the element table does
  std::unique_ptr<TIsotopeList> FIsotops;
  double FAverMass = 0; // the element table's average mass
};

// Elements ordered by symbol (ordinal, case-sensitive).
class TIsotopeTable : public TCollOf<TIsotopeElement, TSortedColl> {
  TBX_COLL_CLASS(TIsotopeTable)
public:
  explicit TIsotopeTable(int32_t aLimit = 10, int32_t aDelta = 10);

  // Every element of the element table with its block of Data (empty lists when Data is
  // none). Raises EFail without an element table.
  static std::unique_ptr<TIsotopeTable> InitBin(const TAtomsMassData* Data);

  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;

  // Trimmed, the second character lower-cased: "CL" finds chlorine, "cl" does not.
  TIsotopeElement* SearchElement(std::u16string_view AtomName) const;
  TIsotopeElement* Item(int32_t Index) const { return FromItem(ItemList()[Index]); }
};

// The process's table, built on first call from the element table and AtomsMassData; none
// (and tried again on the next call) when it could not be built.
TIsotopeTable* GlobalIsotopeTable();
// Frees the raw records and the table (at unload).
void FreeIsotopeData();
