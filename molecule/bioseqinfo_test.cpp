/*
 * Checks group information, user names and residue records, both by their answers and by their
 * exact stored bytes. Element sets and attachment matching are asked of small groups built by
 * hand, while stored forms are compared with byte sequences put together by TBytes or fed to Load.
 * A stream has one position for writing and reading, so it is moved back to 0 before a round trip
 * is read. Comparing bytes pins the layout: a changed field order would show even if storing and
 * loading still agreed.
 */
#include "molecule/bioseqinfo.h"

#include <gtest/gtest.h>

#include "core/memstreams.h"
#include "molecule/mol_data_testutil.h"

namespace {

std::vector<uint8_t> BytesOf(TMemStream& S) {
  return std::vector<uint8_t>(S.RawMemory(), S.RawMemory() + S.GetSize());
}

// Sets the lists directly, so a case can hold empty lists, which AddAllowedAttachElement would not
// produce for its own point.
TBsqGroupInfo GroupAllowing(std::vector<TDynUInt8Array> Points) {
  TBsqGroupInfo g;
  g.AttachesToElems = std::move(Points);
  return g;
}

// The last two cases differ by one empty list: a point without elements falls back to the default
// set, while a group without points has no set to fall back to.
TEST(BsqGroupInfo, TerminalOptionsFollowAttachmentOne) {
  struct TCase {
    std::vector<TDynUInt8Array> Points;
    TBsqTerminalGroupOptions Want;
  } cases[] = {
      {{{8, 7}}, TBsqTerminalGroupOptions::btgoBoth},
      {{{8}}, TBsqTerminalGroupOptions::btgoOnlyRight},
      {{{7}}, TBsqTerminalGroupOptions::btgoOnlyLeft},
      {{{16}}, TBsqTerminalGroupOptions::btgoOnlyLeft},
      {{{}}, TBsqTerminalGroupOptions::btgoBoth}, // the default set holds O and N
      {{}, TBsqTerminalGroupOptions::btgoOnlyLeft},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GroupAllowing(cases[i].Points).TerminalOptions(), cases[i].Want);
  }
}

TEST(BsqGroupInfo, AllowedElements) {
  TBsqGroupInfo g = GroupAllowing({{7}, {}});
  EXPECT_TRUE(g.IsAllowedAttachElement(1, 7));
  EXPECT_FALSE(g.IsAllowedAttachElement(1, 8));
  EXPECT_EQ(g.GetAllowedElems(2), DefaultAttachElements());
  EXPECT_EQ(DefaultAttachElements().count(), 15u);
  EXPECT_TRUE(DefaultAttachElements().test(34)); // Se
  EXPECT_FALSE(DefaultAttachElements().test(11));
  // Points count from 1, so with two points both 3 and 0 lie just outside.
  EXPECT_TRUE(g.GetAllowedElems(3).none());
  EXPECT_TRUE(g.GetAllowedElems(0).none());
  // The raw list stays empty although the same point allows the default set.
  EXPECT_TRUE(g.GetAllowedElemsAsArray(2).empty());
  g.AddAllowedAttachElement(4, 16);
  EXPECT_EQ(g.CountAttaches(), 4);
  EXPECT_EQ(g.GetAllowedElemsAsArray(4), TDynUInt8Array{16});
  g.AddAllowedAttachElement(1, 7); // already there
  EXPECT_EQ(g.GetAllowedElemsAsArray(1), TDynUInt8Array{7});
  EXPECT_THROW(TBsqGroupInfo::Copy(nullptr), EFail);
}

TEST(BsqGroupInfo, CompatibleCombinations) {
  TBsqGroupInfo n = GroupAllowing({{7}}), s = GroupAllowing({{16}});
  EXPECT_TRUE(TBsqGroupInfo::GetCompatibleAttachesCombinations(&n, &s).empty());
  TBsqGroupInfo ns = GroupAllowing({{7}, {16}}), sn = GroupAllowing({{16}, {7}});
  // The straight order would pair 7 with 16; only the swapped one fits both points.
  EXPECT_EQ(TBsqGroupInfo::GetCompatibleAttachesCombinations(&ns, &sn),
            (TDynIntegerMatrix{{2, 1}}));
  TBsqGroupInfo any3 = GroupAllowing({{}, {}, {}});
  // Points with the default set fit each other in any order, so all 3! = 6 orders remain.
  EXPECT_EQ(TBsqGroupInfo::GetCompatibleAttachesCombinations(&any3, &any3).size(), 6u);
  // Every pair would fit here too, but five points exceed the limit of four.
  TBsqGroupInfo any5 = GroupAllowing({{}, {}, {}, {}, {}});
  EXPECT_TRUE(TBsqGroupInfo::GetCompatibleAttachesCombinations(&any5, &any5).empty());
  EXPECT_TRUE(TBsqGroupInfo::GetCompatibleAttachesCombinations(&n, &ns).empty());
}

