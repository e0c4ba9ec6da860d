/*
 * Turns a connection-table record into a molecule and holds on to what the atoms and bonds cannot
 * express, such as data groups, link nodes and collections. The factory functions fill SDFRec and
 * call ConvertFromCTab, which converts a V2000 table here in numbered steps and hands a V3000
 * table to a hook. Refusals travel as text: a check returns the reason, RefuseRead stores it in
 * ReadError, and Read puts it into the exception. File line numbers and atom numbers are equal
 * until groups are contracted or centres deleted, so later steps translate through the cached
 * FileAtoms maps. The accessors at the end work on the kept record, and the setters create it when
 * it is missing.
 */
#include "chemfiles/sdfmol.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "chemfiles/atomalias.h"
#include "chemfiles/coll3000.h"
#include "chemfiles/ctab3000.h"
#include "chemfiles/ctfline.h"
#include "chemfiles/filevalence.h"
#include "chemfiles/lines3000.h"
#include "containers/rbmaps.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/atomlist.h"
#include "molecule/atomparams.h"
#include "molecule/atomsubmol.h"
#include "molecule/coordmol.h"
#include "molecule/elements.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molhooks.h"
#include "molecule/valencemodel.h"

namespace {

// An extent at or below this counts as zero, so that ComputeCoordScaleOf does not divide by a
// vanishing width or height.
constexpr double kMinExtent = 0.00001;
// The larger side of the table's bounding box is stretched to this many drawing units.
constexpr double kDrawingSpan = 1000;
constexpr int32_t kMaxGivenHCount = 255;
// The atom line's charge code for a doublet radical. It has to be tested before the charge formula
// 4 - code, which would turn it into charge 0.
constexpr int32_t kAtomLineDoublet = 4;

// The name of an atom with no element of its own, a wildcard for instance. It is two characters
// wide like the other names, so plain string comparison works.
const std::u16string kBlankName = u"  ";

// Rounds to the nearest integer, a tie to the even one.
int32_t RoundHalfEven(double X) {
  // Works for negative values too, because floor goes downwards and only the parity of the floor
  // is tested: 2.5 gives 2, 3.5 gives 4, -2.5 has floor -3, which is odd, and gives -2.
  double f = std::floor(X);
  double d = X - f;
  if (d > 0.5 || (d == 0.5 && std::fmod(f, 2) != 0)) f += 1;
  return static_cast<int32_t>(f);
}



// The atom line's name: the trimmed symbol's first two characters, upper case, padded.
void NameFromSymbol(TAtom& A, std::u16string_view Symbol) {
  // "Cl" becomes the name "CL" with no label. "R1" is no element, so it becomes "R " with the
  // label "R1". A symbol longer than two characters is a label even if its first two spell an
  // element: "Pol" does not become polonium.
  const std::u16string_view sym = TrimView(Symbol);
  A.Name = PadAtomName(sym.substr(0, std::min<size_t>(2, sym.size())));
  if (TrimView(A.Name) == u"*") A.Name = kBlankName;
  if (A.Name != kBlankName && (sym.size() > 2 || !ElementOfSymbol(A.Name, false))) {
    A.Name = u"R ";
    A.LongName = sym;
  }
}

} // namespace

// True only for an alias that states a charge or a mass and agrees with the atom in element,
// charge and mass alike. One difference is enough to make the alias a label for ApplyAtomAlias,
// unless its text equals the symbol.
bool AliasNamesAtom(const TAtom& A, std::u16string_view Text) {
  const std::optional<TAtomAlias> alias = ParseAtomAlias(Text);
  const TElement* e = ElementOfSymbol(A.Name, false);
  // An alias without charge or mass ("OH", "NH2") stays the label it always was: its group
  // is compared with the element where the search asks.
  if (!alias || !e || (alias->Charge == 0 && alias->Mass == 0) || alias->Element->Numb != e->Numb ||
      alias->Charge != A.Charge)
    return false;
  // Deuterium and tritium carry their mass in the name and not in Isotope, so it is read back from
  // the name here. An atom without isotope gives 0, which matches an alias that states no mass.
  const int32_t mass = A.Name == u"D " ? 2 : A.Name == u"T " ? 3 : A.Isotope;
  return alias->Mass == mass;
}

// Mass 2 and 3 of hydrogen are expressed by renaming the atom. With false the atom is unchanged,
// and the callers put the mass into Isotope instead.
bool SetHydrogenIsotope(TAtom& A, int32_t MassNumber) {
  if (A.Name != u"H ") return false;
  if (MassNumber == 2) A.Name = u"D ";
  else if (MassNumber == 3) A.Name = u"T ";
  else return false;
  return true;
}

// Returns 0 for whatever is not a plain numbered R-group: "R12" gives 12, while "R0", "R01" and
// "R1000" give 0. The length limit of four characters also keeps the sum far from overflow. A
// label that has a sub-molecule behind it is a group and not an R-group.
int32_t RGroupNumberOf(const TAtom& A) {
  constexpr int32_t kMaxRGroup = 999;
  int32_t n = 0;
  if (A.Name != u"R " || A.LongName.size() < 2 || A.LongName.size() > 4 || A.LongName[0] != u'R' ||
      AtomHasSubMol(&A))
    return 0;
  for (size_t i = 1; i < A.LongName.size(); ++i) {
    const char16_t c = A.LongName[i];
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + (c - u'0');
  }
  return n >= 1 && n <= kMaxRGroup && A.LongName[1] != u'0' ? n : 0;
}

// Writes the label first and lets RGroupNumberOf judge it, so both functions share one rule. If
// the number is out of range or the atom's name is not "R ", the old label is put back and the
// atom stays as it was.
bool SetRGroupNumber(TAtom& A, int32_t Number) {
  std::u16string before = std::move(A.LongName);
  A.LongName = u"R" + IntStr(Number);
  if (RGroupNumberOf(A)) return true;
  A.LongName = std::move(before);
  return false;
}

// Zero or a negative number means unmapped and stores nothing; AtomMapNumber answers such values
// with 0 as well.
void SetAtomMapNumber(TMolecule& Mol, int32_t AtomNum, int32_t Map) {
  if (Map > 0) Mol.SetAtomExtAttrValue(AtomNum, AtomMapAttr, IntStr(Map));
}

// The cases are tried in a fixed order: wildcard, numbered R-group, alias that merely restates the
// atom, and last a real label. Only the first and last change the atom's name. The last two depend
// on the atom's isotope, charge and R-group number, so those must be set before this is called.
void ApplyAtomAlias(TMolecule& Mol, int32_t N, const std::u16string& Text) {
  // N counts from 1 and AtomPtr from 0. A number outside the molecule is ignored.
  TAtom* a = N >= 1 && N <= Mol.AtomsCount() ? Mol.AtomPtr(N - 1) : nullptr;
  if (!a || Text.empty()) return;
  if (IsWildcardLabel(Text)) {
    // On an element's line the element stays known, to be written back with the wildcard.
    if (a->LongName.empty() && ElementOfSymbol(a->Name, false))
      Mol.SetAtomExtAttrValue(N, AliasElementAttr, CapitalizeFirst(TrimStr(a->Name)));
    // Must follow the attribute above, which is read from the name that is overwritten here.
    a->LongName = Text;
    a->Name = kBlankName;
    return;
  }
  // The R-group's number stays; its drawn text goes beside it.
  if (const int32_t rgroup = RGroupNumberOf(*a)) {
    // An alias that only repeats the label, "R1" on R1, adds nothing and is not stored.
    if (Text != a->LongName) Mol.SetAtomExtAttrValue(N, AtomAliasAttr, Text);
    return;
  }
  // An atom that already has a label stands for no element, whatever its name spells, so no
  // element is remembered for it.
  const TElement* element = a->LongName.empty() ? ElementOfSymbol(a->Name, false) : nullptr;
  const std::u16string symbol = TrimStr(a->Name);
  // An alias that names the atom as it is ("D" on deuterium, "O-" on O-, "13CH3" on carbon
  // 13) is no label; the hydrogens it writes are the search's to compare.
  if (element && (AsciiUpperCase(Text) == symbol || AliasNamesAtom(*a, Text))) {
    Mol.SetAtomExtAttrValue(N, AtomAliasAttr, Text);
    return;
  }
  // The element survives only in this attribute, since the name becomes "R " below. It is stored
  // in mixed case, "CL" as "Cl", and AliasElement reads it back.
  if (element) Mol.SetAtomExtAttrValue(N, AliasElementAttr, CapitalizeFirst(symbol));
  a->LongName = Text;
  a->Name = u"R ";
}

// The counterpart of ApplyAtomAlias. The attribute is believed only while the atom is still a
// label or a wildcard; once it has been given another name or lost its label, the answer is empty
// even if the attribute is still there.
std::u16string AliasElement(const TMolecule& Mol, int32_t N) {
  const TAtom* a = N >= 1 && N <= Mol.AtomsCount() ? Mol.AtomPtr(N - 1) : nullptr;
  if (!a || a->LongName.empty() || (TrimStr(a->Name) != u"R" && !IsWildcardAtom(a))) return {};
  return Mol.GetAtomExtAttrValue(N, AliasElementAttr);
}

// Text that is no number, zero and negative values are all answered with 0, so callers need only
// one test for an unmapped atom.
int32_t AtomMapNumber(const TMolecule& Mol, int32_t AtomNum) {
  int32_t n = 0;
  return TryParseInt(Mol.GetAtomExtAttrValue(AtomNum, AtomMapAttr), n) && n > 0 ? n : 0;
}

