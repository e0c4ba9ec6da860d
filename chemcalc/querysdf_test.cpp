#include <gtest/gtest.h>

#include "chemcalc/chemcalc_testutil.h"
#include "chemcalc/oldedmol.h"
#include "chemcalc/querymol.h"
#include "molecule/molbuild_testutil.h"

namespace {

using QuerySdfTest = TElementTableTest;

TEST_F(QuerySdfTest, QueriesFromAtomNamesAndBackIntoTheEditorMolecule) {
  auto m = MakeMol({u"A", u"L", u"L", u"C", u"Q"}, {{1, 2, bcSingle}, {2, 3, bcSingle},
                                                     {3, 4, bcSingle}, {4, 5, bcSingle}});
  m->AtomPtr(1)->LongName = u"not[C,N]";
  m->AtomPtr(2)->LongName = u"[n, o]";
  m->AtomPtr(3)->AtomLabel = u"H0";
  auto q = TQueryMolecule::CopyFromMolecule(m.get());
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
  q->SetInfoToEdMolecule(ed.get(), false);
  EXPECT_EQ(ed->AtomPtr(1)->Name, u"NL");
  EXPECT_EQ(ed->AtomPtr(4)->Name, u"Q ");
  TStringColl list(5, 5);
  ed->GetQueryList(2, list);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(ed->GetNumberStr(3), u"H0");
  EXPECT_EQ(ed->GetNumberStr(0), u"nH>1") << "at least two hydrogens";
}

} // namespace
