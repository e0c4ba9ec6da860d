#include "chemfiles/ctabwrite.h"

#include "chemfiles/atomalias.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "chemfiles/atomalias.h"
#include "chemfiles/ctab3000.h"
#include "chemfiles/filevalence.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdfmolwrite.h"
#include "chemfiles/sgexport.h"
#include "core/dynarrays.h"
#include "core/workbudget.h"
#include "core/zyxstr.h"
#include "molecule/atomextinfo.h"
#include "molecule/atomparams.h"
#include "molecule/atomlist.h"
#include "molecule/atomsubmol.h"
#include "molecule/elements.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molexpand.h"
#include "molecule/moleculs.h"

namespace {

constexpr int32_t kChargeFieldDoublet = 4;
constexpr std::u16string_view kAtomListSymbol = u"L";
constexpr int32_t kMaxLineNumber = MaxCountField;

// "M  ZZE" kinds.
constexpr int32_t kKindAromaticStereo = 11, kKindDoubleEither = 12, kKindQuadruple = 14,
                  kKindStereoSpecial = 16, kKindSymmetricWedge = 23;

[[noreturn]] void Fail(TCTab& Table) { Table.RaiseFail(); }
// The V2000 table's numbers are three digits wide.
static_assert(kMaxLineNumber == 999);
[[noreturn]] void FailTooMany(std::u16string_view What) {
  throw EFail(u"TCTab: more than 999 " + std::u16string(What) + u", which a V2000 table cannot number");
}

// One V2000 bond line of a bond code; none for codes that have no line.
struct TBondOut {
  bool Written = false;
  int32_t First = 0, Second = 0, Type = 1, Stereo = 0, Topology = 0, Kind = 0;
  bool Chiral = false;
};

TBondOut ConvertBond(int32_t C, int32_t P, int32_t Q) {
  TBondOut b;
  b.Written = true;
  b.First = P;
  b.Second = Q;
  const int32_t s = C / 10, o = C % 10;
  auto wedge = [&](int32_t v) {
    b.Stereo = v;
    b.Chiral = true;
  };
  auto swap = [&] { std::swap(b.First, b.Second); };
  switch (s) {
    case 1: wedge(6); break;
    case 6: wedge(6); b.Kind = kKindSymmetricWedge; break;
    case 2:
    case 5:
      b.Type = BondMultiplicity(C);
      if (b.Type == 2) {
        b.Kind = kKindDoubleEither;
      } else {
        wedge(1);
        if (s == 5) b.Kind = kKindSymmetricWedge;
      }
      break;
    case 3: wedge(6); swap(); break;
    case 4: wedge(1); swap(); break;
    case EitherStereoDigit:
      if (o == 2 || o == 6 || o == bcAromatic) {
        b.Type = o == bcAromatic ? 4 : 2;
        b.Stereo = 3;
      } else {
        b.Stereo = 4;
      }
      break;
    case 8:
    case 10: wedge(1); b.Kind = kKindStereoSpecial; break;
    case 11: wedge(1); b.Kind = kKindStereoSpecial; swap(); break;
    case bsQuadruple: b.Type = 3; b.Kind = kKindQuadruple; break;
    default:
      switch (o) {
        case bcAromatic:
          b.Type = 4;
          if (s == 18) b.Kind = kKindAromaticStereo;
          break;
        case bcRingSpecial:
        case bcSpecial:
          // Other readers know coordination (9) and hydrogen bonds (10) by their type.
          b.Type = s == StereoDigitOf(TCoordinationKind::HydrogenBond) ? 10
                   : IsCoordinationDigit(s)                            ? 9
                                                                       : 0;
          if (s == 0 || s == StereoDigitOf(TCoordinationKind::DativeAtAcceptor)) swap();
          if (IsCoordinationDigit(s)) b.Kind = CoordinationBondKind(TCoordinationKind(s));
          break;
        case -7: b.Type = 1; b.Topology = 2; break; // chain single of a query
        case -6: b.Type = 2; b.Kind = BondKindDoubleNotAromatic; break;
        case -5: b.Type = 5; break;
        case -4: b.Type = 6; break;
        case -3: b.Type = 8; b.Topology = 1; break;
        case -2: b.Type = 8; b.Topology = 2; break;
        case -1: b.Type = 8; break;
        case 1: case 2: case 3: case 5: case 6: case 7: b.Type = BondMultiplicity(C); break;
        default: b.Written = false; break;
      }
  }
  return b;
}

// The V2000 table under construction.
class TCTabWriter {
public:
  TCTabWriter(TCTab& T, TMolecule& Mol, TSDFMolWriteOptionsSet Options)
      : Table(T), Work(&Mol), Options(Options), Source(dynamic_cast<const TSDFMolecule*>(&Mol)) {}
  void Run();

private:
  void WriteAtom(TAtom& A, int32_t i);
  void WriteValenceField(TAtom& A, TAtomLine& Line);
  void AddBond(int32_t Code, int32_t P, int32_t Q);
  // A centre atom line "*" at a point; its number.
  int32_t AddCentre(float FX, float FY, float FZ);
  void WriteMonomers(bool exported);
  // The link nodes From read, on the written atoms that carry their lines.
  void WriteLinkNodes(const TSDFMolecule& From);
  void WriteSpecialBonds();
  void WriteDistrCharges();
  void InsertLine(std::unique_ptr<TAtomLine> Line) {
    if (!Table.InsertAtom(std::move(Line))) Fail(Table);
  }
  void MarkushGroup(const TDynInt32Array& Atoms);
  void DelocGroup(const TDynInt32Array& Atoms, bool Solid);
  void PointOut(float X, float Y, double& OX, double& OY) const;

