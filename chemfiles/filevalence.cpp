#include "chemfiles/filevalence.h"

#include <algorithm>

#include "chemfiles/ctab.h"
#include "core/strnum.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"
#include "molecule/valencemodel.h"

namespace {

// The highest user valence that may hold a field's hydrogens: the file's highest moved by the
// largest charge the format writes, which the rules count against it.
constexpr int32_t MaxHeldValence = MaxFileValence + MaxFileCharge;

// Query bonds whose order is open: any, any in a chain or ring, single or aromatic, single
// or double (the V2000 types 5 to 8).
constexpr int32_t kFileValenceOpenQueryLow = -5, kFileValenceOpenQueryHigh = -1;

bool HasOpenQueryBond(const TAtom& A) {
  return std::any_of(A.NB.begin(), A.NB.end(), [](const TNeighbour& E) {
    return E.N > 0 && E.Conn >= kFileValenceOpenQueryLow && E.Conn <= kFileValenceOpenQueryHigh;
  });
}

bool HasAromaticBond(const TAtom& A) {
  return std::any_of(A.NB.begin(), A.NB.end(),
                     [](const TNeighbour& E) { return E.N > 0 && IsAromaticBond(E.Conn); });
}

// Gives A, whose hydrogens a field set, the user valence under which the rules find those
// hydrogens, where they would find another count without it; false where no valence of the
// field's range does (a charge the rules count against every one: N3+ with two bonds and no
// hydrogen), the atom left with the field's own as its user valence.
bool MarkFileUserValence(TAtom& A, TMolecule* Mol, int32_t Field) {
  // As the atom stands (with the valence the tin and lead rule gave it) the rules may agree.
  const TAtomRulesAnswer asIs = AtomRulesOnCopy(&A, Mol, true, A.Valence);
  if (asIs.NH == A.nH) return true;
  // The rules count hydrogens from their valence, so the valence that gives the atom's own
  // is theirs moved by the difference; failing that, the file's number, then any other.
  const auto holds = [&](int32_t Candidate) {
    if (Candidate < 0 || Candidate > MaxHeldValence ||
        AtomRulesOnCopy(&A, Mol, true, Candidate + 1).NH != A.nH)
      return false;
    A.Valence = Candidate + 1;
    return true;
  };
  if (holds(asIs.Valence + A.nH - asIs.NH) || holds(Field)) return true;
  for (int32_t v = 0; v <= MaxHeldValence; ++v)
    if (holds(v)) return true;
  A.Valence = Field + 1;
  return false;
}

} // namespace

int32_t ValenceFieldOf(TAtom& A, TMolecule* Mol, std::u16string_view Symbol) {
  const TElement* e = ElementOfSymbol(Symbol, false);
  if (!e || HasOpenQueryBond(A)) return -1;
  const TValenceRow* row = ValenceRowOf(e);
  const bool lowTetrel = row && TetrelOfLowValence(*row);
  const int32_t s = AtomBondOrderSum(&A, Mol, true);
  const int32_t total = FileValenceBonds(A, Mol) + A.nH;
  // A hydride of the tetrels whose low valence readers list (tin and lead), and any of them
  // divalent as it stands: the field keeps what the tin and lead rule would read otherwise.
  const bool lowValenceHydride =
      lowTetrel && ReadersListValence(*row, LowestValence(*row)) && s <= 2 && A.nH >= 2;
  const bool divalentTetrel = lowTetrel && s + A.nH + A.Charge == 2;
  int32_t v = -1;
  if (A.Valence >= 1 || lowValenceHydride || divalentTetrel) {
    v = total;
  } else {
    // Where the rules count other hydrogens, the field gives the atom's own back. Aromatic
    // bonds count 1.5 in the sum, past what the rules accept for the ring O of furan; a
    // reader of the file still finds its hydrogens, which a field would change.
    const TAtomRulesAnswer r = AtomRulesOnCopy(&A, Mol, true, A.Valence);
    if (r.NH != A.nH || (!r.Ok && !HasAromaticBond(A)))
      v = total;
  }
  // A valence the field cannot hold is left out rather than cut.
  return v <= MaxFileValence ? v : -1;
}

bool AtomNHOrChargeDiffers(TAtom& A, TMolecule* Mol) {
  const TAtomRulesAnswer r = AtomRulesOnCopy(&A, Mol, false, A.Valence);
  return r.NH != A.nH || r.Charge != A.Charge;
}

