/*
 * Checks the coordinate molecules by building small molecules with known points, passing them
 * through copying, scaling, extraction, renumbering and streams, and comparing points or exact
 * bytes with values worked out by hand. Expected streams are assembled with TBytes, so the stored
 * layouts are pinned independently of the writer, and the same bytes then feed the readers. The
 * molecule's own stored form is replaced by a small fake that a scoped setter puts into
 * MolStoredFormHook, so tests that need the hook set or empty restore it afterwards. Two
 * numberings meet throughout: Coord, AtomPtr and the list keys are 0-based, while bonds, Use
 * marks, GetX and the real-coordinate calls take 1-based atom numbers.
 */
#include "molecule/coordmol.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memstreams.h"
#include "molecule/mol_data_testutil.h"
#include "molecule/mol_datacharges.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/molhooks.h"
#include "platform/testsupport/scopedset.h"

namespace {

// ---- Fixtures ----

// A 3D molecule of carbons with the given points, bonded as listed.
std::unique_ptr<T3DCoordMolecule> Make3D(std::initializer_list<T3DRPoint> Points,
                                         std::initializer_list<TBondSpec> Bonds = {}) {
  auto m = std::make_unique<T3DCoordMolecule>();
  for (size_t i = 0; i < Points.size(); ++i) m->AddAtom(u"C")->nH = 0;
  for (const TBondSpec& b : Bonds) m->SetBond(b.A1, b.A2, b.Code, true);
  // The array is assigned whole after the atoms exist, so point i pairs with the atom at index i
  // and the count equals the atom count.
  m->FCoord.Points = Points;
  return m;
}

// Gives atoms numbered 1 to Count but sets no points; a test that needs points assigns
// FCoord.Points or resizes the array itself. Each record is released from its unique_ptr, so the
// molecule has to take it over on Insert.
template <class M>
std::unique_ptr<M> MakeCarbons(int32_t Count) {
  auto m = std::make_unique<M>();
  for (int32_t i = 1; i <= Count; ++i) m->Insert(NewAtomRecord(i, u"C").release());
  return m;
}

void ExpectPoint(const T3DRPoint* P, float X, float Y, float Z) {
  // ASSERT_NE leaves this helper only, so a nil point is reported without being dereferenced and
  // the calling test goes on.
  ASSERT_NE(P, nullptr);
  EXPECT_FLOAT_EQ(P->X, X);
  EXPECT_FLOAT_EQ(P->Y, Y);
  EXPECT_FLOAT_EQ(P->Z, Z);
}

// Copies the stream's memory from its start to its size, whatever the current position, so it can
// be called straight after writing.
std::vector<uint8_t> CoordBytes(TMemStream& S) {
  return std::vector<uint8_t>(S.RawMemory(), S.RawMemory() + S.GetSize());
}

// A stand-in for the molecule's stored form: the atom count, and one marker byte for the
// add-data block. Installed for one test, the previous slot restored after it.
constexpr uint8_t FakeAddDataMarker = 0xAD;

// Stores the atom count as an int32, followed by the marker when add data is asked for. Loading
// reads the count and nothing more, so a stream written with the marker cannot be read back by
// msfLoad: the marker would be taken for the first byte of the points.
void FakeStoredForm(TMolecule& Mol, TBaseStream& S, TMolStoredFormOp Op) {
  switch (Op) {
  case TMolStoredFormOp::msfStore:
  case TMolStoredFormOp::msfStoreWithAddData:
    S.WriteInt32(Mol.AtomsCount());
    if (Op == TMolStoredFormOp::msfStoreWithAddData) S.WriteByte(FakeAddDataMarker);
    break;
  case TMolStoredFormOp::msfLoad: {
    // The atoms are rebuilt as plain carbons numbered from 1; a caller that loads points
    // afterwards depends on this count, since the points carry none of their own.
    const int32_t n = S.ReadInt32();
    for (int32_t i = 1; i <= n; ++i) Mol.Insert(NewAtomRecord(i, u"C").release());
    break;
  }
  case TMolStoredFormOp::msfStoreAddData:
    S.WriteByte(FakeAddDataMarker);
    break;
  case TMolStoredFormOp::msfLoadAddData:
    // A wrong marker is reported through the stream's Error; LoadNewData is expected to turn that
    // into EFail.
    if (S.ReadByte() != FakeAddDataMarker) S.Error(-5, 0);
    break;
  }
}

// ---- T3DCoordMolecule ----

TEST(T3DCoordMolecule, CopyFromPlainMoleculeTakesRealOrDrawingCoordinates) {
  auto plain = MakeMol({u"C", u"O"}, {{1, 2, bcSingle}});
  // This call takes atom number 1, the carbon, while AtomPtr(1) below is index 1, the oxygen. One
  // atom thus has real coordinates and the other just drawing coordinates, which covers both
  // sources of a point.
  plain->SetAtomRealCoord(1, T3DRPoint{1.5f, 2, 3});
  plain->AtomPtr(1)->X = 40;
  plain->AtomPtr(1)->Y = 50;
  auto m = T3DCoordMolecule::CopyMolecule(plain.get());
  ASSERT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(m->GetBond(1, 2), bcSingle);
  EXPECT_EQ(m->FCoord.Count(), 2);
  // Two points of three 4-byte singles: 2 * 12 = 24 bytes.
  EXPECT_EQ(m->CoordArraySize(), 24);
  ExpectPoint(m->Coord(0), 1.5f, 2, 3);
  ExpectPoint(m->Coord(1), 40, 50, 0);
  EXPECT_THROW(T3DCoordMolecule::CopyMolecule(nullptr), EFail);
  EXPECT_THROW(T3DCoordMolecule::MakeCopy(nullptr), EFail);
}

TEST(T3DCoordMolecule, CopiesOfCoordinateMoleculesKeepTheArray) {
  // The source is a descendant with a label list, so the copies below also show what happens to
  // data that T3DCoordMolecule does not know.
  auto src = std::make_unique<T3DCoordMoleculeWithLists>();
  src->AddAtom(u"C");
  src->AddAtom(u"N");
  src->FCoord.Points = {{1, 2, 3}, {4, 5, 6}};
  src->SetLabelStr(0, u"Ph", false, 0);
  // The drawing coordinates must not leak in: the array is copied as it is.
  src->AtomPtr(0)->X = 99;

  auto copy = T3DCoordMolecule::MakeCopy(src.get());
  EXPECT_EQ(copy->FCoord.Points.size(), 2u);
  ExpectPoint(copy->Coord(0), 1, 2, 3);
  ExpectPoint(copy->Coord(1), 4, 5, 6);

  std::unique_ptr<TMolecule> self = src->MakeSelfCopy();
  auto* self3 = dynamic_cast<T3DCoordMolecule*>(self.get());
  ASSERT_NE(self3, nullptr);
  // The copy is a plain T3DCoordMolecule: the points come along, but the descendant's lists have
  // no place in it.
  EXPECT_EQ(dynamic_cast<T3DCoordMoleculeWithLists*>(self.get()), nullptr);
  ExpectPoint(self3->Coord(1), 4, 5, 6);
}

TEST(T3DCoordMolecule, ResizeCoordArray) {
  // Starting from two points, 65521 and -1 lie outside the accepted range and leave the size at 2.
  // The other rows cover emptying, shrinking, growing and the exact upper limit.
  struct Row {
    int32_t NewCount;
    size_t Expected;
  } rows[] = {{65521, 2}, {-1, 2}, {0, 0}, {1, 1}, {3, 3}, {MaxCoordPoints, 65520}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.NewCount);
    auto m = Make3D({{1, 2, 3}, {4, 5, 6}});
    m->ResizeCoordArray(r.NewCount);
    EXPECT_EQ(m->FCoord.Points.size(), r.Expected);
    EXPECT_EQ(m->CoordArraySize(), static_cast<int32_t>(12 * r.Expected));
    if (r.Expected >= 1) ExpectPoint(m->Coord(0), 1, 2, 3);
    // Points past the old two must be zero, checked at the first new index for both growing rows.
    if (r.Expected >= 3) ExpectPoint(m->Coord(2), 0, 0, 0);
  }
  auto m = Make3D({{1, 2, 3}});
  m->DeleteCoord();
  EXPECT_EQ(m->CoordArraySize(), 0);
  EXPECT_EQ(m->Coord(0), nullptr);
}