  TCTab& Table;
  TMolecule* Work;
  TSDFMolWriteOptionsSet Options;
  float Scale = 0, XMin = 0, YMin = 0;
  bool RealCoords = false;
  int32_t BondCounter = 1;
  int32_t NextSGroup = 1;
  int32_t MarkushCounter = 1, DelocCounter = 1;
  TSDFMarkushEtcColl Delocs;
  const TMultipleGroupsDrawn* Drawn = nullptr;
  // The read molecule whose data groups go with it; none for another molecule.
  const TSDFMolecule* Source;
};

// A parent line names two groups, which other readers look up as they read it: every parent
// line goes after the last type line, whatever the order the groups were written in.
void ParentLinesAfterTypeLines(TCTab& Table) {
  TPropertiesBlock* props = Table.PropertiesBlock();
  if (!props) return;
  std::vector<TMolProperty*> parents;
  int32_t lastType = -1;
  for (int32_t i = 0; i < props->Count(); ++i) {
    TMolProperty* p = props->At(i);
    if (p->Name == sgkey::STY) lastType = i - int32_t(parents.size());
    if (p->Name == sgkey::SPL) parents.push_back(p);
  }
  if (parents.empty() || lastType < 0) return;
  for (TMolProperty* p : parents) props->Delete(p);
  for (size_t k = 0; k < parents.size(); ++k) props->AtInsert(lastType + 1 + int32_t(k), parents[k]);
}

void TCTabWriter::Run() {
  // Left out, the definitions would be lost without a word; so would a collection or a link
  // node only V3000 holds.
  if (Source)
    for (const std::u16string& why :
         {Source->RGroupsBeyondV2000(), Source->KeptBeyondV2000(), Source->KeptUnwritable()})
      if (!why.empty()) throw EFail(u"TCTab: " + why);
  if (!ComputeWritingScale(*Work, Scale, XMin, RealCoords, YMin)) return;
  std::unique_ptr<ISGroupExport> exporter;
  if (SGroupExportHook) exporter = SGroupExportHook(*Work, Scale, -Scale);
  // A molecule whose atoms stand for groups, with no bond and no extent among them (one
  // superatom): the atoms drawn out give the scale, as a V3000 table takes it from them; the
  // scale of the atoms that stand for the groups would put every atom at one point.
  if (exporter && !RealCoords && Scale == 0) {
    float scale = 0, xMin = 0, yMin = 0;
    bool real = false;
    if (ComputeWritingScale(exporter->Molecule(), scale, xMin, real, yMin) && (real || scale > 0)) {
      Scale = scale, XMin = xMin, YMin = yMin, RealCoords = real;
      exporter = SGroupExportHook(*Work, Scale, -Scale);
    }
  }
  if (exporter) Work = &exporter->Molecule();
  TMultipleGroupsDrawn drawn(*Work);
  if (!drawn.Refusal().empty()) throw EFail(u"TCTab: " + drawn.Refusal());
  Drawn = &drawn;
  Work = &drawn.Molecule();
  if (Work->AtomsCount() > kMaxLineNumber) FailTooMany(u"atoms");

  for (int32_t i = 1; i <= Work->AtomsCount(); ++i) WriteAtom(*Work->AtomPtr(i - 1), i);

  for (int32_t i = 1; i <= Work->AtomsCount(); ++i)
    for (const TNeighbour& e : Work->AtomPtr(i - 1)->NB)
      if (e.N > i) AddBond(e.Conn, i, e.N);

  if (exporter) {
    exporter->AddCrossingBonds(Table);
    exporter->OutToCTab2000(Table);
    NextSGroup = exporter->GroupCount() + 1;
  }
  WriteMonomers(exporter != nullptr);
  if (Source) WriteLinkNodes(*Source);
  // A superatom of the export inside a bracket names it as parent.
  if (exporter && Table.Properties()) {
    TSDFSGroups written;
    for (TMolProperty* p : const_cast<TPropertiesBlock&>(*Table.Properties())) written.ReadSGroupLine(*p);
    std::vector<const TSDFSGroup*> groups(written.begin(), written.end());
    for (auto [sup, parent] : SuperatomParents(groups)) Table.SetProperty(sgkey::SPL, sup, parent);
  }
  // The data groups a read molecule keeps, beside the export's groups renumbered as its atoms.
  if (Source) {
    // Cut short, a value would be another value.
    if (std::u16string why = Source->DataValueBeyondV2000(); !why.empty()) throw EFail(u"TCTab: " + why);
    TSDFSGroups data;
    std::vector<std::pair<int32_t, int32_t>> bonds;
    for (const TBondLine* l : Table.BondBlock) bonds.push_back({l->FirstAtom, l->SecondAtom});
    auto toFile = [this](double X, double Y, double& FX, double& FY) {
      PointOut(static_cast<float>(X), static_cast<float>(Y), FX, FY);
      FY = -FY;
    };
    for (std::unique_ptr<TSDFSGroup>& d :
         exporter ? DataGroupsBesideExport(*Source, exporter->Molecule(), NextSGroup, toFile, u"TCTab")
                  : Source->DataGroupsToWrite(NextSGroup, Work->AtomsCount(), toFile)) {
      ++NextSGroup;
      // A kept bracket or superatom tells other programs where it is crossed.
      if (!d->IsData()) d->SGBondList = CrossingBondsOf(bonds, d->SGAtomList);
      data.InsertOrFree(d.release());
    }
    data.WriteSGroupsToCTab(Table);
    // The atom values read, on the atoms of the molecule (an export draws others first).
    if (!exporter)
      for (const auto& [atom, value] : Source->AtomValues)
        if (atom <= Work->AtomsCount()) Table.SetAtomVProp(atom, value);
    // The parents the kept groups had, among the groups written.
    TSDFSGroups written;
    if (TPropertiesBlock* props = Table.PropertiesBlock())
      for (TMolProperty* p : *props) written.ReadSGroupLine(*p);
    for (auto [child, parent] : KeptGroupParents({written.begin(), written.end()}, {data.begin(), data.end()}))
      Table.SetProperty(sgkey::SPL, child, parent);
  }
  WriteSpecialBonds();
  WriteDistrCharges();
  if (!(Options & sDoNotWriteEnhStereo)) AddEnhStereoToPropsBlock(Table, CollectMolEnhStereo(*Work));
  ParentLinesAfterTypeLines(Table);
}

void TCTabWriter::WriteLinkNodes(const TSDFMolecule& From) {
  if (From.LinkNodes.empty()) return;
  const std::map<int32_t, int32_t> atoms = KeptLineAtoms(*Work);
  auto on = [&atoms](int32_t Line) {
    const auto it = atoms.find(Line);
    return it == atoms.end() ? 0 : it->second;
  };
  // "M  LIN": the atom, its largest repeat and its two outer atoms, four entries a line; a node
  // whose atoms the molecule lost is left out. KeptBeyondV2000 refused the others already.
  std::vector<std::array<int32_t, 4>> entries;
  for (const TKeptLinkNode& l : From.LinkNodes) {
    const std::array<int32_t, 4> e{on(l.Atom), l.Max, on(l.Bonds[0].second), on(l.Bonds[1].second)};
    if (e[0] && e[2] && e[3]) entries.push_back(e);
  }
  for (size_t k = 0; k < entries.size(); k += 4) {
    const size_t count = std::min<size_t>(4, entries.size() - k);
    std::u16string line = std::u16string(LinkNodeKey) + IntFieldText(int32_t(count), 3);
    for (size_t j = k; j < k + count; ++j)
      for (int32_t v : entries[j]) line += IntFieldText(v, 4);
    Table.EnsureProperties().Add(TMolProperty::InitLine(LinkNodeKey, line));
  }
}

void TCTabWriter::WriteAtom(TAtom& A, int32_t i) {
  if ((Options & sdfmwo_DoNotChangeH) && AtomNHOrChargeDiffers(A, Work))
    Table.SetProperty(GivenHCountKey, i, A.nH);
  auto line = std::make_unique<TAtomLine>();
  line->SetCoordsFromAtom(&A, RealCoords, YMin, XMin, Scale);

  std::u16string symbol = u"*", alias;
  const std::u16string longName = TrimStr(A.LongName);
  const std::u16string t = longName.empty() ? TrimStr(A.Name) : longName;
  if (const std::u16string element = AliasElement(*Work, i); !element.empty()) {
    // An alias on an element's line, generic or a label: the element, which other programs
    // read, with the alias beside it.
    symbol = element;
    alias = A.LongName;
  } else if (IsWildcardAtom(&A)) {
    alias = A.LongName;
  } else if (const int32_t rgroup = RGroupNumberOf(A)) {
    symbol = u"R#";
    Table.SetProperty(RGroupKey, i, rgroup);
    // The label drawn on it ("R1") goes with it.
    if (const std::u16string drawn = Work->GetAtomExtAttrValue(i, AtomAliasAttr); !drawn.empty())
      alias = drawn;
    else if (!longName.empty() && longName != u"R#" && longName != u"R")
      alias = longName;
  } else if (!t.empty()) {
    symbol = CapitalizeFirst(t);
    TDynStringArray list;
    if (A.LongName.empty() || t == u"R" || t == u"X") {
      // An alias that names the atom as it is goes beside it.
      alias = Work->GetAtomExtAttrValue(i, AtomAliasAttr);
    } else if (AtomListSymbols(t, true, false, list) && !list.empty() &&
               list.size() <= size_t(MaxAtomListElements)) {
      // An atom list is a query other programs know as such: an "L" atom with its list.
      symbol = kAtomListSymbol;
      TStrColl items;
      items.Append(list);
      Table.SetAtomList(i, items, IsNegatedAtomList(t));
    } else if (t == u"A" || t == u"Q") {
      // The generic query atoms are symbols of their own.
    } else {
      alias = t;
      const std::u16string element = LabelledAtomElement(*Work, i);
      symbol = element.empty() ? u"R " : element;
    }
  }
  line->Symbol = symbol;
  // A map the three columns cannot hold is neither cut nor left out: the automatic choice
  // takes V3000 for it, a forced V2000 table is refused.
  const int32_t map = AtomMapNumber(*Work, i);
  if (map > kMaxLineNumber)
    throw EFail(u"TCTab: atom " + IntStr(i) + u" has the map number " + IntStr(map) + u", beyond the " +
                IntStr(kMaxLineNumber) + u" a V2000 atom line holds");
  line->AAMapping = map;
  if (!alias.empty()) Table.SetAtomAlias(i, alias);

  WriteChargeAndRadical(Table, *line, i, A.Charge, A.RadicalType);
  if (A.Isotope != 0) Table.SetIsotope(i, A.Isotope);
  WriteValenceField(A, *line);
  if (!A.AtomLabel.empty()) Table.SetAttr(AtomLabelKey, i, A.AtomLabel);
  if (int32_t point = 0; TryParseInt(Work->GetAtomExtAttrValue(i, AttachPointAttr), point))
    Table.SetProperty(AttachPointKey, i, point);

  std::u16string labelText;
  if (LabelMolfileText(*Work, A.Num, labelText)) Table.AddMultiLineProp(LabelMolfileKey, A.Num, labelText);
  InsertLine(std::move(line));
}

void TCTabWriter::WriteValenceField(TAtom& A, TAtomLine& Line) {
  // A label written as its element (LabelledAtomElement).
  const bool labelled = !AliasElement(*Work, A.Num).empty() ||
                        (TrimStr(A.Name) == u"R" && !A.LongName.empty() && ElementOfSymbol(TrimStr(Line.Symbol), false));
  const int32_t v =
      labelled ? LabelledValenceField(*Work, A.Num, Line.Symbol) : ValenceFieldOf(A, Work, Line.Symbol);
  if (v >= 0) Line.Valence = v == 0 ? ValenceFieldZero : v;
}

void TCTabWriter::AddBond(int32_t Code, int32_t P, int32_t Q) {
  TBondOut b = ConvertBond(Code, P, Q);
  if (!b.Written) return;
  if (P > kMaxLineNumber || Q > kMaxLineNumber) FailTooMany(u"atoms");
  if (BondCounter > kMaxLineNumber) FailTooMany(u"bonds");
  auto line = std::make_unique<TBondLine>();
  line->FirstAtom = b.First;
  line->SecondAtom = b.Second;
  line->BondType = b.Type;
  line->Stereo = b.Stereo;
  line->Topology = b.Topology;
  if (b.Chiral) Table.CountsLine->Chiral = true;
  Table.BondBlock.Insert(line.release());
  if (b.Kind != 0) Table.SetProperty(BondKindKey, BondCounter, b.Kind);
  ++BondCounter;
}

int32_t TCTabWriter::AddCentre(float FX, float FY, float FZ) {
  TAtom centre;
  centre.X = static_cast<int32_t>(std::lround(FX));
  centre.Y = static_cast<int32_t>(std::lround(FY));
  centre.Xr = FX;
  centre.Yr = FY;
  centre.Zr = FZ;
  auto line = std::make_unique<TAtomLine>();
  line->SetCoordsFromAtom(&centre, RealCoords, YMin, XMin, Scale);
  line->Symbol = u"*";
  InsertLine(std::move(line));
  return Table.AtomLineCount();
}

void TCTabWriter::MarkushGroup(const TDynInt32Array& Atoms) {
  const int32_t m = MarkushCounter++;
  Table.SetProperty(MarkushCenterKey, m, Table.AtomLineCount());
  for (int32_t a : Atoms) Table.SetAttr(MarkushAtomsKey, m, a);
}

void TCTabWriter::DelocGroup(const TDynInt32Array& Atoms, bool Solid) {
  const int32_t d = DelocCounter++;
  auto group = std::make_unique<TSDFDeloc>(d);
  group->Center = Table.AtomLineCount();
  group->Solid = Solid;
  Table.SetProperty(DelocCenterKey, d, group->Center);
  for (int32_t a : Atoms) {
    Table.SetAttr(DelocAtomsKey, d, a);
    group->AddAtom(a);
  }
  if (Solid) Table.SetProperty(DelocSolidKey, d, 1);
  Delocs.Insert(group.release());
}

void TCTabWriter::PointOut(float X, float Y, double& OX, double& OY) const {
  if (RealCoords) {
    OX = X;
    OY = Y;
  } else {
    OX = (double(X) - XMin) * Scale;
    OY = (double(Y) - YMin) * Scale;
  }
}

void TCTabWriter::WriteMonomers(bool exported) {
  TMolDataMonomers* monomers = Work->MonomersOrNil();
  if (!monomers) return;
  // Group numbers first: a repeat unit names its copolymer as parent.
  std::vector<int32_t> groupOf(size_t(monomers->Count()), 0);
  for (int32_t k = 0; k < monomers->Count(); ++k)
    if (monomers->At(k)->BracketsCount() >= 1) groupOf[size_t(k)] = NextSGroup++;
  const TDynInt32Array parents = BracketParents(*monomers);
  for (int32_t k = 0; k < monomers->Count(); ++k) {
    TMolDataMonomer* m = monomers->At(k);
    if (m->BracketsCount() < 1) continue;
    const int32_t g = groupOf[size_t(k)];
    if (parents[size_t(k)] >= 0)
      Table.SetProperty(sgkey::SPL, g, groupOf[size_t(parents[size_t(k)])]);
    std::u16string type, subType, subscript;
    int32_t compNum = 0;
    const TDynInt32Array* copies = Drawn ? Drawn->CopiesOf(k) : nullptr;
    SGTypeFromBottomText(m->BottomLabel, copies != nullptr || IsSingleCopyCountText(m->BottomLabel),
                         type, subType, compNum, subscript);
    // A multiple group read with a count that is no number stays one.
    if (type == u"SRU" && !exported && ReadAsMultipleGroup(Source, *m)) type = u"MUL";
    TDynInt32Array atoms = m->AsDynArray();
    const TDynInt32Array unit = atoms;
    if (copies) atoms.insert(atoms.end(), copies->begin(), copies->end());
    Table.SetProperty(sgkey::STY, g, type);
    if (!subType.empty()) Table.SetProperty(sgkey::SST, g, subType);
    if (compNum != 0) Table.SetProperty(sgkey::SNC, g, compNum);
    Table.SetProperty(sgkey::SLB, g, g);
    Table.SetProperty(sgkey::SCN, g, SGConnFromTopText(m->TopLabel));
    if (m->BracketType == 2) Table.SetProperty(sgkey::SBT, g, 1);
    else if (m->BracketType == 3) Table.SetProperty(sgkey::SBT, g, 2);
    for (int32_t a : atoms) Table.SetAttr(sgkey::SAL, g, a);
    // The drawn-out copies: the unit is the parent.
    if (copies)
      for (int32_t a : unit) Table.SetAttr(sgkey::SPA, g, a);
    // Crossing bonds tell other programs the head and the tail of a unit.
    std::vector<std::pair<int32_t, int32_t>> bonds;
    for (int32_t b = 1; TBondLine* l = Table.BondLine(b); ++b)
      bonds.push_back({l->FirstAtom, l->SecondAtom});
    for (int32_t b : CrossingBondsOf(bonds, atoms)) Table.SetAttr(sgkey::SBL, g, b);
    for (int32_t b = 0; b < m->BracketsCount(); ++b) {
      float x1, y1, x2, y2;
      if (!m->GetBracket(b, x1, y1, x2, y2)) continue;
      double ox, oy;
      PointOut(x1, y1, ox, oy);
      Table.SetAttr(sgkey::SDI, g, ox);
      Table.SetAttr(sgkey::SDI, g, -oy);
      PointOut(x2, y2, ox, oy);
      Table.SetAttr(sgkey::SDI, g, ox);
      Table.SetAttr(sgkey::SDI, g, -oy);
    }
    if (subscript.empty()) subscript = m->FileLabel;
    if (!subscript.empty()) Table.SetAttr(sgkey::SMT, g, subscript);
    if (!m->LeftTopLabel.empty()) Table.SetAttr(sgkey::ZZK, g, m->LeftTopLabel);
    if (!m->LeftBottomLabel.empty()) Table.SetAttr(sgkey::ZZL, g, m->LeftBottomLabel);
    if (!m->AverageMW.empty()) Table.SetAttr(sgkey::ZZM, g, m->AverageMW);
  }
}

void TCTabWriter::WriteSpecialBonds() {
  TMolDataSpecialBonds* bonds = Work->SpecialBondsOrNil();
  if (!bonds) return;
  for (int32_t k = 0; k < bonds->Count(); ++k) {
    TMolDataSpecialBond* sb = bonds->At(k);
    if (sb->IsBioSequence() || !sb->Atoms1() || !sb->Atoms2() || sb->Atoms1()->Count() == 0 ||
        sb->Atoms2()->Count() == 0)
      continue;
    auto endNumber = [&](const TMolDataAtomsList& list, bool ferrocene, float x, float y, float z) {
      TDynInt32Array atoms = list.AsDynArray();
      if (atoms.size() == 1) return atoms[0];
      AddCentre(x, y, z);
      if (ferrocene) DelocGroup(atoms, false);
      else MarkushGroup(atoms);
      return Table.AtomLineCount();
    };
    int32_t n1 = endNumber(*sb->Atoms1(), sb->Ferrocene1(), sb->X1, sb->Y1, sb->Z1);
    int32_t n2 = endNumber(*sb->Atoms2(), sb->Ferrocene2(), sb->X2, sb->Y2, sb->Z2);
    AddBond(sb->BondConn, n1, n2);
  }
}

void TCTabWriter::WriteDistrCharges() {
  TMolDataDistrCharges* charges = Work->DistrChargesOrNil();
  if (!charges) return;
  for (int32_t k = 0; k < charges->Count(); ++k) {
    TMolDataDistrCharge* c = charges->At(k);
    TDynInt32Array atoms = c->AsDynArray();
    int32_t centre = 0;
    if (!FindCenterByAtoms(&Delocs, atoms, centre)) {
      centre = AddCentre(c->X, c->Y, c->Z);
      DelocGroup(atoms, c->Solid);
    }
    if (TAtomLine* line = Table.AtomLine(centre))
      WriteChargeAndRadical(Table, *line, centre, c->Charge, c->RadicalType);
  }
}

} // namespace

