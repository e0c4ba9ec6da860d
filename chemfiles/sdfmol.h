// The molecule that knows where it came from: a TMolecule that owns the SD record it was read
// from. Reading takes one record from an open text file and converts its V2000 connection
// table into atoms, bonds, charges, radicals, isotopes, hydrogen counts, stereo bonds,
// aliases, atom lists, labels, Markush and delocalised bonds; the record stays as read, so
// that it can be written back unchanged.
//
// Coordinates: the larger extent of the file's atoms spans 1000 drawing units with Y pointing
// down; unless the table is flat the atoms also keep the file values (Y negated) as real
// coordinates.
//
// Failures: nothing to read, a refused molfile, a bond to an atom outside the table or a
// bond the molecule refuses give EFail; where the table is damaged its message says which
// record, which line and what in it is wrong ("TSDFMolecule: fail creating object: record
// "x", bond line 3: no atom 9 (the table has 8 atoms)"), and the next read starts at the
// next record. Entries for atoms, bonds or S-groups outside the table and lines of no known
// kind are refused by the table reader (chemfiles/ctab.h); unknown elements are passed over.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chemfiles/filevalence.h"
#include "chemfiles/molfile.h"
#include "chemfiles/sgroups.h"
#include "molecule/moleculs.h"
#include "molecule/molproxy.h"

class TSDFMolecule;
class TS2SRBMap;
class TAtomLines3000;
class TEnhStereoColl;

// The atom mark (1-based) in which both table readers keep the number of the atom line an atom
// came from.
inline constexpr int32_t AtomLineMark = 2;
// An atom's file number: the number of the atom line it came from (0 for an atom made since),
// which renumbering and copies keep. The one pair every reader, converter and writer reads
// and sets it through (an atom of a proxy's molecule alike).
inline int32_t FileNumberOf(const TAtom& A) { return A.Reserved[AtomLineMark - 1]; }
inline void SetFileNumber(TAtom& A, int32_t Line) { A.Reserved[AtomLineMark - 1] = Line; }
inline int32_t FileNumberOf(TAbstractMolProxy& P, TAbstractAtom A) { return P.GetAtomMark(A, AtomLineMark); }
inline void SetFileNumber(TAbstractMolProxy& P, TAbstractAtom A, int32_t Line) { P.SetAtomMark(A, AtomLineMark, Line); }
struct TElement;

// ---- Steps of the conversion left to later modules; each neutral answer is beside it ----

// Converts a V3000 table. Empty: the conversion fails (the read gives EFail).
using TConvertFromCTab3000Hook = bool (*)(TSDFMolecule& Mol, bool Expand, bool DontProcessSGroups);
inline TConvertFromCTab3000Hook ConvertFromCTab3000Hook = nullptr;
// Turns the table's S-groups into molecule data and removes trivial bio sequences. Empty:
// the S-groups stay in the record only.
using TProcessSGroups2000Hook = void (*)(TSDFMolecule& Mol, TCTab& Table, TSDFSGroups& Groups);
inline TProcessSGroups2000Hook ProcessSGroups2000Hook = nullptr;
// Contracts the collected S-groups (multiple groups); false (the read refused, ReadError
// set) for a multiple group whose copies disagree with it. Empty: nothing is contracted.
using TContractSGroupsHook = bool (*)(TSDFMolecule& Mol, TSDFSGroups& Groups, bool V3000);
inline TContractSGroupsHook ContractSGroupsHook = nullptr;
// Reads the molfile text of an "M  ZZJ" label and adds it to the molecule's expanded labels
// under LongName. Empty: the label has no expanded molecule.
using TLabelMolfileHook = void (*)(TSDFMolecule& Mol, std::u16string_view LongName,
                                   std::u16string_view MolfileText);
