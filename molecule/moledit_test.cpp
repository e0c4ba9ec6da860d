/*
 * Checks edits to a TMolecule: setting and deleting bonds, adding, removing and renumbering atoms,
 * extracting parts, and replacing atoms by a placeholder, a sub-molecule or a residue chain. The
 * tests build a small molecule with Chain or MakeMol, edit it, and read it back through Names and
 * Entries; ExpectConsistent checks that numbers and bond tables still fit together. Atom numbers
 * start at 1, while AtomPtr takes a position from 0, and maps and flag arrays are indexed by atom
 * number with index 0 unused. Hooks are set through TScopedSet for one scope. Tests that change
 * the global parameters first declare a TParamsGuard, since other tests rely on the defaults.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "molecule/atomsubmol.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/moleculs.h"
#include "molecule/molhooks.h"
#include "platform/testsupport/scopedset.h"

namespace {

// n carbons in a chain of single bonds.
std::unique_ptr<TMolecule> Chain(int32_t n) {
  auto m = std::make_unique<TMolecule>();
  // Clearing nH gives the atoms a known hydrogen count whatever AddAtom worked out, so a later
  // GetNH shows what the edit did.
  for (int32_t i = 1; i <= n; ++i) m->AddAtom(u"C")->nH = 0;
  // The atoms must exist first, because SetBond ignores numbers outside the molecule. Chain(1)
  // gets no bond.
  for (int32_t i = 1; i < n; ++i) m->SetBond(i, i + 1, bcSingle, true);
  return m;
}

using TEntries = std::vector<std::pair<int32_t, int32_t>>;

// The used entries of atom N as (neighbour, code), in slot order.
TEntries Entries(const TMolecule& M, int32_t N) {
  TEntries r;
  // N is a number from 1, hence N - 1 here. Empty slots are skipped, so gaps in the table don't
  // show; a test that cares about the slot itself has to read NB directly.
  for (const TNeighbour& e : M.AtomPtr(N - 1)->NB)
    if (e.N > 0) r.emplace_back(e.N, e.Conn);
  return r;
}

std::vector<std::u16string> Names(const TMolecule& M) {
  // Names come back two characters wide, so carbon is compared as "C " with a trailing space.
  std::vector<std::u16string> r;
  for (int32_t n = 1; n <= M.AtomsCount(); ++n) r.push_back(M.GetName(n));
  return r;
}

// Every atom's number is its position and every bond is listed by both atoms.
void ExpectConsistent(const TMolecule& M) {
  for (int32_t n = 1; n <= M.AtomsCount(); ++n) {
    EXPECT_EQ(M.AtomPtr(n - 1)->Num, n);
    for (const TNeighbour& e : M.AtomPtr(n - 1)->NB)
      if (e.N > 0) {
        // NeighAtoms looks in the table of its first argument. Asking with e.N first tests the
        // neighbour's table; with n first it would only find the entry just read. Bond codes are
        // not compared.
        EXPECT_TRUE(M.NeighAtoms(e.N, n)) << n << "-" << e.N;
      }
  }
}

// Restores the thread's parameters after a test changed them.
class TParamsGuard {
public:
  // The copy is taken here, so the guard must be declared before the first change. Its destructor
  // also runs when a failed ASSERT leaves the test early.
  TParamsGuard() { FSaved.CopyFrom(&GlobalMolParams()); }
  ~TParamsGuard() { GlobalMolParams().CopyFrom(&FSaved); }

private:
  TGlobalMolParams FSaved;
};

TAtomSubMolContainer* GiveContainer(TAtom* A) {
  SetAtomSubMolCont(A, new TAtomSubMolContainer(new TAtomSubMolecule, true));
  // The container stays owned by A->SubMolCont, so the returned pointer is valid only while the
  // atom keeps this container.
  return A->SubMolCont.get();
}

// ---- Bonds ----

TEST(MolEdit, SetBondTable) {
  struct TCall {
    int32_t N1, N2, Code;
    bool Dupl;
  };
  struct TRow {
    const char* What;
    std::vector<TCall> Calls;
    TEntries Atom1, Atom2;
  };
  // Atom1 and Atom2 are the tables seen from each end, because one call writes both. A directed
  // code differs between them: 15 at atom 1 reads 35 at atom 2, and 8 reads 98. With the check on,
  // a second call replaces the code, 5 by 6, instead of adding an entry. The molecule has three
  // atoms, so 4 and 0 are the nearest numbers out of range.
  const TRow rows[] = {
      {"self bond ignored", {{1, 1, 1, true}}, {}, {}},
      {"wedge seen from the other end", {{1, 2, 15, true}}, {{2, 15}}, {{1, 35}}},
      {"plain double in both", {{1, 2, 2, true}}, {{2, 2}}, {{1, 2}}},
      {"special bond reversed", {{1, 2, 8, true}}, {{2, 8}}, {{1, 98}}},
      {"query code as is", {{1, 2, -3, true}}, {{2, -3}}, {{1, -3}}},
      {"twice without check", {{1, 2, 5, false}, {1, 2, 5, false}}, {{2, 5}, {2, 5}},
       {{1, 5}, {1, 5}}},
      {"twice with check", {{1, 2, 5, true}, {1, 2, 6, true}}, {{2, 6}}, {{1, 6}}},
      {"code 0 deletes", {{1, 2, 5, true}, {1, 3, 5, true}, {1, 2, 0, true}}, {{3, 5}}, {}},
      {"out of range", {{1, 4, 5, true}, {0, 1, 5, true}}, {}, {}},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.What);
    auto m = MakeMol({u"C", u"C", u"C"}, {});
    for (const TCall& c : r.Calls) m->SetBond(c.N1, c.N2, c.Code, c.Dupl);
    EXPECT_EQ(Entries(*m, 1), r.Atom1);
    EXPECT_EQ(Entries(*m, 2), r.Atom2);
  }
}

TEST(MolEdit, ThirteenthBondIsNotRecordedInTheFullAtom) {
  auto m = std::make_unique<TMolecule>();
  m->AddAtoms(u"C", 14);
  // Atoms 2 to 14 make thirteen bonds for the twelve slots of atom 1. The bond to 14 finds no slot
  // there but is still written in atom 14's own table, so the two directions give different
  // answers below.
  for (int32_t k = 2; k <= 14; ++k) m->SetBond(1, k, bcSingle, false);
  EXPECT_EQ(m->GetNeighs(1), 12);
  EXPECT_FALSE(m->NeighAtoms(1, 14));
  EXPECT_TRUE(m->NeighAtoms(14, 1));
  // The bond to 13 took the last slot and is present in both tables, so asking for it again
  // succeeds.
  EXPECT_TRUE(m->SmartSetBond(1, 13, bcSingle, true));
  EXPECT_FALSE(m->SmartSetBond(1, 14, bcSingle, true));
  // The full table at the other end: the bond holds in one table only, which is no bond.
  EXPECT_FALSE(m->SmartSetBond(14, 1, bcDouble, true));
  // With the last argument false the same call reports success, although the table of atom 1 has
  // no room for atom 14.
  EXPECT_TRUE(m->SmartSetBond(1, 14, bcSingle, false));
}

TEST(MolEdit, DeleteBondCompactsEntriesAndAttachments) {
  auto m = MakeMol({u"C", u"C", u"C", u"C"}, {{1, 2, 5}, {1, 3, 6}, {1, 4, 5}});
  TAtom* a = m->AtomPtr(0);
  TAtomSubMolContainer* c = GiveContainer(a);
  // The attachment is set by neighbour number but kept by slot: neighbours 2, 3 and 4 are in slots
  // 0, 1 and 2, which now hold 7, 8 and 9.
  SetSubMolAttachAtom(a, 2, 7);
  SetSubMolAttachAtom(a, 3, 8);
  SetSubMolAttachAtom(a, 4, 9);
  a->Reserved[0] = 101;
  a->Reserved[1] = 102;
  a->Reserved[2] = 103;
  // Called for its effect: the matrix has to exist before the deletion for HasConnMatrix to show
  // that DeleteBond dropped it.
  m->GetConnMatrix();

  m->DeleteBond(1, 2);
  EXPECT_EQ(Entries(*m, 1), (TEntries{{3, 6}, {4, 5}}));
  EXPECT_TRUE(Entries(*m, 2).empty());
  // Attachments run parallel to the bond slots. When the entries for 3 and 4 move down one slot, 8
  // and 9 must move with them, or the bond to 3 would read the 7 that belonged to atom 2.
  EXPECT_EQ(c->NB[0].N, 8);
  EXPECT_EQ(c->NB[1].N, 9);
  EXPECT_EQ(c->NB[2].N, 0);
  EXPECT_EQ(a->Reserved[0], 101); // marks stay in their slots
  EXPECT_EQ(a->Reserved[2], 103);
  EXPECT_FALSE(m->HasConnMatrix());

  // A number above the atom count names no bond: nothing happens.
  m->DeleteBond(1, 5);
  m->DeleteBond(0, 1);
  m->DeleteBond(-1, 3);
  EXPECT_EQ(Entries(*m, 1), (TEntries{{3, 6}, {4, 5}}));
}

TEST(MolEdit, StereoEdits) {
  auto m = MakeMol({u"C", u"C", u"C", u"C"}, {{1, 2, 15}});
  m->SetBondConnection(1, 2, bcDouble); // the wedge stays
  // The tens carry the wedge and the last digit the order, so 15 made double becomes 16 at atom 1
  // and 36 at atom 2, still 20 apart.
  EXPECT_EQ(m->GetBond(1, 2), 16);
  EXPECT_EQ(m->GetBond(2, 1), 36);
  m->RemoveStereoOnBond(1, 2);
  EXPECT_EQ(m->GetBond(1, 2), 6);
  EXPECT_EQ(m->GetBond(2, 1), 6);
  // Here the mark comes from the argument and the order from the bond: 65 applied to 6 gives 66.
  m->ChangeStereoOnBond(1, 2, 65);
  EXPECT_EQ(m->GetBond(1, 2), 66);
  m->ChangeStereoOnBond(1, 2, 125); // a special-bond kind is no stereo mark
  EXPECT_EQ(m->GetBond(1, 2), 66);
  m->ChangeStereoOnBond(1, 3, 15); // no bond: nothing
  EXPECT_EQ(m->GetBond(1, 3), 0);
  // A code that brings its own mark replaces both mark and order, so 66 becomes 25, seen as 45
  // from atom 2.
  m->SetBondConnection(1, 2, 25);
  EXPECT_EQ(m->GetBond(1, 2), 25);
  EXPECT_EQ(m->GetBond(2, 1), 45);
  // Both ends have to change together: the pair 25 and 45 becomes 15 and 35.
  m->InvertStereoPairs();
  EXPECT_EQ(m->GetBond(1, 2), 15);
  EXPECT_EQ(m->GetBond(2, 1), 35);
}

TEST(MolEdit, BeautifulStereos) {
  // Bond 1-2 up from 1; atom 1 has another up wedge (5), atom 2 an up wedge end (4).
  auto m = MakeMol({u"C", u"C", u"C", u"C"}, {{1, 2, 25}, {1, 3, 55}, {2, 4, 45}});
  m->SetBeautifulStereos();
  // The bond gets the undirected code because both of its atoms have another wedge. 55 reads the
  // same from either end, unlike 25 and 45.
  EXPECT_EQ(m->GetBond(1, 2), 55);
  EXPECT_EQ(m->GetBond(2, 1), 55);
  EXPECT_EQ(m->GetBond(2, 4), 45); // atom 4 has no other wedge
}

TEST(MolEdit, ReattachBondMovesHydrogens) {
  auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, 6}});
  m->SetNh(3, 2);
  // The end at atom 1 moves to atom 3 and the hydrogens go the other way. A double bond counts
  // two, so atom 3 spends its two hydrogens and atom 1 gains two.
  m->ReattachBond(1, 3, 2);
  EXPECT_EQ(m->GetBond(3, 2), 6);
  EXPECT_FALSE(m->NeighAtoms(1, 2));
  EXPECT_EQ(m->GetNH(1), 2);
  EXPECT_EQ(m->GetNH(3), 0);
}

TEST(MolEdit, CopyCoordByPositionOrByMark) {
  auto m = Chain(3);
  auto src = Chain(2);
  src->AtomPtr(0)->X = 10;
  src->AtomPtr(0)->Y = 11;
  src->AtomPtr(1)->X = 20;
  // With false, source atom i gives its coordinates to atom i here. The source is shorter, so atom
  // 3 is not reached by this call.
  m->CopyCoord(src.get(), false);
  EXPECT_EQ(m->GetX(1), 10);
  EXPECT_EQ(m->GetY(1), 11);
  EXPECT_EQ(m->GetX(2), 20);
  // With true, Reserved[5] of the source atom names the target. Source atom 1 goes to atom 3, and
  // mark 9 exceeds the three atoms, so atom 2 keeps 20 and never sees 99.
  src->AtomPtr(0)->Reserved[5] = 3;
  src->AtomPtr(1)->Reserved[5] = 9; // not an atom here: skipped
  src->AtomPtr(1)->X = 99;
  m->CopyCoord(src.get(), true);
  EXPECT_EQ(m->GetX(3), 10);
  EXPECT_EQ(m->GetX(2), 20);
}

TEST(MolEdit, TrivialMarkushBondsBecomeBonds) {
  auto m = MakeMol({u"C", u"C", u"C", u"C"}, {});
  m->SetNh(1, 1);
  auto trivial = std::make_unique<TMolDataSpecialBond>(5);
  // One atom at each end makes this bond trivial: it turns into an ordinary bond with code 5 and
  // uses up the hydrogen of atom 1. The second bond has two atoms at one end, so it must stay a
  // special bond.
  trivial->Atoms1()->AddAtomNum(1);
  trivial->Atoms2()->AddAtomNum(2);
  auto shadow = std::make_unique<TMolDataSpecialBond>(5);
  shadow->Atoms1()->SetItems(std::vector<uint16_t>{3, 4});
  shadow->Atoms2()->AddAtomNum(1);
  // release() gives the bond up to the list, so the unique_ptr must not be used after this.
  m->SpecialBonds()->Insert(trivial.release());
  m->SpecialBonds()->Insert(shadow.release());
  m->RemoveTrivialMarkushBonds();
  EXPECT_EQ(m->GetBond(1, 2), 5);
  EXPECT_EQ(m->GetNH(1), 0);
  ASSERT_EQ(m->SpecialBonds()->Count(), 1);
  EXPECT_EQ(m->SpecialBonds()->At(0)->Atoms1()->Count(), 2);
}

// ---- Adding atoms and parts ----

TEST(MolEdit, AddAtomsAndParts) {
  auto m = Chain(2);
  TAtom rec;
  rec.Name = u"N ";
  // The number in the record is ignored. An added atom is numbered by its position, here 3, which
  // keeps Num equal to position plus one.
  rec.Num = 77;
  TAtom* n = m->AddAtom(rec);
  EXPECT_EQ(n->Num, 3);
  EXPECT_EQ(m->GetName(3), u"N ");
  EXPECT_EQ(m->AddAtom(u"cl")->Name, u"CL");
  EXPECT_EQ(m->GetNH(4), 0); // no valence rules yet
  {
    // The hook lives only in this block, so the atoms added before and the part added later are
    // not touched by it.
    plat::test::TScopedSet g(
        CalcAtomParamsFixedChargeHook, [](TAtom* A, TMolecule* M, int32_t& Valence) {
          EXPECT_EQ(M->AtomPtr(A->Num - 1), A); // asked once the atom is in place
          A->nH = 3;
          Valence = 4;
          return true;
        });
    m->AddAtoms(u"C", 2);
  }
  EXPECT_EQ(m->GetNH(5), 3);
  EXPECT_EQ(m->GetNH(6), 3);
  // The higher number goes first: deleting atom 5 first would renumber atom 6 to 5.
  m->DeleteAtom(6, false);
  m->DeleteAtom(5, false);

  auto part = MakeMol({u"O", u"H"}, {{1, 2, 5}});
  // The part is appended behind the four atoms, so its atoms 1 and 2 become 5 and 6. Its atom 1 is
  // bonded to atom 2 here, and its inner bond 1-2 turns into 5-6.
  m->AddPart(2, part.get(), 1, bcSingle);
  EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"C ", u"C ", u"N ", u"CL", u"O ", u"H "}));
  EXPECT_EQ(m->GetBond(2, 5), 5);
  EXPECT_EQ(m->GetBond(5, 6), 5);
  ExpectConsistent(*m);
  m->AddPart(1, nullptr, 1, bcSingle);
  EXPECT_EQ(m->AtomsCount(), 6);
}

// Parts added one after another move the atom list a few times, not once a part: the work of
// N parts grows as N.
TEST(MolEdit, AddPartGrowsTheAtomListGeometrically) {
  TParamsGuard guard;
  auto part = MakeMol({u"C", u"O"}, {{1, 2, bcSingle}});
  // The limit on moves is the same for all three sizes, so a list that moved once for each part
  // would already fail at 1000.
  for (const int32_t parts : {10, 1000, 20000}) {
    SCOPED_TRACE(parts);
    auto m = MakeMol({u"C"}, {});
    int32_t moves = 0;
    for (int32_t i = 0; i < parts; ++i) {
      const void* before = m->ItemList();
      // Attaching to the last atom builds one long chain. After i parts there are 1 + 2i atoms.
      m->AddPart(m->AtomsCount(), part.get(), 1, bcSingle);
      moves += m->ItemList() != before;
    }
    EXPECT_EQ(m->AtomsCount(), 1 + 2 * parts);
    // The join made by the last part: with 10 parts it links atom 19, the last one before the
    // call, to atom 20, the part's first atom.
    EXPECT_EQ(m->GetBond(2 * parts - 1, 2 * parts), bcSingle);
    // Growing by half again: about log1.5(N) moves (34 for 40,001 atoms).
    EXPECT_LE(moves, 40);
  }
}

// ---- Removing atoms ----

TEST(MolEdit, DeletingPropanesMiddleAtom) {
  TParamsGuard guard;
  struct TRow {
    const char* What;
    bool CorrectH;
    int32_t RadicalCharge;
    int32_t Charge, nH;
  };
  // Both end atoms lose a single bond. With correction on, each gains one hydrogen; with it off,
  // each takes RadicalCharge as its charge, unless that value is NoRadicalMarking, which leaves
  // charge and hydrogens alone.
  const TRow rows[] = {
      {"default: radical marks", false, 255, 255, 0},
      {"hydrogen correction", true, 255, 0, 1},
      {"radical marking off", false, NoRadicalMarking, 0, 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.What);
    // DeleteAtom works from these global values, so they must be set before the call; the guard
    // above puts them back.
    GlobalMolParams().CorrectHWhenExtract = r.CorrectH;
    GlobalMolParams().RadicalCharge = r.RadicalCharge;
    auto m = Chain(3);
    m->DeleteAtom(2, true);
    ASSERT_EQ(m->AtomsCount(), 2);
    for (int32_t n : {1, 2}) {
      EXPECT_EQ(m->GetCharge(n), r.Charge);
      EXPECT_EQ(m->GetNH(n), r.nH);
      EXPECT_EQ(m->GetNeighs(n), 0);
      EXPECT_EQ(m->AtomPtr(n - 1)->Num, n);
    }
  }
}

TEST(MolEdit, RenumberingDropsRingsOnlyWhenAtomsGo) {
  auto m = Chain(3);
  // An empty TRings is enough, since the test looks only at whether the pointer survives.
  m->Rings = new TRings;
  m->ReNum(true);
  EXPECT_NE(m->Rings, nullptr);
  m->DeleteAtom(3, false);
  EXPECT_EQ(m->Rings, nullptr);
  m->DeleteAtom(7, true); // out of range: nothing
  EXPECT_EQ(m->AtomsCount(), 2);
}

TEST(MolEdit, DeleteZeroAtomsClearsEntriesOfRemovedNeighbours) {
  auto m = Chain(3);
  m->AtomPtr(1)->Num = 0;
  // A zero Num marks an atom for removal, and the map gives old to new numbers: 1 stays 1, 2 goes,
  // 3 becomes 2. Each remaining atom had its first entry pointing at atom 2, and that slot must
  // lose both neighbour and code.
  TDynInt32Array map{0, 1, 0, 2};
  EXPECT_EQ(m->DeleteZeroAtomsEx(map, 0), 1);
  ASSERT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(m->AtomPtr(0)->NB[0], TNeighbour{}); // neighbour and code gone
  EXPECT_EQ(m->AtomPtr(1)->NB[0], TNeighbour{});
  EXPECT_EQ(m->AtomPtr(1)->Num, 2);

  auto z = Chain(4);
  z->AtomPtr(0)->Num = 0;
  // This form works out the map itself. Old atom 2 becomes atom 1 and its entry for old atom 3 now
  // says 2, but it stays in slot 1: removal clears slots without closing the gaps.
  EXPECT_EQ(z->DeleteZeroAtoms(0), 1);
  EXPECT_EQ(Entries(*z, 1), (TEntries{{2, 5}}));
  EXPECT_EQ(z->AtomPtr(0)->NB[0].Conn, 0); // the slot of the removed atom 1
  EXPECT_EQ(z->DeleteZeroAtoms(0), 0);
}

TEST(MolEdit, DeleteZeroAtomsRefusesBadMaps) {
  // For three atoms a map needs four entries with new numbers in range. These are too short, point
  // to atom 4, and hold a negative number. The map must be checked before anything is written, so
  // the zero Num and the old bonds are still there afterwards.
  const TDynInt32Array maps[] = {{0, 1, 0}, {0, 1, 0, 4}, {0, -1, 0, 2}};
  for (const TDynInt32Array& map : maps) {
    SCOPED_TRACE(map.size());
    auto m = Chain(3);
    m->AtomPtr(1)->Num = 0;
    EXPECT_EQ(m->DeleteZeroAtomsEx(map, 0), 0);
    EXPECT_EQ(m->AtomsCount(), 3);
    EXPECT_EQ(m->AtomPtr(1)->Num, 0);
    EXPECT_EQ(Entries(*m, 1), (TEntries{{2, 5}}));
  }
}

// The hooks below are lambdas without captures, so they count through this variable, and each row
// has to reset it.
int HookCalls = 0;

TEST(MolEdit, DeleteZeroAtomsFlags) {
  plat::test::TScopedSet nh(CorrectAtomNhHook, [](TMolecule* M, int32_t N) {
    ++HookCalls;
    M->SetNh(N, 3);
  });
  plat::test::TScopedSet research(ResearchHook, [](TMolecule* M) {
    ++HookCalls;
    M->Rings = new TRings;
  });
  struct TRow {
    const char* What;
    int32_t Flags;
    bool Researched;
    int32_t Calls;
    bool RingsAfter;
    int32_t nH;
  };
  // Atom 3 is removed and two atoms remain, hence two calls of the hydrogen hook. Without a flag
  // the rings are dropped. dzaKeepRings leaves them without a call, and dzaResearch has the hook
  // build new ones, but not when the molecule had no rings to begin with.
  const TRow rows[] = {
      {"plain", 0, true, 0, false, 0},
      {"hydrogens", TMolecule::dzaCorrectNh, false, 2, false, 3},
      {"keep rings", TMolecule::dzaKeepRings, true, 0, true, 0},
      {"research again", TMolecule::dzaResearch, true, 1, true, 0},
      {"research only when researched", TMolecule::dzaResearch, false, 0, false, 0},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.What);
    HookCalls = 0;
    auto m = Chain(3);
    if (r.Researched) m->Rings = new TRings;
    m->AtomPtr(2)->Num = 0;
    EXPECT_EQ(m->DeleteZeroAtoms(r.Flags), 1);
    EXPECT_EQ(HookCalls, r.Calls);
    EXPECT_EQ(m->Rings != nullptr, r.RingsAfter);
    EXPECT_EQ(m->GetNH(1), r.nH);
  }
}

TEST(MolEdit, RenumAtomsEx) {
  // C1-C2-O3 reordered to C(old 2), O(old 3), C(old 1).
  auto m = MakeMol({u"C", u"C", u"O"}, {{1, 2, 5}, {2, 3, 6}});
  m->Rings = new TRings;
  // Entry i holds the new number of old atom i: 1 goes to 3, 2 to 1 and 3 to 2. The bond 2-3 with
  // code 6 therefore becomes 1-2, and 1-2 with code 5 becomes 3-1.
  EXPECT_TRUE(m->RenumAtomsEx(TDynInt32Array{0, 3, 1, 2}));
  EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"C ", u"O ", u"C "}));
  EXPECT_EQ(m->GetBond(1, 2), 6);
  EXPECT_EQ(m->GetBond(1, 3), 5);
  EXPECT_EQ(m->Rings, nullptr);
  ExpectConsistent(*m);

  // Refused maps leave everything as it was.
  const TDynInt32Array bad[] = {{0, 1, 2, 4}, {0, 1, 2}, {0, -1, 2, 3}};
  for (const TDynInt32Array& map : bad) {
    SCOPED_TRACE(map.size());
    EXPECT_FALSE(m->RenumAtomsEx(map));
    EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"C ", u"O ", u"C "}));
    EXPECT_EQ(m->GetBond(1, 2), 6);
  }

  // A new number of 0 removes the atom, so a map of zeros is accepted and empties the molecule.
  EXPECT_TRUE(m->RenumAtomsEx(TDynInt32Array{0, 0, 0, 0}));
  EXPECT_EQ(m->AtomsCount(), 0);
}

TEST(MolEdit, RenumberingKeepsAddDataInStep) {
  auto m = Chain(3);
  m->SpecialBonds()->Insert(TMolDataSpecialBond::CreateBioSequence(std::vector<int32_t>{1, 3}).release());
  // The list {1, 3} is rewritten entry by entry through the map, 1 to 2 and 3 to 1, and keeps its
  // order as {2, 1}. Deleting atom 1 then drops the 1 and lowers the 2 to 1.
  EXPECT_TRUE(m->RenumAtomsEx(TDynInt32Array{0, 2, 0, 1}));
  EXPECT_EQ(m->SpecialBonds()->At(0)->Atoms1()->Values(), (std::vector<uint16_t>{2, 1}));
  m->DeleteAtom(1, false);
  EXPECT_EQ(m->SpecialBonds()->At(0)->Atoms1()->Values(), (std::vector<uint16_t>{1}));
}

TEST(MolEdit, SortAtomBondsMovesMarksAndAttachments) {
  auto m = Chain(7);
  TAtom* a = m->AtomPtr(0);
  a->NB = TNeighbours{};
  // Neighbour 7 is in slot 0, slot 1 is empty and neighbour 3 is in slot 2. Seven atoms are needed
  // to make both numbers valid.
  a->NB[0] = TNeighbour{7, 5, false};
  a->NB[2] = TNeighbour{3, 6, true};
  a->Reserved[0] = 1;
  a->Reserved[1] = 2;
  a->Reserved[2] = 3;
  TAtomSubMolContainer* c = GiveContainer(a);
  c->NB[0].N = 70;
  c->NB[2].N = 30;
  m->SortAtomBonds();
  EXPECT_EQ(a->NB[0], (TNeighbour{3, 6, true}));
  EXPECT_EQ(a->NB[1], (TNeighbour{7, 5, false}));
  EXPECT_EQ(a->NB[2], TNeighbour{});
  // Unlike in DeleteBond, the marks travel with their slots here, the mark of the empty slot
  // included: 1, 2, 3 becomes 3, 1, 2.
  EXPECT_EQ(a->Reserved[0], 3);
  EXPECT_EQ(a->Reserved[1], 1);
  EXPECT_EQ(a->Reserved[2], 2);
  EXPECT_EQ(c->NB[0].N, 30);
  EXPECT_EQ(c->NB[1].N, 70);
}

TEST(MolEdit, PackAtomNeights) {
  auto m = Chain(3);
  TAtom* a = m->AtomPtr(1);
  // Moves the middle atom's entry for atom 3 out to slot 5 and leaves a gap in slot 1, which
  // packing has to close.
  a->NB[5] = a->NB[1];
  a->NB[1] = TNeighbour{};
  m->PackAtomNeights();
  EXPECT_EQ(a->NB[1].N, 3);
  EXPECT_EQ(a->NB[5], TNeighbour{});
}

// ---- Extraction ----

TEST(MolEdit, ExtractWithRadicalPlaceholders) {
  auto ethane = Chain(2);
  // Atom 1 is selected because its entry equals the wanted value 1. Atom 2 is outside, but the
  // fourth argument keeps it as an R placeholder, so the cut bond survives and atom 1 needs no
  // radical mark.
  auto m = TMolecule::ExtractEx(ethane.get(), TDynInt32Array{0, 1, 0}, 1, true,
                                TCorrectMolHWhenExtract::cmhwe_SetRadicals);
  EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"C ", u"R "}));
  EXPECT_EQ(m->GetBond(1, 2), 5);
  EXPECT_EQ(m->GetCharge(1), 0);
  ExpectConsistent(*m);

  // An outside atom bonded to two selected atoms gives one placeholder.
  auto propane = Chain(3);
  m = TMolecule::ExtractEx(propane.get(), TDynInt32Array{0, 1, 0, 1}, 1, true,
                           TCorrectMolHWhenExtract::cmhwe_SetRadicals);
  EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"C ", u"R ", u"C "}));
  // Both selected carbons share the placeholder that replaces atom 2, so it carries two bonds.
  EXPECT_EQ(Entries(*m, 2), (TEntries{{1, 5}, {3, 5}}));
  ExpectConsistent(*m);
}

TEST(MolEdit, ExtractCopiesSelectedAtoms) {
  TParamsGuard guard;
  auto m = MakeMol({u"C", u"O", u"N"}, {{1, 2, 6}, {2, 3, 5}});
  m->SetAtomLabel(2, u"lab");
  auto e = TMolecule::ExtractEx(m.get(), TDynInt32Array{0, 1, 1, 2}, 1, false,
                                TCorrectMolHWhenExtract::cmhwe_Yes);
  EXPECT_EQ(Names(*e), (std::vector<std::u16string>{u"C ", u"O "}));
  EXPECT_EQ(e->GetBond(1, 2), 6);
  EXPECT_EQ(e->GetAtomLabel(2), u"lab");
  EXPECT_EQ(e->GetNH(2), 1); // the bond to N became a hydrogen
  // No entry equals 3, so nothing is selected, and that is an error rather than an empty molecule.
  EXPECT_THROW(TMolecule::ExtractEx(m.get(), TDynInt32Array{0, 1, 1, 2}, 3, false,
                                    TCorrectMolHWhenExtract::cmhwe_No),
               EFail);
  EXPECT_THROW(TMolecule::ExtractEx(nullptr, TDynInt32Array{}, 1, false,
                                    TCorrectMolHWhenExtract::cmhwe_No),
               EFail);
  // Entries beyond a short selection are not selected, also for L = 0.
  e = TMolecule::ExtractEx(m.get(), TDynInt32Array{5, 0}, 0, false,
                           TCorrectMolHWhenExtract::cmhwe_No);
  EXPECT_EQ(Names(*e), (std::vector<std::u16string>{u"C "}));
  EXPECT_EQ(e->GetNeighs(1), 0);
}

TEST(MolEdit, FactorizeEthane) {
  auto ethane = Chain(2);
  std::unique_ptr<TMolecule> m1, m2;
  // With every atom selected nothing is left for the second part, which is reported as null and
  // not as an empty molecule.
  ethane->FactorizeEx(m1, m2, TDynBooleanArray{false, true, true});
  ASSERT_NE(m1, nullptr);
  EXPECT_EQ(m1->AtomsCount(), 2);
  EXPECT_EQ(m2, nullptr);

  ethane->FactorizeEx(m1, m2, TDynBooleanArray{false, true}); // atom 2 beyond: not selected
  ASSERT_NE(m1, nullptr);
  ASSERT_NE(m2, nullptr);
  for (TMolecule* m : {m1.get(), m2.get()}) {
    EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"C "}));
    // Cutting the single bond leaves both halves with the default radical charge. No guard is set
    // here, so the test depends on the other tests restoring the parameters.
    EXPECT_EQ(m->GetCharge(1), 255);
  }
}

TEST(MolEdit, ExtractCoherencesByComponents) {
  auto m = MakeMol({u"C", u"O", u"N"}, {{1, 2, 5}});
  EXPECT_EQ(m->ExtractCoherences()->Count(), 0); // no perception: no components
  plat::test::TScopedSet g(DetectCoherencesExtHook,
                           [](TMolecule*, bool, bool, TDynInt32Array& Cohs) {
                             // The hook gives the component of each atom by number, with index 0
                             // unused, and returns how many there are: atoms 1 and 2 form the
                             // first, atom 3 the second.
                             Cohs = {0, 1, 1, 2};
                             return int32_t(2);
                           });
  std::unique_ptr<TColl> parts = m->ExtractCoherences();
  ASSERT_EQ(parts->Count(), 2);
  auto* p1 = static_cast<TMolecule*>(static_cast<TObject*>(parts->At(0)));
  auto* p2 = static_cast<TMolecule*>(static_cast<TObject*>(parts->At(1)));
  EXPECT_EQ(Names(*p1), (std::vector<std::u16string>{u"C ", u"O "}));
  EXPECT_EQ(Names(*p2), (std::vector<std::u16string>{u"N "}));
}

// ---- Replacing a part by one atom ----

TEST(MolEdit, DeletePartByFact) {
  auto m = MakeMol({u"C", u"C", u"O"}, {{1, 2, 5}, {2, 3, 5}});
  m->AtomPtr(0)->X = 10;
  m->AtomPtr(1)->X = 21;
  m->AtomPtr(1)->Y = 4;
  m->AtomPtr(0)->Reserved[3] = 44;
  // The new atom stands at the middle of the flagged ones in whole numbers: X is (10 + 21) / 2 =
  // 15 and Y is 4 / 2 = 2. The outside bond from atom 2 to the oxygen passes to it, so the oxygen
  // gets no radical charge.
  m->DeletePartByFactEx(TDynBooleanArray{false, true, true}, u"Et", true);
  EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"Et", u"O "}));
  EXPECT_EQ(m->GetBond(1, 2), 5);
  EXPECT_EQ(m->GetX(1), 15);
  EXPECT_EQ(m->GetY(1), 2);
  EXPECT_EQ(m->AtomPtr(0)->Reserved[3], 44); // the first flagged atom's marks
  EXPECT_EQ(m->GetCharge(2), 0);
  ExpectConsistent(*m);

  m->DeletePartByFactEx(TDynBooleanArray{}, u"X", true); // nothing flagged
  EXPECT_EQ(m->AtomsCount(), 2);
}

TEST(MolEdit, DeletePartAveragesOnlyAtomsStillThere) {
  auto m = Chain(4);
  m->AtomPtr(0)->X = 10;
  m->AtomPtr(1)->X = 20;
  m->AtomPtr(2)->X = 1000;
  m->AtomPtr(2)->Num = 0; // already marked for removal: flagged, not summed
  m->DeletePartByFactEx(TDynBooleanArray{false, true, true, true}, u"R", false);
  ASSERT_EQ(m->AtomsCount(), 2);
  EXPECT_EQ(m->GetName(1), u"R ");
  // Only atoms 1 and 2 count: (10 + 20) / 2 = 15. With the 1000 of atom 3 the result would be 343.
  EXPECT_EQ(m->GetX(1), 15);
}

TEST(MolEdit, DeletePartLeavingOnlyAPlaceholder) {
  for (std::u16string_view name : {u"R", u"X", u"C"}) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    auto m = Chain(2);
    m->DeletePartByFactEx(TDynBooleanArray{false, true, true}, name, true);
    ASSERT_EQ(m->AtomsCount(), 1);
    // When the new atom is all that remains, R and X get one hydrogen while a real element name
    // such as C gets none.
    EXPECT_EQ(m->GetNH(1), name == u"C" ? 0 : 1);
  }
}

TEST(MolEdit, DeletePartWithMoreThanTwelveOutsideBondsIsRefused) {
  // Atoms 1 and 2 form the part; 1 carries atoms 3..(2+k1), 2 the next k2.
  for (int32_t outside : {12, 14}) {
    SCOPED_TRACE(outside);
    auto m = std::make_unique<TMolecule>();
    m->AddAtoms(u"C", 2 + outside);
    m->SetBond(1, 2, bcSingle, true);
    // The outside atoms are shared out evenly, so with 14 each part atom has 1 + 7 = 8 bonds and
    // fits its own table. Only the merged atom would need more than twelve.
    for (int32_t k = 0; k < outside; ++k) m->SetBond(k < outside / 2 ? 1 : 2, 3 + k, bcSingle, true);
    m->DeletePartByFactEx(TDynBooleanArray{false, true, true}, u"R", true);
    if (outside > MaxNeighbours) {
      EXPECT_EQ(m->AtomsCount(), 2 + outside);
      // The numbers must not be left at zero after a refusal, or the next removal would take these
      // atoms away.
      EXPECT_EQ(m->AtomPtr(0)->Num, 1);
      EXPECT_EQ(m->AtomPtr(1)->Num, 2);
      EXPECT_EQ(m->GetNeighs(1), 1 + outside / 2);
      EXPECT_EQ(m->GetName(1), u"C ");
    } else {
      EXPECT_EQ(m->AtomsCount(), 1 + outside);
      EXPECT_EQ(m->GetNeighs(1), 12);
      ExpectConsistent(*m);
    }
  }
}

TEST(MolEdit, DeletePartFindsTheRadicalThroughTheMatcher) {
  // Chloroethane loses its chlorine to an R atom; a radical that is not there changes nothing.
  auto m = MakeMol({u"C", u"C", u"Cl"}, {{1, 2, 5}, {2, 3, 5}});
  auto cl = MakeMol({u"Cl"}, {});
  auto br = MakeMol({u"Br"}, {});
  EXPECT_FALSE(m->DeletePart(br.get(), u"R", true));
  EXPECT_EQ(m->AtomsCount(), 3);
  EXPECT_TRUE(m->DeletePart(cl.get(), u"R", true));
  EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"C ", u"C ", u"R "}));
  EXPECT_EQ(m->GetBond(2, 3), 5);
  EXPECT_FALSE(m->DeletePart(nullptr, u"R", true));
}

// ---- Collapsing atoms into a sub-molecule ----

TEST(MolEdit, CollapseToSubMol) {
  // C1-C2-O3 and a free owner atom 4; C2 and O3 go into the owner.
  auto m = MakeMol({u"C", u"C", u"O", u"R"}, {{1, 2, 5}, {2, 3, 6}});
  TDynInt32Array old2New;
  // The list is out of order on purpose: the sub-molecule takes its atoms in the molecule's order,
  // C before O. old2New gives numbers inside the sub-molecule, so old atom 2 maps to 1, old 3 to
  // 2, and atoms that stayed outside to 0.
  m->CollapseToSubMol(TDynInt32Array{3, 2}, 4, nullptr, &old2New);
  EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"C ", u"R "}));
  EXPECT_EQ(m->GetBond(1, 2), 5);
  EXPECT_EQ(old2New, (TDynInt32Array{0, 0, 1, 2, 0}));
  TAtom* owner = m->AtomPtr(1);
  TAtomSubMolecule* sub = AtomSubMol(owner);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(Names(*sub), (std::vector<std::u16string>{u"C ", u"O "}));
  EXPECT_EQ(sub->GetBond(1, 2), 6);
  EXPECT_EQ(SubMolAttachAtom(owner, 1), 1); // the bond attaches to the sub-molecule's C
  ExpectConsistent(*m);

  m->CollapseToSubMol(TDynInt32Array{1, 2}, 2, nullptr, nullptr); // owner listed: refused
  EXPECT_EQ(m->AtomsCount(), 2);
}

// ---- Residue chains ----

class TEditTemplate : public TAtomSubMolecule {
public:
  bool IsBioSubMol() const override { return true; }
  bool IsTemplateBioSubMol() const override { return true; }
  // Adding 10 makes the result reveal which K was asked for.
  int32_t GetDefAttachAtomNum(int32_t K) const override { return 10 + K; }
};

TEditTemplate& TestTemplate() {
  // One static instance outlives the molecules that point to it and lets the test compare
  // addresses.
  static TEditTemplate t;
  return t;
}

TEST(MolEdit, CreateBioSequence) {
  TMolecule empty;
  EXPECT_EQ(empty.CreateBioSequence({}, false), nullptr);
  EXPECT_EQ(empty.AtomsCount(), 0);
  EXPECT_EQ(TColl::GetCount(empty.SpecialBondsOrNil()), 0);

  TMolecule m;
  // Three residues make four atoms: with false as the second argument an O atom closes the chain.
  TMolDataSpecialBond* bsq = m.CreateBioSequence({1, 2, 3}, false);
  ASSERT_NE(bsq, nullptr);
  EXPECT_TRUE(bsq->IsBioSequence());
  EXPECT_EQ(bsq->Atoms1()->Values(), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(m.SpecialBonds()->At(0), bsq);
  EXPECT_EQ(Names(m), (std::vector<std::u16string>{u"R ", u"R ", u"R ", u"O "}));
  for (int32_t n = 1; n <= 4; ++n) EXPECT_TRUE(m.AtomPtr(n - 1)->HasNoCoord);
  EXPECT_EQ(m.GetLongName(1), AcidNameByView(1, 1, false));
  EXPECT_FALSE(m.GetLongName(1).empty());
  EXPECT_EQ(m.GetBond(1, 2), 5);
  EXPECT_EQ(m.GetBond(2, 3), 5);
  EXPECT_EQ(m.GetBond(3, 4), 5);
  EXPECT_FALSE(AtomHasSubMol(m.AtomPtr(0))); // no templates here

  plat::test::TScopedSet g(ResidueTemplateHook,
                           [](TAcidID) -> TAtomSubMolecule* { return &TestTemplate(); });
  TMolecule t;
  // With true no closing O is added, so two residues give two atoms.
  t.CreateBioSequence({1, 2}, true);
  ASSERT_EQ(t.AtomsCount(), 2);
  EXPECT_EQ(AtomSubMol(t.AtomPtr(0)), &TestTemplate()); // shared, not copied
  // 12 and 11 show that the first residue was attached with K = 2 and the second with K = 1.
  EXPECT_EQ(SubMolAttachAtom(t.AtomPtr(0), 2), 12);
  EXPECT_EQ(SubMolAttachAtom(t.AtomPtr(1), 1), 11);
}

// ---- Old fixed-array forms ----

TEST(MolEdit, LegacyFixedArrays) {
  auto m = MakeMol({u"C", u"O", u"C"}, {{1, 2, 5}, {2, 3, 5}});
  IntVector marks{};
  EXPECT_EQ(m->MarkAtoms(u"C ", marks, 4), 2);
  EXPECT_EQ(marks[1], 4);
  EXPECT_EQ(marks[2], 0);
  EXPECT_EQ(marks[3], 4);
  TDynInt32Array dyn;
  EXPECT_EQ(m->MarkAtomsEx(u"O ", dyn, 1), 1);
  EXPECT_EQ(dyn, (TDynInt32Array{0, 0, 1, 0}));

  auto e = TMolecule::Extract(m.get(), marks, 4, false, TCorrectMolHWhenExtract::cmhwe_No);
  EXPECT_EQ(Names(*e), (std::vector<std::u16string>{u"C ", u"C "}));

  BoolVector use{};
  use[2] = true;
  std::unique_ptr<TMolecule> m1, m2;
  m->Factorize(m1, m2, use);
  EXPECT_EQ(Names(*m1), (std::vector<std::u16string>{u"O "}));
  EXPECT_EQ(Names(*m2), (std::vector<std::u16string>{u"C ", u"C "}));

  IntVector old2New{};
  // Atoms 1 and 3 swap places and the oxygen keeps number 2, so the flags in use still fit the
  // call of DeletePartByFact below.
  old2New[1] = 3;
  old2New[2] = 2;
  old2New[3] = 1;
  EXPECT_TRUE(m->RenumAtoms(old2New));
  EXPECT_EQ(m->GetBond(3, 2), 5);

  m->DeletePartByFact(use, u"R", true);
  EXPECT_EQ(Names(*m), (std::vector<std::u16string>{u"C ", u"R ", u"C "}));

  // A fixed array cannot map atoms beyond 255: the map is refused.
  auto big = Chain(300);
  IntVector identity{};
  // Every entry that fits is valid, so the refusal can only come from the atoms the array does not
  // reach.
  for (int32_t i = 0; i < 256; ++i) identity[i] = i;
  EXPECT_FALSE(big->RenumAtoms(identity));
  EXPECT_EQ(big->AtomsCount(), 300);
}

} // namespace
