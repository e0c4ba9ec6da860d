#include "molecule/atomparams.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/workcount.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molhooks.h"
#include "molecule/valence.h"
#include "molecule/valencemodel.h"

namespace {

enum : int32_t {
  elC = 6, elO = 8,
};

// The rules count hydrogens and valences in 8 bits.
int8_t Low8(int32_t V) { return static_cast<int8_t>(static_cast<uint8_t>(V & 0xFF)); }

// One bond code's share of a bond-order sum; aromatic codes also count in Aroma.
void AddBondOrder(int32_t Code, int32_t& Sum, int32_t& Aroma) {
  if (Code < 0) {
    if (Code == -6)
      Sum += 2;
    else {
      Sum += 1;
      if (Code == -4) ++Aroma;
    }
    return;
  }
  if (BondStereoKind(Code) == bsQuadruple) {
    Sum += 4;
    return;
  }
  switch (BondOrderCode(Code)) {
  case bcRingDouble:
  case bcDouble: Sum += 2; break;
  case bcRingTriple:
  case bcTriple: Sum += 3; break;
  case bcAromatic:
    Sum += 1;
    ++Aroma;
    break;
  case bcRingSpecial:
  case bcSpecial: break;
  default: Sum += 1;
  }
}

// The atom's slot in M (its number's slot unless the number is stale); -1 when not there.
int32_t SlotOf(const TMolecule* M, const TAtom* Atom) {
  if (!M || !Atom) return -1;
  if (M->AtomPtr(Atom->Num - 1) == Atom) return Atom->Num - 1;
  return M->SimpleIndexOf(const_cast<TAtom*>(Atom));
}

bool MoleculeHoldsAtom(const TMolecule* M, const TAtom* Atom) { return SlotOf(M, Atom) >= 0; }

bool IsSoleAtomOf(const TMolDataAtomsList* L, int32_t N) {
  return L && L->Count() == 1 && L->GetAt(0) == N;
}

// Calls F on every delocalised group of M: the ferrocene ends of special bonds and the
// distributed-charge atom lists; stops when F answers True, and answers that.
template <class F>
bool AnyDelocGroup(TMolecule* M, F&& Test) {
  if (TMolDataSpecialBonds* bonds = M->SpecialBondsOrNil())
    for (int32_t i = 0; i < bonds->Count(); ++i) {
      TMolDataSpecialBond* b = bonds->At(i);
      if (!b) continue;
      if (b->Ferrocene1() && Test(*b->Atoms1())) return true;
      if (b->Ferrocene2() && Test(*b->Atoms2())) return true;
    }
  if (TMolDataDistrCharges* charges = M->DistrChargesOrNil())
    for (int32_t i = 0; i < charges->Count(); ++i)
      if (TMolDataDistrCharge* c = charges->At(i); c && Test(*c)) return true;
  return false;
}

// Runs F on a deep copy of the atom put in the atom's slot of M; the slot gets the atom
// back and the copy goes, also when F raises.
template <class F>
auto OnCopy(TAtom* Atom, TMolecule* M, F&& Calc) {
  std::unique_ptr<TAtom> copy = CopyAtomRecord(Atom);
  const int32_t slot = SlotOf(M, Atom);
  struct TRestore {
    TMolecule* M;
    int32_t Slot;
    TAtom* Atom;
    ~TRestore() {
      if (Slot >= 0) M->AtPut(Slot, Atom);
    }
  } restore{M, slot, Atom};
  if (slot >= 0) M->AtPut(slot, copy.get());
  return Calc(copy.get());
}

} // namespace

// ---- TParamsCalculator ----

