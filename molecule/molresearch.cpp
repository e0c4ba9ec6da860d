#include "molecule/molresearch.h"

#include <algorithm>
#include <vector>

#include "core/strcoll.h"
#include "core/zyxstr.h"
#include "molecule/aromadetector.h"
#include "molecule/atomparams.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"
#include "molecule/molhooks.h"
#include "molecule/molhydro.h"

namespace {

constexpr int32_t PiNone = -1;

int32_t Order(const TNeighbour& E) { return BondOrderCode(E.Conn); }
bool IsRingOrderDigit(int32_t O) { return (O >= 1 && O <= 3) || O == 8; }
bool IsRingOrderBond(const TNeighbour& E) { return IsRingOrderDigit(Order(E)); }

// The value the pi rules read: the code itself up to 10, else its order digit.
int32_t PiValue(int32_t Code) { return Code <= 10 ? Code : BondOrderCode(Code); }

// Which bonds lie on a cycle, for a pass that asks it of every bond. When every neighbour
// entry has its partner entry, one depth-first walk finds the bonds on no cycle (bridges);
// tables that disagree are asked bond by bond, as the molecule asks it.
class TRingBondTester {
public:
  explicit TRingBondTester(TMolecule* M) : FMol(M), FCount(M->AtomsCount()) {
    // One array for it all (this runs for every record): where each atom's entries start,
    // the entries (a table's twelve slots at most), the walk's order, low point and parent
    // by atom, and its stack of (atom, next entry).
    const size_t row = size_t(FCount) + 1, entries = size_t(FCount) * MaxNeighbours;
    // Only what is read before it is written starts at 0.
    FWork.reset(new int32_t[(row + 1) + 2 * entries + 5 * row]);
    FStart = FWork.get();
    FAdj = FStart + row + 1;
    FSlot = FAdj + entries;
    FOrder = FSlot + entries;
    FLow = FOrder + row;
    FParent = FLow + row;
    FStack = FParent + row;
    FStart[0] = FStart[1] = 0;
    std::fill(FOrder, FStack, 0);
    // The valid entries of every table, in slot order, gathered once: the tables have
    // twelve slots, most of them empty.
    int32_t used = 0;
    for (int32_t a = 1; a <= FCount; ++a) {
      const TNeighbours& nb = M->AtomPtr(a - 1)->NB;
      for (int32_t k = 0; k < MaxNeighbours; ++k) {
        const int32_t n = nb[size_t(k)].N;
        if (n < 1 || n > FCount || n == a) continue;
        FAdj[used] = n;
        FSlot[used++] = k;
      }
      FStart[a + 1] = used;
    }
    FFast = TablesAgree();
    if (FFast) Walk();
  }

  // Calls Visit(neighbour, slot) for each entry of atom A naming another atom of the
  // molecule, in slot order.
  template <class F>
  void ForEachEntry(int32_t A, F&& Visit) const {
    for (int32_t j = FStart[A]; j < FStart[A + 1]; ++j) Visit(FAdj[j], FSlot[j]);
  }

  bool InRing(int32_t A, int32_t B) {
    if (!FFast) return FMol->IsBondDetectedAsRing(A, B);
    if (A == B || A < 1 || B < 1 || A > FCount || B > FCount) return false;
    if (FParent[B] == A) return FLow[B] <= FOrder[A];
    if (FParent[A] == B) return FLow[A] <= FOrder[B];
    return true; // a bond outside the walk's tree closes a cycle
  }

private:
  const int32_t* Begin(int32_t A) const { return FAdj + FStart[A]; }
  const int32_t* End(int32_t A) const { return FAdj + FStart[A + 1]; }

  bool TablesAgree() const {
    for (int32_t a = 1; a <= FCount; ++a)
      for (const int32_t* n = Begin(a); n != End(a); ++n)
        if (std::find(Begin(*n), End(*n), a) == End(*n)) return false;
    return true;
  }

