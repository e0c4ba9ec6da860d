// The extended (V3000) connection table of a molfile. It hangs on the V2000 table, whose
// "M  V30" lines it is read from: BEGIN CTAB .. END CTAB with the counts line, the ATOM, BOND,
// SGROUP, OBJ3D, expanded-label and COLLECTION blocks, unknown blocks and lines kept as read
// (a block up to its matching END), and the TEMPLATE block and other blocks after it (R-group
// definitions), kept in their order. It is written back block by block, and filled from a
// molecule by InitMol, the V3000 writer of the system.
//
// Reading raises EFail on a malformed counts, atom, bond or S-group line, two atom lines of
// one index or a bond to an index of no line, and tables nested more than 16 deep; ECTabFail,
// naming the V3000 line, on a missing BEGIN CTAB (a counts line stamped V3000 over a V2000
// table named as such) or BEGIN ATOM line, and on a repeated ATOM, BOND, SGROUP, OBJ3D or
// label block (a second atom block would be lost or another molecule). No count of the file
// sizes anything.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chemfiles/coll3000.h"
#include "chemfiles/lines3000.h"
#include "chemfiles/molfile.h"
#include "chemfiles/templates3000.h"

class TMolecule;
class TSDFMolecule;
class ISGroupExport;

// Turns the S-groups of a V3000 table into molecule data and removes trivial bio sequences.
// Filled by the S-group conversion; empty: the S-groups stay in the record only.
using TProcessSGroups3000Hook = void (*)(TSDFMolecule& Mol, TCTab3000& Table, TSDFSGroups& Groups);
inline TProcessSGroups3000Hook ProcessSGroups3000Hook = nullptr;

inline constexpr int32_t MaxCTabNesting = 16;

// A block or single line the table does not know, kept as read.
class TUnknownBlock3000 : public TBaseObject {
  TBX_CLASS_NAME(TUnknownBlock3000)
public:
  // The lines of the block up to its matching END (its BEGIN taken); blocks inside it stay
  // among its lines.
  static std::unique_ptr<TUnknownBlock3000> CreateBlock(TCTab& Table, int32_t& Index,
                                                        std::u16string_view ABlockName);
  static std::unique_ptr<TUnknownBlock3000> CreateLine(std::u16string_view Line);
  // A block: "BEGIN " + name, its lines, "END " + name; a line: the line.
  void Write(TTextFile& T) const;

  bool Block = false;
  std::u16string BlockName;
  std::vector<std::u16string> Lines;
  // The END line as read (the name may be shorter than the BEGIN line's).
  std::u16string EndLine;
};