// Stereo is decided first, then topology, then the bare type, and the first that applies wins. A
// single bond (type 1) with stereo 1 gives 25 whatever its topology; without stereo and with
// topology 2 it gives -7, where a double bond gives -2.
int32_t FileBondCode(int32_t BondType, int32_t Stereo, int32_t Topology) {
  // Types 9 and 10 mean in V2000 what they mean in V3000.
  const int32_t base = BondType == 2    ? bcDouble
                       : BondType == 3  ? bcTriple
                       : BondType == 9  ? CoordinationBondCode
                       : BondType == 10 ? HydrogenBondCode
                                        : bcSingle;
  // A stereo mark that does not suit the base bond, such as a wedge on a double bond, is dropped
  // and the base code returned. Values not listed fall through to the topology.
  switch (Stereo) {
    case 1: return base == bcSingle ? 25 : base;
    case 4: return base == bcSingle ? MakeBondCode(EitherStereoDigit, bcSingle) : base;
    // An aromatic bond stays aromatic: "either" is the E or Z of the double bond it may become.
    case 3:
      return base == bcDouble    ? MakeBondCode(EitherStereoDigit, bcDouble)
             : BondType == 4 ? MakeBondCode(EitherStereoDigit, bcAromatic)
                                 : base;
    case 6: return base == bcSingle ? 15 : base;
    default: break;
  }
  if (Topology == 1) return -3;
  // A single bond in a chain is the query's chain single bond.
  if (Topology == 2) return BondType == 1 ? -7 : -2;
  // Types 1 to 3, 9 and 10 are already settled in base and reach the default; the cases here are
  // the aromatic, query and special types.
  switch (BondType) {
    case 4: return bcAromatic;
    case 5: return -5;
    case 6:
    case 7: return -4;
    case 8: return -1;
    case 98: return 9;
    case 0:
    case 99: return 99;
    default: return base;
  }
}

// Kinds whose code does not depend on the bond they stand on. The result 0 means that the kind has
// no such code, and ApplyBondKind then looks at the bond itself.
int32_t FixedBondKindCode(int32_t Kind) {
  static const std::pair<int32_t, int32_t> kKinds[] = {
      {11, 184}, {12, 56}, {14, 197}, {16, 85}, {BondKindDoubleNotAromatic, -6}};
  for (const auto& [kind, code] : kKinds)
    if (Kind == kind) return code;
  // A coordination kind: the special bond in a chain, as its donor holds a dative one.
  for (const TCoordinationKind k :
       {TCoordinationKind::DativeAtDonor, TCoordinationKind::Coordination,
        TCoordinationKind::HydrogenBond, TCoordinationKind::SymmetricA, TCoordinationKind::SymmetricB})
    if (Kind == CoordinationBondKind(k)) return MakeBondCode(StereoDigitOf(k), bcSpecial);
  return 0;
}

// A fixed kind replaces the code completely. Kind 23 keeps the order and builds on the stereo
// kind: for order code 1, stereo kinds 1 and 3 give 61, and 2 and 4 give 51. In the remaining
// cases the code comes back unchanged.
int32_t ApplyBondKind(int32_t Code, int32_t Kind) {
  if (const int32_t fixed = FixedBondKindCode(Kind)) return fixed;
  if (Kind == 23) {
    int32_t s = BondStereoKind(Code), o = BondOrderCode(Code);
    if (s == 1 || s == 3) return o + 60;
    if (s == 2 || s == 4) return o + 50;
  }
  return Code;
}

// ---- Construction ----

TSDFMolecule::~TSDFMolecule() = default;

// Returns a molecule only if both the record and the conversion succeed; otherwise it throws. The
// reason is taken from the first source that has one: the reader's exception, the V3000 table's
// error, then ReadError. With none of them the general failure is raised.
std::unique_ptr<TSDFMolecule> TSDFMolecule::Read(TTextFile& T, bool Expand) {
  auto m = std::make_unique<TSDFMolecule>();
  std::u16string why;
  try {
    m->SDFRec = TSDFRecord::Read(T, false);
  } catch (const ECTabFail& e) {
    why = e.Message();
  } catch (const EFail&) {
  }
  if (m->SDFRec && m->ConvertFromCTab(Expand, false)) return m;
  if (why.empty() && m->CTab() && !m->CTab()->CTab3000Error.empty())
    why = RecordNamed(m->GetMolName()) + m->CTab()->CTab3000Error;
  else if (why.empty() && !m->ReadError.empty())
    why = RecordNamed(m->GetMolName()) + m->ReadError;
  if (why.empty()) m->RaiseFail();
  // The general message for the molecule comes first and the specific reason is appended to it.
  throw EFail(EFail(m.get()).Message() + u": " + why);
}

namespace {

// The point of a data field's display ("M  SDD" text: X and Y in 10 columns each, then the
// flags: "A" in column 26 places it absolutely); false for a display placed otherwise.
constexpr size_t kDisplayAbsoluteFlag = 25;
constexpr int32_t kDisplayCoordWidth = 10;

// The length test has to come first: it keeps both the flag's index and the second substr, which
// starts at position 10, inside the text.
bool AbsoluteDisplayPoint(const std::u16string& Display, double& X, double& Y) {
  return Display.size() > kDisplayAbsoluteFlag && Display[kDisplayAbsoluteFlag] == u'A' &&
         TryParseDouble(TrimStr(Display.substr(0, kDisplayCoordWidth)), X, true) &&
         TryParseDouble(TrimStr(Display.substr(kDisplayCoordWidth, kDisplayCoordWidth)), Y, true);
}

// Overwrites the 20 columns of the two coordinates and leaves the flags behind them alone. The
// callers use it only on a display that AbsoluteDisplayPoint has accepted.
void SetDisplayPoint(std::u16string& Display, double X, double Y) {
  std::u16string point;
  AppendFloatField(point, kDisplayCoordWidth, 4, X);
  AppendFloatField(point, kDisplayCoordWidth, 4, Y);
  Display.replace(0, 2 * kDisplayCoordWidth, point);
}

// The parent of each group that names one, by group number: the table's "M  SPL" lines, or
// the PARENT of each V3000 group.
std::map<int32_t, int32_t> ParentsNamedInTable(const TCTab* Table) {
  // The key is the child's number and the value its parent's. If a child is named more than once,
  // the last entry wins.
  std::map<int32_t, int32_t> r;
  if (Table && Table->Properties())
    for (const TMolProperty* p : *Table->Properties()) {
      if (p->Name != sgkey::SPL) continue;
      int32_t cnt = 0, child = 0, parent = 0;
      while (p->GetNextValue(cnt, child, parent)) r[child] = parent;
    }
  if (Table && Table->CTab3000 && Table->CTab3000->SGroups)
    for (const TSGroup3000* g : *Table->CTab3000->SGroups) {
      int32_t parent = 0;
      if (TV30Words(g->Remainder).TakeInt(u"PARENT", parent)) r[g->Poly->Num] = parent;
    }
  return r;
}

} // namespace

TDynInt32Array AtomsOfLines(const TMolecule& Mol, bool WithAbbreviations) {
  TDynInt32Array r;
  auto note = [&r](int32_t Line, int32_t Atom) {
    // Atoms that carry no file number did not come from a line and are left out.
    if (Line < 1) return;
    if (size_t(Line) >= r.size()) r.resize(size_t(Line) + 1, 0);
    // The first atom to claim a line keeps it. Since drawn atoms are noted before the contents of
    // abbreviations, a drawn atom takes precedence.
    if (!r[size_t(Line)]) r[size_t(Line)] = Atom;
  };
  // Lines are numbered up to the table's count: the atoms bound the work.
  const int32_t n = Mol.AtomsCount();
  r.reserve(static_cast<size_t>(n) + 1);
  for (int32_t i = 1; i <= n; ++i) note(FileNumberOf(*Mol.AtomPtr(i - 1)), i);
  // The sub-molecule of an abbreviation keeps the marks of the atoms it took.
  if (WithAbbreviations)
    for (int32_t i = 1; i <= n; ++i)
      if (const TAtomSubMolecule* sub = AtomSubMol(Mol.AtomPtr(i - 1)))
        for (int32_t k = 1; k <= sub->AtomsCount(); ++k) note(FileNumberOf(*sub->AtomPtr(k - 1)), i);
  return r;
}

TDynInt32Array AtomsOfLineList(const TDynInt32Array& List, const TDynInt32Array& Lines) {
  TDynInt32Array r;
  r.reserve(List.size());
  // The work is the list's, whatever the table's size.
  std::unordered_set<int32_t> taken;
  taken.reserve(List.size());
  for (int32_t line : List)
    if (const int32_t a = AtomOfLine(Lines, line); a != 0 && taken.insert(a).second) r.push_back(a);
  return r;
}

