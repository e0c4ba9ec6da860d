/*
 * Checks how molfile connection tables are read, queried, copied and written, first with small
 * tables written by hand, then with damaged copies of the fixture files. The first part reads
 * through TCTab, from the counts line on. The second part splits a whole file into lines, finds
 * its counts line, and builds mutants by rules that depend on the V2000 or V3000 stamp, each
 * mutant a full text of its own. Every mutant is then read as an SDF molecule. It must be refused
 * with a message that tells where, be recognised as a query, or give the same molecule as the
 * original or as the text it means.
 */
#include "chemfiles/ctab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <sstream>

#include "chemfiles/all_fixtures.h"
#include "chemfiles/chemstart_testutil.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdread_fixtures.h"
#include "core/zyxstr.h"
#include "molecule/coordmol.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "platform/unicode.h"

namespace {

using ctftest::Narrow;
using ctftest::TTextIn;
using ctftest::TTextOut;
using ctftest::WithCRLF;

// The connection table of a molfile fixture: its text from the counts line on.
std::string TableText(std::string_view Molfile) {
  // Skips three header lines by their line ends, so the text must hold at least three of them. A
  // find that fails gives npos, and npos + 1 is 0, which would start again at the top.
  size_t p = 0;
  for (int i = 0; i < 3; ++i) p = Molfile.find('\n', p) + 1;
  return std::string(Molfile.substr(p));
}

// The stream and the line reader end with this call, while the tests go on using the table
// returned. A refused text leaves as an EFail exception.
std::unique_ptr<TCTab> ReadTable(std::string_view Text) {
  TTextIn in(Text);
  TCTFLineReader r;
  return TCTab::Read(in.F, false, r);
}

TEST(CTab, ReadsBlocksAndWritesThemBackUnchanged) {
  for (std::string_view fixture : {sdtest::k_ethanol, sdtest::k_glycine_zwitterion,
                                   sdtest::k_methane_d1}) {
    // The written text is compared whole with the input, so the input gets the CRLF line ends that
    // the writer is expected to produce.
    std::string text = WithCRLF(TableText(fixture));
    SCOPED_TRACE(text);
    auto t = ReadTable(text);
    EXPECT_EQ(t->AtomLineCount(), t->CountsLine->Atoms);
    EXPECT_EQ(t->BondLineCount(), t->CountsLine->Bonds);
    TTextOut out;
    t->Write(out.F, false);
    EXPECT_EQ(out.Text(), text);
  }
  auto t = ReadTable(TableText(sdtest::k_glycine_zwitterion));
  // Atoms are numbered from 1 here: the charge of -1 belongs to the fifth atom line, and asking
  // for a sixth gives null rather than an exception.
  int32_t charge = 0;
  EXPECT_TRUE(t->GetProperty(ChargeKey, 5, charge));
  EXPECT_EQ(charge, -1);
  // The symbol is held with the blanks of its column field, so it is trimmed before it is
  // compared.
  EXPECT_EQ(TrimStr(t->AtomLine(1)->Symbol), u"N");
  EXPECT_EQ(t->AtomLine(6), nullptr);
  EXPECT_EQ(t->BondLine(3)->BondType, 2);
  EXPECT_EQ(t->BondLine(4)->BondType, 1);
}

TEST(CTab, DamagedTablesFail) {
  const std::string atom = "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
  // Each text breaks one promise. The counts line may ask for three atoms where one line follows,
  // or for 999 where two do. A counted text takes two lines, a position and the text itself, so
  // "first" alone is one too few. An alias line likewise needs the line after it.
  struct Case {
    const char* What;
    std::string Text;
  } cases[] = {
      {"no counts line", ""},
      {"negative atom count", " -1  0  0  0  0  0  0  0  0  0999 V2000\n" + atom + "M  END\n"},
      {"negative bond count", "  1 -2  0  0  0  0  0  0  0  0999 V2000\n" + atom + "M  END\n"},
      {"truncated atom block", "  3  0  0  0  0  0  0  0  0  0999 V2000\n" + atom},
      {"counts 999 over two lines", "999  0  0  0  0  0  0  0  0  0999 V2000\n" + atom + atom},
      {"short atom line", "  1  0  0  0  0  0  0  0  0  0999 V2000\n    0.0000    0.0000  C\n"},
      {"missing bond line", "  1  1  0  0  0  0  0  0  0  0999 V2000\n" + atom},
      {"missing text line", "  0  0  0  0  0  1  0  0  0  0999 V2000\nfirst\n"},
      {"alias without text", "  1  0  0  0  0  0  0  0  0  0999 V2000\n" + atom + "A    1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_THROW(ReadTable(c.Text), EFail);
  }
}

// A line that ends inside a field with blanks only (programs that write 3D files end their
// atom lines so) reads that field as empty; one whose part left holds a digit is refused, as
// the number read would be another.
TEST(CTab, ALineEndingInsideAFieldReadsItEmptyOrRefusesACutNumber) {
  const std::string counts = "  2  1  0  0  0  0  0  0  0  0999 V2000\n";
  // The valence 14 stands in columns 49-51 of this line. That decides which cuts below lose it,
  // split it or keep it.
  const std::string full = "    0.0000    0.0000    0.0000 C   0  0  0  0  0 14  0  0  0  0  0  0";
  const std::string other = "    1.5000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n";
  // Cut to 48 the line ends before the valence field, and cut to 49 it leaves one blank of it:
  // both read as 0. Cut to 50 it leaves " 1", which would turn 14 into 1, so it is refused. Cut to
  // 66 the field is whole and gives 14. Cuts at 40 and 41 leave only blanks of the field in
  // columns 40-42.
  struct TCase {
    size_t Cut;
    const char* Why; // empty: read
  } cases[] = {{40, ""}, {41, ""}, {49, ""}, {50, "atom line 1: the line ends inside its valence field"},
               {48, ""}, {66, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Cut);
    // The cut line is followed by a whole atom line and a bond line, so a reader that took
    // characters from the next line to fill the gap would show it in what follows.
    const std::string text = counts + full.substr(0, c.Cut) + "\n" + other + "  1  2  1  0\nM  END\n";
    if (*c.Why) {
      // The exception is caught by hand because the message matters too: it has to name the line
      // and the field.
      try {
        ReadTable(text);
        ADD_FAILURE() << "read";
      } catch (const EFail& e) {
        EXPECT_NE(e.Message().find(plat::Utf8ToUtf16(c.Why)), std::u16string::npos) << Narrow(e.Message());
      }
      continue;
    }
    auto t = ReadTable(text);
    EXPECT_EQ(t->AtomLine(1)->Valence, c.Cut >= 51 ? 14 : 0);
    // The bond line of this text stops after its fourth field, so the topology beyond its end must
    // come out as 0.
    EXPECT_EQ(t->BondLine(1)->Topology, 0);
  }
}

// A group abbreviation line ("G") that a property line follows has no text line: the
// property is read as its own (a structure editor writes its templates so).
TEST(CTab, AGroupLineWithoutItsTextLeavesTheNextPropertyItsOwn) {
  const std::string table = "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                            "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                            "    1.5000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
                            "  1  2  1  0  0  0  0\n";
  // Three kinds of line that may follow a group line: an "M" property, an alias with its own text
  // line, and a "V" line. Each must be found under its own key afterwards.
  const std::pair<const char*, std::u16string_view> nexts[] = {
      {"M  STY  1   1 SRU\nM  SAL   1  2   1   2\n", u"M  STY"}, {"A    2\nOH\n", AliasKey},
      {"V    1 first\n", VPropKey}};
  for (const auto& [next, key] : nexts) {
    SCOPED_TRACE(next);
    auto t = ReadTable(table + "G    1  2\n" + next + "M  END\n");
    const TMolProperty* g = t->Properties()->FindProperty(u"G  ");
    ASSERT_NE(g, nullptr);
    // The group property holds only its own line. A count of 2 would mean that it had swallowed
    // the property line after it.
    EXPECT_EQ(g->Count(), 1);
    EXPECT_NE(t->Properties()->FindProperty(key), nullptr);
  }
  // With its text line, the group line holds both.
  auto t = ReadTable(table + "G    1  2\nCO2H\nM  END\n");
  ASSERT_NE(t->Properties()->FindProperty(u"G  "), nullptr);
  EXPECT_EQ(t->Properties()->FindProperty(u"G  ")->Count(), 2);
}

// A text's own line is free text: one that begins as a property line or a data item does
// not end the table; the record's end does.
TEST(CTab, TextLinesMayBeginAsOtherLines) {
  // The sixth count is 1, so one text of two lines is due: the position, then the text. The table
  // is expected to keep both, hence two cells with the text in the second.
  const std::string counts = "  0  0  0  0  0  1  0  0  0  0999 V2000\n";
  const std::string at = "    1.0000    2.0000\n";
  for (const char* text : {"> 95 % pure", "M  made by hand"}) {
    SCOPED_TRACE(text);
    auto t = ReadTable(counts + at + text + "\nM  END\n");
    ASSERT_NE(t->STextBlock, nullptr);
    ASSERT_EQ(t->STextBlock->Count(), 2);
    EXPECT_EQ(*t->STextBlock->Cell(1), plat::Utf8ToUtf16(text));
  }
  // Here the record's end stands where the text line is due. "$$$$" and "M  END" are not taken as
  // text, though "M  made by hand" above is.
  EXPECT_THROW(ReadTable(counts + at + "$$$$\n"), EFail);
  EXPECT_THROW(ReadTable(counts + "M  END\n"), EFail);
}

TEST(CTab, SuperfluousAliasesGoOnlyWhenEveryAtomHasOne) {
  const std::string head = "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                           "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "    1.0000    0.0000    0.0000 Cl  0  0  0  0  0  0  0  0  0  0  0  0\n"
                           "  1  2  1  0  0  0  0\n";
  // "c1" on the first atom, a C, and "CL2" on the second, a Cl, are just symbol and atom number,
  // whatever the case, so both aliases read as empty. In the second table "OMe" says something
  // new, and then "C1" is kept as well.
  auto all = ReadTable(head + "A    1\nc1\nA    2\nCL2\nM  END\n");
  EXPECT_EQ(all->GetAtomAlias(1), u"");
  EXPECT_EQ(all->GetAtomAlias(2), u"");
  auto one = ReadTable(head + "A    1\nC1\nA    2\nOMe\nM  END\n");
  EXPECT_EQ(one->GetAtomAlias(1), u"C1");
  EXPECT_EQ(one->GetAtomAlias(2), u"OMe");
}

TEST(CTab, QueriesOfLinesAndProperties) {
  const std::string text = "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                           "    0.0000    0.0000    0.0000 C   0  0  0  0  0 15  0  0  0  0  0  0\n"
                           "    1.0000    0.0000    0.5000 C   0  0  0  0  0  3  0  0  0  0  0  0\n"
                           "  1  2  4  0  0  0  0\n"
                           "M  END\n";
  auto t = ReadTable(text);
  // Starts at -1 so that a valence of 0 written by the call can be told from a variable left
  // untouched.
  int32_t v = -1;
  EXPECT_TRUE(t->GetValence(1, v));
  // A valence field of 15 stands for a valence of zero, as a 0 in the field means that none is
  // given. Atom 3 has no line, so the call returns false.
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(t->GetValence(2, v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(t->GetValence(3, v));
  // The only bond has type 4, the aromatic one.
  EXPECT_TRUE(t->AromaExist());
  EXPECT_FALSE(t->PlainAdv()) << "Z differs";

  auto flat = ReadTable(TableText(sdtest::k_ethanol));
  EXPECT_TRUE(flat->PlainAdv());
  EXPECT_FALSE(flat->AromaExist());
  flat->SetProperty(MarkushCenterKey, 1, 3);
  EXPECT_FALSE(flat->PlainAdv()) << "a Markush group";

  TCTab empty;
  EXPECT_TRUE(empty.PlainAdv());
  EXPECT_FALSE(empty.GetIsotope(1, v));
  // The table has no atom lines, yet an isotope can be set and read back: a property does not need
  // its atom to exist first.
  empty.SetIsotope(1, 13);
  EXPECT_TRUE(empty.GetIsotope(1, v));
  EXPECT_EQ(v, 13);
  // The table takes MaxCountField atoms and no more. The next insertion reports false instead of
  // throwing, and the count stays as it was.
  for (int i = 0; i < MaxCountField; ++i) EXPECT_TRUE(empty.InsertAtom(std::make_unique<TAtomLine>()));
  EXPECT_FALSE(empty.InsertAtom(std::make_unique<TAtomLine>()));
  EXPECT_EQ(empty.AtomLineCount(), MaxCountField);
}

TEST(CTab, CopyIsDeep) {
  auto t = ReadTable(TableText(sdtest::k_glycine_zwitterion));
  auto c = TCTab::Copy(t.get());
  // The original is changed after the copy was made. If the two shared an atom line or a property,
  // the copy would now show "S" or -2.
  t->AtomLine(1)->Symbol = u"S  ";
  t->SetProperty(ChargeKey, 5, -2);
  EXPECT_EQ(TrimStr(c->AtomLine(1)->Symbol), u"N");
  int32_t charge = 0;
  EXPECT_TRUE(c->GetProperty(ChargeKey, 5, charge));
  EXPECT_EQ(charge, -1);
  // The counts line points back to its table. In a copy this must be the copy, or it would refer
  // to a table that may be gone before it.
  EXPECT_EQ(c->CountsLine->CTab, c.get());
  EXPECT_THROW(TCTab::Copy(nullptr), EFail);
}

TEST(CTab, V3000CountsLineGivesNoV3000TableYet) {
  auto t = ReadTable("  0  0  0  0  0  0  0  0  0  0999 V3000\n"
                     "M  V30 BEGIN CTAB\nM  V30 COUNTS 0 0 0 0 0\nM  V30 END CTAB\nM  END\n");
  // The V3000 stamp makes the table an extended one, but reading through TCTab alone leaves the "M
  // V30" lines without a V3000 table. With no atoms it still counts as plain.
  EXPECT_TRUE(t->ExtendedMolfile());
  EXPECT_FALSE(t->HasV3000Table());
  EXPECT_TRUE(t->PlainAdv());
}

TEST(CTab, CoordinatesToAndFromACoordinateMolecule) {
  // Ethanol's lines: (0, 0), (1.299, 0.75), (2.598, 0); the molecule's Y points down.
  auto t = ReadTable(TableText(sdtest::k_ethanol));
  T3DCoordMolecule m;
  m.ResizeCoordArray(3);
  t->AtomLine(3)->Z = 0.5f;
  t->ApplyCoordTo3DCoordMol(&m);
  EXPECT_FLOAT_EQ(m.Coord(1)->X, 1.299f);
  EXPECT_FLOAT_EQ(m.Coord(1)->Y, -0.75f);
  EXPECT_FLOAT_EQ(m.Coord(2)->X, 2.598f);
  EXPECT_FLOAT_EQ(m.Coord(2)->Z, 0.5f);

  // A removed centre's line is passed over both ways; points run out before lines.
  t->AtomLine(2)->DeletedInTMolecule = true;
  T3DCoordMolecule two;
  two.ResizeCoordArray(1);
  t->ApplyCoordTo3DCoordMol(&two);
  EXPECT_FLOAT_EQ(two.Coord(0)->X, 0);
  *m.Coord(0) = {5, 6, 7};
  *m.Coord(1) = {8, 9, 10};
  t->GetCoordFrom3DCoordMol(&m);
  EXPECT_FLOAT_EQ(t->AtomLine(1)->Y, -6);
  EXPECT_FLOAT_EQ(t->AtomLine(2)->X, 1.299f) << "the centre's line keeps its place";
  EXPECT_FLOAT_EQ(t->AtomLine(3)->X, 8);
  EXPECT_FLOAT_EQ(t->AtomLine(3)->Y, -9);
  EXPECT_FLOAT_EQ(t->AtomLine(3)->Z, 10);
  two.ResizeCoordArray(0);
  t->GetCoordFrom3DCoordMol(&two);
  EXPECT_FLOAT_EQ(t->AtomLine(1)->X, 5) << "no point, no change";
  // A null molecule must be accepted both ways without an exception.
  t->GetCoordFrom3DCoordMol(nullptr);
  t->ApplyCoordTo3DCoordMol(nullptr);
}

} // namespace

// ---- Every fixture, damaged line by line: refused by name, or read as it was ----

namespace mutation {

using TLines = std::vector<std::string>;

// Blank lines are kept, so an index plus 1 is the line number in the file. A line end at the very
// end of the text adds no empty line: "a\r\n\r\nb\n" gives "a", "" and "b".
TLines SplitLines(std::string_view Text) {
  TLines r;
  size_t p = 0;
  while (p < Text.size()) {
    size_t e = Text.find('\n', p);
    if (e == std::string_view::npos) e = Text.size();
    std::string line(Text.substr(p, e - p));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    r.push_back(std::move(line));
    p = e + 1;
  }
  return r;
}

// Each line gets a plain line feed, also the last one and also where the file had CRLF. An element
// that itself contains line feeds comes out as several lines.
std::string Join(const TLines& Lines) {
  std::string s;
  for (const std::string& l : Lines) s += l + "\n";
  return s;
}

// A number right-aligned in Width columns.
std::string Field(long long N, size_t Width) {
  std::string s = std::to_string(N);
  // A number too wide for its field is not cut: 5 in three columns gives "  5", but 1000 gives
  // "1000", and in a line this moves the later columns to the right.
  return s.size() >= Width ? s : std::string(Width - s.size(), ' ') + s;
}

// The integer in columns From.. (1-based) of Width; false where there is none.
bool IntAt(const std::string& S, size_t From, size_t Width, long long& N) {
  if (S.size() < From - 1 + Width) return false;
  const std::string f = S.substr(From - 1, Width);
  // The conversion skips leading blanks and stops at the first character it can't use, and only
  // blanks may remain: " 1 " gives 1, "1 2" is refused. A blank field throws and leaves N alone. A
  // refused "1 2" has already set N, so N counts only where the result is true.
  try {
    size_t used = 0;
    N = std::stoll(f, &used);
    return f.find_first_not_of(' ', used) == std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

// Columns From.. of Width set to N (the line padded where it is shorter).
std::string WithField(std::string S, size_t From, size_t Width, long long N) {
  if (S.size() < From - 1 + Width) S.resize(From - 1 + Width, ' ');
  S.replace(From - 1, Width, Field(N, Width));
  return S;
}

// One damaged file and how it is to be judged. Without Meant, a mutant that reads is held against
// the original fixture.
struct TMutant {
  std::string What;
  std::string Text;
  // A query feature added: refused by the search whatever the molecule read.
  bool AddsQuery = false;
  // The file the mutant means where it is not the original: a line cut inside a field with
  // blanks left of it means that field empty (the cut line padded with blanks).
  std::optional<std::string> Meant = {};
};

// The value lines whose columns 7-9 count entries of 8 (atom, value), and the S-group
// integer lists whose columns 11-13 count entries of 4.
constexpr std::string_view kValueKeys[] = {"M  CHG", "M  RAD", "M  ISO", "M  RGP", "M  STY",
                                           "M  SST", "M  SLB", "M  SCN", "M  SNC", "M  SBT",
                                           "M  SPL"};
// These are also among kValueKeys, so their lines get the general mutations and, besides, an atom
// past the table and a "$1" value.
constexpr std::string_view kAtomValueKeys[] = {"M  CHG", "M  RAD", "M  ISO"};
constexpr std::string_view kListKeys[] = {"M  SAL", "M  SBL", "M  SPA"};

bool KeyIn(const std::string& Line, std::span<const std::string_view> Keys) {
  return std::any_of(Keys.begin(), Keys.end(),
                     [&](std::string_view K) { return std::string_view(Line).starts_with(K); });
}

// L with line At replaced by Line, removed (no Line) or, with Insert, Line put before it.
void AddMutant(const TLines& L, std::vector<TMutant>& Out, std::string What, size_t At,
               std::optional<std::string> Line, bool Insert) {
  // Works on a copy, so each mutant carries its own damage only. With Insert a Line must be given,
  // and At may then be one past the last line; otherwise At must be an existing line.
  TLines m = L;
  if (Insert) m.insert(m.begin() + std::ptrdiff_t(At), *Line);
  else if (Line) m[At] = *Line;
  else m.erase(m.begin() + std::ptrdiff_t(At));
  Out.push_back({std::move(What) + " (line " + std::to_string(At + 1) + ")", Join(m)});
}

// The mutations of a V2000 record whose counts line is line C of L.
void V2000Mutants(const TLines& L, size_t C, std::vector<TMutant>& Out) {
  // A count that can't be read leaves its variable at 0, and the mutations then take that block as
  // empty.
  long long atoms = 0, bonds = 0;
  IntAt(L[C], 1, 3, atoms);
  IntAt(L[C], 4, 3, bonds);
  size_t end = C + 1;
  while (end < L.size() && !L[end].starts_with("M  END")) ++end;
  auto add = [&](std::string What, size_t At, std::optional<std::string> Line, bool Insert = false) {
    AddMutant(L, Out, std::move(What), At, std::move(Line), Insert);
  };
  // A count off by one or three makes the reader take a line of one block for a line of the next.
  // With a small table it also goes negative: 2 atoms less 3 gives " -1".
  for (int d : {-3, -1, 1, 3}) {
    add("atom count " + std::to_string(d), C, WithField(L[C], 1, 3, atoms + d));
    add("bond count " + std::to_string(d), C, WithField(L[C], 4, 3, bonds + d));
  }
  // The V3000 stamp over the V2000 lines.
  add("counts line stamped V3000", C, L[C].substr(0, 33) + " V3000" + L[C].substr(39));
  // Atoms follow the counts line and bonds follow the atoms. With the counts line at index 3, 3
  // atoms and 2 bonds, bonds start at 7 and end before 9. The loops also stop at "M  END", should
  // the counts promise more lines than there are.
  const size_t firstBond = C + 1 + size_t(atoms), afterBonds = firstBond + size_t(bonds);
  for (size_t i = C + 1; i < std::min(afterBonds, end); ++i) {
    const bool atom = i < firstBond;
    // The counts line stays as it was, so a line removed or repeated shifts all later lines
    // against the counts.
    add(atom ? "atom line removed" : "bond line removed", i, std::nullopt);
    add(atom ? "atom line repeated" : "bond line repeated", i, L[i], true);
    const std::string& s = L[i];
    // Adds the cut line as the mutant and the same line filled up with blanks as what it means. A
    // line no longer than the cut is left out, as nothing would be lost. Meant is set on the last
    // mutant in Out, so this must directly follow the add.
    auto cut = [&](const char* What, size_t Cut) {
      if (s.size() <= Cut) return;
      add(What + std::to_string(Cut), i, s.substr(0, Cut));
      TLines padded = L;
      padded[i] = s.substr(0, Cut) + std::string(s.size() - Cut, ' ');
      Out.back().Meant = Join(padded);
    };
    // A "$" hexadecimal number in a number field (the charge field, the bond's stereo).
    auto hex = [&](const char* What, size_t From) {
      if (s.size() < From + 2) return;
      // Three characters replace three, so the columns after the field keep their places.
      add(What, i, s.substr(0, From - 1) + " $1" + s.substr(From + 2));
    };
    if (atom) {
      // A cut to 20 falls between the Y and Z fields, so Z and the symbol are gone. 38 falls
      // inside the charge field, columns 37-39, and 62 inside the field of columns 61-63.
      for (size_t c : {size_t(20), size_t(38), size_t(62)}) cut("atom line cut to ", c);
      hex("atom charge field $1", 37);
    } else {
      hex("bond stereo field $1", 10);
      // Bond fields are three columns wide, so each of these cuts falls inside one: the second
      // atom in 4-6, the type in 7-9, the stereo in 10-12 and the field in 16-18.
      for (size_t c : {size_t(5), size_t(8), size_t(11), size_t(17)}) cut("bond line cut to ", c);
      add("bond to no atom", i, WithField(s, 1, 3, atoms + 5));
    }
  }
  // Lines the counts line counts: a second bond between two bonded atoms, of the same type,
  // another type, its ends turned round.
  for (size_t i = firstBond; i < std::min(afterBonds, end); ++i) {
    const std::string& s = L[i];
    long long a = 0, b = 0, type = 0;
    if (!IntAt(s, 1, 3, a) || !IntAt(s, 4, 3, b) || !IntAt(s, 7, 3, type)) continue;
    auto counted = [&](std::string What, const std::string& Line) {
      TLines m = L;
      // The bond count goes up with the added line, so the blocks still fit the counts. What is
      // left to notice is the second bond between the same two atoms.
      m[C] = WithField(L[C], 4, 3, bonds + 1);
      m.insert(m.begin() + std::ptrdiff_t(i) + 1, Line);
      Out.push_back({What + " (line " + std::to_string(i + 1) + ")", Join(m)});
    };
    counted("bond line repeated, counted", s);
    counted("bond line repeated with another type, counted", WithField(s, 7, 3, type == 1 ? 2 : 1));
    // Both ends were read beforehand, so they can be written crosswise: "  1  2" becomes "  2  1".
    counted("bond line repeated turned round, counted", WithField(WithField(s, 1, 3, b), 4, 3, a));
    add("bond to its own atom", i, WithField(s, 4, 3, a));
    for (int t : {11, 77}) add("bond type " + std::to_string(t), i, WithField(s, 7, 3, t));
  }
  // Query features added to a molecule: a link atom, an atom list (a property, or an
  // atom-list line the counts line counts).
  if (atoms >= 1 && end < L.size() && afterBonds <= end) {
    add("link atom added", end, "M  LIN  1   1   3" + Field(atoms >= 2 ? 2 : 0, 4) + "   0", true);
    add("atom list added", end, "M  ALS   1  2 F C   N   ", true);
    // Marks the two mutants just added. This relies on each add putting exactly one at the end of
    // Out.
    Out[Out.size() - 2].AddsQuery = Out.back().AddsQuery = true;
    TLines m = L;
    long long lists = 0;
    // Where the list count is blank, lists stays 0 and the new count is 1. The atom-list line goes
    // right after the bonds, where the counted lists have their place.
    IntAt(L[C], 7, 3, lists);
    m[C] = WithField(L[C], 7, 3, lists + 1);
    m.insert(m.begin() + std::ptrdiff_t(afterBonds), "  1 F    2   6   7");
    Out.push_back(
        {"atom-list line added (line " + std::to_string(afterBonds + 1) + ")", Join(m), true});
  }
  for (size_t i = afterBonds; i < end; ++i) {
    const std::string& s = L[i];
    add("property line repeated", i, s, true);
    long long n = 0;
    if (KeyIn(s, kValueKeys) && IntAt(s, 7, 3, n)) {
      for (int d : {-3, -1, 1, 3}) add("entry count " + std::to_string(d), i, WithField(s, 7, 3, n + d));
      // Two characters less leave part of the last field: "M  CHG  1   5  -1" ends in blanks where
      // -1 was. No Meant is given, so reading the value as 0 would count as another molecule.
      if (s.size() > 12) add("entry cut short", i, s.substr(0, s.size() - 2));
      if (KeyIn(s, kAtomValueKeys)) add("entry of no atom", i, WithField(s, 10, 4, atoms + 5));
      if (KeyIn(s, kAtomValueKeys) && s.size() >= 17)
        add("entry value $1", i, s.substr(0, 14) + " $1" + s.substr(17));
      // The parent is the second number of the first entry, in columns 14-17. 999 is to be a group
      // that the file does not have.
      if (s.starts_with("M  SPL")) add("parent of no group", i, WithField(s, 14, 4, 999));
    }
    if (KeyIn(s, kListKeys) && IntAt(s, 11, 3, n)) {
      // In these lists the group number comes before the count, so the count is in columns 11-13
      // and the first entry starts at column 14.
      for (int d : {-3, -1, 1, 3}) add("list count " + std::to_string(d), i, WithField(s, 11, 3, n + d));
      if (s.size() > 14) add("list cut short", i, s.substr(0, s.size() - 2));
      add("list entry out of range", i, WithField(s, 14, 4, 999));
    }
    if (s.starts_with("M  STY") && IntAt(s, 7, 3, n) && n >= 1) {
      long long g = 0;
      // Entries are eight columns wide, so the first group number is in columns 10-13 and the
      // second in 18-21. For "M  STY  2   1 SRU   2 DAT" these are 1 and 2, and the added line
      // makes each the parent of the other. It goes before "M  END", after the file's own property
      // lines.
      if (IntAt(s, 10, 4, g)) {
        add("group its own parent", end, "M  SPL  1" + Field(g, 4) + Field(g, 4), true);
        long long h = 0;
        if (n >= 2 && IntAt(s, 18, 4, h))
          add("parents in a cycle", end,
              "M  SPL  2" + Field(g, 4) + Field(h, 4) + Field(h, 4) + Field(g, 4), true);
      }
    }
  }
}

// A V3000 line's list "KEY=(n a b ...)" with its count changed by D; none without the key.
std::optional<std::string> WithListCount(const std::string& S, std::string_view Key, long long D) {
  const size_t at = S.find(std::string(Key) + "=(");
  if (at == std::string::npos) return std::nullopt;
  // The count runs from just after the bracket to the next blank. "XBONDS=(2 4 5)" with D = 1
  // becomes "XBONDS=(3 4 5)", the entries left as they are.
  const size_t from = at + Key.size() + 2, to = S.find(' ', from);
  if (to == std::string::npos) return std::nullopt;
  long long n = 0;
  try {
    n = std::stoll(S.substr(from, to - from));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return S.substr(0, from) + std::to_string(n + D) + S.substr(to);
}

void V3000Mutants(const TLines& L, size_t C, std::vector<TMutant>& Out) {
  size_t end = C + 1;
  while (end < L.size() && !L[end].starts_with("M  END")) ++end;
  auto add = [&](std::string What, size_t At, std::optional<std::string> Line, bool Insert = false) {
    AddMutant(L, Out, std::move(What), At, std::move(Line), Insert);
  };
  // The name of the block begun last. Any END clears it, also while the table around it is still
  // open, so the COUNTS line is known by its own word and not by its block.
  std::string block;
  size_t counts = 0, endCtab = 0;
  std::vector<size_t> atomLines, bondLines;
  for (size_t i = C + 1; i < end; ++i) {
    const std::string& s = L[i];
    // A line that ends in "-" goes on in the next one. Both parts are passed over, so that each
    // line changed below is a whole entry.
    if (!s.starts_with("M  V30 ") || s.ends_with("-") || (i > 0 && L[i - 1].ends_with("-"))) continue;
    const std::string body = s.substr(7);
    if (body.starts_with("BEGIN ")) {
      block = body.substr(6);
      continue;
    }
    if (body.starts_with("END ")) {
      // Only the first end of a table is kept, and likewise the first COUNTS line below. Index 0
      // can stand for "none", since the loop starts after the counts line.
      if (body == "END CTAB" && !endCtab) endCtab = i;
      block.clear();
      continue;
    }
    if (block == "ATOM") atomLines.push_back(i);
    if (block == "BOND") bondLines.push_back(i);
    if (body.starts_with("COUNTS ") && !counts) counts = i;
    if (body.starts_with("COUNTS ")) {
      std::istringstream in(body.substr(7));
      long long n[3] = {};
      in >> n[0] >> n[1] >> n[2];
      // The rest of the line keeps its leading blank and is put back unchanged. "COUNTS 3 2 0 0 1"
      // splits into 3, 2, 0 and " 0 1", and the first count less 1 gives "COUNTS 2 2 0 0 1".
      std::string rest;
      std::getline(in, rest);
      for (int k = 0; k < 3; ++k)
        for (int d : {-3, -1, 1, 3}) {
          long long m[3] = {n[0], n[1], n[2]};
          m[k] += d;
          add("V3000 count " + std::to_string(k) + " " + std::to_string(d), i,
              "M  V30 COUNTS " + std::to_string(m[0]) + " " + std::to_string(m[1]) + " " +
                  std::to_string(m[2]) + rest);
        }
      continue;
    }
    if (block == "ATOM" || block == "BOND" || block == "SGROUP") {
      add("V3000 " + block + " line removed", i, std::nullopt);
      add("V3000 " + block + " line repeated", i, s, true);
    }
    if (block == "ATOM") add("V3000 charge $1", i, s + " CHG=$1");
    if (block == "BOND") {
      std::istringstream in(body);
      std::string index, type;
      in >> index >> type;
      // V3000 atoms are named by index and not by position, so this holds as long as no fixture
      // has an atom with the index 999.
      add("V3000 bond to no atom", i, "M  V30 " + index + " " + type + " 999 1");
    }
    // A DEFAULT line stands in the same block but describes no group of its own, so there is no
    // index or list to damage.
    if (block == "SGROUP" && !body.starts_with("DEFAULT")) {
      for (std::string_view key : {"ATOMS", "XBONDS", "PATOMS"})
        for (int d : {-3, -1, 1, 3})
          if (auto m = WithListCount(s, key, d)) add("V3000 " + std::string(key) + " count", i, *m);
      const size_t at = s.find("ATOMS=(");
      // The blank before it tells ATOMS from the end of PATOMS. The mutant has two lists,
      // "ATOMS=(1 999) ATOMS=(2 1 2)", the first with an atom that is not in the table.
      if (at != std::string::npos && (at == 0 || s[at - 1] == ' '))
        add("V3000 group atom out of range", i, s.substr(0, at + 7) + "1 999) " + s.substr(at) );
      std::istringstream in(body);
      std::string index;
      in >> index;
      // Only a group without a parent gets one, so the line does not end up with two PARENT
      // entries.
      if (s.find("PARENT=") == std::string::npos)
        add("V3000 group its own parent", i, s + " PARENT=" + index);
    }
  }
  // The first table's bond lines: a second bond between two bonded atoms, the count raised;
  // a bond to its own atom; a type outside the table.
  long long n[3] = {};
  std::string rest;
  if (counts) {
    // The counts start after the 14 characters of "M  V30 COUNTS ".
    std::istringstream in(L[counts].substr(14));
    in >> n[0] >> n[1] >> n[2];
    std::getline(in, rest);
  }
  // Added bonds take the index after the highest one. An index already in use could be refused for
  // that reason alone and hide whether the doubled bond is noticed.
  long long maxIndex = 0;
  for (size_t i : bondLines) {
    std::istringstream in(L[i].substr(7));
    long long index = 0;
    in >> index;
    maxIndex = std::max(maxIndex, index);
  }
  for (size_t i : bondLines) {
    std::istringstream in(L[i].substr(7));
    std::string index, type, a, b;
    in >> index >> type >> a >> b;
    // A line with fewer than four words has no second atom, and without a COUNTS line the count
    // can't be raised.
    if (b.empty() || !counts) continue;
    auto counted = [&](std::string What, const std::string& Line) {
      TLines m = L;
      m[counts] = "M  V30 COUNTS " + std::to_string(n[0]) + " " + std::to_string(n[1] + 1) + " " +
                  std::to_string(n[2]) + rest;
      m.insert(m.begin() + std::ptrdiff_t(i) + 1, Line);
      Out.push_back({What + " (line " + std::to_string(i + 1) + ")", Join(m)});
    };
    const std::string next = std::to_string(maxIndex + 1);
    counted("V3000 bond line repeated, counted", "M  V30 " + next + " " + type + " " + a + " " + b);
    // Changes the type and also turns the ends round, b before a.
    counted("V3000 bond line repeated with another type, counted",
            "M  V30 " + next + " " + (type == "1" ? "2" : "1") + " " + b + " " + a);
    add("V3000 bond to its own atom", i, "M  V30 " + index + " " + type + " " + a + " " + a);
    add("V3000 bond type 11", i, "M  V30 " + index + " 11 " + a + " " + b);
  }
  // A second atom block, after the first or after the bonds: an atom the first table has not.
  if (!atomLines.empty()) {
    // Three lines held as one element; the line feeds inside make them separate lines when the
    // mutant is joined.
    const std::string water = "M  V30 BEGIN ATOM\nM  V30 999 O 0 0 0 0\nM  V30 END ATOM";
    // The last atom line is followed by its END line, so + 2 is the first place after the block.
    // The same step is used after the bonds.
    add("V3000 second ATOM block", atomLines.back() + 2, water, true);
    if (!bondLines.empty())
      add("V3000 second ATOM block after the bonds", bondLines.back() + 2, water, true);
  }
  if (atomLines.size() >= 2) {
    std::istringstream in(L[atomLines[0]].substr(7));
    std::string first;
    in >> first;
    const std::string& s = L[atomLines[1]];
    // The index runs from the first non-blank after the prefix to the next blank. It is replaced
    // by the first atom's index, and the rest of the second atom's line is kept.
    const size_t from = s.find_first_not_of(' ', 7), to = s.find(' ', from);
    if (to != std::string::npos)
      add("V3000 atom index given twice", atomLines[1], "M  V30 " + first + s.substr(to));
  }
  if (endCtab && atomLines.size() >= 2) {
    // The line names atoms 1 and 2, hence the two atom lines asked for, and it must stand inside
    // the table, before its END line.
    add("V3000 link atom added", endCtab, "M  V30 LINKNODE 1 3 2 1 2 1 2", true);
    Out.back().AddsQuery = true;
  }
}

// Each mutation of the first record of a fixture.
std::vector<TMutant> Mutants(std::string_view Text) {
  std::vector<TMutant> r;
  const TLines lines = SplitLines(Text);
  // The counts line is known by the stamp in columns 34-39 and is looked for in the first six
  // lines only. A text without either stamp gives no mutants.
  for (size_t c = 0; c < std::min<size_t>(lines.size(), 6); ++c) {
    const std::string& s = lines[c];
    if (s.size() >= 39 && s.substr(33, 6) == " V2000") {
      V2000Mutants(lines, c, r);
      break;
    }
    if (s.size() >= 39 && s.substr(33, 6) == " V3000") {
      V3000Mutants(lines, c, r);
      break;
    }
  }
  return r;
}

} // namespace mutation

class CTabMutations : public testing::Test {
protected:
  // Made once before the first test and released after the last, so that all the reads share one
  // set.
  static void SetUpTestSuite() { Modules = std::make_unique<TChemistryModules>(); }
  static void TearDownTestSuite() { Modules.reset(); }
  static inline std::unique_ptr<TChemistryModules> Modules;
};

// The same molecule: atoms, bonds with their stereo, labels, and the brackets.
bool SameMolecule(TSDFMolecule& A, TSDFMolecule& B) {
  if (!A.ExactEqual(&B, TMoleculeExactEqualFlags(mef_CheckStereo | mef_CheckLabels))) return false;
  // An absent list counts as an empty one, so a molecule with an empty list equals one without.
  // Monomers are then compared in order, by their comparison strings.
  const int32_t n = A.HasMonomers() ? A.Monomers()->Count() : 0;
  if (n != (B.HasMonomers() ? B.Monomers()->Count() : 0)) return false;
  for (int32_t i = 0; i < n; ++i)
    if (A.Monomers()->At(i)->StrForCompare() != B.Monomers()->At(i)->StrForCompare()) return false;
  // Of the special bonds only the number is compared.
  const int32_t s = A.HasSpecialBonds() ? A.SpecialBonds()->Count() : 0;
  return s == (B.HasSpecialBonds() ? B.SpecialBonds()->Count() : 0);
}

TEST_F(CTabMutations, EveryFixtureDamagedIsRefusedByNameOrReadAsItWas) {
  int64_t mutants = 0, refused = 0, queries = 0;
  for (const TFixtureFile& f : FixtureFiles) {
    std::unique_ptr<TSDFMolecule> original;
    try {
      TTextIn in(f.Text);
      original = TSDFMolecule::Read(in.F);
    } catch (const EFail&) {
      continue; // refused as it is: nothing to damage
    }
    const std::u16string title = TrimStr(original->GetMolName());
    // A fixture that is a query itself says nothing by being one after the damage, so its mutants
    // go on to the comparison unless a query feature was added.
    const bool originalQuery = original->FileHasQueryAtomProperties();
    for (const mutation::TMutant& m : mutation::Mutants(f.Text)) {
      SCOPED_TRACE(std::string(f.Name) + ": " + m.What);
      ++mutants;
      std::unique_ptr<TSDFMolecule> read;
      try {
        TTextIn in(m.Text);
        read = TSDFMolecule::Read(in.F);
      } catch (const EFail& e) {
        ++refused;
        const std::u16string why = e.Message();
        // The message must name the record by its title, as in record "ethanol". A record without
        // a title can't be checked so.
        if (!title.empty()) {
          EXPECT_NE(why.find(u"record \"" + title + u"\""), std::u16string::npos) << Narrow(why);
        }
        // The line, or the group and its field.
        EXPECT_TRUE(why.find(u"line") != std::u16string::npos ||
                    why.find(u"group") != std::u16string::npos ||
                    why.find(u"does not read") != std::u16string::npos)
            << Narrow(why);
        continue;
      }
      // A query (the original was none, or a query feature was added): the search refuses
      // it in both modes.
      if ((m.AddsQuery || !originalQuery) && read->FileHasQueryAtomProperties()) {
        ++queries;
        continue;
      }
      // A field cut down to blanks may change the molecule, so the text padded with blanks is the
      // measure here. An EFail from reading that text is not caught in the loop and fails the
      // test.
      if (m.Meant) {
        TTextIn in(*m.Meant);
        std::unique_ptr<TSDFMolecule> meant = TSDFMolecule::Read(in.F);
        EXPECT_TRUE(SameMolecule(*meant, *read)) << "read as another molecule than it means:\n" << m.Text;
        continue;
      }
      // What remains was read without complaint, so the damage must have changed nothing in the
      // molecule.
      EXPECT_TRUE(SameMolecule(*original, *read)) << "read as another molecule:\n" << m.Text;
    }
  }
  std::printf("%lld mutations, %lld refused, %lld refused as queries, the others read as the "
              "original\n",
              static_cast<long long>(mutants), static_cast<long long>(refused),
              static_cast<long long>(queries));
  // Every fixture gives mutations, and most of them are refused.
  EXPECT_GT(mutants, 1000);
  // Mutants recognised as queries are counted apart and do not help to reach this half.
  EXPECT_GT(refused, mutants / 2);
}
