// Residue (acid) IDs: their ranges, the one-letter, three-letter and full names of the
// built-in residues, L and D forms, IDs of user residues, the display options of a
// sequence and the arithmetic that lays a sequence out in lines of blocks.
#pragma once
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/dynarrays.h"
#include "core/zyxsys.h"
#include "molecule/grfontinfo.h"
#include "platform/com.h"

using TAcidID = uint32_t;
using TDynAcidIDArray = TDynUInt32Array;
using TDynBioAttachIndexArray = TDynInt32Array; // attachment indexes 1 to 4
using TAcidIDSet = std::bitset<256>;

inline constexpr TAcidID NoMatchAcidID = 1001; // never matches a template
inline constexpr TAcidID GapAcidID = 1002;
inline constexpr TAcidID MaxReservedAcidID = 1023; // user residues lie above

// One row of a name table.
struct TAcidNames {
  TAcidID ID;
  std::u16string_view OneLetter; // empty when the residue has none
  std::u16string_view ThreeLetter;
  std::u16string_view FullName;
};

// The standard (1..21), non-standard (101..114) and ambiguity (161..164) tables in ID order.
std::span<const TAcidNames> StdAcidNames();
std::span<const TAcidNames> NonStdAcidNames();
std::span<const TAcidNames> AmbiguityAcidNames();

// Every table ID and D form; the non-standard ones; the standard ones (with pyrrolysine).
const TDynAcidIDArray& TableAcidIDs();
const TDynAcidIDArray& NonStdAcidIDs();
const TDynAcidIDArray& StdAcidIDs();

enum class TBsqAbbreviationView : uint8_t { bav1Letter, bav3Letter };
enum class TBioSequenceLinesNumeration : uint8_t { bslnNone, bslnLeft, bslnRight, bslnMixed };
std::u16string_view LinesNumerationName(TBioSequenceLinesNumeration V);

struct TBioSequenceStyle {
  TBsqAbbreviationView AbbrevView = TBsqAbbreviationView::bav1Letter;
  TBioSequenceLinesNumeration LinesNumeration = TBioSequenceLinesNumeration::bslnNone;
  bool DescriptionView = false;
  friend bool operator==(const TBioSequenceStyle&, const TBioSequenceStyle&) = default;
};

struct TBioSequenceImportStyle {
  TBioSequenceStyle SequenceStyle;
  TGrFontInfo CommentStyle;
};

inline constexpr TBioSequenceStyle DefaultBioSequenceStyle{};
// The module's import style: the default style with the default font for comments.
TBioSequenceImportStyle& BioSequenceImportStyle();

bool IsUserAcidID(TAcidID ID);
bool IsWideAcidID(TAcidID ID);
bool IsDAcidID(TAcidID ID);
bool IsAmbiguityAcidID(TAcidID ID);
bool HasStdOneLetterCode(TAcidID ID);
TAcidID DAcidID(TAcidID ID);
TAcidID LAcidID(TAcidID ID);
// Mode 0: one- and three-letter codes, 1: one-letter only, 2: three-letter only. A code in
// lower case names the D form; 0 when nothing matches.
TAcidID AcidIDFromName(std::u16string_view Name, uint8_t Mode);
// AcidIDFromName, and glycine also by its lower-case codes.
TAcidID AcidIDOfName(std::u16string_view Name, uint8_t Mode);
// View 1: one-letter, 2: three-letter, 3: full name; other views give the empty text.
std::u16string AcidNameByView(TAcidID ID, uint8_t View, bool XForEmpty);
bool IsAnyAcidLetter(std::u16string_view S);
int32_t AbbrevViewToNameView(TBsqAbbreviationView V);
void AppendAttachIndex(TDynBioAttachIndexArray& A, int32_t Value);

// A new GUID from the platform; all zero when none can be had.
plat::TGuid NewGUID();
// The ID of a new user residue, above 1023, from a new GUID.
TAcidID NewUserAcidID();
TAcidID UserAcidIDFromGuid(const plat::TGuid& G);

class TBioSeqGridCalculator;
class TMolDataSpecialBond;

// The face of a sequence that its layout reads. Atoms are given by their 1-based numbers in
// the molecule; 0 or less stands for no atom.
class IBioSequence {
public:
  virtual bool IsFirstAtom(int32_t AtomNum) const = 0;
  virtual bool IsLastAtom(int32_t AtomNum) const = 0;
  virtual int32_t AtomsCount() const = 0;
  // 0-based; -1 for no atom or one not in the sequence.
  virtual int32_t AtomPosition(int32_t AtomNum) const = 0;
  virtual TMolDataSpecialBond* GetSpecialBond() = 0;
  virtual TBioSeqGridCalculator* GetGridCalc() = 0;

protected:
  ~IBioSequence() = default; // the sequence's owner frees it
};

// Lays a sequence out in lines of ChunksInLine blocks of AtomsInChunk residues.
class TBioSeqGridCalculator : public TBaseObject {
  TBX_CLASS_NAME(TBioSeqGridCalculator)
public:
  // Raises EFail when ABioSeq is no sequence.
  explicit TBioSeqGridCalculator(TObject* ABioSeq);

  int32_t LineLength() const { return ChunksInLine * AtomsInChunk; }
  int32_t GetLineIndex(int32_t AtomIndex) const;
  int32_t GetLineIndexOfAtom(int32_t AtomNum) const {
    return GetLineIndex(IBsq->AtomPosition(AtomNum));
  }
  int32_t AtomNumberInLine(int32_t AtomIndex) const;
  int32_t AtomNumberInLineOfAtom(int32_t AtomNum) const {
    return AtomNumberInLine(IBsq->AtomPosition(AtomNum));
  }
  int32_t GetLinesCount() const { return GetLineIndex(IBsq->AtomsCount() - 1) + 1; }
  int32_t MaxExistingLineLength() const;

  IBioSequence* IBsq;
  TObject* BioSeq; // not owned
  int32_t AtomsInChunk = 10;
  int32_t ChunksInLine = 5;
};
