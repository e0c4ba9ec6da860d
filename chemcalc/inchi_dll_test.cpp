/*
 * Checks how a molecule becomes the InChI library's input and how the library is then called.
 * Small molecules are built by hand, TInchiInput turns them into the library's atom table and
 * option text, and the tests read that table directly, so this half runs without the library being
 * loaded. Outside Windows, a second half loads the library through TInchiHandler and compares
 * InChI strings and keys, work and time budgets, locking and the shared handler's reference count.
 * Tests that change global state, such as the registry, the radical marker, the bound entry points
 * or the file reader hook, put it back themselves. The locks must be initialised before a handler
 * is used, which the fixtures' SetUp sees to.
 */
#include "chemcalc/inchi_dll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "chemcalc/chemcalc_testutil.h"
#include "chemcalc/kekulize.h"
#include "containers/zyxlocks.h"
#include "core/clock.h"
#include "core/workbudget.h"
#include "core/workbudget_testutil.h"
#include "core/zyxreg.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"
#include "platform/files.h"
#include "platform/testsupport/scopedset.h"
#include "platform/unicode.h"

namespace {

// Test output and string comparisons are easier to read in UTF-8 than as lists of UTF-16 units.
std::string Narrow(const std::u16string& S) { return plat::Utf16ToUtf8(S); }

// Filled by position in the tests: name, hydrogen count, charge, isotope, radical type. A hydrogen
// count left out means 0 and is not completed to the usual valence, so {u"O"} is an oxygen with no
// hydrogen.
struct TAtomSpec {
  std::u16string_view Name;
  int32_t nH = 0;
  int32_t Charge = 0;
  int32_t Isotope = 0;
  int32_t RadicalType = 0;
};

// Atoms with their hydrogens set explicitly, bonds by atom numbers and code.
std::unique_ptr<TMolecule> Build(std::initializer_list<TAtomSpec> Atoms,
                                 std::initializer_list<std::array<int32_t, 3>> Bonds) {
  // Atoms get the numbers 1, 2, 3 and so on in list order, and the bond triples refer to these
  // numbers. AtomPtr and the library's table count from 0 instead, so atom 1 here is entry 0
  // there.
  auto m = std::make_unique<TMolecule>();
  for (const TAtomSpec& a : Atoms) {
    TAtom* r = m->AddAtom(a.Name);
    r->nH = static_cast<uint8_t>(a.nH);
    r->Charge = a.Charge;
    r->Isotope = a.Isotope;
    r->RadicalType = a.RadicalType;
  }
  for (const auto& b : Bonds) m->SetBond(b[0], b[1], b[2], true);
  return m;
}

// N counts from 1. The values are narrowed to float, so exact comparisons later need numbers that
// a float holds exactly, such as 2 or 0.5.
void SetReal(TMolecule& M, int32_t N, double X, double Y, double Z = 0) {
  M.SetAtomRealCoord(N, {float(X), float(Y), float(Z)});
}

// Builds on the element table fixture and adds the locks. Plain TEST cases in this suite use
// neither.
class InchiTest : public TElementTableTest {
protected:
  void SetUp() override {
    // The locks live for the whole process, so a second test must not set them up again.
    if (!GlobalLock()) InitZyxLocks();
  }
};

// ---- The records ----

TEST(InchiApi, AtomRecordHasThePublishedSize) {
  // The library reads the atom array as raw memory, so a shifted field would be misread without
  // any error. Three doubles for x, y and z fill bytes 0 to 23, which puts neighbor at 24, and
  // charge is the last byte, 119, of 120.
  EXPECT_EQ(sizeof(libinchi::inchi_Atom), 120u);
  EXPECT_EQ(offsetof(libinchi::inchi_Atom, neighbor), 24u);
  EXPECT_EQ(offsetof(libinchi::inchi_Atom, elname), 104u);
  EXPECT_EQ(offsetof(libinchi::inchi_Atom, charge), 119u);
}

// ---- Options ----

TEST(InchiOptions, DefaultsAndTheirOptionString) {
  // A fresh options object must work unchanged: mobile hydrogens, stereo 0, the string generated,
  // and no key or auxiliary information.
  TInchi_DllOptions o;
  EXPECT_TRUE(o.MobileH);
  EXPECT_EQ(o.Stereo, 0);
  EXPECT_TRUE(o.NarrowEnd);
  EXPECT_TRUE(o.GenString);
  EXPECT_FALSE(o.GenAuxInfo || o.GenKey || o.UseDefault || o.CorrectStereo);
  std::u16string expected;
  // The order counts as well as the names, since the whole string is compared. Each name is
  // preceded by a blank and the platform's option prefix.
  for (const char* n : {"SPXYZ", "SAsXYZ", "Fb", "Fnud", "FixSp3bug", "NEWPS"}) {
    expected += u' ';
    expected += InchiOptionPrefix;
    for (const char* c = n; *c; ++c) expected += char16_t(*c);
  }
  EXPECT_EQ(o.GetAsString(), expected);
  // The six names have 5 + 6 + 2 + 4 + 9 + 5 = 31 characters, and six blanks with six prefixes add
  // 12, which makes 43.
  EXPECT_EQ(o.GetAsString().size(), 43u);
}

// Sets one option at a time and expects its name as the last one in the string.
TEST(InchiOptions, EachOptionAddsItsName) {
  struct TCase {
    void (*Set)(TInchi_DllOptions&);
    std::u16string_view Tail;
  } cases[] = {
      {[](TInchi_DllOptions& o) { o.MobileH = false; }, u"FIXEDH"},
      {[](TInchi_DllOptions& o) { o.Stereo = 1; }, u"SNON"},
      {[](TInchi_DllOptions& o) { o.Stereo = 2; }, u"SREL"},
      {[](TInchi_DllOptions& o) { o.Stereo = 3; }, u"SRAC"},
      {[](TInchi_DllOptions& o) { o.InclUndefStereo = true; }, u"SUU"},
      {[](TInchi_DllOptions& o) { o.DifferentMarksUndefStereo = true; }, u"SLUUD"},
      {[](TInchi_DllOptions& o) { o.MetallBonds = true; }, u"RECMET"},
      {[](TInchi_DllOptions& o) { o.Taut15 = true; }, u"15T"},
      {[](TInchi_DllOptions& o) { o.TautKetoEnol = true; }, u"KET"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(std::u16string(c.Tail)));
    TInchi_DllOptions o;
    // With the default, the text would contain NEWPS. Switching it off here also lets the final
    // check prove that the name goes away with the option.
    o.NarrowEnd = false;
    c.Set(o);
    std::u16string want = u" ";
    want += InchiOptionPrefix;
    want += c.Tail;
    std::u16string s = o.GetAsString();
    ASSERT_GE(s.size(), want.size());
    // Comparing the tail together with its blank and prefix makes sure that a whole option was
    // added. A bare search for "KET" would also accept it inside a longer name.
    EXPECT_EQ(s.substr(s.size() - want.size()), want);
    EXPECT_EQ(s.find(u"NEWPS"), std::u16string::npos);
  }
  TInchi_DllOptions flags;
  // These flags steer which results are produced and how the molecule is prepared. None of them is
  // a structure option of the library, so the text must equal that of a fresh object.
  flags.GenKey = flags.GenAuxInfo = flags.UseDefault = flags.CorrectStereo = true;
  flags.DoNotCheckCorrectStereo = true;
  EXPECT_EQ(flags.GetAsString(), TInchi_DllOptions().GetAsString());
}

// The standard InChI allows no structure options of the caller's own, so UseDefault suppresses
// even the six default names. The text is built when TInchiInput is constructed, hence a second
// object after the flag changes.
TEST(InchiOptions, InputOptionTextIsOneBlankForTheStandardInchi) {
  TInchi_DllOptions o;
  o.UseDefault = true;
  TInchiInput in(&o);
  EXPECT_STREQ(in.InchiInput.szOptions, " ");
  o.UseDefault = false;
  TInchiInput in2(&o);
  EXPECT_EQ(std::strlen(in2.InchiInput.szOptions), 43u);
}

// Structure options and generation flags are reset separately: false restores MobileH and Stereo
// but leaves GenString and GenKey as set, true restores these two as well.
TEST(InchiOptions, SetDefaultKeepsGenerationFlagsUnlessAsked) {
  TInchi_DllOptions o;
  o.GenString = false;
  o.GenKey = true;
  o.MobileH = false;
  o.Stereo = 3;
  o.SetDefault(false);
  EXPECT_TRUE(o.MobileH);
  EXPECT_EQ(o.Stereo, 0);
  EXPECT_FALSE(o.GenString);
  EXPECT_TRUE(o.GenKey);
  o.SetDefault(true);
  EXPECT_TRUE(o.GenString);
  EXPECT_FALSE(o.GenKey);
}

TEST(InchiOptions, RegistryRoundTrip) {
  // Nearly each value differs from its default, so a field that was not written or not read back
  // would show up as the default.
  TInchi_DllOptions o;
  o.MobileH = false;
  o.Stereo = 2;
  o.NarrowEnd = false;
  o.MetallBonds = true;
  o.InclUndefStereo = true;
  o.DifferentMarksUndefStereo = true;
  o.GenString = false;
  o.GenAuxInfo = true;
  o.GenKey = true;
  o.CorrectStereo = true;
  o.Taut15 = true;
  o.TautKetoEnol = true;
  o.DoNotCheckCorrectStereo = true; // not stored
  o.WriteToRegistry();
  int32_t stereo = 0;
  // Reads the stored value directly, so that a matching mistake in writing and reading cannot hide
  // behind the round trip.
  EXPECT_TRUE(MakerRegReadInt(u"INCHI_DLL", u"Stereo", stereo));
  EXPECT_EQ(stereo, 2);
  auto r = TInchi_DllOptions::ReadFromRegistry();
  EXPECT_FALSE(r->MobileH);
  EXPECT_EQ(r->Stereo, 2);
  EXPECT_FALSE(r->NarrowEnd);
  EXPECT_TRUE(r->MetallBonds && r->InclUndefStereo && r->DifferentMarksUndefStereo);
  EXPECT_FALSE(r->GenString);
  EXPECT_TRUE(r->GenAuxInfo && r->GenKey && r->CorrectStereo && r->Taut15 && r->TautKetoEnol);
  EXPECT_FALSE(r->DoNotCheckCorrectStereo);
  EXPECT_FALSE(r->UseDefault);

  // The standard InChI ignores the stored structure options.
  o.UseDefault = true;
  // The object still holds MobileH false and Stereo 2. Reading back gives the defaults for both,
  // while GenKey, which is no structure option, survives.
  o.WriteToRegistry();
  r = TInchi_DllOptions::ReadFromRegistry();
  EXPECT_TRUE(r->UseDefault);
  EXPECT_TRUE(r->MobileH);
  EXPECT_EQ(r->Stereo, 0);
  EXPECT_TRUE(r->GenKey);
  // Takes the stored values out again, since they would outlive the test and change what a later
  // ReadFromRegistry returns.
  for (const char16_t* n :
       {u"Mobile H", u"Stereo", u"Narrow End", u"Metall Bonds", u"Gen String", u"Gen AuxInfo",
        u"Gen Key", u"Use Default", u"Correct Stereo", u"Use 1-5 Tautomerism",
        u"Use Keto-enol Tautomerism", u"Include Undefined Stereo", u"With Different Marks"})
    MakerRegDeleteValue(u"INCHI_DLL", n);
}

// ---- The atom table ----

TEST_F(InchiTest, AtomTableOfAMolecule) {
  // CDCl3 with a 13C, real coordinates with a Z.
  auto m = Build({{u"C", 0, 0, 13}, {u"D"}, {u"CL"}, {u"CL"}, {u"CL"}},
                 {{1, 2, bcSingle}, {1, 3, bcSingle}, {1, 4, bcSingle}, {1, 5, bcSingle}});
  // Atom n lies at (n, -n, n/2), so swapped axes or atoms shifted by one would give other numbers.
  for (int32_t n = 1; n <= 5; ++n) SetReal(*m, n, n, -n, 0.5 * n);
  TInchi_DllOptions o;
  TInchiInput in(&o);
  ASSERT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget()));
  ASSERT_EQ(in.InchiInput.num_atoms, 5);
  EXPECT_EQ(in.InchiInput.num_stereo0D, 0);
  const libinchi::inchi_Atom* a = in.InchiInput.atom;
  EXPECT_STREQ(a[0].elname, "C");
  EXPECT_EQ(a[0].isotopic_mass, 13);
  // The library knows deuterium as hydrogen with mass 2, so the name D is split into an element
  // and an isotope.
  EXPECT_STREQ(a[1].elname, "H");
  EXPECT_EQ(a[1].isotopic_mass, 2);
  // The model's element names are in capitals, and the library wants its own spelling, "Cl".
  EXPECT_STREQ(a[2].elname, "Cl");
  EXPECT_EQ(a[2].isotopic_mass, 0);
  EXPECT_DOUBLE_EQ(a[1].x, 2);
  EXPECT_DOUBLE_EQ(a[1].y, -2);
  // Atom 2 has Z = 0.5 * 2 = 1 and arrives as -1, while Y arrives as stored. The model's Y points
  // down, so reversing Z as well turns the structure over instead of mirroring it, and its
  // handedness is kept.
  EXPECT_DOUBLE_EQ(a[1].z, -1);
  EXPECT_EQ(a[0].num_bonds, 4);
  // Neighbours are given as table indexes: the fourth bond of the carbon goes to atom 5, which is
  // index 4.
  EXPECT_EQ(a[0].neighbor[3], 4);
  EXPECT_EQ(a[4].num_bonds, 1);
  EXPECT_EQ(a[4].neighbor[0], 0);
  EXPECT_EQ(a[4].bond_type[0], 1);
  // The caller's molecule keeps its marks.
  EXPECT_EQ(m->AtomPtr(2)->Reserved[2], 0);
}

