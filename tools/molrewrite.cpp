/*
 * Builds the list of test molecules and turns each into molfile text in several forms, for
 * comparison outside this program. A fixture is either text, taken as it stands or with a line
 * altered, or a function that builds the molecule. Rewrite brings both to a molecule in memory,
 * writes that in the automatic format, as V3000 and as V2000, then reads the automatic text back
 * and writes it again; RewriteAgain does the same round for the V3000 and V2000 texts. Texts pass
 * through memory streams, and an empty string stands for a form that could not be had. Apart from
 * that, TemplateTableText prints the group and residue templates as JSON lines.
 */
#include "tools/molrewrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chemfiles/all_fixtures.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/roundtrip_fixtures.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdread_fixtures.h"
#include "chemfiles/textfile.h"
#include "core/memstreams.h"
#include "molecule/bioseqgroups.h"
#include "molecule/bioseqinfo.h"
#include "molecule/bioseqtemplates.h"
#include "molecule/residueids.h"
#include "platform/unicode.h"

namespace {

// The counts line of a V2000 file gives atoms and bonds three digits each, so 999 is the most it
// can state; 1,100 atoms and 1,099 bonds are both beyond it.
constexpr int32_t kLongChainAtoms = 1100;
// Drawing units between the residues of the built peptide, as the editor lays them out.
constexpr int32_t kResidueSpacing = 300;

// Bradykinin, Arg-Pro-Pro-Gly-Phe-Ser-Pro-Phe-Arg, as a bio sequence of nine residues.
std::unique_ptr<TSDFMolecule> Bradykinin() {
  auto m = std::make_unique<TSDFMolecule>();
  TDynAcidIDArray ids;
  for (const char16_t* name : {u"Arg", u"Pro", u"Pro", u"Gly", u"Phe", u"Ser", u"Pro", u"Phe", u"Arg"})
    ids.push_back(AcidIDFromName(name, 2));
  m->CreateBioSequence(ids, false);
  // The index runs from 1, so the first residue lies at x = 300 and the ninth at 2,700, all on one
  // line. HasNoCoord is cleared along with setting the position, so that the atom no longer counts
  // as one without coordinates.
  for (int32_t i = 1; i <= m->AtomsCount(); ++i) {
    TAtom* a = m->AtomPtr(i - 1);
    a->HasNoCoord = false;
    a->X = kResidueSpacing * i;
    a->Y = 0;
  }
  return m;
}

// A chain of 1,100 carbons, beyond what a V2000 table holds.
std::unique_ptr<TSDFMolecule> LongChain() {
  auto m = std::make_unique<TSDFMolecule>();
  for (int32_t i = 0; i < kLongChainAtoms; ++i) {
    TAtom* a = m->AddAtom(u"C");
    a->X = i * 100;
    // Even atoms lie at y = 0 and odd ones at 50, which gives a zigzag.
    a->Y = i % 2 * 50;
    // The two ends are CH3 and the atoms between them CH2.
    a->nH = i == 0 || i == kLongChainAtoms - 1 ? 3 : 2;
    // SetBond takes atom numbers from 1 while i runs from 0: at i = 1 the atom just added is
    // number 2, and it is bonded to number 1.
    if (i > 0) m->SetBond(i, i + 1, bcSingle, true);
  }
  return m;
}

// Text with the first From replaced by To.
std::string Variant(std::string_view Text, std::string_view From, std::string_view To) {
  std::string s(Text);
  // From must occur in Text. Otherwise find gives npos and replace throws std::out_of_range, so a
  // fixture whose base text has changed stops the run instead of passing through unaltered.
  s.replace(s.find(From), From.size(), To);
  return s;
}

std::string TextOf(TMemStream& S) {
  std::string all(static_cast<size_t>(S.GetSize()), '\0');
  // Writing leaves the position at the end, so it goes back to the start before the read.
  S.Seek(0);
  if (!all.empty()) S.Read(all.data(), static_cast<int32_t>(all.size()));
  return all;
}

// A copy of Mol written with Options (its record rebuilt); EFail when it cannot be.
std::string Written(const TSDFMolecule& Mol, TSDFMolWriteOptionsSet Options) {
  // The write rebuilds the record, so it works on a duplicate; Rewrite can then write the same
  // molecule in one format after another, each time from the same state.
  std::unique_ptr<TSDFMolecule> copy = TSDFMolecule::Duplicate(&Mol);
  // The stream is declared before the text file attached to it, and so outlives it, also when
  // Write throws.
  TMemStream s;
  TTextFile t;
  if (!AssignTextStream(t, &s)) return {};
  t.Rewrite();
  copy->Write(t, true, Options);
  t.Close();
  return TextOf(s);
}

std::string AutoText(TSDFMolecule& Mol) {
  // No text becomes an empty string, which Rewrite reports as a write that gave no text.
  std::optional<std::string> text = MolToMolfileText(&Mol, 0);
  return text ? *text : std::string();
}

} // namespace

