// CIP ligand ranking: a hierarchical digraph grown outward from an atom, sphere by sphere,
// with duplicated atoms for multiple bonds and ring closures, averaged duplicates in
// alternating bond systems, and the isotope and stereo tie-breaks (rules 4 and 5). Also the
// thread's stereo parameters and options.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/coll.h"
#include "core/zyxsys.h"

class TMolecule;
struct TAtom;

// The atom record of a valid 1-based number; nil otherwise (also for a nil molecule).
const TAtom* StereoAtomAt(const TMolecule* M, int32_t N);
// The code of A's entry for B; 0 when there is none.
int32_t StereoBondCode(const TMolecule* M, int32_t A, int32_t B);

// Which end of a wedge marks the stereo centre. Stored as its ordinal byte.
enum class TDirectedStereo : uint8_t {
  dsIgnore,      // wedges are not directed
  dsBothEnds,    // either end may be the centre
  dsThinEndOnly, // the narrow end is the centre
};

// The thread's switches of the stereo perception ("stereo.GlobalStereoParams").
class TGlobalStereoParams : public TBaseObject {
  TBX_CLASS_NAME(TGlobalStereoParams)
public:
  // Carried only.
  bool SaveStereoError = false;
  bool DetectABConfiguration = false;
  bool CalcHaiworthFormulae = false;
  bool CalcFisherFormulae = false;
  bool ResortForTreeDrawing = false;
  std::u16string StereoErrorInfo;
  // Ranking by atom mark 3 instead of (or after) the element.
  bool DetectSteroidStereoFlag = false;
  bool DetectSugarStereoFlag = false;
  bool CalcRelativeStereoMarkFlag = false;
  bool CheckSecStereo = false;
  bool DetectCecRSStereoFlag = false;
  // What decided the last tie in Unique: rule 5 (little), rule 4 (big).
  bool AssignLittleRS = false;
  bool AssignBigRS = false;
  bool AlreadyInUnique = false;
  bool ComparePhantomDeepthFlag = true;
  bool BothAtomsAreChiralFlag = false;
};

// The thread's stereo options ("stereo.StereoOptions"), persisted under "Travik\Stereo".
class TStereoOptions : public TBaseObject {
  TBX_CLASS_NAME(TStereoOptions)
public:
  TStereoOptions() { SetDefault(); }
  void SetDefault();
  // Under the maker key; missing values keep the current settings.
  void ReadIni();
  void WriteIni() const;
  // Bits: 1 both ends, 2 MarkPotentialChiral, 4 MarkBadStereo, 8 thin end only.
  int32_t GetAsFlags() const;
  void SetByFlags(int32_t Flags);

  TDirectedStereo DirectedStereo = TDirectedStereo::dsThinEndOnly;
  bool MarkPotentialChiral = false;
  bool MarkBadStereo = false;
};

inline constexpr std::u16string_view StereoOptionsRegKey = u"Travik\\Stereo";

// The calling thread's objects, made on first use.
TGlobalStereoParams& GetGlobalStereoParams();
TStereoOptions& GetStereoOptions();

// One wedge candidate of a centre: its ligand atom (0 for a hydrogen or duplicate) and the
// drawing criteria, compared C0, C1, C2, C3, C4, C6, C65, C5, C7, C8.
struct TRSLigandRec {
  int16_t N = 0;
  int32_t C0 = 0, C1 = 0, C2 = 0, C3 = 0, C4 = 0, C6 = 0, C5 = 0, C65 = 0, C7 = 0, C8 = 0;
};
using TRSLigandsInfo = std::array<TRSLigandRec, 4>;

// Kekule-exchangeable (alternating) bonds of a molecule, answered once per bond.
class TRearrangableBonds : public TBaseObject {
  TBX_CLASS_NAME(TRearrangableBonds)
public:
  explicit TRearrangableBonds(TMolecule* M);
  bool IsAlternatingBond(int32_t N1, int32_t N2);
  bool HasAlternatingBond(int32_t N);

  TMolecule* InMolecule;

private:
  bool Search(int32_t N1, int32_t N2);
  int32_t FN;
  std::vector<int8_t> FCache; // (N + 1)^2: 0 unknown, 1 alternating, 2 not
  std::vector<bool> FValidAtoms;
  std::array<std::array<std::vector<bool>, 2>, 2> Branches; // front, kind, atom
  std::array<std::vector<int32_t>, 2> CurStepAtoms, NextStepAtoms;
};

