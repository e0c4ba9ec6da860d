#include "molecule/molexpand.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

#include "core/strnum.h"
#include "core/workbudget.h"
#include "core/zyxstr.h"
#include "molecule/atomextinfo.h"
#include "molecule/atomparams.h"
#include "molecule/atomsubmol.h"
#include "molecule/explabels.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/mol_datastyles.h"
#include "molecule/moleculeproxy.h"
#include "molecule/moleculs.h"
#include "molecule/molhooks.h"
#include "molecule/newcoords.h"
#include "molecule/nomarkush.h"
#include "molecule/oligomers.h"

namespace {

// Mark 6 carries the source atom while an expanded molecule is built.
constexpr int32_t SourceMark = 6;
// Drawing units between copies of a unit that nothing bonds to.
constexpr double kCopyGap = 100;
constexpr double kRealCopyGap = 1;
// The acid ID of templates whose labels still need expanding.
constexpr TAcidID ExpandableTemplateAcid = 163;

int32_t& SourceOf(TAtom* A) { return A->Reserved[SourceMark - 1]; }

int32_t UsedNeighbours(const TAtom* A) {
  return int32_t(std::count_if(A->NB.begin(), A->NB.end(), [](const TNeighbour& e) { return e.N > 0; }));
}

// The order lowered by one (2 to 1, 3 to 2, 6 to 5, 7 to 6) with the stereo digit kept; 0
// when it cannot be lowered.
int32_t LoweredCode(int32_t Code) {
  if (Code <= 0) return 0;
  const int32_t o = BondOrderCode(Code);
  return o == 2 || o == 3 || o == 6 || o == 7 ? Code - 1 : 0;
}

// Copies of From's items into To; a sorted collection frees what it refuses.
template <class C>
void CopyItemsInto(C* From, C* To) {
  if (!From) return;
  for (int32_t i = 0; i < From->Count(); ++i) {
    void* item = From->CopyItem(From->ItemList()[i]);
    if (!item) continue;
    if constexpr (std::is_base_of_v<TSortedColl, C>)
      To->InsertOrFree(item);
    else
      To->TColl::Insert(item);
  }
}

bool HasMultipleGroups(const TMolecule& M) {
  if (const TMolDataMonomers* brackets = M.MonomersOrNil())
    for (const TMolDataMonomer* b : *brackets)
      if (MultipleGroupCount(*b)) return true;
  return false;
}

// A bond from an atom of a bracket (Inner) to one outside it, with its code seen from Inner.
struct TCrossingBond {
  int32_t Inner, Outer, Code;
};

// A shift of drawing and real coordinates.
struct TShift {
  double X = 0, Y = 0, Xr = 0, Yr = 0;
  TShift Times(double K) const { return {X * K, Y * K, Xr * K, Yr * K}; }
};

TShift ShiftBetween(const TAtom& From, const TAtom& To) {
  return {double(To.X) - From.X, double(To.Y) - From.Y, double(To.Xr) - From.Xr,
          double(To.Yr) - From.Yr};
}

void ShiftAtoms(TMolecule& M, int32_t First, int32_t Last, const TShift& D) {
  for (int32_t a = First; a <= Last; ++a) {
    TAtom* p = M.AtomPtr(a - 1);
    p->X = int32_t(std::lround(p->X + D.X));
    p->Y = int32_t(std::lround(p->Y + D.Y));
    p->Xr = float(p->Xr + D.Xr);
    p->Yr = float(p->Yr + D.Yr);
  }
}

// Turns atoms First..Last about atom Centre by Angle (drawing and real coordinates).
void TurnAtoms(TMolecule& M, int32_t First, int32_t Last, const TAtom& Centre, double Angle) {
  const double c = std::cos(Angle), s = std::sin(Angle);
  for (int32_t a = First; a <= Last; ++a) {
    TAtom* p = M.AtomPtr(a - 1);
    const double x = p->X - Centre.X, y = p->Y - Centre.Y;
    p->X = int32_t(std::lround(Centre.X + x * c - y * s));
    p->Y = int32_t(std::lround(Centre.Y + x * s + y * c));
    const double xr = p->Xr - Centre.Xr, yr = p->Yr - Centre.Yr;
    p->Xr = float(Centre.Xr + xr * c - yr * s);
    p->Yr = float(Centre.Yr + xr * s + yr * c);
  }
}

// Real coordinates for the atoms First..Last merged from a sub-molecule that has none (a
// shared template holds drawing coordinates only) into a molecule whose atom Owner has them:
// their drawing at Owner's point, at the scale of the molecule's real bonds. A molecule that
// reads real coordinates would otherwise find those atoms all at one point, and no
// configuration in their wedges.
void PlaceMergedAtomsReal(TMolecule& M, const TAtom& Owner, int32_t First, int32_t Last) {
  auto merged = [&](int32_t A) { return A >= First && A <= Last; };
  double real = 0, drawn = 0, cx = 0, cy = 0;
  int32_t realBonds = 0, drawnBonds = 0, count = 0;
  for (int32_t a = 1; a <= M.AtomsCount(); ++a) {
    const TAtom* p = M.AtomPtr(a - 1);
    if (merged(a)) {
      if (p->HasRealCoord) return;
      cx += p->X, cy += p->Y, ++count;
    }
    for (const TNeighbour& e : p->NB) {
      if (e.N <= a || e.N > M.AtomsCount()) continue;
      const TAtom* q = M.AtomPtr(e.N - 1);
      if (merged(a) && merged(e.N)) {
        drawn += std::hypot(double(p->X) - q->X, double(p->Y) - q->Y), ++drawnBonds;
      } else if (!merged(a) && !merged(e.N) && p->HasRealCoord && q->HasRealCoord) {
        real += std::hypot(double(p->Xr) - q->Xr, double(p->Yr) - q->Yr), ++realBonds;
      }
    }
  }
  if (count == 0) return;
  // Without bonds of its own to measure by, a molecule's bond is taken as a file's usual one.
  constexpr double kUsualRealBond = 1.5;
  const double bond = realBonds > 0 ? real / realBonds : kUsualRealBond;
  const double k = drawnBonds > 0 && drawn > 0 ? bond * drawnBonds / drawn : 0;
  cx /= count, cy /= count;
  for (int32_t a = First; a <= Last; ++a) {
    TAtom* p = M.AtomPtr(a - 1);
    p->Xr = float(Owner.Xr + (p->X - cx) * k);
    p->Yr = float(Owner.Yr + (p->Y - cy) * k);
    p->Zr = Owner.Zr;
    p->HasRealCoord = true;
  }
}

} // namespace