// Coordination and hydrogen bonds are no covalent bonds: the library gets neither, whose
// order digit it would read as single; the other bonds stay.
TEST_F(InchiTest, CoordinationAndHydrogenBondsReachTheLibraryAsNoBond) {
  // The last digit of a code is the bond order, the digits before it the stereo kind. All six
  // codes end in 9, which InchiBondType alone turns into a single bond, so these bonds have to be
  // dropped before that.
  for (int32_t code : {139, 129, 149, 159, 169, 179}) {
    SCOPED_TRACE(code);
    // H3N->Pt(Cl): the ammine's three hydrogens its own.
    auto m = Build({{u"N", 3}, {u"PT"}, {u"CL"}}, {{1, 2, code}, {2, 3, bcSingle}});
    // Options may be null here, and the defaults then apply to the conversion.
    TInchiInput in(nullptr);
    ASSERT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget()));
    const libinchi::inchi_Atom* a = in.InchiInput.atom;
    EXPECT_EQ(a[0].num_bonds, 0);
    EXPECT_EQ(a[0].num_iso_H[0], 3);
    ASSERT_EQ(a[1].num_bonds, 1);
    // The platinum keeps just the chlorine, index 2, and it moves up to the first slot.
    EXPECT_EQ(a[1].neighbor[0], 2);
    EXPECT_EQ(a[2].num_bonds, 1);
  }
}

