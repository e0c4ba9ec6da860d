/*
 * Tests the expanded label block, the templates and the attach orders by parsing short V3000 texts
 * and comparing what is read or written back. TableOf turns a text into a property block. The
 * label test reads it directly, while the template tests pass it through TCTab3000::Create and
 * look at the resulting Templates. The attach order test needs no table and parses a single
 * ATTCHORD item. Results are written to a TTextOut, so the expected values are whole output lines.
 */
#include "chemfiles/templates3000.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "chemfiles/ctab3000.h"
#include "chemfiles/ctfile_testutil.h"
#include "platform/unicode.h"

namespace {

using ctftest::TTextIn;
using ctftest::TTextOut;

// A table whose property block holds the given "M  V30" lines.
std::unique_ptr<TCTab> TableOf(std::string_view Lines) {
  // One reader serves every call until the text is used up, so the properties stand in the order
  // of the text; the index and line number checks below rest on that.
  TTextIn in(Lines);
  TCTFLineReader r;
  auto t = std::make_unique<TCTab>();
  while (!in.F.Eof()) t->EnsureProperties().Add(TMolProperty::Read(in.F, r));
  return t;
}

// Atom 5 comes both before and after atom 2: its two lines must be gathered under one number, in
// the order read, and follow those of atom 2. Of "5   1  0  0" only the number is taken, the inner
// blanks must survive, as they are part of the molfile text.
TEST(Templates3000, ExpandedLabelsAreWrittenByAtomInAscendingOrder) {
  auto t = TableOf("M  V30 5   1  0  0\nM  V30 2 first line\nM  V30 x skipped\nM  V30 5 second\n"
                   "M  V30 END ZYXEXPLABEL\n");
  // Index starts at the first data line because ReadExpandedLabels expects BEGIN to be taken
  // already.
  int32_t index = 0;
  TSDFExpandedLabels labels;
  labels.ReadExpandedLabels(*t, index);
  TTextOut out;
  labels.Write(out.F);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"M  V30 BEGIN ZYXEXPLABEL", "M  V30 2 first line",
                                                   "M  V30 5   1  0  0", "M  V30 5 second",
                                                   "M  V30 END ZYXEXPLABEL"}));
}

TEST(Templates3000, TemplateLabels) {
  TSDF3000Template two(4, u"AA/Gly");
  EXPECT_EQ(two.TempClass, u"AA");
  EXPECT_EQ(two.Label3L, u"Gly");
  // With only two words the 1-letter label stays empty.
  EXPECT_EQ(two.Label1L, u"");
  TSDF3000Template three(5, u"AA/Ala/A");
  EXPECT_EQ(three.Label1L, u"A");
}

TEST(Templates3000, CopiedTablesWriteTheSameTemplateBlock) {
  const char* nested = "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
                       "M  V30 1 C 0.0000 0.0000 0.0000 0\nM  V30 END ATOM\nM  V30 END CTAB\n";
  // Gly with number 2 is read before Ala with number 1, so the written order shows the sorting by
  // label.
  auto t = TableOf(std::string(nested) + "M  V30 BEGIN TEMPLATE\nM  V30 TEMPLATE 2 AA/Gly/G\n" + nested +
                   "M  V30 TEMPLATE 1 AA/Ala/A\n" + nested + "M  V30 END TEMPLATE\n");
  auto table = TCTab3000::Create(*t, false);
  // A fatal check, since the lines below go through the pointer.
  ASSERT_TRUE(table->Templates);
  EXPECT_EQ(table->Templates->List().size(), 2u);
  auto copy = TCTab3000::Copy(*table);
  TTextOut a, b;
  table->Templates->WriteTemplates(a.F);
  copy->Templates->WriteTemplates(b.F);
  EXPECT_EQ(a.Text(), b.Text());
  auto lines = a.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "M  V30 TEMPLATE 1 AA/Ala/A");
}