  void Walk() {
    // The stack is as deep as the atoms at most.
    int32_t depth = 0; // entries of (atom, next entry in FAdj)
    int32_t next = 0;
    for (int32_t root = 1; root <= FCount; ++root) {
      if (FOrder[root]) continue;
      FOrder[root] = FLow[root] = ++next;
      FStack[0] = root, FStack[1] = FStart[root];
      depth = 1;
      while (depth > 0) {
        int32_t* top = FStack + 2 * (depth - 1);
        const int32_t a = top[0];
        if (top[1] < FStart[a + 1]) {
          const int32_t n = FAdj[top[1]++];
          // Repeated entries to the parent are one bond, not a cycle.
          if (n == FParent[a]) continue;
          if (FOrder[n]) {
            FLow[a] = std::min(FLow[a], FOrder[n]);
          } else {
            FParent[n] = a;
            FOrder[n] = FLow[n] = ++next;
            FStack[2 * depth] = n, FStack[2 * depth + 1] = FStart[n];
            ++depth;
          }
          continue;
        }
        --depth;
        if (FParent[a]) FLow[FParent[a]] = std::min(FLow[FParent[a]], FLow[a]);
      }
    }
  }

  TMolecule* FMol;
  int32_t FCount;
  bool FFast = false;
  std::unique_ptr<int32_t[]> FWork;
  int32_t* FStart; // atom A's entries: FAdj[FStart[A] .. FStart[A + 1])
  int32_t *FAdj, *FSlot, *FOrder, *FLow, *FParent, *FStack; // FSlot: each entry's slot
};

template <class Pred>
bool AnyBond(const TAtom* A, Pred P) {
  return std::any_of(A->NB.begin(), A->NB.end(),
                     [&](const TNeighbour& e) { return e.N > 0 && P(e); });
}
template <class Pred>
bool EveryBond(const TAtom* A, Pred P) {
  return std::all_of(A->NB.begin(), A->NB.end(),
                     [&](const TNeighbour& e) { return e.N <= 0 || P(e); });
}
template <class Pred>
int32_t CountBonds(const TAtom* A, Pred P) {
  return int32_t(std::count_if(A->NB.begin(), A->NB.end(),
                               [&](const TNeighbour& e) { return e.N > 0 && P(e); }));
}

// The symbol of the atom's name is in the list.
bool InAromaAtomList(TStringColl* List, std::u16string_view Name) {
  if (!List) return false;
  // Atom names are upper case; the list may hold symbols as written ("Cl").
  const std::u16string sym = AsciiUpperCase(TrimStr(Name));
  for (int32_t i = 0; i < List->Count(); ++i)
    if (AsciiUpperCase(TrimStr(List->StrAt(i))) == sym) return true;
  return false;
}

// What the aromaticity rules read of the thread's parameters: taken once for a pass over a
// molecule's rings, not once per ring.
struct TAromaRules {
  bool Azulene;
  TStringColl* AtomList;
  // The pass's per-atom pi table, sized once for the molecule rather than made per ring.
  TDynInt32Array* Pi = nullptr;
};
thread_local const TAromaRules* aromaRulesOfPass = nullptr;

TAromaRules CurrentAromaRules() {
  if (aromaRulesOfPass) return *aromaRulesOfPass;
  return {GlobalMolParams().TreatAzulenSystemAsAromatic, AromaAtomList(), nullptr};
}

// Holds the rules for the rings of one pass (nested passes keep the outer one's).
class TAromaRulesOfPass {
public:
  TAromaRulesOfPass() : FRules(CurrentAromaRules()), FOuter(aromaRulesOfPass) {
    FRules.Pi = &FPi;
    aromaRulesOfPass = &FRules;
  }
  ~TAromaRulesOfPass() { aromaRulesOfPass = FOuter; }
  TAromaRulesOfPass(const TAromaRulesOfPass&) = delete;
  TAromaRulesOfPass& operator=(const TAromaRulesOfPass&) = delete;

private:
  TAromaRules FRules;
  const TAromaRules* FOuter;
  TDynInt32Array FPi;
};

TDynInt32Array RingAtomsOf(const TRing* R) {
  TDynInt32Array a;
  a.reserve(R->Size);
  for (int32_t i = 1; i <= R->Size; ++i)
    if (R->Get(i) > 0) a.push_back(R->Get(i));
  return a;
}

} // namespace