TEST(BsqGroupInfo, StoredKindOneAndZeroReadAsProtecting) {
  for (uint8_t kind : {0, 1, 2}) {
    SCOPED_TRACE(kind);
    TBytes payload;
    if (kind == 0)
      payload.U8(0); // compact enum of width 0
    else
      payload.U8(1).U8(kind);
    // One point, whose list has one element, 7.
    payload.U8(1).U8(1).U8(7);
    TBytes all = TBytes::Chunk(0, payload);
    TFixedMemStream s(all.B.data(), static_cast<int64_t>(all.B.size()));
    TBsqGroupInfo g;
    g.Load(s);
    EXPECT_TRUE(s.Valid());
    EXPECT_EQ(g.IsLinker(), kind == 2);
    EXPECT_EQ(g.GetAllowedElemsAsArray(1), TDynUInt8Array{7});
  }
}

TEST(BsqGroupInfo, TemplateInfoStoresNamesAndTrimsThemOnLoad) {
  TTemplateBsqGroupInfo t;
  t.ShortNames = {u"Cbz ", u"Z"};
  t.FullNames = {u"Benzyloxycarbonyl"};
  t.AttachesToElems = {{7}};
  TMemStream s;
  t.Store(s);
  TBytes want;
  // The trailing blank of "Cbz " is still in the stored bytes.
  want.I32(2).Str("Cbz ").Str("Z").I32(1).Str("Benzyloxycarbonyl");
  // Enum width 1, kind 1 (protecting), one point, one element, 7.
  want.U8(1).U8(1).U8(1).U8(1).U8(7);
  EXPECT_EQ(BytesOf(s), TBytes::Chunk(0, want).B);
  s.Seek(0);
  TTemplateBsqGroupInfo r;
  r.Load(s);
  EXPECT_EQ(r.ShortName(), u"Cbz");
  EXPECT_EQ(r.ShortNames[1], u"Z");
  EXPECT_EQ(r.FullName(), u"Benzyloxycarbonyl");
  TTemplateBsqGroupInfo e;
  EXPECT_EQ(e.ShortName(), u"");
  e.SetShortName(u" Boc\t");
  EXPECT_EQ(e.ShortNames, TDynStringArray{u"Boc"});
}

TEST(NonTemplateData, StoredFormFollowsItsFlags) {
  TNonTemplateBioSubMolData d;
  d.AcidID = 300;
  d.OxySepAttaches = 4;
  TMemStream s;
  StoreNonTemplateData(s, d, {-1, 5, 7});
  TBytes want;
  // The ID byte is 0 because 300 follows in full at the end, and -1 becomes 0xFFFF. OxySepAttaches
  // 4 adds no byte, as flag 0x04 says it all.
  want.U8(0).U8(3).U16(0xFFFF).U16(5).U16(7).I32(300);
  EXPECT_EQ(BytesOf(s), TBytes::Chunk(0x05, want).B);

  s.Seek(0);
  TNonTemplateBioSubMolData r;
  TDynInt32Array at;
  LoadNonTemplateData(s, r, at);
  EXPECT_EQ(r.AcidID, 300u);
  EXPECT_EQ(r.OxySepAttaches, 4);
  EXPECT_EQ(at, (TDynInt32Array{-1, 5, 7}));

  TNonTemplateBioSubMolData named{51, u"Full", u"Ab", 3, u""};
  TMemStream t;
  StoreNonTemplateData(t, named, {});
  TBytes w2;
  // OxySepAttaches 3 has no flag of its own and takes a byte: 0x02 + 0x08 + 0x10 = 0x1A.
  w2.U8(51).U8(0).U8(3).Str("Ab").Str("Full");
  EXPECT_EQ(BytesOf(t), TBytes::Chunk(0x1A, w2).B);
}

TEST(NonTemplateData, UserInfoChunks) {
  TUserBioTemplateInfo u(u"My acid", u"Mya");
  TMemStream s;
  StoreUserInfoChunk(s, &u);
  // Reading this second chunk correctly also shows that the first load stopped exactly at the end
  // of its own.
  StoreUserInfoChunk(s, nullptr);
  s.Seek(0);
  auto r = LoadUserInfoChunk(s);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->IsEqual(&u));
  EXPECT_FALSE(r->IsEqual(nullptr));
  EXPECT_EQ(LoadUserInfoChunk(s), nullptr);
  EXPECT_TRUE(s.Valid());
  EXPECT_THROW(TUserBioTemplateInfo::Copy(nullptr), EFail);
}

} // namespace
