/*
 * Checks the clean-up binding from both sides of its global-memory blocks. The parameter and
 * coordinate blocks are compared byte for byte with bytes built by hand, and TCleanDLL runs
 * against a fake entry table. The fake entries read the molecule block back, note in the global
 * fake what arrived, and answer as fake.Mode tells them; the tests then look at the molecule's
 * positions and the error text. Since fake is shared, the fixture resets it before each test, and
 * a test has to set Mode before it calls the clean-up.
 */
#include "chemcalc/cleandll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "chemcalc/clean_testutil.h"
#include "chemcalc/cleanstandin.h"
#include "chemcalc/stereo_fixtures.h"
#include "core/gmstream.h"
#include "core/memstreams.h"
#include "molecule/coordmol.h"
#include "platform/files.h"
#include "platform/testsupport/scopedset.h"

namespace {

using cleantest::CleanTest;

// Little-endian bytes built field by field.
struct TCleanBytes {
  std::vector<uint8_t> B;
  // The type of the argument decides how many bytes are added, so callers spell it out: 10.0f adds
  // four bytes, a bare 10.0 would add eight.
  template <class T>
  TCleanBytes& Add(T V) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &V, sizeof(T));
    B.insert(B.end(), raw, raw + sizeof(T));
    return *this;
  }
  TCleanBytes& Raw(const TCleanBytes& O) {
    B.insert(B.end(), O.B.begin(), O.B.end());
    return *this;
  }
  // A chunk: its whole length (4 bytes included) in front, then the flags.
  template <class F>
  static TCleanBytes Chunk(F Flags, const TCleanBytes& Body) {
    TCleanBytes c;
    // A cell's chunk has a body of 1 + 4 + 4 = 9 bytes and one byte of flags, so its length field
    // says 4 + 1 + 9 = 14.
    c.Add(int32_t(4 + sizeof(F) + Body.B.size())).Add(Flags).Raw(Body);
    return c;
  }
};

// Reads from the start and leaves the position at the end, which is why tests seek to 0 again
// before they load.
std::vector<uint8_t> Written(TMemStream& S) {
  std::vector<uint8_t> r(size_t(S.GetSize()));
  S.Seek(0);
  S.Read(r.data(), int32_t(r.size()));
  return r;
}

TEST(CleanBlocks, ParameterChunkIsByteExact) {
  TCleanParams p;
  p.StdBondLen = 1.5f;
  p.BioSeqsParams = std::make_unique<TBioSequencesCleanParams>();
  auto* c1 = new TBioSeqCleanParams;
  c1->Partial = true, c1->AtomCellWidth = 10, c1->AtomCellHeight = 20;
  auto* c2 = new TBioSeqCleanParams;
  c2->AtomCellWidth = 3, c2->AtomCellHeight = 4;
  p.BioSeqsParams->Insert(c1);
  p.BioSeqsParams->Insert(c2);
  // Entries 0 to 5, of which only 2 and 5 hold a rectangle; the four-zero ones must not be
  // written.
  p.AtomsRects.resize(6);
  p.AtomsRects[2] = {1, 2, 3, 4};
  p.AtomsRects[5] = {-5, -6, 7, 8};

  TCleanBytes cells;
  cells.Add(int16_t(2)).Add(int16_t(4)).Add(int16_t(4)); // count, limit, delta
  cells.Raw(TCleanBytes::Chunk(uint8_t(0), TCleanBytes().Add(uint8_t(1)).Add(10.0f).Add(20.0f)));
  cells.Raw(TCleanBytes::Chunk(uint8_t(0), TCleanBytes().Add(uint8_t(0)).Add(3.0f).Add(4.0f)));
  TCleanBytes rects;
  // Two rectangles follow and 5 is the highest index; each one then brings its own atom number.
  rects.Add(int32_t(2)).Add(uint16_t(5));
  rects.Add(uint16_t(2)).Add(1.0f).Add(2.0f).Add(3.0f).Add(4.0f);
  rects.Add(uint16_t(5)).Add(-5.0f).Add(-6.0f).Add(7.0f).Add(8.0f);
  TCleanBytes body;
  body.Add(1.5f).Raw(cells).Raw(TCleanBytes::Chunk(uint8_t(0), rects));
  // Flags 7 = 1 + 2 + 4: all three parts are there, and they follow in the order of their bits.
  const TCleanBytes expected = TCleanBytes::Chunk(uint16_t(7), body);

  TMemStream s;
  p.Store(s);
  EXPECT_EQ(Written(s), expected.B);

  s.Seek(0);
  TCleanParams q;
  q.Load(s);
  EXPECT_EQ(q.StdBondLen, 1.5f);
  ASSERT_TRUE(q.BioSeqsParams);
  ASSERT_EQ(q.BioSeqsParams->Count(), 2);
  EXPECT_TRUE(q.BioSeqsParams->At(0)->Partial);
  EXPECT_EQ(q.BioSeqsParams->At(1)->AtomCellHeight, 4.0f);
  // The sizes must agree too: the highest index 5 in the block has to bring back six entries.
  EXPECT_EQ(q.AtomsRects, p.AtomsRects);
}

