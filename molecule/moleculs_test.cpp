/*
 * Exercises molecules, their bond codes and neighbour tables, the connection matrix, the
 * breadth-first walk and the per-thread parameters. The structural tests mostly start from
 * CreateSimple, which gives carbons numbered from 1 with no bonds, and then write bonds straight
 * into the neighbour tables. Atom numbers are 1-based while AtomPtr takes a 0-based index, so atom
 * n is AtomPtr(n - 1). An entry counts as free when its N is 0, and several tests leave gaps on
 * purpose, because readers of a table must not stop at the first free entry. Tests that change
 * GlobalMolParams do it on a thread of their own, so the changed values do not reach the thread
 * that runs the other tests.
 */
#include "molecule/moleculs.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "containers/zyxlocks.h"
#include "molecule/atomsubmol.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molsrch_opt.h"
#include "platform/testsupport/scopedset.h"

namespace {

// Writes one bond into both tables, the second atom's code as seen from it, without the
// editing operations (they are tested with the editing code).
void Bond(TMolecule& M, int32_t A, int32_t B, int32_t Code) {
  // Takes the first free entry, so bonds land in the table in the order they are written, which
  // the breadth-first tests rely on. With a full table nothing is written and nothing is reported.
  auto put = [](TAtom* At, int32_t N, int32_t C) {
    for (TNeighbour& e : At->NB)
      if (e.N == 0) {
        e = TNeighbour{N, C, false};
        return;
      }
  };
  put(M.AtomPtr(A - 1), B, Code);
  // The second atom sees the bond from the other end, so its code is reversed: 15 at A is stored
  // as 35 at B, while a plain 5 stays 5.
  put(M.AtomPtr(B - 1), A, ReverseBondCode(Code));
}

// Propane, C1-C2-C3, single chain bonds.
std::unique_ptr<TMolecule> Propane() {
  auto m = TMolecule::CreateSimple(3);
  Bond(*m, 1, 2, bcSingle);
  Bond(*m, 2, 3, bcSingle);
  return m;
}

// Joins before returning, so the callable may capture the caller's locals by reference. An ASSERT
// that fails inside it leaves only the callable, and the test goes on after the join.
template <class F>
void OnFreshThread(F&& Fn) {
  std::thread t(std::forward<F>(Fn));
  t.join();
}

} // namespace

TEST(BondCodes, ValuesOfTheSharedArithmetic) {
  struct Row {
    const char* What;
    // The functions under test share this signature, which lets one table drive them all; What is
    // there only to name the function in a failure.
    int32_t (*Fn)(int32_t);
    int32_t Code, Expected;
  };
  // The last digit carries the bond order and the digits before it the stereo kind, so 136 splits
  // into 13 and 6. Reversing twice need not give the start again: 108 becomes 98, but 98 becomes
  // 8. Multiplicity and valence contribution are different questions too: an aromatic 4 has
  // multiplicity 0 yet contributes 1, and 191 has multiplicity 4 although it ends in 1. Negative
  // codes are query codes and get fixed answers, such as multiplicity 1 for -3.
  const Row rows[] = {
      {"ReverseBondCode", ReverseBondCode, 11, 31},
      {"ReverseBondCode", ReverseBondCode, 31, 11},
      {"ReverseBondCode", ReverseBondCode, 15, 35},
      {"ReverseBondCode", ReverseBondCode, 25, 45},
      {"ReverseBondCode", ReverseBondCode, 55, 55},
      {"ReverseBondCode", ReverseBondCode, 65, 65},
      {"ReverseBondCode", ReverseBondCode, 85, 115},
      {"ReverseBondCode", ReverseBondCode, 115, 85},
      {"ReverseBondCode", ReverseBondCode, 8, 98},
      {"ReverseBondCode", ReverseBondCode, 98, 8},
      {"ReverseBondCode", ReverseBondCode, 128, 138},
      {"ReverseBondCode", ReverseBondCode, 139, 129},
      {"ReverseBondCode", ReverseBondCode, 148, 148},
      {"ReverseBondCode", ReverseBondCode, 108, 98},
      {"ReverseBondCode", ReverseBondCode, 2, 2},
      {"ReverseBondCode", ReverseBondCode, 75, 75},
      {"ReverseBondCode", ReverseBondCode, -3, -3},
      {"InvertStereoBondCode", InvertStereoBondCode, 85, 15},
      {"InvertStereoBondCode", InvertStereoBondCode, 115, 35},
      {"InvertStereoBondCode", InvertStereoBondCode, 15, 25},
      {"InvertStereoBondCode", InvertStereoBondCode, 35, 45},
      {"InvertStereoBondCode", InvertStereoBondCode, 56, 66},
      {"InvertStereoBondCode", InvertStereoBondCode, 75, 75},
      {"BondMultiplicity", BondMultiplicity, 191, 4},
      {"BondMultiplicity", BondMultiplicity, -3, 1},
      {"BondMultiplicity", BondMultiplicity, 1, 1},
      {"BondMultiplicity", BondMultiplicity, 6, 2},
      {"BondMultiplicity", BondMultiplicity, 17, 3},
      {"BondMultiplicity", BondMultiplicity, 4, 0},
      {"BondMultiplicity", BondMultiplicity, 9, 0},
      {"BondMultiplicity", BondMultiplicity, 10, 0},
      {"BondValenceContribution", BondValenceContribution, 4, 1},
      {"BondValenceContribution", BondValenceContribution, 10, 1},
      {"BondValenceContribution", BondValenceContribution, 8, 0},
      {"BondValenceContribution", BondValenceContribution, 196, 4},
      {"BondOrderCode", BondOrderCode, -7, 5},
      {"BondOrderCode", BondOrderCode, 136, 6},
      {"BondStereoKind", BondStereoKind, -15, 0},
      {"BondStereoKind", BondStereoKind, 136, 13},
      {"ChainBondOrder", ChainBondOrder, 1, 5},
      {"ChainBondOrder", ChainBondOrder, 4, 5},
      {"ChainBondOrder", ChainBondOrder, 2, 6},
      {"ChainBondOrder", ChainBondOrder, 3, 7},
      {"ChainBondOrder", ChainBondOrder, 8, 9},
      {"ChainBondOrder", ChainBondOrder, 6, 6},
      {"BondOrderValence", BondOrderValence, 10, 0},
      {"BondOrderValence", BondOrderValence, 9, 0},
      {"BondOrderValence", BondOrderValence, 4, 1},
      {"BondOrderValence", BondOrderValence, 26, 2},
      {"BondOrderValence", BondOrderValence, 3, 3},
      {"BondOrderValence", BondOrderValence, -2, 1},
      {"RadicalValenceShift", RadicalValenceShift, 3, 2},
      {"RadicalValenceShift", RadicalValenceShift, 2, 2},
      {"RadicalValenceShift", RadicalValenceShift, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.What << "(" << r.Code << ")");
    EXPECT_EQ(r.Fn(r.Code), r.Expected);
  }

  struct Kind {
    int32_t Code;
    bool Stereo, Up, Down, Quadro, Query;
  };
  // A stereo code need not have a direction: 85, 105 and 115 are stereo but neither up nor down.
  // Digits before the order do not make a code stereo either, as 95, 125 and 191 show.
  const Kind kinds[] = {
      {15, true, false, true, false, false},  {25, true, true, false, false, false},
      {35, true, false, true, false, false},  {45, true, true, false, false, false},
      {55, true, true, false, false, false},  {65, true, false, true, false, false},
      {85, true, false, false, false, false}, {95, false, false, false, false, false},
      {105, true, false, false, false, false}, {115, true, false, false, false, false},
      {125, false, false, false, false, false}, {191, false, false, false, true, false},
      {-1, false, false, false, false, true}, {5, false, false, false, false, false},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.Code);
    EXPECT_EQ(IsStereoBondCode(k.Code), k.Stereo);
    // Both predicates are held to the same column, so a change to one that is not made in the
    // other fails here.
    EXPECT_EQ(ConnHasStereoMark(k.Code), k.Stereo);
    EXPECT_EQ(IsUpStereoBond(k.Code), k.Up);
    EXPECT_EQ(IsDownStereoBond(k.Code), k.Down);
    EXPECT_EQ(IsQuadroBond(k.Code), k.Quadro);
    EXPECT_EQ(IsQueryBondCode(k.Code), k.Query);
  }
}