TParamsCalculator::TParamsCalculator(TMolOrEdMol Mol, TAbstractAtom aAtom, int8_t aNH,
                                     int32_t aNBonds, int32_t aCharge, int8_t aValence,
                                     PElement aElem, bool aFixedValence, bool aFixedCharge,
                                     bool aSoftFixedCharge)
    : FAtom(aAtom), FNH(aNH), FNBonds(aNBonds), FCharge(aCharge), FValence(aValence), FElem(aElem),
      FRow(ValenceRowOf(aElem)), FixedValence(aFixedValence), FixedCharge(aFixedCharge),
      SoftOrFixedCharge(aSoftFixedCharge || aFixedCharge), FMolObj(Mol) {}

TAbstractMolProxy& TParamsCalculator::MolP() {
  if (FOwnMolP) return *FOwnMolP;
  if (!FMolP) FMolP = GetMolProxyClass().Create(FMolObj);
  return *FMolP;
}

void TParamsCalculator::CalcNH(TChargeMode Mode) {
  const int32_t bonds = Low8(BondsForNH());
  const int32_t charge = Low8(FCharge);
  switch (Mode) {
  case TChargeMode::AnyChargeLowers: FNH = Low8(FValence - bonds - std::abs(charge)); break;
  case TChargeMode::CationLowers: FNH = Low8(FValence - bonds - charge); break;
  case TChargeMode::CationRaises: FNH = Low8(FValence - bonds + charge); break;
  }
}

void TParamsCalculator::CalcCharge(TChargeMode Mode) {
  if (Mode == TChargeMode::CationRaises)
    FCharge = BondsForNH() - FValence;
  else
    FCharge = FValence - BondsForNH();
}

bool TParamsCalculator::CanAbsorbNegativeNH() {
  return FNH < 0 && AbsorbableBondsCount() >= -int32_t(FNH);
}

bool TParamsCalculator::TryValence(int8_t aValence, TChargeMode Mode, int8_t aAltValence) {
  if (!FixedValence) FValence = aAltValence != 0 ? aAltValence : aValence;
  bool error = false;
  if (FNH >= 0) {
    CalcNH(Mode);
    if (FNH < 0) {
      if (CanAbsorbNegativeNH())
        FNH = 0;
      else if (!SoftOrFixedCharge) {
        CalcCharge(Mode);
        CalcNH(Mode);
      }
    }
    error = FNH < 0;
    if (FNH < 0) FNH = 0;
  }
  if (!FixedValence) FValence = aValence;
  return error;
}

bool TParamsCalculator::IsTripleBondedTerminalOxygen(TAbstractAtom A) {
  TAbstractMolProxy& p = MolP();
  if (!A || p.GetElemNumber(A) != elO || p.NeighsCount(A) != 1) return false;
  if (p.GetConnRank(A, p.GetNeigh(A, 1)) != 3) return false;
  return !(NeighbourChargeCounts(A) && p.GetCharge(A) != 0);
}

bool TParamsCalculator::IsCarbonylLigandCarbon(TAbstractAtom A) {
  // Asked of every carbon: most are bonded to a carbon or a hydrogen, which answers at once.
  if (!A || !CarbonylLigandPossible(A)) return false;
  TAbstractMolProxy& p = MolP();
  if (p.GetElemNumber(A) != elC) return false;
  const int32_t n = p.NeighsCount(A);
  if (n < 1 || (NeighbourChargeCounts(A) && p.GetCharge(A) != 0)) return false;
  int32_t oxygens = 0;
  for (int32_t k = 1; k <= n; ++k) {
    TAbstractAtom b = p.GetNeigh(A, k);
    const TElement* e = p.GetElem(b);
    if (!e) return false;
    if (IsMetalElement(e)) {
      const int32_t rank = p.GetConnRank(A, b);
      if (rank != 0 && rank != 1) return false;
    } else if (e->Numb == elO && IsTripleBondedTerminalOxygen(b)) {
      // The element is in hand: a carbon among the neighbours ends the test at once.
      ++oxygens;
    } else {
      return false;
    }
  }
  return oxygens == 1;
}

