/*
 * Pins down the amino-acid id tables, name lookups, user ids, GUIDs and sequence line layout with
 * GoogleTest, mostly through literal tables of inputs and expected results. Names go to ids and
 * back again, so a changed table entry shows up on either side. User ids are checked from fixed
 * GUID bytes, where the result can be worked out by hand, and by range alone where they are
 * freshly generated. The layout checks run the grid calculator over a small fake sequence. The
 * tests share no mutable state and can run in any order.
 */
#include "molecule/residueids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The published IUPAC one- and three-letter amino-acid codes.
struct TPublished {
  const char16_t* One;
  const char16_t* Three;
};
const TPublished Published[] = {
    {u"A", u"Ala"}, {u"R", u"Arg"}, {u"N", u"Asn"}, {u"D", u"Asp"}, {u"C", u"Cys"}, {u"Q", u"Gln"},
    {u"E", u"Glu"}, {u"G", u"Gly"}, {u"H", u"His"}, {u"I", u"Ile"}, {u"L", u"Leu"}, {u"K", u"Lys"},
    {u"M", u"Met"}, {u"F", u"Phe"}, {u"P", u"Pro"}, {u"S", u"Ser"}, {u"T", u"Thr"}, {u"W", u"Trp"},
    {u"Y", u"Tyr"}, {u"V", u"Val"}, {u"U", u"Sec"}, {u"O", u"Pyl"}, {u"B", u"Asx"}, {u"Z", u"Glx"},
    {u"J", u"Xle"}, {u"X", u"Xaa"},
};

TEST(ResidueIds, CodesAgreeWithThePublishedTable) {
  for (const auto& p : Published) {
    // Narrows the single UTF-16 letter to char for the trace, which loses nothing because the
    // codes are ASCII.
    SCOPED_TRACE(std::string(p.One, p.One + 1));
    const TAcidID byOne = AcidIDFromName(p.One, 1);
    // Must stop here: 0 means not found, so if both lookups failed the comparisons below would
    // agree at 0 and pass.
    ASSERT_NE(byOne, 0u);
    EXPECT_EQ(AcidIDFromName(p.Three, 2), byOne);
    // Mode 0 takes either form of the code, while 1 and 2 accept just the one-letter or
    // three-letter form.
    EXPECT_EQ(AcidIDFromName(p.Three, 0), byOne);
    EXPECT_EQ(AcidNameByView(byOne, 1, false), p.One);
    EXPECT_EQ(AcidNameByView(byOne, 2, false), p.Three);
  }
  EXPECT_EQ(StdAcidNames().size(), 21u);
  EXPECT_EQ(NonStdAcidNames().size(), 14u);
  EXPECT_EQ(AcidNameByView(102, 3, false), u"2-aminobutanic acid");
  EXPECT_EQ(AcidNameByView(111, 3, false), u"2,4-duaminobutanoic acid");
  EXPECT_EQ(AcidNameByView(107, 3, false), u"\u03B2-alanine");
  EXPECT_EQ(AcidNameByView(163, 3, false), u"Leucine or Isoleucine");
}

TEST(ResidueIds, IdListsAndRanges) {
  EXPECT_EQ(TableAcidIDs().size(), 68u);
  EXPECT_EQ(TableAcidIDs().front(), 1u);
  EXPECT_EQ(TableAcidIDs().back(), 144u);
  // A D-form id is its L id plus 42 in the low block (9 gives 51) or plus 30 in the higher one
  // (101 gives 131). Ids 13 and 107, glycine and beta-alanine, have no D-form, so 55 and 137 are
  // gaps; 161, the id of Xaa, is outside the table too.
  for (TAcidID absent : {13u + 42u, 107u + 30u, 161u})
    EXPECT_EQ(std::count(TableAcidIDs().begin(), TableAcidIDs().end(), absent), 0);
  EXPECT_EQ(NonStdAcidIDs().size(), 13u + 6u + 6u);
  // 43 here and 25 above add up to the 68 ids of the whole table.
  EXPECT_EQ(StdAcidIDs().size(), 21u + 20u + 2u);
  EXPECT_EQ(StdAcidIDs().back(), 144u);

  EXPECT_FALSE(IsUserAcidID(1023));
  EXPECT_TRUE(IsUserAcidID(1024));
  // The top bit is set, so a comparison made on signed values would take this id for a negative
  // one and fail.
  EXPECT_TRUE(IsUserAcidID(0x80000000u));
  EXPECT_FALSE(IsWideAcidID(255));
  EXPECT_TRUE(IsWideAcidID(256));
  EXPECT_FALSE(IsDAcidID(55));
  EXPECT_FALSE(IsDAcidID(137));
  EXPECT_TRUE(IsAmbiguityAcidID(164));
  EXPECT_FALSE(HasStdOneLetterCode(18));
  // 60 is 18 + 42, the D-form of selenocysteine, and gets the same answer as its L-form.
  EXPECT_FALSE(HasStdOneLetterCode(60));
  EXPECT_TRUE(HasStdOneLetterCode(63));
  EXPECT_EQ(DAcidID(13), 0u);
  EXPECT_EQ(DAcidID(107), 0u);
  for (TAcidID id : TableAcidIDs()) {
    if (IsDAcidID(id)) continue;
    // DAcidID gives 0 for these two, so they cannot make the round trip.
    if (id == 13 || id == 107) continue;
    EXPECT_EQ(LAcidID(DAcidID(id)), id) << id;
  }
}

