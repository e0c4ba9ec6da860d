// The system's form: registered with the theme manager once its window exists, with menus
// drawn by the system.
#pragma once
#include "gui/vcl/classes.h"
#include "gui/vcl/forms.h"

// Filled by the theme manager and the owner-drawn menus; the defaults do nothing.
extern void (*CollectThemedForms)(TCustomForm* Form);
extern void (*SetupOwnerDrawMenus)(TCustomForm* Form);
// Filled by the theme manager for the window-object framework's dialogs: a child-style
// dialog's class (descendants included) is painted like a dialog, with its parent's
// background when UseParentBackground; each registration is undone once. The defaults do
// nothing.
extern void (*RegisterThemedDialog)(TCustomForm* Dialog, const TClassRef& DialogClass,
                                    bool UseParentBackground);
extern void (*UnregisterThemedDialog)(TCustomForm* Dialog, const TClassRef& DialogClass);

class TZYXStyleForm : public TForm {
  TBX_CLASS_NAME(TZYXStyleForm)
public:
  using TForm::TForm;
  // Asked by the theme manager before it paints the background through the styler.
  virtual bool CanBeTransparent() { return true; }
  bool TMRegistered() const { return fTMRegistrired; }
  void Loaded() override;

protected:
  void CreateWnd() override;
  void DestroyWnd() override;

private:
  bool fTMRegistrired = false;
};
