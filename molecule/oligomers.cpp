/*
 * Expands repeating units, drawn as monomer brackets with repeat counts, into concrete molecules.
 * CollectOligomers turns suitable brackets into oligomer objects, links them into a nesting tree
 * and drops trees with problems. The source brackets are then removed from the molecule, and the
 * tree is expanded from the innermost unit outwards. The first repeat count is built into the
 * molecule itself, while other counts and random orientations become copies added to the same
 * list. The list's first molecule must stay the original one, because atom numbers for enclosing
 * units are taken from it.
 */
#include "molecule/oligomers.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/strnum.h"
#include "molecule/moleculs.h"

namespace {

// A sorted set without duplicates lets two atom lists be compared regardless of their order.
std::set<int32_t> AtomSet(const TMolDataAtomsList* L) {
  std::set<int32_t> s;
  for (uint16_t a : L->Values()) s.insert(a);
  return s;
}

bool StrictlyContains(const TMolDataAtomsList* Outer, const TMolDataAtomsList* Inner) {
  return Outer->Includes(Inner, true);
}

// The position (1-based) of atom N among the atoms of Mask, in atom order.
int32_t UnitIndex(const TDynInt32Array& Mask, int32_t N) {
  // Turns a molecule atom number into its number within the extracted unit: with atoms 2, 3 and 5
  // masked, atom 5 gives 3. This relies on extraction keeping the atom order.
  int32_t k = 0;
  for (int32_t a = 1; a <= N && a < static_cast<int32_t>(Mask.size()); ++a)
    if (Mask[a] > 0) ++k;
  return k;
}

// Expands one oligomer in each molecule collected so far; nested oligomers get their own instance
// working on the same list.
class TExpansion {
public:
  TExpansion(TOligomer* O, TColl* Mols) : FOl(O), FMols(Mols) {}

  void Expand() {
    if (FOl->Processed) return;
    // Children go first, so the unit copied for this oligomer already contains their repeated
    // atoms.
    if (FOl->FChilds)
      for (int32_t i = 0; i < FOl->FChilds->Count(); ++i) {
        auto* c = static_cast<TOligomer*>(static_cast<TObject*>(FOl->FChilds->At(i)));
        if (!c->Processed) TExpansion(c, FMols).Expand();
      }
    auto* first = static_cast<TMolecule*>(static_cast<TObject*>(FMols->At(0)));
    const int32_t before = first->AtomsCount();
    TDynInt32Array mask(before + 1, 0);
    for (uint16_t a : FOl->Values())
      if (a >= 1 && a <= before) mask[a] = 1;
    // The count is fixed before the loop because DoExpandMol appends finished molecules, which
    // must not be expanded again by the same oligomer.
    const int32_t present = FMols->Count();
    for (int32_t i = 0; i < present; ++i)
      DoExpandMol(static_cast<TMolecule*>(static_cast<TObject*>(FMols->At(i))), mask);
    // Atoms added to the first molecule also belong to the enclosing units; without this, a
    // parent's mask would miss them when its turn comes.
    if (first->AtomsCount() > before)
      FOl->AddAtomNumsToParents(before + 1, first->AtomsCount() - before);
    FOl->Processed = true;
  }

private:
  // Makes one molecule per repeat count, or one per orientation pattern when the pattern is
  // random. The mask is taken by value because it is resized to this molecule's atom count.
  void DoExpandMol(TMolecule* Mol, TDynInt32Array Mask) {
    Mask.resize(Mol->AtomsCount() + 1, 0);
    // The unit is taken out before anything is added, so each repeat starts from the same single
    // copy.
    std::unique_ptr<TMolecule> unit =
        TMolecule::ExtractEx(Mol, Mask, 1, false, TCorrectMolHWhenExtract::cmhwe_No);
    const bool crossed = !FOl->WholeFragment();
    const int32_t headU = UnitIndex(Mask, FOl->FHeadNum), tailU = UnitIndex(Mask, FOl->FTailNum);
    // Opens the chain behind the tail before copies are made, so Mol and its copies share the same
    // open end. Build closes it again.
    if (crossed) Mol->DeleteBond(FOl->FTailNum, FOl->FExtTailNum);
    const bool random = FOl->FRepeatPattern == rp_Random && crossed;
    // Counts run backwards so that the first one comes last: it is built into Mol itself, and the
    // copies for the other counts need Mol still unexpanded.
    for (int32_t ri = static_cast<int32_t>(FOl->FRepeatCounts.size()) - 1; ri >= 0; --ri) {
      const int32_t n = FOl->FRepeatCounts[ri] - 1;
      // One bit per added unit selects its direction. A count of 3 adds two units and gives 4
      // variants, v = 3 down to 0; without a random pattern, or with the list full, one variant
      // remains.
      const uint64_t variants =
          random && FMols->Count() <= MaxOligomerVariantMols - 1 ? uint64_t(1) << n : 1;
      for (uint64_t v = variants; v-- > 0;) {
        if (ri == 0 && v == 0) {
          Build(Mol, unit.get(), n, v, headU, tailU);
          break;
        }
        // The variants stop at the cap; the molecule itself still gets the first count.
        if (random && FMols->Count() >= MaxOligomerVariantMols) {
          if (ri != 0) break;
          // The loop condition lowers this to 0 at once, so the next pass builds the plain
          // head-to-tail variant into Mol and finishes.
          v = 1;
          continue;
        }
        std::unique_ptr<TMolecule> copy = Mol->MakeSelfCopy();
        Build(copy.get(), unit.get(), n, v, headU, tailU);
        FMols->Insert(static_cast<TObject*>(copy.release()));
      }
    }
  }

