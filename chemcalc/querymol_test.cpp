/*
 * Exercises query molecules from text to search: the text and stored forms of query atoms, the
 * atom and bond tests against a target, and the operations that copy, extract, append or renumber
 * atoms. Queries, hydrogen requirements and no-fused-aromatic marks have to stay with their atoms
 * through all of these. A typical case builds a small molecule with MakeMol, turns it into a query
 * with MakeCopy or MakeCopyExt, sets queries and marks, and then checks the query's own data or a
 * match. Queries and marks are addressed by atom numbers from 1, while AtomPtr counts from 0, so
 * AtomPtr(4) is atom 5.
 */
#include "chemcalc/querymol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chemcalc/chem_testutil.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdfmolwrite.h"
#include "chemfiles/sdread_fixtures.h"
#include "core/memstreams.h"
#include "core/workbudget_testutil.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/valencelist_testutil.h"
#include "chemcalc/kekulize.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/mol_data_testutil.h"
#include "molecule/molhooks.h"
#include "molecule/molresearch.h"
#include "molecule/molsrch_opt.h"
#include "molecule/molstore.h"
#include "molecule/ringsdetector.h"
#include "molecule/subsearch.h"

namespace {

using QueryMolTest = TChemModulesTest;

// Cuts each UTF-16 unit down to a char, which keeps the text intact for ASCII only; that is enough
// for the element symbols and labels shown in traces.
std::string NarrowQuery(std::u16string_view S) { return std::string(S.begin(), S.end()); }

// Each row parses a text form and tests one name. Names are two characters in upper case, so
// carbon is "C " with a space and chlorine is "CL". The 1 before the first comma is the atom
// number.
TEST_F(QueryMolTest, KindTable) {
  struct Row {
    const char* Text;
    const char16_t* Name;
    bool Match;
  } rows[] = {
      {"1,Q", u"N ", true},   {"1,Q", u"O ", true},       {"1,Q", u"CL", true},
      {"1,Q", u"C ", false},  {"1,Q", u"H ", false},      {"1,Q", u"D ", false},
      {"1,Q", u"T ", false},  {"1,A", u"C ", true},       {"1,A", u"H ", false},
      {"1,AH", u"H ", true},  {"1,L,[C,N]", u"O ", false}, {"1,L,[C,N]", u"C ", true},
      {"1,NL,[C,N]", u"O ", true}, {"1,NL,[C,N]", u"C ", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Text) + " " + NarrowQuery(r.Name));
    const std::string t = r.Text;
    auto q = TQueryAtom::InitFromCpss(std::u16string(t.begin(), t.end()));
    EXPECT_EQ(q->CheckName(r.Name), r.Match);
  }
  // Lists missing: kinds 4 and 5 match nothing; an unknown kind matches anything.
  TQueryAtom noList(1, qa_List, nullptr), noNotList(1, qa_NotList, nullptr), odd(1, 9, nullptr);
  EXPECT_FALSE(noList.CheckName(u"C "));
  EXPECT_FALSE(noNotList.CheckName(u"O "));
  EXPECT_TRUE(odd.CheckName(u"H "));
  // The table shows the same kind refusing "H " through CheckName; the HAllowed argument alone
  // turns the answer round.
  EXPECT_TRUE(TQueryAtom(1, qa_Any, nullptr).CheckNameExt(u"H ", true));
}

// The free valence of a query atom and the kekulizer's valences are the valence model's rows,
// not the element table's lists: with the lists emptied both answer as before.
TEST_F(QueryMolTest, FreeValenceAndKekuleValencesReadTheRows) {
  // Collects each answer as a line that names its element and input, so that a mismatch between
  // the two runs shows by itself which element and which valence or bond count differ.
  const auto answers = [] {
    std::vector<std::string> r;
    for (const TElement* e : *ElementTable) {
      const std::u16string name = e->Name;
      for (int32_t v = 0; v <= 7; ++v) r.push_back(NarrowQuery(name) + " next " + std::to_string(NextValence(name, v)));
      for (int32_t bonds = 0; bonds <= 4; ++bonds) {
        TMolecule m;
        AddStar(m, {name, 0, u"C ", bonds, 0});
        // DoH is false so that a hydrogen stays an atom; with it, an element row for hydrogen
        // could lose the very atom that is asked about.
        auto q = TQueryMolecule::MakeCopyExt(&m, false, false);
        r.push_back(NarrowQuery(name) + " free " + std::to_string(bonds) + " " +
                    std::to_string(q->HasFreeValence(1, false)));
        auto k = TAromaConvMolecule::MakeCopy(&m);
        r.push_back(NarrowQuery(name) + " kekule valence " + std::to_string(k->GetValence(1)));
      }
    }
    return r;
  };
  const std::vector<std::string> withLists = answers();
  // The order matters: the first answers are taken with the lists filled, and this object empties
  // them before the second run.
  const TValenceListsEmptied emptied;
  const std::vector<std::string> without = answers();
  // Must stop the test on a difference, because the loop below indexes both vectors by the size of
  // one.
  ASSERT_EQ(without.size(), withLists.size());
  for (size_t i = 0; i < without.size(); ++i) EXPECT_EQ(without[i], withLists[i]);
}