TEST(T3DCoordMolecule, ScaleToTheStandardBondLength) {
  // Scaling multiplies the coordinates themselves and so works about the origin: the first atom
  // moves from 1 to 0.665 too, and z of the second becomes 3 * 0.665 = 1.995.
  auto m = Make3D({{1, 1, 1}, {1, 1, 3}}, {{1, 2, bcSingle}});
  m->AdjustMolSize(); // one bond of length 2: factor 0.665
  ExpectPoint(m->Coord(0), 0.665f, 0.665f, 0.665f);
  ExpectPoint(m->Coord(1), 0.665f, 0.665f, 1.995f);

  // The mean over every bond, each counted once: lengths 1 and 3.
  auto chain = Make3D({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  // The mean length is (1 + 3) / 2 = 2, so the factor is 1.33 / 2 = 0.665 and x = 4 becomes 2.66.
  // The bonds end up 0.665 and 1.995 long; it is their mean that reaches 1.33, not each bond.
  chain->AdjustMolSize();
  ExpectPoint(chain->Coord(1), 0.665f, 0, 0);
  ExpectPoint(chain->Coord(2), 2.66f, 0, 0);

  // Without a bond there is no mean length to divide by, so the points must stay as they are.
  auto lone = Make3D({{1, 2, 3}, {7, 8, 9}});
  lone->AdjustMolSize();
  ExpectPoint(lone->Coord(1), 7, 8, 9);

  auto z = Make3D({{1, 2, 3}});
  // A length of 0 counts as 1, giving the factor 1.33 instead of a division by zero. The second
  // call has the factor 1.33 / 1.33 = 1 and must leave the points alone.
  z->Scale2A(0);
  ExpectPoint(z->Coord(0), 1.33f, 2.66f, 3.99f);
  z->Scale2A(1.33);
  ExpectPoint(z->Coord(0), 1.33f, 2.66f, 3.99f);
}

TEST(T3DCoordMolecule, ExtractTakesThePointsOfTheMarkedAtoms) {
  auto m = Make3D({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{1, 3, bcDouble}});
  // Entry 0 of the marks belongs to no atom, so {0, 1, 0, 1} selects atoms 1 and 3. They become
  // atoms 1 and 2, which is why the old 1-3 bond is looked up as 1-2.
  auto e = T3DCoordMolecule::ExtractEx(m.get(), {0, 1, 0, 1}, 1);
  ASSERT_EQ(e->AtomsCount(), 2);
  EXPECT_EQ(e->GetBond(1, 2), bcDouble);
  ASSERT_EQ(e->FCoord.Count(), 2);
  ExpectPoint(e->Coord(0), 1, 1, 1);
  ExpectPoint(e->Coord(1), 3, 3, 3);

  // The braces zero the fixed array; the marks left at 0 differ from L = 7, so atom 2 alone is
  // selected.
  IntVector use{};
  use[2] = 7;
  auto f = T3DCoordMolecule::Extract(m.get(), use, 7);
  ASSERT_EQ(f->AtomsCount(), 1);
  ASSERT_EQ(f->FCoord.Count(), 1);
  ExpectPoint(f->Coord(0), 2, 2, 2);

  // No mark equals 5; an empty selection raises EFail rather than giving a molecule without atoms.
  EXPECT_THROW(T3DCoordMolecule::ExtractEx(m.get(), {0, 1, 0, 1}, 5), EFail);
  EXPECT_THROW(T3DCoordMolecule::ExtractEx(nullptr, {0, 1}, 1), EFail);
}

TEST(T3DCoordMolecule, ExtractRefusesMoleculesBeyondTheFixedMarkArray) {
  // One atom more than the fixed mark array can hold. The last point gets a distinct value so that
  // the checks after the refusal can show the source was left whole.
  auto m = MakeCarbons<T3DCoordMolecule>(256);
  m->ResizeCoordArray(256);
  m->FCoord.Points[255] = {5, 6, 7};
  IntVector use;
  use.fill(1);
  EXPECT_THROW(T3DCoordMolecule::Extract(m.get(), use, 1), EFail);
  EXPECT_EQ(m->AtomsCount(), 256);
  ExpectPoint(m->Coord(255), 5, 6, 7);

  // 255 atoms fit the array.
  m->DeleteAtom(256, false);
  auto e = T3DCoordMolecule::Extract(m.get(), use, 1);
  EXPECT_EQ(e->AtomsCount(), 255);
  // The result has one point per selected atom, whatever the length of the source's array.
  EXPECT_EQ(e->FCoord.Count(), 255);
}

TEST(T3DCoordMolecule, PointsStoredAsSinglesInAtomOrder) {
  auto m = Make3D({{1.5f, 2, 3}, {40, 50, 0}});
  TMemStream s;
  m->Store3DCoords(s);
  TBytes expected;
  // The points are stored bare, with no count in front, so a reader must already have the right
  // number of atoms.
  expected.F32(1.5f).F32(2).F32(3).F32(40).F32(50).F32(0);
  EXPECT_EQ(CoordBytes(s), expected.B);

  // The old values of 9 differ from every stored value, so a point that was not read would show
  // up.
  auto back = Make3D({{9, 9, 9}, {9, 9, 9}});
  TFixedMemStream in(expected.B.data(), static_cast<int64_t>(expected.B.size()));
  back->Load3DCoords(in);
  EXPECT_TRUE(in.Valid());
  ExpectPoint(back->Coord(0), 1.5f, 2, 3);
  ExpectPoint(back->Coord(1), 40, 50, 0);

  // An array shorter than the atoms: stored as zeros, grown on loading.
  back->ResizeCoordArray(1);
  TMemStream t;
  back->Store3DCoords(t);
  // The size follows the atoms, not the array: 2 atoms * 12 bytes, although just one point is
  // left.
  EXPECT_EQ(t.GetSize(), 24);
  TFixedMemStream in2(expected.B.data(), static_cast<int64_t>(expected.B.size()));
  back->Load3DCoords(in2);
  ExpectPoint(back->Coord(1), 40, 50, 0);
}

TEST(T3DCoordMolecule, TruncatedPointsAreRefusedWithTheArrayUnchanged) {
  TBytes b;
  // Five singles are 20 bytes where two atoms need 24. The first point could be read in full, yet
  // it must keep its old 9s, so no point may be replaced until the stream is known to hold them
  // all.
  b.F32(1).F32(2).F32(3).F32(4).F32(5);
  auto m = Make3D({{9, 9, 9}, {8, 8, 8}});
  TFixedMemStream in(b.B.data(), static_cast<int64_t>(b.B.size()));
  EXPECT_THROW(m->Load3DCoords(in), EFail);
  EXPECT_FALSE(in.Valid());
  ExpectPoint(m->Coord(0), 9, 9, 9);
}

TEST(T3DCoordMolecule, StoredFormRefusedWhileTheHookIsEmpty) {
  plat::test::TScopedSet none(MolStoredFormHook, nullptr);
  auto m = Make3D({{1, 2, 3}});
  TMemStream s;
  EXPECT_THROW(m->Store(s, true), EFail);
  EXPECT_THROW(m->Store(s, false), EFail);
  // An empty stream shows that the hook is tested before the first write, with and without add
  // data.
  EXPECT_EQ(s.GetSize(), 0);

  TBytes b;
  // These bytes are a complete record in the fake's format, so the refusal comes from the empty
  // hook and not from the data; the position of 0 shows that nothing was consumed.
  b.I32(1).F32(1).F32(2).F32(3);
  TFixedMemStream in(b.B.data(), static_cast<int64_t>(b.B.size()));
  EXPECT_THROW(T3DCoordMolecule::Load(in), EFail);
  EXPECT_EQ(in.GetPos(), 0);
}

TEST(T3DCoordMolecule, StoredFormFollowedByThePoints) {
  plat::test::TScopedSet fake(MolStoredFormHook, FakeStoredForm);
  auto m = Make3D({{1.5f, 2, 3}, {40, 50, 0}});
  TMemStream s;
  m->Store(s, true);
  TBytes expected;
  expected.I32(2).U8(FakeAddDataMarker).F32(1.5f).F32(2).F32(3).F32(40).F32(50).F32(0);
  EXPECT_EQ(CoordBytes(s), expected.B);

  TMemStream plain;
  // Stored without add data for the reading half, because the fake's msfLoad does not consume a
  // marker.
  m->Store(plain, false);
  TBytes b;
  b.I32(2).F32(1.5f).F32(2).F32(3).F32(40).F32(50).F32(0);
  ASSERT_EQ(CoordBytes(plain), b.B);
  TFixedMemStream in(b.B.data(), static_cast<int64_t>(b.B.size()));
  auto back = T3DCoordMolecule::Load(in);
  // The whole 28 bytes are used: 4 for the atom count and 24 for the points.
  EXPECT_EQ(in.GetPos(), static_cast<int64_t>(b.B.size()));
  ASSERT_EQ(back->AtomsCount(), 2);
  ExpectPoint(back->Coord(1), 40, 50, 0);

  // Points cut short.
  TFixedMemStream cut(b.B.data(), static_cast<int64_t>(b.B.size()) - 1);
  // With one byte missing the atoms still load, and it is the reading of the points that has to
  // fail.
  EXPECT_THROW(T3DCoordMolecule::Load(cut), EFail);
}

TEST(T3DCoordMolecule, LoadRefusesMoreAtomsThanTheArrayHoldsBeforeAnyPoint) {
  plat::test::TScopedSet fake(MolStoredFormHook, FakeStoredForm);
  TBytes b;
  b.I32(MaxCoordPoints + 1);
  for (int i = 0; i < 3; ++i) b.F32(1);
  TFixedMemStream in(b.B.data(), static_cast<int64_t>(b.B.size()));
  EXPECT_THROW(T3DCoordMolecule::Load(in), EFail);
  // Position 4 is just behind the atom count. The three singles after it would make one point, so
  // reading even that one would move the position.
  EXPECT_EQ(in.GetPos(), 4);
}

// ---- T2DCoordMolecule ----

TEST(T2DCoordMolecule, CopiesTakeDrawingCoordinatesOrThe3DPoints) {
  auto plain = MakeMol({u"C", u"O"}, {});
  plain->AtomPtr(0)->X = 10;
  plain->AtomPtr(0)->Y = -20;
  plain->SetAtomRealCoord(2, T3DRPoint{7, 8, 9}); // real coordinates are not used
  auto m = T2DCoordMolecule::MakeCopy(plain.get());
  ASSERT_EQ(m->FCoord.Count(), 2);
  // Two points of two 4-byte singles: 2 * 8 = 16 bytes.
  EXPECT_EQ(m->CoordArraySize(), 16);
  EXPECT_EQ(*m->Coord(0), (TRPoint{10, -20}));
  EXPECT_EQ(*m->Coord(1), (TRPoint{0, 0}));

  // The source is now a 2D molecule, so its array is copied instead of being rebuilt from the
  // atoms' X and Y.
  auto again = T2DCoordMolecule::MakeCopy(m.get());
  EXPECT_EQ(again->FCoord.Points, m->FCoord.Points);

  auto m3 = Make3D({{1.5f, 2, 3}, {4, 5, 6}});
  auto m2 = T2DCoordMolecule::Copy3DCoord(m3.get());
  ASSERT_EQ(m2->FCoord.Count(), 2);
  EXPECT_EQ(*m2->Coord(0), (TRPoint{1.5f, 2}));
  EXPECT_EQ(*m2->Coord(1), (TRPoint{4, 5}));
  EXPECT_THROW(T2DCoordMolecule::MakeCopy(nullptr), EFail);
  EXPECT_THROW(T2DCoordMolecule::Copy3DCoord(nullptr), EFail);
}

TEST(T2DCoordMolecule, CopyCoordToTMoleculeRoundsHalfToEven) {
  // The inputs that end in a half are exact in binary, so they are true ties: 0.5 goes to 0, 1.5
  // to 2, 2.5 to 2. The rows with scale 2 show that the product is rounded, not the coordinate:
  // 1.25 * 2 = 2.5 gives 2 and 1.75 * 2 = 3.5 gives 4.
  struct Row {
    float X;
    double Scale;
    int32_t Expected;
  } rows[] = {{0.5f, 1, 0},   {1.5f, 1, 2},   {2.5f, 1, 2},   {-0.5f, 1, 0}, {-1.5f, 1, -2},
              {-2.5f, 1, -2}, {2.4f, 1, 2},   {2.6f, 1, 3},   {1.25f, 2, 2}, {1.75f, 2, 4},
              {3.5f, 1, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.X << " x " << r.Scale);
    auto m = MakeCarbons<T2DCoordMolecule>(1);
    m->FCoord.Points = {{r.X, r.X}};
    auto target = MakeMol({u"C"}, {});
    m->CopyCoordToTMolecule(target.get(), r.Scale);
    EXPECT_EQ(target->GetX(1), r.Expected);
    EXPECT_EQ(target->GetY(1), r.Expected);
  }
}

TEST(T2DCoordMolecule, CopyCoordToTMoleculeSetsRealCoordinatesOnlyWhereTheyExist) {
  auto m = MakeCarbons<T2DCoordMolecule>(3);
  m->FCoord.Points = {{1, 2}, {3, 4}, {5, 6}};
  // The target has one atom fewer than there are points; the third point has nowhere to go and is
  // ignored.
  auto target = MakeMol({u"C", u"C"}, {});
  // Atom 2 starts with Zr = 9, so the later check for 0 proves that z is reset and not merely left
  // alone.
  target->SetAtomRealCoord(2, T3DRPoint{0, 0, 9});
  m->CopyCoordToTMolecule(target.get(), 10);
  EXPECT_EQ(target->GetX(1), 10);
  EXPECT_EQ(target->GetY(1), 20);
  EXPECT_FALSE(target->AtomHasRealCoord(1));
  EXPECT_EQ(target->GetX(2), 30);
  EXPECT_DOUBLE_EQ(target->AtomXr(2), 30);
  EXPECT_DOUBLE_EQ(target->AtomYr(2), 40);
  EXPECT_DOUBLE_EQ(target->AtomZr(2), 0);

  // 3e9 lies above 2147483647, the largest 32-bit integer, so the rounding must raise instead of
  // wrapping.
  m->FCoord.Points[0] = {3e9f, 0};
  EXPECT_THROW(m->CopyCoordToTMolecule(target.get(), 1), ETrueRound);
}

TEST(T2DCoordMolecule, PointsFollowRemovedAndReorderedAtoms) {
  auto m = MakeCarbons<T2DCoordMolecule>(3);
  m->FCoord.Points = {{1, 1}, {2, 2}, {3, 3}};
  // Number 0 marks the second atom for removal. Atom 3 becomes atom 2, and its point must move
  // from index 2 to index 1 as the array shrinks.
  m->AtomPtr(1)->Num = 0;
  EXPECT_EQ(m->DeleteZeroAtoms(0), 1);
  EXPECT_EQ(m->FCoord.Points, (std::vector<TRPoint>{{1, 1}, {3, 3}}));

  auto r = MakeCarbons<T2DCoordMolecule>(3);
  r->FCoord.Points = {{1, 1}, {2, 2}, {3, 3}};
  // Entry n is the new number of old atom n, with entry 0 unused: 1 goes to 3, 2 to 1 and 3 to 2.
  // The points therefore end as old 2, 3, 1; reading the table the other way round would give 3,
  // 1, 2.
  ASSERT_TRUE(r->RenumAtomsEx({0, 3, 1, 2}));
  EXPECT_EQ(r->FCoord.Points, (std::vector<TRPoint>{{2, 2}, {3, 3}, {1, 1}}));
}

// ---- T3DCoordMoleculeWithLists ----

TEST(T3DCoordMoleculeWithLists, LabelsAndRadicalsPerAtom) {
  // This molecule has no atoms at all: the lists are keyed by number and setting an item does not
  // require the atom to exist.
  T3DCoordMoleculeWithLists m;
  m.SetLabelStr(3, u"OH", true, 2);
  m.SetLabelStr(3, u"NH2", false, 0); // replaces
  m.SetLabelStr(1, u"", false, 0);    // nothing to add
  ASSERT_NE(m.LabelList, nullptr);
  EXPECT_EQ(m.LabelList->Count(), 1);
  EXPECT_EQ(m.LabelList->SearchAtom(3)->S, u"NH2");
  EXPECT_EQ(m.LabelList->Limit(), 10);
  m.SetLabelStr(3, u"", false, 0);
  // Removing the last label empties the list but keeps the list object, so a non-nil LabelList
  // does not mean that there are labels.
  EXPECT_EQ(m.LabelList->Count(), 0);

  m.SetRadical(2, rt_MonoRad);
  m.SetRadical(2, rt_TripletBiRad);
  ASSERT_NE(m.RadicalList, nullptr);
  EXPECT_EQ(m.RadicalList->Count(), 1);
  EXPECT_EQ(m.RadicalList->Limit(), 3);
  EXPECT_EQ(m.RadicalList->SearchAtom(2)->RadType, rt_TripletBiRad);
  m.SetRadical(2, rt_None);
  EXPECT_EQ(m.RadicalList->SearchAtom(2), nullptr);
}

TEST(T3DCoordMoleculeWithLists, FillListsFromTheAtoms) {
  auto src = MakeMol({u"C", u"C", u"C"}, {});
  src->AtomPtr(1)->LongName = u"Ph";
  src->AtomPtr(0)->RadicalType = rt_TripletBiRad;
  T3DCoordMoleculeWithLists m;
  // The keys are the atoms' 0-based indexes, and atoms without a name or radical add no item:
  // three atoms give one label.
  m.FillListsFromMol(src.get());
  ASSERT_NE(m.LabelList, nullptr);
  EXPECT_EQ(m.LabelList->Count(), 1);
  EXPECT_EQ(m.LabelList->SearchAtom(1)->S, u"Ph");
  ASSERT_NE(m.RadicalList, nullptr);
  EXPECT_EQ(m.RadicalList->SearchAtom(0)->RadType, rt_TripletBiRad);
}

TEST(T3DCoordMoleculeWithLists, CreateVerInfo) {
  struct Row {
    bool Labels, Radicals;
    int32_t Expected;
  } rows[] = {{false, false, 12}, {true, false, 13}, {false, true, 14}, {true, true, 15}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Expected);
    T3DCoordMoleculeWithLists m;
    if (r.Labels) m.SetLabelStr(0, u"OH", false, 0);
    if (r.Radicals) m.SetRadical(0, rt_MonoRad);
    // Starting from -1, with every bit set, shows that the value is assigned and not merely
    // combined with what the caller passed. The fixed part is 4 + 8 = 12; labels add 1 and
    // radicals 2.
    int32_t v = -1;
    m.CreateVerInfo(v);
    EXPECT_EQ(v, r.Expected);
  }
}

// The label of atom 5 "OH" reversed at position 2, the radical of atom 7, two points.
constexpr uint8_t LabelRecord[] = {0x00, 0x05, 0x00, 0x02, 0x4F, 0x48, 0x01, 0x02, 0x00};
constexpr uint8_t RadicalRecord[] = {0x07, 0x00, 0x03};

// The label and radical name atoms 5 and 7 although there are two atoms; storing and loading keep
// such items, since the lists are not matched against the atoms here.
std::unique_ptr<T3DCoordMoleculeWithLists> MakeWithLists() {
  auto m = MakeCarbons<T3DCoordMoleculeWithLists>(2);
  m->FCoord.Points = {{1.5f, 2, 3}, {40, 50, 0}};
  m->SetLabelStr(5, u"OH", true, 2);
  m->SetRadical(7, rt_TripletBiRad);
  return m;
}

// Lays out the parts in bit order: labels, radicals, points. LabelBlockLength must be at least the
// record's 9 bytes, since the record is written in full; a greater length is filled up with 0xEE.
// With 9 the whole is 13 + 5 + 24 = 42 bytes.
TBytes VersionedBlock(uint16_t LabelBlockLength) {
  TBytes b;
  b.U16(1).U16(LabelBlockLength).Raw(LabelRecord, sizeof LabelRecord);
  for (int i = sizeof LabelRecord; i < LabelBlockLength; ++i) b.U8(0xEE);
  b.U16(1).Raw(RadicalRecord, sizeof RadicalRecord);
  b.F32(1.5f).F32(2).F32(3).F32(40).F32(50).F32(0);
  return b;
}

// Reads the block into M and checks that the whole of it was read.
void LoadWholeBlock(T3DCoordMoleculeWithLists& M, const TBytes& B, int32_t Bits) {
  TFixedMemStream in(B.B.data(), static_cast<int64_t>(B.B.size()));
  M.LoadNewData(in, Bits);
  EXPECT_TRUE(in.Valid());
  EXPECT_EQ(in.GetPos(), static_cast<int64_t>(B.B.size()));
}

TEST(T3DCoordMoleculeWithLists, VersionedBlockRoundTripsByteExact) {
  auto m = MakeWithLists();
  const int32_t bits = nvLabels | nvRadicals | nv3DCoords;
  TMemStream s;
  m->StoreNewData(s, bits);
  const TBytes expected = VersionedBlock(sizeof LabelRecord);
  ASSERT_EQ(CoordBytes(s), expected.B);

  auto back = MakeCarbons<T3DCoordMoleculeWithLists>(2);
  LoadWholeBlock(*back, expected, bits);
  // Writing the loaded molecule again compares label, radical and points in one step, without
  // checking the fields one by one.
  TMemStream again;
  back->StoreNewData(again, bits);
  EXPECT_EQ(CoordBytes(again), expected.B);

  // Each part alone.
  struct Row {
    int32_t Bits;
    size_t From, Size;
  } rows[] = {{nvLabels, 0, 13}, {nvRadicals, 13, 5}, {nv3DCoords, 18, 24}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Bits);
    TMemStream part;
    m->StoreNewData(part, r.Bits);
    EXPECT_EQ(CoordBytes(part), std::vector<uint8_t>(expected.B.begin() + r.From,
                                                     expected.B.begin() + r.From + r.Size));
  }
}