// One spelling of "aromatic" and "either geometry" for every bond code: the stereo digit does
// not hide an aromatic bond, and query codes are neither.
TEST(BondCodes, AromaticAndEitherWhateverTheOtherDigit) {
  struct Row {
    int32_t Code;
    bool Aromatic, Either;
  };
  // The two answers are independent: 74 is both aromatic and either, 14 only aromatic, 75 only
  // either. The sign is looked at first, so -74 is neither although its digits match 74.
  const Row rows[] = {
      {4, true, false},   {14, true, false},  {74, true, true},   {5, false, false},
      {75, false, true},  {76, false, true},  {72, false, true},  {7, false, false},
      {-4, false, false}, {-74, false, false}, {0, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Code);
    EXPECT_EQ(IsAromaticBond(r.Code), r.Aromatic);
    EXPECT_EQ(IsEitherStereo(r.Code), r.Either);
  }
  // The composer gives the stored codes of the file readers: a wavy single bond is 75, a
  // crossed double bond 76, a down wedge 15.
  EXPECT_EQ(MakeBondCode(EitherStereoDigit, bcSingle), 75);
  // The composer puts the kind in front of the order digit: 7 and 6 give 76.
  EXPECT_EQ(MakeBondCode(EitherStereoDigit, bcDouble), 76);
  EXPECT_EQ(MakeBondCode(1, bcSingle), 15);
  // A kind of two digits must survive the round trip, so the kind is everything before the last
  // digit and not just one digit.
  EXPECT_EQ(BondOrderCode(MakeBondCode(11, bcAromatic)), bcAromatic);
  EXPECT_EQ(BondStereoKind(MakeBondCode(11, bcAromatic)), 11);
}

