// The lines of a V3000 connection table as objects: the counts line, atom, bond and S-group
// lines and their blocks. Each reads itself from one logical "M  V30" line and writes itself
// back; keywords it does not know stay, as read (quotes and parentheses included), in a
// Remainder written after the known ones, so that a table survives a read-write round trip.
//
// Reading a malformed fixed part of a line (numbers, symbol, coordinates) raises EFail;
// malformed keyword values stay in the remainder.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chemfiles/ctflines2000.h"
#include "chemfiles/sgroups.h"

class TCTab;
class TCTab3000;
struct TAtom;
struct TBracketProps;

// ---- Words of one logical line ----

// A logical line as words, each with the text it was read from. Positional words and
// keywords are taken out in turn; what is left is the remainder, as read.
class TV30Words {
public:
  explicit TV30Words(std::u16string_view RawLine);
  // The next word not yet taken (folded: blanks in quotes "|", in parentheses "_").
  bool Next(std::u16string& W);
  // The next word as a text value (V30ValueText: literal where it was quoted).
  bool NextText(std::u16string& W);
  // The next word without taking it.
  bool Peek(std::u16string& W) const;
  // The first KEY=value word of Key (upper case) whose value reads; taken out. Words of
  // Key whose values do not read stay in the remainder, as read.
  bool TakeInt(std::u16string_view Key, int32_t& N);
  bool TakeText(std::u16string_view Key, std::u16string& Value, bool UnderscoreToBlank,
                bool UpperValue);
  // A text value: literal where it was quoted, blanks restored elsewhere (V30ValueText).
  bool TakeValueText(std::u16string_view Key, std::u16string& Value);
  bool TakeIntList(std::u16string_view Key, TDynInt32Array& A);
  bool TakeFloatList(std::u16string_view Key, std::vector<float>& A);
  bool TakeAttachOrders(std::u16string_view Key, std::unique_ptr<TSDF3000AttachOrders>& List);
  // The words not taken, as read, joined by blanks.
  std::u16string Remainder() const;
  // Some word of Key (upper case) is not taken: one whose value did not read.
  bool Has(std::u16string_view Key) const;

private:
  template <class F>
  bool TakeKey(std::u16string_view Key, F&& Parse, bool StopAtBad = false);
  std::vector<TV30Word> FWords;
};

// The next logical line of Table's "M  V30" lines from item Index, as read (pieces joined,
// not normalised); false when the lines end first.
bool NextV30RawLine(TCTab& Table, int32_t& Index, std::u16string& Raw);
// The first word of a logical line, upper-cased.
std::u16string V30FirstWord(std::u16string_view RawLine);
// Text helpers of the writers: " KEY=value", the value quoted when it needs it.
void AppendV30Quoted(std::u16string& S, std::u16string_view Key, std::u16string_view Value);
// A real with four decimals.
std::u16string V30Real(double X);

// ---- Lines ----

class TCountsLine3000 : public TBaseObject {
  TBX_CLASS_NAME(TCountsLine3000)
public:
  TCountsLine3000() = default;
  // The next logical line of Table: "COUNTS" and five integers, else EFail.
  static std::unique_ptr<TCountsLine3000> Read(TCTab& Table, int32_t& Index);
  static std::unique_ptr<TCountsLine3000> Copy(const TCountsLine3000& From) {
    return std::make_unique<TCountsLine3000>(From);
  }
  std::u16string GetText() const;

  int32_t Atoms = 0, Bonds = 0, SGroups = 0, D3s = 0;
  bool Chiral = false;
  std::u16string Remainder;
};

class TAtomLine3000 : public TBaseObject {
  TBX_CLASS_NAME(TAtomLine3000)
public:
  explicit TAtomLine3000(int32_t AIndex = 0) : Index(AIndex) {}
  TAtomLine3000(const TAtomLine3000& From);
  // One atom line; its Markush and delocalisation lists go to Owner (when given). EFail for
  // a malformed fixed part.
  static std::unique_ptr<TAtomLine3000> Parse(std::u16string_view RawLine, TCTab3000* Owner);
  // The line, with the Markush group M and delocalisation group D when given.
  std::u16string GetText(const TSDFMarkush* M, const TSDFDeloc* D) const;
  void SetCoordsFromAtom(const TAtom& Atom, float XYScale, float XMin, float YMin,
                         bool RealCoords);

