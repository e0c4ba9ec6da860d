// One V2000 connection table of a molfile as read: the counts line, the atom and bond lines,
// the atom-list and text lines kept verbatim, and the property block. A table read and
// written again gives the same lines; the molecule converters query and edit it by property
// name and atom or object number.
//
// Reading raises EFail (the whole table is lost) on a missing or damaged line, on counts
// that are negative or above 999, and on a property block that fails; it never sizes
// anything by a count before the lines are there. Every line has its role: a bond or atom
// line the counts line did not count, a line of no known kind among the properties, a bond
// line without its type, a line ending inside a number field, a property line whose count
// is not its entries, and an entry naming an atom, bond or S-group the table has not (or S-group
// parents in a cycle) are refused by ECTabFail naming the line.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chemfiles/ctflines2000.h"
#include "chemfiles/molprops.h"
#include "core/zyxsys.h"

class TCTab;
class TCTab3000;
class T3DCoordMolecule;
class TMolecule;

// The atom or bond lines of a table. Lines read from a file are made in arrays the block
// owns, taken as the lines come (one allocation for many lines, none sized by a count before
// the lines are there); lines inserted otherwise are owned one by one, as in any
// collection. A line made in the block lives as long as the block, inserted or not.
template <class L>
class TCTabLineBlock : public TCollOf<L> {
public:
  using TCollOf<L>::TCollOf;
  TCTabLineBlock(const TCTabLineBlock&) = delete;
  TCTabLineBlock& operator=(const TCTabLineBlock&) = delete;
  ~TCTabLineBlock() override {
    this->FreeAll();
    auto destroy = [](TArray& A) {
      for (size_t i = 0; i < A.Made; ++i) std::destroy_at(A.At(i));
    };
    destroy(FFirst);
    for (TArray& a : FMore) destroy(a);
  }

  // A new line as the default constructor makes it, in the block's own storage; not yet in
  // the collection.
  L& NewStoredLine() {
    TArray* a = FMore.empty() ? &FFirst : &FMore.back();
    if (a->Made == a->Size) {
      // Raw slots, left unfilled: a line is made in its slot when taken.
      const size_t n = a->Size == 0 ? kFirstArraySize : a->Size * 2;
      TArray next{std::unique_ptr<TSlot[]>(new TSlot[n]), n, 0};
      if (a->Size == 0)
        *a = std::move(next);
      else
        a = &FMore.emplace_back(std::move(next));
    }
    L* line = ::new (static_cast<void*>(a->Slots[a->Made].Bytes)) L();
    ++a->Made;
    return *line;
  }

  void FreeItem(void* Item) override {
    if (!IsStored(TCollOf<L>::FromItem(Item))) TCollOf<L>::FreeItem(Item);
  }

private:
  // Enough for the lines of most records in one array.
  static constexpr size_t kFirstArraySize = 32;
  struct TSlot {
    alignas(L) unsigned char Bytes[sizeof(L)];
  };
  struct TArray {
    std::unique_ptr<TSlot[]> Slots;
    size_t Size = 0;
    size_t Made = 0; // lines constructed, from the front
    L* At(size_t I) { return std::launder(reinterpret_cast<L*>(Slots[I].Bytes)); }
    bool Holds(const L* Line) const {
      const std::less<const void*> before;
      return Made > 0 && !before(Line, Slots.get()) && before(Line, Slots.get() + Made);
    }
  };

  bool IsStored(const L* Line) const {
    if (FFirst.Holds(Line)) return true;
    for (const TArray& a : FMore)
      if (a.Holds(Line)) return true;
    return false;
  }

  // The first array in the block itself, so that a table of a few dozen lines allocates only
  // their slots; the next ones, each twice the last, as a table needs them.
  TArray FFirst;
  std::vector<TArray> FMore;
};

// ---- Write options of MOL and SD files (one byte, bit 2^ordinal per member) ----

enum TSDFMolWriteOption : uint8_t {
  sdfmwo_Nothing = 0x01,
  sdfmwo_DoNotChangeH = 0x02,
  sExportTo3000Always = 0x04,
  sChooseFormatAutomatically = 0x08,
  sDoNotWriteEnhStereo = 0x10,
};
using TSDFMolWriteOptionsSet = uint8_t;

// Builds the V3000 table of a table whose counts line says " V3000" from its "M  V30" lines.
// Filled by the V3000 reader; empty (or answering none) leaves the table without one.
using TCTab3000FactoryHook = std::unique_ptr<TCTab3000> (*)(TCTab& Table, bool SkipHeader);

// A damaged table, its message saying which line and which field is wrong ("bond line 3:
// ..."). The readers above pass it on (the molfile reader puts the record's name in front)
// where other failures become their own.
class ECTabFail : public EFail {
  TBX_CLASS_NAME(ECTabFail)
public:
  explicit ECTabFail(std::u16string Msg) : EFail(std::move(Msg)) {}
};
inline TCTab3000FactoryHook CTab3000FactoryHook = nullptr;

// S-group parents (child, parent) as a file gives them: ECTabFail naming Field when a group
// has two parents or following parents comes back to a group.
void CheckSGroupParents(const std::vector<std::pair<int32_t, int32_t>>& ChildParent,
                        std::u16string_view Field);

