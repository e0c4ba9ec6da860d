// The fixed-column lines of a V2000 connection table: the counts line, atom lines and bond
// lines. Each keeps every field of its line, so that a table read and written again keeps
// what the system does not interpret. Columns are 1-based; a field that does not parse
// keeps its default, text fields are kept as cut, blanks included. Lines are written as
// plain code-page text.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "chemfiles/ctfline.h"
#include "chemfiles/molprops.h"

struct TAtom;

// What a counts line needs of the connection table that owns it.
class ICountsLineOwner {
public:
  virtual ~ICountsLineOwner() = default;
  virtual int32_t AtomLineCount() const = 0;
  virtual int32_t BondLineCount() const = 0;
  // Lines of the atom-list and of the text block; 0 when the block is absent.
  virtual int32_t AtomListLineCount() const = 0;
  virtual int32_t TextLineCount() const = 0;
  // The table carries a V3000 table of its own.
  virtual bool HasV3000Table() const = 0;
  // The property block; none when absent.
  virtual TPropertiesBlock* PropertiesBlock() = 0;
  virtual void SetPropertiesBlock(std::unique_ptr<TPropertiesBlock> Block) = 0;
};

// The largest count the three-column fields hold.
inline constexpr int32_t MaxCountField = 999;
inline constexpr std::u16string_view V2000Version = u" V2000";
inline constexpr std::u16string_view V3000Version = u" V3000";

class TCountsLine : public TBaseObject {
  TBX_CLASS_NAME(TCountsLine)
public:
  explicit TCountsLine(ICountsLineOwner* ACTab = nullptr) : CTab(ACTab) {}
  // Raises EFail for no From.
  static std::unique_ptr<TCountsLine> Copy(const TCountsLine* From, ICountsLineOwner* ACTab);
  // Raises EFail when there is no line.
  static std::unique_ptr<TCountsLine> Read(TTextFile& T, TCTFLineReader& Reader,
                                           ICountsLineOwner* ACTab);
  // Puts "M  END" last in the owner's properties (removes it for a V3000 table), takes the
  // counts from the owner's blocks, then writes the line.
  void Write(TTextFile& T);
  // The line from the fields as they are; Props, STexts and AtomLists above 999 as 999.
  std::u16string GetText() const;

  bool ExtendedMolfile() const { return Version == V3000Version; }
  void RemoveMEndProp();
  void InsertMEndProp();
  void AdjustCounts();

  ICountsLineOwner* CTab; // not owned
  int32_t Atoms = 0;
  int32_t Bonds = 0;
  int32_t AtomLists = 0;
  std::u16string Obsolete = u"  0";
  bool Chiral = false;
  int32_t STexts = 0;
  int32_t ReactComponents = 0;
  int32_t Reactants = 0;
  int32_t Products = 0;
  int32_t Intermediates = 0;
  int32_t Props = 0; // 999 stays 999
  std::u16string Version{V2000Version};
};

class TAtomLine : public TBaseObject {
  TBX_CLASS_NAME(TAtomLine)
public:
  TAtomLine() = default;
  static std::unique_ptr<TAtomLine> Copy(const TAtomLine* From);
  // Raises EFail for no line or a line shorter than 32 characters.
  static std::unique_ptr<TAtomLine> Read(TTextFile& T, TCTFLineReader& Reader);
  // The same into this line, which must be as the default constructor made it.
  void ReadFrom(TTextFile& T, TCTFLineReader& Reader);
  void Write(TTextFile& T) const;
  // Coordinates 10.4, a blank, the symbol in 3, MassDiff in 2, eleven fields in 3.
  std::u16string GetText() const;
  // The coordinates to write for a molecule atom, with the scale of the writer: real ones
  // as X = Scale * Xr, Y = -Scale * Yr, Z = Scale * Zr; integer ones as
  // X = Scale * (X - XMin), Y = -Scale * (Y - YMin), Z unchanged. Nothing for no atom.
  void SetCoordsFromAtom(const TAtom* Atom, bool RealCoords, float YMin, float XMin,
                         float XYScale);

  float X = 0, Y = 0, Z = 0;
  std::u16string Symbol; // as found, blanks kept
  int32_t MassDiff = 0;
  int32_t Charge = 0; // 0 none, 1 +3, 2 +2, 3 +1, 4 doublet radical, 5 -1, 6 -2, 7 -3
  int32_t Stereo = 0;
  int32_t Hydrogens = 0;
  int32_t StereoCareBox = 0;
  int32_t Valence = 0; // 15 means valence 0
  int32_t H0 = 0;
  int32_t ComponentType = 0;
  int32_t ComponentNum = 0;
  int32_t AAMapping = 0;
  int32_t InvRetFlag = 0;
  int32_t ExactChangeFlag = 0;
  // The atom of this line was removed from the molecule built from the table; not in the file.
  bool DeletedInTMolecule = false;
};

// The bond fields shared by the V2000 and V3000 bond lines.
class TCTBondLine : public TBaseObject {
  TBX_CLASS_NAME(TCTBondLine)
public:
  int32_t FirstAtom = 0;
  int32_t SecondAtom = 0;
  int32_t BondType = 0; // 1 single, 2 double, 3 triple, 4 aromatic, 5-6 query, 8 any
  int32_t Topology = 0; // 0 either, 1 ring, 2 chain
};

class TBondLine : public TCTBondLine {
  TBX_CLASS_NAME(TBondLine)
public:
  TBondLine() = default;
  static std::unique_ptr<TBondLine> Copy(const TBondLine* From);
  // Raises EFail for no line.
  static std::unique_ptr<TBondLine> Read(TTextFile& T, TCTFLineReader& Reader);
  // The same into this line, which must be as the default constructor made it.
  void ReadFrom(TTextFile& T, TCTFLineReader& Reader);
  void Write(TTextFile& T) const;
  std::u16string GetText() const;

  std::u16string NotUsed = u"  0";
  int32_t Stereo = 0; // 1 up, 4 either, 6 down; 3 either double bond
  int32_t RCenterStatus = 0;
};