// Parsing drops blanks, ignores case and sorts the list, so "3, nl ,[n,c]" is written back as
// "3,NL,[C,N]".
TEST_F(QueryMolTest, TextForms) {
  auto q = TQueryAtom::InitFromCpss(u"3, nl ,[n,c]");
  EXPECT_EQ(q->GetForCpss(), u"3,NL,[C,N]");
  // The order follows the padded upper-case names: "BR" comes before "C ", and "C " before "CL"
  // because a space sorts before a letter. The nice form changes the letters, not the order.
  auto br = TQueryAtom::InitFromCpss(u"1,L,[CL,BR,C]");
  EXPECT_EQ(br->GetAsNiceList(), u"[Br,C,Cl]");
  EXPECT_EQ(TQueryAtom::InitFromCpss(u"2,Q")->GetForCpss(), u"2,Q");
  // In turn: an atom number that is no number, an unknown kind, a missing kind, and a list kind
  // with no symbols.
  for (const char16_t* bad : {u"x,L,[C]", u"2,ZZ", u"2", u"2,L,[]"}) {
    SCOPED_TRACE(NarrowQuery(bad));
    EXPECT_THROW(TQueryAtom::InitFromCpss(bad), EFail);
  }
  auto c = TQueryAtom::Copy(*q);
  EXPECT_TRUE(c->IsEqual(q.get()));
  // One is a "NL" atom and the other an "L" atom, so they are unequal whatever their lists hold.
  EXPECT_FALSE(c->IsEqual(br.get()));
}

// One molecule takes all the labels in turn, so the steps depend on each other: the failing add at
// the end needs the "A" query that atom 1 received before it.
TEST_F(QueryMolTest, SetQueryStr) {
  auto m = TQueryMolecule::MakeCopy(MakeMol({u"C", u"C", u"C", u"C"}, {}).get());
  EXPECT_TRUE(m->SetQueryStr(3, u"[C,N];H0"));
  ASSERT_TRUE(m->IsQueryAtom(3));
  EXPECT_EQ(m->IsQueryAtom(3)->GetForCpss(), u"3,L,[C,N]");
  EXPECT_EQ(m->QueryNh(3), 0);
  EXPECT_TRUE(m->HasH0);
  EXPECT_TRUE(m->SetQueryStr(2, u"not[C,N]"));
  EXPECT_EQ(m->IsQueryAtom(2)->GetForCpss(), u"2,NL,[C,N]");
  EXPECT_TRUE(m->SetQueryStr(1, u"A"));
  EXPECT_EQ(m->IsQueryAtom(1)->qa_Type, qa_Any);
  EXPECT_FALSE(m->SetQueryStr(4, u""));
  EXPECT_FALSE(m->SetQueryStr(5, u"A"));
  // Neither Xx nor Yy is a known element symbol, so no list entry is left and nothing can be
  // added.
  EXPECT_FALSE(m->AddQueryAtom(1, qa_List, u"Xx,Yy"));
  EXPECT_FALSE(m->IsQueryAtom(1)) << "the old query is freed also when adding fails";
}

