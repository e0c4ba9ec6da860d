#include "addon/searchservices.h"

namespace {

class TChemistryNotAvailable : public TSearchChemistry {
public:
  std::unique_ptr<TBaseObject> ReadStructure(const std::u16string&) override {
    throw EFail(u"The structure reader is not available");
  }
  std::unique_ptr<TSearchInchiHandler> CreateInchiHandler() override {
    throw EFail(NoInchiLibraryMessage);
  }
  std::u16string MolFormulaString(const TBaseObject*) override { return {}; }
};

// Closes at once without OK or Cancel: nothing is chosen and nothing stored.
class TDialogNotAvailable : public TSearchOptionsDialog {
public:
  int32_t ShowModal(plat::TWndHandle, TSearchOptionsChoice&) override { return 0; }
};

std::unique_ptr<TSearchChemistry>& Chemistry() {
  static std::unique_ptr<TSearchChemistry> c = std::make_unique<TChemistryNotAvailable>();
  return c;
}

std::unique_ptr<TSearchOptionsDialog>& Dialog() {
  static std::unique_ptr<TSearchOptionsDialog> d = std::make_unique<TDialogNotAvailable>();
  return d;
}

} // namespace

TSearchChemistry& SearchChemistry() { return *Chemistry(); }
TSearchOptionsDialog& SearchOptionsDialog() { return *Dialog(); }

std::unique_ptr<TSearchChemistry> SetSearchChemistry(std::unique_ptr<TSearchChemistry> Chem) {
  if (!Chem) Chem = std::make_unique<TChemistryNotAvailable>();
  Chemistry().swap(Chem);
  return Chem;
}

std::unique_ptr<TSearchOptionsDialog>
SetSearchOptionsDialog(std::unique_ptr<TSearchOptionsDialog> Dialog_) {
  if (!Dialog_) Dialog_ = std::make_unique<TDialogNotAvailable>();
  Dialog().swap(Dialog_);
  return Dialog_;
}