TEST(ResidueIds, DFormsByCaseFromNameVersusOfName) {
  struct {
    const char16_t* Name;
    uint8_t Mode;
    // Expected results of AcidIDFromName and AcidIDOfName. They part on lowercase glycine: the
    // first finds no D-form and gives 0, the second falls back to 13. The mode still has to match
    // the length, so "g" in mode 2 gives 0 from both.
    TAcidID From, Of;
  } cases[] = {
      {u"A", 0, 9, 9},       {u"Ala", 0, 9, 9},  {u"a", 0, 51, 51},   {u"ala", 2, 51, 51},
      {u"ALA", 0, 0, 0},     {u"G", 0, 13, 13},  {u"g", 0, 0, 13},    {u"g", 1, 0, 13},
      {u"g", 2, 0, 0},       {u"gly", 0, 0, 13}, {u"gly", 1, 0, 0},   {u"gly", 2, 0, 13},
      {u"Xaa", 2, 161, 161}, {u"X", 2, 0, 0},    {u"X", 1, 161, 161}, {u"pyl", 0, 144, 144},
      {u"bal", 0, 0, 0},     {u"Aad", 1, 0, 0},  {u"", 0, 0, 0},      {u"o", 1, 144, 144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Mode) << " " << c.From);
    EXPECT_EQ(AcidIDFromName(c.Name, c.Mode), c.From);
    EXPECT_EQ(AcidIDOfName(c.Name, c.Mode), c.Of);
  }
}

