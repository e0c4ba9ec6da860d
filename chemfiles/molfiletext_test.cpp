/*
 * Tests the conversion between molecules and molfile text through its public functions, mostly by
 * reading a small molfile, writing it and reading it again. Small builders put the input text
 * together with hand-set counts and columns, and larger samples come from shared fixtures.
 * Failures are recognised by the exact last-error text, which belongs to the thread and survives
 * from one test to the next, so tests clear it before relying on it. The later tests compare whole
 * formulas of the expanded molecule, because a folded group or a label hides atoms from a plain
 * atom count.
 */
#include "chemfiles/molfiletext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <fstream>

#include "chemfiles/ctabwrite.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/molwrite_testutil.h"
#include "chemfiles/roundtrip_fixtures.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdfmolwrite.h"
#include "chemfiles/sdread_fixtures.h"
#include "chemfiles/sgconvert_testutil.h"
#include "core/workbudget_testutil.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/mol_datamonomer.h"

namespace {

class MolfileText : public TMolWriteTest {
protected:
  void SetUp() override {
    TMolWriteTest::SetUp();
    // Throws away a message that an earlier test may have left on this thread, so that Error()
    // reports only what the current test caused.
    std::u16string none;
    TakeMol2StrError(none);
  }
  // Reading the message also clears it, so each call answers for the failures since the previous
  // one, and a second call in a row gives an empty string.
  static std::string Error() {
    std::u16string s;
    TakeMol2StrError(s);
    return ctftest::Narrow(s);
  }
};

// A molfile of atoms along X, bonded in a chain when Chain, with the given extra lines.
std::string Molfile(const std::vector<std::string>& Symbols, bool Chain,
                    const std::string& Extra = "") {
  std::vector<ctftest::TFileAtom> atoms;
  std::vector<ctftest::TFileBond> bonds;
  for (size_t i = 0; i < Symbols.size(); ++i) {
    atoms.push_back({1.5 * double(i), 0.0, Symbols[i].c_str()});
    // Bond ends are numbered from 1: at i = 1 the bond is 1-2, joining the new atom to the one
    // before it.
    if (Chain && i > 0) bonds.push_back({int(i), int(i) + 1});
  }
  return ctftest::MolFile2000(atoms, bonds, Extra);
}

TEST_F(MolfileText, ReadingAlwaysChecksWritingOnlyWithFlags) {
  // A carbon with five chlorines: no valence of carbon allows it.
  const std::string bad = Molfile({"C", "Cl", "Cl", "Cl", "Cl", "Cl"}, false,
                                  "");
  std::string five = bad;
  const std::string bonds = "  1  2  1  0  0  0  0\n  1  3  1  0  0  0  0\n  1  4  1  0  0  0  0\n"
                            "  1  5  1  0  0  0  0\n  1  6  1  0  0  0  0\n";
  // The counts line has three columns per number, so six atoms and no bonds become six atoms and
  // five bonds without shifting the rest. The count has to agree with the five lines inserted
  // before "M  END".
  five.replace(five.find("  6  0  0"), 9, "  6  5  0");
  five.insert(five.find("M  END"), bonds);
  EXPECT_EQ(MolfileTextToMol(five, 0), nullptr);
  EXPECT_EQ(Error(), "The chemical structure contains atom(s) in non-typical state.");
  // The same text passes once the valence check is off, which shows that nothing else in it is
  // refused.
  auto accepted = MolfileTextToMol(five, m2sNoValenceCheck);
  ASSERT_NE(accepted, nullptr);
  // Written with Flags 0 nothing is checked.
  std::optional<std::string> text = MolToMolfileText(accepted.get(), 0);
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("$$$$\r\n"), std::string::npos);
  // m2sAllowNoAtoms means nothing for a molecule with six atoms. It serves as a nonzero value that
  // turns the check on, and the valence test then fails.
  EXPECT_FALSE(MolToMolfileText(accepted.get(), m2sAllowNoAtoms).has_value());
  EXPECT_EQ(Error(), "The chemical structure contains atom(s) in non-typical state.");
}