// An atom without real coordinates falls back on its integer drawing coordinates, with Z as 0.
TEST_F(InchiTest, IntegerCoordinatesWithoutRealOnes) {
  auto m = Build({{u"C", 4}}, {});
  m->AtomPtr(0)->X = 120;
  m->AtomPtr(0)->Y = -40;
  TInchiInput in(nullptr);
  ASSERT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget()));
  EXPECT_DOUBLE_EQ(in.InchiInput.atom[0].x, 120);
  EXPECT_DOUBLE_EQ(in.InchiInput.atom[0].y, -40);
  EXPECT_DOUBLE_EQ(in.InchiInput.atom[0].z, 0);
  EXPECT_EQ(in.InchiInput.atom[0].num_iso_H[0], 4);
}

TEST_F(InchiTest, RadicalsAndTheRadicalMarker) {
  // The radical types are renumbered for the library: 1 becomes 2, 2 and 7 become 1, and 3 stays
  // 3. A charge of 255 is a marker for a radical, not a charge, so it gives radical 2 and charge
  // 0. In the last row the type wins over the marker, and the charge is still cleared.
  struct TCase {
    int32_t RadicalType, Charge, WantRadical, WantCharge;
  } cases[] = {
      {0, 0, 0, 0}, {1, 0, 2, 0},   {2, 0, 1, 0},   {3, 0, 3, 0},
      {7, 0, 1, 0}, {0, -1, 0, -1}, {0, 255, 2, 0}, {3, 255, 3, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.RadicalType << " " << c.Charge);
    auto m = Build({{u"C", 3, c.Charge, 0, c.RadicalType}}, {});
    TInchiInput in(nullptr);
    ASSERT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget()));
    EXPECT_EQ(in.InchiInput.atom[0].radical, c.WantRadical);
    EXPECT_EQ(in.InchiInput.atom[0].charge, c.WantCharge);
  }
  // A marker of 0 marks nothing: an uncharged atom stays a closed shell.
  plat::test::TScopedSet noMarker(GlobalMolParams().RadicalCharge, 0);
  // Methane's charge of 0 now equals the marker, so a bare comparison of the two would make a
  // radical of each neutral atom.
  auto methane = Build({{u"C", 4}}, {});
  TInchiInput in(nullptr);
  const bool built = in.DeconstructMolecule(methane.get(), TCallBudget());
  // Put back before the checks, so that a failed ASSERT leaves with the usual marker in force.
  noMarker.Restore();
  ASSERT_TRUE(built);
  EXPECT_EQ(in.InchiInput.atom[0].radical, libinchi::INCHI_RADICAL_NONE);
  EXPECT_EQ(in.InchiInput.atom[0].charge, 0);
}

TEST_F(InchiTest, NeighbourSlotGapIsSkipped) {
  auto m = Build({{u"O"}, {u"C"}, {u"C"}}, {});
  TAtom* o = m->AtomPtr(0);
  // The slots are written by hand to leave slot 1 of the oxygen unused between two bonds. The
  // library reads num_bonds entries from the start, so the table must close the gap: indexes 1 and
  // 2 in slots 0 and 1.
  o->NB[0] = {2, bcSingle, false};
  o->NB[2] = {3, bcSingle, false};
  m->AtomPtr(1)->NB[0] = {1, bcSingle, false};
  m->AtomPtr(2)->NB[0] = {1, bcSingle, false};
  TInchiInput in(nullptr);
  ASSERT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget()));
  EXPECT_EQ(in.InchiInput.atom[0].num_bonds, 2);
  EXPECT_EQ(in.InchiInput.atom[0].neighbor[0], 1);
  EXPECT_EQ(in.InchiInput.atom[0].neighbor[1], 2);
}

TEST(InchiCodes, BondTypesAndStereo) {
  struct TType {
    int32_t Code, Want;
  } types[] = {{0, 0}, {1, 1}, {5, 1}, {4, 1}, {9, 1}, {2, 2}, {6, 2}, {3, 3}, {7, 3}, {-2, 1}};
  // Several codes stand for one order: 1, 5, 4 and 9 give a single bond, 2 and 6 a double, 3 and 7
  // a triple. The unusual -2 falls back to single, and 0 stays no bond.
  for (const TType& t : types) {
    SCOPED_TRACE(t.Code);
    EXPECT_EQ(InchiBondType(t.Code), t.Want);
  }
  struct TStereo {
    int32_t Code, Self, Other, Want;
  } stereo[] = {
      {15, 1, 2, 1},  {35, 2, 1, -1}, {25, 1, 2, 6},  {45, 2, 1, -6}, {85, 1, 2, 6},
      {115, 2, 1, -6}, {75, 1, 2, 4}, {75, 2, 1, -4}, {76, 1, 2, 3},  {72, 1, 2, 3},  {77, 1, 2, 0},
      {55, 1, 2, 0},  {65, 1, 2, 0},  {105, 1, 2, 0}, {5, 1, 2, 0},
  };
  // The size of the result tells the kind of mark, and the rows seen from atom 2 come out
  // negative. The order digit matters too: stereo digit 7 gives 4 on a single bond (75), 3 on a
  // double (76 or 72) and nothing on a triple (77).
  for (const TStereo& s : stereo) {
    SCOPED_TRACE(s.Code);
    EXPECT_EQ(InchiBondStereo(s.Code, s.Self, s.Other), s.Want);
  }
}

// Both atoms list the bond, and the sign tells the library at which of them the wedge starts. Code
// 15 on the bond from 1 to 2 is 1 for atom 1 and -1 for atom 2.
TEST_F(InchiTest, WedgeEntersFromBothEnds) {
  auto m = Build({{u"C", 3}, {u"C", 3}}, {{1, 2, 15}});
  TInchiInput in(nullptr);
  ASSERT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget()));
  EXPECT_EQ(in.InchiInput.atom[0].bond_stereo[0], 1);
  EXPECT_EQ(in.InchiInput.atom[1].bond_stereo[0], -1);
  auto up = Build({{u"C", 3}, {u"C", 3}}, {{1, 2, 25}});
  // The same input object is filled a second time, so a call must replace the earlier table and
  // not add to it.
  ASSERT_TRUE(in.DeconstructMolecule(up.get(), TCallBudget()));
  EXPECT_EQ(in.InchiInput.atom[0].bond_stereo[0], 6);
  EXPECT_EQ(in.InchiInput.atom[1].bond_stereo[0], -6);
}