class TCTab : public TBaseObject, public ICountsLineOwner {
  TBX_CLASS_NAME(TCTab)
public:
  // Create: empty blocks and a default counts line.
  TCTab();
  ~TCTab() override;
  // A deep copy; EFail for no From.
  static std::unique_ptr<TCTab> Copy(const TCTab* From);
  // The table of a molecule (the V2000 writer; V3000 when the options ask for it). The
  // molecule is not changed. EFail for nil Mol, for a V3000 table without its writer and,
  // in V2000, for more than 999 atoms or a bond needing numbers of 1000 or more.
  static std::unique_ptr<TCTab> InitMol(TMolecule* Mol, TSDFMolWriteOptionsSet Options);
  // The table from the counts line on (with SkipHeader from the atom lines on, the counts
  // line being a default V3000 one). EFail as the header says; ECTabFail for counts that
  // are negative or beyond 999 and for atom lines that are not there.
  static std::unique_ptr<TCTab> Read(TTextFile& T, bool SkipHeader, TCTFLineReader& Reader);
  // A table nested in a V3000 file: a default V3000 counts line and the V3000 table read
  // from item Index of FromCTab's lines; none when that fails, except that a damaged table
  // (ECTabFail) is passed on with "nested V3000 table: " in front.
  static std::unique_ptr<TCTab> CreateInside(TCTab& FromCTab, int32_t& Index);
  // The counts line (unless SkipHeader; it fixes "M  END" and the counts first), atom, bond,
  // atom-list and text lines, the property block, the V3000 table.
  void Write(TTextFile& T, bool SkipHeader);

  // ---- ICountsLineOwner ----
  int32_t AtomLineCount() const override { return AtomBlock.Count(); }
  int32_t BondLineCount() const override { return BondBlock.Count(); }
  int32_t AtomListLineCount() const override { return TColl::GetCount(AtomListBlock.get()); }
  int32_t TextLineCount() const override { return TColl::GetCount(STextBlock.get()); }
  bool HasV3000Table() const override { return CTab3000 != nullptr; }
  TPropertiesBlock* PropertiesBlock() override { return FProps.get(); }
  void SetPropertiesBlock(std::unique_ptr<TPropertiesBlock> Block) override {
    FProps = std::move(Block);
  }
  const TPropertiesBlock* Properties() const { return FProps.get(); }
  // The property block, made (limit 5, delta 10) when missing.
  TPropertiesBlock& EnsureProperties();

  // ---- Lines ----
  // 1-based; none outside.
  TAtomLine* AtomLine(int32_t AtomNum) const;
  TBondLine* BondLine(int32_t BondNum) const;
  bool ExtendedMolfile() const { return CountsLine->ExtendedMolfile(); }

  // ---- Property access; setters make the block, getters answer false or empty without ----
  void SetProperty(std::u16string_view Name, int32_t AtomNum, int32_t Value);
  void SetProperty(std::u16string_view Name, int32_t AtomNum, std::u16string_view Value);
  bool GetProperty(std::u16string_view Name, int32_t AtomNum, int32_t& Value) const;
  bool GetProperty(std::u16string_view Name, int32_t AtomNum, std::u16string& Value) const;
  void SetAttr(std::u16string_view Name, int32_t ObjNum, std::u16string_view Value);
  void SetAttr(std::u16string_view Name, int32_t ObjNum, int32_t Value);
  void SetAttr(std::u16string_view Name, int32_t ObjNum, double Value);
  void NewAttr(std::u16string_view Name, int32_t ObjNum, std::u16string_view Text);
  // Nothing for an empty Text.
  void AddMultiLineProp(std::u16string_view Name, int32_t AtomNum, std::u16string_view Text);
  // The texts of the key and number; none when there is none (the caller owns the list).
  std::unique_ptr<TStrColl> GetMultiLineProp(std::u16string_view Name, int32_t AtomNum) const;
  std::u16string GetAtomAlias(int32_t AtomNum) const;
  void SetAtomAlias(int32_t AtomNum, std::u16string_view Alias);
  void DeleteAtomAlias(int32_t AtomNum);
  void SetAtomList(int32_t AtomNum, const TStrColl& List, bool NegativeList);
  std::u16string GetAtomVProp(int32_t AtomNum) const;
  void SetAtomVProp(int32_t AtomNum, std::u16string_view Text);
  void SetIsotope(int32_t AtomNum, int32_t Value);
  bool GetIsotope(int32_t AtomNum, int32_t& Value) const;
  // Some property line has this key.
  bool HasProperty(std::u16string_view Name) const;