// ---- The pass ----

bool TMolecule::Research() {
  DetectRibs();
  DetectCoherences(true);
  const bool r = DetectRings();
  SetAromaRings();
  DetectOriginalSystems();
  return r;
}

void TMolecule::ClearResearch() {
  FreeRings();
  delete Systems;
  Systems = nullptr;
}

// ---- Aromaticity ----

void TMolecule::ClearAroma() {
  for (TAtom* a : *this)
    for (TNeighbour& e : a->NB) e.Aroma = false;
  if (Rings)
    for (TRing* r : *Rings) r->Aroma = false;
}

void TMolecule::SetAromaRing(TRing* R) {
  if (!R) return;
  const std::vector<int32_t> atoms = RingAtomsOf(R);
  for (int32_t a : atoms)
    if (TAtom* rec = AtomOf(a))
      for (TNeighbour& e : rec->NB)
        if (e.N > 0 && std::find(atoms.begin(), atoms.end(), e.N) != atoms.end()) e.Aroma = true;
  R->Aroma = true;
}

void TMolecule::SetAromaRings() {
  ClearAroma();
  if (!Rings) return;
  const TAromaRulesOfPass rules;
  for (bool changed = true; changed;) {
    changed = false;
    for (int32_t i = 0; i < Rings->Count(); ++i) {
      TRing* r = Rings->At(i);
      if (r->Aroma || !AromaRing(r)) continue;
      SetAromaRing(r);
      changed = true;
    }
  }
  if (GlobalMolParams().DoDetectAromaOnConjugatedAtoms) TAromaDetector(this).Run();
  for (int32_t i = 0; i < Rings->Count(); ++i) {
    TRing* r = Rings->At(i);
    if (!r->Aroma && IsAromaRingByAtoms(r)) SetAromaRing(r);
  }
}

namespace {

// Every atom of R is an uncharged "C " with a double bond (order 2 or 6) lying on the walk of
// R or of R2.
bool FiveSevenRingPart(const TMolecule& M, const TRing* R, const TRing* R2) {
  for (int32_t i = 1; i <= R->Size; ++i) {
    const int32_t a = R->Get(i);
    if (a <= 0) continue;
    const TAtom* rec = M.AtomPtr(a - 1);
    if (!rec || rec->Name != u"C " || rec->Charge != 0) return false;
    if (!AnyBond(rec, [&](const TNeighbour& e) {
          const int32_t o = BondOrderCode(e.Conn);
          return (o == 2 || o == 6) && (R->HasBond(a, e.N) || R2->HasBond(a, e.N));
        }))
      return false;
  }
  return true;
}

bool FiveSevenRule(const TMolecule& M, const TRing* R) {
  if (!M.Rings || (R->Size != 5 && R->Size != 7)) return false;
  const int32_t otherSize = R->Size == 5 ? 7 : 5;
  for (TRing* r2 : *M.Rings)
    if (r2 != R && r2->Size == otherSize && FiveSevenRingPart(M, R, r2) &&
        FiveSevenRingPart(M, r2, R))
      return true;
  return false;
}

} // namespace

bool TMolecule::NoVirtualAromaRing(TRing* R) {
  if (!R) return false;
  if (CurrentAromaRules().Azulene && FiveSevenRule(*this, R)) return true;
  return IsAromaticByHueckel(RingAtomsOf(R));
}