int32_t MultipleGroupCount(const TMolDataMonomer& M) {
  if (M.BracketsCount() == 0 || M.HasSubList()) return 0;
  const int32_t k = LabelRepeatCount(M.BottomLabel);
  return k >= MinRepeatCount ? k : 0;
}

bool RepeatMultipleGroupUnit(TMolecule& M, const TMolDataMonomer& Bracket, int32_t Count) {
  const int32_t n = M.AtomsCount();
  TDynInt32Array mask(size_t(n) + 1, 0), unitNum(size_t(n) + 1, 0);
  for (int32_t i = 0; i < Bracket.Count(); ++i)
    if (const int32_t a = Bracket.GetAt(i); a >= 1 && a <= n) mask[size_t(a)] = 1;
  int32_t units = 0;
  std::vector<TCrossingBond> crossing;
  for (int32_t a = 1; a <= n; ++a) {
    if (!mask[size_t(a)]) continue;
    unitNum[size_t(a)] = ++units; // the extracted unit keeps M's order
    for (const TNeighbour& e : M.AtomPtr(a - 1)->NB)
      if (e.N > 0 && !mask[size_t(e.N)]) crossing.push_back({a, e.N, e.Conn});
  }
  const bool chain = crossing.size() == 2;
  if (units == 0 || crossing.size() > 2 || (chain && crossing[0].Outer == crossing[1].Outer) ||
      int64_t(units) * (Count - 1) + n > MaxDrawnOutAtoms)
    return false;
  std::unique_ptr<TMolecule> unit;
  try {
    unit = TMolecule::ExtractEx(&M, mask, 1, false, TCorrectMolHWhenExtract::cmhwe_No);
  } catch (const EFail&) {
    return false;
  }
  if (TMolDataMonomers* own = unit->MonomersOrNil()) own->FreeAll();
  // Sized once for every copy.
  M.ExpandLimit(n + units * (Count - 1));
  // The copies are laid out, never all on the unit's points: along the chain, each one step
  // (from the atom before the unit to its last atom) beyond the one before; turned about the
  // one atom the unit hangs on; or side by side.
  if (chain) {
    const TCrossingBond &head = crossing[0], &tail = crossing[1];
    TShift step = ShiftBetween(*M.AtomPtr(head.Outer - 1), *M.AtomPtr(tail.Inner - 1));
    // Atoms drawn on one point give no direction: along x then.
    if (step.X == 0 && step.Y == 0) step.X = kCopyGap;
    if (step.Xr == 0 && step.Yr == 0) step.Xr = kRealCopyGap;
    const bool headToHead = TrimStr(Bracket.TopLabel) == u"hh";
    M.DeleteBond(tail.Inner, tail.Outer);
    int32_t open = tail.Inner;
    for (int32_t k = 1; k < Count; ++k) {
      // Head to head: a copy turned round joins the last one tail to tail.
      const bool turned = headToHead && k % 2 == 1;
      const TCrossingBond& in = turned ? tail : head;
      const TCrossingBond& out = turned ? head : tail;
      const int32_t former = M.AtomsCount();
      const int32_t code = headToHead && !turned ? head.Code : tail.Code;
      M.AddPart(open, unit.get(), unitNum[size_t(in.Inner)], code);
      ShiftAtoms(M, former + 1, M.AtomsCount(), step.Times(k));
      open = former + unitNum[size_t(out.Inner)];
    }
    M.SetBond(open, tail.Outer, tail.Code, true);
    return true;
  }
  // Side by side: the unit's width and a gap between copies.
  TShift apart;
  if (crossing.empty()) {
    bool first = true;
    double lo = 0, hi = 0, lor = 0, hir = 0;
    for (int32_t a = 1; a <= n; ++a) {
      if (!mask[size_t(a)]) continue;
      const TAtom* p = M.AtomPtr(a - 1);
      lo = first ? p->X : std::min(lo, double(p->X)), hi = first ? p->X : std::max(hi, double(p->X));
      lor = first ? p->Xr : std::min(lor, double(p->Xr)), hir = first ? p->Xr : std::max(hir, double(p->Xr));
      first = false;
    }
    apart = {hi - lo + kCopyGap, 0, hir - lor + kRealCopyGap, 0};
  }
  for (int32_t k = 1; k < Count; ++k) {
    TDynInt32Array map;
    const int32_t former = M.AtomsCount();
    if (!M.AddFragment(unit.get(), &map)) return false;
    for (const TCrossingBond& c : crossing)
      M.SetBond(map[size_t(unitNum[size_t(c.Inner)])], c.Outer, c.Code, true);
    if (crossing.size() == 1)
      TurnAtoms(M, former + 1, M.AtomsCount(), *M.AtomPtr(crossing[0].Outer - 1),
                2 * std::numbers::pi * k / Count);
    else
      ShiftAtoms(M, former + 1, M.AtomsCount(), apart.Times(k));
  }
  return true;
}

