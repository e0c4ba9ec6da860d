#include "chemfiles/sdfsgconvert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "chemfiles/ctab.h"
#include "chemfiles/ctab3000.h"
#include "chemfiles/lines3000.h"
#include "chemfiles/templates3000.h"
#include "containers/zyxlocks.h"
#include "core/strnum.h"
#include "molecule/anhydride.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseqgroups.h"
#include "molecule/biosubmol.h"
#include "molecule/bsqpacker.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molexpand.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculeproxy.h"
#include "molecule/oligomers.h"
#include "molecule/userbioseq.h"

namespace {

// Drawing units beyond the atoms of a single atom's placed brackets.
constexpr double kPlacedBracketMargin = 100;

std::atomic<TBioMolGroupsTemplates*> GUserGroups{nullptr};
// Created at start-up; the user file is read once under it.
TZYXCriticalSection* GUserGroupsLock = nullptr;

std::unique_ptr<TBioMolGroupsTemplates> LoadUserGroups() {
  std::unique_ptr<TBioMolGroupsTemplates> groups;
  LoadUserBioSeqFile(nullptr, nullptr, &groups, false,
                     &LoadGroupsOfClass<TBioMolGroupsTemplates>);
  return groups;
}

TBioMolGroupsTemplates* UserGroupsTemplates() {
  GetGroupsLocked(&LoadUserGroups, GUserGroups, GUserGroupsLock, false);
  return GUserGroups.load(std::memory_order_acquire);
}

// The residue classes by stored kind, as the residue module registers them.
enum : int32_t { kKindNonTemplate = 1, kKindGroup = 3, kKindUser = 4 };

// Atom N (1-based); nil outside.
TAtom* AtomNo(const TMolecule& M, int32_t N) {
  return N >= 1 && N <= M.AtomsCount() ? M.AtomPtr(N - 1) : nullptr;
}

// A superatom group one atom can stand for: its atoms are joined by their own bonds, and no
// atom outside is bonded to more than one of them (the abbreviated atom would hold two
// entries for one neighbour).
bool SuperatomGroupContractible(const TMolecule& M, const TDynInt32Array& Atoms) {
  const int32_t n = M.AtomsCount();
  std::vector<char> inGroup(size_t(n) + 1, 0), reached(size_t(n) + 1, 0), outside(size_t(n) + 1, 0);
  for (int32_t a : Atoms) inGroup[size_t(a)] = 1;
  std::vector<int32_t> stack{Atoms.front()};
  reached[size_t(Atoms.front())] = 1;
  size_t count = 1;
  while (!stack.empty()) {
    const int32_t a = stack.back();
    stack.pop_back();
    for (const TNeighbour& e : AtomNo(M, a)->NB) {
      if (e.N < 1 || e.N > n) continue;
      if (!inGroup[size_t(e.N)]) {
        if (outside[size_t(e.N)]++) return false;
      } else if (!reached[size_t(e.N)]) {
        reached[size_t(e.N)] = 1;
        ++count;
        stack.push_back(e.N);
      }
    }
  }
  return count == Atoms.size();
}

void ProcessSGroups2000(TSDFMolecule& Mol, TCTab& Table, TSDFSGroups& Groups) {
  if (!Mol.MolFile()) return;
  TSDFMolSGroupsConverter converter(Mol);
  converter.ProcessSGroups2000(*Mol.MolFile(), Groups);
  if (!converter.Refusal.empty()) Mol.RefuseRead(converter.Refusal);
  Mol.RemoveTrivialBioSequences();
}

void ProcessSGroups3000(TSDFMolecule& Mol, TCTab3000& Table, TSDFSGroups& Groups) {
  if (!Mol.MolFile()) return;
  TSDFMolSGroupsConverter converter(Mol);
  converter.ProcessSGroups3000(*Mol.MolFile());
  if (!converter.Refusal.empty()) Mol.RefuseRead(converter.Refusal);
  Mol.RemoveTrivialBioSequences();
}

bool ContractSGroups(TSDFMolecule& Mol, TSDFSGroups& Groups, bool V3000) {
  Mol.FoldedCopies.clear();
  TMolContracter contracter(Mol, Groups, V3000);
  std::u16string why = contracter.Contract();
  if (!why.empty()) return Mol.RefuseRead(std::move(why));
  for (const TSDFSGroup* g : contracter.LeftDrawn()) const_cast<TSDFSGroup*>(g)->KeptDrawn = true;
  return true;
}

} // namespace

// ---- Residue classes ----

void ReplaceSubMolClass(TAtom* Atom, const TSDFSGroup& Group, TAtomSubMolClass Class) {
  TAtomSubMolecule* old = AtomSubMol(Atom);
  // Without the residue module's classes nothing is replaced.
  if (!old || !Class) return;
  std::unique_ptr<TAtomSubMolecule> copy(Class());
  copy->CopyM(old, true);
  if (auto* r = dynamic_cast<TNonTemplateBioSubMolecule*>(copy.get())) r->CopyResidueFrom(old);
  TAtomSubMolecule* c = copy.get();
  auto cont = std::make_unique<TAtomSubMolContainer>(copy.release(), true);
  cont->NB = Atom->SubMolCont->NB;
  SetAtomSubMolCont(Atom, cont.release());
  TMoleculeProxy sub(c);
  TCTBioSeq::SetDefAttachAtomsFromSGroup(sub, Group);
}

bool TCTSDFBioSeq::ConvertToKnownGroup(TAbstractAtom Atom) {
  TAtom* a = ProxyAtom(Atom);
  TAtomSubMolecule* sub = AtomSubMol(a);
  TBioMolGroupsTemplates* std = BioGroupsTemplates(false);
  if (!sub || !std) return false;
  TDynInt32Array map;
  std::unique_ptr<TGroupBioSubMolecule> found = std->GetEqualGroup(sub, a->LongName, &map);
  if (!found)
    if (TBioMolGroupsTemplates* user = UserGroupsTemplates())
      found = user->GetEqualGroup(sub, a->LongName, &map);
  // The file's order of the group's atoms is no template's: each bond enters the template
  // atom its drawn atom was matched with, or the group stays as drawn.
  return found && CarryAttachmentsThrough(a, std::move(found), map);
}