TEST_F(QueryMolTest, RequiredHydrogensAndFusedAromaticAtoms) {
  // Target: propane's CH3 (atom 1) and a CH (atom 2 of isobutane).
  auto target = MakeMol({u"C", u"C", u"C", u"C"}, {{1, 2, bcSingle}, {2, 3, bcSingle}, {2, 4, bcSingle}});
  target->AtomPtr(0)->nH = 3;
  target->AtomPtr(1)->nH = 1;
  auto q = TQueryMolecule::MakeCopy(MakeMol({u"C"}, {}).get());
  // Req is a minimum, except that 0 demands no hydrogen and -1 asks nothing. Atom 1 has 3
  // hydrogens and atom 2 has 1, so a requirement of 2 takes the first and refuses the second, 0
  // refuses both, and -1 takes atom 2.
  struct Row {
    int32_t Req, TargetAtom;
    bool Match;
  } rows[] = {{2, 1, true}, {2, 2, false}, {0, 1, false}, {0, 2, false}, {-1, 2, true}};
  for (const Row& r : rows) {
    // Packs the row into one number: 21 is requirement 2 on atom 1, and -8 is requirement -1 on
    // atom 2.
    SCOPED_TRACE(r.Req * 10 + r.TargetAtom);
    q->SetAtomMark(1, ReqNhMark, r.Req);
    // Force is needed in each round: the comparison reads requirements cached by this call, and
    // the mark has just changed.
    q->PrepareForCompare(true, true);
    EXPECT_EQ(q->ValidAtomsCompare(target.get(), target->AtomPtr(r.TargetAtom - 1), q->AtomPtr(0)),
              r.Match);
  }
}

TEST_F(QueryMolTest, QueryBondCodes) {
  // Target bonds by order digit and aromatic flag.
  struct Target {
    const char* Name;
    int32_t Conn;
    bool Aroma;
  } targets[] = {{"single", 5, false}, {"double", 6, false}, {"triple", 7, false},
                 {"aromatic", 1, true}, {"ring single", 1, false}, {"ring double", 2, false}};
  // Reading the table: -1 takes every bond, -2 those outside rings, -3 those in rings, and -4 the
  // aromatic one. -5 takes single, double and aromatic bonds, -6 double bonds in or out of a ring,
  // and -7 just the single bond outside a ring. Plain code 5 takes a single bond in either place,
  // while code 1 wants it in a ring; both take the aromatic bond here.
  struct Row {
    int32_t Query;
    std::vector<bool> Match; // per target, SSSearchFixedBondsInAromatic on
  } rows[] = {
      {-1, {true, true, true, true, true, true}},
      {-2, {true, true, true, false, false, false}},
      {-3, {false, false, false, true, true, true}},
      {-4, {false, false, false, true, false, false}},
      {-5, {true, true, false, true, true, true}},
      {-6, {false, true, false, false, false, true}},
      {-7, {true, false, false, false, false, false}},
      {5, {true, false, false, true, true, false}},
      {1, {false, false, false, true, true, false}},
  };
  TQueryMolecule q;
  auto fixed = std::make_unique<TMolSearchOptions>();
  SetSearchOptSSSearchFixedBondsInAromatic(fixed.get(), true);
  q.SetSearchOptions(fixed.get());
  TAtom qa, ta;
  for (const Row& r : rows)
    for (size_t i = 0; i < std::size(targets); ++i) {
      SCOPED_TRACE(std::to_string(r.Query) + " on " + targets[i].Name);
      // Two loose atoms are enough, since the call names the bond by its neighbour slot counted
      // from 1: the arguments 1 and 1 mean NB[0] of each atom.
      qa.NB[0] = {2, r.Query, false};
      ta.NB[0] = {2, targets[i].Conn, targets[i].Aroma};
      EXPECT_EQ(q.ValidBondsCompare(&q, &ta, &qa, 1, 1), bool(r.Match[i]));
    }
  // "S/D" on aromatic only with fixed bonds in aromatic rings.
  auto opts = std::make_unique<TMolSearchOptions>();
  SetSearchOptSSSearchFixedBondsInAromatic(opts.get(), false);
  q.SetSearchOptions(opts.get());
  qa.NB[0] = {2, -5, false};
  ta.NB[0] = {2, 4, true};
  EXPECT_FALSE(q.ValidBondsCompare(&q, &ta, &qa, 1, 1));
  // The query was declared before the option objects and so outlives them; detaching here keeps it
  // from holding a pointer to a destroyed object.
  q.SetSearchOptions(nullptr);
}

// Target first, query second. The two atom maps are needed for the call but dropped, as the tests
// ask only whether there is a match.
bool Finds(TMolecule* Target, TMolecule* Query) {
  TDynInt32Array t2q, q2t;
  return FindSubstructureMatch(Target, Query, t2q, q2t, TCallBudget());
}