TEST(CleanBlocks, EmptyParametersAreAFlagsWordOnly) {
  TCleanParams p;
  p.AtomsRects.resize(1); // one entry is not written
  TMemStream s;
  p.Store(s);
  EXPECT_EQ(Written(s), TCleanBytes::Chunk(uint16_t(0), TCleanBytes()).B);
}

TEST(CleanBlocks, CoordIsByteExactAndGuardsItsRange) {
  TCleanCoord c;
  c.SetSize(2);
  c.PutX(1, 1.25f), c.PutY(1, -2);
  c.PutX(2, 3), c.PutY(2, 4);
  c.PutX(3, 99); // ignored
  EXPECT_EQ(c.GetX(0), 0);
  EXPECT_EQ(c.GetY(3), 0);
  TMemStream s;
  c.Store(s);
  EXPECT_EQ(Written(s), TCleanBytes().Add(int32_t(2)).Add(1.25f).Add(-2.0f).Add(3.0f).Add(4.0f).B);
  s.Seek(0);
  auto back = TCleanCoord::Load(s);
  EXPECT_EQ(back->Coord, c.Coord);

  // A count the block cannot hold is refused.
  TMemStream cut;
  // Promises three pairs, 24 bytes, while only 4 bytes follow.
  cut.WriteInt32(3);
  cut.WriteSingle(1);
  cut.Seek(0);
  EXPECT_THROW(TCleanCoord::Load(cut), EFail);
}

// ---- A fake library behind the entry table ----

enum class TFakeMode { Layout, Huge, Short, Throw, Headerless, Zigzag, Point };

// The entries are plain function pointers with no context argument, so their orders and findings
// have to live in a global.
struct TFake {
  TFakeMode Mode = TFakeMode::Layout;
  int Calls = 0, ExCalls = 0;
  bool ParamsFollowed = false;
  float ParamsBondLen = 0;
} fake;

// The caller reads the block after this stream object is gone, so the handle must stay valid
// beyond it.
plat::TGlobalHandle Answer(const TCleanCoord& C) {
  auto out = TGMStream::CreateStream(64, 64);
  C.Store(*out);
  return out->MemHandle;
}

plat::TGlobalHandle FakeLayout(plat::TGlobalHandle Block, bool Ex) {
  auto in = TGMStream::Open(Block);
  auto mol = T3DCoordMolecule::Load(*in);
  // Has to be noted before the parameters are loaded, because loading them moves the position on.
  fake.ParamsFollowed = in->GetPos() < in->GetSize();
  if (Ex) {
    TCleanParams p;
    p.Load(*in);
    fake.ParamsBondLen = p.StdBondLen;
  }
  const int32_t n = mol->AtomsCount();
  TCleanCoord c;
  switch (fake.Mode) {
  case TFakeMode::Throw:
    throw std::runtime_error("inside the library");
  // A block not written through TGMStream, its first four bytes set to zero.
  case TFakeMode::Headerless: {
    plat::TGlobalHandle h = plat::GMAllocate(64);
    auto* p = static_cast<int32_t*>(plat::GMLock(h));
    p[0] = 0;
    plat::GMUnlock(h);
    return h;
  }
  case TFakeMode::Short:
    // One pair too few: a fragment of two atoms gets one.
    c.SetSize(n - 1);
    return Answer(c);
  default:
    c.SetSize(n);
    // Atom j of a component at (100 (j - 1), 50 (j - 1)).
    for (int32_t j = 1; j <= n; ++j) c.PutX(j, 100.0f * (j - 1)), c.PutY(j, 50.0f * (j - 1));
    // A chain drawn all trans.
    if (fake.Mode == TFakeMode::Zigzag)
      for (int32_t j = 1; j <= n; ++j) c.PutY(j, j % 2 ? 0.0f : 50.0f);
    // Every atom on one point: nothing can be read.
    if (fake.Mode == TFakeMode::Point)
      for (int32_t j = 1; j <= n; ++j) c.PutX(j, 0), c.PutY(j, 0);
    // Twice CleanMaxCoord, and on the last atom only, so a single bad coordinate must be enough to
    // refuse the answer.
    if (fake.Mode == TFakeMode::Huge) c.PutX(n, 1000000);
    return Answer(c);
  }
}

