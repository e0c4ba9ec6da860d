/*
 * Routes help requests to WinHelp or HTML Help and reports a missing topic later, in a message
 * box. InitZyxHelp puts HelpRouter into WinHelpHook; a context request that fails there leaves its
 * window and text in file-level variables and starts a timer, whose handler takes them and shows
 * the box. Nothing locks these variables, so the calls belong on one thread.
 */
#include "gui/controls/zyxhelp.h"

#include "core/strnum.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "platform/com.h"
#include "platform/msgbox.h"

int32_t SystemWinHelpCall(plat::TWndHandle Wnd, const char16_t* File, uint32_t Command,
                          uintptr_t Data) {
  return plat::WinHelpEngine(Wnd, File, Command, Data);
}

plat::TWinHelpFunc WinHelpHook = SystemWinHelpCall;

namespace {
constexpr uint32_t MissingDocDelayMs = 100;
constexpr char16_t HelpOnHelpFile[] = u"RUZ.CHM";

// The deferred box: one timer, the window to own the box, the text of the last failure.
uintptr_t missingDocTimer = 0;
plat::TWndHandle missingDocWnd = nullptr;
std::u16string missingDocText;
bool showingMissingDoc = false;

bool comStarted = false;
} // namespace

bool InitializeCom(int32_t Flags) { return plat::ComSucceeded(plat::ComInitialize(Flags)); }

void UninitializeCom(bool Initialized) {
  if (Initialized) plat::ComUninitialize();
}

bool HtmlHelpRoute(plat::TWndHandle, const std::u16string& File, uint32_t Command,
                   uintptr_t Data) {
  using namespace plat;
  const char16_t* file = File.c_str();
  // Declared outside the switch because file may point into it until the engine call at the end.
  std::u16string helpOnHelp;
  uint32_t cmd = hhcmd::DisplayTopic;
  switch (Command) {
  case helpcmd::Context:
  case helpcmd::ContextPopup:
    cmd = hhcmd::HelpContext;
    break;
  case helpcmd::Quit:
    cmd = hhcmd::CloseAll;
    file = nullptr;
    Data = 0;
    break;
  case helpcmd::Index:
    cmd = hhcmd::DisplayToc;
    Data = 0;
    break;
  case helpcmd::HelpOnHelp:
    cmd = hhcmd::DisplayToc;
    helpOnHelp = GetThisModuleDir() + HelpOnHelpFile;
    file = helpOnHelp.c_str();
    Data = 0;
    break;
  case helpcmd::Finder:
    cmd = hhcmd::DisplayTopic;
    break;
  case helpcmd::Key:
    cmd = hhcmd::DisplayIndex;
    break;
  // Other commands keep DisplayTopic and drop their data.
  default:
    Data = 0;
    break;
  }
  return HtmlHelpEngine(nullptr, file, cmd, Data) != nullptr;
}

int32_t HelpRouter(plat::TWndHandle Wnd, const char16_t* File, uint32_t Command, uintptr_t Data) {
  const std::u16string file = File ? File : u"";
  // A null File counts as an empty name, has no extension and so goes to HTML Help.
  if (AsciiUpperCase(ExtractExtNoDot(file)) == u"HLP") return SystemWinHelpCall(Wnd, File, Command, Data);
  if (HtmlHelpRoute(Wnd, file, Command, Data)) return -1;
  if (Command == plat::helpcmd::Context) {
    missingDocWnd = Wnd;
    missingDocText = file + u" (Topic #" + IntStr(static_cast<int32_t>(Data)) + u")";
    SetMissingDocTimer(true);
  }
  return 0;
}

void SetMissingDocTimer(bool On) {
  if (On) {
    // A second failure replaces the text but does not restart the delay, so one box shows the
    // latest text.
    if (missingDocTimer == 0)
      missingDocTimer = plat::StartThreadTimer(MissingDocDelayMs, MissingDocTimerProc);
  } else if (missingDocTimer != 0) {
    plat::StopThreadTimer(missingDocTimer);
    missingDocTimer = 0;
  }
}

void MissingDocTimerProc(uint32_t Msg, uintptr_t TimerId) {
  if (Msg != plat::wm::Timer || TimerId != missingDocTimer || TimerId == 0 || showingMissingDoc)
    return;
  // Stopped before the box opens, since the box handles messages and the timer would go on firing
  // behind it.
  SetMissingDocTimer(false);
  // The window may have been destroyed during the delay.
  plat::TWndHandle owner = plat::IsWindowHandle(missingDocWnd) ? missingDocWnd : nullptr;
  // Taken out first, so a failure during the box can store a new text.
  const std::u16string text = std::move(missingDocText);
  missingDocText.clear();
  missingDocWnd = nullptr;
  if (text.empty()) return;
  showingMissingDoc = true;
  try {
    MessageBoxHook(owner, text.c_str(), u"Documentation Missing", plat::mb::IconInformation);
  } catch (...) {
    showingMissingDoc = false;
    throw;
  }
  showingMissingDoc = false;
}

void InitZyxHelp() {
  WinHelpHook = HelpRouter;
  comStarted = InitializeCom(-1);
}

void DoneZyxHelp() {
  SetMissingDocTimer(false);
  UninitializeCom(comStarted);
  // Keeps a second shut-down from undoing COM twice.
  comStarted = false;
  WinHelpHook = SystemWinHelpCall;
}