TEST_F(InchiTest, NonWedgeStereoDigitsAreRefused) {
  const std::u16string msg =
      u"Non-wedge stereo bonds are not allowed when \"Correct Stereo\" option is switched off.";
  // The digit is multiplied by ten and joined with the order digit 5, which gives the codes 55, 65
  // and 105. InchiBondStereo returns 0 for them, so without the refusal the mark would be lost
  // silently.
  for (int32_t digit : {5, 6, 10}) {
    SCOPED_TRACE(digit);
    auto m = Build({{u"C", 3}, {u"C", 3}}, {{1, 2, digit * 10 + 5}});
    TInchi_DllOptions o;
    TInchiInput in(&o);
    EXPECT_FALSE(in.DeconstructMolecule(m.get(), TCallBudget()));
    EXPECT_EQ(in.LastMessage, msg);
    // The input object refers to the caller's options and looks at them on each conversion, so a
    // change made after its construction takes effect.
    o.DoNotCheckCorrectStereo = true;
    EXPECT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget()));
    o.DoNotCheckCorrectStereo = false;
    // With stereo switched off the mark has no influence on the result, so there is nothing to
    // refuse.
    o.Stereo = isNoStereo;
    EXPECT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget()));
    o.Stereo = isAbsolute;
    // With the correction on, no atom is a potential centre yet: the bond passes unchanged.
    o.CorrectStereo = true;
    EXPECT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget()));
    // The correction may rewrite stereo bonds, but the caller's molecule must keep its code.
    EXPECT_EQ(m->GetBond(1, 2), digit * 10 + 5);
  }
}

TEST_F(InchiTest, SizeLimitIs1023Atoms) {
  for (int32_t count : {1023, 1024}) {
    SCOPED_TRACE(count);
    auto m = std::make_unique<TMolecule>();
    // The hydrogens are counts on the carbon and no atoms of their own, so nothing can be folded
    // away to get below the limit. 1023 atoms pass and 1024 fail.
    for (int32_t i = 0; i < count; ++i) m->AddAtom(u"C")->nH = 4;
    TInchiInput in(nullptr);
    const bool ok = in.DeconstructMolecule(m.get(), TCallBudget());
    EXPECT_EQ(ok, count == 1023);
    if (!ok)
      EXPECT_EQ(in.LastMessage,
                u"InChI does not support structures with 1024 atoms and more (1024 atoms)");
    else
      EXPECT_EQ(in.InchiInput.num_atoms, 1023);
  }
}

// Where the atoms pass the library's limit, plain explicit hydrogens reach it as counts of
// their neighbour, so that the limit counts the other atoms only; hydrogens the library
// needs as atoms stay: isotopes, charged ones, wedged bonds, the one hydrogen that fixes an
// imine's geometry, H2; a drawn stereo centre keeps only a hydrogen whose own bond carries
// the wedge. Each case comes with 300
// methane molecules drawn with their hydrogens (1500 atoms, 300 for the library). Within
// the limit the atoms go as drawn.
TEST_F(InchiTest, PlainExplicitHydrogensGoAsCountsPastTheAtomLimit) {
  // Takes the molecule over and appends to it, so the atoms of the case keep their numbers and
  // come first in the library's table.
  auto withMethanes = [](std::unique_ptr<TMolecule> M) {
    for (int32_t i = 0; i < 300; ++i) {
      const int32_t c = M->AddAtom(u"C")->Num;
      for (int32_t k = 0; k < 4; ++k) M->SetBond(c, M->AddAtom(u"H")->Num, bcSingle, true);
    }
    return M;
  };
  // Atoms and NH describe the table after folding. An atom that was folded away has no entry in
  // NH, and its hydrogen is added to the neighbour's count.
  struct Case {
    const char* What;
    std::unique_ptr<TMolecule> Mol;
    int32_t Atoms;           // in the library's input
    std::vector<int32_t> NH; // of the input's atoms, in order
  };
  // A stereo mark on a single bond. The cases put it once on the bond to the hydrogen, which then
  // stays, and once on the bond to fluorine, where the hydrogen may go.
  const int32_t wedge = MakeBondCode(1, bcSingle);
  Case cases[] = {
      {"methane", Build({{u"C"}, {u"H"}, {u"H"}, {u"H"}, {u"H"}},
                        {{1, 2, bcSingle}, {1, 3, bcSingle}, {1, 4, bcSingle}, {1, 5, bcSingle}}),
       1, {4}},
      {"methanol, one H drawn", Build({{u"C", 3}, {u"O"}, {u"H"}}, {{1, 2, bcSingle}, {2, 3, bcSingle}}),
       2, {3, 1}},
      {"deuterium and tritium stay", Build({{u"C", 2}, {u"D"}, {u"T"}}, {{1, 2, bcSingle}, {1, 3, bcSingle}}),
       3, {2, 0, 0}},
      {"an isotope or a charge stays",
       Build({{u"C", 2}, {u"H", 0, 0, 2}, {u"H", 0, 1}}, {{1, 2, bcSingle}, {1, 3, bcSingle}}),
       3, {2, 0, 0}},
      {"a wedged hydrogen stays",
       Build({{u"C", 1}, {u"H"}, {u"F"}, {u"CL"}}, {{1, 2, wedge}, {1, 3, bcSingle}, {1, 4, bcSingle}}),
       4, {1, 0, 0, 0}},
      {"the plain hydrogen of a drawn stereo centre goes",
       Build({{u"C"}, {u"H"}, {u"F"}, {u"CL"}, {u"BR"}},
             {{1, 2, bcSingle}, {1, 3, wedge}, {1, 4, bcSingle}, {1, 5, bcSingle}}),
       4, {1, 0, 0, 0}},
      {"the imine hydrogen stays", Build({{u"C", 2}, {u"N"}, {u"H"}}, {{1, 2, bcDouble}, {2, 3, bcSingle}}),
       3, {2, 0, 0}},
      {"H2", Build({{u"H"}, {u"H"}}, {{1, 2, bcSingle}}), 2, {0, 0}},
  };
  // Each molecule is converted twice: alone, where it is far below the limit and nothing may be
  // folded, and then with the methanes. The first must come before the move below, which leaves
  // c.Mol empty.
  for (Case& c : cases) {
    SCOPED_TRACE(c.What);
    {
      TInchiInput in(nullptr);
      ASSERT_TRUE(in.DeconstructMolecule(c.Mol.get(), TCallBudget())) << Narrow(in.LastMessage);
      EXPECT_EQ(in.InchiInput.num_atoms, c.Mol->AtomsCount()) << "within the limit: as drawn";
    }
    const auto m = withMethanes(std::move(c.Mol));
    TInchiInput in(nullptr);
    ASSERT_TRUE(in.DeconstructMolecule(m.get(), TCallBudget())) << Narrow(in.LastMessage);
    // For methane, 5 + 1500 drawn atoms shrink to 1 + 300.
    ASSERT_EQ(in.InchiInput.num_atoms, c.Atoms + 300);
    for (int32_t i = 0; i < c.Atoms; ++i) EXPECT_EQ(in.InchiInput.atom[i].num_iso_H[0], c.NH[size_t(i)]) << i;
    // The first added methane follows directly after the case's atoms, and its four drawn
    // hydrogens have become a count of 4.
    EXPECT_EQ(in.InchiInput.atom[c.Atoms].num_iso_H[0], 4);
  }
  // Past the limit even so: 1024 carbon atoms besides the hydrogens.
  auto big = std::make_unique<TMolecule>();
  // 2048 atoms drawn, 1024 left after folding, still one more than the 1023 allowed. The message
  // names both numbers, unlike the one for a structure without hydrogens to fold.
  for (int32_t i = 0; i < 1024; ++i) big->SetBond(big->AddAtom(u"C")->Num, big->AddAtom(u"H")->Num, bcSingle, true);
  TInchiInput in(nullptr);
  EXPECT_FALSE(in.DeconstructMolecule(big.get(), TCallBudget()));
  EXPECT_EQ(in.LastMessage, u"InChI does not support structures with 1024 atoms and more (1024 "
                            u"atoms after 1024 hydrogens as counts)");
}

