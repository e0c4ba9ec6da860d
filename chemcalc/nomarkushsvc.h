// The Markush enumeration's services from the chemical calculations: unique-molecule lists
// keyed by InChI, atom symmetry classes, formula mass sub-names and the query atoms of query
// molecules.
#pragma once
#include <cstdint>

#include "molecule/nomarkush.h"

// The enumeration's filter over one of the unique-molecule lists.
template <class TList>
class TUniqueListFilter : public TNoMarkushUniqueFilter {
public:
  explicit TUniqueListFilter(int32_t TimeOutSec) : FList(TimeOutSec) {}
  bool InsertUniqueMol(TMolecule* M, int32_t Flags) override {
    return FList.InsertUniqueMol(M, Flags);
  }

private:
  TList FList;
};

void InitNoMarkushServices();
void DoneNoMarkushServices();
