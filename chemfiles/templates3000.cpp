/*
 * Keeps the templates of a V3000 table, reads and writes their block, and decides which template
 * an atom line stands for. ReadTemplate takes one template with its nested table per call, and
 * WriteTemplates puts the list out sorted by class and label. TTemplateChooser looks up the
 * templates that bear an atom's label, turns them into molecules and compares these atom by atom,
 * keeping both results for later atoms. Where the label leaves a real doubt, Choose gives a
 * refusal text instead of a guess. The expanded labels at the top are a separate block of text
 * lines kept by atom number.
 */
#include "chemfiles/templates3000.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "chemfiles/ctab.h"
#include "chemfiles/ctab3000.h"
#include "chemfiles/lines3000.h"
#include "chemfiles/molfile.h"
#include "chemfiles/sdfmol.h"
#include "core/strnum.h"
#include "core/workbudget.h"
#include "core/zyxstr.h"
#include "molecule/bioseqtemplates.h"
#include "molecule/elements.h"
#include "molecule/molsrch_opt.h"

namespace {

// Only the list's side is put in upper case, so Order must be passed in upper case. The pointer
// leads into List and lasts no longer than its element.
const TSDF3000AttachOrder* FirstOfOrder(const TSDF3000AttachOrders& List, std::u16string_view Order) {
  for (const TSDF3000AttachOrder& o : List)
    if (AsciiUpperCase(o.Order) == Order) return &o;
  return nullptr;
}

} // namespace

const TSDF3000AttachOrder* AttachOrderLeft(const TSDF3000AttachOrders& List) {
  return FirstOfOrder(List, u"AL");
}
const TSDF3000AttachOrder* AttachOrderRight(const TSDF3000AttachOrders& List) {
  return FirstOfOrder(List, u"BR");
}
bool IsLeftAttachOrder(const TSDF3000AttachOrder* AO) {
  return AO && AsciiUpperCase(AO->Order) == u"AL";
}
bool IsRightAttachOrder(const TSDF3000AttachOrder* AO) {
  return AO && AsciiUpperCase(AO->Order) == u"BR";
}

// ---- TSDFExpandedLabels ----

void TSDFExpandedLabels::ReadExpandedLabels(TCTab& Table, int32_t& Index) {
  // Reads up to and including the END line, moving Index along. Several lines for one atom are
  // kept in file order.
  std::u16string raw;
  while (NextV30RawLine(Table, Index, raw) && V30FirstWord(raw) != u"END") {
    // "12 abc def" stores "abc def" under atom 12; a line of the number alone stores an empty
    // text. A line whose first word is no number is skipped.
    size_t end = raw.find_first_of(u" \t");
    int32_t atom = 0;
    if (!TryParseInt(std::u16string_view(raw).substr(0, end), atom)) continue;
    FMap[atom].push_back(end == std::u16string::npos ? std::u16string() : raw.substr(end + 1));
  }
}

void TSDFExpandedLabels::Write(TTextFile& T) const {
  WriteV30Line(T, u"BEGIN ZYXEXPLABEL");
  for (const auto& [atom, lines] : FMap)
    for (const std::u16string& line : lines) WriteV30Line(T, IntStr(atom) + u' ' + line);
  WriteV30Line(T, u"END ZYXEXPLABEL");
}

// ---- Templates ----

TSDF3000Template::TSDF3000Template(int32_t aID, std::u16string_view Labels) : ID(aID) {
  // "AA/Cys/C" gives class AA, 3-letter label Cys and 1-letter label C. Missing parts stay empty,
  // and text after a third slash is dropped.
  std::u16string* parts[] = {&TempClass, &Label3L, &Label1L};
  size_t start = 0;
  for (std::u16string* part : parts) {
    if (start > Labels.size()) break;
    size_t slash = Labels.find(u'/', start);
    *part = Labels.substr(start, slash == std::u16string_view::npos ? Labels.npos : slash - start);
    // One past the end marks that no slash was left. A trailing slash leaves start equal to the
    // size instead, so the next part is still read, as empty.
    start = slash == std::u16string_view::npos ? Labels.size() + 1 : slash + 1;
  }
}

// The table is copied too, not shared: Choose adds points to such a copy while the file's template
// keeps its own.
TSDF3000Template::TSDF3000Template(const TSDF3000Template& From)
    : TBaseObject(From), ID(From.ID), TempClass(From.TempClass), Label3L(From.Label3L),
      Label1L(From.Label1L), Remainder(From.Remainder),
      MolFile(From.MolFile ? TMolFile::Copy(From.MolFile.get()) : nullptr), Line(From.Line) {}