namespace {

// Replaces the brackets of multiple groups by the copies they stand for; whether one was.
bool ExpandMultipleGroups(TMolecule& M) {
  TMolDataMonomers* brackets = M.MonomersOrNil();
  if (!brackets) return false;
  bool any = false;
  for (int32_t i = brackets->Count() - 1; i >= 0; --i) {
    TMolDataMonomer* b = brackets->At(i);
    if (const int32_t k = MultipleGroupCount(*b); k && RepeatMultipleGroupUnit(M, *b, k)) {
      brackets->Free(b);
      any = true;
    }
  }
  if (any)
    for (int32_t a = 1; a <= M.AtomsCount(); ++a)
      M.AtomPtr(a - 1)->MonomerIndex =
          brackets->Count() > 0 ? brackets->GetAtomStrForCompare(a) : std::u16string();
  return any;
}

} // namespace

// ---- Fragments ----

bool TMolecule::AddFragment(TMolecule* Mol, TDynInt32Array* Old2New) {
  if (!Mol || Mol->AtomsCount() == 0) return false;
  std::unique_ptr<TMolecule> copy = Mol->MakeSelfCopy();
  if (!copy) return false;
  TDynInt32Array local;
  TDynInt32Array& map = Old2New ? *Old2New : local;
  const int32_t n = Mol->AtomsCount();
  map.assign(n + 1, 0);
  int32_t next = AtomsCount();
  for (int32_t a = 1; a <= n; ++a)
    if (Mol->AtomPtr(a - 1)->Num != 0) map[a] = ++next;
  for (int32_t a = 1; a <= n; ++a) {
    TAtom* rec = copy->AtomPtr(a - 1);
    for (int32_t s = 0; s < MaxNeighbours; ++s) {
      TNeighbour& e = rec->NB[size_t(s)];
      if (e.N <= 0) continue;
      e.N = e.N <= n ? map[e.N] : 0;
      if (e.N == 0) {
        e = TNeighbour{};
        if (rec->SubMolCont) rec->SubMolCont->NB[size_t(s)] = TNeighbour{};
      }
    }
    rec->Num = map[a];
  }
  copy->RenumAddData(map);
  for (int32_t a = 1; a <= n; ++a)
    if (copy->AtomPtr(a - 1)->Num > 0) AddAtom(*copy->AtomPtr(a - 1));
  FreeConnMatrix();
  if (copy->MonomersOrNil()) CopyItemsInto(copy->MonomersOrNil(), Monomers());
  if (copy->BondDrawStylesOrNil()) CopyItemsInto(copy->BondDrawStylesOrNil(), BondDrawStyles());
  if (copy->DrawStylesOrNil()) CopyItemsInto(copy->DrawStylesOrNil(), DrawStyles());
  if (copy->SpecialBondsOrNil()) CopyItemsInto(copy->SpecialBondsOrNil(), SpecialBonds());
  if (copy->DistrChargesOrNil()) CopyItemsInto(copy->DistrChargesOrNil(), DistrCharges());
  if (copy->ExtAttrs()) CopyExtAttrs(copy->ExtAttrs(), true);
  return true;
}

