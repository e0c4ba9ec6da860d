// The molecule: an ordered collection of atom records in which every bond is stored twice,
// once in the neighbour table of each of its atoms; the bond-code arithmetic every part of
// the chemistry shares; the adjacency matrix built on demand; and the per-thread switches
// of the molecule model (TGlobalMolParams).
//
// Atom numbers are 1-based (1..AtomsCount) wherever a parameter is called N, N1, NAtom,
// AtomNum and the like; only AtomPtr, GetNumberStr and SetNumberStr take 0-based indexes.
// Out of range, a getter answers 0, an empty text, False or nil and a setter does nothing.
// Neighbour slots and mark numbers are 1..12 in every operation; in the record's arrays
// slot s is NB[s - 1] and mark k is Reserved[k - 1].
//
// Where the members are defined:
//   moleculs.cpp   the record, bond codes, construction, copying, accessors, valence,
//                  the connection matrix, the derived-data lifecycle and the parameters;
//                  also the virtual CheckName, RenumAddData, RecalcAdditionalAtomNumbers,
//                  IsBioSequenceAtom and HasAddData (a virtual needs its body with the class);
//   molqueries.cpp the atom and neighbour queries (marked "queries" below);
//   moledit.cpp    adding atoms, bonds, stereo edits, renumbering and extraction (marked
//                  "editing" below).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/coll.h"
#include "core/dynarrays.h"
#include "core/workbudget.h"
#include "core/zyxsys.h"
#include "molecule/residueids.h"
#include "molecule/rings.h"

class TAtomSubMolContainer;
class TAtomSubMolecule;
class TMolDataMonomers;
class TMolDataBondDrawStyles;
class TMolDataDrawStyles;
class TMolDataSpecialBond;
class TMolDataSpecialBonds;
class TMolDataDistrCharges;
class TMolDataAtomsExtAttrs;
class TMolDataAtomExtAttrs;
class TAtomExtAttributes;
class TExpandedLabels;
class TBaseStream;
class TMolSearchOptions;
class TMolecule;
class TStringColl;
class TBruttoCollection;

// ---- Global molecule parameters ----

class TGlobalMolParams : public TBaseObject {
  TBX_CLASS_NAME(TGlobalMolParams)
public:
  // Create: the defaults below.
  TGlobalMolParams() = default;
  // The defaults, then P's values (none for nil).
  static std::unique_ptr<TGlobalMolParams> CreateCopy(const TGlobalMolParams* P);
  // Every field of P; nothing for nil.
  void CopyFrom(const TGlobalMolParams* P);

  bool UseStereo = true;
  bool UseEZStereo = false;
  bool UseRSStereo = true;
  bool DirectedStereoWedges = true;
  bool UseHinderedRotationStereo = false;
  bool SSSearchOnlyMarkush = false;
  bool StrSearchOnlyMarkush = false;
  bool UseInvertStereo = false;
  bool UseBruttoChecking = true;
  // Removing or extracting atoms adds the lost bonds to the kept atoms' hydrogens.
  bool CorrectHWhenExtract = false;
  bool SearchOption_25_11_97 = true;
  bool FixSearchBug30563 = false;
  bool SSSearchSeveralFragments = false;
  bool SSSCompsCanIntersect = true;
  bool SSSFindAtLeastOne = false;
  bool SSSearchFixedBondsInAromatic = true;
  bool SSSearchNotChargedOnCharged = false;
  // The atom charge that marks a radical; 254 switches radical marking off on removal.
  int32_t RadicalCharge = 255;
  uint32_t MaxTimeInSecToFindAllRings = 30;
  bool TreatAzulenSystemAsAromatic = true;
  bool DoDetectAromaOnConjugatedAtoms = false;
  bool DoUpdateRingsAfterConjugatedAromaDetection = false;
  bool NEW_MOL_SS_SEARCH = true;
  bool DetectSystemsWithFused = false;
  bool UseSepHWhenSearch = true;
  bool UseSepHWhenSSSearch = false;
  bool ConsiderThinStereoEndOnly = false;
};

// The calling thread's parameters ("moleculs.GlobalMolParams"), created with the defaults
// on the thread's first call; the same object on every later call of that thread. Before
// start-up and after shut-down a per-thread fallback object answers (never a freed one).
TGlobalMolParams& GlobalMolParams();
// The string collection stored for the calling thread under "moleculs.AromaAtomList";
// nil when none.
TStringColl* AromaAtomList();

// Radical charge marker of a removed neighbour that leaves the atom unmarked.
inline constexpr int32_t NoRadicalMarking = 254;

// ---- Bond codes ----
//
// 0 no bond; negative a query bond; otherwise order digit = code mod 10, stereo digit =
// code div 10. Order digits: 1, 2, 3 single, double, triple in a ring; 5, 6, 7 the same in a
// chain; 4 aromatic; 8 special in a ring, 9 special in a chain; 0 order not given. Stereo
// digit 19 makes a quadruple bond.

enum : int32_t {
  bcNone = 0,
  bcRingSingle = 1,
  bcRingDouble = 2,
  bcRingTriple = 3,
  bcAromatic = 4,
  bcSingle = 5,
  bcDouble = 6,
  bcTriple = 7,
  bcRingSpecial = 8,
  bcSpecial = 9,
  bsQuadruple = 19, // stereo digit
};
// The stereo digit of a bond of either geometry: a double bond drawn crossed, a single bond
// drawn wavy.
inline constexpr int32_t EitherStereoDigit = 7;

// The stereo digits of the coordination kinds of special bonds (order digits 8 and 9): a dative
// bond as its acceptor and as its donor hold it (each the other's reverse), a coordination bond,
// a hydrogen bond and two more kinds that read alike from either end. Files store the digits.
enum class TCoordinationKind : int32_t {
  DativeAtAcceptor = 12,
  DativeAtDonor = 13,
  Coordination = 14,
  HydrogenBond = 15,
  SymmetricA = 16,
  SymmetricB = 17,
};
constexpr int32_t StereoDigitOf(TCoordinationKind K) { return static_cast<int32_t>(K); }
// The stereo digit is one of the coordination kinds (they run without a gap).
constexpr bool IsCoordinationDigit(int32_t StereoDigit) {
  return StereoDigit >= StereoDigitOf(TCoordinationKind::DativeAtAcceptor) &&
         StereoDigit <= StereoDigitOf(TCoordinationKind::SymmetricB);
}

// Code mod 10; 5 for a query code. Inline: asked for every bond read.
constexpr int32_t BondOrderCode(int32_t Code) { return Code < 0 ? bcSingle : Code % 10; }
// The code of a bond of the stereo digit and the order digit given.
constexpr int32_t MakeBondCode(int32_t StereoDigit, int32_t OrderDigit) {
  return StereoDigit * 10 + OrderDigit;
}
// An aromatic bond, whatever its stereo digit; never a query code or no bond.
constexpr bool IsAromaticBond(int32_t Code) { return Code > 0 && Code % 10 == bcAromatic; }
// A bond of either geometry (stereo digit 7); never a query code.
constexpr bool IsEitherStereo(int32_t Code) { return Code > 0 && Code / 10 == EitherStereoDigit; }
// Code div 10; 0 for codes of 0 or below.
constexpr int32_t BondStereoKind(int32_t Code) { return Code <= 0 ? 0 : Code / 10; }
// 1, 2, 3 by order; 4 for a quadruple bond; 0 for aromatic, special and unknown orders; a
// query code counts as chain single.
int32_t BondMultiplicity(int32_t Code);
// What the bond adds to its atom's valence: 4 quadruple, 2 for 2 and 6, 3 for 3 and 7, 0 for
// 8 and 9, else 1.
int32_t BondValenceContribution(int32_t Code);
// 0 for order digits 0, 8 and 9; 2 for 2 and 6; 3 for 3 and 7; else 1.
int32_t BondOrderValence(int32_t Code);
bool IsQuadroBond(int32_t Code);
bool IsQueryBondCode(int32_t Code);
// Stereo digit 1..8 or 10..11.
bool IsStereoBondCode(int32_t Code);
bool ConnHasStereoMark(int32_t Code);
bool IsUpStereoBond(int32_t Code);
bool IsDownStereoBond(int32_t Code);
// The chain digit of an order digit: 1 and 4 give 5, 2 gives 6, 3 gives 7, 8 gives 9.
int32_t ChainBondOrder(int32_t Order);
// The code as seen from the other atom.
int32_t ReverseBondCode(int32_t Code);
// The mirror image's code.
int32_t InvertStereoBondCode(int32_t Code);
// The bonds' places a radical of the type takes: 1 a doublet's, 2 a singlet's or triplet's.
int32_t RadicalValenceShift(int32_t RadicalType);

// ---- Atom record ----

inline constexpr int32_t MaxNeighbours = 12;
inline constexpr int32_t MaxAtomMarks = 12;

// The atom limit of structure checks and the size of the old fixed arrays (entries 0..255,
// indexed by atom number).
inline constexpr int32_t MaxStructureAtoms() { return 255; }
using IntVector = std::array<int32_t, 256>;
using BoolVector = std::array<bool, 256>;
// At most 256 entries of an old fixed array as a dynamic array, and back.
TDynInt32Array IntVectorToDyn(const IntVector& V, int32_t Count);
TDynBooleanArray BoolVectorToDyn(const BoolVector& V, int32_t Count);
void DynToIntVector(const TDynInt32Array& A, IntVector& V);