// ---- Helpers ----

namespace {

// The copies drawn after atom Before get the points the file drew them at, where the
// molecule read keeps them for this bracket's unit and count.
void PlaceCopiesAsRead(TMolecule& Copy, const TSDFMolecule& Source, const TMolDataMonomer& Bracket,
                       int32_t Count, int32_t Before) {
  TDynInt32Array unit = Bracket.AsDynArray();
  std::sort(unit.begin(), unit.end());
  const size_t drawn = size_t(Copy.AtomsCount() - Before);
  for (const TSDFMolecule::TFoldedCopies& f : Source.FoldedCopies) {
    if (f.Count != Count || f.Unit != unit || f.Points.size() != drawn) continue;
    for (size_t i = 0; i < drawn; ++i) {
      TAtom* a = Copy.AtomPtr(Before + int32_t(i));
      const TSDFMolecule::TCopyPoint& p = f.Points[i];
      a->X = p.X, a->Y = p.Y, a->Xr = p.Xr, a->Yr = p.Yr, a->Zr = p.Zr;
    }
    return;
  }
}

} // namespace

std::vector<std::unique_ptr<TSDFSGroup>> DataGroupsBesideExport(
    const TMolecule& Mol, const TMolecule& Export, int32_t FirstNum,
    const std::function<void(double X, double Y, double& FX, double& FY)>& ToFile,
    std::u16string_view Writer) {
  std::vector<std::unique_ptr<TSDFSGroup>> r;
  const auto* source = dynamic_cast<const TSDFMolecule*>(&Mol);
  if (!source || !source->DataGroups) return r;
  // The molecule's atoms in the export: those that hold no group stand first, in order.
  const int32_t n = Mol.AtomsCount();
  TDynInt32Array map(size_t(n) + 1, 0);
  bool aligned = true;
  for (int32_t i = 1, j = 0; i <= n; ++i) {
    const TAtom* a = Mol.AtomPtr(i - 1);
    if (AtomHasSubMol(a)) continue;
    const TAtom* b = ++j <= Export.AtomsCount() ? Export.AtomPtr(j - 1) : nullptr;
    aligned = aligned && b && b->Name == a->Name && b->X == a->X && b->Y == a->Y;
    map[size_t(i)] = j;
  }
  for (std::unique_ptr<TSDFSGroup>& d : source->DataGroupsToWrite(FirstNum, n, ToFile)) {
    // The export describes modified residues itself, anew.
    if (d->SGFieldDescription == kModificationField) continue;
    for (int32_t& a : d->SGAtomList)
      if (a = map[size_t(a)]; a == 0 || !aligned)
        throw EFail(std::u16string(Writer) + u": data group \"" + d->FieldName() +
                    u"\" lies on atoms of an abbreviation or residue, which are written out");
    // A kept superatom's points name its atoms in the export too; an outer atom that was a
    // residue or an abbreviation is the export's atom bonded to the inner one outside.
    if (d->AttachPoints) {
      TSDF3000AttachOrders points;
      for (TSDF3000AttachOrder p : *d->AttachPoints) {
        p.Atom1 = p.Atom1 >= 1 && p.Atom1 <= n ? map[size_t(p.Atom1)] : 0;
        if (p.Atom1 == 0 || !d->ContainsAtom(p.Atom1)) continue;
        const int32_t outer = p.Atom2 >= 1 && p.Atom2 <= n ? map[size_t(p.Atom2)] : 0;
        p.Atom2 = 0;
        for (const TNeighbour& e : Export.AtomPtr(p.Atom1 - 1)->NB)
          if (e.N > 0 && !d->ContainsAtom(e.N) && (p.Atom2 == 0 || e.N == outer)) p.Atom2 = e.N;
        points.push_back(std::move(p));
      }
      *d->AttachPoints = std::move(points);
    }
    // A parent over an abbreviation is written over the atoms drawn out of it: its own atoms
    // in the export stand for it.
    TDynInt32Array parentAtoms;
    for (int32_t a : d->KeptParentAtoms)
      if (const int32_t e = a >= 1 && a <= n ? map[size_t(a)] : 0) parentAtoms.push_back(e);
    d->KeptParentAtoms = std::move(parentAtoms);
    d->Num = FirstNum + int32_t(r.size());
    r.push_back(std::move(d));
  }
  return r;
}