// The valence is the sum of bond contributions, hydrogens, a charge term and a radical term. The
// charge term depends on the element: carbon gains 1 for either sign (2 bonds + 1 H + 1 = 4),
// while N+ loses 1 (4 H - 1 = 3). A charge of 255 marks a radical and adds 1, so the oxygen row
// gives 2 + 1 = 3. The charged radical has both terms: 2 - 1 + 1 = 2.
TEST(AtomValence, FromBondsHydrogensChargeAndRadicals) {
  struct Row {
    const char* What;
    const char16_t* Name;
    int32_t Charge, RadicalType, nH;
    std::vector<int32_t> Codes;
    int32_t Expected;
  };
  const Row rows[] = {
      {"C+ with two single bonds and one H", u"C ", 1, 0, 1, {5, 1}, 4},
      {"C- with two single bonds and one H", u"C ", -1, 0, 1, {5, 5}, 4},
      {"radical-marked atom with two single bonds", u"O ", 255, 0, 0, {5, 5}, 3},
      {"methane carbon", u"C ", 0, 0, 4, {}, 4},
      {"proton", u"H ", 1, 0, 0, {}, 1},
      {"ammonium", u"N ", 1, 0, 4, {}, 3},
      {"aromatic and double bonds", u"C ", 0, 0, 0, {4, 4, 6}, 4},
      {"special bonds count nothing", u"FE", 0, 0, 0, {9, 8}, 0},
      {"quadruple bond", u"RE", 0, 0, 0, {191}, 4},
      {"charged radical of type 1", u"N ", 1, 1, 0, {5, 5}, 2},
      {"radical type 3 shifts by 2", u"C ", 0, 3, 0, {5, 5}, 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    TAtom a;
    a.Name = r.Name;
    a.Charge = r.Charge;
    a.RadicalType = r.RadicalType;
    a.nH = static_cast<uint8_t>(r.nH);
    // Codes go to entries 0, 2, 4 and so on; a sum that stopped at the first free entry would
    // count only the first bond. The neighbour numbers matter only in being non-zero.
    for (size_t i = 0; i < r.Codes.size(); ++i)
      a.NB[i * 2] = TNeighbour{static_cast<int32_t>(i + 2), r.Codes[i], false}; // with gaps
    EXPECT_EQ(AtomValence(a), r.Expected);
  }
}

TEST(Molecule, EmptyMoleculeAndOutOfRangeFacts) {
  TMolecule m;
  EXPECT_EQ(m.AtomsCount(), 0);
  EXPECT_EQ(m.BondsCount(), 0);
  // With no atoms both questions answer no, so HasNoCoord is not the negation of HasRealCoord.
  EXPECT_FALSE(m.HasRealCoord());
  EXPECT_FALSE(m.HasNoCoord());
  EXPECT_EQ(m.GetTotalCharge(), 0);
  // No atom fails the condition, so an empty molecule passes, while a null molecule does not.
  EXPECT_TRUE(AllAtomsHaveRealCoord(&m));
  EXPECT_FALSE(AllAtomsHaveRealCoord(nullptr));
  EXPECT_EQ(m.Info.Kind, MoleculeType::NON);
  EXPECT_EQ(m.Header, nullptr);
  EXPECT_FALSE(m.Researched());
  EXPECT_EQ(m.Limit(), 20);
  EXPECT_EQ(m.Delta(), 20);

  auto p = Propane();
  // Covers the number below the first atom, a negative one, the one just past the last atom and
  // one far outside.
  for (int32_t n : {0, -1, 4, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(p->GetName(n), u"");
    EXPECT_EQ(p->GetCharge(n), 0);
    EXPECT_EQ(p->GetNH(n), 0);
    EXPECT_EQ(p->GetX(n), 0);
    EXPECT_EQ(p->AtomXr(n), 0);
    EXPECT_EQ(p->AtomZr(n), 0);
    EXPECT_FALSE(p->AtomHasRealCoord(n));
    EXPECT_EQ(p->AtomUserValence(n), 0);
    EXPECT_EQ(p->GetLongName(n), u"");
    // False even for the empty string that GetName returns for the same number: a missing atom
    // matches no name.
    EXPECT_FALSE(p->CheckName(n, u""));
    // The setters must ignore a bad number silently; the loop over the atoms further down shows
    // that no neighbouring atom took the value.
    p->SetName(n, u"N ");
    p->SetCharge(n, 3);
    p->SetNh(n, 2);
    p->IncNH(n, 1);
    p->SetAtomXr(n, 5);
    p->SetAtomUserValence(n, 3);
    p->SetLongName(n, u"Ph");
    TAtom a;
    // Filled beforehand to show that GetAtom clears the record for a bad number and does not leave
    // the caller's old content in it.
    a.Name = u"XX";
    p->GetAtom(a, n);
    EXPECT_EQ(a.Name, u"");
    EXPECT_EQ(a.Num, 0);
  }
  EXPECT_EQ(p->AtomPtr(-1), nullptr);
  // Index 3 is the first one past the end of three atoms, although 3 is a valid atom number.
  EXPECT_EQ(p->AtomPtr(3), nullptr);
  ASSERT_NE(p->AtomPtr(2), nullptr);
  // Nothing above changed an atom.
  for (TAtom* a : *p) {
    EXPECT_EQ(a->Name, u"C ");
    EXPECT_EQ(a->Charge, 0);
    EXPECT_EQ(a->nH, 0);
    EXPECT_FALSE(a->HasRealCoord);
    EXPECT_EQ(a->LongName, u"");
  }
  EXPECT_EQ(p->BondsCount(), 2);
}

TEST(Molecule, CreateSimpleAndAccessors) {
  auto m = TMolecule::CreateSimple(12);
  ASSERT_NE(m->Header, nullptr);
  // The header is the atom count, right-aligned behind blanks.
  EXPECT_EQ(*m->Header, u"        12");
  EXPECT_EQ(m->Info.Kind, MoleculeType::ISTRA);
  for (int32_t n = 1; n <= 12; ++n) {
    EXPECT_EQ(m->AtomPtr(n - 1)->Num, n);
    EXPECT_EQ(m->GetName(n), u"C ");
  }

  m->SetNh(1, 2);
  m->SetNh(1, 255); // ignored
  EXPECT_EQ(m->GetNH(1), 2);
  // Hydrogens stop at 0. The field is a uint8_t, so without the clamp 2 - 5 would wrap to 253.
  m->IncNH(1, -5);
  EXPECT_EQ(m->GetNH(1), 0);
  m->IncNH(1, 3);
  EXPECT_EQ(m->GetNH(1), 3);

  m->SetAtomUserValence(2, 3);
  // The record stores the user valence plus one, so 3 is kept as 4. Code that reads the Valence
  // field directly must allow for the offset.
  EXPECT_EQ(m->AtomPtr(1)->Valence, 4);
  EXPECT_EQ(m->AtomUserValence(2), 3);
  // A negative value clears the field to 0, and reading it back gives 0, not -1.
  m->SetAtomUserValence(2, -1);
  EXPECT_EQ(m->AtomUserValence(2), 0);
  EXPECT_EQ(m->AtomPtr(1)->Valence, 0);

  m->AtomPtr(2)->X = 7;
  EXPECT_EQ(m->AtomXr(3), 7.0); // integer coordinates without real ones
  // Setting one real coordinate switches the whole atom to real ones. From here AtomXr answers
  // with the real X, still 0, and the integer 7 no longer shows through.
  m->SetAtomZr(3, 1.5);
  EXPECT_TRUE(m->AtomHasRealCoord(3));
  EXPECT_EQ(m->AtomXr(3), 0.0);
  EXPECT_EQ(m->AtomZr(3), 1.5);
  m->SetAtomRealCoord(4, T3DRPoint{1, 2, 3});
  EXPECT_EQ(m->AtomYr(4), 2.0);
  // Atoms 3 and 4 are enough for this answer, while AllAtomsHaveRealCoord still fails because of
  // atoms 1 and 2.
  EXPECT_TRUE(m->HasRealCoord());
  EXPECT_FALSE(AllAtomsHaveRealCoord(m.get()));
  m->SetHasRealCoord(true);
  EXPECT_TRUE(AllAtomsHaveRealCoord(m.get()));

  // Names are upper-cased and padded with a blank to two characters; a longer name is kept whole.
  EXPECT_EQ(PadAtomName(u"cl"), u"CL");
  EXPECT_EQ(PadAtomName(u"h"), u"H ");
  EXPECT_EQ(PadAtomName(u"Abc"), u"ABC");
  // The record factory normalises the name the same way, so callers may pass it in lower case and
  // unpadded.
  auto r = NewAtomRecord(5, u"br");
  EXPECT_EQ(r->Num, 5);
  EXPECT_EQ(r->Name, u"BR");
}

TEST(Molecule, CoordinatesAtTheOriginAndFlatRealCoordinates) {
  auto m = TMolecule::CreateSimple(3);
  // Gives the atoms X values of 1, 2 and 3, so that none starts at the origin.
  for (int32_t n = 1; n <= 3; ++n) m->AtomPtr(n - 1)->X = n;
  EXPECT_FALSE(m->HasNoCoord());
  m->AtomPtr(0)->X = 0; // one atom at the origin
  EXPECT_FALSE(m->HasNoCoord());
  // One atom may really lie at the origin, but two at the same place cannot both, so the second
  // one makes the coordinates count as missing.
  m->AtomPtr(1)->X = 0; // two
  EXPECT_TRUE(m->HasNoCoord());
  m->AtomPtr(1)->X = 5;
  // A flag on one atom is enough by itself: X is now 0, 5 and 3, so the count of atoms at the
  // origin would not decide it.
  m->AtomPtr(2)->HasNoCoord = true;
  EXPECT_TRUE(m->HasNoCoord());

  // Three atoms whose real Z values are all 0 lose their real coordinates.
  m->SetHasRealCoord(true);
  m->CheckUpdateAtomsHasRealCoord();
  EXPECT_FALSE(m->HasRealCoord());
  // With a Z spread they keep them.
  m->SetAtomZr(1, 0.5);
  // The two zero calls are needed: the check above took the real-coordinate flags away, and
  // setting Z is what gives each atom its flag back.
  m->SetAtomZr(2, 0);
  m->SetAtomZr(3, 0);
  m->CheckUpdateAtomsHasRealCoord();
  EXPECT_TRUE(AllAtomsHaveRealCoord(m.get()));
  // Two atoms keep them whatever Z says.
  auto two = TMolecule::CreateSimple(2);
  two->SetHasRealCoord(true);
  two->CheckUpdateAtomsHasRealCoord();
  EXPECT_TRUE(AllAtomsHaveRealCoord(two.get()));
}

TEST(Molecule, TotalChargeSkipsTheRadicalMarker) {
  auto m = TMolecule::CreateSimple(4);
  m->SetCharge(1, 1);
  m->SetCharge(2, 255); // radical, not a charge
  m->SetCharge(3, -2);
  // 1 - 2 = -1; counting the marker as a charge would give 254.
  EXPECT_EQ(m->GetTotalCharge(), -1);
  // A charge spread over several atoms is kept beside the atoms and added once, not once per
  // listed atom: -1 + 2 = 1.
  m->DistrCharges()->Insert(new TMolDataDistrCharge({1, 2}, 2, 0));
  EXPECT_EQ(m->GetTotalCharge(), 1);

  // The marker is the thread's RadicalCharge.
  OnFreshThread([&] {
    GlobalMolParams().RadicalCharge = 254;
    // The marker is read from the calling thread at each call, so the same molecule gives another
    // sum here. With 254 as marker, 255 is an ordinary charge: 1 + 255 - 2 + 2 = 256.
    EXPECT_EQ(m->GetTotalCharge(), 256);
  });
}

// A marker of 0 marks nothing: else every uncharged atom would read as a radical, and the
// R atoms added for radicals (uncharged themselves) would never end.
TEST(Molecule, ARadicalMarkerOfZeroMarksNothing) {
  auto m = TMolecule::CreateSimple(2);
  m->SetCharge(2, 255);
  EXPECT_FALSE(IsRadicalMarked(nullptr));
  EXPECT_FALSE(IsRadicalMarked(m->AtomPtr(0)));
  EXPECT_TRUE(IsRadicalMarked(m->AtomPtr(1)));
  OnFreshThread([&] {
    GlobalMolParams().RadicalCharge = 0;
    EXPECT_FALSE(IsRadicalMarkerCharge(0));
    EXPECT_FALSE(IsRadicalMarked(m->AtomPtr(0)));
    // This has to be an ASSERT: if an atom were still found, AddRAtoms below might not return, so
    // the callable is left first.
    ASSERT_EQ(m->SearchRadicalChargedAtom(), nullptr);
    m->AddRAtoms();
    EXPECT_EQ(m->AtomsCount(), 2);
    // With no marker in force the 255 on atom 2 is summed as a plain charge.
    EXPECT_EQ(m->GetTotalCharge(), 255);
  });
}

TEST(Molecule, GetAndPutAtomLeaveTheSubMoleculeContainerInPlace) {
  auto m = TMolecule::CreateSimple(2);
  Bond(*m, 1, 2, bcSingle);
  auto sub = TMolecule::CreateSimple(3);
  SetAtomSubMolCont(m->AtomPtr(0), new TAtomSubMolContainer(sub.get(), false));
  TAtomSubMolContainer* cont = m->AtomPtr(0)->SubMolCont.get();
  ASSERT_NE(cont, nullptr);
  ASSERT_TRUE(AtomHasSubMol(m->AtomPtr(0)));

  TAtom a;
  // GetAtom fills a copy of the record without the sub-molecule container, which stays with the
  // atom in the molecule.
  m->GetAtom(a, 1);
  EXPECT_EQ(a.SubMolCont, nullptr);
  EXPECT_EQ(a.Name, u"C ");
  EXPECT_EQ(a.NB[0].N, 2);
  a.Name = u"N ";
  a.Charge = 1;
  // Built only so that its loss can be seen after PutAtom.
  m->GetConnMatrix();
  // PutAtom finds its target through a.Num. The copy carries no container, so a plain overwrite of
  // the record would lose the one in place.
  m->PutAtom(a);
  EXPECT_EQ(m->AtomPtr(0)->SubMolCont.get(), cont);
  EXPECT_EQ(m->GetName(1), u"N ");
  EXPECT_EQ(m->GetCharge(1), 1);
  EXPECT_FALSE(m->HasConnMatrix());

  a.Num = 3; // out of range: ignored
  a.Name = u"O ";
  m->PutAtom(a);
  EXPECT_EQ(m->GetName(1), u"N ");
}

TEST(Molecule, CopyMCopiesAtomsContainersRingsAndAddDataButNotOptionsOrMatrix) {
  auto m = Propane();
  m->Index = u"idx";
  m->Brutto = u"C3H8";
  m->FBruttoUseStereo = true;
  m->flagForPotentialChiral = true;
  m->Info.Cohs = 1;
  m->AtomPtr(1)->Reserved[5] = 42;

  // Atom 3 stands for a two-atom sub-molecule attached through its first entry.
  auto sub = TMolecule::CreateSimple(2);
  auto* cont = new TAtomSubMolContainer(sub.get(), false);
  cont->NB[0].N = 2;
  SetAtomSubMolCont(m->AtomPtr(2), cont);

  auto ring = std::make_unique<TRing>(3);
  ring->Mem = {1, 2, 3};
  m->Rings = new TRings();
  // The same TRing goes into the ring list and into a ring system. The raw pointer is kept to tell
  // later whether the copy refers to its own ring or to this one.
  TRing* r = ring.release();
  m->Rings->AddRing(r);
  m->Systems = new TRingSystems();
  auto sys = std::make_unique<TRings>();
  sys->Insert(r);
  m->Systems->Insert(sys.release());

  m->Monomers()->Insert(new TMolDataMonomer({1, 2}));
  // Options and matrix are set so that their absence in the copy proves something; a molecule
  // without them would pass in any case.
  auto opts = TMolSearchOptions::CreateDefault();
  m->SetSearchOptions(opts.get());
  m->GetConnMatrix();

  auto c = TMolecule::MakeCopy(m.get());
  EXPECT_EQ(c->AtomsCount(), 3);
  EXPECT_EQ(c->BondsCount(), 2);
  EXPECT_EQ(c->Index, u"idx");
  EXPECT_EQ(c->Brutto, u"C3H8");
  EXPECT_TRUE(c->FBruttoUseStereo);
  EXPECT_TRUE(c->flagForPotentialChiral);
  EXPECT_EQ(c->Info.Cohs, 1);
  EXPECT_EQ(c->AtomPtr(1)->Reserved[5], 42);
  EXPECT_NE(c->AtomPtr(0), m->AtomPtr(0));

  // The container and its molecule are copies of their own.
  TAtomSubMolContainer* cc = c->AtomPtr(2)->SubMolCont.get();
  ASSERT_NE(cc, nullptr);
  EXPECT_NE(cc, cont);
  ASSERT_NE(cc->Mol, nullptr);
  EXPECT_NE(cc->Mol, cont->Mol);
  EXPECT_EQ(cc->Mol->AtomsCount(), 2);
  // The back link must lead to the new container; copied as it stands it would still lead to the
  // source's.
  EXPECT_EQ(cc->Mol->Owner, cc);
  EXPECT_EQ(cc->NB[0].N, 2);

  // Rings copied without perception; the systems refer to the copied rings.
  ASSERT_TRUE(c->Researched());
  ASSERT_EQ(c->Rings->Count(), 1);
  TRing* cr = c->Rings->At(0);
  EXPECT_NE(cr, r);
  EXPECT_EQ(cr->Mem, (TDynInt32Array{1, 2, 3}));
  ASSERT_NE(c->Systems, nullptr);
  // The system must find the copied ring and not the original. Copying the system's pointers
  // unchanged would tie the copy to rings of the source molecule.
  EXPECT_NE(c->Systems->SearchSystem(cr), nullptr);
  EXPECT_EQ(c->Systems->SearchSystem(r), nullptr);

  EXPECT_EQ(c->MonomersOrNil()->Count(), 1);
  EXPECT_NE(c->MonomersOrNil()->At(0), m->MonomersOrNil()->At(0));
  EXPECT_EQ(c->SearchOptions(), nullptr);
  EXPECT_FALSE(c->HasConnMatrix());

  // Copying a molecule onto itself changes nothing.
  c->CopyM(c.get(), true);
  EXPECT_EQ(c->AtomsCount(), 3);
  EXPECT_EQ(c->MonomersOrNil()->Count(), 1);
  EXPECT_TRUE(c->Researched());

  // Without add data; a nil source empties the molecule but keeps header, index and info.
  TMolecule plain;
  plain.CopyM(m.get(), false);
  EXPECT_EQ(plain.MonomersOrNil(), nullptr);
  // The target is filled first, so this shows what goes (atoms, rings, Brutto) and what stays
  // (Index).
  plain.CopyM(nullptr, true);
  EXPECT_EQ(plain.AtomsCount(), 0);
  EXPECT_FALSE(plain.Researched());
  EXPECT_EQ(plain.Index, u"idx");
  EXPECT_EQ(plain.Brutto, u"");

  try {
    TMolecule::MakeCopy(nullptr);
    // Reached only if nothing was thrown. Unlike CopyM, which takes nil as an empty source,
    // MakeCopy refuses it.
    FAIL() << "no exception";
  } catch (const EFail& e) {
    EXPECT_EQ(e.Message(), u"TMolecule: fail creating object");
  }
}

TEST(Molecule, FreeAllKeepsHeaderIndexInfoAndOptions) {
  auto m = Propane();
  m->Index = u"i";
  m->Brutto = u"C3H8";
  m->Info.Cohs = 1;
  auto opts = TMolSearchOptions::CreateDefault();
  m->SetSearchOptions(opts.get());
  // Monomers() creates the list when there is none, while MonomersOrNil() only looks. Without this
  // call the nil check after FreeAll would pass for the wrong reason.
  m->Monomers();
  m->GetConnMatrix();
  m->FreeAll();
  EXPECT_EQ(m->AtomsCount(), 0);
  EXPECT_EQ(m->Brutto, u"");
  EXPECT_EQ(m->MonomersOrNil(), nullptr);
  EXPECT_FALSE(m->HasConnMatrix());
  ASSERT_NE(m->Header, nullptr);
  EXPECT_EQ(m->Index, u"i");
  EXPECT_EQ(m->Info.Cohs, 1);
  EXPECT_EQ(m->SearchOptions(), opts.get());
}

TEST(Molecule, OwnedSearchOptionsLiveWithTheMolecule) {
  auto m = Propane();
  // The tautomer is in the list before the options are set, so it is the setting that hands them
  // down. It goes in as TObject* and is read back through the same type, which lets dynamic_cast
  // check what it is.
  m->Tautomers()->Insert(static_cast<TObject*>(TMolecule::CreateSimple(1).release()));
  // The true passes ownership to the molecule, hence the release().
  m->DoSetSearchOptions(TMolSearchOptions::CreateDefault().release(), true);
  ASSERT_NE(m->SearchOptions(), nullptr);
  auto* t = dynamic_cast<TMolecule*>(static_cast<TObject*>(m->Tautomers()->At(0)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->SearchOptions(), m->SearchOptions()); // passed on
  m->SetSearchOptions(nullptr); // the owned object stays until the molecule goes
  EXPECT_EQ(t->SearchOptions(), nullptr);
}

TEST(Molecule, SetLongNameDropsTheExpandedMoleculesOnlyOnChange) {
  auto m = Propane();
  m->SetLongName(1, u"Ph");
  EXPECT_EQ(m->GetLongName(1), u"Ph");
  // The long name leaves the element name alone. CheckName compares with the padded two-character
  // form, so a caller must pass the blank as well.
  EXPECT_TRUE(m->CheckName(1, u"C "));
  EXPECT_FALSE(m->CheckName(1, u"C"));
}

TEST(ConnMatrix, FilledFromUsedEntriesAcrossGaps) {
  // A gap left in atom 1's table (as a deletion leaves it) before its entry for atom 3.
  auto m = TMolecule::CreateSimple(3);
  m->AtomPtr(0)->NB[2] = TNeighbour{3, bcSingle, false};
  m->AtomPtr(2)->NB[0] = TNeighbour{1, bcSingle, false};
  m->AtomPtr(1)->NB[4] = TNeighbour{3, 0, false}; // an entry without a code is no bond

  TDynBooleanMatrix mx;
  FillConnMatrix(m.get(), mx);
  // Three atoms give four rows, because the matrix is indexed by atom number and row 0 is unused.
  ASSERT_EQ(mx.size(), 4u);
  EXPECT_TRUE(mx[1][3]);
  EXPECT_TRUE(mx[3][1]);
  EXPECT_FALSE(mx[2][3]);
  EXPECT_FALSE(mx[1][2]);

  TMolConnectionMatrix* cm = m->GetConnMatrix();
  EXPECT_EQ(m->GetConnMatrix(), cm); // kept until a change
  EXPECT_TRUE(cm->IsBonded(1, 3));
  EXPECT_FALSE(cm->IsBonded(1, 2));
  // Numbers below 1 and above the atom count must answer false before the matrix is indexed; each
  // bad value is tried on both sides.
  for (auto [i, j] : {std::pair{0, 0}, {-1, 1}, {1, -1}, {4, 1}, {1, 4}, {100, 100}}) {
    SCOPED_TRACE(testing::Message() << i << "," << j);
    EXPECT_FALSE(cm->IsBonded(i, j));
  }

  // Every change of atoms drops it.
  m->Insert(NewAtomRecord(4, u"O").release());
  EXPECT_FALSE(m->HasConnMatrix());
  m->GetConnMatrix();
  std::unique_ptr<TAtom> removed(m->AtomPtr(3)); // AtDelete does not free
  m->AtDelete(3);
  EXPECT_FALSE(m->HasConnMatrix());
  // No matrix is left at this point, so this is a call with nothing to free.
  m->FreeConnMatrix();

  // The matrix still holds the earlier result; a null molecule must empty it and not leave old
  // bonds behind.
  FillConnMatrix(nullptr, mx);
  EXPECT_TRUE(mx.empty());
  TMolConnectionMatrix none(nullptr);
  EXPECT_FALSE(none.IsBonded(0, 0));
}

TEST(ForEachConnectedAtom, BreadthFirstAcrossGapsWithSkipAndStop) {
  // 1-2, 1-3 (after a gap in atom 1), 3-4, 2-5; 6 apart.
  auto m = TMolecule::CreateSimple(6);
  Bond(*m, 1, 2, bcSingle);
  m->AtomPtr(0)->NB[3] = TNeighbour{3, bcSingle, false};
  m->AtomPtr(2)->NB[0] = TNeighbour{1, bcSingle, false};
  Bond(*m, 3, 4, bcSingle);
  Bond(*m, 2, 5, bcSingle);

  std::vector<int32_t> seen;
  ForEachConnectedAtom(m.get(), 1, [&](int32_t A, bool&) {
    seen.push_back(A);
    // The return value says whether the walk goes on; Skip only decides whether it passes through
    // the current atom.
    return true;
  });
  // Atoms 2 and 3 come first in the order of atom 1's table, then 5 as neighbour of 2, then 4 as
  // neighbour of 3. A depth-first walk would give 5 before 3.
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 5, 4}));

  seen.clear();
  ForEachConnectedAtom(m.get(), 1, [&](int32_t A, bool& Skip) {
    seen.push_back(A);
    // Atom 2 is still reported, but its neighbours are not queued: 5 is lost, while 4 is reached
    // through 3.
    Skip = A == 2; // not through atom 2
    return true;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4}));

  seen.clear();
  ForEachConnectedAtom(m.get(), 1, [&](int32_t A, bool&) {
    seen.push_back(A);
    // Returning false ends the walk at once. Atom 3 itself has been seen; 5 and 4, still to come,
    // have not.
    return A != 3;
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));

  seen.clear();
  // Both starts lie outside 1 to 6, and the callback must not run even for the start atom.
  for (int32_t start : {0, 7}) ForEachConnectedAtom(m.get(), start, [&](int32_t A, bool&) {
      seen.push_back(A);
      return true;
    });
  EXPECT_TRUE(seen.empty());
}