void TMolecule::RingAtomPiContributions(const TDynInt32Array& Atoms, TDynInt32Array& PiBonds,
                                        int32_t CutA, int32_t CutB) {
  PiBonds.assign(AtomsCount() + 1, 0);
  const int32_t n = int32_t(Atoms.size());
  auto inList = [&](int32_t a) { return std::find(Atoms.begin(), Atoms.end(), a) != Atoms.end(); };
  for (int32_t a : Atoms) {
    const TAtom* rec = AtomOf(a);
    if (!rec) continue;
    // Asked only where a rule needs it: most ring atoms' double bond lies in the ring.
    int8_t aromaKnown = -1;
    auto aroma = [&] {
      if (aromaKnown < 0) aromaKnown = AromaAtom(rec) ? 1 : 0;
      return aromaKnown == 1;
    };
    int32_t s = 0, d = 0;
    for (const TNeighbour& e : rec->NB) {
      if (e.N <= 0) continue;
      if (CutA > 0 && ((a == CutA && e.N == CutB) || (a == CutB && e.N == CutA))) continue;
      const int32_t v = PiValue(e.Conn);
      if (v == 1) ++s;
      else if (v == 2 && (inList(e.N) || aroma())) ++d;
    }
    // The element and the valence only where a rule asks them: most ring atoms take the
    // first rule, and both are lookups.
    const std::u16string& name = rec->Name;
    int32_t pi = PiNone;
    if (s >= 1 && d == 1) {
      if (n == 6 || AtomAtomicNumber(rec) > 0) {
        PiBonds[a] = 1;
        continue;
      }
    }
    // What an atom gives comes from the one ring-atom count: an atom at its neutral valence
    // (a divalent chalcogen, a trivalent pnictogen) gives what a neutral atom of its element
    // gives; a ring ion what its charge makes it give; other anions are not aromatic here.
    const int32_t valence = AtomValence(*rec);
    const int32_t connections = AtomNeighbourCount(rec);
    if (s == 2 && valence == 2 && (name == u"O " || name == u"S " || name == u"SE" || name == u"TE"))
      pi = RingAtomLoneElectrons(name, 0, connections);
    else if (s == 3 && valence == 3 && name == u"N " && aroma()) pi = 1;
    else if (s >= 2 && valence == 3 && (name == u"N " || name == u"P " || name == u"AS"))
      pi = RingAtomLoneElectrons(name, 0, connections);
    else if (s >= 2 && rec->Charge != 0) {
      if (RingIonKind(name, rec->Charge, connections) != TRingIon::None || rec->Charge > 0)
        pi = RingAtomLoneElectrons(name, rec->Charge, connections);
    }
    PiBonds[a] = pi;
  }
}

void TMolecule::DefinePiEx(TRing* R, TDynInt32Array& PiBonds) {
  if (!R) {
    PiBonds.assign(AtomsCount() + 1, 0);
    return;
  }
  RingAtomPiContributions(RingAtomsOf(R), PiBonds);
}

bool TMolecule::IsAromaticByHueckel(const TDynInt32Array& Atoms, int32_t CutA, int32_t CutB) {
  const TAromaRules rules = CurrentAromaRules();
  TDynInt32Array own;
  TDynInt32Array& pi = rules.Pi ? *rules.Pi : own;
  RingAtomPiContributions(Atoms, pi, CutA, CutB);
  TStringColl* list = rules.AtomList;
  for (int32_t a : Atoms)
    if (AtomOf(a) && pi[a] == PiNone && !InAromaAtomList(list, AtomOf(a)->Name)) return false;
  if (list)
    for (int32_t a : Atoms)
      if (AtomOf(a) && InAromaAtomList(list, AtomOf(a)->Name)) return true;
  int32_t sum = 0;
  for (int32_t a : Atoms)
    if (AtomOf(a)) sum += pi[a];
  const int32_t n = int32_t(Atoms.size());
  return sum >= 2 && (sum - 2) % 4 == 0 && n - 2 <= sum && sum <= n + 2;
}

bool TMolecule::IsAromaRingByAtoms(TRing* R) {
  if (!R) return false;
  for (int32_t i = 1; i <= R->Size; ++i)
    if (const int32_t a = R->Get(i); a > 0 && !IsAromaAtom(a)) return false;
  return true;
}