TMultipleGroupsDrawn::TMultipleGroupsDrawn(TMolecule& Mol) : FMol(&Mol) {
  const TMolDataMonomers* brackets = Mol.MonomersOrNil();
  if (!brackets) return;
  const int32_t n = brackets->Count();
  bool any = false;
  for (const TMolDataMonomer* b : *brackets) any = any || (b && MultipleGroupCount(*b) > 0);
  if (!any) return;
  FCopy = TMolecule::MakeCopy(&Mol);
  const auto* source = dynamic_cast<const TSDFMolecule*>(&Mol);
  FCopies.resize(size_t(n));
  FHasCopies.assign(size_t(n), false);
  TMolDataMonomers* own = FCopy->MonomersOrNil();
  for (int32_t k = 0; own && k < std::min(n, own->Count()); ++k) {
    const TMolDataMonomer* b = own->At(k);
    const int32_t count = b ? MultipleGroupCount(*b) : 0;
    const int32_t before = FCopy->AtomsCount();
    if (count == 0) continue;
    if (!RepeatMultipleGroupUnit(*FCopy, *b, count)) {
      if (FRefusal.empty())
        FRefusal = u"a multiple group of " + IntStr(count) + u" copies of " + IntStr(b->Count()) +
                   u" atoms cannot be drawn out (a unit crossed by more than two bonds, or more than " +
                   IntStr(MaxDrawnOutAtoms) + u" atoms)";
      continue;
    }
    FHasCopies[size_t(k)] = true;
    for (int32_t a = before + 1; a <= FCopy->AtomsCount(); ++a) FCopies[size_t(k)].push_back(a);
    if (source) PlaceCopiesAsRead(*FCopy, *source, *b, count, before);
  }
  FCopy->MakeRingBonds(false, false);
}