struct TNeighbour {
  int32_t N = 0;    // neighbour's atom number; 0 = empty entry
  int32_t Conn = 0; // bond code as seen from the holding atom
  bool Aroma = false;
  friend bool operator==(const TNeighbour&, const TNeighbour&) = default;
};
using TNeighbours = std::array<TNeighbour, MaxNeighbours>;
using TAtomMarks = std::array<int32_t, MaxAtomMarks>;

// The entry names a neighbour (N above 0); a free or removed entry does not.
inline bool IsUsedNeighbour(const TNeighbour& E) { return E.N > 0; }
// Moves the used entries (N above 0) to the front in their order, clears the rest; their
// count.
int32_t PackNeighbours(TNeighbours& NB);

// The names of hydrogen and carbon atoms as the model keeps them (upper case, blank-padded to
// two characters).
inline constexpr std::u16string_view HydrogenName = u"H ";
inline constexpr std::u16string_view CarbonName = u"C ";

// The plain fields of an atom; TAtom adds the owned sub-molecule container.
struct TAtomFields {
  int32_t Num = 0;    // 1-based position; 0 marks the atom for removal
  int32_t Charge = 0; // RadicalCharge marks a radical instead
  int32_t Coh = 0;    // component number
  int32_t X = 0, Y = 0;
  int32_t Syst = 0; // ring-system number
  uint8_t nH = 0;   // implicit hydrogens, 0..254
  std::u16string Name; // upper case, blank-padded to two characters ("C ", "CL")
  TNeighbours NB{};
  TAtomMarks Reserved{}; // the twelve marks
  int32_t Isotope = 0;   // mass number; 0 natural
  bool HasRealCoord = false;
  float Xr = 0, Yr = 0, Zr = 0;
  int32_t Valence = 0; // user valence + 1; 0 none
  std::u16string LongName;
  std::u16string AtomLabel;
  int32_t DrawStyleID = 0;
  int32_t RadicalType = 0;
  int32_t RadicalDrawStyleID = 0;
  bool AlwaysVisible = false;
  bool AlwaysInvisible = false;
  std::u16string MonomerIndex;
  std::u16string DelocIndex;
  bool HasNoCoord = false;
};

// A copy of a record never shares or copies the container (CopyAtomRecord copies it); a
// record frees its own container.
struct TAtom : TAtomFields {
  TAtom();
  TAtom(const TAtom& A);
  TAtom& operator=(const TAtom& A);
  TAtom(TAtom&&) noexcept;
  TAtom& operator=(TAtom&&) noexcept;
  ~TAtom();

  std::unique_ptr<TAtomSubMolContainer> SubMolCont;
};
using PAtom = TAtom*;

// The name upper-cased (a..z only) and padded with blanks to two characters.
std::u16string PadAtomName(std::u16string_view Name);
// A zeroed record with Num and the padded upper-case name.
std::unique_ptr<TAtom> NewAtomRecord(int32_t Num, std::u16string_view Name);
// Fills a caller's record: zeroed (its container freed), the padded name, nH.
void CreateAtom(TAtom& Atom, std::u16string_view AtomName, uint8_t nH);
// A deep copy; the sub-molecule container, when it holds a molecule, is copied too.
std::unique_ptr<TAtom> CopyAtomRecord(const TAtom* Atom);
inline std::unique_ptr<TAtom> CopyAtom(const TAtom* Atom) { return CopyAtomRecord(Atom); }
// Frees the container, then the record (nil allowed).
void DisposeAtom(TAtom* Atom);
// Frees the atom's container and takes Container (nil allowed).
void SetAtomSubMolCont(TAtom* Atom, TAtomSubMolContainer* Container);
// Moves the used entries to the front, the container's attachment entries with them.
int32_t PackAtomNeighbours(TAtom& Atom);

// Valence from bond orders, hydrogens, charge and radical (see GetValence).
int32_t AtomValence(const TAtom& Atom);

// The charge is the calling thread's radical marker (GlobalMolParams().RadicalCharge). A
// marker of 0 marks nothing: with it every uncharged atom would read as a radical.
bool IsRadicalMarkerCharge(int32_t Charge);
// The atom carries the radical marker as its charge; false for nil.
bool IsRadicalMarked(const TAtom* Atom);

bool IsWildcardLabel(std::u16string_view Text);
// The high 16 bits of mark 2; 0 for nil.
int32_t AtomMark2HighWord(const TAtom* Atom);
// Every atom has real coordinates; True for an empty molecule, False for nil.
bool AllAtomsHaveRealCoord(const TMolecule* M);
// Blank name with LongName "*" or "$".
bool IsWildcardAtom(const TAtom* Atom);
// No sub-molecule; an R-group name with an R-group or empty LongName.
bool IsRGroupAtom(const TAtom* Atom);
// IsRGroupAtom, or the same test for X labels.
bool IsRXAtom(const TAtom* Atom);
// The atom has a container holding a molecule.
bool AtomHasSubMol(const TAtom* Atom);
TAtomSubMolecule* AtomSubMol(const TAtom* Atom);

// ---- Queries on records and tables (queries) ----

// The table queries below run for every bond and atom of every record: inline.
inline int32_t AtomNeighbourCount(const TAtom* Atom) {
  if (!Atom) return 0;
  int32_t n = 0;
  for (const TNeighbour& e : Atom->NB) n += IsUsedNeighbour(e) ? 1 : 0;
  return n;
}
// Slot 1..12 of the first entry for Num (Num 0: the first empty entry); -1 when none.
inline int32_t NeighbourSlotOf(const TNeighbours& Entries, int32_t Num) {
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (Entries[i].N == Num) return i + 1;
  return -1;
}
// Slot 1..12 of the record's entry for Num; 0 when none or for nil.
inline int32_t GetNeighNum(const TAtom* Atom, int32_t Num) {
  if (!Atom || Num <= 0) return 0;
  const int32_t slot = NeighbourSlotOf(Atom->NB, Num);
  return slot > 0 ? slot : 0;
}
// Slot of the n-th used entry; 0 when there are fewer.
int32_t NthUsedNeighbourSlot(const TNeighbours& Entries, int32_t n);
// First slot whose neighbour is 0; 0 when all twelve are used.
int32_t GetFreeNeigh(const TAtom* Atom);
// Neighbour of the first used entry; 0 for nil or none.
int32_t FirstNeighbourOf(const TAtom* Atom);
// Entries with a code; with WithH False and M given only those whose atom is not "H ".
int32_t BondedEntryCount(const TAtom* Atom, bool WithH, TMolecule* M);
// Code of A1's entry for A2's number; 0 when none.
int32_t AtomsBondCode(const TAtom* A1, const TAtom* A2);
// "CL" gives "Cl", "C " gives "C".
std::u16string ConvertMolAtomNameToNiceLooking(std::u16string_view AtomName);
// The Num of each atom record of a collection (0 for nil items); empty for nil.
TDynInt32Array AtomNumbersOf(TColl* Coll);
// AtomsCount + 1 zeros (1 zero for nil).
void AtomIntArrayInit(const TMolecule* M, TDynInt32Array& A);

// ---- Molecule-wide types ----

enum class MoleculeType : uint8_t { NON, ISTRA, GRAF };

// The mass types: formula weight (average atomic masses), the exact mass of the most
// abundant isotopes, and that mass rounded.
enum TMoleculeMassType : uint8_t { mt_FW = 0, mt_Monoisotopic = 1, mt_Nominal = 2 };

struct MoleculeInfo {
  int32_t Cohs = 0; // components
  int32_t Ribs = 0;
  int32_t Systs = 0; // ring systems
  int32_t Acs = 0;
  int32_t Bridges = 0;
  MoleculeType Kind = MoleculeType::NON;
};

// What ExactEqual compares besides names, hydrogens, charges and bonds.
enum TMoleculeExactEqualFlag : uint32_t {
  mef_CheckStereo = 1u << 0,          // whole bond codes (with the stereo digit)
  mef_CheckCoords = 1u << 1,          // integer and real coordinates
  mef_CheckLabels = 1u << 2,          // atom labels
  mef_DontCheckNeighs = 1u << 3,      // neither hydrogens nor neighbour tables
  mef_DontCheckNumsInConns = 1u << 4, // bonds paired by kind only, not by neighbour number
  mef_DontCheckCharge = 1u << 5,
};
using TMoleculeExactEqualFlags = uint32_t;

// Versions of the exact-search index.
enum TMolExactSearchIndexVersion : int32_t { mesiDefault = 0, mesiWithChargedO = 1 };

// The atom mark that holds the atom map after a comparison or a match.
inline constexpr int32_t AtomMapMark = 6;

// Kept atom whose neighbour is not extracted (editing).
enum class TCorrectMolHWhenExtract : uint8_t {
  cmhwe_Default,    // CorrectHWhenExtract of the thread's parameters
  cmhwe_No,         // drop the bond
  cmhwe_Yes,        // drop the bond, add its multiplicity to the hydrogens
  cmhwe_SetRadicals // drop the bond; every bond leaving the set goes to a new "R " atom
};

struct T3DRPoint {
  float X = 0, Y = 0, Z = 0;
};

