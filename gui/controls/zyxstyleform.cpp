#include "gui/controls/zyxstyleform.h"

namespace {
void NoThemedForms(TCustomForm*) {}
void NoOwnerDrawMenus(TCustomForm*) {}
} // namespace

void (*CollectThemedForms)(TCustomForm* Form) = NoThemedForms;
void (*SetupOwnerDrawMenus)(TCustomForm* Form) = NoOwnerDrawMenus;

void TZYXStyleForm::CreateWnd() {
  TForm::CreateWnd();
  if (!HasState(csLoading) && !fTMRegistrired) {
    CollectThemedForms(this);
    fTMRegistrired = true;
  }
}

void TZYXStyleForm::DestroyWnd() {
  TForm::DestroyWnd();
  fTMRegistrired = false; // a recreated window registers again
}

void TZYXStyleForm::Loaded() {
  TForm::Loaded();
  if (!fTMRegistrired) {
    CollectThemedForms(this);
    fTMRegistrired = true;
  }
  SetupOwnerDrawMenus(this);
}