inline TLabelMolfileHook LabelMolfileHook = nullptr;
// Expands abbreviation atoms (a read with Expand). Empty: nothing is expanded.
using TExpandLabelAtomsHook = void (*)(TSDFMolecule& Mol);
inline TExpandLabelAtomsHook ExpandLabelAtomsHook = nullptr;
// Builds the record of a molecule for writing. Empty: a record with an empty molfile.
using TMakeSDFRecHook = std::unique_ptr<TSDFRecord> (*)(TSDFMolecule& Mol);
inline TMakeSDFRecHook MakeSDFRecHook = nullptr;

// Hydrogen with mass number 2 or 3 is renamed "D " or "T "; false for anything else.
bool SetHydrogenIsotope(TAtom& A, int32_t MassNumber);
// The codes of the file's special bonds: a coordination (dative) bond and a hydrogen bond
// (bond types 9 and 10), each in a chain.
inline constexpr int32_t CoordinationBondCode =
    MakeBondCode(StereoDigitOf(TCoordinationKind::DativeAtDonor), bcSpecial);
inline constexpr int32_t HydrogenBondCode =
    MakeBondCode(StereoDigitOf(TCoordinationKind::HydrogenBond), bcSpecial);
// The system's own bond kind ("M  ZZE", V3000 ZYXBDTYP) of a coordination kind, 18 to 22: its
// stereo digit and 5, a dative bond as its donor holds it (the writer turns the bond round).
constexpr int32_t CoordinationBondKind(TCoordinationKind Kind) {
  return StereoDigitOf(Kind == TCoordinationKind::DativeAtAcceptor ? TCoordinationKind::DativeAtDonor
                                                                   : Kind) +
         5;
}
// The code of a file bond (V2000 bond type, stereo and topology).
int32_t FileBondCode(int32_t BondType, int32_t Stereo, int32_t Topology);
// The code after the system's own bond kind ("M  ZZE"); other kinds leave Code.
int32_t ApplyBondKind(int32_t Code, int32_t Kind);
// The code of a kind that fixes the bond whatever the file's bond type says; 0 for the
// other kinds.
int32_t FixedBondKindCode(int32_t Kind);
// The system's own bond kind of the query bond "double, not aromatic" (code -6), which the
// file's bond types cannot tell from a plain double bond.
inline constexpr int32_t BondKindDoubleNotAromatic = 24;

// The refusal of a bond line that names an atom the table does not have (0: no number).
std::u16string BondLineRefusal(int32_t Line, int32_t Atom, int32_t AtomCount);

// One bond line per pair of atoms: a second line between two atoms already joined, in
// either order and of any type, would have one of the two lines win unseen.
class TBondLinePairs {
public:
  // The refusal of bond line Line (from 1) joining A and B: a bond of an atom to itself, or a
  // pair an earlier line joined (both lines named); empty where the line is the pair's first.
  std::u16string Refusal(int32_t Line, int32_t A, int32_t B);

private:
  struct TSlot {
    uint64_t Pair = 0;
    int32_t Line = 0; // 0: the slot is free
  };
  // Open addressing on the ordered pair, at most half full: every bond line of every record
  // passes here, so one table for the record rather than a node per line.
  std::vector<TSlot> FSlots;
  size_t FUsed = 0;
  TSlot& SlotOf(uint64_t Pair);
  void Grow();
};

// The bond types a file may give: V2000 1-10 and V3000 1-10 (9 coordination, 10 hydrogen
// bond), and the system's own 0, 98 and 99.
bool IsFileBondType(int32_t BondType);