TMultipleGroupsDrawn::~TMultipleGroupsDrawn() = default;

const TDynInt32Array* TMultipleGroupsDrawn::CopiesOf(int32_t K) const {
  return K >= 0 && size_t(K) < FHasCopies.size() && FHasCopies[size_t(K)] ? &FCopies[size_t(K)]
                                                                            : nullptr;
}

TDynInt32Array CrossingBondsOf(std::span<const std::pair<int32_t, int32_t>> Bonds,
                               const TDynInt32Array& Atoms) {
  TDynInt32Array r;
  auto in = [&Atoms](int32_t A) { return std::find(Atoms.begin(), Atoms.end(), A) != Atoms.end(); };
  for (size_t b = 0; b < Bonds.size(); ++b)
    if (in(Bonds[b].first) != in(Bonds[b].second)) r.push_back(static_cast<int32_t>(b + 1));
  return r;
}

std::vector<std::pair<int32_t, int32_t>> SuperatomParents(const std::vector<const TSDFSGroup*>& Groups) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (const TSDFSGroup* sup : Groups) {
    if (sup->SGType != u"SUP" || sup->SGAtomList.empty()) continue;
    const TSDFSGroup* best = nullptr;
    for (const TSDFSGroup* g : Groups) {
      if (g == sup || g->SGType == u"SUP" || g->IsData() ||
          (best && g->SGAtomList.size() >= best->SGAtomList.size()))
        continue;
      TDynInt32Array atoms = g->SGAtomList;
      std::sort(atoms.begin(), atoms.end());
      if (std::all_of(sup->SGAtomList.begin(), sup->SGAtomList.end(),
                      [&atoms](int32_t A) { return std::binary_search(atoms.begin(), atoms.end(), A); }))
        best = g;
    }
    if (best) r.push_back({sup->Num, best->Num});
  }
  return r;
}

