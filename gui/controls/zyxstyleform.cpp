/*
 * Registers a form with the theme manager through replaceable function pointers, at most once
 * until DestroyWnd clears the flag: CreateWnd does it at run time, Loaded for a form that was
 * being streamed.
 */
#include "gui/controls/zyxstyleform.h"

namespace {
void NoThemedForms(TCustomForm*) {}
void NoOwnerDrawMenus(TCustomForm*) {}
void NoThemedDialog(TCustomForm*, const TClassRef&, bool) {}
void NoUnthemedDialog(TCustomForm*, const TClassRef&) {}
} // namespace

// Plain functions that do nothing stand in as defaults, so the calls below need no null check.
void (*CollectThemedForms)(TCustomForm* Form) = NoThemedForms;
void (*SetupOwnerDrawMenus)(TCustomForm* Form) = NoOwnerDrawMenus;
void (*RegisterThemedDialog)(TCustomForm* Dialog, const TClassRef& DialogClass,
                             bool UseParentBackground) = NoThemedDialog;
void (*UnregisterThemedDialog)(TCustomForm* Dialog, const TClassRef& DialogClass) = NoUnthemedDialog;

void TZYXStyleForm::CreateWnd() {
  TForm::CreateWnd();
  // While the form is loading, registration is left to Loaded.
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