  // Adds n units to M. For a chain 1-2-3-4 with unit 2, 3 and n = 2, the open tail is 3: the first
  // copy becomes atoms 5, 6 joined by 3-5, the second 7, 8 joined by 6-7, and bond 8-4 closes the
  // chain.
  void Build(TMolecule* M, TMolecule* Unit, int32_t n, uint64_t v, int32_t HeadU, int32_t TailU) {
    if (FOl->WholeFragment()) {
      for (int32_t k = 0; k < n; ++k) M->AddFragment(Unit, nullptr);
      return;
    }
    int32_t open = FOl->FTailNum;
    for (int32_t k = 0; k < n; ++k) {
      // Head-to-head flips every other added unit starting with the first, so tail meets tail and
      // then head meets head. The k < 64 test keeps the shift within the width of v.
      const bool reversed = (FOl->FRepeatPattern == rp_HeadToHead && k % 2 == 0) ||
                            (FOl->FRepeatPattern == rp_Random && k < 64 && ((v >> k) & 1));
      const int32_t former = M->AtomsCount();
      M->AddPart(open, Unit, reversed ? TailU : HeadU, FOl->FTailConn);
      // New atoms are numbered after the former ones, so the free end is the former count plus its
      // index in the unit; a reversed unit ends in its head.
      open = former + (reversed ? HeadU : TailU);
    }
    M->SetBond(open, FOl->FExtTailNum, FOl->FTailConn, true);
  }

  TOligomer* FOl;
  TColl* FMols;
};

} // namespace

// ---- TOligomer ----

TOligomer::TOligomer(TMolDataMonomer* Monomer, TMolecule* Mol) : FOrgMol(Mol), FOrgMonomer(Monomer) {
  CopyFrom(Monomer);
  const int32_t n = Mol->AtomsCount();
  // A unit covering the whole molecule has no crossing bonds, so the scan is skipped. The count
  // alone does not prove coverage, since a list may repeat atoms.
  if (Count() < n || !HasAllAtomsOf(Mol)) {
    for (uint16_t a : Values()) {
      if (a < 1 || a > n) continue;
      const TAtom* at = Mol->AtomPtr(a - 1);
      for (const TNeighbour& nb : at->NB) {
        if (nb.N <= 0 || HasAtom(nb.N)) continue;
        if (++FCrossBondsCount > 2) break;
        // The first crossing bond found defines the head and the second the tail; one atom can be
        // both. Only the tail's outside atom and bond type are kept, because only that bond is cut
        // and restored.
        if (FCrossBondsCount == 1) FHeadNum = a;
        if (FCrossBondsCount == 2) {
          FTailNum = a;
          FExtTailNum = nb.N;
          FTailConn = nb.Conn;
        }
      }
    }
  }
  // A unit can be repeated with no crossing bonds, as separate fragments, or with two, as a chain;
  // one or more than two mark it as a problem.
  if (FCrossBondsCount != 0 && FCrossBondsCount != 2) AddStatus(osCrossBonds);
  GetRepeatCountsFromString(BottomLabel, FRepeatCounts);
  FRepeatPattern = GetRepeatPatternFromString(TopLabel);
}