bool TMolecule::MergeFragment(TMolecule* Mol, const TDynInt32Array& MergeMap) {
  if (!Mol || Mol->AtomsCount() == 0 || MergeMap.size() != size_t(Mol->AtomsCount()) + 1)
    return false;
  std::unique_ptr<TMolecule> copy = Mol->MakeSelfCopy();
  if (!copy) return false;
  struct TBondRec {
    int32_t A, Neighbour, Code;
  };
  std::vector<TBondRec> bonds;
  for (int32_t a = 1; a <= copy->AtomsCount(); ++a) {
    if (MergeMap[size_t(a)] == 0) continue;
    TAtom* rec = copy->AtomPtr(a - 1);
    for (const TNeighbour& e : rec->NB)
      if (e.N > 0) bonds.push_back({a, e.N, e.Conn});
    rec->Num = 0;
  }
  TDynInt32Array map;
  const bool r = AddFragment(copy.get(), &map);
  for (int32_t a = 1; a <= copy->AtomsCount(); ++a)
    if (MergeMap[size_t(a)] != 0) map[size_t(a)] = MergeMap[size_t(a)];
  for (const TBondRec& b : bonds) {
    const int32_t n1 = map[size_t(b.A)];
    const int32_t n2 = size_t(b.Neighbour) < map.size() ? map[size_t(b.Neighbour)] : 0;
    if (!AtomOf(n1) || !AtomOf(n2)) continue;
    SetBond(n1, n2, b.Code, true);
    const bool ok1 = CorrectAtomNh(n1);
    const bool ok2 = CorrectAtomNh(n2);
    if (ok1 && ok2) continue;
    if (const int32_t lowered = LoweredCode(b.Code)) {
      SetBond(n1, n2, lowered, true);
      CorrectAtomNh(n1);
      CorrectAtomNh(n2);
    }
  }
  return r;
}