bool TParamsCalculator::IsCarbonylLigandOxygen(TAbstractAtom A) {
  TAbstractMolProxy& p = MolP();
  return A && p.NeighsCount(A) > 0 && IsTripleBondedTerminalOxygen(A) &&
         IsCarbonylLigandCarbon(p.GetNeigh(A, 1));
}

bool TParamsCalculator::SteppedRule(const TValenceRow& Row) {
  using enum TChargeMode;
  // Each valence but the last serves up to one bond above it; the last takes the rest.
  const int32_t n = ValenceCount(Row);
  for (int32_t i = 0; i + 1 < n; ++i)
    if (FNBonds <= Row.Valences[size_t(i)] + 1)
      return TryValence(Row.Valences[size_t(i)], CationRaises);
  return TryValence(Row.Valences[size_t(n - 1)], CationLowers);
}

bool TParamsCalculator::ApplyElementRule(int32_t& Limit) {
  using enum TChargeMode;
  const TValenceRow* row = FRow;
  if (!row || TakesNoHydrogens(row)) {
    Limit = 0;
    return false;
  }
  const TValenceRow& r = *row;
  Limit = r.Limit;
  const int8_t low = r.Valences[0], high = r.Valences[size_t(ValenceCount(r) - 1)];
  // The connection-table model, where it speaks for the atom. An atom over every valence of
  // its model takes no hydrogens and is not acceptable, whatever its family's own steps give.
  const TModelValence model = FileModelValence(r);
  const auto unlessOverValent = [&](bool Error) {
    if (!model.Over) return Error;
    FNH = 0;
    return true;
  };
  // A charged atom counts as the element its electrons make it (N2+ as B, B- as C, Si+ as Al,
  // P- as S, Sb+ as Sn): the mode gives the hydrogens as that element's valence leaves them.
  const bool byElectrons = model.Valence >= 0 && !model.Over;
  const auto asItsElectrons = [&] {
    return TryValence(Low8(model.Valence - FCharge), CationRaises);
  };
  switch (r.Rule) {
  case THydrogenRule::Hydrogen: return TryValence(low, AnyChargeLowers);
  case THydrogenRule::Boron:
    return byElectrons ? asItsElectrons() : unlessOverValent(TryValence(low, CationLowers));
  case THydrogenRule::Carbon:
    FIsCarbonyl = IsCarbonylLigandCarbon(FAtom);
    return TryValence(low, AnyChargeLowers, FIsCarbonyl ? 3 : 0);
  case THydrogenRule::Nitrogen:
    if (byElectrons) return asItsElectrons();
    if (FNBonds <= 4) return unlessOverValent(TryValence(low, CationRaises));
    return unlessOverValent(TryValence(high, CationLowers) ||
                            (FCharge != 0 && !SoftOrFixedCharge));
  case THydrogenRule::Oxygen:
    if (byElectrons) return asItsElectrons();
    FIsCarbonyl = IsCarbonylLigandOxygen(FAtom);
    return unlessOverValent(TryValence(low, CationRaises, FIsCarbonyl ? 3 : 0));
  case THydrogenRule::Fluorine: return TryValence(low, CationRaises);
  case THydrogenRule::Silicon: {
    UnlimitedCharge = true;
    if (byElectrons) return asItsElectrons();
    return unlessOverValent(TryValence(low, FNBonds <= 3 ? CationRaises : CationLowers));
  }
  case THydrogenRule::Pnictogen: {
    if (byElectrons) return asItsElectrons();
    return unlessOverValent(FNBonds <= PnictogenLowBondsLimit() ? TryValence(low, CationRaises)
                                                                : TryValence(high, CationLowers));
  }
  case THydrogenRule::Chalcogen:
  case THydrogenRule::Halogen: {
    // Where the file format's model counts otherwise (three or five bonds, a dication with
    // four, the charge-separated oxoanions: ClO4- as Cl+3 with four O-), its count: the mode
    // gives the hydrogens as the model's valence leaves them.
    const int32_t top = r.Rule == THydrogenRule::Chalcogen ? 5 : 6;
    if (byElectrons)
      return FNBonds > top ? TryValence(Low8(model.Valence + FCharge), CationLowers)
                           : asItsElectrons();
    return unlessOverValent(SteppedRule(r));
  }
  case THydrogenRule::Tetrel:
    UnlimitedCharge = true;
    if (byElectrons) return asItsElectrons();
    return unlessOverValent(TryValence(high, CationLowers));
  case THydrogenRule::None:
  case THydrogenRule::OpenShellMetal: break;
  }
  Limit = 0;
  return false;
}