// Adjacency of a molecule's atoms, indexed by atom number (rows 0..AtomsCount).
class TMolConnectionMatrix : public TBaseObject {
  TBX_CLASS_NAME(TMolConnectionMatrix)
public:
  explicit TMolConnectionMatrix(TMolecule* aMol);
  // False outside the matrix. In the header: a ring's ordering asks it of every pair of its
  // atoms.
  bool IsBonded(int32_t I, int32_t J) const {
    if (I < 0 || J < 0 || static_cast<size_t>(I) >= FMatrix.size()) return false;
    const TDynBooleanArray& row = FMatrix[I];
    return static_cast<size_t>(J) < row.size() && row[J];
  }

  TDynBooleanMatrix FMatrix;
};

// Lays out molecules made from labels; filled by the clean-up engine's wrapper.
class TAbstractMoleculeCleaner : public TBaseObject {
  TBX_CLASS_NAME(TAbstractMoleculeCleaner)
public:
  // True when it laid out the molecule.
  virtual bool CleanMolecule(TMolecule* AMolecule, bool AKeepStereoConf, TObject* Params) = 0;
};

// Callback of ForEachConnectedAtom: False stops the walk at once; Skip keeps the atom's
// neighbours out of the queue.
using TConnectedAtomProc = std::function<bool(int32_t Atom, bool& Skip)>;
// Breadth first from Start over the used entries (gaps skipped), in entry order.
void ForEachConnectedAtom(TMolecule* M, int32_t Start, const TConnectedAtomProc& Callback);
// A2 can be reached from A1 without the direct bond A1-A2 (breadth first): the bond lies in
// a ring. False for numbers out of range or equal.
bool HasPathAvoidingBond(TMolecule* M, int32_t A1, int32_t A2);
// (AtomsCount + 1) squared; [a][b] True when a lists b in a used entry with a non-zero code.
// Empty for nil.
void FillConnMatrix(TMolecule* M, TDynBooleanMatrix& Matrix);
// One row of that matrix: Count + 1 entries, [b] True when Atom lists b (1..Count) in a used
// entry with a non-zero code.
void FillConnMatrixRow(const TAtom& Atom, int32_t Count, TDynBooleanArray& Row);

// Valence rules for a new atom with its charge kept: sets nH (and the valence); success and
// the valence chosen. Filled by the valence module; until then nothing is computed (False,
// Valence 0, the atom unchanged).
using TCalcAtomParamsFixedChargeProc = bool (*)(TAtom* Atom, TMolecule* Mol, int32_t& Valence);
extern TCalcAtomParamsFixedChargeProc CalcAtomParamsFixedChargeHook;
bool CalcAtomParamsFixedCharge(TAtom* Atom, TMolecule* Mol, int32_t& Valence);

// Makes an atom sub-molecule of some class (nil: TAtomSubMolecule).
using TAtomSubMolClass = TAtomSubMolecule* (*)();

// ---- The molecule ----

class TMolecule : public TCollOf<TAtom> {
  TBX_COLL_CLASS(TMolecule)
public:
  // Create: empty; collection limit 20, delta 20.
  TMolecule();
  ~TMolecule() override;
  // Atoms atoms "C " numbered 1..Atoms; Kind ISTRA; Header six blanks and the count in four
  // columns.
  static std::unique_ptr<TMolecule> CreateSimple(int32_t Atoms);
  // A T holding a copy of M with add data; EFail for nil.
  template <class T = TMolecule>
  static std::unique_ptr<T> MakeCopy(const TMolecule* M) {
    auto m = std::make_unique<T>();
    if (!M) m->RaiseFail();
    m->CopyM(M, true);
    return m;
  }

  // ---- Virtual operations ----
  void FreeItem(void* Item) override;
  // Inserts, then drops the connection matrix.
  int32_t Insert(void* Item) override;
  // Rings are set.
  virtual bool Researched() const { return Rings != nullptr; }
  // Frees Rings (and Systems, which refer to them).
  virtual void FreeRings();
  virtual void SetSearchOptions(TMolSearchOptions* Value) { DoSetSearchOptions(Value, false); }
  // The atom's name equals Name (queries).
  virtual bool CheckName(int32_t N, std::u16string_view Name) const;
  // A TMolecule copy; subclasses answer their own class.
  virtual std::unique_ptr<TMolecule> MakeSelfCopy() const;
  // Replaces the add data by copies of M's; False (nothing done) for nil.
  virtual bool CopyAddData(const TMolecule* M);
  // Renumbers the atom numbers held in add data, then drops the comparison caches.
  virtual void RenumAddData(const TDynInt32Array& Old2New);
  virtual void RecalcAdditionalAtomNumbers(const TDynInt32Array& NewNumbs) {
    RenumAddData(NewNumbs);
  }
  // Some bio sequence lists the atom.
  virtual bool IsBioSequenceAtom(int32_t AtomNum);
  // Some add-data collection, label list or extended attribute is there.
  virtual bool HasAddData();
  virtual bool HasExtraAddData() const { return false; }

  // ---- Construction and copying ----
  // Replaces the whole content by a copy of M (nil: empties it; M itself: nothing). Search
  // options, option stack, connection matrix, cleaner, substructure cache and chiral flags
  // are not copied.
  void CopyM(const TMolecule* M, bool WithAddData);
  bool DoCopyAddData(const TMolecule* M);
  void ResetVMT() {}
  // Drops rings, atoms, Brutto, caches, add data, matrix and extended attributes; Header,
  // Index, Info and the search options stay.
  void FreeAll();

  // ---- Atoms as records ----
  // 0-based; nil outside. In the header: the readers and the perception ask it for every
  // atom and bond.
  TAtom* AtomPtr(int32_t Index) const {
    return ValidIndex(Index) ? FromItem(ItemList()[Index]) : nullptr;
  }
  // Atom n copied without its container; a zeroed record out of range.
  void GetAtom(TAtom& Atom, int32_t n) const;
  // Copies the record over atom Atom.Num (ignored out of range), keeping that atom's
  // container; drops the connection matrix.
  void PutAtom(const TAtom& Atom);
  void AtInsert(int32_t Index, TAtom* Atom);
  void AtDelete(int32_t Index);

  // ---- Per-atom accessors ----
  int32_t AtomsCount() const { return Count(); }
  // Entries whose neighbour number exceeds the holding atom's.
  int32_t BondsCount() const;
  std::u16string GetName(int32_t N) const;
  void SetName(int32_t N, std::u16string_view Name);
  int32_t GetCharge(int32_t N) const;
  void SetCharge(int32_t N, int32_t Charge);
  int32_t GetCoh(int32_t N) const;
  void SetCoh(int32_t N, int32_t NewCoh);
  int32_t GetNH(int32_t N) const;
  // 0..254 only.
  void SetNh(int32_t N, int32_t Nh);
  // A negative result becomes 0.
  void IncNH(int32_t N, int32_t aIncNH);
  int32_t GetX(int32_t N) const;
  int32_t GetY(int32_t N) const;
  int32_t AtomIsotope(int32_t N) const;
  void SetAtomIsotope(int32_t N, int32_t Value);
  // Xr/Yr with real coordinates, else the integer ones.
  double AtomXr(int32_t N) const;
  double AtomYr(int32_t N) const;
  // Zr with real coordinates, else 0.
  double AtomZr(int32_t N) const;
  void SetAtomXr(int32_t N, double Value);
  void SetAtomYr(int32_t N, double Value);
  void SetAtomZr(int32_t N, double Value);
  void SetAtomRealCoord(int32_t N, const T3DRPoint& Point);
  bool AtomHasRealCoord(int32_t AtomNum) const;
  int32_t AtomUserValence(int32_t N) const;
  void SetAtomUserValence(int32_t N, int32_t V);
  std::u16string GetLongName(int32_t N) const;
  // A different text also drops the expanded molecules.
  void SetLongName(int32_t N, std::u16string_view Text);
  std::u16string GetAtomLabel(int32_t N) const;
  void SetAtomLabel(int32_t N, std::u16string_view Text);
  int32_t AtomRadicalType(int32_t N) const;
  // Charges other than the radical marker, plus the distributed charges.
  int32_t GetTotalCharge() const;
  // Some atom has real coordinates.
  bool HasRealCoord() const;
  void SetHasRealCoord(bool Value);
  // Some atom has HasNoCoord, or two or more lie at the origin.
  bool HasNoCoord() const;
  // With more than two atoms whose real Z values span less than 0.001, clears every
  // atom's real coordinates.
  void CheckUpdateAtomsHasRealCoord();

