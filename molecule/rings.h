// The rings a perceived molecule keeps: one ring (its atoms in ascending order and in the
// order of a walk around it), the molecule's sorted list of rings and its ring systems.
// Rings are built from atom lists, chains and pairs of rings; the molecule's ring-system
// operations (DetectSystems and its kin) are defined in rings.cpp too.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "core/coll.h"
#include "core/dynarrays.h"

class TBaseStream;
class TMolecule;
class TMolConnectionMatrix;

class TRing : public TBaseObject {
  TBX_CLASS_NAME(TRing)
public:
  // Create: ASize zero atoms.
  explicit TRing(int32_t ASize = 0);
  // The first min(Atoms, ASize) atoms into Mem as they are.
  static std::unique_ptr<TRing> CreateEx(int32_t ASize, std::span<const int32_t> Atoms);
  // The chain's distinct atoms with a walk around them; EFail for nil M, fewer than three
  // entries or no walk.
  static std::unique_ptr<TRing> CreateByChain(TMolecule* M, std::span<const int32_t> Chain);
  static std::unique_ptr<TRing> Copy(const TRing& R) { return std::make_unique<TRing>(R); }
  // R's atoms above 0, in R's order; Number copied; ByBonds zero.
  static std::unique_ptr<TRing> PackCopy(const TRing& R);
  // PackCopy with a walk that starts N1, N2 and follows the first ring neighbour.
  static std::unique_ptr<TRing> CopySorting(TMolecule* Mol, const TRing& R, int32_t N1, int32_t N2);
  // The envelope of two rings (their atoms less the inner shared ones); EFail when it has
  // fewer than three atoms or no closed walk.
  static std::unique_ptr<TRing> Merge(const TRing& R1, const TRing& R2, TMolecule* Mol);
  // Size int16, Syst int16, Aroma byte, Size int16 Mem entries, Size int16 ByBonds entries.
  // EFail for a Size of 0 or below.
  static std::unique_ptr<TRing> Load(TBaseStream& S);
  void Store(TBaseStream& S) const;

  // Smaller size first; equal sizes by Mem entry by entry; 0 when equal.
  virtual int32_t Compare(const TRing* R) const;
  // ByBonds from the molecule's connection matrix.
  virtual bool SortByBonds(TMolecule* M);
  // A walk into ByBonds, at each step the candidate with the fewest other ring neighbours;
  // True when every position was filled.
  bool SortByBondsByConnMatrix(const TMolConnectionMatrix& Matr);
  // The same walk with the bonds taken from the atoms' own neighbour tables, as the
  // molecule's matrix would have them (quicker when Mem is in number order).
  bool SortByBondsByTables(const TMolecule& M);

  // 1-based position; grows the ring when N > Size; nothing for N < 1.
  void Put(int32_t N, int32_t A);
  // 0 outside 1..Size.
  int32_t Get(int32_t N) const;
  // Neighbours around the walk; 0 when NAtom is not on it.
  int32_t GetNext(int32_t NAtom) const;
  int32_t GetPrev(int32_t NAtom) const;
  // The I-th bond of the walk (I = Size: last and first atom); False outside 1..Size.
  bool GetBond(int32_t I, int32_t& N1, int32_t& N2) const;
  // Consecutive on the walk, the closing pair included.
  bool HasBond(int32_t AtomN1, int32_t AtomN2) const;
  // Grows Mem and ByBonds; never shrinks.
  void SetSize(int32_t ASize);
  // Into the sorted Mem (see the definition).
  void InsertAtom(int32_t N);
  // Removes N from Mem, the last entry becoming 0.
  void DeleteAtom(int32_t N);
  // 1-based position of N in Mem, -1 when absent.
  int32_t FindAtom(int32_t N) const;
  bool HasAtom(int32_t N) const { return FindAtom(N) > 0; }
  TDynInt32Array GetAtoms() const { return Mem; }
  // Atoms on the shorter way around, both ends counted; 1 for the same atom; -1 when either
  // is absent.
  int32_t GetDistance(int32_t AtomN1, int32_t AtomN2) const;
  // The rings share a bond.
  bool ConnectedWith(TMolecule* M, const TRing* R) const;
  // The rings share exactly one atom.
  bool FusedWith(TMolecule* M, const TRing* R) const;
  // At least two bonds of this walk are bonds of R's walk.
  bool BridgedWith(TMolecule* M, const TRing* R) const;
  // Aromatic with an atom other than carbon.
  bool IsHetero(TMolecule* M) const;
  // Drops the atoms with fewer than two ring neighbours (one pass) and repacks; True when no
  // remaining atom has more than two neighbours in the ring.
  bool CompressRing(TMolecule* aM);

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
  // The stored list; rings that cannot be read are dropped.
  static std::unique_ptr<TRings> Load(TBaseStream& S);

  // A nil key before any ring.
  int32_t Compare(void* Key1, void* Key2) const override;
  // Nil for a ring that cannot be read (EFail); other errors pass.
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
  // False, nothing inserted, when an equal ring is present.
  bool AddRing(TRing* R);
  // The ring equal to R, nil when none.
  TRing* FindEqual(const TRing* R) const;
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