// Translates the groups worth keeping from file lines to atom numbers. It has to run after
// contraction, because it needs the atoms where that step left them, and it works on copies, so
// the groups passed in stay as they are. Calling it again first drops what the previous call kept.
void TSDFMolecule::KeepDataGroups(const TSDFSGroups& Groups) {
  DataGroups.reset();
  UncountedMultiples.clear();
  // A superatom left as drawn (one atom, or atoms other groups cut through) keeps its group
  // and label beside its atoms; so does the kind of a multiple group counted "n".
  auto uncounted = [](const TSDFSGroup* g) {
    // Only the success of the parse matters here: a subscript such as "n" makes the group
    // uncounted, a number makes it an ordinary multiple group.
    int32_t count = 0;
    return g->SGType == u"MUL" && !TryParseInt(g->SGSubscript, count);
  };
  auto kept = [&uncounted](const TSDFSGroup* g) {
    return g->IsData() || uncounted(g) || g->KeptDrawn ||
           (g->IsAbbreviation() && !g->SGAtomList.empty() && !g->SGSubscript.empty());
  };
  AtomValues.clear();
  const TPropertiesBlock* props = CTab() ? CTab()->Properties() : nullptr;
  const bool values = props && props->FindProperty(VPropKey);
  if (!values && std::none_of(Groups.begin(), Groups.end(), kept)) return;
  // An atom that went into an abbreviation stands at the abbreviation's atom: a group on it
  // is no group on nothing.
  TDynInt32Array atomOfLine = FileAtoms(true);
  // The atoms of folded copies stand at their unit's atoms.
  for (const TFoldedCopies& f : FoldedCopies)
    for (auto [copy, unit] : f.Lines)
      if (copy >= 1 && unit >= 1 && size_t(unit) < atomOfLine.size() && atomOfLine[size_t(unit)]) {
        if (size_t(copy) >= atomOfLine.size()) atomOfLine.resize(size_t(copy) + 1, 0);
        // Only a line left without an atom takes the unit's atom; one that still has its own keeps
        // it.
        if (!atomOfLine[size_t(copy)]) atomOfLine[size_t(copy)] = atomOfLine[size_t(unit)];
      }
  if (values)
    for (const TMolProperty* p : *props) {
      int32_t line = 0;
      // The atom's line number stands in columns 4 to 6 of the property line.
      if (p->Name != VPropKey || !ParseIntColumns(p->FirstLine(), 4, 3, line)) continue;
      const int32_t a = AtomOfLine(atomOfLine, line);
      // On its own atom only, not on one an abbreviation stands for.
      if (a != 0 && FileNumberOf(*AtomPtr(a - 1)) == line)
        AtomValues.push_back({a, props->GetAtomVProp(line)});
    }
  // Each atom once in a group (copies fold onto one unit atom).
  auto toMolecule = [&atomOfLine](const TDynInt32Array& Lines) { return AtomsOfLineList(Lines, atomOfLine); };
  const std::map<int32_t, int32_t> parentOf = ParentsNamedInTable(CTab());
  for (const TSDFSGroup* g : Groups) {
    if (!kept(g)) continue;
    if (uncounted(g)) {
      UncountedMultiples.push_back(toMolecule(g->SGAtomList));
      // Sorted, as KeptParentAtoms is below, so that the same set of atoms gives the same vector
      // whatever order the file lists them in.
      std::sort(UncountedMultiples.back().begin(), UncountedMultiples.back().end());
      continue;
    }
    // A superatom left drawn: only where each of its atoms is still the atom of its line, a
    // plain atom (not one an abbreviation or a label stands for).
    if (g->IsAbbreviation() && !std::all_of(g->SGAtomList.begin(), g->SGAtomList.end(), [&](int32_t Line) {
          const int32_t a = AtomOfLine(atomOfLine, Line);
          const TAtom* atom = a ? AtomPtr(a - 1) : nullptr;
          return atom && FileNumberOf(*atom) == Line && atom->LongName.empty() && !AtomHasSubMol(atom);
        }))
      continue;
    std::unique_ptr<TSDFSGroup> d = TSDFSGroup::CopyWhole(*g);
    // The copy outlives the conversion on its own terms and keeps no pointer to the V3000 group it
    // came from.
    d->Group3000 = nullptr;
    d->SGAtomList = toMolecule(g->SGAtomList);
    d->SPAtomList = toMolecule(g->SPAtomList);
    // The attachment points name the atoms as the group's list does: of the molecule, not of
    // the file's lines (a point whose inner atom names none goes).
    if (d->AttachPoints) {
      TSDF3000AttachOrders points;
      for (TSDF3000AttachOrder p : *d->AttachPoints) {
        p.Atom1 = AtomOfLine(atomOfLine, p.Atom1);
        // An outer atom that cannot be found becomes 0 and the point stays. Only a missing inner
        // atom removes the point.
        p.Atom2 = AtomOfLine(atomOfLine, p.Atom2);
        if (p.Atom1 != 0) points.push_back(std::move(p));
      }
      *d->AttachPoints = std::move(points);
    }
    // A parent number that matches no group in the collection is ignored, and the copy then
    // carries no parent.
    if (auto it = parentOf.find(g->Num); it != parentOf.end())
      if (const TSDFSGroup* p = Groups.Find(it->second)) {
        d->KeptParentType = p->SGType;
        // A multiple group's copies fold onto its unit.
        d->KeptParentAtoms = toMolecule(p->SGAtomList);
        std::sort(d->KeptParentAtoms.begin(), d->KeptParentAtoms.end());
      }
    // Bonds are numbered by the file's bond lines, which a rebuilt record numbers anew.
    d->SGBondList.clear();
    // A V2000 bracket without a connection line is head to tail; a V3000 one says its own.
    if (!d->IsData() && !d->IsAbbreviation() && d->SGConn.empty() && MolFile() && !MolFile()->ExtendedMolfile())
      d->SGConn = u"HT";
    // The display's place moves with the atoms when the record is rebuilt at another scale.
    double x, y;
    if (AbsoluteDisplayPoint(d->SGFieldDisplay, x, y)) {
      // The same transformation as in SetAtomCoords, without the rounding. With XMin 1 and XYScale
      // 100, an x of 3 becomes 200. A table that is not plain keeps real coordinates, so only the
      // sign of y changes, as it does for Yr.
      if (PlainCTab)
        SetDisplayPoint(d->SGFieldDisplay, (x - XMin) * XYScale, -(y - YMin) * XYScale);
      else
        SetDisplayPoint(d->SGFieldDisplay, x, -y);
    }
    // Created on the first group kept, so a null DataGroups means that there are none;
    // DataGroupsToWrite and DataValueBeyondV2000 rely on that test.
    if (!DataGroups) DataGroups = std::make_unique<TSDFSGroups>();
    DataGroups->InsertOrFree(d.release());
  }
}

// Returns fresh copies numbered consecutively from FirstNum and leaves the kept groups untouched,
// so a molecule can be written repeatedly. References to atoms outside 1 to AtomCount are cut,
// because a record must not name an atom line it does not have.
std::vector<std::unique_ptr<TSDFSGroup>>
TSDFMolecule::DataGroupsToWrite(int32_t FirstNum, int32_t AtomCount,
                                const TPointToFile& ToFile) const {
  std::vector<std::unique_ptr<TSDFSGroup>> r;
  if (!DataGroups) return r;
  for (const TSDFSGroup* g : *DataGroups) {
    std::unique_ptr<TSDFSGroup> d = TSDFSGroup::CopyWhole(*g);
    d->Num = FirstNum++;
    d->SGAtomList = g->AtomsWithin(AtomCount);
    d->SPAtomList.erase(std::remove_if(d->SPAtomList.begin(), d->SPAtomList.end(),
                                       [AtomCount](int32_t A) { return A < 1 || A > AtomCount; }),
                        d->SPAtomList.end());
    if (d->AttachPoints) {
      // Runs after the copy's atom list has been cut, so that a point whose inner atom fell away
      // goes with it.
      std::erase_if(*d->AttachPoints,
                    [&](const TSDF3000AttachOrder& P) { return !d->ContainsAtom(P.Atom1); });
      for (TSDF3000AttachOrder& p : *d->AttachPoints)
        if (p.Atom2 < 1 || p.Atom2 > AtomCount) p.Atom2 = 0;
    }
    // A data group or superatom has no connectivity (a V3000 line's default would be written
    // in V2000).
    if (d->IsData() || d->IsAbbreviation()) d->SGConn.clear();
    double x, y, fx, fy;
    if (AbsoluteDisplayPoint(d->SGFieldDisplay, x, y)) {
      // The display point is held in the molecule's coordinates, with y pointing down; the
      // caller's function turns it back into the scale of the file being written.
      ToFile(x, y, fx, fy);
      SetDisplayPoint(d->SGFieldDisplay, fx, fy);
    }
    r.push_back(std::move(d));
  }
  return r;
}

// Empty when the values fit, otherwise a description of the first one that does not. A value of
// exactly MaxV2000DataValue characters still fits.
std::u16string TSDFMolecule::DataValueBeyondV2000() const {
  if (!DataGroups) return {};
  for (const TSDFSGroup* g : *DataGroups)
    for (const std::u16string& v : g->SGData)
      if (v.size() > MaxV2000DataValue)
        return u"data group \"" + g->FieldName() + u"\": a value of " +
               IntStr(int32_t(v.size())) + u" characters, beyond the " +
               IntStr(int32_t(MaxV2000DataValue)) + u" a V2000 table holds";
  return {};
}

// Empty means that the link node is acceptable. The numbers are file lines, not atom numbers, so
// the check is against the count of atom lines. A repeat of 1 to 1 passes, 2 to 1 does not.
std::u16string LinkNodeRefusal(const TKeptLinkNode& L, int32_t AtomLines) {
  const std::u16string head = u"link node on atom " + IntStr(L.Atom) + u": ";
  auto line = [AtomLines](int32_t N) { return N >= 1 && N <= AtomLines; };
  if (!line(L.Atom)) return head + u"no such atom line";
  if (L.Min < 1 || L.Max < L.Min)
    return head + u"repeated " + IntStr(L.Min) + u" to " + IntStr(L.Max) +
           u" times, where the format counts from 1 up";
  if (L.Bonds.empty()) return head + u"no bond named";
  for (auto [in, out] : L.Bonds)
    if (!line(in) || !line(out))
      return head + u"a bond to atom " + IntStr(line(in) ? out : in) + u", which is no atom line";
  return {};
}

// Link nodes and collections go on naming file lines while atoms are renumbered. Each atom they
// mention therefore gets its line as an attribute, from which KeptLineAtoms rebuilds the mapping.
void TSDFMolecule::MarkKeptLines() {
  if (LinkNodes.empty() && Collections.empty()) return;
  // A reference into the cache, so atoms must not be renumbered while it is in use. The loops
  // below write attributes only.
  const TDynInt32Array& lines = FileAtoms(false);
  auto mark = [&](int32_t Line) {
    if (const int32_t a = AtomOfLine(lines, Line); a != 0)
      SetAtomExtAttrValue(a, KeptLineAttr, IntStr(Line));
  };
  for (const TKeptLinkNode& l : LinkNodes) {
    mark(l.Atom);
    for (auto [in, out] : l.Bonds) mark(in), mark(out);
  }
  for (const TKeptCollection& c : Collections) {
    for (int32_t a : c.Atoms) mark(a);
    for (auto [a, b] : c.Bonds) mark(a), mark(b);
  }
}

// Maps a kept line to its present atom. If two atoms carry the same line, emplace keeps the first,
// that is the one with the lower number.
std::map<int32_t, int32_t> KeptLineAtoms(const TMolecule& Mol) {
  std::map<int32_t, int32_t> r;
  if (!Mol.ExtAttrs()) return r;
  for (int32_t i = 1; i <= Mol.AtomsCount(); ++i) {
    int32_t line = 0;
    if (TryParseInt(Mol.GetAtomExtAttrValue(i, KeptLineAttr), line)) r.emplace(line, i);
  }
  return r;
}

// One collection is enough for a reason, hence a loop that returns at its first element. A V2000
// link entry holds one atom, the largest repeat and two outer atoms, so a node fits only if it
// starts at 1 and has two bonds leaving the same inner atom.
std::u16string TSDFMolecule::KeptBeyondV2000() const {
  for (const TKeptCollection& c : Collections)
    return u"the collection " + c.Name + u", which a V2000 table cannot hold";
  for (const TKeptLinkNode& l : LinkNodes)
    if (l.Min != 1 || l.Bonds.size() != 2 || l.Bonds[0].first != l.Bonds[1].first)
      return u"the link node on atom line " + IntStr(l.Atom) + u" (repeated " + IntStr(l.Min) +
             u" to " + IntStr(l.Max) + u" times, " + IntStr(int32_t(l.Bonds.size())) +
             u" bonds), which a V2000 table cannot hold";
  return {};
}