// Only its address matters: Complete() asks for a GetVersion entry that is not nil.
void TBX_STDCALL FakeVersion() {}
plat::TGlobalHandle TBX_STDCALL FakeOptimize(plat::TGlobalHandle B) {
  ++fake.Calls;
  return FakeLayout(B, false);
}
// Counted apart from FakeOptimize, so a test can tell which of the two entries was taken.
plat::TGlobalHandle TBX_STDCALL FakeOptimizeEx(plat::TGlobalHandle B) {
  ++fake.ExCalls;
  return FakeLayout(B, true);
}

const TCleanEntries FakeEntries{&FakeVersion, &FakeOptimize, nullptr, &FakeOptimizeEx};
const TCleanEntries FakeEntriesNoEx{&FakeVersion, &FakeOptimize, nullptr, nullptr};

class CleanFake : public CleanTest {
protected:
  void SetUp() override {
    CleanTest::SetUp();
    fake = TFake{};
  }
  // Two fragments of two atoms each, drawn at (1, 2), (3, 4), (5, 6), (7, 8).
  static std::unique_ptr<TMolecule> TwoFragments() {
    auto m = MakeMol({u"C ", u"C ", u"O ", u"O "}, {{1, 2, bcSingle}, {3, 4, bcSingle}});
    // AtomPtr counts from 0, while the bonds above and GetX count from 1.
    for (int32_t i = 1; i <= 4; ++i) m->AtomPtr(i - 1)->X = 2 * i - 1, m->AtomPtr(i - 1)->Y = 2 * i;
    return m;
  }
};

TEST_F(CleanFake, TwoFragmentsSideBySide) {
  auto m = TwoFragments();
  TCleanDLL dll(FakeEntries);
  ASSERT_TRUE(dll.Loaded());
  TCleanParams p;
  p.StdBondLen = 42;
  EXPECT_TRUE(dll.CleanMolecule(m.get(), false, &p));
  // One call for each connected component, not one for the molecule.
  EXPECT_EQ(fake.ExCalls, 2);
  EXPECT_TRUE(dll.OptimizeMoleculeExCalled);
  EXPECT_TRUE(fake.ParamsFollowed);
  EXPECT_EQ(fake.ParamsBondLen, 42);
  // Each fragment 100 wide: total width 2 (round(110) + 1) = 222, scale 10000 / 222.
  const double scale = 10000.0 / 222;
  const int32_t right1 = TrueRound(100 * scale);
  // The gap is a twentieth of the first width plus 333: 4505 * 0.05 + 333 = 558.25, rounded to
  // 558, so the second fragment starts at 4505 + 558 = 5063.
  const int32_t left2 = right1 + TrueRound(right1 * 0.05 + 333);
  const int32_t expectX[] = {0, right1, left2, TrueRound(100 * scale + left2)};
  const int32_t expectY[] = {0, TrueRound(50 * scale), 0, TrueRound(50 * scale)};
  for (int32_t i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m->GetX(i), expectX[i - 1]);
    EXPECT_EQ(m->GetY(i), expectY[i - 1]);
  }
  // Plain numbers hold the result even if the formulas above and the layout code should go wrong
  // in the same way.
  EXPECT_EQ(m->GetX(2), 4505);
  EXPECT_EQ(m->GetX(3), 5063);
}

// With OptimizeMoleculeEx nil the call falls back to OptimizeMolecule, and the block must end
// right after the molecule.
TEST_F(CleanFake, WithoutTheExtendedEntryNoParametersGoAlong) {
  auto m = TwoFragments();
  TCleanDLL dll(FakeEntriesNoEx);
  EXPECT_TRUE(dll.CleanMolecule(m.get(), false, nullptr));
  EXPECT_EQ(fake.Calls, 2);
  EXPECT_EQ(fake.ExCalls, 0);
  EXPECT_FALSE(fake.ParamsFollowed);
  EXPECT_FALSE(dll.OptimizeMoleculeExCalled);
}