// An R-group atom of a numbered R-group: "R " named with the long name "R" + its number
// (1..999), written as "R#" with "M  RGP" or RGROUPS; 0 for any other atom.
int32_t RGroupNumberOf(const TAtom& A);
// Makes A an atom of numbered R-group Number (long name "R" + Number); false, A unchanged,
// where that gives no such atom (another atom, a number outside 1..999).
bool SetRGroupNumber(TAtom& A, int32_t Number);
// The extended attribute that keeps an atom's atom-to-atom map number of the file.
inline const std::u16string AtomMapAttr = u"AAMap";
void SetAtomMapNumber(TMolecule& Mol, int32_t AtomNum, int32_t Map);
// The extended attribute that keeps the element of an atom line whose alias the reader took as
// the atom's label ("OMe" on an O) or as a generic atom ("R1", "X", "A", "*" on a C): the
// writers write the element with the alias beside it, as other programs read the atom, and
// the search refuses an alias that names more than it.
inline const std::u16string AliasElementAttr = u"AliasOf";
// The extended attribute that keeps an alias that leaves its atom as it is: one that names
// the atom itself ("D" on a hydrogen of mass 2, "Cl" on a chlorine) or an R-group atom's own
// text ("R2'" on the R# of group 2); the V2000 writer writes it back beside the atom.
inline const std::u16string AtomAliasAttr = u"Alias";
// The extended attribute that keeps an atom's attachment points of the file ("M  APO", V3000
// ATTCHPT): "1", "2" or "3" (both). Atoms carry it into a contracted group and out again, so
// that both writers write it back.
inline const std::u16string AttachPointAttr = u"AttachPoint";
// The extended attribute that keeps the atom line of an atom that a kept link node or
// collection names: it goes with the atom into a group and out again where the line mark
// does not, so that a writer finds the atom whatever the molecule became.
inline const std::u16string KeptLineAttr = u"KeptLine";
// A link node of the file ("M  LIN", V3000 LINKNODE): its atom repeated Min to Max times
// between the bonds it names (inner atom, outer atom), all by atom line.
struct TKeptLinkNode {
  int32_t Atom = 0, Min = 1, Max = 1;
  std::vector<std::pair<int32_t, int32_t>> Bonds;
};
// A named collection of a V3000 table other than the enhanced-stereo groups ("MDLV30/HILITE"):
// its atoms and its bonds (as the pairs of atom lines they join); Unkept, where it names items
// of other kinds (S-groups), says so, and a writer refuses it.
struct TKeptCollection {
  std::u16string Name;
  TDynInt32Array Atoms;
  std::vector<std::pair<int32_t, int32_t>> Bonds;
  std::u16string Unkept;
};
// The extended attribute that marks an atom of a delocalised group (a haptic bond's ring)
// that gave the group one of the hydrogens its bonds leave it ("1"): programs that take the
// bond away keep that hydrogen, so the search refuses the file.
inline const std::u16string DelocHydrogenAttr = u"DelocH";
// Text names atom A as it is, with the charge or mass number that makes it more than a plain
// label ("O-", "NH3+", "13CH3"): its element, mass number and charge (ParseAtomAlias), the
// hydrogens it may write left to compare once they are counted.
bool AliasNamesAtom(const TAtom& A, std::u16string_view Text);
// Why link node L of a table of AtomLines atom lines is none the format defines (an atom
// line it names the table has not, a repeat below 1, no bond); empty where it is one.
std::u16string LinkNodeRefusal(const TKeptLinkNode& L, int32_t AtomLines);
// The atoms of Mol that carry kept atom lines (KeptLineAttr), by line: the written molecule's
// atom of each line a link node or collection names (the first where copies carry one).
std::map<int32_t, int32_t> KeptLineAtoms(const TMolecule& Mol);
// Atom N takes the alias Text read for its line: a wildcard ("*", "$") or a label the atom
// stands for (its element kept, AliasElementAttr), or beside it where it names the atom
// itself (AliasNamesAtom) or the atom is an R-group's (AtomAliasAttr).
void ApplyAtomAlias(TMolecule& Mol, int32_t N, const std::u16string& Text);
// The element of atom N's line where the reader took its alias as its label or as a generic
// atom (R, X, A, Q, R-groups, wildcards); empty otherwise.
std::u16string AliasElement(const TMolecule& Mol, int32_t N);
// 0 when the atom has none.
int32_t AtomMapNumber(const TMolecule& Mol, int32_t AtomNum);

