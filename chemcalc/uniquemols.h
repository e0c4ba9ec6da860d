// Canonical text keys of molecules and the lists that keep each distinct molecule once: the
// atoms are classed by iterative refinement and numbered canonically level by level under a
// time-out; a list filters duplicates by the CRC-32 of the key (or of the InChI) and falls
// back to a structural comparison when no key can be had.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "containers/zyxsets.h"
#include "core/strcoll.h"
#include "molecule/moleculs.h"

class TInchiHandler;
class TInchi_DllOptions;

using TCanonNumArray = std::vector<uint16_t>;
using TCanonNumArrayList = std::vector<TCanonNumArray>;

// The canonical search gives up on a level holding more partial numberings than this.
inline constexpr size_t MaxCanonLevelNumberings = 1000000;

// Element name as stored, real hydrogen count, "_", charge, label; empty out of range.
std::u16string AtomInvariantText(const TMolecule* M, int32_t N);
// Classes indexed by atom number (entry 0 unused), the atoms from the highest class down and
// the class count. Packs every atom's neighbour entries in place. False for nil or empty.
bool CalcAtomEquivalenceClasses(TMolecule* M, TCanonNumArray& Classes, TCanonNumArray& Order,
                                int32_t& ClassCount);
// Every numbering of the final level (atom number per canonical position). False with an
// empty list when the molecule is empty, the time-out (seconds, 0 none) passes, or a level
// grows past MaxCanonLevelNumberings.
bool CanonicalNumberings(TMolecule* M, TCanonNumArrayList& Numberings, int32_t TimeOutSec);
// The invariants in canonical order, then the bond digits row by row.
std::u16string CanonicalKeyText(const TMolecule* M, const TCanonNumArray& Numbering);

// Descending text order.
class TCanonSortedStrColl : public TSortedStrColl {
  TBX_COLL_CLASS(TCanonSortedStrColl)
public:
  using TSortedStrColl::TSortedStrColl;
  int32_t Compare(void* Key1, void* Key2) const override;
};

// Distinct molecules ordered by their Brutto text; owns what it holds.
class TUniqueMoleculesList : public TCollOf<TMolecule, TSortedColl> {
  TBX_COLL_CLASS(TUniqueMoleculesList)
public:
  explicit TUniqueMoleculesList(int32_t aTimeout);
  int32_t Compare(void* Key1, void* Key2) const override;

  // Empty for nil or when no numbering is found. Without DoSafeMol, M itself loses its
  // single-bonded explicit hydrogens and gets charge-separated N-oxides.
  virtual std::u16string CalculateFastMolEqualKey(TMolecule* M, bool DoSafeMol, int32_t TimeOutSec);
  // The CRC-32 of the key; False and 0 without a key.
  bool CalculateFastMolCRC(TMolecule* M, uint32_t& aCRC, bool DoSafeMol, int32_t TimeOutSec);
  // Index: where a unique molecule goes.
  bool IsUnique(TMolecule* aMol, int32_t& Index);
  // Takes aMol: a duplicate is freed at once (the caller must not use it). Bit 0 of aFlag
  // inserts a unique one (else the caller keeps it); bit 1 leaves the time budget alone.
  bool InsertUniqueMol(TMolecule* aMol, int32_t aFlag);
  void CalcBrutto(TMolecule* Mol);
  int32_t CRCCount() const { return fCRCs.Count(); }

  bool UseEqualComparison = false;
  // Milliseconds of key work left; negative: spent, everything is unique.
  int32_t TimeLeft = 0;

protected:
  TIRBTree fCRCs;
};

enum : int32_t { umInsert = 1, umKeepTimeBudget = 2 };

// Keys by the fixed-H InChI of the expanded molecule; the canonical key without the library.
class TUniqueMoleculesByINCHIList : public TUniqueMoleculesList {
  TBX_COLL_CLASS(TUniqueMoleculesByINCHIList)
public:
  explicit TUniqueMoleculesByINCHIList(int32_t aTimeout);
  ~TUniqueMoleculesByINCHIList() override;
  std::u16string CalculateFastMolEqualKey(TMolecule* M, bool DoSafeMol, int32_t TimeOutSec) override;

  TInchiHandler* Handler = nullptr;
  std::unique_ptr<TInchi_DllOptions> Opts;
};