  // ---- Add data, caches and properties ----
  // Created empty on first read.
  TMolDataMonomers* Monomers();
  TMolDataSpecialBonds* SpecialBonds();
  TMolDataDistrCharges* DistrCharges();
  TMolDataBondDrawStyles* BondDrawStyles();
  TMolDataDrawStyles* DrawStyles();
  TColl* Tautomers();
  // As they are (nil until created).
  TMolDataMonomers* MonomersOrNil() const { return FMonomers.get(); }
  TMolDataSpecialBonds* SpecialBondsOrNil() const { return FSpecialBonds.get(); }
  TMolDataDistrCharges* DistrChargesOrNil() const { return FDistrCharges.get(); }
  TMolDataBondDrawStyles* BondDrawStylesOrNil() const { return FBondDrawStyles.get(); }
  TMolDataDrawStyles* DrawStylesOrNil() const { return FDrawStyles.get(); }
  TColl* TautomersOrNil() const { return FTautomers.get(); }
  TMolDataAtomsExtAttrs* ExtAttrs() const { return FExtAttrs.get(); }
  void SetExtAttrs(std::unique_ptr<TMolDataAtomsExtAttrs> Value);
  const TDynInt32Array& Exp2Org() const { return FExp2Org; }
  // The expanded molecules (built by expansion; owned).
  TMolecule* ExpandedMolOrNil() const { return FExpandedMol.get(); }
  TMolecule* Expanded4EqualMolOrNil() const { return FExpanded4EqualMol.get(); }
  void FreeExpandedMols();
  void FreeNoMarkushMols();
  // The concrete molecules of the Markush bonds and oligomers (nomarkush.cpp), built on
  // first read; empty when there is nothing to expand.
  TColl* NoMarkushMols();
  // The same for the molecule as a query: query labels go onto the positions.
  TColl* NoMarkushForQuery();
  bool NoMarkushMolsGenerated() const { return FNoMarkushMols != nullptr; }
  // Frees the normal list only.
  void ClearNoMarkushMols();
  // A new owning list; empty when there is no Markush expansion.
  std::unique_ptr<TColl> CreateNoMarkushMols(bool ForQuery);
  // Each new unique molecule goes to Acceptor until it refuses one; the generator's error
  // code (0 also without special bonds or acceptor).
  int32_t CreateNoMarkushMolsExt(bool ForQuery, int32_t UniqueCheckTimeOut,
                                 bool RecognizeMassMarkushs, int32_t Flags, TColl* MolList,
                                 const std::function<bool(TMolecule*, TColl*)>& Acceptor);

  TMolSearchOptions* SearchOptions() const { return FSearchOptions; }
  // Makes Value current (owned by the molecule with aOwnOptions) and passes it on to the
  // expanded molecule, the tautomers and the no-Markush lists.
  void DoSetSearchOptions(TMolSearchOptions* Value, bool aOwnOptions);
  TBaseObject* CashForSSSearch() const { return FCashForSSSearch.get(); }
  // Frees the previous object.
  void SetCashForSSSearch(TBaseObject* Value) { FCashForSSSearch.reset(Value); }
  TAbstractMoleculeCleaner* MoleculeCleaner() const { return FMoleculeCleaner; }
  void SetMoleculeCleaner(TAbstractMoleculeCleaner* Value) { FMoleculeCleaner = Value; }

  // ---- Connection matrix ----
  // Built on first call; dropped by every change of atoms or bonds.
  TMolConnectionMatrix* GetConnMatrix();
  TMolConnectionMatrix* ConnMatrix() { return GetConnMatrix(); }
  bool HasConnMatrix() const { return FConnMatrix != nullptr; }
  void FreeConnMatrix();

  // ---- Queries (molqueries.cpp) ----
  int32_t GetNeighs(int32_t N, bool WithMarkush = false);
  int32_t GetRealNeighs(int32_t N) const;
  int32_t GetLinks(int32_t N) const;
  int32_t GetConnSum(int32_t N) const;
  int32_t GetValence(int32_t N) const;
  int32_t CheckConnections(int32_t N, int32_t Conn) const;
  int32_t NeighsFromRingUsingBounds(int32_t N) const;
  int32_t CalcNeighsCount(int32_t AtomNum, std::u16string_view NeighName) const;
  TDynInt32Array GetNeighsWithName(int32_t AtomNum, std::u16string_view NeighName) const;
  int32_t GetFirstNeigh(int32_t N) const;
  int32_t GetFirstNeighBond(int32_t N) const;
  // Entry NN (1..12); a zeroed entry out of range.
  void GetNeigh(int32_t N, int32_t NN, TNeighbour& Neigh) const;
  int32_t CheckNeigh(int32_t N, std::u16string_view CheckSym, int32_t Conn, TNeighbour& NB) const;
  bool SelfConnected(int32_t N) const;
  // Reserved (when given) receives N1's mark with the entry's slot number (0 without bond).
  int32_t GetBond(int32_t N1, int32_t N2, int32_t* Reserved = nullptr) const;
  int32_t ConnType(int32_t N1, int32_t N2) const;
  bool NeighAtoms(int32_t N1, int32_t N2) const;
  bool IsConnected(int32_t N1, int32_t N2) const;
  int32_t ConnectionType(int32_t N1, int32_t N2) const;
  bool AromaBond(int32_t N1, int32_t N2) const;
  bool IsSimpleHydrogen(int32_t N) const;
  int32_t GetRealNh(int32_t N) const;
  bool HasExplicitHydrogens(int32_t NAtom) const;
  // Some listed atom (every atom for an empty list) has explicit hydrogens.
  bool HasExplicitHydrogens(const TDynInt32Array& Atoms) const;
  TDynInt32Array GetExplicitHydrogens(int32_t NAtom) const;
  int32_t GetFirstProtonAtom(int32_t N) const;
  int32_t GetSkelAtom(int32_t N) const;
  bool AtomHasH(int32_t NAtom) const;
  std::u16string GetNiceLookingAtomName(int32_t N) const;
  bool HasLongNames() const;
  int32_t AtomWithCoh(int32_t C) const;
  bool IsMulticomponent();
  TRing* InWhatRing(int32_t NAtom) const;
  bool IsInOneRing(int32_t N1, int32_t N2) const;
  int32_t NextInRing(const TRing* R, int32_t N1, int32_t N2) const;
  int32_t GetBioAtomAttachIndex(int32_t BioAtom, int32_t NeibAtom) const;
  int32_t AtomResidueAcidID(int32_t N) const;
  TDynInt32Array GetAllBioAtomsAttachedToGroup(int32_t GroupNbAtom);

  // ---- Hydrogens, radicals and charge forms (molhydro.cpp) ----
  // Folds explicit hydrogen atoms into their neighbours' nH; True when one went.
  bool DeleteHydro(bool DeleteD, bool DeleteStereo, bool DeleteT, bool SkipMetalAtoms,
                   bool SkipCrossingBondAtoms);
  bool DeleteSingleHydr(bool WithDeterium) {
    return DeleteHydro(WithDeterium, false, false, false, false);
  }
  bool DeleteOnlySingleH() { return DeleteHydro(false, false, false, false, true); }
  bool EasyDeleteHydr() { return DeleteHydro(true, true, true, false, false); }
  // A monomer without the atom holds one of its neighbours.
  bool IsCrossingBondAtom(int32_t Atom) const;
  // Each "H " atom with nH above 0 gives one of them as an explicit "H " atom.
  bool MakeSingleHydr();
  void ReplaceHydrogenIsotopesWithDeuteriumAndTritium();
  // nH from the valences of the atom's row of the valence model (none for a metal); True when
  // the atom's valence fits them.
  bool CorrectAtomNh(int32_t N);
  TAtom* SearchRadicalChargedAtom() const;
  void ClearRadicalCharges();
  // A new "R " atom bonded to ToNum with code Conn.
  TAtom* AddRAtom(int32_t ToNum, int32_t Conn, bool ModifyNH);
  void AddRAtoms();
  // Removes every "R " and "X " atom.
  void ZeroRadicals();
  // The same, each bond to a removed atom given to its neighbour as hydrogens: the form in
  // which a label's molecule goes to a file, as AddExpandedLabel bonds the attachment back
  // in place of a hydrogen.
  void ZeroRadicalsToHydrogens();
  bool Hradical() const;
  bool AddChargedO();
  bool DeleteChargedO();
  bool HasNOGroup(bool Charged);
  bool AddChargedNO2();
  bool DeleteChargedNO2();
  bool IsPartOfChargedNO2(int32_t AtomN) const;
  // Adds aMol under aLabel to the label list, with an "R " atom on its atom 1 as the
  // attachment point, in place of one of its hydrogens; atom 1 keeps its charge unless it
  // is the radical marker. False (aMol freed) when the label is known; False for nil aMol.
  bool AddExpandedLabel(std::u16string_view aLabel, std::unique_ptr<TMolecule>& aMol);

  // ---- Feature tests (molfeatures.cpp) ----
  // The tests that go through a collection's accessor create it empty.
  bool HasMonomers() const;
  bool HasSpecialBonds() const;
  bool HasMarkushBonds() const;
  bool HasDelocalizedBonds();
  bool HasDistribCharge() const;
  bool HasDelocalization();
  bool HasUserIsotopes() const;
  bool HasRadCharge() const;
  bool HasUserValence() const;
  virtual bool HasQueryOptions();
  bool HasSpecialStereoBond8() const;
  bool HasSpecialCoordBond8() const;
  bool HasSpecialAromaBond8() const;
  bool HasQuadroBond() const;
  bool HasEmptyAtoms() const;
  void ClearUserIsotopes();
  void ShiftAddDataCoords(float DX, float DY, float DZ);
  void ScaleAddDataCoords(float ScaleX, float ScaleY, float ScaleZ, float DX, float DY, float DZ);

  // ---- Ring systems (rings.cpp) ----
  // Groups the rings (only aromatic ones with OnlyAroma) into ASystems; sets the atoms' Syst.
  void DetectSystems(bool OnlyAroma, TRingSystems* ASystems);
  void DetectOriginalSystems();
  void DetectRingsFrames();
  // A path joins N1 and N2 other than their direct bond.
  bool IsBondDetectedAsRing(int32_t N1, int32_t N2);