std::vector<std::pair<int32_t, int32_t>> KeptGroupParents(const std::vector<const TSDFSGroup*>& Written,
                                                          const std::vector<const TSDFSGroup*>& Kept) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (const TSDFSGroup* k : Kept) {
    if (k->KeptParentType.empty()) continue;
    const TSDFSGroup* exact = nullptr;
    int32_t exacts = 0;
    std::vector<const TSDFSGroup*> holding;
    for (const TSDFSGroup* g : Written) {
      if (g->Num == k->Num || g->SGType != k->KeptParentType) continue;
      std::set<int32_t> all(g->SGAtomList.begin(), g->SGAtomList.end());
      all.insert(g->SPAtomList.begin(), g->SPAtomList.end());
      if (!std::all_of(k->SGAtomList.begin(), k->SGAtomList.end(), [&](int32_t A) { return all.count(A) > 0; }))
        continue;
      holding.push_back(g);
      TDynInt32Array atoms = g->SPAtomList.empty() ? g->SGAtomList : g->SPAtomList;
      std::sort(atoms.begin(), atoms.end());
      if (atoms == k->KeptParentAtoms) exact = g, ++exacts;
    }
    if (exacts == 1) {
      r.push_back({k->Num, exact->Num});
      continue;
    }
    if (exacts > 1 || holding.empty()) continue;
    auto size = [](const TSDFSGroup* G) { return G->SGAtomList.size() + G->SPAtomList.size(); };
    const auto smallest = std::min_element(holding.begin(), holding.end(),
                                           [&](const TSDFSGroup* A, const TSDFSGroup* B) { return size(A) < size(B); });
    if (std::count_if(holding.begin(), holding.end(), [&](const TSDFSGroup* G) { return size(G) == size(*smallest); }) == 1)
      r.push_back({k->Num, (*smallest)->Num});
  }
  return r;
}

