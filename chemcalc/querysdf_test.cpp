/*
 * Checks that query atoms, hydrogen requirements and query bonds survive the way from SDF text
 * into TQueryMolecule and back. Most tests build a record from an inline molfile, with or without
 * appended data items, read it through Read, convert it with CopyFromSDFMol and compare the result
 * with literal values. The writing tests go the other way: SetInfoToSDFMol fills an SDF molecule,
 * RecordText turns it into text, and that text is searched and often read again. Two forms are
 * covered, the molfile's own query notation and separate QATOM, QAMARK and QBOND items. The last
 * test does the same for atom names in memory and the editor molecule.
 */
#include <gtest/gtest.h>

#include <string>

#include "chemcalc/chemcalc_testutil.h"
#include "chemcalc/oldedmol.h"
#include "chemcalc/chem_testutil.h"
#include "chemcalc/querymol.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/molfile.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdread_fixtures.h"
#include "molecule/molbuild_testutil.h"

namespace {

using QuerySdfTest = TElementTableTest;
using QuerySdTest = TChemModulesTest;

// Cuts each UTF-16 unit down to one char, so it suits ASCII text such as "3,NL,[C,N]" and would
// garble anything else.
std::string NarrowSdf(std::u16string_view S) { return std::string(S.begin(), S.end()); }

// The reader's options for query files: no checks that refuse query atoms.
constexpr uint32_t kQueryRead = 0x3607;

// A failed read is recorded with the offending text but does not stop the test, and the null
// pointer goes back to the caller.
std::unique_ptr<TSDFMolecule> Read(std::string_view Text) {
  auto m = MolfileTextToMol(Text, kQueryRead);
  EXPECT_TRUE(m) << Text;
  return m;
}

// Data items appended to a molfile: name, value, name, value ...
std::string WithItems(std::string_view Molfile, std::initializer_list<const char*> Items) {
  // Items must hold an even number of strings: the loop takes them in pairs and stops only on
  // hitting end() exactly. The blank line after each value closes the item.
  std::string s(Molfile);
  for (auto it = Items.begin(); it != Items.end(); it += 2)
    s += std::string("> <") + it[0] + ">\n" + it[1] + "\n\n";
  return s + "$$$$\n";
}

// Gives the record as the writer produces it. Expected strings that span lines must therefore use
// "\r\n", unlike the inline molfiles above.
std::string RecordText(TSDFMolecule& M) {
  ctftest::TTextOut out;
  M.SDFRec->Write(out.F, true);
  return out.Text();
}

// A plain atom yields an empty string, so comparing with "" asserts that atom N is not a query
// atom.
std::string Cpss(const TQueryMolecule& Q, int32_t N) {
  const TQueryAtom* a = Q.IsQueryAtom(N);
  return a ? NarrowSdf(a->GetForCpss()) : "";
}

// Propane whose atom 1 line asks for no hydrogen (hydrogen-count field 1 and H0 field 1).
constexpr std::string_view k_propane_h0 = R"MOL(propane
  -ISIS-  01012412002D

  3  2  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  1  0  0  1  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
M  END
)MOL";

// Propane with one explicit hydrogen on atom 3.
constexpr std::string_view k_propane_h = R"MOL(propane-H
  -ISIS-  01012412002D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
M  END
)MOL";

// Butane.
constexpr std::string_view k_butane = R"MOL(butane
  -ISIS-  01012412002D

  4  3  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
M  END
)MOL";

// A chain of query atoms in the molfile's own form: A, Q, two aliased atoms, an "L" atom
// with an atom list, an aliased AH atom and a carbon whose alias spells "q" in lower case.
constexpr std::string_view k_query_chain = R"MOL(query chain
  -ISIS-  01012412002D

  7  6  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 A   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 Q   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    5.1962    0.0000    0.0000 L   0  0  0  0  0  0  0  0  0  0  0  0
    6.4952    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    7.7942    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  1  0  0  0  0
  3  4  1  0  0  0  0
  4  5  1  0  0  0  0
  5  6  1  0  0  0  0
  6  7  1  0  0  0  0
A    1
[N,O]
A    3
not[C,N]
A    4
[C,N]
M  ALS   5  2 F N   O   
A    6
AH
A    7
q
M  END
)MOL";