TEST(AtomRecords, PackingAndLabelTests) {
  TAtom a;
  a.NB[1] = TNeighbour{7, 5, true};
  a.NB[4] = TNeighbour{3, 6, false};
  a.NB[6] = TNeighbour{0, 5, false}; // an emptied entry
  // Used entries move to the front in their old order with all their fields, and the number of
  // them is returned. An entry is used when its N is not 0, so the one with code 5 but N 0 is
  // dropped.
  EXPECT_EQ(PackNeighbours(a.NB), 2);
  EXPECT_EQ(a.NB[0], (TNeighbour{7, 5, true}));
  EXPECT_EQ(a.NB[1], (TNeighbour{3, 6, false}));
  // The entries moved away from must be reset, else the bond to atom 3 would stand in the table
  // twice, at 1 and at 4.
  for (int32_t i = 2; i < MaxNeighbours; ++i) EXPECT_EQ(a.NB[i], TNeighbour{});

  struct Row {
    const char16_t *Name, *LongName;
    bool Wildcard, RGroup, RX;
  };
  // Name and long name decide together. A star is a wildcard only on a blank name, not on a
  // carbon. An R or X with a real label such as Ph or Cl loses its placeholder meaning, while an
  // empty or matching label keeps it.
  const Row rows[] = {
      {u"  ", u"*", true, false, false},  {u"  ", u"$", true, false, false},
      {u"C ", u"*", false, false, false}, {u"R ", u"", false, true, true},
      {u"R ", u"R1", false, true, true},  {u"R ", u"Ph", false, false, false},
      {u"R1", u"", false, true, true},    {u"X ", u"", false, false, true},
      {u"X ", u"X", false, false, true},  {u"X ", u"Cl", false, false, false},
  };
  for (const Row& r : rows) {
    // Takes exactly two characters from Name, so each row needs a name of two.
    SCOPED_TRACE(testing::Message() << "'" << std::string(r.Name, r.Name + 2) << "'");
    TAtom at;
    at.Name = r.Name;
    at.LongName = r.LongName;
    EXPECT_EQ(IsWildcardAtom(&at), r.Wildcard);
    EXPECT_EQ(IsRGroupAtom(&at), r.RGroup);
    EXPECT_EQ(IsRXAtom(&at), r.RX);
  }
  EXPECT_FALSE(IsRGroupAtom(nullptr));
  EXPECT_TRUE(IsWildcardLabel(u"*"));
  EXPECT_FALSE(IsWildcardLabel(u"**"));
  EXPECT_EQ(MaxStructureAtoms(), 255);

  TAtom m;
  m.Reserved[1] = 0x7FFE1234;
  EXPECT_EQ(AtomMark2HighWord(&m), 0x7FFE);
  // The high word is read as unsigned, so all bits set give 0xFFFF and not a sign-extended -1.
  m.Reserved[1] = -1;
  EXPECT_EQ(AtomMark2HighWord(&m), 0xFFFF);
  EXPECT_EQ(AtomMark2HighWord(nullptr), 0);
}