  // ---- Ring detection, components and paths (ringsdetector.cpp) ----
  // Replaces Rings by a set of small rings covering every ring atom and bond; always True.
  bool DetectRings();
  // The number of rings the detector aims for.
  int32_t CalcRingsCount() const;
  // Adds the smallest rings around clusters of bridged rings.
  virtual void DoEnhancedSearchMinRings();
  // Adds the rings made by merging found ones; False when the time or count limit stopped it.
  bool FindAllRings(int32_t MaxRingSize, bool OnlyOneCycle, bool MergeConnected);
  // A shortest path of at least MinLen atoms from N1 to N2 avoiding UsedAtoms; empty when none.
  TDynInt32Array GetPath(int32_t N1, int32_t N2, int32_t MinLen, const TDynBooleanArray* UsedAtoms,
                         int32_t MaxLen);
  // The same path, one atom number per code unit.
  std::u16string GetChain(int32_t N1, int32_t N2, int32_t MinLen, const BoolVector* UsedAtoms,
                          int32_t MaxLen);
  TDynInt32Array TrackAtom(int32_t NAtom, int32_t AMaxDistance);
  // Topological distances from NAtom (a negative maximum: no limit).
  void TrackAtomEx(int32_t NAtom, TDynInt32Array& Track, int32_t aMaxDistance,
                   bool aReduceStartHDist);
  void FillDistanceMatrix(TDynIntegerMatrix& DistMatrix, int32_t aMaxDistance,
                          bool aReduceStartHDist);
  // Per atom: it belongs to a bio sequence; empty without special bonds.
  TDynBooleanArray MakeIsBsqCache();
  // Info.Ribs: the bonds, each counted once.
  void DetectRibs();
  // Components into the atoms' Coh and Info.Cohs.
  void DetectCoherences(bool UseDelocalizedBonds);
  // Components into Cohs only (a local array for nil); their number.
  int32_t DetectCoherencesExt(bool UseDelocalizedBonds, bool UniteInPolymers,
                              TDynInt32Array* Cohs);
  // Cohs[i] = Coh of atom i; the largest.
  int32_t MarkCoherencesEx(TDynInt32Array& Cohs) const;
  int32_t MarkCoherences(IntVector& Cohs) const;
  // Some bond has a ring order (1, 2, 3 or 8).
  virtual bool RingAtom(const TAtom* Atom) const;
  bool IsRingAtom(int32_t N) const;

  // ---- Editing (moledit.cpp) ----
  // Appends a new atom and computes its hydrogens with the charge kept
  // (CalcAtomParamsFixedCharge).
  TAtom* AddAtom(std::u16string_view Name);
  void AddAtoms(std::u16string_view Name, int32_t aCount);
  // Appends a deep copy numbered AtomsCount + 1; no hydrogen computation.
  TAtom* AddAtom(const TAtom& Atom);
  void SetBond(int32_t N1, int32_t N2, int32_t Conn, bool DoCheckDupl);
  void SetBond(TAtom* A1, TAtom* A2, int32_t LSMA, int32_t RSMA, int32_t Conn, bool DoCheckDupl);
  void ConnectBioNeibs(TAtom* A1, TAtom* A2);
  bool SmartSetBond(int32_t N1, int32_t N2, int32_t Conn, bool DoCheck);
  void DeleteBond(int32_t N1, int32_t N2);
  void SetAromaBond(int32_t N1, int32_t N2) { DoSetAromaBond(N1, N2, true); }
  void DoSetAromaBond(int32_t N1, int32_t N2, bool Aroma);
  void SetBondConnection(int32_t NumAtom1, int32_t NumAtom2, int32_t NewConnection);
  void RemoveStereoOnBond(int32_t NumAtom1, int32_t NumAtom2);
  void ChangeStereoOnBond(int32_t NumAtom1, int32_t NumAtom2, int32_t NewConnection);
  void InvertStereoPairs();
  void SetBeautifulStereos();
  void ReattachBond(int32_t N1, int32_t NewN1, int32_t N2);
  void CopyCoord(TMolecule* M, bool UseMarker);
  void RemoveTrivialMarkushBonds();
  void DeleteAtom(int32_t N, bool DoSetRadical);
  void ReNum(bool DoSetRadical);
  // Flag bits of DeleteZeroAtomsEx.
  enum : int32_t { dzaResearch = 1, dzaKeepRings = 2, dzaCorrectNh = 4 };
  int32_t DeleteZeroAtoms(int32_t Flags);
  int32_t DeleteZeroAtomsEx(const TDynInt32Array& aNewAtomNums, int32_t Flags);
  bool RenumAtomsEx(const TDynInt32Array& Old2New);
  bool RenumAtoms(const IntVector& Old2New);
  void SortAtomBonds();
  void PackAtomNeights();
  int32_t MarkAtomsEx(std::u16string_view Name, TDynInt32Array& Mark, int32_t L);
  int32_t MarkAtoms(std::u16string_view Name, IntVector& Mark, int32_t L);
  // Fills this (empty) molecule with the atoms n of M with Use[n] = L; EFail when none.
  void DoExtractEx(TMolecule* M, const TDynInt32Array& Use, int32_t L, bool DoSetRadical,
                   TCorrectMolHWhenExtract DoCorrectH);
  static std::unique_ptr<TMolecule> ExtractEx(TMolecule* M, const TDynInt32Array& Use, int32_t L,
                                              bool DoSetRadical,
                                              TCorrectMolHWhenExtract DoCorrectH);
  static std::unique_ptr<TMolecule> Extract(TMolecule* M, const IntVector& Use, int32_t L,
                                            bool DoSetRadical, TCorrectMolHWhenExtract DoCorrectH);
  // A part without atoms comes back nil.
  void FactorizeEx(std::unique_ptr<TMolecule>& M1, std::unique_ptr<TMolecule>& M2,
                   const TDynBooleanArray& Use);
  void Factorize(std::unique_ptr<TMolecule>& M1, std::unique_ptr<TMolecule>& M2,
                 const BoolVector& Use);
  std::unique_ptr<TColl> ExtractCoherences();
  void DeletePartByFactEx(const TDynBooleanArray& Fact, std::u16string_view NewName,
                          bool DoSetRadical);
  void DeletePartByFact(const BoolVector& Fact, std::u16string_view NewName, bool DoSetRadical);
  bool DeletePart(TMolecule* Radical, std::u16string_view NewName, bool DoSetRadical);
  void AddPart(int32_t aMolANum, TMolecule* aPartMol, int32_t aPartMolANum, int32_t aConn);
  void CollapseToSubMol(const TDynInt32Array& Atoms, int32_t OwnerAtomN,
                        TAtomSubMolClass SubMolClass, TDynInt32Array* Old2New);
  // The new bio-sequence special bond (owned by SpecialBonds); nil for no acids.
  TMolDataSpecialBond* CreateBioSequence(const TDynAcidIDArray& AcidIDs, bool WithoutEndGroup);

  // ==== Marks, labels, stored and text forms, extended attributes ====
  // (molmarks.cpp, molstore.cpp, moltext.cpp, atomsubmol.cpp)

  // ---- Marks (molmarks.cpp); mark numbers 1..12 ----
  // Ignored unless NAtom is an atom and NMark 1..12.
  void SetAtomMark(int32_t NAtom, int32_t NMark, int32_t Mark);
  // 0 when either number is out of range.
  int32_t GetAtomMark(int32_t NAtom, int32_t NMark) const;
  // The caller guarantees valid numbers.
  void SetAtomMarkNoCheck(int32_t NAtom, int32_t NMark, int32_t Mark) {
    AtomPtr(NAtom - 1)->Reserved[NMark - 1] = Mark;
  }
  int32_t GetAtomMarkNoCheck(int32_t NAtom, int32_t NMark) const {
    return AtomPtr(NAtom - 1)->Reserved[NMark - 1];
  }
  void ClearAtomMark(int32_t NAtom);
  void ClearAllAtomMarks();
  void ClearAtomMarks(int32_t NMark) { FillAtomMark(NMark, 0); }
  void FillAtomMark(int32_t NMark, int32_t Value);
  void FillAtomMarkByAtomNum(int32_t NMark);
  // The lowest atom whose mark equals Mark (an out-of-range mark reads 0); 0 when none.
  int32_t SearchMarkedAtom(int32_t NMark, int32_t Mark) const;
  // Vect[atom number] := the mark (0 for a bad mark number).
  void StoreAtomMark(int32_t NMark, IntVector& Vect) const;
  // AtomsCount + 1 entries.
  void StoreAtomMarkEx(int32_t NMark, TDynInt32Array& Vect) const;
  void ReStoreAtomMark(int32_t NMark, const IntVector& Vect);
  void ReStoreAtomMarkEx(int32_t NMark, const TDynInt32Array& Vect);

