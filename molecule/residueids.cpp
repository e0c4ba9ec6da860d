/*
 * Maps residue IDs to names and back, sorts IDs into kinds by numeric range, makes IDs for user
 * residues and lays sequences out in lines. The three name tables hold no D forms: such an ID is
 * the L form's plus 42 or 30, and its name is derived from the L row. The offsets and range tests
 * therefore have to change together with the tables. ID lists are built on first use and then
 * shared, while the grid calculator works apart from the tables, on positions its sequence
 * reports.
 */
#include "molecule/residueids.h"

#include <array>

#include "core/crc32.h"
#include "core/zyxstr.h"
#include "platform/guid.h"

namespace {

constexpr TAcidNames StdNames[] = {
    {1, u"Q", u"Gln", u"Glutamine"},      {2, u"W", u"Trp", u"Tryptophan"},
    {3, u"E", u"Glu", u"Glutamic acid"},  {4, u"R", u"Arg", u"Arginine"},
    {5, u"T", u"Thr", u"Threonine"},      {6, u"Y", u"Tyr", u"Tyrosine"},
    {7, u"I", u"Ile", u"Isoleucine"},     {8, u"P", u"Pro", u"Proline"},
    {9, u"A", u"Ala", u"Alanine"},        {10, u"S", u"Ser", u"Serine"},
    {11, u"D", u"Asp", u"Aspartic acid"}, {12, u"F", u"Phe", u"Phenylalanine"},
    {13, u"G", u"Gly", u"Glycine"},       {14, u"H", u"His", u"Histidine"},
    {15, u"K", u"Lys", u"Lysine"},        {16, u"L", u"Leu", u"Leucine"},
    {17, u"C", u"Cys", u"Cysteine"},      {18, u"U", u"Sec", u"Selenocysteine"},
    {19, u"V", u"Val", u"Valine"},        {20, u"N", u"Asn", u"Asparagine"},
    {21, u"M", u"Met", u"Methionine"},
};

constexpr TAcidNames NonStdNames[] = {
    {101, u"", u"Aad", u"2-aminoadipic acid"},
    {102, u"", u"Abu", u"2-aminobutanic acid"},
    {103, u"", u"Aca", u"2-aminocapric acid"},
    {104, u"", u"Apm", u"2-aminopimelic acid"},
    {105, u"", u"Asu", u"2-aminosuberic acid"},
    {106, u"", u"Aze", u"2-carboxyazetidine"},
    {107, u"", u"Bal", u"\u03B2-alanine"},
    {108, u"", u"Cha", u"Cyclohexylalanine"},
    {109, u"", u"Cit", u"Citrulline"},
    {110, u"", u"Cya", u"3-sulfoalanine"},
    {111, u"", u"Dab", u"2,4-duaminobutanoic acid"},
    {112, u"", u"Dpr", u"2,3-diaminopropanoic acid"},
    {113, u"", u"Dsu", u"2,7-diaminosuberic acid"},
    {114, u"O", u"Pyl", u"Pyrrolysine"},
};

constexpr TAcidNames AmbiguityNames[] = {
    {161, u"X", u"Xaa", u"Any / unknown amino acid"},
    {162, u"B", u"Asx", u"Asparagine or aspartic acid"},
    {163, u"J", u"Xle", u"Leucine or Isoleucine"},
    {164, u"Z", u"Glx", u"Glutamine or glutamic acid"},
};

bool InRange(TAcidID ID, TAcidID Lo, TAcidID Hi) { return ID >= Lo && ID <= Hi; }

// Returns a pointer into the static tables, so it stays valid. D forms, the gap and user IDs have
// no row and give nullptr.
const TAcidNames* FindRow(TAcidID ID) {
  for (auto table : {StdAcidNames(), NonStdAcidNames(), AmbiguityAcidNames()})
    for (const auto& row : table)
      if (row.ID == ID) return &row;
  return nullptr;
}

std::u16string_view NameOfView(const TAcidNames& Row, uint8_t View) {
  switch (View) {
  case 1:
    return Row.OneLetter;
  case 2:
    return Row.ThreeLetter;
  default:
    return Row.FullName;
  }
}

TDynAcidIDArray CollectIDs(bool (*Pred)(TAcidID)) {
  TDynAcidIDArray r;
  // The ID is 32 bits wide, so the loop can step to 256 and end. The resulting list is ascending.
  for (TAcidID id = 0; id <= 255; ++id)
    if (Pred(id)) r.push_back(id);
  return r;
}

} // namespace