std::vector<TRewriteFixture> RewriteFixtures() {
  std::vector<TRewriteFixture> r;
  // Whether a fixture must be refused is looked up by name in RefusedFixtures; the cases added
  // below state it themselves as the last field.
  for (const TFixtureFile& f : FixtureFiles)
    if (f.Interop)
      r.push_back({std::string(f.Name), std::string(f.Text), {},
                   std::find(std::begin(RefusedFixtures), std::end(RefusedFixtures), f.Name) !=
                       std::end(RefusedFixtures)});
  // Fixtures with a line changed or added: a multiple group whose count disagrees with its
  // copies, one whose parent atom lies outside it, a counts line two bonds beyond its record
  // (all three refused), a numeric data field with its units (V3000 keeps both), a superatom
  // naming its repeat unit as parent, a data group on a chlorine of a copy, one beside an
  // abbreviation.
  r.push_back({"propanediol_mul_count9",
               Variant(interoptest::k_propanediol_mul_no_parent, "M  SMT   1 3\n",
                       "M  SPA   1  1   2\nM  SMT   1 9\n"),
               {}, true});
  r.push_back({"propanediol_mul_parent_outside",
               Variant(interoptest::k_propanediol_mul_no_parent, "M  SMT   1 3\n",
                       "M  SPA   1  1   1\nM  SMT   1 3\n"),
               {}, true});
  r.push_back({"ethanol_bond_count_over",
               Variant(sdtest::k_ethanol, "  3  2  0", "  3  4  0"), {}, true});
  // The blanks after BP pad the field name to its fixed width, so that the type N and the units C
  // fall into their own columns. Closing them up would make both part of the name.
  r.push_back({"ethanol_bp_typed",
               Variant(sdtest::k_ethanol, "M  END\n",
                       "M  STY  1   1 DAT\nM  SLB  1   1   1\nM  SAL   1  1   3\n"
                       "M  SDT   1 BP                            N C\n"
                       "M  SDD   1     0.0000    0.0000    DA    ALL  1       5\n"
                       "M  SED   1 78.4\nM  END\n"),
               {}});
  r.push_back({"polystyrene_ph_sru_parent",
               Variant(interoptest::k_polystyrene_ph_sru, "M  END\n", "M  SPL  1   2   1\nM  END\n"), {}});
  // The inner replacement raises the count of the STY line from 1 to 2 and declares group 2 as
  // data; the outer one then adds that group's atom, field name and value before the end line.
  r.push_back({"trichloroethane_mul_note_on_copy",
               Variant(Variant(interoptest::k_trichloroethane_mul, "M  STY  1   1 MUL\n",
                               "M  STY  2   1 MUL   2 DAT\n"),
                       "M  END\n", "M  SAL   2  1   5\nM  SDT   2 NOTE\nM  SED   2 on a copy\nM  END\n"),
               {}});
  r.push_back({"benzoic_acid_sup_note",
               Variant(rttest::k_benzoic_acid_sup, "M  STY  1   1 SUP\n",
                       "M  STY  2   1 SUP   2 DAT\nM  SAL   2  1   2\nM  SDT   2 NOTE\nM  SED   2 ring\n"),
               {}});
  // Files whose counts, fields or references disagree with their lines (all refused, the
  // check has RDKit refuse those it names too), and a zero-order bond, which every form keeps
  // as one (V3000 type 0, never a coordination bond).
  r.push_back({"benzene_bond_count_short", Variant(sdtest::k_benzene, "  6  6  0", "  6  5  0"), {}, true});
  r.push_back({"acetic_acid_bond_count_short",
               Variant(sdtest::k_acetic_acid, "  4  3  0", "  4  2  0"), {}, true});
  r.push_back({"ethanol_bond_without_type",
               Variant(sdtest::k_ethanol, "  2  3  1  0  0  0  0\n", "  2  3\n"), {}, true});
  // The line announces one charge but carries two, -1 on atom 1 and +1 on atom 3.
  r.push_back({"ethanol_charge_count_short",
               Variant(sdtest::k_ethanol, "M  END\n", "M  CHG  1   1  -1   3   1\nM  END\n"), {}, true});
  // Ethanol has three atoms here, so atom 99 does not exist.
  r.push_back({"ethanol_group_atom_99",
               Variant(sdtest::k_ethanol, "M  END\n", "M  STY  1   1 SUP\nM  SAL   1  1  99\nM  END\n"),
               {}, true});
  // Group 1 names group 2 as its parent and group 2 names group 1, so a walk up the parents would
  // never reach a top.
  r.push_back({"ethanol_group_parent_cycle",
               Variant(sdtest::k_ethanol, "M  END\n",
                       "M  STY  2   1 SUP   2 SUP\nM  SAL   1  1   1\nM  SAL   2  1   3\n"
                       "M  SPL  2   1   2   2   1\nM  END\n"),
               {}, true});
  // A multiple group counted 1 stays one (not a repeat unit) in every form.
  r.push_back({"trichloroethane_mul_count1",
               Variant(Variant(interoptest::k_trichloroethane_mul, "M  SMT   1 3\n", "M  SMT   1 1\n"),
                       "M  SPA   1  1   3\n", "M  SPA   1  3   3   4   5\n"),
               {}});
  r.push_back({"ethanol_zero_order_bond",
               Variant(sdtest::k_ethanol, "  2  3  1  0  0  0  0\n", "  2  3  0  0  0  0  0\n"), {}});
  // A multiple group of more copies than V2000 numbers atoms: a text built, not kept.
  r.push_back({"alkanediol_mul1000_v3000", interoptest::AlkanediolMulV3000(1000), {}});
  // The empty text is what makes Rewrite call the builder.
  r.push_back({"bradykinin", {}, &Bradykinin});
  r.push_back({"chain_1100", {}, &LongChain});
  return r;
}

