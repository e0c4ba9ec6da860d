// A budget made for one call of a test: what a test that asks one answer off any file hands a
// stage that takes the budget of its work ("ExpandedMol(TCallBudget())"). It lives to the end
// of the call's full expression.
#pragma once
#include "core/workbudget.h"

struct TCallBudget {
  TWorkBudget Budget;
  operator TWorkBudget&() { return Budget; }
};