// C-C-O-C-C: the oxygen has two carbon neighbours and therefore no hydrogen, which is what sets it
// apart from the oxygen of ethanol below. The molfile format has fixed columns, so the spacing
// inside the text must be kept.
constexpr std::string_view k_diethyl_ether = R"MOL(diethyl ether
  -ISIS-  01012412002D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    4.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
  4  5  1  0  0  0  0
M  END
)MOL";

TEST_F(QueryMolTest, SearchesWithQueryAtomsAndHydrogenRequirements) {
  auto benzene = MolfileTextToMol(sdtest::k_benzene, 0);
  auto pyridine = MolfileTextToMol(sdtest::k_pyridine, 0);
  ASSERT_TRUE(benzene && pyridine);
  benzene->Research();
  pyridine->Research();
  auto ring = TQueryMolecule::MakeCopy(benzene.get());
  ring->SetName(1, u"L");
  // The six-membered ring now needs N or O at atom 1. Pyridine has a nitrogen to put there and
  // benzene has not.
  ASSERT_TRUE(ring->AddQueryAtom(1, qa_List, u"N,O"));
  ring->Research();
  {
    // A control without query atoms: if the plain ring is found in benzene, the later miss there
    // comes from the list and not from the setup.
    auto plain = TQueryMolecule::MakeCopy(benzene.get());
    plain->Research();
    EXPECT_TRUE(Finds(benzene.get(), plain.get())) << "plain";
    EXPECT_TRUE(Finds(pyridine.get(), pyridine.get())) << "self";
  }
  EXPECT_TRUE(Finds(pyridine.get(), ring.get()));
  EXPECT_FALSE(Finds(benzene.get(), ring.get()));

  auto ether = MolfileTextToMol(k_diethyl_ether, 0);
  auto ethanol = MolfileTextToMol(sdtest::k_ethanol, 0);
  ASSERT_TRUE(ether && ethanol);
  ether->Research();
  ethanol->Research();
  auto co = TQueryMolecule::MakeCopy(MakeMol({u"C", u"O"}, {{1, 2, bcSingle}}).get());
  // Requirement 0 means no hydrogen on the oxygen, so the C-O pair fits the ether but not the OH
  // of ethanol.
  co->SetAtomMark(2, ReqNhMark, 0);
  co->SearchH0();
  EXPECT_TRUE(Finds(ether.get(), co.get()));
  EXPECT_FALSE(Finds(ethanol.get(), co.get()));
}

TEST_F(QueryMolTest, StoredForm) {
  auto q = TQueryMolecule::MakeCopy(MakeMol({u"C", u"N"}, {{1, 2, bcSingle}}).get());
  ASSERT_TRUE(q->AddQueryAtom(2, qa_List, u"N,O"));
  q->SetAtomMark(1, ReqNhMark, 2);
  q->SetNoFusedAroma(1, true);
  TMemStream mol;
  // The qualified call writes the molecule part alone. Its bytes and length are the reference for
  // what must follow the flag byte.
  q->TMolecule::Store(mol, true);
  for (bool newFormat : {false, true}) {
    SCOPED_TRACE(newFormat);
    TMemStream s;
    q->StoreQuery(s, newFormat);
    const uint8_t* p = s.RawMemory();
    // QAtoms present, explicit hydrogens processed, new format.
    EXPECT_EQ(p[0], newFormat ? 0x31 : 0x21);
    EXPECT_TRUE(std::equal(mol.RawMemory(), mol.RawMemory() + mol.GetSize(), p + 1));
    // After the molecule: the query atoms (old sorted collection form: count, limit, delta,
    // the items, a duplicates byte), one int16 requirement per atom, and with the new format
    // the chunk of marked atoms.
    TBytes tail;
    // The count is followed by limit 5 and delta 5, the defaults of TQueryAtoms.
    tail.U16(1).U16(5).U16(5);                                     // one query atom
    tail.U8(1).U16(2).U16(qa_List);                                // list, atom 2, kind 4
    // Each symbol is a length byte of 2 and the two padded characters.
    tail.U16(2).U16(5).U16(5).U8(2).Raw("N ", 2).U8(2).Raw("O ", 2); // "N ", "O "
    // The list lies inside the atom item, so its duplicates byte comes before that of the atom
    // collection.
    tail.U8(0).U8(0);                                              // no duplicates (list, atoms)
    // Atom 1 requires 2 hydrogens; atom 2 requires nothing, and its -1 is stored as 0xFFFF.
    tail.U16(2).U16(static_cast<uint16_t>(-1));                    // requirements
    if (newFormat) tail.Add(TBytes::Chunk(0x01, TBytes().U16(1).U16(1)));
    // The size has to be asserted first, or the byte comparison below could run past the end of
    // the store.
    ASSERT_EQ(s.GetSize(), 1 + mol.GetSize() + static_cast<int64_t>(tail.B.size()));
    EXPECT_TRUE(std::equal(tail.B.begin(), tail.B.end(), p + 1 + mol.GetSize()));
    s.Seek(0);
    auto back = TQueryMolecule::LoadQuery(s);
    EXPECT_EQ(back->AtomsCount(), 2);
    ASSERT_TRUE(back->IsQueryAtom(2));
    EXPECT_EQ(back->IsQueryAtom(2)->GetForCpss(), u"2,L,[N,O]");
    EXPECT_EQ(back->QueryNh(1), 2);
    EXPECT_EQ(back->QueryNh(2), -1);
    // The old format has no place for these marks, so a round trip through it loses them.
    EXPECT_EQ(back->NoFusedAroma(1), newFormat);
    // A query atom count the store cannot hold is refused.
    {
      std::vector<uint8_t> garbled(s.RawMemory(), s.RawMemory() + s.GetSize());
      // These two bytes are the query atom count, low byte first, right behind the flag byte and
      // the molecule. They become 0x7FFF, or 32767 items, where the store holds one.
      garbled[1 + size_t(mol.GetSize())] = 0xFF;
      garbled[2 + size_t(mol.GetSize())] = 0x7F;
      TFixedMemStream g(garbled.data(), static_cast<int64_t>(garbled.size()));
      EXPECT_THROW(TQueryMolecule::LoadQuery(g), EFail);
    }
    // Every cut of the store is refused.
    for (int64_t cut = 0; cut < s.GetSize(); ++cut) {
      TFixedMemStream t(s.RawMemory(), cut);
      EXPECT_THROW(TQueryMolecule::LoadQuery(t), EFail) << cut;
    }
  }
}

} // namespace

