// The binding of the structure clean-up library ("Tesmor.dll"): the blocks it takes and
// answers in global memory (a coordinate molecule with TCleanParams in, TCleanCoord out)
// and the component-wise new 2D layout of a whole molecule around its call. The entries
// come from a table: the loaded library's, the in-process stand-in's or a test's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chemcalc/stereokeeper.h"
#include "core/coll.h"
#include "core/rgeom.h"
#include "core/zyxsys.h"
#include "platform/export.h"
#include "platform/globalmem.h"
#include "platform/module.h"

class TBaseStream;
class TMolecule;
class T3DCoordMolecule;

// ---- Parameter block ----

class TBioSeqCleanParams : public TBaseObject {
  TBX_CLASS_NAME(TBioSeqCleanParams)
public:
  bool Partial = false;
  float AtomCellWidth = 0;
  float AtomCellHeight = 0;
};

class TBioSequencesCleanParams : public TCollOf<TBioSeqCleanParams> {
  TBX_COLL_CLASS(TBioSequencesCleanParams)
public:
  TBioSequencesCleanParams(int32_t aLimit = 4, int32_t aDelta = 4)
      : TCollOf<TBioSeqCleanParams>(aLimit, aDelta) {}
  // Each item: a chunk with a zero byte of flags, Partial, cell width, cell height.
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
};

// Bits of the parameter block's flags word.
enum : uint16_t { cpStdBondLen = 1, cpBioSeqs = 2, cpAtomsRects = 4 };

class TCleanParams : public TBaseObject {
  TBX_CLASS_NAME(TCleanParams)
public:
  // One chunk with a 16-bit flags word; only what is set is written.
  void Store(TBaseStream& S) const;
  // Raises the stream's error for a damaged block; rectangles beyond the highest index
  // the block gives are refused as a damaged block.
  void Load(TBaseStream& S);

  std::unique_ptr<TBioSequencesCleanParams> BioSeqsParams;
  float StdBondLen = 0;         // 0: the library's own
  TDynRRectArray AtomsRects;    // by atom number from 1; four zeros: none
};

// ---- Result block ----

class TCleanCoord : public TBaseObject, public TAtomPositions {
  TBX_CLASS_NAME(TCleanCoord)
public:
  // N 1-based; 0 outside 1..Size.
  float GetX(int32_t N) const;
  float GetY(int32_t N) const;
  void PutX(int32_t N, float V);
  void PutY(int32_t N, float V);
  void SetSize(int32_t ASize);
  int32_t Size() const { return static_cast<int32_t>(Coord.size()); }
  double X(int32_t AtomNum) const override { return GetX(AtomNum); }
  double Y(int32_t AtomNum) const override { return GetY(AtomNum); }

  // int32 count, then count pairs of singles X, Y.
  void Store(TBaseStream& S) const;
  // EFail for a negative count or one the stream cannot hold.
  static std::unique_ptr<TCleanCoord> Load(TBaseStream& S);

  std::vector<TRPoint> Coord;
};

// ---- The library ----

using TCleanBlockProc = plat::TGlobalHandle(TBX_STDCALL*)(plat::TGlobalHandle Block);
using TCleanAnyProc = void(TBX_STDCALL*)();

// The entries; ordinals 1 and 2 are required, the named ones optional.
struct TCleanEntries {
  TCleanAnyProc GetVersion = nullptr;          // ordinal 1 (bound only)
  TCleanBlockProc OptimizeMolecule = nullptr;  // ordinal 2
  TCleanAnyProc SetUseLibrary = nullptr;       // "SetUseLibrary" (bound only)
  TCleanBlockProc OptimizeMoleculeEx = nullptr; // "OptimizeMoleculeEx": molecule + parameters
  bool Complete() const { return GetVersion && OptimizeMolecule; }
};

// The entries of a loaded library; none for the required ones when it lacks them.
TCleanEntries CleanEntriesOf(plat::TModuleHandle Lib);
// The library's file name (a resource string).
std::u16string CleanDllName();
// Folder with a trailing separator plus the name; without a folder, this module's folder.
std::u16string CleanDllPath(std::u16string_view Folder);

// The clean-up with KeepStereoConf would have changed the E/Z of a double bond or the
// configuration of a centre as drawn: the molecule keeps its old layout.
inline constexpr std::u16string_view CleanStereoLostText =
    u"The new layout would change the stereo configuration; the old layout was kept";

// Results whose coordinates go beyond this are thrown away.
inline constexpr float CleanMaxCoord = 500000;

class TCleanDLL : public TBaseObject {
  TBX_CLASS_NAME(TCleanDLL)
public:
  // Loads the library by full path from Folder (empty: this module's folder, then its
  // parent folder); without it the in-process stand-in serves, when there is one.
  explicit TCleanDLL(std::u16string_view Folder = {});
  // Entries given by the caller (nothing loaded); incomplete ones count as not loaded.
  explicit TCleanDLL(const TCleanEntries& AEntries);
  ~TCleanDLL() override;
  TCleanDLL(const TCleanDLL&) = delete;
  TCleanDLL& operator=(const TCleanDLL&) = delete;

  bool Loaded() const { return FEntries.Complete(); }
  // FLastError when loaded, else "Unable to load library " and the file name.
  std::u16string LastError() const;
  // True with one pair per atom of Molecule; Coord is owned by the caller. Params nil:
  // the library's defaults.
  bool OptimizeToCoords(T3DCoordMolecule* Molecule, std::unique_ptr<TCleanCoord>& Coord,
                        const TCleanParams* Params);
  // Lays out every connected component, side by side; true when at least one was. With
  // KeepStereoConf the layout must keep every E/Z and centre the drawing decided: when it
  // does not, the molecule keeps its old layout, the answer is false and FLastError says
  // so (CleanStereoLostText).
  bool Clean3DCoordMolecule(T3DCoordMolecule* Mol, bool KeepStereoConf,
                            const TCleanParams* Params);
  // The same through a coordinate copy; positions are copied back even on failure.
  bool CleanMolecule(TMolecule* Mol, bool KeepStereoConf, const TCleanParams* Params);

  std::u16string FLastError;
  plat::TModuleHandle Lib = nullptr;
  bool OptimizeMoleculeExCalled = false;

private:
  TCleanEntries FEntries;
};