void TCTSDFBioSeq::MakeGroupSubMol(TAbstractAtom Atom, const TSDFSGroup& Group) {
  ReplaceSubMolClass(ProxyAtom(Atom), Group, SubMolKindClasses[kKindGroup]);
}

void TCTSDFBioSeq::MakeNonTemplateSubMol(TAbstractAtom Atom, const TSDFSGroup& Group) {
  ReplaceSubMolClass(ProxyAtom(Atom), Group, SubMolKindClasses[kKindNonTemplate]);
}

void TCTSDFBioSeq::MakeUserSubMol(TAbstractAtom Atom, const TSDFSGroup& Group) {
  ReplaceSubMolClass(ProxyAtom(Atom), Group, SubMolKindClasses[kKindUser]);
}

namespace {

// Two records of one drawn bracket: the same label on the same brackets.
bool SameBrackets(const TMolDataMonomer& A, const TMolDataMonomer& B) {
  if (A.BottomLabel != B.BottomLabel || A.TopLabel != B.TopLabel || A.BracketsCount() != B.BracketsCount())
    return false;
  for (int32_t i = 0; i < A.BracketsCount(); ++i) {
    float a[4], b[4];
    A.GetBracket(i, a[0], a[1], a[2], a[3]);
    B.GetBracket(i, b[0], b[1], b[2], b[3]);
    if (!std::equal(std::begin(a), std::end(a), std::begin(b))) return false;
  }
  return true;
}

} // namespace

void TCTSDFBioSeq::DoSetSGroup(const TSDFSGroup& Group, const TMolFile& MF, int32_t Num) {
  if (!Group.IsAbbreviation() || Group.SGAtomList.empty()) return;
  TSDFMolecule& m = *Owner;
  if (!FClaimedRead) {
    FClaimedRead = true;
    for (int32_t i = 1; i <= m.AtomsCount(); ++i)
      if (const int32_t g = m.GetAtomMark(i, kSGMarkSuperatom); g > 0) {
        if (size_t(g) >= FClaimed.size()) FClaimed.resize(size_t(g) + 1);
        FClaimed[size_t(g)].push_back(m.AtomPtr(i - 1));
      }
  }
  // The atoms' numbers now: contractions of other groups renumber the molecule.
  TDynInt32Array atoms;
  if (Num >= 1 && size_t(Num) < FClaimed.size())
    for (const TAtom* a : FClaimed[size_t(Num)]) atoms.push_back(a->Num);
  std::sort(atoms.begin(), atoms.end());
  // A trivial group (no atom, or one heavy atom) stays as drawn, and so does one that no
  // single atom can stand for.
  if (atoms.empty() || (atoms.size() == 1 && AtomNo(m, atoms[0])->Name != u"H ")) return;
  if (!SuperatomGroupContractible(m, atoms)) return;

  const bool lgrp = IsLGRP(MF, Group);
  TRPoint p{};
  TAtom* first = AtomNo(m, atoms[0]);
  const bool placed = GetCoordsForSGroupAtom(MF, Group, p);
  TAtom* owner = m.AddAtom(u"R ");
  owner->nH = 0;
  if (placed) m.SetAtomCoords(*owner, p.X, p.Y, 0);
  else owner->X = first->X, owner->Y = first->Y;
  owner->LongName = Group.SGSubscript;
  // A bracket around the group and more (a repeating unit with a phenyl drawn as "Ph") holds
  // the atom that stands for the group, and the group gets no copy of it.
  std::vector<TMolDataMonomer*> brackets;
  if (TMolDataMonomers* all = m.MonomersOrNil())
    for (TMolDataMonomer* b : *all)
      if (b && std::any_of(atoms.begin(), atoms.end(), [b](int32_t A) { return b->HasAtom(A); }) &&
          b->Count() > static_cast<int32_t>(atoms.size()))
        brackets.push_back(b);
  try {
    m.CollapseToSubMol(atoms, owner->Num, nullptr, nullptr);
  } catch (const EFail&) {
    m.DeleteAtom(owner->Num, false);
    return;
  }
  if (!AtomHasSubMol(owner)) {
    m.DeleteAtom(owner->Num, false);
    return;
  }
  if (TMolDataMonomers* all = m.MonomersOrNil())
    for (TMolDataMonomer* b : brackets)
      if (all->IndexOf(b) >= 0) b->AddAtomNum(owner->Num);
  if (TMolDataMonomers* inner = AtomSubMol(owner)->MonomersOrNil())
    for (int32_t i = inner->Count() - 1; i >= 0; --i)
      if (std::any_of(brackets.begin(), brackets.end(),
                      [c = inner->At(i)](const TMolDataMonomer* b) { return SameBrackets(*b, *c); }))
        inner->Free(inner->At(i));
  if (!InsertAsBsqAtom(owner, Group, MF)) MakeGroupResidue(owner, Group);
  if (Group.IsLinker()) ConvertToBioSeqLinker(owner, Group);
  owner->Reserved[kSGMarkSuperatom - 1] = Num;
  if (lgrp) {
    Delete(owner);
    m.DeleteAtom(owner->Num, false);
  }
}

// ---- The converter ----

TSDFMolSGroupsConverter::TSDFMolSGroupsConverter(TSDFMolecule& M)
    : TCTSGroupsConverter(std::make_unique<TMoleculeProxy>(&M)), Mol(&M) {}

TAbstractAtom TSDFMolSGroupsConverter::GetAtomByNumber(int32_t N) {
  return AtomNo(*Mol, AtomOfLine(Mol->FileAtoms(false), N));
}

std::unique_ptr<TCTBioSeq> TSDFMolSGroupsConverter::CreateBioSeqCollector() {
  return std::make_unique<TCTSDFBioSeq>(MolP.get(), Mol);
}