// For each atom line (the index: its number), the atom of Mol that stands for it now, through
// the atom line mark that renumbering keeps: the line's own atom, or with WithAbbreviations
// the abbreviation whose sub-molecule holds it; 0 for none. Every list of the file's atom
// numbers used after atoms were contracted, folded or removed is mapped through it.
TDynInt32Array AtomsOfLines(const TMolecule& Mol, bool WithAbbreviations);
// Entry Line of an AtomsOfLines answer; 0 outside it.
inline int32_t AtomOfLine(const TDynInt32Array& Lines, int32_t Line) {
  return Line >= 1 && size_t(Line) < Lines.size() ? Lines[size_t(Line)] : 0;
}
// The atoms that stand for the file numbers of List now, in its order, each once (the atoms
// of one abbreviation all name it); numbers that name no atom are left out.
TDynInt32Array AtomsOfLineList(const TDynInt32Array& List, const TDynInt32Array& Lines);

class TSDFMolecule : public TMolecule {
  TBX_COLL_CLASS(TSDFMolecule)
public:
  TSDFMolecule() = default;
  ~TSDFMolecule() override;

  // One SD record of T converted; EFail when nothing is read or the conversion fails.
  static std::unique_ptr<TSDFMolecule> Read(TTextFile& T, bool Expand = false);
  // A copy of Rec converted (an empty molecule when the copy fails).
  static std::unique_ptr<TSDFMolecule> MakeFromSDFRec(const TSDFRecord* Rec);
  // A record around a copy of MF, converted (an empty molecule when it cannot be made).
  static std::unique_ptr<TSDFMolecule> MakeFromMolFile(const TMolFile* MF, bool DontProcessSGroups);
  // M's atoms and data, no record; EFail for none.
  static std::unique_ptr<TSDFMolecule> MakeCopy(const TMolecule* M);
  // MakeCopy, then the atom lines of the record (built for the copy) take M's points.
  static std::unique_ptr<TSDFMolecule> MakeCopy3D(const T3DCoordMolecule* M);
  // M and a copy of its record (none when that copy fails); EFail for none.
  static std::unique_ptr<TSDFMolecule> Duplicate(const TSDFMolecule* M);
  std::unique_ptr<TMolecule> MakeSelfCopy() const override;
  // The molecule's own query test, else the record's query features: A or Q atoms, H0 or
  // hydrogen-count fields of 1, atom lists, query aliases.
  bool HasQueryOptions() override;
  bool FileHasQueryOptions() const;
  // The record gives an atom a query property that is on: ring-bond count, substitution
  // count, unsaturation or hydrogen count ("M  RBC", "M  SUB", "M  UNS", the atom line's
  // hydrogen count; V3000 RBCNT=, SUBST=, UNSAT=, HCOUNT=, a value that is no number
  // included); or it has a link atom ("M  LIN", V3000 LINKNODE) or an atom list ("M  ALS",
  // an atom-list line), whatever the atom's symbol.
  bool FileHasQueryAtomProperties() const;

  // ---- Conversion ----
  // True on success; a record without a molfile gives an empty molecule.
  bool ConvertFromCTab(bool Expand, bool DontProcessSGroups);
  void ComputeCoordScale(const TCTab& Table);
  // The same over the atom lines of a V3000 table.
  void ComputeCoordScale3000(const TAtomLines3000& Lines);
  void SetAtomCoords(TAtom& Atom, double FX, double FY, double FZ) const;
  // The valence field of atom N's line (V2000: 15 = 0; V3000 VAL: -1 = 0) applied by the
  // rule of filevalence.h; false (the read refused, ReadError naming the line, the atom and
  // the field) for a V3000 VAL outside -1..MaxFileValence and a field below the atom's bonds.
  bool ApplyFileValence(int32_t N);

