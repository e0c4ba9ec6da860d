// What every connection-table reader and writer shares: the line reader that can give back
// up to five lines, the fixed-width field formatters of V2000 lines, the string collection
// of property and text blocks, attachment-point labels, radical codes, and the V3000
// logical lines ("M  V30" pieces, BEGIN/END blocks, KEY=VALUE words, quoted values, lists).
//
// Lines are 8-bit text of the system code page. Reading decodes the "&XXXX;" escapes; free
// text is written escaped (WriteEscapedLine), the fixed-column and V3000 lines plain
// (WritePlainLine). The V3000 routines never raise: they answer false on a malformed word.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "chemfiles/textfile.h"
#include "core/dynarrays.h"
#include "core/strcoll.h"
#include "core/strnum.h"

class TMolProperty;
class TMolecule;
struct TSDF3000AttachOrder;
using TSDF3000AttachOrders = std::vector<TSDF3000AttachOrder>;
class TPropertiesBlock;

// Lines in insertion order, as heap text cells (none for the empty text).
class TUnsortedStrColl : public TStrColl {
  TBX_COLL_CLASS(TUnsortedStrColl)
public:
  using TStrColl::TStrColl;
  // Copies every cell.
  TUnsortedStrColl(const TUnsortedStrColl& From);
  // The cell at Index; none for an empty text or a bad index.
  const std::u16string* Cell(int32_t Index) const;
};

// Reads decoded lines and gives back up to five of them. Giving back replays lines from
// the history; the file position never moves back.
class TCTFLineReader : public TBaseObject {
  TBX_CLASS_NAME(TCTFLineReader)
public:
  static constexpr int32_t HistoryDepth = 5;

  // A line given back first; else the next line of T, decoded. At the end of file S is
  // empty and the answer false; the answer is also false when reading failed.
  bool ReadLine(TTextFile& T, std::u16string& S);
  // The same as a view of the reader's own copy of the line, valid until the next read: no
  // allocation or copy per line once the history's texts have grown.
  bool ReadLineView(TTextFile& T, std::u16string_view& S);
  // As a new reader: nothing to give back, every line of the history empty (their texts
  // keep their storage for the lines to come).
  void Restart();
  // Gives back one more line (at most five in all).
  void Unget();
  // Gives back Level + 1 lines (at most five in all).
  void Rollback(int32_t Level);

  // The line read I reads ago (0 the newest), 0 <= I < HistoryDepth; valid until the next read.
  std::u16string_view PrevStr(int32_t I) const {
    const int32_t k = (FNewest + I) % HistoryDepth;
    return {FLines[k].data(), FLengths[k]};
  }
  // The line the last read answered, a line given back included (PrevStr(0) is then a later
  // one); valid until the next read.
  std::u16string_view LastRead() const { return PrevStr(std::min(UngetLevel, HistoryDepth - 1)); }
  // The number of the line the last read answered, counted from 1 at the last Restart (the
  // record's first line where a record restarts it): refusals name lines by it.
  int64_t LineNumber() const { return FTaken - UngetLevel; }
  int32_t UngetLevel = 0;

private:
  // A ring: reading makes the oldest line's text the newest's, so its buffer is reused. A
  // text is never made shorter, its line's length kept beside it: lines of other lengths
  // take turns in each, and no line then pays for filling what the next overwrites.
  std::u16string FLines[HistoryDepth];
  size_t FLengths[HistoryDepth] = {};
  int32_t FNewest = 0;
  // Lines taken from the file since the last Restart.
  int64_t FTaken = 0;
};

// ---- Field formatters ----

// N in decimal, blanks in front up to Width; a wider number is kept whole.
std::u16string IntFieldText(int32_t N, int32_t Width);
void AppendIntField(std::u16string& S, int32_t N, int32_t Width);
// The first Width characters of Text, padded with blanks to Width (in front when
// RightAlign).
void AppendTextField(std::u16string& S, std::u16string_view Text, int32_t Width, bool RightAlign);
// X with Decimals decimals in Width, padded behind with blanks to Width.
void AppendFloatField(std::u16string& S, int32_t Width, int32_t Decimals, double X);

// A line of free text: characters outside the code page as "&XXXX;"; none gives an
// empty line.
void WriteEscapedLine(TTextFile& T, const std::u16string* Cell);
void WriteEscapedLine(TTextFile& T, std::u16string_view Text);
// A line of plain code-page text.
void WritePlainLine(TTextFile& T, std::u16string_view Text);
// A new cell with the same text; none for none.
std::u16string* CopyStrCell(const std::u16string* Cell);

