// The rings a perceived molecule keeps: one ring (its atoms in ascending order and in the
// order of a walk around it), the molecule's sorted list of rings and its ring systems.
// Here only the records with their copies and order; perception builds and groups them.
#pragma once
#include <cstdint>
#include <memory>

#include "core/coll.h"
#include "core/dynarrays.h"

class TRing : public TBaseObject {
  TBX_CLASS_NAME(TRing)
public:
  // Create: ASize zero atoms.
  explicit TRing(int32_t ASize = 0);
  static std::unique_ptr<TRing> Copy(const TRing& R) { return std::make_unique<TRing>(R); }

  // Smaller size first; equal sizes by Mem entry by entry; 0 when equal.
  virtual int32_t Compare(const TRing* R) const;
  // 1-based position of N in Mem, -1 when absent.
  int32_t FindAtom(int32_t N) const;
  bool HasAtom(int32_t N) const { return FindAtom(N) > 0; }

  int32_t Syst = 0;
  bool Aroma = false;
  int32_t Size = 0;
  TDynInt32Array Mem;     // ascending atom numbers
  TDynInt32Array ByBonds; // the same atoms around the ring
  bool InFrame = false;
  int32_t Number = -1; // scratch index while ring systems are copied
};

// Sorted, duplicate-free; owns its rings.
class TRings : public TCollOf<TRing, TSortedColl> {
  TBX_COLL_CLASS(TRings)
public:
  explicit TRings(int32_t aLimit = 10, int32_t aDelta = 10)
      : TCollOf<TRing, TSortedColl>(aLimit, aDelta) {}
  // The rings copied in order, and Syst.
  static std::unique_ptr<TRings> Copy(const TRings& Source);

  // A nil key before any ring.
  int32_t Compare(void* Key1, void* Key2) const override;
  // False, nothing inserted, when an equal ring is present.
  bool AddRing(TRing* R);
  // The first ring holding atom N, nil when none.
  TRing* HasAtom(int32_t N) const;
  int32_t AtomInRingCount(int32_t N) const;

  int32_t Syst = 0;
};

// One TRings per ring system; the rings in a system belong to the molecule's Rings.
class TRingSystems : public TCollOf<TRings> {
  TBX_COLL_CLASS(TRingSystems)
public:
  explicit TRingSystems(int32_t aLimit = 10, int32_t aDelta = 10)
      : TCollOf<TRings>(aLimit, aDelta) {}
  ~TRingSystems() override;
  // The systems of OldSyst over OldRings, rebuilt with the rings of NewRings at the same
  // indexes (indexes outside NewRings skipped).
  static std::unique_ptr<TRingSystems> Copy(const TRings& NewRings, const TRings& OldRings,
                                            const TRingSystems& OldSyst);
  // The first system holding the very ring object R, nil when none.
  TRings* SearchSystem(const TRing* R) const;
};