std::span<const TAcidNames> StdAcidNames() { return StdNames; }
std::span<const TAcidNames> NonStdAcidNames() { return NonStdNames; }
std::span<const TAcidNames> AmbiguityAcidNames() { return AmbiguityNames; }

const TDynAcidIDArray& TableAcidIDs() {
  // Read-only lists of identifiers: the shut-down never reaches them.
  static const TDynAcidIDArray ids = CollectIDs(
      [](TAcidID id) { return InRange(id, 1, 21) || InRange(id, 101, 114) || IsDAcidID(id); });
  return ids;
}

// Together with StdAcidIDs this splits TableAcidIDs without overlap: 114 and its D form 144 count
// as standard, although 114 has its row in the non-standard table.
const TDynAcidIDArray& NonStdAcidIDs() {
  // Read-only: the shut-down never reaches it.
  static const TDynAcidIDArray ids = CollectIDs([](TAcidID id) {
    return InRange(id, 101, 113) || InRange(id, 131, 136) || InRange(id, 138, 143);
  });
  return ids;
}

const TDynAcidIDArray& StdAcidIDs() {
  // Read-only: the shut-down never reaches it.
  static const TDynAcidIDArray ids = CollectIDs([](TAcidID id) {
    return InRange(id, 1, 21) || InRange(id, 43, 54) || InRange(id, 56, 63) || id == 114 ||
           id == 144;
  });
  return ids;
}

std::u16string_view LinesNumerationName(TBioSequenceLinesNumeration V) {
  switch (V) {
  case TBioSequenceLinesNumeration::bslnNone:
    return u"None";
  case TBioSequenceLinesNumeration::bslnLeft:
    return u"On the left";
  case TBioSequenceLinesNumeration::bslnRight:
    return u"On the right";
  case TBioSequenceLinesNumeration::bslnMixed:
    return u"Mixed";
  }
  return u"";
}

TBioSequenceImportStyle& BioSequenceImportStyle() {
  // Nothing of the library asks for it yet: the shut-down never reaches it.
  static TBioSequenceImportStyle style{DefaultBioSequenceStyle, DefaultGrFontInfo};
  return style;
}

bool IsUserAcidID(TAcidID ID) { return ID > MaxReservedAcidID; }
// The reserved 1001 and 1002 are wide without being user IDs. A wide ID has no bit in a
// TAcidIDSet, which holds 0 to 255.
bool IsWideAcidID(TAcidID ID) { return ID > 255; }

bool IsDAcidID(TAcidID ID) {
  return InRange(ID, 43, 54) || InRange(ID, 56, 63) || InRange(ID, 131, 136) ||
         InRange(ID, 138, 144);
}

bool IsAmbiguityAcidID(TAcidID ID) { return InRange(ID, 161, 164); }

// Selenocysteine, 18, and its D form 60 are left out although the table gives 18 the letter U.
bool HasStdOneLetterCode(TAcidID ID) {
  return InRange(ID, 1, 17) || InRange(ID, 19, 21) || InRange(ID, 43, 54) || InRange(ID, 56, 59) ||
         InRange(ID, 61, 63);
}

// Glycine (13) and β-alanine (107) have no D form, which leaves 55 and 137 unused. For example, 9
// gives 51 and 114 gives 144; an ID without a D form gives 0.
TAcidID DAcidID(TAcidID ID) {
  if (InRange(ID, 1, 12) || InRange(ID, 14, 21)) return ID + 42;
  if (InRange(ID, 101, 106) || InRange(ID, 108, 114)) return ID + 30;
  return 0;
}

TAcidID LAcidID(TAcidID ID) {
  if (InRange(ID, 43, 54) || InRange(ID, 56, 63)) return ID - 42;
  if (InRange(ID, 131, 136) || InRange(ID, 138, 144)) return ID - 30;
  return 0;
}

TAcidID AcidIDFromName(std::u16string_view Name, uint8_t Mode) {
  // An empty name would equal the empty one-letter codes of the non-standard table.
  if (Name.empty()) return 0;
  const bool one = Mode == 0 || Mode == 1, three = Mode == 0 || Mode == 2;
  for (auto table : {StdAcidNames(), NonStdAcidNames(), AmbiguityAcidNames()})
    for (const auto& row : table) {
      if ((three && row.ThreeLetter == Name) || (one && row.OneLetter == Name)) return row.ID;
      // Only all-lower-case text can match here: "ala" finds row 9 and returns 51, while "ALA"
      // matches nothing.
      if ((three && AsciiLowerCase(row.ThreeLetter) == Name) ||
          (one && AsciiLowerCase(row.OneLetter) == Name)) {
        // A row without a D form doesn't end the search, so "gly" and "x" run through all tables
        // and give 0.
        if (TAcidID d = DAcidID(row.ID)) return d;
      }
    }
  return 0;
}