std::unique_ptr<TAbstrBsqPacker> TSDFMolSGroupsConverter::CreatePacker() {
  return std::make_unique<TMolBsqPacker>(MolP.get());
}

std::unique_ptr<TAnhydrideDetector> TSDFMolSGroupsConverter::CreateAnhydrideDetector() {
  return std::make_unique<TMolAnhydrideDetector>(Mol);
}

void TSDFMolSGroupsConverter::SetBioSequenceCaptions(TAbstractBiosequence Bsq) {
  auto* b = static_cast<TMolDataSpecialBond*>(Bsq);
  const uint8_t view = b->BsqAbbrevView() == TBsqAbbreviationView::bav3Letter ? 1 : 0;
  for (int32_t i = 0; i < MolP->GetBioSeqAtomsCount(Bsq); ++i) {
    TAbstractAtom a = MolP->GetBioSeqAtom(Bsq, i);
    std::u16string caption;
    GetBioAtomCaption(MolP->ProxyClass(), a, view, caption);
    if (!caption.empty()) ProxyAtom(a)->LongName = caption;
  }
}

std::u16string
TSDFMolSGroupsConverter::ConvertMFTemplateToSubMol(TAbstractAtom Atom, int32_t ALNum,
                                                   const TSDF3000Template& Template) {
  std::unique_ptr<TSDFMolecule> tm;
  try {
    if (Template.MolFile) tm = TSDFMolecule::MakeFromMolFile(Template.MolFile.get(), true);
  } catch (const EFail& e) {
    return Template.Described() + u" does not read: " + e.Message();
  }
  if (!tm || tm->AtomsCount() == 0) return Template.Described() + u" holds no atoms";
  TAtom* owner = ProxyAtom(Atom);
  TCTab3000* t = Mol->CTab() ? Mol->CTab()->CTab3000.get() : nullptr;
  const TAtomLine3000* line = t && t->AtomLines ? t->AtomLines->Line(ALNum) : nullptr;
  // Each bond of the atom enters the template at the point its ATTCHORD names for that
  // neighbour: a bond named at no point, or a point at no bond, would be another molecule.
  struct TEntry {
    TAtom* Neighbour;
    const TSDF3000AttachOrder* Point;
  };
  std::vector<TEntry> named;
  if (line && line->AttachOrders)
    for (const TSDF3000AttachOrder& o : *line->AttachOrders) {
      TAtom* n = ProxyAtom(GetAtomByNumber(o.Atom1));
      if (!n)
        return u"its ATTCHORD names atom " + IntStr(o.Atom1) + u", which is no atom of the table";
      if (GetNeighNum(owner, n->Num) == 0)
        return u"its ATTCHORD names atom " + IntStr(o.Atom1) + u", to which it has no bond";
      for (const TEntry& e : named)
        if (e.Neighbour == n) return u"its ATTCHORD names atom " + IntStr(o.Atom1) + u" twice";
      const TSDF3000AttachOrder* point = nullptr;
      if (const TSDF3000AttachOrders* points = Template.Points())
        for (const TSDF3000AttachOrder& p : *points)
          if (!point && AsciiUpperCase(p.Order) == AsciiUpperCase(o.Order)) point = &p;
      if (!point)
        return Template.Described() + u" has no point " + o.Order + u", which its ATTCHORD names";
      named.push_back({n, point});
    }
  for (const TNeighbour& e : owner->NB) {
    if (e.N <= 0) continue;
    if (std::none_of(named.begin(), named.end(),
                     [&](const TEntry& x) { return x.Neighbour->Num == e.N; }))
      return u"its bond to atom " + IntStr(FileNumberOf(*Mol->AtomPtr(e.N - 1))) +
             u" enters the template at no point: its ATTCHORD does not name that atom";
  }

  std::unique_ptr<TNonTemplateBioSubMolecule> res = TNonTemplateBioSubMolecule::MakeCopy(tm.get());
  TNonTemplateBioSubMolecule* r = res.get();
  KeepResidueClassAndLabel(*r, Template.TempClass, Template.Label3L);
  SetAtomSubMolCont(owner, new TAtomSubMolContainer(res.release(), true));
  TMoleculeProxy sub(r);
  const TDefAttaches defs = GetDefAttaches(sub, *Template.MolFile);
  const TFileNumberMap atoms(sub);
  // Entries are set after the residue is renumbered: neighbour and residue atom.
  std::vector<std::pair<TAtom*, TAtom*>> entries;
  for (const TEntry& e : named) {
    TAtom* inner = ProxyAtom(atoms.At(e.Point->Atom1));
    TAtom* leaving = e.Point->Atom2 ? ProxyAtom(atoms.At(e.Point->Atom2)) : nullptr;
    if (!inner || (e.Point->Atom2 && !leaving))
      return Template.Described() + u": its point " + e.Point->Order + u" names atom " +
             IntStr(inner ? e.Point->Atom2 : e.Point->Atom1) + u", which its table lacks";
    entries.push_back({e.Neighbour, inner});
    if (leaving) {
      r->DeleteBond(inner->Num, leaving->Num);
      if (inner->nH < 254) ++inner->nH;
      leaving->Num = 0;
    }
  }
  const int32_t before = Mol->AtomsCount();
  ExtractNonSGAtoms(sub, *Template.MolFile, Atom, *MolP);
  // A leaving group left on the molecule stands where the residue atom stands, in its kind of
  // coordinates: the template's real ones beside the molecule's drawing ones would make the
  // whole molecule read by its real coordinates, every residue's atoms at one point and no
  // configuration in their wedges.
  for (int32_t i = before + 1; i <= Mol->AtomsCount(); ++i) {
    TAtom* c = Mol->AtomPtr(i - 1);
    c->X = owner->X, c->Y = owner->Y;
    c->Xr = owner->Xr, c->Yr = owner->Yr, c->Zr = owner->Zr;
    c->HasRealCoord = owner->HasRealCoord;
  }
  r->ReNum(false);
  r->CorrectAllNh();
  for (int32_t k = 1; k <= 4; ++k)
    if (defs[k] && r->IndexOf(ProxyAtom(defs[k])) >= 0) r->SetDefAttachAtom(k, ProxyAtom(defs[k]));
  for (auto [neighbour, inner] : entries) {
    if (r->IndexOf(inner) < 0)
      return Template.Described() + u": the atom its point for atom " +
             IntStr(FileNumberOf(*neighbour)) + u" names leaves the template";
    SetSubMolAttachAtom(owner, neighbour->Num, inner->Num);
  }
  for (int32_t i = 1; i <= r->AtomsCount(); ++i) SetFileNumber(*r->AtomPtr(i - 1), 0);
  // The residue and the atoms taken out of it changed what the atoms hold.
  Mol->FileAtomsChanged();
  return {};
}