  // ---- Labels (molmarks.cpp) ----
  // 0-based index; the setter ignores an empty text.
  std::u16string GetNumberStr(int32_t N) const { return GetAtomLabel(N + 1); }
  void SetNumberStr(int32_t N, std::u16string_view NumStr);
  void ClearAllAtomLabels();
  int32_t SearchAtomWithLabel(std::u16string_view S) const;
  // The atom's label, or its automatic label when it has none.
  std::u16string GetDrawLabel(int32_t AtomNum) const;
  int32_t SearchAtomWithDrawLabel(std::u16string_view S) const;
  // False when two or more atoms have the draw label S.
  bool UniqueAtomLabel(std::u16string_view S) const;
  // By draw label first, then as an atom number; 0 when neither.
  int32_t FindLabelledAtom(std::u16string_view aLabel) const;
  bool IsFullLabelled(bool CheckExplicitProtons) const;
  bool IsPartiallyLabelled() const;
  // The atom's number, or for a hydrogen its heavy atom's label or number and a letter
  // ("a" for the first hydrogen of that atom). Empty out of range.
  std::u16string GetAutoAtomLabel(int32_t AtomNum, bool UseLabelForProtons) const;
  void CopyAtomLabelsFrom(const TMolecule* M);

  // ---- Bio sequences and the label list (molmarks.cpp) ----
  TMolDataSpecialBond* GetBioSequence(int32_t AtomNum) const;
  // By 0-based rank among the bio sequences; nil when none.
  TMolDataSpecialBond* GetBioSequenceByIndex(int32_t Ind) const;
  // The rank of Bsq among the bio sequences; -1 when it is not one of them.
  int32_t GetBioSequenceIndex(const TMolDataSpecialBond* Bsq) const;
  void RemoveTrivialBioSequences();
  // The label-to-molecule list; nil until created.
  TExpandedLabels* ExpandedLabels() const;
  TExpandedLabels* GetExpandedLabelsCreate();
  void SetExpandedLabels(std::unique_ptr<TExpandedLabels> Value);
  bool AtomHasLabelMol(int32_t N) const;

  // ---- Search options stack (molmarks.cpp) ----
  // Pushes the current options (nil allowed) and makes Opt current.
  void PushSearchOptions(TMolSearchOptions* Opt);
  // The options now current (nil when the stack is empty).
  TMolSearchOptions* PopSearchOptions();
  // Makes a copy of the current options current. The copy belongs to the molecule and lives
  // until the molecule dies, also after it was popped.
  void PushSearchOptionsCopy();

  // ---- Extended attributes and equality (atomsubmol.cpp) ----
  TMolDataAtomExtAttrs* GetAtomExtAttrs(int32_t AtomNum) const;
  // Takes a copy of AtomExtAttrs (nil removes the atom's list).
  void ReplaceAtomExtAttrs(int32_t AtomNum, const TAtomExtAttributes* AtomExtAttrs);
  std::u16string GetAtomExtAttrValue(int32_t AtomNum, const std::u16string& Key) const;
  void SetAtomExtAttrValue(int32_t AtomNum, const std::u16string& Key, std::u16string_view Value);
  bool HasEnhStereo() const;
  void SetEnhStereo(int32_t AtomNum, std::u16string_view Value);
  void CopyExtAttrs(const TMolDataAtomsExtAttrs* Attrs, bool Merge);
  void PackExtAttrs();
  // Field by field; False whenever an atom has a sub-molecule.
  bool SimpleExactEqual(TMolecule* Mol);

  // ---- Stored form (molstore.cpp) ----
  void* GetItem(TBaseStream& S) override;
  // Packs the atom's neighbour table in place first.
  void PutItem(TBaseStream& S, void* Item) override;
  // The atoms (names cut to two characters), Index and Brutto (both cut to 255 bytes), and
  // with DoStoreAddData the add data when there is any. Packs every atom's neighbour table
  // in place, so the slot order changes.
  void Store(TBaseStream& S, bool DoStoreAddData);
  void StoreWithAddData(TBaseStream& S) { Store(S, true); }
  // The atom collection only.
  void EmptyStore(TBaseStream& S);
  // A new T read from the stream. Damage sets the stream's error status (raising when the
  // stream is set to) and leaves the molecule empty.
  template <class T = TMolecule>
  static std::unique_ptr<T> Load(TBaseStream& S) {
    auto m = std::make_unique<T>();
    m->LoadFromStream(S);
    return m;
  }
  // The atom collection only; every other field as a new molecule has it.
  template <class T = TMolecule>
  static std::unique_ptr<T> EmptyLoad(TBaseStream& S) {
    auto m = std::make_unique<T>();
    m->EmptyLoadFromStream(S);
    return m;
  }
  void LoadFromStream(TBaseStream& S);
  void EmptyLoadFromStream(TBaseStream& S);
  virtual void StoreAddData(TBaseStream& S);
  // Whether an add-data block was read; without one the stream stays where it was.
  bool LoadAddData(TBaseStream& S);
  // The stream continues with the add-data signature; otherwise its position (and status,
  // after a failed read) are restored.
  static bool HasAddDataSignature(TBaseStream& S);
  virtual bool ShouldStore128Bonds() const { return false; }
  virtual bool ShouldStoreMoreThan6Neighbours() const { return true; }
  virtual void StoreExtraAddData(TBaseStream& S) { (void)S; }
  virtual void LoadExtraAddData(TBaseStream& S) { (void)S; }
  bool Has128Bond() const;
  bool NeedsAddDataStore();
  // The atom's flag byte A and word W of its add-data chunk.
  void GetAtomAddDataFlags(const TAtom* Atom, bool Compact, uint8_t& A, uint16_t& W) const;

  // ---- Text form (moltext.cpp) ----
  std::u16string AsString() const;
  // A new molecule from its text form; unreadable parts are skipped.
  static std::unique_ptr<TMolecule> CreateFromString(std::u16string_view asStr);
  // The atom line of atom N; empty out of range.
  std::u16string GetAtomString(int32_t N) const;

  // ==== Expanded molecules and fragments (molexpand.cpp) ====
  // The molecule with labels, sub-molecules and bio sequences expanded and empty atoms
  // removed, built on first read and kept; nil (not kept) when nothing needed expanding.
  // A label atom with more than one neighbour is not expanded. A bracket whose bottom label
  // is a whole repeat count (the record of a multiple group) becomes that many copies of its
  // atoms, each bonded as the first, or head to tail when two bonds cross it.
  // Made the first time with Budget (its labels and copies paid from it), kept after; handed to
  // a caller with another budget, it charges that budget, in the Copies stage, what it cost.
  TMolecule* ExpandedMol(TWorkBudget& Budget);
  // The same without expanding bio sequences (its labels paid from Budget when it is made).
  TMolecule* Expanded4EqualMol(TWorkBudget& Budget);
  TMolecule* Expanded4SSSMol(TWorkBudget& Budget) { return Expanded4EqualMol(Budget); }
  bool ExpandedMolCreated() const { return FExpandedMol != nullptr; }
  void FreeExpanded() { FreeExpandedMols(); }
  // A new expanded molecule (the caller owns it) whose Exp2Org maps its atoms to this
  // molecule's; nil when nothing needed doing. Budget pays for the labels read
  // (GetAtomLabelMol) and, in the Copies stage, for the atoms drawn out. The result holds every
  // label read for it, so that what reads them again finds them read.
  std::unique_ptr<TMolecule> CreateExpandedMol(bool DoExpandLabels, bool DoDeleteEmpty,
                                               bool DoExpandBioSeq, TWorkBudget& Budget);
  // The molecule the label of atom N expands to (owned by the label list); nil for a bad
  // number, no label or a Markush mass sub-name. A label read now is paid from Budget; one read
  // before, as the label list hands it (TExpandedLabels::GetMol).
  TMolecule* GetAtomLabelMol(int32_t N, TWorkBudget& Budget);
  // Atom N's label is drawn to the right of the one atom it is bonded to, and so read as
  // written only (TExpandedLabels::GetRightDrawnMol).
  bool AtomLabelDrawnRight(int32_t N) const;
  // Appends a copy of Mol's atoms whose Num is not 0 with its add data; Old2New (when given)
  // receives Mol's atoms' new numbers (0 for those left out). False for nil or empty Mol.
  virtual bool AddFragment(TMolecule* Mol, TDynInt32Array* Old2New);
  // AddFragment, where every Mol atom a with MergeMap[a] != 0 stands for the existing atom
  // MergeMap[a]; a double or triple bond whose hydrogen correction fails is lowered by one.
  // False unless MergeMap has Mol's AtomsCount + 1 entries.
  virtual bool MergeFragment(TMolecule* Mol, const TDynInt32Array& MergeMap);
  // Appends atom N's sub-molecule and moves N's bonds to their attachment atoms; False when
  // N has none. MergedAtoms (when given) receives the sub-molecule's atoms' new numbers.
  bool MergeSubMol(int32_t N, bool DoRenum, TDynInt32Array* MergedAtoms, bool KeepAtom,
                   bool DontMakeRingBonds);
  // Removes atoms without a name that join two atoms (bridging them), and with WithTerminal
  // also the others; whether one was removed.
  bool RemoveEmptyAtoms(bool WithTerminal);
  bool HasExpandableLabels();
  bool HasPlainLabelAtoms();
  // Lays out a molecule made from a label through the molecule's cleaner and scales it to
  // this molecule's bond length; nothing unless every atom of M lies at the origin.
  void CleanAndScaleExpandedMol(TMolecule* M);

