#include "addon/searchservices.h"

#include <algorithm>

namespace {

// A class's name as the system's messages lead with it: "T" and letters, digits or "_".
bool IsClassName(std::u16string_view S) {
  auto word = [](char16_t C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9') ||
           C == u'_';
  };
  return S.size() > 1 && S[0] == u'T' && std::all_of(S.begin(), S.end(), word);
}

class TChemistryNotAvailable : public TSearchChemistry {
public:
  TSearchStructure ReadStructure(const std::u16string&) override {
    throw EFail(u"The structure reader is not available");
  }
  std::unique_ptr<TSearchInchiHandler> CreateInchiHandler() override {
    throw EFail(NoInchiLibraryMessage);
  }
  std::u16string MolFormulaString(const TSearchStructure&) override { return {}; }
};

// Closes at once without OK or Cancel: nothing is chosen and nothing stored.
class TDialogNotAvailable : public TSearchOptionsDialog {
public:
  int32_t ShowModal(plat::TWndHandle, TSearchOptionsChoice&) override { return 0; }
};

std::unique_ptr<TSearchChemistry>& Chemistry() {
  // Made by the start-up, which sets the chemistry, so the shut-down finds it to set back.
  static std::unique_ptr<TSearchChemistry> c = std::make_unique<TChemistryNotAvailable>();
  return c;
}

std::unique_ptr<TSearchOptionsDialog>& Dialog() {
  // Made by the start-up, which sets the dialog, so the shut-down finds it to set back.
  static std::unique_ptr<TSearchOptionsDialog> d = std::make_unique<TDialogNotAvailable>();
  return d;
}

} // namespace

TSearchStructure::TSearchStructure(std::unique_ptr<TBaseObject> Mol,
                                   std::shared_ptr<TWorkBudget> Budget, TStructureRecord Record)
    : FMol(std::move(Mol)), FBudget(std::move(Budget)), FRecord(std::move(Record)) {
  if (FMol && !FBudget) throw EFail(u"A structure needs the budget of its file");
}

TWorkBudget& TSearchStructure::Budget() const {
  if (!FBudget) throw EFail(u"A structure needs the budget of its file");
  return *FBudget;
}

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

std::u16string RefusalReason(const std::u16string& Message) {
  constexpr std::u16string_view kLead = u"fail creating object";
  if (const size_t at = Message.find(kLead); at != std::u16string::npos) {
    std::u16string rest = Message.substr(at + kLead.size());
    return rest.starts_with(u": ") ? rest.substr(2) : std::u16string();
  }
  const size_t colon = Message.find(u": ");
  if (colon != std::u16string::npos && IsClassName(std::u16string_view(Message).substr(0, colon)))
    return Message.substr(colon + 2);
  return Message;
}

std::u16string NoInchiLibraryText(const std::u16string& Message) {
  const std::u16string why = Message == NoInchiLibraryMessage ? u"" : RefusalReason(Message);
  return why.empty() ? std::u16string(NoInchiLibraryMessage)
                     : NoInchiLibraryMessage + (u": " + why);
}