namespace {

bool IsHydrogenAtom(const TAtom& A) { return A.Name == u"H " || A.Name == u"D " || A.Name == u"T "; }

} // namespace

std::u16string TSDFMolSGroupsConverter::UnitHydrogens(const TSDFSGroup& Poly, TDynInt32Array& Atoms) const {
  std::unordered_set<int32_t> inUnit(Atoms.begin(), Atoms.end());
  const std::u16string group = u"S-group " + IntStr(Poly.Num) + u" (" + Poly.SGType + u"): hydrogen atom ";
  auto line = [this](int32_t N) { return FileNumberOf(*Mol->AtomPtr(N - 1)); };
  TDynInt32Array added;
  // The hydrogens next to the unit's atoms, and those listed in it: each atom's bonds once.
  std::unordered_set<int32_t> seen;
  auto look = [&](int32_t H) -> std::u16string {
    const TAtom* h = AtomNo(*Mol, H);
    if (!h || !IsHydrogenAtom(*h) || !seen.insert(H).second) return {};
    int32_t inside = 0, outside = 0, other = 0;
    for (const TNeighbour& e : h->NB)
      if (e.N > 0) (inUnit.count(e.N) ? inside : outside)++, other = e.N;
    const bool listed = inUnit.count(H) > 0;
    if (inside + outside == 1 && inside == 1 && !listed) added.push_back(H);
    else if (inside + outside == 1 && outside == 1 && listed)
      return group + IntStr(line(H)) + u" lies inside it, its only neighbour, atom " + IntStr(line(other)) +
             u", outside";
    else if (inside > 0 && outside > 0)
      return group + IntStr(line(H)) + u" bridges atoms inside and outside it";
    return {};
  };
  for (int32_t a : Atoms) {
    if (std::u16string why = look(a); !why.empty()) return why;
    if (const TAtom* atom = AtomNo(*Mol, a))
      for (const TNeighbour& e : atom->NB)
        if (e.N > 0)
          if (std::u16string why = look(e.N); !why.empty()) return why;
  }
  Atoms.insert(Atoms.end(), added.begin(), added.end());
  return {};
}

void TSDFMolSGroupsConverter::DoSetPolymer(const TSDFSGroup& Poly) {
  if (Poly.SGAtomList.empty() || !Poly.RealPolymer()) return;
  TDynInt32Array atoms = AtomsOfLineList(Poly.SGAtomList, Mol->FileAtoms(false));
  // A hydrogen drawn on a unit's atom is the unit's (programs that add hydrogens to a
  // polymer leave them out of the list); one the list puts across the bracket is refused.
  if (Poly.SGType != u"MUL")
    if (std::u16string why = UnitHydrogens(Poly, atoms); !why.empty()) {
      Mol->RefuseRead(std::move(why));
      return;
    }
  // A bracket is kept by its caption: a repeat unit labelled as another kind is captioned
  // ("c" a component's, "co" a copolymer's) would come back as that kind.
  const std::u16string caption = Poly.GetBottomText();
  if (Poly.SGType == u"SRU") {
    std::u16string kind, subType, subscript;
    int32_t comp = 0;
    SGTypeFromBottomText(caption, false, kind, subType, comp, subscript);
    if (kind != u"SRU") {
      Mol->RefuseRead(u"S-group " + IntStr(Poly.Num) + u" (SRU): its label \"" + caption +
                      u"\" is the caption of a " + kind + u" bracket, which it would be read back as");
      return;
    }
  }
  auto mon = std::make_unique<TMolDataMonomer>();
  for (int32_t a : atoms) mon->AddAtomNum(a);
  if (mon->Count() == 0) return;
  mon->TopLabel = Poly.GetTopText();
  mon->BottomLabel = caption;
  mon->LeftTopLabel = Poly.GetLeftTopText();
  mon->LeftBottomLabel = Poly.GetLeftBottomText();
  mon->AverageMW = Poly.GetAverageMW();
  // The label of a kind whose caption is no label (a component's, a mixture's) is kept beside
  // the caption.
  if (Poly.SGType != u"SRU" && Poly.SGType != u"MUL") mon->FileLabel = Poly.SGSubscript;
  mon->BracketType = Poly.SGBrStyle == 1 ? 2 : Poly.SGBrStyle == 2 ? 3 : 1;
  auto convert = [this](float FX, float FY, float& X, float& Y) {
    if (Mol->PlainCTab) {
      X = static_cast<float>(TrueRound((FX - Mol->XMin) * Mol->XYScale));
      Y = static_cast<float>(-TrueRound((FY - Mol->YMin) * Mol->XYScale));
    } else {
      X = FX, Y = -FY;
    }
  };
  double maxX = -2147483648.0, minX = 2147483648.0;
  const std::vector<float>& d = Poly.SGDisplayInfo;
  for (size_t i = 0; i + 3 < d.size(); i += 4) {
    float x1, y1, x2, y2;
    convert(d[i], d[i + 1], x1, y1);
    convert(d[i + 2], d[i + 3], x2, y2);
    mon->AddBracket(x1, y1, x2, y2);
    const int32_t idx = static_cast<int32_t>(i / 4);
    for (float x : {x1, x2}) {
      if (x > maxX) maxX = x, mon->RightBracketIdx = idx;
      else if (x < minX) minX = x, mon->LeftBracketIdx = idx;
    }
  }
  // A group drawn without brackets keeps its atoms and kind; the brackets are placed around
  // its atoms, so that every writer has them.
  if (mon->BracketsCount() == 0) PlaceBrackets(*mon);
  Mol->Monomers()->Insert(mon.release());
}

