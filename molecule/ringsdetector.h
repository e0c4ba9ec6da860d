// The ring detector behind TMolecule::DetectRings: breadth-first levels from each start
// atom, closures where the levels meet, a descent from each closure back to the start and the
// ring that descent encloses. Also the bond-order test the detector and perception share and
// the clock of the exhaustive ring search. The molecule's ring, path and component operations
// are declared in moleculs.h and defined in ringsdetector.cpp.
#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "core/dynarrays.h"
#include "molecule/moleculs.h"
#include "platform/tick.h"

// Order digit 1..4 or 8.
bool IsRingBondOrder(int32_t Code);

// The millisecond clock FindAllRings measures its time limit with; tests put a fake here.
using TRingSearchTickSource = uint32_t (*)();
inline TRingSearchTickSource RingSearchTickSource = &plat::TickCount32;

// FindAllRings stops once the molecule holds this many rings.
inline constexpr int32_t MaxFoundRings = 1000;

class TRingsDetector : public TBaseObject {
  TBX_CLASS_NAME(TRingsDetector)
public:
  explicit TRingsDetector(TMolecule* AMolecule);
  // Replaces the molecule's Rings; always True.
  bool DetectRings();

  TMolecule* M; // not owned
  TDynBooleanArray FIsBsqAtom;

private:
  // Closure of two fronts of the levels: atoms A and B (A = B at an even closure).
  struct TClosure {
    int32_t A, B, Count;
  };
  // Not a bio-sequence atom (any number outside the molecule counts as usable).
  bool Usable(int32_t Atom) const {
    return Atom < 0 || static_cast<size_t>(Atom) >= FIsBsqAtom.size() || !FIsBsqAtom[Atom];
  }
  const TAtom& AtomAt(int32_t N) const { return *FAtoms[N]; }
  // False when S is unusable (nothing was searched).
  bool SearchFrom(int32_t S);
  void DescendClosure(const TClosure& C, int32_t Coh);
  // Inserts the candidate of a finished descent; False when it could not even be built.
  void AddCandidate();
  void CompleteRings();

  // A list of atoms in a slice of the work array, with room for every atom: no list of a
  // search holds an atom twice.
  class TAtomList {
  public:
    void Place(int32_t* Slice) { FData = Slice, FSize = 0; }
    void push_back(int32_t A) { FData[FSize++] = A; }
    void clear() { FSize = 0; }
    void assign(std::initializer_list<int32_t> Atoms) {
      clear();
      for (int32_t a : Atoms) push_back(a);
    }
    void CopyFrom(const TAtomList& L) {
      std::copy(L.begin(), L.end(), FData);
      FSize = L.FSize;
    }
    void swap(TAtomList& L) {
      std::swap(FData, L.FData);
      std::swap(FSize, L.FSize);
    }
    int32_t* begin() const { return FData; }
    int32_t* end() const { return FData + FSize; }
    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    int32_t operator[](size_t I) const { return FData[I]; }

  private:
    int32_t* FData = nullptr;
    size_t FSize = 0;
  };

  // The molecule's atoms by number, and the work arrays of the searches, slices of one array
  // made once per molecule (the entries by atom number, then the lists): each search puts
  // back only the entries it wrote, so a search costs what it visits, not the molecule's size.
  std::vector<const TAtom*> FAtoms;
  std::unique_ptr<int32_t[]> FWork;
  int32_t *FLevel = nullptr, *FDescent = nullptr, *FMeet = nullptr;
  TAtomList FQueue, FDescended, FStep, FNextStep, FCandidate;
  std::vector<int32_t> FMet;
  std::vector<TClosure> FClosures;
  // The ring-order bonds between usable atoms, as (atom, neighbour entry), in atom order.
  std::vector<std::pair<int32_t, int32_t>> FRingSlots;
};

// Fills the molecule's component slots with DetectCoherences and DetectCoherencesExt; Done
// empties them.
void InitRingsDetector();
void DoneRingsDetector();
