/*
 * Exercises the add-data building blocks: atom lists, brackets, byte blobs, the collection
 * template and the word block. Text and set operations are checked against literal results, while
 * stored forms are compared byte by byte with layouts built by hand through TBytes and then loaded
 * back. A change to a stored layout therefore fails here even when writer and reader still agree
 * with each other. Most objects are changed step by step, so later expectations in a test depend
 * on the calls before them.
 */
#include "molecule/mol_data.h"

#include <gtest/gtest.h>

#include "containers/vectors.h"
#include "molecule/mol_data_testutil.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/mol_datastyles.h"

namespace {

using Atoms = std::vector<uint16_t>;

TEST(MolDataAtomsList, TextForms) {
  // Brackets around the numbers are optional and an item that is no number is skipped. Numbers are
  // cut to 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535.
  struct {
    const char16_t* Text;
    Atoms Expected;
  } cases[] = {
      {u"[3 4 12]", {3, 4, 12}}, {u"[1 2 x 3]", {1, 2, 3}}, {u"", {}},        {u"[]", {}},
      {u"[70000]", {4464}},      {u"  [5   6]  ", {5, 6}},  {u"7 8", {7, 8}}, {u"[-1]", {65535}},
  };
  for (const auto& c : cases) {
    auto l = TMolDataAtomsList::CreateFromString(c.Text);
    EXPECT_EQ(l->Values(), c.Expected);
  }
  EXPECT_EQ(TMolDataAtomsList({3, 4, 12}).asString(), u"[3 4 12]");
  EXPECT_EQ(TMolDataAtomsList().asString(), u"");
  EXPECT_EQ(TMolDataAtomsList({3, 4, 12}).AsDynArray(), (TDynInt32Array{3, 4, 12}));
}

TEST(MolDataAtomsList, MembershipAndSets) {
  TMolDataAtomsList l{3, 4, 12};
  EXPECT_FALSE(l.AddAtomNum(4));
  EXPECT_EQ(l.Count(), 3);
  EXPECT_TRUE(l.AddAtomNum(7));
  EXPECT_EQ(l.AtomIndex(7), 3);
  // 65539 cut to 16 bits would be 3, which is in the list; the lookup has to compare the full
  // number.
  EXPECT_EQ(l.AtomIndex(65536 + 3), -1);
  EXPECT_TRUE(l.DeleteAtom(4));
  EXPECT_FALSE(l.DeleteAtom(4));
  // Deleting closes the gap and keeps the order of the rest: 3 4 12 7 without 4.
  EXPECT_EQ(l.Values(), (Atoms{3, 12, 7}));
  EXPECT_TRUE(l.HasAllAtoms({}));
  EXPECT_TRUE(l.HasAllAtoms({12, 3}));
  EXPECT_FALSE(l.HasAllAtoms({12, 4}));

  // The same three atoms in another order than in l, since inclusion must not depend on order.
  TMolDataAtomsList same{7, 3, 12}, part{12}, other{1, 2}, empty;
  // A nil list counts as included, even strictly, yet intersects nothing.
  EXPECT_TRUE(l.Includes(nullptr, true));
  EXPECT_TRUE(l.Includes(&same, false));
  EXPECT_FALSE(l.Includes(&same, true));
  EXPECT_TRUE(l.Includes(&part, true));
  EXPECT_TRUE(l.Includes(&empty, true));
  EXPECT_FALSE(l.Includes(&other, false));
  EXPECT_FALSE(l.Intersects(nullptr));
  EXPECT_TRUE(l.Intersects(&part));
  EXPECT_FALSE(l.Intersects(&other));
}

TEST(MolDataAtomsList, CopiesAndRenumbering) {
  TMolDataAtomsList l{0, 5, 0, 7};
  // Copy keeps zero entries even with the flag set; CopyFrom below obeys it.
  EXPECT_EQ(TMolDataAtomsList::Copy(l, true)->Values(), (Atoms{0, 5, 0, 7}));
  TMolDataAtomsList c{1};
  EXPECT_TRUE(c.CopyFrom(&l, true));
  EXPECT_EQ(c.Values(), (Atoms{5, 7}));
  // A nil source still empties the target, so false does not mean that the list was left alone.
  EXPECT_FALSE(c.CopyFrom(nullptr, true));
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(TMolDataAtomsList::CreateCount(3)->Values(), (Atoms{0, 0, 0}));

  // old 1 -> 3, 2 -> removed, 3 -> 1, 4 stays; 9 lies outside the table and stays
  TMolDataAtomsList r{1, 2, 3, 4, 9};
  EXPECT_TRUE(r.RenumAtoms({0, 3, -1, 1, 4}));
  // Each entry is looked up once by its old number: the 3 that came from 1 is not mapped on to 1.
  EXPECT_EQ(r.Values(), (Atoms{3, 1, 4, 9}));
  // All entries map to themselves or lie outside the table, so nothing changed.
  EXPECT_FALSE(r.RenumAtoms({0, 1, 2, 3, 4}));
}

TEST(MolDataAtomsList, StoredForm) {
  TMolDataAtomsList l{3, 4, 12};
  const auto bytes = StoredBytes(l);
  EXPECT_EQ(bytes, TBytes::AtomList(l).B);
  // chunk head, then the vector's chunk: element size 2 and count 3
  EXPECT_EQ(bytes[0], bytes.size());
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[11], 2);
  EXPECT_EQ(bytes[13], 3);