// The same molfile is read twice, first bare and then with a QATOMS item. Once the items are
// there, the H0 fields on the atom 1 line no longer count.
TEST_F(QuerySdTest, ItemsOverrideTheMolfilesHydrogenFields) {
  auto plain = Read(k_propane_h0);
  auto q = TQueryMolecule::CopyFromSDFMol(plain.get(), false);
  EXPECT_EQ(q->QueryNh(1), 0) << "the molfile form reads the H0 fields";
  EXPECT_TRUE(q->HasH0);

  // Atom 2 becomes Q through the item, while atom 1 drops from a requirement of 0 hydrogens to -1,
  // which stands for no requirement. HasH0 has to follow, since no atom asks for H0 any more.
  auto items = Read(WithItems(k_propane_h0, {"QATOMS", "1", "QATOM1", "2,Q"}));
  q = TQueryMolecule::CopyFromSDFMol(items.get(), false);
  EXPECT_EQ(Cpss(*q, 2), "2,Q");
  EXPECT_EQ(q->QAtoms->Count(), 1);
  EXPECT_EQ(q->QueryNh(1), -1);
  EXPECT_FALSE(q->HasH0);
  // Every atom keeps its own number from the source as a mark, whether or not it became a query
  // atom.
  for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(q->GetAtomMark(n, SourceAtomMark), n);
}

// Each row puts one QAMARK item on propane with a drawn hydrogen on atom 3 and converts with the
// second argument true. Only "3,H2" keeps all 4 atoms; in the other rows the hydrogen atom goes,
// leaving 3 atoms and a requirement of 1 on atom 3.
TEST_F(QuerySdTest, RequiredHydrogenItemKeepsExplicitHydrogens) {
  struct Row {
    const char* Mark;
    // Atoms is the atom count after conversion, and ReqNh the hydrogen requirement then found on
    // atom 3.
    int32_t Atoms, ReqNh;
  } rows[] = {
      {"3,H2", 4, 2},  // a positive count: explicit hydrogens stay
      {"3, H0 ", 3, 1}, // none positive: the hydrogen becomes a requirement
      {"3,X2", 3, 1},  // malformed: skipped
      {"9,H2", 3, 1},  // outside the molecule: skipped
      {"3,H-1", 3, 1},
  };
  for (const Row& r : rows) {
    // Names the item in failure messages, as the rows share the same assertions.
    SCOPED_TRACE(r.Mark);
    auto m = Read(WithItems(k_propane_h, {"QAMARKS", "1", "QAMARK1", r.Mark}));
    auto q = TQueryMolecule::CopyFromSDFMol(m.get(), true);
    EXPECT_EQ(q->AtomsCount(), r.Atoms);
    EXPECT_EQ(q->QueryNh(3), r.ReqNh);
  }
}

// Item words become negative bond codes: ANY gives -1, S/D gives -5 and RING gives -3. Spaces and
// lower case in " any " are accepted.
TEST_F(QuerySdTest, QueryBondItems) {
  // QBONDS says 6 although seven items follow, so QBOND7 must stay unread. Items 1, 4 and 6 are
  // faulty on purpose: a repeated atom, an unknown word and atom 9 of a four-atom molecule.
  auto m = Read(WithItems(k_butane, {"QBONDS", "6", "QBOND1", "1,1,ANY", "QBOND2", "1,2, any ",
                                     "QBOND3", "2,3,S/D", "QBOND4", "3,4,XYZ", "QBOND5",
                                     "1,4,RING", "QBOND6", "1,9,ANY", "QBOND7", "2,4,CHAIN"}));
  auto q = TQueryMolecule::CopyFromSDFMol(m.get(), false);
  EXPECT_EQ(q->GetBond(1, 1), 0) << "the same atom twice is skipped";
  EXPECT_EQ(q->GetBond(1, 2), -1);
  EXPECT_EQ(q->GetBond(2, 3), -5);
  EXPECT_EQ(q->GetBond(3, 4), bcSingle) << "an unknown kind is skipped";
  EXPECT_EQ(q->GetBond(1, 4), -3) << "a missing bond is made";
  EXPECT_EQ(q->GetBond(2, 4), 0) << "beyond the count";
  EXPECT_TRUE(q->IsQuery());
}