  // ==== Perception (molresearch.cpp) ====
  // Research counts bonds, finds components, rings, aromatic rings and ring systems; it
  // does not touch hydrogens or bond codes. Only ring-coded Kekule bonds (orders 1 and 2)
  // make a ring aromatic: bonds of order 4 read from a file are kekulized first, then
  // MakeRingBonds, then Research. Always True.
  virtual bool Research();
  void ClearResearch();
  // ClearAroma, then ring by ring in repeated passes until nothing changes, the conjugated
  // atom detector when switched on, and last every ring whose atoms are all aromatic.
  void SetAromaRings();
  virtual bool AromaRing(TRing* R) { return NoVirtualAromaRing(R); }
  // The five/seven-ring rule (when switched on), else the 4n+2 test of R's atoms.
  bool NoVirtualAromaRing(TRing* R);
  // The pi contribution of each listed atom, indexed by atom number (AtomsCount + 1
  // entries); double bonds count only inside the list unless the atom is already aromatic.
  // A bond CutA-CutB (when both are given) counts as absent.
  void RingAtomPiContributions(const TDynInt32Array& Atoms, TDynInt32Array& PiBonds,
                               int32_t CutA = 0, int32_t CutB = 0);
  void DefinePiEx(TRing* R, TDynInt32Array& PiBonds);
  // The 4n+2 test of a cycle given by its atoms (AromaAtomList taken into account).
  bool IsAromaticByHueckel(const TDynInt32Array& Atoms, int32_t CutA = 0, int32_t CutB = 0);
  // Flags every bond between two atoms of R aromatic and sets R's Aroma.
  void SetAromaRing(TRing* R);
  void ClearAroma();
  bool IsAromaRingByAtoms(TRing* R);
  bool IsAromaRingByBonds(TRing* R) const;
  bool HasAromaMarks() const;
  // Rewrites bond codes into their ring and chain forms; always True.
  bool MakeRingBonds(bool Bond4ToSingle, bool RingBond2Chain);
  // Every atom's hydrogens from the valence rules with its charge kept; always True.
  bool CorrectAllNh();
  // Atoms not named "H ".
  int32_t NoHCount() const;
  // Chain atoms grouped into systems 1..n (ring atoms 0); n. Marks gets AtomsCount + 1
  // entries.
  int32_t DetectAcyclycSystemsEx(TDynInt32Array& Marks);
  int32_t DetectAcyclycSystems(IntVector& Marks);
  bool HasBioSequences() const;
  int32_t CountBioSequences() const;

  // Atom predicates on records (subclasses override them) and their number forms (False
  // outside 1..AtomsCount).
  virtual bool VinilAtom(const TAtom* Atom) const;
  virtual bool AromaAtom(const TAtom* Atom) const;
  virtual bool AllRingAtom(const TAtom* Atom) const;
  virtual bool ChainAtom(const TAtom* Atom) const;
  virtual bool FusedAtom(const TAtom* Atom) const;
  virtual bool AromaFused(const TAtom* Atom) const;
  virtual bool AllAromaAtom(const TAtom* Atom) const;
  virtual bool Csp3Atom(const TAtom* Atom) const;
  virtual bool SubstAtom(const TAtom* Atom) const;
  virtual bool OnlyC(const TAtom* Atom) const;
  // Atom N is "H " with at most one non-hydrogen neighbour over a bond of order other than
  // 8 and 9.
  virtual bool IsTermAtom(int32_t N) const;
  bool IsVinilAtom(int32_t N) const { return AtomOf(N) && VinilAtom(AtomOf(N)); }
  bool IsAromaAtom(int32_t N) const { return AtomOf(N) && AromaAtom(AtomOf(N)); }
  bool IsChainAtom(int32_t N) const { return AtomOf(N) && ChainAtom(AtomOf(N)); }
  bool IsFusedAtom(int32_t N) const { return AtomOf(N) && FusedAtom(AtomOf(N)); }
  bool IsAllAromaAtom(int32_t N) const { return AtomOf(N) && AllAromaAtom(AtomOf(N)); }
  bool IsCsp3Atom(int32_t N) const { return AtomOf(N) && Csp3Atom(AtomOf(N)); }

  // ==== Formula texts and masses (molbrutto.cpp) ====
  // Every count written ("C1H4O1"); keys are the trimmed stored names ("CL"), isotopes as
  // "(13C)". R and X atoms only WithRX. The caller owns the collection.
  std::unique_ptr<TBruttoCollection> CalcBruttoColl(bool WithRX);
  // FragmentAtoms: a collection of this molecule's atom records (not owned); nil: all atoms.
  std::unique_ptr<TBruttoCollection> CalcBruttoCollForFragment(bool WithRX, TColl* FragmentAtoms);
  // The text alone; Brutto is not touched.
  std::u16string CalcBruttoPrimForFragment(bool WithRX, TColl* FragmentAtoms);
  // The text of all atoms, also stored in Brutto.
  std::u16string CalcBruttoPrim(bool WithRX);
  // Through the expanded molecule when there is one; stored in Brutto.
  std::u16string CalcBrutto(bool WithRX);
  // The plain formula of the expanded molecule (or this one) without reading or writing
  // Brutto: the pre-check of the equality test.
  std::u16string PlainBruttoForCompare();
  // Atoms not named "H " (of component Coh when Coh >= 1), isotopes kept.
  std::u16string CalcNoHBrutto(int32_t Coh);
  // Atoms that are not simple hydrogens.
  int32_t GetRealCount() const;
  virtual std::u16string CalcAdvanceBrutto();
  virtual std::u16string CalcAdvanceBruttoOld(bool aUseStereo, bool aUseInvertStereo);
  // The atom count (3 digits at least), then the sorted census of atom environments
  // ("0066C1a2" for benzene); stored in Brutto.
  std::u16string CalcAdvanceBruttoOldPrim(bool aUseStereo, bool aUseInvertStereo);
  std::u16string CalcAdvanceBruttoDefault();
  // The atoms i with V[i] = L (all for nil / empty V), named by known elements; the prefix
  // is still the molecule's whole atom count.
  std::u16string CalcAdvanceBruttoPart(const IntVector* V, int32_t L);
  std::u16string CalcAdvanceBruttoPartEx(const TDynInt32Array& V, int32_t L);
  void SetBrutto(std::u16string_view aBrutto) { Brutto = aBrutto; }
  const std::u16string& GetBrutto() const { return Brutto; }
  // Weighed through MolMassHooks (molbrutto.h); 0 without them.
  double CalcMass(TMoleculeMassType MassType, bool WithMonomers);
  // The atoms i with V[i] = L (all for nil V).
  double CalcMassPart(const TDynInt32Array* V, int32_t L, bool WithMonomers,
                      TMoleculeMassType MassType);
  // "32.0419", monomer brackets "[...]" with their labels, "+?" for parts that cannot be
  // weighed; with WithSeveralForCoherences the components' texts follow in parentheses.
  std::u16string CalcMassStr(TMoleculeMassType MassType, bool WithTags,
                             bool WithSeveralForCoherences);
  std::u16string CalcMassStrPart(TMoleculeMassType MassType, bool WithTags, double Addition,
                                 bool DoRound, TMolDataMonomers* Mono, int32_t L,
                                 const TDynInt32Array* V);
  std::u16string CalcMainMassStrPart(TMoleculeMassType MassType, bool WithTags, bool& HasUnknown,
                                     double& R, TMolDataMonomers* Mono, int32_t L,
                                     const TDynInt32Array* V);
  // Precision < 0: the mass type's decimals.
  static std::u16string FormatMassStrPart(TMoleculeMassType MassType, bool DoRound,
                                          int32_t Precision, std::u16string_view MainMassPart,
                                          bool HasUnknown, double R, double Addition);
  // Options: TGetBsqGroupOptions bits (molbrutto.h).
  TDynInt32Array GetBsqGroup(int32_t FirstAtom, TMolDataSpecialBond* Bsq, uint32_t Options);