void TSDFMolSGroupsConverter::PlaceBrackets(TMolDataMonomer& Mon) {
  // The brackets use the coordinates the file's brackets would be converted to: drawing
  // units for a flat table, the real ones otherwise.
  const bool plain = Mol->PlainCTab;
  auto x = [plain](const TAtom* A) { return plain ? double(A->X) : double(A->Xr); };
  auto y = [plain](const TAtom* A) { return plain ? double(A->Y) : double(A->Yr); };
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int32_t i = 0; i < Mon.Count(); ++i) {
    const TAtom* a = Mol->AtomPtr(Mon.GetAt(i) - 1);
    if (i == 0 || x(a) < minX) minX = x(a);
    if (i == 0 || x(a) > maxX) maxX = x(a);
    if (i == 0 || y(a) < minY) minY = y(a);
    if (i == 0 || y(a) > maxY) maxY = y(a);
  }
  // Half a mean bond of the molecule beyond the atoms; a tenth of the drawing without bonds.
  double sum = 0;
  int32_t bonds = 0;
  double left = 0, right = 0, top = 0, bottom = 0;
  for (int32_t i = 1; i <= Mol->AtomsCount(); ++i) {
    const TAtom* a = Mol->AtomPtr(i - 1);
    if (i == 1 || x(a) < left) left = x(a);
    if (i == 1 || x(a) > right) right = x(a);
    if (i == 1 || y(a) < top) top = y(a);
    if (i == 1 || y(a) > bottom) bottom = y(a);
    for (const TNeighbour& e : a->NB)
      if (e.N > i) {
        const TAtom* b = Mol->AtomPtr(e.N - 1);
        sum += std::hypot(x(a) - x(b), y(a) - y(b));
        ++bonds;
      }
  }
  double margin = bonds > 0 ? sum / bonds / 2 : std::max(right - left, bottom - top) / 10;
  if (margin <= 0) margin = plain ? kPlacedBracketMargin : 0.5;
  const auto f = [](double V) { return static_cast<float>(V); };
  // Left bracket from bottom to top, right bracket from top to bottom, as drawn by hand.
  Mon.AddBracket(f(minX - margin), f(maxY + margin), f(minX - margin), f(minY - margin));
  Mon.AddBracket(f(maxX + margin), f(minY - margin), f(maxX + margin), f(maxY + margin));
  Mon.LeftBracketIdx = 0;
  Mon.RightBracketIdx = 1;
}

// ---- Multiple groups ----

std::u16string TAbstractMolContracter::CheckCopies(const TSDFSGroup& Group, int32_t Count,
                                                   TDynInt32Array& Unit, bool& AsDrawn) {
  AsDrawn = false;
  const int32_t limit = AtomLimit();
  const auto& all = Group.SGAtomList;
  if (Count < 1 || Count > MaxMultipleGroupCount)
    return u"a count of " + IntStr(Count) + u" copies (1 to " + IntStr(MaxMultipleGroupCount) +
           u" are read)";
  // Place of each atom in the group's list; 0 for atoms outside. This group's places are
  // cleared again on every way out.
  TDynInt32Array& place = FPlace;
  place.resize(size_t(limit) + 1, 0);
  struct TClearPlaces {
    TDynInt32Array& Place;
    const TDynInt32Array& Atoms;
    ~TClearPlaces() {
      for (int32_t a : Atoms)
        if (a >= 1 && size_t(a) < Place.size()) Place[size_t(a)] = 0;
    }
  } clearPlaces{place, all};
  for (size_t i = 0; i < all.size(); ++i) {
    const int32_t a = all[i];
    if (a < 1 || a > limit) return u"atom " + IntStr(FileNumberOfAtom(a)) + u" of its list is no atom of the table";
    if (place[size_t(a)]) return u"atom " + IntStr(FileNumberOfAtom(a)) + u" is listed twice";
    place[size_t(a)] = int32_t(i) + 1;
  }
  const auto& parents = Group.SPAtomList;
  if (all.empty() || all.size() % size_t(Count) != 0 ||
      (!parents.empty() && all.size() != parents.size() * size_t(Count)))
    return u"a count of " + IntStr(Count) + u", but " + IntStr(int32_t(all.size())) +
           u" atoms drawn for " + IntStr(int32_t(parents.empty() ? 0 : parents.size())) +
           u" parent atoms";
  const size_t k = all.size() / size_t(Count);
  Unit.assign(k, 0);
  if (parents.empty()) {
    // Without parent atoms the first copy drawn is the unit.
    std::copy(all.begin(), all.begin() + std::ptrdiff_t(k), Unit.begin());
  } else {
    for (int32_t p : parents) {
      if (p < 1 || p > limit || !place[size_t(p)])
        return u"parent atom " + IntStr(FileNumberOfAtom(p)) + u" lies outside the group";
      int32_t& slot = Unit[size_t(place[size_t(p)] - 1) % k];
      if (slot)
        return u"parent atoms " + IntStr(FileNumberOfAtom(slot)) + u" and " + IntStr(FileNumberOfAtom(p)) +
               u" stand for one atom";
      slot = p;
    }
  }
  // Each copy holds the unit's elements, bonded among themselves as the unit is.
  for (size_t i = 0; i < all.size(); ++i) {
    const int32_t a = all[i], u = Unit[i % k];
    if (AtomKind(a) != AtomKind(u))
      return u"atom " + IntStr(FileNumberOfAtom(a)) + u" of a copy is no " + TrimStr(AtomKind(u)) +
             u" as atom " + IntStr(FileNumberOfAtom(u)) + u" of the unit";
    const TDynInt32Array unitNeighbours = NeighboursOf(u);
    for (int32_t n : NeighboursOf(a)) {
      const int32_t j = place[size_t(n)] - 1;
      if (j < 0 || size_t(j) / k != i / k) continue;
      const int32_t m = Unit[size_t(j) % k];
      if (std::find(unitNeighbours.begin(), unitNeighbours.end(), m) == unitNeighbours.end())
        return u"the bond " + IntStr(FileNumberOfAtom(a)) + u"-" + IntStr(FileNumberOfAtom(n)) +
               u" of a copy is not in the unit";
    }
  }
  return Count > 1 ? CheckDrawnOut(Group, Count, Unit, k, AsDrawn) : std::u16string();
}