TEST_F(MolfileText, AtomLimit) {
  const std::vector<std::string> atoms(256, "C");
  EXPECT_EQ(MolfileTextToMol(Molfile(atoms, true), 0), nullptr);
  EXPECT_EQ(Error(), "The chemical structure contains too many atoms");
  // One bit lifts both the atom limit and the aromatic test, and the chain comes through with all
  // 256 atoms.
  auto m = MolfileTextToMol(Molfile(atoms, true), m2sNoAtomLimitNoAroma);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->AtomsCount(), 256);
  EXPECT_NE(MolfileTextToMol(Molfile({"C"}, true), 0), nullptr);
}

TEST_F(MolfileText, Aliases) {
  struct Case {
    const char* Alias;
    bool Known;
  };
  // The atom is set up below as carbon with three hydrogens. "CH3" and "H3C" match that count and
  // "CH2" does not; "R1" has a single digit and "R12" has two; "OMe" would need label expansion,
  // which this call leaves off.
  const Case cases[] = {{"CH3", true}, {"H3C", true}, {"CH2", false}, {"C", true},
                        {"R1", true},  {"R12", false}, {"X", true},   {"*", true},
                        {"OMe", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Alias);
    // An "A" line names the atom and the line after it holds the alias text, here for atom 1.
    const std::string text = Molfile({"C", "C"}, true, "A    1\n" + std::string(c.Alias) + "\n");
    ctftest::TTextIn in(text);
    // Read is called directly, so neither the expansion nor the structure check touches the
    // molecule before the alias test.
    auto m = TSDFMolecule::Read(in.F);
    // The atom as an expansion of its label leaves it: a carbon with three hydrogens.
    TAtom* a = m->AtomPtr(0);
    a->Name = u"C ";
    // Clearing the long name does not hide the alias, because for this format HasUnknownAliases
    // takes it from the properties block.
    a->LongName.clear();
    a->nH = 3;
    EXPECT_EQ(m->HasUnknownAliases(true, false), !c.Known);
  }
  // An unknown alias rejects the structure unless the label checks are off.
  const std::string r12 = Molfile({"C", "R"}, true, "A    2\nR12\n");
  // With Flags 0 the label check is part of reading, so the two-digit "R12" is refused, while "R1"
  // at the end of this test is accepted.
  EXPECT_EQ(MolfileTextToMol(r12, 0), nullptr);
  EXPECT_EQ(Error(), "The chemical structure contains atom symbols that Zyxtrone does not recognize");
  EXPECT_NE(MolfileTextToMol(r12, m2sNoLabelChecks), nullptr);
  EXPECT_NE(MolfileTextToMol(Molfile({"C", "R"}, true, "A    2\nR1\n"), 0), nullptr);
}

TEST_F(MolfileText, WriteOptionBits) {
  EXPECT_EQ(MolfileWriteOptions(0), sChooseFormatAutomatically);
  EXPECT_EQ(MolfileWriteOptions(m2sAlwaysV2000), 0);
  // The bits are independent and add up: keeping hydrogen counts and dropping enhanced stereo
  // leave the automatic choice of format in place.
  EXPECT_EQ(MolfileWriteOptions(m2sNoValenceCheck | m2sNoEnhStereo),
            sChooseFormatAutomatically | sdfmwo_DoNotChangeH | sDoNotWriteEnhStereo);

  auto m = MolfileTextToMol(Molfile({"C", "C", "O"}, true), 0);
  ASSERT_NE(m, nullptr);
  m->SetEnhStereo(2, u"&1");
  // Always V2000: the groups go to "M  ZZO" lines.
  std::optional<std::string> v2000 = MolToMolfileText(m.get(), m2sAlwaysV2000);
  ASSERT_TRUE(v2000.has_value());
  EXPECT_NE(v2000->find("M  ZZO   1 &1\r\n"), std::string::npos);
  std::optional<std::string> none = MolToMolfileText(m.get(), m2sAlwaysV2000 | m2sNoEnhStereo);
  ASSERT_TRUE(none.has_value());
  // The enhanced stereo stays in m, so its absence here comes from the write option alone.
  EXPECT_EQ(none->find("M  ZZO"), std::string::npos);
  // Automatic choice takes V3000 for the label, and passes the bit on.
  std::optional<std::string> v3000 = MolToMolfileText(m.get(), m2sNoEnhStereo);
  ASSERT_TRUE(v3000.has_value());
  EXPECT_NE(v3000->find(" V3000\r\n"), std::string::npos);
  EXPECT_EQ(v3000->find("COLLECTION"), std::string::npos) << *v3000;
  // With the groups they come back through the reader.
  std::optional<std::string> groups = MolToMolfileText(m.get(), 0);
  ASSERT_TRUE(groups.has_value());
  // The list in brackets starts with its length: one atom, number 2, the one labelled above.
  EXPECT_NE(groups->find("M  V30 MDLV30/STERAC1 ATOMS=(1 2)\r\n"), std::string::npos) << *groups;
  auto back = MolfileTextToMol(*groups, 0);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetAtomExtAttrValue(2, u"Stereo"), u"&") << "group 1 reads back unnumbered";
}

