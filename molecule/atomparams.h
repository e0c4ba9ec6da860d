// Implicit hydrogens, charge and valence of one atom, from its element, bond-order sum,
// neighbour count, charge, radical and any valence the user fixed, and whether the result
// is acceptable for the element. TParamsCalculator holds the rules and works through a
// molecule proxy; TAtomParamsCalculator serves a TAtom of a TMolecule. Nothing here raises
// for chemical reasons: an unacceptable atom is a False answer.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "molecule/moleculeproxy.h"
#include "molecule/moleculs.h"
#include "molecule/valencemodel.h"

// How a charge counts in the hydrogens a valence V leaves an atom of bond-order sum B (and the
// charge the rules give where too many bonds leave a negative count).
enum class TChargeMode : int32_t {
  AnyChargeLowers = 1, // V - B - |charge|: a cation or anion takes a bond (CH3+, CH3-)
  CationLowers = 2,    // V - B - charge: an anion bonds one more (boron: BH4-)
  CationRaises = 3,    // V - B + charge: a cation bonds one more (nitrogen: NH4+)
};

class TParamsCalculator : public TBaseObject {
  TBX_CLASS_NAME(TParamsCalculator)
public:
  // The proxy over Mol is made on first use from GetMolProxyClass.
  TParamsCalculator(TMolOrEdMol Mol, TAbstractAtom aAtom, int8_t aNH, int32_t aNBonds,
                    int32_t aCharge, int8_t aValence, PElement aElem, bool aFixedValence,
                    bool aFixedCharge, bool aSoftFixedCharge);

  virtual const TMolProxyClass& GetMolProxyClass() const = 0;
  // The rules; whether the parameters are acceptable.
  virtual bool Calc();
  // Bonds of the atom that may stop counting when too many bonds leave a negative count.
  virtual int32_t AbsorbableBondsCount() = 0;
  // The largest bond-order sum at which P and As keep valence 3.
  virtual int32_t PnictogenLowBondsLimit() = 0;
  // The neighbour count compared with the element's coordination limit.
  virtual int32_t CoordinationCount() = 0;
  // The bond-order sum subtracted when counting hydrogens.
  virtual int32_t BondsForNH() { return FNBonds; }
  // Whether a neighbour's charge matters in the carbonyl tests.
  virtual bool NeighbourChargeCounts(TAbstractAtom Neighbour) { return SoftOrFixedCharge; }
  // False only where A's neighbours already rule out a carbonyl ligand carbon (a neighbour
  // neither a metal nor an oxygen); the carbonyl test answers the rest.
  virtual bool CarbonylLigandPossible(TAbstractAtom A) { return A != nullptr; }
  // The atom's charge is the radical marker, no charge of its own.
  virtual bool ChargeIsRadicalMarker() { return false; }
  // The coordination bonds the atom accepts, which a valence of its own counts.
  virtual int32_t AcceptedCoordinations() { return 0; }

  TAbstractMolProxy& MolP();