// The counts promise up to two billion entries while one of each exists. Reading has to end at the
// first missing item and still apply those that were found.
TEST_F(QuerySdTest, CountsBeyondTheRecordsItemsEndAtTheItems) {
  auto m = Read(WithItems(k_butane, {"QAMARKS", "2000000000", "QAMARK1", "2,H0", "QATOMS",
                                     "999999999", "QATOM1", "4,L,[N,O]"}));
  auto q = TQueryMolecule::CopyFromSDFMol(m.get(), false);
  EXPECT_EQ(q->QueryNh(2), 0);
  EXPECT_EQ(Cpss(*q, 4), "4,L,[N,O]");
}

// Covers each way the molfile itself can name a query atom: by symbol, by alias line or by an ALS
// list line. Lists come out with upper-case symbols inside brackets, and NL marks an excluded
// list.
TEST_F(QuerySdTest, MolfileFormQueries) {
  auto m = Read(k_query_chain);
  auto q = TQueryMolecule::CopyFromSDFMol(m.get(), false);
  // Stops here if the atom count is wrong, because the checks below address atoms 1 to 7 by
  // number.
  ASSERT_EQ(q->AtomsCount(), 7);
  EXPECT_EQ(Cpss(*q, 1), "1,A") << "the symbol comes first; the alias adds nothing";
  EXPECT_EQ(Cpss(*q, 2), "2,Q");
  EXPECT_EQ(Cpss(*q, 3), "3,NL,[C,N]");
  EXPECT_EQ(Cpss(*q, 4), "4,L,[C,N]");
  EXPECT_EQ(Cpss(*q, 5), "5,L,[N,O]");
  EXPECT_EQ(Cpss(*q, 6), "6,AH");
  EXPECT_EQ(Cpss(*q, 7), "") << "an alias names a generic atom only in its own spelling";
}

// A list of six elements does not go into an ALS line but into an alias, with "not" in front for
// the excluding kind. The elements are sorted on the way, so C,N,O,S,P,F is written as
// [C,F,N,O,P,S].
TEST_F(QuerySdTest, SixElementListsAreWrittenAsAliases) {
  for (int32_t kind : {qa_List, qa_NotList}) {
    SCOPED_TRACE(kind);
    auto q = TQueryMolecule::MakeCopy(MakeMol({u"C", u"L"}, {{1, 2, bcSingle}}).get());
    ASSERT_TRUE(q->AddQueryAtom(2, kind, u"C,N,O,S,P,F"));
    auto sd = TSDFMolecule::MakeCopy(q.get());
    q->SetInfoToSDFMol(sd.get(), true, MolfileWriteOptions(m2sAlwaysV2000));
    const std::string text = RecordText(*sd);
    EXPECT_EQ(text.find("M  ALS"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("A    2\r\n") + (kind == qa_NotList ? "not" : "") +
                        "[C,F,N,O,P,S]\r\n"),
              std::string::npos)
        << text;
    // The molecule returned by Read dies at the end of this statement, so the query copy must not
    // depend on it afterwards.
    auto back = TQueryMolecule::CopyFromSDFMol(Read(text).get(), false);
    EXPECT_EQ(Cpss(*back, 2), NarrowSdf(q->IsQueryAtom(2)->GetForCpss()));
  }
}

