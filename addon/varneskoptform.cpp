#include "addon/varneskoptform.h"

#include <algorithm>
#include <array>

#include "addon/searchservices.h"
#include "core/zyxreg.h"
#include "platform/dialog.h"
#include "resources/addon_ids.h"

int32_t SearchMode = smExactStructure;
bool AskEveryTime = true;

namespace {

constexpr int32_t mrOk = 1;

// The radio buttons of the modes 0 to 2, in that order.
constexpr std::array<int32_t, 3> ModeButtons = {IDC_MODE_EXACT, IDC_MODE_FORMULA,
                                                IDC_MODE_ISOTOPES};

// The search-for group is the item index of its three radio buttons (-1: none checked);
// the check box is the switch.
class TSearchOptionsForm : public TSearchOptionsDialog {
public:
  int32_t ShowModal(plat::TWndHandle ParentWnd, TSearchOptionsChoice& Choice) override {
    std::array<plat::TDialogCheck, ModeButtons.size() + 1> checks;
    for (size_t i = 0; i < ModeButtons.size(); ++i)
      checks[i] = {ModeButtons[i], Choice.ItemIndex == static_cast<int32_t>(i)};
    checks.back() = {IDC_ASK_EVERY_TIME, Choice.AskEveryTime};
    const int32_t result = plat::RunModalDialog(ParentWnd, SearchOptionsFormName, checks);
    if (result == mrOk) {
      Choice.ItemIndex = -1;
      for (size_t i = 0; i < ModeButtons.size() && Choice.ItemIndex < 0; ++i)
        if (checks[i].Checked) Choice.ItemIndex = static_cast<int32_t>(i);
      Choice.AskEveryTime = checks.back().Checked;
    }
    return result;
  }
};

} // namespace

std::unique_ptr<TSearchOptionsDialog> NewSearchOptionsForm() {
  return std::make_unique<TSearchOptionsForm>();
}

void ReadSearchSettings() {
  int32_t mode = 0;
  if (MakerRegReadInt(VarneskSubKey, SearchModeValueName, mode))
    SearchMode =
        mode >= smExactStructure && mode <= smFormulaWithIsotopes ? mode : smExactStructure;
  bool ask = false;
  if (MakerRegReadBool(VarneskSubKey, AskValueName, ask)) AskEveryTime = ask;
}

void InitVarneskOptForm() {
  SearchMode = smExactStructure;
  AskEveryTime = true;
  ReadSearchSettings();
}

bool ShowSearchOptions(plat::TWndHandle ParentWnd) {
  ReadSearchSettings();
  TSearchOptionsChoice choice;
  choice.ItemIndex = std::clamp(SearchMode, -1, smFormulaWithIsotopes);
  choice.AskEveryTime = AskEveryTime;
  if (SearchOptionsDialog().ShowModal(ParentWnd, choice) != mrOk) return false;
  // No choice checked keeps the mode: no search runs without one.
  if (choice.ItemIndex >= smExactStructure && choice.ItemIndex <= smFormulaWithIsotopes)
    SearchMode = choice.ItemIndex;
  AskEveryTime = choice.AskEveryTime;
  // A failed write is ignored: the globals already hold the choice.
  MakerRegWriteInt(VarneskSubKey, SearchModeValueName, SearchMode);
  MakerRegWriteBool(VarneskSubKey, AskValueName, AskEveryTime);
  return true;
}