namespace {

TEST_F(QueryMolTest, ExactEqualComparesQueriesAndRequirements) {
  auto a = TQueryMolecule::MakeCopy(MakeMol({u"C", u"L"}, {{1, 2, bcSingle}}).get());
  ASSERT_TRUE(a->AddQueryAtom(2, qa_List, u"N,O"));
  // Both b and c are copies of a with one change each: b's requirement on atom 1 goes from -1 to
  // 0, and c's list from N,O to N,S. Either change alone must break equality.
  auto b = TQueryMolecule::Copy(a.get());
  EXPECT_TRUE(a->ExactEqual(b.get(), false));
  b->SetAtomMark(1, ReqNhMark, 0);
  EXPECT_FALSE(a->ExactEqual(b.get(), false));
  auto c = TQueryMolecule::Copy(a.get());
  ASSERT_TRUE(c->AddQueryAtom(2, qa_List, u"N,S"));
  EXPECT_FALSE(a->ExactEqual(c.get(), false));
}

// Atom 2 and its mark arrive after the requirements were cached. RequiredH returns -1 for a number
// beyond the cached array, so atom 2 matches in spite of its mark, while atom 1 is still held to
// the cached 3.
TEST_F(QueryMolTest, AtomAddedAfterPreparingHasNoRequirement) {
  auto q = TQueryMolecule::MakeCopy(MakeMol({u"C"}, {}).get());
  q->SetAtomMark(1, ReqNhMark, 3);
  q->PrepareForCompare(true, true);
  q->AddAtom(u"C")->nH = 0;
  q->SetAtomMark(2, ReqNhMark, 3);
  auto target = MakeMol({u"C"}, {});
  EXPECT_TRUE(q->ValidAtomsCompare(target.get(), target->AtomPtr(0), q->AtomPtr(1)));
  EXPECT_FALSE(q->ValidAtomsCompare(target.get(), target->AtomPtr(0), q->AtomPtr(0)));
}

TEST_F(QueryMolTest, ProcessSingleH) {
  {
    auto m = MakeMol({u"C", u"C", u"H"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
    m->AtomPtr(0)->nH = 3;
    m->AtomPtr(1)->nH = 2;
    // MakeCopy already folds the explicit hydrogen into atom 2, which gets requirement 1 and whose
    // implicit count rises from 2 to 3.
    auto q = TQueryMolecule::MakeCopy(m.get());
    ASSERT_EQ(q->AtomsCount(), 2);
    EXPECT_EQ(q->QueryNh(2), 1);
    EXPECT_EQ(q->QueryNh(1), -1);
    EXPECT_EQ(q->GetNH(2), 3);
    q->ProcessSingleH(); // once per molecule
    EXPECT_EQ(q->GetNH(2), 3);
  }
  {
    // A hydrogen before a query atom: the query follows its atom.
    auto m = MakeMol({u"H", u"C", u"L"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
    // The hydrogen is kept at first so that the query and the mark can be set on atom 3. Removing
    // atom 1 afterwards moves them to atom 2.
    auto q = TQueryMolecule::MakeCopyExt(m.get(), false, false);
    ASSERT_TRUE(q->AddQueryAtom(3, qa_List, u"N,O"));
    q->SetNoFusedAroma(3, true);
    q->ProcessSingleH();
    ASSERT_EQ(q->AtomsCount(), 2);
    ASSERT_TRUE(q->IsQueryAtom(2));
    EXPECT_EQ(q->IsQueryAtom(2)->GetForCpss(), u"2,L,[N,O]");
    EXPECT_TRUE(q->NoFusedAroma(2));
    EXPECT_EQ(q->QueryNh(1), 1);
  }
  {
    // A lone hydrogen has no neighbour to fold into, so it stays an atom, with requirement 0.
    auto m = MakeMol({u"H"}, {});
    auto q = TQueryMolecule::MakeCopy(m.get());
    EXPECT_EQ(q->AtomsCount(), 1);
    EXPECT_EQ(q->QueryNh(1), 0);
  }
  {
    // One hydrogen folds into the other, and the one that stays carries it both as a requirement
    // and as an implicit hydrogen.
    auto m = MakeMol({u"H", u"H"}, {{1, 2, bcSingle}});
    auto q = TQueryMolecule::MakeCopy(m.get());
    ASSERT_EQ(q->AtomsCount(), 1);
    EXPECT_EQ(q->QueryNh(1), 1);
    EXPECT_EQ(q->GetNH(1), 1);
  }
  {
    // A hydrogen on a metal stays an atom, so the iron's implicit count remains 0.
    auto m = MakeMol({u"FE", u"H"}, {{1, 2, bcSingle}});
    auto q = TQueryMolecule::MakeCopy(m.get());
    EXPECT_EQ(q->AtomsCount(), 2);
    EXPECT_EQ(q->GetNH(1), 0);
  }
}

} // namespace

namespace {

TEST_F(QueryMolTest, AnyAtomMatchesHydrogenOnlyWithSeparateHydrogenSearch) {
  auto target = MakeMol({u"H"}, {});
  auto q = TQueryMolecule::MakeCopyExt(MakeMol({u"A"}, {}).get(), false, false);
  ASSERT_TRUE(q->AddQueryAtom(1, qa_Any, u""));
  auto opts = std::make_unique<TMolSearchOptions>();
  q->SetSearchOptions(opts.get());
  for (bool sepH : {false, true}) {
    SCOPED_TRACE(sepH);
    // The query reads the options through the pointer set before the loop, so a change made here
    // takes effect without setting them again.
    SetSearchOptUseSepHWhenSearch(opts.get(), sepH);
    EXPECT_EQ(q->ValidAtomsCompare(target.get(), target->AtomPtr(0), q->AtomPtr(0)), sepH);
  }
  // Separate hydrogens are still switched on from the last round, and the name test refuses
  // hydrogen all the same.
  EXPECT_FALSE(q->CheckName(1, u"H ")) << "the plain name test never takes hydrogen";
  q->SetSearchOptions(nullptr);
}

TEST_F(QueryMolTest, NoFusedAromaticAtomFailsOnNaphthalenesFusionAtom) {
  // Naphthalene: rings 1-6 and 5-10, fused at atoms 5 and 6.
  auto naphthalene = MakeMol({u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C", u"C"},
                             {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1},
                              {5, 7, 1}, {7, 8, 1}, {8, 9, 1}, {9, 10, 1}, {10, 6, 1}});
  // With all eleven bonds aromatic, atoms 5 and 6 have three aromatic bonds each and the other
  // atoms two.
  for (const auto& [a, b] : {std::pair{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {5, 7},
                            {7, 8}, {8, 9}, {9, 10}, {10, 6}})
    naphthalene->SetAromaBond(a, b);
  auto q = TQueryMolecule::MakeCopy(MakeMol({u"C"}, {}).get());
  q->SetNoFusedAroma(1, true);
  // The mark alone must count as a query option, since this molecule has no query atom.
  EXPECT_TRUE(q->HasQueryOptions());
  q->PrepareForCompare(true, true);
  EXPECT_TRUE(q->ValidAtomsCompare(naphthalene.get(), naphthalene->AtomPtr(0), q->AtomPtr(0)));
  EXPECT_FALSE(q->ValidAtomsCompare(naphthalene.get(), naphthalene->AtomPtr(4), q->AtomPtr(0)));
}

// The Markush generator labels atoms through the molecule's own slot.
TEST_F(QueryMolTest, SetQueryStrThroughTheMoleculesSlot) {
  // Atom 1 (or the given atom) starts with a "Q" query and a requirement of 2 hydrogens.
  struct Row {
    int32_t Atom;
    const char16_t* Text;
    // True when a query was added or "H0" was taken: "[Xx];H0" succeeds through its second part
    // although its list fails.
    bool Result;
    const char16_t* Query; // GetForCpss afterwards, empty for none
    // An atom inside the molecule loses its old requirement of 2 even when the label is refused:
    // it ends at 0 with "H0" and at -1 without. A number outside leaves the 2 in place.
    int32_t ReqNh;
  } rows[] = {
      {3, u"[C,N];H0", true, u"3,L,[C,N]", 0},
      {2, u"NOT[C,N]", true, u"2,NL,[C,N]", -1},
      {2, u"not[c,n]", true, u"2,NL,[C,N]", -1},
      {1, u"A", true, u"1,A", -1},
      {1, u" ah ;x", true, u"1,AH", -1},
      {1, u"Q;H0", true, u"1,Q", 0},
      {1, u"h0", true, u"1,Q", 0},       // no word: the query stays
      {1, u"", false, u"1,Q", -1},
      {1, u"XYZ", false, u"1,Q", -1},
      {1, u"[Xx]", false, u"", -1},      // a failed add frees the old query
      {1, u"NOT", false, u"", -1},
      {1, u"[Xx];H0", true, u"", 0},
      {5, u"A", false, u"1,Q", 2},       // outside: nothing changes
      {0, u"A", false, u"1,Q", 2},
  };
  TMolecule plain;
  EXPECT_FALSE(plain.SetQueryStr(1, u"A")) << "a plain molecule takes none";
  for (const Row& r : rows) {
    SCOPED_TRACE(NarrowQuery(r.Text) + " on " + std::to_string(r.Atom));
    // Held as a plain TMolecule so that SetQueryStr is reached through the virtual slot; the cast
    // below is valid because MakeCopy returns a TQueryMolecule.
    std::unique_ptr<TMolecule> m =
        TQueryMolecule::MakeCopy(MakeMol({u"C", u"C", u"C", u"C"}, {}).get());
    auto* q = static_cast<TQueryMolecule*>(m.get());
    // Rows for atoms 0 and 5 have no atom to prepare, so atom 1 gets the query and must come out
    // unchanged.
    const int32_t atom = r.Atom >= 1 && r.Atom <= 4 ? r.Atom : 1;
    ASSERT_TRUE(q->AddQueryAtom(atom, qa_Hetero, u""));
    q->SetAtomMark(atom, ReqNhMark, 2);
    EXPECT_EQ(m->SetQueryStr(r.Atom, r.Text), r.Result);
    const TQueryAtom* qa = q->IsQueryAtom(atom);
    EXPECT_EQ(qa ? qa->GetForCpss() : u"", r.Query);
    EXPECT_EQ(q->QueryNh(atom), r.ReqNh);
    // The other three atoms start at -1, so HasH0 has to mirror the requirement of this one.
    EXPECT_EQ(q->HasH0, r.ReqNh == 0);
  }
}

TEST_F(QueryMolTest, ExtractKeepsQueriesOfTheAtomsTaken) {
  auto q = TQueryMolecule::MakeCopy(
      MakeMol({u"C", u"C", u"L", u"O"}, {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, -1}}).get());
  ASSERT_TRUE(q->AddQueryAtom(3, qa_List, u"N,O"));
  ASSERT_TRUE(q->AddQueryAtom(1, qa_Any, u""));
  q->SetAtomMark(4, ReqNhMark, 0);
  q->SetNoFusedAroma(3, true);
  // Atoms 2, 3 and 4 become 1, 2 and 3. The list and the mark thus move from atom 3 to 2, the
  // requirement from atom 4 to 3, and the query bond from 3-4 to 2-3. The lambda returns nothing
  // because the ASSERT macros need a void function.
  auto check = [](const TQueryMolecule& e) {
    ASSERT_EQ(e.AtomsCount(), 3);
    EXPECT_EQ(e.QAtoms->Count(), 1) << "the query of atom 1 stays behind";
    ASSERT_TRUE(e.IsQueryAtom(2));
    EXPECT_EQ(e.IsQueryAtom(2)->GetForCpss(), u"2,L,[N,O]");
    EXPECT_TRUE(e.NoFusedAroma(2));
    EXPECT_FALSE(e.NoFusedAroma(3));
    EXPECT_EQ(e.QueryNh(3), 0);
    EXPECT_TRUE(e.HasH0);
    EXPECT_EQ(e.GetBond(2, 3), -1);
  };
  // The array is indexed by atom number, so entry 0 stands for no atom. The label is arbitrary: 1
  // here and 7 below must select the same atoms.
  check(*TQueryMolecule::ExtractEx(q.get(), {0, 0, 1, 1, 1}, 1));
  IntVector use{};
  use[2] = use[3] = use[4] = 7;
  check(*TQueryMolecule::Extract(q.get(), use, 7));
  EXPECT_THROW(TQueryMolecule::Extract(nullptr, use, 7), EFail);
  EXPECT_THROW(TQueryMolecule::ExtractEx(q.get(), {0, 0, 1, 1, 1}, 3), EFail) << "no atom taken";

  // The fixed array cannot describe atom 256.
  TDynInt32Array all(257, 1);
  auto big = TQueryMolecule::MakeCopy(MakeMol({u"C"}, {}).get());
  for (int32_t n = 2; n <= 256; ++n) big->AddAtom(u"C");
  use.fill(1);
  EXPECT_THROW(TQueryMolecule::Extract(big.get(), use, 1), EFail);
  EXPECT_EQ(TQueryMolecule::ExtractEx(big.get(), all, 1)->AtomsCount(), 256);
  // With 255 atoms left, the highest atom number fits the fixed array again.
  big->DeleteAtom(256, false);
  EXPECT_EQ(TQueryMolecule::Extract(big.get(), use, 1)->AtomsCount(), 255);
}

TEST_F(QueryMolTest, AddedFragmentAtomsWithMarkZeroDemandNothing) {
  auto q = TQueryMolecule::MakeCopy(MakeMol({u"C"}, {}).get());
  q->SetAtomMark(1, ReqNhMark, 0);
  auto frag = MakeMol({u"C", u"O", u"N"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  // Only this fragment atom carries a real requirement. The other two have a plain molecule's
  // default of 0, which would mean "no hydrogen" if a query took it over as it is.
  frag->SetAtomMark(3, ReqNhMark, 2);
  TDynInt32Array old2New;
  ASSERT_TRUE(q->AddFragment(frag.get(), &old2New));
  ASSERT_EQ(q->AtomsCount(), 4);
  // Fragment atoms 1, 2 and 3 are appended behind the existing atom as 2, 3 and 4.
  EXPECT_EQ(old2New[1], 2);
  EXPECT_EQ(q->QueryNh(1), 0) << "the atoms already there keep theirs";
  EXPECT_EQ(q->QueryNh(2), -1);
  EXPECT_EQ(q->QueryNh(3), -1);
  EXPECT_EQ(q->QueryNh(4), 2);
}

TEST_F(QueryMolTest, ProcessSingleHKeepsHydrogenIsotopesAsAtoms) {
  // CH3-D and CH3-T: the isotopes become D and T atoms and are no hydrogen requirement.
  for (int32_t mass : {2, 3}) {
    SCOPED_TRACE(mass);
    auto m = MakeMol({u"C", u"H"}, {{1, 2, bcSingle}});
    m->AtomPtr(0)->nH = 3;
    m->AtomPtr(1)->Isotope = mass;
    auto q = TQueryMolecule::MakeCopy(m.get());
    ASSERT_EQ(q->AtomsCount(), 2);
    // The mass moves from the Isotope field into the name: 2 gives "D " and 3 gives "T ", with the
    // field back at 0.
    EXPECT_EQ(q->GetName(2), mass == 2 ? u"D " : u"T ");
    EXPECT_EQ(q->AtomIsotope(2), 0);
    EXPECT_EQ(q->QueryNh(1), -1);
  }
}

} // namespace