// Writes the item form twice, once for a molecule with no query features and once for acetic acid
// with several, then reads the second back.
TEST_F(QuerySdTest, ItemFormWritesCountsAndReadsBackEqual) {
  auto plain = TQueryMolecule::MakeCopy(MakeMol({u"C", u"O"}, {{1, 2, bcSingle}}).get());
  auto sd = TSDFMolecule::MakeCopy(plain.get());
  plain->SetInfoToSDFMol(sd.get(), false, MolfileWriteOptions(m2sAlwaysV2000));
  // The two counts are written even when they are zero, while QBONDS is left out altogether.
  EXPECT_EQ(sd->GetDes(u"QAMARKS", true), u"0");
  EXPECT_EQ(sd->GetDes(u"QATOMS", true), u"0");
  EXPECT_FALSE(sd->SDFRec->FindItem(u"QBONDS", true)) << "no query bond, no item";

  auto m = Read(sdtest::k_acetic_acid);
  auto q = TQueryMolecule::CopyFromSDFMol(m.get(), false);
  // Given as S,N but expected below as [N,S], since the list is sorted.
  ASSERT_TRUE(q->AddQueryAtom(3, qa_NotList, u"S,N"));
  ASSERT_TRUE(q->AddQueryAtom(4, qa_Hetero, u""));
  q->SetAtomMark(4, ReqNhMark, 0);
  q->SetAtomMark(1, ReqNhMark, 3);
  q->SetBond(1, 2, -5, true);
  q->SetBond(2, 4, -7, true); // no item word: written as a plain bond
  auto out = TSDFMolecule::MakeCopy(q.get());
  q->SetInfoToSDFMol(out.get(), false, MolfileWriteOptions(m2sAlwaysV2000));
  const std::string text = RecordText(*out);
  // Items are numbered 1, 2 and so on in atom order, and the atom number sits inside the value.
  // The mark on atom 1 thus becomes QAMARK1 although the one on atom 4 was set first.
  for (const char* item : {">  <QATOMS>\r\n2\r\n", ">  <QATOM1>\r\n3,NL,[N,S]\r\n",
                           ">  <QATOM2>\r\n4,Q\r\n", ">  <QAMARK1>\r\n1,H3\r\n",
                           ">  <QAMARK2>\r\n4,H0\r\n", ">  <QAMARKS>\r\n2\r\n",
                           ">  <QBOND1>\r\n1,2,S/D\r\n", ">  <QBONDS>\r\n1\r\n"}) {
    SCOPED_TRACE(item);
    EXPECT_NE(text.find(item), std::string::npos) << text;
  }
  EXPECT_EQ(text.find("QBOND2"), std::string::npos);

  // The -7 bond was written as a plain one and could not come back, so it is made single before
  // the round trip is tested for equality.
  q->SetBond(2, 4, bcSingle, true);
  auto again = TSDFMolecule::MakeCopy(q.get());
  q->SetInfoToSDFMol(again.get(), false, MolfileWriteOptions(m2sAlwaysV2000));
  auto back = TQueryMolecule::CopyFromSDFMol(Read(RecordText(*again)).get(), false);
  // Equality is checked in both directions, so that a feature present on one side only is noticed
  // whichever object does the comparing.
  EXPECT_TRUE(back->ExactEqual(q.get(), false));
  EXPECT_TRUE(q->ExactEqual(back.get(), false));
}