TModelValence TParamsCalculator::FileModelValence(const TValenceRow& Row) const {
  if (!WholeBondSum || !SoftOrFixedCharge || FixedValence) return {};
  return ShiftedModelValence(Row, FCharge, FNBonds, RadicalInBondSum);
}

bool TParamsCalculator::Calc() {
  bool ok;
  // The metals and noble gases take no hydrogens (the rows of antimony, bismuth, polonium and
  // astatine give them their group's rule).
  if (const TValenceRow* row = FRow; TakesNoHydrogens(row)) {
    FNH = 0;
    ok = CoordinationCount() <= row->Limit;
    if (FixedValence && SoftOrFixedCharge) {
      // A valence fixed beside a kept charge is the atom's total valence, as a file's valence
      // field states it: its hydrogens are what its bonds leave (FeH3, NaH); a valence below
      // its bonds is no answer.
      const int32_t h = FValence - (FNBonds - RadicalValenceShift(MolP().RadicalType(FAtom))) -
                        AcceptedCoordinations();
      FNH = Low8(std::max(0, h));
      if (h < 0) ok = false;
    } else if (!SoftOrFixedCharge) {
      FCharge = FValence - FNBonds;
    }
  } else {
    // A kept charge stays beside a radical too (C+ with its electron): only the radical
    // marker, which stands for the radical itself, is no charge.
    if (!SoftOrFixedCharge || (MolP().RadicalType(FAtom) == 1 && ChargeIsRadicalMarker()))
      FCharge = 0;
    int32_t limit = 0;
    const bool error = ApplyElementRule(limit);
    // A cation past its valence electrons has none left for hydrogens: MeSb+6 is CH3Sb, as
    // connection-table readers count it.
    if (const TValenceRow* row = FRow; row && !FixedValence && SoftOrFixedCharge &&
                                       row->Electrons > 0 && FCharge > row->Electrons &&
                                       !ChargeIsRadicalMarker())
      FNH = 0;
    ok = CoordinationCount() <= limit;
    if (std::abs(FCharge) > 1 && !SoftOrFixedCharge && !UnlimitedCharge) ok = false;
    if (error) ok = false;
    if (FNH > 8) FNH = 8;
  }
  if (FixedCharge || MolP().RadicalType(FAtom) != 0) {
    FCharge = MolP().GetCharge(FAtom);
  } else if (FCharge > 8) {
    FCharge = 8;
    ok = false;
  } else if (FCharge < -8) {
    FCharge = -8;
    ok = false;
  }
  return ok;
}

// ---- TAtomParamsCalculator ----