TFieldVerdict ApplyValenceField(TAtom& A, TMolecule* Mol, int32_t Field) {
  int32_t w = 0;
  const bool ok = CalcAtomParamsFixedCharge(&A, Mol, &w);
  if (Field < 0) return TFieldVerdict::Applied;
  const TElement* e = ElementOfSymbol(A.Name, false);
  if (e) {
    // The field is the atom's total valence, bonds to its hydrogens included, whatever its
    // element, charge or radical.
    const int32_t least = LeastFileValenceBonds(A);
    if (Mol && A.Num >= 1) Mol->SetAtomExtAttrValue(A.Num, StatedValenceAttr, IntStr(Field));
    if (Field == 0 && least > 0) {
      // No implicit hydrogens, as writers mean valence 0 beside bonds; where the charge
      // leaves the atom short of its valence, the electrons left over are a radical's.
      A.nH = 0;
      if (const int32_t v = ReaderValenceOfBonds(A); A.RadicalType == 0 && !HasAromaticBond(A))
        A.RadicalType = v == least + 1 ? rt_MonoRad : v == least + 2 ? rt_TripletBiRad : rt_None;
      if (TakesNoHydrogens(ValenceRowOf(e))) {
        A.Valence = Field + 1;
        return TFieldVerdict::Applied;
      }
      return MarkFileUserValence(A, Mol, Field) ? TFieldVerdict::Applied : TFieldVerdict::NotHeld;
    }
    // Below the bonds drawn, each aromatic bond counted single (a Kekule form may make it
    // one), the atom takes none, as readers that follow the field give it; above the least,
    // aromatic bonds count as the rules count them (a pyrrolide N- with field 2 takes none).
    if (Field < least) {
      A.nH = 0;
      if (TakesNoHydrogens(ValenceRowOf(e)))
        A.Valence = least + 1;
      else if (!MarkFileUserValence(A, Mol, least))
        return TFieldVerdict::NotHeld;
      return TFieldVerdict::BelowBonds;
    }
    // Beside aromatic bonds a field past the element's lowest valence that is none of its own
    // (a furan O with 3, a pyrrole N with 4) is counted three ways by readers.
    if (const TValenceRow* row = ValenceRowOf(e); A.Charge == 0 && HasAromaticBond(A) &&
                                                  Field > LowestValence(*row) &&
                                                  !ValenceListed(*row, Field))
      return TFieldVerdict::AromaticUnlisted;
    A.nH = static_cast<uint8_t>(std::max(0, Field - FileValenceBonds(A, Mol)));
    if (TakesNoHydrogens(ValenceRowOf(e))) {
      // The rules give such an element hydrogens only from a valence of its own.
      A.Valence = Field + 1;
      return TFieldVerdict::Applied;
    }
    return MarkFileUserValence(A, Mol, Field) ? TFieldVerdict::Applied : TFieldVerdict::NotHeld;
  }
  // Atoms of no element: the field is the atom's user valence.
  if (ok) {
    if (!AtomNHMatchesCalc(&A, Mol)) A.Valence = Field + 1;
  } else {
    A.Valence = Field + 1;
    CalcAtomParamsFixedCharge(&A, Mol, &w);
  }
  return TFieldVerdict::Applied;
}

int32_t LeastFileValenceBonds(const TAtom& A) {
  int32_t sum = 0;
  for (const TNeighbour& e : A.NB)
    if (e.N > 0) sum += BondOrderValence(e.Conn);
  return sum + AcceptedCoordinationBonds(A);
}

int32_t ReaderValenceOfBonds(const TAtom& A) {
  const TValenceRow* row = ValenceRowOf(ElementOfSymbol(A.Name, false));
  if (!row) return -1;
  const int32_t bonds = LeastFileValenceBonds(A);
  const TReaderHydrogens m =
      ReaderModelHydrogens(*row, A.Charge, bonds, RadicalValenceShift(A.RadicalType));
  return m.Verdict == TReaderVerdict::Counted
             ? bonds + RadicalValenceShift(A.RadicalType) + m.Hydrogens
             : -1;
}

int32_t FileValenceBonds(TAtom& A, TMolecule* Mol) {
  return AtomBondOrderSum(&A, Mol, false) + AcceptedCoordinationBonds(A);
}