bool TOligomer::HasAllAtomsOf(const TMolecule* Mol) const {
  for (int32_t a = 1; a <= Mol->AtomsCount(); ++a)
    if (!HasAtom(a)) return false;
  return true;
}

TOligomer::~TOligomer() {
  // Unlinks both directions so no relative keeps a pointer to this object. The children's FParent
  // is cleared directly, since SetParent would remove items from the collection being walked.
  SetParent(nullptr);
  if (FChilds)
    for (int32_t i = 0; i < FChilds->Count(); ++i)
      static_cast<TOligomer*>(static_cast<TObject*>(FChilds->At(i)))->FParent = nullptr;
}

// Reads comma-separated numbers and ranges into Dest and returns flags; rcFound and rcOutOfRange
// can both be set. Empty or unreadable fields and reversed ranges are skipped. Duplicates are
// dropped in order of appearance: 3 followed by a range from 2 to 4 gives 3, 2, 4, if the limits
// admit them. That order matters, as the first count is the one built into the original molecule.
int32_t TOligomer::GetRepeatCountsFromString(std::u16string_view Src, TDynInt32Array& Dest) {
  Dest.clear();
  int32_t res = 0;
  size_t start = 0;
  while (start <= Src.size()) {
    size_t comma = Src.find(u',', start);
    std::u16string_view field = Src.substr(start, comma == std::u16string_view::npos ? Src.npos : comma - start);
    start = comma == std::u16string_view::npos ? Src.size() + 1 : comma + 1;
    if (field.empty()) continue;
    double lo, hi;
    int32_t i;
    if (TryParseRange(field, lo, hi)) {
      if (hi < lo) continue;
    } else if (TryParseInt(field, i)) {
      lo = hi = i;
    } else {
      continue;
    }
    const int64_t l = std::llround(lo), h = std::llround(hi);
    for (int64_t v = l; v <= h; ++v) {
      if (v < MinRepeatCount || v > MaxRepeatCount) {
        res |= rcOutOfRange;
        // Nothing beyond the maximum can be accepted, so a range with a huge upper end stops at
        // its first value over the limit.
        if (v > MaxRepeatCount) break;
        continue;
      }
      res |= rcFound;
      if (std::find(Dest.begin(), Dest.end(), v) == Dest.end()) Dest.push_back(static_cast<int32_t>(v));
    }
  }
  return res;
}

// The match is exact and case-sensitive; any other label, including an empty one, means
// head-to-tail.
TRepeatPattern TOligomer::GetRepeatPatternFromString(std::u16string_view Src) {
  if (Src == u"hh") return rp_HeadToHead;
  if (Src == u"eu") return rp_Random;
  return rp_HeadToTail;
}

// True needs at least one usable count. ResFlag is set in either case, so a caller can still see
// out-of-range counts when the answer is False.
bool TOligomer::IsOligomer(const TMolDataMonomer* Mon, int32_t& ResFlag) {
  TDynInt32Array counts;
  ResFlag = Mon ? GetRepeatCountsFromString(Mon->BottomLabel, counts) : 0;
  return ResFlag & rcFound;
}

TOligomer* TOligomer::GetTopParent() {
  TOligomer* p = this;
  while (p->FParent) p = p->FParent;
  return p;
}

// Keeps FParent and the parent's child list in step by leaving the old parent before joining the
// new one. The child list does not own its items.
void TOligomer::SetParent(TOligomer* Value) {
  if (FParent == Value) return;
  if (FParent && FParent->FChilds) FParent->FChilds->Delete(static_cast<TObject*>(this));
  FParent = Value;
  if (Value) {
    if (!Value->FChilds) Value->FChilds = std::make_unique<TNotOwnerColl>(5, 5);
    Value->FChilds->Insert(static_cast<TObject*>(this));
  }
}

bool TOligomer::IsCloserParentFor(const TOligomer* Child) const {
  if (!Child || Child == this || !StrictlyContains(this, Child)) return false;
  // An existing parent is replaced only by a unit lying inside it, so the smallest enclosing unit
  // wins whatever the order of the pairs: {1,2} linked first to {1..5} moves to {1,2,3}.
  return !Child->FParent || StrictlyContains(Child->FParent, this);
}

void TOligomer::AddAtomNumsToParents(int32_t FirstNum, int32_t Count) {
  for (TOligomer* p = FParent; p; p = p->FParent)
    for (int32_t a = FirstNum; a < FirstNum + Count; ++a) p->AddAtomNum(a);
}