  // ---- Queries and edits ----
  // Appends the line; with 999 lines already the line is dropped and the answer false.
  bool InsertAtom(std::unique_ptr<TAtomLine> Line);
  // The valence field of an atom line: false outside or for 0; 15 gives 0. The V3000 atom
  // lines when there is a V3000 table.
  bool GetValence(int32_t AtomNum, int32_t& Valence) const;
  // VAL=0 stood on V3000 atom line AtomNum (a V2000 field of 0 is no field).
  bool ValenceZeroWritten(int32_t AtomNum) const;
  // Some bond line (of the V3000 table when there is one) is aromatic (type 4).
  bool AromaExist() const;
  // Flat: every atom line at the first one's Z (within 0.001) and no Markush, delocalisation
  // or bracket lines. For a V3000 table the "M  V30" lines are checked for the system's
  // Markush and delocalisation keywords, and its S-groups, Markush and delocalisation groups.
  bool PlainAdv() const;
  // When every atom line carries the alias symbol + own line number (C7 on line 7), those
  // aliases say nothing and every "A  " line goes; otherwise nothing changes.
  void RemoveSuperfluousLabels();
  // Rebuilds the V3000 table from the "M  V30" lines (none without the builder).
  void RefreshCTab3000(bool SkipHeader);

  // ---- Coordinates of a coordinate molecule; file Y points up, the molecule's down ----
  // The k-th atom line not removed with a centre gives Mol's k-th point (x = X, y = -Y,
  // z = Z) while Mol has that point; the V3000 atom lines when there is a V3000 table.
  // Nothing for nil Mol.
  void ApplyCoordTo3DCoordMol(T3DCoordMolecule* Mol) const;
  // The reverse: the k-th atom line not removed with a centre takes Mol's k-th point
  // (X = x, Y = -y, Z = z), for as many lines and points as both have. Nothing for nil Mol.
  void GetCoordFrom3DCoordMol(const T3DCoordMolecule* Mol);

  std::unique_ptr<TCountsLine> CountsLine;
  TCTabLineBlock<TAtomLine> AtomBlock{10, 10};
  TCTabLineBlock<TBondLine> BondBlock{10, 10};
  std::unique_ptr<TUnsortedStrColl> AtomListBlock;
  std::unique_ptr<TUnsortedStrColl> STextBlock;
  int32_t CurNestingLevel = 0;
  std::unique_ptr<TCTab3000> CTab3000; // the V3000 table of an extended molfile
  // Why the V3000 table could not be built from the lines read (an ECTabFail's message);
  // empty otherwise.
  std::u16string CTab3000Error;

private:
  std::unique_ptr<TPropertiesBlock> FProps;
};

// The Markush, delocalisation and bracket keys that make a V2000 table not flat.
inline constexpr std::u16string_view MarkushCenterKey = u"M  ZZA";
inline constexpr std::u16string_view MarkushAtomsKey = u"M  ZZB";
inline constexpr std::u16string_view AtomLabelKey = u"M  ZZC";
inline constexpr std::u16string_view BondKindKey = u"M  ZZE";
inline constexpr std::u16string_view DelocCenterKey = u"M  ZZF";
inline constexpr std::u16string_view DelocSolidKey = u"M  ZZG";
inline constexpr std::u16string_view DelocAtomsKey = u"M  ZZH";
inline constexpr std::u16string_view GivenHCountKey = u"M  ZZI";
inline constexpr std::u16string_view LabelMolfileKey = u"M  ZZJ";
inline constexpr std::u16string_view EnhStereoKey = u"M  ZZO";
inline constexpr std::u16string_view ChargeKey = u"M  CHG";
inline constexpr std::u16string_view RGroupKey = u"M  RGP";
inline constexpr std::u16string_view RadicalKey = u"M  RAD";
inline constexpr std::u16string_view IsotopeKey = u"M  ISO";
inline constexpr std::u16string_view AttachPointKey = u"M  APO";
inline constexpr std::u16string_view LinkNodeKey = u"M  LIN";

// The numbers a file may give an atom. A charge of "M  CHG" or V3000 CHG within +-15; a radical
// code of "M  RAD" or RAD 0 to 3; a mass number of "M  ISO" or MASS 1 to 999 (0: none); a
// V2000 charge field 0 to 7, mass difference -3 to 4 and valence field 0 to 15 (15: valence 0);
// V3000 VAL -1 to 14 (-1: valence 0, 0: none).
inline constexpr int32_t MaxFileCharge = 15;
inline constexpr int32_t MaxFileRadical = 3;
inline constexpr int32_t MaxFileMassNumber = 999;
inline constexpr int32_t MaxChargeField = 7;
inline constexpr int32_t MinMassDifference = -3, MaxMassDifference = 4;
inline constexpr int32_t MaxValenceField = 15;
// The V2000 valence field that states valence 0.
inline constexpr int32_t ValenceFieldZero = 15;
inline bool IsFileCharge(int32_t V) { return V >= -MaxFileCharge && V <= MaxFileCharge; }
inline bool IsFileMassNumber(int32_t V) { return V >= 1 && V <= MaxFileMassNumber; }
// Why V cannot be an atom's charge, radical code or mass number as a file gives it, naming
// the atom (its number and symbol); empty where it can (a mass number of 0 is none).
std::u16string FileChargeRefusal(int32_t V, int32_t Atom, std::u16string_view Symbol);
std::u16string FileRadicalRefusal(int32_t V, int32_t Atom, std::u16string_view Symbol);
std::u16string FileMassRefusal(int32_t V, int32_t Atom, std::u16string_view Symbol);