  TAbstractAtom FAtom;
  // Hydrogens and valence are 8-bit, as the rules count them: the radical marker charge
  // (255) reads as -1 in the hydrogen count.
  int8_t FNH;
  int32_t FNBonds;
  int32_t FCharge;
  int8_t FValence;
  PElement FElem;
  // FElem's row of the valence model (nil for none), looked up once for the atom.
  const TValenceRow* FRow;
  bool FIsCarbonyl = false;
  bool FixedValence;
  bool FixedCharge;
  bool SoftOrFixedCharge;
  bool UnlimitedCharge = false;
  // The bond-order sum counts whole bonds only: no aromatic halves, no delocalised group,
  // no radical marker. Only then do the chalcogens and halogens follow the file format's model.
  bool WholeBondSum = false;
  // The sum counts a radical: the model then holds only where it leaves no hydrogen (a
  // radical's odd count is not rounded up with one).
  bool RadicalInBondSum = false;

protected:
  void CalcNH(TChargeMode Mode);
  void CalcCharge(TChargeMode Mode);
  bool CanAbsorbNegativeNH();
  // The error flag.
  bool TryValence(int8_t aValence, TChargeMode Mode, int8_t aAltValence = 0);
  bool IsTripleBondedTerminalOxygen(TAbstractAtom A);
  bool IsCarbonylLigandCarbon(TAbstractAtom A);
  bool IsCarbonylLigandOxygen(TAbstractAtom A);
  // The rule of FElem's element (its row of the valence model): its coordination limit, and
  // its error flag.
  bool ApplyElementRule(int32_t& Limit);
  // The chalcogens' and halogens' own steps: each listed valence serves up to one bond above
  // it, the highest takes the rest.
  bool SteppedRule(const TValenceRow& Row);
  // The connection-table model's valence (ShiftedModelValence) where it speaks for the atom:
  // bonds whole, its charge given and no valence fixed; Valence -1 otherwise.
  TModelValence FileModelValence(const TValenceRow& Row) const;
  // A proxy the derived calculator keeps itself (none: one is made on first use).
  TAbstractMolProxy* FOwnMolP = nullptr;

private:
  TMolOrEdMol FMolObj;
  std::unique_ptr<TAbstractMolProxy> FMolP;
};

class TAtomParamsCalculator : public TParamsCalculator {
  TBX_CLASS_NAME(TAtomParamsCalculator)
public:
  TAtomParamsCalculator(TAtom* P, bool ChargeFixed, TMolecule* M, bool ConsiderHydrogens);
  // The base asks through FOwnMolP, which points into this object: a copy or a move would
  // keep pointing at the original's proxy.
  TAtomParamsCalculator(const TAtomParamsCalculator&) = delete;
  TAtomParamsCalculator& operator=(const TAtomParamsCalculator&) = delete;

  const TMolProxyClass& GetMolProxyClass() const override { return TMoleculeProxy::Class(); }
  bool Calc() override;
  int32_t AbsorbableBondsCount() override;
  // 3; 4 for an atom with two aromatic bonds and three connections (phosphole).
  int32_t PnictogenLowBondsLimit() override;
  int32_t CoordinationCount() override { return CoordNBonds; }
  int32_t BondsForNH() override { return NBondsForCalcNH; }
  // A carbon or hydrogen neighbour read from the records, without the element look-ups.
  bool CarbonylLigandPossible(TAbstractAtom A) override;
  bool ChargeIsRadicalMarker() override;
  int32_t AcceptedCoordinations() override { return AcceptedCoordinationBonds(*AtomRec); }

  // Runs the rules on Atom and writes nH and Charge back; Valence receives the valence in
  // use. False for a nil atom. An atom carrying the radical marker charge keeps it, also
  // when the charge is free.
  static bool CalcParams(TAtom* Atom, int32_t& Valence, bool ChargeFixed, TMolecule* M,
                         bool ConsiderHydrogens);

  TAtom* AtomRec;
  TMolecule* Mol; // not owned
  int32_t CoordNBonds;
  int32_t NBondsForCalcNH;

private:
  // The rules ask the molecule through it for every atom: kept here, not made on the heap.
  TMoleculeProxy FMolProxy;
};

// ---- Module functions (M may be nil where said; a nil atom gives the neutral answer) ----

bool CalcAtomParamsEx(TAtom* Atom, int32_t& Valence, bool ChargeFixed, bool ConsiderHydrogens,
                      TMolecule* M);
