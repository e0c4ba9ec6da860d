/*
 * Checks how query texts turn into names, charges and element lists, and the exact bytes and
 * failure behaviour of the stored form. The storage tests compare only the end of the stream, or
 * append hand-written bytes to a stored molecule, so they depend on this class's own layout and
 * not on that of the molecule before it.
 */
#include "chemcalc/oldedmol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemcalc/chemcalc_testutil.h"
#include "core/memstreams.h"
#include "molecule/molhooks.h"
#include "molecule/molstore.h"
#include "platform/testsupport/scopedset.h"

namespace {

using Bytes = std::vector<uint8_t>;

class OldEdMolTest : public TElementTableTest {
protected:
  void SetUp() override { InitMolStore(); }
  plat::test::TScopedSet<TMolStoredFormHook> FStoredForm{MolStoredFormHook};
};

std::unique_ptr<TOldEdMolecule> ThreeCarbons() {
  auto m = std::make_unique<TOldEdMolecule>();
  for (int i = 0; i < 3; ++i) m->AddAtom(u"C")->nH = 0;
  m->SetBond(1, 2, bcSingle, true);
  m->SetBond(2, 3, bcSingle, true);
  return m;
}

Bytes Tail(TMemStream& S, size_t N) {
  const uint8_t* p = S.RawMemory();
  return Bytes(p + S.GetSize() - N, p + S.GetSize());
}

std::vector<std::u16string> ListOf(const TOldEdMolecule& M, int32_t N) {
  TStringColl l(5, 5);
  M.GetQueryList(N, l);
  std::vector<std::u16string> r;
  for (int32_t i = 0; i < l.Count(); ++i) r.push_back(*l.At(i));
  return r;
}

// Each row is applied to the middle carbon of a fresh chain. "[N,C,N]" shows that a list is sorted
// and a repeated symbol kept once; "[Xx]" and the empty text leave the carbon unchanged and create
// no list.
TEST_F(OldEdMolTest, SetQueryAtomCases) {
  struct Row {
    const char16_t* Text;
    const char16_t* Name;
    int32_t Charge;
    std::vector<std::u16string> List;
  } rows[] = {
      {u"Q+", u"Q ", 1, {}},
      {u"A~", u"A ", -1, {}},
      {u"A", u"A ", 0, {}},
      {u"not[C,N]", u"NL", 0, {u"C ", u"N "}},
      {u"[N,C,N]", u"L ", 0, {u"C ", u"N "}},
      {u"[Xx]", u"C ", 0, {}},
      {u"", u"C ", 0, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Text, r.Text + std::char_traits<char16_t>::length(r.Text)));
    auto m = ThreeCarbons();
    m->SetQueryAtom(m->AtomPtr(2 - 1), r.Text);
    EXPECT_EQ(m->AtomPtr(2 - 1)->Name, r.Name);
    EXPECT_EQ(m->AtomPtr(2 - 1)->Charge, r.Charge);
    EXPECT_EQ(ListOf(*m, 1), r.List);
    EXPECT_EQ(m->QueryList != nullptr, !r.List.empty());
  }
}

TEST_F(OldEdMolTest, FirstListOfAnAtomCountsAndCopiesAreDeep) {
  auto m = ThreeCarbons();
  m->SetQueryAtom(m->AtomPtr(3 - 1), u"[O,S]");
  m->SetQueryAtom(m->AtomPtr(3 - 1), u"[F]");
  m->SetNumberStr(0, u"H0");
  auto c = TOldEdMolecule::MakeCopy(m.get());
  // The original's lists are destroyed before the copy is read, so a copy that shared them would
  // fail here.
  m->QueryList.reset();
  EXPECT_EQ(ListOf(*c, 2), (std::vector<std::u16string>{u"O ", u"S "}));
  EXPECT_EQ(c->GetNumberStr(0), u"H0");
  EXPECT_THROW(TQueryStr(1, u"[]"), EFail);
}

TEST_F(OldEdMolTest, StoresNumberStringsAndQueryEntries) {
  auto m = ThreeCarbons();
  m->SetNumberStr(2, u"H0");
  TMemStream s;
  m->Store(s, 7);
  // No query entry, one number string: index 2, "H0".
  EXPECT_EQ(Tail(s, 9), (Bytes{0, 0, 1, 0, 2, 0, 2, 'H', '0'}));
  EXPECT_EQ(s.RawMemory()[0], 7);

  m->SetQueryAtom(m->AtomPtr(1 - 1), u"[N,O]");
  TMemStream q;
  m->Store(q, 0);
  // Block of 8 bytes: N 0, count 2, "N", "O"; then the number string.
  const Bytes expect{1, 0, 8, 0, 0, 0, 2, 0, 1, 'N', 1, 'O', 1, 0, 2, 0, 2, 'H', '0'};
  EXPECT_EQ(Tail(q, expect.size()), expect);

  q.Seek(0);
  uint8_t fut = 99;
  auto back = TOldEdMolecule::Load(q, fut);
  EXPECT_EQ(fut, 0);
  EXPECT_EQ(back->AtomsCount(), 3);
  EXPECT_EQ(back->GetNumberStr(2), u"H0");
  EXPECT_EQ(ListOf(*back, 0), (std::vector<std::u16string>{u"N ", u"O "}));
}

TEST_F(OldEdMolTest, SkipsAnEmptyEntryAndRefusesDamagedStores) {
  auto m = ThreeCarbons();
  TMemStream mol;
  m->T3DCoordMolecule::Store(mol, false);
  // The leading 0 is the version byte that Load reads before the molecule.
  Bytes b{0};
  b.insert(b.end(), mol.RawMemory(), mol.RawMemory() + mol.GetSize());
  const Bytes rest{2, 0,
                   4, 0, 1, 0, 0, 0,              // atom 1, count 0: skipped
                   7, 0, 2, 0, 1, 0, 2, 'C', 'L', // atom 2: CL
                   0, 0};
  b.insert(b.end(), rest.begin(), rest.end());
  {
    TFixedMemStream s(b.data(), static_cast<int64_t>(b.size()));
    uint8_t fut;
    auto back = TOldEdMolecule::Load(s, fut);
    ASSERT_TRUE(back->QueryList);
    EXPECT_EQ(back->QueryList->Count(), 1);
    EXPECT_EQ(ListOf(*back, 2), (std::vector<std::u16string>{u"CL"}));
  }
  // The tail is 19 bytes long. The cuts fall, in turn, in the final count, in the second block, on
  // the last byte of the first block, and straight after the version byte.
  for (size_t cut : {b.size() - 1, b.size() - 5, b.size() - 12, static_cast<size_t>(1)}) {
    SCOPED_TRACE(cut);
    TFixedMemStream s(b.data(), static_cast<int64_t>(cut));
    uint8_t fut;
    EXPECT_THROW(TOldEdMolecule::Load(s, fut), EFail);
  }
  Bytes garbled = b;
  garbled[garbled.size() - rest.size() + 2] = 0xFF; // first block claims 65535 bytes
  // Stored low byte first, FF 7F reads as a length of 32767, far more than the bytes that remain,
  // so Load refuses the block before copying it.
  garbled[garbled.size() - rest.size() + 3] = 0x7F;
  TFixedMemStream s(garbled.data(), static_cast<int64_t>(garbled.size()));
  uint8_t fut;
  EXPECT_THROW(TOldEdMolecule::Load(s, fut), EFail);
}

} // namespace