TEST_F(CleanFake, BadAnswersKeepTheOldLayout) {
  struct TCase {
    TFakeMode Mode;
    const char16_t* Error;
  };
  // Only an exception inside the library leaves a text; the other answers are refused with
  // LastError empty.
  const TCase cases[] = {{TFakeMode::Huge, u""},
                         {TFakeMode::Short, u""},
                         {TFakeMode::Headerless, u""},
                         {TFakeMode::Throw, u"Fatal error in Tesmor.dll"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    fake.Mode = c.Mode;
    auto m = TwoFragments();
    // A new object for each case, so no error text is carried over from the case before.
    TCleanDLL dll(FakeEntries);
    EXPECT_FALSE(dll.CleanMolecule(m.get(), false, nullptr));
    EXPECT_EQ(dll.LastError(), c.Error);
    for (int32_t i = 1; i <= 4; ++i) {
      EXPECT_EQ(m->GetX(i), 2 * i - 1);
      EXPECT_EQ(m->GetY(i), 2 * i);
    }
  }
}

TEST_F(CleanFake, KeptStereoLostByTheLayoutKeepsTheOldLayout) {
  struct TCase {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
    TFakeMode Mode;
  };
  // The fake draws a chain all trans (a Z double bond turns E), or every atom on one
  // point (a centre cannot be read).
  TCase cases[] = {{"(Z)-but-2-ene", ReadMol(stereotest::k_z_but_2_ene), TFakeMode::Zigzag},
                   {"(R)-1-cyclohexylethanol", cleantest::CyclohexylEthanol(25), TFakeMode::Point}};
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fake.Mode = c.Mode;
    TMolecule& m = *c.Mol;
    std::vector<std::pair<int32_t, int32_t>> drawn;
    std::vector<int32_t> codes;
    for (int32_t i = 1; i <= m.AtomsCount(); ++i) drawn.emplace_back(m.GetX(i), m.GetY(i));
    // Bond codes are noted as well as positions, because a refused layout has to leave both as
    // they were.
    for (auto [a, b] : cleantest::Bonds(m)) codes.push_back(m.GetBond(a, b));
    TCleanDLL dll(FakeEntries);
    EXPECT_FALSE(dll.CleanMolecule(&m, true, nullptr));
    EXPECT_EQ(dll.LastError(), CleanStereoLostText);
    for (int32_t i = 1; i <= m.AtomsCount(); ++i) {
      EXPECT_EQ(m.GetX(i), drawn[size_t(i) - 1].first);
      EXPECT_EQ(m.GetY(i), drawn[size_t(i) - 1].second);
    }
    std::vector<int32_t> after;
    for (auto [a, b] : cleantest::Bonds(m)) after.push_back(m.GetBond(a, b));
    EXPECT_EQ(after, codes);
    // Not asked to keep the stereo, the new layout is taken.
    EXPECT_TRUE(dll.CleanMolecule(&m, false, nullptr));
    // The same object refused the call before, so its stereo message must have been cleared.
    EXPECT_EQ(dll.LastError(), u"");
    // One atom in a new place is enough, as some may land where they were drawn.
    bool moved = false;
    for (int32_t i = 1; i <= m.AtomsCount(); ++i)
      moved |= m.GetX(i) != drawn[size_t(i) - 1].first || m.GetY(i) != drawn[size_t(i) - 1].second;
    EXPECT_TRUE(moved);
  }
}

TEST_F(CleanFake, IncompleteTablesAndNoLibraryCountAsNotLoaded) {
  TCleanDLL noOrdinal2(TCleanEntries{&FakeVersion, nullptr, nullptr, &FakeOptimizeEx});
  EXPECT_FALSE(noOrdinal2.Loaded());
  EXPECT_EQ(noOrdinal2.LastError(), u"Unable to load library Tesmor.dll");

  // Switched off only while the object is built: absent must stay without entries after the switch
  // is restored.
  plat::test::TScopedSet noStandIn(CleanStandInEnabled, false);
  TCleanDLL absent;
  noStandIn.Restore();
  EXPECT_FALSE(absent.Loaded());
  EXPECT_EQ(absent.LastError(), u"Unable to load library Tesmor.dll");
  auto m = TwoFragments();
  EXPECT_FALSE(absent.CleanMolecule(m.get(), true, nullptr));
  EXPECT_EQ(m->GetX(4), 7);
  EXPECT_EQ(fake.Calls + fake.ExCalls, 0);
  std::unique_ptr<TCleanCoord> coord;
  auto copy = T3DCoordMolecule::CopyMolecule(m.get());
  // OptimizeToCoords works on a coordinate molecule, hence the copy; a refused call must leave
  // coord nil.
  EXPECT_FALSE(absent.OptimizeToCoords(copy.get(), coord, nullptr));
  EXPECT_FALSE(coord);
}

TEST_F(CleanFake, NilAndEmptyMoleculesAreRefused) {
  TCleanDLL dll(FakeEntries);
  TMolecule empty;
  EXPECT_FALSE(dll.CleanMolecule(nullptr, false, nullptr));
  EXPECT_FALSE(dll.CleanMolecule(&empty, false, nullptr));
  // Both are turned away before the library is called.
  EXPECT_EQ(fake.ExCalls, 0);
}

TEST(CleanDllPath, FolderGetsOneSeparator) {
  const std::u16string sep(1, plat::PathDelim);
  EXPECT_EQ(CleanDllPath(u"x"), u"x" + sep + u"Tesmor.dll");
  // A folder that already ends in a separator must not get a second one.
  EXPECT_EQ(CleanDllPath(u"x" + sep), u"x" + sep + u"Tesmor.dll");
}

} // namespace