std::u16string TAbstractMolContracter::CheckDrawnOut(const TSDFSGroup& Group, int32_t Count,
                                                     const TDynInt32Array& Unit, size_t K,
                                                     bool& AsDrawn) const {
  const auto& all = Group.SGAtomList;
  const TDynInt32Array& place = FPlace;
  auto copyOf = [&](int32_t A) { return size_t(place[size_t(A)] - 1) / K; };
  auto posOf = [&](int32_t A) { return size_t(place[size_t(A)] - 1) % K; };
  const size_t unitCopy = copyOf(Unit[0]);
  for (int32_t u : Unit)
    if (copyOf(u) != unitCopy) return u"its parent atoms lie in more than one copy";
  struct TOuter {
    size_t Copy, Pos;
    int32_t Atom, Code;
  };
  struct TLink {
    size_t Copy1, Pos1, Copy2, Pos2;
    int32_t Code; // as seen from the first end
  };
  std::vector<TOuter> outer;
  std::vector<TLink> links;
  std::vector<int32_t> inner(size_t(Count), 0);
  for (int32_t a : all)
    for (int32_t n : NeighboursOf(a)) {
      if (!(n >= 1 && size_t(n) < place.size() && place[size_t(n)])) {
        outer.push_back({copyOf(a), posOf(a), n, BondCode(a, n)});
      } else if (a < n) {
        if (copyOf(a) == copyOf(n)) ++inner[copyOf(a)];
        else links.push_back({copyOf(a), posOf(a), copyOf(n), posOf(n), BondCode(a, n)});
      }
    }
  for (size_t c = 0; c < inner.size(); ++c)
    if (inner[c] != inner[unitCopy])
      return u"copy " + IntStr(int32_t(c) + 1) + u" has " + IntStr(inner[c]) + u" bonds of its own, the unit " +
             IntStr(inner[unitCopy]);
  const std::u16string refusal =
      u"its copies are not drawn as the count draws them out again (alone, each on one outer "
      u"atom as the unit, or a chain between two outer atoms)";
  // Head to head turns every second copy round: drawn as the file has it, not checked here.
  if (AsciiUpperCase(TrimStr(Group.SGConn)) == u"HH") return {};
  if (links.empty()) {
    if (outer.empty()) return {};
    // Each copy on the same outer atom by the same place and bond.
    std::vector<char> seen(size_t(Count), 0);
    for (const TOuter& o : outer) {
      if (seen[o.Copy] || o.Pos != outer[0].Pos || o.Atom != outer[0].Atom || o.Code != outer[0].Code)
        return refusal;
      seen[o.Copy] = 1;
    }
    return outer.size() == size_t(Count) ? std::u16string() : refusal;
  }
  // The links of each copy: a walk costs the copies, not copies times links.
  std::vector<std::vector<size_t>> linksOf(static_cast<size_t>(Count));
  for (size_t i = 0; i < links.size(); ++i) {
    linksOf[links[i].Copy1].push_back(i);
    linksOf[links[i].Copy2].push_back(i);
  }
  // Walks the copies from Start, each step along the one link from the copy's tail to an
  // unvisited copy's head place that Takes accepts: the last copy reached, or none where a
  // step finds no such link or more than one.
  auto walk = [&](size_t Start, size_t HeadPos, auto&& Takes) -> std::optional<size_t> {
    std::vector<char> visited(size_t(Count), 0);
    size_t cur = Start;
    visited[cur] = 1;
    for (int32_t step = 1; step < Count; ++step) {
      int32_t found = 0;
      size_t next = 0;
      for (size_t i : linksOf[cur]) {
        const TLink& l = links[i];
        const bool fromFirst = l.Copy1 == cur;
        const size_t other = fromFirst ? l.Copy2 : l.Copy1;
        const size_t from = fromFirst ? l.Pos1 : l.Pos2, to = fromFirst ? l.Pos2 : l.Pos1;
        const int32_t code = fromFirst ? l.Code : ReverseBondCode(l.Code);
        if (!visited[other] && to == HeadPos && Takes(from, code)) ++found, next = other;
      }
      if (found != 1) return std::nullopt;
      visited[cur = next] = 1;
    }
    return cur;
  };
  // A chain to the molecule's end: the head's outer bond on one copy, each copy's tail
  // bonded to the next copy's head by one place and code, the last copy's tail bonded to
  // nothing. The fold would draw every copy out on the outer atom: the drawing is read as it
  // is.
  if (outer.size() == 1 && links.size() == size_t(Count) - 1) {
    std::optional<std::pair<size_t, int32_t>> tail; // the tail's place and its link's code
    const bool chain = walk(outer[0].Copy, outer[0].Pos, [&](size_t From, int32_t Code) {
                         if (!tail) tail = std::make_pair(From, Code);
                         return *tail == std::make_pair(From, Code);
                       }).has_value();
    if (!chain) return refusal;
    AsDrawn = true;
    return {};
  }
  // A chain: the head's outer bond on one end copy, the tail's on the other, each copy's
  // tail bonded to the next copy's head as the tail is to its outer atom.
  if (outer.size() != 2 || outer[0].Atom == outer[1].Atom || links.size() != size_t(Count) - 1)
    return refusal;
  for (int turn = 0; turn < 2; ++turn) {
    const TOuter& head = outer[size_t(turn)];
    const TOuter& tail = outer[size_t(1 - turn)];
    const std::optional<size_t> last = walk(head.Copy, head.Pos, [&](size_t From, int32_t Code) {
      return From == tail.Pos && Code == tail.Code;
    });
    if (last && *last == tail.Copy) return {};
  }
  return refusal;
}