bool TMolecule::IsAromaRingByBonds(TRing* R) const {
  if (!R) return false;
  for (int32_t i = 1; i <= R->Size; ++i) {
    int32_t n1, n2;
    if (R->GetBond(i, n1, n2) && !AromaBond(n1, n2)) return false;
  }
  return true;
}

bool TMolecule::HasAromaMarks() const {
  for (const TAtom* a : *this)
    if (AnyBond(a, [](const TNeighbour& e) { return e.Aroma; })) return true;
  return false;
}

// ---- Bond codes ----

bool TMolecule::MakeRingBonds(bool Bond4ToSingle, bool RingBond2Chain) {
  TRingBondTester rings(this);
  const int32_t count = AtomsCount();
  for (int32_t i = 1; i <= count; ++i) {
    TAtom* const atom = AtomOf(i);
    // The entries the tester gathered: each bond once, from its lower atom.
    rings.ForEachEntry(i, [&](int32_t Partner, int32_t Slot) {
      if (Partner <= i) return;
      const TNeighbour e = atom->NB[size_t(Slot)];
      if (e.Conn < 0) return;
      const int32_t o = BondOrderCode(e.Conn);
      const bool needsWork = !IsRingOrderDigit(o) && (Bond4ToSingle || o != bcAromatic);
      if (!needsWork && !RingBond2Chain) return;
      const bool inRing = rings.InRing(i, e.N);
      int32_t digit = -1; // -1: unchanged
      switch (o) {
      case 1:
      case 2:
      case 3:
      case 8:
        if (!inRing) digit = o == 8 ? bcSpecial : ChainBondOrder(o);
        break;
      case 4:
        if (Bond4ToSingle) digit = inRing ? bcRingSingle : bcSingle;
        break;
      case 5:
      case 6:
      case 7:
        if (inRing) digit = o - 4;
        break;
      case 9:
        if (inRing) digit = bcRingSpecial;
        break;
      case 0:
        if (inRing) digit = bcRingSingle;
        break;
      default:
        break;
      }
      if (digit < 0) return;
      const bool aroma = o == bcAromatic || e.Aroma;
      const int32_t code = MakeBondCode(BondStereoKind(e.Conn), digit);
      TNeighbour& mine = atom->NB[size_t(Slot)];
      mine.Conn = code;
      mine.Aroma = aroma;
      TAtom* other = AtomOf(e.N);
      if (const int32_t back = GetNeighNum(other, i)) {
        // The neighbour keeps its own view of the stereo digit.
        other->NB[back - 1].Conn = MakeBondCode(BondStereoKind(other->NB[back - 1].Conn), digit);
        other->NB[back - 1].Aroma = aroma;
      }
    });
  }
  return true;
}

// ---- Hydrogens and counts ----

bool TMolecule::CorrectAllNh() {
  for (int32_t i = 1; i <= AtomsCount(); ++i) {
    int32_t v = 0;
    CalcAtomParamsFixedCharge(AtomOf(i), this, v);
  }
  return true;
}

int32_t TMolecule::NoHCount() const {
  return int32_t(std::count_if(begin(), end(), [](const TAtom* a) { return a->Name != u"H "; }));
}

int32_t TMolecule::DetectAcyclycSystemsEx(TDynInt32Array& Marks) {
  const int32_t n = AtomsCount();
  Marks.assign(n + 1, 0);
  int32_t k = 0;
  for (int32_t s = 1; s <= n; ++s) {
    if (Marks[s] != 0 || IsRingAtom(s)) continue;
    Marks[s] = ++k;
    std::vector<int32_t> level{s};
    while (!level.empty()) {
      std::vector<int32_t> next;
      for (int32_t q : level)
        for (const TNeighbour& e : AtomOf(q)->NB)
          if (e.N >= 1 && e.N <= n && Marks[e.N] == 0 && !IsRingAtom(e.N)) {
            Marks[e.N] = k;
            next.push_back(e.N);
          }
      level = std::move(next);
    }
  }
  return k;
}