std::u16string TSDFMolecule::KeptUnwritable() const {
  for (const TKeptCollection& c : Collections)
    if (!c.Unkept.empty()) return u"the collection " + c.Name + u": " + c.Unkept;
  return {};
}

// Lists the definitions by the text after "BEGIN" on their first line: "BEGIN RGROUP 1" is named
// "RGROUP 1". Each definition must have a first line at least as long as that word, since front
// and substr do not allow for less.
std::u16string TSDFMolecule::RGroupsBeyondV2000() const {
  if (RGroupDefinitions.empty()) return {};
  constexpr std::u16string_view kBegin = u"BEGIN";
  std::u16string names;
  for (const std::vector<std::u16string>& d : RGroupDefinitions)
    names += (names.empty() ? u"" : u", ") +
             TrimStr(std::u16string_view(d.front()).substr(kBegin.size()));
  return u"the R-group definitions of the file (" + names + u"), which a V2000 table cannot hold";
}

// Returns false so that a conversion step can store its reason and give up in a single return
// statement.
bool TSDFMolecule::RefuseRead(std::u16string Why) {
  ReadError = std::move(Why);
  return false;
}

std::u16string BondLineRefusal(int32_t Line, int32_t Atom, int32_t AtomCount) {
  const std::u16string head = u"bond line " + IntStr(Line) + u": ";
  if (Atom == 0) return head + u"no atom number (the table has " + IntStr(AtomCount) + u" atoms)";
  return head + u"no atom " + IntStr(Atom) + u" (the table has " + IntStr(AtomCount) + u" atoms)";
}