TEST(T3DCoordMoleculeWithLists, LongerLabelRecordsOfANewerWriterAreSkipped) {
  const TBytes b = VersionedBlock(20); // a 9-byte record and 11 bytes more
  auto m = MakeCarbons<T3DCoordMoleculeWithLists>(2);
  // The radical count is found only if the reader jumps to the end of the 20-byte block. Stopping
  // after the 9-byte record would take filler for the count.
  LoadWholeBlock(*m, b, nvLabels | nvRadicals | nv3DCoords);
  ASSERT_NE(m->LabelList, nullptr);
  auto* l = dynamic_cast<TLabelItem*>(m->LabelList->SearchAtom(5));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->S, u"OH");
  EXPECT_TRUE(l->Reversed);
  EXPECT_EQ(l->LabPos, 2);
  ASSERT_NE(m->RadicalList, nullptr);
  EXPECT_EQ(m->RadicalList->SearchAtom(7)->RadType, rt_TripletBiRad);
  ExpectPoint(m->Coord(1), 40, 50, 0);
}

TEST(T3DCoordMoleculeWithLists, UnreadableItemsAreLeftOut) {
  TBytes b;
  // A block too short for its record, then a good label; a radical of an unknown kind,
  // then a good one.
  b.U16(2).U16(4).Raw(LabelRecord, 4).U16(sizeof LabelRecord).Raw(LabelRecord, sizeof LabelRecord);
  b.U16(2).U8(1).U8(0).U8(9).Raw(RadicalRecord, sizeof RadicalRecord);
  auto m = MakeCarbons<T3DCoordMoleculeWithLists>(2);
  // The whole stream must still be consumed: a bad label is passed by its block length and a bad
  // radical by its fixed 3 bytes, so the good item behind each is found.
  LoadWholeBlock(*m, b, nvLabels | nvRadicals);
  ASSERT_NE(m->LabelList, nullptr);
  EXPECT_EQ(m->LabelList->Count(), 1);
  ASSERT_NE(m->RadicalList, nullptr);
  EXPECT_EQ(m->RadicalList->Count(), 1);
  EXPECT_NE(m->RadicalList->SearchAtom(7), nullptr);

  // Counts of 0 leave the lists nil.
  TBytes zero;
  zero.U16(0).U16(0);
  TFixedMemStream in0(zero.B.data(), static_cast<int64_t>(zero.B.size()));
  // The molecule still holds the label and radical of the load before, so nil here means that they
  // were replaced, not that they were never there.
  m->LoadNewData(in0, nvLabels | nvRadicals);
  EXPECT_EQ(m->LabelList, nullptr);
  EXPECT_EQ(m->RadicalList, nullptr);
}