std::u16string TAbstractMolContracter::OnMoleculeAtoms(const TSDFSGroup& Group,
                                                       const TDynInt32Array& Lines,
                                                       std::unique_ptr<TSDFSGroup>& Mapped) {
  Mapped = TSDFSGroup::CopyWhole(Group);
  if (Lines.empty()) return {};
  const std::pair<TDynInt32Array*, std::u16string_view> lists[] = {
      {&Mapped->SGAtomList, u"atom "}, {&Mapped->SPAtomList, u"parent atom "}};
  for (auto [list, what] : lists) {
    TDynInt32Array atoms;
    // Atoms of one abbreviation all stand at its atom, which the list then names once; a
    // number the file lists twice stays twice.
    std::unordered_map<int32_t, int32_t> lineOf;
    for (int32_t line : *list) {
      const int32_t a = AtomOfLine(Lines, line);
      if (a == 0) return std::u16string(what) + IntStr(line) + u" of its list is no atom of the table";
      if (auto [it, first] = lineOf.emplace(a, line); first || it->second == line) atoms.push_back(a);
    }
    *list = std::move(atoms);
  }
  return {};
}

std::u16string TAbstractMolContracter::Contract() {
  struct TFold {
    const TSDFSGroup* Group;
    TDynInt32Array Unit;
  };
  std::vector<TFold> folds, keptDrawn;
  // Each multiple group on the atoms its file numbers name now: contractions and removed
  // centres have renumbered the molecule since the file was read.
  std::vector<std::unique_ptr<TSDFSGroup>> mapped;
  FLeftDrawn.clear();
  // Most records have no groups: nothing to map their lines for.
  if (FSGroups->Count() == 0) return {};
  const TDynInt32Array lines = LineAtoms();
  // The brackets on each atom, and the atoms of data groups: a multiple group that shares an
  // atom with another bracket, or has a data group on a copy, stays drawn.
  std::unordered_map<int32_t, int32_t> brackets;
  std::unordered_set<int32_t> data;
  for (const TSDFSGroup* g : *FSGroups)
    if (g->RealPolymer() || g->IsData())
      for (int32_t a : lines.empty() ? g->SGAtomList : AtomsOfLineList(g->SGAtomList, lines)) {
        if (g->IsData()) data.insert(a);
        else ++brackets[a];
      }
  // The molecule the folds leave: the bound of the model counts it, not the copies drawn.
  int64_t folded = AtomLimit();
  for (const TSDFSGroup* file : *FSGroups) {
    int32_t count;
    if (file->SGType != u"MUL") continue;
    // A count that is no number ("n") is a bracket label only: nothing is multiplied. Digits
    // beyond what 32 bits hold are a count all the same, and too large.
    if (!TryParseInt(file->SGSubscript, count)) {
      const std::u16string_view c = TrimView(file->SGSubscript);
      if (!c.empty() && std::all_of(c.begin(), c.end(), [](char16_t x) { return x >= u'0' && x <= u'9'; }))
        return u"multiple group " + IntStr(file->Num) + u": a count of " + std::u16string(c) +
               u" copies (1 to " + IntStr(MaxMultipleGroupCount) + u" are read)";
      continue;
    }
    mapped.emplace_back();
    if (std::u16string why = OnMoleculeAtoms(*file, lines, mapped.back()); !why.empty())
      return u"multiple group " + IntStr(file->Num) + u": " + why;
    const TSDFSGroup* g = mapped.back().get();
    TDynInt32Array unit;
    bool asDrawn = false;
    if (std::u16string why = CheckCopies(*g, count, unit, asDrawn); !why.empty())
      return u"multiple group " + IntStr(g->Num) + u": " + why;
    const std::unordered_set<int32_t> inUnit(unit.begin(), unit.end());
    const bool shared = std::any_of(g->SGAtomList.begin(), g->SGAtomList.end(), [&](int32_t A) {
      auto it = brackets.find(A);
      return (it != brackets.end() && it->second > 1) || (data.count(A) && !inUnit.count(A));
    });
    if (asDrawn || (shared && count > 1)) {
      keptDrawn.push_back({g, std::move(unit)});
      FLeftDrawn.push_back(file);
      continue;
    }
    if (count == 1 || !HasRecord(unit)) continue;
    folded -= int64_t(g->SGAtomList.size() - unit.size());
    folds.push_back({g, std::move(unit)});
  }
  // Checked all before any is changed: a refusal leaves the molecule as it was.
  for (const TFold& f : keptDrawn)
    KeepDrawn(f.Unit, int32_t(f.Group->SGAtomList.size() / f.Unit.size()));
  if (folds.empty()) return {};
  // What is folded must come back drawn out when the molecule is expanded or written.
  if (AtomLimit() > MaxDrawnOutAtoms)
    return u"more than " + IntStr(MaxDrawnOutAtoms) + u" atoms with its multiple groups drawn out";
  if (folded > MaxFoldedAtoms)
    return u"more than " + IntStr(MaxFoldedAtoms) + u" atoms with its multiple groups folded";
  TDynInt32Array deletions;
  // Set for each group's atoms in turn and cleared after it.
  FInGroup.assign(size_t(AtomLimit()) + 1, 0);
  for (const TFold& f : folds) {
    FCurSG = f.Group;
    const auto& all = f.Group->SGAtomList;
    for (int32_t a : all) FInGroup[size_t(a)] = 1;
    BeginGroup(*f.Group);
    FoldGroup(*f.Group, f.Unit, int32_t(all.size() / f.Unit.size()));
    for (size_t i = 0; i < all.size(); ++i) {
      const int32_t a = all[i];
      const int32_t b = f.Unit[i % f.Unit.size()];
      if (a == b) continue;
      deletions.push_back(a);
      MoveOuterBonds(a, b);
    }
    for (int32_t a : all) FInGroup[size_t(a)] = 0;
  }
  FCurSG = nullptr;
  FInGroup.clear();
  std::sort(deletions.begin(), deletions.end(), std::greater<>());
  deletions.erase(std::unique(deletions.begin(), deletions.end()), deletions.end());
  for (int32_t a : deletions) DeleteCopyAtom(a);
  if (!deletions.empty()) EndDeletions();
  return {};
}

