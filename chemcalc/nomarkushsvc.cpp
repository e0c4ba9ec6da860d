/*
 * Fills the global NoMarkushHooks table with four functions through which the Markush enumeration
 * reaches the chemical calculations, and puts an empty table back at shutdown.
 */
#include "chemcalc/nomarkushsvc.h"

#include <memory>

#include "chemcalc/masscalc.h"
#include "chemcalc/querymol.h"
#include "chemcalc/uniquemols.h"

namespace {

std::unique_ptr<TNoMarkushUniqueFilter> CreateUniqueFilter(int32_t TimeOutSec) {
  return std::make_unique<TUniqueListFilter<TUniqueMoleculesByINCHIList>>(TimeOutSec);
}

bool EquivalenceClasses(TMolecule* M, TDynInt32Array& Classes) {
  TCanonNumArray classes, order;
  int32_t count = 0;
  // On failure Classes keeps what the caller passed; on success the canonical order and the count
  // are dropped.
  if (!CalcAtomEquivalenceClasses(M, classes, order, count)) return false;
  Classes.assign(classes.begin(), classes.end());
  return true;
}

bool IsQueryAtom(const TMolecule* M, int32_t N) {
  const auto* q = dynamic_cast<const TQueryMolecule*>(M);
  return q && q->IsQueryAtom(N);
}

} // namespace

void InitNoMarkushServices() {
  NoMarkushHooks = {CreateUniqueFilter, EquivalenceClasses, TMarkushMassCalculator::IsBruttoSubName,
                    IsQueryAtom};
}

void DoneNoMarkushServices() { NoMarkushHooks = {}; }