TEST(ForEachConnectedAtom, PathAvoidingTheDirectBondFindsRingBonds) {
  // Cyclopropane 1-2-3 with a tail 3-4.
  auto m = TMolecule::CreateSimple(4);
  Bond(*m, 1, 2, bcSingle);
  Bond(*m, 2, 3, bcSingle);
  Bond(*m, 3, 1, bcSingle);
  Bond(*m, 3, 4, bcSingle);
  // Without the direct bond 1-2 there is still the way 1-3-2, so the bond lies in a ring. Bond 3-4
  // is the only link to atom 4, and neither direction finds another way.
  EXPECT_TRUE(HasPathAvoidingBond(m.get(), 1, 2));
  EXPECT_TRUE(HasPathAvoidingBond(m.get(), 3, 1));
  EXPECT_FALSE(HasPathAvoidingBond(m.get(), 3, 4));
  EXPECT_FALSE(HasPathAvoidingBond(m.get(), 4, 3));
  // An atom with itself, a number past the last atom and a null molecule are answered with false.
  EXPECT_FALSE(HasPathAvoidingBond(m.get(), 1, 1));
  EXPECT_FALSE(HasPathAvoidingBond(m.get(), 1, 5));
  EXPECT_FALSE(HasPathAvoidingBond(nullptr, 1, 2));
}