bool TMolecule::MergeSubMol(int32_t N, bool DoRenum, TDynInt32Array* MergedAtoms, bool KeepAtom,
                            bool DontMakeRingBonds) {
  TAtom* owner = AtomOf(N);
  if (!owner || !AtomHasSubMol(owner)) return false;
  TAtomSubMolecule* sub = AtomSubMol(owner);
  if (!sub->Researched()) {
    sub->MakeRingBonds(false, false);
    sub->Research();
  }
  TDynInt32Array map;
  const int32_t before = AtomsCount();
  if (!AddFragment(sub, &map)) return false;
  owner = AtomOf(N);
  if (owner->HasRealCoord) {
    PlaceMergedAtomsReal(*this, *owner, before + 1, AtomsCount());
  } else {
    // A molecule of drawing coordinates keeps to them: real ones on a few atoms (a residue
    // made from a file's template) would make it read by real coordinates, every other atom
    // at one point and no configuration in their wedges.
    for (int32_t a = before + 1; a <= AtomsCount(); ++a) AtomOf(a)->HasRealCoord = false;
  }
  // The atoms join every bracket the atom that stood for them was in (a phenyl drawn as "Ph"
  // inside the brackets of a repeating unit).
  if (TMolDataMonomers* brackets = MonomersOrNil())
    for (TMolDataMonomer* b : *brackets)
      if (b && b->HasAtom(N))
        for (size_t i = 1; i < map.size(); ++i)
          if (map[i] > 0) b->AddAtomNum(map[i]);
  // An attachment atom whose hydrogens the rules gave it inside the group gets them again
  // once its bonds are made, as the same atom drawn out does (the S of a group "SMe2" on a
  // phenyl takes the hydrogen of its valence 4); counts of its own it keeps, less the bonds.
  const auto attachment = [&](int32_t Slot) {
    const int32_t att = owner->SubMolCont ? owner->SubMolCont->NB[size_t(Slot - 1)].N : 0;
    const int32_t nb = owner->NB[size_t(Slot - 1)].N;
    return att > 0 && nb > 0 && size_t(att) < map.size() ? map[size_t(att)] : 0;
  };
  std::vector<int32_t> counted;
  for (int32_t slot = 1; slot <= MaxNeighbours; ++slot) {
    const int32_t inner = attachment(slot);
    TAtom* a = inner > 0 ? AtomOf(inner) : nullptr;
    if (a && std::find(counted.begin(), counted.end(), inner) == counted.end() &&
        AtomRulesOnCopy(a, this, true, a->Valence).NH == a->nH)
      counted.push_back(inner);
  }
  for (int32_t slot = MaxNeighbours; slot >= 1; --slot)
    if (const int32_t inner = attachment(slot); inner > 0)
      ReattachBond(N, inner, owner->NB[size_t(slot - 1)].N);
  for (int32_t inner : counted) CalcAtomParamsFixedCharge(AtomOf(inner), this);
  if (!KeepAtom) {
    SetLongName(N, u"");
    SetAtomSubMolCont(owner, nullptr);
    owner->Num = 0;
  }
  if (DoRenum) ReNum(false);
  if (!DontMakeRingBonds) MakeRingBonds(false, false);
  if (MergedAtoms) *MergedAtoms = std::move(map);
  return true;
}

bool TMolecule::RemoveEmptyAtoms(bool WithTerminal) {
  bool marked = false;
  for (bool restart = true; restart;) {
    restart = false;
    for (int32_t i = 1; i <= AtomsCount() && !restart; ++i) {
      TAtom* a = AtomOf(i);
      if (a->Num == 0 || !TrimStr(a->Name).empty()) continue;
      std::vector<int32_t> nbs;
      for (const TNeighbour& e : a->NB)
        if (e.N > 0) nbs.push_back(e.N);
      if (nbs.size() >= 2 || WithTerminal) {
        a->Num = 0;
        marked = true;
      }
      if (nbs.size() >= 2) {
        const int32_t code = GetBond(i, nbs[0]);
        DeleteBond(i, nbs[0]);
        DeleteBond(i, nbs[1]);
        SetBond(nbs[0], nbs[1], code, true);
        restart = true;
      }
    }
  }
  if (marked) {
    TGlobalMolParams& p = GlobalMolParams();
    const bool old = p.CorrectHWhenExtract;
    p.CorrectHWhenExtract = true;
    ReNum(false);
    p.CorrectHWhenExtract = old;
  }
  return marked;
}

// ---- Labels ----

TMolecule* TMolecule::GetAtomLabelMol(int32_t N, TWorkBudget& Budget) {
  const TAtom* a = AtomOf(N);
  if (!a || TrimStr(a->LongName).empty()) return nullptr;
  if (MarkushMassSubNameHook && MarkushMassSubNameHook(a->LongName)) return nullptr;
  if (AtomLabelDrawnRight(N))
    return GetExpandedLabelsCreate()->GetRightDrawnMol(a->LongName, Budget);
  return GetExpandedLabelsCreate()->GetMol(a->LongName, Budget);
}