class TCodeElement;

// Ligands sorted from the highest priority down; owns its nodes.
class TCodeElements : public TCollOf<TCodeElement, TSortedColl> {
  TBX_COLL_CLASS(TCodeElements)
public:
  explicit TCodeElements(TGlobalStereoParams* Params);
  // -1 when Key1 ranks higher, 1 when Key2 does, 0 when they cannot be told apart; grows
  // the trees as far as needed.
  int32_t Compare(void* Key1, void* Key2) const override;
  static int32_t CompareNodes(TCodeElement* A, TCodeElement* B);
  // One sphere, no growth.
  static int32_t QuickCompare(TCodeElement* A, TCodeElement* B);
  // Every ligand differs from every other; may reorder the list by the tie-breaks.
  bool Unique();

  TGlobalStereoParams* fParams;
};

// A node of the digraph. The root owns its tree.
class TCodeElement : public TBaseObject {
  TBX_CLASS_NAME(TCodeElement)
public:
  TCodeElement() = default;
  ~TCodeElement() override;
  // The root of a new tree for Atom with its first sphere inserted.
  static std::unique_ptr<TCodeElement> CreateAndCollectSubcodes(TMolecule* Molecule,
                                                                bool OnlySingleBonds,
                                                                bool AddHydrogens, int32_t Atom);

  void ResortSubcodesBySpheres();
  void AddSubCode(TCodeElement* Sub);
  void AddSubPhantom(std::u16string_view AName, int32_t ANPrev, int32_t ADepth);
  void AddSubH();
  bool CanDoNextStep() const;
  void BuildSubCodes();
  void AddAromaPhantom(int32_t Atom);

  void CheckSecEZ();
  void RecCheckSecEZ();
  // A new root at this node (the caller owns it); nil for the root or when not unique.
  std::unique_ptr<TCodeElement> RebuildTree();
  bool ContainsSuspectBonds();
  std::u16string CreateSecString(bool EZ);
  int32_t MaxDeepth() const;
  bool EndReached() const;
  static bool PassThroughCommonBond(TCodeElement* A, TCodeElement* B);
  TCodeElement* GetParent();
  TCodeElement* GetPredParent();
  int32_t GetRealDeepth() const;
  bool Equal(const TCodeElement* E) const;
  bool IsEmptyCode() const { return Name == u"em"; }
  bool IsFictiveH() const { return Name == u"h "; }
  bool IsAromaPhantom() const { return Name.empty(); }
  bool IsHLeaf() const { return NCurr == 0 && Name == u"H "; }
  int32_t GetSteroidNumber() const;
  bool BelongsSteroid() const { return GetSteroidNumber() > 0; }
  int32_t SubCount() const;
  TCodeElement* Sub(int32_t I) const;
  TGlobalStereoParams* Params();
  TRearrangableBonds* RearrangableBonds();

  TMolecule* InMolecule = nullptr;
  TGlobalStereoParams* fParams = nullptr;
  std::unique_ptr<TRearrangableBonds> FRearrangableBonds;
  TRSLigandsInfo Lig{};
  std::u16string Name;
  int32_t NPrev = 0;
  int32_t NCurr = 0;
  int32_t Deepth = 0;
  int32_t SecStereo = 0;
  bool DoNextStep = true;
  std::vector<int32_t> WasThere;
  std::unique_ptr<TCodeElements> SubCodes;
  TCodeElement* Parent = nullptr;
  std::u16string APhName;
  double APhValue = 0;
  int32_t Count = 0;

private:
  TCodeElement* NewChild(std::u16string_view AName, int32_t ANPrev, int32_t ANCurr);
  std::unique_ptr<TCodeElement> CopyTree(TCodeElement* NewParent) const;
};

// Tree growth is switched off (on the calling thread) while the object lives.
class TTreeGrowthOff {
public:
  TTreeGrowthOff();
  ~TTreeGrowthOff();
  TTreeGrowthOff(const TTreeGrowthOff&) = delete;
  TTreeGrowthOff& operator=(const TTreeGrowthOff&) = delete;

private:
  bool FSaved;
};
bool TreeGrowthEnabled();

// The rank of an atom symbol ("C ", "D ", "h "): the atomic number above 10 for elements;
// "T " 3, "D " 2, "H " 1, "h " 0; -1 for anything else.
int32_t ElementRank(std::u16string_view Name);