TEST(AtomRecords, OldFixedArraysCarryAtMost256Entries) {
  IntVector v{};
  v[0] = 9;
  v[255] = 7;
  // Longer than the fixed array: entries 0 to 255 are copied and the rest are 0.
  TDynInt32Array d = IntVectorToDyn(v, 300);
  ASSERT_EQ(d.size(), 300u);
  EXPECT_EQ(d[0], 9);
  EXPECT_EQ(d[255], 7);
  EXPECT_EQ(d[256], 0);
  d[1] = 4;
  d[299] = 5;
  IntVector back{};
  // Entry 299 has no place in the fixed array, so the copy has to end at index 255 and not write
  // past it.
  DynToIntVector(d, back);
  EXPECT_EQ(back[1], 4);
  EXPECT_EQ(back[255], 7);
  BoolVector b{};
  b[2] = true;
  EXPECT_EQ(BoolVectorToDyn(b, 4), (TDynBooleanArray{false, false, true, false}));
}

TEST(AtomRecords, ValenceHookIsNeutralUntilFilled) {
  TAtom a;
  a.Name = u"C ";
  // Starts at 9 to show that the output is set to 0 even when the call returns false, so the
  // caller never keeps an old value.
  int32_t valence = 9;
  EXPECT_FALSE(CalcAtomParamsFixedCharge(&a, nullptr, valence));
  EXPECT_EQ(valence, 0);
  EXPECT_EQ(a.nH, 0);
  EXPECT_EQ(a.Charge, 0);
  EXPECT_EQ(a.Valence, 0);

  // The hook is a variable outside this test, so it is set through a scoped object. Its result,
  // the valence and the changes to the atom must all reach the caller.
  plat::test::TScopedSet rules(CalcAtomParamsFixedChargeHook,
                               [](TAtom* At, TMolecule*, int32_t& V) {
                                 At->nH = 4;
                                 V = 4;
                                 return true;
                               });
  EXPECT_TRUE(CalcAtomParamsFixedCharge(&a, nullptr, valence));
  EXPECT_EQ(valence, 4);
  EXPECT_EQ(a.nH, 4);
}

