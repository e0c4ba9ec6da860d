// Test support for the label reader: a fixture that reads under the shipped rules (never a
// file of the machine's) with every policy row and the last check in force again after each
// test, a policy row switched for a scope, and a label's answer as text.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/workbudget_testutil.h"
#include "core/zyxsys.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/labelaudit.h"
#include "molecule/labelpolicy.h"
#include "molecule/labelrules.h"
#include "platform/testsupport/scopedset.h"

namespace fromtexttest {
// The molecule's bonds as sorted text ("C=O", "C-NH2", "C-R" for the attachment), beside the
// label reader's tests.
std::string CanonicalBonds(const TMolecule& M);
} // namespace fromtexttest

// The refusal the reader gives Label bonded to its atom, drawn Side, where a policy names why.
inline std::optional<TLabelRefusal> LabelRefusalOf(std::u16string_view Label,
                                                   TLabelSide Side = TLabelSide::Unknown) {
  std::optional<TLabelRefusal> why;
  try {
    TFromTextMolecule::Create(Label, true, Side, TCallBudget(), &why);
  } catch (const EFail&) {
  }
  return why;
}

class ShippedLabelRulesTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
  }
  static void TearDownTestSuite() { DoneAtomParams(); }
  void SetUp() override { FreeExpandRules(); }
  void TearDown() override {
    FreeExpandRules();
    for (const TLabelPolicyRow& row : LabelPolicies) {
      SetLabelPolicyOn(row.Policy, true);
      MoveLabelPolicy(row.Policy, row.Stage);
    }
  }
  // A test may set these; each is as it was again after it.
  plat::test::TScopedSet<TExpandFoldersHook> FFolders{ExpandFoldersHook, nullptr};
  plat::test::TScopedSet<TExpandBuiltInHook> FBuiltIn{ExpandBuiltInHook, ShippedExpandRulesText};
  plat::test::TScopedSet<bool> FAudit{LabelAuditOn, true};
};

// A policy row switched for one scope, as it was again at the scope's end.
class TLabelPolicySwitch {
public:
  TLabelPolicySwitch(TLabelPolicy P, bool On) : FPolicy(P), FWasOn(LabelPolicyOn(P)) {
    SetLabelPolicyOn(P, On);
  }
  ~TLabelPolicySwitch() { SetLabelPolicyOn(FPolicy, FWasOn); }
  TLabelPolicySwitch(const TLabelPolicySwitch&) = delete;
  TLabelPolicySwitch& operator=(const TLabelPolicySwitch&) = delete;

private:
  TLabelPolicy FPolicy;
  bool FWasOn;
};

// A policy row moved to another stage for one scope, back at its own at the scope's end.
class TLabelPolicyMove {
public:
  TLabelPolicyMove(TLabelPolicy P, TLabelStage To) : FPolicy(P), FWas(LabelPolicyStage(P)) {
    MoveLabelPolicy(P, To);
  }
  ~TLabelPolicyMove() { MoveLabelPolicy(FPolicy, FWas); }
  TLabelPolicyMove(const TLabelPolicyMove&) = delete;
  TLabelPolicyMove& operator=(const TLabelPolicyMove&) = delete;

private:
  TLabelPolicy FPolicy;
  TLabelStage FWas;
};

// The group a label drawn on Side reads as (its bonds), or "refused".
inline std::string ReadLabelBonds(std::u16string_view Label, TLabelSide Side) {
  try {
    return fromtexttest::CanonicalBonds(
        *TFromTextMolecule::Create(Label, true, Side, TCallBudget()));
  } catch (const EFail&) {
    return "refused";
  }
}