TEST_F(MolfileText, CallersMoleculeStaysAsItWas) {
  const std::string text = std::string(sdtest::k_ethanol) + "> <ID>\nE-1\n\n$$$$\n";
  auto m = MolfileTextToMol(text, 0);
  ASSERT_NE(m, nullptr);
  m->AtomPtr(0)->nH = 1; // fewer hydrogens than the rules give
  // The pointer is kept to show that the caller's record is not replaced by a new one; the text
  // taken below shows that its content stays the same too.
  TSDFRecord* record = m->SDFRec.get();
  std::string kept;
  {
    ctftest::TTextOut out;
    m->SDFRec->Write(out.F, true);
    kept = out.Text();
  }
  // These flags are not 0 and leave the valence check on, so hydrogens are recalculated, but in
  // the copy. The caller's atom 1 has to keep its count of 1.
  std::optional<std::string> written = MolToMolfileText(m.get(), m2sAlwaysV2000 | m2sAllowQuery);
  ASSERT_TRUE(written.has_value());
  EXPECT_NE(written->find("> <ID>\r\nE-1\r\n"), std::string::npos) << "items carried over";
  EXPECT_EQ(m->GetNH(1), 1) << "the check ran on a copy";
  EXPECT_EQ(m->SDFRec.get(), record);
  ctftest::TTextOut out;
  m->SDFRec->Write(out.F, true);
  EXPECT_EQ(out.Text(), kept);

  std::u16string s;
  EXPECT_TRUE(MolToMolfileString(m.get(), 0, false, s));
  // The first line is the molecule's name: seven letters and then the carriage return that starts
  // the line end.
  EXPECT_EQ(s.substr(0, 8), u"ethanol\r");
  std::string none;
  EXPECT_THROW(MolToMolfileAnsiString(nullptr, 0, true, none), EMol2StrException);
  // s still holds the ethanol text from above, so finding it empty afterwards proves that a
  // failure overwrites the output.
  EXPECT_FALSE(MolToMolfileString(nullptr, 0, false, s));
  EXPECT_TRUE(s.empty());
}