namespace {

// The element's first listed valence; 0 for none.
int32_t FirstValence(const TElement* E) {
  const TValenceRow* row = ValenceRowOf(E);
  return row ? LowestValence(*row) : 0;
}

// Whether Atom's one aromatic bond and one of its other bonds lie in a ring of at most
// seven atoms: a search from the aromatic neighbour, five bonds deep, that avoids Atom.
bool ClosesSmallRing(const TAtom* Atom, const TMolecule* M) {
  if (!MoleculeHoldsAtom(M, Atom)) return false;
  int32_t from = 0;
  std::vector<int32_t> others;
  for (const TNeighbour& e : Atom->NB) {
    if (e.N <= 0) continue;
    if (IsAromaticBond(e.Conn)) from = e.N;
    else others.push_back(e.N);
  }
  if (from == 0 || others.empty()) return false;
  std::vector<std::pair<int32_t, int32_t>> queue{{from, 0}}; // atom, depth
  for (size_t head = 0; head < queue.size(); ++head) {
    const auto [at, depth] = queue[head];
    if (std::find(others.begin(), others.end(), at) != others.end()) return true;
    if (depth == 5) continue;
    const TAtom* a = M->AtomPtr(at - 1);
    if (!a) continue;
    for (const TNeighbour& e : a->NB) {
      if (e.N <= 0 || e.N == Atom->Num) continue;
      if (std::none_of(queue.begin(), queue.end(), [&](auto Q) { return Q.first == e.N; }))
        queue.push_back({e.N, depth + 1});
    }
  }
  return false;
}

// The bond-order sum; Whole (when given) tells whether it counts whole bonds only: no
// aromatic bond, no delocalised group's share, no radical.
int32_t AtomParamsBondOrderSum(const TAtom* Atom, TMolecule* M, bool WithRadical, bool* Whole) {
  if (!Atom) return 0;
  int32_t sum = 0, aroma = 0, bonds = 0;
  for (const TNeighbour& e : Atom->NB)
    if (e.N != 0) {
      AddBondOrder(e.Conn, sum, aroma);
      ++bonds;
    }
  // A fusion atom of a drawing whose other ring is written in Kekule form has one aromatic
  // bond beside single ring bonds: that bond is its double bond where a single one would
  // leave the element's valence open (indole's ring-fusion carbons).
  // The end of an aromatic path whose ring of five to seven atoms is closed by single bonds
  // (an azaborine or a pyrrole written with the bonds to its B or N single) is read as in
  // the ring it closes: its one aromatic bond holds its double bond there too.
  const bool fusionDouble = aroma == 1 && sum == bonds &&
                            ((bonds >= 3 && FirstValence(AtomElement(Atom)) == bonds + 1) ||
                             (bonds >= 2 && ClosesSmallRing(Atom, M)));
  if (MoleculeHoldsAtom(M, Atom))
    if (TMolDataSpecialBonds* bonds = M->SpecialBondsOrNil())
      for (int32_t i = 0; i < bonds->Count(); ++i) {
        const TMolDataSpecialBond* b = bonds->At(i);
        if (b && (IsSoleAtomOf(b->Atoms1(), Atom->Num) || IsSoleAtomOf(b->Atoms2(), Atom->Num)))
          AddBondOrder(b->BondConn, sum, aroma);
      }
  const bool deloc = IsDelocAtomWithoutInnerDoubleBond(Atom, M);
  if (deloc) ++sum;
  // A ring ion between two aromatic bonds has no double bond there: it gives the ring its
  // lone pair or its empty orbital (cyclopentadienide, tropylium).
  if (AromaticRingIon(Atom) == TRingIon::None) sum += aroma / 2;
  if (fusionDouble && !deloc) ++sum;
  if (Whole) *Whole = aroma == 0 && !deloc && !TAtomRulesScope::RadicalMarked(Atom);
  if (WithRadical) {
    // The unpaired electron takes a bond's place whatever the atom's charge.
    sum += RadicalValenceShift(Atom->RadicalType);
  }
  return sum;
}

} // namespace

// Aromatic P and As with three connections are counted as the pyrrole-type nitrogen is: the
// two aromatic bonds and a single one keep valence 3 (1-methylphosphole, 1-phenylarsole).
int32_t TAtomParamsCalculator::PnictogenLowBondsLimit() {
  int32_t aromatic = 0, connections = 0;
  for (const TNeighbour& e : AtomRec->NB)
    if (e.N != 0) {
      ++connections;
      if (IsAromaticBond(e.Conn)) ++aromatic;
    }
  return aromatic == 2 && connections == 3 ? 4 : 3;
}