TSDF3000Template::~TSDF3000Template() = default;

// Labels compare exactly, case included. The test for an empty name matters because a template may
// lack its 1-letter label.
bool TSDF3000Template::NamedBy(std::u16string_view Name) const {
  return !Name.empty() && (Name == Label3L || Name == Label1L);
}

std::u16string TSDF3000Template::Described() const {
  std::u16string s = u"template " + IntStr(ID) + u" (" + TempClass + u'/' + Label3L;
  if (Line > 0) s += u", V3000 line " + IntStr(Line);
  return s + u')';
}

// The first group with a non-empty point list decides. The list belongs to the template's table
// and can be changed through the pointer; null means no table, no groups or no points.
TSDF3000AttachOrders* TSDF3000Template::Points() {
  TCTab3000* t = MolFile && MolFile->CTab ? MolFile->CTab->CTab3000.get() : nullptr;
  if (!t || !t->SGroups) return nullptr;
  for (TSGroup3000* g : *t->SGroups)
    if (g->Poly && g->Poly->AttachPoints && !g->Poly->AttachPoints->empty())
      return g->Poly->AttachPoints.get();
  return nullptr;
}

TSDF3000Templates::TSDF3000Templates(const TSDF3000Templates& From) : TBaseObject(From) {
  for (const auto& t : From.FList) FList.push_back(std::make_unique<TSDF3000Template>(*t));
}

// The 3-letter label alone is enough when no template has both: the first pass wants class and
// label, the second takes the label in whatever class comes first.
TSDF3000Template* TSDF3000Templates::Find(std::u16string_view Class,
                                          std::u16string_view Label3L) const {
  for (const auto& t : FList)
    if (t->TempClass == Class && t->Label3L == Label3L) return t.get();
  for (const auto& t : FList)
    if (t->Label3L == Label3L) return t.get();
  return nullptr;
}

// Unlike Find, this accepts the 1-letter label as well, ignores the case of the class and does not
// fall back to another class. An empty class admits all classes; the result keeps list order.
std::vector<const TSDF3000Template*> TSDF3000Templates::Named(std::u16string_view Class,
                                                              std::u16string_view Name) const {
  std::vector<const TSDF3000Template*> r;
  for (const auto& t : FList)
    if (t->NamedBy(Name) &&
        (Class.empty() || AsciiUpperCase(t->TempClass) == AsciiUpperCase(Class)))
      r.push_back(t.get());
  return r;
}

// Meant to be called until it returns false. A template whose inner table is not V3000 raises
// instead, and is not added.
bool TSDF3000Templates::ReadTemplate(TCTab& Table, int32_t& Index) {
  std::u16string raw, w, labels;
  int32_t id = 0;
  // Taken before reading moves Index, so it is the 1-based number of the TEMPLATE line.
  const int32_t line = Index + 1;
  if (!NextV30RawLine(Table, Index, raw)) return false;
  TV30Words words(raw);
  if (!words.Next(w) || AsciiUpperCase(w) != u"TEMPLATE" || !words.Next(w) ||
      !TryParseInt(w, id) || !words.Next(labels)) {
    // The END line of the block, or a malformed line that ends the block's reading.
    return false;
  }
  auto t = std::make_unique<TSDF3000Template>(id, ListValueToWords(labels));
  // What is left after the keyword, number and labels; it must be taken after those words have
  // been read.
  t->Remainder = words.Remainder();
  t->Line = line;
  t->MolFile = TMolFile::CreateInside(Table, Index);
  if (!t->MolFile->ExtendedMolfile() || !t->MolFile->CTab->CTab3000) t->RaiseFail();
  Add(std::move(t));
  return true;
}

void TSDF3000Templates::WriteTemplates(TTextFile& T) const {
  if (FList.empty()) return;
  std::vector<const TSDF3000Template*> order;
  for (const auto& t : FList) order.push_back(t.get());
  // Pointers are sorted, so the list itself keeps its order; templates equal in class and label
  // stay in list order.
  std::stable_sort(order.begin(), order.end(),
                   [](const TSDF3000Template* A, const TSDF3000Template* B) {
                     return std::tie(A->TempClass, A->Label3L) < std::tie(B->TempClass, B->Label3L);
                   });
  WriteV30Line(T, u"BEGIN TEMPLATE");
  for (const TSDF3000Template* t : order) {
    // Both slashes are written even without a 1-letter label: "AA/Cys/" splits back into the same
    // three parts.
    std::u16string line = u"TEMPLATE " + IntStr(t->ID) + u' ' + t->TempClass + u'/' + t->Label3L +
                          u'/' + t->Label1L;
    if (!t->Remainder.empty()) line += u' ' + t->Remainder;
    WriteV30Line(T, line);
    if (t->MolFile && t->MolFile->CTab && t->MolFile->CTab->CTab3000)
      t->MolFile->CTab->CTab3000->Write(T, true);
  }
  WriteV30Line(T, u"END TEMPLATE");
}

