/*
 * Checks the byte form of a molecule from both sides: AtomItem, MolBytes and AddBlock compose
 * expected bytes by hand, Stored shows what Store writes, and LoadAll feeds bytes to Load and
 * demands that it stop at the last one. Truncated, damaged and too deeply nested forms go through
 * ExpectRefused, which accepts either way of refusing. The round-trip tests then cover bonds,
 * sub-molecule containers, shared templates and labels, where numbering and ownership matter. The
 * last test stores coordinate molecules and has to call InitMolStore first, because they reach the
 * stored form through a hook.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/memstreams.h"
#include "molecule/atomextinfo.h"
#include "molecule/atomsubmol.h"
#include "molecule/coordmol.h"
#include "molecule/explabels.h"
#include "molecule/mol_data_testutil.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/mol_datastyles.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/moleculs.h"
#include "molecule/molstore.h"
#include "molecule/submol_testutil.h"
#include "platform/codepage.h"
#include "platform/testsupport/scopedset.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Both numbers are signed so that a row can hold a neighbour such as -1, which AtomItem writes as
// the bytes FF FF.
struct TNb {
  int16_t N, Conn;
  bool Aroma = false;
};

// The atom record as stored: six int16, nH, the name in width 2, at most six entries.
TBytes AtomItem(int16_t Num, const char* Name, uint8_t nH, std::vector<TNb> Nb = {},
                int16_t Charge = 0, int16_t X = 0, int16_t Y = 0) {
  TBytes t;
  // The cast keeps the bit pattern, so a charge of -6 goes out as 0xFFFA, low byte first. The
  // fields given as zero hold their places, and without them X and Y would shift.
  for (int16_t v : {Num, Charge, int16_t(0), X, Y, int16_t(0)}) t.U16(static_cast<uint16_t>(v));
  // Exactly two bytes of Name are taken, so a one-letter symbol must come padded, as "C ". The
  // record is then 12 + 1 + 1 + 2 + 1 = 17 bytes long, and each neighbour adds 5.
  t.U8(nH).U8(2).Raw(Name, 2).U8(static_cast<uint8_t>(Nb.size()));
  for (const TNb& e : Nb) t.U16(e.N).U16(e.Conn).U8(e.Aroma);
  return t;
}

// The molecule: old collection header (limit and delta 20), the atoms, empty Index and Brutto.
TBytes MolBytes(const std::vector<TBytes>& Atoms) {
  TBytes t;
  // The header takes 6 bytes, so one atom without neighbours gives 6 + 17 + 2 = 25 bytes in all.
  t.U16(static_cast<uint16_t>(Atoms.size())).U16(20).U16(20);
  for (const TBytes& a : Atoms) t.Add(a);
  return t.U8(0).U8(0);
}

// "MAD" and the molecule chunk (flags 0x20 plus Flags) listing atom chunks by number.
TBytes AddBlock(const std::vector<std::pair<uint16_t, TBytes>>& AtomChunks, uint8_t Flags = 0,
                const TBytes& Rest = {}) {
  TBytes body;
  body.U16(static_cast<uint16_t>(AtomChunks.size()));
  // The numbers are written as given, without a check against the atoms, which lets a test address
  // atom 0 or an atom past the end.
  for (const auto& [n, c] : AtomChunks) body.U16(n).Add(c);
  body.Add(Rest);
  TBytes t;
  // The length byte and three letters make a signature of four bytes, the 4 used by the truncation
  // test.
  t.U8(3).Raw("MAD", 3);
  return t.Add(TBytes::Chunk(0x20 | Flags, body));
}

// The second argument of Store asks for the add data. The bytes are copied out because the stream
// dies with this call.
Bytes Stored(TMolecule& M) {
  TMemStream s;
  M.Store(s, true);
  EXPECT_TRUE(s.Valid());
  return Bytes(s.RawMemory(), s.RawMemory() + s.GetSize());
}

// Loads the bytes; the whole of them must be read.
std::unique_ptr<TMolecule> LoadAll(const Bytes& B) {
  TFixedMemStream in(B);
  auto m = TMolecule::Load(in);
  EXPECT_TRUE(in.Valid());
  // The position is checked as well as the status, since a loader that overlooks trailing add data
  // would still leave the stream valid.
  EXPECT_EQ(in.GetPos(), static_cast<int64_t>(B.size()));
  return m;
}

// Loading refused: an exception of the system's kinds, or an error status and no atoms.
void ExpectRefused(const Bytes& B) {
  TFixedMemStream in(B);
  try {
    // If Load returns instead of throwing, it must still hand back a molecule, as its atom count
    // is read. An exception of another type is not caught here and fails the test.
    auto m = TMolecule::Load(in);
    EXPECT_FALSE(in.Valid());
    EXPECT_EQ(m->AtomsCount(), 0);
  } catch (const EZYXException&) {
  }
}

// Pins the layout once with literal bytes and holds MolBytes to the same literal, so that the
// later tests can build their expectations with the helpers.
TEST(MolStore, OneCarbonWithoutAddData) {
  TMolecule m;
  m.AddAtom(u"C")->nH = 4;
  const Bytes b = Stored(m);
  const Bytes expected{0x01, 0x00, 0x14, 0x00, 0x14, 0x00, 0x01, 0x00, 0, 0,    0,    0, 0, 0,
                       0,    0,    0,    0,    0x04, 0x02, 0x43, 0x20, 0x00, 0x00, 0x00};
  EXPECT_EQ(b, expected);
  EXPECT_EQ(MolBytes({AtomItem(1, "C ", 4)}).B, expected);
  auto back = LoadAll(b);
  ASSERT_EQ(back->AtomsCount(), 1);
  // The atom was added as "C" and comes back padded to the two characters of the name field.
  EXPECT_EQ(back->GetName(1), u"C ");
  EXPECT_EQ(back->GetNH(1), 4);

  // Whatever follows a molecule without add data stays unread.
  Bytes more = b;
  // The first extra byte is 7 while the signature starts with 3, so the loader has to step back to
  // 25, the end of the plain form.
  more.insert(more.end(), {0x07, 0x42});
  TFixedMemStream in(more);
  auto m2 = TMolecule::Load(in);
  EXPECT_TRUE(in.Valid());
  EXPECT_EQ(in.GetPos(), 25);
}

// One-atom fixtures of the add data, from the tables of the format.
struct TFixture {
  // Name labels the failure messages and is also compared as text in HandDerivedFixtures to pick
  // out one fixture, so renaming a row can switch off that test's code page condition. Make builds
  // a new molecule on each call.
  const char* Name;
  std::function<std::unique_ptr<TMolecule>()> Make;
  TBytes Expected;
};

std::vector<TFixture> Fixtures() {
  std::vector<TFixture> r;
  // Returns a factory that captures Set by value, because it runs after Fixtures has returned. nH
  // is set to 0 explicitly to agree with the nH byte of the expected record.
  auto carbon = [](const std::function<void(TAtom&)>& Set) {
    return [Set] {
      auto m = std::make_unique<TMolecule>();
      m->AddAtom(u"C")->nH = 0;
      Set(*m->AtomPtr(0));
      return m;
    };
  };
  r.push_back({"isotope", carbon([](TAtom& a) { a.Isotope = 13; }),
               MolBytes({AtomItem(1, "C ", 0)})
                   .Add(AddBlock({{1, TBytes::Chunk(0x01, TBytes().I32(13))}}))});
  // The three values are exact in binary floating point, so both the bytes and the reloaded fields
  // can be compared without a tolerance.
  r.push_back({"real coordinates", carbon([](TAtom& a) {
                 a.HasRealCoord = true;
                 a.Xr = 1.5f;
                 a.Yr = -2.0f;
                 a.Zr = 0.25f;
               }),
               MolBytes({AtomItem(1, "C ", 0)})
                   .Add(AddBlock({{1, TBytes::Chunk(0x04, TBytes().U16(0x0001).F32(1.5f).F32(
                                                              -2.0f).F32(0.25f))}}))});
  // The record has 16 bits for X and keeps 40000 - 65536 = -25536. The add data repeats the
  // coordinates in 32 bits, and Y is written too although it is 0.
  r.push_back({"X 40000", carbon([](TAtom& a) { a.X = 40000; }),
               MolBytes({AtomItem(1, "C ", 0, {}, 0, static_cast<int16_t>(40000 - 65536))})
                   .Add(AddBlock({{1, TBytes::Chunk(0x04, TBytes().U16(0x1000).I32(40000).I32(
                                                              0))}}))});
  // 32768 is the first X that no longer fits in 16 signed bits. The next fixture, 32767, is the
  // last that does and therefore has no add data at all.
  r.push_back({"X 32768", carbon([](TAtom& a) { a.X = 32768; }),
               MolBytes({AtomItem(1, "C ", 0, {}, 0, -32768)})
                   .Add(AddBlock({{1, TBytes::Chunk(0x04, TBytes().U16(0x1000).I32(32768).I32(
                                                              0))}}))});
  r.push_back({"X 32767", carbon([](TAtom& a) { a.X = 32767; }),
               MolBytes({AtomItem(1, "C ", 0, {}, 0, 32767)})});
  // Charges just outside -5 to 9 are written twice, in the record and again as 32 bits in the add
  // data. The following loop takes the two end values, which stay in the record alone.
  for (int32_t charge : {-6, 10})
    r.push_back({charge < 0 ? "charge -6" : "charge 10",
                 carbon([charge](TAtom& a) { a.Charge = charge; }),
                 MolBytes({AtomItem(1, "C ", 0, {}, static_cast<int16_t>(charge))})
                     .Add(AddBlock(
                         {{1, TBytes::Chunk(0x04, TBytes().U16(0x0080).I32(charge))}}))});
  for (int32_t charge : {-5, 9})
    r.push_back({charge < 0 ? "charge -5" : "charge 9",
                 carbon([charge](TAtom& a) { a.Charge = charge; }),
                 MolBytes({AtomItem(1, "C ", 0, {}, static_cast<int16_t>(charge))})});
  // The name is stored both in 8 bits, where the accented letter is the single byte E9, and in
  // UTF-8, where it takes two, so the text length is 3. The block length 4 + 1 + 1 + 4 + 3 = 13
  // includes its own four bytes.
  r.push_back(
      {"non-ASCII long name", carbon([](TAtom& a) { a.LongName = u"\u00E9t"; }),
       MolBytes({AtomItem(1, "C ", 0)})
           .Add(AddBlock({{1, TBytes::Chunk(
                                  0x04, TBytes()
                                            .U16(0x8004)
                                            .Str("\xE9t")
                                            .I32(4 + 1 + 1 + 4 + 3)
                                            .U8(1)
                                            .U8(0x01)
                                            .I32(3)
                                            .Raw("\xC3\xA9t", 3))}}))});
  // Atom 1 bonded to atoms 2..9: six entries in the record, two in the add data.
  r.push_back({"eight neighbours",
               [] {
                 auto m = std::make_unique<TMolecule>();
                 for (int32_t i = 0; i < 9; ++i) m->AddAtom(i == 0 ? u"C" : u"F")->nH = 0;
                 // Each bond is entered at both ends, so every fluorine record lists atom 1, while
                 // only atom 1 has more than six neighbours.
                 for (int32_t n = 2; n <= 9; ++n) m->SetBond(1, n, bcSingle, true);
                 return m;
               },
               [] {
                 std::vector<TBytes> atoms;
                 atoms.push_back(AtomItem(1, "C ", 0,
                                          {{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}));
                 for (int16_t n = 2; n <= 9; ++n) atoms.push_back(AtomItem(n, "F ", 0, {{1, 5}}));
                 return MolBytes(atoms).Add(AddBlock(
                     {{1, TBytes::Chunk(0x04, TBytes()
                                                  .U16(0x2000)
                                                  .I32(2)
                                                  .U16(8)
                                                  .U16(5)
                                                  .U8(0)
                                                  .U16(9)
                                                  .U16(5)
                                                  .U8(0))}}));
               }()});
  return r;
}

// Store and Load are each checked against the hand-made bytes and not merely against each other,
// so the same mistake made in both cannot cancel out.
TEST(MolStore, HandDerivedFixtures) {
  for (const TFixture& f : Fixtures()) {
    SCOPED_TRACE(f.Name);
    // The 8-bit bytes of the fixtures are those of the Western European code page.
    if (f.Name == std::string("non-ASCII long name") && plat::SystemCodePage() != 1252) continue;
    std::unique_ptr<TMolecule> m = f.Make();
    EXPECT_EQ(Stored(*m), f.Expected.B);
    auto back = LoadAll(f.Expected.B);
    ASSERT_EQ(back->AtomsCount(), m->AtomsCount());
    EXPECT_TRUE(back->SimpleExactEqual(m.get()));
  }
}

TEST(MolStore, EveryTruncationIsRefused) {
  for (const TFixture& f : Fixtures()) {
    SCOPED_TRACE(f.Name);
    const Bytes& all = f.Expected.B;
    // Where the add data begins: cut inside its signature, the molecule simply has none.
    std::unique_ptr<TMolecule> m = f.Make();
    TMemStream s;
    // Storing without add data gives the length of the plain form. For the isotope fixture that is
    // 25, so cuts at 25 to 28 bytes load as a plain molecule, and from 29 on the complete
    // signature promises a chunk whose absence is damage.
    m->Store(s, false);
    const size_t plain = static_cast<size_t>(s.GetSize());
    for (size_t n = 0; n < all.size(); ++n) {
      SCOPED_TRACE(n);
      Bytes cut(all.begin(), all.begin() + n);
      if (n >= plain && n < plain + 4) {
        TFixedMemStream in(cut);
        auto back = TMolecule::Load(in);
        EXPECT_TRUE(in.Valid());
        EXPECT_EQ(back->AtomsCount(), m->AtomsCount());
        continue;
      }
      ExpectRefused(cut);
    }
  }
}

TEST(MolStore, UnicodeLongNameWinsOverTheEightBitOne) {
  // Both texts are present twice, with 8-bit forms that differ from the Unicode ones, so the
  // result shows which was used. The block length is 4 + 1 + 1 + 4 + 2 + 4 + 3 = 19.
  Bytes b = MolBytes({AtomItem(1, "C ", 0)})
                .Add(AddBlock({{1, TBytes::Chunk(0x04, TBytes()
                                                           .U16(0x800C)
                                                           .Str("?")
                                                           .Str("lab")
                                                           .I32(4 + 1 + 1 + 4 + 2 + 4 + 3)
                                                           .U8(1)
                                                           .U8(0x03)
                                                           .I32(2)
                                                           .Raw("\xCE\xB1", 2)
                                                           .I32(3)
                                                           .Raw("\xE2\x82\xAC", 3))}}))
                .B;
  auto m = LoadAll(b);
  EXPECT_EQ(m->GetLongName(1), u"\u03B1");
  EXPECT_EQ(m->GetAtomLabel(1), u"\u20AC");
}

TEST(MolStore, AtomChunksForNoAtomAreSkipped) {
  TBytes rec = TBytes::Chunk(0x01, TBytes().I32(13));
  // For a molecule of one atom, 0 and 2 are the numbers just below and just above the valid range.
  // Both chunks must still be stepped over, because LoadAll demands that the end be reached.
  Bytes b = MolBytes({AtomItem(1, "C ", 0)}).Add(AddBlock({{0, rec}, {2, rec}})).B;
  auto m = LoadAll(b);
  ASSERT_EQ(m->AtomsCount(), 1);
  EXPECT_EQ(m->AtomIsotope(1), 0);

  // Without flag 0x20 the chunks go to the atoms in order.
  TBytes t = MolBytes({AtomItem(1, "C ", 0)});
  // Here the body is the atom chunk itself, with neither a count nor an atom number before it.
  t.U8(3).Raw("MAD", 3).Add(TBytes::Chunk(0, rec));
  m = LoadAll(t.B);
  EXPECT_EQ(m->AtomIsotope(1), 13);
}

TEST(MolStore, DamagedMoleculesAreRefused) {
  // Each row breaks one rule and keeps the rest valid. The row with seven entries names atom 1, a
  // number in range, so that only the count is wrong.
  struct TRow {
    const char* Name;
    Bytes B;
  } rows[] = {
      {"number not its position", MolBytes({AtomItem(2, "C ", 0)}).B},
      {"neighbour beyond the atoms", MolBytes({AtomItem(1, "C ", 0, {{3, 5}})}).B},
      {"negative neighbour", MolBytes({AtomItem(1, "C ", 0, {{-1, 5}})}).B},
      {"seven entries in the record",
       MolBytes({AtomItem(1, "C ", 0, {{1, 5}, {1, 5}, {1, 5}, {1, 5}, {1, 5}, {1, 5}, {1, 5}})})
           .B},
      {"extra neighbour beyond the atoms",
       MolBytes({AtomItem(1, "C ", 0)})
           .Add(AddBlock({{1, TBytes::Chunk(0x04, TBytes().U16(0x2000).I32(1).U16(4).U16(5).U8(
                                                      0))}}))
           .B},
      {"name longer than its field",
       [] {
         TBytes t = MolBytes({AtomItem(1, "C ", 0)});
         // Offset 19 is the width of the name: 6 bytes of header, 12 of numbers and 1 for nH come
         // before it.
         t.B[19] = 3;
         return t.B;
       }()},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Name);
    ExpectRefused(r.B);
    TFixedMemStream in(r.B);
    // The same damage must surface as EBaseStream once the stream is told to throw, whereas
    // ExpectRefused also accepts an error status.
    in.SetExceptOnError(true);
    EXPECT_THROW(TMolecule::Load(in), EBaseStream);
  }
}

TEST(MolStore, ExtraNeighbourCountsBeyondTheSlots) {
  auto m = std::make_unique<TMolecule>();
  for (int32_t i = 0; i < 13; ++i) m->AddAtom(u"C")->nH = 0;
  std::vector<TNb> six{{2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}};
  // Count and Written are separate so that the announced number can disagree with the entries
  // present, as with -3 announced and one written.
  auto extras = [](int32_t Count, int32_t Written) {
    TBytes t;
    t.U16(0x2000).I32(Count);
    for (int32_t i = 0; i < Written; ++i) t.U16(static_cast<uint16_t>(8 + i)).U16(5).U8(0);
    return t;
  };
  std::vector<TBytes> atoms{AtomItem(1, "C ", 0, six)};
  // Atoms 2 to 13 list no bond back to atom 1, and loading accepts such one-sided bonds.
  for (int16_t n = 2; n <= 13; ++n) atoms.push_back(AtomItem(n, "C ", 0));
  {
    SCOPED_TRACE("eight announced, eight written: six read");
    auto back = LoadAll(MolBytes(atoms).Add(AddBlock({{1, TBytes::Chunk(4, extras(8, 8))}})).B);
    // Slots 7 to 12 take atoms 8 to 13. The last two entries name atoms 14 and 15, which do not
    // exist, so they must be passed over without being judged as neighbours.
    for (int32_t s = 7; s <= 12; ++s) EXPECT_EQ(back->AtomPtr(0)->NB[s - 1].N, s + 1);
  }
  {
    SCOPED_TRACE("negative count: none read");
    auto back = LoadAll(MolBytes(atoms).Add(AddBlock({{1, TBytes::Chunk(4, extras(-3, 1))}})).B);
    EXPECT_EQ(back->AtomPtr(0)->NB[6].N, 0);
  }
}

TEST(MolStore, NestingTooDeepIsDamage) {
  auto build = [](int32_t Depth) {
    auto m = std::make_unique<TMolecule>();
    m->AddAtom(u"C")->nH = 0;
    for (int32_t d = 0; d < Depth; ++d) {
      auto outer = std::make_unique<TMolecule>();
      outer->AddAtom(u"R")->nH = 0;
      SetAtomSubMolCont(outer->AtomPtr(0), new TAtomSubMolContainer(m.get(), false));
      // This assignment destroys the molecule just wrapped, so the container must not depend on it
      // afterwards.
      m = std::move(outer);
    }
    return m;
  };
  auto ok = build(20);
  auto back = LoadAll(Stored(*ok));
  int32_t depth = 0;
  for (TMolecule* x = back.get(); AtomHasSubMol(x->AtomPtr(0)); x = AtomSubMol(x->AtomPtr(0)))
    ++depth;
  EXPECT_EQ(depth, 20);
  // Storing 40 levels succeeds, and only loading refuses them. The test shows 20 accepted and 40
  // refused but does not fix the limit between them.
  ExpectRefused(Stored(*build(40)));
}

// ---- Round trips ----

class TMolWith128 : public TMolecule {
  TBX_COLL_CLASS(TMolWith128)
public:
  bool ShouldStore128Bonds() const override { return true; }
};

TEST(MolStore, RoundTripOfEveryField) {
  // Declared before the molecules so that it is destroyed after them, since they hold containers
  // over its molecule.
  TTestTemplates templates({9});
  TMolWith128 m;
  for (int32_t i = 0; i < 10; ++i) m.AddAtom(i == 0 ? u"C" : u"O")->nH = 0;
  for (int32_t n = 10; n >= 2; --n) m.SetBond(1, n, bcSingle, true); // unsorted slots
  m.DeleteBond(1, 9); // a gap in the slots
  m.SetBondConnection(1, 3, 200);
  TAtom& a = *m.AtomPtr(0);
  a.Isotope = 13;
  a.HasRealCoord = true;
  a.Xr = 1.25f;
  a.Yr = 2.5f;
  a.Zr = -3;
  a.Valence = 5;
  a.LongName = u"\u00C4long";
  a.AtomLabel = u"\u03B1";
  a.DrawStyleID = 3;
  a.RadicalType = 2;
  a.RadicalDrawStyleID = 4;
  a.Charge = -7;
  a.AlwaysVisible = true;
  a.AlwaysInvisible = true;
  // Like the charge of -7, these coordinates do not fit what the record alone can carry, so they
  // come back right only through the add data.
  a.X = -50000;
  a.Y = 70000;
  // Atom 2 holds a plain sub-molecule, atom 4 a shared template.
  auto sub = MakeMol({u"N", u"C"}, {{1, 2, bcSingle}});
  auto* c2 = new TAtomSubMolContainer(sub.get(), false);
  SetAtomSubMolCont(m.AtomPtr(1), c2);
  SetSubMolAttachAtom(m.AtomPtr(1), 1, 2);
  SetAtomSubMolCont(m.AtomPtr(3), new TAtomSubMolContainer(templates.Of(9), false));
  SetSubMolAttachAtom(m.AtomPtr(3), 1, 3);

  m.Monomers()->Insert(new TMolDataMonomer({1, 2}));
  m.BondDrawStyles()->Insert(new TMolDataBondDrawStyle(1, 2, 1));
  TMolDataDrawStyle style;
  m.DrawStyles()->AddStyleAndGetID(&style);
  auto* sb = new TMolDataSpecialBond(5);
  sb->Atoms1()->AddAtomNum(5);
  sb->Atoms2()->AddAtomNum(6);
  m.SpecialBonds()->Insert(sb);
  m.DistrCharges()->Insert(new TMolDataDistrCharge({6, 7}, 1, 0));
  m.SetAtomExtAttrValue(5, u"Stereo", u"&1");
  m.AtomPtr(5)->LongName = u"PH";
  TExpandedLabels* labels = m.GetExpandedLabelsCreate();
  for (const char16_t* l : {u"Ph", u"PH", u"\u03B2Ar"}) {
    std::unique_ptr<TMolecule> lm = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
    EXPECT_TRUE(labels->AddItem(l, lm));
  }
  std::unique_ptr<TMolecule> dup = MakeMol({u"C"}, {});
  // AddItem takes the pointer by reference. When it refuses a label that is already present, the
  // caller keeps the molecule, which the next check confirms.
  EXPECT_FALSE(labels->AddItem(u"Ph", dup));
  EXPECT_TRUE(dup);

  const Bytes b = Stored(m);
  TFixedMemStream in(b);
  auto back = TMolecule::Load<TMolWith128>(in);
  EXPECT_TRUE(in.Valid());
  EXPECT_EQ(in.GetPos(), static_cast<int64_t>(b.size()));

  // Containers first, then every other field through the plain comparison.
  ASSERT_TRUE(AtomHasSubMol(back->AtomPtr(1)));
  // The plain sub-molecule is compared by its text because it comes back as another object. The
  // template must come back as the very same pointer.
  EXPECT_EQ(AtomSubMol(back->AtomPtr(1))->AsString(), sub->AsString());
  EXPECT_EQ(SubMolAttachAtom(back->AtomPtr(1), 1), 2);
  EXPECT_EQ(AtomSubMol(back->AtomPtr(3)), templates.Of(9));
  EXPECT_EQ(SubMolAttachAtom(back->AtomPtr(3), 1), 3);
  // The containers are dropped from the source as well as the copy, so this has to follow the
  // container checks and the storing.
  for (TMolecule* x : {static_cast<TMolecule*>(&m), static_cast<TMolecule*>(back.get())})
    for (int32_t n : {2, 4}) SetAtomSubMolCont(x->AtomPtr(n - 1), nullptr);
  EXPECT_TRUE(back->SimpleExactEqual(&m));
  EXPECT_EQ(back->GetBond(1, 3), 200);
  EXPECT_EQ(back->GetAtomExtAttrValue(5, u"Stereo"), u"&1");
  ASSERT_TRUE(back->ExpandedLabels());
  std::vector<std::u16string> got;
  for (TExpandedLabelItem* i : *back->ExpandedLabels()) got.push_back(i->FLabel);
  // The labels went in as "Ph", "PH" and the Greek one but are expected in sorted order, where 'H'
  // (0x48) comes before 'h' (0x68).
  EXPECT_EQ(got, (std::vector<std::u16string>{u"PH", u"Ph", u"\u03B2Ar"}));
  EXPECT_TRUE(back->AtomHasLabelMol(6));
  EXPECT_FALSE(back->AtomHasLabelMol(1));
}

TEST(MolStore, SubMoleculeAttachmentsFollowTheirNeighbours) {
  // Atom 1 stands for N-C-O; its bonds to atoms 3 and 2 sit in slots 2 and 4.
  auto m = MakeMol({u"R", u"C", u"C"}, {});
  TAtom* r = m->AtomPtr(0);
  auto sub = MakeMol({u"N", u"C", u"O"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  SetAtomSubMolCont(r, new TAtomSubMolContainer(sub.get(), false));
  r->NB[1] = TNeighbour{3, bcSingle, false};
  r->NB[3] = TNeighbour{2, bcDouble, false};
  m->AtomPtr(1)->NB[0] = TNeighbour{1, bcDouble, false};
  m->AtomPtr(2)->NB[0] = TNeighbour{1, bcSingle, false};
  // The container's slots run parallel to the atom's own, so entry 1 here belongs to the bond in
  // NB[1]. Moving a bond without its entry would attach it at the wrong inner atom.
  r->SubMolCont->NB[1].N = 3; // the bond to atom 3 attaches at O
  r->SubMolCont->NB[3].N = 1; // the bond to atom 2 at N
  m->SortAtomBonds();
  auto back = LoadAll(Stored(*m));
  const TAtom* b = back->AtomPtr(0);
  EXPECT_EQ(b->NB[0].N, 2);
  EXPECT_EQ(b->NB[1].N, 3);
  // The second argument is the number of the neighbour, not a slot, so the answer must survive the
  // move from slots 2 and 4 to slots 1 and 2.
  EXPECT_EQ(SubMolAttachAtom(b, 2), 1);
  EXPECT_EQ(SubMolAttachAtom(b, 3), 3);
  EXPECT_EQ(AttachedSubMolAtom(b, 3)->Name, u"O ");
}

TEST(MolStore, HighCodesFollowTheirNeighbourByRank) {
  // Entries whose codes exceed 127 are placed by the rank of their neighbour.
  Bytes b = MolBytes({AtomItem(1, "C ", 0, {{3, 5}, {2, 5}}), AtomItem(2, "C ", 0, {{1, 5}}),
                      AtomItem(3, "C ", 0, {{1, 5}})})
                .Add(AddBlock({{1, TBytes::Chunk(0x04, TBytes()
                                                           .U16(0x0C00)
                                                           .U8(2)
                                                           .U8(1)
                                                           .U16(300)
                                                           .U8(13)
                                                           .U16(400))}}))
                .B;
  auto m = LoadAll(b);
  // The record lists neighbours 3 and 2 in that order, so rank 1 means atom 2 in the second slot.
  // Taking the rank for a slot would put 300 on the bond to atom 3.
  EXPECT_EQ(m->AtomPtr(0)->NB[1].Conn, 300); // neighbour 2 is the smallest
  EXPECT_EQ(m->AtomPtr(0)->NB[0].Conn, 5);   // rank 13 does not exist
}

TEST(MolStore, CompactResiduesAreRebuiltFromTheTemplates) {
  // Held by pointer so that the set can be destroyed in the middle of the test.
  auto templates = std::make_unique<TTestTemplates>(std::initializer_list<TAcidID>{9});
  auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  TAtom* mid = m->AtomPtr(1);
  mid->LongName = u"A";
  auto* c = new TAtomSubMolContainer(templates->Of(9), false);
  SetAtomSubMolCont(mid, c);
  SetSubMolAttachAtom(mid, 1, 1);
  SetSubMolAttachAtom(mid, 3, 3);
  const int32_t seq[] = {1, 2, 3};
  m->SpecialBonds()->Insert(TMolDataSpecialBond::CreateBioSequence(seq).release());

  const Bytes b = Stored(*m);
  // The residue atom is rebuilt from the acid byte, the last byte of the form.
  EXPECT_EQ(b.back(), 9);
  {
    TFixedMemStream in(b);
    auto back = TMolecule::Load(in);
    EXPECT_EQ(in.GetPos(), static_cast<int64_t>(b.size()));
    TAtom* r = back->AtomPtr(1);
    EXPECT_EQ(r->LongName, u"A");
    ASSERT_TRUE(AtomHasSubMol(r));
    EXPECT_EQ(AtomSubMol(r), templates->Of(9));
    EXPECT_EQ(SubMolAttachAtom(r, 1), 1);
    EXPECT_EQ(SubMolAttachAtom(r, 3), 3);
  }
  SetAtomSubMolCont(mid, nullptr); // the template set goes away next
  templates.reset();
  // Without the templates the atom keeps its name and gets no container.
  auto back = LoadAll(b);
  EXPECT_EQ(back->GetLongName(2), u"A");
  EXPECT_FALSE(AtomHasSubMol(back->AtomPtr(1)));
  EXPECT_EQ(back->SpecialBonds()->Count(), 1);
}

TEST(MolStore, EmptyFormsAndSignature) {
  auto m = MakeMol({u"C", u"N"}, {{1, 2, bcDouble}});
  m->Index = u"idx";
  m->Brutto = u"CN";
  m->SetAtomLabel(1, u"a");
  TMemStream s;
  m->EmptyStore(s);
  int64_t atomsOnly = s.GetSize();
  // A stray byte after the atoms shows that EmptyLoad stops in time. The signature test must then
  // return false, restore the position and leave the stream valid although fewer than four bytes
  // remain.
  s.WriteByte(0x55);
  s.Seek(0);
  auto e = TMolecule::EmptyLoad(s);
  EXPECT_EQ(s.GetPos(), atomsOnly);
  EXPECT_EQ(e->AtomsCount(), 2);
  EXPECT_EQ(e->Index, u"");
  EXPECT_EQ(e->GetBond(1, 2), bcDouble);
  EXPECT_FALSE(TMolecule::HasAddDataSignature(s));
  EXPECT_TRUE(s.Valid());
  EXPECT_EQ(s.GetPos(), atomsOnly);

  // Index and Brutto come back; with add data the label too.
  auto back = LoadAll(Stored(*m));
  EXPECT_EQ(back->Index, u"idx");
  EXPECT_EQ(back->Brutto, u"CN");
  EXPECT_EQ(back->GetAtomLabel(1), u"a");
  TMemStream plain;
  m->Store(plain, false);
  plain.Seek(0);
  // The label lives in the add data alone, so a form stored without it loads with an empty label.
  EXPECT_EQ(TMolecule::Load(plain)->GetAtomLabel(1), u"");
}

// ---- The stored-form slot of the coordinate molecules ----

TEST(MolStore, CoordinateMoleculesThroughTheStoredFormSlot) {
  plat::test::TScopedSet storedForm(MolStoredFormHook);
  InitMolStore();
  T3DCoordMolecule m;
  m.AddAtom(u"C")->nH = 0;
  m.AddAtom(u"N")->nH = 0;
  m.SetBond(1, 2, bcTriple, true);
  m.SetAtomIsotope(2, 15);
  m.FCoord.Points = {{1, 2, 3}, {4.5f, 5, 6}};

  TMemStream s;
  m.Store(s, true);
  TMemStream plain;
  // The qualified call bypasses the override and gives the molecule without its points. The
  // difference of 24 bytes is 2 points of 3 floats of 4 bytes.
  m.TMolecule::Store(plain, true);
  const Bytes all(s.RawMemory(), s.RawMemory() + s.GetSize());
  // The stored molecule with its add data, then the points.
  ASSERT_EQ(all.size(), static_cast<size_t>(plain.GetSize()) + 24);
  EXPECT_TRUE(std::equal(plain.RawMemory(), plain.RawMemory() + plain.GetSize(), all.begin()));
  s.Seek(0);
  auto back = T3DCoordMolecule::Load(s);
  EXPECT_EQ(s.GetPos(), s.GetSize());
  ASSERT_EQ(back->AtomsCount(), 2);
  EXPECT_EQ(back->AtomIsotope(2), 15);
  EXPECT_EQ(back->GetBond(2, 1), bcTriple);
  EXPECT_FLOAT_EQ(back->Coord(1)->X, 4.5f);

  // The versioned block of the molecule with lists carries the add data alone.
  T3DCoordMoleculeWithLists w;
  w.AddAtom(u"C")->nH = 0;
  w.FCoord.Points = {{7, 8, 9}};
  w.SetAtomIsotope(1, 13);
  TMemStream v;
  w.StoreNewData(v, nv3DCoords | nvAddData);
  v.Seek(0);
  T3DCoordMoleculeWithLists r;
  // The block holds no atoms, so the receiver needs its atom beforehand, and it must be read with
  // the same flags it was written with.
  r.AddAtom(u"C")->nH = 0;
  r.LoadNewData(v, nv3DCoords | nvAddData);
  EXPECT_EQ(v.GetPos(), v.GetSize());
  EXPECT_EQ(r.AtomIsotope(1), 13);
  EXPECT_FLOAT_EQ(r.Coord(0)->Z, 9);

  // Nothing to add: the add-data part is empty and reads back as none.
  T3DCoordMoleculeWithLists bare;
  bare.AddAtom(u"C")->nH = 0;
  TMemStream e;
  MolStoredForm(bare, e, TMolStoredFormOp::msfStoreAddData);
  EXPECT_EQ(e.GetSize(), 0);

  // A damaged molecule under the points is refused before any point is read.
  TBytes damaged = MolBytes({AtomItem(2, "C ", 0)});
  // The three floats are what one atom needs, which leaves the wrong atom number as the only
  // damage.
  damaged.F32(1).F32(2).F32(3);
  TFixedMemStream in(damaged.B);
  EXPECT_THROW(T3DCoordMolecule::Load(in), EZYXException);
}

} // namespace
