#include "addon/varneskoptform.h"

#include <algorithm>
#include <array>

#include "addon/searchservices.h"
#include "core/zyxreg.h"
#ifdef _WIN32
#include "gui/controls/zyxdialog.h"
#include "gui/controls/zyxstdcontrols.h"
#include "gui/vcl/forms.h"
#include "gui/winobj/msgdialog.h"
#include "platform/gdi.h"
#include "platform/muldiv.h"
#include "platform/wndsys.h"
#include "resources/addon_ids.h"
#endif

int32_t SearchMode = smExactStructure;
bool AskEveryTime = true;

namespace {

constexpr int32_t mrOkResult = 1, mrCancelResult = 2;

#ifdef _WIN32

// The control identifiers of the OK and Cancel buttons, as the system's dialogs number them.
constexpr uintptr_t IdOk = 1, IdCancel = 2;

// The search-for group is the search mode (-1: none chosen); the check box is the switch.
class TSearchOptionsForm : public TSearchOptionsDialog {
public:
  // The form runs on the framework's application object; a program that did not start the
  // library (a test) gets it here.
  TSearchOptionsForm() { InitForms(); }
  int32_t ShowModal(plat::TWndHandle ParentWnd, TSearchOptionsChoice& Choice) override {
    TkorvexoptformForm form(ParentWnd);
    form.OptionsCheckGroup->SetItemIndex(Choice.ItemIndex);
    form.AskEveryTimeCheckBox->SetChecked(Choice.AskEveryTime);
    const int32_t result = form.ShowModal();
    if (result == mrOkResult) {
      Choice.ItemIndex = form.OptionsCheckGroup->ItemIndex();
      Choice.AskEveryTime = form.AskEveryTimeCheckBox->Checked();
    }
    return result;
  }
};

#else

// Without a window system the form cannot show: Cancel, and nothing changes.
class TSearchOptionsForm : public TSearchOptionsDialog {
public:
  int32_t ShowModal(plat::TWndHandle, TSearchOptionsChoice&) override { return mrCancelResult; }
};

#endif

} // namespace

#ifdef _WIN32

template <class T>
T* TkorvexoptformForm::Place(T* Control, TWinControl* Parent, const TRect& R, uintptr_t Id) {
  Control->Font().Assign(Font());
  Control->SetControlId(Id);
  Control->SetBoundsRect(TRect{Scaled(R.Left), Scaled(R.Top), Scaled(R.Right), Scaled(R.Bottom)});
  Control->SetParent(Parent);
  return Control;
}

int32_t TkorvexoptformForm::Scaled(int32_t Length) const {
  return std::max(plat::MulDiv(Length, FPixelsPerInch, DesignPixelsPerInch),
                  plat::MulDiv(Length, FZeroHeight, DesignZeroHeight));
}

