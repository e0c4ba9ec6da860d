// The writer side of the interop test: every fixture of chemfiles/all_fixtures.h marked for
// it read with our reader (as the product reads a file) and written rebuilt, with the
// automatic format choice (as the property library gets it, MolToMolfileText), as V3000 and
// as V2000 where it fits; the automatic file read by our reader again and written once more.
// Molecules built in code join them: a nine-residue peptide and a chain too long for V2000.
// An independent reader (tools/interop_check.py, RDKit) compares what it reads of each file
// with its reading of the original.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSDFMolecule;

struct TRewriteFixture {
  std::string Name;
  // The original file; empty for a molecule built in code.
  std::string Text;
  std::function<std::unique_ptr<TSDFMolecule>()> Build;
  // Our reader must refuse the original (a file that disagrees with itself).
  bool Refused = false;
};

// The fixtures in a fixed order, their names unique.
std::vector<TRewriteFixture> RewriteFixtures();

struct TRewritten {
  // Why nothing was written (our reader refused the original, and its reason); empty on
  // success.
  std::string Error;
  std::string Auto, V3000, V2000, Again;
  // The writer's error for a molecule a V2000 table cannot hold; V2000 is then empty.
  std::string V2000Error;
};

TRewritten Rewrite(const TRewriteFixture& Fixture);

// Each written form read by our reader and written once more in its own format: V2000 from
// the V2000 form, V3000 from the V3000 one; empty where there is no form or our reader
// refuses it.
struct TWrittenAgain {
  std::string V2000, V3000;
};
TWrittenAgain RewriteAgain(const TRewritten& Written);

// One record of text read with our reader; nil when it refuses it, Error (when given) then
// holding the reader's reason.
std::unique_ptr<TSDFMolecule> ReadMolText(const std::string& Text, std::string* Error = nullptr);

// Every shipped group template (the 22 standard protecting groups and linkers) and every
// residue template (L and D), one JSON object a line, for tools/group_orders.py to draw in
// every atom order: {"kind": "group"|"residue", "label": the abbreviation a drawing names it
// by, "atoms": [[symbol, x, y, charge], ...] (bonds of 1.5 units, y up), "bonds": [[a, b, order,
// stereo], ...] (1-based; order 4 aromatic; stereo 1 wedge, 6 hash, from a), "attach": the
// atoms of attachment points 1 to 4 (0: none), "allowed": for a group, the elements allowed at
// each point}.
std::string TemplateTableText();