// The text of 1-based columns From .. From + Len - 1 of S, shorter or empty where S ends.
// Inline, as are the field parsers: a table line is a dozen fields.
inline std::u16string_view Columns(std::u16string_view S, int32_t From, int32_t Len) {
  if (From < 1 || Len <= 0 || static_cast<size_t>(From) > S.size()) return {};
  const size_t at = static_cast<size_t>(From - 1);
  return {S.data() + at, std::min(static_cast<size_t>(Len), S.size() - at)};
}
// The rest of S from column From.
std::u16string_view ColumnsFrom(std::u16string_view S, int32_t From);
// Columns parsed as a decimal integer (trimmed; a "$" hexadecimal number, which readers take
// apart, is none); N kept when they do not parse. The reading of any field, out of line;
// ParseIntColumns reads the common ones itself.
bool ParseIntColumnsInFull(std::u16string_view S, int32_t From, int32_t Len, int32_t& N);
inline bool ParseIntColumns(std::u16string_view S, int32_t From, int32_t Len, int32_t& N) {
  // Digits after blanks filling a field of three, the commonest field of all ("  0", " 12"),
  // at a glance: as TryParseShortDecimal reads them.
  if (Len == 3 && From >= 1 && static_cast<size_t>(From + 2) <= S.size()) {
    const char16_t* f = S.data() + (From - 1);
    const auto digit = [](char16_t C) { return static_cast<uint32_t>(C - u'0'); };
    const uint32_t d0 = digit(f[0]), d1 = digit(f[1]), d2 = digit(f[2]);
    if (d2 <= 9) {
      if (d1 <= 9 && (d0 <= 9 || f[0] == u' ')) {
        N = static_cast<int32_t>((d0 <= 9 ? d0 * 100 : 0) + d1 * 10 + d2);
        return true;
      }
      if (f[1] == u' ' && f[0] == u' ') {
        N = static_cast<int32_t>(d2);
        return true;
      }
    }
  }
  return ParseIntColumnsInFull(S, From, Len, N);
}

// Where Text holds a "$" hexadecimal number as a word or a value ("$1", "CHG=-$F", a list's
// item): " ("$1" is a hexadecimal number, which some readers take and others refuse)", the
// note a refusal of such a field adds; empty otherwise.
std::u16string HexadecimalNote(std::u16string_view Text);

// ---- Attachment points ----

// 1 "Al", 2 "Br", below 1 empty, else the character 64 + N and "x" (3 "Cx").
std::u16string AttachPointLabel(int32_t N);
// "Al" 1, "Br" 2 (any case); else a first ASCII letter above "B" gives its code - 64;
// else 0.
int32_t AttachPointNumber(std::u16string_view Label);

// ---- Radical codes: 1 and 2 swap, 3 stays; Out untouched for any other value ----

// The file's radical codes ("M  RAD", V3000 RAD): a singlet, a doublet (one unpaired
// electron), a triplet. The model's TRadicalType numbers the first two the other way round.
enum TFileRadical : int32_t { FileRadSinglet = 1, FileRadDoublet = 2, FileRadTriplet = 3 };

void RadicalTypeToFileCode(int32_t RadicalType, int32_t& FileCode);
void FileCodeToRadicalType(int32_t FileCode, int32_t& RadicalType);

// ---- V3000 logical lines ----

inline constexpr std::u16string_view V30Key = u"M  V30";
inline constexpr std::u16string_view V30Prefix = u"M  V30 ";
// The longest logical line written on one line.
inline constexpr int32_t V30MaxOneLine = 73;

// One word of a normalised line and the text it was folded from.
struct TV30Word {
  std::u16string Folded;
  std::u16string Raw;
};

// Quoted values and parenthesised lists folded into single words: blanks in quotes become
// "|", blanks in parentheses "_"; quotes and parentheses go, a doubled quote in quotes
// stands for one. KEY=(3 1 2 3) becomes KEY=3_1_2_3.
std::u16string NormalizeV30Line(std::u16string_view S);
// The same, also giving each word of the result with its raw text as read.
std::u16string NormalizeV30Line(std::u16string_view S, std::vector<TV30Word>& Words);
// "_" and "|" back to blanks.
std::u16string ListValueToWords(std::u16string_view S);
// The text of a value as read (before folding): a quoted part is literal ("_" and "|" are
// themselves, a doubled quote gives one); elsewhere "_" and "|" stand for blanks and
// parentheses go.
std::u16string V30ValueText(std::u16string_view RawValue);