TkorvexoptformForm::TkorvexoptformForm(TWndHandle ParentWnd)
    : TZYXDialog(TInDll{}, ParentWnd), FPixelsPerInch(plat::WindowPixelsPerInch(ParentWnd)) {
  if (FPixelsPerInch <= 0) FPixelsPerInch = DesignPixelsPerInch;
  SetName(SearchOptionsFormName);
  SetCaption(SearchOptionsCaption);
  BorderStyle = TFormBorderStyle::bsDialog;
  Position = TPosition::poMainFormCenter;
  DefaultMonitor = TDefaultMonitor::dmMainForm;
  SetColor(clBtnFace);
  // The font of the message boxes, so that the two look alike side by side.
  AssignDialogFont(Font(), FPixelsPerInch);
  FZeroHeight = ScreenTextHeight(Font());
  if (FZeroHeight <= 0) FZeroHeight = DesignZeroHeight;

  ZYXButton1 = Place(new TZYXButton(this), this, TRect{84, 137, 84 + 75, 137 + 25}, IdOk);
  ZYXButton1->SetKind(TBitBtnKind::bkOK);
  ZYXButton2 = Place(new TZYXButton(this), this, TRect{164, 137, 164 + 75, 137 + 25}, IdCancel);
  ZYXButton2->SetKind(TBitBtnKind::bkCancel);

  ZYXPanel1 = Place(new TZYXPanel(this), this, TRect{5, 8, 5 + 233, 8 + 116}, IDC_OPTIONS_PANEL);
  ZYXPanel1->BevelOuter = TBevelCut::bvLowered;
  ZYXPanel1->SetPanelStyle(TZYXPanelStyle::psGroupBox);

  OptionsCheckGroup =
      Place(new TZYXCheckGroup(this), ZYXPanel1, TRect{8, 8, 8 + 217, 8 + 73}, IDC_SEARCH_FOR);
  OptionsCheckGroup->SetCaption(u"Search for");
  // A stop of the tab order through its chosen button.
  OptionsCheckGroup->TabStop = true;
  OptionsCheckGroup->SetColumns(1);
  OptionsCheckGroup->SetCheckType(TZYXCheckGroupType::cgtRadioButton);
  TStringList items;
  items.Assign(std::vector<std::u16string>{u"&Exact Structure", u"&Formula", u"Formula with &Isotopes"});
  OptionsCheckGroup->SetItems(items);
  for (int32_t i = 0; i < OptionsCheckGroup->ButtonCount(); ++i)
    OptionsCheckGroup->Button(i)->SetControlId(IDC_MODE_EXACT + i);

  AskEveryTimeCheckBox =
      Place(new TCheckBox(this), ZYXPanel1, TRect{8, 91, 8 + 201, 91 + 17}, IDC_ASK_EVERY_TIME);
  AskEveryTimeCheckBox->SetCaption(u"Prompt for &Options for Every Search");

  // The tab order: the choices first, then OK and Cancel.
  SetControlIndex(ZYXPanel1, 0);
  // The form's size is that of its client area.
  TRect window, client = plat::ClientRectOf(Handle());
  if (plat::WindowRect(Handle(), window))
    SetBounds(Left(), Top(), Scaled(ClientWidth) + window.Width() - client.Width(),
              Scaled(ClientHeight) + window.Height() - client.Height());
  // The system's caption font does not grow in step with ours: the title gets the room it
  // needs, as the message box gives it.
  const int32_t titleRow =
      CaptionRowWidth(CaptionTextWidth(Font(), Caption()), plat::SystemMetric(49 /* SM_CXSMICON */));
  if (Width() < titleRow) SetBounds(Left(), Top(), titleRow, Height());
  // Anchored once the form has its size, so that the distances are those of the layout.
  ZYXPanel1->SetAnchors({akLeft, akTop, akBottom});
  AskEveryTimeCheckBox->SetAnchors({akLeft, akBottom});
}

#endif

std::unique_ptr<TSearchOptionsDialog> NewSearchOptionsForm() {
  return std::make_unique<TSearchOptionsForm>();
}

void ReadSearchSettings() {
  int32_t mode = 0;
  // Above the last choice the last one holds, as the dialog shows it; below the first the
  // first one, so that no search is left without a mode.
  if (MakerRegReadInt(VarneskSubKey, SearchModeValueName, mode))
    SearchMode = std::clamp(mode, smExactStructure, smFormulaWithIsotopes);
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
  if (SearchOptionsDialog().ShowModal(ParentWnd, choice) != mrOkResult) return false;
  // No choice checked keeps the mode: no search runs without one.
  if (choice.ItemIndex >= smExactStructure && choice.ItemIndex <= smFormulaWithIsotopes)
    SearchMode = choice.ItemIndex;
  AskEveryTime = choice.AskEveryTime;
  // A failed write is ignored: the globals already hold the choice.
  MakerRegWriteInt(VarneskSubKey, SearchModeValueName, SearchMode);
  MakerRegWriteBool(VarneskSubKey, AskValueName, AskEveryTime);
  return true;
}