TDynInt32Array BracketParents(const TMolDataMonomers& Monomers) {
  auto& M = const_cast<TMolDataMonomers&>(Monomers); // its item access is not const
  const int32_t n = M.Count();
  TDynInt32Array r(size_t(n), -1);
  for (int32_t k = 0; k < n; ++k) {
    const TMolDataMonomer* child = M.At(k);
    if (child->BracketsCount() == 0) continue;
    for (int32_t j = 0; j < n; ++j) {
      const TMolDataMonomer* p = M.At(j);
      if (j == k || p->BracketsCount() == 0 || p->Count() <= child->Count()) continue;
      bool holds = true;
      for (int32_t i = 0; i < child->Count() && holds; ++i) holds = p->HasAtom(child->GetAt(i));
      if (holds && (r[size_t(k)] < 0 || p->Count() < M.At(r[size_t(k)])->Count())) r[size_t(k)] = j;
    }
  }
  return r;
}

bool FindCenterByAtoms(const TSDFMarkushEtcColl* Groups, std::span<const int32_t> Atoms,
                       int32_t& Center) {
  Center = 0;
  if (!Groups) return false;
  for (const TSDFMarkush* g : *Groups) {
    if (IntArraysSameItems(g->Atoms, Atoms)) {
      Center = g->Center;
      return true;
    }
  }
  return false;
}

bool ReadAsMultipleGroup(const TMolecule* Source, const TMolDataMonomer& Bracket) {
  const auto* read = dynamic_cast<const TSDFMolecule*>(Source);
  if (!read || read->UncountedMultiples.empty()) return false;
  TDynInt32Array unit = Bracket.AsDynArray();
  std::sort(unit.begin(), unit.end());
  return std::find(read->UncountedMultiples.begin(), read->UncountedMultiples.end(), unit) !=
         read->UncountedMultiples.end();
}

bool LabelMolfileText(TMolecule& Mol, int32_t N, std::u16string& Text) {
  Text.clear();
  if (!Mol.AtomHasLabelMol(N)) return false;
  TOffFileBudget labels;
  TMolecule* label = Mol.GetAtomLabelMol(N, labels);
  if (!label) return false;
  auto copy = TMolecule::MakeCopy<TMolecule>(label);
  copy->ZeroRadicalsToHydrogens();
  return MolToMolfileString(copy.get(), 0, false, Text);
}

namespace {

// The element a labelled atom A's label molecule Label stands for (LabelElement).
std::u16string LabelElementOf(const TAtom& A, const TMolecule* Label) {
  const TAtom* a = &A;
  if (a->LongName.empty() || AtomHasSubMol(a) || RGroupNumberOf(*a)) return {};
  const TMolecule* label = Label;
  if (!label) return {};
  const TAtom* heavy = nullptr;
  int32_t ends = 0;
  for (int32_t i = 1; i <= label->AtomsCount(); ++i) {
    const TAtom* b = label->AtomPtr(i - 1);
    const std::u16string name = TrimStr(b->Name);
    if (name == u"R") ++ends;
    else if (name != u"H") {
      if (heavy) return {};
      heavy = b;
    }
  }
  const int32_t bonds = int32_t(std::count_if(a->NB.begin(), a->NB.end(), [](const TNeighbour& e) { return e.N > 0; }));
  if (!heavy || ends != bonds || heavy->Charge != 0 || heavy->RadicalType != 0 || heavy->Isotope != 0 ||
      !ElementOfSymbol(TrimStr(heavy->Name), false))
    return {};
  return CapitalizeFirst(TrimStr(heavy->Name));
}

// The hydrogens the label molecule of a group atom stands for: its hydrogen atoms and those of
// its other atoms; -1 without one.
int32_t LabelHydrogensOf(const TMolecule* Label) {
  const TMolecule* label = Label;
  if (!label) return -1;
  int32_t hydrogens = 0;
  for (int32_t i = 1; i <= label->AtomsCount(); ++i) {
    const TAtom* b = label->AtomPtr(i - 1);
    const std::u16string name = TrimStr(b->Name);
    if (name == u"H") ++hydrogens;
    else if (name != u"R") hydrogens += b->nH;
  }
  return hydrogens;
}

// The hydrogens atom N gets as Element, drawn with its bonds, charge and valence field.
int32_t ElementHydrogens(TMolecule& Mol, int32_t N, std::u16string_view Element) {
  TAtom& a = *Mol.AtomPtr(N - 1);
  const std::u16string name = a.Name, longName = a.LongName;
  const uint8_t nH = a.nH;
  const int32_t valence = a.Valence;
  a.Name = PadAtomName(AsciiUpperCase(Element));
  a.LongName.clear();
  ApplyValenceField(a, &Mol, valence > 0 ? valence - 1 : -1);
  const int32_t hydrogens = a.nH;
  a.Name = name, a.LongName = longName, a.nH = nH, a.Valence = valence;
  return hydrogens;
}

} // namespace

std::u16string LabelElement(TMolecule& Mol, int32_t N) {
  if (N < 1 || N > Mol.AtomsCount()) return {};
  const TAtom& a = *Mol.AtomPtr(N - 1);
  if (a.LongName.empty() || AtomHasSubMol(&a) || RGroupNumberOf(a)) return {};
  TOffFileBudget labels;
  return LabelElementOf(a, Mol.GetAtomLabelMol(N, labels));
}

