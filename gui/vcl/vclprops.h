// The system's additions to the window framework: the form hook, the always-enabled
// message, the unattended modal mode, the per-thread dialog switch and the colour hook.
#pragma once
#include <cstdint>
#include <string>

#include "platform/exception.h"
#include "platform/wndsys.h"

class TCustomForm;
class TControl;
struct TMessage;

// Sees every message of every form first; true means the message is finished.
using TFormWndProcHook = bool (*)(TCustomForm* Form, TMessage& Message);
extern TFormWndProcHook FormWndProcHook;
bool DefaultFormWndProcHook(TCustomForm* Form, TMessage& Message);

// Turns a system colour index (0..255) into RGB; none: the system's colour.
using TSysColorToRGBHook = uint32_t (*)(int32_t Index);
extern TSysColorToRGBHook SysColorToRGBHook;

// The registered message "ZYX_ALWAYSENABLED": a window answering non-zero stays enabled
// while forms run modally and keeps its top-most place.
inline constexpr char16_t AlwaysEnabledMessageName[] = u"ZYX_ALWAYSENABLED";
extern uint32_t ZYX_ALWAYSENABLED;
// How long a window of another process may take to answer the framework's queries.
constexpr uint32_t CrossProcessSendTimeoutMs = 2000;

// Makes every modal run press the default and then the OK button by itself.
extern bool AutoCloseModalForms;
// Per thread: non-zero ends every modal form of the thread at once with mrOk.
extern thread_local int32_t DialogsSuppressed;

class ECannotCloseForm : public Exception {
  TBX_CLASS_NAME(ECannotCloseForm)
public:
  ECannotCloseForm(const std::u16string& FormClassName, const std::u16string& Caption);
};

bool CanShowDialogs();
// False when the window answers "ZYX_ALWAYSENABLED" with non-zero.
bool CanDisableWindow(plat::TWndHandle Wnd);
// Delivers the control's WM_COMMAND to the form's own dispatch.
void PressControl(TCustomForm* Form, TControl* Control);
void PressButtonWithModalResult(TCustomForm* Form, int32_t ModalResult);

// Start-up of the form additions.
void InitVclProps();
void DoneVclProps();
