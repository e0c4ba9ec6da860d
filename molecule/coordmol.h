// Molecules that carry one single-precision point per atom in an array of their own, beside
// the atoms' integer drawing coordinates: the form in which structures go to the clean-up
// engine and are scaled to the standard bond length (T3DCoordMolecule), its 2D sibling
// (T2DCoordMolecule), and the 3D molecule with per-atom label and radical lists and the
// versioned block of an older stored structure format (T3DCoordMoleculeWithLists).
//
// Point i belongs to the atom at 0-based index i. The arrays hold at most MaxCoordPoints
// points. The molecule's own stored form and add-data block are reached through
// MolStoredFormHook (molhooks.h); while it is empty Load, Store and bit 3 of the versioned
// block raise EFail without reading or writing anything. The word-length blocks of the
// versioned block are those of mol_data.h.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/rgeom.h"
#include "molecule/atomlabels.h"
#include "molecule/moleculs.h"

inline constexpr int32_t MaxCoordPoints = 65520;

// The point array of a coordinate molecule; P is T3DRPoint (12 bytes) or TRPoint (8 bytes).
template <class P>
class TCoordArray {
public:
  int32_t Count() const { return static_cast<int32_t>(Points.size()); }
  // Bytes allocated.
  int32_t SizeInBytes() const { return Count() * static_cast<int32_t>(sizeof(P)); }
  // Nil outside the array.
  P* At(int32_t Index) { return Index >= 0 && Index < Count() ? &Points[Index] : nullptr; }
  const P* At(int32_t Index) const {
    return Index >= 0 && Index < Count() ? &Points[Index] : nullptr;
  }
  // Ignored unless 0 <= NewCount <= MaxCoordPoints; otherwise the first min(old, new)
  // points stay and new points are zero.
  void Resize(int32_t NewCount) {
    if (NewCount < 0 || NewCount > MaxCoordPoints) return;
    Points.resize(NewCount);
    if (NewCount == 0) Points.shrink_to_fit();
  }
  void Clear() { Resize(0); }

  std::vector<P> Points;
};

// What the 3D and the 2D molecule share: the point array and its accessors.
template <class P>
class TCoordMolecule : public TMolecule {
public:
  void DeleteCoord() { FCoord.Clear(); }
  void ResizeCoordArray(int32_t NewCount) { FCoord.Resize(NewCount); }
  int32_t CoordArraySize() const { return FCoord.SizeInBytes(); }
  // Nil outside the array.
  P* Coord(int32_t Index) { return FCoord.At(Index); }
  const P* Coord(int32_t Index) const { return FCoord.At(Index); }

  TCoordArray<P> FCoord;

protected:
  // The molecule's add data, then the points: M's array when M has points of this kind,
  // else PointOf(atom) for each atom of M, at most MaxCoordPoints. False (nothing done) for
  // nil M.
  template <class F>
  bool CopyAddDataWithPoints(const TMolecule* M, F PointOf) {
    if (!TMolecule::CopyAddData(M)) return false;
    if (M == this) return true;
    if (auto* same = dynamic_cast<const TCoordMolecule*>(M)) {
      FCoord.Points = same->FCoord.Points;
      return true;
    }
    const int32_t n = std::min(M->AtomsCount(), MaxCoordPoints);
    std::vector<P> points(n);
    for (int32_t i = 0; i < n; ++i)
      if (const TAtom* a = M->AtomPtr(i)) points[i] = PointOf(*a);
    FCoord.Points = std::move(points);
    return true;
  }
};

// Bits of the versioned block of T3DCoordMoleculeWithLists.
enum : int32_t {
  nvLabels = 1,   // int16 count, each label in a word-length block
  nvRadicals = 2, // int16 count, 3 bytes each
  nv3DCoords = 4, // Store3DCoords
  nvAddData = 8,  // the molecule's add-data block
};

class T3DCoordMolecule : public TCoordMolecule<T3DRPoint> {
  TBX_COLL_CLASS(T3DCoordMolecule)
public:
  T3DCoordMolecule() = default;

  // Copies with add data and points; EFail for nil.
  static std::unique_ptr<T3DCoordMolecule> MakeCopy(const T3DCoordMolecule* Mol);
  static std::unique_ptr<T3DCoordMolecule> CopyMolecule(const TMolecule* M);
  // The molecule's stored form, then one point per atom. EFail when the stored-form hook is
  // empty (nothing read), when the stored molecule is damaged or has more than
  // MaxCoordPoints atoms (no point read), or when the points are cut short.
  template <class T = T3DCoordMolecule>
  static std::unique_ptr<T> Load(TBaseStream& S) {
    auto m = std::make_unique<T>();
    m->Load3DFromStream(S);
    return m;
  }
  void Load3DFromStream(TBaseStream& S);
  // The molecule's stored form (with its add data when DoStoreAddData), then
  // Store3DCoords. EFail when the stored-form hook is empty (nothing written).
  void Store(TBaseStream& S, bool DoStoreAddData);
  // x, y and z of every atom's point as singles, in atom order; an atom without a point
  // gives zeros.
  void Store3DCoords(TBaseStream& S) const;
  // Reads one point per atom, growing the array to the atom count when it is shorter.
  // EFail (nothing changed) for more than MaxCoordPoints atoms or a stream that cannot
  // hold the points; the stream's status is set in the second case.
  void Load3DCoords(TBaseStream& S);