TAcidID AcidIDOfName(std::u16string_view Name, uint8_t Mode) {
  TAcidID id = AcidIDFromName(Name, Mode);
  if (id != 0) return id;
  // Glycine has no D form, so its lower-case codes can stand for 13 without ambiguity.
  if (Name == u"g" && (Mode == 0 || Mode == 1)) return 13;
  if (Name == u"gly" && (Mode == 0 || Mode == 2)) return 13;
  return 0;
}

std::u16string AcidNameByView(TAcidID ID, uint8_t View, bool XForEmpty) {
  if (View < 1 || View > 3) return {};
  if (ID == GapAcidID) return u"\u2026";
  if (IsDAcidID(ID)) {
    // XForEmpty is not passed on, so a D form whose L form has no one-letter code gives empty
    // text, never an "X". ID 51 gives "a", "ala" or "D-Alanine" by view.
    std::u16string name = AcidNameByView(LAcidID(ID), View, false);
    if (name.empty()) return name;
    return View == 3 ? u"D-" + name : AsciiLowerCase(name);
  }
  const TAcidNames* row = FindRow(ID);
  if (!row) return {};
  std::u16string name(NameOfView(*row, View));
  if (name.empty() && XForEmpty && View == 1 && InRange(ID, 101, 114)) return u"X";
  return name;
}

bool IsAnyAcidLetter(std::u16string_view S) { return S == u"X" || S == u"x"; }

int32_t AbbrevViewToNameView(TBsqAbbreviationView V) {
  switch (V) {
  case TBsqAbbreviationView::bav1Letter:
    return 1;
  case TBsqAbbreviationView::bav3Letter:
    return 2;
  }
  // Narrowed to the uint8_t view of AcidNameByView, -1 becomes 255, which gives empty text.
  return -1;
}

void AppendAttachIndex(TDynBioAttachIndexArray& A, int32_t Value) { A.push_back(Value); }

plat::TGuid NewGUID() {
  plat::TGuid result{};
  plat::TGuid g;
  bool ok = plat::CreateGuid(g);
  if (!ok) {
    // The second attempt runs with COM set up on this thread. Only an initialization made here is
    // undone, so the caller's own COM state stays as it was.
    const bool didInit = plat::InitializeThreadCom();
    ok = plat::CreateGuid(g);
    if (didInit) plat::UninitializeThreadCom();
  }
  if (ok) result = g;
  return result;
}

TAcidID UserAcidIDFromGuid(const plat::TGuid& G) {
  const uint32_t a = BufferCRC32(&G, sizeof(G));
  // A checksum below 1024 would fall among the reserved IDs, so it is remapped. The shifted part
  // uses bits 21 to 30 and the sum bits 10 and below, so the result is at least 1024: 1023 becomes
  // 2047.
  if (a >= 1024) return a;
  return ((1023u - a) << 21) ^ (a + 1024u);
}

TAcidID NewUserAcidID() { return UserAcidIDFromGuid(NewGUID()); }

TBioSeqGridCalculator::TBioSeqGridCalculator(TObject* ABioSeq)
    : IBsq(dynamic_cast<IBioSequence*>(ABioSeq)), BioSeq(ABioSeq) {
  // The cast yields null both for a null object and for one that is no IBioSequence; the inline
  // methods rely on IBsq being set.
  if (!IBsq) throw EFail(this);
}

int32_t TBioSeqGridCalculator::GetLineIndex(int32_t AtomIndex) const {
  const int32_t len = LineLength();
  return len > 0 ? AtomIndex / len : 0; // a layout without room puts everything on line 0
}

int32_t TBioSeqGridCalculator::AtomNumberInLine(int32_t AtomIndex) const {
  const int32_t len = LineLength();
  // The number is 1-based: with lines of 50, index 50 gives 1, and -1 gives 0.
  return (len > 0 ? AtomIndex % len : AtomIndex) + 1;
}

int32_t TBioSeqGridCalculator::MaxExistingLineLength() const {
  // A single line may be partly filled, so its length is the residue count: 30 residues give 30,
  // 120 give 50.
  return GetLinesCount() == 1 ? IBsq->AtomsCount() : LineLength();
}