// One atom of each kind goes through the molfile form: any atom, AH, a list, an excluded list and
// an oxygen that must carry no hydrogen.
TEST_F(QuerySdTest, MolfileFormRoundTrip) {
  auto q = TQueryMolecule::MakeCopy(
      MakeMol({u"C", u"C", u"C", u"C", u"O"},
              {{1, 2, bcSingle}, {2, 3, bcSingle}, {3, 4, bcSingle}, {4, 5, bcSingle}})
          .get());
  ASSERT_TRUE(q->AddQueryAtom(1, qa_Any, u""));
  ASSERT_TRUE(q->AddQueryAtom(2, qa_AnyH, u""));
  ASSERT_TRUE(q->AddQueryAtom(3, qa_List, u"N,O,S"));
  ASSERT_TRUE(q->AddQueryAtom(4, qa_NotList, u"C,N"));
  q->SetAtomMark(5, ReqNhMark, 0);
  auto sd = TSDFMolecule::MakeCopy(q.get());
  q->SetInfoToSDFMol(sd.get(), true, MolfileWriteOptions(m2sAlwaysV2000));
  const std::string text = RecordText(*sd);
  // In an ALS line T marks an excluded list, whereas the F in the chain molfile above marks a
  // plain one. The short list of two elements fits this line, so no alias is needed.
  EXPECT_NE(text.find("M  ALS   4  2 T C   N   \r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("QATOM"), std::string::npos) << text;
  auto back = TQueryMolecule::CopyFromSDFMol(Read(text).get(), false);
  ASSERT_EQ(back->AtomsCount(), 5);
  for (int32_t n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Cpss(*back, n), Cpss(*q, n));
    EXPECT_EQ(back->QueryNh(n), q->QueryNh(n));
  }
  EXPECT_TRUE(back->HasH0);
}

TEST_F(QuerySdTest, CopyFromSDFMolExtKekulizesAndPerceives) {
  // Pyridine with its ring bonds aromatic (order digit 4), as a file's type 4 gives them.
  auto m = Read(sdtest::k_pyridine);
  // a % 6 + 1 gives the next ring atom and wraps from 6 to 1, so all six ring bonds are set.
  for (int32_t a = 1; a <= 6; ++a) m->SetBond(a, a % 6 + 1, bcAromatic, true);
  auto q = TQueryMolecule::CopyFromSDFMolExt(m.get(), true);
  EXPECT_TRUE(q->Researched());
  int32_t doubles = 0;
  for (int32_t a = 1; a <= 6; ++a)
    for (int32_t b = a + 1; b <= 6; ++b) {
      // Code 0 means the two atoms are not bonded. The last decimal digit holds the bond order, 1
      // for single and 2 for double, and the digits above it are ignored here.
      const int32_t code = q->GetBond(a, b);
      if (code == 0) continue;
      EXPECT_TRUE(code % 10 == 1 || code % 10 == 2) << a << "-" << b << ": ring single or double";
      if (code % 10 == 2) ++doubles;
    }
  EXPECT_EQ(doubles, 3) << "a Kekule structure of pyridine";
  // A file that cannot be opened gives a null result.
  EXPECT_FALSE(TQueryMolecule::LoadFromMolFile(u"no such file.mol"));
}

TEST_F(QuerySdfTest, QueriesFromAtomNamesAndBackIntoTheEditorMolecule) {
  auto m = MakeMol({u"A", u"L", u"L", u"C", u"Q"}, {{1, 2, bcSingle}, {2, 3, bcSingle},
                                                     {3, 4, bcSingle}, {4, 5, bcSingle}});
  // AtomPtr counts from 0 while IsQueryAtom counts from 1, so these lines touch atoms 2, 3 and 4.
  // Atom 3 also shows that "[n, o]" is read despite its lower case and space.
  m->AtomPtr(1)->LongName = u"not[C,N]";
  m->AtomPtr(2)->LongName = u"[n, o]";
  m->AtomPtr(3)->AtomLabel = u"H0";
  auto q = TQueryMolecule::CopyFromMolecule(m.get());
  // Must be an ASSERT, because the lines below dereference these pointers.
  ASSERT_TRUE(q->IsQueryAtom(1) && q->IsQueryAtom(2) && q->IsQueryAtom(3) && q->IsQueryAtom(5));
  EXPECT_EQ(q->IsQueryAtom(1)->GetForCpss(), u"1,A");
  EXPECT_EQ(q->IsQueryAtom(2)->GetForCpss(), u"2,NL,[C,N]");
  EXPECT_EQ(q->IsQueryAtom(3)->GetForCpss(), u"3,L,[N,O]");
  EXPECT_EQ(q->IsQueryAtom(5)->GetForCpss(), u"5,Q");
  EXPECT_FALSE(q->IsQueryAtom(4));
  EXPECT_EQ(q->QueryNh(4), 0);
  EXPECT_TRUE(q->HasH0);

  q->SetAtomMark(1, ReqNhMark, 2);
  auto ed = TOldEdMolecule::MakeCopy(m.get());
  // Takes the query back into an editor molecule made from the same source, where atom 2 is now
  // named NL and Q is padded to two characters.
  q->SetInfoToEdMolecule(ed.get(), false);
  EXPECT_EQ(ed->AtomPtr(1)->Name, u"NL");
  EXPECT_EQ(ed->AtomPtr(4)->Name, u"Q ");
  TStringColl list(5, 5);
  // GetQueryList counts atoms from 1, so this asks for atom 2 and gets its two elements, C and N.
  ed->GetQueryList(2, list);
  EXPECT_EQ(list.Count(), 2);
  // GetNumberStr counts from 0: index 3 is atom 4 with its H0, and index 0 is atom 1 with the
  // requirement of 2 set above.
  EXPECT_EQ(ed->GetNumberStr(3), u"H0");
  EXPECT_EQ(ed->GetNumberStr(0), u"nH>1") << "at least two hydrogens";
}

} // namespace
