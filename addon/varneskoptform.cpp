#include "addon/varneskoptform.h"

#include <algorithm>

#include "addon/searchservices.h"
#include "core/zyxreg.h"

int32_t SearchMode = smExactStructure;
bool AskEveryTime = true;

namespace {

constexpr int32_t mrOk = 1;

} // namespace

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