std::unique_ptr<TSDFMolecule> ReadMolText(const std::string& Text, std::string* Error) {
  TMemStream s;
  s.Write(Text.data(), static_cast<int32_t>(Text.size()));
  s.Seek(0);
  TTextFile t;
  if (!AssignTextStream(t, &s)) return nullptr;
  t.Reset();
  std::unique_ptr<TSDFMolecule> m;
  try {
    // Only EFail counts as a refusal; it leaves m null and control goes on to Close, so the text
    // file is closed either way. Error is written in that case alone and keeps its old content
    // otherwise.
    m = TSDFMolecule::Read(t, false);
  } catch (const EFail& e) {
    if (Error) *Error = plat::Utf16ToUtf8(e.Message());
  }
  t.Close();
  return m;
}

TRewritten Rewrite(const TRewriteFixture& Fixture) {
  TRewritten r;
  std::string why;
  // Text has precedence, and Build is called only when it is empty, so a fixture needs one of the
  // two.
  std::unique_ptr<TSDFMolecule> mol = Fixture.Text.empty() ? Fixture.Build() : ReadMolText(Fixture.Text, &why);
  if (!mol) {
    r.Error = "our reader refuses the original: " + why;
    return r;
  }
  // A failure here ends the fixture, since both forms are required. When the V3000 write is the
  // one that throws, Auto stays filled beside Error.
  try {
    r.Auto = AutoText(*mol);
    r.V3000 = Written(*mol, sExportTo3000Always);
  } catch (const EFail& e) {
    r.Error = "a write fails: " + plat::Utf16ToUtf8(e.Message());
    return r;
  }
  // A failure here is an accepted result, kept apart from Error: a molecule too large for V2000
  // still counts as rewritten, with V2000 empty and the reason in V2000Error.
  try {
    r.V2000 = Written(*mol, 0);
  } catch (const EFail& e) {
    r.V2000Error = plat::Utf16ToUtf8(e.Message());
  }
  // If our reader refuses the automatic text, Again stays empty, and the check at the end turns
  // that into an error.
  if (std::unique_ptr<TSDFMolecule> back = ReadMolText(r.Auto)) {
    try {
      r.Again = AutoText(*back);
    } catch (const EFail& e) {
      r.Error = "a write of our own file fails: " + plat::Utf16ToUtf8(e.Message());
      return r;
    }
  }
  // V2000 is left out of this check because it may rightly be missing.
  if (r.Auto.empty() || r.V3000.empty() || r.Again.empty()) r.Error = "a write gave no text";
  return r;
}

