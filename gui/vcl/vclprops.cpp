/*
 * Holds the form framework's global switches and the helpers that query windows or press a form's
 * buttons in code. InitVclProps has to run before CanDisableWindow can ask a window anything:
 * until the message is registered its number is 0 and the answer is true.
 */
#include "gui/vcl/vclprops.h"

#include "core/strnum.h"
#include "gui/vcl/forms.h"
#include "gui/vcl/stdctrls.h"

TFormWndProcHook FormWndProcHook = DefaultFormWndProcHook;
TSysColorToRGBHook SysColorToRGBHook = nullptr;
uint32_t ZYX_ALWAYSENABLED = 0;
bool AutoCloseModalForms = false;
thread_local int32_t DialogsSuppressed = 0;

bool DefaultFormWndProcHook(TCustomForm*, TMessage&) { return false; }

ECannotCloseForm::ECannotCloseForm(const std::u16string& FormClassName,
                                   const std::u16string& Caption)
    : Exception(u"Cannot auto close form. Class: \"" + FormClassName + u"\". Title: \"" + Caption +
                u"\".") {}

bool CanShowDialogs() { return DialogsSuppressed == 0; }

bool CanDisableWindow(plat::TWndHandle Wnd) {
  if (!ZYX_ALWAYSENABLED) return true;
  try {
    // A window of another process that does not answer counts as answering 0.
    intptr_t answer = 0;
    plat::SendWindowMsgTimeout(Wnd, ZYX_ALWAYSENABLED, 0, 0, CrossProcessSendTimeoutMs, answer);
    return answer == 0;
  } catch (...) {
    return true;
  }
}

void PressControl(TCustomForm* Form, TControl* Control) {
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (!Form || !w) return;
  TWndHandle h = w->Handle();
  // Built as a button's click: the id in the low word, the notification code 0 in the high word,
  // the handle in LParam. The mask keeps the id out of the code.
  TMessage m{plat::wm::Command, plat::WindowId(h) & 0xFFFF, reinterpret_cast<intptr_t>(h), 0};
  Form->Dispatch(m);
}

void PressButtonWithModalResult(TCustomForm* Form, int32_t ModalResult) {
  if (!Form) return;
  // Looks at the form's direct controls only and presses the first match.
  for (int32_t i = 0; i < Form->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(Form->Controls(i)); b && b->ModalResult == ModalResult) {
      PressControl(Form, b);
      return;
    }
}

void InitVclProps() {
  FormWndProcHook = DefaultFormWndProcHook;
  // Registering the same name gives the same number in every process of the session.
  ZYX_ALWAYSENABLED = plat::RegisterWindowMsg(AlwaysEnabledMessageName);
}

void DoneVclProps() {}