  // ---- The kept record; readers answer empty without one ----
  TMolFile* MolFile() const { return SDFRec ? SDFRec->MolFile.get() : nullptr; }
  TCTab* CTab() const { return MolFile() ? MolFile()->CTab.get() : nullptr; }
  // Builds the record (or its molfile) when missing.
  TMolFile& EnsureMolFile();
  std::u16string GetMolName() const;
  void SetMolName(std::u16string_view NewName);
  std::u16string GetMolInfo() const;
  void SetMolInfo(std::u16string_view NewMolInfo);
  std::u16string GetComment() const;
  void SetComment(std::u16string_view NewComment);
  std::u16string GetDes(std::u16string_view Name, bool CaseSensitive) const;
  std::u16string GetDesWithEOL(std::u16string_view Name, bool CaseSensitive) const;
  std::u16string GetPCharDes(std::u16string_view Name) const;
  std::u16string GetPCharDesWithEOL(std::u16string_view Name) const;
  void PutDes(std::u16string_view Name, std::u16string_view Val);
  void PutPCharDes(std::u16string_view Name, std::u16string_view Val) { PutDes(Name, Val); }
  void DeleteDes(std::u16string_view Name, bool CaseSensitive);
  // The item names in record order; none without items.
  std::unique_ptr<TStrColl> GetDesNames() const;
  // Name to value of every item (empty without items).
  std::unique_ptr<TS2SRBMap> GetDataValues() const;
  // The atom line of the AtomNum-th atom, skipping lines of removed centres; none outside.
  TAtomLine* GetAtomLine(int32_t AtomNum) const;
  // The lines not removed among the first LineIdx.
  int32_t GetAtomNumByLine(int32_t LineIdx) const;
  // Property line i (0-based), then i + 1; false past the end.
  bool GetNextProperty(int32_t& i, TMolProperty*& MP) const;
  // The atom list of an "M  ALS" line, its line number mapped to the atom number.
  bool GetAtomList(const TMolProperty& MP, int32_t& AtomNum, TStrColl& QList, bool& NegativeList,
                   bool DoUpcase) const;
  std::u16string GetAtomAlias(int32_t AtomNum) const;
  void SetAtomAlias(int32_t AtomNum, std::u16string_view Alias);
  void DeleteAtomAlias(int32_t AtomNum);
  void SetAtomList(int32_t AtomNum, const TStrColl& List, bool NegativeList);
  void SetIsotope(int32_t AtomNum, int32_t Value);
  bool GetIsotope(int32_t AtomNum, int32_t& Value) const;
  bool AromaExist() const { return CTab() && CTab()->AromaExist(); }
  // True without a molfile.
  bool PlainAdv() const { return !CTab() || CTab()->PlainAdv(); }
  // Points between the atom lines and Mol (see TCTab); taking them builds the record when
  // missing, giving them needs one.
  void GetCoordFrom3DCoordMol(const T3DCoordMolecule* Mol);
  void ApplyCoordTo3DCoordMol(T3DCoordMolecule* Mol) const;

  // ---- Writing (sdfmolwrite.cpp) ----
  // Makes the record current for Options (a kept record of the same options is written
  // unchanged, whatever was done to the molecule since), then writes it: molfile, data
  // items and "$$$$" when WithEnd. EFail, with nothing written, when no record can be built
  // (a molecule a forced V2000 table cannot hold, say); its message ends in the writer's
  // reason.
  void Write(TTextFile& T, bool WithEnd, TSDFMolWriteOptionsSet Options);
  // Rebuilds the record from the molecule, keeping the old record's data items, name and
  // comment; when no record can be built the old one stays and the answer is false.
  bool RefreshSDF(TSDFMolWriteOptionsSet Options);
  // The molecule's coordinates into the V2000 atom lines of the kept record.
  void RefreshSDFCoords();
  void RefreshHeader();
  // Builds the record when there is none; none when it cannot be built.
  void MakeSDFRec(TSDFMolWriteOptionsSet Options);
  // EFail "TSDFMolecule: fail creating object", with WriteError behind it when there is one.
  [[noreturn]] void FailWriting() const;
  // An empty record (empty molfile, no items) when there is none.
  void MakeDummySDFRec();
  // (molfiletext.cpp) Some alias of the kept record (V2000) or long name (V3000) is no
  // element, hydrogen-count form, R/X/wildcard label, Markush mass sub-name or, unless
  // QueryAsAliases, query text; with TryExpandLabels a label with a molecule is known. The
  // label of an atom that holds its group's atoms is known.
  bool HasUnknownAliases(bool QueryAsAliases, bool TryExpandLabels);