  int32_t Index = 0;
  std::u16string Symbol;
  float X = 0, Y = 0, Z = 0;
  int32_t AAMap = 0;
  int32_t Charge = 0, Radical = 0, Mass = 0, Valence = 0, HCount = 0;
  // VAL=0 stood on the line: no valence to the format, valence 0 to some programs.
  bool ValenceZeroWritten = false;
  std::u16string Numbering;
  std::u16string LongName;
  std::u16string Remainder;
  std::unique_ptr<TSDF3000AttachOrders> AttachOrders;
  std::u16string TemplateClass;
  int32_t SeqID = 0;
  bool DeletedInTMolecule = false;
};

class TBondLine3000 : public TCTBondLine {
  TBX_CLASS_NAME(TBondLine3000)
public:
  explicit TBondLine3000(int32_t AIndex = 0) : Index(AIndex) { BondType = 1; }
  static std::unique_ptr<TBondLine3000> Parse(std::u16string_view RawLine);
  std::u16string GetText(const TSDFMarkush* M, const TSDFDeloc* D) const;
  bool IsMolfileMarkush() const { return Attach == u"ANY"; }
  bool IsMolFileDelocalization() const { return Attach == u"ALL"; }
  // Coordination-type fields from a bond code.
  void SetCoordBondType(int32_t Conn);

  int32_t Index = 0;
  int32_t BondConfig = 0;
  int32_t ExtBondType = 0;
  std::u16string Remainder;
  std::u16string Display;
  TDynInt32Array EndPts;
  std::u16string Attach;
};

class TSGroup3000 : public TBaseObject {
  TBX_CLASS_NAME(TSGroup3000)
public:
  // A line for writing, owning a new S-group numbered AIndex.
  explicit TSGroup3000(int32_t AIndex = 0);
  TSGroup3000(const TSGroup3000& From);
  // One S-group line; DefaultClass is the class of a DEFAULT line before it.
  static std::unique_ptr<TSGroup3000> Parse(std::u16string_view RawLine,
                                            std::u16string_view DefaultClass = {});
  // One or two lines (a DEFAULT line first).
  std::vector<std::u16string> GetLines();
  // The line of a bracketed monomer numbered CurPoly. A repeat count below the bracket makes a
  // multiple group when MultipleGroup (the unit's copies are drawn out), else a repeat unit
  // with that count: other programs read a multiple group only with its copies.
  static std::unique_ptr<TSGroup3000> CreatePolymer(int32_t CurPoly, const TBracketProps& BrProps,
                                                    bool MultipleGroup);

  bool Default = false;
  int32_t ExtIndex = 0;
  std::unique_ptr<TSDFSGroup> Poly;
  int32_t SeqID = 0;
  std::u16string Remainder;
};

// ---- Blocks (owning, capacity 10, growth 10) ----

class TAtomLines3000 : public TCollOf<TAtomLine3000> {
  TBX_COLL_CLASS(TAtomLines3000)
public:
  TAtomLines3000() : TCollOf(10, 10) {}
  // "BEGIN ATOM" (else ECTabFail naming the line) and the lines up to the block's END.
  static std::unique_ptr<TAtomLines3000> Read(TCTab& Table, TCTab3000* Owner, int32_t& Index);
  // 1-based; none outside.
  TAtomLine3000* Line(int32_t N) const { return N >= 1 && N <= Count() ? FromItem(ItemList()[N - 1]) : nullptr; }
};

class TBondLines3000 : public TCollOf<TBondLine3000> {
  TBX_COLL_CLASS(TBondLines3000)
public:
  TBondLines3000() : TCollOf(10, 10) {}
  // The lines up to the block's END (its BEGIN line already taken).
  static std::unique_ptr<TBondLines3000> Read(TCTab& Table, int32_t& Index);
  TBondLine3000* Line(int32_t N) const { return N >= 1 && N <= Count() ? FromItem(ItemList()[N - 1]) : nullptr; }
};

class TSGroups3000 : public TCollOf<TSGroup3000> {
  TBX_COLL_CLASS(TSGroups3000)
public:
  TSGroups3000() : TCollOf(10, 10) {}
  static std::unique_ptr<TSGroups3000> Read(TCTab& Table, int32_t& Index);
  void Write(TTextFile& T);
  // The S-group of the first line whose group has attachment points; none when none.
  TSDFSGroup* GetFirstSGroupWithAttaches() const;
};