TEST_F(InchiTest, MarkushBondsAreRefused) {
  auto m = Build({{u"C", 4}, {u"C", 4}, {u"C", 4}, {u"CL"}}, {});
  // A bond from any one of the three carbons to the chlorine. The place of attachment is open, so
  // there is no single structure to name.
  auto b = std::make_unique<TMolDataSpecialBond>(bcSingle);
  b->Atoms1()->AddAtomNum(1);
  b->Atoms1()->AddAtomNum(2);
  b->Atoms1()->AddAtomNum(3);
  b->Atoms2()->AddAtomNum(4);
  // Guards the test itself: with an ordinary special bond the refusal below would prove something
  // else.
  ASSERT_TRUE(b->IsMarkush());
  m->SpecialBonds()->Insert(b.release());
  TInchiInput in(nullptr);
  EXPECT_FALSE(in.DeconstructMolecule(m.get(), TCallBudget()));
  EXPECT_EQ(in.LastMessage, u"Calculation of InChI is not supported for this type of structures");
}

// An aromatic ring N-H drawn without its hydrogen gets it in the library's input; a ring
// with no Kekule form and no atom to take one is refused with its own message.
TEST_F(InchiTest, AromaticRingsReachTheLibraryInKekuleForm) {
  // The nitrogen is given without its hydrogen. Once it takes one it needs no double bond, and the
  // four carbons left pair up into two.
  auto pyrrole = Build({{u"N", 0}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
                       {{1, 2, bcAromatic}, {2, 3, bcAromatic}, {3, 4, bcAromatic},
                        {4, 5, bcAromatic}, {5, 1, bcAromatic}});
  TInchiInput in(nullptr);
  ASSERT_TRUE(in.DeconstructMolecule(pyrrole.get(), TCallBudget()));
  EXPECT_EQ(in.InchiInput.atom[0].num_iso_H[0], 1);
  int doubles = 0;
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < in.InchiInput.atom[i].num_bonds; ++k)
      if (in.InchiInput.atom[i].bond_type[k] == libinchi::INCHI_BOND_TYPE_DOUBLE) ++doubles;
  EXPECT_EQ(doubles, 4); // two double bonds, each seen from both ends
  // The caller's molecule is not changed.
  EXPECT_EQ(pyrrole->GetNH(1), 0);
  EXPECT_EQ(pyrrole->GetBond(1, 2), bcAromatic);

  // Five carbons that each need one double bond cannot be paired off, one is always left over.
  // Each has its hydrogen already, so none can take another as pyrrole's nitrogen does.
  auto cyclopentadienyl = Build({{u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
                                {{1, 2, bcAromatic}, {2, 3, bcAromatic}, {3, 4, bcAromatic},
                                 {4, 5, bcAromatic}, {5, 1, bcAromatic}});
  EXPECT_FALSE(in.DeconstructMolecule(cyclopentadienyl.get(), TCallBudget()));
  EXPECT_EQ(in.LastMessage, u"The aromatic ring has no Kekule form: the structure cannot be named");
}

// ---- Through the library ----

#ifdef _WIN32

TEST_F(InchiTest, WithoutTheLibraryTheHandlerFailsCleanly) {
  // Runs where no library is installed: the constructor must throw with a message naming the file
  // it looked for, not leave a handler that cannot work.
  try {
    TInchiHandler h(u"", true);
    FAIL() << "the library loaded";
  } catch (const EFail& e) {
    // No root folder here: the bare name, looked for in the safe places.
    EXPECT_TRUE(e.Message().starts_with(u"TINChI_DLL: fail creating object: " +
                                        GetInchiLibraryPath(u"") + u" is not found or does not load ("))
        << plat::Utf16ToUtf8(e.Message());
  }
  // The shared access reports the same failure as a null pointer, so its callers test the result
  // instead of catching an exception.
  EXPECT_EQ(GetSharedInchiHandler(u""), nullptr);
}

TEST(InchiPath, LibraryFileInTheFolder) {
  // The separator is added when the folder lacks one and is not doubled when it is there.
  EXPECT_EQ(GetInchiLibraryPath(u"C:\\x"), u"C:\\x\\LIBINCHI.DLL");
  EXPECT_EQ(GetInchiLibraryPath(u"C:\\x\\"), u"C:\\x\\LIBINCHI.DLL");
}

#else

// Needs the real library, loaded by its bare name because the folder is empty. A failing load
// throws out of SetUp and fails the test.
class InchiLibraryTest : public InchiTest {
protected:
  void SetUp() override {
    // The base class comes first, because the handler works under a named lock and the locks must
    // exist by then.
    InchiTest::SetUp();
    Handler = std::make_unique<TInchiHandler>(u"", true);
    // Selects the standard InChI, whose keys can be compared with published ones.
    Std.UseDefault = true;
  }
  std::unique_ptr<TInchiHandler> Handler;
  TInchi_DllOptions Std;
};

// The caller picks the hand of the molecule by the wedge to the methyl group. The drawing reaches
// the library with Y reversed, and the file's up wedge, 25, reaches it as 6, its down mark. Both
// changes together turn the molecule over, so L stays L.
std::unique_ptr<TMolecule> Alanine(int32_t WedgeCode) {
  // Cα, N, carboxyl C, =O, OH, CH3; file coordinates with Y up become the model's Y down,
  // the file's up wedge code 25 and its down wedge code 15 (from Cα).
  auto m = Build({{u"C", 1}, {u"N", 2}, {u"C"}, {u"O"}, {u"O", 1}, {u"C", 3}},
                 {{1, 2, bcSingle}, {1, 3, bcSingle}, {3, 4, bcDouble}, {3, 5, bcSingle},
                  {1, 6, WedgeCode}});
  const double xy[6][2] = {{0, 0}, {0.866, 0.5}, {-0.866, 0.5}, {-1.732, 0}, {-0.866, 1.5}, {0, -1}};
  // The table has Y up as in the file, and the minus turns it down: the methyl group at (0, -1) is
  // stored at (0, 1).
  for (int32_t n = 1; n <= 6; ++n) SetReal(*m, n, xy[n - 1][0], -xy[n - 1][1]);
  return m;
}

// Published keys test the whole path from atom table to library. The first block depends on the
// skeleton, the second on stereo and isotopes, so L- and D-alanine differ only in the second. The
// last letter shows protonation: N for none, O for the ammonium's extra proton, M for the
// acetate's missing one.
TEST_F(InchiLibraryTest, StandardKeysOfKnownMolecules) {
  struct TCase {
    const char* Name;
    std::unique_ptr<TMolecule> Mol;
    const char* Key;
  };
  // Bonds are written here with the codes 1 and 2 as well as 5 and 6, which must come out alike.
  // The two methyl radicals, one by type and one by the charge marker, must give the same key.
  TCase cases[] = {
      {"acetic acid",
       Build({{u"C", 3}, {u"C"}, {u"O"}, {u"O", 1}}, {{1, 2, 5}, {2, 3, 6}, {2, 4, 5}}),
       "QTBSBXVTEAMEQO-UHFFFAOYSA-N"},
      {"benzene",
       Build({{u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
             {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}}),
       "UHOVQNZJYSORNB-UHFFFAOYSA-N"},
      {"ethanol", Build({{u"C", 3}, {u"C", 2}, {u"O", 1}}, {{1, 2, 5}, {2, 3, 5}}),
       "LFQSCWFLJHTTHZ-UHFFFAOYSA-N"},
      {"ammonium", Build({{u"N", 4, 1}}, {}), "QGZKDVFQNNGYKY-UHFFFAOYSA-O"},
      {"sodium acetate",
       Build({{u"C", 3}, {u"C"}, {u"O"}, {u"O", 0, -1}, {u"NA", 0, 1}},
             {{1, 2, 5}, {2, 3, 6}, {2, 4, 5}}),
       "VMHLLURERBWHNL-UHFFFAOYSA-M"},
      {"methyl radical by type", Build({{u"C", 3, 0, 0, 1}}, {}), "WCYWZMWISLQXQU-UHFFFAOYSA-N"},
      {"methyl radical by marker", Build({{u"C", 3, 255}}, {}), "WCYWZMWISLQXQU-UHFFFAOYSA-N"},
      {"13C-methane", Build({{u"C", 4, 0, 13}}, {}), "VNWKTOKETHGBQD-OUBTZVSYSA-N"},
      {"CDCl3",
       Build({{u"C"}, {u"D"}, {u"CL"}, {u"CL"}, {u"CL"}},
             {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}, {1, 5, 5}}),
       "HEDRZPFGACZZDS-MICDWDOJSA-N"},
      {"L-alanine", Alanine(25), "QNAYBMKLOCPYGJ-REOHCLBHSA-N"},
      {"D-alanine", Alanine(15), "QNAYBMKLOCPYGJ-UWTATZPHSA-N"},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::u16string key = Handler->GetInchiKey(c.Mol.get(), &Std, TCallBudget());
    EXPECT_EQ(Narrow(key), c.Key) << Narrow(Handler->LastError());
  }
}

// The library's time-out: seconds with milliseconds, never 0 (which it reads as none).
TEST(InchiOptions, TimeOutOptionInSecondsAndMilliseconds) {
  const std::string p(1, char(InchiOptionPrefix));
  // Milliseconds are padded to three digits, so 1 becomes 0.001. A time of 0 is raised to 1 ms,
  // since the library would take 0 as no limit at all.
  const struct {
    uint32_t Ms;
    std::string Option;
  } rows[] = {{1500, p + "W1.500"},
              {4000, p + "W4.000"},
              {1, p + "W0.001"},
              {0, p + "W0.001"},
              {123456, p + "W123.456"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Ms);
    EXPECT_EQ(InchiTimeOutOption(r.Ms), r.Option);
  }
  TInchi_DllOptions std;
  std.UseDefault = true;
  TInchiInput standard(&std);
  standard.SetTimeOut(2500);
  EXPECT_EQ(std::string(standard.InchiInput.szOptions), p + "W2.500") << "the blank replaced";
  TInchi_DllOptions own;
  TInchiInput other(&own);
  // Copied first, because SetTimeOut extends the object's own text.
  const std::string before = other.Options;
  other.SetTimeOut(20);
  // Read through szOptions, the pointer handed to the library, so that a change made only to
  // Options would fail here.
  EXPECT_EQ(std::string(other.InchiInput.szOptions), before + " " + p + "W0.020");
}

// A call on a timed budget gives the library what is left of its time, what earlier calls
// spent in it taken off, never what passed outside it (the library's log names the time-out it
// read, to the millisecond), and the key stays the standard one; with no time left the library
// is not asked, and the refusal says the library's time ran out.
TEST_F(InchiLibraryTest, TheLibraryGetsTheTimeLeftOfTheBudget) {
  auto ethanol = Build({{u"C", 3}, {u"C", 2}, {u"O", 1}}, {{1, 2, 5}, {2, 3, 5}});
  TClockOverride clock;
  clock.SetTick(100);
  TWorkBudget budget(WorkSteps::File, 3000);
  // More than the whole 3000 ms passes, but outside a Library stage, so it costs the library
  // nothing.
  clock.AdvanceTick(5000);
  {
    // The stage lasts until the end of the block, and the 750 ms inside it count as library time:
    // 3000 - 750 = 2250 ms are left.
    const TWorkBudget::TStage library(budget, TWorkKind::Library);
    clock.AdvanceTick(750);
  }
  EXPECT_EQ(Narrow(Handler->GetInchiKey(ethanol.get(), &Std, budget)),
            "LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  // The test clock stands still during the real call, so the full 2.250 seconds are passed on.
  EXPECT_NE(Handler->DLL->LastLog.find(u"Timeout per structure: 2.250 sec"), std::u16string::npos)
      << Narrow(Handler->DLL->LastLog);
  // Untimed, the library has no limit of ours.
  TWorkBudget untimed;
  EXPECT_EQ(Narrow(Handler->GetInchiKey(ethanol.get(), &Std, untimed)),
            "LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  // The old text is also gone, so the log belongs to the latest call.
  EXPECT_EQ(Handler->DLL->LastLog.find(u"Timeout per structure: 2.250 sec"), std::u16string::npos);

  {
    const TWorkBudget::TStage library(budget, TWorkKind::Library);
    // 750 + 2250 uses up the 3000 ms exactly, and nothing is left for a call.
    clock.AdvanceTick(2250);
  }
  // A marker that a call to the library would overwrite. If it is still there afterwards, the
  // refusal came before the call.
  Handler->DLL->LastLog = u"untouched";
  EXPECT_EQ(Handler->GetInchi(ethanol.get(), &Std, budget), u"");
  EXPECT_EQ(Handler->LastError(),
            u"The InChI library ran out of time on the structure: it cannot be named");
  EXPECT_EQ(Handler->DLL->LastLog, u"untouched") << "the library was asked";
}

// Each call is paid by the atoms it is given, in the caller's stage: a budget one step short of
// them refuses the call unasked, naming the work of naming the structure.
TEST_F(InchiLibraryTest, EachCallIsPaidByTheAtomsItIsGiven) {
  auto ethanol = Build({{u"C", 3}, {u"C", 2}, {u"O", 1}}, {{1, 2, 5}, {2, 3, 5}});
  // Ethanol has three atoms in the table, its hydrogens are counts and cost nothing. The budget
  // fits exactly, and using it up to the last step does not yet make it spent.
  TWorkBudget enough(3 * WorkSteps::PerNamedAtom);
  {
    const TWorkBudget::TStage naming(enough, TWorkKind::Naming);
    EXPECT_EQ(Narrow(Handler->GetInchiKey(ethanol.get(), &Std, enough)),
              "LFQSCWFLJHTTHZ-UHFFFAOYSA-N");
  }
  EXPECT_EQ(enough.Used(), 3 * WorkSteps::PerNamedAtom);
  EXPECT_FALSE(enough.Spent());
  // One step less must refuse the call before the library sees the structure.
  TWorkBudget short_(3 * WorkSteps::PerNamedAtom - 1);
  const TWorkBudget::TStage naming(short_, TWorkKind::Naming);
  Handler->DLL->LastLog = u"untouched";
  EXPECT_EQ(Handler->GetInchi(ethanol.get(), &Std, short_), u"");
  EXPECT_EQ(Handler->LastError(),
            u"The structure is too large to name within the work allowed: it cannot be named");
  EXPECT_EQ(Handler->DLL->LastLog, u"untouched") << "the library was asked";
}

// The time the library spends is its own: a call past which the deadline has gone is refused
// naming the library. A stand-in for the library's entry moves the test clock past the deadline
// and gives up, as the library does on its time-out; nothing waits.
TClockOverride* LibraryClock = nullptr;
// The clock is reached through a global pointer because the library's entry has a fixed signature
// with no room for it. The cleared output leaves no text or stale pointers to read.
int TBX_INCHI_DECL GiveUpLate(libinchi::inchi_Input*, libinchi::inchi_Output* Out) {
  LibraryClock->AdvanceTick(WorkSteps::BackstopMs);
  *Out = {};
  return 2; // the library's error code
}
// Paired with GiveUpLate, whose output holds no memory of the library's, so the real release
// function need not see it.
void TBX_INCHI_DECL FreeNothing(libinchi::inchi_Output*) {}

TEST_F(InchiLibraryTest, TimeSpentInTheLibraryIsNamed) {
  auto ethanol = Build({{u"C", 3}, {u"C", 2}, {u"O", 1}}, {{1, 2, 5}, {2, 3, 5}});
  TClockOverride clock;
  clock.SetTick(100);
  LibraryClock = &clock;
  // Kept so that the real entries can be bound again. The standard pair is replaced because Std
  // asks for the standard InChI.
  const libinchi::TGetINCHI get = Handler->DLL->GetStdINChI;
  const libinchi::TFreeINCHI release = Handler->DLL->FreeStdINChI;
  Handler->DLL->GetStdINChI.Bind(reinterpret_cast<void*>(&GiveUpLate), false);
  Handler->DLL->FreeStdINChI.Bind(reinterpret_cast<void*>(&FreeNothing), false);
  TWorkBudget budget(WorkSteps::File, WorkSteps::BackstopMs);
  const TWorkBudget::TStage naming(budget, TWorkKind::Naming);
  EXPECT_EQ(Handler->GetInchi(ethanol.get(), &Std, budget), u"");
  // Restored before the checks, and LibraryClock is cleared because the clock it points to lives
  // only in this test.
  Handler->DLL->GetStdINChI = get;
  Handler->DLL->FreeStdINChI = release;
  LibraryClock = nullptr;
  EXPECT_EQ(Handler->LastError(),
            u"The InChI library ran out of time on the structure: it cannot be named");
  EXPECT_EQ(budget.End(), TWorkBudget::TEnd::Time);
  // The caller's stage is Naming, yet the time must be charged to the stage opened around the
  // library call.
  EXPECT_EQ(budget.EndedIn(), TWorkKind::Library);
  EXPECT_EQ(budget.Stage(), TWorkKind::Naming) << "the library's stage ends with its call";
}

// The library sees the molecule's expanded form, built on demand: here a multiple group
// folded onto one chlorine. A molecule without atoms never reaches it.
TEST_F(InchiLibraryTest, ExpandedFormsGoToTheLibraryAndEmptyMoleculesDoNot) {
  auto m = Build({{u"C", 3}, {u"C"}, {u"CL"}}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  // The bracket holds atom 3, the chlorine, and the label 3 repeats it three times. Expanded, the
  // second carbon carries three chlorines, which the expected key confirms.
  auto bracket = std::make_unique<TMolDataMonomer>(std::initializer_list<uint16_t>{3});
  bracket->BottomLabel = u"3";
  bracket->AddBracket(0, 0, 0, 10);
  bracket->AddBracket(20, 10, 20, 0);
  m->Monomers()->Insert(bracket.release());
  // The expanded form must not exist yet, or the test would not show that the conversion itself
  // has it built.
  ASSERT_FALSE(m->ExpandedMolCreated());
  EXPECT_EQ(Narrow(Handler->GetInchiKey(m.get(), &Std, TCallBudget())),
            "UOCLXMDMGBRAIB-UHFFFAOYSA-N")
      << "1,1,1-trichloroethane";

  TMolecule empty;
  TInchiInput in(&Std);
  EXPECT_FALSE(in.DeconstructMolecule(&empty, TCallBudget()));
  EXPECT_EQ(in.LastMessage, u"Calculation of InChI is not supported for this type of structures");
  // Through the handler the same refusal becomes an empty string, with the reason left in the DLL
  // object's LastMessage.
  EXPECT_EQ(Handler->GetInchi(&empty, &Std, TCallBudget()), u"");
  EXPECT_EQ(Handler->DLL->LastMessage,
            u"Calculation of InChI is not supported for this type of structures");
}

TEST_F(InchiLibraryTest, StandardInchiTextAndAuxInfo) {
  auto m = Build({{u"C", 3}, {u"C", 2}, {u"O", 1}}, {{1, 2, 5}, {2, 3, 5}});
  std::u16string aux;
  EXPECT_EQ(Handler->GetInchiAndAuxInfo(m.get(), aux, &Std), u"InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3");
  // A result of 0 from rfind with start 0 means that the text begins with this prefix.
  EXPECT_EQ(aux.rfind(u"AuxInfo=1/", 0), 0u);
  // A refused molecule leaves both empty.
  auto wrong = Build({{u"C", 3}, {u"C", 3}}, {{1, 2, 55}});
  // aux still holds ethanol's text from the first call, so this also shows that a refusal clears
  // it and leaves no data of another molecule.
  EXPECT_EQ(Handler->GetInchiAndAuxInfo(wrong.get(), aux, &Std), u"");
  EXPECT_EQ(aux, u"");
  EXPECT_EQ(Handler->LastError(),
            u"Non-wedge stereo bonds are not allowed when \"Correct Stereo\" option is switched off.");
  EXPECT_EQ(Handler->GetInchiKey(wrong.get(), &Std, TCallBudget()), u"");
}

TEST_F(InchiLibraryTest, FixedHydrogenOptionGivesTheFixedLayer) {
  auto acid = Build({{u"C", 3}, {u"C"}, {u"O"}, {u"O", 1}}, {{1, 2, 5}, {2, 3, 6}, {2, 4, 5}});
  // Not the standard InChI, so the structure options count. The prefix is therefore checked only
  // up to "InChI=1", without the S.
  TInchi_DllOptions o;
  std::u16string mobile = Handler->GetInchi(acid.get(), &o, TCallBudget());
  EXPECT_EQ(mobile.rfind(u"InChI=1", 0), 0u) << Narrow(mobile);
  EXPECT_NE(mobile.find(u"/C2H4O2/"), std::u16string::npos);
  EXPECT_EQ(mobile.find(u"/f"), std::u16string::npos);
  // Asks for fixed hydrogens: the acid proton is then tied to one oxygen, which shows as an
  // additional /f layer. With mobile hydrogens that layer is absent.
  o.MobileH = false;
  std::u16string fixed = Handler->GetInchi(acid.get(), &o, TCallBudget());
  EXPECT_NE(fixed.find(u"/f/h3H"), std::u16string::npos) << Narrow(fixed);
  // A key always has 14 + 10 + 1 letters and two hyphens, 27 characters.
  EXPECT_EQ(Narrow(Handler->GetInchiKey(acid.get(), &o, TCallBudget())).size(), 27u);
}

// Holds the library's lock on another thread until Release.
class TLockHolder {
public:
  // Returns only when the other thread really has the lock, so a test may rely on it from the next
  // line on.
  TLockHolder()
      : FThread([this] {
          EnterNamedLock(InchiLockName);
          FHeld = true;
          FRelease.get_future().wait();
          // The thread that entered the lock leaves it too, which is why Release signals the
          // thread instead of unlocking by itself.
          LeaveNamedLock(InchiLockName);
        }) {
    while (!FHeld) std::this_thread::yield();
  }
  // Also covers a test that ends early: destroying a thread that was not joined would end the
  // whole program.
  ~TLockHolder() { Release(); }
  // May be called twice, by the test and then by the destructor. After the join the thread is no
  // longer joinable, so the promise is not set a second time, which would throw.
  void Release() {
    if (FThread.joinable()) {
      FRelease.set_value();
      FThread.join();
    }
  }

private:
  // The thread must stay the last member: members are initialised in this order, and the thread
  // uses the promise and the flag as soon as it starts.
  std::promise<void> FRelease;
  std::atomic<bool> FHeld{false};
  std::thread FThread;
};

TEST_F(InchiLibraryTest, NilMoleculeNeverTakesTheLock) {
  // Asked while another thread holds the lock: a call that took it would wait for ever (and
  // the test program's time limit would fail it), whatever the machine's speed.
  TLockHolder holder;
  // A null molecule gives an empty string before the lock is asked for.
  EXPECT_EQ(Handler->GetInchi(nullptr, &Std, TCallBudget()), u"");
  holder.Release();
}

TEST_F(InchiLibraryTest, HandlerWithoutTheLockStillTakesIt) {
  // A handler of its own, made with false where the fixture passes true. It must still wait for
  // the lock.
  TInchiHandler free(u"", false);
  auto m = Build({{u"N", 4, 1}}, {});
  TLockHolder holder;
  // The call runs on a third thread, since here it would block the thread that has to release the
  // lock.
  auto done = std::async(std::launch::async,
                         [&] { return free.GetInchiKey(m.get(), &Std, TCallBudget()); });
  // A call that ignored the lock would be expected to finish within 300 ms. A time-out shows that
  // it is waiting.
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  // Must come before done is destroyed: the future of std::async waits for its task, which cannot
  // end while the lock is held.
  holder.Release();
  EXPECT_EQ(Narrow(done.get()), "QGZKDVFQNNGYKY-UHFFFAOYSA-O");
}

TEST_F(InchiLibraryTest, MolFileCallThroughTheReader) {
  EXPECT_EQ(Handler->DLL->GetINChIforStruct(u"/nonexistent.mol", &Std), u"");
  EXPECT_EQ(Handler->DLL->LastMessage, u"Cannot open molfile");
  // The hook stands in for the file reader, so no real file is needed. It knows one name and
  // throws for others.
  InchiReadMolFileHook = [](const std::u16string& Name) -> std::unique_ptr<TMolecule> {
    if (Name != u"ethanol.mol") throw EFail(u"unreadable");
    return Build({{u"C", 3}, {u"C", 2}, {u"O", 1}}, {{1, 2, 5}, {2, 3, 5}});
  };
  EXPECT_EQ(Handler->DLL->GetINChIforStruct(u"ethanol.mol", &Std),
            u"InChI=1S/C2H6O/c1-2-3/h3H,2H2,1H3");
  // The reader's exception does not get out: the caller sees an empty string and the same message
  // as for a file that does not exist.
  EXPECT_EQ(Handler->DLL->GetINChIforStruct(u"other.mol", &Std), u"");
  EXPECT_EQ(Handler->DLL->LastMessage, u"Cannot open molfile");
  // The hook is global and would otherwise serve the tests that follow.
  InchiReadMolFileHook = &InchiReadMolFile;
}

// A missing entry would otherwise show up only when some rarely used call fails, so each of the
// eight is checked here.
TEST_F(InchiLibraryTest, EntryPointsAreBound) {
  TINChI_DLL& d = *Handler->DLL;
  EXPECT_TRUE(d.FreeINChI && d.GetINChI && d.GetStructFromInchi && d.FreeStructFromInchi);
  EXPECT_TRUE(d.GetINCHIKeyFromINCHI && d.FreeStdINChI && d.GetStdINChI);
  EXPECT_TRUE(d.GetStdINCHIKeyFromStdINCHI);
  // The system's library has no decorated names: its plain ones were bound.
  EXPECT_TRUE(d.GetStdINChI.EitherConvention() && d.GetINCHIKeyFromINCHI.EitherConvention());
  EXPECT_EQ(d.GetVersion(), 0);
  // Makes a key from InChI text alone, without a molecule. Its first block equals that of
  // 13C-methane above, since isotopes count only in the second.
  EXPECT_EQ(Narrow(d.GetINCHIKeyForINCH(u"InChI=1S/CH4/h1H4", &Std)),
            "VNWKTOKETHGBQD-UHFFFAOYSA-N");
}

TEST_F(InchiTest, FolderWithoutTheLibraryFailsAndTheSharedHandlerRetries) {
  const std::u16string empty = plat::TempFolder();
  try {
    TInchiHandler h(empty, true);
    FAIL() << "loaded from " << Narrow(empty);
  } catch (const EFail& e) {
    // The folder exists but holds no library, and the message says that the file is missing,
    // unlike the one for a library that does not load.
    EXPECT_EQ(e.Message(),
              u"TINChI_DLL: fail creating object: " + GetInchiLibraryPath(empty) + u" is missing");
  }
  EXPECT_EQ(GetSharedInchiHandler(empty), nullptr);
  // The failure just before must not be remembered: the next request with a usable folder loads
  // the library.
  TInchiHandler* h = AcquireSharedInchiHandler(u"");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->RefCount, 1);
  EXPECT_TRUE(h->FSingleThreaded);
  // A second request returns the same object and raises the count, so each Acquire needs its own
  // Release.
  EXPECT_EQ(AcquireSharedInchiHandler(u""), h);
  EXPECT_EQ(h->RefCount, 2);
  ReleaseSharedInchiHandler();
  // The folder matters only when a handler has to be created. With one alive, even a bad folder
  // gets it, and GetSharedInchiHandler does not raise the count.
  EXPECT_EQ(GetSharedInchiHandler(empty), h);
  // The count goes from 1 to 0 and the handler is freed, so h must not be used after this line.
  ReleaseSharedInchiHandler();
  // Freed at the last release: a bad folder finds no handler again.
  EXPECT_EQ(GetSharedInchiHandler(empty), nullptr);
}

TEST(InchiPath, LibraryFileInTheFolder) {
  // As on Windows, a separator is added only when the folder does not end in one. The file name
  // carries the library's major version.
  std::u16string p = GetInchiLibraryPath(u"/opt/x");
  EXPECT_EQ(p, u"/opt/x/libinchi.so.1");
  EXPECT_EQ(GetInchiLibraryPath(u"/opt/x/"), u"/opt/x/libinchi.so.1");
}

#endif

} // namespace