TWrittenAgain RewriteAgain(const TRewritten& Written) {
  TWrittenAgain r;
  if (!Written.V2000.empty())
    if (std::unique_ptr<TSDFMolecule> back = ReadMolText(Written.V2000)) {
      try {
        // The parameter Written hides the function of that name, hence the leading colons. A write
        // that throws leaves the field empty, as if there were no form.
        r.V2000 = ::Written(*back, 0);
      } catch (const EFail&) {
      }
    }
  if (!Written.V3000.empty())
    if (std::unique_ptr<TSDFMolecule> back = ReadMolText(Written.V3000)) {
      try {
        r.V3000 = ::Written(*back, sExportTo3000Always);
      } catch (const EFail&) {
      }
    }
  return r;
}

namespace {

// Works byte by byte on UTF-8, where the bytes of a longer character are all above 0x7F and cannot
// be taken for a quote or backslash. Other characters pass unescaped, so S must hold no control
// characters.
std::string JsonText(const std::u16string& S) {
  std::string r = "\"";
  for (char c : plat::Utf16ToUtf8(S)) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

// One template as a JSON line (TemplateTableText).
std::string TemplateLine(const char* Kind, const std::u16string& Label,
                         const TBioAtomSubMoleculeTemplate& T, const TTemplateBsqGroupInfo* Group) {
  const TMolecule& m = *T.SubMolecule;
  // The first pass finds the mean bond length for the scale. Taking only neighbours with a higher
  // number counts each bond once, from its lower end. Two bonds of 300 units sum to 600, so k =
  // 1.5 * 2 / 600 = 0.005 and 300 becomes 1.5; without bonds, or with all atoms on one spot, k is
  // 1, which avoids a division by zero.
  double sum = 0;
  int32_t bonds = 0;
  for (int32_t i = 1; i <= m.AtomsCount(); ++i)
    for (const TNeighbour& e : m.AtomPtr(i - 1)->NB)
      if (e.N > i) {
        const TAtom* a = m.AtomPtr(i - 1);
        const TAtom* b = m.AtomPtr(e.N - 1);
        sum += std::hypot(double(a->X) - b->X, double(a->Y) - b->Y), ++bonds;
      }
  // Bonds of 1.5 units; the drawing's y runs down.
  const double k = bonds && sum > 0 ? 1.5 * bonds / sum : 1;
  std::string r =
      std::string("{\"kind\": \"") + Kind + "\", \"label\": " + JsonText(Label) + ", \"atoms\": [";
  char buf[96];
  for (int32_t i = 1; i <= m.AtomsCount(); ++i) {
    const TAtom* a = m.AtomPtr(i - 1);
    // Holds the rest of the entry after the symbol: with k = 0.005, an atom at (300, -300) without
    // charge gives 1.5000, 1.5000, 0. A charge value that only marks a radical is written as 0.
    std::snprintf(buf, sizeof buf, ", %.4f, %.4f, %d]", a->X * k, -a->Y * k,
                  IsRadicalMarkerCharge(a->Charge) ? 0 : int(a->Charge));
    r += (i > 1 ? ", [" : "[") + JsonText(CapitalizeFirst(TrimStr(a->Name))) + buf;
  }
  r += "], \"bonds\": [";
  bool first = true;
  for (int32_t i = 1; i <= m.AtomsCount(); ++i)
    for (const TNeighbour& e : m.AtomPtr(i - 1)->NB) {
      if (e.N <= i) continue;
      const int order = IsAromaticBond(e.Conn) ? 4 : BondMultiplicity(e.Conn);
      // Stereo kinds 1 and 2 point from this atom, 3 and 4 from the other; odd ones hashed.
      int32_t from = i, to = e.N, stereo = 0;
      // The reader takes the stereo mark as starting at the first atom listed, so the ends are
      // swapped when it starts at the other one: a bond between atoms 2 and 5 of kind 3 is written
      // as 5, 2 with stereo 6.
      switch (BondStereoKind(e.Conn)) {
      case 1:
        stereo = 6;
        break;
      case 2:
        stereo = 1;
        break;
      case 3:
        std::swap(from, to), stereo = 6;
        break;
      case 4:
        std::swap(from, to), stereo = 1;
        break;
      default:
        break;
      }
      std::snprintf(buf, sizeof buf, "%s[%d, %d, %d, %d]", first ? "" : ", ", from, to, order,
                    stereo);
      r += buf;
      first = false;
    }
  std::snprintf(buf, sizeof buf, "], \"attach\": [%d, %d, %d, %d]", T.GetDefAttachAtomNum(1),
                T.GetDefAttachAtomNum(2), T.GetDefAttachAtomNum(3), T.GetDefAttachAtomNum(4));
  r += buf;
  // Residues come with a null Group, and their lines have no "allowed" key.
  if (Group) {
    r += ", \"allowed\": [";
    for (int32_t p = 1; p <= Group->CountAttaches(); ++p) {
      r += p > 1 ? ", [" : "[";
      const TDynUInt8Array elems = Group->GetAllowedElemsAsArray(p);
      // The elements are small integers, which to_string writes as numbers; a point without any
      // gives an empty list.
      for (size_t j = 0; j < elems.size(); ++j) r += (j ? ", " : "") + std::to_string(elems[j]);
      r += "]";
    }
    r += "]";
  }
  return r + "}\n";
}

} // namespace

// Groups come first, then residues, each in table order. A missing table, a template without a
// molecule and a group without its info are passed over, so the result is empty when nothing is
// loaded; main takes that as a failure.
std::string TemplateTableText() {
  std::string r;
  if (TBioMolGroupsTemplates* groups = BioGroupsTemplates(false))
    for (int32_t i = 0; i < groups->Count(); ++i)
      if (const TBioAtomSubMoleculeTemplate* t = groups->Template(i); t && t->SubMolecule)
        if (const TTemplateBsqGroupInfo* g = groups->GetTemplateGroupInfo(i))
          r += TemplateLine("group", g->ShortName(), *t, g);
  if (TBioSeqMolTemplates* residues = BioSeqTemplates())
    for (int32_t i = 0; i < residues->Count(); ++i)
      if (const TBioAtomSubMoleculeTemplate* t = residues->At(i); t && t->SubMolecule)
        r += TemplateLine("residue", AcidNameByView(t->FACID, 2, false), *t, nullptr);
  return r;
}