int32_t TMolecule::DetectAcyclycSystems(IntVector& Marks) {
  TDynInt32Array m;
  const int32_t k = DetectAcyclycSystemsEx(m);
  DynToIntVector(m, Marks);
  return k;
}

bool TMolecule::HasBioSequences() const { return CountBioSequences() > 0; }

int32_t TMolecule::CountBioSequences() const {
  if (!FSpecialBonds) return 0;
  int32_t c = 0;
  for (const TMolDataSpecialBond* b : *FSpecialBonds)
    if (b && b->IsBioSequence()) ++c;
  return c;
}

// ---- Atom predicates ----

bool TMolecule::VinilAtom(const TAtom* Atom) const {
  return Atom->Name == u"C " && !AnyBond(Atom, [](const TNeighbour& e) { return e.Aroma; }) &&
         AnyBond(Atom, [&](const TNeighbour& e) {
           const int32_t o = Order(e);
           return (o == 2 || o == 6) && AtomOf(e.N) && AtomOf(e.N)->Name == u"C ";
         });
}

bool TMolecule::AromaAtom(const TAtom* Atom) const {
  return AnyBond(Atom, [](const TNeighbour& e) { return e.Aroma || e.Conn == -bcAromatic; });
}

bool TMolecule::AllRingAtom(const TAtom* Atom) const {
  return AtomNeighbourCount(Atom) > 0 &&
         EveryBond(Atom, [](const TNeighbour& e) { return IsRingOrderBond(e) || e.Aroma; });
}

bool TMolecule::ChainAtom(const TAtom* Atom) const {
  return EveryBond(Atom, [](const TNeighbour& e) {
    const int32_t o = Order(e);
    return o >= bcSingle && o <= bcTriple && !e.Aroma;
  });
}

bool TMolecule::FusedAtom(const TAtom* Atom) const {
  return CountBonds(Atom, IsRingOrderBond) > 2;
}

bool TMolecule::AromaFused(const TAtom* Atom) const {
  return FusedAtom(Atom) && AllAromaAtom(Atom);
}

bool TMolecule::AllAromaAtom(const TAtom* Atom) const {
  return EveryBond(Atom, [](const TNeighbour& e) { return e.Aroma; });
}

bool TMolecule::Csp3Atom(const TAtom* Atom) const {
  return Atom->Name == u"C " && EveryBond(Atom, [](const TNeighbour& e) {
           const int32_t o = Order(e);
           return !e.Aroma && (o == 1 || o == 5 || o == 8 || o == 9);
         });
}

bool TMolecule::SubstAtom(const TAtom* Atom) const {
  return CountBonds(Atom, IsRingOrderBond) >= 2 && CountBonds(Atom, [](const TNeighbour& e) {
           return Order(e) == bcSingle || Order(e) == bcDouble;
         }) >= 1;
}

bool TMolecule::OnlyC(const TAtom* Atom) const { return Atom->Name == u"C "; }

bool TMolecule::IsTermAtom(int32_t N) const {
  const TAtom* a = AtomOf(N);
  if (!a || a->Name != u"H ") return false;
  return CountBonds(a, [&](const TNeighbour& e) {
           const int32_t o = Order(e);
           return AtomOf(e.N) && AtomOf(e.N)->Name != u"H " && o != 8 && o != 9;
         }) <= 1;
}

// ---- Start-up ----

void InitMolResearch() {
  ResearchHook = [](TMolecule* Mol) { Mol->Research(); };
  SetAromaRingsHook = [](TMolecule* Mol) { Mol->SetAromaRings(); };
  MakeRingBondsHook = [](TMolecule* Mol, bool Bond4ToSingle, bool RingBond2Chain) {
    Mol->MakeRingBonds(Bond4ToSingle, RingBond2Chain);
  };
  CorrectAllNhHook = [](TMolecule* Mol) { Mol->CorrectAllNh(); };
}

void DoneMolResearch() {
  ResearchHook = nullptr;
  SetAromaRingsHook = nullptr;
  MakeRingBondsHook = nullptr;
  CorrectAllNhHook = nullptr;
}