int32_t AliasNamingMore(TMolecule& Mol, std::u16string& Alias, TWorkBudget& Budget) {
  Alias.clear();
  for (int32_t n = 1; n <= Mol.AtomsCount(); ++n) {
    const std::u16string element = AliasElement(Mol, n);
    if (element.empty()) {
      // An alias read as its atom names its hydrogens too: those written, else those the
      // element gets there without a valence of its own.
      const std::u16string text = Mol.GetAtomExtAttrValue(n, AtomAliasAttr);
      const std::optional<TAtomAlias> alias = text.empty() ? std::nullopt : ParseAtomAlias(text);
      if (!alias) continue;
      TAtom& a = *Mol.AtomPtr(n - 1);
      const int32_t named =
          alias->Hydrogens >= 0 ? alias->Hydrogens : AtomRulesOnCopy(&a, &Mol, true, 0).NH;
      if (named != a.nH) {
        Alias = text;
        return n;
      }
      continue;
    }
    // Read here within the file's budget; the calls below are given what it read.
    const TMolecule* label = Mol.GetAtomLabelMol(n, Budget);
    if (Budget.Spent()) return 0;
    // A label nothing reads is the unknown atoms' to refuse, naming it.
    if (!label) continue;
    const TAtom& a = *Mol.AtomPtr(n - 1);
    // The alias's group is that element alone, uncharged, with the hydrogens the element gets.
    const bool same = a.Charge == 0 && a.RadicalType == 0 && a.Isotope == 0 &&
                      LabelElementOf(a, label) == element &&
                      LabelHydrogensOf(label) == ElementHydrogens(Mol, n, element);
    if (!same) {
      Alias = a.LongName;
      return n;
    }
  }
  return 0;
}

std::u16string LabelledAtomElement(TMolecule& Mol, int32_t N) {
  if (std::u16string element = AliasElement(Mol, N); !element.empty()) return element;
  return LabelElement(Mol, N);
}

int32_t LabelledValenceField(TMolecule& Mol, int32_t N, std::u16string_view Element) {
  // The element the file drew: its field as the file gave it (kept as the user valence).
  if (!AliasElement(Mol, N).empty()) {
    const int32_t user = Mol.AtomPtr(N - 1)->Valence;
    return user > 0 ? user - 1 : -1;
  }
  return LabelValenceField(Mol, N, Element);
}

int32_t LabelValenceField(TMolecule& Mol, int32_t N, std::u16string_view Element) {
  // The label's hydrogens: those of its one heavy atom and its hydrogen atoms.
  TOffFileBudget labels;
  const int32_t hydrogens = LabelHydrogensOf(Mol.GetAtomLabelMol(N, labels));
  if (hydrogens < 0) return -1;
  TAtom& a = *Mol.AtomPtr(N - 1);
  const uint8_t own = a.nH;
  a.nH = static_cast<uint8_t>(std::min(hydrogens, 254));
  const int32_t v = ValenceFieldOf(a, &Mol, Element);
  a.nH = own;
  return v;
}

void WriteChargeAndRadical(TCTab& Table, TAtomLine& Line, int32_t AtomNum, int32_t Charge,
                           int32_t RadicalType) {
  if (IsRadicalMarkerCharge(Charge)) {
    Line.Charge = kChargeFieldDoublet;
    Table.SetProperty(RadicalKey, AtomNum, FileRadDoublet);
  } else if (Charge != 0) {
    if (Charge >= -3 && Charge <= 3) Line.Charge = 4 - Charge;
    if (IsFileCharge(Charge)) Table.SetProperty(ChargeKey, AtomNum, Charge);
  }
  switch (RadicalType) {
  case rt_MonoRad:
    Table.SetProperty(RadicalKey, AtomNum, FileRadDoublet);
    break;
  case rt_SingletBiRad:
    Line.Charge = kChargeFieldDoublet;
    Table.SetProperty(RadicalKey, AtomNum, FileRadSinglet);
    break;
  case rt_TripletBiRad:
    Table.SetProperty(RadicalKey, AtomNum, FileRadTriplet);
    break;
  default:
    break;
  }
}

// ---- Enhanced stereo ----

void AddEnhStereoToPropsBlock(TCTab& Table, std::unique_ptr<TEnhStereoColl> Coll) {
  if (!Coll) return;
  for (TEnhStereo* g : *Coll) {
    Table.SetAttr(EnhStereoKey, g->Num, g->AttrName);
    for (int32_t a : g->AtomNums) Table.SetAttr(EnhStereoKey, g->Num, a);
  }
}

// ---- The table of a molecule ----

std::unique_ptr<TCTab> TCTab::InitMol(TMolecule* Mol, TSDFMolWriteOptionsSet Options) {
  auto table = std::make_unique<TCTab>();
  if (!Mol) table->RaiseFail();
  // The chiral flag of a table read is written as read: wedges of relative or racemic centres
  // (a V3000 table of AND and OR groups alone, flag 0) are no absolute ones in another form.
  const auto* read = dynamic_cast<const TSDFMolecule*>(Mol);
  if ((Options & sExportTo3000Always) ||
      ((Options & sChooseFormatAutomatically) && NeedsV3000(*Mol))) {
    table->CountsLine->Version = V3000Version;
    table->CTab3000 = TCTab3000::CreateStub(table.get());
    table->CTab3000->InitMol(*Mol, Options);
    if (read && read->ChiralFlag) table->CTab3000->CountsLine->Chiral = *read->ChiralFlag;
    return table;
  }
  TCTabWriter(*table, *Mol, Options).Run();
  if (read && read->ChiralFlag) table->CountsLine->Chiral = *read->ChiralFlag;
  return table;
}