class TCTab3000 : public TBaseObject {
  TBX_CLASS_NAME(TCTab3000)
public:
  TCTab3000();
  ~TCTab3000() override;
  // The table from FromCTab's "M  V30" lines, from the first.
  static std::unique_ptr<TCTab3000> Create(TCTab& FromCTab, bool SkipHeader);
  // One table from item Index of FromCTab's lines (nested tables of templates).
  static std::unique_ptr<TCTab3000> CreateInside(TCTab& FromCTab, int32_t& Index, bool SkipHeader);
  // Empty counts line and atom and bond blocks, an empty collection.
  static std::unique_ptr<TCTab3000> CreateStub(TCTab* ACTab);
  static std::unique_ptr<TCTab3000> Copy(const TCTab3000& From);
  // The table; unless SkipHeader the plain line "M  END" last.
  void Write(TTextFile& T, bool SkipHeader);
  // Counts = the atom, bond, S-group and OBJ3D lines.
  void AdjustCounts();
  // Fills a stub from a molecule; nothing for an empty one. Bio sequences and atoms that
  // hold sub-molecules are written through the S-group export (their atoms and groups);
  // multiple groups with their copies drawn out; the radical marker charge as RAD=2.
  // Templates: the export whose working copy Mol is (nil: none yet).
  void InitMol(TMolecule& Mol, TSDFMolWriteOptionsSet Options, ISGroupExport* Templates = nullptr);
  TCollection3000& GetCollection();
  // The link nodes and collections From read, on the atoms of Written (the molecule the
  // table's atom lines were made from) that carry their lines; EFail for those no table can
  // hold (KeptUnwritable).
  void AddKeptFeatures(const TSDFMolecule& From, const TMolecule& Written);
  // VAL of atom line AtomNum: false without the line or for 0; -1 gives valence 0.
  bool GetValence(int32_t AtomNum, int32_t& Valence) const;
  // VAL=0 stood on atom line AtomNum.
  bool ValenceZeroWritten(int32_t AtomNum) const;
  void AddExpLab(int32_t AtomNum, const std::vector<std::u16string>& SubMolLines);
  void AddSGroup(std::unique_ptr<TSGroup3000> Grp);
  // A group of a new centre joins the collection (a negative Num becomes the last + 1); a
  // group of a centre already there is dropped.
  void AddMarkush(std::unique_ptr<TSDFMarkush> Grp);
  void AddDeloc(std::unique_ptr<TSDFDeloc> Grp);
  // A Markush (ATTACH=ANY) or delocalised (ATTACH=ALL, a haptic bond) group of a bond line
  // with end points: its centre is the end whose atom line is a star, else the second.
  int32_t CentreOf(const TBondLine3000& BondLine) const;
  void CreateSDFMarkush(const TBondLine3000& BondLine);
  void CreateSDFDeloc(const TBondLine3000& BondLine);
  // The bond line of a bond code from A to B, appended; false when the code is not written.
  bool BondLineFromCode(int32_t Code, int32_t A, int32_t B);

  TCTab* CTab = nullptr; // not owned
  std::u16string Name;
  std::unique_ptr<TCountsLine3000> CountsLine;
  std::unique_ptr<TAtomLines3000> AtomLines;
  std::unique_ptr<TBondLines3000> BondLines;
  std::unique_ptr<TSGroups3000> SGroups;
  std::unique_ptr<TUnknownBlock3000> D3s;
  std::unique_ptr<TSDFMarkushEtcColl> MarkushColl;
  std::unique_ptr<TSDFMarkushEtcColl> DelocColl;
  std::unique_ptr<TSDFExpandedLabels> ExpandedLabels;
  std::unique_ptr<TSDF3000Templates> Templates;
  std::vector<std::unique_ptr<TUnknownBlock3000>> Remainder;
  // Blocks and lines after "END CTAB" (R-group definitions), in file order; the template
  // block goes back after the first TemplatesAt of them.
  std::vector<std::unique_ptr<TUnknownBlock3000>> Trailer;
  size_t TemplatesAt = 0;
  std::unique_ptr<TCollection3000> Collection;
  float XMin = 0, YMin = 0, XYScale = 0;
  bool RealCoords = false;

private:
  void ReadBlocks(TCTab& FromCTab, int32_t& Index, bool SkipHeader);
  // Bond lines, groups and collections name atoms by the Index of their lines: when the
  // indexes are not the lines' places, every such number becomes the place of its line and
  // each line's Index its place. ECTabFail for an index on two lines or a bond to no line,
  // and for what CheckBondLines refuses.
  // Every S-group atom, bond and parent names a line or group of the table, and parents
  // form no cycle; else ECTabFail naming the group and the field.
  void CheckSGroupReferences() const;
  void JoinAtomIndexes();
  // ECTabFail naming the bond line and its field for a type the format does not define, a
  // bond of an atom to itself, or a second line between two atoms (ends as places).
  void CheckBondLines() const;
  // Groups name their crossing bonds by the Index of the bond lines: the same, for bonds.
  // ECTabFail for an index on two bond lines.
  void JoinBondIndexes();
  void WriteBlocks(TTextFile& T);
};

// Installs the V3000 reader and converter in the slots of the V2000 table and the molecule
// reader; Done empties them.
void InitCTab3000();
void DoneCTab3000();