TEST(Templates3000, TemplatesOfOneLabelKeepTheirClasses) {
  const char* nested = "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
                       "M  V30 1 C 0.0000 0.0000 0.0000 0\nM  V30 END ATOM\nM  V30 END CTAB\n";
  auto t = TableOf(std::string(nested) + "M  V30 BEGIN TEMPLATE\nM  V30 TEMPLATE 1 AA/Cys/C NATREPLACE=AA/C\n" +
                   nested + "M  V30 TEMPLATE 2 CHEM/Cys/\n" + nested + "M  V30 END TEMPLATE\n");
  auto table = TCTab3000::Create(*t, false);
  ASSERT_TRUE(table->Templates);
  const TSDF3000Templates& templates = *table->Templates;
  EXPECT_EQ(templates.List().size(), 2u) << "the second Cys takes no place of the first";
  ASSERT_NE(templates.Find(u"AA", u"Cys"), nullptr);
  EXPECT_EQ(templates.Find(u"AA", u"Cys")->ID, 1);
  EXPECT_EQ(templates.Find(u"AA", u"Cys")->Remainder, u"NATREPLACE=AA/C");
  ASSERT_NE(templates.Find(u"CHEM", u"Cys"), nullptr);
  EXPECT_EQ(templates.Find(u"CHEM", u"Cys")->ID, 2);
  // Without a class (or of one no template has), the first of the label.
  EXPECT_EQ(templates.Find(u"", u"Cys")->ID, 1);
  // Class XX is in no template, so Find falls back to the label alone and gives the first Cys,
  // number 1.
  EXPECT_EQ(templates.Find(u"XX", u"Cys")->ID, 1);
  EXPECT_EQ(templates.Find(u"AA", u"Gly"), nullptr);
  // Written back with the line's further words, and copied so.
  TTextOut out;
  // Writing from a temporary copy checks the copy constructor and the writer together.
  TSDF3000Templates(templates).WriteTemplates(out.F);
  auto lines = out.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "M  V30 TEMPLATE 1 AA/Cys/C NATREPLACE=AA/C"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "M  V30 TEMPLATE 2 CHEM/Cys/"), lines.end());
}

// Two templates of one class and label (Indigo writes one for each residue, each with the
// points its residue uses): both are kept, in the order read, for the atoms to choose among;
// the 1-letter label names them too, and the block is written back whole.
TEST(Templates3000, TemplatesOfOneNameAreAllKept) {
  const char* nested = "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
                       "M  V30 1 C 0.0000 0.0000 0.0000 0\nM  V30 END ATOM\nM  V30 END CTAB\n";
  // Differs from the first table only in its atom, N for C, so the two templates can be told apart
  // in the output.
  const char* other = "M  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\n"
                      "M  V30 1 N 0.0000 0.0000 0.0000 0\nM  V30 END ATOM\nM  V30 END CTAB\n";
  auto t = TableOf(std::string(nested) + "M  V30 BEGIN TEMPLATE\nM  V30 TEMPLATE 1 AA/Pro/P\n" +
                   nested + "M  V30 TEMPLATE 2 AA/Pro/P\n" + other + "M  V30 END TEMPLATE\n");
  auto table = TCTab3000::Create(*t, false);
  ASSERT_TRUE(table->Templates);
  const TSDF3000Templates& templates = *table->Templates;
  for (const char16_t* name : {u"Pro", u"P"}) {
    const auto named = templates.Named(u"AA", name);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0]->ID, 1);
    EXPECT_EQ(named[1]->ID, 2);
  }
  EXPECT_EQ(templates.Named(u"", u"Pro").size(), 2u) << "of any class where none is named";
  // Unlike Find, Named has no fallback to the label when the class does not match.
  EXPECT_TRUE(templates.Named(u"CHEM", u"Pro").empty()) << "an atom of class CHEM names no AA/Pro";
  EXPECT_TRUE(templates.Named(u"AA", u"Gly").empty());
  // The lines of their TEMPLATE lines, as the table counts its V3000 lines.
  EXPECT_EQ(templates.List()[0]->Line, 8);
  EXPECT_EQ(templates.List()[1]->Described(), u"template 2 (AA/Pro, V3000 line 15)");
  TTextOut out;
  templates.WriteTemplates(out.F);
  const auto lines = out.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "M  V30 TEMPLATE 1 AA/Pro/P"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "M  V30 TEMPLATE 2 AA/Pro/P"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "M  V30 1 N 0.0000 0.0000 0.0000 0"), 1);
}

TEST(Templates3000, AttachOrdersOfAtomLines) {
  // The leading 4 counts the words after it: two pairs of atom number and order.
  std::u16string s = u"ATTCHORD=4_3_AL_7_BR";
  std::unique_ptr<TSDF3000AttachOrders> list;
  ASSERT_TRUE(TakeV30AttachOrders(s, u"ATTCHORD", list));
  ASSERT_TRUE(AttachOrderLeft(*list));
  EXPECT_EQ(AttachOrderLeft(*list)->Atom1, 3);
  EXPECT_EQ(AttachOrderRight(*list)->Atom1, 7);
  EXPECT_TRUE(IsLeftAttachOrder(AttachOrderLeft(*list)));
  // Null is answered with false, so the result of a search that found nothing can be passed
  // straight in.
  EXPECT_FALSE(IsRightAttachOrder(nullptr));
  // The count 3 disagrees with the four words that follow: the call must fail and also clear the
  // list left by the earlier success.
  s = u"ATTCHORD=3_3_AL_7_BR";
  EXPECT_FALSE(TakeV30AttachOrders(s, u"ATTCHORD", list));
  EXPECT_EQ(list, nullptr);
}

} // namespace