bool TMolecule::AtomLabelDrawnRight(int32_t N) const {
  const TAtom* a = AtomOf(N);
  if (!a || a->HasNoCoord) return false;
  int32_t partner = 0, bonds = 0;
  for (const TNeighbour& e : a->NB)
    if (e.N > 0) partner = e.N, ++bonds;
  const TAtom* p = bonds == 1 ? AtomOf(partner) : nullptr;
  if (!p || p->HasNoCoord) return false;
  const int64_t dx = int64_t(a->X) - p->X, dy = int64_t(a->Y) - p->Y;
  return dx > 0 && dx > (dy < 0 ? -dy : dy);
}

bool TMolecule::HasExpandableLabels() {
  if (HasMarkushBonds()) return true;
  for (TAtom* a : *this) {
    if (a->LongName.empty()) continue;
    TAtomSubMolecule* sub = AtomSubMol(a);
    if (!sub) return true;
    if (IsTemplateAtom(a) ? sub->GetAcidID() == ExpandableTemplateAcid : sub->HasExpandableLabels())
      return true;
  }
  return false;
}

bool TMolecule::HasPlainLabelAtoms() {
  for (TAtom* a : *this) {
    if (a->LongName.empty()) continue;
    TAtomSubMolecule* sub = AtomSubMol(a);
    if (!sub || (!IsTemplateAtom(a) && sub->HasPlainLabelAtoms())) return true;
  }
  return false;
}

void TMolecule::CleanAndScaleExpandedMol(TMolecule* M) {
  if (!FMoleculeCleaner || !M) return;
  for (int32_t i = 1; i <= M->AtomsCount(); ++i)
    if (M->AtomXr(i) != 0 || M->AtomYr(i) != 0) return;
  if (!FMoleculeCleaner->CleanMolecule(M, false, nullptr)) return;
  for (TAtom* a : *M) a->HasNoCoord = false;
  const double mine = MeanRealBondLength(this), theirs = MeanRealBondLength(M);
  if (mine != 0 && theirs != 0) ScaleMolCoords(M, float(mine / theirs));
}

// ---- Expanded molecules ----

