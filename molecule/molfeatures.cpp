// Feature tests of a molecule: scans over its atoms or one add-data collection that writers
// and calculations run before they start. A test that reads a collection field treats a
// missing collection as empty; one that goes through the accessor creates it.
#include <algorithm>

#include "core/zyxstr.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molhydro.h"

namespace {

// Some entry of some atom satisfies P.
template <class P>
bool AnyEntry(const TMolecule& M, P Pred) {
  // Pred also receives the unused slots of NB, with N at 0. The predicates below that look at Conn
  // alone therefore rely on an unused slot having no meaningful code left in it.
  for (const TAtom* a : M)
    if (a && std::any_of(a->NB.begin(), a->NB.end(), Pred)) return true;
  return false;
}

template <class P>
bool AnyAtom(const TMolecule& M, P Pred) {
  return std::any_of(M.begin(), M.end(), [&](const TAtom* a) { return a && Pred(*a); });
}

// The stereo kind is the part of the code above its order digit: 85 has kind 8 and 115 has kind
// 11, so both match the list {8, 10, 11}.
bool HasStereoDigit(const TNeighbour& E, std::initializer_list<int32_t> Digits) {
  const int32_t k = BondStereoKind(E.Conn);
  return std::find(Digits.begin(), Digits.end(), k) != Digits.end();
}

} // namespace

bool TMolecule::HasMonomers() const { return FMonomers && FMonomers->Count() > 0; }

bool TMolecule::HasSpecialBonds() const { return FSpecialBonds && FSpecialBonds->Count() > 0; }

bool TMolecule::HasMarkushBonds() const {
  if (!FSpecialBonds) return false;
  return std::any_of(FSpecialBonds->begin(), FSpecialBonds->end(),
                     [](const TMolDataSpecialBond* b) { return b && b->IsMarkush(); });
}

// Not const, because SpecialBonds() creates a missing collection. A call on a bare molecule
// answers false but leaves an empty collection behind, for which HasSpecialBonds() still answers
// false.
bool TMolecule::HasDelocalizedBonds() {
  TMolDataSpecialBonds* bonds = SpecialBonds();
  return std::any_of(bonds->begin(), bonds->end(), [](const TMolDataSpecialBond* b) {
    return b && (b->Ferrocene1() || b->Ferrocene2());
  });
}

// An entry whose charge is 0 does not count here, although it does count for HasDelocalization().
bool TMolecule::HasDistribCharge() const {
  if (!FDistrCharges) return false;
  return std::any_of(FDistrCharges->begin(), FDistrCharges->end(),
                     [](const TMolDataDistrCharge* c) { return c && c->Charge != 0; });
}

// When a charge entry exists, the second test is skipped and the special bonds are not created.
bool TMolecule::HasDelocalization() { return DistrCharges()->Count() > 0 || HasDelocalizedBonds(); }

bool TMolecule::HasUserIsotopes() const {
  return AnyAtom(*this, [](const TAtom& a) { return a.Isotope > 0; });
}

bool TMolecule::HasRadCharge() const {
  return AnyAtom(*this, [](const TAtom& a) { return a.RadicalType != 0; });
}

// Answers true only when a user valence disagrees with the calculation or is not listed for its
// element; one that is listed and matches is not reported.
bool TMolecule::HasUserValence() const {
  for (const TAtom* a : *this) {
    if (!a) continue;
    // The field holds the user valence plus one, so a stored 5 means 4. A stored 0 or 1 is passed
    // over.
    const int32_t v = a->Valence - 1;
    if (v < 1) continue;
    const TElement* el = AtomElement(a);
    bool allowed = !el || IsMetalElement(el);
    if (!allowed) {
      // An element without a valence row gives an empty list, so its user valence is reported
      // whatever GetValence says.
      const TDynInt32Array listed = ElementValences(el);
      allowed = std::find(listed.begin(), listed.end(), v) != listed.end();
    }
    if (!allowed || v != GetValence(a->Num)) return true;
  }
  return false;
}

bool TMolecule::HasQueryOptions() {
  return AnyEntry(*this, [](const TNeighbour& e) { return e.N > 0 && e.Conn < 0; });
}

bool TMolecule::HasSpecialStereoBond8() const {
  return AnyEntry(*this, [](const TNeighbour& e) { return HasStereoDigit(e, {8, 10, 11}); });
}

bool TMolecule::HasSpecialCoordBond8() const {
  return AnyEntry(*this, [](const TNeighbour& e) {
    return IsCoordinationDigit(BondStereoKind(e.Conn));
  });
}

bool TMolecule::HasSpecialAromaBond8() const {
  return AnyEntry(*this, [](const TNeighbour& e) { return IsAromaticBond(e.Conn); });
}

bool TMolecule::HasQuadroBond() const {
  return AnyEntry(*this, [](const TNeighbour& e) { return IsQuadroBond(e.Conn); });
}

bool TMolecule::HasEmptyAtoms() const {
  return AnyAtom(*this, [](const TAtom& a) { return TrimStr(a.Name).empty(); });
}

void TMolecule::ClearUserIsotopes() {
  for (TAtom* a : *this)
    if (a) a->Isotope = 0;
}

// The brackets of monomers are flat and take no Z shift. A missing collection stays missing, here
// and in the scaling below.
void TMolecule::ShiftAddDataCoords(float DX, float DY, float DZ) {
  if (FMonomers) FMonomers->ShiftBrackets(DX, DY);
  if (FSpecialBonds) FSpecialBonds->ShiftBonds(DX, DY, DZ);
  if (FDistrCharges) FDistrCharges->ShiftCharges(DX, DY, DZ);
}

void TMolecule::ScaleAddDataCoords(float ScaleX, float ScaleY, float ScaleZ, float DX, float DY,
                                   float DZ) {
  if (FMonomers) FMonomers->ScaleBrackets(ScaleX, ScaleY, DX, DY);
  if (FSpecialBonds) FSpecialBonds->ScaleBonds(ScaleX, ScaleY, ScaleZ, DX, DY, DZ);
  if (FDistrCharges) FDistrCharges->ScaleCharges(ScaleX, ScaleY, ScaleZ, DX, DY, DZ);
}