class MolfileFiles : public MolfileText {
protected:
  void SetUp() override {
    MolfileText::SetUp();
    // The fixture's own address goes into the name, so that two fixtures alive at once in a
    // process do not share a directory.
    Dir = std::filesystem::temp_directory_path() /
          ("tbx_molfiletext_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::u16string Put(const char* Name, const std::string& Bytes) const {
    // Binary mode keeps the bytes exactly as given. The stream is a temporary that closes at the
    // end of the statement, so the file is complete when its path is returned.
    std::ofstream(Dir / Name, std::ios::binary) << Bytes;
    return (Dir / Name).u16string();
  }
  std::filesystem::path Dir;
};

TEST_F(MolfileFiles, ReadingFailuresSayWhy) {
  EXPECT_EQ(MolfileTextToMol("", 0), nullptr);
  EXPECT_EQ(Error(), "Cannot read chemical structure from empty mol-file");
  EXPECT_EQ(MolfileToMol(u"", true, 0), nullptr);
  EXPECT_EQ(Error(), "Cannot read chemical structure from mol-file with empty name");
  const std::u16string missing = (Dir / "missing.mol").u16string();
  EXPECT_EQ(MolfileToMol(missing, true, 0), nullptr);
  EXPECT_EQ(Error(), "Cannot open mol-file " + ctftest::Narrow(missing));
  // The explicit length keeps the bytes after the embedded NUL; without it the string would end
  // there.
  const std::u16string binary = Put("binary.mol", std::string("\x01\x02\x03MZ\x00\x05", 8));
  EXPECT_EQ(MolfileToMol(binary, true, 0), nullptr);
  EXPECT_EQ(Error(), "File " + ctftest::Narrow(binary) + " is not textual");
  // The text is not empty, so it gets past the first test; Read then yields no molecule, and the
  // structure check supplies the message.
  EXPECT_EQ(MolfileTextToMol("no molfile here\n", 0), nullptr);
  EXPECT_EQ(Error(), "Cannot read chemical structure: mol-file is invalid");
  // A molfile with zero atoms differs from an unreadable one: it gives a molecule, which the atom
  // count then rejects.
  EXPECT_EQ(MolfileTextToMol(Molfile({}, false), 0), nullptr);
  EXPECT_EQ(Error(), "Chemical structure does not contain atoms");

  auto m = MolfileToMol(Put("ethanol.mol", std::string(sdtest::k_ethanol)), true, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->AtomsCount(), 3);
  // With IsFile false the first argument is the molfile itself. Its characters are widened one by
  // one, which is right for ASCII text.
  EXPECT_NE(MolfileToMol(u"" + std::u16string(sdtest::k_ethanol.begin(), sdtest::k_ethanol.end()),
                         false, 0),
            nullptr);
}

TEST_F(MolfileText, ForbiddenFeatures) {
  struct Case {
    uint32_t Flag;
    std::vector<std::string> Atoms;
    std::string Extra;
    const char* Message;
  };
  const Case cases[] = {
      {m2sNoUserIsotopes, {"C", "C"}, "M  ISO  1   1  13\n",
       "The chemical structure contains user defined isotopes"},
      {m2sNoRadicals, {"C", "C"}, "M  RAD  1   1   2\n", "The chemical structure contains radical(s)"},
      {m2sListedMetalsOnly, {"C", "Fe"}, "",
       "The chemical structure contains metall atom(s) other than Pb, Sb, Ge, Sn."},
      {m2sOneComponent, {"C", "C"}, "", "The chemical structure contains several components"},
      {m2sNoUnknownElements | m2sNoLabelChecks, {"C", "Xy"}, "",
       "The chemical structure contains unknown atom(s)"},
      {m2sNoLongNames, {"C", "Xy"}, "",
       "The chemical structure contains atom symbols that Zyxtrone does not recognize"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    // The test for several components needs two unbonded atoms, so it alone goes without the
    // chain.
    const bool chain = c.Flag != m2sOneComponent;
    const std::string text = Molfile(c.Atoms, chain, c.Extra);
    EXPECT_EQ(MolfileTextToMol(text, c.Flag), nullptr);
    EXPECT_EQ(Error(), c.Message);
    // Without the forbidding bit the same text is read, so the rejection above came from that bit
    // and not from a malformed input.
    EXPECT_NE(MolfileTextToMol(text, m2sNoLabelChecks | m2sNoValenceCheck), nullptr);
  }
}

// This fixture does not derive from MolfileText, so its tests clear the last-error text themselves
// where they depend on it.
class MolfileTextOfGroups : public sgtest::TSGroupModules {};

TEST_F(MolfileTextOfGroups, AbbreviationsReadAndWriteWithTheirAtoms) {
  for (std::string_view file : {rttest::k_benzoic_acid_sup, rttest::k_custom_label_v3000}) {
    SCOPED_TRACE(file);
    std::u16string none;
    TakeMol2StrError(none);
    auto m = MolfileTextToMol(ctftest::WithCRLF(file), 0);
    // The message is taken straight after the read, so that the assertion below can show why it
    // failed.
    std::u16string error;
    TakeMol2StrError(error);
    ASSERT_TRUE(m) << ctftest::Narrow(error);
    // The text of the molecule holds the group's atoms and reads as the same molecule.
    std::optional<std::string> text = MolToMolfileText(m.get(), 0);
    ASSERT_TRUE(text);
    // The group's atoms are written out in full, so no alias line should stand in for them.
    EXPECT_EQ(text->find("A  "), std::string::npos) << *text;
    auto again = MolfileTextToMol(*text, 0);
    ASSERT_TRUE(again) << *text;
    ASSERT_EQ(again->AtomsCount(), m->AtomsCount());
    for (int32_t i = 1; i <= m->AtomsCount(); ++i) {
      EXPECT_EQ(again->GetName(i), m->GetName(i));
      EXPECT_EQ(again->GetLongName(i), m->GetLongName(i));
      // Equal atom counts alone would not show a lost group; each atom also has to agree on
      // whether it still holds its group's molecule.
      EXPECT_EQ(AtomHasSubMol(again->AtomPtr(i - 1)), AtomHasSubMol(m->AtomPtr(i - 1)));
    }
  }
}

// A molecule the writer refuses is refused with the writer's reason, not a guess at one.
TEST_F(MolfileTextOfGroups, AWriteRefusalGivesTheWritersReason) {
  // C1 and the unit C2-C3 counted 3, both unit atoms bonded to C1: nothing draws it out.
  auto m = std::make_unique<TSDFMolecule>();
  for (int i = 0; i < 3; ++i) m->AddAtom(u"C");
  m->SetBond(1, 2, bcSingle, true);
  m->SetBond(2, 3, bcSingle, true);
  m->SetBond(1, 3, bcSingle, true);
  auto bracket = std::make_unique<TMolDataMonomer>(std::initializer_list<uint16_t>{2, 3});
  bracket->AddBracket(0, 0, 0, 10);
  bracket->AddBracket(20, 10, 20, 0);
  // The label under the bracket gives the number of copies, which the expected message repeats
  // together with the two atoms of the unit.
  bracket->BottomLabel = u"3";
  // The pointer is released from its owner on insertion, so from here on the list is responsible
  // for it.
  m->Monomers()->Insert(bracket.release());
  std::u16string none;
  TakeMol2StrError(none);
  // Flags 0 skip the structure check, so the refusal has to come from RefreshSDF, whose WriteError
  // becomes the last-error text.
  EXPECT_FALSE(MolToMolfileText(m.get(), 0).has_value());
  std::u16string error;
  TakeMol2StrError(error);
  EXPECT_NE(error.find(u"a multiple group of 3 copies of 2 atoms cannot be drawn out"), std::u16string::npos)
      << ctftest::Narrow(error);
}

TEST_F(MolfileTextOfGroups, MultipleGroupsCountTheirCopies) {
  // Read, the multiple group is folded onto its unit; the structure check counts hydrogens
  // on the molecule drawn out, so the atom it hangs on keeps its own; written, the text holds
  // every copy again.
  struct Case {
    std::string_view File;
    // Atoms with the unit present once. In the first case the formula has two carbons and three
    // chlorines, five atoms besides hydrogen; folded there are three, because two of the chlorines
    // are copies.
    int32_t FoldedAtoms;
    // Keys are symbols as atoms store them, padded to two characters: "C " for carbon, "CL" for
    // chlorine.
    std::map<std::u16string, int> Formula;
  } cases[] = {
      {interoptest::k_trichloroethane_mul, 3, {{u"C ", 2}, {u"H ", 3}, {u"CL", 3}}},
      {interoptest::k_dimethoxyethane_mul_v3000, 4, {{u"C ", 4}, {u"H ", 10}, {u"O ", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File.substr(0, c.File.find('\n')));
    auto m = MolfileTextToMol(ctftest::WithCRLF(c.File), 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->AtomsCount(), c.FoldedAtoms);
    ASSERT_NE(m->ExpandedMol(TCallBudget()), nullptr);
    // The hydrogens are the sensitive part: had the carbon that bears the chlorines been counted
    // on the folded bonds, it would have gained hydrogens and the formula would no longer fit.
    EXPECT_EQ(sgtest::Formula(*m->ExpandedMol(TCallBudget())), c.Formula);
    std::optional<std::string> text = MolToMolfileText(m.get(), 0);
    ASSERT_TRUE(text);
    auto again = MolfileTextToMol(*text, 0);
    ASSERT_TRUE(again) << *text;
    // The text written holds all copies, yet reading folds them again, so the atom count returns
    // to the folded one.
    EXPECT_EQ(again->AtomsCount(), c.FoldedAtoms);
    EXPECT_EQ(sgtest::Formula(*again->ExpandedMol(TCallBudget())), c.Formula) << *text;
  }
}

TEST_F(MolfileTextOfGroups, AMultipleGroupOfAnyCountIsDrawnOutAgain) {
  // Counts beyond the oligomer lists' 50: folded onto the unit, drawn out for the
  // expanded molecule (what search and formula see) and in the text written.
  for (int32_t n : {51, 200}) {
    SCOPED_TRACE(n);
    // A chain of n CH2 groups with an OH at each end has 2n + 2 hydrogens: 104 for n = 51 and 402
    // for n = 200.
    const std::map<std::u16string, int> formula = {{u"C ", n}, {u"H ", 2 * n + 2}, {u"O ", 2}};
    auto m = MolfileTextToMol(n == 51 ? std::string(interoptest::k_alkanediol_mul51) : ctftest::AlkanediolMul(n), 0);
    ASSERT_TRUE(m);
    // Folded, what remains is one carbon between two oxygens, whatever the count is.
    EXPECT_EQ(m->AtomsCount(), 3);
    EXPECT_EQ(sgtest::Formula(*m->ExpandedMol(TCallBudget())), formula);
    std::optional<std::string> text = MolToMolfileText(m.get(), 0);
    ASSERT_TRUE(text);
    // The count is written as the group's label, which tells the reader how many copies the
    // drawn-out atoms stand for.
    EXPECT_NE(text->find("M  SMT   1 " + std::to_string(n) + "\r\n"), std::string::npos);
    auto again = MolfileTextToMol(*text, 0);
    ASSERT_TRUE(again) << *text;
    EXPECT_EQ(sgtest::Formula(*again->ExpandedMol(TCallBudget())), formula);
  }
}

TEST_F(MolfileTextOfGroups, ASuperatomInsidePolymerBracketsStaysInside) {
  // Polystyrene with "Ph" inside its repeating unit: the unit is C8H8 (the end atoms are
  // no part of it), read and written again, with one repeating unit written.
  auto m = MolfileTextToMol(interoptest::k_polystyrene_ph_sru, 0);
  ASSERT_TRUE(m);
  // The second round repeats the checks on the molecule read from the first round's text, so a
  // loss in writing or reading shows up there.
  for (int32_t round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // The expanded molecule is fetched anew in each round, because m is replaced at the end of the
    // loop.
    TMolecule* x = m->ExpandedMol(TCallBudget());
    ASSERT_TRUE(x->MonomersOrNil());
    ASSERT_EQ(x->MonomersOrNil()->Count(), 1);
    const TMolDataMonomer& unit = *x->MonomersOrNil()->At(0);
    std::map<std::u16string, int> formula;
    for (int32_t i = 0; i < unit.Count(); ++i) {
      // The bracket lists atoms by numbers from 1, while AtomPtr counts from 0.
      const TAtom* a = x->AtomPtr(unit.GetAt(i) - 1);
      ++formula[a->Name];
      // Hydrogens are not atoms of their own here, so they are added up from the counts of the
      // atoms inside the bracket.
      formula[u"H "] += a->nH;
    }
    EXPECT_EQ(formula, (std::map<std::u16string, int>{{u"C ", 8}, {u"H ", 8}}));
    std::optional<std::string> text = MolToMolfileText(m.get(), 0);
    ASSERT_TRUE(text);
    // First and last position agree only if the text holds " SRU" no more than once; a second
    // repeating unit would part them.
    EXPECT_EQ(text->find(" SRU"), text->rfind(" SRU")) << *text;
    m = MolfileTextToMol(*text, 0);
    ASSERT_TRUE(m) << *text;
  }
}

// The molfile of a label's molecule as the label list holds it: its attachment atom first,
// where the label's bond takes the place of a hydrogen. Atoms "N+", "O-" carry a charge.
std::string GroupMolfile(const std::vector<std::string>& Atoms, const std::vector<std::array<int, 3>>& Bonds) {
  char line[512];
  // A molfile begins with three header lines: the name and two blank ones. The charge entries
  // gather in a separate string because they belong after the bonds.
  std::string t = "group\n\n\n", charges;
  std::snprintf(line, sizeof line, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", int(Atoms.size()),
                int(Bonds.size()));
  t += line;
  int32_t charged = 0;
  for (size_t i = 0; i < Atoms.size(); ++i) {
    const char sign = Atoms[i].back();
    // The sign is cut off, since the atom line takes the bare symbol: "N+" is written as "N" and
    // its charge goes to the property line.
    const std::string symbol = sign == '+' || sign == '-' ? Atoms[i].substr(0, Atoms[i].size() - 1) : Atoms[i];
    std::snprintf(line, sizeof line, "%10.4f    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n",
                  1.3 * double(i), symbol.c_str());
    t += line;
    if (symbol != Atoms[i]) {
      // An entry is the atom's number and its charge, four columns each.
      std::snprintf(line, sizeof line, "%4d%4d", int(i + 1), sign == '+' ? 1 : -1);
      charges += line;
      ++charged;
    }
  }
  for (const auto& b : Bonds) {
    std::snprintf(line, sizeof line, "%3d%3d%3d  0  0  0  0\n", b[0], b[1], b[2]);
    t += line;
  }
  // For "N+", "O", "O-" the line becomes "M  CHG  2   1   1   3  -1": two entries, atom 1 with +1
  // and atom 3 with -1. Such a line holds at most eight entries, so Atoms may not have more
  // charges than that.
  if (charged) {
    std::snprintf(line, sizeof line, "M  CHG%3d", charged);
    t += line + charges + "\n";
  }
  return t + "M  END\n";
}

TEST_F(MolfileTextOfGroups, LabelsKeepTheirHydrogensAndChargeWhenWrittenAndRead) {
  // A label on benzene whose molecule comes from the label list, then the molecule written
  // and read, twice: the formula of the whole (published for each compound) and its charge
  // stay.
  struct Case {
    const char16_t* Label;
    std::vector<std::string> Atoms;
    std::vector<std::array<int, 3>> Bonds;
    // Formula of the label joined to a phenyl ring. "Et" is read as C2H6 and gives up one hydrogen
    // to the bond; C2H5 and C6H5 together make C8H10.
    std::map<std::u16string, int> Formula;
  } cases[] = {
      {u"Et", {"C", "C"}, {{1, 2, 1}}, {{u"C ", 8}, {u"H ", 10}}},                           // ethylbenzene
      {u"nBu", {"C", "C", "C", "C"}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}, {{u"C ", 10}, {u"H ", 14}}},
      {u"CHO", {"C", "O"}, {{1, 2, 2}}, {{u"C ", 7}, {u"H ", 6}, {u"O ", 1}}},              // benzaldehyde
      {u"NHAc", {"N", "C", "O", "C"}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}},                     // acetanilide
       {{u"C ", 8}, {u"H ", 9}, {u"N ", 1}, {u"O ", 1}}},
      {u"NHCH3", {"N", "C"}, {{1, 2, 1}}, {{u"C ", 7}, {u"H ", 9}, {u"N ", 1}}},            // N-methylaniline
      {u"CH=CH2", {"C", "C"}, {{1, 2, 2}}, {{u"C ", 8}, {u"H ", 8}}},                        // styrene
      {u"SH", {"S"}, {}, {{u"C ", 6}, {u"H ", 6}, {u"S ", 1}}},                              // thiophenol
      {u"NO2", {"N+", "O", "O-"}, {{1, 2, 2}, {1, 3, 1}},                                    // nitrobenzene
       {{u"C ", 6}, {u"H ", 5}, {u"N ", 1}, {u"O ", 2}}},
      {u"COOH", {"C", "O", "O"}, {{1, 2, 2}, {1, 3, 1}}, {{u"C ", 7}, {u"H ", 6}, {u"O ", 2}}},  // benzoic acid
      {u"CF3", {"C", "F", "F", "F"}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}},                      // benzotrifluoride
       {{u"C ", 7}, {u"H ", 5}, {u"F ", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ctftest::Narrow(c.Label));
    auto m = std::make_unique<TSDFMolecule>();
    for (int32_t i = 0; i < 6; ++i) {
      TAtom* a = m->AddAtom(u"C");
      // Places the ring on a circle of radius 100 in steps of 60 degrees: atom 1 at (100, 0), atom
      // 2 at (50, 87) after rounding.
      a->X = static_cast<int32_t>(std::lround(100 * std::cos(i * std::numbers::pi / 3)));
      a->Y = static_cast<int32_t>(std::lround(100 * std::sin(i * std::numbers::pi / 3)));
      // Atom 1 bears the label, so it has no hydrogen; the other five have one each.
      a->nH = i == 0 ? 0 : 1;
      // Odd i gives a double bond: 1-2, 3-4 and 5-6. With the single bond 6-1 added after the
      // loop, the ring alternates all the way round.
      if (i > 0) m->SetBond(i, i + 1, i % 2 ? bcDouble : bcSingle, true);
    }
    m->SetBond(6, 1, bcSingle, true);
    TAtom* label = m->AddAtom(u"R");
    label->LongName = c.Label;
    // Puts the label outside the ring at twice the radius, so that it does not fall onto a ring
    // atom.
    label->X = 200;
    m->SetBond(1, 7, bcSingle, true);
    // Read with Flags 0, so the group has to pass the structure check as a molecule of its own,
    // with a hydrogen where the label's bond will go.
    std::unique_ptr<TMolecule> group(MolfileTextToMol(GroupMolfile(c.Atoms, c.Bonds), 0).release());
    ASSERT_TRUE(group);
    ASSERT_TRUE(m->AddExpandedLabel(c.Label, group));
    // Round 0 looks at the molecule built by hand, the later rounds at molecules that have gone
    // through text once and twice.
    for (int32_t round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      TMolecule* x = m->ExpandedMol(TCallBudget());
      EXPECT_EQ(sgtest::Formula(*x), c.Formula);
      int32_t charge = 0;
      for (int32_t i = 0; i < x->AtomsCount(); ++i) charge += x->AtomPtr(i)->Charge;
      // The nitro group has +1 on nitrogen and -1 on oxygen, so losing just one of them would make
      // the sum differ from 0.
      EXPECT_EQ(charge, 0);
      // As V3000: a label holding "=" goes as a superatom group of its atom.
      ctftest::TTextOut v3000;
      // Writes a duplicate, so that the forced V3000 record does not affect m, which is written
      // again below with the automatic choice.
      TSDFMolecule::Duplicate(m.get())->Write(v3000.F, true, sExportTo3000Always);
      const std::string label = ctftest::Narrow(c.Label);
      if (label.find('=') != std::string::npos) {
        EXPECT_EQ(v3000.Text().find("ZYXLAB="), std::string::npos) << v3000.Text();
        // The label sits on atom 7, the one after the six of the ring; the list in brackets says
        // one atom, number 7.
        EXPECT_NE(v3000.Text().find("M  V30 1 SUP 0 LABEL=\"" + label + "\" ATOMS=(1 7)"), std::string::npos)
            << v3000.Text();
      }
      auto back = MolfileTextToMol(v3000.Text(), m2sNoLabelChecks);
      ASSERT_TRUE(back) << v3000.Text();
      EXPECT_EQ(back->GetLongName(7), c.Label);
      // The formula is checked besides the label's text, because the name could survive while the
      // molecule behind it is lost.
      EXPECT_EQ(sgtest::Formula(*back->ExpandedMol(TCallBudget())), c.Formula) << v3000.Text();
      std::optional<std::string> text = MolToMolfileText(m.get(), 0);
      ASSERT_TRUE(text);
      // The label is no element symbol; the check of labels is not what is tried here.
      m = MolfileTextToMol(*text, m2sNoLabelChecks);
      // From here m is the molecule read back, and the next round starts from it, so errors would
      // add up over the rounds.
      ASSERT_TRUE(m) << *text;
    }
  }
}

} // namespace