TEST(ResidueIds, NamesByView) {
  struct {
    TAcidID ID;
    uint8_t View;
    // Asks for X in view 1 when an L residue has no letter of its own, as with 101; view 2 still
    // gives Aad.
    bool XForEmpty;
    const char16_t* Name;
  } cases[] = {
      {51, 1, false, u"a"},
      {51, 2, false, u"ala"},
      {51, 3, false, u"D-Alanine"},
      {55, 1, false, u""},
      {55, 3, false, u""},
      {101, 1, false, u""},
      {101, 1, true, u"X"},
      {101, 2, true, u"Aad"},
      {131, 1, true, u""},
      {131, 2, false, u"aad"},
      {161, 2, false, u"Xaa"},
      {1002, 1, false, u"\u2026"},
      {1002, 3, false, u"\u2026"},
      {1001, 1, false, u""},
      {9, 0, false, u""},
      {9, 4, false, u""},
      {18, 3, false, u"Selenocysteine"},
      {0, 1, true, u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AcidNameByView(c.ID, c.View, c.XForEmpty), c.Name) << c.ID << " " << int(c.View);
}

TEST(ResidueIds, SmallHelpersAndStyles) {
  EXPECT_TRUE(IsAnyAcidLetter(u"x"));
  EXPECT_FALSE(IsAnyAcidLetter(u"Xaa"));
  EXPECT_EQ(AbbrevViewToNameView(TBsqAbbreviationView::bav1Letter), 1);
  EXPECT_EQ(AbbrevViewToNameView(TBsqAbbreviationView::bav3Letter), 2);
  EXPECT_EQ(LinesNumerationName(TBioSequenceLinesNumeration::bslnRight), u"On the right");
  TDynBioAttachIndexArray a;
  AppendAttachIndex(a, 3);
  EXPECT_EQ(a, TDynBioAttachIndexArray{3});
  const auto& style = BioSequenceImportStyle();
  EXPECT_EQ(style.SequenceStyle, DefaultBioSequenceStyle);
  EXPECT_EQ(style.CommentStyle.Size, 20);
  EXPECT_EQ(style.CommentStyle.Name, u"Arial");
  EXPECT_TRUE(style.CommentStyle.Charset.empty());
}

// The array reference fixes the length at 16 at compile time. The bytes are copied in memory
// order, so the multi-byte fields of the GUID take the host's byte order.
plat::TGuid GuidOfBytes(const uint8_t (&B)[16]) {
  plat::TGuid g;
  std::memcpy(&g, B, 16);
  return g;
}

TEST(ResidueIds, UserIdsStayAboveTheReservedRange) {
  // The checksum of these bytes is 753, below 1024; the others' are 0x1344B4AA and 0x31311D77.
  const uint8_t low[16] = {0x5a, 0x8c, 0x83, 0,    0,    0,    0,    0,
                           0xef, 0xcd, 0xab, 0x90, 0x78, 0x56, 0x34, 0x12};
  // A checksum below 1024 would land among the reserved ids, so it is remapped: 270 << 21 is
  // 566231040, and 1777 fits in the low 21 bits, so the XOR acts as a sum, 566232817.
  EXPECT_EQ(UserAcidIDFromGuid(GuidOfBytes(low)), ((1023u - 753u) << 21) ^ (753u + 1024u));
  EXPECT_EQ(UserAcidIDFromGuid(GuidOfBytes(low)), 566232817u);
  const uint8_t zero[16] = {};
  EXPECT_EQ(UserAcidIDFromGuid(GuidOfBytes(zero)), 0x1344B4AAu);
  const uint8_t seq[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // Already above the reserved range, so the checksum is the id unchanged.
  EXPECT_EQ(UserAcidIDFromGuid(GuidOfBytes(seq)), 0x31311D77u);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(IsUserAcidID(NewUserAcidID()));
}

TEST(ResidueIds, NewGuidIsVersion4AndFresh) {
  const plat::TGuid a = NewGUID(), b = NewGUID();
  EXPECT_NE(a, b);
  // The top four bits of D3 hold the version; the top two bits of D4[0], checked next, hold the
  // variant, binary 10.
  EXPECT_EQ(a.D3 >> 12, 4);
  EXPECT_EQ(a.D4[0] & 0xC0, 0x80);
}

// A stand-in sequence of the given atom numbers.
class TFakeSequence : public TObject, public IBioSequence {
public:
  explicit TFakeSequence(int32_t N) {
    // Atom numbers are 2, 4, 6 and so on, so a number is never equal to its position and odd
    // numbers are absent.
    for (int32_t i = 1; i <= N; ++i) Atoms.push_back(i * 2);
  }
  bool IsFirstAtom(int32_t A) const override { return !Atoms.empty() && Atoms.front() == A; }
  bool IsLastAtom(int32_t A) const override { return !Atoms.empty() && Atoms.back() == A; }
  int32_t AtomsCount() const override { return static_cast<int32_t>(Atoms.size()); }
  int32_t AtomPosition(int32_t A) const override {
    auto it = std::find(Atoms.begin(), Atoms.end(), A);
    return A > 0 && it != Atoms.end() ? static_cast<int32_t>(it - Atoms.begin()) : -1;
  }
  TMolDataSpecialBond* GetSpecialBond() override { return nullptr; }
  TBioSeqGridCalculator* GetGridCalc() override { return nullptr; }
  std::vector<int32_t> Atoms;
};

TEST(ResidueIds, SequenceLayout) {
  struct {
    // An empty sequence still takes one line; 101 atoms fill lines of 50, 50 and 1.
    int32_t Atoms, Lines, MaxLen;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {50, 1, 50}, {51, 2, 50}, {101, 3, 50}};
  for (const auto& c : cases) {
    TFakeSequence seq(c.Atoms);
    TBioSeqGridCalculator calc(&seq);
    EXPECT_EQ(calc.LineLength(), 50);
    EXPECT_EQ(calc.GetLinesCount(), c.Lines) << c.Atoms;
    EXPECT_EQ(calc.MaxExistingLineLength(), c.MaxLen) << c.Atoms;
  }
  TFakeSequence seq(51);
  TBioSeqGridCalculator calc(&seq);
  // Positions count from 0 but numbers in a line from 1: position 50 opens the second line,
  // position 49 closes the first.
  EXPECT_EQ(calc.AtomNumberInLine(50), 1);
  EXPECT_EQ(calc.GetLineIndex(50), 1);
  EXPECT_EQ(calc.AtomNumberInLine(49), 50);
  EXPECT_EQ(calc.GetLineIndexOfAtom(102), 1); // the 51st atom
  EXPECT_EQ(calc.AtomNumberInLineOfAtom(102), 1);
  EXPECT_EQ(calc.GetLineIndexOfAtom(3), 0); // not in the sequence
  // Line index 0 is also the first line, so only this 0 tells an absent atom from a present one.
  EXPECT_EQ(calc.AtomNumberInLineOfAtom(3), 0);
  calc.AtomsInChunk = 0; // no room: no division by zero
  EXPECT_EQ(calc.GetLinesCount(), 1);

  TObject notASequence;
  // Braces are needed: with parentheses the statement would parse as the declaration of a
  // reference named notASequence.
  EXPECT_THROW(TBioSeqGridCalculator{&notASequence}, EFail);
}

} // namespace