  // The atoms n of M with Use[n] = L (n 1-based; entries beyond Use are not selected) with
  // their points, through TMolecule::DoExtractEx with radicals set and the thread's
  // hydrogen correction. EFail for nil M or no selected atom.
  static std::unique_ptr<T3DCoordMolecule> ExtractEx(T3DCoordMolecule* M,
                                                     const TDynInt32Array& Use, int32_t L);
  // The same over the old fixed mark array; EFail for M with more atoms than it can mark
  // (MaxStructureAtoms), M unchanged.
  static std::unique_ptr<T3DCoordMolecule> Extract(T3DCoordMolecule* M, const IntVector& Use,
                                                   int32_t L);
  // The array becomes the points of exactly the atoms that ExtractEx selects, in atom order.
  void MoveCoords(const T3DCoordMolecule* M, const TDynInt32Array& Use, int32_t L);

  // x, y and z of every point times aMult.
  void Scale(double aMult);
  // Scale by 1.33 / PixBondLen; a length below 1e-6 in magnitude counts as 1.
  void Scale2A(double PixBondLen);
  // Scales so that the mean 3D bond length (each bond once, between atoms that have
  // points) becomes 1.33; nothing without bonds.
  void AdjustMolSize();

  // A T3DCoordMolecule, also for a descendant (whose own data is not copied).
  std::unique_ptr<TMolecule> MakeSelfCopy() const override;
  // The molecule's add data, then the points: M's array when M is a 3D molecule, else one
  // point per atom of M (its real coordinates, or X, Y, 0 without them), at most
  // MaxCoordPoints. False (nothing done) for nil M.
  bool CopyAddData(const TMolecule* M) override;
};

class T2DCoordMolecule : public TCoordMolecule<TRPoint> {
  TBX_COLL_CLASS(T2DCoordMolecule)
public:
  T2DCoordMolecule() = default;

  // EFail for nil.
  static std::unique_ptr<T2DCoordMolecule> MakeCopy(const TMolecule* Mol);
  // A copy of Mol whose points are the x and y of Mol's points. EFail for nil.
  static std::unique_ptr<T2DCoordMolecule> Copy3DCoord(const T3DCoordMolecule* Mol);

  // For the first atoms of aM that have a point: X, Y = Scale times x, y rounded half to
  // even; an atom with real coordinates also gets Xr, Yr = Scale times x, y and Zr = 0.
  // Nothing for nil aM; ETrueRound when a product leaves the 32-bit range.
  void CopyCoordToTMolecule(TMolecule* aM, double Scale) const;

  // The add data, then the points: M's array when M is a 2D molecule, else X, Y of each of
  // M's atoms (at most MaxCoordPoints). False (nothing done) for nil M.
  bool CopyAddData(const TMolecule* M) override;
  // The add data follows, then the points: NewNumbs gives for each old 1-based number the
  // new one (0: removed); each kept point moves to its new place and the array shrinks to
  // the kept atoms. Numbers outside the new array lose their point.
  void RecalcAdditionalAtomNumbers(const TDynInt32Array& NewNumbs) override;
};

class T3DCoordMoleculeWithLists : public T3DCoordMolecule {
  TBX_COLL_CLASS(T3DCoordMoleculeWithLists)
public:
  T3DCoordMoleculeWithLists() = default;

  // Replaces atom N's label (N a 0-based index); an empty text only removes it.
  void SetLabelStr(int32_t N, std::u16string_view LabelStr, bool Reversed, int32_t LabPos);
  // Replaces atom N's radical; rt_None only removes it.
  void SetRadical(int32_t N, TRadicalType RadType);
  void ClearLabelStr(int32_t N);
  void ClearRadical(int32_t N);
  // Atom i's LongName becomes label i, its radical kind radical i (kinds 1 to 3).
  void FillListsFromMol(const TMolecule* M);

  // 12 (points and add data), plus nvLabels when LabelList exists, plus nvRadicals when
  // RadicalList exists.
  virtual void CreateVerInfo(int32_t& FutVer);
  // Writes the parts of the versioned block whose bits FutVer sets (a missing list as
  // count 0). EFail before anything is written when bit 3 is set and the stored-form hook
  // is empty, or a list holds more than 32767 items.
  void StoreNewData(TBaseStream& S, int32_t FutVer);
  // Reads the parts whose bits FutVer sets; a part read replaces the list (nil for count 0)
  // or the points. Each label is read inside its block and the stream then moves to the
  // block's end; a label or radical that cannot be read is left out. EFail, with the
  // lists and points unchanged, for a negative count, counts, lengths or points that the
  // stream cannot hold, more than MaxCoordPoints atoms, or bit 3 with an empty
  // stored-form hook (then nothing is read); EFail also for a damaged add-data block,
  // read last, after the other parts took their place.
  void LoadNewData(TBaseStream& S, int32_t FutVer);
  // Moves the data into the atoms: without special bonds, monomers and distributed
  // charges every atom with a point gets it as real coordinates; labels set LongName and
  // radicals RadicalType of the atoms they name. RemoveSourceData frees both lists.
  virtual void PackAddData2Molecule(bool RemoveSourceData);

  std::unique_ptr<TNumStringColl> LabelList;    // TLabelItem items, or nil
  std::unique_ptr<TNumRadicalColl> RadicalList; // or nil
};
