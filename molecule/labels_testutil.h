// Test support for the label reader: a fixture that reads under the shipped rules (never a
// file of the machine's) with every policy row and the last check in force again after each
// test, and a label's answer as text.
#pragma once
#include <gtest/gtest.h>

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

namespace fromtexttest {
// The molecule's bonds as sorted text ("C=O", "C-NH2", "C-R" for the attachment), beside the
// label reader's tests.
std::string CanonicalBonds(const TMolecule& M);
} // namespace fromtexttest

class ShippedLabelRulesTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitAtomParams();
  }
  static void TearDownTestSuite() { DoneAtomParams(); }
  void SetUp() override {
    ExpandFoldersHook = nullptr;
    ExpandBuiltInHook = ShippedExpandRulesText;
    FreeExpandRules();
  }
  void TearDown() override {
    FreeExpandRules();
    LabelAuditOn = true;
    for (const TLabelPolicyRow& row : LabelPolicies) SetLabelPolicyOn(row.Policy, true);
  }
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