void TOligomer::FreeMonomer() {
  // The monomer is looked up before it is freed, and the pointer is cleared afterwards, so a
  // repeated call does nothing.
  if (!FOrgMonomer || !FOrgMol) return;
  if (TMolDataMonomers* m = FOrgMol->MonomersOrNil(); m && m->HasItem(FOrgMonomer))
    m->Free(FOrgMonomer);
  FOrgMonomer = nullptr;
}

// ---- TOligomers ----

TOligomer* TOligomers::Find(const TMolDataMonomer* Org) {
  for (int32_t i = 0; i < Count(); ++i)
    if (At(i)->FOrgMonomer == Org) return At(i);
  return nullptr;
}

// Marks conflicting brackets, builds the nesting tree and frees each tree that has an invalid
// member, returning the combined status bits. Two oligomers may nest, but an oligomer and an
// ordinary monomer may not, and equal atom sets are refused in both cases.
uint8_t TOligomers::RemoveInappropriateOligomers() {
  if (TMolDataMonomers* mons = FMol->MonomersOrNil()) {
    for (int32_t i = 0; i < mons->Count(); ++i)
      for (int32_t j = i + 1; j < mons->Count(); ++j) {
        TMolDataMonomer *a = mons->At(i), *b = mons->At(j);
        TOligomer *oa = Find(a), *ob = Find(b);
        if ((!oa && !ob) || !a->Intersects(b)) continue;
        uint8_t bit = 0;
        if (AtomSet(a) == AtomSet(b))
          bit = osEqualAtomSets;
        else if (oa && ob)
          continue;
        else if (StrictlyContains(a, b) || StrictlyContains(b, a))
          bit = osMixedNesting;
        if (!bit) continue;
        if (oa) oa->AddStatus(bit);
        if (ob) ob->AddStatus(bit);
      }
  }
  for (int32_t i = 0; i < Count(); ++i)
    for (int32_t j = i + 1; j < Count(); ++j) {
      if (At(j)->IsCloserParentFor(At(i)))
        At(i)->SetParent(At(j));
      else if (At(i)->IsCloserParentFor(At(j)))
        At(j)->SetParent(At(i));
    }
  // One invalid oligomer condemns its whole tree, so an outer unit goes together with a bad inner
  // one.
  std::set<TOligomer*> tops;
  for (int32_t i = 0; i < Count(); ++i)
    if (!At(i)->IsValid()) tops.insert(At(i)->GetTopParent());
  uint8_t res = 0;
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (tops.count(At(i)->GetTopParent())) res |= At(i)->GetStatus();
  // The victims are gathered before any is freed, because freeing shortens the list and breaks the
  // parent links that GetTopParent follows.
  std::vector<TOligomer*> doomed;
  for (int32_t i = 0; i < Count(); ++i)
    if (tops.count(At(i)->GetTopParent())) doomed.push_back(At(i));
  for (TOligomer* o : doomed) Free(o);
  return res;
}

// Removes the source brackets first, then recomputes the atoms' monomer index from the brackets
// left, or clears it when none are. Nested oligomers are skipped because their atoms belong to the
// outermost unit as well.
void TOligomers::FreeUsedMonomers() {
  for (int32_t i = 0; i < Count(); ++i) At(i)->FreeMonomer();
  TMolDataMonomers* left = FMol->MonomersOrNil();
  const bool any = left && left->Count() > 0;
  for (int32_t i = 0; i < Count(); ++i) {
    if (At(i)->FParent) continue;
    for (uint16_t a : At(i)->Values())
      if (TAtom* at = FMol->AtomPtr(a - 1))
        at->MonomerIndex = any ? left->GetAtomStrForCompare(a) : std::u16string();
  }
}

// ---- TOligomersExpander ----

std::u16string TOligomersExpander::ProblemText(uint8_t Bits) {
  static const std::pair<uint8_t, const char16_t*> lines[] = {
      {osCrossBonds, u" - oligomer should have only two or none crossing bonds"},
      {osMixedNesting, u" - nesting of oligomer and non-oligomer is not allowed"},
      {osEqualAtomSets, u" - oligomers should not contain equal sets of atoms"},
      {osCountOutOfRange, u" - repeat counts outside the range 2..%1"},
  };
  std::u16string text;
  for (auto [bit, line] : lines) {
    if (!(Bits & bit)) continue;
    if (!text.empty()) text += u"\r\n";
    std::u16string l = line;
    if (size_t p = l.find(u"%1"); p != l.npos) l.replace(p, 2, u"50");
    text += l;
  }
  return text;
}