TDynInt32Array TMolContracter::LineAtoms() const {
  return FRead ? FRead->FileAtoms(true) : TDynInt32Array();
}

int32_t TMolContracter::FileNumberOfAtom(int32_t N) const {
  const TAtom* a = FRead ? AtomNo(*FMol, N) : nullptr;
  return a && FileNumberOf(*a) > 0 ? FileNumberOf(*a) : N;
}

std::u16string TMolContracter::AtomKind(int32_t N) const {
  const TAtom* a = AtomNo(*FMol, N);
  return a ? a->Name : std::u16string();
}

TDynInt32Array TMolContracter::NeighboursOf(int32_t N) const {
  TDynInt32Array r;
  if (const TAtom* a = AtomNo(*FMol, N))
    for (const TNeighbour& e : a->NB)
      if (e.N > 0) r.push_back(e.N);
  return r;
}

void TMolContracter::MoveOuterBonds(int32_t N1, int32_t N2) {
  TAtom* a = AtomNo(*FMol, N1);
  if (!a) return;
  for (int32_t s = MaxNeighbours; s >= 1; --s) {
    const TNeighbour e = a->NB[s - 1];
    if (e.N <= 0 || InCurrentGroup(e.N)) continue;
    FMol->DeleteBond(N1, e.N);
    FMol->SetBond(N2, e.N, e.Conn, true);
  }
}

void TMolContracter::KeepDrawn(const TDynInt32Array& Unit, int32_t Count) {
  TMolDataMonomers* monomers = FMol->MonomersOrNil();
  if (!monomers) return;
  for (int32_t i = monomers->Count() - 1; i >= 0; --i) {
    const TMolDataMonomer* m = monomers->At(i);
    if (MultipleGroupCount(*m) == Count &&
        std::all_of(Unit.begin(), Unit.end(), [m](int32_t A) { return m->HasAtom(A); }))
      monomers->AtFree(i);
  }
}

bool TMolContracter::HasRecord(const TDynInt32Array& Unit) const {
  const TMolDataMonomers* monomers = FMol->MonomersOrNil();
  if (!monomers) return false;
  for (const TMolDataMonomer* m : *monomers) {
    if (m->BracketsCount() == 0) continue;
    if (std::all_of(Unit.begin(), Unit.end(),
                    [m](int32_t A) { return m->HasAtom(A); }))
      return true;
  }
  return false;
}

void TMolContracter::DeleteCopyAtom(int32_t N1) {
  TAtom* a = AtomNo(*FMol, N1);
  if (!a) return;
  for (int32_t s = MaxNeighbours; s >= 1; --s)
    if (const int32_t n = a->NB[s - 1].N; n > 0) FMol->DeleteBond(N1, n);
  // One renumbering for all copies: one per atom would take the square of their number.
  a->Num = 0;
}

void TMolContracter::EndDeletions() {
  if (FKeep) {
    // The kept units in the numbers the renumbering gives.
    TDynInt32Array renumbered(size_t(FMol->AtomsCount()) + 1, 0);
    int32_t next = 0;
    for (int32_t i = 1; i <= FMol->AtomsCount(); ++i)
      if (FMol->AtomPtr(i - 1)->Num != 0) renumbered[size_t(i)] = ++next;
    for (TSDFMolecule::TFoldedCopies& f : *FKeep)
      for (int32_t& a : f.Unit) a = renumbered[size_t(a)];
  }
  FMol->ReNum(false);
}

void TMolContracter::FoldGroup(const TSDFSGroup& Group, const TDynInt32Array& Unit, int32_t Count) {
  if (!FKeep) return;
  const size_t k = Unit.size();
  // The places of a copy in the unit's atom order.
  std::vector<size_t> order(k);
  for (size_t i = 0; i < k; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&Unit](size_t A, size_t B) { return Unit[A] < Unit[B]; });
  TSDFMolecule::TFoldedCopies kept;
  kept.Count = Count;
  for (size_t i : order) kept.Unit.push_back(Unit[i]);
  const auto& all = Group.SGAtomList;
  for (size_t c = 0; c < all.size() / k; ++c) {
    // The unit's own place among the copies is no copy.
    if (all[c * k + order[0]] == Unit[order[0]]) continue;
    for (size_t i : order) {
      const TAtom* a = AtomNo(*FMol, all[c * k + i]);
      kept.Points.push_back({a->X, a->Y, a->Xr, a->Yr, a->Zr});
      kept.Lines.push_back(
          {FileNumberOf(*a), FileNumberOf(*AtomNo(*FMol, Unit[i]))});
    }
  }
  FKeep->push_back(std::move(kept));
}

// ---- Start-up ----

void InitSDFSGConvert() {
  if (!GUserGroupsLock) GUserGroupsLock = new TZYXCriticalSection;
  ProcessSGroups2000Hook = ProcessSGroups2000;
  ProcessSGroups3000Hook = ProcessSGroups3000;
  ContractSGroupsHook = ContractSGroups;
}

void DoneSDFSGConvert() {
  ProcessSGroups2000Hook = nullptr;
  ProcessSGroups3000Hook = nullptr;
  ContractSGroupsHook = nullptr;
  delete GUserGroups.exchange(nullptr);
  delete GUserGroupsLock;
  GUserGroupsLock = nullptr;
}