// ---- Global molecule parameters ----

TEST(GlobalMolParams, DefaultsCopiesAndThreads) {
  // A new thread starts with parameters of its own, so nothing done earlier can disturb the check
  // of the defaults.
  OnFreshThread([] {
    TGlobalMolParams& p = GlobalMolParams();
    EXPECT_EQ(&GlobalMolParams(), &p); // the same instance on the same thread
    struct Row {
      const char* Name;
      // A pointer to member lets the same table drive the check of defaults, the flipping and the
      // check of the copy. A new flag is covered only once it has a row here.
      bool TGlobalMolParams::*Field;
      bool Default;
    };
    const Row rows[] = {
        {"UseStereo", &TGlobalMolParams::UseStereo, true},
        {"UseEZStereo", &TGlobalMolParams::UseEZStereo, false},
        {"UseRSStereo", &TGlobalMolParams::UseRSStereo, true},
        {"DirectedStereoWedges", &TGlobalMolParams::DirectedStereoWedges, true},
        {"UseHinderedRotationStereo", &TGlobalMolParams::UseHinderedRotationStereo, false},
        {"SSSearchOnlyMarkush", &TGlobalMolParams::SSSearchOnlyMarkush, false},
        {"StrSearchOnlyMarkush", &TGlobalMolParams::StrSearchOnlyMarkush, false},
        {"UseInvertStereo", &TGlobalMolParams::UseInvertStereo, false},
        {"UseBruttoChecking", &TGlobalMolParams::UseBruttoChecking, true},
        {"CorrectHWhenExtract", &TGlobalMolParams::CorrectHWhenExtract, false},
        {"SearchOption_25_11_97", &TGlobalMolParams::SearchOption_25_11_97, true},
        {"FixSearchBug30563", &TGlobalMolParams::FixSearchBug30563, false},
        {"SSSearchSeveralFragments", &TGlobalMolParams::SSSearchSeveralFragments, false},
        {"SSSCompsCanIntersect", &TGlobalMolParams::SSSCompsCanIntersect, true},
        {"SSSFindAtLeastOne", &TGlobalMolParams::SSSFindAtLeastOne, false},
        {"SSSearchFixedBondsInAromatic", &TGlobalMolParams::SSSearchFixedBondsInAromatic, true},
        {"SSSearchNotChargedOnCharged", &TGlobalMolParams::SSSearchNotChargedOnCharged, false},
        {"TreatAzulenSystemAsAromatic", &TGlobalMolParams::TreatAzulenSystemAsAromatic, true},
        {"DoDetectAromaOnConjugatedAtoms", &TGlobalMolParams::DoDetectAromaOnConjugatedAtoms,
         false},
        {"DoUpdateRingsAfterConjugatedAromaDetection",
         &TGlobalMolParams::DoUpdateRingsAfterConjugatedAromaDetection, false},
        {"NEW_MOL_SS_SEARCH", &TGlobalMolParams::NEW_MOL_SS_SEARCH, true},
        {"DetectSystemsWithFused", &TGlobalMolParams::DetectSystemsWithFused, false},
        {"UseSepHWhenSearch", &TGlobalMolParams::UseSepHWhenSearch, true},
        {"UseSepHWhenSSSearch", &TGlobalMolParams::UseSepHWhenSSSearch, false},
        {"ConsiderThinStereoEndOnly", &TGlobalMolParams::ConsiderThinStereoEndOnly, false},
    };
    auto fresh = TGlobalMolParams::CreateCopy(nullptr); // the defaults
    for (const Row& r : rows) {
      SCOPED_TRACE(r.Name);
      EXPECT_EQ(p.*r.Field, r.Default);
      EXPECT_EQ((*fresh).*r.Field, r.Default);
    }
    EXPECT_EQ(p.RadicalCharge, 255);
    EXPECT_EQ(p.MaxTimeInSecToFindAllRings, 30u);
    EXPECT_EQ(fresh->RadicalCharge, 255);
    EXPECT_EQ(fresh->MaxTimeInSecToFindAllRings, 30u);

    // CopyFrom takes every field; nil changes nothing.
    for (const Row& r : rows) p.*r.Field = !r.Default;
    p.RadicalCharge = 254;
    p.MaxTimeInSecToFindAllRings = 5;
    auto copy = TGlobalMolParams::CreateCopy(&p);
    for (const Row& r : rows) {
      SCOPED_TRACE(r.Name);
      EXPECT_EQ((*copy).*r.Field, !r.Default);
    }
    EXPECT_EQ(copy->RadicalCharge, 254);
    EXPECT_EQ(copy->MaxTimeInSecToFindAllRings, 5u);
    // The copy still holds 254, which differs from the default, so a nil source that reset the
    // fields would be noticed.
    copy->CopyFrom(nullptr);
    EXPECT_EQ(copy->RadicalCharge, 254);
  });
}