  // ==== Equality and isomorphism (molequal.cpp) ====
  // Atom i against atom i. Prepares both molecules for comparison.
  virtual bool ExactEqual(TMolecule* M, TMoleculeExactEqualFlags Flags);
  bool ExactEqual(TMolecule* M, bool CheckStereo) {
    return ExactEqual(M, CheckStereo ? TMoleculeExactEqualFlags(mef_CheckStereo) : 0u);
  }
  // Both nil: True; one nil: False.
  static bool ExactEqualMols(TMolecule* Mol1, TMolecule* Mol2, TMoleculeExactEqualFlags Flags);
  static bool AtomsExactEqual(const TAtom* A1, const TAtom* A2, TMoleculeExactEqualFlags Flags);
  // Stereo agreement under the identity map; marks 6 and options restored on every path. Its
  // work is paid from a budget off any file (TOffFileBudget); past it, False.
  bool StereoExactEqual(TMolecule* M);
  static std::unique_ptr<TMolSearchOptions> CreateSearchOptionsForExactEquals();
  // Isomorphism through the molecules for equality; the map is left in mark 6 of both. Paid
  // as the next from a budget off any file (TOffFileBudget).
  bool Equal(TMolecule* M, bool MisQueryMol);
  // The same with its work paid from Budget in the stage in hand: the comparison's setting
  // up, each pair of atoms it tries and each stereo check it makes for a pair cost
  // WorkSteps::PerMatchedPairAtom for every atom of the two molecules (a stereo check four
  // times that: its maps and the bond lengths it reads), each potential stereo centre it
  // tells apart the copies it makes and the search it runs. False, the molecules told
  // nothing of, once Budget has ended (Budget.Spent() says so).
  bool Equal(TMolecule* M, bool MisQueryMol, TWorkBudget& Budget);
  // Equal of the molecules as they are (no labels drawn out), paid from Budget as Equal's.
  bool EqualPrim(TMolecule* M, bool MisQueryMol, TWorkBudget& Budget);
  // Extends the map by N1 (this) -> N2 (M); Use1/Use2 have AtomsCount + 1 entries. Paid as
  // Equal's from Budget.
  bool MEqualEx(TMolecule* M, TDynBooleanArray& Use1, TDynBooleanArray& Use2, int32_t N1,
                int32_t N2, bool MisQueryMol, TWorkBudget& Budget);
  // MEqualEx over bool vectors, paid from a budget off any file (TOffFileBudget).
  bool MEqual(TMolecule* M, BoolVector& Use1, BoolVector& Use2, int32_t N1, int32_t N2,
              bool MisQueryMol);
  virtual bool AtomsMEqual(TAtom* At1, TAtom* At2, TMolecule* M);
  // Keeps the entries of the copy whose atom is unused (and not "H " unless
  // UseSepHWhenSearch), single-kind bonds first, then codes 2 and 6; their count.
  int32_t CrunchNBForEqEx(TAtom& Atom, const TDynBooleanArray& Use) const;
  int32_t CrunchNBForEq(TAtom& Atom, const BoolVector& Use) const;
  // Overwrites mark 6.
  bool IsSymmetricalAtoms(int32_t N1, int32_t N2);
  // Mark 6 of OldMol's atoms where it lies in NewMol; OldMol's AtomsCount + 1 entries.
  static TDynInt32Array GetAtomMaps(TMolecule* OldMol, TMolecule* NewMol);
  virtual bool IsQueryMolecule() const { return false; }
  // Puts a query label (e.g. "[C,N];H0") on an atom; only query molecules take one.
  virtual bool SetQueryStr(int32_t NAtom, std::u16string_view QStr) { return false; }
  virtual int32_t GetMolSignature() { return 0; }
  // Bit 0 of an atom's special mark: the atom matches anything and is not reported.
  virtual int32_t AtomSpecialMark(const TAtom* Atom) const { return 0; }
  virtual int32_t MoleculeSpecialMark() const { return 0; }
  int32_t SpecialMark(int32_t N) const;
  // Labels copied from M when M is exactly equal (with stereo); True when M is given.
  bool CopyDataFrom(TMolecule* M);
  // CRC-32 of the advanced formula under Options (nil: the server-use options); 0 for an
  // unknown version. The previous options come back on every path.
  uint32_t CalcExactSearchIndex(TMolSearchOptions* Options, int32_t IndexVersion);

  // ==== Substructure search (molsubstr.cpp); this molecule is the target ====
  // Fact: target atoms covered (AtomsCount + 1 entries).
  bool ContainEx(TMolecule* SubM, TDynBooleanArray& Fact, bool FillFact);
  bool Contain(TMolecule* SubM, BoolVector& Fact, bool FillFact);
  // The searches without their labels drawn out; the stereo centres they tell apart are paid
  // from Budget (without one, from a budget off any file, TOffFileBudget), and past it
  // nothing is found.
  bool ContainPrimEx(TMolecule* SubM, TDynBooleanArray& Fact);
  bool ContainPrimEx(TMolecule* SubM, TDynBooleanArray& Fact, TWorkBudget& Budget);
  // Used: query atom per target atom.
  bool MContainEx(TMolecule* SubM, TDynInt32Array& Used);
  bool MContain(TMolecule* SubM, IntVector& Used);
  bool MContainPrimEx(TMolecule* SubM, TDynInt32Array& Used);
  bool MContainPrimEx(TMolecule* SubM, TDynInt32Array& Used, TWorkBudget& Budget);
  // The recursive matcher: target atom N1 to query atom N2. Use1 (target -> query) and
  // Use2 (query -> target) are sized by the caller. The stereo centres it tells apart are
  // paid from Budget; False past it.
  bool MContainIntEx(TMolecule* SubM, TDynInt32Array& Use1, TDynInt32Array& Use2, int32_t N1,
                     int32_t N2, TWorkBudget& Budget);
  // The same over a budget off any file (TOffFileBudget).
  bool MContainInt(TMolecule* SubM, IntVector& Use1, IntVector& Use2, int32_t N1, int32_t N2);
  // On success entry 0 and the entries beyond each molecule's atoms are cleared; paid as
  // MContainInt.
  bool MContainIntCorrectedEx(TMolecule* SubM, TDynInt32Array& Use1, TDynInt32Array& Use2,
                              int32_t N1, int32_t N2);
  bool MContainIntCorrected(TMolecule* SubM, IntVector& Use1, IntVector& Use2, int32_t N1,
                            int32_t N2);
  // A1: target atom of this molecule, A2: query atom of SubM.
  virtual bool AtomsGreater(TMolecule* SubM, TAtom* A1, TAtom* A2);
  bool AtomsGreaterInt(TMolecule* SubM, TAtom* A1, TAtom* A2, bool ForQueryAtom);
  // Entry slot N1 (1..12) of the target atom At1 against slot N2 of the query atom At2.
  virtual bool EqualBonds(TMolecule* SubM, TAtom* At1, TAtom* At2, int32_t N1, int32_t N2);
  virtual bool GoodQueryMonomerIndex(TMolecule* Query, TAtom* MolAtom, TAtom* QueryAtom);
  // Query molecules may refuse a pairing.
  virtual bool CheckCurrentUse(TMolecule* Mol, const TDynInt32Array& Mol2Query,
                               const TDynInt32Array& Query2Mol, int32_t MolAtom,
                               int32_t QueryAtom) {
    return true;
  }
  virtual bool CheckCurrentUseWhenSSSearch() const { return false; }
  // The comparison keys (monomers, distributed charges, component sizes).
  virtual void PrepareForCompare(bool Force, bool AsQuery);
  int32_t GetCohAtomsCount(int32_t Coh, bool UseH) const;
  bool CheckCohsAtomsCount(TMolecule* M);
  // The slots of query molecules: their own atom and bond tests and hydrogen requirements.
  virtual bool ValidAtomsCompare(TMolecule* Mol, TAtom* A1, TAtom* A2) { return true; }
  virtual bool ValidBondsCompare(TMolecule* Mol, TAtom* A1, TAtom* A2, int32_t N1, int32_t N2);
  virtual bool HasReqNh() const { return false; }

  // ---- Fields ----
  MoleculeInfo Info;
  std::unique_ptr<std::u16string> Header;
  std::u16string Index;
  std::u16string Brutto;
  TRings* Rings = nullptr;          // owned; set = researched
  TRingSystems* Systems = nullptr;  // owned
  bool FPreparedForCompare = false;
  TDynInt32Array FQCohsAtomsCOunt;
  bool FIsMonomer = false;
  bool FBruttoUseStereo = false;
  bool FUseInvertStereo = false;
  bool flagForPotentialChiral = false;
  TDynBooleanArray FChiralAtoms;

protected:
  // The atom record of a valid number (1..AtomsCount), nil otherwise.
  TAtom* AtomOf(int32_t N) const { return AtomPtr(N - 1); }
  // Drops the comparison caches (prepared flag, monomer pairs, component counts).
  void FreeCompareCaches();

  std::unique_ptr<TMolDataMonomers> FMonomers;
  std::unique_ptr<TMolDataBondDrawStyles> FBondDrawStyles;
  std::unique_ptr<TMolDataDrawStyles> FDrawStyles;
  std::unique_ptr<TMolDataSpecialBonds> FSpecialBonds;
  std::unique_ptr<TMolDataDistrCharges> FDistrCharges;
  std::unique_ptr<TBaseObject> FQAtomMonoPairs; // the substructure search's pairs
  std::unique_ptr<TBaseObject> FExpandedLabels; // the label-to-molecule list
  std::unique_ptr<TMolecule> FExpandedMol;
  TKeptWork FExpandedWork; // what making FExpandedMol cost, and who paid
  std::unique_ptr<TMolecule> FExpanded4EqualMol;
  std::unique_ptr<TColl> FNoMarkushMols;         // owning molecules
  std::unique_ptr<TColl> FNoMarkushMolsForQuery; // owning molecules
  TDynInt32Array FExp2Org;
  std::unique_ptr<TColl> FTautomers; // owning molecules
  TMolSearchOptions* FSearchOptions = nullptr;       // not owned
  std::unique_ptr<TNotOwnerColl> FSearchOptionsStack;
  std::unique_ptr<TMolConnectionMatrix> FConnMatrix;
  TAbstractMoleculeCleaner* FMoleculeCleaner = nullptr; // not owned
  std::unique_ptr<TBaseObject> FCashForSSSearch;
  std::unique_ptr<TColl> fOwnSearchOptions; // owning options objects handed over
  std::unique_ptr<TMolDataAtomsExtAttrs> FExtAttrs;

private:
  void FreeAddDataCollections();
  void FreeDerivedMols();
};