  std::vector<uint16_t> many(3000);
  // The largest value is 2999 * 7 + 1 = 20994, so no entry wraps and all are distinct.
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<uint16_t>(i * 7 + 1);
  TMolDataAtomsList big(many);
  EXPECT_EQ(RoundTrip(big)->Values(), many);
  ExpectTruncationsRefused<TMolDataAtomsList>(bytes);
}

TEST(MolDataAtomsList, NewerDataInsideTheChunkIsSkipped) {
  TMolDataAtomsList l{3, 4};
  TBytes payload;
  // The extra integer is inside the chunk and must be skipped, while the 99 appended later lies
  // behind it and must be the next value read.
  payload.Add(TBytes::U16Vector(l.Values(), l.Limit(), l.Delta())).I32(0x12345678);
  TBytes all = TBytes::Chunk(0, payload);
  all.I32(99);
  TFixedMemStream in(all.B);
  EXPECT_EQ(TMolDataAtomsList::Load(in)->Values(), (Atoms{3, 4}));
  EXPECT_EQ(in.ReadInt32(), 99);
  EXPECT_TRUE(in.Valid());
}

TEST(MolDataBrackets, TextAndEquality) {
  // The last group has only three numbers and gives no bracket.
  auto b = TMolDataBrackets::CreateFromString(u"(1 2 3 4)(5.5 6 7 8)(1 2 3)");
  ASSERT_EQ(b->Count(), 2);
  float x1, y1, x2, y2;
  ASSERT_TRUE(b->GetBracket(1, x1, y1, x2, y2));
  EXPECT_EQ(x1, 5.5f);
  EXPECT_EQ(y2, 8.0f);
  EXPECT_FALSE(b->GetBracket(2, x1, y1, x2, y2));
  EXPECT_EQ(b->asString(), u"(1 2 3 4)(5.5 6 7 8)");
  EXPECT_EQ(TMolDataBrackets::CreateFromString(u"")->Count(), 0);

  auto c = TMolDataBrackets::Copy(b.get());
  EXPECT_EQ(c->Limit(), 2);
  EXPECT_TRUE(c->IsEqualTo(b.get()));
  c->ChangeBracket(0, 1 + 1e-8f, 2, 3, 4);
  EXPECT_TRUE(c->IsEqualTo(b.get()));
  c->ChangeBracket(0, 1.5f, 2, 3, 4);
  EXPECT_FALSE(c->IsEqualTo(b.get()));
  c->ChangeBracket(5, 0, 0, 0, 0); // nothing
  // Copy raises for nil, whereas CopyFrom empties the target and returns false.
  EXPECT_THROW(TMolDataBrackets::Copy(nullptr), EFail);
  EXPECT_FALSE(c->CopyFrom(nullptr));
  EXPECT_EQ(c->Count(), 0);

  TMolDataBrackets s;
  s.AddBracket(1, 2, 3, 4);
  s.ShiftBrackets(1, -1);
  // After the shift the bracket is (2 1 4 3). Adding 1 to each X and then scaling by 2 and 10
  // gives (6 10 10 30); scaling first would give 5 for X1.
  s.ScaleBrackets(2, 10, 1, 0); // shift first, then scale
  EXPECT_EQ(s.asString(), u"(6 10 10 30)");
}

TEST(MolDataBrackets, StoredForm) {
  TMolDataBrackets b;
  b.AddBracket(1, 2, 3, 4);
  // the collection's form: count, limit, delta as int16, then 16 raw bytes per bracket
  TBytes payload;
  payload.U16(1).U16(2).U16(2).F32(1).F32(2).F32(3).F32(4);
  const auto bytes = StoredBytes(b);
  EXPECT_EQ(bytes, TBytes::Chunk(0, payload).B);
  auto back = RoundTrip(b);
  EXPECT_TRUE(back->IsEqualTo(&b));
  ExpectTruncationsRefused<TMolDataBrackets>(bytes);
}