std::unique_ptr<TMolecule> TMolecule::CreateExpandedMol(bool DoExpandLabels, bool DoDeleteEmpty,
                                                        bool DoExpandBioSeq, TWorkBudget& Budget) {
  std::unique_ptr<TMolecule> r;
  auto create = [&] {
    if (r) return;
    r = MakeSelfCopy();
    for (int32_t i = 1; i <= r->AtomsCount(); ++i) SourceOf(r->AtomPtr(i - 1)) = i;
  };
  bool removeEmpty = false, expanded = false, again = false;
  if (DoDeleteEmpty && HasEmptyAtoms()) {
    create();
    removeEmpty = true;
  }
  if (DoExpandLabels) {
    const bool hasBsq = HasBioSequences();
    for (int32_t p = 1; p <= AtomsCount(); ++p) {
      const TAtom* src = AtomOf(p);
      if (TrimStr(src->LongName).empty()) continue;
      if (AtomHasSubMol(src)) {
        if (hasBsq && !DoExpandBioSeq && IsBioSequenceAtom(p)) continue;
        create();
        if (AtomSubMol(src)->HasLongNames()) again = true;
        TDynInt32Array merged;
        if (r->MergeSubMol(p, false, &merged, false, true)) {
          expanded = true;
          for (size_t a = 1; a < merged.size(); ++a)
            if (TAtom* m = r->AtomOf(merged[a])) SourceOf(m) = p;
        }
        continue;
      }
      TMolecule* label = GetAtomLabelMol(p, Budget);
      if (!label) continue;
      if (!label->Researched()) {
        label->MakeRingBonds(false, false);
        label->Research();
      }
      int32_t q0 = 0;
      for (int32_t i = 1; i <= label->AtomsCount() && !q0; ++i)
        if (label->GetName(i) == u"R " && label->GetNeighs(i, false) == 1) q0 = i;
      if (!q0) continue;
      // A label atom between two neighbours has no single place for the group's one
      // attachment; it stays as it is rather than leaving a broken chain.
      if (UsedNeighbours((r ? r.get() : this)->AtomOf(p)) > 1) continue;
      create();
      CleanAndScaleExpandedMol(label);
      TDynInt32Array m;
      if (!r->AddFragment(label, &m)) continue;
      r->SetLongName(p, u"");
      const int32_t s = m[size_t(label->GetFirstNeigh(q0))], q = m[size_t(q0)];
      TAtom* pAtom = r->AtomOf(p);
      if (UsedNeighbours(pAtom) == 0) {
        r->DeleteBond(s, q);
        if (TMolDataSpecialBond* b = MarkushBondOfAttachAtom(p, r->SpecialBondsOrNil())) {
          if (b->MarkushShadowAtoms() == b->Atoms1())
            PlaceFragmentAtPoint(r.get(), s, b->Y1, b->X1, b->Y2, b->X2);
          else
            PlaceFragmentAtPoint(r.get(), s, b->Y2, b->X2, b->Y1, b->X1);
          if (ReplaceSingleBondEnd(p, s, b)) r->AtomOf(p)->Num = 0;
        }
      } else {
        const int32_t e = FirstNeighbourOf(pAtom);
        const int32_t c = r->GetBond(p, e);
        r->DeleteBond(p, e);
        r->DeleteBond(s, q);
        AttachFragmentByBond(r.get(), e, s, c);
        r->AtomOf(p)->Num = 0;
      }
      if (TAtom* qa = r->AtomOf(q)) qa->Num = 0;
      for (size_t a = 1; a < m.size(); ++a)
        if (TAtom* ma = r->AtomOf(m[a])) SourceOf(ma) = p;
      expanded = true;
    }
  }
  const bool multiple = DoExpandLabels && HasMultipleGroups(*this);
  if (multiple) create();
  if (!r) return nullptr;
  if (expanded) {
    r->ReNum(false);
    r->MakeRingBonds(false, false);
  }
  if (multiple && ExpandMultipleGroups(*r)) r->MakeRingBonds(false, false);
  if (removeEmpty) r->RemoveEmptyAtoms(false);
  r->FExp2Org.assign(size_t(r->AtomsCount()) + 1, 0);
  for (int32_t i = 1; i <= r->AtomsCount(); ++i) {
    r->FExp2Org[size_t(i)] = SourceOf(r->AtomPtr(i - 1));
    SourceOf(r->AtomPtr(i - 1)) = 0;
  }
  r->DetectCoherences(true);
  r->SetSearchOptions(SearchOptions());
  // Every label read for it goes with it: its unread labels are then not read again.
  if (const TExpandedLabels* labels = ExpandedLabels())
    r->SetExpandedLabels(TExpandedLabels::CreateCopy(labels));
  {
    const TWorkBudget::TStage copies(Budget, TWorkKind::Copies);
    Budget.Spend(WorkSteps::PerAtomCopied * r->AtomsCount());
  }
  if (again)
    if (std::unique_ptr<TMolecule> r2 =
            r->CreateExpandedMol(DoExpandLabels, DoDeleteEmpty, DoExpandBioSeq, Budget))
      return r2;
  return r;
}

TMolecule* TMolecule::ExpandedMol(TWorkBudget& Budget) {
  if (FExpandedMol) {
    const TWorkBudget::TStage copies(Budget, TWorkKind::Copies);
    FExpandedWork.HandTo(Budget);
    return FExpandedMol.get();
  }
  const int64_t before = Budget.Used();
  FExpandedMol = CreateExpandedMol(true, true, true, Budget);
  if (!FExpandedMol) return nullptr;
  FExpandedWork.PaidBy(Budget, before);
  return FExpandedMol.get();
}

TMolecule* TMolecule::Expanded4EqualMol(TWorkBudget& Budget) {
  if (!HasBioSequences()) return ExpandedMol(Budget);
  if (!FExpanded4EqualMol) FExpanded4EqualMol = CreateExpandedMol(true, true, false, Budget);
  return FExpanded4EqualMol.get();
}

// ---- Start-up ----

void InitMolExpand() {
  AtomLabelMolHook = [](TMolecule* Mol, int32_t N, TWorkBudget& Budget) {
    return Mol->GetAtomLabelMol(N, Budget);
  };
  MergeSubMolHook = [](TMolecule* Mol, int32_t N, TDynInt32Array& MergedAtoms,
                       bool DontMakeRingBonds) {
    return Mol->MergeSubMol(N, false, &MergedAtoms, false, DontMakeRingBonds);
  };
}

void DoneMolExpand() {
  AtomLabelMolHook = nullptr;
  MergeSubMolHook = nullptr;
}