TEST(T3DCoordMoleculeWithLists, DamagedBlocksAreRefusedWithNothingChanged) {
  const TBytes good = VersionedBlock(sizeof LabelRecord);
  std::vector<TBytes> damaged;
  // Every proper prefix of the 42 bytes, the empty one included. From length 18 on both lists are
  // complete and just the points are short, so the lists may not take their place before the
  // points have been read.
  for (size_t n = 0; n < good.B.size(); ++n) {
    TBytes t;
    t.Raw(good.B.data(), n);
    damaged.push_back(t);
  }
  TBytes negative;
  // 0xFFFF read as an int16 count is -1.
  negative.U16(0xFFFF);
  damaged.push_back(negative);
  TBytes hugeCount; // 30000 labels announced, one present
  hugeCount.U16(30000).U16(sizeof LabelRecord).Raw(LabelRecord, sizeof LabelRecord);
  damaged.push_back(hugeCount);
  TBytes longBlock; // a block longer than the stream
  longBlock.U16(1).U16(60000).Raw(LabelRecord, sizeof LabelRecord);
  damaged.push_back(longBlock);

  for (size_t i = 0; i < damaged.size(); ++i) {
    // Up to 41 the traced index is also the prefix length; 42, 43 and 44 are the negative count,
    // the huge count and the overlong block.
    SCOPED_TRACE(i);
    auto m = MakeCarbons<T3DCoordMoleculeWithLists>(2);
    m->FCoord.Points = {{9, 9, 9}, {8, 8, 8}};
    m->SetLabelStr(0, u"X", false, 0);
    const std::vector<uint8_t>& bytes = damaged[i].B;
    TFixedMemStream in(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_THROW(m->LoadNewData(in, nvLabels | nvRadicals | nv3DCoords), EFail);
    ASSERT_NE(m->LabelList, nullptr);
    EXPECT_EQ(m->LabelList->Count(), 1);
    EXPECT_NE(m->LabelList->SearchAtom(0), nullptr);
    // The molecule began without radicals, so a radical list here would have come from a
    // half-finished load.
    EXPECT_EQ(m->RadicalList, nullptr);
    ExpectPoint(m->Coord(0), 9, 9, 9);
  }
}

TEST(T3DCoordMoleculeWithLists, AddDataBitGoesThroughTheStoredFormHook) {
  auto m = MakeWithLists();
  const int32_t all = nvLabels | nvRadicals | nv3DCoords | nvAddData;
  {
    // The empty hook lasts for this inner block only; it is restored at the brace, before the fake
    // is installed below.
    plat::test::TScopedSet none(MolStoredFormHook, nullptr);
    TMemStream s;
    EXPECT_THROW(m->StoreNewData(s, all), EFail);
    EXPECT_EQ(s.GetSize(), 0);
    const TBytes b = VersionedBlock(sizeof LabelRecord);
    auto back = MakeCarbons<T3DCoordMoleculeWithLists>(2);
    TFixedMemStream in(b.B.data(), static_cast<int64_t>(b.B.size()));
    EXPECT_THROW(back->LoadNewData(in, all), EFail);
    // The hook is tested before the labels, although add data comes last in the block, so a
    // refused load leaves the stream where it was.
    EXPECT_EQ(in.GetPos(), 0);
    EXPECT_EQ(back->LabelList, nullptr);
  }
  plat::test::TScopedSet fake(MolStoredFormHook, FakeStoredForm);
  TMemStream s;
  m->StoreNewData(s, all);
  TBytes expected = VersionedBlock(sizeof LabelRecord);
  // The add data stands behind the other parts, as one marker byte.
  expected.U8(FakeAddDataMarker);
  ASSERT_EQ(CoordBytes(s), expected.B);
  auto back = MakeCarbons<T3DCoordMoleculeWithLists>(2);
  LoadWholeBlock(*back, expected, all);

  // Damaged add data.
  expected.B.back() = 0;
  TFixedMemStream bad(expected.B.data(), static_cast<int64_t>(expected.B.size()));
  // Everything before the marker is intact, so this failure comes from the last step of the load.
  EXPECT_THROW(back->LoadNewData(bad, all), EFail);
}

TEST(T3DCoordMoleculeWithLists, PackAddDataIntoTheAtoms) {
  auto m = MakeCarbons<T3DCoordMoleculeWithLists>(2);
  m->FCoord.Points = {{1, 2, 3}, {4, 5, 6}};
  m->SetLabelStr(0, u"Ph", false, 0);
  m->SetLabelStr(5, u"Me", false, 0); // no such atom
  m->SetRadical(1, rt_SingletBiRad);
  // List key 0 reaches atom number 1 and key 1 atom number 2, as the checks below show. The label
  // with key 5 matches no atom and is passed over.
  m->PackAddData2Molecule(false);
  EXPECT_TRUE(m->AtomHasRealCoord(1));
  EXPECT_DOUBLE_EQ(m->AtomZr(2), 6);
  EXPECT_EQ(m->GetLongName(1), u"Ph");
  EXPECT_EQ(m->AtomRadicalType(2), rt_SingletBiRad);
  EXPECT_NE(m->LabelList, nullptr);
  // Packing twice is allowed: the first call kept the lists, and this one frees them after use.
  m->PackAddData2Molecule(true);
  EXPECT_EQ(m->LabelList, nullptr);
  EXPECT_EQ(m->RadicalList, nullptr);

  // Distributed charges keep the atoms' coordinates as they are.
  auto c = MakeCarbons<T3DCoordMoleculeWithLists>(2);
  c->FCoord.Points = {{1, 2, 3}, {4, 5, 6}};
  // One distributed charge over both atoms is enough to keep the points out of the atoms. Labels
  // do not depend on that condition and are still set.
  c->DistrCharges()->Insert(new TMolDataDistrCharge({1, 2}, 1));
  c->SetLabelStr(1, u"OMe", false, 0);
  c->PackAddData2Molecule(true);
  EXPECT_FALSE(c->AtomHasRealCoord(1));
  EXPECT_EQ(c->GetLongName(2), u"OMe");
}

} // namespace