TEST(MolDataBlob, BytesAndStreams) {
  TMolDataBlob blob;
  EXPECT_EQ(blob.Count(), 1000);
  EXPECT_EQ(blob.Bytes()[999], 0);

  TMemStream src;
  src.WriteTextExactA("abcdef");
  // Length -1 takes everything from position 2 to the end of the stream.
  EXPECT_TRUE(blob.FillFromStream(&src, -1, 2));
  EXPECT_EQ(std::string(blob.Bytes().begin(), blob.Bytes().end()), "cdef");
  EXPECT_TRUE(blob.FillFromStream(&src, 3, 0));
  EXPECT_EQ(blob.Count(), 3);
  // Without a stream the old three bytes go too, so a failed fill leaves no stale content.
  EXPECT_FALSE(blob.FillFromStream(nullptr, 3, 0));
  EXPECT_EQ(blob.Count(), 0);

  // a length beyond the stream is refused without reading or allocating it
  TMemStream short_;
  short_.WriteTextExactA("xy");
  EXPECT_FALSE(blob.FillFromStream(&short_, int64_t{1} << 40, 0));
  EXPECT_FALSE(short_.Valid());
  EXPECT_EQ(blob.Count(), 0);

  TMolDataBlob b2;
  EXPECT_TRUE(b2.FillFromStream(&src, 4, 1));
  TMemStream out;
  EXPECT_TRUE(b2.FillStream(&out, -1));
  EXPECT_EQ(out.GetSize(), 4);
  EXPECT_FALSE(b2.FillStream(nullptr, 0));

  auto back = RoundTrip(b2);
  EXPECT_EQ(back->Count(), 4);
  EXPECT_TRUE(back->IsEqual(&b2));
  EXPECT_FALSE(back->IsEqual(nullptr));
  // blob is empty since the refused fill, so it differs from the four bytes in length already.
  EXPECT_FALSE(back->IsEqual(&blob));
  auto copy = TMolDataBlob::Copy(b2);
  EXPECT_TRUE(copy->IsEqual(&b2));
}

// A copy's limit is part of its stored form: the style collections make room for the
// source's count, the others take the default of 10; the delta is 10 throughout.
TEST(MolDataCollOf, CopiesHaveTheLimitOfTheirKind) {
  TMolDataDrawStyles styles;
  for (int32_t id : {1, 2, 3}) {
    TMolDataDrawStyle d;
    d.StyleID = id;
    styles.AddStyle(&d);
  }
  TMolDataBondDrawStyles refs;
  refs.SetDrawBondStyleID(1, 2, 1);
  // The limits 3, 1 and 2 of these sources differ from 10, so a limit taken over from the source
  // would show in the copy.
  TMolDataDistrCharges charges(3, 3);
  charges.Insert(new TMolDataDistrCharge({1, 2}, 1, 0));
  TMolDataMonomers monomers(1, 1);
  monomers.Insert(new TMolDataMonomer{1, 2});
  TMolDataSpecialBonds bonds(2, 2);
  bonds.Insert(new TMolDataSpecialBond(1));

  const struct {
    const char* Kind;
    std::unique_ptr<TColl> Copy;
    int32_t Count, Limit;
  } cases[] = {
      {"draw styles", TMolDataDrawStyles::Copy(styles), 3, 3},
      {"bond draw styles", TMolDataBondDrawStyles::Copy(refs), 1, 1},
      {"charges", TMolDataDistrCharges::Copy(&charges), 1, 10},
      {"monomers", TMolDataMonomers::Copy(&monomers), 1, 10},
      {"special bonds", TMolDataSpecialBonds::Copy(&bonds), 1, 10},
      {"no charges", TMolDataDistrCharges::Copy(nullptr), 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    EXPECT_EQ(c.Copy->Count(), c.Count);
    EXPECT_EQ(c.Copy->Limit(), c.Limit);
    EXPECT_EQ(c.Copy->Delta(), 10);
  }
}

} // namespace

TEST(MolDataWordBlock, LengthBeforeTheBlockAndSkipOnLoad) {
  TMemStream s;
  // Errors are to show in Valid() instead of as exceptions, as the oversized block below needs.
  s.SetExceptOnError(false);
  // The bytes around the block show that the length goes to its own place and that writing then
  // continues behind the block.
  s.WriteByte(0xAA);
  int64_t pos;
  StartStoreWordBlock(s, pos);
  s.WriteInteger(7);
  s.WriteByte(1);
  EndStoreWordBlock(s, pos);
  s.WriteByte(0xBB);
  const std::vector<uint8_t> bytes(s.RawMemory(), s.RawMemory() + s.GetSize());
  // The length 5 counts the integer and the byte, but not its own two bytes.
  EXPECT_EQ(bytes, TBytes().U8(0xAA).U16(5).I32(7).U8(1).U8(0xBB).B);

  // Reading only part of the block still lands behind it.
  TFixedMemStream in(bytes);
  EXPECT_EQ(in.ReadByte(), 0xAA);
  int32_t len;
  StartLoadWordBlock(in, pos, len);
  EXPECT_EQ(len, 5);
  // Four of the five bytes are read; the remaining 1 is left for EndLoadWordBlock to pass over.
  EXPECT_EQ(in.ReadInteger(), 7);
  EndLoadWordBlock(in, pos, len);
  EXPECT_EQ(in.ReadByte(), 0xBB);

  // A block too long for its word is an error, not a wrong length.
  TMemStream big;
  big.SetExceptOnError(false);
  StartStoreWordBlock(big, pos);
  // 65536 bytes are one more than a word can express; cut to 16 bits the length would read 0.
  for (int i = 0; i < 0x10000; ++i) big.WriteByte(0);
  EndStoreWordBlock(big, pos);
  EXPECT_FALSE(big.Valid());
}