TBondLinePairs::TSlot& TBondLinePairs::SlotOf(uint64_t Pair) {
  const size_t mask = FSlots.size() - 1;
  // Fibonacci hashing spreads neighbouring atom numbers over the table.
  size_t i = static_cast<size_t>((Pair * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
  while (FSlots[i].Line != 0 && FSlots[i].Pair != Pair) i = (i + 1) & mask;
  return FSlots[i];
}

// A slot's position depends on the size of the table, so the entries are placed anew and not
// copied over. The size starts at 64 and doubles; the 33rd pair takes it to 128.
void TBondLinePairs::Grow() {
  constexpr size_t kFirstSlots = 64;
  std::vector<TSlot> old = std::move(FSlots);
  FSlots.assign(std::max(kFirstSlots, 2 * old.size()), TSlot{});
  for (const TSlot& s : old)
    if (s.Line != 0) SlotOf(s.Pair) = s;
}

// Besides checking, this records the pair, so it is to be called once for each bond line: a second
// call for the same line would report the line as its own duplicate. An empty result means that
// the bond is new.
std::u16string TBondLinePairs::Refusal(int32_t Line, int32_t A, int32_t B) {
  const auto head = [Line] { return u"bond line " + IntStr(Line) + u": "; };
  if (A == B) return head() + u"both atom fields name atom " + IntStr(A) + u", a bond to itself";
  const auto [low, high] = std::minmax(A, B);
  // The smaller number goes into the upper half, so 7-3 and 3-7 give the same key and a bond drawn
  // backwards is recognised.
  const uint64_t pair = uint64_t{static_cast<uint32_t>(low)} << 32 | static_cast<uint32_t>(high);
  // Growing comes before the search, because it would invalidate the slot reference taken on the
  // next line.
  if (2 * (FUsed + 1) > FSlots.size()) Grow();
  TSlot& slot = SlotOf(pair);
  if (slot.Line == 0) {
    slot = {pair, Line};
    ++FUsed;
    return {};
  }
  return head() + u"atoms " + IntStr(A) + u" and " + IntStr(B) + u" again, which bond line " +
         IntStr(slot.Line) + u" joins already";
}

// Accepts 0 to 10 and the two codes 98 and 99. FileBondCode has a result for other numbers too, a
// single bond, so they must be stopped here first.
bool IsFileBondType(int32_t BondType) {
  constexpr int32_t kLastFileBondType = 10, kOwnAny = 98, kOwnSpecial = 99;
  return (BondType >= 0 && BondType <= kLastFileBondType) || BondType == kOwnAny ||
         BondType == kOwnSpecial;
}

// A record that cannot be copied gives an empty molecule and no exception. A record that is copied
// but cannot be converted raises the failure.
std::unique_ptr<TSDFMolecule> TSDFMolecule::MakeFromSDFRec(const TSDFRecord* Rec) {
  auto m = std::make_unique<TSDFMolecule>();
  try {
    m->SDFRec = TSDFRecord::Copy(Rec);
  } catch (const EFail&) {
    return m;
  }
  if (!m->ConvertFromCTab(false, false)) m->RaiseFail();
  return m;
}

std::unique_ptr<TSDFMolecule> TSDFMolecule::MakeFromMolFile(const TMolFile* MF,
                                                            bool DontProcessSGroups) {
  auto m = std::make_unique<TSDFMolecule>();
  try {
    m->SDFRec = std::make_unique<TSDFRecord>(MF);
  } catch (const EFail&) {
    return m;
  }
  // DontProcessSGroups leaves out the group step of the conversion; contraction and the keeping of
  // data groups still take place.
  if (!m->ConvertFromCTab(false, DontProcessSGroups)) m->RaiseFail();
  return m;
}

std::unique_ptr<TSDFMolecule> TSDFMolecule::MakeCopy(const TMolecule* M) {
  return TMolecule::MakeCopy<TSDFMolecule>(M);
}

std::unique_ptr<TSDFMolecule> TSDFMolecule::MakeCopy3D(const T3DCoordMolecule* M) {
  auto m = MakeCopy(M);
  // The copy has no record of its own at this point, so this call creates one from the copied
  // molecule and then puts the coordinates into it.
  m->GetCoordFrom3DCoordMol(M);
  return m;
}

// MakeCopy takes over the molecule; what this class adds has to be copied here by hand, so a new
// field needs a line of its own. The line maps are not copied, since FileAtoms builds them when
// asked. M must not be null.
std::unique_ptr<TSDFMolecule> TSDFMolecule::Duplicate(const TSDFMolecule* M) {
  auto m = MakeCopy(M);
  m->XMin = M->XMin;
  m->YMin = M->YMin;
  m->XYScale = M->XYScale;
  m->PlainCTab = M->PlainCTab;
  m->ChiralFlag = M->ChiralFlag;
  m->FoldedCopies = M->FoldedCopies;
  m->UncountedMultiples = M->UncountedMultiples;
  m->AtomValues = M->AtomValues;
  m->RGroupDefinitions = M->RGroupDefinitions;
  m->LinkNodes = M->LinkNodes;
  m->Collections = M->Collections;
  if (M->DataGroups) {
    m->DataGroups = std::make_unique<TSDFSGroups>();
    for (const TSDFSGroup* g : *M->DataGroups)
      m->DataGroups->InsertOrFree(TSDFSGroup::CopyWhole(*g).release());
  }
  if (M->SDFRec) {
    // A record that cannot be copied is given up, and the duplicate stays usable as a molecule
    // without one.
    try {
      m->SDFRec = TSDFRecord::Copy(M->SDFRec.get());
    } catch (const EFail&) {
    }
  }
  return m;
}

std::unique_ptr<TMolecule> TSDFMolecule::MakeSelfCopy() const { return Duplicate(this); }

bool TSDFMolecule::HasQueryOptions() {
  return TMolecule::HasQueryOptions() || FileHasQueryOptions();
}

// Judges by the file's lines and not by the converted atoms. With a V3000 table only its own atom
// lines count; otherwise the atom lines are searched first and the atom lists and aliases after
// them.
bool TSDFMolecule::FileHasQueryOptions() const {
  const TCTab* t = CTab();
  auto isAQ = [](std::u16string_view S) {
    std::u16string u = AsciiUpperCase(TrimStr(S));
    return u == u"A" || u == u"Q";
  };
  if (t && t->CTab3000) {
    for (const TAtomLine3000* a : *t->CTab3000->AtomLines)
      if (a->HCount == 1 || isAQ(a->Symbol) || a->Symbol.find(u'[') != std::u16string::npos)
        return true;
    return false;
  }
  if (!t || t->ExtendedMolfile()) return false;
  for (int32_t i = 1; i <= t->AtomLineCount(); ++i) {
    const TAtomLine* a = t->AtomLine(i);
    if (a->H0 == 1 || a->Hydrogens == 1 || isAQ(a->Symbol)) return true;
  }
  const TPropertiesBlock* props = t->Properties();
  if (!props) return false;
  for (TMolProperty* p : const_cast<TPropertiesBlock&>(*props)) {
    int32_t atom = 0;
    if (p->Name == AtomListKey) {
      TStrColl list;
      bool neg;
      // A list counts only if it can be read and the atom it names has a line; the alias branch
      // makes the same demand of its atom.
      if (p->GetAtomLineList(atom, list, false, neg) && t->AtomLine(atom)) return true;
    } else if (p->Name == AliasKey) {
      std::u16string alias;
      p->GetAlias(atom, alias);
      alias = TrimStr(alias);
      if (t->AtomLine(atom) && (isAQ(alias) || IsAtomListText(alias))) return true;
    }
  }
  return false;
}

// Asks for conditions on atoms, such as counts of ring bonds, substituents or hydrogens, where
// FileHasQueryOptions asks for query symbols and lists. An atom list property counts here by its
// presence, without a look at its content.
bool TSDFMolecule::FileHasQueryAtomProperties() const {
  const TCTab* t = CTab();
  if (!t) return false;
  if (t->CTab3000) {
    for (const auto& line : t->CTab3000->Remainder)
      if (!line->Block && V30FirstWord(line->BlockName) == u"LINKNODE") return true;
    for (const TAtomLine3000* a : *t->CTab3000->AtomLines) {
      // A hydrogen count asked of the atom (HCOUNT=-1: none) is no molecule's.
      if (a->HCount != 0) return true;
      TV30Words w(a->Remainder);
      for (std::u16string_view key : {u"RBCNT", u"SUBST", u"UNSAT"}) {
        int32_t v = 0;
        if (w.TakeInt(key, v) && v != 0) return true;
        // A value that is no number ("*") asks for something all the same.
        std::u16string other;
        if (w.TakeText(key, other, false, true)) return true;
      }
    }
    return false;
  }
  if (t->AtomListLineCount() > 0) return true;
  // The atom line's hydrogen count (columns 43-45) asks a count of the atom, as HCOUNT does.
  for (int32_t i = 1; i <= t->AtomLineCount(); ++i)
    if (t->AtomLine(i)->Hydrogens != 0) return true;
  const TPropertiesBlock* props = t->Properties();
  if (!props) return false;
  for (TMolProperty* p : const_cast<TPropertiesBlock&>(*props)) {
    if (p->Name == AtomListKey || p->Name == LinkNodeKey) return true;
    if (p->Name != u"M  RBC" && p->Name != u"M  SUB" && p->Name != u"M  UNS") continue;
    int32_t cnt = 0, atom = 0, value = 0;
    // An entry with value 0 sets no condition, so the search goes on to the next entry and then to
    // the next line.
    while (p->GetNextValue(cnt, atom, value))
      if (value != 0) return true;
  }
  return false;
}

// ---- Conversion ----

bool TSDFMolecule::ConvertFromCTab(bool Expand, bool DontProcessSGroups) {
  // Cleared so that a reason left by an earlier conversion is not reported for this one.
  ReadError.clear();
  TMolFile* mf = MolFile();
  // A missing table is not an error: the molecule simply stays without atoms.
  if (!mf || !mf->CTab) return true;
  // The rules run on every atom: the thread's parameters are read once for the record.
  const TAtomRulesScope rules;
  // Without a registered hook an extended table fails here with ReadError still empty, and the
  // caller then raises the general failure.
  if (mf->ExtendedMolfile())
    return ConvertFromCTab3000Hook && ConvertFromCTab3000Hook(*this, Expand, DontProcessSGroups);
  return ConvertV2000(*mf->CTab, Expand, DontProcessSGroups);
}

void TSDFMolecule::ComputeCoordScale(const TCTab& Table) {
  ComputeCoordScaleOf(Table.AtomLineCount(), [&](int32_t I) { return Table.AtomLine(I); });
}

void TSDFMolecule::ComputeCoordScale3000(const TAtomLines3000& Lines) {
  ComputeCoordScaleOf(Lines.Count(), [&](int32_t I) { return Lines.Line(I); });
}

// One calculation for both kinds of atom line; Line takes a number from 1 to n. For x from 0 to 4
// and y from 0 to 2 the scale is 1000 / 4 = 250. The scale is the same for both axes, which keeps
// the drawing's proportions.
template <class LineOf>
void TSDFMolecule::ComputeCoordScaleOf(int32_t n, LineOf&& Line) {
  if (n == 0) return;
  double xmin = Line(1)->X, xmax = xmin, ymin = Line(1)->Y, ymax = ymin;
  for (int32_t i = 2; i <= n; ++i) {
    const auto* a = Line(i);
    xmin = std::min<double>(xmin, a->X);
    xmax = std::max<double>(xmax, a->X);
    ymin = std::min<double>(ymin, a->Y);
    ymax = std::max<double>(ymax, a->Y);
  }
  XMin = static_cast<float>(xmin);
  YMin = static_cast<float>(ymin);
  double ex = xmax - xmin, ey = ymax - ymin;
  // If the larger extent is too small, the scale becomes 0 and the atoms fall on one point. Equal
  // extents take the last branch.
  if (ex > ey && ex > kMinExtent)
    XYScale = static_cast<float>(kDrawingSpan / ex);
  else if (ey <= kMinExtent)
    XYScale = 0;
  else
    XYScale = static_cast<float>(kDrawingSpan / ey);
}

// Needs XMin, YMin, XYScale and PlainCTab, so ComputeCoordScale must have run. The y axis is
// turned over: with YMin 1 and scale 250, a file y of 3 becomes -500. Real coordinates keep the
// file's own origin and scale and are set only for tables that are not plain.
void TSDFMolecule::SetAtomCoords(TAtom& Atom, double FX, double FY, double FZ) const {
  // Within the extent the products stay within the drawing span.
  Atom.X = TrueRound((FX - XMin) * XYScale);
  Atom.Y = -TrueRound((FY - YMin) * XYScale);
  if (PlainCTab) return;
  Atom.HasRealCoord = true;
  Atom.Xr = static_cast<float>(FX);
  Atom.Yr = static_cast<float>(-FY);
  Atom.Zr = static_cast<float>(FZ);
}

// Returns false only with a reason in ReadError. It must run when the atom's charge, radical and
// bonds are final, because the verdict weighs the stated valence against them. An atom or table
// that does not exist has nothing to check and passes.
bool TSDFMolecule::ApplyFileValence(int32_t N) {
  TAtom* a = AtomOf(N);
  const TCTab* t = CTab();
  if (!a || !t) return true;
  // The table is asked by file line, which need not be the atom's number N.
  const int32_t line = FileNumberOf(*a);
  int32_t v = 0;
  const bool given = t->GetValence(line, v);
  const bool v3000 = t->CTab3000 != nullptr;
  // The texts are made for a refusal only: every atom of every record passes here.
  const auto symbol = [&] {
    return CapitalizeFirst(TrimStr(a->LongName.empty() ? a->Name : a->LongName));
  };
  const auto refuse = [&](std::u16string Why) {
    return RefuseRead((v3000 ? u"V3000 atom line " : u"atom line ") + IntStr(line) + u": " +
                      (v3000 ? u"VAL=" : u"valence field ") + std::move(Why));
  };
  // A V2000 field outside the format's numbers refused the table already.
  if (given && (v < 0 || v > MaxFileValence))
    return refuse(IntStr(v) + u" on atom " + IntStr(line) + u" (" + symbol() +
                  u"), outside the -1 to " + IntStr(MaxFileValence) + u" the format defines");
  // The value -1 tells the rules that the file states no valence. The verdict and the hydrogen
  // count left on the atom are what the refusals below go by.
  const TFieldVerdict verdict = ApplyValenceField(*a, this, given ? v : -1);
  if (given && v3000) SetAtomExtAttrValue(N, StatedInV3000Attr, u"1");
  // Valence 0 as the file writes it.
  const auto written = [&] {
    const int32_t shown = v != 0 ? v : (v3000 ? -1 : MaxValenceField);
    return IntStr(shown) + u" gives atom " + IntStr(line) + u" (" + symbol() + u") ";
  };
  // Below the bonds the readers part unless an RDKit release takes the atom's bonds and the
  // others that count it give it none as well.
  if (verdict == TFieldVerdict::BelowBonds && !AtomHydrogens(*a, *this).Decided)
    return refuse(written() + u"valence " + IntStr(v) + u", below the " +
                  IntStr(LeastFileValenceBonds(*a)) + u" of its bonds");
  if (verdict == TFieldVerdict::NotHeld)
    return refuse(written() + IntStr(a->nH) +
                  u" hydrogens, which the valence rules cannot keep with its charge " +
                  IntStr(a->Charge));
  if (verdict == TFieldVerdict::AromaticUnlisted)
    return refuse(written() + u"valence " + IntStr(v) +
                  u" beside aromatic bonds, none of the valences of " +
                  u"its element, which programs count in different ways");
  // VAL=0 is no valence stated, as the format defines it and the RDKit releases and Open Babel
  // read it; Indigo reads valence 0. Where the releases part on a charged atom that takes
  // hydrogens no three agree, so such an atom is refused; an uncharged one is answered.
  if (v3000 && !given && a->nH > 0 && a->Charge != 0 && t->ValenceZeroWritten(line))
    return refuse(u"0 on atom " + IntStr(line) + u" (" + symbol() + u", charge " +
                  IntStr(a->Charge) + u"), no valence to some programs and valence 0 to " +
                  u"others, which give it " + IntStr(a->nH) + u" hydrogens or none");
  return true;
}

// The steps depend on their order. Up to the group step an atom's number is its line number, so
// property lines can address atoms directly; from then on lines have to be translated through
// FileAtoms. A false result without a ReadError stands for a failure that has no specific text.
bool TSDFMolecule::ConvertV2000(TCTab& Table, bool Expand, bool DontProcessSGroups) {
  // Step 1.
  TSDFSGroups groups;
  // The plain flag and the scale must be known before the first atom is placed, because
  // SetAtomCoords reads both.
  PlainCTab = Table.PlainAdv();
  ChiralFlag = Table.CountsLine->Chiral;
  ComputeCoordScale(Table);
  const int32_t n = Table.AtomLineCount();
  // GetAtomLine and GetAtomNumByLine count by this mark, so traces of an earlier conversion of the
  // same table are wiped.
  for (int32_t i = 1; i <= n; ++i) Table.AtomLine(i)->DeletedInTMolecule = false;
  // "M  CHG" and "M  RAD" lines supersede the charge field of every atom line.
  const bool chargeLines = Table.HasProperty(ChargeKey) || Table.HasProperty(RadicalKey);

  // Step 2: atoms, numbered as their lines.
  ExpandLimit(n);
  for (int32_t i = 1; i <= n; ++i) {
    const TAtomLine& line = *Table.AtomLine(i);
    auto a = std::make_unique<TAtom>();
    a->Num = i;
    // The file number stays with the atom when its own number changes, and the line maps are built
    // from it.
    SetFileNumber(*a, i);
    NameFromSymbol(*a, line.Symbol);
    SetAtomCoords(*a, line.X, line.Y, line.Z);
    if (line.MassDiff != 0) {
      // The field is a difference from the natural mass: carbon with 1 gives 12.011 + 1, rounded
      // to 13. Hydrogen with 1 gives mass number 2 and is renamed to deuterium. A label has no
      // mass to start from and is left without isotope.
      if (const TElement* e = ElementOfSymbol(a->Name, false))
        if (!SetHydrogenIsotope(*a, line.MassDiff + 1)) a->Isotope = RoundHalfEven(line.MassDiff + e->Mass);
    }
    if (!chargeLines && line.Charge != 0) {
      // The other codes count downwards from 4: 1 is charge +3, 3 is +1, 5 is -1 and 7 is -3.
      // Codes outside 1 to 7 leave the atom neutral.
      if (line.Charge == kAtomLineDoublet)
        a->RadicalType = rt_MonoRad;
      else if (line.Charge >= 1 && line.Charge <= 7)
        a->Charge = 4 - line.Charge;
    }
    Insert(a.release());
    // The number is kept as an attribute in the molecule, under the atom's number, so the atom has
    // to be inserted first.
    SetAtomMapNumber(*this, i, line.AAMapping);
  }

  // Step 3: bonds.
  TBondLinePairs pairs;
  for (int32_t b = 1; b <= Table.BondLineCount(); ++b) {
    const TBondLine& line = *Table.BondLine(b);
    // The range is checked before the pair is recorded and the bond is set, both of which take the
    // numbers as they come.
    for (int32_t end : {line.FirstAtom, line.SecondAtom})
      if (end < 1 || end > n) return RefuseRead(BondLineRefusal(b, end, n));
    if (!IsFileBondType(line.BondType))
      return RefuseRead(u"bond line " + IntStr(b) + u": bond type " + IntStr(line.BondType) +
                        u" in columns 7-9, which the format does not define");
    if (std::u16string why = pairs.Refusal(b, line.FirstAtom, line.SecondAtom); !why.empty())
      return RefuseRead(std::move(why));
    int32_t code = FileBondCode(line.BondType, line.Stereo, line.Topology);
    if (!SmartSetBond(line.FirstAtom, line.SecondAtom, code, true)) return false;
  }

  // Step 4: property lines in file order.
  std::unique_ptr<TSDFMarkushEtcColl> markush, delocs;
  // Finds the group with this number or creates it, so the centre and the atoms may arrive in
  // either order and on several lines. The collection owns the group. Groups in delocs are always
  // created with Deloc set, which is what makes the casts to TSDFDeloc valid.
  auto groupOf = [](std::unique_ptr<TSDFMarkushEtcColl>& Coll, int32_t Num, bool Deloc) {
    if (!Coll) Coll = std::make_unique<TSDFMarkushEtcColl>();
    if (TSDFMarkush* g = Coll->FindNum(Num)) return g;
    TSDFMarkush* g = Deloc ? new TSDFDeloc(Num) : new TSDFMarkush(Num);
    Coll->Insert(g);
    return g;
  };
  // One entry more than there are atoms, so that it can be indexed by atom number from 1.
  std::vector<bool> givenH(n + 1, false);
  // The atoms "M  ISO" lines name (none where the table has no such line).
  std::vector<bool> isotopeNamed;
  std::vector<std::pair<int32_t, std::u16string>> aliases;
  std::unique_ptr<TEnhStereoColl> enhStereo;
  auto forEachValue = [](const TMolProperty& P, auto&& Take) {
    int32_t cnt = 0, num = 0, v = 0;
    while (P.GetNextValue(cnt, num, v)) Take(num, v);
  };
  auto forEachAttr = [](const TMolProperty& P, auto&& Take) {
    int32_t cnt = 0, num = 0, v = 0;
    while (P.GetNextAttr(cnt, num, v)) Take(num, v);
  };
  if (TPropertiesBlock* props = Table.PropertiesBlock()) {
    for (TMolProperty* p : *props) {
      const std::u16string& key = p->Name;
      // The end line of every table carries nothing for the molecule.
      if (key == MEndKey) continue;
      if (key == ChargeKey) {
        forEachValue(*p, [&](int32_t N, int32_t V) {
          if (TAtom* a = AtomOf(N); a && !IsRadicalMarked(a) && IsFileCharge(V)) a->Charge = V;
        });
      } else if (key == RadicalKey) {
        forEachValue(*p, [&](int32_t N, int32_t V) {
          if (TAtom* a = AtomOf(N)) FileCodeToRadicalType(V, a->RadicalType);
        });
      } else if (key == IsotopeKey) {
        // Sized only when such a line turns up. Without one the vector stays empty and the mass
        // difference check further down has nothing to loop over.
        isotopeNamed.resize(size_t(n) + 1, false);
        forEachValue(*p, [&](int32_t N, int32_t V) {
          TAtom* a = AtomOf(N);
          // Noted even when the mass itself is not accepted: the later check asks whether the
          // lines name the atom, not whether they changed it.
          if (a) isotopeNamed[size_t(N)] = true;
          if (a && IsFileMassNumber(V) && !(ElementOfSymbol(a->Name, false) && SetHydrogenIsotope(*a, V)))
            a->Isotope = V;
        });
      } else if (key == AliasKey) {
        // Taken up after the other lines: the atom's isotope and R-group decide what its
        // alias is, wherever the file gives them.
        int32_t num;
        std::u16string alias;
        p->GetAlias(num, alias);
        if (AtomOf(num)) aliases.push_back({num, TrimStr(alias)});
      } else if (key == AtomListKey) {
        int32_t num = 0;
        bool neg = false;
        TStrColl list;
        if (p->GetAtomLineList(num, list, false, neg) && AtomOf(num)) {
          std::vector<std::u16string> syms;
          for (int32_t i = 0; i < list.Count(); ++i) syms.push_back(TrimStr(list.GetItemSafe(i)));
          // Sorting makes the label independent of the order in the file: O, N and N, O both
          // become "[N,O]", or "not[N,O]" when negated.
          std::sort(syms.begin(), syms.end());
          AtomOf(num)->LongName = (neg ? u"not[" : u"[") + JoinStrings(syms, u",", true) + u"]";
        }
      } else if (key == RGroupKey) {
        // An atom drawn as "R#" carries that text as its label until its number replaces it here.
        // An atom not named "R " is left alone.
        forEachValue(*p, [&](int32_t N, int32_t V) {
          if (TAtom* a = AtomOf(N)) SetRGroupNumber(*a, V);
        });
      } else if (key == AtomLabelKey) {
        int32_t num;
        std::u16string text;
        if (p->GetLongStrAttr(num, text))
          if (TAtom* a = AtomOf(num)) a->AtomLabel = text;
      } else if (groups.ReadSGroupLine(*p)) {
      } else if (key == MarkushCenterKey) {
        // Centres and atoms are collected as file line numbers and stay so until CentresOnAtoms
        // translates them.
        forEachValue(*p, [&](int32_t G, int32_t C) { groupOf(markush, G, false)->Center = C; });
      } else if (key == MarkushAtomsKey) {
        forEachAttr(*p, [&](int32_t G, int32_t A) { groupOf(markush, G, false)->AddAtom(A); });
      } else if (key == DelocCenterKey) {
        forEachValue(*p, [&](int32_t G, int32_t C) { groupOf(delocs, G, true)->Center = C; });
      } else if (key == DelocAtomsKey) {
        forEachAttr(*p, [&](int32_t G, int32_t A) { groupOf(delocs, G, true)->AddAtom(A); });
      } else if (key == DelocSolidKey) {
        forEachValue(*p, [&](int32_t G, int32_t S) {
          static_cast<TSDFDeloc*>(groupOf(delocs, G, true))->Solid = S != 0;
        });
      } else if (key == BondKindKey) {
        bool refused = false;
        forEachValue(*p, [&](int32_t B, int32_t Kind) {
          // The kind refines the bond already set in step 3: its code is worked out again from the
          // bond line, adapted and set once more. A kind for a bond line that does not exist is
          // ignored.
          const TBondLine* line = Table.BondLine(B);
          if (!line || refused) return;
          int32_t code = ApplyBondKind(FileBondCode(line->BondType, line->Stereo, line->Topology), Kind);
          // The callback cannot leave the loop, so the flag makes the remaining entries pass
          // without effect, and the failure is returned after the loop.
          refused = !SmartSetBond(line->FirstAtom, line->SecondAtom, code, true);
        });
        if (refused) return false;
      } else if (key == GivenHCountKey) {
        // Counts a byte cannot hold are ignored rather than wrapped.
        forEachValue(*p, [&](int32_t N, int32_t Count) {
          if (TAtom* a = AtomOf(N); a && Count >= 0 && Count <= kMaxGivenHCount) {
            a->nH = static_cast<uint8_t>(Count);
            givenH[N] = true;
          }
        });
      } else if (key == EnhStereoKey) {
        if (!enhStereo) enhStereo = std::make_unique<TEnhStereoColl>();
        enhStereo->ReadEnhStereoProp(*p);
      } else if (key == AttachPointKey) {
        std::u16string why;
        forEachValue(*p, [&](int32_t N, int32_t V) {
          // Keeps the first reason; later entries on the line neither replace it nor set anything.
          if (!why.empty()) return;
          if (!AtomOf(N))
            why = IntStr(N) + u", which is no atom line";
          else if (V < 1 || V > 3)
            why = IntStr(N) + u" point " + IntStr(V) + u", outside the 1 to 3 the format defines";
          else
            SetAtomExtAttrValue(N, AttachPointAttr, IntStr(V));
        });
        if (!why.empty()) return RefuseRead(u"\"M  APO\" line: atom " + why);
      } else if (key == LinkNodeKey) {
        // Entries of four numbers from column 10: the atom, its largest repeat and the two
        // outer atoms of its bonds.
        TDynInt32Array v;
        const std::u16string line = p->FirstLine();
        // Four columns a number, starting at index 9. The numbers 3, 4, 2, 5 mean that atom 3 is
        // repeated up to 4 times between atoms 2 and 5. A number cut short at the end of the line
        // is not read, and the count check then refuses the line.
        for (size_t at = 9; at + 4 <= line.size(); at += 4) {
          int32_t x = 0;
          if (!ParseIntColumns(line, int32_t(at) + 1, 4, x)) break;
          v.push_back(x);
        }
        int32_t count = 0;
        ParseIntColumns(line, 7, 3, count);
        // Numbers beyond the counted entries are tolerated, too few are not. The check also bounds
        // the indexes 4k to 4k + 3 used below.
        if (count < 1 || int32_t(v.size()) < 4 * count)
          return RefuseRead(u"\"M  LIN\" line \"" + TrimStr(line) + u"\": " + IntStr(count) +
                            u" link nodes counted, not as many entries of four numbers");
        for (int32_t k = 0; k < count; ++k) {
          TKeptLinkNode l;
          l.Atom = v[size_t(4 * k)], l.Max = v[size_t(4 * k + 1)];
          // Both bonds start at the link atom itself, the shape that KeptBeyondV2000 requires for
          // writing the node to a V2000 table.
          l.Bonds = {{l.Atom, v[size_t(4 * k + 2)]}, {l.Atom, v[size_t(4 * k + 3)]}};
          if (std::u16string why = LinkNodeRefusal(l, n); !why.empty())
            return RefuseRead(u"\"M  LIN\" line: " + why);
          LinkNodes.push_back(std::move(l));
        }
      }
    }
  }

  for (const auto& [num, alias] : aliases) ApplyAtomAlias(*this, num, alias);
  // A superatom group of one bare star and its caption (no atoms drawn behind it) is that
  // caption's label on the star, as the same group reads in a V3000 table.
  for (const TSDFSGroup* g : groups)
    if (g && g->IsAbbreviation() && g->SGAtomList.size() == 1 && !TrimStr(g->SGSubscript).empty())
      if (TAtom* a = AtomOf(g->SGAtomList[0]); a && a->Name == kBlankName && a->LongName.empty()) {
        a->Name = u"R ";
        a->LongName = TrimStr(g->SGSubscript);
      }
  // Beside "M  ISO" lines, an atom line's mass difference on an atom they do not name is its
  // isotope to some programs and nothing to others.
  for (int32_t i = 1; i < int32_t(isotopeNamed.size()); ++i)
    if (!isotopeNamed[size_t(i)] && Table.AtomLine(i)->MassDiff != 0)
      return RefuseRead(
          u"atom line " + IntStr(i) + u" (" + CapitalizeFirst(TrimStr(Table.AtomLine(i)->Symbol)) +
          u"): mass difference " + IntStr(Table.AtomLine(i)->MassDiff) +
          u" beside \"M  ISO\" lines that name other atoms, which programs read as its " +
          u"isotope or as none");

  // Step 5: valences, labels with molecules, atom values (looked for only where the table
  // has value lines at all: most have none).
  const bool valueLines = Table.HasProperty(VPropKey);
  for (int32_t i = 1; i <= n; ++i) {
    TAtom* a = AtomOf(i);
    if (SetSnPbLowValenceHook) SetSnPbLowValenceHook(a, this);
    // A hydrogen count stated by the file stands as given and is not put through the valence
    // field.
    if (givenH[i]) continue;
    if (!ApplyFileValence(i)) return false;
    if (!a->LongName.empty() && LabelMolfileHook)
      if (auto texts = Table.GetMultiLineProp(LabelMolfileKey, i)) {
        std::u16string text;
        for (int32_t k = 0; k < texts->Count(); ++k) text += texts->GetItemSafe(k) + u"\r\n";
        LabelMolfileHook(*this, a->LongName, text);
      }
    // A label from an atom label line takes precedence; the value line fills in only where there
    // is none.
    if (valueLines && a->AtomLabel.empty()) {
      std::u16string v = Table.GetAtomVProp(i);
      if (!v.empty()) a->AtomLabel = v;
    }
  }

  // Step 6.
  if (MakeRingBondsHook) MakeRingBondsHook(this, false, false);
  SetBeautifulStereos();
  // The enhanced-stereo groups and the kept lines go on the atoms as the lines number them,
  // before any group is contracted: a centre inside a superatom carries its label into the
  // group, and out again when the group is drawn out.
  if (enhStereo) ApplyEnhStereo(*enhStereo);
  MarkKeptLines();
  // Step 7.
  if (!DontProcessSGroups && ProcessSGroups2000Hook) ProcessSGroups2000Hook(*this, Table, groups);
  // A group the conversion cannot read refuses the table.
  if (!ReadError.empty()) return false;
  // Step 8.
  CentresOnAtoms(markush.get());
  // Translated only now, since the group step before may have changed the numbering, and before
  // the centres are used and deleted below.
  CentresOnAtoms(delocs.get());
  if (markush)
    for (int32_t i = 0; i < markush->Count(); ++i)
      GroupToSpecialBonds(*markush->At(i), *markush, delocs.get(), false);
  // Comes after the other groups and receives them as partners, so that a bond between centres of
  // the two collections is made in exactly one of the passes.
  if (delocs) ConvertDelocs(*delocs, markush.get());
  // Step 9.
  RemoveCentres(markush.get(), delocs.get(), [&Table](int32_t N) -> bool* {
    // Flags the line of each centre that is deleted, which keeps GetAtomLine in step with the
    // remaining atoms.
    TAtomLine* line = Table.AtomLine(N);
    return line ? &line->DeletedInTMolecule : nullptr;
  });
  // Step 10.
  if (ContractSGroupsHook && !ContractSGroupsHook(*this, groups, false)) return false;
  // Must follow contraction: only then is it settled which atoms stand for themselves and which
  // have gone into an abbreviation.
  KeepDataGroups(groups);
  if (Expand && ExpandLabelAtomsHook) ExpandLabelAtomsHook(*this);
  return true;
}

T3DRPoint TSDFMolecule::CentrePoint(const TAtom& A) const {
  // Atoms of a plain table have no real coordinates, so the integer drawing position is used with
  // z set to 0.
  if (PlainCTab) return {static_cast<float>(A.X), static_cast<float>(A.Y), 0};
  return {A.Xr, A.Yr, A.Zr};
}

// Each bond of the centre becomes a special bond from the group's atoms to the partner, or to the
// atoms of the partner's group if that is a centre too. With centre 6 for atoms 1 to 5 and a metal
// as atom 11, the two sides are 1 to 5 and 11. Returns how many were made.
int32_t TSDFMolecule::GroupToSpecialBonds(const TSDFMarkush& Group, const TSDFMarkushEtcColl& Own,
                                          const TSDFMarkushEtcColl* Other, bool Deloc) {
  const TAtom* centre = AtomOf(Group.Center);
  if (Group.Atoms.empty() || !centre) return 0;
  auto addExisting = [this](TMolDataAtomsList& List, const TDynInt32Array& Atoms) {
    for (int32_t a : Atoms)
      if (AtomOf(a)) List.AddAtomNum(a);
  };
  int32_t made = 0;
  // Iterates over a copy of the neighbours, so adding special bonds cannot disturb the loop.
  const TNeighbours nb = centre->NB;
  for (const TNeighbour& e : nb) {
    const TAtom* partner = AtomOf(e.N);
    if (!partner) continue;
    TSDFMarkush* ownGroup = nullptr;
    TSDFMarkush* otherGroup = nullptr;
    const_cast<TSDFMarkushEtcColl&>(Own).FindCenter(e.N, ownGroup);
    // The other collection is searched only if the partner is not a centre in the group's own one.
    if (!ownGroup && Other) Other->FindCenter(e.N, otherGroup);
    // A bond between two centres is made once, by the smaller centre.
    if ((ownGroup || otherGroup) && e.N < Group.Center) continue;
    auto sb = std::make_unique<TMolDataSpecialBond>(e.Conn);
    T3DRPoint p1 = CentrePoint(*centre), p2 = CentrePoint(*partner);
    sb->X1 = p1.X, sb->Y1 = p1.Y, sb->Z1 = p1.Z;
    sb->X2 = p2.X, sb->Y2 = p2.Y, sb->Z2 = p2.Z;
    addExisting(*sb->Atoms1(), Group.Atoms);
    if (TSDFMarkush* partnerGroup = ownGroup ? ownGroup : otherGroup) {
      addExisting(*sb->Atoms2(), partnerGroup->Atoms);
      if (dynamic_cast<TSDFDeloc*>(partnerGroup)) sb->SetFerrocene2(true);
    } else {
      sb->Atoms2()->AddAtomNum(e.N);
    }
    if (Deloc) sb->SetFerrocene1(true);
    SpecialBonds()->Insert(sb.release());
    ++made;
  }
  return made;
}

void TSDFMolecule::ConvertDelocs(const TSDFMarkushEtcColl& Delocs, const TSDFMarkushEtcColl* Markush) {
  // An atom may belong to several delocalised groups but is to lose only one hydrogen over all of
  // them.
  std::vector<bool> hydrogenTaken(AtomsCount() + 1, false);
  for (int32_t i = 0; i < Delocs.Count(); ++i) {
    const auto& g = *static_cast<TSDFDeloc*>(TSDFMarkushEtcColl::FromItem(Delocs.ItemList()[i]));
    const int32_t made = GroupToSpecialBonds(g, Delocs, Markush, true);
    const TAtom* centre = AtomOf(g.Center);
    // A charge object is created when the centre holds a charge or radical, when no bond leads
    // from it, or when the group is marked solid. Otherwise the special bonds express the group.
    // It also takes at least two atoms, since a charge on one atom is not distributed.
    if (centre && (centre->Charge != 0 || centre->RadicalType != 0 || made == 0 || g.Solid)) {
      std::vector<uint16_t> atoms;
      for (int32_t a : g.Atoms)
        if (AtomOf(a)) atoms.push_back(static_cast<uint16_t>(a));
      if (atoms.size() > 1) {
        auto c = std::make_unique<TMolDataDistrCharge>(atoms, centre->Charge, centre->RadicalType);
        T3DRPoint p = CentrePoint(*centre);
        c->X = p.X, c->Y = p.Y, c->Z = p.Z;
        c->Solid = g.Solid;
        DistrCharges()->Insert(c.release());
      }
    }
    for (int32_t a : g.Atoms) {
      TAtom* atom = AtomOf(a);
      if (!atom || hydrogenTaken[a] || atom->nH == 0) continue;
      if (IsDelocAtomWithoutInnerDoubleBondHook && IsDelocAtomWithoutInnerDoubleBondHook(atom, this)) {
        // The zero test above keeps this count from wrapping. The attribute records that the
        // hydrogen was taken off.
        --atom->nH;
        hydrogenTaken[a] = true;
        SetAtomExtAttrValue(a, DelocHydrogenAttr, u"1");
      }
    }
  }
}

// Built on first use, one map with and one without the atoms inside abbreviations. The reference
// is good until FileAtomsChanged drops the map, so code that alters numbering must not hold it
// across the change.
const TDynInt32Array& TSDFMolecule::FileAtoms(bool WithAbbreviations) const {
  std::optional<TDynInt32Array>& map = FFileAtoms[WithAbbreviations ? 1 : 0];
  if (!map) map = AtomsOfLines(*this, WithAbbreviations);
  return *map;
}

void TSDFMolecule::FileAtomsChanged() const {
  for (std::optional<TDynInt32Array>& map : FFileAtoms) map.reset();
}

void TSDFMolecule::RenumAddData(const TDynInt32Array& Old2New) {
  TMolecule::RenumAddData(Old2New);
  // Renumbering makes both maps wrong, so they are dropped and built again at the next request.
  FileAtomsChanged();
}

// Replaces line numbers by atom numbers in place. It must run once for each collection: a second
// pass would take the atom numbers for lines. A centre whose line has no atom becomes 0, which
// RemoveCentres treats as none.
void TSDFMolecule::CentresOnAtoms(TSDFMarkushEtcColl* Groups) const {
  if (!Groups) return;
  const TDynInt32Array& lines = FileAtoms(false);
  for (TSDFMarkush* g : *Groups) {
    g->Center = AtomOfLine(lines, g->Center);
    g->Atoms = AtomsOfLineList(g->Atoms, lines);
  }
}

void TSDFMolecule::ApplyEnhStereo(TEnhStereoColl& Groups) {
  const TDynInt32Array& lines = FileAtoms(false);
  // The collection is translated in place and then applied, so it cannot be used with line numbers
  // afterwards.
  for (TEnhStereo* g : Groups) g->AtomNums = AtomsOfLineList(g->AtomNums, lines);
  Groups.ApplyTo(*this);
}

void TSDFMolecule::RemoveCentres(TSDFMarkushEtcColl* Markush, TSDFMarkushEtcColl* Delocs,
                                 const std::function<bool*(int32_t)>& LineDeleted) {
  // A centre named twice is removed once: equal centres come one after the other.
  int32_t removed = 0;
  for (;;) {
    TSDFMarkush* m = nullptr;
    TSDFMarkush* d = nullptr;
    if (Markush) Markush->GetMaxNumCenter(m);
    if (Delocs) Delocs->GetMaxNumCenter(d);
    // Takes the larger of the two top centres. With centres 12 and 10, atom 12 goes first and 10
    // still has its number when its turn comes. Each pass frees at least one group, so the loop
    // ends.
    TSDFMarkush* g = m && (!d || m->Center >= d->Center) ? m : d;
    // Once the largest centre is 0 or less, the groups left have no atom to remove.
    if (!g || g->Center <= 0) break;
    TSDFMarkushEtcColl* own = g == m ? Markush : Delocs;
    TSDFMarkushEtcColl* other = g == m ? Delocs : Markush;
    const int32_t centre = g->Center;
    // A group without atoms stands for nothing: its centre stays an atom.
    if (g->Atoms.empty()) {
      own->Free(g);
      continue;
    }
    // Largest first: the smaller centres keep their numbers.
    if (const TAtom* a = AtomOf(centre); a && centre != removed) {
      // The line is marked before the deletion, because the atom is needed to find it.
      if (bool* deleted = LineDeleted(FileNumberOf(*a))) *deleted = true;
      DeleteAtom(centre, false);
      removed = centre;
    }
    own->Free(g);
    TSDFMarkush* twin = nullptr;
    // A group of the other collection on the same centre goes along with it; later its centre's
    // number could belong to a different atom.
    if (other && other->FindCenter(centre, twin)) other->Free(twin);
  }
}

// ---- The kept record ----

TMolFile& TSDFMolecule::EnsureMolFile() {
  // Fills in what is missing step by step and ends with a usable mol file: the hook's record or an
  // empty one, then a mol file made from the molecule or an empty one. Setters go through here,
  // while the getters leave a missing record missing and return an empty result.
  if (!SDFRec) {
    SDFRec = MakeSDFRecHook ? MakeSDFRecHook(*this) : nullptr;
    if (!SDFRec) SDFRec = std::make_unique<TSDFRecord>();
  }
  if (!SDFRec->MolFile) {
    try {
      SDFRec->MolFile = TMolFile::InitMol(this, SDFRec->fOptions);
    } catch (const EFail&) {
    }
    if (!SDFRec->MolFile) SDFRec->MolFile = std::make_unique<TMolFile>();
  }
  return *SDFRec->MolFile;
}

std::u16string TSDFMolecule::GetMolName() const {
  return MolFile() ? MolFile()->GetMolName() : std::u16string();
}
void TSDFMolecule::SetMolName(std::u16string_view NewName) { EnsureMolFile().SetMolName(NewName); }
std::u16string TSDFMolecule::GetMolInfo() const {
  return MolFile() ? MolFile()->GetMolInfo() : std::u16string();
}
void TSDFMolecule::SetMolInfo(std::u16string_view NewMolInfo) {
  EnsureMolFile().SetMolInfo(NewMolInfo);
}
std::u16string TSDFMolecule::GetComment() const {
  return MolFile() ? MolFile()->GetComment() : std::u16string();
}
void TSDFMolecule::SetComment(std::u16string_view NewComment) {
  EnsureMolFile().SetComment(NewComment);
}
std::u16string TSDFMolecule::GetDes(std::u16string_view Name, bool CaseSensitive) const {
  return SDFRec ? SDFRec->GetDes(Name, CaseSensitive) : std::u16string();
}
std::u16string TSDFMolecule::GetDesWithEOL(std::u16string_view Name, bool CaseSensitive) const {
  return SDFRec ? SDFRec->GetDesWithEOL(Name, CaseSensitive) : std::u16string();
}
std::u16string TSDFMolecule::GetPCharDes(std::u16string_view Name) const {
  return SDFRec ? SDFRec->GetPCharDes(Name) : std::u16string();
}
std::u16string TSDFMolecule::GetPCharDesWithEOL(std::u16string_view Name) const {
  return SDFRec ? SDFRec->GetPCharDesWithEOL(Name) : std::u16string();
}
void TSDFMolecule::PutDes(std::u16string_view Name, std::u16string_view Val) {
  // Data fields belong to the record, so an existing record is enough even if it has no mol file.
  if (!SDFRec) EnsureMolFile();
  SDFRec->PutDes(Name, Val);
}
void TSDFMolecule::DeleteDes(std::u16string_view Name, bool CaseSensitive) {
  if (SDFRec) SDFRec->DeleteDes(Name, CaseSensitive);
}

// Null stands for no data fields, so callers must test for it; GetDataValues returns an empty map
// in that case.
std::unique_ptr<TStrColl> TSDFMolecule::GetDesNames() const {
  if (!SDFRec || SDFRec->ItemCount() == 0) return nullptr;
  auto names = std::make_unique<TStrColl>(SDFRec->ItemCount(), 5);
  for (TSDFDataItem* i : *SDFRec->SDFDataItems) names->PushStr(i->GetName());
  return names;
}

std::unique_ptr<TS2SRBMap> TSDFMolecule::GetDataValues() const {
  auto values = std::make_unique<TS2SRBMap>();
  if (SDFRec && SDFRec->SDFDataItems)
    for (TSDFDataItem* i : *SDFRec->SDFDataItems) values->SetValue(i->GetName(), i->GetValue());
  return values;
}

TAtomLine* TSDFMolecule::GetAtomLine(int32_t AtomNum) const {
  const TCTab* t = CTab();
  if (!t || AtomNum < 1) return nullptr;
  int32_t k = 0;
  for (int32_t i = 1; i <= t->AtomLineCount(); ++i)
    if (TAtomLine* a = t->AtomLine(i); !a->DeletedInTMolecule && ++k == AtomNum) return a;
  return nullptr;
}

int32_t TSDFMolecule::GetAtomNumByLine(int32_t LineIdx) const {
  const TCTab* t = CTab();
  if (!t) return 0;
  int32_t k = 0;
  for (int32_t i = 1; i <= std::min(LineIdx, t->AtomLineCount()); ++i)
    if (!t->AtomLine(i)->DeletedInTMolecule) ++k;
  return k;
}

// Start with i at 0 and repeat until false. The index is moved on with each property handed out,
// and at the end both arguments keep their last values.
bool TSDFMolecule::GetNextProperty(int32_t& i, TMolProperty*& MP) const {
  TCTab* t = CTab();
  TPropertiesBlock* props = t ? t->PropertiesBlock() : nullptr;
  if (!props || i < 0 || i >= props->Count()) return false;
  MP = props->At(i++);
  return true;
}

bool TSDFMolecule::GetAtomList(const TMolProperty& MP, int32_t& AtomNum, TStrColl& QList,
                               bool& NegativeList, bool DoUpcase) const {
  int32_t line = 0;
  if (!MP.GetAtomLineList(line, QList, DoUpcase, NegativeList)) return false;
  // The property names a file line; callers get the atom's number after the deleted lines are left
  // out.
  AtomNum = GetAtomNumByLine(line);
  return true;
}

std::u16string TSDFMolecule::GetAtomAlias(int32_t AtomNum) const {
  return CTab() ? CTab()->GetAtomAlias(AtomNum) : std::u16string();
}
void TSDFMolecule::SetAtomAlias(int32_t AtomNum, std::u16string_view Alias) {
  EnsureMolFile();
  // Still tested, because the mol file that EnsureMolFile falls back on may have no table.
  if (CTab()) CTab()->SetAtomAlias(AtomNum, Alias);
}
void TSDFMolecule::DeleteAtomAlias(int32_t AtomNum) {
  // Removing an alias does not create a record; without a table there is nothing to remove.
  if (CTab()) CTab()->DeleteAtomAlias(AtomNum);
}
void TSDFMolecule::SetAtomList(int32_t AtomNum, const TStrColl& List, bool NegativeList) {
  EnsureMolFile();
  if (CTab()) CTab()->SetAtomList(AtomNum, List, NegativeList);
}
void TSDFMolecule::SetIsotope(int32_t AtomNum, int32_t Value) {
  EnsureMolFile();
  if (CTab()) CTab()->SetIsotope(AtomNum, Value);
}
bool TSDFMolecule::GetIsotope(int32_t AtomNum, int32_t& Value) const {
  return CTab() && CTab()->GetIsotope(AtomNum, Value);
}

void TSDFMolecule::GetCoordFrom3DCoordMol(const T3DCoordMolecule* Mol) {
  // Tested first, so that a null source does not leave behind a newly created record.
  if (!Mol) return;
  EnsureMolFile();
  if (CTab()) CTab()->GetCoordFrom3DCoordMol(Mol);
}

void TSDFMolecule::ApplyCoordTo3DCoordMol(T3DCoordMolecule* Mol) const {
  if (CTab()) CTab()->ApplyCoordTo3DCoordMol(Mol);
}