// Returns the usable oligomers, or nil when none remain. A message and a list can come together:
// an out-of-range count is reported, yet the bracket stays usable if another of its counts is in
// range.
std::unique_ptr<TOligomers> TOligomersExpander::CollectOligomers(TMolecule* Mol, std::u16string* ErrMsg) {
  if (ErrMsg) ErrMsg->clear();
  if (!Mol) return nullptr;
  auto list = std::make_unique<TOligomers>(Mol);
  Mol->DetectCoherences(true);
  uint8_t problems = 0;
  if (TMolDataMonomers* mons = Mol->MonomersOrNil())
    for (int32_t i = mons->Count() - 1; i >= 0; --i) {
      int32_t flags = 0;
      if (TOligomer::IsOligomer(mons->At(i), flags))
        list->Insert(new TOligomer(mons->At(i), Mol));
      if (flags & rcOutOfRange) problems |= osCountOutOfRange;
    }
  problems |= list->RemoveInappropriateOligomers();
  if (ErrMsg && problems) *ErrMsg = ProblemText(problems);
  if (list->Count() == 0) return nullptr;
  return list;
}

// Changes Mol itself and puts it in Mols, which must be empty on entry because the expansion takes
// its first item as the reference. On False, Mols is left untouched.
bool TOligomersExpander::ExpandMolOligomers(TMolecule* Mol, TColl* Mols) {
  std::unique_ptr<TOligomers> list = CollectOligomers(Mol, nullptr);
  if (!list) return false;
  list->FreeUsedMonomers();
  Mols->Insert(static_cast<TObject*>(Mol));
  for (int32_t i = 0; i < list->Count(); ++i) TExpansion(list->At(i), Mols).Expand();
  return true;
}

void TOligomersExpander::AddNonOligomerMols(TMolecule* Mol, std::unique_ptr<TColl>& ExpandedMols) {
  if (!Mol || !HasOligomers(Mol, false)) return;
  if (!ExpandedMols) ExpandedMols = std::make_unique<TCollOf<TMolecule>>(5, 5);
  TColl* list = ExpandedMols.get();
  if (list->Count() == 0) {
    std::unique_ptr<TMolecule> copy = Mol->MakeSelfCopy();
    // The list holds the copy only after a successful expansion; otherwise the unique_ptr keeps it
    // and frees it.
    if (ExpandMolOligomers(copy.get(), list)) copy.release();
  } else {
    const bool owner = list->ShouldFreeItem();
    // Ownership is switched off while the same pointers sit in both the list and the temporary
    // collection, and restored afterwards.
    list->SetShouldFreeItem(false);
    // Molecules added during the loop are already expanded, so only those present at the start are
    // visited.
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i) {
      TNotOwnerColl temp(5, 5);
      if (!ExpandMolOligomers(static_cast<TMolecule*>(static_cast<TObject*>(list->At(i))), &temp))
        break;
      list->AssignUniquePointers(&temp);
    }
    list->SetShouldFreeItem(owner);
  }
  if (list->Count() == 0) ExpandedMols.reset();
}

bool TOligomersExpander::MolHasProblemOligomers(TMolecule* Mol, std::u16string& ErrMsg) {
  ErrMsg.clear();
  // The test includes out-of-range counts, so a bracket with no usable count still gets its
  // message. The collected list is discarded; only the text is wanted.
  if (Mol && HasOligomers(Mol, true)) CollectOligomers(Mol, &ErrMsg);
  return !ErrMsg.empty();
}

// ---- The molecule's question ----

bool HasOligomers(const TMolecule* Mol, bool IncludeOutsideRange) {
  // Needs only the labels: the first bracket with a usable count settles the answer, without
  // looking at bonds or nesting, so True does not promise that CollectOligomers will keep it.
  TMolDataMonomers* mons = Mol ? Mol->MonomersOrNil() : nullptr;
  if (!mons) return false;
  for (int32_t i = 0; i < mons->Count(); ++i) {
    int32_t flags = 0;
    if (TOligomer::IsOligomer(mons->At(i), flags)) return true;
    if (IncludeOutsideRange && (flags & rcOutOfRange)) return true;
  }
  return false;
}