TAtomParamsCalculator::TAtomParamsCalculator(TAtom* P, bool ChargeFixed, TMolecule* M,
                                             bool ConsiderHydrogens)
    : TParamsCalculator(M, P, 0, 0, P->Charge, Low8(P->Valence - 1), AtomElement(P),
                        P->Valence != 0, ChargeFixed, false),
      AtomRec(P), Mol(M), FMolProxy(M) {
  FOwnMolP = &FMolProxy;
  FNBonds = NBondsForCalcNH = AtomParamsBondOrderSum(P, M, true, &WholeBondSum);
  RadicalInBondSum = P->RadicalType != 0;
  CoordNBonds = MoleculeHoldsAtom(M, P) ? M->GetNeighs(P->Num, true) : AtomNeighbourCount(P);
  if (ConsiderHydrogens) {
    FNBonds += P->nH;
    CoordNBonds += P->nH;
  }
}

bool TAtomParamsCalculator::CarbonylLigandPossible(TAbstractAtom A) {
  if (!A) return false;
  if (!Mol) return true;
  for (const TNeighbour& e : ProxyAtom(A)->NB) {
    if (!IsUsedNeighbour(e)) continue;
    const TAtom* b = Mol->AtomPtr(e.N - 1);
    if (b && (b->Name == CarbonName || b->Name == HydrogenName)) return false;
  }
  return true;
}

bool TAtomParamsCalculator::ChargeIsRadicalMarker() {
  return TAtomRulesScope::RadicalMarked(AtomRec);
}

int32_t TAtomParamsCalculator::AbsorbableBondsCount() {
  return SingleBondsToMetalOrBoron(Mol, AtomRec);
}

bool TAtomParamsCalculator::Calc() {
  if (TrimView(AtomRec->Name).empty()) {
    FValence = Low8(FNBonds);
    return FNBonds <= 2;
  }
  if (!FElem) {
    FValence = Low8(FNBonds);
    return true;
  }
  if (TakesNoHydrogens(FRow))
    FValence = Low8(AtomRec->Valence != 0 ? AtomRec->Valence - 1 : FirstPositiveOxState(FElem));
  return TParamsCalculator::Calc();
}

bool TAtomParamsCalculator::CalcParams(TAtom* Atom, int32_t& Valence, bool ChargeFixed,
                                       TMolecule* M, bool ConsiderHydrogens) {
  if (!Atom) return false;
  TWorkCount::Add(TCountedWork::AtomRules);
  // A free charge would overwrite the marker and turn the radical into a plain atom.
  if (TAtomRulesScope::RadicalMarked(Atom)) ChargeFixed = true;
  TAtomParamsCalculator c(Atom, ChargeFixed, M, ConsiderHydrogens);
  const bool ok = c.Calc();
  Atom->nH = static_cast<uint8_t>(c.FNH);
  Atom->Charge = c.FCharge;
  Valence = c.FValence;
  return ok;
}

// ---- Module functions ----

bool CalcAtomParamsEx(TAtom* Atom, int32_t& Valence, bool ChargeFixed, bool ConsiderHydrogens,
                      TMolecule* M) {
  return TAtomParamsCalculator::CalcParams(Atom, Valence, ChargeFixed, M, ConsiderHydrogens);
}

namespace {

bool CalcOnAtom(TAtom* Atom, TMolecule* M, int32_t* Valence, bool ChargeFixed) {
  int32_t v = 0;
  const bool ok = TAtomParamsCalculator::CalcParams(Atom, v, ChargeFixed, M, false);
  if (Valence) *Valence = v;
  return ok;
}

} // namespace

bool CalcAtomParamsFixedCharge(TAtom* Atom, TMolecule* M, int32_t* Valence) {
  return CalcOnAtom(Atom, M, Valence, true);
}

bool CalcAtomParams(TAtom* Atom, TMolecule* M, int32_t* Valence) {
  return CalcOnAtom(Atom, M, Valence, false);
}