// ---- Template atoms ----

bool IsTemplateAtomLine(const TAtomLine3000& Line, const TSDF3000Templates* Templates) {
  // Attachment points, a class or a sequence number settle it whatever the symbol is; the symbol
  // counts only after these, and only with a template list.
  if (Line.AttachOrders && !Line.AttachOrders->empty()) return true;
  TV30Words words(Line.Remainder);
  std::u16string cls;
  int32_t seq = 0;
  if (words.TakeValueText(u"CLASS", cls) || words.TakeInt(u"SEQID", seq)) return true;
  // Without them an element's symbol is the element: our writer draws atoms beside templates
  // whose 1-letter label ("AA/Cys/C") spells one.
  const std::u16string symbol = TrimStr(Line.Symbol);
  // With a template "AA/Cys/C", a bare "Cys" stands for it but a bare "C" is carbon. Symbols over
  // two letters skip the element test.
  return Templates && !Templates->Named({}, symbol).empty() &&
         !(symbol.size() <= 2 && ElementOfSymbol(PadAtomName(AsciiUpperCase(symbol)), false));
}

std::u16string TemplateAtomHead(const TAtomLine3000& Line, int32_t N) {
  const std::u16string cls = TemplateAtomClass(Line);
  return u"V3000 atom line " + IntStr(N) + u" (\"" + TrimStr(Line.Symbol) + u"\"" +
         (cls.empty() ? u"" : u", class " + cls) + u"): ";
}

std::u16string TemplateAtomClass(const TAtomLine3000& Line) {
  std::u16string cls;
  TV30Words(Line.Remainder).TakeValueText(u"CLASS", cls);
  return TrimStr(cls);
}

// One template prepared for comparison. An empty Mol in a stored record means that the template
// could not be used.
struct TTemplateChooser::TCompiled {
  const TSDF3000Template* Template = nullptr;
  std::unique_ptr<TSDFMolecule> Mol;
  // By point name (upper case): the attachment atom and the leaving atom (0: none), as the
  // template's table numbers them; a name given twice keeps its first place.
  std::map<std::u16string, std::pair<int32_t, int32_t>> Points;
};

TTemplateChooser::TTemplateChooser(const TSDF3000Templates& Templates) : FTemplates(&Templates) {}

TTemplateChooser::~TTemplateChooser() = default;

// Prepares a template once and keeps the outcome, failures included, under the template's address,
// so the templates must stay where they are. Why must come in empty, since its being filled counts
// as failure. Null is returned with Why set.
TTemplateChooser::TCompiled* TTemplateChooser::Compiled(const TSDF3000Template& T,
                                                        std::u16string& Why) {
  auto& slot = FCompiled[&T];
  if (!slot) {
    slot = std::make_unique<TCompiled>();
    slot->Template = &T;
    if (const TSDF3000AttachOrders* points = T.Points())
      for (const TSDF3000AttachOrder& o : *points)
        slot->Points.emplace(AsciiUpperCase(o.Order), std::pair{o.Atom1, o.Atom2});
    try {
      if (T.MolFile) slot->Mol = TSDFMolecule::MakeFromMolFile(T.MolFile.get(), true);
    } catch (const EFail& e) {
      Why = T.Described() + u" does not read: " + e.Message();
    }
    if (!slot->Mol && Why.empty()) Why = T.Described() + u" holds no table";
    // A template is drawn in atoms: one of its atoms standing for a template would be read as
    // a label of no element.
    const TCTab3000* table =
        T.MolFile && T.MolFile->CTab ? T.MolFile->CTab->CTab3000.get() : nullptr;
    if (Why.empty() && table && table->AtomLines)
      for (int32_t i = 1; i <= table->AtomLines->Count() && Why.empty(); ++i)
        if (const TAtomLine3000* l = table->AtomLines->Line(i);
            l && IsTemplateAtomLine(*l, FTemplates))
          Why = T.Described() + u": its atom line " + IntStr(i) + u" (\"" + TrimStr(l->Symbol) +
                u"\") stands for a template, where a template is drawn in atoms";
    // Also drops a molecule that did read but has a template atom, so that later calls find the
    // failure in the record.
    if (!Why.empty()) slot->Mol.reset();
  }
  // Reached on a repeated call for a failed template, whose full reason was given the first time
  // and is not stored.
  if (!slot->Mol && Why.empty()) Why = T.Described() + u" does not read";
  return slot->Mol ? slot.get() : nullptr;
}

