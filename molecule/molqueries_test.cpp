/*
 * Checks what a molecule answers about its atoms, bonds, hydrogens, rings and residues, using
 * small molecules built in the tests. Probe supplies one shared layout for the first three tests,
 * while later ones build just the atoms their question needs. Queries take atom numbers that start
 * at 1, with 0 standing for no atom, but AtomPtr takes an index that starts at 0, so atom 4 is
 * AtomPtr(3). Results of ring and component perception are put in by hand, so a failure points at
 * the query and not at the perception.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "molecule/atomsubmol.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/moleculs.h"
#include "molecule/molhooks.h"
#include "platform/testsupport/scopedset.h"

namespace {

// 1 C (2 H) bonded to 3 O (aromatic code 4, slot 1), 9 N (code 10, slot 2) and 2 H (a
// deuterium, slot 3); 4 C bonded to 5 H and 8 BR (quadruple 194); 6 H - 7 H; 3 O = 9 N in a
// ring (code 2).
std::unique_ptr<TMolecule> Probe() {
  // Bonds fill each atom's slots in the order listed: atom 1 gets 3, 9 and 2 in slots 1, 2 and 3.
  // Reordering the list would break the rows that expect a given slot or first neighbour.
  auto m = MakeMol({u"C", u"H", u"O", u"C", u"H", u"H", u"H", u"BR", u"N"},
                   {{1, 3, 4}, {1, 9, 10}, {1, 2, 5}, {4, 5, 5}, {6, 7, 5}, {4, 8, 194},
                    {3, 9, 2}});
  TAtom* c = m->AtomPtr(0);
  c->nH = 2;
  // Each slot gets its own mark value, so a mark read from the wrong slot shows up: slot 3 has
  // index 2 and reads 11 + 2 = 13.
  for (int32_t k = 0; k < MaxAtomMarks; ++k) c->Reserved[k] = 11 + k;
  m->AtomPtr(1)->Isotope = 2;
  m->DoSetAromaBond(1, 3, true);
  return m;
}

TEST(MolQueries, EdgeCases) {
  auto m = Probe();
  // Shared by reference with the rows below. The rows that return mark read what the GetBond call
  // in the row before them left there, so those pairs must stay together and in order.
  int32_t mark = -1;
  struct TRow {
    const char* What;
    // Holds the query unevaluated until the loop runs it; a plain value would be computed while
    // the table is built.
    std::function<int32_t()> Actual;
    int32_t Expected;
  };
  // Some expected numbers: atom 4 uses 2 of its 12 slots, so 10 match the empty name; its links
  // are 1 for the bond to 5 plus 4 for the quadruple bond, giving 5. Slots are counted from 1, but
  // the helpers report a miss differently: NeighbourSlotOf gives -1, while NthUsedNeighbourSlot
  // and GetNeighNum give 0.
  const TRow rows[] = {
      {"bond through slot 3", [&] { return m->GetBond(1, 2, &mark); }, 5},
      {"its mark is mark 3", [&] { return mark; }, 13},
      {"no bond", [&] { return m->GetBond(1, 4, &mark); }, 0},
      {"no bond, no mark", [&] { return mark; }, 0},
      {"aromatic bond is type 1", [&] { return m->ConnectionType(1, 3); }, 1},
      {"quadruple bond is type 4", [&] { return m->ConnectionType(4, 8); }, 4},
      {"double bond is type 2", [&] { return m->ConnectionType(3, 9); }, 2},
      {"code 10 and 5 are kind 1, aromatic none", [&] { return m->CheckConnections(1, 1); }, 2},
      {"no quadruple at C1", [&] { return m->CheckConnections(1, 4); }, 0},
      {"quadruple at C4", [&] { return m->CheckConnections(4, 4); }, 1},
      {"unknown kind", [&] { return m->CheckConnections(4, 5); }, 0},
      {"deuterium is no simple hydrogen", [&] { return m->GetRealNh(1); }, 2},
      {"explicit H counts at C4", [&] { return m->GetRealNh(4); }, 1},
      {"H on carbon 4", [&] { return m->GetSkelAtom(5); }, 4},
      {"H on H is itself", [&] { return m->GetSkelAtom(6); }, 6},
      {"carbon is its own skeleton", [&] { return m->GetSkelAtom(4); }, 4},
      {"name ignoring case and blanks", [&] { return m->CalcNeighsCount(4, u" h"); }, 1},
      {"ten empty slots match no name", [&] { return m->CalcNeighsCount(4, u""); }, 10},
      {"links count the quadruple as 4", [&] { return m->GetLinks(4); }, 5},
      {"connection sum by order digit", [&] { return m->GetConnSum(4); }, 2},
      {"real neighbours skip H", [&] { return m->GetRealNeighs(4); }, 1},
      {"ring bonds at O", [&] { return m->NeighsFromRingUsingBounds(3); }, 1},
      {"first proton, any isotope", [&] { return m->GetFirstProtonAtom(1); }, 2},
      {"first neighbour", [&] { return m->GetFirstNeigh(1); }, 3},
      {"its code", [&] { return m->GetFirstNeighBond(1); }, 4},
      {"aromatic flag", [&] { return int32_t(m->AromaBond(3, 1)); }, 1},
      {"no explicit H beside a deuterium", [&] { return int32_t(m->HasExplicitHydrogens(1)); }, 0},
      {"explicit H at C4", [&] { return int32_t(m->HasExplicitHydrogens(4)); }, 1},
      {"atom with H", [&] { return int32_t(m->AtomHasH(1)) + int32_t(m->AtomHasH(5)); }, 2},
      {"oxygen without H", [&] { return int32_t(m->AtomHasH(3)); }, 0},
      {"slot of N in C1", [&] { return GetNeighNum(m->AtomPtr(0), 9); }, 2},
      {"free slot of C1", [&] { return GetFreeNeigh(m->AtomPtr(0)); }, 4},
      {"bonded entries without H", [&] { return BondedEntryCount(m->AtomPtr(3), false, m.get()); },
       1},
      {"bonded entries with H", [&] { return BondedEntryCount(m->AtomPtr(3), true, m.get()); }, 2},
      // Out of range: the neutral answer.
      {"neighbours of 0", [&] { return m->GetNeighs(0); }, 0},
      {"neighbours of 10", [&] { return m->GetNeighs(10); }, 0},
      {"bond to 10", [&] { return m->GetBond(1, 10, &mark) + mark; }, 0},
      {"pair out of range", [&] { return int32_t(m->NeighAtoms(10, 1)); }, 0},
      {"skeleton of 0", [&] { return m->GetSkelAtom(0); }, 0},
      {"real H of 99", [&] { return m->GetRealNh(99); }, 0},
      {"valence of -1", [&] { return m->GetValence(-1); }, 0},
      {"slot for nil record", [&] { return GetNeighNum(nullptr, 1); }, 0},
      {"first neighbour of nil", [&] { return FirstNeighbourOf(nullptr); }, 0},
      {"slot of a missing number", [&] { return NeighbourSlotOf(m->AtomPtr(0)->NB, 7); }, -1},
      {"first empty slot", [&] { return NeighbourSlotOf(m->AtomPtr(0)->NB, 0); }, 4},
      {"third used slot", [&] { return NthUsedNeighbourSlot(m->AtomPtr(0)->NB, 3); }, 3},
      {"no fourth used slot", [&] { return NthUsedNeighbourSlot(m->AtomPtr(0)->NB, 4); }, 0},
  };
  for (const TRow& r : rows) {
    // All rows share one expectation, so only this text tells which row failed.
    SCOPED_TRACE(r.What);
    EXPECT_EQ(r.Actual(), r.Expected);
  }
  // Starts with non-default values so that the reset by the failing call is visible. Slot 13 lies
  // past the twelve slots and must clear the entry, not leave it as it was.
  TNeighbour e{7, 7, true};
  m->GetNeigh(1, 13, e);
  EXPECT_EQ(e, TNeighbour{});
  // Slot 3 holds the deuterium. Its aromatic flag stays false because only the bond 1-3 was
  // marked.
  m->GetNeigh(1, 3, e);
  EXPECT_EQ(e, (TNeighbour{2, 5, false}));
}

TEST(MolQueries, RealHydrogensByIsotope) {
  for (int32_t isotope : {0, 1, 2}) {
    SCOPED_TRACE(isotope);
    auto m = Probe();
    m->AtomPtr(1)->Isotope = isotope;
    // Atom 1 has nH = 2 plus one bonded H. Isotopes 0 and 1 count that H, giving 3; isotope 2
    // leaves it out, giving 2.
    EXPECT_EQ(m->GetRealNh(1), isotope == 2 ? 2 : 3);
  }
}

TEST(MolQueries, NamesAndLists) {
  auto m = Probe();
  EXPECT_EQ(m->GetNiceLookingAtomName(8), u"Br");
  EXPECT_EQ(m->GetNiceLookingAtomName(1), u"C");
  EXPECT_EQ(ConvertMolAtomNameToNiceLooking(u"CL"), u"Cl");
  EXPECT_EQ(m->GetNiceLookingAtomName(20), u"");
  EXPECT_EQ(m->GetNeighsWithName(4, u"br"), (TDynInt32Array{8}));
  EXPECT_EQ(m->GetExplicitHydrogens(1), (TDynInt32Array{2}));
  // An empty list does not mean "no atoms": the answer is true here, where atom 4 bears a plain H,
  // and false for a molecule without atoms. The list {1, 3} fails because the H on atom 1 is a
  // deuterium and atom 3 has none.
  EXPECT_TRUE(m->HasExplicitHydrogens(TDynInt32Array{}));
  EXPECT_FALSE(m->HasExplicitHydrogens(TDynInt32Array{1, 3}));
  EXPECT_FALSE(m->HasLongNames());
  m->SetLongName(3, u"OMe");
  EXPECT_TRUE(m->HasLongNames());

  // Indexes 6 and 7 are atoms 7 and 8; with both in component 2, the lower number is returned.
  m->AtomPtr(6)->Coh = 2;
  m->AtomPtr(7)->Coh = 2;
  EXPECT_EQ(m->AtomWithCoh(2), 7);
  EXPECT_EQ(m->AtomWithCoh(5), 0);

  TColl atoms(2, 2);
  // The molecule still owns these atoms, so the collection must not free them.
  atoms.SetShouldFreeItem(false);
  atoms.Insert(m->AtomPtr(4));
  // A null item keeps its place in the result as 0, so positions still match the collection.
  atoms.Insert(nullptr);
  EXPECT_EQ(AtomNumbersOf(&atoms), (TDynInt32Array{5, 0}));
  EXPECT_TRUE(AtomNumbersOf(nullptr).empty());
  TDynInt32Array a{7};
  AtomIntArrayInit(m.get(), a);
  // One element more than the nine atoms, so the array can be indexed by atom number directly. The
  // old 7 is overwritten, and a null molecule leaves just the element for index 0.
  EXPECT_EQ(a, TDynInt32Array(10, 0));
  AtomIntArrayInit(nullptr, a);
  EXPECT_EQ(a, TDynInt32Array{0});
  atoms.DeleteAll();
}

TEST(MolQueries, MarkushNeighboursAndSelfBond) {
  auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, 5}});
  auto b = std::make_unique<TMolDataSpecialBond>(5);
  // This bond joins atom 1 to either 2 or 3, while the ordinary table lists only 1-2.
  b->Atoms1()->SetItems(std::vector<uint16_t>{2, 3});
  b->Atoms2()->SetItems(std::vector<uint16_t>{1});
  // The collection takes the bond over, hence the release.
  m->SpecialBonds()->Insert(b.release());
  EXPECT_EQ(m->GetNeighs(1), 1);
  // Partners are counted once each: atom 2 appears in both the table and the special bond, so atom
  // 1 has {2, 3}, not three neighbours. Likewise atom 2 still has only atom 1.
  EXPECT_EQ(m->GetNeighs(1, true), 2);
  EXPECT_EQ(m->GetNeighs(2, true), 1);

  EXPECT_FALSE(m->SelfConnected(1));
  // Index 5 lies beyond empty slots, so a search that stopped at the first empty one would miss
  // it.
  m->AtomPtr(0)->NB[5] = TNeighbour{1, 5, false}; // only a damaged table lists itself
  EXPECT_TRUE(m->SelfConnected(1));
}

TEST(MolQueries, CheckNeighKeepsLastMatch) {
  // O=C(-O)-N: two oxygens of carbon 2, one by a double bond.
  auto m = MakeMol({u"O", u"C", u"O", u"N"}, {{2, 1, 6}, {2, 3, 5}, {2, 4, 5}});
  TNeighbour nb;
  // Bond code 0 accepts any bond. Both oxygens match, and nb holds the later one, atom 3; asking
  // for code 6 leaves only atom 1.
  EXPECT_EQ(m->CheckNeigh(2, u"O ", 0, nb), 2);
  EXPECT_EQ(nb.N, 3);
  EXPECT_EQ(m->CheckNeigh(2, u"O ", 6, nb), 1);
  EXPECT_EQ(nb.N, 1);
  EXPECT_EQ(m->CheckNeigh(2, u"O", 0, nb), 0); // names are compared as stored
  m->AtomPtr(2)->Num = 0;                       // an atom marked for removal does not count
  EXPECT_EQ(m->CheckNeigh(2, u"O ", 0, nb), 1);
}

TEST(MolQueries, RingsOfAResearchedMolecule) {
  // Cyclopropane 1-2-3 with a methyl 4 on atom 1.
  auto m = MakeMol({u"C", u"C", u"C", u"C"}, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {1, 4, 5}});
  // Before any ring list exists the ring queries answer "none" instead of failing.
  EXPECT_EQ(m->InWhatRing(1), nullptr);
  EXPECT_FALSE(m->IsInOneRing(1, 2));
  auto ring = std::make_unique<TRing>(3);
  ring->Mem = {1, 2, 3};
  ring->ByBonds = {1, 2, 3};
  // Kept for the comparisons below, since release empties the unique_ptr.
  TRing* r = ring.get();
  m->Rings = new TRings;
  m->Rings->Insert(ring.release());
  EXPECT_EQ(m->InWhatRing(2), r);
  EXPECT_EQ(m->InWhatRing(4), nullptr);
  EXPECT_TRUE(m->IsInOneRing(1, 3));
  EXPECT_FALSE(m->IsInOneRing(1, 4));
  // The arguments are the atom come from and the atom stood on. With 0 there is no direction yet
  // and atom 2 yields 1; coming from 1 it goes on to 3. An atom outside the ring gives 0.
  EXPECT_EQ(m->NextInRing(r, 0, 2), 1);
  EXPECT_EQ(m->NextInRing(r, 1, 2), 3);
  EXPECT_EQ(m->NextInRing(r, 1, 4), 0);
  EXPECT_EQ(m->NextInRing(nullptr, 1, 2), 0);
}

TEST(MolQueries, MulticomponentAsksPerception) {
  auto m = MakeMol({u"C", u"C"}, {});
  EXPECT_FALSE(m->IsMulticomponent()); // no perception here: the count stays
  // With no bonds, the hook sets the component count to the atom count, 2, which makes the
  // molecule multicomponent. The query must call the hook itself for this to pass.
  plat::test::TScopedSet components(DetectCoherencesHook,
                                    [](TMolecule* M, bool) { M->Info.Cohs = M->AtomsCount(); });
  EXPECT_TRUE(m->IsMulticomponent());
}

// A residue whose attachment atoms 1 and 2 are its atoms 1 and 2.
class TQueryTestResidue : public TAtomSubMolecule {
public:
  bool IsBioSubMol() const override { return true; }
  TAcidID GetAcidID() const override { return 7; }
  // Maps attachment atoms 1 and 2 to themselves and anything else to 0, so the expected indexes
  // below equal the numbers passed to SetSubMolAttachAtom.
  int32_t GetAttachIndex(int32_t SubAtom) const override {
    return SubAtom >= 1 && SubAtom <= 2 ? SubAtom : 0;
  }
};

TEST(MolQueries, ResidueAtoms) {
  // 1 - R2 - 3 - R4 - 5, atoms 2 and 4 residues of one sequence.
  auto m = MakeMol({u"C", u"R", u"C", u"R", u"C"}, {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 5, 5}});
  for (int32_t n : {2, 4})
    SetAtomSubMolCont(m->AtomPtr(n - 1), new TAtomSubMolContainer(new TQueryTestResidue, true));
  // Neighbour 3 is attached through residue atom 2, and neighbour 1 through residue atom 1. Atom 4
  // gets no such entries, which the 0 expected for it relies on.
  SetSubMolAttachAtom(m->AtomPtr(1), 3, 2);
  SetSubMolAttachAtom(m->AtomPtr(1), 1, 1);
  EXPECT_EQ(m->GetBioAtomAttachIndex(2, 3), 2);
  EXPECT_EQ(m->GetBioAtomAttachIndex(2, 1), 1);
  EXPECT_EQ(m->GetBioAtomAttachIndex(2, 5), 0); // no entry
  EXPECT_EQ(m->GetBioAtomAttachIndex(4, 3), 0); // no attachment set
  EXPECT_EQ(m->GetBioAtomAttachIndex(1, 2), 0); // no residue
  EXPECT_EQ(m->AtomResidueAcidID(2), 7);
  EXPECT_EQ(m->AtomResidueAcidID(1), 0);
  EXPECT_EQ(m->AtomResidueAcidID(9), 0);

  m->SpecialBonds()->Insert(TMolDataSpecialBond::CreateBioSequence(std::vector<int32_t>{2, 4}).release());
  EXPECT_EQ(m->GetAllBioAtomsAttachedToGroup(3), (TDynInt32Array{2, 4}));
  // Residue atoms are collected, not walked through.
  EXPECT_EQ(m->GetAllBioAtomsAttachedToGroup(1), (TDynInt32Array{2}));
  EXPECT_TRUE(m->GetAllBioAtomsAttachedToGroup(0).empty());
}

TEST(MolQueries, EmptyMolecule) {
  TMolecule m;
  EXPECT_EQ(m.GetNeighs(1, true), 0);
  // Asking for component 0 must not be mistaken for a match: 0 is the "no atom" answer.
  EXPECT_EQ(m.AtomWithCoh(0), 0);
  EXPECT_FALSE(m.HasExplicitHydrogens(TDynInt32Array{}));
  EXPECT_FALSE(m.HasLongNames());
  EXPECT_TRUE(m.GetExplicitHydrogens(1).empty());
  EXPECT_EQ(m.GetAllBioAtomsAttachedToGroup(1), TDynInt32Array{});
}

} // namespace