bool CalcAtomParamsOnCopy(TAtom* Atom, TMolecule* M, int32_t& Valence) {
  if (!Atom) return false;
  return OnCopy(Atom, M, [&](TAtom* Copy) {
    return TAtomParamsCalculator::CalcParams(Copy, Valence, true, M, true);
  });
}

int32_t ImplicitHCountOnCopy(TAtom* Atom, TMolecule* M) {
  if (!Atom) return -1;
  return OnCopy(Atom, M, [&](TAtom* Copy) {
    int32_t v = 0;
    return TAtomParamsCalculator::CalcParams(Copy, v, false, M, false) ? int32_t(Copy->nH) : -1;
  });
}

TAtomRulesAnswer AtomRulesOnCopy(TAtom* Atom, TMolecule* M, bool ChargeFixed, int32_t StoredValence) {
  TAtomRulesAnswer r;
  if (!Atom) return r;
  return OnCopy(Atom, M, [&](TAtom* Copy) {
    Copy->Valence = StoredValence;
    r.Ok = TAtomParamsCalculator::CalcParams(Copy, r.Valence, ChargeFixed, M, false);
    r.NH = Copy->nH;
    r.Charge = Copy->Charge;
    return r;
  });
}

bool AtomNHMatchesCalc(TAtom* Atom, TMolecule* M, int32_t* Valence) {
  if (!Atom) return false;
  return OnCopy(Atom, M, [&](TAtom* Copy) {
    int32_t v = 0;
    const bool ok = TAtomParamsCalculator::CalcParams(Copy, v, true, M, false);
    if (Valence) *Valence = v;
    return ok && Copy->nH == Atom->nH;
  });
}

void SetSnPbLowValence(TAtom* Atom, TMolecule* M) {
  if (!Atom) return;
  const TValenceRow* row = ValenceRowOf(AtomElement(Atom));
  if (!row || !TetrelOfLowValence(*row)) return;
  // An uncharged or cationic atom takes the low valence only where readers list it for the
  // element (tin and lead; germanium keeps 4: MeGeH3, not MeGeH); an anion always (Me3Ge-).
  if (Atom->Charge >= 0 && !ReadersListValence(*row, LowestValence(*row))) return;
  if (AtomBondOrderSum(Atom, M, true) + Atom->Charge <= 2) Atom->Valence = 3;
}

TRingIon RingIonKind(std::u16string_view Name, int32_t Charge, int32_t Connections) {
  if (Charge == -1 && (Name == u"C " || Name == u"SI" || Name == u"GE" || Name == u"SB"))
    return TRingIon::Donor;
  if (Charge == 1 && Connections == 3 &&
      (Name == u"O " || Name == u"S " || Name == u"SE" || Name == u"TE"))
    return TRingIon::Donor;
  if ((Charge == 1 && Name == u"C ") || (Charge == 0 && Name == u"B ")) return TRingIon::Acceptor;
  return TRingIon::None;
}

TRingIon AromaticRingIon(const TAtom* Atom) {
  if (!Atom) return TRingIon::None;
  // Only a singly charged atom or a neutral boron can be one: asked first, as most atoms are
  // neither (this runs for every atom read).
  if (Atom->Charge == 0 ? Atom->Name != u"B " : Atom->Charge != 1 && Atom->Charge != -1)
    return TRingIon::None;
  int32_t aromatic = 0, connections = 0;
  for (const TNeighbour& e : Atom->NB)
    if (e.N > 0) {
      ++connections;
      if (IsAromaticBond(e.Conn))
        ++aromatic;
      else if (BondMultiplicity(e.Conn) != 1)
        return TRingIon::None;
    }
  if (aromatic != 2) return TRingIon::None;
  return RingIonKind(Atom->Name, Atom->Charge, connections);
}