// Maps the file numbers of B's atoms to those of A's; empty means the two are not the same
// chemistry. The result is kept for the ordered pair, so swapping A and B is a separate search.
const std::map<int32_t, int32_t>& TTemplateChooser::MatchOf(TCompiled& A, TCompiled& B) {
  auto [it, made] = FMatches.try_emplace({&A, &B});
  // A pair seen before returns its stored map, and different atom counts leave an empty one stored
  // without a search.
  if (!made || A.Mol->AtomsCount() != B.Mol->AtomsCount()) return it->second;
  // One chemistry: explicit atoms (leaving hydrogens too), charges and every configuration.
  std::unique_ptr<TMolSearchOptions> options = CreateTemplateSearchOptions();
  options->SetUseSepHWhenSearch(true);
  options->SetUseEZStereo(true);
  TOffFileBudget budget;
  const std::optional<TDynInt32Array> map =
      MatchTemplate(*A.Mol, *B.Mol, options.get(), nullptr, budget);
  if (!map) return it->second;
  // The match counts atoms from 1 and AtomPtr from 0. Both sides are turned into file numbers
  // because the points are given in those.
  for (int32_t b = 1; b <= B.Mol->AtomsCount() && size_t(b) < map->size(); ++b) {
    const int32_t a = (*map)[size_t(b)];
    if (a >= 1 && a <= A.Mol->AtomsCount())
      it->second.emplace(FileNumberOf(*B.Mol->AtomPtr(b - 1)),
                         FileNumberOf(*A.Mol->AtomPtr(a - 1)));
  }
  // A match that leaves an atom out is none.
  if (int32_t(it->second.size()) != B.Mol->AtomsCount()) it->second.clear();
  return it->second;
}

// True when both templates put the named points on matching atoms, attachment and leaving atom
// alike. If B has AL at 5 leaving 4 and A has it at 2 leaving 1, the match must take 5 to 2 and 4
// to 1.
bool TTemplateChooser::SameReading(TCompiled& A, TCompiled& B,
                                   const std::vector<std::u16string>& Names) {
  if (&A == &B) return true;
  const std::map<int32_t, int32_t>& m = MatchOf(A, B);
  if (m.empty()) return false;
  // 0 means no leaving atom and must meet 0 on the other side; -1 stands for an atom without a
  // partner.
  auto onA = [&m](int32_t N) {
    const auto it = m.find(N);
    return N == 0 ? 0 : it == m.end() ? -1 : it->second;
  };
  for (const std::u16string& n : Names) {
    const auto pa = A.Points.find(n), pb = B.Points.find(n);
    if (pa == A.Points.end() || pb == B.Points.end()) return false;
    if (onA(pb->second.first) != pa->second.first || onA(pb->second.second) != pa->second.second)
      return false;
  }
  return true;
}

