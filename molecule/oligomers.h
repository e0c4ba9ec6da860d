// Oligomers: a monomer bracket whose bottom label lists small repeat counts ("2-5,7") stands
// for that many units in a row. Recognition, the checks of crossing bonds and nesting, and
// the expansion of a molecule into the explicit molecules it stands for.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/coll.h"
#include "core/dynarrays.h"
#include "molecule/mol_datamonomer.h"

class TMolecule;

enum TRepeatPattern : uint8_t { rp_HeadToTail = 0, rp_HeadToHead = 1, rp_Random = 2 };

// Problem bits of an oligomer (and of a molecule's oligomers).
enum : uint8_t {
  osCrossBonds = 1,       // crossed by a number of bonds other than 0 or 2
  osMixedNesting = 2,     // nested with a non-oligomer bracket
  osEqualAtomSets = 4,    // two brackets hold the same atoms
  osCountOutOfRange = 8,  // a repeat count outside MinRepeatCount..MaxRepeatCount
};
inline constexpr int32_t MinRepeatCount = 2;
inline constexpr int32_t MaxRepeatCount = 50;
// Random-pattern variants are made only while a list holds fewer molecules.
inline constexpr int32_t MaxOligomerVariantMols = 10000;

// Result bits of GetRepeatCountsFromString.
enum : int32_t { rcFound = 1, rcOutOfRange = 2 };

// Some bracket of Mol is an oligomer (or, with IncludeOutsideRange, lists a repeat count
// outside the allowed range). False for nil.
bool HasOligomers(const TMolecule* Mol, bool IncludeOutsideRange);

class TOligomer : public TMolDataMonomer {
  TBX_CLASS_NAME(TOligomer)
public:
  // A copy of the bracket with its crossing bonds, counts and pattern.
  TOligomer(TMolDataMonomer* Monomer, TMolecule* Mol);
  ~TOligomer() override;

  static int32_t GetRepeatCountsFromString(std::u16string_view Src, TDynInt32Array& Dest);
  static TRepeatPattern GetRepeatPatternFromString(std::u16string_view Src);
  static bool IsOligomer(const TMolDataMonomer* Mon, int32_t& ResFlag);
  static bool IsOligomer(const TMolDataMonomer* Mon) {
    int32_t f;
    return IsOligomer(Mon, f);
  }

  bool HasChilds() const { return TColl::GetCount(FChilds.get()) > 0; }
  bool IsValid() const { return FStatus == 0; }
  uint8_t GetStatus() const { return FStatus; }
  void AddStatus(uint8_t Bits) { FStatus |= Bits; }
  TOligomer* GetTopParent();
  bool WholeFragment() const { return FCrossBondsCount == 0; }
  TOligomer* Parent() const { return FParent; }
  void SetParent(TOligomer* Value);
  bool IsCloserParentFor(const TOligomer* Child) const;
  void AddAtomNumsToParents(int32_t FirstNum, int32_t Count);
  // Removes the bracket from the molecule's list and frees it.
  void FreeMonomer();
  bool HasAllAtomsOf(const TMolecule* Mol) const;

  TRepeatPattern FRepeatPattern = rp_HeadToTail;
  TDynInt32Array FRepeatCounts;
  int32_t FHeadNum = 0, FTailNum = 0, FExtTailNum = 0, FTailConn = 0;
  TOligomer* FParent = nullptr; // set through SetParent
  std::unique_ptr<TNotOwnerColl> FChilds;
  int32_t FCrossBondsCount = 0;
  TMolecule* FOrgMol = nullptr;
  TMolDataMonomer* FOrgMonomer = nullptr;
  uint8_t FStatus = 0;
  bool Processed = false;
};

class TOligomers : public TCollOf<TOligomer> {
  TBX_COLL_CLASS(TOligomers)
public:
  explicit TOligomers(TMolecule* Mol) : TCollOf(5, 5), FMol(Mol) {}
  // Frees invalid oligomers with their nesting families; the OR of their status bits.
  uint8_t RemoveInappropriateOligomers();
  void FreeUsedMonomers();
  TOligomer* Find(const TMolDataMonomer* Org);

  TMolecule* FMol;
};

class TOligomersExpander : public TBaseObject {
  TBX_CLASS_NAME(TOligomersExpander)
public:
  // The valid oligomers of Mol, nil when none. ErrMsg (when given) gets the problem lines.
  static std::unique_ptr<TOligomers> CollectOligomers(TMolecule* Mol, std::u16string* ErrMsg);
  // Adds the expansions of Mol to ExpandedMols (owning molecules; made when nil, freed again
  // when it stays empty).
  static void AddNonOligomerMols(TMolecule* Mol, std::unique_ptr<TColl>& ExpandedMols);
  static bool MolHasProblemOligomers(TMolecule* Mol, std::u16string& ErrMsg);
  // The problem lines of the bits, joined by CR LF.
  static std::u16string ProblemText(uint8_t Bits);

  // Expands Mol's valid oligomers: Mol (its brackets freed) and its expansions go into Mols.
  // False (nothing changed) when it has none.
  static bool ExpandMolOligomers(TMolecule* Mol, TColl* Mols);
};