// Appends the piece of a property: its first line whole for other keys; for "M  V30" the
// right-trimmed text from column 8, false when it ends in "-" (dropped: more follows).
bool AppendV30Piece(const TMolProperty& Prop, std::u16string& S);
// The next logical line of a property block from item Index (moved past the pieces used),
// normalised; false when the block ends first.
bool NextV30LineFromBlock(TPropertiesBlock* Block, int32_t& Index, std::u16string& S);
// The same with the pieces joined as read (not normalised).
bool NextV30RawLineFromBlock(TPropertiesBlock* Block, int32_t& Index, std::u16string& S);
// The same over property lines read from the file; false when a read fails.
bool NextV30LineFromFile(TTextFile& T, TCTFLineReader& Reader, std::u16string& S);
// The first word is BEGIN (any case); Name is the trimmed rest.
bool V30BeginBlockName(std::u16string_view S, std::u16string& Name);
// The next logical line when it is a BEGIN line; otherwise Index is kept and false.
bool NextV30BeginFromBlock(TPropertiesBlock* Block, int32_t& Index, std::u16string& Name);
// The next line of a block: false at the end of the properties and at an END line.
bool NextV30BlockLine(TPropertiesBlock* Block, int32_t& Index, std::u16string& S);
bool NextV30BlockLineFromFile(TTextFile& T, TCTFLineReader& Reader, std::u16string& S);

// Words separated by tab, line feed, carriage return and blank (Pos 1-based).
bool NextV30Word(std::u16string_view S, int32_t& Pos, std::u16string& W, bool Upper);
// The trimmed text of S from position From.
void TrimmedRest(std::u16string_view S, int32_t From, std::u16string& R);
// Key (upper-cased) before the first "=", Value after it; false without "=".
bool SplitKeyValue(std::u16string_view W, std::u16string& Key, std::u16string& Value);
// Takes the first word KEY=VALUE of Key (given upper-case) out of S, with the blanks
// before it, and trims S.
bool TakeV30KeyValue(std::u16string& S, std::u16string_view Key, std::u16string& Value,
                     bool UnderscoreToBlank, bool UpperValue);
bool TakeV30IntValue(std::u16string& S, std::u16string_view Key, int32_t& N);
// KEY=(n v1 .. vn): true only when exactly n values parse; otherwise A is empty.
bool TakeV30IntList(std::u16string& S, std::u16string_view Key, TDynInt32Array& A);
bool TakeV30FloatList(std::u16string& S, std::u16string_view Key, std::vector<float>& A);
// Attach orders: "ATTCHORD" a count 2n and n pairs (atom, order name), each an item with
// Atom2 0; "SAP" a count and one item (atom, second atom, order name). The list is made
// when none; on a malformed value it is freed and the answer false.
bool TakeV30AttachOrders(std::u16string& S, std::u16string_view Key,
                         std::unique_ptr<TSDF3000AttachOrders>& List);

void AppendV30IntValue(std::u16string& S, std::u16string_view Key, int32_t N);
void AppendV30TextValue(std::u16string& S, std::u16string_view Key, std::u16string_view Value,
                        bool BlankToUnderscore);
// " KEY=(n v1 .. vn)".
void AppendV30IntList(std::u16string& S, std::u16string_view Key, const TDynInt32Array& A);
void AppendV30FloatList(std::u16string& S, std::u16string_view Key, const std::vector<float>& A);
// The trimmed text with double quotes doubled, in double quotes when it holds a blank, a
// tab, a double quote, a parenthesis, "_", "|" (which an unquoted value would lose or turn
// into blanks on reading), "=" (which other readers take for the next keyword), or when it
// ends in "-" (which marks a continued line where the value ends one).
void QuoteV30Value(std::u16string_view Text, std::u16string& R);
// Writes a logical line as "M  V30 " lines of at most 80 characters; continued lines end
// in "-".
void WriteV30Line(TTextFile& T, std::u16string_view S);

// ---- Writing scale ----

// The mean length of the bonds (each once, from the lower-numbered atom) from X, Y or, with
// UseReal, from Xr, Yr; 0 without bonds.
double MeanBondLength(const TMolecule& M, bool UseReal);
// The scale and offsets that put the molecule's coordinates into the 10.4 columns: real
// coordinates when every atom has them (scale 1, shrunk to fit), else the integer ones at
// 1.33 per mean bond length (10 over the larger extent without bonds), shrunk to fit as
// well. False for an empty molecule.
bool ComputeWritingScale(const TMolecule& Mol, float& Scale, float& XMin, bool& RealCoords,
                         float& YMin);