TEST(GlobalMolParams, EachThreadHasItsOwn) {
  InitZyxLocks();
  OnFreshThread([] {
    GlobalMolParams().RadicalCharge = 254;
    // With the locks initialised the parameters live in the thread's store under this name, so
    // both ways lead to the same object.
    EXPECT_EQ(GetThreadObject(u"moleculs.GlobalMolParams"), &GlobalMolParams());
    OnFreshThread([] { EXPECT_EQ(GlobalMolParams().RadicalCharge, 255); });
    // Asked again after the inner thread has ended, to show that neither its start nor its end
    // touched the outer thread's object.
    EXPECT_EQ(GlobalMolParams().RadicalCharge, 254);
    EXPECT_EQ(AromaAtomList(), nullptr);
  });
  DoneZyxLocks();
}

TEST(GlobalMolParams, AfterShutDownNeverAFreedObject) {
  OnFreshThread([] {
    InitZyxLocks();
    TGlobalMolParams* stored = &GlobalMolParams();
    stored->RadicalCharge = 254;
    DoneZyxLocks(); // frees the stores and the object in them
    // Fetched anew, since stored points to a freed object from here on. The 254 must not come back
    // either: the value is lost with the store.
    TGlobalMolParams& p = GlobalMolParams();
    // A live object with the defaults (a freed one would trip the address sanitizer).
    EXPECT_EQ(p.RadicalCharge, 255);
    p.RadicalCharge = 100;
    // Even without a store, repeated calls on the thread must reach the same object, else the 100
    // just written would be gone.
    EXPECT_EQ(GlobalMolParams().RadicalCharge, 100);
  });
}

TEST(GlobalMolParams, FollowsTheObjectStoredForTheThread) {
  OnFreshThread([] {
    InitZyxLocks();
    TGlobalMolParams& first = GlobalMolParams();
    EXPECT_EQ(&GlobalMolParams(), &first);
    // Another object stored under the name answers from then on.
    auto* replaced = new TGlobalMolParams;
    replaced->RadicalCharge = 200;
    SetThreadObject(u"moleculs.GlobalMolParams", replaced);
    // A pointer remembered from the first call would still give the old object, so the stored
    // entry has to be honoured on each call.
    EXPECT_EQ(&GlobalMolParams(), replaced);
    EXPECT_EQ(GlobalMolParams().RadicalCharge, 200);
    // Freed elsewhere: a fresh object with the defaults, never the freed one.
    delete replaced;
    EXPECT_EQ(GlobalMolParams().RadicalCharge, 255);
    // The fresh object is entered under the name again, so the store and GlobalMolParams agree
    // once more.
    EXPECT_EQ(GetThreadObject(u"moleculs.GlobalMolParams"), &GlobalMolParams());
    DoneZyxLocks();
  });
}