// Charge kept, hydrogens not counted as bonds; nH and Charge written.
bool CalcAtomParamsFixedCharge(TAtom* Atom, TMolecule* M, int32_t* Valence = nullptr);
// The same with the charge free.
bool CalcAtomParams(TAtom* Atom, TMolecule* M, int32_t* Valence = nullptr);
// On a copy of the atom with charge kept and hydrogens counted; the atom is not changed.
bool CalcAtomParamsOnCopy(TAtom* Atom, TMolecule* M, int32_t& Valence);
// The computed hydrogen count (charge free) on a copy; -1 when not acceptable or nil.
int32_t ImplicitHCountOnCopy(TAtom* Atom, TMolecule* M);
inline int32_t AtomComputedNH(TAtom* Atom, TMolecule* M) { return ImplicitHCountOnCopy(Atom, M); }
// What the rules give an atom where it stands, its stored user valence taken as
// StoredValence (0: none) and its charge kept or free; the atom is not changed.
struct TAtomRulesAnswer {
  bool Ok = false;
  int32_t Valence = 0, NH = 0, Charge = 0;
};
TAtomRulesAnswer AtomRulesOnCopy(TAtom* Atom, TMolecule* M, bool ChargeFixed, int32_t StoredValence);
// On a copy with charge kept: acceptable and giving the atom's own nH.
bool AtomNHMatchesCalc(TAtom* Atom, TMolecule* M, int32_t* Valence = nullptr);
// Germanium, tin and lead whose bond-order sum (with radicals) plus charge is at most 2 get
// valence 2.
void SetSnPbLowValence(TAtom* Atom, TMolecule* M);
// Bond orders of the neighbour entries and of the special bonds ending on the atom alone,
// +1 inside a delocalised group, aromatic bonds 1.5 in pairs, radicals with WithRadical.
int32_t AtomBondOrderSum(const TAtom* Atom, TMolecule* M, bool WithRadical);
// The one count of what a ring atom gives its aromatic system in a Kekule form: hydrogen
// counts, aromaticity perception and kekulization all ask these, so that a ring atom is
// counted once.
//
// A ring atom that takes no double bond in its aromatic system: a donor gives its lone pair
// (anions of C, Si, Ge and Sb, three-connected cations of O, S, Se and Te: cyclopentadienide,
// silolide, germolide, 1-methylthiophenium), an acceptor its empty orbital (a cation of carbon:
// tropylium; an uncharged boron: borepin, borazine). Its ring bonds count as single and it
// keeps the hydrogens that leaves it.
enum class TRingIon { None, Donor, Acceptor };
TRingIon RingIonKind(std::u16string_view Name, int32_t Charge, int32_t Connections);
// The kind of Atom where it lies between exactly two aromatic bonds and its other bonds are
// single; None otherwise and for nil.
TRingIon AromaticRingIon(const TAtom* Atom);
// Pi electrons an atom without a double bond inside its aromatic system gives a Kekule form
// of it: two for a lone pair, none for an empty orbital, one for carbon or silicon left
// with an odd electron.
int32_t RingAtomLoneElectrons(std::u16string_view Name, int32_t Charge, int32_t Connections);
// Uncharged, in a ferrocene end or distributed-charge group, and no double bond of the atom
// lies inside such a group.
bool IsDelocAtomWithoutInnerDoubleBond(const TAtom* Atom, TMolecule* M);
// Single bonds to a metal or boron (every single bond when the atom is one).
int32_t SingleBondsToMetalOrBoron(TMolecule* M, const TAtom* Atom);
// The first oxidation state above 0; 0 when none or for nil.
int32_t FirstPositiveOxState(const TElement* Element);

// While one lives on the calling thread, the rules take the radical marker charge it read
// from the thread's parameters when made, instead of looking the parameters up for every
// atom: a reader opens one around the atoms of a record. Scopes nest; none may outlive the
// thread's parameters.
class TAtomRulesScope {
public:
  TAtomRulesScope();
  ~TAtomRulesScope();
  TAtomRulesScope(const TAtomRulesScope&) = delete;
  TAtomRulesScope& operator=(const TAtomRulesScope&) = delete;

  // The atom carries the marker charge: that of the innermost scope, or of the thread's
  // parameters when no scope is open.
  static bool RadicalMarked(const TAtom* Atom);

private:
  const TAtomRulesScope* FOuter;
  int32_t FRadicalCharge;
};

// Start-up: fills the molecule's hook of new atoms and the file readers' valence hooks
// (molhooks.h); shut-down empties them.
void InitAtomParams();
void DoneAtomParams();