  std::unique_ptr<TSDFRecord> SDFRec;
  // The writer's reason when the last record could not be built; empty otherwise.
  std::u16string WriteError;
  // Why the conversion refused the table read ("bond line 3: no atom 9 ..."); empty
  // otherwise. Read puts it, with the record's name, into its EFail.
  std::u16string ReadError;
  // Sets ReadError; false.
  bool RefuseRead(std::u16string Why);

  // ---- Data S-groups ("DAT"), which the molecule model has no place for ----
  // The data groups of the table read (and its superatoms left as drawn, with their labels;
  // each with its parent's type and atoms, KeptParentType), their atoms numbered as the
  // molecule's (atoms that went into an abbreviation or a folded copy stand at that atom) and a display placed at an
  // absolute point given in drawing coordinates, as the atoms; none when there were none.
  // Kept through Duplicate; both table writers write them into a rebuilt record (not beside
  // the residues and abbreviations an S-group export expands).
  std::unique_ptr<TSDFSGroups> DataGroups;
  // ---- R-group definitions, which the molecule model has no place for ----
  // The RGROUP blocks of the V3000 table read (after its END CTAB), each as its V3000 lines
  // from its BEGIN to its END, in file order. Every V3000 writer writes them back after its
  // table; a V2000 table cannot hold them (RGroupsBeyondV2000). Kept through Duplicate.
  std::vector<std::vector<std::u16string>> RGroupDefinitions;
  // Why a V2000 table cannot hold the molecule: its R-group definitions, named; empty without.
  std::u16string RGroupsBeyondV2000() const;
  // ---- Link nodes and named collections, which the molecule model has no place for ----
  // As read, by atom line; their atoms carry KeptLineAttr (MarkKeptLines, which the readers
  // call before any group is contracted). Kept through Duplicate; the writers write them back
  // on the atoms that carry those lines, leaving out one whose atoms the molecule lost.
  std::vector<TKeptLinkNode> LinkNodes;
  std::vector<TKeptCollection> Collections;
  void MarkKeptLines();
  // Why a V2000 table cannot hold them: a collection, or a link node of more than two bonds or
  // repeated from more than once, named; empty where it can.
  std::u16string KeptBeyondV2000() const;
  // Why no table holds them as the molecule is: a collection of items the writers do not keep;
  // empty where it does.
  std::u16string KeptUnwritable() const;
  // ---- The points of multiple-group copies folded on reading ----
  // A rewrite draws the copies out again where the file drew them: Unit the folded group's
  // atoms (the molecule's numbers, ascending), Points those of each copy's atoms in turn, in
  // the unit's order. Kept through Duplicate; a writer uses an entry only where its unit and
  // count still match a bracket.
  struct TCopyPoint {
    int32_t X = 0, Y = 0;
    float Xr = 0, Yr = 0, Zr = 0;
  };
  struct TFoldedCopies {
    TDynInt32Array Unit;
    int32_t Count = 0;
    std::vector<TCopyPoint> Points;
    // Each copy atom's atom line with its unit atom's: a data group on a copy moves to the
    // unit (KeepDataGroups).
    std::vector<std::pair<int32_t, int32_t>> Lines;
  };
  std::vector<TFoldedCopies> FoldedCopies;
  // The units of multiple groups whose count is no number ("n"): a bracket the model holds
  // as a repeat unit, which the writers write back as the multiple group read. The
  // molecule's atom numbers, ascending; kept through Duplicate.
  std::vector<TDynInt32Array> UncountedMultiples;
  // The atom values of the table read ("V  " lines), by the molecule's atom numbers, which
  // the model has no place for; the V2000 writer writes them back. Kept through Duplicate.
  std::vector<std::pair<int32_t, std::u16string>> AtomValues;
  // Keeps the data groups and superatoms left drawn of Groups (file numbering) as DataGroups,
  // the units of multiple groups counted "n" and the table's atom values.
  void KeepDataGroups(const TSDFSGroups& Groups);
  // Copies of DataGroups to write, numbered from FirstNum, their atoms those up to AtomCount,
  // an absolute display's point given in the file's coordinates by ToFile (from drawing ones).
  // Why a V2000 table cannot hold a kept data group (a value beyond MaxV2000DataValue);
  // empty when it can.
  std::u16string DataValueBeyondV2000() const;
  using TPointToFile = std::function<void(double X, double Y, double& FX, double& FY)>;
  std::vector<std::unique_ptr<TSDFSGroup>> DataGroupsToWrite(int32_t FirstNum, int32_t AtomCount,
                                                             const TPointToFile& ToFile) const;
  float XMin = 0, YMin = 0;
  float XYScale = 0;
  bool PlainCTab = false;
  // The chiral flag of the table read (V2000 counts line, V3000 COUNTS); none for a molecule
  // not read. The writers write it as read. Kept through Duplicate.
  std::optional<bool> ChiralFlag;