int32_t RingAtomLoneElectrons(std::u16string_view Name, int32_t Charge, int32_t Connections) {
  switch (RingIonKind(Name, Charge, Connections)) {
  case TRingIon::Donor:
    return 2;
  case TRingIon::Acceptor:
    return 0;
  case TRingIon::None:
    break;
  }
  if (Charge < 0) return 2;
  if (Charge > 0) return 0;
  return Name == u"C " || Name == u"SI" ? 1 : 2;
}

int32_t AtomBondOrderSum(const TAtom* Atom, TMolecule* M, bool WithRadical) {
  return AtomParamsBondOrderSum(Atom, M, WithRadical, nullptr);
}

bool IsDelocAtomWithoutInnerDoubleBond(const TAtom* Atom, TMolecule* M) {
  if (!Atom || !M || Atom->Charge != 0) return false;
  const int32_t n = Atom->Num;
  if (!AnyDelocGroup(M, [&](const TMolDataAtomsList& L) { return L.HasAtom(n); })) return false;
  for (const TNeighbour& e : Atom->NB) {
    const int32_t order = BondOrderCode(e.Conn);
    if (e.N == 0 || (order != bcRingDouble && order != bcDouble)) continue;
    if (AnyDelocGroup(M, [&](const TMolDataAtomsList& L) { return L.HasAtom(n) && L.HasAtom(e.N); }))
      return false;
  }
  return true;
}

int32_t SingleBondsToMetalOrBoron(TMolecule* M, const TAtom* Atom) {
  if (!Atom) return 0;
  const auto isMetalOrBoron = [](const TAtom* A) {
    return A && (IsMetalElement(AtomElement(A)) || A->Name == u"B ");
  };
  const bool self = isMetalOrBoron(Atom);
  int32_t n = 0;
  for (const TNeighbour& e : Atom->NB) {
    if (e.N <= 0 || BondMultiplicity(e.Conn) != 1) continue;
    if (self || (M && isMetalOrBoron(M->AtomPtr(e.N - 1)))) ++n;
  }
  return n;
}

int32_t FirstPositiveOxState(const TElement* Element) {
  if (!Element) return 0;
  for (const std::optional<int32_t>& v : ParseIntList(Element->OxStates))
    if (v && *v > 0) return *v;
  return 0;
}

namespace {

thread_local const TAtomRulesScope* InnermostRulesScope = nullptr;

} // namespace

TAtomRulesScope::TAtomRulesScope()
    : FOuter(InnermostRulesScope), FRadicalCharge(GlobalMolParams().RadicalCharge) {
  InnermostRulesScope = this;
}

TAtomRulesScope::~TAtomRulesScope() { InnermostRulesScope = FOuter; }

bool TAtomRulesScope::RadicalMarked(const TAtom* Atom) {
  const TAtomRulesScope* s = InnermostRulesScope;
  if (!s) return IsRadicalMarked(Atom);
  return Atom && s->FRadicalCharge != 0 && Atom->Charge == s->FRadicalCharge;
}

void InitAtomParams() {
  CalcAtomParamsFixedChargeHook = [](TAtom* Atom, TMolecule* Mol, int32_t& Valence) {
    return CalcAtomParamsFixedCharge(Atom, Mol, &Valence);
  };
  SetSnPbLowValenceHook = SetSnPbLowValence;
  AtomNHMatchesCalcHook = [](TAtom* Atom, TMolecule* Mol, int32_t& Valence) {
    return AtomNHMatchesCalc(Atom, Mol, &Valence);
  };
  IsDelocAtomWithoutInnerDoubleBondHook = [](TAtom* Atom, TMolecule* Mol) {
    return IsDelocAtomWithoutInnerDoubleBond(Atom, Mol);
  };
}

void DoneAtomParams() {
  CalcAtomParamsFixedChargeHook = nullptr;
  SetSnPbLowValenceHook = nullptr;
  AtomNHMatchesCalcHook = nullptr;
  IsDelocAtomWithoutInnerDoubleBondHook = nullptr;
}