// Works in two stages: first a single template that has every point the atom names, then, if none
// has, a united one made from all templates of the label. Null comes with Refusal filled. The
// result belongs to the template list or to this chooser, not to the caller.
const TSDF3000Template* TTemplateChooser::Choose(const TAtomLine3000& Line, int32_t N,
                                                 std::u16string& Refusal) {
  const std::u16string name = TrimStr(Line.Symbol), cls = TemplateAtomClass(Line);
  const std::u16string head = TemplateAtomHead(Line, N);
  // The points named, compared in upper case and shown as the file writes them.
  std::vector<std::u16string> used, shown;
  // Repeated names count once, case aside; the size comparison that finds exact fits depends on
  // it.
  if (Line.AttachOrders)
    for (const TSDF3000AttachOrder& o : *Line.AttachOrders)
      if (std::u16string up = AsciiUpperCase(o.Order);
          std::find(used.begin(), used.end(), up) == used.end()) {
        used.push_back(up);
        shown.push_back(o.Order);
      }
  // Turns upper-case names back into the file's spelling; used and shown run in parallel.
  auto listed = [&](const std::vector<std::u16string>& Names) {
    std::u16string s;
    for (const std::u16string& n : Names) {
      const size_t k = size_t(std::find(used.begin(), used.end(), n) - used.begin());
      s += (s.empty() ? u"" : u", ") + (k < shown.size() ? shown[k] : n);
    }
    return s;
  };
  const std::vector<const TSDF3000Template*> named = FTemplates->Named(cls, name);
  if (named.empty()) {
    Refusal = head + u"no template " +
              (cls.empty() ? u"labelled " + name : u"of class " + cls + u" and label " + name) +
              u" in the record";
    return nullptr;
  }
  std::vector<TCompiled*> fits, exact;
  for (const TSDF3000Template* t : named) {
    std::u16string why;
    // One unusable template of the label refuses the atom, even if another would fit.
    TCompiled* c = Compiled(*t, why);
    if (!c) {
      Refusal = head + why;
      return nullptr;
    }
    // An atom that names no points fits every template here.
    if (!std::all_of(used.begin(), used.end(),
                     [c](const std::u16string& n) { return c->Points.count(n) > 0; }))
      continue;
    fits.push_back(c);
    // Both sides hold distinct names and all used ones were found, so equal sizes mean equal sets.
    // For an atom naming just Al, a template with Al alone is exact and one with Al and Br merely
    // fits.
    if (c->Points.size() == used.size()) exact.push_back(c);
  }
  const std::vector<TCompiled*>& pick = exact.empty() ? fits : exact;
  // Several candidates are no conflict while they read the same; then the first in list order is
  // taken.
  for (TCompiled* c : pick)
    if (!SameReading(*pick.front(), *c, used)) {
      Refusal = head + u"its points (" + listed(used) + u") fit " +
                pick.front()->Template->Described() + u" and " + c->Template->Described() +
                u", which " +
                (MatchOf(*pick.front(), *c).empty()
                     ? u"differ in their atoms, bonds, charges or configuration"
                     : u"bond or leave other atoms at those points");
      return nullptr;
    }
  if (!pick.empty()) return pick.front()->Template;

  // No one template has every point named: those of the name give theirs together where
  // they are one chemistry and no name stands at two places.
  std::u16string why;
  // Cannot be null: the loop above returned if any template of the label failed to prepare.
  TCompiled* first = Compiled(*named.front(), why);
  // Collected in the first template's atom numbers; points of the others are translated before
  // they are added.
  std::map<std::u16string, std::pair<int32_t, int32_t>> points = first->Points;
  for (const TSDF3000Template* t : named) {
    TCompiled* c = Compiled(*t, why);
    const std::map<int32_t, int32_t>& m = MatchOf(*first, *c);
    if (c != first && m.empty()) {
      Refusal = head + u"no one template of the name has its points (" + listed(used) + u"), and " +
                first->Template->Described() + u" and " + t->Described() +
                u" differ in their atoms, bonds, charges or configuration";
      return nullptr;
    }
    for (const auto& [n, at] : c->Points) {
      auto onFirst = [&](int32_t A) {
        if (c == first || A == 0) return A;
        const auto it = m.find(A);
        return it == m.end() ? -1 : it->second;
      };
      const std::pair<int32_t, int32_t> mapped{onFirst(at.first), onFirst(at.second)};
      // A name already present is left as it is and must lie at the same pair of atoms, leaving
      // atom included.
      if (auto [it, added] = points.emplace(n, mapped); !added && it->second != mapped) {
        Refusal = head + u"no one template of the name has its points (" + listed(used) +
                  u"), and " + first->Template->Described() + u" and " + t->Described() +
                  u" put point " + n + u" at two places";
        return nullptr;
      }
    }
  }
  std::vector<std::u16string> missing;
  for (const std::u16string& n : used)
    if (!points.count(n)) missing.push_back(n);
  if (!missing.empty()) {
    Refusal = head + u"its ATTCHORD names point " + listed(missing) + u", which " +
              (named.size() == 1 ? named.front()->Described() + u" does not have"
                                 : u"no template of the name has");
    return nullptr;
  }
  // The first template with every point of the name, made once.
  for (const auto& u : FUnited)
    if (u->ID == first->Template->ID && u->Line == first->Template->Line) return u.get();
  // A full copy, so the added points do not reach the template that is read from and written to
  // the file.
  auto united = std::make_unique<TSDF3000Template>(*first->Template);
  TCTab3000* table =
      united->MolFile && united->MolFile->CTab ? united->MolFile->CTab->CTab3000.get() : nullptr;
  TSDF3000AttachOrders* own = united->Points();
  if (!table || !own) {
    Refusal = head + first->Template->Described() + u" has no group to give its points";
    return nullptr;
  }
  // Names the first template lacks are added in upper case, whether or not this atom uses them.
  for (const auto& [n, at] : points)
    if (!first->Points.count(n)) own->push_back({at.first, at.second, n});
  FUnited.push_back(std::move(united));
  // The list owns the template through a pointer of its own, so the address returned holds when
  // more are added.
  return FUnited.back().get();
}