  // ---- Steps shared by the V2000 and V3000 conversions ----
  // Special bonds from the centre of Group to its neighbours; their number.
  int32_t GroupToSpecialBonds(const TSDFMarkush& Group, const TSDFMarkushEtcColl& Own,
                              const TSDFMarkushEtcColl* Other, bool Deloc);
  void ConvertDelocs(const TSDFMarkushEtcColl& Delocs, const TSDFMarkushEtcColl* Markush);
  // The centres and atoms of the groups (file numbers) as the atoms that stand for those
  // lines now: contracted superatoms have renumbered the molecule since it was read. A centre
  // whose line names no atom becomes 0; such atoms are left out.
  void CentresOnAtoms(TSDFMarkushEtcColl* Groups) const;
  // The enhanced-stereo groups (file numbers) on the atoms that stand for their lines.
  void ApplyEnhStereo(TEnhStereoColl& Groups);
  // The atom each atom line stands for now (AtomsOfLines), built once for the molecule as it
  // is and again only once its atoms are renumbered (RenumAddData) or the reader changes what
  // an atom holds (FileAtomsChanged): the map every list of the file's atom numbers read after
  // the atoms goes through.
  const TDynInt32Array& FileAtoms(bool WithAbbreviations) const;
  void FileAtomsChanged() const;
  void RenumAddData(const TDynInt32Array& Old2New) override;
  // Removes the centre atoms (the molecule's numbers), largest first; LineDeleted gives the
  // flag of an atom line (none outside the table).
  void RemoveCentres(TSDFMarkushEtcColl* Markush, TSDFMarkushEtcColl* Delocs,
                     const std::function<bool*(int32_t)>& LineDeleted);

private:
  template <class LineOf>
  void ComputeCoordScaleOf(int32_t Count, LineOf&& Line);
  bool ConvertV2000(TCTab& Table, bool Expand, bool DontProcessSGroups);
  // The centre's place as the end of a special bond.
  T3DRPoint CentrePoint(const TAtom& A) const;
  // FileAtoms without (0) and with (1) abbreviations; none while it is to be built.
  mutable std::optional<TDynInt32Array> FFileAtoms[2];
};
